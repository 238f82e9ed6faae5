// Schema object kind: a role, its texts and the role compare steps.
#include "src/common/objects/TRolData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/step_statements.h"

namespace dravik {

// Builds the SQL text of a role, login or user and runs the steps that create, describe and drop
// them. Each step takes its lists and the executor from the comparer, walks one list once per
// object type, and decides by RefObj, the paired object on the other side, and its ObjCreated
// flag. Statements go to the executor in the order found, under a header per type.
TRolData::TRolData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboRole);
}

QString TRolData::ReadObjKeyDef() const {
    switch (UserType) {
    case usrLgn:
        return QStringLiteral("Login: ") + ObjName();
    case usrUsr:
        return QStringLiteral("User: ") + ObjName();
    case usrRol:
        break;
    }
    return QStringLiteral("Role: ") + ObjName();
}

QString TRolData::Def() const {
    QString r;
    if (!OwnName.isEmpty())
        r = QStringLiteral("/* Role: ") + ObjName() + QStringLiteral(", Owner: ") + OwnName +
            QStringLiteral(" */") + kCRLF;
    return r + QStringLiteral("CREATE ROLE ") + QuoteIdent(ObjName());
}

QString TRolData::CreateDef() const {
    return Def();
}

QString TRolData::DropDef() const {
    return QStringLiteral("DROP ROLE ") + QuoteIdent(ObjName());
}

// =============================================================================================
// Compare steps

void CreateRoles(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCmpObjSetType compareObjects = aComparer.CompareObjects();
    struct Pass {
        TUserType type;
        const char* header;
    };
    for (const Pass& pass : {Pass{usrRol, "/* Creating roles */"}, Pass{usrLgn, "/* Creating logins */"},
                             Pass{usrUsr, "/* Creating users */"}}) {
        StepGroup group(exec, QString::fromLatin1(pass.header));
        for (TRolData* m : mObjs->Rol) {
            // A partner alone is not enough to skip the object: it must also still count as
            // created, so an object whose partner has been marked as gone is written again.
            if (m->UserType != pass.type || (m->RefObj() && m->RefObj()->ObjCreated()))
                continue;
            group.open();
            exec->Add(m->CreateDef(), stStatement, m->ObjName(), dboRole, odbCreate);
            if (!m->Description().isEmpty())
                addStepDescription(exec, compareObjects, m);
        }
        group.close();
    }
}

void AlterRoles(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCmpObjSetType compareObjects = aComparer.CompareObjects();
    if (!compareObjects.contains(coDescription))
        return;
    // Only roles with a partner are compared here; the text written is the master's, so an emptied
    // master description also counts as a difference.
    for (TRolData* m : mObjs->Rol)
        if (TDbObj* t = m->RefObj(); m->UserType == usrRol && t && m->Description() != t->Description())
            addStepDescription(exec, compareObjects, m);
}

void DropRoles(TCustomDBComparer& aComparer) {
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    struct Pass {
        TUserType type;
        const char* header;
    };
    const bool usersOnly = tObjs->DatabaseType() == dbMSSQL || tObjs->DatabaseType() == dbSybaseASE;
    for (const Pass& pass : {Pass{usrUsr, "/* Dropping users */"}, Pass{usrLgn, "/* Dropping logins */"},
                             Pass{usrRol, "/* Dropping roles */"}}) {
        // The break relies on users being the first pass: on these two servers the loop ends
        // before logins and roles are reached. Reordering the passes would change what gets
        // dropped.
        if (usersOnly && pass.type != usrUsr)
            break;
        StepGroup group(exec, QString::fromLatin1(pass.header));
        for (TRolData* t : tObjs->Rol) {
            // A target object already marked as not created is passed over, so it is not dropped
            // twice.
            if (t->UserType != pass.type || t->RefObj() || !t->ObjCreated())
                continue;
            group.open();
            t->DropDependDef();
        }
        group.close();
    }
}

QString TRolData::descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const {
    return standardDescription(aForm, aParts, {"RDB$ROLES", "RDB$ROLE_NAME", "ROLE ", "ROLE ", "ROLE "});
}

QString TRolData::exportFileKind() const {
    return QStringLiteral("role");
}

std::pair<QString, TDbObject> TRolData::maskedNameAndKind() const {
    return {ObjName(), dboRole};
}

KindListBase* TRolData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Rol;
}

} // namespace dravik

// Schema object kind: a grant, its texts and key, and the grant compare steps.
#include "src/common/objects/TGntData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/step_statements.h"

namespace dravik {

namespace {

// The database-level privileges of other servers, as their grants name them.
struct NamedPrivilege {
    TGrantPrivilege privilege;
    // The text is used as it stands, so each table settles its own separators: the
    // kTablePrivileges entries end in ", ", while DropDef adds the separator to those of
    // kDatabasePrivileges.
    const char* text;
};
// Read from top to bottom by DropDef, so the rows fix the order of the words in a REVOKE: a set
// holding gntCreateView and gntCreateTable gives "CREATE TABLE, CREATE VIEW".
const NamedPrivilege kDatabasePrivileges[] = {{gntCreateDatabaseLink, "CREATE DATABASE LINK"},
                                              {gntCreateSequence, "CREATE SEQUENCE"},
                                              {gntCreateSession, "CREATE SESSION"},
                                              {gntCreateTrigger, "CREATE TRIGGER"},
                                              {gntCreateProcedure, "CREATE PROCEDURE"},
                                              {gntCreateType, "CREATE TYPE"},
                                              {gntCreateSynonym, "CREATE SYNONYM"},
                                              {gntCreatePublicSynonym, "CREATE PUBLIC SYNONYM"},
                                              {gntDropSynonym, "DROP SYNONYM"},
                                              {gntDropPublicSynonym, "DROP PUBLIC SYNONYM"},
                                              {gntCreateTable, "CREATE TABLE"},
                                              {gntCreateView, "CREATE VIEW"},
                                              {gntCreateIndexType, "CREATE INDEXTYPE"},
                                              {gntCreateRule, "CREATE RULE"},
                                              {gntCreateDefault, "CREATE DEFAULT"},
                                              {gntCreateFunction, "CREATE FUNCTION"},
                                              {gntCreateDatabase, "CREATE DATABASE"},
                                              {gntBackupDatabase, "BACKUP DATABASE"},
                                              {gntBackupLog, "BACKUP LOG"},
                                              {gntDumpDatabase, "DUMP DATABASE"},
                                              {gntDumpTransaction, "DUMP TRANSACTION"},
                                              {gntViewAnyDatabase, "VIEW ANY DATABASE"},
                                              {gntUnlimitedTableSpace, "UNLIMITED TABLESPACE"},
                                              {gntDropTable, "DROP TABLE"},
                                              {gntDropView, "DROP VIEW"},
                                              {gntDropTrigger, "DROP TRIGGER"},
                                              {gntDropProcedure, "DROP PROCEDURE"},
                                              {gntDropSequence, "DROP SEQUENCE"},
                                              {gntDropType, "DROP TYPE"},
                                              {gntDropIndexType, "DROP INDEXTYPE"},
                                              {gntForceAnyTransaction, "FORCE ANY TRANSACTION"}};

// The object privileges of tables and views, in the order grants list them.
const NamedPrivilege kTablePrivileges[] = {{gntDelete, "DELETE, "},
                                           {gntInsert, "INSERT, "},
                                           {gntSelect, "SELECT, "},
                                           {gntUpdate, "UPDATE, "},
                                           {gntReferences, "REFERENCES, "},
                                           {gntTruncateTable, "TRUNCATE TABLE, "},
                                           {gntUpdateStatistics, "UPDATE STATISTICS, "},
                                           {gntDeleteStatistics, "DELETE STATISTICS, "}};

// Expects a list ending in ", " and cuts two characters: "SELECT, " has eight and becomes
// "SELECT". An empty list stays empty, because QString::left returns the whole string for a
// negative count. Any other ending would lose real text.
QString withoutLastSeparator(const QString& list) {
    return list.left(list.size() - 2);
}

} // namespace

TGntData::TGntData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboGrant);
}

QString TGntData::name(const QString& aName, bool aForKey) const {
    // SQL dialect 1 never quotes an identifier.
    return aForKey ? aName : QuoteIdent(aName);
}

// Builds the part between GRANT and TO, and equally between REVOKE and FROM, so both statements
// name the same privileges and object. For gntUpdate on table T limited to columns A and B, the
// key form is "UPDATE (A, B) ON T".
QString TGntData::privilegePart(bool aForKey) const {
    // A role membership consists of the role's name alone; Privilege and Flds are not looked at
    // and no ON part follows.
    if (GntObjType == dboRole)
        return name(GntObjName, aForKey);
    QString r;
    // gntAll replaces the single table privileges, so they are not listed beside it. The three
    // tests further down still run and can add their own words.
    if (Privilege.contains(gntAll)) {
        r += QStringLiteral("ALL, ");
    } else if (GntObjType == dboUnknown || GntObjType == dboTable || GntObjType == dboView) {
        // The test is for exactly these five privileges. A grant stored as the five single ones
        // then gets the same text, and the same key, as one stored as gntAll. With
        // gntTruncateTable as a sixth member the sets differ and all six are listed by name.
        if (Privilege == TGrantPrivilegeSet{gntInsert, gntUpdate, gntDelete, gntSelect, gntReferences}) {
            r += QStringLiteral("ALL, ");
        } else {
            for (const NamedPrivilege& n : kTablePrivileges)
                if (Privilege.contains(n.privilege))
                    r += QString::fromLatin1(n.text);
        }
    }
    // This and the next two privileges are tested whatever the object's kind. A procedure skips
    // the table list above, so its EXECUTE can only come from here.
    if (Privilege.contains(gntConnect))
        r += QStringLiteral("CONNECT, ");
    if (Privilege.contains(gntExecute))
        r += QStringLiteral("EXECUTE, ");
    if (Privilege.contains(gntUsageOn))
        r += QStringLiteral("USAGE, ");
    // Has to happen before the columns and the ON part are added, since it cuts the last two
    // characters whatever they are.
    r = withoutLastSeparator(r);
    if (!Flds.isEmpty()) {
        QStringList fields;
        for (const QString& f : Flds)
            fields << name(f, aForKey);
        r += QStringLiteral(" (") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // Without an object name the whole ON part is left out, including the word for the object's
    // kind.
    if (!GntObjName.isEmpty()) {
        r += QStringLiteral(" ON ");
        switch (GntObjType) {
        case dboProcedure:
            r += QStringLiteral("PROCEDURE ");
            break;
        case dboTrigger:
            r += QStringLiteral("TRIGGER ");
            break;
        case dboFunction:
            r += QStringLiteral("FUNCTION ");
            break;
        case dboException:
            r += QStringLiteral("EXCEPTION ");
            break;
        case dboView:
            // Firebird grants on a view as on a table and refuses the word VIEW there.
            if (DatabaseType() != dbInterBase)
                r += QStringLiteral("VIEW ");
            break;
        case dboGenerator:
            r += QStringLiteral("SEQUENCE ");
            break;
        case dboPackage:
            r += QStringLiteral("PACKAGE ");
            break;
        // Tables and objects of unknown kind get no word, so the name follows ON directly.
        default:
            break;
        }
        r += name(GntObjName, aForKey);
    }
    return r;
}

// Puts the kind word before the grantee's name where the kind has one: procedure P becomes
// "PROCEDURE P". Plain users and kinds not listed here are written as the bare name. Def, the key
// and the REVOKE of an object grant or role membership all use this text.
QString TGntData::granteePart(bool aForKey) const {
    QString kind;
    switch (GntUserType) {
    case dboProcedure:
        kind = QStringLiteral("PROCEDURE ");
        break;
    case dboTrigger:
        kind = QStringLiteral("TRIGGER ");
        break;
    case dboFunction:
        kind = QStringLiteral("FUNCTION ");
        break;
    case dboView:
        kind = QStringLiteral("VIEW ");
        break;
    case dboRole:
        kind = QStringLiteral("ROLE ");
        break;
    case dboPackage:
        kind = QStringLiteral("PACKAGE ");
        break;
    default:
        break;
    }
    return kind + name(User, aForKey);
}

QString TGntData::defText(bool aForKey) const {
    // A stored Body stands for the complete grant and is returned unchanged, so aForKey and the
    // other fields play no part. It counts only while the object's kind is unknown; once
    // GntObjType is set, the text is built from the fields.
    if (GntObjType == dboUnknown && !Body().isEmpty())
        return Body();
    QString r =
        QStringLiteral("GRANT ") + privilegePart(aForKey) + QStringLiteral(" TO ") + granteePart(aForKey);
    // Firebird 3.0 stores the admin option of a role membership as 2.
    if (Option != 0)
        r += GntObjType == dboRole ? QStringLiteral(" WITH ADMIN OPTION")
                                   : QStringLiteral(" WITH GRANT OPTION");
    return r;
}

// The key covers the option as well as the privileges, object and grantee. The same privilege with
// and without WITH GRANT OPTION therefore has two different keys and is treated as two grants.
QString TGntData::ReadObjKeyDef() const {
    return defText(true);
}

QString TGntData::Def() const {
    return defText(false);
}

// Chooses between two forms by object kind. With a known kind it reuses the parts that Def is made
// of; with an unknown kind it lists the database-level privileges found in Privilege.
QString TGntData::DropDef() const {
    if (GntObjType != dboUnknown)
        // No GRANT OPTION FOR / ADMIN OPTION FOR: that would take only the option away and leave
        // the privilege the master does not give.
        return QStringLiteral("REVOKE ") + privilegePart(false) + QStringLiteral(" FROM ") +
               granteePart(false);
    QString list;
    for (const NamedPrivilege& n : kDatabasePrivileges)
        if (Privilege.contains(n.privilege))
            list += QString::fromLatin1(n.text) + QStringLiteral(", ");
    return QStringLiteral("REVOKE ") + withoutLastSeparator(list) + QStringLiteral(" FROM ") +
           QuoteIdent(User);
}

// =============================================================================================
// Compare steps

namespace {

// Only the three kinds named here can be switched off one by one through CompareObjects. Grants
// with any other CmpGrantType, such as the default coGrant, pass without a further test.
bool passesFilter(const TGntData* g, TCmpObjSetType compareObjects) {
    switch (g->CmpGrantType) {
    case coRoleGrant:
    case coUserGrant:
    case coObjGrant:
        return compareObjects.contains(g->CmpGrantType);
    default:
        return true;
    }
}

} // namespace

void DropGrants(TCustomDBComparer& aComparer) {
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCmpObjSetType compareObjects = aComparer.CompareObjects();
    for (TGntData* t : tObjs->Gnt) {
        // ObjCreated is false for a grant that dropBeforeUsed has marked as gone with its object;
        // there is nothing left to revoke.
        if (!passesFilter(t, compareObjects) || !t->ObjCreated())
            continue;
        const QString def = t->Def();
        // Having a counterpart is not enough to keep a grant: the complete texts, with identifiers
        // quoted as Def writes them, must be equal too.
        if (const TDbObj* m = t->RefObj(); m && m->Def() == def)
            continue;
        // The comment shows the grant in full, because the REVOKE that follows does not mention
        // the option.
        exec->AddComment(QStringLiteral("/* DROP: -- ") + def + QStringLiteral(" */"));
        // The grant's text is passed where other kinds pass an object name, as a grant is
        // identified by its text.
        exec->Add(t->DropDef(), stStatement, def, dboGrant, odbDrop);
    }
}

void CreateGrants(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCmpObjSetType compareObjects = aComparer.CompareObjects();
    StepGroup group(exec, QStringLiteral("/* Create(Add) Crant */"));
    for (TGntData* m : mObjs->Gnt) {
        // A counterpart alone does not end the matter, unlike in CreateGenerators: a grant that
        // has one but is no longer marked as existing is written again.
        if (!passesFilter(m, compareObjects) || (m->RefObj() && m->ObjCreated()))
            continue;
        group.open();
        const QString def = m->Def();
        exec->Add(m->CreateDef(), stStatement, def, dboGrant, odbCreate);
    }
    group.close();
}

QString TGntData::exportFileKind() const {
    return QStringLiteral("grant");
}

KindListBase* TGntData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Gnt;
}

// Writes no REVOKE of its own; it only updates the marks when the object the grant depends on is
// dropped.
void TGntData::dropBeforeUsed(TDbObj* /*aUsed*/, TDependObj* aEntry) {
    // A grant goes with the object it is on.
    aEntry->Active = false;
    // Makes DropGrants pass over this grant later, so the script does not revoke a privilege that
    // has already disappeared.
    setObjCreated(false);
}

} // namespace dravik

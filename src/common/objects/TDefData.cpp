// Schema object kind: a default object of other servers, its text and compare steps.
#include "src/common/objects/TDefData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/step_statements.h"

namespace dravik {

TDefData::TDefData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboDefault);
}

QString TDefData::Def() const {
    if (DatabaseType() == dbMSSQL) {
        // With no expression to build from, the stored text is returned as it stands, without
        // adding CREATE DEFAULT.
        if (DefExpr.isEmpty())
            return Text;
        // The brackets are written directly, whatever QuoteIdent would decide: D_ZERO with the
        // expression 0 gives CREATE DEFAULT [D_ZERO] AS 0.
        return QStringLiteral("CREATE DEFAULT [") + ObjName() + QStringLiteral("] AS ") + DefExpr;
    }
    return QStringLiteral("CREATE DEFAULT ") + QuoteIdent(ObjName()) + QStringLiteral(" AS ") + DefExpr;
}

QString TDefData::CreateDef() const {
    return Def();
}

// Both containers are used without a null test, here and in the two steps below, so the comparer
// must have its pair set.
void CreateDefaults(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    createMissingObjects(mObjs->Def, tObjs->Def, exec, QStringLiteral("/* Create Default... */"));
}

// SQL Server has no statement to alter a default object, so a changed one is handed to the helper
// that recreates it.
void AlterDefaults(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    recreateChangedObjects(mObjs->Def, tObjs->Def, exec, QStringLiteral("/* Alter Default... */"));
}

void DropDefaults(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    dropExtraObjects(mObjs->Def, tObjs->Def, exec, QStringLiteral("/* Drop Default... */"));
}

std::pair<QString, TDbObject> TDefData::maskedNameAndKind() const {
    return {ObjName(), dboDefault};
}

// Def here is the container's list of defaults, not the method of this class.
KindListBase* TDefData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Def;
}

} // namespace dravik

// Schema object kind: a default object of other servers, its text and compare steps.
#include "src/common/objects/TDefData.h"

#include "src/common/objects/step_statements.h"

namespace dravik {

TDefData::TDefData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboDefault);
}

QString TDefData::Def() const {
    if (DatabaseType() == dbMSSQL) {
        if (DefExpr.isEmpty())
            return Text;
        return QStringLiteral("CREATE DEFAULT [") + ObjName() + QStringLiteral("] AS ") + DefExpr;
    }
    return QStringLiteral("CREATE DEFAULT ") + QuoteIdent(ObjName()) + QStringLiteral(" AS ") + DefExpr;
}

QString TDefData::CreateDef() const {
    return Def();
}

void CreateDefaults(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                    TCmpObjSetType /*aCompareObjects*/) {
    createMissingObjects(aMObjs->Def, aTObjs->Def, aSQLExec, QStringLiteral("/* Create Default... */"));
}

void AlterDefaults(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                   TCmpObjSetType /*aCompareObjects*/) {
    recreateChangedObjects(aMObjs->Def, aTObjs->Def, aSQLExec, QStringLiteral("/* Alter Default... */"));
}

void DropDefaults(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                  TCmpObjSetType /*aCompareObjects*/) {
    dropExtraObjects(aMObjs->Def, aTObjs->Def, aSQLExec, QStringLiteral("/* Drop Default... */"));
}

} // namespace dravik

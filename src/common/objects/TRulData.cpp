// Schema object kind: a rule of other servers, its texts and compare steps.
#include "src/common/objects/TRulData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/step_statements.h"

namespace dravik {

// Writes the CREATE and DROP text of a rule in the form its server expects and hands the master
// and target lists to shared helpers for the compare steps. The server is taken from DatabaseType
// at the time the text is built, so one object class serves three dialects. The steps themselves
// hold no pairing logic; they only choose the lists, the executor and the header.
TRulData::TRulData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboRule);
}

QString TRulData::Def() const {
    switch (DatabaseType()) {
    case dbMSSQL:
        // Without a separate expression, Text is returned unchanged as the whole statement, so it
        // has to be complete by itself.
        if (RuleExpr.isEmpty())
            return Text;
        return QStringLiteral("CREATE RULE [") + ObjName() + QStringLiteral("] AS ") + RuleExpr;
    case dbPostgreSQL: {
        QString event;
        switch (Event) {
        case iudSelect:
            event = QStringLiteral("SELECT ");
            break;
        case iudInsert:
            event = QStringLiteral("INSERT ");
            break;
        case iudUpdate:
            event = QStringLiteral("UPDATE ");
            break;
        case iudDelete:
            event = QStringLiteral("DELETE ");
            break;
        default:
            break;
        }
        QString r = QStringLiteral("CREATE RULE ") + QuoteIdent(ObjName()) + QStringLiteral(" AS ON ") +
                    event + QStringLiteral("TO ") + QualifiedName(SchName, TblName) + QStringLiteral(" DO");
        // The parts after DO are appended in a fixed order: Action, NOTHING, then the expression
        // on a new line. An INSERT rule with only Nothing set therefore ends in "DO NOTHING".
        if (!Action.isEmpty())
            r += QLatin1Char(' ') + Action;
        if (Nothing)
            r += QStringLiteral(" NOTHING");
        if (!RuleExpr.isEmpty())
            r += kCRLF + RuleExpr;
        return r;
    }
    default:
        return QStringLiteral("CREATE RULE ") + QuoteIdent(ObjName()) + QStringLiteral(" AS ") + RuleExpr;
    }
}

QString TRulData::CreateDef() const {
    return Def();
}

QString TRulData::DropDef() const {
    // PostgreSQL rule names are unique only within a table, so the drop has to name the table as
    // well.
    if (DatabaseType() == dbPostgreSQL)
        return QStringLiteral("DROP RULE IF EXISTS ") + QuoteIdent(ObjName()) + QStringLiteral(" ON ") +
               QualifiedName(SchName, TblName);
    return TDbObj::DropDef();
}

void CreateRules(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    createMissingObjects(mObjs->Rul, tObjs->Rul, exec, QStringLiteral("/* Create Rule... */"));
}

// There is no ALTER text for a rule in this class; changed ones go through the shared re-create
// helper.
void AlterRules(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    recreateChangedObjects(mObjs->Rul, tObjs->Rul, exec, QStringLiteral("/* Alter Rule... */"));
}

void DropRules(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    dropExtraObjects(mObjs->Rul, tObjs->Rul, exec, QStringLiteral("/* Drop Rule... */"));
}

std::pair<QString, TDbObject> TRulData::maskedNameAndKind() const {
    return {ObjName(), dboRule};
}

KindListBase* TRulData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Rul;
}

} // namespace dravik

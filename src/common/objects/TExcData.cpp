// Schema object kind: an exception, its texts and the exception compare steps.
#include "src/common/objects/TExcData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/step_statements.h"

namespace dravik {

// Builds the create and alter texts of exceptions and queues the statements that bring the
// target's exceptions in line with the master's. Unlike a lookup through stored partners, each
// step finds the counterpart by searching the other side's list for the same ObjKeyDef(). Both
// lists must therefore be filled before a step runs.
TExcData::TExcData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboException);
}

QString TExcData::Def() const {
    return QStringLiteral("CREATE EXCEPTION ") + QuoteIdent(ObjName()) + QLatin1Char(' ') +
           QuoteStrByServer(Msg, dbInterBase);
}

QString TExcData::AlterDef() const {
    // Differs from Def() in the verb alone, so the statement carries the full new message rather
    // than a change to the old one.
    return QStringLiteral("ALTER EXCEPTION ") + QuoteIdent(ObjName()) + QLatin1Char(' ') +
           QuoteStrByServer(Msg, dbInterBase);
}

// =============================================================================================
// Compare steps

void DropExceptions(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                    TCmpObjSetType /*aCompareObjects*/) {
    StepGroup group(aSQLExec, QStringLiteral("/* Drop Exception... */"));
    for (TExcData* t : aTObjs->Exc) {
        // A key match is enough to keep the exception; a different message is left to
        // AlterExceptions.
        if (aMObjs->Exc.find(t->ObjKeyDef()))
            continue;
        group.open();
        t->DropDependDef();
    }
    group.close();
}

void CreateExceptions(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                      TCmpObjSetType aCompareObjects) {
    StepGroup group(aSQLExec, QStringLiteral("/* Create Exception... */"));
    for (TExcData* m : aMObjs->Exc) {
        if (aTObjs->Exc.find(m->ObjKeyDef()))
            continue;
        group.open();
        aSQLExec->Add(m->Def(), stStatement, m->ObjName(), dboException, odbCreate);
        // Marks the master's object as created once its statement is queued.
        m->setObjCreated(true);
        if (!m->Description().isEmpty())
            addStepDescription(aSQLExec, aCompareObjects, m);
    }
    group.close();
}

void AlterExceptions(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                     TCmpObjSetType aCompareObjects) {
    StepGroup group(aSQLExec, QStringLiteral("/* Alter Exception... */"));
    for (TExcData* m : aMObjs->Exc) {
        TExcData* t = aTObjs->Exc.find(m->ObjKeyDef());
        if (!t)
            continue;
        // Def() holds just the name and the message, so for a pair with equal names this finds a
        // changed message: "Too low" against "Too high" queues one ALTER EXCEPTION with the
        // master's text.
        if (m->Def() != t->Def()) {
            group.open();
            aSQLExec->Add(m->AlterDef(), stStatement, m->ObjName(), dboException, odbAlter);
        }
        // Checked apart from the message, since Def() leaves the description out; a master
        // description that is now empty also counts as a difference.
        if (m->Description() != t->Description())
            addStepDescription(aSQLExec, aCompareObjects, m);
    }
    group.close();
}

QString TExcData::descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const {
    // Supplies what is specific to exceptions, the system table, its name column and the keywords,
    // and leaves the choice of form to the shared helper.
    return standardDescription(
        aForm, aParts, {"RDB$EXCEPTIONS", "RDB$EXCEPTION_NAME", "EXCEPTION ", "EXCEPTION ", "EXCEPTION "});
}

QString TExcData::exportFileKind() const {
    return QStringLiteral("exception");
}

std::pair<QString, TDbObject> TExcData::maskedNameAndKind() const {
    return {ObjName(), dboException};
}

KindListBase* TExcData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Exc;
}

} // namespace dravik

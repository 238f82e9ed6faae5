// Schema object kind: a user-defined collation, its text and the collation compare steps.
#include "src/common/objects/TCltData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/step_statements.h"

namespace dravik {

// Builds the CREATE COLLATION text of a collation and supplies the three compare steps for it. Def
// assembles the statement line by line from the public fields, and CreateDef passes that text on
// unchanged. The compare steps fetch the master and target object sets and the script writer from
// the comparer, then leave the choice of collations to a shared list helper that also gets the
// heading comment. The overrides at the end tie collations into the shared handling of schema
// objects.
TCltData::TCltData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboCollation);
}

QString TCltData::Def() const {
    if (DatabaseType() != dbInterBase)
        return {};
    QString r = QStringLiteral("CREATE COLLATION ") + QuoteIdent(ObjName()) + kCRLF + QStringLiteral("FOR ") +
                QuoteIdent(Charset) + kCRLF;
    // BaseCollation wins when both sources are set, and with neither the FROM line is left out. A
    // base collation is quoted as an identifier, an external one as a string literal.
    if (!BaseCollation.isEmpty())
        r += QStringLiteral("FROM ") + QuoteIdent(BaseCollation) + kCRLF;
    else if (!ExtCollation.isEmpty())
        r += QStringLiteral("FROM EXTERNAL(") + QuoteStrByServer(ExtCollation, dbInterBase) +
             QLatin1Char(')') + kCRLF;
    // These three rules are written even at their defaults: a new collation gives NO PAD, CASE
    // SENSITIVE and ACCENT SENSITIVE.
    r += (PadSpace ? QStringLiteral("PAD SPACE") : QStringLiteral("NO PAD")) + kCRLF;
    r += (CaseSensitive ? QStringLiteral("CASE SENSITIVE") : QStringLiteral("CASE INSENSITIVE")) + kCRLF;
    r +=
        (AccentSensitive ? QStringLiteral("ACCENT SENSITIVE") : QStringLiteral("ACCENT INSENSITIVE")) + kCRLF;
    if (!Attributes.isEmpty())
        r += QuoteStrByServer(Attributes, dbInterBase) + kCRLF;
    return r;
}

QString TCltData::CreateDef() const {
    return Def();
}

// =============================================================================================
// Compare steps

void CreateCollations(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    createMissingObjects(mObjs->Clt, tObjs->Clt, exec, QStringLiteral("/* Create Collation... */"));
}

void AlterCollations(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    recreateChangedObjects(mObjs->Clt, tObjs->Clt, exec, QStringLiteral("/* Alter Collation... */"));
}

void DropCollations(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    dropExtraObjects(mObjs->Clt, tObjs->Clt, exec, QStringLiteral("/* Drop Collation... */"));
}

QString TCltData::exportFileKind() const {
    return QStringLiteral("collation");
}

std::pair<QString, TDbObject> TCltData::maskedNameAndKind() const {
    return {ObjName(), dboCollation};
}

KindListBase* TCltData::kindList(TCustomObjs& aObjs) const {
    // Points into aObjs, which keeps ownership of the list.
    return &aObjs.Clt;
}

QString TCltData::descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const {
    // InterBase 2020's form for a collation ends in IS, as COMMENT ON does, not in SET.
    if (aForm == DescriptionForm::AlterDescription)
        return QStringLiteral("ALTER DESCRIPTION FOR COLLATION ") + aParts.name + QStringLiteral(" IS") +
               kCRLF + aParts.text;
    return standardDescription(aForm, aParts, {nullptr, nullptr, nullptr, "COLLATION ", nullptr});
}

} // namespace dravik

// Schema object kind: a generator, its texts and the generator compare steps.
#include "src/common/objects/TGnrData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/TFldData.h"
#include "src/common/objects/step_statements.h"

namespace dravik {

namespace {

// Models a generator as a schema object and writes the script steps that bring the target's
// generators in line with the master's. The step functions walk the Gnr lists and share two marks:
// RefObj, the counterpart on the other side, and ObjCreated, whether the object counts as existing
// at this point of the script. Generators without a counterpart are created or dropped; those with
// one get at most a new description. The class supplies the statement texts for these steps.
const QString kUnboundedMaxValue = QStringLiteral("999999999999999999999999999");

bool isSequenceTarget(const TCustomObjs* objs) {
    return objs->DatabaseType() == dbOracle || objs->DatabaseType() == dbPostgreSQL;
}

} // namespace

// aOwner is only tested here and is not handed to the base class. A null aOwner fails the cast
// too, so a standalone generator gets its own fData, while one owned by a TFldData leaves
// FldData() null.
TGnrData::TGnrData(TCustomObjs* aObjs, TDbObj* aOwner) : TDbObj(aObjs), fCache(QStringLiteral("20")) {
    setObjType(dboGenerator);
    if (!dynamic_cast<TFldData*>(aOwner))
        fData = std::make_unique<TFldData>(aObjs, this);
}

TGnrData::~TGnrData() = default;

void TGnrData::setMaxValue(const QString& Value) {
    // The bound is compared as text, so only exactly 27 nines count as unbounded; 26 nines are
    // stored as an ordinary limit.
    if (Value == kUnboundedMaxValue) {
        fMaxValue.clear();
        NoMaxValue = true;
    } else {
        fMaxValue = Value;
    }
}

void TGnrData::setCache(const QString& Value) {
    if (Value == QLatin1String("0")) {
        fCache.clear();
        fNoCache = true;
    } else {
        fCache = Value;
    }
}

void TGnrData::setNoCache(bool Value) {
    fNoCache = Value;
    // Passing false leaves fCache alone, so after true and then false the cache text is still
    // empty, not the initial 20.
    if (Value)
        fCache.clear();
}

QString TGnrData::Def() const {
    return QStringLiteral("CREATE GENERATOR ") + QuoteIdent(ObjName());
}

QString TGnrData::DropDef() const {
    const TIBServerOptions* options = IBserverOptions();
    // Without server options the version falls back to Firebird 2.5, which leads to the plain DROP
    // GENERATOR statement.
    const TIBSQLServerVersionType version = options ? options->SQLServerVersion : st_Firebird_25;
    if (version == st_InterBase_4x || version == st_InterBase_5x || version == st_InterBase_6x)
        return QStringLiteral("/* Drop generator: ") + QuoteIdent(ObjName()) + QStringLiteral(" */") + kCRLF +
               QStringLiteral("DELETE FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ") +
               QuoteStrByServer(ObjName(), dbInterBase);
    return QStringLiteral("DROP GENERATOR ") + QuoteIdent(ObjName());
}

QString TGnrData::ParamDef() const {
    return {};
}

// =============================================================================================
// Compare steps

void CreateGenerators(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCmpObjSetType compareObjects = aComparer.CompareObjects();
    // The heading's wording follows the target's server, because that is the database the script
    // changes.
    StepGroup group(exec, isSequenceTarget(tObjs) ? QStringLiteral("/* Create sequence... */")
                                                  : QStringLiteral("/* Create generator... */"));
    for (TGnrData* m : mObjs->Gnr) {
        if (m->RefObj() || m->ObjCreated())
            continue;
        // Called only once a generator really needs creating, after the skip test.
        group.open();
        exec->Add(m->CreateDef(), stStatement, m->ObjName(), dboGenerator, odbCreate);
        // Views and triggers created later ask whether it exists.
        m->setObjCreated(true);
        if (!m->Description().isEmpty())
            addStepDescription(exec, compareObjects, m);
    }
    group.close();
}

void AlterGenerators(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCmpObjSetType compareObjects = aComparer.CompareObjects();
    // Generators without a counterpart are left to CreateGenerators, which adds their description
    // itself. An empty master description still counts as a difference when the target has one.
    for (TGnrData* m : mObjs->Gnr)
        if (TDbObj* t = m->RefObj(); t && m->Description() != t->Description())
            addStepDescription(exec, compareObjects, m);
}

void DropGenerators(TCustomDBComparer& aComparer) {
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    StepGroup group(exec, isSequenceTarget(tObjs) ? QStringLiteral("/* Drop sequence... */")
                                                  : QStringLiteral("/* Drop generator... */"));
    for (TGnrData* t : tObjs->Gnr) {
        // Skips generators the master also has, and those already marked as not existing, which
        // would otherwise be dropped twice.
        if (t->RefObj() || !t->ObjCreated())
            continue;
        group.open();
        t->DropDependDef();
    }
    group.close();
}

QString TGnrData::descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const {
    return standardDescription(
        aForm, aParts, {"RDB$GENERATORS", "RDB$GENERATOR_NAME", "GENERATOR ", "GENERATOR ", "GENERATOR "});
}

QString TGnrData::exportFileKind() const {
    return QStringLiteral("generator");
}

std::pair<QString, TDbObject> TGnrData::maskedNameAndKind() const {
    return {ObjName(), dboGenerator};
}

KindListBase* TGnrData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Gnr;
}

} // namespace dravik

// Schema object kind: a trigger, its texts and empty body, and the trigger compare steps.
#include "src/common/objects/TTrgData.h"

#include <iterator>

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/TTblData.h"
#include "src/common/objects/TViwData.h"
#include "src/common/objects/step_statements.h"
#include "src/common/sql_text.h"

namespace dravik {

namespace {

// Owner name of a trigger that belongs to no table or view: setOwnName looks up no object for it
// and header() leaves out the FOR clause.
const QString kDatabaseOwner = QStringLiteral("DATABASE");

// The class of a trigger type code (bits 13 and 14): table triggers, database triggers and, from
// Firebird 3.0, DDL triggers.
constexpr qint64 kTriggerClassMask = qint64(3) << 13;
// Bit 14 set and bit 13 clear, 16384 in decimal. kAnyDDLEvents has these two bits in the same
// state, so a type code built from it still passes IsDDLTrigger.
constexpr qint64 kDDLTriggerClass = qint64(2) << 13;
// A DDL trigger on every DDL statement has every event bit set (bit 0 is the timing).
constexpr qint64 kAnyDDLEvents = Q_INT64_C(0x7FFFFFFFFFFFDFFE);

// The DDL events by their bit in the trigger type code, as Firebird 3.0 stores them; bit 0 is the
// timing and bits 13 to 15 hold the trigger class instead.
const char* const kDDLEventNames[] = {nullptr,
                                      "CREATE TABLE",
                                      "ALTER TABLE",
                                      "DROP TABLE",
                                      "CREATE PROCEDURE",
                                      "ALTER PROCEDURE",
                                      "DROP PROCEDURE",
                                      "CREATE FUNCTION",
                                      "ALTER FUNCTION",
                                      "DROP FUNCTION",
                                      "CREATE TRIGGER",
                                      "ALTER TRIGGER",
                                      "DROP TRIGGER",
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      "CREATE EXCEPTION",
                                      "ALTER EXCEPTION",
                                      "DROP EXCEPTION",
                                      "CREATE VIEW",
                                      "ALTER VIEW",
                                      "DROP VIEW",
                                      "CREATE DOMAIN",
                                      "ALTER DOMAIN",
                                      "DROP DOMAIN",
                                      "CREATE ROLE",
                                      "ALTER ROLE",
                                      "DROP ROLE",
                                      "CREATE INDEX",
                                      "ALTER INDEX",
                                      "DROP INDEX",
                                      "CREATE SEQUENCE",
                                      "ALTER SEQUENCE",
                                      "DROP SEQUENCE",
                                      "CREATE USER",
                                      "ALTER USER",
                                      "DROP USER",
                                      "CREATE COLLATION",
                                      "DROP COLLATION",
                                      "ALTER CHARACTER SET",
                                      "CREATE PACKAGE",
                                      "ALTER PACKAGE",
                                      "DROP PACKAGE",
                                      "CREATE PACKAGE BODY",
                                      "DROP PACKAGE BODY",
                                      "CREATE MAPPING",
                                      "ALTER MAPPING",
                                      "DROP MAPPING"};

// Names one two-bit slot of a table trigger's type code. Code 0 is an unused slot and gives
// nullptr, which header() takes as nothing to write.
const char* actionName(qint64 code) {
    switch (code) {
    case 1:
        return "INSERT";
    case 2:
        return "UPDATE";
    case 3:
        return "DELETE";
    default:
        return nullptr;
    }
}

} // namespace

TTrgData::TTrgData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboTrigger);
}

// Resolves the owner by name, tables first, then views. The lookup is repeated for an unchanged
// name while no owner object is known, so setting the same name again after the owner has been
// loaded still links it.
void TTrgData::setOwnName(const QString& Value) {
    if (Value != fOwnName || !fOwnObj) {
        fOwnObj = nullptr;
        if (Objs() && Value != kDatabaseOwner) {
            fOwnObj = Objs()->Tbl.find(Value);
            if (!fOwnObj)
                fOwnObj = Objs()->Viw.find(Value);
        }
    }
    fOwnName = Value;
}

// Keeps the flag equal on both triggers of a pair. The partner's field is written directly,
// because calling its setter would come straight back here when the two refer to each other.
void TTrgData::setRestoreBody(bool Value) {
    fRestoreBody = Value;
    if (auto* ref = dynamic_cast<TTrgData*>(RefObj()))
        ref->fRestoreBody = Value;
}

// Both class bits are compared, so a code with bits 13 and 14 both set does not count as a DDL
// trigger.
bool TTrgData::IsDDLTrigger() const {
    return (Typ & kTriggerClassMask) == kDDLTriggerClass;
}

// Builds the type code from event names, the reverse of ddlEvents(). AFTER with CREATE TABLE (bit
// 1) and DROP TABLE (bit 3) gives 16384 + 2 + 8 + 1 = 16395. An unknown name or an empty list
// returns false and leaves aTyp untouched.
bool TTrgData::DDLTriggerTyp(bool aAfter, const QStringList& aEvents, qint64& aTyp) {
    qint64 typ = kDDLTriggerClass;
    for (const QString& event : aEvents) {
        if (event == QLatin1String("ANY DDL STATEMENT")) {
            typ |= kAnyDDLEvents;
            continue;
        }
        int bit = 1;
        // The null entries must be tested before the comparison, as they mark bits that are no
        // event. Running to the end of the table means the name was not found.
        while (bit < int(std::size(kDDLEventNames)) &&
               !(kDDLEventNames[bit] && event == QLatin1String(kDDLEventNames[bit])))
            ++bit;
        if (bit == int(std::size(kDDLEventNames)))
            return false;
        typ |= qint64(1) << bit;
    }
    if (aEvents.isEmpty())
        return false;
    aTyp = typ | (aAfter ? 1 : 0);
    return true;
}

// Bit 0 is masked out first, so the catch-all wording is found for both timings. Otherwise the
// names are joined in bit order: 16395 gives "CREATE TABLE OR DROP TABLE". The class bits add
// nothing, since their table entries are null.
QString TTrgData::ddlEvents() const {
    if ((Typ & ~qint64(1)) == kAnyDDLEvents)
        return QStringLiteral("ANY DDL STATEMENT");
    QStringList events;
    // The table runs past bit 31, so the shift has to be done on a 64-bit value.
    for (int bit = 1; bit < int(std::size(kDDLEventNames)); ++bit)
        if ((Typ & (qint64(1) << bit)) && kDDLEventNames[bit])
            events << QString::fromLatin1(kDDLEventNames[bit]);
    return events.join(QStringLiteral(" OR "));
}

// Builds all the text before the body. Def, SourceDef and EmptyDef share it, so for one trigger
// they differ in the body alone. There are three forms: DDL triggers decode Typ, other database
// triggers use EventType as it stands, and table or view triggers decode Typ in another way.
QString TTrgData::header() const {
    const bool databaseLevel = fOwnName == kDatabaseOwner || IsDDLTrigger();
    QString r = QStringLiteral("CREATE TRIGGER ") + QuoteIdent(ObjName());
    if (databaseLevel)
        r += kCRLF;
    else
        r += QStringLiteral(" FOR ") + QuoteIdent(fOwnName) + kCRLF;
    r += Active ? QStringLiteral("ACTIVE ") : QStringLiteral("INACTIVE ");
    if (IsDDLTrigger()) {
        // Bit 0 is the timing of a DDL trigger: clear before, set after.
        r += (Typ & 1) ? QStringLiteral("AFTER ") : QStringLiteral("BEFORE ");
        r += ddlEvents();
    } else if (databaseLevel) {
        r += QStringLiteral("ON ") + EventType + kCRLF;
    } else {
        // The timing bit has the opposite sense to that of a DDL trigger: odd is BEFORE, even is
        // AFTER.
        r += (Typ % 2 != 0) ? QStringLiteral("BEFORE ") : QStringLiteral("AFTER ");
        // Adding one lines the events up in two-bit slots at bits 1, 3 and 5. Typ 1 becomes 2,
        // slot one holds 1: BEFORE INSERT. Typ 17 becomes 18, the slots hold 1, 2 and 0: BEFORE
        // INSERT OR UPDATE. Typ 114 becomes 115, the slots hold 1, 2 and 3: AFTER INSERT OR UPDATE
        // OR DELETE.
        const qint64 actions = Typ + 1;
        for (int shift : {1, 3, 5}) {
            if (const char* name = actionName((actions >> shift) & 3)) {
                if (shift != 1)
                    r += QStringLiteral(" OR ");
                r += QString::fromLatin1(name);
            }
        }
    }
    r += QStringLiteral(" POSITION ") + QString::number(Position) + QStringLiteral(" ") + kCRLF;
    return r;
}

QString TTrgData::Def() const {
    return header() + Body();
}

// Keeps the body found on the first call, so the text stays the same when the body is emptied
// later. The header is built afresh each time and follows later changes.
QString TTrgData::SourceDef() {
    if (SourceBody.isEmpty())
        SourceBody = Body();
    return header() + SourceBody;
}

// Carries the body only. A change of owner, active state, event or position cannot be expressed
// with it, which is why AlterTriggers drops and creates the trigger in that case.
QString TTrgData::AlterDef() const {
    return QStringLiteral("ALTER TRIGGER ") + QuoteIdent(ObjName()) + kCRLF + Body();
}

QString TTrgData::DropDef() const {
    return QStringLiteral("DROP TRIGGER ") + QuoteIdent(ObjName());
}

// A body that does nothing and names no other database object, so a trigger holding it no longer
// ties down what its real body used.
QString TTrgData::EmptyBody() const {
    return QStringLiteral(" AS Declare variable I integer;") + kCRLF + QStringLiteral("BEGIN I = 0; END");
}

bool TTrgData::hasEmptyBody() const {
    return isEmptyBody(Body(), EmptyBody());
}

// Two triggers have equal EmptyDef texts exactly when their headers match, and AlterTriggers
// relies on that to tell a header change from a body change.
QString TTrgData::EmptyDef() const {
    // The body as setBody would store the empty body: without its leading blank.
    return header() + trimText(EmptyBody());
}

// Does nothing for a trigger that is not created or is already empty, so repeated calls add one
// statement. The UseOf entries are switched off because the new body uses nothing.
void TTrgData::AssignEmptyBody() {
    if (!ObjCreated() || hasEmptyBody())
        return;
    setBody(EmptyBody());
    for (TDependObj* e : UseOf())
        e->Active = false;
    // The trigger of the same name in the master schema is flagged, so that AlterTriggers writes
    // the real body back later.
    if (TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr)
        if (TTrgData* m = master->Trg.find(ObjName()))
            m->setRestoreBody(true);
    if (ObjCreated())
        addStatement(AlterDef(), stTrigger, ObjName(), dboTrigger, odbAlter);
}

// When the owner is a view of the target, the other created triggers found through the view's
// active UseIn entries are emptied before the common drop steps run. For any other owner only the
// common steps apply.
void TTrgData::DoBeforeDrop() {
    TCustomObjs* target = Objs() ? Objs()->ObjsTarget() : nullptr;
    if (TViwData* view = target ? target->Viw.find(fOwnName) : nullptr) {
        for (int i = 0; i < view->UseIn().count(); ++i) {
            TDependObj* e = view->UseIn().object(i);
            auto* other = dynamic_cast<TTrgData*>(e->Obj);
            if (e->Active && other && other->ObjName() != ObjName() && other->ObjCreated() &&
                !other->hasEmptyBody()) {
                other->AssignEmptyBody();
                e->Active = false;
            }
        }
    }
    TDbObj::DoBeforeDrop();
}

// =============================================================================================
// Compare steps

void EmptyTriggerBodies(TCustomObjs* /*aMObjs*/, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                        TCmpObjSetType /*aCompareObjects*/) {
    // Handles target triggers on views that have no master partner, the ones DropTriggers removes.
    // With their bodies emptied first, they no longer depend on each other or on other objects
    // when the drops come.
    for (TTrgData* t : aTObjs->Trg) {
        if (t->RefObj() || t->CompExclude || !dynamic_cast<TViwData*>(t->OwnObj()) || t->hasEmptyBody())
            continue;
        // The body must be replaced before AlterDef is called, because AlterDef reads the current
        // body.
        t->setBody(t->EmptyBody());
        aSQLExec->AddComment(QStringLiteral("/* Empty trigger body before drop... */"));
        aSQLExec->Add(t->AlterDef(), stTrigger, t->ObjName(), dboTrigger, odbEmptyDrop);
    }
}

void DropTriggers(TCustomObjs* /*aMObjs*/, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                  TCmpObjSetType /*aCompareObjects*/) {
    StepGroup group(aSQLExec, QStringLiteral("/* Drop Trigger... */"));
    for (TTrgData* t : aTObjs->Trg) {
        // The ObjCreated test leaves out triggers that are already gone, for instance dropped
        // along with another object, so no second DROP is written.
        if (t->RefObj() || t->CompExclude || !t->ObjCreated())
            continue;
        group.open();
        t->DropDependDef();
    }
    group.close();
}

void CreateTriggers(TCustomObjs* aMObjs, TCustomObjs* /*aTObjs*/, TCustomSQLExec* aSQLExec,
                    TCmpObjSetType aCompareObjects) {
    StepGroup group(aSQLExec, QStringLiteral("/* Create trigger... */"));
    for (TTrgData* m : aMObjs->Trg) {
        // A trigger without a partner may already have been created by an earlier step. It is
        // skipped here, and AlterTriggers checks whether its body has changed since.
        if (m->CompExclude || m->RefObj() || m->ObjCreated())
            continue;
        group.open();
        m->CreateDependDef();
        if (!m->Description().isEmpty())
            addStepDescription(aSQLExec, aCompareObjects, m);
    }
    group.close();
}

// Brings existing triggers in line with the master. Work is needed when the full texts of a pair
// differ, when a pair is equal but its body was flagged for restoring, or when an unpaired trigger
// was created with a body other than its present one.
void AlterTriggers(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCmpObjSetType compareObjects = aComparer.CompareObjects();
    const TIBSQLServerVersionType version = tObjs->IBServerOptions().SQLServerVersion;
    // When this is false, a changed trigger that has a partner is dropped and created again, even
    // if only its body differs.
    const bool alterInPlace =
        tObjs->DatabaseType() == dbInterBase && version != st_InterBase_4x && version != st_InterBase_5x;
    for (TTrgData* m : mObjs->Trg) {
        if (m->CompExclude)
            continue;
        auto* t = dynamic_cast<TTrgData*>(m->RefObj());
        bool changed = false;
        if (t && t->Def() != m->Def()) {
            exec->AddComment(QStringLiteral("/* Alter exist trigger... */"));
            changed = true;
        } else if (t && m->RestoreBody()) {
            changed = true;
        } else if (!t && m->ObjCreated() && m->CreateBody != m->Body()) {
            exec->AddComment(QStringLiteral("/* Alter created trigger... */"));
            changed = true;
        }
        // With the trigger itself unchanged, only a differing description is written. An empty
        // master description counts too, so the target's old text is replaced.
        if (!changed) {
            if (t && m->Description() != t->Description())
                addStepDescription(exec, compareObjects, m);
            continue;
        }
        if (t && m->EmptyDef() != t->EmptyDef()) {
            // Another owner, active state, event or position: the trigger is made anew.
            t->DropDependDef();
            m->CreateDependDef();
        } else if (alterInPlace) {
            if (!t || t->Body() != m->Body() || m->RestoreBody()) {
                m->DoBeforeCreate();
                exec->Add(m->AlterDef(), stTrigger, m->ObjName(), dboTrigger, odbAlter);
                m->DoAfterCreate();
            }
        } else {
            if (t)
                t->DropDependDef();
            m->DoBeforeCreate();
            // A trigger already created under this name has to be altered, since a second CREATE
            // would fail.
            if (m->ObjCreated()) {
                exec->Add(m->AlterDef(), stTrigger, m->ObjName(), dboTrigger, odbCreate);
            } else {
                exec->Add(m->Def(), stTrigger, m->ObjName(), dboTrigger, odbCreate);
                m->DoAfterCreate();
            }
        }
        // Lowers the flag on both partners through the setter, so the body is not written again
        // for the same reason.
        m->setRestoreBody(false);
        // Dropping a trigger loses its description, so it is written again even if both sides had
        // the same one.
        if (!m->Description().isEmpty())
            addStepDescription(exec, compareObjects, m);
    }
}

QString TTrgData::descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const {
    return standardDescription(aForm, aParts,
                               {"RDB$TRIGGERS", "RDB$TRIGGER_NAME", "TRIGGER ", "TRIGGER ", "TRIGGER "});
}

QString TTrgData::exportFileKind() const {
    return QStringLiteral("trigger");
}

std::pair<QString, TDbObject> TTrgData::maskedNameAndKind() const {
    return {ObjName(), dboTrigger};
}

KindListBase* TTrgData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Trg;
}

// Exports the real header with the empty body, so the trigger can be declared before the objects
// its real body uses.
QString TTrgData::exportHeaderDef() const {
    return EmptyDef();
}

// CreateBody records the body as written, which AlterTriggers later compares with the current one
// to find triggers changed after their creation.
void TTrgData::addCreateStatement() {
    addStatement(CreateDef(), stTrigger, ObjName(), dboTrigger, odbCreate);
    CreateBody = Body();
    for (TDependObj* e : UseIn())
        e->Active = false;
}

// Frees aUsed from this trigger. The entry is switched off first, then PostgreSQL and Sybase ASE
// get a real drop, while other servers keep the trigger with an empty body. An already empty
// trigger needs no statement.
void TTrgData::dropBeforeUsed(TDbObj* aUsed, TDependObj* aEntry) {
    aEntry->Active = false;
    const TDatabaseType type = aUsed->DatabaseType();
    if (type == dbPostgreSQL || type == dbSybaseASE) {
        DropDependDef();
    } else if (!hasEmptyBody()) {
        // Emptied rather than dropped.
        setBody(EmptyBody());
        addStatement(AlterDef(), stTrigger, ObjName(), dboTrigger, odbEmpty);
    }
}

} // namespace dravik

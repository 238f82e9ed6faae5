// Test fixture of the object kinds' compare steps: pairing, the steps in order, and a real run.
#include "tests/src/common/objects/schema_update_fixture.h"

#include <gtest/gtest.h>

#include "platform/db/statement.h"
#include "platform/error.h"
#include "src/common/sql_text.h"

namespace dravik::test {

// Builds master and target schemas by hand, links matching objects as counterparts, runs the
// compare steps over them and executes the resulting statements on a real database. The add
// helpers come first, since pair() links only what the schemas hold at that moment. runSteps()
// follows pair() and ends by switching off the target rendering that pair() switched on. The steps
// write to the shared store exec, execute() runs its statements against db, and the source readers
// query that same database.
TFldData* addItem(NamedList<TFldData>& aList, TDbObj* aOwner, const Item& aItem) {
    auto fld = std::make_unique<TFldData>(aOwner->Objs(), aOwner);
    const QString name = QString::fromLatin1(aItem.name);
    fld->setObjName(name);
    // The owner's name is read once, here, so the owner must be named before its items are added;
    // addObject() sees to that for the helpers below.
    fld->OwnName = aOwner->ObjName();
    fld->FieldType = aItem.type;
    fld->CharLength = aItem.length;
    // A null defValue leaves the default unset, whereas an empty string still counts as given and
    // reaches setDefValue().
    if (aItem.defValue)
        fld->setDefValue(QString::fromLatin1(aItem.defValue));
    return aList.add(name, std::move(fld));
}

TPrcData* addRoutine(TObjs& aObjs, const QString& aName, std::initializer_list<Item> aParams,
                     std::initializer_list<Item> aReturns, const QString& aBody, bool aFunc) {
    TPrcData* p = addObject<TPrcData>(aObjs, aName);
    p->Func = aFunc;
    for (const Item& i : aParams)
        addItem(p->Params, p, i);
    for (const Item& i : aReturns)
        addItem(p->Returns, p, i);
    p->setBody(aBody);
    return p;
}

TTrgData* addTrigger(TObjs& aObjs, const QString& aName, const QString& aOwner, qint64 aTyp, int aPosition,
                     const QString& aBody) {
    TTrgData* t = addObject<TTrgData>(aObjs, aName);
    t->setOwnName(aOwner);
    t->Typ = aTyp;
    t->Position = aPosition;
    t->setBody(aBody);
    return t;
}

TViwData* addView(TObjs& aObjs, const QString& aName, std::initializer_list<const char*> aColumns,
                  const QString& aBody) {
    TViwData* v = addObject<TViwData>(aObjs, aName);
    for (const char* c : aColumns)
        addColumn(v, QString::fromLatin1(c));
    v->setBody(aBody);
    return v;
}

TTblData* addTable(TObjs& aObjs, const QString& aName, std::initializer_list<Item> aColumns) {
    TTblData* t = addObject<TTblData>(aObjs, aName);
    for (const Item& i : aColumns)
        addItem(t->Flds, t, i);
    return t;
}

namespace {

// Links both directions, so each side reaches the other through RefObj(). A master object whose
// key the target lacks is passed over.
template <class T> void pairKindList(const KindList<T>& aMaster, const KindList<T>& aTarget) {
    for (T* m : aMaster)
        if (T* t = aTarget.find(m->ObjKeyDef())) {
            m->setRefObj(t);
            t->setRefObj(m);
        }
}

void pairFields(const NamedList<TFldData>& aMaster, const NamedList<TFldData>& aTarget) {
    for (TFldData* m : aMaster)
        if (TFldData* t = aTarget.find(m->ObjName())) {
            m->setRefObj(t);
            t->setRefObj(m);
        }
}

// Must run after pairing, because a master object's flag is read from RefObj(). With A on both
// sides, B only in the master and C only in the target, both A objects get true, B gets false and
// C gets true.
template <class T> void setCreated(const KindList<T>& aList, bool aMaster) {
    for (T* o : aList)
        o->setObjCreated(!aMaster || o->RefObj());
}

} // namespace

void SchemaUpdate::pair() {
    pairKindList(master.Dmn, target.Dmn);
    pairKindList(master.Tbl, target.Tbl);
    pairKindList(master.Prc, target.Prc);
    pairKindList(master.Trg, target.Trg);
    pairKindList(master.Gnr, target.Gnr);
    pairKindList(master.Exc, target.Exc);
    pairKindList(master.Udf, target.Udf);
    pairKindList(master.Viw, target.Viw);
    pairKindList(master.Rol, target.Rol);
    pairKindList(master.Gnt, target.Gnt);
    pairKindList(master.Pkg, target.Pkg);
    pairKindList(master.Evt, target.Evt);
    pairKindList(master.Clt, target.Clt);
    // Needs the table links made above: for a table without a counterpart the cast gives null and
    // its columns stay unlinked.
    for (TTblData* m : master.Tbl)
        if (auto* t = dynamic_cast<TTblData*>(m->RefObj()))
            pairFields(m->Flds, t->Flds);
    for (TViwData* m : master.Viw)
        if (auto* t = dynamic_cast<TViwData*>(m->RefObj()))
            pairFields(m->Flds, t->Flds);
    master.SetSourceDefinition();
    target.SetSourceDefinition();
    for (TObjs* objs : {&target, &master}) {
        const bool isMaster = objs == &master;
        setCreated(objs->Dmn, isMaster);
        setCreated(objs->Tbl, isMaster);
        setCreated(objs->Prc, isMaster);
        setCreated(objs->Trg, isMaster);
        setCreated(objs->Gnr, isMaster);
        setCreated(objs->Exc, isMaster);
        setCreated(objs->Udf, isMaster);
        setCreated(objs->Viw, isMaster);
        setCreated(objs->Rol, isMaster);
        setCreated(objs->Gnt, isMaster);
        setCreated(objs->Pkg, isMaster);
        setCreated(objs->Evt, isMaster);
        setCreated(objs->Clt, isMaster);
        // A column that a paired target table lacks is flagged as not created in the master,
        // although its table is flagged as created.
        for (TTblData* t : objs->Tbl)
            for (TFldData* f : t->Flds)
                f->setObjCreated(!isMaster || f->RefObj());
    }
    // runSteps() switches this back at its end, so a further run needs pair() again to render for
    // the target.
    master.setGenTargetDef(true);
}

// The store records calls in the order made here, so moving a step changes the script. Order
// matters on a real database, where Firebird refuses to drop an object that others still depend
// on. CreateViews and AlterProcedures are each called at two different points.
void SchemaUpdate::runSteps(const std::function<void()>& aTableSteps) {
    TCustomObjs* m = &master;
    TCustomObjs* t = &target;
    const TCmpObjSetType co = comparer.CompareObjects();
    CreateCollations(comparer);
    AlterCollations(comparer);
    DeclareFunctions(m, t, &exec, co);
    EmptyTriggerBodies(m, t, &exec, co);
    EmptyProcedureBodies(comparer);
    DropTriggers(m, t, &exec, co);
    DropViews(m, t, &exec, co);
    AlterFunctions(comparer);
    DropExceptions(m, t, &exec, co);
    DropFunctions(m, t, &exec, co);
    if (aTableSteps)
        aTableSteps();
    CreateProcedures(comparer);
    CreateViews(comparer);
    AlterViews(m, t, &exec, co);
    CreateGenerators(comparer);
    CreateExceptions(m, t, &exec, co);
    AlterExceptions(m, t, &exec, co);
    AlterProcedures(comparer);
    CreateTriggers(m, t, &exec, co);
    CreateViews(comparer);
    AlterTriggers(comparer);
    AlterGenerators(comparer);
    DropGenerators(comparer);
    AlterProcedures(comparer);
    DropPackages(comparer);
    AlterPackages(comparer);
    CreatePackages(comparer);
    CreateRoles(comparer);
    AlterRoles(comparer);
    CreateEvents(comparer);
    AlterEvents(comparer);
    DropEvents(comparer);
    DropCollations(comparer);
    DropGrants(comparer);
    CreateGrants(comparer);
    DropRoles(comparer);
    master.setGenTargetDef(false);
}

// A failing statement does not stop the run: if the second of three fails, the third is still
// tried and the list holds one entry. Only plat::Error is collected; other exception types leave
// the method.
QStringList SchemaUpdate::execute() {
    QStringList failures;
    for (int i = 0; i < exec.StatementsCount(); ++i) {
        const TStatement* st = exec.GetStatement(i);
        if (st->Typ == stComment)
            continue;
        const QString text = st->Text.join(kCRLF);
        try {
            db.exec(text);
        } catch (const plat::Error& e) {
            failures << text + QLatin1Char('\n') + e.message();
        }
    }
    return failures;
}

// NULL becomes an empty string, which a caller cannot tell from a blank value. Trimming removes
// the padding that catalog names carry as CHAR columns.
QStringList SchemaUpdate::column(const QString& aSelect) {
    plat::db::Transaction tr(&db.database());
    plat::db::Statement st(&tr, aSelect);
    QStringList values;
    for (st.open(); !st.eof(); st.next())
        values << (st.isNull(0) ? QString() : st.asString(0).trimmed());
    tr.commit();
    return values;
}

namespace {

// No row gives an empty string, so a missing object and one whose source is NULL look the same to
// a test.
QString single(const QStringList& values) {
    return values.isEmpty() ? QString() : normalisedSource(values.first());
}

} // namespace

// Firebird stores unquoted identifiers in upper case, and aName is compared with the stored form,
// so it must be given that way.
QString SchemaUpdate::procedureSource(const QString& aName) {
    return single(column(
        QStringLiteral("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = '") +
        aName + QLatin1Char('\'')));
}

QString SchemaUpdate::functionSource(const QString& aName) {
    return single(
        column(QStringLiteral("SELECT RDB$FUNCTION_SOURCE FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = '") +
               aName + QLatin1Char('\'')));
}

QString SchemaUpdate::triggerSource(const QString& aName) {
    return single(
        column(QStringLiteral("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '") +
               aName + QLatin1Char('\'')));
}

QString SchemaUpdate::viewSource(const QString& aName) {
    return single(
        column(QStringLiteral("SELECT RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '") +
               aName + QLatin1Char('\'')));
}

// Reads the recorded calls, not the statements execute() walks through, so a text passed to Add()
// appears here even when it is empty.
QStringList SchemaUpdate::scriptTexts() const {
    QStringList texts;
    for (const AddCall& c : exec.calls)
        texts << c.text;
    return texts;
}

QString normalisedSource(const QString& aText) {
    return trimText(adjustLineBreaks(aText));
}

} // namespace dravik::test

// Schema object kind: a schema of servers that have schemas; the Firebird paths never make one.
#include "src/common/objects/TSchData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/step_statements.h"

namespace dravik {

// Writes the CREATE and DROP text of a schema and the steps that create, describe and drop schemas
// on servers that have them. Every step first asks hasSchemas and returns without output when the
// target's server is not one of the four it accepts. Pairing is read from RefObj, and statements
// are produced through the objects' own cascades.
TSchData::TSchData(TCustomObjs* aObjs) : TDbObj(aObjs) {}

QString TSchData::Def() const {
    QString r = QStringLiteral("CREATE SCHEMA ") + QuoteIdent(ObjName());
    // For MSSQL, schema sales with owner boss gets AUTHORIZATION boss, quoted; an owner that is
    // empty or equal to the schema name adds nothing.
    if (DatabaseType() == dbMSSQL && !OwnName.isEmpty() && OwnName != ObjName())
        r += QStringLiteral(" AUTHORIZATION ") + QuoteIdent(OwnName);
    return r;
}

QString TSchData::DropDef() const {
    return QStringLiteral("DROP SCHEMA ") + QuoteIdent(ObjName());
}

namespace {

// Also checks both schema lists' holders and the executor for null, which is why the steps use
// them without further tests. A new step must call this first.
bool hasSchemas(const TCustomDBComparer& aComparer) {
    const TCustomObjs* target = aComparer.TObjs();
    if (!target || !aComparer.MObjs() || !aComparer.SQLExec())
        return false;
    const TDatabaseType kind = target->DatabaseType();
    return kind == dbOracle || kind == dbMSSQL || kind == dbPostgreSQL || kind == dbDB2;
}

} // namespace

void CreateSchemas(TCustomDBComparer& aComparer) {
    if (!hasSchemas(aComparer))
        return;
    const TDatabaseType kind = aComparer.TObjs()->DatabaseType();
    StepGroup group(aComparer.SQLExec(), QStringLiteral("/* Create schema... */"));
    for (TSchData* m : aComparer.MObjs()->Sch) {
        if (m->RefObj() && m->ObjCreated())
            continue;
        // PostgreSQL creates "public" with each new database by default, so it is not written as a
        // missing schema.
        if ((kind == dbPostgreSQL && m->ObjName() == QLatin1String("public")) ||
            (kind == dbMSSQL && m->ObjName() == m->SysName))
            continue;
        group.open();
        m->CreateDependDef();
    }
    group.close();
}

void AlterSchemas(TCustomDBComparer& aComparer) {
    if (!hasSchemas(aComparer))
        return;
    for (TSchData* m : aComparer.MObjs()->Sch)
        if (const TDbObj* t = m->RefObj(); t && t->Description() != m->Description())
            addStepDescription(aComparer.SQLExec(), aComparer.CompareObjects(), m);
}

void DropSchemas(TCustomDBComparer& aComparer) {
    if (!hasSchemas(aComparer))
        return;
    StepGroup group(aComparer.SQLExec(), QStringLiteral("/* Drop schema... */"));
    for (TSchData* t : aComparer.TObjs()->Sch)
        if (!t->RefObj() && t->ObjCreated()) {
            group.open();
            t->DropDependDef();
        }
    group.close();
}

std::pair<QString, TDbObject> TSchData::maskedNameAndKind() const {
    return {ObjName(), dboSchema};
}

KindListBase* TSchData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Sch;
}

} // namespace dravik

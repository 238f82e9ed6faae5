// Schema object kind: a rule of other servers (MSSQL, PostgreSQL), and its compare steps; never
// made on the Firebird paths.
#pragma once

#include "src/common/dbcClasses.h"
#include "src/common/objects/trigger_types.h"

namespace dravik {

/// A rule of other servers; never made on the Firebird paths.
class TRulData final : public TDbObj {
public:
    /// Sets the kind code dboRule.
    explicit TRulData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TRulData"); }

    bool Bracket = false;
    QString RuleExpr;
    /// The event a PostgreSQL rule fires on.
    TInsUpdDelType Event = iudUnknown;
    QString TblName;
    QString SchName;
    QString Cond;
    QString Action;
    bool Nothing = false;

    // --- Overridden slots
    /// "CREATE RULE " + name + " AS " + expression, in the MSSQL or PostgreSQL form for those.
    QString Def() const override;
    /// Def itself.
    QString CreateDef() const override;
    /// PostgreSQL: "DROP RULE IF EXISTS " + name + " ON " + table; otherwise the inherited text.
    QString DropDef() const override;

    // --- Its part of the shared steps of TDbObj
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

// --- Compare steps, run for an MSSQL target (AlterRules and DropRules also for PostgreSQL,
// CreateRules also while coRule is compared).

void CreateRules(TCustomDBComparer& aComparer);
void AlterRules(TCustomDBComparer& aComparer);
void DropRules(TCustomDBComparer& aComparer);

} // namespace dravik

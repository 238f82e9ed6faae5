// Schema object kind: a default object of other servers (MSSQL), and its compare steps; never
// made on the Firebird paths.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A default object of other servers; never made on the Firebird paths.
class TDefData final : public TDbObj {
public:
    /// Sets the kind code dboDefault.
    explicit TDefData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TDefData"); }

    bool Bracket = false;
    /// The default expression.
    QString DefExpr;

    // --- Overridden slots (the drop text is the inherited one)
    /// "CREATE DEFAULT " + name + " AS " + expression (MSSQL: the name in brackets, or the stored
    /// text when there is no expression).
    QString Def() const override;
    /// Def itself.
    QString CreateDef() const override;

    // --- Its part of the shared steps of TDbObj
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

// --- Compare steps, run for an MSSQL target.

void CreateDefaults(TCustomDBComparer& aComparer);
void AlterDefaults(TCustomDBComparer& aComparer);
void DropDefaults(TCustomDBComparer& aComparer);

} // namespace dravik

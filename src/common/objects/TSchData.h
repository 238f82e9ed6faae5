// Schema object kind: a schema of servers that have schemas; the Firebird paths never make one.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A schema of servers that have schemas; the Firebird paths never make one.
class TSchData final : public TDbObj {
public:
    /// Keeps the kind code dboUnknown; its maker sets the kind code.
    explicit TSchData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TSchData"); }

    /// The schema's owner.
    QString OwnName;

    /// "CREATE SCHEMA <name>", for MSSQL with " AUTHORIZATION <owner>" when the owner differs.
    QString Def() const override;
    /// "DROP SCHEMA <name>".
    QString DropDef() const override;
};

} // namespace dravik

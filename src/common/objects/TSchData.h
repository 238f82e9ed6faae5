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

    // --- Its part of the shared steps of TDbObj
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

// --- Compare steps of schemas. They write only for targets with schemas (Oracle, MSSQL,
// PostgreSQL, DB2); a Firebird schema holds none.

/// Creates the master schemas the target lacks (not PostgreSQL's "public" nor an MSSQL schema
/// named like its system name).
void CreateSchemas(TCustomDBComparer& aComparer);
/// Writes the description of every paired schema whose description differs.
void AlterSchemas(TCustomDBComparer& aComparer);
/// Drops the target schemas the master lacks.
void DropSchemas(TCustomDBComparer& aComparer);

} // namespace dravik

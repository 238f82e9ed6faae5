// The schema comparer's pieces wired for one master and one target database, as dravik's window
// wires them, for the tests and benchmarks that compare two real databases without the window.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/db/database.h"
#include "src/common/dbcConnection_IBX.h"
#include "src/common/dbcDBComparer.h"
#include "src/common/dbcDBStructure.h"
#include "src/common/dbcIBDatabaseExtract.h"
#include "src/common/dbcIBSQLExec.h"

namespace kelb::test {

/// Both databases attached with \p params; `run` extracts, compares and executes on the target.
/// The pieces refer to each other, so the rig is neither copied nor moved.
struct SchemaComparison {
    SchemaComparison(const QString& master, const QString& target, const QStringList& params)
        : masterDb(master, params), targetDb(target, params) {
        masterConnection.setDatabase(&masterDb);
        targetConnection.setDatabase(&targetDb);
        masterStructure.setDatabaseType(dravik::dbInterBase);
        targetStructure.setDatabaseType(dravik::dbInterBase);
        masterExtract.setDBCConnection(&masterConnection);
        masterExtract.setDBStructure(&masterStructure);
        targetExtract.setDBCConnection(&targetConnection);
        targetExtract.setDBStructure(&targetStructure);
        exec.setDBCConnection(&targetConnection);
        comparer.setDBStructureMaster(&masterStructure);
        comparer.setDBStructureTarget(&targetStructure);
        comparer.setSQLExec(&exec);
    }
    ~SchemaComparison() {
        masterConnection.setDatabase(nullptr);
        targetConnection.setDatabase(nullptr);
    }
    SchemaComparison(const SchemaComparison&) = delete;
    SchemaComparison& operator=(const SchemaComparison&) = delete;

    /// Extracts the target and the master and compares them; false at the first step that fails.
    bool compare() { return run.ExtractTarget() && run.ExtractMaster() && run.Compare(); }

    plat::db::Database masterDb;
    plat::db::Database targetDb;
    dravik::TDBCConnectionIBX masterConnection, targetConnection;
    dravik::TDBStructure masterStructure, targetStructure;
    dravik::TIBDBExtract masterExtract, targetExtract;
    dravik::TIBSQLExec exec;
    dravik::TDBComparer comparer;
    dravik::TSchemaUpdateRun run{comparer, targetExtract, masterExtract};
};

} // namespace kelb::test

// Test helper: the shipped master database extracted into a schema as the comparer extracts a
// project database, for the tests that hold what other readers make of the same schema against it.
#pragma once

#include <QStringList>
#include <memory>

#include "platform/db/database.h"
#include "src/common/dbcConnection_IBX.h"
#include "src/common/dbcDBStructure.h"
#include "src/common/dbcIBDatabaseExtract.h"
#include "tests/support/test_database.h"

namespace dravik::test {

struct MasterExtraction {
    kelb::test::TestDatabase master{QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB")};
    std::unique_ptr<plat::db::Database> database;
    TDBCConnectionIBX connection;
    TDBStructure structure;
    TIBDBExtract extractor;
    /// What the extraction reported as errors.
    QStringList errors;

    /// Extracts the master for Firebird 3.0, its routine bodies read by \p bodyParser where one is
    /// given; the extraction's own reader is back in place afterwards.
    bool extract(const ExtractBodyParserFactory& bodyParser = {}) {
        master.disconnect();
        database = std::make_unique<plat::db::Database>(master.path(), kelb::test::TestDatabase::params());
        connection.setDatabase(database.get());
        structure.setDatabaseType(dbInterBase);
        structure.IBServerOptions()->SQLServerVersion = st_Firebird_30;
        extractor.setOnErrorMessage([this](QObject*, const QString& text) { errors << text; });
        extractor.setDBCConnection(&connection);
        extractor.setDBStructure(&structure);
        if (bodyParser)
            TIBDBExtract::setBodyParserFactory(bodyParser);
        const bool ok = extractor.ExtractDatabase();
        if (bodyParser)
            TIBDBExtract::setBodyParserFactory({});
        connection.setDatabase(nullptr);
        return ok;
    }
};

} // namespace dravik::test

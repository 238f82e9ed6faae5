// Tests of the database connection: embedded and created databases, parameters, sharing.
#include "platform/db/database.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

using namespace plat::db;

TEST(Database, CreatesDialectOneDatabaseAndReadsItBack)
{
    kelb::test::TestDatabase db;
    ASSERT_TRUE(db.database().connected());
    EXPECT_EQ(db.database().sqlDialect(), 1);
    Transaction t(&db.database());
    // The engine's own monitoring table is asked as well, so the dialect is not taken from the
    // connection object alone.
    Statement s(&t, QStringLiteral("select mon$sql_dialect, mon$page_size from mon$database"));
    s.open();
    ASSERT_FALSE(s.eof());
    EXPECT_EQ(s.field(QStringLiteral("MON$SQL_DIALECT")).asInteger(), 1);
    // The two lookups spell their names in different case, and both must find their field.
    EXPECT_EQ(s.field(QStringLiteral("mon$page_size")).asInteger(), 8192);
}

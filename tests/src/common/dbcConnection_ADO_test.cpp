// Tests of the ADO connection, which cannot connect on this system and says so.
#include "src/common/dbcConnection_ADO.h"

#include <gtest/gtest.h>

using namespace dravik;

// Drives the connection through its two ways in, setConnected and CreateDatabase, with the
// callbacks hooked, and expects messages instead of an exception while Connected stays false.
TEST(TDBCConnectionADO, SaysThatItCannotConnectHereAndStaysClosed) {
    TDBCConnectionADO conn;
    EXPECT_EQ(conn.DatabaseType(), dbMSSQL);
    EXPECT_EQ(conn.ConnectionType(), cnADO);
    EXPECT_TRUE(conn.SupportedDatabases().contains(dbCustomOLEDB));
    EXPECT_FALSE(conn.SupportedDatabases().contains(dbInterBase));
    QStringList errors;
    int before = 0;
    conn.OnErrorMessage = [&](QObject*, const QString& t) { errors << t; };
    conn.OnBeforeConnect = [&](QObject*) { ++before; };
    conn.setConnected(true);
    EXPECT_FALSE(conn.Connected());
    EXPECT_EQ(before, 1);
    EXPECT_FALSE(conn.CreateDatabase());
    // Two equal messages: one from the failed connect, one from the failed CreateDatabase.
    EXPECT_EQ(errors, QStringList(2, kADONotAvailable));
    EXPECT_EQ(conn.CreateQuery(), nullptr);
}

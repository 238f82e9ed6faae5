// Tests of the option objects and the DDL fragments they produce.
#include "src/common/dbcDBOptions.h"

#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

using namespace dravik;

// Checks the SQL text that the option objects build for a script header and how their values are
// reset, copied and filled from parameter lines or a reported version. TIBServerOptions holds
// character set, dialect, compare options and the database facts, and TConnectionOptions supplies
// path, credentials and role; the Def methods join the two. Expected strings are compared whole,
// so blanks, CRLF pairs and clause order belong to the contract. Several tests change one object
// step by step, so an expectation depends on the assignments above it.
TEST(dbcDBOptions, CharacterSetAndDialectFragments) {
    TIBServerOptions o;
    EXPECT_EQ(o.SQLServerVersion, st_Firebird_25);
    EXPECT_EQ(o.SQLDialect, 3);
    EXPECT_EQ(o.DBCharSetDef(), "");
    o.setDBCharSet(QStringLiteral("win1252"));
    EXPECT_EQ(o.DBCharSet(), "WIN1252");
    EXPECT_EQ(o.DBCharSetDef(), "SET NAMES WIN1252");
    // NONE is treated like an unset character set: the fragment is empty and no SET NAMES reaches
    // a script.
    o.setDBCharSet(QStringLiteral("NONE"));
    EXPECT_EQ(o.DBCharSetDef(), "");
    EXPECT_EQ(o.SQLDialectDef(), "SET SQL DIALECT 3");
    // Dialect 1 yields an empty fragment where dialect 3 yields a statement, so a header for
    // dialect 1 has no dialect line.
    o.SQLDialect = 1;
    EXPECT_EQ(o.SQLDialectDef(), "");
}

TEST(dbcDBOptions, ConnectAndCreateStatements) {
    TIBServerOptions o;
    TConnectionOptions c;
    // Without a database name both statements are empty, whatever else is unset, so no CONNECT or
    // CREATE DATABASE with a missing path is produced.
    EXPECT_EQ(o.ConnectDatabaseDef(c), "");
    EXPECT_EQ(o.CreateDatabaseDef(c), "");

    c.DatabaseName = QStringLiteral("/data/it's.fdb");
    c.Password = QStringLiteral("pw");
    c.RoleName = QStringLiteral("READER");
    // No user name: no USER clause; literals double their quotes.
    EXPECT_EQ(o.ConnectDatabaseDef(c), "CONNECT '/data/it''s.fdb' PASSWORD 'pw' ROLE 'READER'");

    c.UserName = QStringLiteral("SYSDBA");
    o.IBDatabaseOptions.PageSize = 8192;
    o.setDBCharSet(QStringLiteral("utf8"));
    // The role is still set but does not appear: CONNECT writes it, CREATE DATABASE does not. The
    // two blanks after 8192 are part of the expected text.
    EXPECT_EQ(o.CreateDatabaseDef(c), "CREATE DATABASE '/data/it''s.fdb'\r\n USER 'SYSDBA' PASSWORD 'pw'\r\n"
                                      "PAGE_SIZE 8192  DEFAULT CHARACTER SET UTF8");

    o.IBDatabaseOptions = TIBDatabaseOptions();
    // With dialect 1 the header starts directly with SET NAMES; UTF8 is still in force from the
    // step above.
    o.SQLDialect = 1;
    EXPECT_EQ(o.ConnectHeaderDef(c),
              "\r\nSET NAMES UTF8;\r\nCONNECT '/data/it''s.fdb' USER 'SYSDBA' PASSWORD 'pw' ROLE 'READER';");
}

TEST(dbcDBOptions, DatabaseFactsComment) {
    TIBDatabaseOptions f;
    EXPECT_EQ(f.Def(), "");
    f.ServerVersion = QStringLiteral("LI-V3.0.11");
    // Two of the three leading blanks are removed.
    EXPECT_EQ(f.Def(), "/* Server version: LI-V3.0.11 \r\n*/");

    f.ODSMajorVersion = 12;
    // A minor version of 0 is still printed once a major version is known, which gives "ODS:
    // 12.0".
    f.ODSMinorVersion = 0;
    f.DBSQLDialect = 1;
    f.ForcedWrites = 1;
    f.SweepInterval = 20000;
    f.PageSize = 16384;
    // Large enough that the cache size in bytes overflows 32 bits.
    f.NumBuffers = 300000;
    // 300000 pages of 16384 bytes are 4915200000 bytes, and divided by 1024 that is the 4800000 Kb
    // expected here.
    EXPECT_EQ(f.Def(), "/* Server version: LI-V3.0.11 \r\n"
                       "   SQLDialect: 1. ODS: 12.0. Forced writes: On. Sweep inteval: 20000.\r\n"
                       "   Page size: 16384. Cache pages: 300000 (4800000 Kb). Read-only: False. */");
}

TEST(dbcDBOptions, ClearAndDefaults) {
    TConnectionOptions c;
    EXPECT_EQ(c.Protocol, ptTCP);
    c.DatabaseName = QStringLiteral("x");
    c.Port = 3050;
    // A cleared object differs from a new one: the constructor chooses ptTCP, Clear chooses
    // ptLocal.
    c.Clear();
    EXPECT_EQ(c.Protocol, ptLocal);
    EXPECT_EQ(c.DatabaseName, "");
    EXPECT_EQ(c.Port, 0);

    TIBCompareOptions co;
    co.UpdateDescriptionMode = udComment;
    co.UseRECONNECT = false;
    co.GenerateCOMMIT = true;
    co.ModifySystemTables = true;
    co.AllowDataTypeConversion = true;
    co.Clear();
    EXPECT_EQ(co.UpdateDescriptionMode, udSysTables);
    EXPECT_TRUE(co.UseRECONNECT);
    EXPECT_TRUE(co.GenerateCOMMIT);
    EXPECT_TRUE(co.ModifySystemTables);
    EXPECT_TRUE(co.AllowDataTypeConversion);

    TIBServerOptions o;
    EXPECT_TRUE(o.ODS_GE10()); // no facts: Firebird 2.5 is later than InterBase 5
    o.SQLServerVersion = st_InterBase_5x;
    EXPECT_FALSE(o.ODS_GE10());
    // A known ODS version outranks the configured server version: 10 makes the answer true
    // although InterBase 5 is still set.
    o.IBDatabaseOptions.ODSMajorVersion = 10;
    EXPECT_TRUE(o.ODS_GE10());
    o.SQLServerVersion = st_Firebird_40;
    o.SQLDialect = 1;
    o.IBCompareOptions.IgnoreIBEObjects = false;
    // Clear resets dialect, database facts and compare options but keeps the configured server
    // version.
    o.Clear();
    EXPECT_EQ(o.SQLServerVersion, st_Firebird_40);
    EXPECT_EQ(o.SQLDialect, 3);
    EXPECT_EQ(o.IBDatabaseOptions.ODSMajorVersion, 0);
    EXPECT_TRUE(o.IBCompareOptions.IgnoreIBEObjects);

    TIBServerOptions copy;
    o.setDBCharSet(QStringLiteral("utf8"));
    o.AssignTo(copy);
    EXPECT_EQ(copy.DBCharSet(), "UTF8");
    EXPECT_EQ(copy.SQLServerVersion, st_Firebird_40);
}

TEST(dbcDBOptions, DatabaseParameterLines) {
    TIBServerOptions o;
    TConnectionOptions c;
    c.Protocol = ptTCP;
    c.HostName = QStringLiteral("old");
    // Keys are matched in either letter case, and a value runs from the first "=" to the end, so
    // "PASSWORD=a=b" gives "a=b". The entry without "=" must not disturb the others.
    o.ExtractDatabaseParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("PASSWORD=a=b"),
                             QStringLiteral("sql_role_name=R"), QStringLiteral("lc_ctype=win1252"),
                             QStringLiteral("sql_dialect=1"), QStringLiteral("junk")},
                            c);
    EXPECT_EQ(c.UserName, "SYSDBA");
    EXPECT_EQ(c.Password, "a=b");
    EXPECT_EQ(c.RoleName, "R");
    // The host and protocol set beforehand are replaced, not kept: these lines name no server, so
    // the connection becomes local.
    EXPECT_EQ(c.HostName, "");
    EXPECT_EQ(c.Protocol, ptLocal);
    EXPECT_EQ(o.DBCharSet(), "WIN1252");
}

TEST(dbcDBOptions, ServerVersionFromWhatTheServerReports) {
    struct Case {
        const char* text;
        bool known;
        TIBSQLServerVersionType version;
    };
    const Case cases[] = {
        {"LI-V3.0.11.33703 Firebird 3.0", true, st_Firebird_30},
        {"WI-V2.5.9.27139 Firebird 2.5", true, st_Firebird_25},
        {"WI-V2.1.7.18553 Firebird 2.1", true, st_Firebird_21},
        {"WI-V6.3.2.4731 Firebird 1.0", true, st_FireBird_1x},
        {"WI-V1.5.6.5026 Firebird 1.5", true, st_FireBird_15},
        {"LI-V4.0.4.3010 Firebird 4.0", true, st_Firebird_40},
        {"LI-V5.0.1.1469 Firebird 5.0", true, st_Firebird_40},
        {"WI-V7.5.1.80", true, st_InterBase_75},
        {"WI-V6.0.1.6", true, st_InterBase_6x},
        {"WI-V14.4.0.1", true, st_InterBase_2020},
        {"", false, st_Firebird_40},
        {"something else", false, st_Firebird_40},
    };
    for (const Case& c : cases) {
        // The start value is also the expected one in the two unknown rows, which shows that the
        // output is left as it was when the function returns false.
        TIBSQLServerVersionType v = st_Firebird_40;
        EXPECT_EQ(ibServerVersionFromText(QString::fromLatin1(c.text), v), c.known) << c.text;
        EXPECT_EQ(v, c.version) << c.text;
    }

    // The options keep their configured version when the report cannot tell.
    TIBServerOptions o;
    o.SQLServerVersion = st_Firebird_40;
    EXPECT_FALSE(o.adoptReportedServerVersion());
    EXPECT_EQ(o.SQLServerVersion, st_Firebird_40);
    o.IBDatabaseOptions.ServerVersion = QStringLiteral("LI-V3.0.11.33703 Firebird 3.0");
    EXPECT_TRUE(o.adoptReportedServerVersion());
    EXPECT_EQ(o.SQLServerVersion, st_Firebird_30);
}

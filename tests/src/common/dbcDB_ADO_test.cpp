// Tests of the ADO binding's connection strings.
#include "src/common/dbcDB_ADO.h"

#include <gtest/gtest.h>

using namespace dravik;

// Checks BuildADOConnectionString against complete expected strings, one table row per combination
// of server kind, host, database, protocol, port and login. Apart from Access and custom OLE DB,
// the provider part comes first and the credentials follow. Order, semicolons and spelling count,
// because the strings are compared whole. The table runs with a password given and masking on; the
// two calls after it cover an empty password and an unmasked one. No connection is opened.
TEST(BuildADOConnectionString, WritesEachServerKindsProviderPartAndTheCredentials) {
    struct Case {
        TDatabaseType type;
        const char* host;
        const char* database;
        TDBCProtocol protocol;
        // 0 stands for no port given: the DB2 row then writes 50000, and the other rows write no
        // port at all.
        int port;
        // With Windows authentication the expected string carries Integrated Security and leaves
        // out user and password, although the row names a user.
        bool windows;
        const char* user;
        const char* expected;
    };
    // TCP adds a Network Library to the SQL Server string, named pipes do not. For Sybase ASA a
    // host selects ServerName and DBN, while an empty host makes the database a file under DBF.
    // PostgreSQL puts the host in Data Source and the database in Location; Pervasive does the
    // reverse. For Access and custom OLE DB the database text is the whole result. An empty user
    // name leaves out the User ID part.
    const Case cases[] = {
        {dbMSSQL, "SRV", "DB", ptTCP, 0, false, "sa",
         "Provider=SQLOLEDB;Initial Catalog=DB;Data Source=SRV;Network Library=DBMSSOCN;Persist Security "
         "Info=True;User ID=sa;Password=*******;"},
        {dbMSSQL, "SRV", "DB", ptTCP, 0, true, "sa",
         "Provider=SQLOLEDB;Initial Catalog=DB;Data Source=SRV;Network Library=DBMSSOCN;Integrated "
         "Security=SSPI;Persist Security Info=False;"},
        {dbMSSQL, "SRV", "DB", ptNamedPipe, 0, false, "",
         "Provider=SQLOLEDB;Initial Catalog=DB;Data Source=SRV;Persist Security Info=True;Password=*******;"},
        {dbDB2, "db2host", "SAMPLE", ptTCP, 0, false, "",
         "Provider=IBMDADB2;Location=db2host:50000;Persist Security Info=True;Data "
         "Source=SAMPLE;Password=*******;"},
        {dbDB2, "db2host", "", ptTCP, 60000, false, "",
         "Provider=IBMDADB2;Location=db2host:60000;Persist Security Info=True;Password=*******;"},
        {dbSybaseASA, "asa", "demo", ptTCP, 0, false, "dba",
         "Provider=ASAProv;Extended Properties=\"ServerName=asa\";DBN=demo;User ID=dba;Password=*******;"},
        {dbSybaseASA, "", "C:\\data\\x.db", ptTCP, 0, false, "",
         "Provider=ASAProv;DBF=C:\\data\\x.db;Password=*******;"},
        {dbOracle, "", "ORCL", ptTCP, 0, false, "scott",
         "Provider=OraOLEDB.Oracle;Data Source=ORCL;User ID=scott;Password=*******;"},
        {dbPostgreSQL, "pg", "shop", ptTCP, 0, false, "",
         "Provider=PostgreSQL;Data Source=pg;Location=shop;Password=*******;"},
        {dbPervasiveSQL, "pv", "demo", ptTCP, 0, false, "",
         "Provider=PervasiveOLEDB;Location=pv;Data Source=demo;Persist Security "
         "Info=False;Password=*******;"},
        {dbMSAccess, "", "C:\\a.mdb", ptTCP, 0, false, "admin", "C:\\a.mdb"},
        {dbCustomOLEDB, "", "Provider=X;", ptTCP, 0, false, "u", "Provider=X;"},
    };
    // The mask is seven asterisks for a password of six characters, so the result does not give
    // away the length either.
    for (const Case& c : cases)
        EXPECT_EQ(BuildADOConnectionString(c.type, QString::fromUtf8(c.host), QString::fromUtf8(c.database),
                                           c.protocol, c.port, true, c.windows, QStringLiteral("s3cret"),
                                           QString::fromUtf8(c.user)),
                  QString::fromUtf8(c.expected))
            << c.expected;

    // Sybase ASE with a port and no password; the clear password only when not masking.
    EXPECT_EQ(
        BuildADOConnectionString(dbSybaseASE, QStringLiteral("ase"), QStringLiteral("pubs"), ptTCP, 5000,
                                 true, false, {}, QStringLiteral("sa")),
        QStringLiteral("Provider=Sybase.ASEOLEDBProvider;Server Name=ase,5000;Initial Catalog=pubs;"
                       "Optimize Prepare=Partial;Select Method=Direct;Raise Error Behavior=MS Compatible;"
                       "Print Statement Behavior=MS Compatible;Extended ErrorInfo=FALSE;"
                       "Stored Proc Row Count=Last Statement Only;User ID=sa;Pasword=\"\";"));
    // Masking is off here, and only the end of the string is compared, since the provider part is
    // covered by the table.
    EXPECT_TRUE(BuildADOConnectionString(dbOracle, QStringLiteral("h"), {}, ptTCP, 0, false, false,
                                         QStringLiteral("s3cret"), {})
                    .endsWith(QStringLiteral("Password=s3cret;")));
}

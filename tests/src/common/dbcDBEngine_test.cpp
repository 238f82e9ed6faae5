// Tests of the connection layer's shared parts: the parameter parser, the connection string, the
// server-information text, the before-connect step and the generic connection.
#include "src/common/dbcDBEngine.h"

#include <gtest/gtest.h>

#include "platform/error.h"

using namespace dravik;

namespace {

// Keeps list order and repeated names, so comparing the result with an expected list also checks
// the position and number of the parameters.
QStringList names(const TParams& aParams) {
    QStringList out;
    for (int i = 0; i < aParams.Count(); ++i)
        out << aParams.Items(i)->Name;
    return out;
}

// A connection that looks open and holds facts, for the texts built from them.
class OpenConnection : public TDBCCustomConnection {
public:
    // Public so that a test can close the connection halfway through without a server; the facts
    // stored in the object stay in place when it changes.
    bool open = true;
    bool GetConnected() const override { return open; }
};

} // namespace

TEST(ParseSQLParams, FindsReferencesAsTheirRulesSay) {
    struct Case {
        const char* sql;
        const char* rewritten;
        QStringList names;
    };
    // What comes before the colon decides. In "x1:y" it follows a word that starts with a letter,
    // so nothing is replaced, while in "12:30" it follows a bare number and "30" becomes a
    // parameter. A colon that opens the text or stands before a space stays, a double colon
    // shrinks to one, and colons inside any of the three quote styles are skipped. A quoted name
    // loses its quotes, and an unquoted one may hold characters such as . # $ @ { } and ends at
    // the comma, bracket or space.
    const Case cases[] = {
        {"select * from T where a = :a and b = :B", "select * from T where a = ? and b = ?", {"a", "B"}},
        {"where x = ':no' and y = :yes", "where x = ':no' and y = ?", {"yes"}},
        {"select 1::int, a from t", "select 1:int, a from t", {}},
        {"where \"Col\" = :\"My Param\"", "where \"Col\" = ?", {"My Param"}},
        {"where \"a:b\" = :v", "where \"a:b\" = ?", {"v"}},
        {"where a = :ID or b = :ID", "where a = ? or b = ?", {"ID", "ID"}},
        {"values (:A,:B)", "values (?,?)", {"A", "B"}},
        {"a:b x1:y", "a:b x1:y", {}},
        {"12:30", "12?", {"30"}},
        {":first", ":first", {}},
        {"x = : y", "x = : y", {}},
        {"x = :n.m#$@{}, z", "x = ?, z", {"n.m#$@{}"}},
        {"x = `:q` and y = :r", "x = `:q` and y = ?", {"r"}},
        {"x = ':' || :p", "x = ':' || ?", {"p"}},
    };
    for (const Case& c : cases) {
        TParams params;
        // Left over on purpose: with the create flag set the parser must empty the list first,
        // even for texts without any reference, or "stale" would show up in the names below.
        params.CreateParam(QStringLiteral("stale"));
        const QString out = ParseSQLParams(&params, QString::fromUtf8(c.sql), true);
        EXPECT_EQ(out, QString::fromUtf8(c.rewritten)) << c.sql;
        // Names keep their spelling, and a reference used twice gives two entries, one for each
        // question mark, so entries and marks match by position.
        EXPECT_EQ(names(params), c.names) << c.sql;
    }
    // Without the create flag the list stays as it is.
    TParams kept;
    kept.CreateParam(QStringLiteral("K"));
    // The text is rewritten all the same; the flag governs only the parameter list.
    EXPECT_EQ(ParseSQLParams(&kept, QStringLiteral("x = :a"), false), QStringLiteral("x = ?"));
    EXPECT_EQ(names(kept), QStringList{QStringLiteral("K")});
}

TEST(TParams, LooksNamesUpIgnoringCaseAndFindsTheFirst) {
    TParams p;
    p.CreateParam(QStringLiteral("Id"))->setAsInteger(1);
    p.CreateParam(QStringLiteral("ID"))->setAsInteger(2);
    // Both entries match "id" when case is ignored, so the value 1 shows that the earlier one
    // wins.
    EXPECT_EQ(p.ParamByName(QStringLiteral("id"))->Value.toInt(), 1);
    // The two lookups differ on a missing name: this one returns null, which the caller has to
    // check, while ParamByName throws.
    EXPECT_EQ(p.FindParam(QStringLiteral("none")), nullptr);
    EXPECT_THROW(p.ParamByName(QStringLiteral("none")), plat::Error);
    TParam blob;
    // A default-built QByteArray is itself null in Qt, so the parameter must not take over that
    // state: assigning a blob, even one without bytes, makes it non-null.
    blob.setAsBlob(QByteArray());
    EXPECT_FALSE(blob.IsNull()) << "an empty blob is a value";
}

TEST(TDBCCustomConnection, ConnectionStringAddsTheServerPartForFirebirdOnly) {
    struct Case {
        TDatabaseType type;
        const char* host;
        int port;
        TDBCProtocol protocol;
        const char* expected;
    };
    // Port 0 means no port is written, so "srv" gives "srv:" where 3050 gives "srv/3050:". With a
    // host set, ptLocal yields the same form as ptTCP. An empty host drops the whole server part,
    // port included, and for dbMSSQL the host and port are ignored.
    const Case cases[] = {
        {dbInterBase, "srv", 3050, ptTCP, "srv/3050:C:\\db\\a.fdb"},
        {dbInterBase, "srv", 0, ptTCP, "srv:C:\\db\\a.fdb"},
        {dbInterBase, "srv", 3050, ptLocal, "srv/3050:C:\\db\\a.fdb"},
        {dbInterBase, "srv", 0, ptNamedPipe, "\\\\srv\\C:\\db\\a.fdb"},
        {dbInterBase, "srv", 0, ptSPX, "srv@C:\\db\\a.fdb"},
        {dbInterBase, "", 3050, ptTCP, "C:\\db\\a.fdb"},
        {dbMSSQL, "srv", 3050, ptTCP, "C:\\db\\a.fdb"},
    };
    for (const Case& c : cases) {
        // A new connection for each case keeps options of the previous one from leaking into the
        // next string.
        TDBCCustomConnection conn;
        conn.setDatabaseType(c.type);
        conn.ConnectionOptions().DatabaseName = QStringLiteral("C:\\db\\a.fdb");
        conn.ConnectionOptions().HostName = QString::fromUtf8(c.host);
        conn.ConnectionOptions().Port = c.port;
        conn.ConnectionOptions().Protocol = c.protocol;
        EXPECT_EQ(conn.DBConnectionString(), QString::fromUtf8(c.expected)) << c.expected;
    }
}

TEST(TDBCCustomConnection, BeforeConnectLogsTheQuotedConnectionStringAndFiresTheEvent) {
    TDBCCustomConnection conn;
    conn.setDatabaseType(dbInterBase);
    QStringList log;
    int fired = 0;
    conn.OnLogNextLine = [&](QObject*, const QString& t) { log << t; };
    conn.OnBeforeConnect = [&](QObject* sender) {
        EXPECT_EQ(sender, &conn);
        ++fired;
    };
    // No database name is set yet, so the string is empty: the log line is skipped, but the event
    // must still fire.
    conn.NotifyBeforeConnect();
    EXPECT_TRUE(log.isEmpty()) << "no line for an empty connection string";
    EXPECT_EQ(fired, 1);
    conn.ConnectionOptions().DatabaseName = QStringLiteral("/data/o'brien.fdb");
    conn.NotifyBeforeConnect();
    // The apostrophe inside the name is doubled within the quotes, so o'brien is logged as
    // o''brien. The single entry also confirms that the first call logged nothing.
    EXPECT_EQ(log, QStringList{QStringLiteral("Connect to: '/data/o''brien.fdb'...")});
    EXPECT_EQ(fired, 2);

    QStringList errors;
    conn.OnErrorMessage = [&](QObject*, const QString& t) { errors << t; };
    // The base class reports through OnErrorMessage and returns false instead of throwing, so the
    // handler has to be set before the call.
    EXPECT_FALSE(conn.CreateDatabase());
    EXPECT_EQ(errors, QStringList{QStringLiteral("CREATE DATABASE not implemented (TDBCCustomConnection).")});
}

TEST(TDBCCustomConnection, ServerInformationListsTheFacts) {
    OpenConnection conn;
    conn.setDatabaseType(dbInterBase);
    EXPECT_EQ(conn.TestConnectInfo(false), QString()) << "no facts read";
    // A reference into the connection's own options: later assignments through f change what the
    // next TestConnectInfo call returns.
    TIBDatabaseOptions& f = conn.IBServerOptions().IBDatabaseOptions;
    f.ServerVersion = QStringLiteral("LI-V3.0.11.33637 Firebird 3.0");
    f.ODSMajorVersion = 12;
    f.ODSMinorVersion = 0;
    f.DBSQLDialect = 1;
    f.SweepInterval = 20000;
    f.PageSize = 8192;
    f.ReadOnly = 1;
    f.ForcedWrites = 0;
    // The size in the text is buffers times page size: 2049 * 8192 bytes / 1024 = 16392 Kb.
    f.NumBuffers = 2049;
    // Given in lower case to show that the text prints it in upper case.
    conn.IBServerOptions().setDBCharSet(QStringLiteral("win1252"));
    conn.ConnectionOptions().DatabaseName = QStringLiteral("/data/KELB7.FDB");
    // The short form leaves out what is not set: no brackets without a server implementation and
    // no client line without a library.
    EXPECT_EQ(conn.TestConnectInfo(true), QStringLiteral("LI-V3.0.11.33637 Firebird 3.0\r\n"));
    f.ServerImplementation = QStringLiteral("Firebird/Linux/AMD/Intel/x64");
    conn.ConnectionOptions().ClientLibrary = QStringLiteral("libfbclient.so.2");
    EXPECT_EQ(conn.TestConnectInfo(false),
              QStringLiteral("LI-V3.0.11.33637 Firebird 3.0 (Firebird/Linux/AMD/Intel/x64)\r\n"
                             "Client library: libfbclient.so.2\r\n"
                             "Database name : /data/KELB7.FDB\r\n"
                             "Character set : WIN1252\r\n"
                             "ODS version   : 12.0\r\n"
                             "SQL Dialect   : 1\r\n"
                             "Sweep interval: 20000\r\n"
                             "Page size     : 8192\r\n"
                             "Read-only     : True\r\n"
                             "Forced writes : Off\r\n"
                             "Buffers       : 2049 pages (16392 Kb)\r\n"));

    // After connecting the short text is logged as the server version.
    QStringList log;
    conn.OnLogNextLine = [&](QObject*, const QString& t) { log << t; };
    int after = 0;
    conn.OnAfterConnect = [&](QObject*) { ++after; };
    conn.DoAfterConnect();
    // The short text goes out as one log entry with its inner line break kept but the closing one
    // removed.
    EXPECT_EQ(log, QStringList{
                       QStringLiteral("Server version: LI-V3.0.11.33637 Firebird 3.0 "
                                      "(Firebird/Linux/AMD/Intel/x64)\r\nClient library: libfbclient.so.2")});
    EXPECT_EQ(after, 1);

    // The facts are still stored, so the empty result comes from the closed state alone.
    conn.open = false;
    EXPECT_EQ(conn.TestConnectInfo(false), QString());
}

TEST(TDBCConnection, SelectingAnAccessLayerWithoutBindingRaisesAndNamesItsUnit) {
    TDBCConnection conn;
    EXPECT_TRUE(conn.SupportedConnections().contains(cnFireDAC));
    EXPECT_FALSE(conn.SupportedConnections().contains(cnUIB));
    EXPECT_TRUE(conn.SupportedDatabases().contains(dbDBASE));
    conn.setConnectionType(cnAbstract); // the current value: nothing happens
    try {
        // The throw must come before any state changes: the checks after the catch block expect
        // the old type and no inner connection.
        conn.setConnectionType(cnFIB);
        FAIL() << "no binding is registered";
    } catch (const plat::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("dbcConnection_FIBDB"))) << e.message().toStdString();
    }
    EXPECT_EQ(conn.ConnectionType(), cnAbstract);
    EXPECT_EQ(conn.Connection(), nullptr);
    // Without an inner connection there is nothing to build a query from, so callers get null
    // rather than an exception.
    EXPECT_EQ(conn.CreateQuery(), nullptr);
    QStringList errors;
    conn.setObjectName(QStringLiteral("Generic"));
    conn.OnErrorMessage = [&](QObject*, const QString& t) { errors << t; };
    // Unlike choosing a layer, opening without one does not throw: the error goes to the handler,
    // with the object name in brackets, and the connection stays closed.
    conn.setConnected(true);
    EXPECT_FALSE(conn.Connected());
    EXPECT_EQ(errors, QStringList{QStringLiteral("TDBCConnection(Generic): no access layer selected.")});
    EXPECT_EQ(BindingUnitName(cnPostgresDAC), QStringLiteral("dbcConnection_PGDACDB"));
    EXPECT_EQ(BindingUnitName(cnUniDAC), QStringLiteral("dbcConnection_XXXDB"));
}

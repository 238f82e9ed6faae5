// A connection to one Firebird database: embedded for a plain path, a server for "host:path".
#pragma once

#include "platform/db/text_codec.h"
#include "platform/error.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace plat::db {

class Transaction;

/// What a call throws when its connection to a server went away (see Database). message() is
///     `<cause> <outcome> The next command connects again.`
/// The cause says what became of the connection: "The database server HOST/PORT did not answer
/// for N s, so the connection to it was closed." when the layer closed it after the server's
/// silence, "The connection to the database server HOST/PORT was lost." when it was reset or the
/// server ended it. One cut has one cause, whichever call meets it. The outcome says what became
/// of the work under way: "Nothing was stored." (the server rolls the transaction back), or for a
/// commit on its way "The work was being committed: whether it was stored is not known.".
class ConnectionLostError : public DbError {
public:
    ConnectionLostError(const QString& cause, const QString& outcome);
    const QString& cause() const { return mCause; }
    /// The same cut met after the command had committed its work, while it read what it shows
    /// (its lists read again): the outcome is "The work was stored; only the view could not be
    /// refreshed.".
    ConnectionLostError afterCommittedWork() const;
    /// The outcome of any failure met after the command had committed its work.
    static QString storedOutcome();

private:
    QString mCause;
};

/// Facts about an attached database as the engine reports them.
struct DatabaseInfo {
    /// The engine's version text as servers report it ("LI-V6.3.11.33637 Firebird 3.0": the
    /// InterBase-compatible version, then the Firebird one).
    QString version;
    /// On-disk structure version (12.0 for Firebird 3).
    int odsMajor = 0;
    int odsMinor = 0;
    /// Page size in bytes.
    int pageSize = 0;
    /// True when every page write waits for the disk (synchronous writes).
    bool forcedWrites = false;
    /// Transactions between automatic sweeps; 0 turns the automatic sweep off.
    int sweepInterval = 0;
    bool readOnly = false;
    /// Size of the page cache, in pages.
    int numBuffers = 0;
    /// The engine's implementation code and class (the first pair it reports).
    int implementationNo = 0;
    int implementationClass = 0;
    /// The database's own SQL dialect (which may differ from the connection's, see sqlDialect()).
    int sqlDialect = 0;
};

/// How a new database is made by Database::createDatabase.
struct CreateOptions {
    /// Page size in bytes (4096, 8192, 16384).
    int pageSize = 8192;
    /// Default character set of the new database's text columns.
    QString defaultCharset = QStringLiteral("WIN1252");
    /// SQL dialect of the new database; the suite uses 1 (DATE holds date and time).
    int dialect = 1;
};

/// One attachment to a Firebird database, configured as an IBX connection is: a database name and
/// a list of "key=value" parameters ("user_name=SYSDBA", "password=...", "sql_dialect=1",
/// "lc_ctype=WIN1252", "role_name=..."). A name without a host ("/home/u/KELB7.FDB") opens through
/// the embedded engine (prepareEngine() is applied first); "host:path" and "host/port:path" reach a
/// server. The connection charset defaults to WIN1252; texts are converted to and from QString.
/// Transactions, statements and datasets refer to a Database by pointer and must not outlive it
/// unless it is disconnected first (its destructor disconnects).
///
/// Through a server the calls of the thread that waits for the database (a GUI program's, see
/// setWaitHandler()) run on the connection's own thread while that thread waits, and a server that
/// stops answering ends such a call: see ServerSilence. A call whose connection is lost (a reset, a
/// server out of reach, one the system's keep-alive found gone) throws ConnectionLostError, whose
/// message names the server, says why and that nothing was stored (or, for a commit, that this is
/// not known); the transactions of the lost connection are gone (the server rolls them back), and
/// the next use of the Database attaches again.
/// Error texts never hold the password. Not thread safe: one thread uses an attachment.
class Database {
public:
    Database();
    explicit Database(const QString& databaseName, const QStringList& params = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// The name the next connect() opens; changing it while connected throws plat::Error.
    void setDatabaseName(const QString& name);
    const QString& databaseName() const;

    /// Replaces the connection parameters ("key=value" lines; unknown keys throw plat::DbError
    /// at connect). The password is kept only in memory and never shown.
    void setParams(const QStringList& params);
    const QStringList& params() const;

    /// Opens the attachment. Throws plat::DbError with the engine's text (wrong password,
    /// missing file, server not reachable). Connecting an open Database does nothing.
    void connect();
    /// Ends every active transaction by its default action (see Transaction::setDefaultAction),
    /// closes every dataset and statement handle and detaches. Does nothing when not connected.
    /// Throws plat::DbError if the engine refuses (e.g. a commit fails) or a default commit is
    /// refused by a failed write (that transaction is rolled back); the attachment is then
    /// dropped anyway.
    void disconnect();
    /// True while attached, and after a lost connection until the next use attaches again (or
    /// disconnect()).
    bool connected() const;
    /// True after the connection went away under a call (see ConnectionLostError), until the next
    /// use attaches again or disconnect(): a command that has told the user of the cut does not
    /// reach for the server again on its own (one cut, one message).
    bool connectionLost() const;

    /// Creates a new database file \p databaseName with \p options and the user/password/lc_ctype
    /// of \p params, then detaches. Throws plat::DbError (e.g. the file exists).
    static void createDatabase(const QString& databaseName, const QStringList& params,
                               const CreateOptions& options = {});
    /// Creates the database named by databaseName() with params() and stays connected to it.
    void createDatabase(const CreateOptions& options = {});

    /// Drops (deletes) the connected database; the Database is disconnected afterwards.
    void dropDatabase();

    /// The SQL dialect statements are sent with ("sql_dialect" parameter; default 1).
    int sqlDialect() const;
    /// The connection charset (the "lc_ctype" parameter, WIN1252 unless given).
    Charset charset() const;

    /// The transaction datasets use when they were given none (IBX's DefaultTransaction);
    /// not owned; may be null.
    void setDefaultTransaction(Transaction* transaction);
    Transaction* defaultTransaction() const;

    /// The engine's version text (e.g. "LI-V3.0.11.33637 Firebird 3.0"); requires a connection.
    QString serverVersion();

    /// The facts the engine reports about the attached database; requires a connection.
    /// Throws plat::DbError when the engine refuses.
    DatabaseInfo databaseInfo();

    /// True when \p databaseName names a server ("host:path", "host/port:path") rather than a local
    /// file for the embedded engine.
    static bool isRemoteName(const QString& databaseName);

    /// How long a call through a server may go without the server's answer. A call of the thread
    /// that waits for the database (see setWaitHandler()), or a wait for a bulk writer's block,
    /// still waiting after askAfter makes the layer ask the server, on a connection of its own,
    /// whether it still answers: one that does not within askTimeout is out of reach, and the call
    /// ends (its connection is closed; see the class comment). A server that answers is only busy:
    /// the call waits on, and the question comes again every askAgain. An attach waits at most
    /// connectTimeout for the server's first reply. So such a call to a server that vanished ends
    /// within 50 s, and one that a busy server takes long over is never cut short. Any other call
    /// ends through the system's keep-alive, within about 45 s of a vanished server's last answer.
    struct ServerSilence {
        std::chrono::milliseconds askAfter{40000};
        std::chrono::milliseconds askTimeout{10000};
        std::chrono::milliseconds askAgain{15000};
        std::chrono::seconds connectTimeout{30};
    };
    /// Replaces the limits for every connection made from now on and every call (tests shorten
    /// them). \note thread safe.
    static void setServerSilence(const ServerSilence& limits);

    /// Makes the calling thread the one that waits for the database: its calls of server
    /// connections run on each connection's own thread while it waits, and \p handler is called on
    /// it every few tens of milliseconds once a call, or its wait for a bulk writer's block (on the
    /// embedded engine too), has waited 100 ms (a GUI program keeps its windows painted: see
    /// plat::ui::keepWindowsPaintedWhileWaiting()). Handing a call over costs a few thread
    /// wake-ups, so no other thread's calls are handed over.
    /// The waiting call is half done, so a call that the handler, or an event it processes, makes
    /// on the same connection is refused: it throws plat::DbError "The database is still busy with
    /// the command before, so this command was not run and stored nothing." and changes nothing,
    /// whatever it is (a commit, a fetch, a start, a close), and the waiting call goes on as if
    /// nothing had been asked. Only letting go is not refused: a statement, dataset, writer or
    /// transaction destroyed meanwhile waits for the engine's answer to the waiting call (the
    /// handler is not called meanwhile), then lets go of its handles, and a transaction ends by its
    /// default action (one that the waiting call uses must not be destroyed). Setting a parameter
    /// or reading a field uses no connection and is not refused either: the statement of the
    /// waiting call must not be given values meanwhile. Calls on other connections run, and the
    /// handler is not called again from inside itself. The handler must not throw. Set once at
    /// start-up, before the first connection; empty (the default): no thread waits so.
    static void setWaitHandler(std::function<void()> handler);

    /// Back-end state; used by the other classes of this folder only.
    struct Impl;
    Impl* impl() const { return mImpl.get(); }

private:
    std::unique_ptr<Impl> mImpl;
};

} // namespace plat::db

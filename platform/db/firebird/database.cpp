// A connection to one Firebird database: embedded for a plain path, a server for "host:path".
#include "platform/db/database.h"

#include "platform/db/firebird/impl.h"
#include "platform/error.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace plat::db {

using namespace Firebird;

namespace {

struct ConnectionParams {
    QString user;
    QString password;
    QString role;
    QString charset = QStringLiteral("WIN1252");
    int dialect = 1;
};

ConnectionParams parseParams(const QStringList& params) {
    ConnectionParams out;
    int number = 0;
    for (const QString& line : params) {
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) // without a key, the whole line might be a secret: only its number is named
            throw DbError(QStringLiteral("Connection parameter line %1 is not key=value").arg(number));
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        const QString k = key.startsWith(QLatin1String("isc_dpb_")) ? key.mid(8) : key;
        if (k == QLatin1String("user_name") || k == QLatin1String("user"))
            out.user = value.trimmed();
        else if (k == QLatin1String("password"))
            out.password = value; // a password may begin or end with blanks
        else if (k == QLatin1String("sql_role_name") || k == QLatin1String("role_name"))
            out.role = value.trimmed();
        else if (k == QLatin1String("lc_ctype"))
            out.charset = value.trimmed().toUpper();
        else if (k == QLatin1String("sql_dialect")) {
            bool ok = false;
            out.dialect = value.trimmed().toInt(&ok);
            if (!ok || (out.dialect != 1 && out.dialect != 3))
                throw DbError(QStringLiteral("Invalid sql_dialect connection parameter"));
        } else {
            // Only the key is named: the line may hold a secret.
            throw DbError(QStringLiteral("Unknown connection parameter %1").arg(key));
        }
    }
    return out;
}

IXpbBuilder* buildDpb(fb::Status& st, const ConnectionParams& p, const CreateOptions* create,
                      int connectTimeout) {
    IXpbBuilder* dpb = fb::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    if (!p.user.isEmpty())
        dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
    if (!p.role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, p.role.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, p.charset.toLatin1().constData());
    dpb->insertInt(&st, isc_dpb_sql_dialect, create ? create->dialect : p.dialect);
    if (create) {
        dpb->insertInt(&st, isc_dpb_page_size, create->pageSize);
        dpb->insertString(&st, isc_dpb_set_db_charset, create->defaultCharset.toLatin1().constData());
    }
    // The client waits that long for a server's first reply (its own default is three minutes).
    if (connectTimeout > 0)
        dpb->insertInt(&st, isc_dpb_connect_timeout, connectTimeout);
    st.check();
    return dpb;
}

IProvider* provider() {
    static IProvider* const instance = fb::master()->getDispatcher();
    return instance;
}

// The thread whose calls wait on the connection's sender, and what it does meanwhile (set once at
// start-up), from when on.
std::atomic<std::thread::id> gWaitingThread{};
std::function<void()> gWaitHandler;
bool gHandling = false; // the waiting thread is inside gWaitHandler
constexpr std::chrono::milliseconds kWaitHandlerAfter{100};

} // namespace

void Database::setWaitHandler(std::function<void()> handler) {
    gWaitHandler = std::move(handler);
    gWaitingThread = gWaitHandler ? std::this_thread::get_id() : std::thread::id();
}

bool Database::Impl::waitsHere() {
    return std::this_thread::get_id() == gWaitingThread.load(std::memory_order_relaxed);
}

fb::BlockSender& Database::Impl::blockSender() {
    if (!sender) {
        sender = std::make_unique<fb::BlockSender>();
        sender->setWatch([this](std::chrono::steady_clock::duration silence) {
            if (link)
                link->watch(silence);
            if (silence >= kWaitHandlerAfter && gWaitHandler && waitsHere() && !gHandling) {
                // Whatever the handler's events ask of this connection meanwhile is refused, and a
                // wait inside them waits without it.
                gHandling = true;
                ++waiting;
                gWaitHandler();
                --waiting;
                gHandling = false;
            }
        });
    }
    return *sender;
}

void Database::Impl::refuseWhileWaiting() const {
    if (waiting > 0 && lettingGo == 0)
        throw DbError(QStringLiteral("The database is still busy with the command before, so this command "
                                     "was not run and stored nothing."));
}

IAttachment* Database::Impl::attached() {
    refuseWhileWaiting();
    if (lost) {
        dropLost();
        try {
            open(nullptr);
        } catch (const Error&) {
            lost = true; // still out of reach: the next use tries again
            throw;
        }
    }
    if (!attachment)
        throw Error(QStringLiteral("Database not connected"));
    settle();
    return attachment;
}

void Database::Impl::open(const CreateOptions* create) {
    const ConnectionParams parsed = parseParams(params);
    link = Database::isRemoteName(name) ? std::make_unique<fb::ServerLink>(name) : nullptr;
    const Database::ServerSilence limits = fb::serverSilence();
    fb::Status st;
    IXpbBuilder* dpb = buildDpb(st, parsed, create, link ? int(limits.connectTimeout.count()) : 0);
    const QByteArray file = name.toUtf8();
    IAttachment* att = nullptr;
    const auto work = [&] {
        att = create ? provider()->createDatabase(&st, file.constData(), dpb->getBufferLength(&st),
                                                  dpb->getBuffer(&st))
                     : provider()->attachDatabase(&st, file.constData(), dpb->getBufferLength(&st),
                                                  dpb->getBuffer(&st));
    };
    if (!link) {
        work();
    } else {
        const auto started = std::chrono::steady_clock::now();
        link->attaching();
        if (waitsHere())
            blockSender().run(work);
        else
            work();
        const std::chrono::seconds silence = link->cutSilence();
        link->callEnded();
        if (att)
            link->attached();
        else
            link->detached();
        // A server that never answered: the client's own words ("connection rejected by remote
        // interface", "Error reading data from the connection.") would not say so.
        const auto waited =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
        if (st.failed() &&
            (silence.count() > 0 ||
             (waited + std::chrono::seconds(1) >= limits.connectTimeout && fb::isConnectFailure(st)))) {
            dpb->dispose();
            st.clear();
            throw DbError(
                QStringLiteral("The database server %1 did not answer for %2 s. Nothing was stored.")
                    .arg(link->server())
                    .arg(qMax(silence, waited).count()));
        }
    }
    dpb->dispose();
    st.check();
    attachment = att;
    dialect = create ? create->dialect : parsed.dialect;
    charset = charsetFromName(parsed.charset);
    lost = false;
}

void Database::Impl::dropLost(bool keepWhatWasRead) {
    settle();
    for (Transaction* t : std::vector<Transaction*>(transactions)) {
        Transaction::Impl& d = *t->impl();
        if (!d.handle)
            continue;
        if (keepWhatWasRead)
            for (detail::TransactionClient* c : std::vector<detail::TransactionClient*>(d.clients))
                c->connectionLost();
        d.dropHandle();
        d.writeFailure = nullptr;
    }
    for (detail::DatabaseClient* c : std::vector<detail::DatabaseClient*>(clients))
        keepWhatWasRead ? c->connectionLost() : c->databaseDisconnecting();
    if (link)
        link->detached();
    if (attachment) {
        fb::Status st;
        const auto detach = [&] { fb::end(attachment, &IAttachment::detach<CheckStatusWrapper>, st); };
        if (link)
            callServer(st, detach, fb::CallStage::Work, true);
        else
            detach();
    }
    attachment = nullptr;
    lost = false;
}

void Database::Impl::callServer(fb::Status& st, const std::function<void()>& work, fb::CallStage stage,
                                bool quiet) {
    // Whatever the call ends in, the watch of the next one starts afresh.
    struct Forget {
        fb::ServerLink& link;
        ~Forget() { link.callEnded(); }
    } forget{*link};
    // A handle of a connection known to be gone (a cursor read on after the cut) reaches nothing:
    // its call says so at once, as the call that met the cut did. Letting go of one goes on.
    if (lost && !quiet)
        throw lostConnection(fb::CallStage::Work);
    // Handing a call over costs a few wake-ups, as much as a round trip on a busy machine: only
    // the thread that keeps windows painted pays for it. A call made elsewhere ends, when its
    // server vanishes, by the system's keep-alive (see ServerLink).
    if (waitsHere()) {
        blockSender().run(work);
    } else {
        settle();
        work();
    }
    // Once the watch has closed the connection, whatever the client makes of it ("request
    // synchronization error" included) is that closing.
    if (!fb::isConnectionLoss(st) && !(st.failed() && link->cutSilence().count() > 0))
        return;
    lost = true;
    if (quiet)
        return;
    st.clear();
    throw lostConnection(stage);
}

ConnectionLostError Database::Impl::lostConnection(fb::CallStage stage) {
    lost = true;
    return link->lostError(stage);
}

Database::Database() : mImpl(std::make_unique<Impl>()) {}

Database::Database(const QString& databaseName, const QStringList& params) : Database() {
    mImpl->name = databaseName;
    mImpl->params = params;
}

Database::~Database() {
    try {
        disconnect();
    } catch (const std::exception&) {
        // disconnect() has dropped the attachment; nothing is left to report to.
    }
    for (Transaction* t : mImpl->transactions)
        t->impl()->database = nullptr;
}

void Database::setDatabaseName(const QString& name) {
    if (connected())
        throw Error(QStringLiteral("Cannot change the database name while connected"));
    mImpl->name = name;
}

const QString& Database::databaseName() const {
    return mImpl->name;
}

void Database::setParams(const QStringList& params) {
    mImpl->params = params;
}

const QStringList& Database::params() const {
    return mImpl->params;
}

void Database::connect() {
    mImpl->refuseWhileWaiting();
    if (mImpl->lost)
        mImpl->dropLost();
    if (mImpl->attachment)
        return;
    if (mImpl->name.trimmed().isEmpty())
        throw DbError(QStringLiteral("Database name is missing"));
    mImpl->open(nullptr);
}

void Database::disconnect() {
    mImpl->refuseWhileWaiting();
    if (mImpl->lost) {
        // Nothing on the lost connection can be committed any more: its handles only go, and its
        // datasets close as on every disconnect.
        mImpl->dropLost(false);
        return;
    }
    if (!mImpl->attachment)
        return;
    mImpl->settle();
    QString firstError;
    int firstCode = 0;
    const auto report = [&](const DbError& e) {
        if (firstError.isEmpty()) {
            firstError = e.message();
            firstCode = e.sqlCode();
        }
    };
    for (Transaction* t : std::vector<Transaction*>(mImpl->transactions)) {
        if (!t->inTransaction())
            continue;
        // A default commit that a failed write refuses rolls back instead, and says why.
        const TransactionAction action = endingAction(t->defaultAction());
        const TransactionAction ending = t->impl()->safeEnding(action);
        const std::exception_ptr refused = ending != action ? t->impl()->writeFailure : nullptr;
        try {
            t->end(ending);
            if (refused)
                std::rethrow_exception(refused);
        } catch (const DbError& e) {
            report(e);
            if (t->inTransaction())
                t->impl()->dropHandle();
        }
    }
    for (detail::DatabaseClient* c : std::vector<detail::DatabaseClient*>(mImpl->clients))
        c->databaseDisconnecting();
    // The connection is gone either way.
    if (mImpl->link)
        mImpl->link->detached();
    fb::Status st;
    fb::call(
        this, st, [&] { fb::end(mImpl->attachment, &IAttachment::detach<CheckStatusWrapper>, st); },
        fb::CallStage::Work, true);
    mImpl->attachment = nullptr;
    mImpl->lost = false;
    if (!firstError.isEmpty())
        throw DbError(firstError, firstCode);
}

bool Database::connected() const {
    return mImpl->attachment != nullptr || mImpl->lost;
}

bool Database::connectionLost() const {
    return mImpl->lost;
}

void Database::createDatabase(const QString& databaseName, const QStringList& params,
                              const CreateOptions& options) {
    Database created(databaseName, params);
    created.createDatabase(options);
    created.disconnect();
}

void Database::createDatabase(const CreateOptions& options) {
    if (connected())
        throw Error(QStringLiteral("Database already connected"));
    mImpl->open(&options);
}

void Database::dropDatabase() {
    IAttachment* att = mImpl->attached();
    for (Transaction* t : std::vector<Transaction*>(mImpl->transactions))
        if (t->inTransaction())
            t->rollback();
    for (detail::DatabaseClient* c : std::vector<detail::DatabaseClient*>(mImpl->clients))
        c->databaseDisconnecting();
    if (mImpl->link)
        mImpl->link->detached();
    fb::Status st;
    fb::call(this, st, [&] { att->dropDatabase(&st); });
    st.check();
    mImpl->attachment = nullptr;
}

int Database::sqlDialect() const {
    return mImpl->dialect;
}

Charset Database::charset() const {
    return mImpl->charset;
}

void Database::setDefaultTransaction(Transaction* transaction) {
    mImpl->defaultTransaction = transaction;
}

Transaction* Database::defaultTransaction() const {
    return mImpl->defaultTransaction;
}

QString Database::serverVersion() {
    IAttachment* att = mImpl->attached();
    fb::Status st;
    struct Callback : public IVersionCallbackImpl<Callback, CheckStatusWrapper> {
        QStringList lines;
        void callback(CheckStatusWrapper*, const char* text) override { lines << QString::fromUtf8(text); }
    } callback;
    fb::call(this, st, [&] { fb::util()->getFbVersion(&st, att, &callback); });
    st.check();
    return callback.lines.value(0);
}

DatabaseInfo Database::databaseInfo() {
    IAttachment* att = mImpl->attached();
    static const unsigned char items[] = {isc_info_version,
                                          isc_info_ods_version,
                                          isc_info_ods_minor_version,
                                          isc_info_page_size,
                                          isc_info_forced_writes,
                                          isc_info_sweep_interval,
                                          isc_info_db_read_only,
                                          isc_info_num_buffers,
                                          isc_info_implementation,
                                          isc_info_db_sql_dialect,
                                          isc_info_end};
    unsigned char buffer[1024];
    fb::Status st;
    fb::call(this, st, [&] { att->getInfo(&st, sizeof items, items, sizeof buffer, buffer); });
    st.check();

    // The answer is a list of items: tag, 2-byte little-endian length, value; integers are
    // little-endian of that length.
    const auto integer = [](const unsigned char* p, int length) {
        qint64 value = 0;
        for (int i = length - 1; i >= 0; --i)
            value = (value << 8) | p[i];
        return int(value);
    };
    DatabaseInfo info;
    const unsigned char* p = buffer;
    const unsigned char* const end = buffer + sizeof buffer;
    while (p + 3 <= end && *p != isc_info_end) {
        const unsigned char tag = *p;
        if (tag == isc_info_truncated)
            fb::raise(QStringLiteral("Database information does not fit its buffer"));
        const int length = integer(p + 1, 2);
        const unsigned char* value = p + 3;
        if (value + length > end)
            fb::raise(QStringLiteral("Database information does not fit its buffer"));
        switch (tag) {
        case isc_info_version:
            // A count, then that many strings each preceded by its length; the first is the
            // engine's own version.
            if (length >= 2 && value[0] > 0 && 2 + value[1] <= length)
                info.version = QString::fromLatin1(reinterpret_cast<const char*>(value + 2), value[1]);
            break;
        case isc_info_implementation:
            // A count, then code and class of each implementation on the way to the database.
            if (length >= 3 && value[0] > 0) {
                info.implementationNo = value[1];
                info.implementationClass = value[2];
            }
            break;
        case isc_info_ods_version:
            info.odsMajor = integer(value, length);
            break;
        case isc_info_ods_minor_version:
            info.odsMinor = integer(value, length);
            break;
        case isc_info_page_size:
            info.pageSize = integer(value, length);
            break;
        case isc_info_forced_writes:
            info.forcedWrites = integer(value, length) != 0;
            break;
        case isc_info_sweep_interval:
            info.sweepInterval = integer(value, length);
            break;
        case isc_info_db_read_only:
            info.readOnly = integer(value, length) != 0;
            break;
        case isc_info_num_buffers:
            info.numBuffers = integer(value, length);
            break;
        case isc_info_db_sql_dialect:
            info.sqlDialect = integer(value, length);
            break;
        default:
            break;
        }
        p = value + length;
    }
    return info;
}

bool Database::isRemoteName(const QString& databaseName) {
    const QString n = databaseName.trimmed();
    if (n.startsWith(u'/') || n.startsWith(QLatin1String("./")) || n.startsWith(QLatin1String("../")))
        return false;
    const qsizetype colon = n.indexOf(u':');
    // "C:\..." names a drive, not a host.
    return colon > 1;
}

namespace detail {

void refuseWhileWaiting(const Database* database) {
    fb::refuseWhileWaiting(database);
}

bool callWaits(const Database* database) {
    return database && database->impl()->waiting > 0;
}

void addClient(Database& database, DatabaseClient* client) {
    database.impl()->clients.push_back(client);
}

void removeClient(Database& database, DatabaseClient* client) {
    auto& v = database.impl()->clients;
    v.erase(std::remove(v.begin(), v.end(), client), v.end());
}

} // namespace detail

} // namespace plat::db

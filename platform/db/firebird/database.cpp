// A connection to one Firebird database: embedded for a plain path, a server for "host:path".
#include "platform/db/database.h"

#include "platform/db/firebird/impl.h"
#include "platform/error.h"

#include <algorithm>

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

IXpbBuilder* buildDpb(fb::Status& st, const ConnectionParams& p, const CreateOptions* create) {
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
    st.check();
    return dpb;
}

IProvider* provider() {
    static IProvider* const instance = fb::master()->getDispatcher();
    return instance;
}

IAttachment* attach(const QString& name, const QStringList& params, const CreateOptions* create,
                    ConnectionParams& parsed) {
    parsed = parseParams(params);
    fb::Status st;
    IXpbBuilder* dpb = buildDpb(st, parsed, create);
    const QByteArray file = name.toUtf8();
    IAttachment* att = create ? provider()->createDatabase(&st, file.constData(), dpb->getBufferLength(&st),
                                                           dpb->getBuffer(&st))
                              : provider()->attachDatabase(&st, file.constData(), dpb->getBufferLength(&st),
                                                           dpb->getBuffer(&st));
    dpb->dispose();
    st.check();
    return att;
}

} // namespace

IAttachment* Database::Impl::attached() const {
    if (!attachment)
        throw Error(QStringLiteral("Database not connected"));
    settle();
    return attachment;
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
    if (mImpl->attachment)
        return;
    if (mImpl->name.trimmed().isEmpty())
        throw DbError(QStringLiteral("Database name is missing"));
    ConnectionParams parsed;
    mImpl->attachment = attach(mImpl->name, mImpl->params, nullptr, parsed);
    mImpl->dialect = parsed.dialect;
    mImpl->charset = charsetFromName(parsed.charset);
}

void Database::disconnect() {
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
        const std::exception_ptr refused =
            t->impl()->safeEnding(action) != action ? t->impl()->writeFailure : nullptr;
        try {
            t->end(t->impl()->safeEnding(action));
            if (refused)
                std::rethrow_exception(refused);
        } catch (const DbError& e) {
            report(e);
            if (t->inTransaction()) {
                t->impl()->notifyEnding();
                fb::release(t->impl()->handle);
            }
        }
    }
    for (detail::DatabaseClient* c : std::vector<detail::DatabaseClient*>(mImpl->clients))
        c->databaseDisconnecting();
    // The connection is gone either way.
    fb::end(mImpl->attachment, &IAttachment::detach<CheckStatusWrapper>);
    if (!firstError.isEmpty())
        throw DbError(firstError, firstCode);
}

bool Database::connected() const {
    return mImpl->attachment != nullptr;
}

void Database::createDatabase(const QString& databaseName, const QStringList& params,
                              const CreateOptions& options) {
    ConnectionParams parsed;
    IAttachment* att = attach(databaseName, params, &options, parsed);
    fb::Status st;
    att->detach(&st);
    st.check();
}

void Database::createDatabase(const CreateOptions& options) {
    if (mImpl->attachment)
        throw Error(QStringLiteral("Database already connected"));
    ConnectionParams parsed;
    mImpl->attachment = attach(mImpl->name, mImpl->params, &options, parsed);
    mImpl->dialect = options.dialect;
    mImpl->charset = charsetFromName(parsed.charset);
}

void Database::dropDatabase() {
    IAttachment* att = mImpl->attached();
    for (Transaction* t : std::vector<Transaction*>(mImpl->transactions))
        if (t->inTransaction())
            t->rollback();
    for (detail::DatabaseClient* c : std::vector<detail::DatabaseClient*>(mImpl->clients))
        c->databaseDisconnecting();
    fb::Status st;
    att->dropDatabase(&st);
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
    fb::util()->getFbVersion(&st, att, &callback);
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
    att->getInfo(&st, sizeof items, items, sizeof buffer, buffer);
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

void addClient(Database& database, DatabaseClient* client) {
    database.impl()->clients.push_back(client);
}

void removeClient(Database& database, DatabaseClient* client) {
    auto& v = database.impl()->clients;
    v.erase(std::remove(v.begin(), v.end(), client), v.end());
}

} // namespace detail

} // namespace plat::db

namespace plat::db {

void Database::setServerSilence(const ServerSilence&) {}

void Database::setWaitHandler(std::function<void()>) {}

} // namespace plat::db

// The connection of the schema comparer to a Firebird database, over the suite's database layer.
#include "src/common/dbcConnection_IBX.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "src/common/dbcDB_IBX.h"

namespace dravik {

namespace {

// The value of the "key=value" line whose key is aKey (case ignored); empty when there is none.
QString paramValue(const QStringList& aParams, const QString& aKey) {
    for (const QString& line : aParams) {
        // The split is at the first '=', so "password=a=b" gives "a=b". The value comes back
        // untrimmed: a password keeps its blanks, and callers that need a clean word, such as the
        // dialect and character set, trim it themselves.
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(aKey, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

// Replaces the line of aKey, or appends one.
void setParamValue(QStringList& aParams, const QString& aKey, const QString& aValue) {
    for (QString& line : aParams) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).trimmed().compare(aKey, Qt::CaseInsensitive) == 0) {
            // The whole line is rewritten, so the key takes the spelling of aKey. The search stops
            // at the first match, the same line paramValue would read.
            line = aKey + u'=' + aValue;
            return;
        }
    }
    aParams << aKey + u'=' + aValue;
}

// The dialect the database layer sends statements with: its "sql_dialect" line, else 1.
int clientDialect(const QStringList& aParams) {
    bool ok = false;
    // A missing line reads as empty text, for which toInt clears ok. So "sql_dialect= 3" gives 3,
    // while no line or a word instead of a number gives 1.
    const int d = paramValue(aParams, QStringLiteral("sql_dialect")).trimmed().toInt(&ok);
    return ok ? d : 1;
}

} // namespace

// The transaction starts out without a database and is the same object for the connection's whole
// life. Relinking only changes what it is bound to, so the pointer that queries hold stays valid.
TDBCConnectionIBX::TDBCConnectionIBX(QObject* aOwner)
    : TDBCCustomConnection(aOwner),
      fTransaction(std::make_unique<plat::db::Transaction>(
          nullptr, QStringList{QStringLiteral("concurrency"), QStringLiteral("nowait")})) {
    fDatabaseType = dbInterBase;
    fSupportedDatabases = {dbInterBase};
    fConnectionType = cnIBX;
}

// Defined here because the header only forward-declares Transaction, and unique_ptr needs the
// complete type to delete it.
TDBCConnectionIBX::~TDBCConnectionIBX() = default;

void TDBCConnectionIBX::setDatabase(plat::db::Database* Value) {
    if (Value == fDatabase)
        return;
    // The commit has to come while the transaction is still bound to the old database. If it
    // throws, the old link is kept.
    if (fTransaction->inTransaction())
        fTransaction->commit();
    fDatabase = Value;
    fTransaction->setDatabase(Value);
}

bool TDBCConnectionIBX::GetConnected() const {
    // The state is asked of the linked database each time, so attaching or detaching it from
    // outside shows here at once.
    return fDatabase && fDatabase->connected();
}

void TDBCConnectionIBX::NotifyBeforeConnect() {
    // The base step goes first because the owner may fill the linked database there. Copying
    // earlier would take the settings from before that.
    TDBCCustomConnection::NotifyBeforeConnect();
    if (!fDatabase)
        return;
    const QStringList& params = fDatabase->params();
    fConnectionOptions.DatabaseName = fDatabase->databaseName();
    fConnectionOptions.UserName = paramValue(params, QStringLiteral("user_name"));
    fConnectionOptions.Password = paramValue(params, QStringLiteral("password"));
    fConnectionOptions.RoleName = paramValue(params, QStringLiteral("sql_role_name"));
    fIBServerOptions.SQLDialect = clientDialect(params);
    fIBServerOptions.setDBCharSet(paramValue(params, QStringLiteral("lc_ctype")).trimmed());
}

void TDBCConnectionIBX::SetConnected(bool Value) {
    if (!fDatabase) {
        // Closing without a linked database is a silent no-op; only a request to open is an error.
        if (Value)
            DoErrorMessage(ClassName() + u'(' + Name() + QStringLiteral("): Database not assigned."));
        return;
    }
    if (Value == fDatabase->connected())
        return;
    if (!Value) {
        DoBeforeDisconnect();
        // Detaching commits the open transaction; when that commit fails the attachment is
        // dropped all the same, and the failure reaches the caller.
        try {
            fDatabase->disconnect();
        } catch (const plat::Error&) {
            // The after-disconnect step runs on the failing path too, so every DoBeforeDisconnect
            // that got as far as the detach has its counterpart.
            DoAfterDisconnect();
            throw;
        }
        DoAfterDisconnect();
        return;
    }

    // Stands outside the loop, so the owner's handler runs once even when two attachments are
    // made.
    NotifyBeforeConnect();
    // The second attachment asks for what the first one read, so two are always enough.
    for (int pass = 0;; ++pass) {
        try {
            fDatabase->connect();
            // Starting inside the same try makes a failed start count as a failed connect. The
            // shared transaction must be active before ReadCharsetName can query through it.
            fTransaction->start();
        } catch (const plat::Error& e) {
            // True here means that attaching worked and starting the transaction did not, so the
            // attachment has to be undone.
            if (fDatabase->connected()) {
                try {
                    fDatabase->disconnect();
                } catch (const plat::Error&) {
                    // The attachment is dropped anyway; the first error is the one to report.
                }
            }
            DoErrorMessage(e.message());
        }
        // Reached with a closed database after a reported failure. Leaving here skips
        // DoAfterConnect.
        if (!fDatabase->connected())
            return;
        QString charset;
        try {
            // Must run before the comparison below, which takes the database's dialect from the
            // facts stored here.
            readFacts();
            charset = ReadCharsetName();
        } catch (const plat::Error&) {
            // A half-set-up attachment must not look open to the caller.
            fDatabase->disconnect();
            // Failures while reading the facts reach the caller as an exception, unlike a failed
            // attach, which goes through DoErrorMessage.
            throw;
        }
        const int dialect = fIBServerOptions.IBDatabaseOptions.DBSQLDialect;
        // Example: the parameters have no lc_ctype and the database default is UTF8. Pass 0
        // compares "UTF8" with "", stores UTF8 and attaches again; pass 1 finds both equal and
        // ends the loop.
        const bool same = charset == fIBServerOptions.DBCharSet() && dialect == fIBServerOptions.SQLDialect;
        if (!same) {
            fIBServerOptions.setDBCharSet(charset);
            fIBServerOptions.SQLDialect = dialect;
        }
        if (same || pass > 0)
            break;
        // The next pass starts the transaction again, so it is ended here before the attachment it
        // belongs to goes away.
        fTransaction->commit();
        fDatabase->disconnect();
        QStringList params = fDatabase->params();
        // Only the character set is written back. The linked database's own sql_dialect line stays
        // as its owner set it, and the dialect found is kept in IBServerOptions.
        setParamValue(params, QStringLiteral("lc_ctype"), fIBServerOptions.DBCharSet());
        fDatabase->setParams(params);
    }
    // By now the attachment is open, the transaction is active and IBServerOptions describes the
    // database, so the after-connect step can rely on all three.
    DoAfterConnect();
}

void TDBCConnectionIBX::readFacts() {
    const plat::db::DatabaseInfo info = fDatabase->databaseInfo();
    TIBDatabaseOptions& f = fIBServerOptions.IBDatabaseOptions;
    f.ServerVersion = info.version;
    f.ODSMajorVersion = info.odsMajor;
    f.ODSMinorVersion = info.odsMinor;
    f.PageSize = info.pageSize;
    f.ForcedWrites = info.forcedWrites ? 1 : 0;
    f.SweepInterval = info.sweepInterval;
    f.ReadOnly = info.readOnly ? 1 : 0;
    f.NumBuffers = info.numBuffers;
    f.DBImplementationNo = info.implementationNo;
    f.DBImplementationClass = info.implementationClass;
    f.DBSQLDialect = info.sqlDialect;
    // Version-dependent syntax follows the server that answers; the configured version stays
    // when its text tells nothing.
    fIBServerOptions.adoptReportedServerVersion();
}

QString TDBCConnectionIBX::ReadCharsetName() {
    // Runs in the connection's shared transaction, which must be active already.
    plat::db::Statement st(fTransaction.get(),
                           QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
    st.open();
    const QString name = st.eof() ? QString() : st.field(QStringLiteral("RDB$CHARACTER_SET_NAME")).asString();
    st.close();
    // The system column is a blank-padded CHAR. Without trimming, "UTF8" followed by blanks would
    // differ from the configured "UTF8" and force a second attachment.
    return name.trimmed();
}

std::unique_ptr<TDBCQuery> TDBCConnectionIBX::CreateQuery() {
    // The query borrows both the transaction and this connection, so it must be destroyed before
    // the connection is.
    auto q = std::make_unique<TDBCIBXQuery>(fTransaction.get());
    q->setConnection(this);
    return q;
}

void TDBCConnectionIBX::StartTransaction() {
    fTransaction->start();
}

void TDBCConnectionIBX::Commit() {
    // Ends the transaction for every query of this connection, since they all share it. Nothing
    // here starts the next one.
    fTransaction->commit();
}

void TDBCConnectionIBX::Rollback() {
    fTransaction->rollback();
}

bool TDBCConnectionIBX::InTransaction() const {
    return fTransaction->inTransaction();
}

// Settings flow the other way than on connecting: from the options into the linked database. Its
// parameters are built anew, so lines not written below, sql_role_name among them, are gone
// afterwards.
bool TDBCConnectionIBX::CreateDatabase() {
    if (!fDatabase) {
        DoErrorMessage(ClassName() + u'(' + Name() + QStringLiteral("): Database not assigned."));
        return false;
    }
    try {
        if (fDatabase->connected())
            fDatabase->disconnect();
        fDatabase->setDatabaseName(fConnectionOptions.DatabaseName);
        QStringList params;
        if (!fConnectionOptions.UserName.isEmpty())
            params << QStringLiteral("user_name=") + fConnectionOptions.UserName;
        if (!fConnectionOptions.Password.isEmpty())
            params << QStringLiteral("password=") + fConnectionOptions.Password;
        params << QStringLiteral("sql_dialect=") + QString::number(fIBServerOptions.SQLDialect);
        plat::db::CreateOptions options;
        options.dialect = fIBServerOptions.SQLDialect;
        // A page size of 0 means not set, and the default of CreateOptions then stands.
        if (fIBServerOptions.IBDatabaseOptions.PageSize != 0)
            options.pageSize = fIBServerOptions.IBDatabaseOptions.PageSize;
        if (!fIBServerOptions.DBCharSet().isEmpty()) {
            options.defaultCharset = fIBServerOptions.DBCharSet();
            params << QStringLiteral("lc_ctype=") + fIBServerOptions.DBCharSet();
        } else {
            // Without a character set the new database gets NONE, and no lc_ctype line is written
            // for the attachment.
            options.defaultCharset = QStringLiteral("NONE");
        }
        fDatabase->setParams(params);
        fDatabase->createDatabase(options);
    } catch (const plat::Error& e) {
        DoErrorMessage(e.message());
        return false;
    }
    return true;
}

void TDBCConnectionIBX::ReConnect(const QString& aCharSet) {
    // Thrown rather than passed to DoErrorMessage as in SetConnected, so a caller cannot go on
    // without an attachment.
    if (!fDatabase)
        throw plat::Error(ClassName() + u'(' + Name() + QStringLiteral("): Database not assigned."));
    if (fDatabase->connected())
        fDatabase->disconnect();
    // With an empty aCharSet the linked database attaches again with the parameters it already
    // has.
    if (!aCharSet.isEmpty()) {
        QStringList params;
        if (!fConnectionOptions.UserName.isEmpty())
            params << QStringLiteral("user_name=") + fConnectionOptions.UserName;
        if (!fConnectionOptions.Password.isEmpty())
            params << QStringLiteral("password=") + fConnectionOptions.Password;
        if (!fConnectionOptions.RoleName.isEmpty())
            params << QStringLiteral("sql_role_name=") + fConnectionOptions.RoleName;
        // The dialect line stands for the linked database's own dialect setting, which stays.
        const QString dialect = paramValue(fDatabase->params(), QStringLiteral("sql_dialect"));
        if (!dialect.isEmpty())
            params << QStringLiteral("sql_dialect=") + dialect;
        params << QStringLiteral("lc_ctype=") + aCharSet;
        fDatabase->setParams(params);
    }
    fDatabase->connect();
}

} // namespace dravik

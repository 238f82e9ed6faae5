// The schema comparer's connection and query shapes, the server-information text and the parser
// of ":NAME" parameters.
#include "src/common/dbcDBEngine.h"

#include <cmath>

#include "platform/error.h"
#include "src/common/dbcMsg.h"
#include "src/common/sql_text.h"

namespace dravik {

// WriteConnectionType puts this name into its error text when no binding is found. The switch has
// no default label, so a compiler that checks switches over enums can report an enumerator added
// later; the two that break out, and a value outside the enum, end at the general name below.
QString BindingUnitName(TconnectionType aType) {
    switch (aType) {
    case cnIBX:
        return QStringLiteral("dbcConnection_IBXDB");
    case cnFIB:
        return QStringLiteral("dbcConnection_FIBDB");
    case cnIBO:
        return QStringLiteral("dbcConnection_IBODB");
    case cnADO:
        return QStringLiteral("dbcConnection_ADODB");
    case cnZEOS:
        return QStringLiteral("dbcConnection_ZEOSDB");
    case cnBDE:
        return QStringLiteral("dbcConnection_BDEDB");
    case cnDBX:
        return QStringLiteral("dbcConnection_DBXDB");
    case cnAnyDAC:
        return QStringLiteral("dbcConnection_AnyDACDB");
    case cnUIB:
        return QStringLiteral("dbcConnection_UIBDB");
    case cnODAC:
        return QStringLiteral("dbcConnection_ODACDB");
    case cnSAVCL:
        return QStringLiteral("dbcConnection_SAVCLDB");
    case cnMyDAC:
        return QStringLiteral("dbcConnection_MyDACDB");
    case cnPostgresDAC:
        return QStringLiteral("dbcConnection_PGDACDB");
    case cnIBDAC:
        return QStringLiteral("dbcConnection_IBDACDB");
    case cnFireDAC:
        return QStringLiteral("dbcConnection_FireDACDB");
    case cnAbstract:
    case cnUniDAC:
        break;
    }
    return QStringLiteral("dbcConnection_XXXDB");
}

// =============================================================================================
// Parameters

TParam* TParams::CreateParam(const QString& aName) {
    // Names are not checked for duplicates, so a second call with the same name adds a second
    // entry. Each item is allocated on its own, so the returned pointer stays good while the list
    // grows and ends when the list is emptied. The list keeps ownership.
    fItems.push_back(std::make_unique<TParam>(aName));
    return fItems.back().get();
}

// The search runs in creation order and ignores case: with entries "ID" and "id" it returns the
// first of them. Null means not found; ParamByName is the variant that raises instead.
TParam* TParams::FindParam(const QString& aName) const {
    for (const auto& p : fItems)
        if (p->Name.compare(aName, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam* TParams::ParamByName(const QString& aName) const {
    if (TParam* p = FindParam(aName))
        return p;
    throw plat::Error(QStringLiteral("Parameter '%1' not found").arg(aName));
}

void TParams::Assign(const TParams& aSource) {
    // Without this check the clear below would destroy the items that are about to be copied.
    if (&aSource == this)
        return;
    // Pointers handed out earlier by CreateParam or FindParam dangle from here on, because the
    // copies are new objects.
    fItems.clear();
    for (const auto& p : aSource.fItems)
        fItems.push_back(std::make_unique<TParam>(*p));
}

namespace {

bool isQuoteChar(QChar c) {
    return c == u'"' || c == u'\'' || c == u'`';
}

bool isBlankChar(QChar c) {
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

// Ends an unquoted parameter name. Characters missing from the list belong to the name, among them
// the dot, the dollar sign and the colon: ":A.B," gives the name "A.B".
bool isNameDelimiter(QChar c) {
    if (isBlankChar(c) || isQuoteChar(c))
        return true;
    switch (c.unicode()) {
    case '!':
    case '%':
    case '&':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

bool isIdentChar(QChar c) {
    const QChar u = c.toUpper();
    return (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// Whether the colon at aPos begins a parameter reference (it is outside a literal).
bool startsReference(const QString& aSQL, qsizetype aPos) {
    // A colon at the very start has no character before it to judge by, and one at the very end
    // has no name after it; both stay plain text. The test also keeps the two neighbour reads
    // below inside the string.
    if (aPos == 0 || aPos + 1 >= aSQL.size())
        return false;
    const QChar next = aSQL.at(aPos + 1);
    if (isBlankChar(next) || next == u':')
        return false;
    const QChar before = aSQL.at(aPos - 1);
    // In "= :ID" the character before the colon is a blank, so a reference begins; in "a:b" it is
    // a letter, so the colon is ordinary text.
    if (!isIdentChar(before))
        return true;
    // "12:30" at the very start of a text, after nothing but digits and blanks, still counts.
    if (!before.isDigit() || before.unicode() > 127)
        return false;
    // For "12:30" the scan meets only digits, so "30" becomes a parameter name; for "x 12:30" it
    // meets the x and the colon stays text.
    for (qsizetype i = 0; i < aPos; ++i) {
        const QChar c = aSQL.at(i);
        if (!((c >= u'0' && c <= u'9') || isBlankChar(c)))
            return false;
    }
    return true;
}

} // namespace

// Returns the statement with a "?" in place of each reference. With aCreate the list is emptied
// and refilled in the order of the placeholders; without it, or with a null list, only the text is
// produced. For "WHERE ID = :ID AND T = ':x'" the result is "WHERE ID = ? AND T = ':x'" and the
// one parameter is "ID", because the second colon lies inside a literal.
QString ParseSQLParams(TParams* aParams, const QString& aSQL, bool aCreate) {
    if (aCreate && aParams)
        aParams->Clear();
    QString result;
    result.reserve(aSQL.size());
    // Flipped at every quote character. A doubled quote inside a literal flips it twice and so
    // leaves the state as it was.
    bool inLiteral = false;
    const qsizetype n = aSQL.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = aSQL.at(i);
        if (c == u':' && !inLiteral) {
            // A doubled colon outside a literal is the escape for a single one: "a::b" comes out
            // as "a:b" and creates no parameter. It has to be tested before startsReference, with
            // both characters consumed, or the second colon would be looked at again.
            if (i + 1 < n && aSQL.at(i + 1) == u':') {
                result += u':';
                i += 2;
                continue;
            }
            if (startsReference(aSQL, i)) {
                qsizetype j = i + 1;
                // Reading at j is within range, since startsReference refuses a colon that is the
                // last character.
                const bool quoted = isQuoteChar(aSQL.at(j));
                while (j < n) {
                    const QChar ch = aSQL.at(j);
                    // Quotes flip the same flag as in the outer loop, so blanks and other
                    // delimiters between them stay part of the name: :"A B" is read up to the
                    // closing quote.
                    if (isQuoteChar(ch)) {
                        inLiteral = !inLiteral;
                        ++j;
                        continue;
                    }
                    if (!inLiteral && isNameDelimiter(ch))
                        break;
                    ++j;
                }
                QString name = aSQL.mid(i + 1, j - i - 1);
                // Takes the surrounding quotes off, so that "A B" with its quotes is stored as A
                // B. If the text ends right after the opening quote, the name is already empty
                // after the first removal.
                if (quoted) {
                    name.remove(0, 1);
                    if (!name.isEmpty())
                        name.chop(1);
                }
                result += u'?';
                // A name that occurs twice gets two entries, which keeps the position of an entry
                // equal to the position of its "?".
                if (aCreate && aParams)
                    aParams->CreateParam(name);
                // Resumes on the delimiter itself, which the outer loop then copies to the result.
                i = j;
                continue;
            }
        } else if (isQuoteChar(c)) {
            inLiteral = !inLiteral;
        }
        result += c;
        ++i;
    }
    return result;
}

// =============================================================================================
// TDBCCustomConnection

TDBCCustomConnection::TDBCCustomConnection(QObject* aOwner) : QObject(aOwner) {}

TDBCCustomConnection::~TDBCCustomConnection() = default;

// For an InterBase type with a host the protocol decides the form. Over TCP, host "srv", port 3051
// and database "/data/a.fdb" give "srv/3051:/data/a.fdb"; port 0 gives "srv:/data/a.fdb". The
// local protocol takes the same path when a host is set, and the SPX and named pipe forms leave
// the port out.
QString TDBCCustomConnection::DBConnectionString() const {
    const TConnectionOptions& o = fConnectionOptions;
    if (fDatabaseType != dbInterBase || o.HostName.isEmpty())
        return o.DatabaseName;
    switch (o.Protocol) {
    case ptSPX:
        return o.HostName + u'@' + o.DatabaseName;
    case ptNamedPipe:
        return QStringLiteral("\\\\") + o.HostName + u'\\' + o.DatabaseName;
    case ptTCP:
    case ptLocal:
        break;
    }
    if (o.Port != 0)
        return o.HostName + u'/' + QString::number(o.Port) + u':' + o.DatabaseName;
    return o.HostName + u':' + o.DatabaseName;
}

// The text is built and logged before the handler runs, so options changed by the handler do not
// show in the log line.
void TDBCCustomConnection::NotifyBeforeConnect() {
    const QString s = DBConnectionString();
    if (!s.isEmpty())
        DoLogNextLine(QStringLiteral("Connect to: ") + QuoteStrByServer(s, dbInterBase) +
                      QStringLiteral("..."));
    if (OnBeforeConnect)
        OnBeforeConnect(this);
}

void TDBCCustomConnection::DoBeforeDisconnect() {
    if (OnBeforeDisconnect)
        OnBeforeDisconnect(this);
}

void TDBCCustomConnection::DoAfterConnect() {
    // The short form comes back empty unless the connection is open, of InterBase type and has a
    // server version; then no line is logged, but the event below still fires.
    const QString info = trimText(TestConnectInfo(true));
    if (!info.isEmpty())
        DoLogNextLine(QStringLiteral("Server version: ") + info);
    if (OnAfterConnect)
        OnAfterConnect(this);
}

void TDBCCustomConnection::DoAfterDisconnect() {
    if (OnAfterDisconnect)
        OnAfterDisconnect(this);
}

// This class has no access layer to build a query from, so callers must be ready for null.
std::unique_ptr<TDBCQuery> TDBCCustomConnection::CreateQuery() {
    return nullptr;
}

bool TDBCCustomConnection::CreateDatabase() {
    DoErrorMessage(QStringLiteral("CREATE DATABASE not implemented (") + ClassName() + QStringLiteral(")."));
    return false;
}

// An assigned handler replaces the message shown through the feedback; the text never goes to
// both.
void TDBCCustomConnection::DoErrorMessage(const QString& aText) {
    if (OnErrorMessage)
        OnErrorMessage(this, aText);
    else
        ShowDbcMessage(fFeedback, aText);
}

QString TDBCCustomConnection::TestConnectInfo(bool aShortVersion) {
    if (!Connected() || fDatabaseType != dbInterBase)
        return {};
    const TIBDatabaseOptions& f = fIBServerOptions.IBDatabaseOptions;
    if (f.ServerVersion.isEmpty())
        return {};
    QString r = f.ServerVersion;
    if (!f.ServerImplementation.isEmpty())
        r += QStringLiteral(" (") + f.ServerImplementation + u')';
    r += kCRLF;
    if (!fConnectionOptions.ClientLibrary.isEmpty())
        r += QStringLiteral("Client library: ") + fConnectionOptions.ClientLibrary + kCRLF;
    if (aShortVersion)
        return r;
    r += QStringLiteral("Database name : ") + fConnectionOptions.DatabaseName + kCRLF;
    if (!fIBServerOptions.DBCharSet().isEmpty())
        r += QStringLiteral("Character set : ") + fIBServerOptions.DBCharSet() + kCRLF;
    r += QStringLiteral("ODS version   : %1.%2").arg(f.ODSMajorVersion).arg(f.ODSMinorVersion) + kCRLF;
    r += QStringLiteral("SQL Dialect   : ") + QString::number(f.DBSQLDialect) + kCRLF;
    r += QStringLiteral("Sweep interval: ") + QString::number(f.SweepInterval) + kCRLF;
    r += QStringLiteral("Page size     : ") + QString::number(f.PageSize) + kCRLF;
    r += QStringLiteral("Read-only     : ") +
         (f.ReadOnly != 0 ? QStringLiteral("True") : QStringLiteral("False")) + kCRLF;
    r += QStringLiteral("Forced writes : ") +
         (f.ForcedWrites != 0 ? QStringLiteral("On") : QStringLiteral("Off")) + kCRLF;
    // 64-bit: a large cache of large pages overflows 32 bits.
    const qint64 kb = std::llround(double(f.NumBuffers) * double(f.PageSize) / 1024.0);
    // With 2048 buffers and a page size of 8192 this reads "2048 pages (16384 Kb)".
    r += QStringLiteral("Buffers       : %1 pages (%2 Kb)").arg(f.NumBuffers).arg(kb) + kCRLF;
    return r;
}

// Copies settings only; event handlers, the feedback and the open state of the source are not
// taken over. The two types go first, through their setters, so an exception from a setter leaves
// the options uncopied.
void TDBCCustomConnection::Assign(const TDBCCustomConnection& Source) {
    if (&Source == this)
        return;
    setConnectionType(Source.fConnectionType);
    setDatabaseType(Source.fDatabaseType);
    fConnectionOptions.Assign(Source.fConnectionOptions);
    fIBServerOptions.Assign(Source.fIBServerOptions);
    fMSSQLServerOptions.Assign(Source.fMSSQLServerOptions);
    fMySQLServerOptions.Assign(Source.fMySQLServerOptions);
    fASAServerOptions.Assign(Source.fASAServerOptions);
    fASEServerOptions.Assign(Source.fASEServerOptions);
    fOracleServerOptions.Assign(Source.fOracleServerOptions);
    fPGSQLServerOptions.Assign(Source.fPGSQLServerOptions);
    fDB2ServerOptions.Assign(Source.fDB2ServerOptions);
}

void TDBCCustomConnection::DoLogNextLine(const QString& aText) {
    if (OnLogNextLine)
        OnLogNextLine(this, aText);
}

// =============================================================================================
// TDBCQuery

void TDBCQuery::setSQLText(const QString& aText) {
    setSQL(splitTextLines(aText));
}

// Appends aLine as one list entry without splitting it, unlike setSQLText, and hands the whole
// list back through setSQL.
void TDBCQuery::addSQL(const QString& aLine) {
    QStringList lines = SQL();
    lines << aLine;
    setSQL(lines);
}

// There are no fields at this level, so every index raises, as every name does in FieldByName.
plat::db::Field TDBCQuery::Fields(int Index) {
    throw plat::Error(QStringLiteral("Field index %1 out of range").arg(Index));
}

plat::db::Field TDBCQuery::FieldByName(const QString& aName) {
    throw plat::Error(QStringLiteral("Field %1 not found").arg(aName));
}

// A query without a parameter list raises the same error as an unknown name, so callers never get
// null and have one case to handle.
TParam* TDBCQuery::ParamByName(const QString& aName) {
    TParams* params = Params();
    if (!params)
        throw plat::Error(QStringLiteral("Parameter '%1' not found").arg(aName));
    return params->ParamByName(aName);
}

// =============================================================================================
// Bindings and the generic connection

bool TDBCAbstractConnection::DoCreateDatabase() {
    DoBindingError(QStringLiteral("CREATE DATABASE not implemented (TDBCAbstractConnection)."));
    return false;
}

// Uses the owner's handler with the owner as sender, so errors of a binding arrive where those of
// the connection do. Without an owner the message is shown with a null feedback.
void TDBCAbstractConnection::DoBindingError(const QString& aText) {
    if (fOwnerConnection && fOwnerConnection->OnErrorMessage)
        fOwnerConnection->OnErrorMessage(fOwnerConnection, aText);
    else
        ShowDbcMessage(fOwnerConnection ? fOwnerConnection->feedback() : nullptr, aText);
}

TDBCAbstractConnection* FindBinding(TconnectionType /*aType*/) {
    return nullptr;
}

TDBCConnection::TDBCConnection(QObject* aOwner) : TDBCCustomConnection(aOwner) {
    fSupportedDatabases = {dbInterBase,  dbSybaseASA, dbMySQL,     dbOracle,  dbMSSQL,
                           dbPostgreSQL, dbDB2,       dbSybaseASE, dbParadox, dbDBASE};
    // Depends on the order of the enum: an enumerator inserted between the two ends becomes
    // supported without a change here.
    for (int c = cnIBX; c <= cnFireDAC; ++c)
        if (c != cnUIB)
            fSupportedConnections.insert(TconnectionType(c));
}

TDBCConnection::~TDBCConnection() = default;

// The value is kept here even without a binding; WriteConnectionType passes it on when one is
// chosen later, so the two may be set in either order.
void TDBCConnection::WriteDatabaseType(TDatabaseType Value) {
    fDatabaseType = Value;
    if (fConnection)
        fConnection->setDatabaseType(Value);
}

void TDBCConnection::WriteConnectionType(TconnectionType Value) {
    // Choosing the current type again keeps the existing database object and its open connection.
    if (Value == fConnectionType)
        return;
    fConnection = nullptr;
    TDBCAbstractConnection* binding = FindBinding(Value);
    if (!binding)
        throw plat::Error(QStringLiteral("The connection selection is not supported: the binding ") +
                          BindingUnitName(Value) + QStringLiteral(" is not linked in."));
    // Recorded only once a binding was found, so that asking again for a missing one raises again
    // instead of passing as no change.
    fConnectionType = Value;
    fConnection = binding;
    binding->setOwnerConnection(this);
    // The database object of the previous binding is released before the new one is made, and the
    // binding learns its owner and the server kind before it creates it.
    fDatabase.reset();
    binding->setDatabaseType(fDatabaseType);
    fDatabase = binding->CreateDBCDatabase();
    if (fDatabase)
        fDatabase->fConnection = this;
}

bool TDBCConnection::GetConnected() const {
    return fDatabase && fDatabase->GetConnected();
}

void TDBCConnection::SetConnected(bool Value) {
    // Closing without a database object is quietly accepted; only opening is reported as an error.
    if (!fDatabase) {
        if (Value)
            DoErrorMessage(ClassName() + u'(' + Name() + QStringLiteral("): no access layer selected."));
        return;
    }
    // No change of state means no log line and no events.
    if (Value == fDatabase->GetConnected())
        return;
    if (Value)
        NotifyBeforeConnect();
    else
        DoBeforeDisconnect();
    // A plat::Error is reported and not passed on, so a caller has to ask GetConnected whether the
    // change took place.
    try {
        fDatabase->SetConnected(Value);
    } catch (const plat::Error& e) {
        DoErrorMessage(e.message());
    }
    // The state actually reached picks the notification, not the requested one: after a failed
    // attempt to connect, DoAfterDisconnect runs.
    if (fDatabase->GetConnected())
        DoAfterConnect();
    else
        DoAfterDisconnect();
}

// The caller owns the query, but the query gets a bare pointer to the current database object. It
// must not be used after a change of connection type, which destroys that object. The result is
// null when there is no binding or the binding returns none.
std::unique_ptr<TDBCQuery> TDBCConnection::CreateQuery() {
    if (!fConnection)
        return nullptr;
    std::unique_ptr<TDBCQuery> q = fConnection->CreateQuery();
    if (q) {
        q->setConnection(this);
        q->setDatabase(fDatabase.get());
    }
    return q;
}

// Without a database object this does nothing and raises nothing, like Commit and Rollback;
// InTransaction then answers false.
void TDBCConnection::StartTransaction() {
    if (fDatabase)
        fDatabase->StartTransaction();
}

void TDBCConnection::Commit() {
    if (fDatabase)
        fDatabase->Commit();
}

void TDBCConnection::Rollback() {
    if (fDatabase)
        fDatabase->Rollback();
}

bool TDBCConnection::InTransaction() const {
    return fDatabase && fDatabase->InTransaction();
}

// Goes to the binding and not to fDatabase, so no connection has to be open. Without a binding the
// answer is false and no message is given.
bool TDBCConnection::CreateDatabase() {
    return fConnection && fConnection->DoCreateDatabase();
}

// Passed straight to the database object, not through SetConnected with its state check and error
// report.
void TDBCConnection::ReConnect(const QString& aCharSet) {
    if (fDatabase)
        fDatabase->ReConnect(aCharSet);
}

} // namespace dravik

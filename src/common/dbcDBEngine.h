// The schema comparer's one shape of a database connection and of a query on it, whatever access
// layer sits underneath, with the server-information text and the parser of ":NAME" parameters.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/field.h"
#include "src/common/dbcDBOptions.h"
#include "src/common/dbcTypes.h"

namespace plat {
class Feedback;
}

namespace dravik {

class TDBCQuery;
class TDBCDatabase;
class TDBCAbstractConnection;

using TNotifyEvent = std::function<void(QObject* Sender)>;

/// The binding unit an access layer would need ("dbcConnection_IBXDB" for cnIBX); named in the
/// error of a generic connection that has no binding for it.
QString BindingUnitName(TconnectionType aType);

// =============================================================================================
/// One parameter of a query: its name and value (a null QVariant is NULL). A blob parameter
/// holds its bytes.
class TParam {
public:
    explicit TParam(const QString& aName = {}) : Name(aName) {}

    QString Name;
    QVariant Value;
    /// The value is bound as a blob (set by setAsBlob).
    bool IsBlob = false;

    bool IsNull() const { return Value.isNull(); }
    void Clear() {
        Value = QVariant();
        IsBlob = false;
    }
    void setAsString(const QString& aValue) { Value = aValue; }
    void setAsInteger(qint64 aValue) { Value = aValue; }
    void setAsFloat(double aValue) { Value = aValue; }
    void setAsBlob(const QByteArray& aValue) {
        // An empty blob is a value, not NULL.
        Value = QVariant::fromValue(aValue.isNull() ? QByteArray("") : aValue);
        IsBlob = true;
    }
    QString AsString() const { return Value.toString(); }
};

/// The parameters of a query, in the order of their references; a name may occur more than once
/// (one entry per reference). Look-ups by name ignore case and find the first entry.
class TParams {
public:
    int Count() const { return int(fItems.size()); }
    /// \throws std::out_of_range for an index outside the list.
    TParam* Items(int Index) const { return fItems.at(size_t(Index)).get(); }
    /// Appends a parameter named aName and returns it.
    TParam* CreateParam(const QString& aName);
    void Clear() { fItems.clear(); }
    /// The first parameter of that name, or null.
    TParam* FindParam(const QString& aName) const;
    /// The first parameter of that name. \throws plat::Error "Parameter 'NAME' not found".
    TParam* ParamByName(const QString& aName) const;
    /// Makes this a copy of aSource (names and values).
    void Assign(const TParams& aSource);

private:
    std::vector<std::unique_ptr<TParam>> fItems;
};

/// Returns aSQL with each parameter reference (a colon followed by a name) replaced by "?";
/// with aCreate, aParams is cleared first and gets one parameter per reference, named and ordered
/// as they occur (aParams may be null). One literal state is shared by the three quote characters
/// (" ' and `), which are not paired by kind; "::" outside a literal becomes ":"; a colon written
/// straight after a letter, digit or underscore starts no reference (unless only digits and
/// blanks come before it); a name in quotes loses them.
/// \note thread safe
QString ParseSQLParams(TParams* aParams, const QString& aSQL, bool aCreate);

// =============================================================================================
/// A connection to one database server. A binding fills the slots; callers (extraction, the
/// executor, the table data comparer) use only these operations.
///
/// Opening does not raise: its failure text goes to DoErrorMessage (OnErrorMessage, else a plain
/// message box through feedback()) and Connected stays false. Queries raise plat::Error; callers catch it.
/// Not thread safe.
class TDBCCustomConnection : public QObject {
public:
    explicit TDBCCustomConnection(QObject* aOwner = nullptr);
    ~TDBCCustomConnection() override;

    /// The component's name (its object name), used in error texts.
    QString Name() const { return objectName(); }
    /// The class name as the error texts print it.
    virtual QString ClassName() const { return QStringLiteral("TDBCCustomConnection"); }

    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
    const TConnectionOptions& ConnectionOptions() const { return fConnectionOptions; }
    void setConnectionOptions(const TConnectionOptions& Value) { fConnectionOptions.Assign(Value); }
    TIBEngineOptions& IBServerOptions() { return fIBServerOptions; }
    const TIBEngineOptions& IBServerOptions() const { return fIBServerOptions; }
    void setIBServerOptions(const TIBServerOptions& Value) { fIBServerOptions.Assign(Value); }
    TMSSQLServerOptions& MSSQLServerOptions() { return fMSSQLServerOptions; }
    void setMSSQLServerOptions(const TMSSQLServerOptions& Value) { fMSSQLServerOptions.Assign(Value); }
    TMySQLServerOptions& MySQLServerOptions() { return fMySQLServerOptions; }
    void setMySQLServerOptions(const TMySQLServerOptions& Value) { fMySQLServerOptions.Assign(Value); }
    TASAServerOptions& ASAServerOptions() { return fASAServerOptions; }
    void setASAServerOptions(const TASAServerOptions& Value) { fASAServerOptions.Assign(Value); }
    TASEServerOptions& ASEServerOptions() { return fASEServerOptions; }
    void setASEServerOptions(const TASEServerOptions& Value) { fASEServerOptions.Assign(Value); }
    TOracleServerOptions& OracleServerOptions() { return fOracleServerOptions; }
    void setOracleServerOptions(const TOracleServerOptions& Value) { fOracleServerOptions.Assign(Value); }
    TPGSQLServerOptions& PGSQLServerOptions() { return fPGSQLServerOptions; }
    void setPGSQLServerOptions(const TPGSQLServerOptions& Value) { fPGSQLServerOptions.Assign(Value); }
    TDB2ServerOptions& DB2ServerOptions() { return fDB2ServerOptions; }
    void setDB2ServerOptions(const TDB2ServerOptions& Value) { fDB2ServerOptions.Assign(Value); }

    bool Connected() const { return GetConnected(); }
    /// True opens the connection (before-connect step first, after-connect step when open); a
    /// failure is reported, not raised. False closes it, committing an open transaction.
    void setConnected(bool Value) { SetConnected(Value); }
    TconnectionType ConnectionType() const { return fConnectionType; }
    void setConnectionType(TconnectionType Value) { WriteConnectionType(Value); }
    TDatabaseType DatabaseType() const { return fDatabaseType; }
    void setDatabaseType(TDatabaseType Value) { WriteDatabaseType(Value); }
    TDatabaseSetType SupportedDatabases() const { return GetSupportedDatabases(); }
    TConnectionSetType SupportedConnections() const { return GetSupportedConnections(); }
    /// The database name, with the server part for InterBase/Firebird when a host is set
    /// ("srv/3050:C:\db\a.fdb", "srv:...", "srv@..." for SPX, "\\srv\..." for named pipes).
    QString DBConnectionString() const;

    TNotifyEvent OnBeforeConnect;
    TNotifyEvent OnAfterConnect;
    TNotifyEvent OnBeforeDisconnect;
    TNotifyEvent OnAfterDisconnect;
    TErrorMessageEvent OnErrorMessage;
    TLogNextLineEvent OnLogNextLine;
    /// Where the fallback box of an unassigned error event goes (not owned; null: the Qt warning
    /// log).
    plat::Feedback* feedback() const { return fFeedback; }
    void setFeedback(plat::Feedback* Value) { fFeedback = Value; }

    // --- Virtual slots, in slot order
    virtual void WriteDatabaseType(TDatabaseType Value) { fDatabaseType = Value; }
    virtual void WriteConnectionType(TconnectionType Value) { fConnectionType = Value; }
    virtual TDatabaseSetType GetSupportedDatabases() const { return fSupportedDatabases; }
    virtual TConnectionSetType GetSupportedConnections() const { return fSupportedConnections; }
    virtual bool GetConnected() const { return false; }
    virtual void SetConnected(bool /*Value*/) {}
    /// Logs "Connect to: '<connection string>'..." when there is one, then fires OnBeforeConnect.
    virtual void NotifyBeforeConnect();
    virtual void DoBeforeDisconnect();
    /// Logs "Server version: " with the short server information, then fires OnAfterConnect.
    virtual void DoAfterConnect();
    virtual void DoAfterDisconnect();
    /// A new query on this connection and its transaction, owned by the caller; null when the
    /// class has none.
    virtual std::unique_ptr<TDBCQuery> CreateQuery();
    virtual void StartTransaction() {}
    virtual void Commit() {}
    virtual void Rollback() {}
    virtual bool InTransaction() const { return false; }
    /// Creates the database of ConnectionOptions; the base reports that it cannot.
    virtual bool CreateDatabase();
    /// Closes and reopens the connection; a non-empty character set becomes the connection's.
    virtual void ReConnect(const QString& /*aCharSet*/) {}
    /// OnErrorMessage, else a plain message box (through feedback()).
    virtual void DoErrorMessage(const QString& aText);
    /// A multi-line description of the server and database (each line ends in CR LF); empty
    /// when not connected. aShortVersion gives the version lines only.
    virtual QString TestConnectInfo(bool aShortVersion);

    /// Takes the access layer and server kind through their setters, then copies the nine
    /// option objects.
    void Assign(const TDBCCustomConnection& Source);
    void AssignTo(TDBCCustomConnection& Dest) const { Dest.Assign(*this); }
    /// OnLogNextLine when assigned; otherwise the line is dropped.
    void DoLogNextLine(const QString& aText);

protected:
    TDatabaseType fDatabaseType = dbAbstract;
    TconnectionType fConnectionType = cnAbstract;
    TDatabaseSetType fSupportedDatabases;
    TConnectionSetType fSupportedConnections;
    TConnectionOptions fConnectionOptions;
    TIBEngineOptions fIBServerOptions;
    TMSSQLServerOptions fMSSQLServerOptions;
    TMySQLServerOptions fMySQLServerOptions;
    TASAServerOptions fASAServerOptions;
    TASEServerOptions fASEServerOptions;
    TOracleServerOptions fOracleServerOptions;
    TPGSQLServerOptions fPGSQLServerOptions;
    TDB2ServerOptions fDB2ServerOptions;
    plat::Feedback* fFeedback = nullptr;
};

// =============================================================================================
/// A query of the connection layer: SQL text (a list of lines), parameters, a forward-only cursor
/// over the rows of a select and the execution of any other statement. This base holds no rows:
/// it is always at its end and runs nothing; a binding's query does the work. Fields are the
/// database layer's (NULL reads as 0 or ""; look-up by name ignores case). Not thread safe.
class TDBCQuery : public QObject {
public:
    explicit TDBCQuery(QObject* aOwner = nullptr) : QObject(aOwner) {}

    /// The connection that created it; not owned.
    TDBCCustomConnection* Connection() const { return fConnection; }
    void setConnection(TDBCCustomConnection* Value) { fConnection = Value; }
    TDBCDatabase* Database() const { return fDatabase; }
    void setDatabase(TDBCDatabase* Value) { WriteDatabase(Value); }

    /// The text as one string (lines joined by CR LF).
    QString SQLText() const { return SQL().join(kCRLF); }
    /// Replaces the text (split into lines).
    void setSQLText(const QString& aText);
    /// Appends one line.
    void addSQL(const QString& aLine);
    void clearSQL() { setSQL({}); }

    // --- Virtual slots, in slot order
    virtual QStringList SQL() const { return {}; }
    virtual void setSQL(const QStringList& /*Value*/) {}
    virtual bool Eof() const { return true; }
    virtual void setParamCheck(bool /*Value*/) {}
    virtual bool ParamCheck() const { return true; }
    /// The parameters; null in the base.
    virtual TParams* Params() { return nullptr; }
    virtual bool Active() const { return false; }
    /// Number of columns of the current result.
    virtual int FieldCount() const { return 0; }
    /// \throws plat::Error: the base has no fields.
    virtual plat::db::Field Fields(int Index);
    virtual void WriteDatabase(TDBCDatabase* Value) { fDatabase = Value; }
    virtual void First() {}
    virtual void Last() {}
    virtual void Next() {}
    /// \throws plat::Error ("Field NAME not found") when there is no such column.
    virtual plat::db::Field FieldByName(const QString& aName);
    virtual void Open() {}
    virtual void Close() {}
    virtual void ExecSQL() {}
    /// \throws plat::Error when there is no such parameter.
    virtual TParam* ParamByName(const QString& aName);
    virtual void Prepare() {}
    /// Does nothing: the facade's own cursor is never active.
    virtual void setActive(bool /*Value*/) {}

protected:
    TDBCCustomConnection* fConnection = nullptr;
    TDBCDatabase* fDatabase = nullptr;
};

// =============================================================================================
/// One binding's database handle, owned by a generic connection.
class TDBCDatabase : public QObject {
public:
    explicit TDBCDatabase(QObject* aOwner = nullptr) : QObject(aOwner) {}
    /// The generic connection that owns the handle; not owned.
    TDBCCustomConnection* fConnection = nullptr;

    virtual bool GetConnected() const { return false; }
    virtual void SetConnected(bool /*Value*/) {}
    virtual void StartTransaction() {}
    virtual void Commit() {}
    virtual void Rollback() {}
    virtual bool InTransaction() const { return false; }
    virtual void ReConnect(const QString& /*aCharSet*/) {}
};

class TDBCConnection;

/// A binding as the binding registry holds it.
class TDBCAbstractConnection : public QObject {
public:
    explicit TDBCAbstractConnection(QObject* aOwner = nullptr) : QObject(aOwner) {}

    TDatabaseType DatabaseType() const { return fDatabaseType; }
    void setDatabaseType(TDatabaseType Value) { fDatabaseType = Value; }
    TconnectionType ConnectionType() const { return fConnectionType; }
    void setConnectionType(TconnectionType Value) { fConnectionType = Value; }
    TDatabaseSetType SupportedDatabases() const { return fSupportedDatabases; }
    /// The generic connection that selected it last; not owned.
    TDBCConnection* OwnerConnection() const { return fOwnerConnection; }
    void setOwnerConnection(TDBCConnection* Value) { fOwnerConnection = Value; }
    bool Connected() const { return GetConnected(); }

    virtual bool GetConnected() const { return false; }
    virtual void SetConnected(bool /*Value*/) {}
    /// A new database handle; none in the base.
    virtual std::unique_ptr<TDBCDatabase> CreateDBCDatabase() { return nullptr; }
    virtual bool DoCreateDatabase();
    /// The owner connection's OnErrorMessage when there is one, else a plain message box (through
    /// the owner connection's feedback).
    virtual void DoBindingError(const QString& aText);
    virtual std::unique_ptr<TDBCQuery> CreateQuery() { return nullptr; }
    virtual void ReConnect(const QString& /*aCharSet*/) {}
    virtual void StartTransaction() {}
    virtual void Commit() {}
    virtual void Rollback() {}
    virtual bool InTransaction() const { return false; }

protected:
    TDatabaseType fDatabaseType = dbAbstract;
    TconnectionType fConnectionType = cnAbstract;
    TDatabaseSetType fSupportedDatabases;
    TDBCConnection* fOwnerConnection = nullptr;
};

/// The binding registered for an access layer, or null. The registry holds no binding in this
/// system: the programs link their bindings directly.
TDBCAbstractConnection* FindBinding(TconnectionType aType);

/// The generic connection that takes its binding from the binding registry.
class TDBCConnection : public TDBCCustomConnection {
public:
    explicit TDBCConnection(QObject* aOwner = nullptr);
    ~TDBCConnection() override;
    QString ClassName() const override { return QStringLiteral("TDBCConnection"); }

    /// The selected binding (not owned) and its handle (owned); null until a binding is selected.
    TDBCAbstractConnection* Connection() const { return fConnection; }
    TDBCDatabase* DBCDatabase() const { return fDatabase.get(); }

    void WriteDatabaseType(TDatabaseType Value) override;
    /// Selects the binding of that access layer. \throws plat::Error naming the binding unit that
    /// would have to be linked in when the registry has none; the connection then has no binding.
    void WriteConnectionType(TconnectionType Value) override;
    bool GetConnected() const override;
    void SetConnected(bool Value) override;
    std::unique_ptr<TDBCQuery> CreateQuery() override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    bool CreateDatabase() override;
    void ReConnect(const QString& aCharSet) override;

private:
    TDBCAbstractConnection* fConnection = nullptr;
    std::unique_ptr<TDBCDatabase> fDatabase;
};

} // namespace dravik

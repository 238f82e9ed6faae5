// The update-script executor over a connection of the connection layer: server options, the
// script text, and the run of its statements with error counting and break on error.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QPointer>
#include <memory>

#include "src/common/dbcClasses.h"
#include "src/common/dbcDBEngine.h"

namespace dravik {

using TGetParamValueEvent = std::function<void(QObject* Sender, TParam* Param)>;

/// The text with the value after every PASSWORD keyword written as five asterisks ("PASSWORD
/// '*****'"), for every text that is shown or logged; the statements keep the real value.
/// \note thread safe
QString maskPasswords(const QString& aText);

/// The executor: the statement store of the update script with its server options, the script
/// text (GetScript) and its run on DBCConnection (ExecuteScript).
///
/// A run executes the statements in order, each in a transaction of its own that is committed
/// when it succeeds (rows of INSERT, UPDATE and DELETE statements stay in the open transaction
/// until the next statement that commits, or the end of the run; a failing row statement undoes
/// only itself). Every failure is reported through DoErrorMessage, counted in Errors and kept in
/// the statement's ErrMsg; with BreakOnError no statement runs after the first failure. A stop
/// request ends the run before its next statement, also after a failure: what the run had not yet
/// committed is then rolled back and never committed, and Stopped() and CommittedStatements() tell
/// what stays. The run's last log line says the outcome, and its result is false whenever a
/// statement failed or the run was stopped. The connection is not owned (it is forgotten when
/// destroyed).
/// Not thread safe; the run processes pending window messages after each statement.
class TSQLExec : public TCustomSQLExec {
public:
    explicit TSQLExec(QObject* aOwner = nullptr);
    ~TSQLExec() override;

    /// The class name as the error texts print it.
    virtual QString ClassName() const { return QStringLiteral("TSQLExec"); }
    /// The component's name (its object name), used in error texts.
    QString Name() const { return objectName(); }

    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
    void setConnectionOptions(const TConnectionOptions& Value) { fConnectionOptions.Assign(Value); }
    TIBSQLExecOptions& IBServerOptions() { return fIBServerOptions; }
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

    void setScriptFileName(const QString& Value) { fScriptFileName = Value; }
    QString BlobFileName() const { return fBlobFileName; }
    void setBlobFileName(const QString& Value) { fBlobFileName = Value; }
    TDBCCustomConnection* DBCConnection() const { return fConnection.data(); }
    void setDBCConnection(TDBCCustomConnection* Value) { SetDBCConnection(Value); }

    /// Asked for the value of each parameter of a row statement that is no blob slice (the
    /// parameter is NULL before).
    TGetParamValueEvent OnGetParamValue;

    // --- Slots of the statement store
    /// Keeps the text in the current statement's ErrMsg, then reports and counts it.
    void DoErrorMessage(const QString& aText) override;
    void ConnectToDatabase() override;
    void DisconnectFromDatabase() override;
    /// Runs one statement outside a run, connecting for it when needed.
    void ExecuteStatement(TStatement* st) override;
    void LoadFromFile(const QString& aFileName) override;
    void LoadFromStream(QIODevice* aStream) override;
    TStatement* AddComment(const QString& aText) override;
    /// "RECONNECT" (stReconnect), or with UseRECONNECT off the CONNECT statement of the options
    /// (stConnect); InterBase/Firebird only.
    TStatement* AddReConnect() override;
    /// Also clears the connection options and the server options.
    void Clear() override;
    TStatement* Add_Commit() override;
    /// Appends the script text to sList: SET TERM around routines, triggers and packages,
    /// terminators, blank lines and COMMIT WORK lines as the statement types ask; passwords
    /// masked. With LineReNumber each statement's Line becomes the index of its first line.
    void GetScript(QStringList& sList, bool LineReNumber) override;
    /// Runs every statement not Disabled; true when all succeeded. An empty script succeeds
    /// without touching the connection. Between statements feedback() keeps the window alive. A
    /// cancelled feedback, seen before each statement and after the last one, stops the run there
    /// (not succeeded): the open transaction is rolled back instead of committed, so only the
    /// statements committed before the stop (CommittedStatements()) keep their changes.
    bool ExecuteScript() override;

    // --- Slots added by the executor, in slot order
    /// The name quoted for the executor's server kind and version (dialect 3 rules).
    virtual QString QuoteIdentifier(const QString& aName);
    virtual void SetDBCConnection(TDBCCustomConnection* Value) { fConnection = Value; }
    /// Copies the connection options and the eight server-option objects into the connection.
    virtual void ApplyConnectionOptions();
    /// Writes a description; here it runs the statement's text.
    virtual bool UpdateDescription(TStatement* st);
    /// Gives the run's query its parameter values: blob slices from the open blob file, every
    /// other parameter through DoGetParamValue.
    virtual bool AssignStatementParams(TStatement* st);
    virtual bool ExecConnect(TStatement* st);
    virtual bool ExecReconnect(TStatement* st);
    virtual bool ExecCreateDatabase(TStatement* st);
    virtual bool ExecDescription(TStatement* st);
    virtual bool ExecSetBlobFile(TStatement* st);
    virtual bool ExecDML(TStatement* st);
    virtual bool ExecDDL(TStatement* st);
    virtual void DoGetParamValue(TParam* Param);
    /// Dispatches one statement by its type; true on success (a type that runs nothing succeeds).
    virtual bool ExecStatement(TStatement* st);

protected:
    /// Opens the connection; a failure is reported (with the connection's own text) and false.
    bool connectTarget();
    /// Closes the connection; a failure is reported and false.
    bool disconnectTarget();
    /// Rolls back the connection's open transaction; a failure there is logged, not counted (the
    /// statement that caused it is already reported).
    void rollbackQuietly();
    /// Commits rows still pending from earlier statements, so that a failure of the next
    /// statement cannot undo them.
    void commitPending();
    /// Starts the transaction the next statements run in; nothing of the run is in it yet.
    void startTransaction();
    /// Commits the open transaction; the statements that ran in it count as committed.
    void commitOpen();
    /// A statement's changes are in the open transaction, not yet committed.
    void noteUncommitted() { ++fUncommitted; }
    /// With GroupStatements: commits the statements run in the open transaction since the last
    /// commit. The server checks some changes only at commit; when it refuses the commit, the
    /// transaction is rolled back and its statements run again one by one, each committed, so
    /// the statement it refuses is told as a run without grouping tells it. True when the
    /// statements are committed (also when there was nothing to commit).
    bool commitGroup();
    /// Runs a statement of the executor's own (savepoints) on the run's query.
    void execInternal(const QString& aSQL);
    /// The statement's text as it is run: its lines joined by CR LF.
    static QString statementText(const TStatement* st) { return st->Text.join(kCRLF); }
    void closeBlobFile();
    void logExecLine(const TStatement* st);
    QString notAssignedText() const;

    TConnectionOptions fConnectionOptions;
    TIBSQLExecOptions fIBServerOptions;
    TMSSQLServerOptions fMSSQLServerOptions;
    TMySQLServerOptions fMySQLServerOptions;
    TASAServerOptions fASAServerOptions;
    TASEServerOptions fASEServerOptions;
    TOracleServerOptions fOracleServerOptions;
    TPGSQLServerOptions fPGSQLServerOptions;
    TDB2ServerOptions fDB2ServerOptions;
    /// The query of a run (or of one statement outside a run).
    std::unique_ptr<TDBCQuery> fQuery;
    QString fBlobFileName;
    std::unique_ptr<QFile> fBlobStream;
    QByteArray fMemStream;
    QPointer<TDBCCustomConnection> fConnection;
    /// The statement being executed; null between statements.
    TStatement* fStatement = nullptr;
    /// With GroupStatements: the statements run in the open transaction, not yet committed.
    std::vector<TStatement*> fGroup;
    /// The statements whose changes are in the open transaction.
    int fUncommitted = 0;
};

} // namespace dravik

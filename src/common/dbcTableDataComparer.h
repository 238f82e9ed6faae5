// The table data comparer: compares the rows of a master and a target table in one merge pass and
// produces the INSERT, UPDATE and DELETE statements that make the target's rows equal the master's.
#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/db/field.h"
#include "src/common/dbcClasses.h"
#include "src/common/dbcDBEngine.h"
#include "src/common/dbcDBOptions.h"
#include "src/common/dbcMsgMngr.h"
#include "src/common/dbcTypes.h"

namespace plat::db {
class Transaction;
} // namespace plat::db

namespace dravik {

class TTableDataComparer;

/// The class library's field types the comparer tells apart; a column of the database layer maps
/// to one of them (FieldTypeOf).
enum TFieldType : int {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftOraClob,
    ftWideMemo,
};

/// The field type of a column: SMALLINT ftSmallint, INTEGER ftInteger, BIGINT ftLargeint, FLOAT
/// and DOUBLE PRECISION ftFloat, a NUMERIC or DECIMAL kept as a scaled integer ftBCD, CHAR and
/// VARCHAR ftString, TIMESTAMP (dialect 1 DATE) ftDateTime, DATE ftDate, TIME ftTime, BLOB
/// ftBlob, BLOB SUB_TYPE TEXT ftMemo, BOOLEAN ftBoolean.
TFieldType FieldTypeOf(const plat::db::FieldInfo& aInfo);
bool IsBlobFieldType(TFieldType aType);
bool IsStringFieldType(TFieldType aType);
bool IsIntegerFieldType(TFieldType aType);
bool IsFloatFieldType(TFieldType aType);
bool IsDateTimeFieldType(TFieldType aType);

/// The SQL text of a floating-point value that the server reads back as the same double: a whole
/// number above -2^31 and below 2147483647 as an integer, otherwise the shortest scientific text that reads
/// back exactly, shortened as " 1.0005E3" (a blank or "-" first, the exponent without "+" and leading zeros,
/// no "E" for exponent 0); a value whose shortest text needs more than 15 digits, which the server would read
/// inexactly, as its binary mantissa times a power of two, " (6031606643799771 * power(2, -47))". With
/// aFloatFormat set, the value formatted by it; with aLocalSQL, the pattern "0.###########". Never an
/// infinity or NaN: those give "Null". \note thread safe
QString FloatText(double x, const QString& aFloatFormat = {}, bool aLocalSQL = false);
/// The exact decimal text of a scaled integer (aScaled times 10^aScale, aScale <= 0).
/// \note thread safe
QString ScaledIntText(qint64 aScaled, int aScale);
/// The reference of a blob slice in the script: ":h" + start + "_" + length, both in upper-case
/// hexadecimal with at least 8 digits.
/// \note thread safe
QString BlobRefText(qint64 aStart, qint64 aLength);

enum TDataCompareOperation : int { dcopInsert = 0, dcopUpdate = 1, dcopDelete = 2 };
using TDataCompareOperations = EnumSet<TDataCompareOperation>;

/// Replaces the value comparison of one master and one target field: negative when the master
/// value comes first, 0 when equal, positive when the target value comes first.
using TCompareFieldsEvent =
    std::function<int(QObject* Sender, const plat::db::Field& FieldM, const plat::db::Field& FieldT)>;
/// Fills the master's and the target's working field lists.
using TGetFieldsEvent = std::function<void(QObject* Sender, QStringList& FieldsM, QStringList& FieldsT)>;
/// Gives the master's and the target's select or count statement (empty on entry).
using TGetSQLEvent = std::function<void(QObject* Sender, QStringList& SQLM, QStringList& SQLT)>;
/// May change the SQL text of a master field's value.
using TGetDataValueEvent =
    std::function<void(QObject* Sender, const plat::db::Field& Field, QString& aValue)>;
/// Sees every produced statement; Accept set to false drops it.
using TAddResultSQLEvent =
    std::function<void(QObject* Sender, bool& Accept, const QString& aSQL, TStatType aStatType,
                       const QString& aObjName, TDbObject aObjType, TDbOperation opType)>;
/// The dataset notification: gets the query that is about to run a statement.
using TDataSetNotifyEvent = std::function<void(TDBCQuery* DataSet)>;

/// One side (master or target) of a table data comparison: the table, its data, key and exclude
/// fields, the catalog read of its columns and primary key, its select statement and the SQL text
/// of its field values. Owned by its comparer. Not thread safe.
class TCmpTableOptions {
public:
    /// aOwner: the owning comparer (required, not owned).
    explicit TCmpTableOptions(TTableDataComparer* aOwner);

    TTableDataComparer* Owner() const { return fOwner; }
    /// The side's connection; not owned, forgotten when it is destroyed.
    TDBCCustomConnection* Connection() const { return fConnection.data(); }
    void setConnection(TDBCCustomConnection* Value) { fConnection = Value; }

    QString TableName;
    const QStringList& KeyFields() const { return fKeyFlds; }
    void setKeyFields(const QStringList& Value) { fKeyFlds = Value; }
    const QStringList& DataFields() const { return fDataFlds; }
    void setDataFields(const QStringList& Value) { fDataFlds = Value; }
    const QStringList& ExcludeFields() const { return fExclFlds; }
    void setExcludeFields(const QStringList& Value) { fExclFlds = Value; }
    /// Stored, not used.
    bool AllowSystemTables = false;

    /// Copies the table name and the lists fFlds, dFlds, kFlds, the three published lists, fPk and
    /// fUnique (not eFlds, fBlobFlds or AllowSystemTables).
    void Assign(const TCmpTableOptions& Source);
    void AssignTo(TCmpTableOptions& Dest) const { Dest.Assign(*this); }
    /// Empties the table name and the lists Assign copies.
    void Clear();

    /// The identifier quoted for the side's server kind, version and dialect; unchanged without a
    /// connection.
    QString QuoteIdent(const QString& Ident) const;
    QString QuoteFieldName(const QString& aName) const;
    /// The names joined by ", ": a name that begins with a double quote as it is, every other
    /// through QuoteFieldName.
    QString JoinFieldNames(const QStringList& aList) const;

    /// Fills the working lists from the event lists, the published lists, the comparer's custom
    /// lists or the catalog, and checks every named field against the table's columns. Errors go
    /// to the comparer's DoErrMsg; false then. aQuery is the side's query, null without a
    /// connection.
    bool PrepareFields(TDBCQuery* aQuery);
    /// Reads the table's columns into fFlds and its primary-key and unique-key columns into fPk and
    /// fUnique. True without a query.
    bool ReadTableFields(TDBCQuery* aQuery);
    /// The side's default select text.
    QString BuildSelectSQL() const;
    /// The SQL text of the field's current value.
    QString FieldValueText(const plat::db::Field& aField);
    /// The value texts of every field of the query's current row, joined by ", " (":DATAn" in the
    /// immediate mode).
    QString ValuesText(TDBCQuery* aQuery);

    // The working lists of one comparison.
    QStringList fFlds;
    QStringList kFlds;
    QStringList dFlds;
    QStringList eFlds;
    QStringList fBlobFlds;
    QStringList fPk;
    QStringList fUnique;

private:
    /// Reports names of aList that are no column of the table; false when there is one.
    bool checkNames(const QStringList& aList, const QString& aKind);

    TTableDataComparer* fOwner;
    QPointer<TDBCCustomConnection> fConnection;
    QStringList fKeyFlds;
    QStringList fDataFlds;
    QStringList fExclFlds;
    /// The blob columns among fFlds.
    QStringList fBlobColumns;
};

/// The table data comparer. CompareData compares TableNameMaster of DBCConnectionMaster with
/// TableNameTarget of DBCConnectionTarget in one merge pass over both tables read in key order,
/// and offers every INSERT, UPDATE and DELETE to OnAddResultSQL, then either runs it on the target
/// at once (UpdateImmediately) or adds it to SQLExec and to the script file, blob values to the
/// blob file.
///
/// Both tables are read in read-only snapshot transactions of their own, so the rows the
/// immediate mode writes never come back into the merge. The immediate mode writes in the target
/// connection's transaction: it commits once at the end of a clean merge; the first statement
/// that fails ends the merge, rolls back everything the run wrote and makes CompareData false.
/// Rows that arrive out of the order the merge relies on end the merge with an error before a
/// wrong statement is made.
///
/// Connections and the executor are not owned; they are forgotten when destroyed. Not thread
/// safe: a run executes on the calling thread and lets its feedback keep the window alive between
/// rows.
class TTableDataComparer : public QObject {
public:
    explicit TTableDataComparer(QObject* aOwner = nullptr);
    ~TTableDataComparer() override;

    QString Name() const { return objectName(); }

    QString TableNameMaster() const { return fTableNameMaster; }
    void setTableNameMaster(const QString& Value);
    QString TableNameTarget() const { return fTableNameTarget; }
    void setTableNameTarget(const QString& Value);
    bool UpdateImmediately() const { return fUpdateImmediately; }
    /// Also sets the GenerateScript option to the opposite value.
    void setUpdateImmediately(bool Value);
    bool CompareBlobs = true;
    bool IncludeBlobs = true;
    TDBCCustomConnection* DBCConnectionMaster() const { return fConnectionMaster.data(); }
    void setDBCConnectionMaster(TDBCCustomConnection* Value);
    TDBCCustomConnection* DBCConnectionTarget() const { return fConnectionTarget.data(); }
    void setDBCConnectionTarget(TDBCCustomConnection* Value);
    TCmpTableOptions& TableOptionsMaster() { return *fTableOptionsMaster; }
    void setTableOptionsMaster(const TCmpTableOptions& Value) { fTableOptionsMaster->Assign(Value); }
    TCmpTableOptions& TableOptionsTarget() { return *fTableOptionsTarget; }
    void setTableOptionsTarget(const TCmpTableOptions& Value) { fTableOptionsTarget->Assign(Value); }
    QStringList CustomKeyFields;
    QStringList CustomDataFields;
    QStringList ExcludeDataFields;
    TDataCompareOperations AllowedOperations;
    TScriptOptions& ScriptOptions() { return fScriptOptions; }
    void setScriptOptions(const TScriptOptions& Value) { fScriptOptions.Assign(Value); }
    QString ScriptFileName() const { return fScriptFileName; }
    /// Also sets BlobFileName to the same name with the extension ".LOB".
    void setScriptFileName(const QString& Value);
    QString BlobFileName() const { return fBlobFileName; }
    void setBlobFileName(const QString& Value) { fBlobFileName = Value; }
    TCustomSQLExec* SQLExec() const { return fSQLExec.data(); }
    void setSQLExec(TCustomSQLExec* Value) { fSQLExec = Value; }
    bool TrimCharFields = false;
    bool IgnoreComputedFields = true;
    TdbcEncode Encode = encDefault;

    TLogNextLineEvent OnLogNextLine;
    TErrorMessageEvent OnErrorMessage;
    /// What a run reports to beside the events (not owned; null: nothing): the fallback box of an
    /// unassigned error or log event and keeping the window alive.
    plat::Feedback* feedback() const { return fFeedback; }
    void setFeedback(plat::Feedback* Value) { fFeedback = Value; }
    TProgressUpdateEvent OnProgressUpdateMaster;
    TProgressUpdateEvent OnProgressUpdateTarget;
    TCompareFieldsEvent OnCompareFields;
    TGetFieldsEvent OnGetKeyFields;
    TGetFieldsEvent OnGetDataFields;
    TGetFieldsEvent OnGetExcludeFields;
    TGetSQLEvent OnGetSelectSQL;
    TGetSQLEvent OnGetCountSQL;
    TGetDataValueEvent OnGetDataValue;
    TAddResultSQLEvent OnAddResultSQL;
    TDataSetNotifyEvent BeforeOpen;

    /// Runs one comparison. False when it could not start (a check failed, a connection did not
    /// open) and when statements run in the immediate mode failed and were rolled back; true
    /// otherwise, also when other errors were reported (Errors tells).
    bool CompareData();
    void DoLogNextLine(const QString& LogLine);
    void DoErrMsg(const QString& aMsg);
    void DoWrnMsg(const QString& aMsg);

    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
    TIBTableDataComparerOptions& IBserverOptions() { return fIBserverOptions; }
    TMSSQLServerOptions& MSSQLServerOptions() { return fMSSQLServerOptions; }
    TMySQLServerOptions& MySQLServerOptions() { return fMySQLServerOptions; }
    /// The target connection's server kind, else the master connection's, else dbAbstract.
    TDatabaseType DatabaseType() const;

    int RecInserted() const { return fRecInserted; }
    int RecUpdated() const { return fRecUpdated; }
    int RecDeleted() const { return fRecDeleted; }
    int RecEqual() const { return fRecEqual; }
    int Errors() const { return fErrors; }
    TMsgManager& MsgManager() { return fMsgMngr; }

    /// The smaller of the two sides' key-field counts.
    int KeyFieldCount() const;
    /// The smaller of the two sides' data-field counts.
    int DataFieldCount() const;
    /// The select statements of both sides: OnGetSelectSQL's, else BuildSelectSQL of each side.
    void BuildSelectSQLs(QStringList& aSQLM, QStringList& aSQLT);
    /// The SQL text of a blob field's value: "Null", a parameter, or a reference into the blob
    /// file, which is created on first use.
    QString BlobValueText(const plat::db::Field& aField);

protected:
    void RunComparison();
    void MergeTables();
    void AddDataScriptHeader();
    int CompareCurrentRows();
    int CompareKeyFields();
    int CompareAllFields();
    /// Compares two fields by their types: numbers numerically across the integer, exact and
    /// floating-point types, texts by character code, date-times by time, blobs by their bytes;
    /// NULL before every value, as the server sorts ascending. Fields of types that cannot be
    /// compared are unequal; as key fields they raise plat::Error.
    int CompareFieldValues(const plat::db::Field& M, const plat::db::Field& T, bool aKey = false);
    int CompareBlobValues(const plat::db::Field& M, const plat::db::Field& T);
    void AddInsert();
    void AddUpdate();
    void AddDelete();
    QString WhereText(TDBCQuery* Q, const QStringList& L);
    void DoAddResultSQL(const QString& aSQL, TStatType aStatType, TDbOperation aOperation, TDbObject aObjType,
                        const QString& aObjName);

    std::unique_ptr<TDBCQuery> fQM;
    std::unique_ptr<TDBCQuery> fQT;
    std::unique_ptr<TDBCQuery> fQU;
    int fMRecCnt = 0;
    int fTRecCnt = 0;
    int fMRecCur = 0;
    int fTRecCur = 0;
    bool fUpdateRecord = false;
    bool ConnectionMasterActive = false;
    bool ConnectionTargetActive = false;
    std::unique_ptr<QFile> fScriptStream;
    std::unique_ptr<QFile> fBlobStream;
    bool fBlobFileError = false;
    bool fBlobFieldExists = false;
    TMsgManager fMsgMngr;
    plat::Feedback* fFeedback = nullptr;

public:
    /// One field value as the merge compares it.
    struct CellValue;

private:
    CellValue readCell(const plat::db::Field& aField, bool aKey) const;
    int compareCells(const CellValue& a, const CellValue& b, bool aKey, const QString& aNameM,
                     const QString& aNameT) const;
    /// The fields whose order the merge relies on, for one side's current row.
    std::vector<CellValue> orderCells(bool aMaster);
    /// A query that reads the side's table in a read-only snapshot of its own when the connection
    /// allows one, else a query of the connection.
    std::unique_ptr<TDBCQuery> createReadQuery(TDBCCustomConnection* aConnection,
                                               std::unique_ptr<plat::db::Transaction>& aTransaction);
    bool openConnection(TDBCCustomConnection* aConnection, const QString& aWhich);
    void fireProgress();
    void writeScript(const QString& aText, TStatType aStatType);
    /// Raises when the current row of a side sorts before the previous row of that side.
    void checkOrder(bool aMaster);
    void endReadTransactions();
    /// The target query that runs one statement text of the immediate mode, prepared once per run.
    TDBCQuery* immediateQuery(const QString& aSQL);
    /// Creates the blob file once per run; false (reported) when it cannot be created.
    bool openBlobFile();

    QString fTableNameMaster;
    QString fTableNameTarget;
    bool fUpdateImmediately = false;
    QPointer<TDBCCustomConnection> fConnectionMaster;
    QPointer<TDBCCustomConnection> fConnectionTarget;
    std::unique_ptr<TCmpTableOptions> fTableOptionsMaster;
    std::unique_ptr<TCmpTableOptions> fTableOptionsTarget;
    TScriptOptions fScriptOptions;
    QString fScriptFileName;
    QString fBlobFileName;
    QPointer<TCustomSQLExec> fSQLExec;
    TConnectionOptions fConnectionOptions;
    TIBTableDataComparerOptions fIBserverOptions;
    TMSSQLServerOptions fMSSQLServerOptions;
    TMySQLServerOptions fMySQLServerOptions;
    int fRecInserted = 0;
    int fRecUpdated = 0;
    int fRecDeleted = 0;
    int fRecEqual = 0;
    int fErrors = 0;
    /// A statement of the immediate mode failed: the run's writes are rolled back.
    bool fImmediateFailed = false;
    std::map<QString, std::unique_ptr<TDBCQuery>> fImmediateQueries;
    std::unique_ptr<plat::db::Transaction> fReadTransactionMaster;
    std::unique_ptr<plat::db::Transaction> fReadTransactionTarget;
    /// The compared values of the previous row of each side, for the order check.
    std::vector<CellValue> fPrevKeysM;
    std::vector<CellValue> fPrevKeysT;
    bool fHavePrevM = false;
    bool fHavePrevT = false;
};

} // namespace dravik

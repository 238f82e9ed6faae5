// The extractor that reads the schema of a live InterBase/Firebird database from its system tables.
#include "src/common/dbcIBDatabaseExtract.h"

#include <QHash>
#include <exception>
#include <vector>

#include "platform/error.h"
#include "src/common/dbcCompObj.h"
#include "src/common/dbcMsg.h"
#include "src/common/sql_text.h"

namespace dravik {

namespace {

const QString kStarting = QStringLiteral("Starting");
const QString kFinished = QStringLiteral("Finished");

// The factory sits in a function-local static, so it is built on the first call, even when that
// call comes from the initialisation of globals in another source file. One slot serves every
// extractor of the program.
ExtractBodyParserFactory& factorySlot() {
    static ExtractBodyParserFactory factory;
    return factory;
}

// Picks the types whose length counts characters. For these the stages derive CharLength from the
// byte length where no character length is at hand; for the others the value is taken as read.
bool isTextType(TDBFieldType t) {
    return t == iftVarchar || t == iftChar || t == iftCstring;
}

// The rows of one query, read whole and grouped by the trimmed text of one of its columns. The
// detail rows of every object of a kind (the columns of all tables, the parameters of all
// procedures ...) come from one query instead of one query per object.
class DetailRows {
public:
    // Runs the query (already given its text) and keeps its rows.
    void read(TDBCQuery& q, const QString& aKeyColumn) {
        q.Open();
        const int n = q.FieldCount();
        for (int i = 0; i < n; ++i) {
            // Names are stored upper-cased because column() upper-cases the name it is asked for,
            // so the mixed spelling of the queries (F_Fld_Name) and of the readers (F_FLD_NAME)
            // meet.
            const QString name = q.Fields(i).name().toUpper();
            // As a look-up by name does, the first column of a name wins.
            if (!mColumns.contains(name))
                mColumns.insert(name, i);
        }
        mWidth = n;
        // Set before the test for rows: a query that finds nothing also counts as read, otherwise
        // readOnce would run it again for each object of the stage.
        mRead = true;
        // A query without rows may show no columns either.
        if (q.Eof()) {
            q.Close();
            return;
        }
        // Looked up once for the whole result. A key column the query does not select raises
        // plat::Error here, before a row is stored.
        const int key = column(aKeyColumn);
        while (!q.Eof()) {
            const int row = mRows++;
            // The whole row is copied out, so the query can be closed at the end and the rows read
            // in any order afterwards.
            for (int i = 0; i < n; ++i)
                mCells.push_back(q.Fields(i).value());
            // System tables keep names in blank-padded columns, so the key is trimmed to match the
            // trimmed names the stages ask with. Row numbers are appended as they come, which
            // preserves the ORDER BY of the detail query inside each group.
            mGroups[trimText(mCells[size_t(row * n + key)].toString())].push_back(row);
            q.Next();
        }
        q.Close();
    }
    bool isRead() const { return mRead; }
    // Gives the query its text and reads it, unless the rows are read already: the detail rows
    // are read when the first object that has them is met.
    void readOnce(TDBCQuery& q, const QStringList& aSQL, const QString& aKeyColumn) {
        // The text and key of a later call are ignored once rows are held, so one DetailRows can
        // serve one query only.
        if (mRead)
            return;
        q.setSQL(aSQL);
        read(q, aKeyColumn);
    }

    // The rows of a key, in query order.
    const std::vector<int>& rows(const QString& aKey) const {
        // A shared empty vector lets the method return a reference for a key without rows too,
        // such as a procedure without parameters; the caller's loop then simply does nothing.
        static const std::vector<int> none;
        const auto it = mGroups.constFind(aKey);
        return it == mGroups.constEnd() ? none : *it;
    }

    // The column of a name. \throws plat::Error when the query has no such column.
    int column(const QString& aName) const {
        const auto it = mColumns.constFind(aName.toUpper());
        if (it == mColumns.constEnd())
            throw plat::Error(QStringLiteral("Field ") + aName + QStringLiteral(" not found"));
        return *it;
    }
    const QVariant& cell(int aRow, const QString& aName) const {
        // Rows lie one after the other in mCells: with 20 columns, column 5 of row 3 is at 3 * 20
        // + 5 = 65. aRow must come from rows() of the same object, as only the column name is
        // checked.
        return mCells[size_t(aRow * mWidth + column(aName))];
    }

private:
    // Upper-cased column name to its index within a row.
    QHash<QString, int> mColumns;
    // Trimmed key text to the numbers of its rows, in query order.
    QHash<QString, std::vector<int>> mGroups;
    // All cells of all rows in one vector, mWidth cells for each row.
    std::vector<QVariant> mCells;
    int mWidth = 0;
    int mRows = 0;
    bool mRead = false;
};

// One row of a DetailRows, read as a field of the connection layer reads: NULL gives 0 or "".
class DetailRow {
public:
    DetailRow(const DetailRows& aRows, int aRow) : mRows(aRows), mRow(aRow) {}
    // Needed beside asInteger, which gives 0 for NULL as well as for a stored 0: a character set
    // or collation number of 0 is a value, NULL means that none was recorded.
    bool isNull(const QString& aName) const { return mRows.cell(mRow, aName).isNull(); }
    QVariant value(const QString& aName) const { return mRows.cell(mRow, aName); }
    QString asString(const QString& aName) const {
        const QVariant& v = mRows.cell(mRow, aName);
        return v.isNull() ? QString() : v.toString();
    }
    QString trimmed(const QString& aName) const { return trimText(asString(aName)); }
    int asInteger(const QString& aName) const {
        const QVariant& v = mRows.cell(mRow, aName);
        return v.isNull() ? 0 : v.toInt();
    }

private:
    // A reference, so a DetailRow must not outlive its DetailRows. The stages make one on the
    // stack for each row they go through.
    const DetailRows& mRows;
    int mRow;
};

// A value of the current row of a query as a QVariant (null for NULL).
QVariant valueOf(TDBCQuery& q, const QString& aName) {
    return q.FieldByName(aName).value();
}
QString stringOf(TDBCQuery& q, const QString& aName) {
    return q.FieldByName(aName).asString();
}
QString trimmedOf(TDBCQuery& q, const QString& aName) {
    // Used for names and short codes, whose padding would spoil comparisons and look-ups.
    // Descriptions and source texts mostly go through stringOf, which keeps their blanks.
    return trimText(q.FieldByName(aName).asString());
}
int integerOf(TDBCQuery& q, const QString& aName) {
    return q.FieldByName(aName).asInteger();
}

// Removes block comments outside quoted runs; comments of two hyphens stay.
QString StripComments(const QString& aText) {
    QString r;
    r.reserve(aText.size());
    const qsizetype n = aText.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = aText.at(i);
        if (c == u'"' || c == u'\'') {
            // A quoted run is copied whole; a doubled quote inside stays part of it.
            qsizetype j = i + 1;
            while (j < n) {
                if (aText.at(j) == c) {
                    // Stepping over both characters keeps the run open: in 'it''s' the second and
                    // third quote belong to the text, and the run ends at the last one.
                    if (j + 1 < n && aText.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // A run without its closing quote reaches to the end of the text and is copied up to
            // there.
            const qsizetype end = j < n ? j + 1 : n;
            r += aText.mid(i, end - i);
            i = end;
        } else if (c == u'/' && i + 1 < n && aText.at(i + 1) == u'*') {
            const qsizetype close = aText.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else {
            r += c;
            ++i;
        }
    }
    return r;
}

// Dependent and depended-on object types of RDB$DEPENDENCIES.
enum RecordedType : int {
    // The values must stay equal to the numbers stored in RDB$DEPENDENT_TYPE and
    // RDB$DEPENDED_ON_TYPE, because LinkRecordedDependencies compares them directly; the gaps are
    // numbers it does not handle.
    rtRelation = 0,
    rtView = 1,
    rtTrigger = 2,
    rtComputedField = 3,
    rtValidation = 4,
    rtProcedure = 5,
    rtExpressionIndex = 6,
    rtException = 7,
    rtField = 9,
    rtGenerator = 14,
    rtFunction = 15,
    rtCollation = 17,
    rtPackage = 18,
    rtPackageBody = 19,
};

// Errors that the connection reports while an extraction uses it (a refused attachment) are errors
// of the extraction as well: each is shown as the connection shows it and recorded in the
// extractor's messages.
class ConnectionErrors {
public:
    // Puts a handler in front of the connection's own for the lifetime of this object. The lambda
    // holds references to the connection and the message list, so it must be taken out again
    // before either of them goes.
    ConnectionErrors(TDBCCustomConnection& aConnection, TMsgManager& aMessages)
        : mConnection(&aConnection), mSaved(aConnection.OnErrorMessage) {
        aConnection.OnErrorMessage = [saved = mSaved, &aConnection, &aMessages](QObject* Sender,
                                                                                const QString& aText) {
            // The handler that was there still runs first, so a message reaches the user as it did
            // before. Where there was none, the message is shown directly.
            if (saved)
                saved(Sender, aText);
            else
                ShowDbcMessage(aConnection.feedback(), aText);
            // Recording the text is what lets ExtractDatabase see, through IsErr, that a failed
            // opening has already been explained and needs no second message.
            aMessages.AddMsg(aText, mt_Err);
        };
    }
    ~ConnectionErrors() {
        // The pointer is a QPointer and turns null when the connection is destroyed meanwhile;
        // there is then no handler left to restore.
        if (mConnection)
            mConnection->OnErrorMessage = mSaved;
    }
    // A copy would put the saved handler back when the first of the two objects dies, while the
    // other still counts on its own.
    ConnectionErrors(const ConnectionErrors&) = delete;
    ConnectionErrors& operator=(const ConnectionErrors&) = delete;

private:
    QPointer<TDBCCustomConnection> mConnection;
    TErrorMessageEvent mSaved;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The state of one extraction.

struct TIBDBExtract::Run {
    // The container of the structure being filled; not owned. A Run is made anew for each
    // extraction, so no look-up table survives into the next one.
    TCustomObjs* objs = nullptr;
    /// The filter lines on IBE$ names are added to the queries.
    bool ignoreIBE = true;
    /// The stop flag was seen: the schema is not complete.
    bool stopped = false;
    /// Errors reported by the stages, counted before the body parser's messages join; -1 until
    /// the last stage ran.
    int stageErrors = -1;
    /// The segments of every index, by index name, in segment order (read once, when first needed).
    QHash<QString, QStringList> segmentNames;
    // A flag of its own, because an empty segmentNames may also mean that the database has no
    // index segments.
    bool segmentsRead = false;
    /// The columns of every array column's field source (read when the first one is met).
    DetailRows dimensions;
    /// Filed check constraints by the name of the trigger that enforces them.
    QHash<QString, TCtrData*> checkTriggers;
    /// Filed computed columns by their field source.
    QHash<QString, TFldData*> computedSources;

    // Gives the columns of an index in key order, or an empty list for an unknown index.
    // readSegments must have run before, as this method does not load anything itself.
    const QStringList& segmentsOf(const QString& aIndex) const {
        static const QStringList none;
        const auto it = segmentNames.constFind(aIndex);
        return it == segmentNames.constEnd() ? none : *it;
    }
};

// ---------------------------------------------------------------------------------------------

TIBDBExtract::TIBDBExtract(QObject* aOwner) : TCustomExtract(aOwner) {
    fProgressMaxValue = 16;
    fProgressValue = 0;
    fDatabaseType = dbInterBase;
}

TIBDBExtract::~TIBDBExtract() = default;

void TIBDBExtract::setBodyParserFactory(ExtractBodyParserFactory aFactory) {
    // Replaces the factory for all extractors. ParseBodies asks for it at the end of each
    // extraction, so a change also reaches extractors that exist already.
    factorySlot() = std::move(aFactory);
}

const ExtractBodyParserFactory& TIBDBExtract::bodyParserFactory() {
    return factorySlot();
}

// Translates the server's object type numbers, which ReadGrants meets both as the type of the
// grantee and as the type of the granted object: 8 gives dboUser, 13 dboRole. A number without a
// case, such as 17, gives dboUnknown.
TDbObject TIBDBExtract::DbObjectFromIBType(int aType) {
    switch (aType) {
    case 0:
        return dboTable;
    case 1:
        return dboView;
    case 2:
        return dboTrigger;
    case 3:
        return dboComputed;
    case 4:
        return dboValidation;
    case 5:
        return dboProcedure;
    case 6:
        return dboExprIndex;
    case 7:
        return dboException;
    case 8:
        return dboUser;
    case 9:
        return dboField;
    case 10:
        return dboIndex;
    case 11:
        return dboCount;
    case 12:
        return dboUserGroup;
    case 13:
        return dboRole;
    case 14:
        return dboGenerator;
    case 15:
        return dboFunction;
    case 18:
        return dboPackage;
    default:
        return dboUnknown;
    }
}

// Answers a set and not a single value so that ReadGrants can merge rows with |=. A letter without
// a case gives the empty set; this includes 'M', which the query for roles granted to users
// selects.
TGrantPrivilegeSet TIBDBExtract::PrivilegeFromChar(QChar aChar) {
    switch (aChar.unicode()) {
    case 'S':
        return {gntSelect};
    case 'I':
        return {gntInsert};
    case 'U':
        return {gntUpdate};
    case 'D':
        return {gntDelete};
    case 'X':
        return {gntExecute};
    case 'R':
        return {gntReferences};
    case 'G':
        return {gntUsageOn};
    default:
        return {};
    }
}

QString TIBDBExtract::CleanDefaultSource(const QString& aSource) {
    // Comments go first, as one may stand in front of the keyword. Then either form of the prefix
    // is cut: "DEFAULT 'x'" gives "'x'" and "= 5" gives "5". The cleaned text is what defaults are
    // compared by.
    QString s = trimText(StripComments(aSource));
    if (!s.isEmpty()) {
        if (s.left(8).toUpper() == QLatin1String("DEFAULT "))
            s.remove(0, 8);
        else if (s.startsWith(u'='))
            s.remove(0, 1);
    }
    return trimText(s);
}

void TIBDBExtract::logObject(const QString& aText) {
    if (fShowFullLog)
        DoLogLine(QStringLiteral("---") + aText);
}

bool TIBDBExtract::objectDone(Run& r) {
    // Pending messages are processed first, since a stop request can only arrive through them. The
    // request is noted in the Run, so that the extraction fails even though the stage itself ends
    // normally.
    ProcessDbcMessages(fFeedback);
    const bool stop = AbortRequested(fFeedback);
    if (stop)
        r.stopped = true;
    return stop;
}

int TIBDBExtract::countObjects(TDBCQuery& q, const QString& aCaption) {
    // Expects a query whose first column is the count. It is closed again because the stages go on
    // to give the same query the text that lists the objects.
    q.Open();
    const int count = q.Fields(0).asInteger();
    q.Close();
    DoProgressUpdateEx(true, aCaption, 0, count);
    return count;
}

void TIBDBExtract::objectCounted(int& aRead, int aCount, const QString& aCaption) {
    ++aRead;
    // The stages run their counting query only when a progress handler is set; without one aCount
    // stays 0 and there is nothing to report.
    if (OnProgressUpdateEx)
        DoProgressUpdateEx(true, aCaption, aRead, aCount);
}

template <class T>
void TIBDBExtract::fileNamed(Run& r, std::unique_ptr<T>&& aObj, const QString& aName, TDbObject aKind) {
    // The name is logged even when the filter then refuses the object. A refused object is not
    // moved from, so the caller's pointer destroys it when the row is done.
    logObject(aName);
    if (AcceptObjName(aName, aKind))
        r.objs->AddObj(std::move(aObj));
}

bool TIBDBExtract::acceptWithTable(TDbObj& aObj) {
    return AcceptObjByKind(this, &aObj);
}

template <class Each> void TIBDBExtract::eachRow(Run& r, TDBCQuery& q, Each aEach) {
    // Expects an open query standing on its first row. The callback reads the current row and must
    // not move on, as the step to the next row is made here. The stop test follows the step, so
    // the row in hand is handled completely.
    while (!q.Eof()) {
        aEach();
        q.Next();
        if (objectDone(r))
            break;
    }
    // Reached after the last row and after a stop alike, which leaves a shared query such as fQ
    // ready for the next stage. An exception from the callback passes this by, so a stage that
    // catches errors closes the query itself.
    q.Close();
    q.clearSQL();
}

namespace {

// A new query of the connection. \throws plat::Error for a connection that makes none.
std::unique_ptr<TDBCQuery> newQuery(TDBCCustomConnection* aConnection) {
    // A missing connection and a connection that answers no query end in the same error, so
    // callers can use the result without a test.
    std::unique_ptr<TDBCQuery> q = aConnection ? aConnection->CreateQuery() : nullptr;
    if (!q)
        throw plat::Error(QStringLiteral("TIBDBExtract: the connection makes no queries."));
    return q;
}

// A NUMERIC or DECIMAL is stored in an integer or a double with its precision and a negative scale;
// servers without the precision column tell it by the scale alone.
void SetNumericPrecisionScale(int aType, int aSubType, bool aHasPrecision, TFldData* aFld,
                              const QVariant& aScale, const QVariant& aPrecision, bool aODS10) {
    // Types 7, 8 and 27 count as carriers of a fixed-point number on every server, type 16 only
    // with on-disk structure 10 or later. For another type the precision is stored as read and the
    // type itself is left alone.
    const bool integerLike = aType == 7 || aType == 8 || aType == 27 || (aODS10 && aType == 16);
    // The most digits each carrier can hold: 4 for type 7, 9 for type 8, 18 for type 16 and 15 for
    // the rest. It limits a recorded precision and stands in for one that is missing.
    const auto cap = [aType]() {
        switch (aType) {
        case 7:
            return 4;
        case 8:
            return 9;
        case 16:
            return 18;
        default:
            return 15;
        }
    };
    const int scale = aScale.isNull() ? 0 : aScale.toInt();
    if (aHasPrecision) {
        const int precision = aPrecision.isNull() ? 0 : aPrecision.toInt();
        aFld->Precision = precision;
        // The precise case. Type 8 with sub-type 1, precision 9 and scale -2 becomes iftNumeric
        // with Precision 9 and Scale 2; a recorded precision of 10 would be cut to 9.
        if (integerLike && precision > 0) {
            const int capped = qMin(precision, cap());
            // The carrier type is kept here before FieldType is overwritten with numeric or
            // decimal, or it would be lost.
            aFld->NumericFieldType = aFld->FieldType;
            if (aSubType == 1 || aSubType == 2) {
                aFld->FieldType = aSubType == 1 ? iftNumeric : iftDecimal;
                aFld->Precision = capped;
                aFld->Scale = -scale;
                return;
            }
        }
    } else {
        aFld->Precision = 0;
    }
    // Reached when the precision column is missing or empty, or when the sub-type is neither 1 nor
    // 2. Without a negative scale there are no decimal places, so the type found before stands.
    if (aScale.isNull() || scale >= 0)
        return;
    // Only the scale gives the number away here. Type 7 with sub-type 0 and scale -2 becomes
    // iftNumeric with Precision 4 and Scale 2.
    aFld->Precision = cap();
    aFld->Scale = -scale;
    // With another sub-type FieldType keeps what FldTypeFromIbType chose from type and sub-type;
    // only precision and scale are set.
    if (aSubType == 0) {
        aFld->NumericFieldType = aFld->FieldType;
        aFld->FieldType = iftNumeric;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The driver

bool TIBDBExtract::ExtractDatabase() {
    TCustomExtract::ExtractDatabase();
    fProgressMaxValue = 16;
    fProgressValue = 0;
    DoProgressUpdate(0, 16);
    DoProgressUpdateEx(false, kStarting, 0, 16);

    // The connection and the structure are checked before the structure is cleared further down,
    // so a wrongly set up extractor stops with a message and does not reach that step.
    TDBCCustomConnection* conn = fConnection.data();
    if (!conn) {
        DoErrorMessage(QStringLiteral("TIBDBExtract.ExtractDatabase(): Connection property not assigned."));
        return false;
    }
    if (conn->ConnectionType() == cnAbstract) {
        DoErrorMessage(
            QStringLiteral("TIBDBExtract.ExtractDatabase(): ConnectionType in Connection not specified."));
        return false;
    }
    TCustomDBStructure* structure = fStructure.data();
    if (!structure || !structure->Objs()) {
        DoErrorMessage(QStringLiteral("TIBDBExtract.ExtractDatabase(): DBStructure not assigned."));
        return false;
    }

    // Clearing the structure also empties its name prefix, which must still judge the names read.
    const QString prefix = structure->db_prefix();
    structure->Clear();
    structure->setdb_prefix(prefix);
    TCustomObjs* objs = structure->Objs();
    objs->ExtractFrom = efDatabase;
    structure->setDatabaseType(dbInterBase);
    objs->ConnectionOptions().Assign(conn->ConnectionOptions());

    // Installed before the connection is first used and alive until the method returns, so errors
    // of the opening, of the stages and of the final closing are all recorded.
    const ConnectionErrors connectionErrors(*conn, fMsgMngr);
    Run r;
    r.objs = objs;
    bool completed = false;
    try {
        // One query is shared by the stages that need a single result set at a time. Stages that
        // read details while their main query is open make further queries of their own.
        fQ = newQuery(conn);
        ProcessDbcMessages(fFeedback);
        // The connection is closed first so that the server options, character set and dialect
        // among them, are in place when it is opened again for the extraction.
        conn->setConnected(false);
        conn->setIBServerOptions(objs->IBServerOptions());
        conn->setConnected(true);
        // Opening can fail without an exception, so the state is asked for. The message is added
        // only when the connection has not recorded one.
        if (!conn->Connected()) {
            // The connection has reported why (its error is recorded as ours).
            if (!fMsgMngr.IsErr())
                DoErrorMessage(
                    QStringLiteral("TIBDBExtract.ExtractDatabase(): the database could not be opened."));
        } else {
            // The version the server reports (the connection has logged it) is the one used; the
            // configured one is named only when it stands because the report tells no version.
            TIBSQLServerVersionType reported = st_Firebird_25;
            // Only the answer matters here; the version found is not used, as CopyConnectionFacts
            // takes the one the connection has settled on.
            if (!ibServerVersionFromText(conn->IBServerOptions().IBDatabaseOptions.ServerVersion, reported))
                LogDefinedSQLVersion();
            // Has to come before the stages: they choose their queries and type rules by the
            // facts, the version and the character set copied here.
            CopyConnectionFacts();
            // Read from the schema's own compare options, which CopyConnectionFacts leaves
            // untouched. The filter is therefore the caller's choice and not the connection's.
            r.ignoreIBE = objs->IBServerOptions().IBCompareOptions.IgnoreIBEObjects;
            ProcessDbcMessages(fFeedback);
            RunExtractStages(r);
            fProgressValue = 16;
            DoProgressUpdate(16, 16);
            // Says only that no exception ended the run. A stop request or errors inside the
            // stages are weighed separately below.
            completed = true;
        }
    } catch (const plat::Error& e) {
        DoErrorMessage(e.message());
    } catch (const std::exception& e) {
        DoErrorMessage(QString::fromLocal8Bit(e.what()));
    }

    try {
        // Runs on every path, also after a failed read. In a try of its own, so that an error
        // while closing cannot skip the clean-up that follows.
        conn->setConnected(false);
    } catch (const plat::Error& e) {
        if (completed) {
            DoErrorMessage(e.message());
            completed = false;
        } else {
            // The extraction has failed already and said why; the attachment is dropped anyway.
            DoLogLine(e.message());
        }
    }
    fQ.reset();

    // Reported only for a run that got through otherwise; after an error the reason has been given
    // already.
    if (completed && r.stopped)
        DoErrorMessage(
            QStringLiteral("TIBDBExtract.ExtractDatabase(): stopped before the whole schema was read."));
    // The comparison with 0 also rejects the initial -1, so a run that did not reach the end of
    // ParseBodies cannot count as a success.
    const bool ok = completed && !r.stopped && r.stageErrors == 0;
    if (!ok) {
        // A schema read in part must not pass for the database's schema.
        for (const std::unique_ptr<TMsgData>& m : fMsgMngr.Messages())
            m->Obj = nullptr;
        // The loop above has cleared the object pointers of the messages first. The messages stay
        // for the user to read after the schema is emptied, and none may still point into it.
        structure->Clear();
        structure->setdb_prefix(prefix);
        objs->ExtractFrom = efDatabase;
    }
    return ok;
}

void TIBDBExtract::CopyConnectionFacts() {
    // Needs an open connection, since the facts and the server version are known only after the
    // server has answered. The compare options of the schema are deliberately not among the values
    // copied.
    TCustomObjs* objs = fStructure->Objs();
    const TDBCCustomConnection* conn = fConnection.data();
    objs->ConnectionOptions().Assign(conn->ConnectionOptions());
    TIBServerOptions& target = objs->IBServerOptions();
    const TIBEngineOptions& source = conn->IBServerOptions();
    target.IBDatabaseOptions.Assign(source.IBDatabaseOptions);
    // May be empty when the connection names no character set; ReadServerFeatures then fills in
    // the one the database declares.
    target.setDBCharSet(source.DBCharSet());
    target.SQLDialect = source.SQLDialect;
    // Version-dependent syntax follows the server that answered, as the connection tells it.
    target.SQLServerVersion = source.SQLServerVersion;
}

void TIBDBExtract::ReadServerFeatures(Run& r) {
    // All flags start as false again, because the same extractor may be pointed at an older server
    // next time.
    fFeatures = TIBServerFeatures();
    struct Probe {
        // The number the query returns in TYP when the probed column or table exists. It has to be
        // unique in the list, and 1 is taken by the row with the character set.
        int n;
        const char* table;
        const char* column; // null for a table probe
        // A pointer to the member to set, so that the loop over the result needs no case for each
        // feature.
        bool TIBServerFeatures::*flag;
    };
    // Selecting a column the server lacks would fail the whole query, so the optional ones are
    // looked up here and the stages add them only when their flag is set. A new optional column
    // needs an entry here, a flag, and the same test at its query and at its reader.
    static const Probe probes[] = {
        {2, "RDB$FIELDS", "RDB$FIELD_PRECISION", &TIBServerFeatures::fRdbFldPrecision},
        {6, "RDB$RELATIONS", "RDB$RELATION_TYPE", &TIBServerFeatures::fRdbRelationType},
        {7, "RDB$GENERATORS", "RDB$DESCRIPTION", &TIBServerFeatures::fRdbGnrDescription},
        {8, "RDB$ROLES", "RDB$DESCRIPTION", &TIBServerFeatures::fRdbRolDescription},
        {9, "RDB$ROLES", "RDB$SYSTEM_FLAG", &TIBServerFeatures::fRdbRolSysFlag},
        {10, "RDB$ROLES", nullptr, &TIBServerFeatures::fRdbRoles},
        {11, "RDB$REF_CONSTRAINTS", "RDB$UPDATE_RULE", &TIBServerFeatures::fRdbUpdateRule},
        {12, "RDB$REF_CONSTRAINTS", "RDB$DELETE_RULE", &TIBServerFeatures::fRdbDeleteRule},
        {14, "RDB$PROCEDURE_PARAMETERS", "RDB$PARAMETER_MECHANISM",
         &TIBServerFeatures::fRdbProcParamParameterMechanism},
        {15, "RDB$PROCEDURE_PARAMETERS", "RDB$DEFAULT_SOURCE",
         &TIBServerFeatures::fRdbProcParamDefaultSource},
        {16, "RDB$PROCEDURE_PARAMETERS", "RDB$COLLATION_ID", &TIBServerFeatures::fRdbProcParamCollationID},
        {13, "RDB$FUNCTION_ARGUMENTS", "RDB$FIELD_PRECISION", &TIBServerFeatures::fRdbUdfPrecision},
        {17, "RDB$RELATION_FIELDS", "RDB$GENERATOR_NAME", &TIBServerFeatures::fRdbRelFldGeneratorName},
        {18, "RDB$RELATION_FIELDS", "RDB$IDENTITY_TYPE", &TIBServerFeatures::fRdbRelFldIdentityType},
        {19, "RDB$PROCEDURE_PARAMETERS", "RDB$RELATION_NAME", &TIBServerFeatures::fRdbParamTableColumn},
        {20, "RDB$GENERATORS", "RDB$GENERATOR_INCREMENT", &TIBServerFeatures::fRdbGeneratorIncrement},
        {21, "RDB$PROCEDURE_PARAMETERS", "RDB$NULL_FLAG", &TIBServerFeatures::fRdbProcParamNullFlag},
        {22, "RDB$FUNCTIONS", "RDB$FUNCTION_SOURCE", &TIBServerFeatures::fRdbFunctionSource},
        {23, "RDB$FUNCTION_ARGUMENTS", "RDB$ARGUMENT_NAME", &TIBServerFeatures::fRdbFuncArgName},
        {24, "RDB$FUNCTION_ARGUMENTS", "RDB$DESCRIPTION", &TIBServerFeatures::fRdbFuncArgDesc},
        {25, "RDB$PACKAGES", nullptr, &TIBServerFeatures::fRdbPackages},
        {26, "RDB$PROCEDURES", "RDB$PACKAGE_NAME", &TIBServerFeatures::fRdbProcPackageName},
        {27, "RDB$COLLATIONS", "RDB$BASE_COLLATION_NAME", &TIBServerFeatures::fRdbBaseCollationName},
        {28, "RDB$FUNCTIONS", "RDB$OWNER_NAME", &TIBServerFeatures::fRdbFuncOwnerName},
    };
    // All probes are joined into one union, so a single query answers them. The casts give every
    // branch the same column types, which a union requires. A probe whose column is missing
    // contributes no row and its flag stays false.
    QString sql =
        QStringLiteral(" select cast(1 as integer) Typ, cast(d.rdb$character_set_name as varchar(64)) Val1, "
                       "cast(c.rdb$default_collate_name as varchar(64)) Val2  from rdb$database d left join "
                       "rdb$character_sets c ON (d.rdb$character_set_name = c.rdb$character_set_name)");
    for (const Probe& p : probes) {
        // A table probe has no column name and looks in rdb$relations; the blank in the third
        // column merely keeps the branches alike.
        if (p.column)
            sql +=
                QStringLiteral(" union select cast(%1 as integer),  cast(rdb$relation_name as varchar(64)), "
                               "cast(rdb$field_name as varchar(64)) from rdb$relation_fields where "
                               "(rdb$relation_name = '%2') and (rdb$field_name = '%3')")
                    .arg(p.n)
                    .arg(QLatin1String(p.table), QLatin1String(p.column));
        else
            sql += QStringLiteral(
                       " union select cast(%1 as integer), cast(rdb$relation_name as varchar(64)), "
                       "cast(' ' as varchar(64))  from rdb$relations where (rdb$relation_name = '%2')")
                       .arg(p.n)
                       .arg(QLatin1String(p.table));
    }
    fQ->setSQLText(sql);
    fQ->Open();
    while (!fQ->Eof()) {
        const int typ = integerOf(*fQ, QStringLiteral("TYP"));
        if (typ == 1) {
            // A character set that is already set wins; the database's default is used only where
            // there is none.
            if (r.objs->IBServerOptions().DBCharSet().isEmpty())
                r.objs->IBServerOptions().setDBCharSet(trimmedOf(*fQ, QStringLiteral("VAL1")));
        } else {
            for (const Probe& p : probes)
                if (p.n == typ)
                    fFeatures.*p.flag = true;
        }
        fQ->Next();
    }
    fQ->Close();
    fQ->clearSQL();
}

void TIBDBExtract::RunExtractStages(Run& r) {
    // First of all, because every stage that follows may build its SQL from the flags found here.
    ReadServerFeatures(r);
    ProcessDbcMessages(fFeedback);
    struct Stage {
        const char* caption;
        bool always;
        // Looked for in ExtractObjects() to decide whether the stage runs. It is not consulted
        // where always is true, so the coDomain of the collations and of the body parsing has no
        // effect.
        TCmpObjType member;
        void (TIBDBExtract::*run)(Run&);
    };
    // The order carries dependencies. Tables look up their domains, views and keys look up their
    // tables, and the body parsing at the end needs every object filed, together with the check
    // triggers and computed columns noted on the way.
    static const Stage stages[] = {
        {"Collations", true, coDomain, &TIBDBExtract::ExtractCollations},
        {"Functions", false, coFunction, &TIBDBExtract::ExtractFunctions},
        {"Domains", false, coDomain, &TIBDBExtract::ExtractDomains},
        {"Tables", false, coTable, &TIBDBExtract::ExtractTables},
        {"Views", false, coView, &TIBDBExtract::ExtractViews},
        {"Generators", false, coGenerator, &TIBDBExtract::ExtractGenerators},
        {"Procedures", false, coProcedure, &TIBDBExtract::ExtractProcedures},
        {"Triggers", false, coTrigger, &TIBDBExtract::ExtractTriggers},
        {"Indexes", false, coIndex, &TIBDBExtract::ExtractIndices},
        {"Exceptions", false, coException, &TIBDBExtract::ExtractExceptions},
        {"Unique's", false, coUnique, &TIBDBExtract::ExtractUniques},
        {"Primary keys", false, coPrimaryKey, &TIBDBExtract::ExtractPrimaryKeys},
        {"Foreign keys", false, coForeignKey, &TIBDBExtract::ExtractForeignKeys},
        {"Checks", false, coCheck, &TIBDBExtract::ExtractChecks},
        {"Roles", false, coRole, &TIBDBExtract::ExtractRoles},
        {"Grants", false, coGrant, &TIBDBExtract::ExtractGrants},
        {"Parsing bodies", true, coDomain, &TIBDBExtract::ParseBodies},
    };
    for (const Stage& s : stages) {
        // Asked before each stage as well as after each row, so a stop that arrives between two
        // stages is noticed too. Leaving here also leaves stageErrors at -1.
        if (AbortRequested(fFeedback)) {
            r.stopped = true;
            return;
        }
        DoProgressUpdateEx(false, QLatin1String(s.caption), fProgressValue, fProgressMaxValue);
        if (s.always || ExtractObjects().contains(s.member)) {
            (this->*s.run)(r);
            // Packages have no stage of their own: they are read with the procedures, when these
            // are selected, and show no separate caption. A stop during the procedures skips them.
            if (s.run == &TIBDBExtract::ExtractProcedures && !r.stopped)
                ExtractPackages(r);
        }
        ++fProgressValue;
        DoProgressUpdate(fProgressValue, fProgressMaxValue);
    }
    DoProgressUpdateEx(false, kFinished, fProgressValue, fProgressMaxValue);
}

// ---------------------------------------------------------------------------------------------
// Collations, functions, domains, tables

void TIBDBExtract::ExtractCollations(Run& r) {
    DoLogLine(QStringLiteral("Extracting collations..."));
    const bool base = fFeatures.fRdbBaseCollationName;
    // The query offers BASE_ATTR on every server: the attributes of the base collation where the
    // server records one, an empty text elsewhere. The comparison in the row reader then needs no
    // second form.
    QStringList sql{
        QStringLiteral("select c.*, CS.RDB$CHARACTER_SET_NAME,"),
        base ? QStringLiteral("cc.RDB$SPECIFIC_ATTRIBUTES BASE_ATTR")
             : QStringLiteral("CAST ('' AS varchar(10)) BASE_ATTR"),
        QStringLiteral("from rdb$collations c"),
        QStringLiteral("left join RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID=C.RDB$CHARACTER_SET_ID")};
    if (base)
        sql << QStringLiteral(
            "left join RDB$COLLATIONS cc ON cc.RDB$COLLATION_NAME=C.RDB$BASE_COLLATION_NAME");
    // Leaves out the collations that belong to the server; a NULL flag counts as the user's own.
    sql << QStringLiteral("where (c.rdb$system_flag = 0 or c.rdb$system_flag is null)")
        << QStringLiteral("order by c.rdb$collation_name");
    // An error here is reported and ends this stage only. The stages after it still run, so that
    // one extraction shows as many problems as possible.
    try {
        fQ->setSQL(sql);
        fQ->Open();
        eachRow(r, *fQ, [&]() {
            auto clt = std::make_unique<TCltData>(r.objs);
            clt->setObjName(trimmedOf(*fQ, QStringLiteral("RDB$COLLATION_NAME")));
            clt->setDescription(trimText(stringOf(*fQ, QStringLiteral("RDB$DESCRIPTION"))));
            clt->BaseCollation = trimmedOf(*fQ, QStringLiteral("RDB$BASE_COLLATION_NAME"));
            clt->Charset = trimmedOf(*fQ, QStringLiteral("RDB$CHARACTER_SET_NAME"));
            const int attributes = integerOf(*fQ, QStringLiteral("RDB$COLLATION_ATTRIBUTES"));
            // The attributes are single bits, two of them with inverted sense. The value 3 gives
            // PadSpace true, CaseSensitive false and AccentSensitive true; 0 or NULL gives no
            // padding and both kinds of sensitivity.
            clt->PadSpace = (attributes & 1) != 0;
            clt->CaseSensitive = (attributes & 2) == 0;
            clt->AccentSensitive = (attributes & 4) == 0;
            const QString own = trimmedOf(*fQ, QStringLiteral("RDB$SPECIFIC_ATTRIBUTES"));
            // Attributes equal to those of the base collation are inherited and not stored, so
            // only a difference is written down for this collation.
            if (own != trimmedOf(*fQ, QStringLiteral("BASE_ATTR")))
                clt->Attributes = own;
            const QString name = clt->ObjName();
            fileNamed(r, std::move(clt), name, dboCollation);
        });
    } catch (const plat::Error& e) {
        // The statement is reported ahead of the server's text, as the query differs from server
        // to server and the error alone would not show which form failed.
        DoErrorMessage(kCRLF + fQ->SQLText());
        DoErrorMessage(e.message());
        fQ->Close();
        fQ->clearSQL();
    }
}

namespace {

// The arguments of every function outside packages, by function name, in argument order; a
// domain-typed argument takes its type from the domain.
QString functionArgumentsSQL(const TIBServerFeatures& f) {
    QString s = QStringLiteral(" SELECT A.RDB$FUNCTION_NAME,");
    // The flag for the argument name also stands for RDB$FIELD_SOURCE, which is used only together
    // with it. Both forms give the same column names, so ReadFunctionArgument can read type,
    // length and scale without knowing which one ran.
    if (f.fRdbFuncArgName) {
        s += QStringLiteral(
            " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Type ELSE F.Rdb$Field_Type END AS "
            "Rdb$Field_Type,"
            " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Length ELSE F.Rdb$Field_Length END AS "
            "Rdb$Field_Length,"
            " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Scale ELSE F.Rdb$Field_Scale END AS "
            "Rdb$Field_Scale,"
            " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Sub_Type ELSE F.Rdb$Field_Sub_Type END "
            "AS "
            "Rdb$Field_Sub_Type,"
            " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Character_Set_ID ELSE F.Rdb$Character_Set_ID "
            "END AS Rdb$Character_Set_ID, ");
    } else {
        s += QStringLiteral(" A.Rdb$Field_Type, A.Rdb$Field_Length, A.Rdb$Field_Scale,"
                            " A.Rdb$Field_Sub_Type, A.Rdb$Character_Set_ID, ");
    }
    s += QStringLiteral(" A.Rdb$Mechanism, A.Rdb$Argument_Position,");
    // The optional columns from here on must be selected under the same flags that
    // ReadFunctionArgument tests; a column it asks for and the query lacks raises plat::Error.
    if (f.fRdbUdfPrecision)
        s += QStringLiteral(" A.Rdb$Field_Precision,");
    if (f.fRdbFuncArgName)
        s += QStringLiteral(" A.RDB$ARGUMENT_NAME, A.RDB$FIELD_SOURCE,");
    if (f.fRdbFuncArgDesc)
        s += QStringLiteral(" A.RDB$DESCRIPTION,");
    s += QStringLiteral(" C.RDB$Character_Set_Name, C.RDB$Bytes_Per_Character from Rdb$Function_Arguments A");
    // The character set follows the same choice as the type: from the argument when it has no
    // field source, otherwise from the field source. Left joins keep arguments that have neither.
    if (f.fRdbFuncArgName)
        s += QStringLiteral(" LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME=A.RDB$FIELD_SOURCE"
                            " LEFT JOIN Rdb$Character_Sets C ON C.Rdb$Character_Set_ID="
                            " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Character_Set_ID ELSE "
                            "F.Rdb$Character_Set_ID END");
    else
        s += QStringLiteral(
            " LEFT JOIN Rdb$Character_Sets C ON C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID");
    // A packaged function may share its name with one outside the package.
    if (f.fRdbProcPackageName)
        s += QStringLiteral(" where A.RDB$PACKAGE_NAME IS NULL");
    // The position order matters to the callers, which append the parameters in the order of the
    // rows.
    s += QStringLiteral(" Order by A.Rdb$Function_Name, A.Rdb$Argument_Position");
    return s;
}

void ReadFunctionArgument(const TIBServerFeatures& f, TFldData* aFld, const DetailRow& a, bool aODS10) {
    // On servers without argument names the object name is not set, and the position alone tells
    // the arguments apart.
    if (f.fRdbFuncArgName)
        aFld->setObjName(a.trimmed(QStringLiteral("RDB$ARGUMENT_NAME")));
    if (f.fRdbFuncArgDesc)
        aFld->setDescription(a.trimmed(QStringLiteral("RDB$DESCRIPTION")));
    const int type = a.asInteger(QStringLiteral("RDB$FIELD_TYPE"));
    const int subType = a.asInteger(QStringLiteral("RDB$FIELD_SUB_TYPE"));
    aFld->FldType = type;
    aFld->FieldType = aFld->FldTypeFromIbType(type, subType);
    aFld->FieldLength = a.asInteger(QStringLiteral("RDB$FIELD_LENGTH"));
    // Starts as the byte length. For text it is divided by the bytes of one character: 40 bytes at
    // 4 bytes each give 10 characters. qMax keeps the divisor at 1 when no character set was
    // joined and the value reads as 0.
    aFld->CharLength = aFld->FieldLength;
    if (isTextType(aFld->FieldType))
        aFld->CharLength =
            aFld->FieldLength / qMax(1, a.asInteger(QStringLiteral("RDB$BYTES_PER_CHARACTER")));
    // A null precision is passed along when the column was not selected, together with the flag
    // that tells the helper not to rely on it.
    SetNumericPrecisionScale(
        type, subType, f.fRdbUdfPrecision, aFld, a.value(QStringLiteral("RDB$FIELD_SCALE")),
        f.fRdbUdfPrecision ? a.value(QStringLiteral("RDB$FIELD_PRECISION")) : QVariant(), aODS10);
    aFld->BlobSubType = subType;
    // No collation is selected for arguments, hence the 0 and the empty name.
    aFld->GetCharsetCollation(a.asInteger(QStringLiteral("RDB$CHARACTER_SET_ID")),
                              a.trimmed(QStringLiteral("RDB$CHARACTER_SET_NAME")), 0, QString());
}

} // namespace

void TIBDBExtract::ExtractFunctions(Run& r) {
    DoLogLine(QStringLiteral("Extracting functions..."));
    QStringList sql{QStringLiteral("select * from rdb$Functions"),
                    QStringLiteral("where (rdb$system_flag<>1 or rdb$system_flag is null)")};
    if (fFeatures.fRdbProcPackageName)
        sql << QStringLiteral("AND RDB$PACKAGE_NAME IS NULL");
    sql << QStringLiteral("order by Rdb$Function_Name");
    const bool ods10 = r.objs->IBServerOptions().ODS_GE10();
    try {
        DetailRows arguments;
        std::unique_ptr<TDBCQuery> argumentQuery;
        fQ->setSQL(sql);
        fQ->Open();
        eachRow(r, *fQ, [&]() {
            // The arguments are read when the first function is met, so a database without
            // functions does not run the second query. It needs its own query object because fQ is
            // still open on the functions.
            if (!arguments.isRead()) {
                argumentQuery = newQuery(fConnection.data());
                argumentQuery->setSQLText(functionArgumentsSQL(fFeatures));
                arguments.read(*argumentQuery, QStringLiteral("RDB$FUNCTION_NAME"));
            }
            const QString name = trimmedOf(*fQ, QStringLiteral("RDB$FUNCTION_NAME"));
            const int returnArgument = integerOf(*fQ, QStringLiteral("RDB$RETURN_ARGUMENT"));
            const QString entryPoint = trimmedOf(*fQ, QStringLiteral("RDB$ENTRYPOINT"));
            const QString moduleName = trimmedOf(*fQ, QStringLiteral("RDB$MODULE_NAME"));
            // An entry point or a module name marks a function of an external library, and on a
            // server without RDB$FUNCTION_SOURCE every function is taken as one. The rest have
            // their source in the database and are filed like procedures.
            if (!entryPoint.isEmpty() || !moduleName.isEmpty() || !fFeatures.fRdbFunctionSource) {
                auto udf = std::make_unique<TUdfData>(r.objs);
                udf->setObjName(name);
                udf->EntryPoint = entryPoint;
                udf->ModuleName = moduleName;
                udf->setDescription(stringOf(*fQ, QStringLiteral("RDB$DESCRIPTION")));
                for (int row : arguments.rows(name)) {
                    const DetailRow a(arguments, row);
                    const int position = a.asInteger(QStringLiteral("RDB$ARGUMENT_POSITION"));
                    const int mechanism = a.asInteger(QStringLiteral("RDB$MECHANISM"));
                    // The argument at the return position describes the result. It fills the
                    // RtnFld that the function object already owns, instead of a new field.
                    if (position == returnArgument) {
                        TFldData* rtn = udf->RtnFld.get();
                        rtn->OwnObj = udf.get();
                        rtn->OwnName = name;
                        ReadFunctionArgument(fFeatures, rtn, a, ods10);
                        // The mechanism tells how the result is handed over: -1 sets the FreeIt
                        // mark on the function, 0 means by value and 2 by descriptor. Another
                        // number sets no mark.
                        if (mechanism == -1)
                            udf->FreeIt = true;
                        else if (mechanism == 0)
                            rtn->FncByValue = true;
                        else if (mechanism == 2)
                            rtn->FncByDescriptor = true;
                        // A return position other than 0 means that the result comes back through
                        // a parameter. With position 2, FncParameter becomes 2 and the same
                        // argument is also added to the parameter list below.
                        if (returnArgument != 0)
                            rtn->FncParameter = returnArgument;
                    }
                    // Not an else of the test above, because a result passed through a parameter
                    // belongs to both. Position 0 is the place of a pure result and does not enter
                    // the list.
                    if (position != 0) {
                        auto prm = std::make_unique<TFldData>(r.objs, udf.get());
                        prm->OwnName = name;
                        ReadFunctionArgument(fFeatures, prm.get(), a, ods10);
                        if (mechanism == 2)
                            prm->FncByDescriptor = true;
                        udf->PrmList.add(QString(), std::move(prm));
                    }
                }
                fileNamed(r, std::move(udf), name, dboFunction);
            } else {
                auto fnc = std::make_unique<TPrcData>(r.objs);
                // Functions with source share the class and the Prc list of the procedures; this
                // mark tells them apart.
                fnc->Func = true;
                fnc->setObjName(name);
                fnc->setDescription(stringOf(*fQ, QStringLiteral("RDB$DESCRIPTION")));
                fnc->setBody(stringOf(*fQ, QStringLiteral("RDB$FUNCTION_SOURCE")));
                // Taken from Body() and not from the column again, so both texts are equal at this
                // point, whatever setBody does with its argument.
                fnc->SourceBody = fnc->Body();
                for (int row : arguments.rows(name)) {
                    const DetailRow a(arguments, row);
                    auto prm = std::make_unique<TFldData>(r.objs, fnc.get());
                    prm->OwnName = name;
                    ReadFunctionArgument(fFeatures, prm.get(), a, ods10);
                    const QString prmName = prm->ObjName();
                    // The argument at the return position goes to Returns, all others to Params in
                    // the order of their positions.
                    if (a.asInteger(QStringLiteral("RDB$ARGUMENT_POSITION")) == returnArgument)
                        fnc->Returns.add(prmName, std::move(prm));
                    else
                        fnc->Params.add(prmName, std::move(prm));
                }
                fileNamed(r, std::move(fnc), name, dboFunction);
            }
        });
    } catch (const plat::Error& e) {
        // Functions missing from the schema would be dropped from the target: a failure, not a
        // note in the log.
        DoErrorMessage(e.message());
        // The exception has left eachRow before its own clean-up, so the shared query is closed
        // and emptied here for the next stage.
        fQ->Close();
        fQ->clearSQL();
    }
}

void TIBDBExtract::ExtractDomains(Run& r) {
    DoLogLine(QStringLiteral("Extracting domains..."));
    const bool ods10 = r.objs->IBServerOptions().ODS_GE10();
    // Names beginning with RDB$ are the field sources the server makes for columns with a type of
    // their own; they are read with their columns. The character set and collation come from
    // subselects, so a domain without either still gives a row.
    fQ->setSQLText(
        QStringLiteral("select F.*, (Select C.Rdb$Character_Set_Name from Rdb$Character_Sets C where "
                       "C.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) RDB$CHARACTER_SET_NAME, (Select "
                       "C1.Rdb$Collation_Name "
                       "from Rdb$Collations C1 where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID and "
                       "C1.Rdb$Collation_ID=F.Rdb$Collation_ID) RDB$COLLATION_NAME from RDB$fields F where "
                       "(F.rdb$system_flag<>1 or F.rdb$system_flag is null) and (F.rdb$field_name not like "
                       "'RDB$%') order by "
                       "F.rdb$field_name "));
    fQ->Open();
    eachRow(r, *fQ, [&]() {
        auto dmn = std::make_unique<TDmnData>(r.objs);
        dmn->setObjCreated(true);
        // The type of a domain is held in a field object that the domain owns, which lets the
        // domain use the same type, numeric and character set helpers as a column.
        TFldData* f = dmn->fData.get();
        const QString name = trimmedOf(*fQ, QStringLiteral("RDB$FIELD_NAME"));
        dmn->setObjName(name);
        f->SysName = name;
        const int type = integerOf(*fQ, QStringLiteral("RDB$FIELD_TYPE"));
        const int subType = integerOf(*fQ, QStringLiteral("RDB$FIELD_SUB_TYPE"));
        f->FldType = type;
        f->FieldType = f->FldTypeFromIbType(type, subType);
        // Cleaned in the same way as the defaults of the columns, because ExtractTables compares
        // the two texts to find defaults that merely repeat the domain's.
        f->setDefValue(CleanDefaultSource(stringOf(*fQ, QStringLiteral("RDB$DEFAULT_SOURCE"))));
        f->FieldLength = integerOf(*fQ, QStringLiteral("RDB$FIELD_LENGTH"));
        f->CharLength = integerOf(*fQ, QStringLiteral("RDB$CHARACTER_LENGTH"));
        f->setBody(trimText(stringOf(*fQ, QStringLiteral("RDB$COMPUTED_SOURCE"))));
        // The flag is set for NOT NULL; 0 and NULL both mean that the domain admits nulls.
        f->Nullable = integerOf(*fQ, QStringLiteral("RDB$NULL_FLAG")) == 0;
        SetNumericPrecisionScale(
            type, subType, fFeatures.fRdbFldPrecision, f, valueOf(*fQ, QStringLiteral("RDB$FIELD_SCALE")),
            fFeatures.fRdbFldPrecision ? valueOf(*fQ, QStringLiteral("RDB$FIELD_PRECISION")) : QVariant(),
            ods10);
        f->BlobSubType = subType;
        if (subType == 1)
            f->BlobSubTypeIdent = QStringLiteral("TEXT");
        else if (subType == 2)
            f->BlobSubTypeIdent = QStringLiteral("BLR");
        f->BlobSegSize = integerOf(*fQ, QStringLiteral("RDB$SEGMENT_LENGTH"));
        f->GetCharsetCollation(integerOf(*fQ, QStringLiteral("RDB$CHARACTER_SET_ID")),
                               trimmedOf(*fQ, QStringLiteral("RDB$CHARACTER_SET_NAME")),
                               integerOf(*fQ, QStringLiteral("RDB$COLLATION_ID")),
                               trimmedOf(*fQ, QStringLiteral("RDB$COLLATION_NAME")));
        dmn->setDescription(stringOf(*fQ, QStringLiteral("RDB$DESCRIPTION")));
        // Only the condition is kept, whichever keywords precede it. "CHECK (VALUE > 0)" loses
        // five characters and gives "(VALUE > 0)"; a leading CONSTRAINT is cut before CHECK is
        // looked for.
        QString check = trimText(stringOf(*fQ, QStringLiteral("RDB$VALIDATION_SOURCE")));
        if (check.left(10).toUpper() == QLatin1String("CONSTRAINT"))
            check = trimText(check.mid(10));
        if (check.left(5).toUpper() == QLatin1String("CHECK"))
            check = check.mid(5);
        f->CheckDef = trimText(check);
        fileNamed(r, std::move(dmn), name, dboDomain);
    });
}

void TIBDBExtract::ExtractTables(Run& r) {
    const bool ods10 = r.objs->IBServerOptions().ODS_GE10();
    // Two queries, because the columns are read while the list of tables is still open.
    auto tableQuery = newQuery(fConnection.data());
    auto columnQuery = newQuery(fConnection.data());
    int count = 0;
    // Counting costs a query of its own and is done only when somebody listens to the progress.
    // Its conditions must match those of the list below, or the bar would not end at its full
    // length.
    if (OnProgressUpdateEx) {
        tableQuery->setSQL({QStringLiteral(" select Count(*)"), QStringLiteral(" from rdb$relations "),
                            QStringLiteral(" where (rdb$system_flag <> 1 or Rdb$System_Flag is null) "),
                            QStringLiteral(" and Rdb$View_BLR is null ")});
        if (r.ignoreIBE)
            tableQuery->addSQL(QStringLiteral(" and rdb$relation_name not like 'IBE$%' "));
        count = countObjects(*tableQuery, QStringLiteral("Tables"));
    }
    DoLogLine(QStringLiteral("Extracting tables..."));
    // Tables and views share rdb$relations. A relation without View_BLR is a table, and this
    // condition appears in the count, in the list and in the query for the columns.
    QStringList tables{QStringLiteral(" select rdb$Relation_Name, Rdb$Description, rdb$External_File,")};
    if (fFeatures.fRdbRelationType)
        tables << QStringLiteral(" rdb$Relation_Type, ");
    tables << QStringLiteral(" rdb$System_Flag, rdb$View_BLR") << QStringLiteral(" from rdb$relations ")
           << QStringLiteral(" where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ")
           << QStringLiteral(" and Rdb$View_BLR is null ");
    if (r.ignoreIBE)
        tables << QStringLiteral(" and rdb$relation_name not like 'IBE$%' ");
    tables << QStringLiteral(" order by rdb$relation_name ");

    // The columns of every table in one query, by table, in column order.
    QStringList columns{QStringLiteral("Select R.Rdb$Relation_Name, R.Rdb$Field_Name, R.rdb$field_position,"),
                        QStringLiteral("R.Rdb$default_Value,R.Rdb$default_source,"),
                        QStringLiteral(" R.Rdb$null_flag, R.Rdb$collation_ID,"),
                        QStringLiteral("F.Rdb$Character_Set_ID F_Character_Set_ID,"),
                        QStringLiteral("R.Rdb$DESCRIPTION,"),
                        QStringLiteral("F.Rdb$field_name F_Fld_Name,"),
                        QStringLiteral("F.Rdb$field_type,"),
                        QStringLiteral("F.Rdb$field_length F_Fld_length,"),
                        QStringLiteral("F.Rdb$character_length F_chr_length,"),
                        QStringLiteral("F.Rdb$field_sub_type F_Fld_sub_type,"),
                        QStringLiteral("F.Rdb$Segment_Length F_Segment_Length,"),
                        QStringLiteral("F.Rdb$VALIDATION_Source F_VALIDATION_SOURCE,"),
                        QStringLiteral("F.Rdb$default_Value F_DEFAULT_VALUE,"),
                        QStringLiteral("F.Rdb$default_Source F_DEFAULT_SOURCE,"),
                        QStringLiteral("F.Rdb$COMPUTED_Source,")};
    // Added under the same flag that is tested where the row is read; the two places have to
    // change together.
    if (fFeatures.fRdbFldPrecision)
        columns << QStringLiteral("F.RDB$FIELD_PRECISION,");
    // The F_ prefix separates values of the field source from values of the column itself. Both
    // tables have columns of the same names, and DetailRows would keep just the first of two equal
    // names.
    columns << QStringLiteral("F.Rdb$Field_Scale F_Field_Scale,") << QStringLiteral("F.Rdb$Dimensions,");
    if (fFeatures.fRdbRelFldGeneratorName)
        columns << QStringLiteral("R.Rdb$GENERATOR_NAME,");
    if (fFeatures.fRdbRelFldIdentityType)
        columns << QStringLiteral("R.Rdb$IDENTITY_TYPE,");
    // A column declared with a character set and no collation keeps both in its field source.
    columns << QStringLiteral("F.Rdb$Collation_ID F_COLLATION_ID,")
            << QStringLiteral("(Select C1.Rdb$Collation_Name from Rdb$Collations C1")
            << QStringLiteral("where C1.Rdb$Collation_ID=coalesce(R.Rdb$Collation_ID, F.Rdb$Collation_ID)")
            << QStringLiteral("and C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Collation_Name,")
            << QStringLiteral("(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2")
            << QStringLiteral("where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name")
            << QStringLiteral("from rdb$Relation_Fields R")
            << QStringLiteral("join rdb$relations T on T.rdb$relation_name = R.rdb$relation_name")
            << QStringLiteral("join RDB$FIELDS F on F.rdb$field_name=R.Rdb$field_source")
            << QStringLiteral("where (T.rdb$system_flag <> 1 or T.Rdb$System_Flag is null)")
            << QStringLiteral("and T.Rdb$View_BLR is null")
            << QStringLiteral("order by R.rdb$relation_name, R.rdb$field_position, R.rdb$field_name");

    DetailRows columnRows;
    tableQuery->setSQL(tables);
    tableQuery->Open();
    int read = 0;
    eachRow(r, *tableQuery, [&]() {
        // Loads the columns of all tables at the first table; later calls return at once.
        columnRows.readOnce(*columnQuery, columns, QStringLiteral("RDB$RELATION_NAME"));
        auto tbl = std::make_unique<TTblData>(r.objs);
        const QString name = trimmedOf(*tableQuery, QStringLiteral("RDB$RELATION_NAME"));
        tbl->setObjName(name);
        const QString description = stringOf(*tableQuery, QStringLiteral("RDB$DESCRIPTION"));
        if (!description.isEmpty())
            tbl->setDescription(description);
        tbl->ExternalFile = stringOf(*tableQuery, QStringLiteral("RDB$EXTERNAL_FILE"));
        // The relation type comes as a text or as a number, depending on the server. "GLOBAL
        // TEMPORARY DELETE" and 5 give a temporary table emptied at commit, "GLOBAL TEMPORARY
        // PRESERVE" and 4 one that keeps its rows; the bare "GLOBAL TEMPORARY" sets no commit
        // rule.
        if (fFeatures.fRdbRelationType) {
            const QString type = trimmedOf(*tableQuery, QStringLiteral("RDB$RELATION_TYPE"));
            if (type == QLatin1String("GLOBAL TEMPORARY")) {
                tbl->GlobalTemporary = true;
            } else if (type == QLatin1String("GLOBAL TEMPORARY DELETE") || type == QLatin1String("5")) {
                tbl->GlobalTemporary = true;
                tbl->TblOnCommit = tocDelete;
            } else if (type == QLatin1String("GLOBAL TEMPORARY PRESERVE") || type == QLatin1String("4")) {
                tbl->GlobalTemporary = true;
                tbl->TblOnCommit = tocPreserve;
            }
        }

        // A running number, since the stored positions may have gaps: columns stored at 0, 2 and 5
        // get Position 0, 1 and 2, while DBPosition keeps the stored value.
        int position = 0;
        for (int row : columnRows.rows(name)) {
            const DetailRow c(columnRows, row);
            auto fld = std::make_unique<TFldData>(r.objs, tbl.get());
            const QString fldName = c.trimmed(QStringLiteral("RDB$FIELD_NAME"));
            fld->setObjName(fldName);
            const QString source = c.trimmed(QStringLiteral("F_FLD_NAME"));
            // The name of the field source, kept for columns with a type of their own as well. The
            // recorded dependencies name a computed column by it.
            fld->SysName = source;
            fld->OwnName = name;
            fld->DBPosition = c.asInteger(QStringLiteral("RDB$FIELD_POSITION"));
            fld->Position = position++;
            const int type = c.asInteger(QStringLiteral("RDB$FIELD_TYPE"));
            const int subType = c.asInteger(QStringLiteral("F_FLD_SUB_TYPE"));
            fld->FldType = type;
            fld->FieldType = fld->FldTypeFromIbType(type, subType);
            fld->setDescription(c.asString(QStringLiteral("RDB$DESCRIPTION")));
            // A column without a default of its own first takes the one of its field source. For a
            // domain this is an inherited default, which is removed again below when it equals the
            // domain's.
            if (c.isNull(QStringLiteral("RDB$DEFAULT_VALUE")))
                fld->setDefValue(CleanDefaultSource(c.asString(QStringLiteral("F_DEFAULT_SOURCE"))));
            else
                fld->setDefValue(CleanDefaultSource(c.asString(QStringLiteral("RDB$DEFAULT_SOURCE"))));
            fld->Nullable = c.asInteger(QStringLiteral("RDB$NULL_FLAG")) == 0;
            SetNumericPrecisionScale(
                type, subType, fFeatures.fRdbFldPrecision, fld.get(),
                c.value(QStringLiteral("F_FIELD_SCALE")),
                fFeatures.fRdbFldPrecision ? c.value(QStringLiteral("RDB$FIELD_PRECISION")) : QVariant(),
                ods10);
            fld->CheckDef = c.trimmed(QStringLiteral("F_VALIDATION_SOURCE"));
            fld->setBody(c.trimmed(QStringLiteral("RDB$COMPUTED_SOURCE")));
            fld->BlobSubType = subType;
            fld->BlobSegSize = c.asInteger(QStringLiteral("F_SEGMENT_LENGTH"));
            fld->FieldLength = c.asInteger(QStringLiteral("F_FLD_LENGTH"));
            const int chrLength = c.asInteger(QStringLiteral("F_CHR_LENGTH"));
            // A text column without a recorded character length, read as 0, falls back to its byte
            // length. For other types the value stays as read.
            if (isTextType(fld->FieldType))
                fld->CharLength = chrLength != 0 ? chrLength : fld->FieldLength;
            else
                fld->CharLength = chrLength;
            // Cuts the five letters of CHECK: "CHECK (A > 0)" becomes "(A > 0)". A shorter text
            // cannot hold a condition and is left.
            if (fld->CheckDef.size() > 5)
                fld->CheckDef = trimText(fld->CheckDef.mid(5));
            // A field source that does not begin with RDB$ is a domain named by a user, so the
            // column is declared by that domain and not by a type.
            if (!source.startsWith(QLatin1String("RDB$"))) {
                fld->DomainName = source;
                // Works because the domains are filed before the tables. An unknown domain is
                // reported as an error. With a domain default of 0, a column without its own
                // default has received "0" above and loses it here, so the script does not repeat
                // the domain's default.
                const TDmnData* dmn = r.objs->Dmn.find(source);
                if (!dmn)
                    DoErrorMessage(QStringLiteral("Domain: ") + source + QStringLiteral(" not found for: ") +
                                   name + QLatin1Char('(') + fldName + QStringLiteral(")."));
                else if (!fld->DefValue().isEmpty() && fld->DefValue() == dmn->fData->DefValue())
                    fld->setDefValue(QString());
                // Comes after the type, numeric and length steps, which need the real type. The
                // check is dropped because it belongs to the domain and is compared there.
                fld->FieldType = iftDomain;
                fld->CheckDef.clear();
            }
            // The server records a column's own collation only when one was named; a column of its
            // own type declared with a character set alone keeps both in its field source, and would
            // otherwise read as a column of the database's character set.
            const bool ownCollation = !c.isNull(QStringLiteral("RDB$COLLATION_ID"));
            const bool ownType = fld->FieldType != iftDomain;
            // Tested for NULL and not for 0, as 0 is a valid character set number. A domain column
            // without a collation of its own is left out, since it has its character set from the
            // domain.
            if (!c.isNull(QStringLiteral("F_CHARACTER_SET_ID")) && (ownCollation || ownType))
                fld->GetCharsetCollation(c.asInteger(QStringLiteral("F_CHARACTER_SET_ID")),
                                         c.trimmed(QStringLiteral("RDB$CHARACTER_SET_NAME")),
                                         ownCollation ? c.asInteger(QStringLiteral("RDB$COLLATION_ID"))
                                                      : c.asInteger(QStringLiteral("F_COLLATION_ID")),
                                         c.trimmed(QStringLiteral("RDB$COLLATION_NAME")));
            if (!c.isNull(QStringLiteral("RDB$DIMENSIONS"))) {
                fld->ArrayBounds.clear();
                // Many databases have no array columns, so the bounds are read only when the first
                // one is met and are then kept in the Run for all tables.
                if (!r.dimensions.isRead()) {
                    auto q = newQuery(fConnection.data());
                    q->setSQL({QStringLiteral("Select dm.*"), QStringLiteral("from rdb$field_dimensions dm"),
                               QStringLiteral("order by dm.rdb$field_name, dm.rdb$dimension")});
                    r.dimensions.read(*q, QStringLiteral("RDB$FIELD_NAME"));
                }
                // The bounds belong to the field source and are looked up by its name. The query
                // sorts by dimension, so an array [1:3, 0:9] gets its two pairs in that order.
                for (int d : r.dimensions.rows(source)) {
                    const DetailRow dim(r.dimensions, d);
                    fld->ArrayBounds.push_back({dim.asInteger(QStringLiteral("RDB$LOWER_BOUND")),
                                                dim.asInteger(QStringLiteral("RDB$UPPER_BOUND"))});
                }
            }
            // Both flags are tested first: they guard the two look-ups behind them, which would
            // raise plat::Error for columns that were not selected.
            if (fFeatures.fRdbRelFldGeneratorName && fFeatures.fRdbRelFldIdentityType &&
                c.asInteger(QStringLiteral("RDB$IDENTITY_TYPE")) == 1 &&
                !c.isNull(QStringLiteral("RDB$GENERATOR_NAME")))
                fld->Identity = true;
            tbl->Flds.add(fldName, std::move(fld));
        }

        objectCounted(read, count, name);
        logObject(name);
        // Only columns of a table that was really filed are noted, as a refused table is destroyed
        // and its field pointers with it. LinkRecordedDependencies later finds the computed column
        // by this source name.
        if (AcceptObjByKind(this, tbl.get()))
            if (TTblData* filed = r.objs->AddObj(std::move(tbl)))
                for (TFldData* fld : filed->Flds)
                    if (fld->Computed())
                        r.computedSources.insert(fld->SysName, fld);
    });
    columnQuery->clearSQL();
}

// ---------------------------------------------------------------------------------------------
// Views, generators, procedures, packages, triggers, indices, exceptions

void TIBDBExtract::ExtractViews(Run& r) {
    // Three queries: the views, their columns, and the table columns behind those. The first stays
    // open while the other two are read.
    auto viewQuery = newQuery(fConnection.data());
    auto columnQuery = newQuery(fConnection.data());
    auto sourceQuery = newQuery(fConnection.data());
    DoLogLine(QStringLiteral("Extracting views..."));
    viewQuery->setSQL({QStringLiteral("select R.Rdb$Relation_Name, R.Rdb$View_Source, R.Rdb$Description "),
                       QStringLiteral("from Rdb$Relations R "),
                       QStringLiteral("where (R.Rdb$System_Flag <> 1 or R.Rdb$System_Flag is Null) "),
                       QStringLiteral("and not R.Rdb$View_BLR is null and R.Rdb$Flags = 1 ")});
    if (r.ignoreIBE)
        viewQuery->addSQL(QStringLiteral(" and R.Rdb$relation_name not like 'IBE$%' "));
    viewQuery->addSQL(QStringLiteral("Order by R.Rdb$Relation_Name "));

    // The columns of every view, by view, in column order.
    columnQuery->setSQL(
        {QStringLiteral("Select R.Rdb$Relation_Name, R.Rdb$Field_Name, R.Rdb$Field_Position, "
                        "R.Rdb$Field_Source, R.Rdb$Description"),
         QStringLiteral("from Rdb$Relation_Fields R"),
         QStringLiteral("join Rdb$Relations V on V.Rdb$Relation_Name = R.Rdb$Relation_Name"),
         QStringLiteral("where not V.Rdb$View_BLR is null"),
         QStringLiteral("and (V.Rdb$System_Flag <> 1 or V.Rdb$System_Flag is Null)"),
         QStringLiteral("order by R.Rdb$Relation_Name, R.Rdb$Field_Position, R.Rdb$Field_Name")});
    // The table columns behind the view columns whose field source the server generated, by field
    // source.
    sourceQuery->setSQL(
        {QStringLiteral("Select S.Rdb$Field_Source, S.Rdb$Relation_Name, S.Rdb$Field_Name"),
         QStringLiteral("from Rdb$Relation_Fields S"),
         QStringLiteral("where S.Rdb$Field_Source in (select V.Rdb$Field_Source from Rdb$Relation_Fields V"),
         QStringLiteral("join Rdb$Relations VR on VR.Rdb$Relation_Name = V.Rdb$Relation_Name"),
         QStringLiteral("where not VR.Rdb$View_BLR is null and V.Rdb$Field_Source containing 'RDB$')")});
    DetailRows columnRows;
    DetailRows sourceRows;

    viewQuery->Open();
    eachRow(r, *viewQuery, [&]() {
        // Both detail sets are loaded at the first view, so a database without views runs neither
        // query.
        if (!columnRows.isRead()) {
            columnRows.read(*columnQuery, QStringLiteral("RDB$RELATION_NAME"));
            sourceRows.read(*sourceQuery, QStringLiteral("RDB$FIELD_SOURCE"));
        }
        auto viw = std::make_unique<TViwData>(r.objs);
        const QString name = trimmedOf(*viewQuery, QStringLiteral("RDB$RELATION_NAME"));
        viw->setObjName(name);
        viw->setDescription(stringOf(*viewQuery, QStringLiteral("RDB$DESCRIPTION")));
        QString body = adjustLineBreaks(trimText(stringOf(*viewQuery, QStringLiteral("RDB$VIEW_SOURCE"))));
        // A stored source may end at WITH CHECK without the last word of the clause; the full
        // clause is restored, as the statement could not be run again without it.
        if (body.right(10).toUpper() == QLatin1String("WITH CHECK"))
            body = body.left(body.size() - 10) + QStringLiteral("WITH CHECK OPTION");
        viw->setBody(body);
        logObject(name);

        for (int row : columnRows.rows(name)) {
            const DetailRow c(columnRows, row);
            auto fld = std::make_unique<TFldData>(r.objs, viw.get());
            const QString fldName = c.trimmed(QStringLiteral("RDB$FIELD_NAME"));
            fld->setObjName(fldName);
            fld->OwnName = name;
            fld->setDescription(c.asString(QStringLiteral("RDB$DESCRIPTION")));
            viw->Flds.add(fldName, std::move(fld));
            const QString source = c.trimmed(QStringLiteral("RDB$FIELD_SOURCE"));
            // A generated source is shared by the view column and the table column it shows, which
            // leads from the view to the table. Rows that name a view are passed over, because
            // only Tbl is searched, and the first table found ends the search.
            if (source.contains(QLatin1String("RDB$"))) {
                for (int s : sourceRows.rows(source)) {
                    const DetailRow b(sourceRows, s);
                    if (TTblData* tbl = r.objs->Tbl.find(b.trimmed(QStringLiteral("RDB$RELATION_NAME")))) {
                        r.objs->LinkDepend(viw.get(), tbl, b.trimmed(QStringLiteral("RDB$FIELD_NAME")));
                        break;
                    }
                }
            } else if (TDmnData* dmn = r.objs->Dmn.find(source)) {
                // A named domain says nothing about the table behind the column, so just the
                // domain is linked here. The links to tables come later from the server's recorded
                // dependencies.
                r.objs->LinkDepend(viw.get(), dmn);
            }
        }
        // Does not go through fileNamed, as the name has been logged already, ahead of the
        // columns.
        if (AcceptObjName(name, dboView))
            r.objs->AddObj(std::move(viw));
    });
}

void TIBDBExtract::ExtractGenerators(Run& r) {
    DoLogLine(QStringLiteral("Extracting generators..."));
    int count = 0;
    // The filter on IBE$ names is added to the count and to the list alike, so that both speak of
    // the same generators.
    if (OnProgressUpdateEx) {
        fQ->setSQL({QStringLiteral("select Count(*)"), QStringLiteral("from rdb$generators"),
                    QStringLiteral("where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null) ")});
        if (r.ignoreIBE)
            fQ->addSQL(QStringLiteral(" and rdb$generator_name not like 'IBE$%' "));
        count = countObjects(*fQ, QStringLiteral("Generators"));
    }
    fQ->setSQL({QStringLiteral("select * from rdb$generators "),
                QStringLiteral("where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null) ")});
    if (r.ignoreIBE)
        fQ->addSQL(QStringLiteral(" and rdb$generator_name not like 'IBE$%' "));
    fQ->addSQL(QStringLiteral("order by rdb$generator_name "));
    fQ->Open();
    int read = 0;
    eachRow(r, *fQ, [&]() {
        auto gnr = std::make_unique<TGnrData>(r.objs);
        const QString name = trimmedOf(*fQ, QStringLiteral("RDB$GENERATOR_NAME"));
        gnr->setObjName(name);
        if (fFeatures.fRdbGnrDescription)
            gnr->setDescription(stringOf(*fQ, QStringLiteral("RDB$DESCRIPTION")));
        if (fFeatures.fRdbGeneratorIncrement) {
            // An increment of 1 is the usual one and is left out, so such a generator compares
            // equal to one from a server that records no increment; 10 is kept as "10".
            const int increment = integerOf(*fQ, QStringLiteral("RDB$GENERATOR_INCREMENT"));
            if (increment != 1)
                gnr->IncrementBy = QString::number(increment);
        }
        objectCounted(read, count, name);
        fileNamed(r, std::move(gnr), name, dboGenerator);
    });
}

void TIBDBExtract::ExtractProcedures(Run& r) {
    DoLogLine(QStringLiteral("Extracting procedures..."));
    const bool ods10 = r.objs->IBServerOptions().ODS_GE10();
    const TIBServerFeatures& f = fFeatures;
    auto procedureQuery = newQuery(fConnection.data());
    auto parameterQuery = newQuery(fConnection.data());
    procedureQuery->setSQL({QStringLiteral(" Select rdb$Procedure_Name, rdb$System_Flag, rdb$Description, "),
                            QStringLiteral(" rdb$Procedure_Source, rdb$Procedure_BLR "),
                            QStringLiteral(" from rdb$procedures "),
                            QStringLiteral(" where (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null) ")});
    // Procedures inside a package are part of the package's source, which ExtractPackages reads;
    // here they would appear a second time as independent ones.
    if (f.fRdbProcPackageName)
        procedureQuery->addSQL(QStringLiteral("AND RDB$PACKAGE_NAME IS NULL"));
    if (r.ignoreIBE)
        procedureQuery->addSQL(QStringLiteral(" and rdb$procedure_name not like 'IBE$%' "));
    procedureQuery->addSQL(QStringLiteral(" order by rdb$procedure_name "));

    // The parameters of every procedure outside packages, by procedure, inputs first.
    QStringList params{QStringLiteral("select P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_NAME,"),
                       QStringLiteral("P.RDB$PARAMETER_TYPE,"),
                       QStringLiteral("P.RDB$PARAMETER_NUMBER,"),
                       QStringLiteral("P.RDB$DESCRIPTION,"),
                       QStringLiteral("P.RDB$FIELD_SOURCE,"),
                       QStringLiteral("F.RDB$FIELD_TYPE F_FLD_TYPE,"),
                       QStringLiteral("F.RDB$FIELD_LENGTH F_FLD_LENGTH,"),
                       QStringLiteral("F.RDB$CHARACTER_LENGTH F_CHR_LENGTH,"),
                       QStringLiteral("F.RDB$FIELD_SUB_TYPE F_FLD_SUB_TYPE,"),
                       QStringLiteral("F.RDB$SEGMENT_LENGTH F_SEGMENT_LENGTH,"),
                       QStringLiteral("F.RDB$DEFAULT_SOURCE FLD_DEFAULT_SOURCE,")};
    // Each optional column is tied to one flag, and the code that reads the parameters repeats the
    // same tests before it asks for the column.
    if (f.fRdbFldPrecision)
        params << QStringLiteral("F.RDB$FIELD_PRECISION F_FLD_PRECISION,");
    if (f.fRdbProcParamParameterMechanism)
        params << QStringLiteral("P.Rdb$Parameter_Mechanism,");
    if (f.fRdbProcParamDefaultSource)
        params << QStringLiteral("P.Rdb$DEFAULT_SOURCE as PROC_DEFAULT_SOURCE,");
    if (f.fRdbProcParamCollationID)
        params << QStringLiteral("P.Rdb$COLLATION_ID as PROC_COLLATION_ID,");
    if (f.fRdbProcParamNullFlag)
        params << QStringLiteral("P.Rdb$NULL_FLAG as PROC_NULL_FLAG,");
    params << QStringLiteral("F.RDB$FIELD_SCALE F_FLD_SCALE,") << QStringLiteral("F.RDB$Character_Set_ID,")
           << QStringLiteral("F.RDB$Collation_ID, F.RDB$DEFAULT_SOURCE,")
           << QStringLiteral("(Select C1.Rdb$Collation_Name from Rdb$Collations C1")
           << QStringLiteral("where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID")
           << QStringLiteral("and C1.Rdb$Collation_ID=F.Rdb$Collation_ID) Rdb$Collation_Name,");
    // A collation number has a meaning only within its character set, so the name is looked up by
    // both: the character set of the field source and the collation of the parameter.
    if (f.fRdbProcParamCollationID)
        params << QStringLiteral("(Select C1.Rdb$Collation_Name from Rdb$Collations C1")
               << QStringLiteral("where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID")
               << QStringLiteral("and C1.Rdb$Collation_ID=P.Rdb$Collation_ID) as Proc_Collation_Name,");
    if (f.fRdbParamTableColumn)
        params << QStringLiteral("P.RDB$RELATION_NAME, P.RDB$FIELD_NAME,");
    params << QStringLiteral("(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2")
           << QStringLiteral("where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name")
           << QStringLiteral("from rdb$procedure_parameters P, rdb$fields F")
           << QStringLiteral("where F.rdb$field_name = P.rdb$field_source");
    // A packaged procedure may share its name with one outside the package.
    if (f.fRdbProcPackageName)
        params << QStringLiteral("and P.RDB$PACKAGE_NAME IS NULL");
    // Parameter type 0 is an input and 1 an output, so inputs come first and each group follows
    // its declared numbering.
    params << QStringLiteral("Order by P.rdb$procedure_name, P.rdb$parameter_type, P.rdb$parameter_number");
    DetailRows parameterRows;

    procedureQuery->Open();
    eachRow(r, *procedureQuery, [&]() {
        parameterRows.readOnce(*parameterQuery, params, QStringLiteral("RDB$PROCEDURE_NAME"));
        auto prc = std::make_unique<TPrcData>(r.objs);
        const QString name = trimmedOf(*procedureQuery, QStringLiteral("RDB$PROCEDURE_NAME"));
        prc->setObjName(name);
        prc->setDescription(stringOf(*procedureQuery, QStringLiteral("RDB$DESCRIPTION")));
        prc->setBody(stringOf(*procedureQuery, QStringLiteral("RDB$PROCEDURE_SOURCE")));
        prc->SourceBody = prc->Body();

        for (int row : parameterRows.rows(name)) {
            const DetailRow p(parameterRows, row);
            auto prm = std::make_unique<TFldData>(r.objs, prc.get());
            prm->setObjType(dboParam);
            prm->OwnName = name;
            const QString prmName = p.trimmed(QStringLiteral("RDB$PARAMETER_NAME"));
            prm->setObjName(prmName);
            prm->setDescription(p.asString(QStringLiteral("RDB$DESCRIPTION")));
            const int type = p.asInteger(QStringLiteral("F_FLD_TYPE"));
            const int subType = p.asInteger(QStringLiteral("F_FLD_SUB_TYPE"));
            prm->FldType = type;
            prm->FieldType = prm->FldTypeFromIbType(type, subType);
            prm->FieldLength = p.asInteger(QStringLiteral("F_FLD_LENGTH"));
            prm->CharLength = p.asInteger(QStringLiteral("F_CHR_LENGTH"));
            prm->BlobSubType = subType;
            prm->BlobSegSize = p.asInteger(QStringLiteral("F_SEGMENT_LENGTH"));
            const QString source = p.trimmed(QStringLiteral("RDB$FIELD_SOURCE"));
            // A domain's default belongs to the domain: the parameter has only the one it declares
            // (a procedure whose parameters repeated it would be refused by the server).
            const bool domainTyped = !source.startsWith(QLatin1String("RDB$"));
            // This value is final only on servers that do not record parameter defaults; on the
            // others it is dropped and decided again below.
            if (!domainTyped)
                prm->setDefValue(CleanDefaultSource(p.asString(QStringLiteral("RDB$DEFAULT_SOURCE"))));
            // Before the domain is applied, since this step may turn FieldType into numeric or
            // decimal. The assignment after it makes iftDomain the final type of a domain
            // parameter.
            SetNumericPrecisionScale(
                type, subType, f.fRdbFldPrecision, prm.get(), p.value(QStringLiteral("F_FLD_SCALE")),
                f.fRdbFldPrecision ? p.value(QStringLiteral("F_FLD_PRECISION")) : QVariant(), ods10);
            if (domainTyped) {
                prm->FieldType = iftDomain;
                prm->DomainName = source;
            }
            // Where the server records parameter defaults, the parameter's own comes first, then
            // the one of a generated field source. A domain parameter without its own default ends
            // up with none.
            if (f.fRdbProcParamDefaultSource) {
                prm->setDefValue(QString());
                if (!p.isNull(QStringLiteral("PROC_DEFAULT_SOURCE")))
                    prm->setDefValue(CleanDefaultSource(p.asString(QStringLiteral("PROC_DEFAULT_SOURCE"))));
                else if (!domainTyped && !p.isNull(QStringLiteral("FLD_DEFAULT_SOURCE")))
                    prm->setDefValue(CleanDefaultSource(p.asString(QStringLiteral("FLD_DEFAULT_SOURCE"))));
            }
            // A collation recorded with the parameter takes precedence over the one of its field
            // source; the character set comes from the field source in both cases.
            if (f.fRdbProcParamCollationID && !p.isNull(QStringLiteral("PROC_COLLATION_ID")))
                prm->GetCharsetCollation(p.asInteger(QStringLiteral("RDB$CHARACTER_SET_ID")),
                                         p.trimmed(QStringLiteral("RDB$CHARACTER_SET_NAME")),
                                         p.asInteger(QStringLiteral("PROC_COLLATION_ID")),
                                         p.trimmed(QStringLiteral("PROC_COLLATION_NAME")));
            else
                prm->GetCharsetCollation(p.asInteger(QStringLiteral("RDB$CHARACTER_SET_ID")),
                                         p.trimmed(QStringLiteral("RDB$CHARACTER_SET_NAME")),
                                         p.asInteger(QStringLiteral("RDB$COLLATION_ID")),
                                         p.trimmed(QStringLiteral("RDB$COLLATION_NAME")));
            // A mechanism other than 0 marks a parameter declared with TYPE OF. With a table and a
            // column recorded it refers to that column; otherwise the domain name set above is
            // what it refers to.
            if (f.fRdbProcParamParameterMechanism &&
                p.asInteger(QStringLiteral("RDB$PARAMETER_MECHANISM")) != 0) {
                prm->TypeOf = true;
                prm->FieldType = iftDomain;
                if (f.fRdbParamTableColumn) {
                    const QString tbl = p.trimmed(QStringLiteral("RDB$RELATION_NAME"));
                    const QString col = p.trimmed(QStringLiteral("RDB$FIELD_NAME"));
                    if (!tbl.isEmpty() && !col.isEmpty()) {
                        prm->TypeOfTbl = tbl;
                        prm->TypeOfFld = col;
                    }
                }
            }
            // The flag can only forbid nulls here; when it is 0 or NULL, Nullable stays as the new
            // field has it.
            if (f.fRdbProcParamNullFlag && p.asInteger(QStringLiteral("PROC_NULL_FLAG")) != 0)
                prm->Nullable = false;
            // Parameters carry their character set into the schema, not their collation.
            prm->Collation.clear();
            prm->CollationID = 0;
            const int kind = p.asInteger(QStringLiteral("RDB$PARAMETER_TYPE"));
            // A parameter of another kind is not added to either list and is destroyed with its
            // pointer at the end of the loop pass.
            if (kind == 0)
                prc->Params.add(prmName, std::move(prm));
            else if (kind == 1)
                prc->Returns.add(prmName, std::move(prm));
        }
        fileNamed(r, std::move(prc), name, dboProcedure);
    });
    parameterQuery->clearSQL();
}

void TIBDBExtract::ExtractPackages(Run& r) {
    // Servers without packages have no RDB$PACKAGES table, so the query could not even be prepared
    // there.
    if (!fFeatures.fRdbPackages)
        return;
    fQ->setSQL(
        {QStringLiteral("SELECT P.RDB$PACKAGE_NAME, P.RDB$SYSTEM_FLAG, P.RDB$DESCRIPTION, "),
         QStringLiteral("P.RDB$PACKAGE_HEADER_SOURCE, P.RDB$PACKAGE_BODY_SOURCE, P.RDB$VALID_BODY_FLAG"),
         QStringLiteral("FROM RDB$PACKAGES P"),
         QStringLiteral("WHERE (P.RDB$SYSTEM_FLAG=0 OR P.RDB$SYSTEM_FLAG IS NULL)"),
         QStringLiteral("ORDER BY P.RDB$PACKAGE_NAME")});
    fQ->Open();
    eachRow(r, *fQ, [&]() {
        auto pkg = std::make_unique<TPkgData>(r.objs);
        const QString name = trimmedOf(*fQ, QStringLiteral("RDB$PACKAGE_NAME"));
        pkg->setObjName(name);
        // The header is stored apart from the body, with uniform line breaks and without outer
        // blanks, so that such differences do not show up in a comparison.
        pkg->HeaderBody =
            trimText(adjustLineBreaks(stringOf(*fQ, QStringLiteral("RDB$PACKAGE_HEADER_SOURCE"))));
        pkg->setBody(stringOf(*fQ, QStringLiteral("RDB$PACKAGE_BODY_SOURCE")));
        fileNamed(r, std::move(pkg), name, dboPackage);
    });
}

void TIBDBExtract::ExtractTriggers(Run& r) {
    DoLogLine(QStringLiteral("Extracting triggers..."));
    // Shared by the count and the list. Triggers that enforce check constraints are left out,
    // because ExtractChecks reads them as constraints; so are the source-less CHECK_ triggers the
    // server keeps for views.
    QStringList conditions{QStringLiteral(" where (R.rdb$system_flag <> 1 or R.rdb$system_flag is Null) "),
                           QStringLiteral(" and NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS CHK WHERE "),
                           QStringLiteral(" T.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME) "),
                           QStringLiteral(" and not (R.rdb$view_blr is not null"),
                           QStringLiteral(" and T.rdb$trigger_name like 'CHECK_%' "),
                           QStringLiteral(" and T.rdb$trigger_source is null)")};
    if (r.ignoreIBE)
        conditions << QStringLiteral(" and T.rdb$trigger_name not like 'IBE$%' ");
    int count = 0;
    if (OnProgressUpdateEx) {
        fQ->setSQL(QStringList{
                       QStringLiteral(" select Count(*)"), QStringLiteral(" from rdb$triggers T "),
                       QStringLiteral(" join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name")} +
                   conditions);
        count = countObjects(*fQ, QStringLiteral("Triggers"));
    }
    // The left join matters: a trigger on the database has no relation, so its R columns are NULL
    // and pass the test for a NULL system flag. An inner join would lose it.
    fQ->setSQL(
        QStringList{
            QStringLiteral(" select T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_SOURCE, "
                           "T.RDB$DESCRIPTION,"),
            QStringLiteral(" T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_BLR, T.RDB$TRIGGER_SEQUENCE, "
                           "T.RDB$TRIGGER_INACTIVE,"),
            QStringLiteral(" T.RDB$SYSTEM_FLAG "), QStringLiteral(" from rdb$triggers T "),
            QStringLiteral(" left join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name")} +
        conditions + QStringList{QStringLiteral(" order by T.rdb$trigger_name ")});
    fQ->Open();
    int read = 0;
    eachRow(r, *fQ, [&]() {
        auto trg = std::make_unique<TTrgData>(r.objs);
        const QString name = trimmedOf(*fQ, QStringLiteral("RDB$TRIGGER_NAME"));
        trg->setObjName(name);
        trg->setOwnName(trimmedOf(*fQ, QStringLiteral("RDB$RELATION_NAME")));
        trg->Position = integerOf(*fQ, QStringLiteral("RDB$TRIGGER_SEQUENCE"));
        trg->setBody(stringOf(*fQ, QStringLiteral("RDB$TRIGGER_SOURCE")));
        trg->SourceBody = trg->Body();
        // Inactive is the recorded state, so 0 and NULL both mean an active trigger.
        trg->Active = integerOf(*fQ, QStringLiteral("RDB$TRIGGER_INACTIVE")) == 0;
        trg->setDescription(stringOf(*fQ, QStringLiteral("RDB$DESCRIPTION")));
        // The type is 64 bits wide since Firebird 3.0 (the events of a DDL trigger).
        trg->Typ = fQ->FieldByName(QStringLiteral("RDB$TRIGGER_TYPE")).asInt64();
        // Types from 8192 on do not belong to a table. The owner set from the relation name above
        // is replaced, so this has to follow it. Type 8194, for example, becomes DATABASE with
        // TRANSACTION START.
        if (trg->Typ > 8191) {
            trg->setOwnName(QStringLiteral("DATABASE"));
            switch (trg->Typ) {
            case 8192:
                trg->EventType = QStringLiteral("CONNECT");
                break;
            case 8193:
                trg->EventType = QStringLiteral("DISCONNECT");
                break;
            case 8194:
                trg->EventType = QStringLiteral("TRANSACTION START");
                break;
            case 8195:
                trg->EventType = QStringLiteral("TRANSACTION COMMIT");
                break;
            case 8196:
                trg->EventType = QStringLiteral("TRANSACTION ROLLBACK");
                break;
            default:
                break;
            }
        }
        // For the six single-event types an odd number means before and an even one after, and
        // each pair is one event. Type 4 is even and not above 4, which gives AFTER UPDATE. Other
        // types leave both members as they are.
        if (trg->Typ >= 1 && trg->Typ <= 6) {
            trg->BefAft = trg->Typ % 2 == 1 ? baBefore : baAfter;
            const TInsUpdDelType event = trg->Typ <= 2 ? iudInsert : trg->Typ <= 4 ? iudUpdate : iudDelete;
            trg->InsUpdDel = {event};
        }
        objectCounted(read, count, name);
        fileNamed(r, std::move(trg), name, dboTrigger);
    });
}

namespace {

// The segments of every index, by index name, in segment order.
void readSegments(TDBCCustomConnection* aConnection, QHash<QString, QStringList>& aSegments, bool& aRead) {
    // Indices, unique, primary and foreign keys all need the segments, and whichever stage comes
    // first loads them for the rest. Stages can be switched off, so each one calls this and none
    // relies on another.
    if (aRead)
        return;
    auto q = newQuery(aConnection);
    q->setSQL({QStringLiteral("select S.RDB$INDEX_NAME, S.RDB$FIELD_NAME from rdb$index_segments S"),
               QStringLiteral("order by S.rdb$index_name, S.rdb$field_position")});
    q->Open();
    while (!q->Eof()) {
        // Appending in query order gives each index its columns by position, which is the order
        // that the definition of a key has to repeat.
        aSegments[trimText(q->Fields(0).asString())] << trimText(q->Fields(1).asString());
        q->Next();
    }
    q->Close();
    aRead = true;
}

} // namespace

void TIBDBExtract::ExtractIndices(Run& r) {
    DoLogLine(QStringLiteral("Extracting indices..."));
    auto indexQuery = newQuery(fConnection.data());
    // An index that belongs to a constraint is not listed, as it comes into being with its
    // constraint; setUsingIndex records it there where it matters.
    indexQuery->setSQL({QStringLiteral("Select I.* from RDB$Indices I "), QStringLiteral("where Not Exists "),
                        QStringLiteral("(select RC.Rdb$Constraint_Name from Rdb$Relation_Constraints RC "),
                        QStringLiteral("where RC.Rdb$Index_Name=I.Rdb$Index_Name) "),
                        QStringLiteral("and I.rdb$index_name not like 'RDB$%' ")});
    if (r.ignoreIBE)
        indexQuery->addSQL(QStringLiteral(" and I.rdb$index_name not like 'IBE$%' "));
    indexQuery->addSQL(QStringLiteral("Order By I.rdb$index_name "));
    indexQuery->Open();
    eachRow(r, *indexQuery, [&]() {
        auto idx = std::make_unique<TIdxData>(r.objs);
        const QString name = trimmedOf(*indexQuery, QStringLiteral("RDB$INDEX_NAME"));
        idx->setObjName(name);
        idx->Unique = integerOf(*indexQuery, QStringLiteral("RDB$UNIQUE_FLAG")) != 0;
        idx->TblName = trimmedOf(*indexQuery, QStringLiteral("RDB$RELATION_NAME"));
        idx->setDescription(stringOf(*indexQuery, QStringLiteral("RDB$DESCRIPTION")));
        idx->Active = integerOf(*indexQuery, QStringLiteral("RDB$INDEX_INACTIVE")) == 0;
        // Type 1 marks a descending index; 0 and NULL mean ascending.
        idx->Desc = integerOf(*indexQuery, QStringLiteral("RDB$INDEX_TYPE")) == 1;
        idx->setBody(trimText(stringOf(*indexQuery, QStringLiteral("RDB$EXPRESSION_SOURCE"))));
        idx->SegmentCount = integerOf(*indexQuery, QStringLiteral("RDB$SEGMENT_COUNT"));
        // An index on an expression has its text in Body and may have no segments, in which case
        // the column list stays empty.
        if (idx->SegmentCount > 0) {
            readSegments(fConnection.data(), r.segmentNames, r.segmentsRead);
            for (const QString& column : r.segmentsOf(name)) {
                // A field that carries just the column's name, not the field of the table. The
                // link to the real column is made at the end, in LinkRecordedDependencies.
                auto fld = std::make_unique<TFldData>(r.objs);
                fld->setObjName(column);
                idx->Flds.add(column, std::move(fld));
            }
        }
        logObject(name);
        if (acceptWithTable(*idx))
            r.objs->AddObj(std::move(idx));
    });
}

void TIBDBExtract::ExtractExceptions(Run& r) {
    const QString charset = r.objs->IBServerOptions().DBCharSet();
    // The test below relies on the order of the enumeration. InterBase 7.x lies before Firebird
    // 2.1 and is covered by it, but st_InterBase_2020 was given the last value, 13, and has to be
    // named separately.
    const TIBSQLServerVersionType version = r.objs->IBServerOptions().SQLServerVersion;
    // Servers before Firebird 2.1 transliterate exception messages wrongly: they are read byte for
    // byte through an attachment without character set.
    const bool reconnect = (version < st_Firebird_21 || version == st_InterBase_2020) && !charset.isEmpty() &&
                           charset != QLatin1String("NONE");
    // Has to happen before the query is opened, since the new attachment cannot continue rows that
    // were opened through the old one.
    if (reconnect)
        fConnection->ReConnect(QStringLiteral("NONE"));
    DoLogLine(QStringLiteral("Extracting exceptions..."));
    fQ->setSQL({QStringLiteral("select * from rdb$exceptions"),
                QStringLiteral("where (rdb$system_flag = 0 or rdb$system_flag is null)"),
                QStringLiteral("order by rdb$exception_name")});
    fQ->Open();
    eachRow(r, *fQ, [&]() {
        auto exc = std::make_unique<TExcData>(r.objs);
        const QString name = trimmedOf(*fQ, QStringLiteral("RDB$EXCEPTION_NAME"));
        exc->setObjName(name);
        exc->Msg = stringOf(*fQ, QStringLiteral("RDB$MESSAGE"));
        exc->setDescription(stringOf(*fQ, QStringLiteral("RDB$DESCRIPTION")));
        fileNamed(r, std::move(exc), name, dboException);
    });
    // Goes back to the character set saved at the start, so that the constraints, roles and grants
    // that follow are read with the database's character set again.
    if (reconnect)
        fConnection->ReConnect(charset);
}

// ---------------------------------------------------------------------------------------------
// Constraints, roles, grants

namespace {

// A constraint named by the server keeps that name as its system name only.
void setConstraintName(TCtrData* aCtr, const QString& aName) {
    // INTEG_12 is such a name. The number can differ between two databases with the same schema,
    // so the object name stays empty and the constraint is not told apart by it; PK_ORDERS would
    // be kept as the name.
    if (aName.startsWith(QLatin1String("INTEG_"))) {
        aCtr->SysName = aName;
        aCtr->setObjName(QString());
    } else {
        aCtr->setObjName(aName);
    }
}

// A key names the index that enforces it where the index is not the one its own definition would
// make: named by the author apart from the key, or descending.
void setUsingIndex(TCtrData* aCtr, const QString& aIndex, int aIndexType) {
    // Compares with the object name, so setConstraintName must have run before. For a key PK_A, an
    // ascending index PK_A sets nothing, an index IX_A sets UsingIndex, and a descending PK_A sets
    // it with UsingDescIndex. Names with RDB$ come from the server and are ignored.
    if (!aIndex.startsWith(QLatin1String("RDB$")) && (aIndex != aCtr->ObjName() || aIndexType != 0)) {
        aCtr->UsingIndex = aIndex;
        aCtr->UsingDescIndex = aIndexType != 0;
    }
}

// The columns of a key, each a use of its table's column.
void addKeyColumns(TCustomObjs* aObjs, TCtrData* aCtr, NamedList<TFldData>& aColumns, TTblData* aTbl,
                   const QStringList& aSegments) {
    for (const QString& column : aSegments) {
        // The list holds the column under its name without a field object; order and name are all
        // a key needs, and the link carries the use of the table's column.
        aColumns.add(column, nullptr);
        aObjs->LinkDepend(aCtr, aTbl, column);
    }
}

} // namespace

void TIBDBExtract::ExtractUniques(Run& r) {
    DoLogLine(QStringLiteral("Extracting unique constraints..."));
    auto constraintQuery = newQuery(fConnection.data());
    // The left join to the indices supplies the sort direction; a constraint whose index row is
    // missing is still read, with type 0.
    constraintQuery->setSQL(
        {QStringLiteral("Select C.Rdb$Constraint_Name, C.Rdb$Relation_Name, C.Rdb$Index_Name, "),
         QStringLiteral("I.Rdb$Index_Type "), QStringLiteral("from Rdb$Relation_Constraints C "),
         QStringLiteral(
             "JOIN Rdb$Relations R ON R.RDB$RELATION_NAME=C.RDB$RELATION_NAME AND R.RDB$SYSTEM_FLAG <> 1 "),
         QStringLiteral("left Join rdb$indices I on I.Rdb$Index_Name = C.Rdb$Index_Name "),
         QStringLiteral("where C.Rdb$Constraint_Type = 'UNIQUE' ")});
    if (r.ignoreIBE)
        constraintQuery->addSQL(QStringLiteral(" and C.rdb$constraint_name not like 'IBE$%' "));
    constraintQuery->addSQL(QStringLiteral("order by C.Rdb$Constraint_Name"));
    constraintQuery->Open();
    eachRow(r, *constraintQuery, [&]() {
        auto ctr = std::make_unique<TCtrData>(r.objs);
        ctr->setctType(ctUnique);
        const QString name = trimmedOf(*constraintQuery, QStringLiteral("RDB$CONSTRAINT_NAME"));
        // The name has to be set before setUsingIndex, which compares the index name with it.
        setConstraintName(ctr.get(), name);
        ctr->setTblName(trimmedOf(*constraintQuery, QStringLiteral("RDB$RELATION_NAME")));
        const QString index = trimmedOf(*constraintQuery, QStringLiteral("RDB$INDEX_NAME"));
        setUsingIndex(ctr.get(), index, integerOf(*constraintQuery, QStringLiteral("RDB$INDEX_TYPE")));
        readSegments(fConnection.data(), r.segmentNames, r.segmentsRead);
        // Only the names are noted. Unlike primary and foreign keys, unique keys get their links
        // to the table and its columns later, in LinkRecordedDependencies.
        for (const QString& column : r.segmentsOf(index))
            ctr->Flds.add(column, nullptr);
        if (fShowFullLog)
            DoLogLine(ctr->Def());
        if (acceptWithTable(*ctr))
            r.objs->AddObj(std::move(ctr));
    });
}

void TIBDBExtract::ExtractPrimaryKeys(Run& r) {
    DoLogLine(QStringLiteral("Extracting primary keys..."));
    // Kept as a separate list because the same conditions go into the count and into the query
    // itself. Here both the constraint and its table are tested.
    const QStringList ibe = r.ignoreIBE
                                ? QStringList{QStringLiteral(" and C.rdb$constraint_name not like 'IBE$%' "),
                                              QStringLiteral(" and C.rdb$Relation_Name not like 'IBE$%' ")}
                                : QStringList();
    int count = 0;
    if (OnProgressUpdateEx) {
        fQ->setSQL(
            QStringList{QStringLiteral("Select Count(*)"), QStringLiteral("from Rdb$Relation_Constraints C"),
                        QStringLiteral("Left Join Rdb$Indices I on I.RDB$Index_Name = C.Rdb$Index_Name"),
                        QStringLiteral("where C.Rdb$Constraint_Type='PRIMARY KEY'")} +
            ibe);
        count = countObjects(*fQ, QStringLiteral("Primary keys"));
    }
    fQ->setSQL(QStringList{QStringLiteral("Select C.*, I.Rdb$Index_Type"),
                           QStringLiteral("from Rdb$Relation_Constraints C"),
                           QStringLiteral("Left Join Rdb$Indices I on I.RDB$Index_Name = C.Rdb$Index_Name"),
                           QStringLiteral("where C.Rdb$Constraint_Type='PRIMARY KEY'")} +
               ibe + QStringList{QStringLiteral("Order by C.rdb$relation_name")});
    fQ->Open();
    int read = 0;
    eachRow(r, *fQ, [&]() {
        auto ctr = std::make_unique<TCtrData>(r.objs);
        ctr->setctType(ctPKey);
        ctr->setTblName(trimmedOf(*fQ, QStringLiteral("RDB$RELATION_NAME")));
        // The tables have been filed by an earlier stage, so the primary key can be linked to its
        // table and columns at once.
        TTblData* tbl = r.objs->Tbl.find(ctr->TblName());
        r.objs->LinkDepend(ctr.get(), tbl);
        const QString index = trimmedOf(*fQ, QStringLiteral("RDB$INDEX_NAME"));
        readSegments(fConnection.data(), r.segmentNames, r.segmentsRead);
        addKeyColumns(r.objs, ctr.get(), ctr->Flds, tbl, r.segmentsOf(index));
        setConstraintName(ctr.get(), trimmedOf(*fQ, QStringLiteral("RDB$CONSTRAINT_NAME")));
        setUsingIndex(ctr.get(), index, integerOf(*fQ, QStringLiteral("RDB$INDEX_TYPE")));
        // Caption and Def describe the finished key, so both calls come after the columns, the
        // name and the index have been set.
        objectCounted(read, count, ctr->Caption());
        logObject(ctr->Def());
        if (acceptWithTable(*ctr))
            r.objs->AddObj(std::move(ctr));
    });
}

void TIBDBExtract::ExtractForeignKeys(Run& r) {
    DoLogLine(QStringLiteral("Extracting foreign keys..."));
    auto keyQuery = newQuery(fConnection.data());
    // Shared by the count and the list, so both see the same keys. I1 is the index of the foreign
    // key itself; its Rdb$foreign_key names I2, the index of the referenced key, which leads to
    // the referenced table and its columns.
    const QString from = QStringLiteral(
        "from Rdb$Relation_Constraints C, rdb$ref_constraints R, rdb$indices I1, rdb$indices I2 "
        "where C.Rdb$Constraint_Type='FOREIGN KEY' and I1.Rdb$index_name = C.Rdb$index_name "
        "and I2.Rdb$index_name=I1.Rdb$foreign_key and R.rdb$constraint_name=C.rdb$constraint_name ");
    const QString ibe =
        r.ignoreIBE ? QStringLiteral(" and C.rdb$constraint_name not like 'IBE$%' ") : QString();
    int count = 0;
    if (OnProgressUpdateEx) {
        keyQuery->setSQLText(QStringLiteral("Select Count(*) ") + from + ibe);
        count = countObjects(*keyQuery, QStringLiteral("Foreign keys"));
    }
    QString sql = QStringLiteral("Select C.rdb$constraint_name, C.rdb$constraint_type, C.rdb$relation_name "
                                 "FK_RELATION_NAME, C.rdb$index_name FK_INDEX_NAME, ");
    // The two rule columns are selected only where the server has them, and are read under the
    // same flags below.
    if (fFeatures.fRdbUpdateRule)
        sql += QStringLiteral("R.rdb$UPDATE_RULE, ");
    if (fFeatures.fRdbDeleteRule)
        sql += QStringLiteral("R.rdb$DELETE_RULE, ");
    sql += QStringLiteral("I2.rdb$relation_name PK_RELATION_NAME, I2.RDB$Index_Name PK_INDEX_NAME, "
                          "I1.RDB$Index_Type FK_INDEX_TYPE, I2.RDB$Index_Type PK_INDEX_TYPE ") +
           from + ibe + QStringLiteral("Order by C.rdb$relation_name, C.rdb$constraint_name ");
    keyQuery->setSQLText(sql);
    keyQuery->Open();
    // Loaded once ahead of the loop; if the stage for the indices has run, this returns without a
    // query.
    readSegments(fConnection.data(), r.segmentNames, r.segmentsRead);
    // Turns the recorded rule into an action. A text other than the three, such as RESTRICT, gives
    // back the default passed in, which is the value the new constraint already has.
    const auto rule = [](const QString& aText, TUDAction aDefault) {
        if (aText == QLatin1String("CASCADE"))
            return udaCascade;
        if (aText == QLatin1String("SET DEFAULT"))
            return udaDefault;
        if (aText == QLatin1String("SET NULL"))
            return udaNull;
        return aDefault;
    };
    int read = 0;
    eachRow(r, *keyQuery, [&]() {
        auto ctr = std::make_unique<TCtrData>(r.objs);
        ctr->setctType(ctFKey);
        ctr->setTblName(trimmedOf(*keyQuery, QStringLiteral("FK_RELATION_NAME")));
        TTblData* tbl = r.objs->Tbl.find(ctr->TblName());
        r.objs->LinkDepend(ctr.get(), tbl);
        ctr->setRefTblName(trimmedOf(*keyQuery, QStringLiteral("PK_RELATION_NAME")));
        // The referenced table may be the same as the owning one, when a table refers to itself;
        // both look-ups then give the same object.
        TTblData* refTbl = r.objs->Tbl.find(ctr->RefTblName());
        r.objs->LinkDepend(ctr.get(), refTbl);
        setConstraintName(ctr.get(), trimmedOf(*keyQuery, QStringLiteral("RDB$CONSTRAINT_NAME")));
        const QString index = trimmedOf(*keyQuery, QStringLiteral("FK_INDEX_NAME"));
        setUsingIndex(ctr.get(), index, integerOf(*keyQuery, QStringLiteral("FK_INDEX_TYPE")));
        addKeyColumns(r.objs, ctr.get(), ctr->Flds, tbl, r.segmentsOf(index));
        // The referenced columns come from the segments of the other key's index. Both lists
        // follow their index order, so they match by position: with segments A, B here and X, Y
        // there, A refers to X and B to Y.
        addKeyColumns(r.objs, ctr.get(), ctr->RefFlds, refTbl,
                      r.segmentsOf(trimmedOf(*keyQuery, QStringLiteral("PK_INDEX_NAME"))));
        if (fFeatures.fRdbUpdateRule)
            ctr->OnUpdate = rule(trimmedOf(*keyQuery, QStringLiteral("RDB$UPDATE_RULE")), ctr->OnUpdate);
        if (fFeatures.fRdbDeleteRule)
            ctr->OnDelete = rule(trimmedOf(*keyQuery, QStringLiteral("RDB$DELETE_RULE")), ctr->OnDelete);
        objectCounted(read, count, ctr->Caption());
        logObject(ctr->Def());
        if (acceptWithTable(*ctr))
            r.objs->AddObj(std::move(ctr));
    });
}

void TIBDBExtract::ExtractChecks(Run& r) {
    DoLogLine(QStringLiteral("Extracting check constraints..."));
    // The condition on trigger type 1, before insert, picks one trigger for each constraint;
    // without it a check that is enforced on update as well would be read twice.
    QStringList sql{QStringLiteral("select C.Rdb$Constraint_Name, C.Rdb$Trigger_Name, "),
                    QStringLiteral("T.Rdb$Trigger_Source, T.Rdb$Relation_Name "),
                    QStringLiteral("from Rdb$Check_Constraints C, "),
                    QStringLiteral("Rdb$Triggers T "),
                    QStringLiteral("where T.Rdb$Trigger_Name = C.Rdb$Trigger_Name "),
                    QStringLiteral("and T.Rdb$Trigger_Type = 1 "),
                    QStringLiteral("and T.Rdb$Trigger_Name like 'CHECK_%' ")};
    if (r.ignoreIBE)
        sql << QStringLiteral(" and C.rdb$constraint_name not like 'IBE$%' ")
            << QStringLiteral(" and T.rdb$Relation_name not like 'IBE$%' ");
    sql << QStringLiteral("Order by C.Rdb$Constraint_Name ");
    fQ->setSQL(sql);
    fQ->Open();
    eachRow(r, *fQ, [&]() {
        auto ctr = std::make_unique<TCtrData>(r.objs);
        ctr->setctType(ctCheck);
        ctr->setTblName(trimmedOf(*fQ, QStringLiteral("RDB$RELATION_NAME")));
        // The source reads "CHECK (...)": the condition alone is kept.
        ctr->setBody(trimText(trimmedOf(*fQ, QStringLiteral("RDB$TRIGGER_SOURCE")).mid(5)));
        setConstraintName(ctr.get(), trimmedOf(*fQ, QStringLiteral("RDB$CONSTRAINT_NAME")));
        // The name of the trigger is noted because the server records what a check uses under that
        // name and not under the constraint's.
        const QString trigger = trimmedOf(*fQ, QStringLiteral("RDB$TRIGGER_NAME"));
        if (fShowFullLog)
            DoLogLine(ctr->Def());
        // Leaves the callback for this row only; eachRow goes on with the next constraint.
        if (!acceptWithTable(*ctr))
            return;
        // AddObj answers the filed object or null, and only a filed check may be noted, since the
        // pointer is used again after all stages.
        if (TCtrData* filed = r.objs->AddObj(std::move(ctr)))
            r.checkTriggers.insert(trigger, filed);
    });
}

void TIBDBExtract::ExtractRoles(Run& r) {
    if (!fFeatures.fRdbRoles)
        return;
    DoLogLine(QStringLiteral("Extracting roles..."));
    fQ->setSQL({QStringLiteral("Select R.* from RDB$Roles R")});
    // On servers without the flag all roles are read, as there is nothing to tell system roles by.
    if (fFeatures.fRdbRolSysFlag)
        fQ->addSQL(QStringLiteral("where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null)"));
    fQ->addSQL(QStringLiteral("Order By R.Rdb$Role_Name"));
    fQ->Open();
    eachRow(r, *fQ, [&]() {
        auto rol = std::make_unique<TRolData>(r.objs);
        const QString name = trimmedOf(*fQ, QStringLiteral("RDB$ROLE_NAME"));
        rol->setObjName(name);
        rol->OwnName = trimmedOf(*fQ, QStringLiteral("RDB$OWNER_NAME"));
        if (fFeatures.fRdbRolDescription)
            rol->setDescription(stringOf(*fQ, QStringLiteral("RDB$DESCRIPTION")));
        if (fShowFullLog)
            DoLogLine(QStringLiteral("--- ") + name);
        r.objs->AddObj(std::move(rol));
    });
}

void TIBDBExtract::ExtractGrants(Run& r) {
    DoLogLine(QStringLiteral("Extracting grants..."));
    // Every query starts with these nine columns. Their positions count, because ReadGrants sorts
    // by number, and the constant SRT fills the ninth place.
    const QString select =
        QStringLiteral(" SELECT PRV.RDB$USER, PRV.RDB$GRANTOR, PRV.RDB$PRIVILEGE, PRV.RDB$GRANT_OPTION, "
                       "PRV.RDB$RELATION_NAME, "
                       "PRV.RDB$FIELD_NAME, PRV.RDB$USER_TYPE, PRV.RDB$OBJECT_TYPE, Cast(0 as integer) SRT ");
    // Roles granted to users: object type 13 is a role and user type 8 a user, as
    // DbObjectFromIBType reads them.
    ReadGrants(r,
               select + QStringLiteral("FROM RDB$USER_PRIVILEGES PRV WHERE   PRV.RDB$OBJECT_TYPE = 13   AND "
                                       "PRV.RDB$USER_TYPE = 8   AND PRV.RDB$PRIVILEGE = 'M'   AND "
                                       "PRV.RDB$RELATION_NAME <> 'RDB$ADMIN' "));
    // Privileges on tables and views. Those held by the owner are left out here and in the queries
    // for routines and packages, as an owner has them without a grant.
    ReadGrants(r, select + QStringLiteral(
                               "FROM RDB$USER_PRIVILEGES PRV JOIN RDB$RELATIONS REL ON "
                               "PRV.RDB$RELATION_NAME = REL.RDB$RELATION_NAME WHERE  PRV.RDB$PRIVILEGE <> "
                               "'M'   AND REL.RDB$OWNER_NAME <> PRV.RDB$USER  AND REL.RDB$SECURITY_CLASS "
                               "STARTING WITH 'SQL$'   AND (REL.RDB$SYSTEM_FLAG IS NULL OR "
                               "REL.RDB$SYSTEM_FLAG = 0) "));
    ReadGrants(r, select + QStringLiteral("FROM RDB$USER_PRIVILEGES PRV JOIN RDB$PROCEDURES PRC ON "
                                          "PRC.RDB$PROCEDURE_NAME = PRV.RDB$RELATION_NAME WHERE  "
                                          "PRV.RDB$OBJECT_TYPE = 5  AND PRV.RDB$PRIVILEGE IN ('X', 'G')  AND "
                                          "PRC.RDB$OWNER_NAME <> PRV.RDB$USER "));
    // Needs the owner column, which the query compares with the grantee; without it the grants on
    // functions are not read.
    if (fFeatures.fRdbFuncOwnerName)
        ReadGrants(
            r, select + QStringLiteral("FROM RDB$USER_PRIVILEGES PRV  JOIN RDB$FUNCTIONS FNC ON "
                                       "FNC.RDB$FUNCTION_NAME = PRV.RDB$RELATION_NAME WHERE  "
                                       "PRV.RDB$OBJECT_TYPE = 15   AND PRV.RDB$PRIVILEGE IN ('X', 'G')   AND "
                                       "FNC.RDB$OWNER_NAME <> PRV.RDB$USER "));
    if (fFeatures.fRdbPackages)
        ReadGrants(
            r, select + QStringLiteral("FROM RDB$USER_PRIVILEGES PRV JOIN RDB$PACKAGES PKG ON "
                                       "PKG.RDB$PACKAGE_NAME=PRV.RDB$RELATION_NAME WHERE  "
                                       "PRV.RDB$OBJECT_TYPE = 18   AND PRV.RDB$PRIVILEGE IN ('X', 'G')  AND "
                                       "PKG.RDB$OWNER_NAME <> PRV.RDB$USER "));
    // From here on the join goes through the grantee instead of the granted object: triggers, then
    // views, roles and plain users that hold privileges themselves.
    ReadGrants(
        r, select + QStringLiteral("FROM RDB$USER_PRIVILEGES PRV JOIN RDB$TRIGGERS TRG ON "
                                   "TRG.RDB$TRIGGER_NAME = PRV.RDB$USER JOIN RDB$RELATIONS REL ON "
                                   "REL.RDB$RELATION_NAME = TRG.RDB$RELATION_NAME WHERE  PRV.RDB$USER_TYPE = "
                                   "2   AND PRV.RDB$PRIVILEGE IN ('X', 'G')   AND REL.RDB$OWNER_NAME <> "
                                   "PRV.RDB$USER "));
    ReadGrants(r, select +
                      QStringLiteral("FROM RDB$USER_PRIVILEGES PRV JOIN RDB$RELATIONS REL ON "
                                     "REL.RDB$RELATION_NAME = PRV.RDB$USER WHERE  PRV.RDB$USER_TYPE = 1  AND "
                                     "PRV.RDB$PRIVILEGE IN ('G')   AND REL.RDB$OWNER_NAME <> PRV.RDB$USER "));
    ReadGrants(r, select +
                      QStringLiteral("FROM RDB$USER_PRIVILEGES PRV JOIN RDB$ROLES ROL ON ROL.RDB$ROLE_NAME "
                                     "= PRV.RDB$USER WHERE  PRV.RDB$USER_TYPE = 13  AND PRV.RDB$PRIVILEGE IN "
                                     "('G')   AND ROL.RDB$OWNER_NAME <> PRV.RDB$USER "));
    ReadGrants(r, select + QStringLiteral(
                               "FROM RDB$USER_PRIVILEGES PRV WHERE  PRV.RDB$USER_TYPE = 8   AND "
                               "PRV.RDB$PRIVILEGE IN ('G') AND PRV.RDB$USER NOT IN ('SYSDBA','PUBLIC')  "));
    fQ->Close();
    fQ->clearSQL();
    // The grants arrive in the order of the separate queries, so they are sorted once after the
    // last one.
    r.objs->SortGrants();
}

void TIBDBExtract::ReadGrants(Run& r, const QString& aSQL) {
    // The grant being put together. It takes in neighbouring rows until one no longer fits and is
    // filed then, so one grant can stand for several rows.
    std::unique_ptr<TGntData> current;
    // Files the pending grant unless it has no user, and empties the pointer in either case, so
    // that a second call does nothing.
    const auto flush = [&]() {
        if (current && !current->User.isEmpty())
            r.objs->AddGrant(current);
        current.reset();
    };
    QString sql = aSQL;
    // Can simply be appended because each statement passed in ends inside its WHERE clause; a new
    // one must do the same and must call the privilege table PRV.
    if (r.ignoreIBE)
        sql += QStringLiteral(" and PRV.RDB$RELATION_NAME not like 'IBE$%' ");
    // Sorts by position: SRT, user, column, then grant option. Rows without a column and rows with
    // one therefore do not alternate within a user.
    sql += QStringLiteral(" ORDER BY  9, 1, 6, 4");
    fQ->setSQLText(sql);
    fQ->Open();
    eachRow(r, *fQ, [&]() {
        const QString user = trimmedOf(*fQ, QStringLiteral("RDB$USER"));
        const QString object = trimmedOf(*fQ, QStringLiteral("RDB$RELATION_NAME"));
        const QString privilegeText = stringOf(*fQ, QStringLiteral("RDB$PRIVILEGE"));
        // Only the first character counts. An empty text is passed on as a null character, which
        // yields the empty set.
        const TGrantPrivilegeSet privilege =
            PrivilegeFromChar(privilegeText.isEmpty() ? QChar() : privilegeText.at(0));
        const int userType = integerOf(*fQ, QStringLiteral("RDB$USER_TYPE"));
        const int objectType = integerOf(*fQ, QStringLiteral("RDB$OBJECT_TYPE"));
        const QString column = trimmedOf(*fQ, QStringLiteral("RDB$FIELD_NAME"));
        const int option = integerOf(*fQ, QStringLiteral("RDB$GRANT_OPTION"));
        const bool same =
            current && current->User == user && current->GntObjName == object && current->Option == option;
        if (same && column.isEmpty() && current->Flds.isEmpty()) {
            current->Privilege |= privilege;
        } else if (same && !column.isEmpty() && current->Privilege == privilege) {
            // Merges columns under one privilege: an update right on column A followed by one on
            // column B becomes a single grant on A and B. A column that is listed twice, for
            // example by two grantors, is kept once.
            if (!current->Flds.contains(column))
                current->Flds << column;
        } else {
            flush();
            current = std::make_unique<TGntData>(r.objs);
            current->User = user;
            current->GntObjName = object;
            current->GntUserType = DbObjectFromIBType(userType);
            current->GntObjType = DbObjectFromIBType(objectType);
            current->Option = option;
            // The kind of grant follows the grantee: 8 is a user, 13 a role, and everything else,
            // such as a trigger or a procedure, an object.
            current->CmpGrantType = userType == 8 ? coUserGrant : userType == 13 ? coRoleGrant : coObjGrant;
            if (!column.isEmpty())
                current->Flds << column;
            current->Privilege = privilege;
        }
    });
    // The last grant has no following row that would file it; this also covers a loop ended by a
    // stop.
    flush();
}

// ---------------------------------------------------------------------------------------------
// Bodies and dependencies

void TIBDBExtract::ParseBodies(Run& r) {
    DoLogLine(QStringLiteral("Parsing bodies..."));
    std::unique_ptr<ExtractBodyParser> parser;
    // Without a factory there is no parser, and the schema then has only the links the stages made
    // and the ones the server records. With one, a fresh parser is made for each extraction.
    if (const ExtractBodyParserFactory& factory = bodyParserFactory())
        parser = factory(*this);
    if (parser) {
        for (TDmnData* o : r.objs->Dmn)
            parser->ParseObjBody(o);
        for (TPrcData* o : r.objs->Prc)
            parser->ParseObjBody(o);
        for (TTrgData* o : r.objs->Trg)
            parser->ParseObjBody(o);
        for (TViwData* o : r.objs->Viw)
            parser->ParseObjBody(o);
        for (TIdxData* o : r.objs->Idx)
            parser->ParseObjBody(o);
        // The body of a column is its computed expression, so ordinary columns are passed over by
        // the test for an empty body.
        for (TTblData* t : r.objs->Tbl)
            for (TFldData* f : t->Flds)
                if (!f->Body().isEmpty())
                    parser->ParseObjBody(f);
        // Only checks have a condition to parse; for the keys, columns and tables say everything.
        for (TCtrData* c : r.objs->Ctr)
            if (c->ctType() == ctCheck && !c->Body().isEmpty())
                parser->ParseObjBody(c);
    }
    DoLogLine(QStringLiteral("Linking dependencies..."));
    // Called after all bodies are parsed and not object by object, so that a body can be linked to
    // an object that was parsed after it.
    if (parser)
        parser->Link_Depend();
    LinkRecordedDependencies(r);
    // Replaces the -1 and must stand before CopyFrom: the parser's messages are shown to the user,
    // but a body it could not read does not make the extraction fail.
    r.stageErrors = fMsgMngr.ErrCount();
    if (parser)
        fMsgMngr.CopyFrom(&parser->MsgManager());
}

void TIBDBExtract::LinkRecordedDependencies(Run& r) {
    TCustomObjs* objs = r.objs;
    // Indices and unique keys on their tables and columns, as their segments record them.
    for (TIdxData* idx : objs->Idx)
        if (TTblData* tbl = objs->Tbl.find(idx->TblName)) {
            // The link to the table is made even when no column matches. Each column is linked
            // only if the table has it, which the look-up by name decides.
            objs->LinkDepend(idx, tbl);
            for (int i = 0; i < idx->Flds.count(); ++i)
                if (tbl->Flds.find(idx->Flds.key(i)))
                    objs->LinkDepend(idx, tbl, idx->Flds.key(i));
        }
    for (TCtrData* ctr : objs->Ctr)
        if (ctr->ctType() == ctUnique)
            if (TTblData* tbl = objs->Tbl.find(ctr->TblName())) {
                // Restricted to unique keys, because primary and foreign keys were linked when
                // they were read.
                objs->LinkDepend(ctr, tbl);
                for (int i = 0; i < ctr->Flds.count(); ++i)
                    objs->LinkDepend(ctr, tbl, ctr->Flds.key(i));
            }

    // What the server itself records: what each view, routine, trigger, computed column, check,
    // expression index and package uses, down to the columns.
    fQ->setSQL({QStringLiteral("select D.RDB$DEPENDENT_NAME, D.RDB$DEPENDED_ON_NAME, D.RDB$FIELD_NAME,"),
                QStringLiteral("D.RDB$DEPENDENT_TYPE, D.RDB$DEPENDED_ON_TYPE"),
                QStringLiteral("from RDB$DEPENDENCIES D"),
                QStringLiteral("where D.RDB$DEPENDED_ON_NAME not starting with 'RDB$'"),
                QStringLiteral("order by D.RDB$DEPENDENT_NAME, D.RDB$DEPENDED_ON_NAME, D.RDB$FIELD_NAME")});
    fQ->Open();
    while (!fQ->Eof()) {
        const QString dependent = trimText(fQ->Fields(0).asString());
        const QString dependedOn = trimText(fQ->Fields(1).asString());
        const QString field = trimText(fQ->Fields(2).asString());
        const int dependentType = fQ->Fields(3).asInteger();
        const int dependedOnType = fQ->Fields(4).asInteger();
        // Stays null when the user was not extracted, was refused by the filter or has a type not
        // listed here; the row is then passed over at the end.
        TDbObj* user = nullptr;
        switch (dependentType) {
        case rtRelation:
        case rtView:
            // Of the relations only views depend on something by themselves, so both relation
            // types are looked up among the views.
            user = objs->Viw.find(dependent);
            break;
        case rtTrigger:
            user = objs->Trg.find(dependent);
            // A trigger that is not in the list may be one that enforces a check. The link then
            // starts from the constraint, the object the schema really holds.
            if (!user)
                user = r.checkTriggers.value(dependent);
            break;
        case rtComputedField:
            // The dependent name is here the generated field source, and the table filled by
            // ExtractTables leads from it to the column.
            user = r.computedSources.value(dependent);
            break;
        case rtValidation:
            // The condition of a domain is recorded under the name of the domain.
            user = objs->Dmn.find(dependent);
            break;
        case rtProcedure:
        case rtFunction:
            // Functions with source are filed in the same list as the procedures, so one look-up
            // serves both types.
            user = objs->Prc.find(dependent);
            break;
        case rtExpressionIndex:
            user = objs->Idx.find(dependent);
            break;
        case rtPackage:
        case rtPackageBody:
            // Header and body are recorded separately but belong to one package object.
            user = objs->Pkg.find(dependent);
            break;
        default:
            break;
        }
        TDbObj* used = nullptr;
        QString usedField = field;
        switch (dependedOnType) {
        case rtRelation:
        case rtView:
            // The recorded type is not relied on to tell a table from a view: tables are searched
            // first, then views.
            used = objs->Tbl.find(dependedOn);
            if (!used)
                used = objs->Viw.find(dependedOn);
            break;
        case rtTrigger:
            used = objs->Trg.find(dependedOn);
            break;
        case rtProcedure:
            used = objs->Prc.find(dependedOn);
            break;
        case rtFunction:
            // A function is either an external one or one with source, and these live in two
            // lists.
            used = objs->Udf.find(dependedOn);
            if (!used)
                used = objs->Prc.find(dependedOn);
            // Cleared here and in the cases below for kinds that have no columns, so the link goes
            // to the object as a whole.
            usedField.clear();
            break;
        case rtException:
            used = objs->Exc.find(dependedOn);
            break;
        case rtGenerator:
            used = objs->Gnr.find(dependedOn);
            break;
        case rtField:
            used = objs->Dmn.find(dependedOn);
            usedField.clear();
            break;
        case rtCollation:
            used = objs->Clt.find(dependedOn);
            usedField.clear();
            break;
        case rtPackage:
            used = objs->Pkg.find(dependedOn);
            usedField.clear();
            break;
        default:
            break;
        }
        // A column named by the server that the schema's table lacks links the table itself.
        if (!usedField.isEmpty()) {
            // Both casts give null for a null or another kind of object, so a procedure, for
            // example, keeps the recorded name, which may be one of its parameters.
            const auto* tbl = dynamic_cast<TTblData*>(used);
            const auto* viw = dynamic_cast<TViwData*>(used);
            if ((tbl && !tbl->Flds.find(usedField)) || (viw && !viw->Flds.find(usedField)))
                usedField.clear();
        }
        // A missing end means that the object is not part of this schema. An object that uses
        // itself, such as a recursive procedure, gets no link, as it cannot come before itself in
        // an order of creation.
        if (user && used && user != used)
            objs->LinkDepend(user, used, usedField);
        fQ->Next();
    }
    fQ->Close();
    fQ->clearSQL();
}

} // namespace dravik

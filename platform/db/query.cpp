// A buffered, scrollable and editable dataset over a select (IBX's TIBQuery with an update object).
#include "platform/db/query.h"

#include "platform/db/conversions.h"
#include "platform/db/database.h"
#include "platform/db/internal.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/error.h"

#include <QHash>
#include <QLocale>
#include <cmath>
#include <vector>

namespace plat::db {

using detail::formatDouble;
using detail::fromDelphiDays;
using detail::toDelphiDays;

namespace {

using Record = QVector<QVariant>;

// Keeps a select's rows in memory, fetches them as they are needed and edits one record at a time.
// openInternal() runs the select, fetch() appends to rows, and current is an index into them or
// -1. edit() copies the current row into buffer and old while insert() starts an empty one;
// setFieldValue() changes buffer, and post() binds both to the update object's SQL inside
// writeChange() before the result goes into rows. A master's signals lead to followMaster(), which
// posts a changed edit and reopens with new parameter values. closeInternal() is the common way
// out for close, transaction end, disconnect and destruction.
bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

bool isIntegerType(FieldType t) {
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::BigInt;
}

bool isFloatType(FieldType t) {
    return t == FieldType::Double || t == FieldType::Float || t == FieldType::Numeric;
}

bool isDateType(FieldType t) {
    return t == FieldType::Timestamp || t == FieldType::Date || t == FieldType::Time;
}

// Tries the ISO form, then a blank between date and time, then a date alone, which becomes
// midnight. Text that fits none of them throws instead of turning into null; callers that take
// blank text as null have to test for it first.
QDateTime parseDateTime(const QString& text) {
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid())
        throw DbError(QStringLiteral("'%1' is not a valid date and time").arg(t));
    return dt;
}

// Null reads as 0 and fractions are cut toward zero: 2.7 gives 2 and -2.7 gives -2. A date-time
// gives its day number without the time of day.
qint64 toInt64(const QVariant& v) {
    if (isNullValue(v))
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Converting a double outside the qint64 range is undefined in C++. The bound lies just
        // under 2^63 (about 9.22e18), and NaN and the infinities are refused along with larger
        // values.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            throw DbError(QStringLiteral("Value %1 is out of the integer range").arg(formatDouble(d)));
        return qint64(std::trunc(d));
    }
    case QMetaType::QDateTime:
        return qint64(std::trunc(toDelphiDays(v.toDateTime())));
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return detail::textToInt64(v.toString());
    default:
        return v.toLongLong();
    }
}

// Null reads as 0.0. Date-times go through Delphi days as in toInt64(), but here the time of day
// stays as the fraction.
double toDouble(const QVariant& v) {
    if (isNullValue(v))
        return 0.0;
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return toDelphiDays(v.toDateTime());
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return detail::textToDouble(v.toString());
    default:
        return v.toDouble();
    }
}

// What a post says when its row is gone or held by another user; the engine's text follows.
const QString kRecordNotSaved =
    QStringLiteral("The record was not saved: another user changed or deleted it in the meantime. "
                   "Your entries are still shown; cancel them to see the record as it is now.");

// True for an UPDATE statement, whose rows a post can count (a procedure call counts none).
bool isUpdateStatement(const QString& sql) {
    // Looks at the first word, whatever its case. For text that starts otherwise, post() accepts a
    // count of zero rows.
    return sql.trimmed().startsWith(QLatin1String("update"), Qt::CaseInsensitive);
}

// A pointer to a transaction that is cleared when the transaction goes.
struct TransactionRef final : detail::TransactionUser {
    Transaction* target = nullptr;
    // Leaves the old transaction's user list and joins the new one's before the pointer moves, so
    // the list and the pointer agree.
    void set(Transaction* next) {
        detail::changeTransaction(this, target, next);
        target = next;
    }
    void transactionDestroyed() override { target = nullptr; }
    // Unregisters, so that the transaction does not later call into a destroyed object; after
    // transactionDestroyed() target is null and this does nothing.
    ~TransactionRef() { set(nullptr); }
};

} // namespace

// Registered as a user of the transaction for as long as one is set. As a client it is registered
// with one side while open: with the transaction when it reads through a cursor there, with the
// database when its rows came from a snapshot.
struct Query::Impl final : detail::TransactionClient, detail::TransactionUser, detail::DatabaseClient {
    explicit Impl(Query& owner) : q(owner) {}

    Query& q;
    Statement select;
    Transaction* transaction = nullptr;
    TransactionRef updateTransaction;
    Database* snapshotDatabase = nullptr; // set while open with rows read in a snapshot
    UpdateSql* update = nullptr;
    Query* master = nullptr;
    QList<QMetaObject::Connection> masterLinks;
    // The values the select was last bound with from the master; masterMoved() compares against
    // them to save a needless reopen.
    QVariantList masterValues;

    std::vector<Record> rows;
    std::vector<FieldInfo> fields;
    QHash<QString, int> fieldIndex;
    Charset charset = Charset::Win1252;
    bool active = false;
    // The statement already stands on a row that has not been copied into rows yet, as it does
    // right after it is opened.
    bool pendingRow = false;
    // True while closed as well, so a fetch then has nothing to do.
    bool fetchedAll = true;
    // -1 when there is no row. cancel() and remove() pass through -2 so that setCurrent() sees a
    // change.
    int current = -1;
    bool eof = true;
    bool bof = true;
    DataSetState state = DataSetState::Inactive;
    bool editing() const { return state == DataSetState::Edit || state == DataSetState::Insert; }
    // The record being edited; rows keeps the earlier state until the post succeeds.
    Record buffer;
    // The record as it was before the edit, from which ":OLD_" parameters are bound.
    Record old;
    bool modified = false;
    qint64 affected = 0;
    // While set, close() leaves out the auto-stop, which must not act on a transaction that is
    // already ending.
    bool closingForTransaction = false;
    bool followPending = false; // a reopen for the master failed; the next master row retries
    // The cursor went with its connection before the last row: the next fetch reads the list again.
    bool cursorLost = false;

    std::function<void(Query&)> beforePost, afterPost, onNewRecord, beforeDelete;
    // Kept between posts, so a prepared statement is used again for as long as its SQL stays the
    // same.
    std::unique_ptr<Statement> modifyStmt, insertStmt, deleteStmt, refreshStmt;

    void transactionEnding() override {
        closingForTransaction = true;
        // closeInternal() and not close(): the end of the transaction cannot be refused by a
        // waiting call, and auto-stop has no business here.
        closeInternal();
        closingForTransaction = false;
    }
    bool isOpenDataSet() const override { return active; }
    // The transaction's end has already closed the dataset.
    void transactionDestroyed() override { transaction = nullptr; }
    // Rows read in a snapshot hold nothing of the engine, but they go with the connection.
    void databaseDisconnecting() override {
        closingForTransaction = true;
        closeInternal();
        closingForTransaction = false;
    }
    // The connection went away and the next use attaches again: the rows stay to be seen (rows
    // read in a snapshot are whole; a pending edit can be posted again), and a list whose cursor
    // went with the connection reads itself again when it is to fetch more (see readAgain()).
    void connectionLost() override {
        if (!active || snapshotDatabase)
            return;
        // The row read ahead went with the cursor's buffer: it comes again with the list.
        pendingRow = false;
        // A list already read to its end misses no cursor; it simply stays. Only a partly fetched
        // one has to be read again.
        cursorLost = !fetchedAll;
        select.close();
        // Off the client list, the dataset is passed over by the transactionEnding() that follows,
        // which would otherwise clear the rows meant to stay.
        if (transaction)
            detail::removeClient(*transaction, this);
    }

    // The dataset's own update transaction comes first, then the write transaction set on its
    // transaction, then that transaction itself.
    Transaction& writer() const {
        if (updateTransaction.target)
            return *updateTransaction.target;
        Transaction& t = requireTransaction();
        return t.writeTransaction() ? *t.writeTransaction() : t;
    }

    // Runs \p change in the update transaction: one that was idle is started for it and
    // committed after it (rolled back when it fails); one that was active is joined.
    template <class Change> void writeChange(Transaction& w, Change change) {
        // Asked before the change runs, because executing a statement starts an idle transaction
        // and the answer would then be lost.
        const bool own = !w.inTransaction();
        try {
            change();
            // Inside the try, so a refused commit is rolled back and translated just like a
            // refused statement.
            if (own)
                w.commit();
        } catch (const DbError& e) {
            if (own && w.inTransaction())
                rollbackQuietly(w);
            // Puts a readable sentence before the engine's text and keeps its codes. An error that
            // post() has already raised in this form passes through unchanged, so the sentence
            // does not appear twice.
            if (isConcurrentChange(e) && !dynamic_cast<const ConcurrentChangeError*>(&e))
                throw ConcurrentChangeError(kRecordNotSaved + QStringLiteral("\r\n") + e.message(),
                                            e.message(), e.sqlCode(), e.gdsCode());
            throw;
        } catch (...) {
            if (own && w.inTransaction())
                rollbackQuietly(w);
            throw;
        }
    }

    static void rollbackQuietly(Transaction& w) noexcept {
        try {
            w.rollback();
        } catch (const std::exception&) {
            // The change failed already; that failure is the one to report.
        }
    }

    // The master's row changed: follow it. Runs inside the master's signal, so nothing may
    // escape: failures go out through error().
    void followMaster() noexcept {
        try {
            masterMoved();
        } catch (const Abort&) {
            // A before-post hook refused silently; it has said why.
        } catch (const Error& e) {
            emit q.error(e.message());
        } catch (const std::exception& e) {
            emit q.error(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            emit q.error(QStringLiteral("Unknown error"));
        }
    }

    void useTransaction(Transaction* next) {
        detail::changeTransaction(this, transaction, next);
        transaction = next;
    }

    Transaction& requireTransaction() const {
        if (!transaction)
            throw Error(QStringLiteral("Dataset has no transaction"));
        return *transaction;
    }

    // Refuses a change of the rows made while a call of their connection waits (see
    // Database::setWaitHandler()): that call may be this dataset's own fetch.
    void refuseWhileWaiting() const {
        detail::refuseWhileWaiting(transaction ? transaction->database() : nullptr);
        detail::refuseWhileWaiting(snapshotDatabase);
    }

    void requireActive() const {
        if (!active)
            throw Error(QStringLiteral("Dataset not open"));
    }

    void setState(DataSetState s) {
        if (state == s)
            return;
        state = s;
        emit q.stateChanged(s);
    }

    // Silent when the index stays the same. Code that puts another record at the same index has to
    // emit the signal itself or change current first.
    void setCurrent(int row) {
        if (current == row)
            return;
        current = row;
        emit q.currentChanged(row);
    }

    // Copies by column index, so takeColumns() must have run for this select.
    Record capture() {
        Record r(int(fields.size()));
        for (int i = 0; i < r.size(); ++i)
            r[i] = select.value(i);
        return r;
    }

    // Fetches up to \p count rows (all with count < 0); returns how many came.
    int fetch(int count) {
        if (!active || fetchedAll)
            return 0;
        if (cursorLost)
            readAgain();
        // Taken after readAgain(), which replaces the rows and may bring fewer than before.
        const int first = int(rows.size());
        int got = 0;
        // Rows that came before a failure are announced too, since they are in the list and a view
        // has to know of them.
        const auto fetched = [&] {
            if (got > 0)
                emit q.rowsFetched(first, first + got - 1);
        };
        try {
            while (count < 0 || got < count) {
                // The pending row is taken before next() is called, or the first row would be
                // lost. For three rows, fetch(1) takes the pending one; fetch(-1) then calls
                // next() three times and the third call ends the list.
                if (!pendingRow && !(select.isOpen() && select.next())) {
                    fetchedAll = true;
                    break;
                }
                pendingRow = false;
                rows.push_back(capture());
                ++got;
            }
        } catch (const ConnectionLostError&) {
            // The list is not complete: the next fetch reads it again rather than taking the cut
            // for its end.
            cursorLost = true;
            select.close();
            fetched();
            throw;
        } catch (...) {
            // If the statement is still open, the next fetch goes on from where this one stopped;
            // if it was closed, the list has to be read again.
            cursorLost = !select.isOpen();
            fetched();
            throw;
        }
        fetched();
        return got;
    }

    // The list's cursor went with its connection: the list is read again (which attaches again)
    // up to the rows it held, in one state of the database, and stays on the row it was on.
    void readAgain() {
        // Reading again would clear the buffer and with it what was typed.
        if (editing())
            throw Error(QStringLiteral("The list lost its connection to the database while a record was "
                                       "being edited: post or cancel the edit, then open the list again."));
        // Both are saved because closeInternal() resets them. With 200 rows held and row 150
        // current, 200 rows are asked for again; if only 120 are left, the dataset ends up on the
        // last one, index 119.
        const int held = int(rows.size());
        const int was = current;
        cursorLost = false;
        closeInternal();
        openInternal();
        ensureRow(held - 1);
        // Row 0 needs no move, since opened() has already put the dataset there.
        if (was > 0 && !rows.empty()) {
            setCurrent(qMin(was, int(rows.size()) - 1));
            eof = bof = false;
        }
    }

    // Fetches just as far as needed: with 10 rows held, asking for index 12 fetches 3. False means
    // that the list ends before that row.
    bool ensureRow(int row) {
        if (row < int(rows.size()))
            return true;
        fetch(row + 1 - int(rows.size()));
        return row < int(rows.size());
    }

    // While editing, the buffer stands in for the row, so field reads show what was typed. Null
    // means there is no current row.
    const Record* currentRecord() const {
        if (editing())
            return &buffer;
        if (current >= 0 && current < int(rows.size()))
            return &rows[size_t(current)];
        return nullptr;
    }

    // The reference points into rows or buffer and lasts until either changes. A dataset without a
    // current row gives a null value; a wrong index throws even then.
    const QVariant& valueOf(int index) const {
        static const QVariant kNull;
        if (index < 0 || index >= int(fields.size()))
            throw DbError(QStringLiteral("Field index %1 out of range").arg(index));
        const Record* r = currentRecord();
        return r ? (*r)[index] : kNull;
    }

    // Parameters are matched to the master's fields by name. Those without a match keep the value
    // the caller gave them, and an empty or closed master supplies nulls, which an equality in the
    // select does not match.
    void fillFromMaster() {
        if (!master)
            return;
        masterValues.clear();
        for (const QString& name : select.paramNames()) {
            const int mi = master->fieldIndex(name);
            if (mi < 0)
                continue;
            const QVariant v =
                master->active() && !master->isEmpty() ? master->field(mi).value() : QVariant();
            select.param(name).setValue(v);
            masterValues << v;
        }
    }

    // Has to visit the names in the order of fillFromMaster() and skip the same ones, since
    // masterMoved() compares the two lists as a whole.
    QVariantList currentMasterValues() const {
        QVariantList values;
        for (const QString& name : select.paramNames()) {
            const int mi = master->fieldIndex(name);
            if (mi >= 0)
                values << (master->active() && !master->isEmpty() ? master->field(mi).value() : QVariant());
        }
        return values;
    }

    void masterMoved() {
        if (!master)
            return;
        refuseWhileWaiting();
        // What the user typed into the detail belongs to the master's old row: write it before
        // the detail follows (an unchanged edit is simply left). A refused post keeps the edit
        // and the detail where it is.
        if (editing()) {
            if (modified)
                q.post();
            else
                q.cancel();
        }
        if (!master->active()) {
            if (active)
                q.close();
            return;
        }
        // A detail whose last reopen failed tries again with the master's next row.
        if (!active && !followPending)
            return;
        // Moving between master rows with equal linking values, for example two orders of one
        // customer, keeps the detail and its position.
        if (active && currentMasterValues() == masterValues)
            return;
        // closeInternal() skips the auto-stop of close(), which could otherwise end the
        // transaction between closing and opening again.
        closeInternal();
        // Stays true when openInternal() throws, and that is what lets the next master row try
        // again.
        followPending = true;
        openInternal();
        followPending = false;
    }

    // Reads the first row at once, so that current, eof and the field values are valid when the
    // signals of opened() go out; further rows come on demand.
    void openInternal() {
        Transaction& t = requireTransaction();
        if (!t.database())
            throw Error(QStringLiteral("Transaction has no database"));
        if (t.snapshotReads()) {
            openInSnapshot(t);
            return;
        }
        charset = t.database()->charset();
        fillFromMaster();
        select.setTransaction(&t);
        select.open();
        takeColumns();
        rows.clear();
        // select.open() already stands on the first row when there is one, so it is marked as
        // pending instead of being fetched again.
        pendingRow = !select.eof();
        fetchedAll = !pendingRow;
        // Set before the fetch below, which returns at once for an inactive dataset.
        active = true;
        detail::addClient(t, this);
        fetch(1);
        opened();
    }

    // Every row at once, in a read-only snapshot that ends before this returns: one committed
    // state, and nothing left open to hold back garbage collection.
    void openInSnapshot(Transaction& t) {
        Database& db = *t.database();
        charset = db.charset();
        fillFromMaster();
        {
            Transaction snapshot(&db, readSnapshotParams());
            struct Restore {
                Statement& s;
                Transaction& t;
                // Declared after snapshot and therefore destroyed before it: the select is back on
                // its usual transaction when the temporary one goes, also when an exception leaves
                // the block.
                ~Restore() { s.setTransaction(&t); }
            } restore{select, t};
            select.setTransaction(&snapshot);
            select.open();
            takeColumns();
            rows.clear();
            pendingRow = !select.eof();
            fetchedAll = !pendingRow;
            active = true;
            try {
                fetch(-1);
            } catch (...) {
                // A partly read snapshot is not shown: the dataset counts as closed again, and
                // since it is not registered with the database yet there is nothing to undo there.
                active = false;
                rows.clear();
                throw;
            }
            select.close();
            snapshot.commit();
        }
        // Registered with the database and not with the transaction, so the rows outlive a commit
        // of t and go when the database disconnects.
        snapshotDatabase = &db;
        detail::addClient(db, this);
        opened();
    }

    void takeColumns() {
        const int n = select.fieldCount();
        fields.clear();
        fieldIndex.clear();
        for (int i = 0; i < n; ++i) {
            fields.push_back(select.fieldInfo(i));
            const QString key = fields.back().name.toUpper();
            // Of columns with the same name the first is found by name; later ones can be reached
            // by index.
            if (!fieldIndex.contains(key))
                fieldIndex.insert(key, i);
        }
    }

    // The signals are emitted directly because setCurrent() would stay silent if the index
    // happened to be unchanged. reset goes first, so that listeners rebuild before they are told
    // the current row. On row 0 bof is true; eof is true only without rows.
    void opened() {
        current = rows.empty() ? -1 : 0;
        eof = rows.empty();
        bof = true;
        setState(DataSetState::Browse);
        emit q.reset();
        emit q.currentChanged(current);
    }

    // Clears the state before it emits anything, so a slot that asks finds a closed dataset. A
    // pending edit is dropped, not posted; callers that want it saved post first. It does nothing
    // when the dataset is already closed.
    void closeInternal() {
        if (!active)
            return;
        detail::letGoOfCursor(select);
        rows.clear();
        buffer.clear();
        old.clear();
        active = false;
        pendingRow = false;
        fetchedAll = true;
        cursorLost = false;
        current = -1;
        eof = bof = true;
        // snapshotDatabase tells which side the dataset was registered with; dropClient() also
        // clears it for the next open.
        if (snapshotDatabase) {
            detail::dropClient(snapshotDatabase, this);
        } else if (transaction) {
            detail::removeClient(*transaction, this);
        }
        setState(DataSetState::Inactive);
        emit q.reset();
        emit q.currentChanged(-1);
    }

    // Puts an empty record at \p row and makes it the current one, in the insert state.
    void startNewRecord(int row) {
        buffer = Record(int(fields.size()));
        old = buffer;
        // The empty record takes its place in rows at once, so later rows move up by one; cancel()
        // has to take it out again.
        rows.insert(rows.begin() + row, buffer);
        emit q.rowInserted(row);
        // A new record counts as changed before anything is typed, so that masterMoved() posts it
        // instead of cancelling it.
        modified = true;
        // Assigned directly and announced below: inserting at the current index leaves the number
        // the same although the record is another.
        current = row;
        eof = bof = false;
        setState(DataSetState::Insert);
        emit q.currentChanged(row);
        // Runs last, when the insert state already lets the hook set default values through
        // setFieldValue().
        if (onNewRecord)
            onNewRecord(q);
    }

    // Posts even an edit in which nothing was changed. If the post is refused, its exception also
    // stops the move or search that asked for it.
    void checkBrowse() {
        if (editing())
            q.post();
    }

    // Moving, searching or starting a record needs an open dataset whose pending edit is posted.
    Impl& leaveEdit() {
        requireActive();
        checkBrowse();
        return *this;
    }

    void dropEdit() {
        buffer.clear();
        old.clear();
        modified = false;
        setState(DataSetState::Browse);
    }

    Statement& statementFor(std::unique_ptr<Statement>& slot, const QString& sql, Transaction* in) {
        // New SQL text gets a new statement; with the same text the old one is used again and
        // merely moved to the transaction of this call.
        if (!slot || slot->sql() != sql)
            slot = std::make_unique<Statement>(in, sql);
        slot->setTransaction(in);
        return *slot;
    }

    // Binds ":FIELD" to \p now and ":OLD_FIELD" to \p before, as IBX's update object does.
    void bindRecord(Statement& s, const Record& now, const Record& before) {
        for (const QString& name : s.paramNames()) {
            // For ":OLD_ID" the four characters are cut and the ID from before is bound, while
            // ":ID" takes the new one. This lets an update change a key and still find its row.
            const bool isOld = name.startsWith(QLatin1String("OLD_"));
            const int fi = fieldIndex.value(isOld ? name.mid(4) : name, -1);
            if (fi < 0) {
                s.param(name).setNull();
                continue;
            }
            s.param(name).setValue(isOld ? before[fi] : now[fi]);
        }
    }

    // Reads the record back through the refresh statement; false when it finds no row.
    bool refreshRecord(Record& record, const Record& before, Transaction* in) {
        if (!update || update->refreshSql().trimmed().isEmpty())
            return false;
        Statement& s = statementFor(refreshStmt, update->refreshSql(), in);
        bindRecord(s, record, before);
        s.open();
        if (s.eof())
            return false;
        // Columns are matched by name, so the refresh select may return them in any order or only
        // some of them; the others keep their values.
        for (int i = 0; i < s.fieldCount(); ++i) {
            const int fi = fieldIndex.value(s.fieldInfo(i).name.toUpper(), -1);
            if (fi >= 0)
                record[fi] = s.value(i);
        }
        s.close();
        return true;
    }

    // Brings a value to the type the column holds, so that what is typed compares, shows and binds
    // like what was read. Blank text means null for numbers and dates but stays text in a text
    // column.
    QVariant coerce(int index, const QVariant& value) const {
        if (isNullValue(value))
            return QVariant();
        const FieldType t = fields[size_t(index)].type;
        const bool isText = value.metaType().id() == QMetaType::QString;
        if (isIntegerType(t)) {
            if (isText && value.toString().trimmed().isEmpty())
                return QVariant();
            const qint64 v = toInt64(value);
            // A value the column cannot hold is refused here: cut to the field's width it would
            // be posted as another number without a word.
            const qint64 limit = t == FieldType::SmallInt ? 32767 : t == FieldType::Integer ? 2147483647 : 0;
            // The lower bound is one further from zero than the upper: a SmallInt takes -32768 to
            // 32767, so 40000 is refused. A limit of 0 stands for BigInt, where toInt64() has
            // already checked the range.
            if (limit != 0 && (v > limit || v < -limit - 1))
                throw DbError(QStringLiteral("Value %1 is out of range for field %2")
                                  .arg(v)
                                  .arg(fields[size_t(index)].name));
            return t == FieldType::BigInt ? QVariant(qlonglong(v)) : QVariant(qint32(v));
        }
        if (isFloatType(t)) {
            if (isText && value.toString().trimmed().isEmpty())
                return QVariant();
            return QVariant(toDouble(value));
        }
        if (isDateType(t)) {
            if (isText && value.toString().trimmed().isEmpty())
                return QVariant();
            if (value.metaType().id() == QMetaType::QDateTime)
                return value;
            if (value.metaType().id() == QMetaType::QDate)
                return QVariant(QDateTime(value.toDate(), QTime(0, 0)));
            if (isText)
                return QVariant(parseDateTime(value.toString()));
            return QVariant(fromDelphiDays(toDouble(value)));
        }
        if (t == FieldType::Text || t == FieldType::TextBlob) {
            if (value.metaType().id() == QMetaType::QByteArray) {
                const QByteArray b = value.toByteArray();
                // Bytes become text in the character set noted at open, and encodeText() below
                // uses the same one for the way back.
                return QVariant(decodeText(b.constData(), b.size(), charset));
            }
            if (value.metaType().id() == QMetaType::Double)
                return QVariant(formatDouble(value.toDouble()));
            return QVariant(value.toString());
        }
        if (t == FieldType::Blob && isText)
            return QVariant(encodeText(value.toString(), charset));
        return value;
    }
};

Query::Query(Transaction* transaction, QObject* parent)
    : QObject(parent), mImpl(std::make_unique<Impl>(*this)) {
    mImpl->useTransaction(transaction);
}

Query::~Query() {
    // A dataset that is going away tells nobody: its owner (usually the form whose child it is)
    // may already be half destroyed, and a slot run now would touch freed members.
    blockSignals(true);
    setMasterSource(nullptr);
    mImpl->closingForTransaction = true;
    mImpl->closeInternal();
    // Comes last, because closeInternal() still needs the pointer to leave the transaction's
    // client list.
    mImpl->useTransaction(nullptr);
}

// The dataset closes while it still belongs to the old transaction, so auto-stop acts on that one.
// Setting the same transaction again leaves an open dataset open.
void Query::setTransaction(Transaction* transaction) {
    if (transaction == mImpl->transaction)
        return;
    close();
    mImpl->useTransaction(transaction);
    mImpl->select.setTransaction(transaction);
}

Transaction* Query::transaction() const {
    return mImpl->transaction;
}

void Query::setUpdateTransaction(Transaction* transaction) {
    mImpl->updateTransaction.set(transaction);
}

// The same choice as Impl::writer(), but with null instead of an exception when no transaction is
// set.
Transaction* Query::updateTransaction() const {
    if (mImpl->updateTransaction.target)
        return mImpl->updateTransaction.target;
    Transaction* t = mImpl->transaction;
    return t && t->writeTransaction() ? t->writeTransaction() : t;
}

void Query::setSql(const QString& sql) {
    close();
    mImpl->select.setSql(sql);
}

const QString& Query::sql() const {
    return mImpl->select.sql();
}

void Query::setUpdateObject(UpdateSql* updateSql) {
    mImpl->update = updateSql;
}

UpdateSql* Query::updateObject() const {
    return mImpl->update;
}

// The old links are cut first, so one master at most drives the dataset. Setting a master does not
// open or reopen anything; the next signal from it does.
void Query::setMasterSource(Query* master) {
    for (const auto& c : mImpl->masterLinks)
        QObject::disconnect(c);
    mImpl->masterLinks.clear();
    mImpl->master = master;
    if (!master)
        return;
    auto moved = [this] { mImpl->followMaster(); };
    mImpl->masterLinks << connect(master, &Query::currentChanged, this, moved)
                       << connect(master, &Query::reset, this, moved)
                       << connect(master, &Query::rowChanged, this,
                                  [this](int row) {
                                      // A change in the master matters here when it touches the
                                      // row it stands on, for example when a post altered the
                                      // linking value.
                                      if (mImpl->master && row == mImpl->master->recNo())
                                          mImpl->followMaster();
                                  })
                       << connect(master, &QObject::destroyed, this, [this] {
                              // QObject emits destroyed from its own destructor, when the Query
                              // part of the master is already gone, so the pointer is cleared and
                              // not used.
                              mImpl->master = nullptr;
                              mImpl->masterLinks.clear();
                          });
}

Query* Query::masterSource() const {
    return mImpl->master;
}

const QStringList& Query::paramNames() const {
    return mImpl->select.paramNames();
}

Param Query::param(const QString& name) {
    const int index = mImpl->select.paramIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("Parameter %1 not found").arg(name));
    return Param(this, index);
}

void Query::prepare() {
    mImpl->select.setTransaction(&mImpl->requireTransaction());
    mImpl->select.prepare();
}

void Query::open() {
    if (mImpl->active)
        return;
    mImpl->openInternal();
}

void Query::close() {
    // Cleared even when already closed: an explicit close also calls off the retry with the
    // master's next row.
    mImpl->followPending = false;
    if (!mImpl->active)
        return;
    mImpl->refuseWhileWaiting();
    mImpl->closeInternal();
    // Runs after the dataset has left the client list, so it no longer counts as open when
    // auto-stop looks for others.
    if (mImpl->transaction && !mImpl->closingForTransaction)
        detail::checkAutoStop(*mImpl->transaction);
}

// Returns to the row number, not to the same record. If the list has become shorter, setRecNo()
// fails and the dataset stays on its first row. A pending edit is lost, and a closed dataset is
// opened.
void Query::reopen() {
    mImpl->refuseWhileWaiting();
    const int row = mImpl->current;
    mImpl->closeInternal();
    mImpl->openInternal();
    if (row > 0)
        setRecNo(row);
}

// Posts a pending edit first. With refresh SQL just the current row is read again, bound from its
// own values, and it stays as it was if the select finds nothing; without such SQL the whole list
// is read anew.
void Query::refresh() {
    Impl& d = mImpl->leaveEdit();
    if (d.current < 0 || !d.update || d.update->refreshSql().trimmed().isEmpty()) {
        reopen();
        return;
    }
    Record r = d.rows[size_t(d.current)];
    if (d.refreshRecord(r, r, d.transaction)) {
        d.rows[size_t(d.current)] = r;
        emit rowChanged(d.current);
    }
}

bool Query::active() const {
    return mImpl->active;
}

DataSetState Query::state() const {
    return mImpl->state;
}

bool Query::editing() const {
    return mImpl->editing();
}

void Query::execSql() {
    Impl& d = *mImpl;
    d.select.setTransaction(&d.requireTransaction());
    d.fillFromMaster();
    d.select.execute();
    // Taken before the close below, while the statement still holds the result of this execution.
    d.affected = d.select.rowsAffected();
    d.select.close();
}

qint64 Query::rowsAffected() const {
    return mImpl->affected;
}

void Query::first() {
    Impl& d = mImpl->leaveEdit();
    d.ensureRow(0);
    d.setCurrent(d.rows.empty() ? -1 : 0);
    d.bof = true;
    d.eof = d.rows.empty();
}

// At the end the position stays on the last row and only eof turns true: with three rows and
// current 2, ensureRow(3) fails. A loop that runs until eof() thus sees the last row once.
void Query::next() {
    Impl& d = mImpl->leaveEdit();
    if (d.ensureRow(d.current + 1)) {
        d.setCurrent(d.current + 1);
        d.eof = false;
    } else {
        d.eof = true;
    }
    d.bof = d.rows.empty();
}

// The mirror of next(), but without a fetch, since earlier rows are already in memory.
void Query::prior() {
    Impl& d = mImpl->leaveEdit();
    if (d.current > 0) {
        d.setCurrent(d.current - 1);
        d.bof = false;
    } else {
        d.bof = true;
    }
    d.eof = d.rows.empty();
}

void Query::last() {
    Impl& d = mImpl->leaveEdit();
    // The last row is known only once the whole list has been read, which can take long for a
    // large select.
    d.fetch(-1);
    d.setCurrent(int(d.rows.size()) - 1);
    d.eof = true;
    d.bof = d.rows.empty();
}

// A closed or empty dataset is at its end and, by bof(), at its beginning too, so loops in either
// direction stop at once.
bool Query::eof() const {
    return !mImpl->active || mImpl->eof || mImpl->rows.empty();
}

bool Query::bof() const {
    return !mImpl->active || mImpl->bof || mImpl->rows.empty();
}

bool Query::isEmpty() const {
    return mImpl->rows.empty();
}

int Query::recNo() const {
    return mImpl->current;
}

// Asking for the current row returns true and leaves a pending edit open; another row posts it
// first, even if that row then turns out not to exist. On false the position is unchanged.
bool Query::setRecNo(int row) {
    Impl& d = *mImpl;
    d.requireActive();
    if (row < 0)
        return false;
    if (row == d.current && d.state != DataSetState::Inactive)
        return true;
    d.checkBrowse();
    if (!d.ensureRow(row))
        return false;
    d.setCurrent(row);
    d.eof = false;
    d.bof = false;
    return true;
}

int Query::recordCount() const {
    return int(mImpl->rows.size());
}

bool Query::fetchedAll() const {
    return mImpl->fetchedAll;
}

int Query::fetchMore(int count) {
    // Negative counts become 0, because fetch() would read them as "all rows".
    return mImpl->fetch(qMax(0, count));
}

void Query::fetchAll() {
    mImpl->fetch(-1);
}

// Searches from the first row whatever the current one is, and takes the first match. Rows are
// fetched as the search goes on, so a miss reads the whole list; the position then stays where it
// was.
bool Query::locate(const QStringList& fields, const QVariantList& values, int options) {
    Impl& d = mImpl->leaveEdit();
    if (fields.size() != values.size())
        throw Error(QStringLiteral("Locate needs one value per field"));
    QVector<int> indexes;
    for (const QString& f : fields) {
        const int i = fieldIndex(f);
        if (i < 0)
            throw DbError(QStringLiteral("Field %1 not found").arg(f));
        indexes << i;
    }
    const bool caseless = options & int(LocateOption::CaseInsensitive);
    const bool partial = options & int(LocateOption::PartialKey);
    for (int row = 0; d.ensureRow(row); ++row) {
        const Record& r = d.rows[size_t(row)];
        bool match = true;
        for (int k = 0; k < indexes.size() && match; ++k) {
            const QVariant& have = r[indexes[k]];
            const QVariant& want = values[k];
            // Unlike in SQL, null matches null here, and a null on one side alone is a mismatch.
            if (isNullValue(have) || isNullValue(want)) {
                match = isNullValue(have) && isNullValue(want);
            } else if (have.metaType().id() == QMetaType::QString) {
                const QString h = have.toString();
                const QString w = want.toString();
                const Qt::CaseSensitivity cs = caseless ? Qt::CaseInsensitive : Qt::CaseSensitive;
                // The case and partial options apply to columns that hold strings; with both set,
                // "mei" finds "Meier".
                match = partial ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else if (have.metaType().id() == QMetaType::QDateTime) {
                // The wanted value is coerced to the column's type first, so text such as
                // "2024-05-01" can be searched for; text that is no date throws.
                match = have.toDateTime() == d.coerce(indexes[k], want).toDateTime();
            } else if (have.metaType().id() == QMetaType::QByteArray) {
                match = have.toByteArray() == want.toByteArray();
            } else {
                bool ok = false;
                // Remaining types are compared as numbers: the text "12" finds an integer 12,
                // while "abc" matches nothing and does not throw.
                const double w = want.toDouble(&ok);
                match = ok && have.toDouble() == w;
            }
        }
        if (match) {
            setRecNo(row);
            return true;
        }
    }
    return false;
}

int Query::fieldCount() const {
    return int(mImpl->fields.size());
}

const FieldInfo& Query::fieldInfo(int index) const {
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("Field index %1 out of range").arg(index));
    return mImpl->fields[size_t(index)];
}

int Query::fieldIndex(const QString& name) const {
    return mImpl->fieldIndex.value(name.toUpper(), -1);
}

Field Query::field(const QString& name) {
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("Field %1 not found").arg(name));
    return Field(this, index);
}

Field Query::field(int index) {
    // Called for its range check, so that a bad index throws here and not at the first use of the
    // Field.
    fieldInfo(index);
    return Field(this, index);
}

// Answers for the rows already in memory and does not fetch. Outside them it returns an invalid
// value, and for the row being edited it shows the buffer.
QVariant Query::valueAt(int row, int column) const {
    const Impl& d = *mImpl;
    if (row < 0 || row >= int(d.rows.size()) || column < 0 || column >= int(d.fields.size()))
        return QVariant();
    if (row == d.current && d.editing())
        return d.buffer[column];
    return d.rows[size_t(row)][column];
}

void Query::edit() {
    Impl& d = *mImpl;
    d.requireActive();
    if (d.editing())
        return;
    if (!d.update || d.update->modifySql().trimmed().isEmpty())
        throw Error(QStringLiteral("Cannot modify a read-only dataset"));
    if (d.current < 0)
        throw Error(QStringLiteral("Cannot edit: the dataset has no current record"));
    // Two copies are taken: setFieldValue() changes buffer, while old keeps the values by which
    // the modify statement finds the row.
    d.buffer = d.rows[size_t(d.current)];
    d.old = d.buffer;
    d.modified = false;
    d.setState(DataSetState::Edit);
}

void Query::insert() {
    Impl& d = mImpl->leaveEdit();
    if (!d.update || d.update->insertSql().trimmed().isEmpty())
        throw Error(QStringLiteral("Cannot insert into a read-only dataset"));
    // The new record goes before the current one; in an empty dataset it becomes row 0.
    d.startNewRecord(d.current < 0 ? 0 : d.current);
}

void Query::append() {
    Impl& d = mImpl->leaveEdit();
    // Reads the list to its end first, or rows fetched later would be added behind the new record.
    d.fetch(-1);
    if (!d.update || d.update->insertSql().trimmed().isEmpty())
        throw Error(QStringLiteral("Cannot insert into a read-only dataset"));
    d.startNewRecord(int(d.rows.size()));
}

// Runs the hook, writes and optionally reads back inside writeChange(), and changes rows only
// after that has returned. If anything before that throws, the state and the buffer stay as they
// are, so the user can correct the record and post again.
void Query::post() {
    Impl& d = *mImpl;
    if (d.state != DataSetState::Edit && d.state != DataSetState::Insert)
        return;
    if (!d.update)
        throw Error(QStringLiteral("Cannot post: the dataset has no update object"));
    if (d.beforePost)
        d.beforePost(*this); // a throw refuses the post; the record stays in its edit state
    const bool inserting = d.state == DataSetState::Insert;
    Transaction& w = d.writer();
    const QString& sql = inserting ? d.update->insertSql() : d.update->modifySql();
    const Record before = d.old;
    // Copied after the hook, so values that beforePost filled in are part of it.
    Record written = d.buffer;
    bool refreshed = false;
    d.writeChange(w, [&] {
        Statement& s =
            inserting ? d.statementFor(d.insertStmt, sql, &w) : d.statementFor(d.modifyStmt, sql, &w);
        d.bindRecord(s, d.buffer, d.old);
        s.execute();
        d.affected = s.rowsAffected();
        s.close();
        // A modify that finds no row wrote nothing: the record was deleted, or its key changed,
        // by another user. Saying nothing would drop what was typed.
        if (!inserting && d.affected == 0 && isUpdateStatement(sql))
            throw ConcurrentChangeError(kRecordNotSaved, QStringLiteral("0 rows updated"));
        // Read in the writing transaction, before any commit, so the row comes back with what
        // triggers and defaults made of it. An insert has no earlier values, so its ":OLD_"
        // parameters take the new ones.
        refreshed = d.refreshRecord(written, inserting ? written : before, &w);
    });
    const int row = d.current;
    d.rows[size_t(row)] = refreshed ? written : d.buffer;
    d.setState(DataSetState::Browse);
    d.modified = false;
    d.buffer.clear();
    d.old.clear();
    // Sent after the edit is cleared, so that listeners read the stored row in the browse state.
    emit rowChanged(row);
    if (d.afterPost)
        d.afterPost(*this);
}

// An edit has not touched rows, so dropping the buffer is enough; a new record must also be taken
// out of the list.
void Query::cancel() {
    Impl& d = *mImpl;
    if (d.state == DataSetState::Edit) {
        d.dropEdit();
        emit rowChanged(d.current);
    } else if (d.state == DataSetState::Insert) {
        const int row = d.current;
        d.rows.erase(d.rows.begin() + row);
        d.dropEdit();
        emit rowRemoved(row);
        d.current = -2; // forces the change notice below
        // A record inserted at row 2 of 5 gives way to the one it had pushed up, and the position
        // stays 2. One appended at row 5 leaves the dataset on row 4, the last one.
        d.setCurrent(d.rows.empty() ? -1 : qMin(row, int(d.rows.size()) - 1));
        d.eof = d.rows.empty();
    }
}

// A new record is just cancelled, since the database does not know it yet. An edit of the current
// row is thrown away before the delete.
void Query::remove() {
    Impl& d = *mImpl;
    d.requireActive();
    if (d.state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (d.state == DataSetState::Edit)
        cancel();
    if (d.current < 0)
        throw Error(QStringLiteral("Cannot delete: the dataset has no current record"));
    if (!d.update || d.update->deleteSql().trimmed().isEmpty())
        throw Error(QStringLiteral("Cannot delete from a read-only dataset"));
    if (d.beforeDelete)
        d.beforeDelete(*this);
    Transaction& w = d.writer();
    d.writeChange(w, [&] {
        Statement& s = d.statementFor(d.deleteStmt, d.update->deleteSql(), &w);
        const Record& r = d.rows[size_t(d.current)];
        // Both sides are the same record, so the delete statement can name its key as ":ID" or
        // ":OLD_ID".
        d.bindRecord(s, r, r);
        s.execute();
        d.affected = s.rowsAffected();
    });
    const int row = d.current;
    d.rows.erase(d.rows.begin() + row);
    emit rowRemoved(row);
    // When the last loaded row goes, the next one is fetched into its place: with 20 rows loaded,
    // removing index 19 leaves 19 and ensureRow(19) asks for one more.
    if (row >= int(d.rows.size()))
        d.ensureRow(row);
    // The index often stays the same while the record is another, and setCurrent() would then emit
    // nothing.
    d.current = -2;
    d.setCurrent(d.rows.empty() ? -1 : qMin(row, int(d.rows.size()) - 1));
    d.eof = d.rows.empty();
}

bool Query::modified() const {
    return mImpl->modified;
}

void Query::setBeforePost(std::function<void(Query&)> hook) {
    mImpl->beforePost = std::move(hook);
}

void Query::setAfterPost(std::function<void(Query&)> hook) {
    mImpl->afterPost = std::move(hook);
}

void Query::setOnNewRecord(std::function<void(Query&)> hook) {
    mImpl->onNewRecord = std::move(hook);
}

void Query::setBeforeDelete(std::function<void(Query&)> hook) {
    mImpl->beforeDelete = std::move(hook);
}

bool Query::fieldIsNull(int index) const {
    return isNullValue(mImpl->valueOf(index));
}

QVariant Query::fieldValue(int index) const {
    return mImpl->valueOf(index);
}

qint64 Query::fieldInt64(int index) const {
    return toInt64(mImpl->valueOf(index));
}

double Query::fieldDouble(int index) const {
    return toDouble(mImpl->valueOf(index));
}

// Null reads as empty text. A date-time at midnight is shown as a date alone, so 08:30 on a day
// gives "2024-05-01 08:30:00" but 00:00 gives "2024-05-01".
QString Query::fieldString(int index) const {
    const QVariant& v = mImpl->valueOf(index);
    if (isNullValue(v))
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return formatDouble(v.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return decodeText(b.constData(), b.size(), mImpl->charset);
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return v.toString();
    }
}

QDateTime Query::fieldDateTime(int index) const {
    const QVariant& v = mImpl->valueOf(index);
    if (isNullValue(v))
        return QDateTime();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time alone is placed on day zero of the Delphi calendar, so its day number has no
        // whole part.
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return parseDateTime(v.toString());
    default:
        return fromDelphiDays(toDouble(v));
    }
}

// Values that are not bytes are returned as their text from fieldString(), encoded: the number 42
// gives the two characters "42".
QByteArray Query::fieldBytes(int index) const {
    const QVariant& v = mImpl->valueOf(index);
    if (isNullValue(v))
        return QByteArray();
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    return encodeText(fieldString(index), mImpl->charset);
}

void Query::setFieldValue(int index, const QVariant& value) {
    Impl& d = *mImpl;
    if (d.state != DataSetState::Edit && d.state != DataSetState::Insert)
        throw Error(QStringLiteral("Dataset not in edit or insert mode"));
    // A Field kept from before a reopen may name a column the dataset no longer has.
    if (index < 0 || index >= int(d.fields.size()))
        throw DbError(QStringLiteral("Field index %1 out of range").arg(index));
    // A value the column cannot take throws here, before the buffer or modified has changed.
    d.buffer[index] = d.coerce(index, value);
    d.modified = true;
}

// Takes effect when the select next runs. A parameter named like a field of the master is
// overwritten by fillFromMaster() at that point.
void Query::setParamValue(int index, const QVariant& value) {
    mImpl->select.param(index).setValue(value);
}

void Query::setParamInt64(int index, qint64 value) {
    mImpl->select.param(index).setInt64(value);
}

void Query::setParamDouble(int index, double value) {
    mImpl->select.param(index).setDouble(value);
}

void Query::setParamString(int index, const QString& value) {
    mImpl->select.param(index).setString(value);
}

QVariant Query::paramValue(int index) const {
    return mImpl->select.param(index).value();
}

} // namespace plat::db

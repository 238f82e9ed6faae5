// A buffered, scrollable and editable dataset over a select (IBX's TIBQuery with an update object).
#pragma once

#include "platform/db/field.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

namespace plat::db {

class Transaction;
class UpdateSql;

/// The editing state of a dataset.
enum class DataSetState { Inactive, Browse, Edit, Insert };

/// Options of Query::locate.
enum class LocateOption { None = 0, CaseInsensitive = 1, PartialKey = 2 };

/// A select whose rows are fetched on demand into memory, so it can scroll both ways, be shown
/// in a grid (DataSetModel) and be edited. Parameters are ":NAME" markers (see Statement).
/// Rows are fetched as they are reached; recordCount() counts the rows fetched so far.
/// Edits go through an UpdateSql: edit()/insert()/append() put a copy of the record in an edit
/// buffer, field setters change it, post() runs the before-post hook, then the update object's
/// modify or insert statement (":FIELD" new, ":OLD_FIELD" old values), then its refresh statement;
/// cancel() drops the buffer. A hook that throws refuses the post: the record stays in edit and
/// the exception propagates (throw plat::Abort for a silent refusal).
/// Posts and deletes run in the update transaction (setUpdateTransaction, else the read
/// transaction's Transaction::writeTransaction(), else the read transaction itself). A post or a
/// delete that finds its update transaction idle starts it and commits it as soon as the change is
/// written (rolls it back when the change fails), so an edit is stored when the user posts it; one
/// that finds it active (a command holds it) joins it and leaves the commit to that command.
/// A modify that hits no row (another user deleted the record or changed its key meanwhile) or
/// that the engine refuses because another transaction changed or locks the row throws
/// ConcurrentChangeError: nothing is written and the record stays in its edit state with the
/// typed values, so the user can see them, post again or cancel.
/// With Transaction::snapshotReads() on the read transaction, open() reads all rows at once in a
/// short snapshot of their own (one committed state, no garbage collection held back).
/// Master–detail: with setMasterSource(), parameters named like the master's columns take the
/// master's current values, and the detail reopens whenever the master's current row changes
/// or the master reopens; a pending change of the detail is posted first (an unchanged edit is
/// cancelled), so moving the master never drops what was typed into the detail. That follow-up
/// runs inside the master's signal, so it never throws: a failure (a refused post, a select the
/// engine refuses) is reported through error() and the detail keeps what it had (an edit that
/// could not be posted stays in its edit state). Connect error() to the form's handler boundary.
/// With a transaction whose AutoStopAction is set, closing the last dataset on it ends it.
/// Blobs are read whole as rows are fetched. Not thread safe.
class Query : public QObject, private detail::FieldSource, private detail::ParamTarget {
    Q_OBJECT
public:
    explicit Query(Transaction* transaction = nullptr, QObject* parent = nullptr);
    ~Query() override;

    /// The transaction it reads and posts in; not owned; required before open(). Changing it
    /// closes the dataset.
    void setTransaction(Transaction* transaction);
    Transaction* transaction() const;

    /// Replaces the select text; closes the dataset and clears parameter values.
    void setSql(const QString& sql);
    const QString& sql() const;

    /// The transaction posts and deletes run in (see the class comment); not owned; null (the
    /// default) uses the read transaction's writeTransaction(), or the read transaction.
    void setUpdateTransaction(Transaction* transaction);
    /// The transaction the next post or delete runs in.
    Transaction* updateTransaction() const;

    /// The update object for edits; not owned; null makes the dataset read-only.
    void setUpdateObject(UpdateSql* updateSql);
    UpdateSql* updateObject() const;

    /// Makes this a detail of \p master (IBX's DataSource): see the class comment. Not owned;
    /// null ends the link.
    void setMasterSource(Query* master);
    Query* masterSource() const;

    // --- parameters
    const QStringList& paramNames() const;
    /// Parameter \p name; throws plat::DbError when absent.
    Param param(const QString& name);
    Param paramByName(const QString& name) { return param(name); }

    // --- opening and reading
    /// Prepares the select now (otherwise open() does). Throws plat::DbError.
    void prepare();
    /// Runs the select and moves to its first row. Throws plat::DbError; the dataset stays closed.
    void open();
    /// Cancels a pending edit, drops the rows and closes the cursor; may end the transaction by
    /// its AutoStopAction.
    void close();
    /// Closes and opens again, then moves to the row of the same record number if there is one.
    void reopen();
    /// Reads the current record again from the database through the update object's refresh
    /// statement (or reopens when there is none).
    void refresh();
    bool active() const;
    DataSetState state() const;
    /// Whether the current record is being edited or inserted (state Edit or Insert).
    bool editing() const;

    /// Runs a statement without a result (IBX's ExecSQL on a query) with the current parameters.
    void execSql();
    /// Rows affected by the last execSql() or posted change.
    qint64 rowsAffected() const;

    void first();
    void next();
    void prior();
    void last();
    /// True after next() passed the last row, or when there are no rows.
    bool eof() const;
    /// True after prior() passed the first row, or when there are no rows.
    bool bof() const;
    bool isEmpty() const;
    /// 0-based number of the current row (-1 when there is none).
    int recNo() const;
    /// Moves to row \p row (0-based), fetching up to it; false when there is no such row.
    bool setRecNo(int row);
    /// Rows fetched so far.
    int recordCount() const;
    /// True once the cursor has delivered its last row.
    bool fetchedAll() const;
    /// Fetches up to \p count more rows without moving; returns how many came.
    int fetchMore(int count);
    /// Fetches the remaining rows.
    void fetchAll();

    /// Moves to the first row (from the start) whose columns \p fields equal \p values; false and
    /// no move when none matches. Fetches rows as needed.
    bool locate(const QStringList& fields, const QVariantList& values, int options = int(LocateOption::None));
    bool locate(const QString& field, const QVariant& value, int options = int(LocateOption::None)) {
        return locate(QStringList{field}, QVariantList{value}, options);
    }

    // --- columns
    int fieldCount() const;
    const FieldInfo& fieldInfo(int index) const override;
    /// Index of column \p name (case-insensitive), or -1.
    int fieldIndex(const QString& name) const;
    /// Column \p name of the current record (the edit buffer while editing); throws plat::DbError
    /// ("Field NAME not found") when absent.
    Field field(const QString& name);
    Field fieldByName(const QString& name) { return field(name); }
    Field field(int index);
    /// Value of column \p column in row \p row (fetched rows only; for grids).
    QVariant valueAt(int row, int column) const;

    // --- editing
    /// Puts the current record into the edit buffer. Throws plat::Error without an update object's
    /// modify statement or without a current record.
    void edit();
    /// Starts a new, empty record before the current one (insert) or after the last (append).
    void insert();
    void append();
    /// Writes the edit buffer (see class comment). Throws ConcurrentChangeError when the row is
    /// gone or held by another transaction, plat::DbError from the engine, or what the before-post
    /// hook throws; in every case nothing is written and the record stays in its edit state.
    void post();
    /// Drops the edit buffer; an inserted record disappears.
    void cancel();
    /// Deletes the current record through the update object's delete statement (IBX's Delete).
    void remove();
    /// True while the edit buffer differs from the record (or for an inserted record).
    bool modified() const;

    /// Called before post writes; throwing refuses the post.
    void setBeforePost(std::function<void(Query&)> hook);
    /// Called after a successful post.
    void setAfterPost(std::function<void(Query&)> hook);
    /// Called when insert()/append() made a new record, to fill defaults.
    void setOnNewRecord(std::function<void(Query&)> hook);
    /// Called before remove() deletes; throwing refuses the delete.
    void setBeforeDelete(std::function<void(Query&)> hook);

signals:
    /// The dataset was opened (or reopened) or closed: every row may differ.
    void reset();
    /// Rows [first, last] were fetched and appended.
    void rowsFetched(int first, int last);
    /// Row \p row changed (posted or refreshed).
    void rowChanged(int row);
    /// A row was inserted at \p row (an insert started) or removed from \p row.
    void rowInserted(int row);
    void rowRemoved(int row);
    /// The current row or the state changed.
    void currentChanged(int row);
    void stateChanged(plat::db::DataSetState state);
    /// Following the master failed (see the class comment); \p message is the error's text.
    /// Not emitted for a silent refusal (plat::Abort) of a before-post hook.
    void error(const QString& message);

private:
    bool fieldIsNull(int index) const override;
    QVariant fieldValue(int index) const override;
    qint64 fieldInt64(int index) const override;
    double fieldDouble(int index) const override;
    QString fieldString(int index) const override;
    QDateTime fieldDateTime(int index) const override;
    QByteArray fieldBytes(int index) const override;
    void setFieldValue(int index, const QVariant& value) override;
    void setParamValue(int index, const QVariant& value) override;
    void setParamInt64(int index, qint64 value) override;
    void setParamDouble(int index, double value) override;
    void setParamString(int index, const QString& value) override;
    QVariant paramValue(int index) const override;

    struct Impl;
    std::unique_ptr<Impl> mImpl;
    friend struct Impl;
};

} // namespace plat::db

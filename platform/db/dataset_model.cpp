// A Qt table model over a Query, so that grids (QTableView) show and edit its rows.
#include "platform/db/dataset_model.h"

#include "platform/db/internal.h"
#include "platform/db/query.h"
#include "platform/db/run_transaction.h"
#include "platform/db/transaction.h"
#include "platform/error.h"

#include <algorithm>

namespace plat::db {

// Mirrors the rows of a Query into a Qt table model and writes cell edits back through it. The
// query's signals drive the model: a reset rebuilds the column map and the row count, and fetched,
// inserted or removed rows adjust the count between Qt's begin and end calls. Reads go from a view
// column through the map to a field index and then to the query. Edits run as edit, set value and
// post on the query.
DataSetModel::DataSetModel(Query* query, QObject* parent) : QAbstractTableModel(parent), mQuery(query) {
    connect(query, &Query::reset, this, [this] {
        beginResetModel();
        rebuildColumns();
        mRows = mQuery->recordCount();
        endResetModel();
    });
    connect(query, &Query::rowsFetched, this, [this](int, int last) {
        // Only rows beyond those already counted are announced: with mRows at 50, a last of 99
        // inserts rows 50 to 99, while a last of 49 changes nothing.
        if (last < mRows)
            return;
        beginInsertRows(QModelIndex(), mRows, last);
        mRows = last + 1;
        endInsertRows();
    });
    connect(query, &Query::rowInserted, this, [this](int row) {
        beginInsertRows(QModelIndex(), row, row);
        ++mRows;
        endInsertRows();
    });
    connect(query, &Query::rowRemoved, this, [this](int row) {
        beginRemoveRows(QModelIndex(), row, row);
        --mRows;
        endRemoveRows();
    });
    connect(query, &Query::rowChanged, this, [this](int row) {
        // Without columns the right-hand index would be column -1, so nothing is emitted.
        if (row >= 0 && row < mRows && !mColumns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(mColumns.size()) - 1));
    });
    connect(query, &Query::stateChanged, this, [this] {
        // A state change names no row, so the current record's whole row is refreshed, provided
        // the model already counts it.
        const int row = mQuery->recNo();
        if (row >= 0 && row < mRows && !mColumns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(mColumns.size()) - 1));
    });
    // Once the dataset is gone the model is empty, whatever a view still asks of it.
    connect(query, &QObject::destroyed, this, [this] {
        beginResetModel();
        mColumns.clear();
        mEditableColumns.clear();
        mRows = 0;
        endResetModel();
    });
    // A query that was opened before the model was made is picked up here, without waiting for a
    // reset signal.
    rebuildColumns();
    mRows = query->recordCount();
}

DataSetModel::~DataSetModel() = default;

void DataSetModel::setColumns(const QStringList& fields, const QStringList& captions) {
    beginResetModel();
    mFieldNames = fields;
    mCaptions = captions;
    rebuildColumns();
    endResetModel();
}

// Fills two parallel lists, one entry per view column: the field index (negative for a field the
// dataset lacks) and whether the column may be edited. Both depend on the dataset's current
// fields, so they are rebuilt on each reset.
void DataSetModel::rebuildColumns() {
    mColumns.clear();
    mEditableColumns.clear();
    if (!mQuery)
        return;
    if (mFieldNames.isEmpty()) {
        for (int i = 0; i < mQuery->fieldCount(); ++i)
            mColumns << i;
    } else {
        // Columns the dataset lacks (e.g. before it is opened) stay, showing nothing.
        for (const QString& name : mFieldNames)
            mColumns << mQuery->fieldIndex(name);
    }
    for (int c = 0; c < mColumns.size(); ++c) {
        const int f = mColumns[c];
        // Names are compared by the field index they resolve to. The f >= 0 test keeps an unknown
        // editable name from matching a column that is missing too.
        const bool named =
            f >= 0 && std::any_of(mEditableFields.begin(), mEditableFields.end(),
                                  [&](const QString& n) { return mQuery->fieldIndex(n) == f; });
        mEditableColumns << (f >= 0 && (mAllEditable || named));
    }
}

int DataSetModel::fieldIndexOfColumn(int column) const {
    return column >= 0 && column < mColumns.size() ? mColumns[column] : -1;
}

// Replaces any list given to setEditableFields(); of the two setters, the last call wins.
void DataSetModel::setEditable(bool editable) {
    mAllEditable = editable;
    mEditableFields.clear();
    rebuildColumns();
}

void DataSetModel::setEditableFields(const QStringList& fields) {
    mAllEditable = false;
    mEditableFields = fields;
    rebuildColumns();
}

void DataSetModel::setFetchBatchSize(int rows) {
    // At least one row is requested, so a fetch cannot ask for nothing.
    mBatch = qMax(1, rows);
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    // Returns the count kept by the signal handlers, not the query's own, because views must see
    // it change only between the begin and end calls. Cells have no children.
    return parent.isValid() ? 0 : mRows;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(mFieldNames.isEmpty() ? mColumns.size() : mFieldNames.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const int f = fieldIndexOfColumn(index.column());
    if (f < 0 || !mQuery)
        return QVariant();
    return mQuery->valueAt(index.row(), f);
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    // The caption comes first, then the requested field name, then the dataset's own name; an
    // empty caption falls through to the next.
    if (section < mCaptions.size() && !mCaptions[section].isEmpty())
        return mCaptions[section];
    if (section < mFieldNames.size())
        return mFieldNames[section];
    const int f = fieldIndexOfColumn(section);
    return f >= 0 && mQuery ? QVariant(mQuery->fieldInfo(f).name) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // An editable column is not enough: the query also needs an update object, or its cells stay
    // read-only.
    if (index.isValid() && index.column() < mEditableColumns.size() && mEditableColumns[index.column()] &&
        mQuery && mQuery->updateObject())
        f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int f = fieldIndexOfColumn(index.column());
    try {
        // The edit acts on the current record, so the query must first move to the edited row; if
        // it cannot, nothing is changed.
        if (!mQuery->setRecNo(index.row()))
            return false;
        mQuery->edit();
        mQuery->field(f).setValue(value);
        mQuery->post();
    } catch (const ConcurrentChangeError& e) {
        // Another user changed or deleted the row: the typed value stays in the edit, on screen,
        // so it is not lost; the user posts again or cancels.
        emit postFailed(e.message());
        return false;
    } catch (const Error& e) {
        // The error may have come before an edit began, so only an open edit is cancelled, which
        // drops the typed value.
        if (mQuery->editing())
            mQuery->cancel();
        emit postFailed(e.message());
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    // A view asks from its layout and scroll bars, which a wait of the connection updates while
    // it processes events; a fetch then would be refused (see Database::setWaitHandler()), so the
    // rows come when the view asks again after the wait.
    const Transaction* t = mQuery ? mQuery->transaction() : nullptr;
    return !parent.isValid() && mQuery && mQuery->active() && !mQuery->fetchedAll() &&
           !detail::callWaits(t ? t->database() : nullptr);
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    // The row count is not touched here; the new rows enter the model through the rowsFetched
    // handler.
    if (!parent.isValid() && mQuery)
        mQuery->fetchMore(mBatch);
}

} // namespace plat::db

// A Qt table model over a Query, so that grids (QTableView) show and edit its rows.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

namespace plat::db {

class Query;

/// Shows the rows of a Query as table rows and its columns (all, or a chosen list) as columns.
/// Rows are fetched lazily: the model reports the rows fetched so far and canFetchMore()/
/// fetchMore() pull the next batch, so a view over a big result set fetches only what it shows.
/// Editable columns (setEditable) write through the Query: setData() moves to the row, edits,
/// sets the field and posts; when the post is refused or fails the edit is cancelled, setData()
/// returns false and postFailed() carries the message — except when another user changed or
/// deleted the row (ConcurrentChangeError): the edit then stays, with the typed value shown, so
/// nothing typed is lost. The model follows the Query's signals
/// (open, close, fetch, post, insert, delete). The Query is not owned; once it is destroyed the
/// model is empty (no rows, no columns) and query() is null.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(Query* query, QObject* parent = nullptr);
    ~DataSetModel() override;

    Query* query() const { return mQuery; }

    /// Shows only \p fields, in this order, with \p captions as headers (the field names when
    /// captions are missing). An empty list shows every column.
    void setColumns(const QStringList& fields, const QStringList& captions = {});
    /// The query field index shown in model column \p column.
    int fieldIndexOfColumn(int column) const;
    /// Allows editing of every column (true) or none (false; the default).
    void setEditable(bool editable);
    /// Allows editing of the named columns only.
    void setEditableFields(const QStringList& fields);
    /// Rows fetched per fetchMore() (default 256).
    void setFetchBatchSize(int rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

signals:
    /// A post from setData() failed or was refused; \p message is the error's text.
    void postFailed(const QString& message);

private:
    void rebuildColumns();

    QPointer<Query> mQuery; // null once the dataset is destroyed: the model then shows nothing
    QStringList mFieldNames;
    QStringList mCaptions;
    QVector<int> mColumns;
    QVector<bool> mEditableColumns;
    QStringList mEditableFields;
    bool mAllEditable = false;
    int mBatch = 256;
    int mRows = 0;
};

} // namespace plat::db

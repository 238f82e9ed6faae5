// The list pieces the forms repeat: a dataset's rows in a grid, search box, counts, navigators.
#include "app/dataset_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/kelb_utils_forms.h"
#include "platform/db/dataset_model.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace kelb {

// Connects a database query to the list widgets of the forms and keeps the grid's selected row and
// the query's current record in step. Rows pass from the query through DataSetModel and a
// GridColumnsProxy to the view, where ListCellDelegate edits numbers. A click goes through
// onCurrentRowChanged to the query, and a move of the query comes back through showCurrent;
// mSyncing keeps the two from answering each other. Moves pass an optional guard and run inside an
// optional runner. DataSetNavigator offers the same query as a row of buttons, and small helpers
// build plain grids and queries.
ListColumn listColumn(const char* field, const char* caption, ListColumn::Kind kind, int decimals,
                      bool editable) {
    ListColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromLatin1(caption);
    c.kind = kind;
    c.decimals = decimals;
    c.editable = editable;
    return c;
}

namespace {

// A number as typed: sign, digits with one "." and an optional exponent (partial input allowed).
const QRegularExpression kNumberPattern(QStringLiteral("^[-+]?[0-9]*\\.?[0-9]*([eE][-+]?[0-9]*)?$"));

} // namespace

// The base class gets a lambda that looks up mListRule at each call, so a rule set later takes
// effect. Without a rule the cell gets default CellColours.
ListCellDelegate::ListCellDelegate(QObject* parent)
    : CellColourDelegate(
          [this](const QModelIndex& index, bool selected) {
              return mListRule ? mListRule(index, selected) : CellColours{};
          },
          parent) {}

// Number columns get a line edit that accepts only number characters. Columns of other kinds, and
// indexes from a model that is not a GridColumnsProxy, keep the base class's editor.
QWidget* ListCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const auto* proxy = dynamic_cast<const GridColumnsProxy*>(index.model());
    if (!proxy || !proxy->isNumberColumn(index.column()))
        return CellColourDelegate::createEditor(parent, option, index);
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new QRegularExpressionValidator(kNumberPattern, edit));
    return edit;
}

void ListCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const auto* proxy = dynamic_cast<const GridColumnsProxy*>(index.model());
    if (!edit || !proxy || !proxy->isNumberColumn(index.column())) {
        CellColourDelegate::setEditorData(editor, index);
        return;
    }
    // Null becomes an empty text, which setModelData turns back into null. The C locale writes "."
    // as decimal point whatever the user's settings, matching the validator's pattern.
    const QVariant value = index.data(Qt::EditRole);
    // The stored value in full, not the display's rounding, so an unchanged cell writes it back as it was.
    edit->setText(value.isNull() ? QString() : QLocale::c().toString(value.toDouble(), 'g', 15));
}

void ListCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const auto* proxy = dynamic_cast<const GridColumnsProxy*>(index.model());
    if (!edit || !proxy || !proxy->isNumberColumn(index.column())) {
        CellColourDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = edit->text().trimmed();
    // Emptying the cell is how a user stores null; it is not read as zero.
    if (text.isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // An unfinished number ("-", "1e") leaves the cell as it was.
    if (ok && std::isfinite(value))
        model->setData(index, value, Qt::EditRole);
}

// The dataset must not be null, because its signals are connected here. The view starts read-only
// with single selection, and columns come later through setColumns.
DataSetList::DataSetList(plat::db::Query* dataset, const QString& viewName, QWidget* parent)
    : QWidget(parent), mDataset(dataset) {
    setObjectName(viewName + QStringLiteral("_list"));
    mView = new QTableView(this);
    mView->setObjectName(viewName);
    mView->setSelectionBehavior(QAbstractItemView::SelectRows);
    mView->setSelectionMode(QAbstractItemView::SingleSelection);
    mView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mView->verticalHeader()->setDefaultSectionSize(20);
    mView->verticalHeader()->setVisible(false);
    mModel = new plat::db::DataSetModel(dataset, this);
    mProxy = new GridColumnsProxy(this);
    mProxy->setSourceModel(mModel);
    mView->setModel(mProxy);
    mDelegate = new ListCellDelegate(this);
    mView->setItemDelegate(mDelegate);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mView, 1);

    connect(mView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                onCurrentRowChanged(current.isValid() ? current.row() : -1,
                                    previous.isValid() ? previous.row() : -1);
            });
    connect(dataset, &plat::db::Query::currentChanged, this, [this] { showCurrent(); });
    // A reopened query is read to its end unless grid mode is on. Fetching comes before
    // showCurrent, so that the current row is already in the grid when it is selected.
    connect(dataset, &plat::db::Query::reset, this, [this] {
        if (!mDataset || !mDataset->active())
            return;
        if (!mGridMode) {
            const auto fetch = [this] { mDataset->fetchAll(); };
            // The runner, when set, wraps the work in the form's own handling; without one the
            // work runs directly.
            mRunner ? mRunner(fetch) : fetch();
        }
        giveRoomToText();
        showCurrent();
    });
}

void DataSetList::giveRoomToText() {
    // The last column that shows a text field (a description, say) takes the room the list has
    // beside its columns; which fields hold text the open dataset tells.
    if (!mDataset || !mDataset->active())
        return;
    // Stays -1 when no column qualifies. Both the column's kind and the field's database type must
    // be text, so a numeric field listed as Text is passed over, as is a field the query lacks.
    int lastText = -1;
    for (int i = 0; i < int(mColumns.size()); ++i) {
        const int field = mDataset->fieldIndex(mColumns[size_t(i)].field);
        if (mColumns[size_t(i)].kind == ListColumn::Kind::Text && field >= 0 &&
            (mDataset->fieldInfo(field).type == plat::db::FieldType::Text ||
             mDataset->fieldInfo(field).type == plat::db::FieldType::TextBlob))
            lastText = i;
    }
    GiveRoomToColumn(mView, lastText);
}

DataSetList::~DataSetList() = default;

// Replaces the whole column setup. A new proxy is built instead of changing the old one, so
// number, date and check formats of earlier columns cannot linger.
void DataSetList::setColumns(const std::vector<ListColumn>& columns) {
    mColumns = columns;
    QStringList fields, captions, editable;
    for (const ListColumn& c : columns) {
        fields << c.field;
        captions << c.caption;
        if (c.editable)
            editable << c.field;
    }
    mModel->setColumns(fields, captions);
    mModel->setEditableFields(editable);
    auto* proxy = new GridColumnsProxy(this);
    for (int i = 0; i < int(columns.size()); ++i) {
        switch (columns[size_t(i)].kind) {
        case ListColumn::Kind::Number:
            proxy->setDecimals(i, columns[size_t(i)].decimals);
            break;
        case ListColumn::Kind::Date:
            proxy->setDateColumn(i);
            break;
        case ListColumn::Kind::Check:
            proxy->setCheckColumn(i);
            break;
        case ListColumn::Kind::Text:
            break;
        }
    }
    // Edits pass through the proxy only if at least one column is editable; the edit triggers at
    // the end follow the same test.
    proxy->setPassEdits(!editable.isEmpty());
    proxy->setSourceModel(mModel);
    // The selection model belongs to the old proxy: keep the connection by re-making it.
    QItemSelectionModel* oldSelection = mView->selectionModel();
    mView->setModel(proxy);
    // setModel() gives the view a new selection model but does not delete the old one. Both old
    // objects go only after the view has switched to the new proxy.
    delete oldSelection;
    delete mProxy;
    mProxy = proxy;
    connect(mView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                onCurrentRowChanged(current.isValid() ? current.row() : -1,
                                    previous.isValid() ? previous.row() : -1);
            });
    // Wide enough for its caption; the rows are not looked at, so a large list costs nothing here.
    // A check column shows no text: its caption is all it needs, the room goes to the texts.
    const QFontMetrics metrics(mView->horizontalHeader()->font());
    // With a caption 60 pixels wide and a default section of 100, a check column gets 84 and a
    // column of another kind gets 100.
    for (int i = 0; i < int(columns.size()); ++i) {
        const int caption = metrics.horizontalAdvance(columns[size_t(i)].caption) + 24;
        mView->setColumnWidth(i, columns[size_t(i)].kind == ListColumn::Kind::Check
                                     ? caption
                                     : qMax(caption, mView->horizontalHeader()->defaultSectionSize()));
    }
    giveRoomToText();
    FitColumnsToTexts(mView);
    mView->setEditTriggers(editable.isEmpty()
                               ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
}

// Changes one heading without rebuilding the proxy, so formats and selection model stay. The model
// takes complete lists, hence the loop over all columns. A column may grow for its new caption but
// does not shrink, and an unknown field changes no caption.
void DataSetList::setCaption(const QString& field, const QString& caption) {
    QStringList fields, captions;
    for (ListColumn& c : mColumns) {
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            c.caption = caption;
        fields << c.field;
        captions << c.caption;
    }
    mModel->setColumns(fields, captions);
    const int column = columnOf(field);
    const QFontMetrics metrics(mView->horizontalHeader()->font());
    if (column >= 0)
        mView->setColumnWidth(column,
                              qMax(mView->columnWidth(column), metrics.horizontalAdvance(caption) + 24));
}

QString DataSetList::caption(const QString& field) const {
    for (const ListColumn& c : mColumns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return c.caption;
    return {};
}

QStringList DataSetList::editableFields() const {
    QStringList fields;
    for (const ListColumn& c : mColumns)
        if (c.editable)
            fields << c.field;
    return fields;
}

// Field names are compared without regard to case. The result is the position in the grid, not the
// field's index in the query, and -1 if there is no such column.
int DataSetList::columnOf(const QString& field) const {
    for (int i = 0; i < int(mColumns.size()); ++i)
        if (mColumns[size_t(i)].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QLineEdit* DataSetList::addSearch(const QString& editName, const QString& label) {
    // A list has one search box: a second call returns the first, and its name and label are
    // ignored.
    if (mSearch)
        return mSearch;
    mSearchLabel = new QLabel(label, this);
    mSearchLabel->setObjectName(editName + QStringLiteral("_label"));
    mSearch = new QLineEdit(this);
    mSearch->setObjectName(editName);
    auto* row = new QHBoxLayout;
    row->addWidget(mSearchLabel);
    row->addWidget(mSearch, 1);
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, row);
    connect(mSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        // When the guard refuses, the last accepted text comes back: after "ab", a refused "abc"
        // shows "ab" again. Signals are blocked meanwhile, or restoring the text would run this
        // handler once more.
        if (mSearchGuard && !mSearchGuard()) {
            const QSignalBlocker block(mSearch);
            mSearch->setText(mSearchText);
            return;
        }
        mSearchText = text;
        emit searchChanged(text);
    });
    return mSearch;
}

// Creates the label empty below the grid; the caller sets its text. Later calls return the same
// label.
QLabel* DataSetList::addCountLabel(const QString& name) {
    if (mCount)
        return mCount;
    mCount = new QLabel(this);
    mCount->setObjectName(name);
    layout()->addWidget(mCount);
    return mCount;
}

void DataSetList::addFirstLast(const QString& firstName, const QString& lastName) {
    if (mFirst)
        return;
    auto make = [this](const QString& name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        return b;
    };
    mFirst = make(firstName, QStringLiteral("First"));
    mLast = make(lastName, QStringLiteral("Last"));
    auto* row = new QHBoxLayout;
    row->addWidget(mFirst);
    row->addWidget(mLast);
    row->addStretch();
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(mFirst, &QToolButton::clicked, this, [this] {
        if (mDataset && mDataset->active() && !mDataset->isEmpty())
            chooseRow(0);
    });
    connect(mLast, &QToolButton::clicked, this, [this] {
        if (!mDataset || !mDataset->active() || mDataset->isEmpty())
            return;
        // All rows are fetched before the count is read, so the index is that of the true last
        // row: 249 for 250 rows.
        const auto fetch = [this] { mDataset->fetchAll(); };
        mRunner ? mRunner(fetch) : fetch();
        chooseRow(mDataset->recordCount() - 1);
    });
}

// Extended selection changes what selectedRows returns; the query still follows the one current
// row.
void DataSetList::setMultiSelect(bool on) {
    mView->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> DataSetList::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : mView->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model gives rows in no promised order, so they are sorted into grid order.
    std::sort(rows.begin(), rows.end());
    // With nothing selected, the query's current row stands in, so a command on the selection
    // still has a row to work on. The list is empty when there is no current row either.
    if (rows.isEmpty() && mDataset && mDataset->active() && mDataset->recNo() >= 0)
        rows << mDataset->recNo();
    return rows;
}

// One value per row of selectedRows, in ascending row order. A closed query or an unknown field
// gives an empty list.
QVariantList DataSetList::selectedValues(const QString& field) const {
    QVariantList values;
    if (!mDataset || !mDataset->active())
        return values;
    const int index = mDataset->fieldIndex(field);
    if (index < 0)
        return values;
    for (int row : selectedRows())
        values << mDataset->valueAt(row, index);
    return values;
}

void DataSetList::setColourRule(CellColourDelegate::Rule rule) {
    mDelegate->setRule(std::move(rule));
    // No model data changed, so the view has to be told to repaint with the new colours.
    mView->viewport()->update();
}

// Turning grid mode off fetches the rest of an open query at once. Turning it on affects the next
// reset and drops no rows already read.
void DataSetList::setGridMode(bool on) {
    mGridMode = on;
    if (!on && mDataset && mDataset->active()) {
        const auto fetch = [this] { mDataset->fetchAll(); };
        mRunner ? mRunner(fetch) : fetch();
    }
}

// Moves the query from code, where onCurrentRowChanged serves the user's clicks. The guard is
// asked first, then the query moves, and mMoved runs only after a successful move.
void DataSetList::chooseRow(int row) {
    if (!mDataset || !mDataset->active() || row < 0)
        return;
    // Already on that row: neither guard nor mMoved runs, and only the grid's selection is brought
    // into line.
    if (row == mDataset->recNo()) {
        showCurrent();
        return;
    }
    const auto move = [this, row] {
        if (mGuard && !mGuard()) {
            showCurrent();
            return;
        }
        if (!mDataset->setRecNo(row)) {
            showCurrent();
            return;
        }
        if (mMoved)
            mMoved();
    };
    mRunner ? mRunner(move) : move();
    // Whatever the outcome, the grid ends on the row where the query really stands.
    showCurrent();
}

// Brings the grid's selection to the query's record. It returns at once while mSyncing is set,
// which is how a move started by a click avoids changing the selection a second time.
void DataSetList::showCurrent() {
    if (!mDataset || mSyncing)
        return;
    const int row = mDataset->active() ? mDataset->recNo() : -1;
    // A closed query, or a record the proxy does not hold, leaves the selection as it is.
    if (row < 0 || row >= mProxy->rowCount()) {
        return;
    }
    if (mView->currentIndex().row() == row)
        return;
    mSyncing = true;
    // Blocking keeps onCurrentRowChanged from answering this change. The view misses the signals
    // too, so the scrolling and repainting below are done by hand.
    const QSignalBlocker block(mView->selectionModel());
    mView->selectionModel()->setCurrentIndex(mProxy->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    mView->scrollTo(mProxy->index(row, 0));
    mView->viewport()->update();
    mSyncing = false;
}

// Carries the user's choice of row over to the query. A row that the query is already on needs no
// move and does not trouble the guard.
void DataSetList::onCurrentRowChanged(int row, int /*previous*/) {
    if (mSyncing || row < 0 || !mDataset || !mDataset->active() || row == mDataset->recNo())
        return;
    mSyncing = true;
    // Clears the flag even if the guard or the move throws; a flag left set would stop the grid
    // from following the query.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{mSyncing};
    const auto move = [this, row] {
        if (mGuard && !mGuard())
            return;
        if (mDataset->setRecNo(row) && mMoved)
            mMoved();
    };
    mRunner ? mRunner(move) : move();
    // Cleared before the scope ends because showCurrent below does nothing while it is set. If row
    // 7 was clicked and the guard refused at record 3, the selection returns to 3.
    mSyncing = false;
    // A refused or failed move puts the selection back where the dataset stands.
    if (mDataset && mDataset->active() && mDataset->recNo() != row)
        showCurrent();
}

// ---------------------------------------------------------------------------------------------

namespace {

// The navigator's buttons by bit of DataSetNavigator::Button: name, caption, and the dataset move
// of a move button. The move buttons come first in the row.
struct NavigatorButton {
    const char* name;
    const char* caption;
    // Null for the four editing buttons, which have no built-in action and act through a handler.
    void (plat::db::Query::*move)();
};
// The position in this table is the button's bit number, so entries cannot be reordered without
// changing the Button values, kRowOrder and updateButtons.
const NavigatorButton kNavigatorButtons[] = {
    {"Delete", "Delete", nullptr},
    {"Edit", "Edit", nullptr},
    {"Post", "Post", nullptr},
    {"Cancel", "Cancel", nullptr},
    {"First", "|<", &plat::db::Query::first},
    {"Prior", "<", &plat::db::Query::prior},
    {"Next", ">", &plat::db::Query::next},
    {"Last", ">|", &plat::db::Query::last},
};
// Display order as table indexes. A mask with bits 0 and 4 shows "|<" before "Delete".
constexpr int kRowOrder[] = {4, 5, 6, 7, 0, 1, 2, 3};

} // namespace

// Creates only the buttons whose bits are set in the mask. Object names are the prefix plus the
// table name, so prefix "nav" gives "navFirst". The dataset may be null.
DataSetNavigator::DataSetNavigator(plat::db::Query* dataset, int buttons, const QString& namePrefix,
                                   QWidget* parent)
    : QWidget(parent), mDataset(dataset) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const int i : kRowOrder) {
        if (!(buttons & (1 << i)))
            continue;
        const NavigatorButton& kind = kNavigatorButtons[i];
        auto* b = new QToolButton(this);
        const QString name = QString::fromLatin1(kind.name);
        b->setObjectName(namePrefix + name);
        b->setText(QString::fromLatin1(kind.caption));
        // Move buttons show only signs, so their name serves as tooltip.
        if (kind.move)
            b->setToolTip(name);
        layout->addWidget(b);
        mButtons[i] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { clicked(i); });
    }
    layout->addStretch();
    if (dataset) {
        connect(dataset, &plat::db::Query::stateChanged, this, [this] { updateButtons(); });
        connect(dataset, &plat::db::Query::reset, this, [this] { updateButtons(); });
        connect(dataset, &plat::db::Query::currentChanged, this, [this] { updateButtons(); });
    }
    updateButtons();
}

// A handler replaces the built-in move entirely and is called directly, without the runner. An
// editing button without a handler does nothing.
void DataSetNavigator::clicked(int index) {
    if (mHandlers[index]) {
        mHandlers[index]();
        return;
    }
    const auto move = kNavigatorButtons[index].move;
    if (!move || !mDataset)
        return;
    // Captures local variables by reference, so the runner has to finish this work before it
    // returns.
    const auto work = [&] {
        if (mDataset && mDataset->active() && !mDataset->isEmpty())
            (mDataset->*move)();
    };
    mRunner ? mRunner(work) : work();
}

// Expects a single button bit; a combination matches none and gives null, as does a button left
// out of the mask.
QToolButton* DataSetNavigator::button(Button which) const {
    for (int i = 0; i < kButtonCount; ++i)
        if (which == (1 << i))
            return mButtons[i];
    return nullptr;
}

void DataSetNavigator::setHandler(Button which, std::function<void()> handler) {
    for (int i = 0; i < kButtonCount; ++i)
        if (which == (1 << i))
            mHandlers[i] = std::move(handler);
}

// Delete and Edit need a current record that is not being edited; Post and Cancel need an edit in
// progress. A closed query disables all four.
void DataSetNavigator::updateButtons() {
    const bool active = mDataset && mDataset->active();
    const bool editing = active && mDataset->editing();
    const bool browsing = active && !editing && !mDataset->isEmpty() && mDataset->recNo() >= 0;
    // The move buttons stay enabled: a move with nothing to move to does nothing.
    const bool enabled[4] = {browsing, browsing, editing, editing};
    // Indexes 0 to 3 are the bits of Delete, Edit, Post and Cancel. While editing, the array reads
    // false, false, true, true.
    for (int i = 0; i < 4; ++i)
        if (mButtons[i])
            mButtons[i]->setEnabled(enabled[i]);
}

// The name serves both as the navigator's object name and as the prefix of its buttons, so
// "navRuns" contains "navRunsFirst".
DataSetNavigator* MakeMoveNavigator(plat::db::Query* dataset, const QString& name, QWidget* parent,
                                    HandlerRunner runner) {
    auto* navigator = new DataSetNavigator(dataset, DataSetNavigator::kMoveButtons, name, parent);
    navigator->setObjectName(name);
    navigator->setRunner(std::move(runner));
    return navigator;
}

// ---------------------------------------------------------------------------------------------

QTableView* MakeReadOnlyGrid(QWidget* parent, const QString& name) {
    // The grid comes without a model, which the caller sets.
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    return grid;
}

// Sets the SQL but does not open the query; the caller does that. The parent is passed on as the
// query's owner.
plat::db::Query* MakeNamedQuery(plat::db::Transaction* transaction, QObject* parent, const QString& name,
                                const QString& sql) {
    auto* query = new plat::db::Query(transaction, parent);
    query->setObjectName(name);
    query->setSql(sql);
    return query;
}

QString notAvailableText() {
    return QStringLiteral("Not available in this version.");
}

// The tooltip tells the user why the button is disabled, in the wording that notAvailableText
// keeps in one place.
void markNotAvailable(QWidget* button) {
    button->setEnabled(false);
    button->setToolTip(notAvailableText());
}

} // namespace kelb

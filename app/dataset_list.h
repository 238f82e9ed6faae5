// The list pieces the forms repeat: a dataset's rows in a grid that follows the dataset's current
// record, with an optional search box, count label, First/Last buttons, and the record navigator.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/grid_models.h"
#include "platform/db/query.h"

class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace plat::db {
class DataSetModel;
} // namespace plat::db

namespace kelb {

/// Runs a handler body inside the owning form's handler boundary (errors shown, never thrown).
using HandlerRunner = std::function<void(const std::function<void()>&)>;

/// One column of a DataSetList: the dataset field it shows, its caption and how it is shown.
struct ListColumn {
    enum class Kind { Text, Number, Date, Check };
    QString field;
    QString caption;
    Kind kind = Kind::Text;
    /// Decimals of a Number column.
    int decimals = 2;
    /// Whether the cell can be edited in place (the dataset needs an update object).
    bool editable = false;
};

/// A column of a list from the names the schema headers spell as C strings.
ListColumn listColumn(const char* field, const char* caption,
                      ListColumn::Kind kind = ListColumn::Kind::Number, int decimals = 2,
                      bool editable = false);

/// Paints the cells of a DataSetList (colour rule) and edits its number columns with an editor
/// that accepts numbers only ("." as decimal point, an optional exponent), so text that is no
/// number never reaches the dataset; an emptied number cell writes NULL.
class ListCellDelegate : public CellColourDelegate {
public:
    explicit ListCellDelegate(QObject* parent);
    /// The colour rule (none: the style's colours).
    void setRule(Rule rule) { mListRule = std::move(rule); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    Rule mListRule;
};

/// The rows of a Query in a grid (a QTableView over a DataSetModel), kept on the dataset's
/// current record both ways: choosing a row moves the dataset there (after the move guard agrees),
/// and a move of the dataset selects its row. The pieces around the grid are optional: a search
/// box with its label above it, a count label and First/Last buttons below it. What a search or a
/// count means is the owner's: the list only shows the widgets and reports the changes.
/// In grid mode (the default) rows are fetched as they scroll into view; with grid mode off every
/// row is fetched when the dataset opens. The dataset is not owned and must outlive the list
/// (give both the same parent). GUI thread only.
class DataSetList : public QWidget {
    Q_OBJECT
public:
    /// \p viewName is the object name of the grid (the form's name for it, e.g. "cxGridTV1").
    DataSetList(plat::db::Query* dataset, const QString& viewName, QWidget* parent);
    ~DataSetList() override;

    QTableView* view() const { return mView; }
    plat::db::DataSetModel* model() const { return mModel; }
    GridColumnsProxy* proxy() const { return mProxy; }
    ListCellDelegate* delegate() const { return mDelegate; }
    plat::db::Query* dataset() const { return mDataset; }

    /// The columns shown, in order. The last Text column that shows a text field takes the room
    /// the list has beside its columns (see GiveRoomToColumn).
    void setColumns(const std::vector<ListColumn>& columns);
    /// Replaces the caption of the column showing \p field (a unit suffix appended, say).
    void setCaption(const QString& field, const QString& caption);
    QString caption(const QString& field) const;
    /// The fields of the columns that can be edited in place.
    QStringList editableFields() const;
    /// The grid column showing \p field, -1 when none does.
    int columnOf(const QString& field) const;

    /// Adds a search box with the label \p label above the grid; the owner reacts to
    /// searchChanged(). Answers the edit (named \p editName).
    QLineEdit* addSearch(const QString& editName, const QString& label = QStringLiteral("Search"));
    /// Asked before a changed search text is taken; answering false puts the text taken last back
    /// into the box without a change signal, and searchChanged() is not emitted (e.g. while a
    /// record below the list is being edited, which a new search would take away).
    void setSearchGuard(std::function<bool()> guard) { mSearchGuard = std::move(guard); }
    QLineEdit* searchEdit() const { return mSearch; }
    QLabel* searchLabel() const { return mSearchLabel; }
    /// Adds a label below the grid (named \p name) the owner writes counts into.
    QLabel* addCountLabel(const QString& name);
    QLabel* countLabel() const { return mCount; }
    /// Adds First and Last buttons below the grid; they move the dataset like a click does.
    void addFirstLast(const QString& firstName, const QString& lastName);
    QToolButton* firstButton() const { return mFirst; }
    QToolButton* lastButton() const { return mLast; }

    /// Several rows may be selected (rows stay highlighted; the current row still moves the dataset).
    void setMultiSelect(bool on);
    /// The selected rows in ascending order; the current row when none is selected.
    QList<int> selectedRows() const;
    /// The values of \p field in the selected rows (selectedRows() order).
    QVariantList selectedValues(const QString& field) const;

    /// Asked before the dataset follows a row the user chose; answering false keeps the dataset
    /// and puts the selection back (e.g. while a record below it is being edited).
    void setMoveGuard(std::function<bool()> guard) { mGuard = std::move(guard); }
    /// Runs the handlers of the list (moves, fetches, the rows a scroll brings into view) inside
    /// the owner's boundary.
    void setRunner(HandlerRunner runner) {
        mRunner = std::move(runner);
        mProxy->setFetchRunner(mRunner);
    }
    /// Called after the dataset moved to a row the user chose (or First/Last).
    void setMoved(std::function<void()> moved) { mMoved = std::move(moved); }
    /// The colours of the cells.
    void setColourRule(CellColourDelegate::Rule rule);

    /// Grid mode: rows come in as they are scrolled into view (on), or all at open (off).
    void setGridMode(bool on);
    bool gridMode() const { return mGridMode; }

    /// Moves the dataset to \p row as a click on it does (guard, runner, moved callback).
    void chooseRow(int row);
    /// Selects the dataset's current row in the grid without moving anything.
    void showCurrent();

signals:
    /// The search text changed (typed or set).
    void searchChanged(const QString& text);

private:
    void onCurrentRowChanged(int row, int previous);
    void giveRoomToText();

    QPointer<plat::db::Query> mDataset;
    QTableView* mView = nullptr;
    plat::db::DataSetModel* mModel = nullptr;
    GridColumnsProxy* mProxy = nullptr;
    ListCellDelegate* mDelegate = nullptr;
    QLineEdit* mSearch = nullptr;
    QLabel* mSearchLabel = nullptr;
    QLabel* mCount = nullptr;
    QToolButton* mFirst = nullptr;
    QToolButton* mLast = nullptr;
    std::vector<ListColumn> mColumns;
    std::function<bool()> mGuard;
    std::function<bool()> mSearchGuard;
    QString mSearchText;
    HandlerRunner mRunner;
    std::function<void()> mMoved;
    bool mGridMode = true;
    bool mSyncing = false;
};

/// A record navigator: the move buttons First, Prior, Next and Last and the buttons Delete, Edit,
/// Post and Cancel (those asked for), in one row in that order. A move button moves the dataset
/// (while it is open and holds a record) inside the runner, unless the owner gave the move a
/// handler of its own (an owner that moves through a list of its own gives every move one and no
/// dataset); the move buttons are always enabled. The other buttons are enabled by the dataset's
/// state (Edit and Delete while browsing a record, Post and Cancel while editing), and a click
/// calls the owner's handler for it, which decides what the command does; the navigator itself
/// changes nothing.
class DataSetNavigator : public QWidget {
public:
    enum Button { Delete = 1, Edit = 2, Post = 4, Cancel = 8, First = 16, Prior = 32, Next = 64, Last = 128 };
    /// First, Prior, Next and Last.
    static constexpr int kMoveButtons = First | Prior | Next | Last;
    /// \p namePrefix names the buttons (prefix + "First", "Prior", "Next", "Last", "Delete", "Edit",
    /// "Post", "Cancel"). The move buttons show "|<", "<", ">" and ">|" with their names as
    /// tooltips, the others their names. \p dataset may be null when the owner handles every button.
    DataSetNavigator(plat::db::Query* dataset, int buttons, const QString& namePrefix, QWidget* parent);

    QToolButton* button(Button which) const;
    /// The handler of a button (run by the owner inside its boundary).
    void setHandler(Button which, std::function<void()> handler);
    /// Runs the moves of the dataset inside the owner's handler boundary.
    void setRunner(HandlerRunner runner) { mRunner = std::move(runner); }
    /// Enables the buttons for the dataset's state now (also done on every state change).
    void updateButtons();

private:
    static constexpr int kButtonCount = 8;
    void clicked(int index);

    QPointer<plat::db::Query> mDataset;
    QToolButton* mButtons[kButtonCount] = {};
    std::function<void()> mHandlers[kButtonCount];
    HandlerRunner mRunner;
};

/// A navigator of the move buttons over \p dataset, named \p name (its buttons \p name + "First"
/// and so on), whose moves run inside \p runner.
DataSetNavigator* MakeMoveNavigator(plat::db::Query* dataset, const QString& name, QWidget* parent,
                                    HandlerRunner runner);

/// A read-only grid named \p name that chooses one whole row at a time and shows no row header.
QTableView* MakeReadOnlyGrid(QWidget* parent, const QString& name);

/// A dataset of \p parent named \p name (the form's name for it, e.g. "QPR") that runs \p sql in
/// \p transaction.
plat::db::Query* MakeNamedQuery(plat::db::Transaction* transaction, QObject* parent, const QString& name,
                                const QString& sql);

/// Shows \p button disabled with the tooltip "Not available in this version.": a command whose
/// work this build does not have never looks as if it did something.
void markNotAvailable(QWidget* button);
/// The tooltip markNotAvailable() gives.
QString notAvailableText();

} // namespace kelb

// The forms that edit one record at a time beside the list of all: the list, the record's navigator, the
// search, and the steps that read their datasets again and find the record.
#pragma once

#include <QString>
#include <functional>

#include "app/dataset_list.h"
#include "app/form_dialog.h"

class QComboBox;
class QLayout;
class QLineEdit;
class QTableView;
class QToolButton;
class QWidget;

namespace plat::db {
class Query;
class UpdateSql;
} // namespace plat::db

namespace kelb {

class FieldBindings;

/// A form that edits one record at a time beside the list of all (the projects, the report
/// templates). Its list `cxGrid1` shows one column of the list dataset in the grid `cxGridTV1`,
/// with the search box `Edit1` above it and the list's First and Last buttons below it; the
/// navigator `DBNavigator2` of the record dataset holds Edit, Post and Cancel (and what else the
/// form asks for), its buttons named "btnNav" and the button ("btnNavPost"). The form lays both
/// out. The record is the detail of the list's current row: the form opens it (locateRecord()).
///
/// While the record is edited the list stays where it is (a row the user chooses, First, Last) and
/// takes no search text, saying why (standard message 3). After a post, a new record and a failed
/// command the form reads its datasets again (reopenDatasets()) and the list finds its record
/// again (showAgain()); so does a command on the listed records that lost a race against another
/// user's program (runListCommand()). GUI thread only.
class RecordListForm : public FormDialog {
public:
    ~RecordListForm() override;

    // --- the list and the record's navigator
    DataSetList* cxGrid1 = nullptr;
    QTableView* cxGridTV1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton *btnNavFirst = nullptr, *btnNavLast = nullptr;
    DataSetNavigator* DBNavigator2 = nullptr;
    QToolButton *btnNavEdit = nullptr, *btnNavPost = nullptr, *btnNavCancel = nullptr;

    // --- event handlers
    /// The search text was taken: "New" is enabled only while it is empty, and the list is read
    /// again for it and shows its current row's record.
    void Edit1Change();
    void btnNavEditClick();
    /// Posts a pending edit (committed at once), then reads the datasets again and shows the
    /// record the post kept (recordToShowAgain()).
    void btnNavPostClick();
    void btnNavCancelClick();

    /// Runs \p body inside the form's boundary; a failed command that left the list closed is
    /// followed by the datasets read again, back on recordToShowAgain(). Answers true when \p body
    /// completed.
    bool guarded(const std::function<void()>& body) override;

protected:
    RecordListForm(AppContext& context, QWidget* parent);

    /// What the list is made of.
    struct ListParts {
        plat::db::Query* list;
        plat::db::Query* record;
        /// The column of the list the grid shows.
        ListColumn column;
        /// The navigator's buttons besides Edit, Post and Cancel (DataSetNavigator::Button bits).
        int moreButtons = 0;
        /// The name of a count label between the grid and First/Last; empty: none.
        QString countLabel = {};
    };
    /// Makes the list and the navigator as children of the form and wires them.
    void createRecordList(const ListParts& parts);
    /// The command that makes a new record: enabled only while the search box is empty.
    void setNewCommand(QWidget* command) { mNewCommand = command; }
    /// Lays the form out: the list on the left with \p belowList (may be null) under it, and
    /// \p commands above \p pages on the right, which get four fifths of the width.
    void layOutBesideList(QLayout* commands, QWidget* pages, QWidget* belowList = nullptr);
    /// Wires the record's controls: a user's change starts the edit (beginEdit()) inside the boundary.
    void bindRecord(FieldBindings& bindings);
    /// A dataset of the form named \p name that runs \p sql in the data module's IBTransAC1.
    plat::db::Query* browseQuery(const QString& name, const QString& sql);
    /// Makes the update object of \p record, filled by \p fill, and gives it \p record, which runs
    /// \p beforePost before each post. FormDestroy hands it back (releaseRecordUpdate()).
    static plat::db::UpdateSql* newRecordUpdate(plat::db::Query* record, void (*fill)(plat::db::UpdateSql&),
                                                std::function<void()> beforePost);
    /// Takes the update object from the record dataset and deletes it.
    void releaseRecordUpdate(plat::db::UpdateSql*& update);
    /// Fills \p box with the rows of \p lookup, fetched to its end: the text of \p textField of each
    /// (trimmed), with the value of \p keyField as its data. The box is emptied first and stays
    /// empty while \p lookup is closed.
    static void fillLookup(QComboBox* box, plat::db::Query& lookup, const char* keyField,
                           const char* textField);

    // --- what the form does in the shared steps
    /// Closes the form's datasets and opens them again for the search text (the list first).
    virtual void reopenDatasets() = 0;
    /// Moves the list to the record \p id (-2: stays on its current row) and opens that record.
    virtual void locateRecord(int id) = 0;
    /// The record a post or a failed command shows again (the list row before the post).
    virtual int recordToShowAgain() const = 0;
    /// A user's change while the list shows no record: says why nothing can be edited.
    virtual void refuseEdit() = 0;
    /// Shows the record's fields again after its edit was cancelled.
    virtual void recordCancelled() = 0;

    // --- the shared steps
    bool editing() const;
    /// Whether the record is not being edited; otherwise says so (standard message 3).
    bool notEditing();
    /// Puts the record into edit state for a user's change; false when there is none to edit.
    bool beginEdit();
    /// Reads the datasets again and shows the record \p id (-2, or an id no longer listed: the
    /// list's first row).
    void showAgain(int id);
    /// Runs \p command, which changes the listed records (a delete, a clone). When it loses a race
    /// against another user's program, the list may no longer be what is stored: the datasets are
    /// read again, back on recordToShowAgain() where that record is still listed, before the race
    /// goes on to the boundary, which says what could not be done.
    void runListCommand(const std::function<void()>& command);
    /// After the list dataset reopened: goes to the record \p id (its first row when \p id is no
    /// longer listed; -2 or any negative id: nowhere) and shows the list's row.
    void moveListTo(int id);
    /// Opens the record dataset (closed) on the list's current row: its parameter \p keyField gets
    /// the row's \p keyField, -1 when the list holds no row.
    void openListedRecord(const char* keyField);

    /// True while the form loads its controls from the record (changes are then not the user's).
    bool mLoading = false;

private:
    plat::db::Query* mList = nullptr;
    plat::db::Query* mRecord = nullptr;
    QWidget* mNewCommand = nullptr;
};

} // namespace kelb

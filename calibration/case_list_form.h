// The case-list form the single-panel tools share: the current project's cases of one tool with
// search, add, clone, delete, the case's common fields, the summary grid and its export.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

#include "app/dataset_list.h"
#include "calibration/case_list_core.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;
class THookHelpSystem;

namespace plat::db {
class Query;
class UpdateSql;
} // namespace plat::db

namespace kelb {

struct AppContext;
class DataSetNavigator;
class FieldBindings;
class RadioGroup;

/// The case-list form of a single-panel tool (TfrmProfileFunc, TfrmSSF, TfrmEdgeEffect, and the
/// percent-hardrock tool to come). A tool derives from it, passing its CaseListDefinition: in its
/// constructor it adds its inputs (to generalToolLayout() or to pages of its own, insertPage()),
/// binds them (bindings()), names the deeper datasets that hang below the case (addDetailDataset),
/// the labels that get the length unit (addLengthLabel) and the summary columns
/// (setSummaryColumns), then calls completeForm().
///
/// Datasets: the project `QPR`; the list `QDD_Grid` (the project's cases by code, filtered by the
/// search text as a bound pattern); the case `QDetail` (the tool's QPF, QSF, QEF ...) following the
/// list's current row, with its update object `IBUDetail`. They browse in the data module's
/// IBTransAC1 and a posted case is stored (committed) at once through its write transaction; Add,
/// Clone and Delete each commit on their own. After every change the datasets are read again
/// (ReloadCaseDatasets) and the list finds its case again.
///
/// Editing: the case's controls put it into edit on the user's first change (refused with standard
/// message 1 while there is no case); `DBNavigator2` posts or cancels. While the case is being
/// edited the list does not move, and Add, the search and closing the form are refused with standard
/// message 3; Clone and the tools' calculations post the edit first. A post whose number edit holds
/// text that is no number is refused with the text named, and the case stays in edit.
class CaseListForm : public QDialog {
public:
    ~CaseListForm() override;

    // --- datasets (owned by the form)
    plat::db::Query* QPR = nullptr;
    plat::db::Query* QDD_Grid = nullptr;
    /// The case (the tool's detail dataset, named by the definition).
    plat::db::Query* QDetail = nullptr;
    plat::db::UpdateSql* IBUDetail = nullptr;

    // --- toolbar
    QPushButton* btnNew = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnClose = nullptr;
    /// Edit, post and cancel of the case.
    DataSetNavigator* DBNavigator2 = nullptr;

    // --- the case list
    DataSetList* cxGrid1 = nullptr;
    QTableView* cxGridTV1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    /// The count of listed cases (the definition's name, lblCountPF or lblCountSF).
    QLabel* lblCount = nullptr;
    /// First and last row of the list (DBNavigator1).
    QToolButton* btnNavFirst = nullptr;
    QToolButton* btnNavLast = nullptr;

    // --- pages
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsSummary = nullptr;

    // --- General page: the common fields
    QLineEdit* dbCode = nullptr;
    QLineEdit* dbID = nullptr;
    QLineEdit* dbDescr = nullptr;
    QPlainTextEdit* dbComment = nullptr;
    QCheckBox* dbActive = nullptr;
    RadioGroup* dbRGUnits = nullptr;
    QLineEdit* dbDateCreated = nullptr;
    QLineEdit* dbDateModified = nullptr;
    /// Clone and delete (the definition's names, e.g. btnCopyPanel and btnDelCase).
    QPushButton* btnCopy = nullptr;
    QPushButton* btnDelete = nullptr;

    // --- Summary page
    DataSetList* cxGrid2 = nullptr;
    QTableView* cxGrid2_QDD_Grid = nullptr;

    // --- form state
    int PR_UNITS = -1; ///< the project's unit system, -1 when its row is missing
    QString PR_CODE;
    int LastCaseID = -1; ///< the list's case before the last post

    // --- event handlers
    void FormCreate();
    void FormShow();
    /// Answers whether the form may close (refused while the case is edited).
    bool FormClose();
    void FormDestroy();
    void btnNewClick();
    /// Clone: the copy appears in the list, which stays on the case that was cloned.
    void CloneCurrentCase();
    /// Delete, after the question.
    void DeleteCurrentCase();
    void Edit1Change();
    void btnExportClick();
    void btnCloseClick();
    /// The user's first change on an empty list: standard message 1; answers false.
    bool DetailBeforeInsert();
    void DetailBeforePost();
    void DetailAfterPost();
    void QDD_GridAfterOpen();
    /// Closes the deeper datasets (the deepest first), the case and the list, then opens the list
    /// (for the search text) and the others again in that order.
    void ReloadCaseDatasets();
    /// Appends the project's length unit to the tool's length labels.
    /// \throws plat::Error "Range check error" when the project's unit system is neither 0 nor 1.
    void AddUnitSuffixes();

    // --- for the tools
    const CaseListDefinition& definition() const { return mDefinition; }
    AppContext& context() const { return mContext; }
    FieldBindings* bindings() const { return mBindings; }
    /// The key of the case shown, 0 when there is none.
    int currentCaseKey() const;
    /// True while the case is in edit or insert state.
    bool editing() const;
    /// Whether the list holds a case; otherwise standard message 4 with the subject word.
    bool casesListed();
    /// Whether the case is not being edited; otherwise standard message 3.
    bool notEditing();
    /// Posts a pending edit of the case as the navigator does (answers true when nothing is pending).
    /// A refused or failed post answers false or throws; the case stays in edit.
    bool postPendingEdit();
    /// Moves the list to the case \p key (its first case when it is not listed).
    void locateCase(int key);
    /// Writes \p columns of every row of \p dataset to a workbook the user names (the tools' save
    /// dialog; the final name ".xlsx", asked about when it differs from the chosen one and exists).
    void exportDataset(plat::db::Query& dataset, const std::vector<ExportColumn>& columns);
    /// The columns of a grid as an export writes them (field and caption).
    static std::vector<ExportColumn> exportColumns(const std::vector<ListColumn>& columns);
    /// Runs \p body inside the form's handler boundary.
    void guarded(const std::function<void()>& body);

protected:
    CaseListForm(AppContext& context, const CaseListDefinition& definition, QWidget* parent);

    /// The column of the General page beside the common fields, for the tool's inputs.
    QVBoxLayout* generalToolLayout() const { return mGeneralTool; }
    /// Adds a page before the summary page.
    void insertPage(QWidget* page, const QString& caption);
    void setSummaryColumns(const std::vector<ListColumn>& columns);
    /// A dataset below the case (e.g. its results), closed before and opened after it.
    void addDetailDataset(plat::db::Query* dataset);
    void addLengthLabel(QLabel* label);
    /// Ends construction once the tool has added its controls and bindings: the update statements
    /// for the bound fields, and the wiring.
    void completeForm();

    /// Called when the case dataset opened or followed the list (the tool's AfterOpen).
    virtual void caseOpened() {}
    /// Called at the end of FormShow.
    virtual void formShown() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void createDatasets();
    void createControls();
    void wireEvents();

    AppContext& mContext;
    CaseListDefinition mDefinition;
    FieldBindings* mBindings = nullptr;
    QVBoxLayout* mGeneralTool = nullptr;
    THookHelpSystem* mHelpHook = nullptr;
    std::vector<plat::db::Query*> mDetails;
    std::vector<ListColumn> mSummaryColumns;
    QList<QLabel*> mLengthLabels;
    QString mSearchText;
    bool mShown = false;
    bool mReloading = false;
};

} // namespace kelb

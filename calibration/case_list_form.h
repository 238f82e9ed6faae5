// The case-list form the single-panel tools share: the current project's cases of one tool with
// search, add, clone, delete, the case's common fields, the summary grid and its export.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

#include "app/dataset_list.h"
#include "calibration/case_list_core.h"
#include "calibration/tool_dialog.h"

class QCheckBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace plat::db {
class Query;
class UpdateSql;
} // namespace plat::db

namespace kelb {

struct AppContext;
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
class CaseListForm : public ToolDialog {
public:
    ~CaseListForm() override;

    // --- datasets (owned by the form)
    plat::db::Query* QPR = nullptr;
    plat::db::Query* QDD_Grid = nullptr;
    /// The case (the tool's detail dataset, named by the definition).
    plat::db::Query* QDetail = nullptr;
    plat::db::UpdateSql* IBUDetail = nullptr;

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
    void FormShow() override;
    void FormDestroy();
    void btnNewClick() override;
    /// Clone: the copy appears in the list, which stays on the case that was cloned.
    void CloneCurrentCase();
    /// Delete, after the question.
    void DeleteCurrentCase();
    void Edit1Change();
    void btnExportClick() override;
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
    /// Whether the list holds a case; otherwise standard message 4 with the subject word.
    bool casesListed();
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

private:
    void createDatasets();
    void createControls();
    void wireEvents();

    CaseListDefinition mDefinition;
    FieldBindings* mBindings = nullptr;
    QVBoxLayout* mGeneralTool = nullptr;
    QHBoxLayout* mGeneralPage = nullptr;
    std::vector<plat::db::Query*> mDetails;
    std::vector<ListColumn> mSummaryColumns;
    QList<QLabel*> mLengthLabels;
    QString mSearchText;
    bool mReloading = false;
};

/// A single-panel tool that calculates one value of its case from the panel's width (`DBEdit11`)
/// and depth (`DBEdit12`), a choice (`DBRadioGroup5`) and inputs of its own, shows it read-only
/// (`DBEdit3`) and writes the calculation's report to `memProgress` (cleared when the form shows).
/// The tool builds its General page in steps, in this order: its own labels, createPanelInputs(),
/// its own inputs, createCalculation(), then newPanelForm(), its own rows, finishPanelForm().
class PanelCalculationForm : public CaseListForm {
public:
    // --- the tools' names for the shared components
    QLabel* lblCountSF = nullptr;
    QPushButton* btnCopyCase = nullptr;
    QPushButton* btnDelCase = nullptr;

    // --- inputs, result and report on the General page
    QLabel* lblPanelWidth = nullptr;
    QLabel* lblPanelDepth = nullptr;
    QLineEdit* DBEdit11 = nullptr; ///< the panel width
    QLineEdit* DBEdit12 = nullptr; ///< the panel depth
    RadioGroup* DBRadioGroup5 = nullptr;
    QLineEdit* DBEdit3 = nullptr; ///< the calculated value, read-only
    QPlainTextEdit* memProgress = nullptr;
    QPushButton* btnCalculate = nullptr;

    // --- event handlers
    void btnCopyCaseClick() { CloneCurrentCase(); }
    void btnDelCaseClick() { DeleteCurrentCase(); }
    virtual void btnCalculateClick() = 0;

protected:
    /// Creates the width and depth labels; both get the length unit.
    PanelCalculationForm(AppContext& context, const CaseListDefinition& definition, QWidget* parent);

    /// A label named \p name on the General page.
    QLabel* newLabel(const char* name, const char* caption);
    /// An edit named \p name on the General page.
    QLineEdit* newInput(const char* name);
    /// The width and depth edits.
    void createPanelInputs();
    /// The result edit, the choice captioned \p choiceCaption, the Calculate button and the report.
    void createCalculation(const QString& choiceCaption, const QStringList& choices);
    /// The input rows, starting with the width and depth.
    QFormLayout* newPanelForm();
    /// Ends \p form with the Calculate button and puts it, then the report, on the General page.
    void finishPanelForm(QFormLayout* form);
    /// Binds the width and depth edits to the fields \p width and \p depth.
    void bindPanel(const char* width, const char* depth);
    /// Calculates the listed case: a pending edit is posted first, so the value is calculated from,
    /// and stored with, the inputs as the user left them. \p run calculates and stores the case \p key
    /// and answers its report, or nothing when it refused (having said why); the report then
    /// replaces memProgress and the list is read again, staying on the case.
    void calculateCase(const std::function<std::optional<QStringList>(int key)>& run);

    void formShown() override;
};

} // namespace kelb

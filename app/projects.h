// The projects form: the list and editor of the project table, new, clone and delete, presets, scenarios,
// export.
#pragma once

#include "app/field_bindings.h"
#include "app/placeholder_form.h"
#include "app/record_list_form.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace plat::db {
class DataSetModel;
class Query;
class UpdateSql;
} // namespace plat::db

namespace kelb {
struct AppContext;
class CellColourDelegate;
class RadioGroup;
} // namespace kelb

/// "Projects": lists every project, edits the current one through IBUPR, creates ("Add
/// Project"), clones and deletes projects, fills the subsidence-engineering parameters from the
/// regional presets, shows the project's scenarios and the summary of all projects, exports the
/// list, opens the location map and makes a project the current one. All datasets run in
/// IBTransAC1 (posts and commands commit in IBTransAC2). Editing a field of the shown project puts QPR into
/// edit state; the navigator's post and cancel buttons end it (see kelb::RecordListForm).
class TfrmProjects : public kelb::RecordListForm {
public:
    /// \p showProjectCode puts a code into the main form's current-project panel (may be empty).
    TfrmProjects(kelb::AppContext& context, std::function<void(const QString&)> showProjectCode,
                 QWidget* parent = nullptr);
    ~TfrmProjects() override;

    // --- datasets
    plat::db::Query* QDD_Grid = nullptr;
    plat::db::Query* QPR = nullptr;
    plat::db::Query* QSC = nullptr;
    plat::db::Query* QRG = nullptr;
    plat::db::Query* QST = nullptr;
    plat::db::Query* QST2 = nullptr;
    plat::db::UpdateSql* IBUPR = nullptr;

    // --- count below the list (search, list and navigators: kelb::RecordListForm)
    QLabel* lblCount = nullptr;

    // --- pages
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsScenarios = nullptr;
    QWidget* tsSummary = nullptr;

    // --- General page
    QLineEdit* dbPR_ID = nullptr;
    QLineEdit* dbCode = nullptr;
    QLineEdit* dbDescr = nullptr;
    QLineEdit* dbDate = nullptr;
    QCheckBox* dbActive = nullptr;
    QLineEdit* dbLatitude = nullptr;
    QLineEdit* dbLongitude = nullptr;
    QLabel* lblElevation = nullptr;
    QLineEdit* dbElevation = nullptr;
    QLineEdit* dbElevationM = nullptr;
    kelb::RadioGroup* dbRGUnits = nullptr;
    QRadioButton* rbUnitsEnglish = nullptr;
    QRadioButton* rbUnitsMetric = nullptr;
    QPlainTextEdit* dbComment = nullptr;
    QLineEdit* dbDateCreated = nullptr;
    QLineEdit* dbDateModified = nullptr;
    QPushButton* btnShowMap = nullptr;
    QPushButton* btnDelProject = nullptr;
    QPushButton* btnCopyProject = nullptr;
    QPushButton* btnExportProject = nullptr;
    QPushButton* btnImportProject = nullptr;
    QLabel* lblImportStatus = nullptr;
    QGroupBox* grpParameters = nullptr;
    kelb::RadioGroup* dbRGRegional = nullptr;
    QRadioButton* rbRegional = nullptr;
    QRadioButton* rbCustom = nullptr;
    QComboBox* cmbRegionProperties = nullptr;
    QComboBox* cmbStateProperties = nullptr;
    QLineEdit* dbTanb = nullptr;
    QLineEdit* dbAngle = nullptr;
    QLineEdit* dbHardrock = nullptr;
    QLineEdit* dbBS = nullptr;
    QLineEdit* dbSlopeCoef = nullptr;
    QLineEdit* dbTimeFactor = nullptr;

    // --- Scenarios and Summary pages
    QTableView* cxGridSC = nullptr;
    QLabel* lblScenarioCount = nullptr;
    QTableView* cxGridSummary = nullptr;

    // --- buttons above the pages
    QPushButton* btnNew = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnCloseSelect = nullptr;
    QPushButton* btnClose = nullptr;

    /// Shows the forms this one opens (the location map); tests replace it.
    kelb::ModalRunner execModal;

    // --- event handlers
    void FormCreate();
    void FormShow() override;
    /// Answers whether the form may close (refused while the project is edited).
    bool FormClose();
    void FormDestroy();
    void btnNewClick();
    void btnCopyProjectClick();
    void btnDelProjectClick();
    void btnCloseSelectClick();
    void btnCloseClick();
    void btnShowMapClick();
    void btnExportClick();
    /// "Export Project and Scenarios": the project shown, with all its scenarios, to one exchange file.
    void btnExportProjectClick();
    /// "Import Project and Scenarios": an exchange file as a new project.
    void btnImportProjectClick();
    /// Writes project \p PR_ID to \p FileName; with \p ShowMessage says so when done.
    void WriteProjectFile(int PR_ID, const QString& FileName, bool ShowMessage);
    /// Imports the project file \p FileName as a new project and shows it; answers whether the
    /// whole file was imported (nothing is written otherwise).
    bool ReadProjectFile(const QString& FileName);
    void dbRGRegionalChange();
    void cmbRegionPropertiesChange();
    void cmbStatePropertiesChange();
    void dbTanbChange();
    void QDD_GridAfterOpen();
    void QPRAfterOpen();
    void QPRBeforePost();

    /// The colour rules of the grids (drawing only), reachable for tests.
    kelb::CellColourDelegate* listColours = nullptr;
    kelb::CellColourDelegate* summaryColours = nullptr;
    kelb::CellColourDelegate* scenarioColours = nullptr;

protected:
    /// FormClose() decides.
    bool closeAllowed() override { return FormClose(); }

private:
    void createControls();
    /// The search, project list, count and navigators left of the pages.
    void createProjectList();
    void createGeneralPage();
    /// "Subsidence Engineering Parameters" on the General page.
    void createParametersGroup();
    void createScenariosPage();
    void createSummaryPage();
    /// The colours of the project, summary and scenario lists (drawing only).
    void createCellColours();
    /// The buttons above the pages.
    QHBoxLayout* createCommandButtons();
    /// The fields the General page's controls show and edit.
    void createBindings();
    void createDatasets();
    void wireEvents();
    void ReopenProjectDatasets();
    void ApplyParameterChoice(const QString& fieldName, const QVariant& value);
    void ShowProjectUnits();
    void loadControls();
    void loadLookups();
    /// Reopens QRG on the regions of parameter group \p group.
    void reopenRegions(const QVariant& group);
    void updateStateControls();
    /// Whether \p dataset holds a project; otherwise says so (standard message 4).
    bool projectListed(const plat::db::Query& dataset);

    // --- the list's steps
    void reopenDatasets() override { ReopenProjectDatasets(); }
    void locateRecord(int projectId) override;
    int recordToShowAgain() const override { return LastProjectID; }
    /// Projects are created only by "Add Project": standard message 1, and the controls reloaded.
    void refuseEdit() override;
    void recordCancelled() override;

    std::function<void(const QString&)> mShowProjectCode;
    plat::db::DataSetModel* mSummaryModel = nullptr;
    plat::db::DataSetModel* mScenarioModel = nullptr;
    kelb::FieldBindings* mBindings = nullptr;
    int LastProjectID = -1;
    bool Refreshing = false;
    bool mWasEditing = false;
    bool mDestroying = false;
};

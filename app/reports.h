// The reports form: the report templates of the current project and the reports made from them.
#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>
#include <vector>

#include "app/field_bindings.h"
#include "app/record_list_form.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace plat::db {
class DataSetModel;
class Query;
class UpdateSql;
} // namespace plat::db

namespace kelb {
struct AppContext;
class RadioGroup;
} // namespace kelb

/// "Report Templates for Project: <code>": lists, adds, edits and deletes the report templates of
/// the current project (IBURE) and generates a report from the chosen template as a document
/// (.docx), as plain text on the "Output" page, or as a workbook (.xlsx). Files are written to the
/// user's temp folder and opened with the desktop's default application. All datasets run in
/// IBTransAC1; editing a field of the template puts QRE into edit state, the navigator's post and
/// cancel buttons end it (see kelb::RecordListForm).
class TfrmReports : public kelb::RecordListForm {
public:
    explicit TfrmReports(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmReports() override;

    // --- datasets
    plat::db::Query* QPR = nullptr;
    plat::db::Query* QDD_Grid = nullptr;
    plat::db::Query* QRE = nullptr;
    plat::db::Query* QSC_Lookup = nullptr;
    plat::db::Query* QPF_Lookup = nullptr;
    plat::db::Query* QSC = nullptr;
    plat::db::Query* QRP = nullptr;
    plat::db::UpdateSql* IBURE = nullptr;

    // --- the navigator's Delete (search, list and the other buttons: kelb::RecordListForm)
    QToolButton* btnNavDelete = nullptr;

    // --- pages
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsGeneral = nullptr;
    QWidget* tsScenarioOptions = nullptr;
    QWidget* tsOutput = nullptr;

    // --- General page
    QLineEdit* dbRE_CODE = nullptr;
    QLineEdit* dbRE_ID = nullptr;
    QLineEdit* dbRE_DESCR = nullptr;
    QLineEdit* dbRE_COMMENT = nullptr;
    QCheckBox* dbRE_ACTIVE_OPT = nullptr;
    QComboBox* cmbSC_CODE = nullptr;
    QComboBox* cmbPF_CODE = nullptr;
    kelb::RadioGroup* dbRGType = nullptr;
    QRadioButton* rbTypeInfluence = nullptr;
    QRadioButton* rbTypeProfile = nullptr;
    QGroupBox* grpOutputOptions = nullptr;
    QCheckBox* dbRE_PR_DATA = nullptr;
    QCheckBox* dbRE_SC_DATA = nullptr;
    kelb::RadioGroup* dbRGUnits = nullptr;
    QRadioButton* rbUnitsEnglish = nullptr;
    QRadioButton* rbUnitsMetric = nullptr;
    kelb::RadioGroup* RGFormat = nullptr;
    QRadioButton* rbFormatDocument = nullptr;
    QRadioButton* rbFormatNotepad = nullptr;
    QRadioButton* rbFormatSpreadsheet = nullptr;

    // --- Print Scenario Options page
    QGroupBox* grpMinePlanOptions = nullptr;
    QCheckBox* dbRE_SC_MP_DATA = nullptr;
    QCheckBox* dbRE_SC_PP_DATA = nullptr;
    QCheckBox* dbRE_SC_PP_FINAL_MEAS = nullptr;
    QCheckBox* dbRE_SC_PP_DYNAM_MEAS = nullptr;
    QCheckBox* dbRE_SC_RESULT_FINAL = nullptr;
    QCheckBox* dbRE_SC_RESULT_DYNAM = nullptr;

    // --- Output page
    QPlainTextEdit* memOutput = nullptr;

    // --- buttons
    QPushButton* btnNewRecord = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;

    /// Opens a written report with the desktop's application; QDesktopServices::openUrl unless a
    /// test replaces it. Answers whether an application took it.
    std::function<bool(const QUrl&)> openUrl;

    // --- unit state
    int ReportProjectId = -1;
    int LastReportID = -1;
    int ReportFormat = 0;
    QDateTime ReportTime;
    QString ReportText;
    QString BasicScenarioCode;
    int ExcelRow = 1;
    int ExcelColumn = 1;
    /// The file the last document or workbook report was written to.
    QString LastReportFile;

    // --- event handlers
    void FormCreate();
    void FormShow() override;
    /// Answers whether the form may close (refused while a template is edited).
    bool FormClose();
    void FormDestroy();
    void btnNewRecordClick();
    void btnPrintClick();
    void btnCloseClick();
    void QREBeforeInsert();
    void QREBeforePost();
    void QREAfterDelete();
    void btnNavDeleteClick();

    // --- routines
    void ReopenReportDatasets();

protected:
    /// FormClose() decides.
    bool closeAllowed() override { return FormClose(); }

private:
    void createDatasets();
    void createControls();
    void wireEvents();
    void openTemplate();
    void loadControls();
    void loadLookups();
    bool templateListed();
    /// The report of the chosen format, from the current template.
    void generate();
    void openReportFile(const QString& path);

    // --- the list's steps
    void reopenDatasets() override { ReopenReportDatasets(); }
    void locateRecord(int reportId) override;
    int recordToShowAgain() const override { return LastReportID; }
    void refuseEdit() override { QREBeforeInsert(); }
    void recordCancelled() override { loadControls(); }

    kelb::FieldBindings* mBindings = nullptr;
};

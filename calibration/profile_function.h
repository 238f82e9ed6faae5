// The profile-function tool: the project's panels, each panel's final subsidence profile by the
// profile-function method, stored, charted, listed and reported.
#pragma once

#include "calibration/case_list_form.h"

#include <QString>
#include <QVariant>

class QChartView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace kelb {
class RadioGroup;
}

/// "Profile Function Method" (captioned with the project's code once shown): a case-list form whose
/// cases are panels (PROF_FUNCTION). The page "Panel Information" holds the panel's inputs and
/// Calculate; "Graph", "Table" and "Report" show the stored profile (PROF_FUNCTION_RESULTS, `QPFR`)
/// and the last calculation's report.
///
/// Calculate first stores a pending edit of the panel, then calculates from the stored inputs and
/// replaces the panel's profile in one transaction (kelb::RunProfileFunction). Inputs outside the
/// method's range (a width-to-depth ratio below 0.44, a panel narrower than twice its edge offset, a
/// depth, factor, inflection distance or point spacing of 0 or less) are refused with a message that
/// is also logged, and the stored profile stays as it was.
class TfrmProfileFunc : public kelb::CaseListForm {
public:
    explicit TfrmProfileFunc(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmProfileFunc() override;

    // --- the tool's names for the shared components
    plat::db::Query* QPF = nullptr;
    plat::db::UpdateSql* IBUPF = nullptr;
    QLabel* lblCountPF = nullptr;
    QPushButton* btnCopyPanel = nullptr;
    QPushButton* btnDelCase = nullptr;

    // --- the panel's results (a detail of QPF, by distance)
    plat::db::Query* QPFR = nullptr;

    // --- Panel Information page
    QWidget* tsPanelInformation = nullptr;
    QLabel* lblPanelWidth = nullptr;
    QLabel* lblPanelDEpth = nullptr;
    QLabel* lblExtractThick = nullptr;
    QLabel* lblPointSpacing = nullptr;
    QLineEdit* DBEdit3 = nullptr;              ///< PF_PANEL_WIDTH
    QLineEdit* DBEdit4 = nullptr;              ///< PF_PANEL_DEPTH
    QLineEdit* DBEdit5 = nullptr;              ///< PF_PANEL_THICKNESS
    QLineEdit* DBEdit6 = nullptr;              ///< PF_PERCENT_HR
    QLineEdit* DBEdit7 = nullptr;              ///< PF_ZERO_SUBS_PERCENT
    QLineEdit* DBEdit8 = nullptr;              ///< PF_ZERO_SUBS_VALUE
    QLineEdit* DBEdit9 = nullptr;              ///< PF_POINT_SPACING
    QLineEdit* DBEdit10 = nullptr;             ///< PF_EXTR_RATIO
    kelb::RadioGroup* DBRadioGroup2 = nullptr; ///< "Panel Type"
    kelb::RadioGroup* DBRadioGroup3 = nullptr; ///< "Calculation Mode"
    kelb::RadioGroup* DBRadioGroup4 = nullptr; ///< "Zero Subsidence Definition"
    QCheckBox* cxDBCheckBox1 = nullptr;        ///< "Plot Angle of Draw" (stored only)
    QCheckBox* cxDBCheckBox2 = nullptr;        ///< "Automatic Point Spacing"
    QPushButton* btnCalculate = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget* tsGraph = nullptr;
    QWidget* tsTable = nullptr;
    QWidget* tsReport = nullptr;
    QChartView* Chart1 = nullptr;
    kelb::DataSetList* cxGrid3 = nullptr;
    QTableView* cxGrid3_QPFR = nullptr;
    QLabel* lblCountPFR = nullptr;
    QPushButton* btnExportData = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnShowReport = nullptr;

    // --- event handlers
    void btnCopyPanelClick() { CloneCurrentCase(); }
    void btnDelCaseClick() { DeleteCurrentCase(); }
    void btnCalculateClick();
    void btnShowReportClick();
    void btnExportDataClick();
    void DBRadioGroup2Change();
    void DBRadioGroup4Change();
    void cxDBCheckBox2Click();
    void QPFAfterOpen();
    void QPFRAfterOpen();
    /// Enables the edits that depend on option column \p columnName (any case) for \p value.
    void SetOptionControls(const QString& columnName, const QVariant& value);
    /// Draws the stored profile of the list's panel with the gob and solid-coal lines.
    void PlotProfile();

protected:
    void caseOpened() override { QPFAfterOpen(); }
    void formShown() override;

private:
    void createToolControls();
    /// Enables the dependent edits for the stored options of the panel.
    void applyStoredOptions();

    std::vector<kelb::ListColumn> mResultColumns;
};

// The percent-hardrock tool: the project's drillholes with their logs layer by layer, and each
// hole's percent of its length in hard formations.
#pragma once

#include "app/placeholder_form.h"
#include "calibration/case_list_form.h"
#include "calibration/hardrock_core.h"

#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

/// "Percent Hardrock Estimation" (captioned with the project's code once shown): a case-list form
/// whose cases are drillholes (DRILLHOLES). The General page adds the hole's date and collar and
/// Calculate, which stores a pending edit of the hole first, then stores the hole's percent
/// hardrock (kelb::RunPercentHardrock) and writes its report to `memProgress`; a hole without
/// layers or of no thickness gets no percent and a message says why.
///
/// The page "Drillhole Data" lists the current hole's layers (`QDD`, by start depth, filtered by
/// `Edit2`): description and "Sum as HR" are edited in the grid and stored when changed; Add Record
/// appends a layer of the typed thickness below the deepest one (to the hole current when Add Record
/// was pressed); Import Data opens the drillhole import for the current hole; Export Data writes the
/// layers to a workbook. Add Record and Import Data are refused while the hole is being edited.
///
/// While open the form is kelb::frmHardRock() of its context.
class TfrmHardRock : public kelb::CaseListForm {
public:
    explicit TfrmHardRock(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmHardRock() override;

    // --- the tool's names for the shared components
    plat::db::Query* QDH = nullptr;
    plat::db::UpdateSql* IBUDH = nullptr;
    QLabel* lblCountSF = nullptr;
    QPushButton* btnCopyDrillhole = nullptr;
    QPushButton* btnDelDrillhole = nullptr;

    // --- General page
    QLineEdit* cxDBDateEdit1 = nullptr; ///< DH_DATE_DRILLED ("yyyy-mm-dd")
    QLineEdit* DBEdit4 = nullptr;       ///< DH_X
    QLineEdit* DBEdit5 = nullptr;       ///< DH_Y
    QLineEdit* DBEdit6 = nullptr;       ///< DH_ELEVATION
    QLineEdit* DBEdit3 = nullptr;       ///< DH_HR, read-only
    QPlainTextEdit* memProgress = nullptr;
    QPushButton* btnCalculate = nullptr;

    // --- "Drillhole Data" page
    QWidget* tsDrillholeData = nullptr;
    /// The current hole's layers (a detail of the list, by start depth).
    plat::db::Query* QDD = nullptr;
    plat::db::UpdateSql* IBUDD = nullptr;
    kelb::DataSetList* cxGrid3 = nullptr;
    QTableView* cxGrid3DrillHoleData = nullptr;
    /// Edit, post and cancel of the layers.
    kelb::DataSetNavigator* DBNavigator3 = nullptr;
    QLineEdit* Edit2 = nullptr; ///< "Filter"
    QPushButton* btnExportHole = nullptr;
    QPushButton* btnImportHole = nullptr;
    QPushButton* btnAddRecord = nullptr;
    QGroupBox* grpHoleInfo = nullptr;
    QLineEdit* edtThickness = nullptr;
    QLineEdit* edtDescr = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    /// Shows the drillhole import modally (tests replace it to drive the form).
    kelb::ModalRunner execModal;

    // --- event handlers
    void btnCopyDrillholeClick() { CloneCurrentCase(); }
    void btnDelDrillholeClick() { DeleteCurrentCase(); }
    void btnCalculateClick();
    void btnAddRecordClick();
    void btnCancelClick();
    void btnOKClick();
    void Edit2Change();
    void btnExportHoleClick();
    void btnImportHoleClick();

    /// The hole shown (key 0 when the list is empty), for the import.
    kelb::DrillholeRef currentDrillhole() const;

protected:
    void formShown() override;

private:
    void createToolControls();
    void createLayerPage();
    void wireToolEvents();

    std::vector<kelb::ListColumn> mLayerColumns;
    /// The hole Add Record was pressed for.
    kelb::DrillholeRef mAddRecordHole;
};

namespace kelb {
/// The percent-hardrock form while it is open, else null.
TfrmHardRock* frmHardRock(AppContext& context);
} // namespace kelb

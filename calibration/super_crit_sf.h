// The supercritical subsidence factor tool: the project's cases, each case's factor from the hardrock
// in the overburden and the mining method.
#pragma once

#include "calibration/case_list_form.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelb {
class RadioGroup;
}

/// "Supercritical Subsidence Factor Estimation" (captioned with the project's code once shown): a
/// case-list form whose cases are rows of SUPER_CRIT_SF. Calculate stores a pending edit of the case
/// first, then stores the case's factor (kelb::RunSuperCritSF) and writes its report to
/// `memProgress`.
class TfrmSSF : public kelb::CaseListForm {
public:
    explicit TfrmSSF(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmSSF() override;

    // --- the tool's names for the shared components
    plat::db::Query* QSF = nullptr;
    plat::db::UpdateSql* IBUSF = nullptr;
    QLabel* lblCountSF = nullptr;
    QPushButton* btnCopyCase = nullptr;
    QPushButton* btnDelCase = nullptr;

    // --- inputs, result and report on the General page
    QLabel* lblPanelWidth = nullptr;
    QLabel* lblPanelDepth = nullptr;
    QLineEdit* DBEdit11 = nullptr;             ///< SF_PANEL_WIDTH
    QLineEdit* DBEdit12 = nullptr;             ///< SF_PANEL_DEPTH
    QLineEdit* DBEdit13 = nullptr;             ///< SF_PERCENT_HR
    kelb::RadioGroup* DBRadioGroup5 = nullptr; ///< "Mining Method"
    QLineEdit* DBEdit3 = nullptr;              ///< SF_SSF, read-only
    QPlainTextEdit* memProgress = nullptr;
    QPushButton* btnCalculate = nullptr;

    // --- event handlers
    void btnCopyCaseClick() { CloneCurrentCase(); }
    void btnDelCaseClick() { DeleteCurrentCase(); }
    void btnCalculateClick();

protected:
    void formShown() override;
};

// The supercritical subsidence factor tool: the project's cases, each case's factor from the hardrock
// in the overburden and the mining method.
#pragma once

#include "calibration/case_list_form.h"

class QLineEdit;

/// "Supercritical Subsidence Factor Estimation" (captioned with the project's code once shown): a
/// case-list form whose cases are rows of SUPER_CRIT_SF. Calculate stores a pending edit of the case
/// first, then stores the case's factor (kelb::RunSuperCritSF) and writes its report to
/// `memProgress`.
class TfrmSSF : public kelb::PanelCalculationForm {
public:
    explicit TfrmSSF(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmSSF() override;

    // --- the tool's names for the shared components (SF_PANEL_WIDTH in DBEdit11, SF_PANEL_DEPTH in
    // DBEdit12, "Mining Method" in DBRadioGroup5, SF_SSF in DBEdit3)
    plat::db::Query* QSF = nullptr;
    plat::db::UpdateSql* IBUSF = nullptr;

    QLineEdit* DBEdit13 = nullptr; ///< SF_PERCENT_HR

    // --- event handlers
    void btnCalculateClick() override;
};

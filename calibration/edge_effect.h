// The edge-effect offset tool: the project's cases, each case's offset from its width, depth and
// calculation mode.
#pragma once

#include "calibration/case_list_form.h"

class QLabel;

/// "Edge Effect Offset Estimation" (captioned with the project's code once shown): a case-list form
/// whose cases are rows of EDGE_EFFECT. Calculate stores a pending edit of the case first, then
/// stores the case's offset (kelb::RunEdgeEffect) and writes its report to `memProgress`; a depth of
/// 0 or less is refused with a message that is also logged, and nothing is stored.
class TfrmEdgeEffect : public kelb::PanelCalculationForm {
public:
    explicit TfrmEdgeEffect(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmEdgeEffect() override;

    // --- the tool's names for the shared components (EF_PANEL_WIDTH in DBEdit11, EF_PANEL_DEPTH in
    // DBEdit12, "Calculation Mode" in DBRadioGroup5, EF_EDGE_EFFECT in DBEdit3)
    plat::db::Query* QEF = nullptr;
    plat::db::UpdateSql* IBUEF = nullptr;

    QLabel* lblEdgeEffectOffset = nullptr;

    // --- event handlers
    void btnCalculateClick() override;
};

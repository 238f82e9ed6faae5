// The edge-effect offset tool: the project's cases, each case's offset from its width, depth and
// calculation mode.
#pragma once

#include "calibration/case_list_form.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelb {
class RadioGroup;
}

/// "Edge Effect Offset Estimation" (captioned with the project's code once shown): a case-list form
/// whose cases are rows of EDGE_EFFECT. Calculate stores a pending edit of the case first, then
/// stores the case's offset (kelb::RunEdgeEffect) and writes its report to `memProgress`; a depth of
/// 0 or less is refused with a message that is also logged, and nothing is stored.
class TfrmEdgeEffect : public kelb::CaseListForm {
public:
    explicit TfrmEdgeEffect(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmEdgeEffect() override;

    // --- the tool's names for the shared components
    plat::db::Query* QEF = nullptr;
    plat::db::UpdateSql* IBUEF = nullptr;
    QLabel* lblCountSF = nullptr;
    QPushButton* btnCopyCase = nullptr;
    QPushButton* btnDelCase = nullptr;

    // --- inputs, result and report on the General page
    QLabel* lblPanelWidth = nullptr;
    QLabel* lblPanelDepth = nullptr;
    QLabel* lblEdgeEffectOffset = nullptr;
    QLineEdit* DBEdit11 = nullptr;             ///< EF_PANEL_WIDTH
    QLineEdit* DBEdit12 = nullptr;             ///< EF_PANEL_DEPTH
    kelb::RadioGroup* DBRadioGroup5 = nullptr; ///< "Calculation Mode"
    QLineEdit* DBEdit3 = nullptr;              ///< EF_EDGE_EFFECT, read-only
    QPlainTextEdit* memProgress = nullptr;
    QPushButton* btnCalculate = nullptr;

    // --- event handlers
    void btnCopyCaseClick() { CloneCurrentCase(); }
    void btnDelCaseClick() { DeleteCurrentCase(); }
    void btnCalculateClick();

protected:
    void formShown() override;
};

// The edge-effect offset form, headless: the calculation mode chosen and not yet posted is stored and
// used, the offset and report shown; a depth of 0 is refused with its message and nothing stored.
#include "calibration/edge_effect.h"

#include "app/radio_group.h"
#include "calibration/case_list_core.h"
#include "tests/calibration/case_tools_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Drives the edge-effect form by clicks and checks the table, the widgets and the messages against
// each other. Each test inserts its case before opening the form, so that there is a row to
// calculate, then presses Calculate and reads that row back by its key.
class EdgeEffectFormTest : public kelb::test::CaseToolsTest {
protected:
    double storedOffset(int key) {
        return number(QStringLiteral("select EF_EDGE_EFFECT from EDGE_EFFECT where EF_ID = %1").arg(key));
    }
};

} // namespace

TEST_F(EdgeEffectFormTest, TheChosenModeIsStoredAndUsedAndTheOffsetReported) {
    const int key = addCase(kelb::EdgeEffectCases(), "EdgeEffect01",
                            {{"EF_PANEL_WIDTH", 800.0}, {"EF_PANEL_DEPTH", 600.0}, {"EF_CALC_MODE_OPT", 0}});
    auto form = openForm<TfrmEdgeEffect>();
    EXPECT_EQ(form->lblEdgeEffectOffset->text(), "Edge Effect Offset (m)");
    EXPECT_EQ(form->DBRadioGroup5->item(0)->text(), "Average Profile");
    EXPECT_EQ(form->DBRadioGroup5->item(1)->text(), "Conservative Profile");
    // The row was inserted with mode 0 and nothing posts this click, so 120 below, where mode 0
    // would give 150, shows that Calculate stores the pending choice before it runs.
    form->DBRadioGroup5->item(1)->click();
    form->btnCalculate->click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select EF_CALC_MODE_OPT from EDGE_EFFECT where EF_ID = %1").arg(key)),
              1);
    EXPECT_EQ(storedOffset(key), 120.0);
    EXPECT_EQ(form->DBEdit3->text(), "120.00");
    // The whole text is compared, so an extra line or a trailing line break fails too.
    EXPECT_EQ(form->memProgress->toPlainText().split('\n'),
              (QStringList{"EDGE EFFECT CALCULATIONS", "Width-to-Depth ratio:    1.33",
                           "Panel Type: Supercritical", "Edge Effect Offset:  120.00"}));
    savePicture(form.get(), "edge_effect_form");
}

TEST_F(EdgeEffectFormTest, ADepthOfZeroIsRefusedWithItsMessageAndNothingIsStored) {
    const int key = addCase(kelb::EdgeEffectCases(), "EdgeEffect01", {{"EF_PANEL_WIDTH", 800.0}});
    auto form = openForm<TfrmEdgeEffect>();
    form->btnCalculate->click();
    EXPECT_EQ(messages(), QStringList{kelb::kMsgPanelDepth});
    EXPECT_TRUE(logged(kelb::kMsgPanelDepth));
    // No offset was given at insertion, so the untouched column reads as NaN. NaN does not equal
    // even itself, which rules out an equality check here.
    EXPECT_TRUE(std::isnan(storedOffset(key)));
    EXPECT_TRUE(form->memProgress->toPlainText().isEmpty());
}

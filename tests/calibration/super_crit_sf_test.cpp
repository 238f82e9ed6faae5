// The supercritical subsidence factor form, headless: a pending edit of the hardrock posted and used
// by Calculate, the factor and report shown, and a number edit holding no number refusing the post.
#include "calibration/super_crit_sf.h"

#include "app/radio_group.h"
#include "tests/calibration/case_tools_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Drives the form through its own widgets and compares what it shows with what the database holds.
// Cases are added before the form is opened, then a test picks one, types into an edit and presses
// Calculate. That press has to post the pending edit first, because the calculation works from the
// stored case. If the post is refused, the form stays in edit mode and no factor is stored.
class SuperCritSFFormTest : public kelb::test::CaseToolsTest {
protected:
    // Reads the column directly, past the form. The tests expect NaN here as long as no factor has
    // been stored.
    double storedFactor(int key) {
        return number(QStringLiteral("select SF_SSF from SUPER_CRIT_SF where SF_ID = %1").arg(key));
    }
};

} // namespace

TEST_F(SuperCritSFFormTest, APendingEditOfTheHardrockIsPostedAndUsedByTheCalculation) {
    const kelb::CaseListDefinition def = kelb::SuperCritSFCases();
    // A second case that must stay untouched; its ratio would be 500 / 600, or 0.83, so a
    // calculation on the wrong case shows in the report.
    addCase(def, "SSF01", {{"SF_PANEL_WIDTH", 500.0}, {"SF_PANEL_DEPTH", 600.0}, {"SF_PERCENT_HR", 0.0}});
    const int key =
        addCase(def, "SSF02", {{"SF_PANEL_WIDTH", 800.0}, {"SF_PANEL_DEPTH", 600.0}, {"SF_PERCENT_HR", 0.0}});
    auto form = openForm<TfrmSSF>();
    EXPECT_EQ(form->windowTitle(), "Supercritical Subsidence Factor Estimation for project: P1");
    EXPECT_EQ(form->lblPanelDepth->text(), "Panel Depth (m)");
    choose(*form, "SSF02");
    // Only typed, not posted: the row still holds 0 when Calculate is pressed.
    type(*form, form->DBEdit13, "20");
    form->DBRadioGroup5->item(1)->click();
    form->btnCalculate->click();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("|").toStdString();
    EXPECT_EQ(number(QStringLiteral("select SF_PERCENT_HR from SUPER_CRIT_SF where SF_ID = %1").arg(key)),
              20.0);
    // Needs both pending changes. Hardrock 20 with the first panel type gives 68.39, and hardrock
    // 0 with the second gives 65.09.
    EXPECT_EQ(storedFactor(key), 58.0887538008527);
    EXPECT_EQ(
        form->memProgress->toPlainText().split('\n'),
        (QStringList{"SUBSIDENCE CALCULATIONS", "Width-to-Depth ratio:    1.33", "Panel Type: Supercritical",
                     "Supercritical subsidence factor (Smax/m):   58.09"}));
    EXPECT_EQ(form->dbCode->text(), "SSF02");
    // The edit shows two decimals, although the column keeps all the digits.
    EXPECT_EQ(form->DBEdit3->text(), "58.09");
    EXPECT_TRUE(std::isnan(number("select SF_SSF from SUPER_CRIT_SF where SF_CODE = 'SSF01'")));
    savePicture(form.get(), "supercritical_factor_form");
}

TEST_F(SuperCritSFFormTest, TextThatIsNoNumberRefusesThePostAndTheCalculation) {
    const int key = addCase(kelb::SuperCritSFCases(), "SSF01", {{"SF_PERCENT_HR", 0.0}});
    auto form = openForm<TfrmSSF>();
    // The last two characters are capital letters O, not zeros.
    type(*form, form->DBEdit11, "8OO");
    form->btnCalculate->click();
    EXPECT_EQ(messages(), QStringList{"'8OO' is not a valid floating point value"});
    EXPECT_TRUE(logged("'8OO' is not a valid floating point value"));
    EXPECT_TRUE(form->editing());
    EXPECT_TRUE(std::isnan(storedFactor(key)));
    // Cancel drops the bad text, so the form can leave edit mode without another attempt to post
    // it.
    form->DBNavigator2->button(kelb::DataSetNavigator::Cancel)->click();
    EXPECT_FALSE(form->editing());
}

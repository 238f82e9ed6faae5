// The main menu's tool items reach the real forms through the form factory.
#include "calibration/calibration_forms.h"

#include "app/placeholder_form.h"
#include "calibration/edge_effect.h"
#include "calibration/hardrock.h"
#include "calibration/profile_function.h"
#include "calibration/regional_params.h"
#include "calibration/super_crit_sf.h"
#include "tests/calibration/case_tools_fixture.h"

#include <gtest/gtest.h>

namespace {

// Checks that the form factory, once the calibration forms are registered, turns each tool's class
// name into a dialog of that very class.
class CalibrationFormsTest : public kelb::test::CaseToolsTest {};

} // namespace

TEST_F(CalibrationFormsTest, TheToolClassNamesMakeTheToolForms) {
    // Registration comes first because the names are looked up in what it has registered.
    kelb::registerCalibrationForms();
    const auto make = [this](const char* name) {
        return std::unique_ptr<QDialog>(kelb::createFormByName(QString::fromLatin1(name), *context, nullptr));
    };
    // A wrong or missing form makes the cast null and fails the check; each temporary dialog is
    // destroyed at the end of its statement.
    EXPECT_TRUE(dynamic_cast<TfrmProfileFunc*>(make("TfrmProfileFunc").get()));
    EXPECT_TRUE(dynamic_cast<TfrmSSF*>(make("TfrmSSF").get()));
    EXPECT_TRUE(dynamic_cast<TfrmEdgeEffect*>(make("TfrmEdgeEffect").get()));
    EXPECT_TRUE(dynamic_cast<TfrmHardRock*>(make("TfrmHardRock").get()));
    EXPECT_TRUE(dynamic_cast<TfrmRegional*>(make("TfrmRegional").get()));
}

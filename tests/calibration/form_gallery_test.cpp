// The calibration and site-parameter forms in the gallery, opened as the menu opens them: the
// calibration form with final and dynamic results listed and charted, the single-panel tools
// with a case calculated, the drillhole import the hardrock form opens, the regional presets listed,
// the charts of a profile and of a dynamic parameter set that read as zero, and the boxes they
// show, each at its opening size, 1366 x 728 and 1920 x 1080.
#include "app/placeholder_form.h"
#include "app/sheet_import_form.h"
#include "calibration/calibrate.h"
#include "calibration/calibration_forms.h"
#include "calibration/calibration_results.h"
#include "calibration/case_list_core.h"
#include "calibration/case_list_form.h"
#include "calibration/hardrock.h"
#include "calibration/profile_function.h"
#include "samples/longwall_sample.h"
#include "tests/calibration/dynamic_calibration_fixture.h"
#include "tests/support/chart_checks.h"
#include "tests/support/form_gallery.h"
#include "tests/support/form_layout_checks.h"

#include <QApplication>
#include <QMainWindow>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace {

using kelb::test::describe;

class CalibrationGalleryTest : public kelb::test::DynamicCalibrationTest {
protected:
    void SetUp() override {
        DynamicCalibrationTest::SetUp();
        kelb::registerCalibrationForms();
    }

    /// The form \p className as the main menu makes it (over \p mainWindow when given), shown at its
    /// own opening size.
    std::unique_ptr<QDialog> openAsTheMenuDoes(const char* className, QWidget* mainWindow = nullptr) {
        std::unique_ptr<QDialog> form(
            kelb::createFormByName(QString::fromLatin1(className), *context, mainWindow));
        if (form) {
            form->show();
            QApplication::processEvents();
        }
        return form;
    }

    static void select(TfrmCalibrate& form, const QString& code) {
        for (int row = 0; row < form.cxGridTV1->model()->rowCount(); ++row)
            if (form.cxGridTV1->model()->index(row, 0).data().toString().trimmed() == code) {
                form.cxGrid1->chooseRow(row);
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no scenario " << code.toStdString();
    }

    /// The result pages the calibration form holds, or null.
    static kelb::CalibrationResults* resultsOf(TfrmCalibrate& form) {
        kelb::CalibrationResults* results = nullptr;
        for (QObject* child : form.children())
            if (auto* r = dynamic_cast<kelb::CalibrationResults*>(child))
                results = r;
        return results;
    }

    int addCase(const kelb::CaseListDefinition& def, const QString& code, QVariantMap columns) {
        columns[def.column("CODE")] = code;
        columns[def.column("PR_ID")] = projectId;
        columns[def.column("UNITS")] = 1;
        return insert(def.table, def.key(), columns);
    }

    /// A profile of a panel \p width wide in a seam \p thickness thick at 600 under 20 % hard rock.
    void addProfileCase(const QString& code, double width, double thickness) {
        addCase(kelb::ProfileFunctionCases(), code,
                {{"PF_PANEL_WIDTH", width},
                 {"PF_PANEL_DEPTH", 600.0},
                 {"PF_PANEL_THICKNESS", thickness},
                 {"PF_PERCENT_HR", 20.0},
                 {"PF_PANEL_TYPE_OPT", 0},
                 {"PF_PREDICTION_MODE_OPT", 0},
                 {"PF_POINT_SPACING_OPT", 1},
                 {"PF_ZERO_SUBS_OPT", 0},
                 {"PF_ZERO_SUBS_PERCENT", 5.0},
                 {"PF_EXTR_RATIO", 80.0},
                 {"PF_POINT_SPACING", 10.0}});
    }

    /// A case of each single-panel tool, a drillhole of four layers and a preset of the user's own.
    void addACaseOfEachTool() {
        addProfileCase("Prof01", 800.0, 2.0);
        addCase(kelb::SuperCritSFCases(), "SSF01",
                {{"SF_PANEL_WIDTH", 500.0}, {"SF_PANEL_DEPTH", 600.0}, {"SF_PERCENT_HR", 20.0}});
        addCase(kelb::EdgeEffectCases(), "Edge01", {});
        const int hole = addCase(kelb::DrillholeCases(), "Hole01", {});
        for (int k = 0; k < 4; ++k)
            insert("DRILLHOLE_DATA", "DD_ID",
                   {{"DD_DH_ID", hole},
                    {"DD_PR_ID", projectId},
                    {"DD_START_DEPTH", 10.0 * k},
                    {"DD_THICKNESS", 10.0},
                    {"DD_DESCRIPTION", k % 2 ? "Sandstone" : "Shale"},
                    {"DD_HR_OPT", k % 2}});

        // The presets the master ships, and one of the user's own under a region of theirs.
        const int region = insert("REGIONS", "RG_ID",
                                  {{"RG_REGION", "Home Field"}, {"RG_ORDER", 4}, {"RG_PR_REG_GROUP_ID", 0}});
        insert("STATE_PARAMS", "ST_ID",
               {{"ST_RG_ID", region},
                {"ST_STATE", "Panel District"},
                {"ST_ORDER", 1},
                {"ST_TANB", 2.2},
                {"ST_ANGLE", 65.55604521958347},
                {"ST_HARDROCK", 25.0},
                {"ST_BS", 0.3},
                {"ST_SLOPE_COEFF", 0.4},
                {"ST_TIME_FACTOR", 0.12},
                {"ST_PRELOADED_OPT", 0}});
    }

    kelb::test::GalleryLog gallery;
};

TEST_F(CalibrationGalleryTest, TheCalibrationFormAsksNoMoreThanALaptopScreen) {
    auto form = openAsTheMenuDoes("TfrmCalibrate");
    ASSERT_TRUE(form);
    std::vector<kelb::test::FormFinding> found = kelb::test::checkMinimumSize(*form);
    for (auto& f : kelb::test::checkLayoutMinimum(*form))
        found.push_back(std::move(f));
    EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    // It still opens at its design size where the screen has the room.
    EXPECT_EQ(form->size(), QSize(1400, 820));
}

TEST_F(CalibrationGalleryTest, TheCalibrationFormWithFinalAndDynamicResults) {
    syntheticScenario();
    dynamicScenarioAtItsTanb("DYN");
    auto dialog = openAsTheMenuDoes("TfrmCalibrate");
    auto& form = static_cast<TfrmCalibrate&>(*dialog);
    kelb::CalibrationResults* results = resultsOf(form);
    ASSERT_TRUE(results);

    select(form, "SYN");
    form.btnCalibrateFinal->click();
    form.PageControl1->setCurrentWidget(form.tabFinal);
    results->btnChartStaticSU->click();
    gallery.look(form, "calibrate-final");

    select(form, "DYN");
    form.btnCalibrateDynamic->click();
    form.PageControl1->setCurrentWidget(form.tabDynamic);
    results->btnChartDynamicSU->click();
    form.PageControl1->setCurrentWidget(form.TabSheet1);
    gallery.look(form, "calibrate-dynamic");

    gallery.lookAtBoxes(dialogs, "calibrate");
    EXPECT_TRUE(gallery.failures().isEmpty()) << gallery.failures().toStdString();
}

TEST_F(CalibrationGalleryTest, TheCalibrationFormOnTheSamplesGriddedScenario) {
    // The sample's longwall predicts on its grid: nothing can be chosen, and the form says why.
    g().CurrentProjectID = kelb::samples::buildLongwallSample(db());
    auto dialog = openAsTheMenuDoes("TfrmCalibrate");
    auto& form = static_cast<TfrmCalibrate&>(*dialog);
    select(form, "LW1");
    EXPECT_TRUE(form.lblNeedsScatteredPoints->isVisible());
    const auto found = kelb::test::runFormGallery(form, "calibrate-sample-gridded");
    EXPECT_TRUE(found.empty()) << describe(found).toStdString();
}

TEST_F(CalibrationGalleryTest, TheSinglePanelToolsAndPresetsWithACaseEach) {
    addACaseOfEachTool();
    for (const char* name :
         {"TfrmProfileFunc", "TfrmSSF", "TfrmEdgeEffect", "TfrmHardRock", "TfrmRegional"}) {
        auto form = openAsTheMenuDoes(name);
        ASSERT_TRUE(form) << name;
        if (auto* tool = dynamic_cast<kelb::PanelCalculationForm*>(form.get()))
            tool->btnCalculate->click();
        // A profile is looked at where it is drawn: its graph in front.
        if (auto* profile = dynamic_cast<TfrmProfileFunc*>(form.get())) {
            profile->PageControl1->setCurrentWidget(profile->tsPanelInformation);
            profile->PageControl2->setCurrentWidget(profile->tsGraph);
            profile->btnCalculate->click();
        }
        if (auto* hardrock = dynamic_cast<TfrmHardRock*>(form.get())) {
            hardrock->btnCalculate->click();
            // The drillhole import it opens.
            hardrock->execModal = [&](QDialog& import) {
                import.show();
                QApplication::processEvents();
                gallery.look(import, "import-drillhole-data");
                return 0;
            };
            hardrock->btnImportHole->click();
            hardrock->execModal = {};
        }
        gallery.look(*form, QString::fromLatin1(name).mid(4).toLower());
    }
    gallery.lookAtBoxes(dialogs, "calibration-tools");
    EXPECT_TRUE(gallery.failures().isEmpty()) << gallery.failures().toStdString();
}

TEST_F(CalibrationGalleryTest, TheToolsGeneralPagesShowALongDescriptionWholeOnADesktopScreen) {
    // A description as long as its column holds (a hundred characters) fits the General page
    // beside the tool's own inputs once the window has the room.
    const QString description = QStringLiteral(
        "Main west headgate 2: 250 m longwall at 600 m depth, 20 % sandstone, checked with the 2024 survey");
    struct Tool {
        const char* name;
        kelb::CaseListDefinition cases;
    };
    for (const Tool& t :
         {Tool{"TfrmProfileFunc", kelb::ProfileFunctionCases()}, Tool{"TfrmSSF", kelb::SuperCritSFCases()},
          Tool{"TfrmEdgeEffect", kelb::EdgeEffectCases()}, Tool{"TfrmHardRock", kelb::DrillholeCases()}}) {
        SCOPED_TRACE(t.name);
        addCase(t.cases, QStringLiteral("Case %1").arg(QLatin1String(t.name)),
                {{t.cases.column("DESCR"), description}});
        auto dialog = openAsTheMenuDoes(t.name);
        ASSERT_TRUE(dialog);
        auto& form = dynamic_cast<kelb::CaseListForm&>(*dialog);
        form.PageControl1->setCurrentWidget(form.tsGeneral);
        const QSize opening = form.size();
        form.resize(1920, 1080);
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        ASSERT_EQ(form.dbDescr->text(), description);
        const auto found = kelb::test::checkEditsShowTheirText(*form.tsGeneral);
        EXPECT_TRUE(found.empty()) << describe(found).toStdString();
        form.resize(opening);
        const auto gallery = kelb::test::runFormGallery(
            form,
            QStringLiteral("%1-general-long-description").arg(QString::fromLatin1(t.name).mid(4).toLower()));
        EXPECT_TRUE(gallery.empty()) << describe(gallery).toStdString();
    }
}

TEST_F(CalibrationGalleryTest, TheCaseListsShowTheirCodesWholeWhereTheWindowHasTheRoom) {
    // Codes as long as their columns hold: a panel's twenty characters, a drillhole's thirty.
    struct Tool {
        const char* name;
        kelb::CaseListDefinition cases;
        const char* code;
    };
    for (const Tool& t : {Tool{"TfrmProfileFunc", kelb::ProfileFunctionCases(), "MAIN WEST HEADGATE 2"},
                          Tool{"TfrmSSF", kelb::SuperCritSFCases(), "MAIN WEST HEADGATE 2"},
                          Tool{"TfrmEdgeEffect", kelb::EdgeEffectCases(), "MAIN WEST HEADGATE 2"},
                          Tool{"TfrmHardRock", kelb::DrillholeCases(), "MAIN WEST HEADGATE BOREHOLE 12"}}) {
        addCase(t.cases, QString::fromLatin1(t.code), {});
        auto dialog = openAsTheMenuDoes(t.name);
        ASSERT_TRUE(dialog) << t.name;
        auto& form = dynamic_cast<kelb::CaseListForm&>(*dialog);
        for (const QSize size : {QSize(1366, 728), QSize(1920, 1080)}) {
            form.resize(size);
            for (int i = 0; i < 4; ++i)
                QApplication::processEvents();
            const QString where =
                QStringLiteral("%1 at %2 x %3").arg(t.name).arg(size.width()).arg(size.height());
            const auto found = kelb::test::checkListsShowTheirTexts(*form.cxGridTV1);
            EXPECT_TRUE(found.empty()) << where.toStdString() << "\n" << describe(found).toStdString();
        }
    }
}

TEST_F(CalibrationGalleryTest, TheChartsOfResultsThatReadZeroAtTheirTablesDecimals) {
    // The profile of a narrow panel in a thin seam, which its table shows as 0.00 throughout, and a
    // dynamic parameter set whose movements stay within half a centimetre: flat lines at 0.
    addProfileCase("Narrow", 276.0, 0.3);
    {
        auto form = openAsTheMenuDoes("TfrmProfileFunc");
        auto* profile = dynamic_cast<TfrmProfileFunc*>(form.get());
        ASSERT_TRUE(profile);
        profile->PageControl1->setCurrentWidget(profile->tsPanelInformation);
        profile->PageControl2->setCurrentWidget(profile->tsGraph);
        profile->btnCalculate->click();
        const auto found = kelb::test::runFormGallery(*form, "profilefunc-reads-zero");
        EXPECT_TRUE(found.empty()) << describe(found).toStdString();
        const QStringList labels = kelb::test::valueAxisLabels(profile->Chart1);
        EXPECT_EQ(kelb::test::misreadLabels(labels, 2), QStringList()) << labels.join(" ").toStdString();
    }

    dynamicScenarioAtItsTanb("DYN");
    auto dialog = openAsTheMenuDoes("TfrmCalibrate");
    auto& form = static_cast<TfrmCalibrate&>(*dialog);
    kelb::CalibrationResults* results = resultsOf(form);
    ASSERT_TRUE(results);
    select(form, "DYN");
    form.btnCalibrateDynamic->click();
    dynamicResultsThatReadZero();
    form.RefreshCalibrationData();
    form.PageControl1->setCurrentWidget(form.tabDynamic);
    kelb::test::showPageOf(results->Chart1);
    results->btnChartDynamicSU->click();
    const auto found = kelb::test::runFormGallery(form, "calibrate-dynamic-reads-zero");
    EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    const QStringList labels = kelb::test::valueAxisLabels(results->Chart1);
    EXPECT_EQ(kelb::test::misreadLabels(labels, 2), QStringList()) << labels.join(" ").toStdString();
}

TEST_F(CalibrationGalleryTest, EveryFormOpensInsideALaptopScreen) {
    const auto laptop = kelb::test::mainWindowOnLaptop();
    ASSERT_EQ(laptop->screen(), kelb::test::laptopScreen());
    addACaseOfEachTool();
    const kelb::test::ScreenWatch watch;
    for (const char* name :
         {"TfrmCalibrate", "TfrmProfileFunc", "TfrmSSF", "TfrmEdgeEffect", "TfrmHardRock", "TfrmRegional"}) {
        auto form = openAsTheMenuDoes(name, laptop.get());
        ASSERT_TRUE(form) << name;
        EXPECT_EQ(form->screen(), laptop->screen()) << name;
        // A tool keeps its design width and takes the height the screen has.
        if (dynamic_cast<kelb::CaseListForm*>(form.get())) {
            EXPECT_EQ(form->size(),
                      QSize(1200, 768 - kelb::test::kWindowFrame.top() - kelb::test::kWindowFrame.bottom()))
                << name;
        }
        // The drillhole import the hardrock form opens.
        if (auto* hardrock = dynamic_cast<TfrmHardRock*>(form.get())) {
            hardrock->execModal = [](QDialog& import) {
                import.show();
                QApplication::processEvents();
                return 0;
            };
            hardrock->btnImportHole->click();
            hardrock->execModal = {};
        }
    }
    const auto found = watch.findings();
    EXPECT_TRUE(found.empty()) << describe(found).toStdString();
    EXPECT_GE(watch.windowsShown().size(), 7) << watch.windowsShown().join(", ").toStdString();
}

} // namespace

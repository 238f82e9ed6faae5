// The scenario editor's import launchers: what each checks before it opens its form, and the
// Tolvane import's question.
#include "scenarios/imports/editor_launchers.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include "app/kelb_utils.h"
#include "scenarios/imports/import_dynamic_meas.h"
#include "scenarios/imports/import_grid_points_tolvane.h"
#include "scenarios/imports/import_poly_points.h"
#include "scenarios/imports/import_surface_pts.h"
#include "tests/scenarios/launcher_fixture.h"

namespace {

class EditorLaunchersTest : public kelb::test::LauncherTest {};

TEST_F(EditorLaunchersTest, EachLauncherChecksWhatItsImportNeeds) {
    {
        // No scenario at all.
        auto form = openEditor();
        for (QPushButton* b : {form->btnImportScatPoints, form->btnImportDynamic, form->btnImportPolyPoints,
                               form->btnImportTolvaneGrid}) {
            SCOPED_TRACE(b->objectName().toStdString());
            EXPECT_TRUE(b->isEnabled());
            EXPECT_FALSE(opens(*form, b));
            EXPECT_EQ(takeShown(), QStringList{msg(4, "Scenario")});
        }
    }
    // A scenario without points, parcels or grids.
    addScenario("S1", 1, 2);
    auto form = openEditor();
    struct Case {
        QPushButton* button;
        const char* subject;
    } cases[] = {{form->btnImportDynamic, "Prediction Point"},
                 {form->btnImportPolyPoints, "Polygonal Parcel"},
                 {form->btnImportTolvaneGrid, "Prediction Grid"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        EXPECT_FALSE(opens(*form, c.button));
        EXPECT_EQ(takeShown(), QStringList{msg(4, QString::fromLatin1(c.subject))});
    }
    EXPECT_TRUE(opens(*form, form->btnImportScatPoints));
    // A record with typed changes would be dropped by the editor's reload: the import waits for it.
    type(form->dbSC_DESCR, "typed");
    takeShown();
    EXPECT_FALSE(opens(*form, form->btnImportScatPoints));
    EXPECT_EQ(takeShown(), QStringList{msg(3)});
    EXPECT_EQ(form->dbSC_DESCR->text(), "typed");
}

TEST_F(EditorLaunchersTest, TheTolvaneImportAsksFirstAndANoChangesNothing) {
    const int sc = addScenario("S1", 0, 0);
    const int gp = addGrid(sc, "G1", 2, 2, 0, 0, 10, 5);
    g().CurrentGridID = 0;
    const QString before = dump();
    auto form = openEditor();
    dialogs.queueNo();
    EXPECT_FALSE(opens(*form, form->btnImportTolvaneGrid));
    EXPECT_EQ(
        takeShown(),
        QStringList{"Importing a Tolvane grid will override existing grid parameters (if any). Continue?"});
    EXPECT_EQ(g().CurrentGridID, 0);
    EXPECT_EQ(dump(), before);
    dialogs.queueYes();
    EXPECT_TRUE(opens(*form, form->btnImportTolvaneGrid));
    EXPECT_EQ(g().CurrentGridID, gp);
}

} // namespace

// The project chooser on a temporary project database: active or all projects, scenario counts, selection.
#include "app/proj_select.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

#include "platform/db/query.h"
#include "samples/longwall_sample.h"
#include "tests/app/app_form_fixture.h"
#include "tests/support/form_gallery.h"

namespace {

// Runs the chooser on a database that each test fills through addProject, while statusCodes
// records the codes the form passes to its callback. The tests add their projects, open the form,
// drive its own widgets and then compare the grid's model, the project globals and statusCodes.
class ProjSelectTest : public kelb::test::AppFormTest {
protected:
    std::unique_ptr<TfrmProjSelect> open() {
        // The callback captures the fixture, so statusCodes outlives the form, which is a local of
        // the test body.
        auto form =
            std::make_unique<TfrmProjSelect>(*context, [this](const QString& code) { statusCodes << code; });
        form->show();
        return form;
    }
    // Joins the trimmed code of column 0 and the scenario count of column 3, row by row in grid
    // order: Alpha with two scenarios reads "Alpha/2".
    QStringList listed(TfrmProjSelect& form) {
        QStringList codes;
        const QAbstractItemModel* m = form.cxGridProj->model();
        for (int row = 0; row < m->rowCount(); ++row)
            codes << m->index(row, 0).data().toString().trimmed() + "/" + m->index(row, 3).data().toString();
        return codes;
    }
    QStringList statusCodes;
};

TEST_F(ProjSelectTest, ListsActiveProjectsUnlessAllAreAsked) {
    const int alpha = addProject("Alpha");
    // The second argument 0 makes Beta inactive, so it stays out of the list until all projects
    // are asked for.
    addProject("Beta", 0);
    addProject("Gamma");
    exec(QStringLiteral("insert into SCENARIOS (SC_PR_ID, SC_CODE) values (%1, 'S1')").arg(alpha));
    exec(QStringLiteral("insert into SCENARIOS (SC_PR_ID, SC_CODE) values (%1, 'S2')").arg(alpha));
    auto form = open();
    EXPECT_EQ(listed(*form), (QStringList{"Alpha/2", "Gamma/0"}));
    form->chkSelectALL->click();
    EXPECT_EQ(listed(*form), (QStringList{"Alpha/2", "Beta/0", "Gamma/0"}));
    // With all three listed, Beta is row 1; column 2 shows the active state as a check mark.
    const QModelIndex active = form->cxGridProj->model()->index(1, 2);
    EXPECT_EQ(active.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(form->cxGridProj->model()->index(0, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(ProjSelectTest, SelectingMakesTheRowTheCurrentProject) {
    addProject("Alpha");
    const int gamma = addProject("Gamma");
    auto form = open();
    form->cxGridProj->selectRow(1);
    form->btnSelect->click();
    EXPECT_EQ(g().CurrentProjectID, gamma);
    EXPECT_EQ(g().CurrentProjectCode, "Gamma");
    EXPECT_EQ(statusCodes, QStringList{"Gamma"});
    EXPECT_FALSE(form->isVisible());
    // A choice must not leave its database transaction open behind the closed form.
    EXPECT_FALSE(context->DMMain->IBTransAC1.inTransaction());
}

TEST_F(ProjSelectTest, OpensOnTheCurrentProjectAndADoubleClickSelects) {
    addProject("Alpha");
    const int beta = addProject("Beta");
    addProject("Gamma");
    // Set before open(), because the form is expected to start on this row.
    g().CurrentProjectID = beta;
    auto form = open();
    EXPECT_EQ(form->cxGridProj->currentIndex().row(), 1);
    EXPECT_EQ(form->QPR->field("PR_CODE").asString().trimmed(), "Beta");
    form->cxGridProj->selectRow(2);
    // Emitting the signal does not move the grid's current row as a real double click would, hence
    // selectRow first.
    emit form->cxGridProj->doubleClicked(form->cxGridProj->model()->index(2, 0));
    EXPECT_EQ(g().CurrentProjectCode, "Gamma");
}

TEST_F(ProjSelectTest, NoActiveProjectLeavesTheCurrentProjectAsItWas) {
    addProject("Beta", 0);
    auto form = open();
    EXPECT_TRUE(listed(*form).isEmpty());
    form->btnSelect->click();
    // This test chooses no project beforehand, so -1 is the value from before the click.
    EXPECT_EQ(g().CurrentProjectID, -1);
    EXPECT_TRUE(statusCodes.isEmpty());
}

TEST_F(ProjSelectTest, TheListShowsTheSampleProjectsDescriptionWholeAtEverySize) {
    kelb::samples::buildLongwallSample(db());
    addProject("Beta");
    auto form = open();
    ASSERT_EQ(form->cxGridProj->model()->index(1, 1).data().toString(),
              "Sample project: a longwall panel and two parcels");
    const auto found = kelb::test::runFormGallery(*form, QStringLiteral("proj-select-sample"));
    EXPECT_TRUE(found.empty()) << kelb::test::describe(found).toStdString();
}

} // namespace

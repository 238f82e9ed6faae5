// The scenario editor through a Firebird server whose route falls silent or is reset: a list that
// was open when the connection went keeps its rows, says what happened once, and its next use
// connects again; the editor closes without a failure.
#include "tests/app/served_form_fixture.h"
#include "tests/scenarios/scenario_editor_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <functional>

#include <gtest/gtest.h>

namespace {

using kelb::test::OverRelayedServer;
using kelb::test::ScenarioEditorTest;

class ScenarioEditorCutTest : public OverRelayedServer<ScenarioEditorTest> {
protected:
    // A grid of \p cols x \p rows nodes of scenario \p sc, written by the server in one statement.
    int bigGrid(int sc, int cols, int rows) {
        const int gp = insert("GRID_POINTS", "GP_ID",
                              {{"GP_SC_ID", sc},
                               {"GP_CODE", "G1"},
                               {"GP_ACTIVE_OPT", 1},
                               {"GP_GRID_COLUMNS", cols},
                               {"GP_GRID_ROWS", rows},
                               {"GP_SLOPE_CORR_OPT", 0},
                               {"GP_GPD_NO_POINTS", cols * rows}});
        exec(QStringLiteral(
                 "execute block as declare r integer = 1; declare c integer; begin "
                 "while (r <= %3) do begin c = 1; while (c <= %2) do begin "
                 "insert into GRID_POINT_DETAILS (GPD_SC_ID, GPD_GP_ID, GPD_X, GPD_Y, GPD_Z, GPD_COL, "
                 "GPD_ROW) values (%1, %4, :c, :r, 5, :c, :r); c = c + 1; end r = r + 1; end end")
                 .arg(sc)
                 .arg(cols)
                 .arg(rows)
                 .arg(gp));
        return gp;
    }

    // The editor on the node list of the scenario's grid, shown and holding its first rows.
    std::unique_ptr<TfrmScenarios> editorOnNodes() {
        auto form = openEditor();
        for (QWidget* page = form->tsGridXYZ; page && page->parentWidget(); page = page->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
                tabs->setCurrentWidget(page);
        form->chkShowGridPoints->click();
        QApplication::processEvents();
        return form;
    }

    // Scrolls the node list to its end, as far as it goes, until something is shown.
    void scrollNodes(TfrmScenarios& form, int times) {
        for (int i = 0; i < times && dialogs.texts().isEmpty(); ++i) {
            form.cxGrid14_QGPD_Grid->scrollToBottom();
            QApplication::processEvents();
        }
    }
};

TEST_F(ScenarioEditorCutTest, AnOpenListAfterACutSaysSoOnceAndItsNextUseConnectsAgain) {
    const int sc = addScenario("S1", 0, 0);
    addScenario("S2", 0, 0);
    bigGrid(sc, 101, 100);
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "silent");
        dialogs.clear();
        auto form = editorOnNodes();
        ASSERT_TRUE(form->cxGrid14->gridMode());
        const int before = form->QGPD_Grid->recordCount();
        ASSERT_GT(before, 0);
        ASSERT_LT(before, 10100);
        const QStringList scenarios = column(form->cxGrid1->view());
        ASSERT_EQ(scenarios.size(), 2);

        reset ? relay->resetAll() : relay->stall();
        scrollNodes(*form, 200);
        const QString why = cause(reset);
        EXPECT_EQ(withoutSeconds(dialogs.texts().join(u'|')).toStdString(),
                  (QStringLiteral("Error: ") + why +
                   QStringLiteral(" Nothing was stored. The next command connects again."))
                      .toStdString());
        const int cut = form->QGPD_Grid->recordCount();
        EXPECT_GE(cut, before) << "the list keeps the rows it had";
        EXPECT_LT(cut, 10100);
        EXPECT_FALSE(form->QGPD_Grid->fetchedAll()) << "the list takes the cut for its end";

        // The route is back: scrolling on connects again and brings the rest.
        resumeAfterCut();
        dialogs.clear();
        scrollNodes(*form, 5);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_GT(form->QGPD_Grid->recordCount(), cut);
        form->QGPD_Grid->fetchAll();
        EXPECT_EQ(form->QGPD_Grid->recordCount(), 10100);
        // The editor's other lists kept what they showed across the new connection.
        EXPECT_EQ(column(form->cxGrid1->view()), scenarios);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    }
}

TEST_F(ScenarioEditorCutTest, TheEditorClosesAfterACutWithoutAFailure) {
    const int sc = addScenario("S1", 0, 0);
    bigGrid(sc, 101, 100);
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "silent");
        dialogs.clear();
        auto form = editorOnNodes();
        ASSERT_TRUE(form->QGPD_Grid->active());
        reset ? relay->resetAll() : relay->stall();
        form.reset();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        resumeAfterCut();
        // The next command connects again.
        auto again = openEditor();
        EXPECT_EQ(column(again->cxGrid1->view()), QStringList{QStringLiteral("S1")});
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    }
}

TEST_F(ScenarioEditorCutTest, ACutWhileTheEditorReadsItsListsAfterAChangeSaysTheChangeWasStored) {
    addScenario("S1", 0, 0);
    const struct {
        const char* name;
        std::function<void(TfrmScenarios&)> change;
        const char* stored; // 1 once the change is committed
    } changes[] = {
        {"a saved edit",
         [this](TfrmScenarios& form) {
             type(form.dbSC_DESCR, QStringLiteral("Saved before the cut"));
             form.navQSC->button(kelb::DataSetNavigator::Post)->click();
         },
         "select count(*) from SCENARIOS where SC_DESCR = 'Saved before the cut'"},
        {"a new scenario", [](TfrmScenarios& form) { form.btnNew->click(); },
         "select count(*) - 1 from SCENARIOS"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        auto form = openEditor();
        bool cut = false, busyAtCut = false;
        for (plat::db::Query* q :
             {form->QDD_Grid, form->QSC, form->QRP_Grid, form->QPP_Grid, form->QSP_grid, form->QGP_Grid})
            QObject::connect(q, &plat::db::Query::reset, form.get(), [&, this] {
                if (cut || directScalar(QString::fromLatin1(c.stored)) != 1)
                    return;
                cut = true;
                busyAtCut = form->running() && !form->btnNew->isEnabled();
                relay->stall();
            });
        c.change(*form);
        ASSERT_TRUE(cut) << "the change was not stored";
        EXPECT_TRUE(busyAtCut) << "the editor showed itself finished while it read its lists";
        EXPECT_EQ(withoutSeconds(dialogs.texts().join(u'|')).toStdString(),
                  (QStringLiteral("Error: ") + cause(false) +
                   QStringLiteral(" The work was stored; only the view could not be refreshed. The next "
                                  "command connects again."))
                      .toStdString());
        EXPECT_EQ(directScalar(QString::fromLatin1(c.stored)), 1);
        resumeAfterCut();
        dialogs.clear();
        // The next command connects again and shows what was stored.
        form->btnNew->click();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        form.reset();
        exec(QStringLiteral("delete from SCENARIOS where SC_CODE <> 'S1'"));
        exec(QStringLiteral("update SCENARIOS set SC_DESCR = null"));
    }
}

} // namespace

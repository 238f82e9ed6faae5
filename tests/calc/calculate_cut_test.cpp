// The calculation form through a Firebird server whose route falls silent or is reset: what the
// user reads after the cut is true about what was stored, one cut gives one message, the window
// shows itself busy until its lists are back, and the next command connects again.
#include "calc/calculate.h"

#include "platform/db/query.h"
#include "tests/app/served_form_fixture.h"
#include "tests/calc/final_run_fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <functional>

#include <gtest/gtest.h>

namespace {

using kelb::test::FinalRunTest;
using kelb::test::OverRelayedServer;

class CalculateCutTest : public OverRelayedServer<FinalRunTest> {
protected:
    // A scenario \p code under one panel ready for a dynamic run of \p steps face positions,
    // predicting on a grid of \p nodes x \p nodes from (\p first, \p first), \p step apart;
    // answers its key.
    int scenario(const char* code, int steps, int nodes, double first, double step) {
        const int sc = addScenario(code, 0, 0);
        addRect(sc, "R1", 0, 1000, 0, 600,
                {{"RP_DYNAMIC_OPT", 1},
                 {"RP_DYNAMIC_RATE", 5.0},
                 {"RP_DYNAMIC_TIME_FACTOR", 0.05},
                 {"RP_DYNAMIC_ADV_DIRECTION", 1},
                 {"RP_DYNAMIC_FACE_START_LOC", 200.0},
                 {"RP_DYNAMIC_STEPS", steps},
                 {"RP_DYNAMIC_INCREMENT", 100.0}});
        addGrid(sc, "G1", nodes, nodes, first, first, step, 300);
        return sc;
    }

    // Makes the relay fall silent at the first moment one of the form's lists closes or opens
    // once \p ready answers true; notes whether the form showed itself busy then.
    void cutWhen(TfrmCalculate& form, std::function<bool()> ready) {
        for (plat::db::Query* q : {form.QGridPts, form.QGPDR, form.QGPD, form.QGP_Grid, form.QSPDR, form.QSPD,
                                   form.QSP, form.QRP, form.QPPD, form.QPP, form.QSC, form.QDD_Grid})
            QObject::connect(q, &plat::db::Query::reset, &form, [this, &form, ready] {
                if (cut || !ready())
                    return;
                cut = true;
                busyAtCut = form.running() && !form.btnCalculateFinal->isEnabled() &&
                            !form.btnCalculateDynamic->isEnabled() && !form.btnClose->isEnabled();
                relay->stall();
            });
    }

    bool cut = false;
    bool busyAtCut = false;
};

TEST_F(CalculateCutTest, ACutWhileTheListsAreReadAfterARunSaysTheRunWasStoredAndTheFormIsBusyTillThen) {
    const struct {
        const char* name;
        const char* stamp;
        const char* results;
        std::function<void(TfrmCalculate&)> click;
    } runs[] = {
        {"final", "SC_DATE_CALC_FIN_LAST", "select count(*) from GRID_POINT_DETAILS where GPD_SU is not null",
         [](TfrmCalculate& form) { form.btnCalculateFinal->click(); }},
        {"dynamic", "SC_DATE_CALC_DYN_LAST", "select count(*) from GRID_POINT_DYN_RESULTS",
         [](TfrmCalculate& form) { form.btnCalculateDynamic->click(); }},
    };
    const int sc = scenario("CUT", 4, 3, 100, 200);
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        cut = false;
        busyAtCut = false;
        dialogs.clear();
        TfrmCalculate form(*context);
        form.show();
        ASSERT_EQ(form.currentScenarioId(), sc);
        const QString stamped =
            QStringLiteral("select count(*) from SCENARIOS where SC_ID = %1 and %2 is not null")
                .arg(sc)
                .arg(run.stamp);
        cutWhen(form, [&] { return directScalar(stamped) == 1; });
        run.click(form);
        ASSERT_TRUE(cut) << "the run did not commit";
        EXPECT_TRUE(busyAtCut) << "the window showed itself finished while it read its lists";
        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(withoutSeconds(dialogs.texts()[0]).toStdString(),
                  (QStringLiteral("Error: ") + cause(false) +
                   QStringLiteral(" The work was stored; only the view could not be refreshed. The next "
                                  "command connects again."))
                      .toStdString());
        EXPECT_EQ(directScalar(stamped), 1);
        EXPECT_GT(directScalar(QString::fromLatin1(run.results)), 0);
        EXPECT_FALSE(form.running());
        EXPECT_TRUE(form.btnCalculateFinal->isEnabled());

        // The route is back: the next command connects again and shows the stored run.
        resumeAfterCut();
        dialogs.clear();
        form.Edit1->setText(QStringLiteral("CU"));
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(form.cxGridSC->model()->rowCount(), 1);
        EXPECT_EQ(form.currentScenarioId(), sc);
        form.Edit1->clear();
    }
}

TEST_F(CalculateCutTest, OneCutGivesOneMessageOnEveryPathOfARunAndNothingIsStored) {
    // Enough nodes for many blocks of rows.
    const int sc = scenario("BIG", 2, 60, 0, 20);
    const QString nothing = QStringLiteral("Nothing was stored.");
    const QString notKnown =
        QStringLiteral("The work was being committed: whether it was stored is not known.");
    // Where the cut falls: at the client's chunk holding the text, or that many chunks after it.
    const struct {
        const char* name;
        bool dynamic;
        const char* text;
        int after;
        QString outcome;
    } cuts[] = {
        {"a read's statement early in the run", false, "from GRID_POINT_DETAILS where GPD_GP_ID", 0, nothing},
        {"a read's rows early in the run", false, "from GRID_POINT_DETAILS where GPD_GP_ID", 2, nothing},
        {"the first block of a first run", false, "EXECUTE BLOCK", 1, nothing},
        {"a later block", false, "EXECUTE BLOCK", 5, nothing},
        {"the scenario's stamp", false, "SC_DATE_CALC_FIN_LAST = 'now'", 0, nothing},
        {"the commit", false, "SC_DATE_CALC_FIN_LAST = 'now'", 3, notKnown},
        {"a block of a dynamic run", true, "EXECUTE BLOCK", 3, nothing},
    };
    const QString stamped =
        QStringLiteral("select count(*) from SCENARIOS where SC_ID = %1 and "
                       "(SC_DATE_CALC_FIN_LAST is not null or SC_DATE_CALC_DYN_LAST is not null)")
            .arg(sc);
    for (const auto& c : cuts) {
        for (const bool reset : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reset ? ", reset" : ", silent"));
            dialogs.clear();
            TfrmCalculate form(*context);
            form.show();
            relay->cutAfterClientText(c.text, c.after, reset);
            (c.dynamic ? form.btnCalculateDynamic : form.btnCalculateFinal)->click();
            ASSERT_TRUE(relay->cutDone()) << "the relay saw no such statement (is the test server's wire "
                                             "encrypted? scripts/test-server.sh start ENV plain-wire)";
            const QString why = cause(reset);
            EXPECT_EQ(withoutSeconds(dialogs.texts().join(u'|')).toStdString(),
                      (QStringLiteral("Error: ") + why + u' ' + c.outcome +
                       QStringLiteral(" The next command connects again."))
                          .toStdString());
            EXPECT_EQ(directScalar(stamped), 0);
            EXPECT_EQ(directScalar(
                          QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_SU is not null")),
                      0);
            EXPECT_EQ(directScalar(QStringLiteral("select count(*) from GRID_POINT_DYN_RESULTS")), 0);
            EXPECT_FALSE(form.running());

            // The route is back: the next command connects again.
            resumeAfterCut();
            dialogs.clear();
            form.Edit1->setText(QStringLiteral("BI"));
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
            EXPECT_EQ(form.currentScenarioId(), sc);
        }
    }
}

TEST_F(CalculateCutTest, ACutWhileIdleEndsTheNextCommandWithTheSameMessage) {
    const int sc = scenario("CUT", 4, 3, 100, 200);
    TfrmCalculate form(*context);
    form.show();
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "silent");
        dialogs.clear();
        reset ? relay->resetAll() : relay->stall();
        form.Edit1->setText(reset ? QStringLiteral("C") : QStringLiteral("CU"));
        const QString why = cause(reset);
        EXPECT_EQ(withoutSeconds(dialogs.texts().join(u'|')).toStdString(),
                  (QStringLiteral("Error: ") + why +
                   QStringLiteral(" Nothing was stored. The next command connects again."))
                      .toStdString());
        resumeAfterCut();
        dialogs.clear();
        form.Edit1->clear();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        EXPECT_EQ(form.currentScenarioId(), sc);
    }
}

} // namespace

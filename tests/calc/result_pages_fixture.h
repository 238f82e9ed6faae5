// Fixture of the result-page tests: the calculation form over a project with stored results of
// a scattered-point scenario (profile, measurements, dynamic rows) and of a grid scenario.
#pragma once

#include "calc/calculate.h"
#include "calc/final_run.h"
#include "samples/longwall_sample.h"
#include "tests/calc/final_run_fixture.h"

#include <QApplication>
#include <QDir>
#include <QTableView>

#include <cmath>
#include <memory>

namespace kelb::test {

/// The texts of the message boxes and questions shown (file pickers left out).
inline QStringList messagesShown(const ScriptedDialogs& dialogs) {
    QStringList out;
    for (const auto& s : dialogs.shown())
        if (s.kind == ScriptedDialogs::Shown::Kind::Message ||
            s.kind == ScriptedDialogs::Shown::Kind::Error || s.kind == ScriptedDialogs::Shown::Kind::Dialog)
            out << s.text;
    return out;
}

class ResultPagesTest : public FinalRunTest {
protected:
    int scatScenario = 0;
    int gridScenario = 0;
    int gridId = 0;
    int firstPoint = 0;

    /// 25 points along a line through a subsidence trough, measured at every fifth; the first
    /// point has dynamic results and measurements.
    void addScatteredResults() {
        scatScenario = addScenario("SCAT", 0, 1);
        exec(QString("update SCENARIOS set SC_SP_COUNT = 25, SC_SP_SCAT_PROFILE_OPT = 1, "
                     "SC_COMMENT = 'placeholder' where SC_ID = %1")
                 .arg(scatScenario));
        for (int i = 0; i < 25; ++i) {
            const double x = i * 40.0, y = i * 30.0; // 50 apart along the profile
            const double t = (i * 50.0 - 600.0) / 250.0;
            const double su = -1.2 * std::exp(-M_PI * t * t);
            QVariantMap v{{"SP_SU", su},
                          {"SP_VX", 0.3 * t * su},
                          {"SP_VY", 0.2 * t * su},
                          {"SP_VM", 0.36 * std::abs(t * su)},
                          {"SP_TX", 2 * t * su},
                          {"SP_TY", t * su},
                          {"SP_TM", 2.2 * std::abs(t * su)},
                          {"SP_EX", su * (1 - t * t)},
                          {"SP_EY", 0.5 * su}};
            if (i % 5 == 0) {
                v["SP_SU_MEASURED"] = su * 1.1;
                v["SP_VX_MEASURED"] = 0.3 * t * su * 0.9;
            }
            if (i == 0)
                v["SP_DYNAMIC_OPT"] = 1;
            const int sp =
                addPoint(scatScenario, QString("P%1").arg(i + 1, 2, 10, QChar('0')), x, y, 0.0, i + 1, v);
            if (i == 0)
                firstPoint = sp;
        }
        for (int k = 0; k <= 20; ++k) {
            const double d = -500.0 + 50.0 * k;
            const double dyn = -1.0 / (1.0 + std::exp(-d / 80.0));
            insert("SCAT_POINTS_DYN_RESULTS", "SPDR_ID",
                   {{"SPDR_SC_ID", scatScenario},
                    {"SPDR_SP_ID", firstPoint},
                    {"SPDR_DIST_TO_FACE", d},
                    {"SPDR_SU", dyn},
                    {"SPDR_SU_FINAL", -1.0},
                    {"SPDR_VX", 0.2 * dyn},
                    {"SPDR_VX_FINAL", -0.2},
                    {"SPDR_VY", 0.1 * dyn},
                    {"SPDR_VY_FINAL", -0.1}});
            if (k % 4 == 0)
                insert("SCAT_POINTS_DYNAMIC", "SPD_ID",
                       {{"SPD_SC_ID", scatScenario},
                        {"SPD_SP_ID", firstPoint},
                        {"SPD_DIST_TO_FACE", d},
                        {"SPD_SU", dyn * 1.05},
                        {"SPD_ACTIVE_OPT", 1}});
        }
    }

    /// A 41 x 31 grid from (1000, 2000) spaced 10 with a subsidence bowl about its centre; the
    /// nodes of a 3 x 3 block have no elevation and no values.
    void addGridResults() {
        gridScenario = addScenario("GRID", 0, 0);
        gridId = addGridWithExtent(gridScenario, "G1", 41, 31, 1000, 2000, 10, 50);
        exec(QString("update GRID_POINT_DETAILS set GPD_SU = -2.5 * exp(-((GPD_X - 1200) * (GPD_X - 1200) + "
                     "(GPD_Y - 2150) * (GPD_Y - 2150)) / 8000.0), GPD_TX = (GPD_X - 1200) / 100.0 "
                     "where GPD_GP_ID = %1")
                 .arg(gridId));
        exec(QString("update GRID_POINT_DETAILS set GPD_SU = null, GPD_TX = null, GPD_Z = null where "
                     "GPD_GP_ID = %1 "
                     "and GPD_COL between 30 and 32 and GPD_ROW between 20 and 22")
                 .arg(gridId));
    }

    /// The sample project, the current one, with its scenario LW1 calculated.
    void calculateTheSampleLW1() {
        const int project = kelb::samples::buildLongwallSample(db());
        g().CurrentProjectID = project;
        const int lw1 = int(scalar(
            QString("select SC_ID from SCENARIOS where SC_CODE = 'LW1' and SC_PR_ID = %1").arg(project)));
        const kelb::FinalRunResult run = kelb::RunFinalCalculation(db(), lw1, {});
        ASSERT_TRUE(run.completed) << run.abortMessage.toStdString();
    }

    std::unique_ptr<TfrmCalculate> openForm() {
        auto form = std::make_unique<TfrmCalculate>(*context);
        form->resize(1400, 900);
        form->show();
        QApplication::processEvents();
        return form;
    }

    void selectScenario(TfrmCalculate& form, const QString& code) {
        for (int row = 0; row < form.cxGridSC->model()->rowCount(); ++row)
            if (form.cxGridSC->model()->index(row, 0).data().toString().trimmed() == code) {
                form.cxGridSC->selectRow(row);
                form.cxGridSCCellClick();
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no scenario " << code.toStdString();
    }

    /// The folder the pictures of the charts go to, for a person to look at.
    static QString pictureFolder() {
        const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/charts");
        QDir().mkpath(folder);
        return folder;
    }
};

} // namespace kelb::test

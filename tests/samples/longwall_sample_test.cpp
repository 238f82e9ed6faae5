// The shipped sample project: the file the build wrote imports, its scenarios calculate through the final
// run, the stored results match an evaluation of the influence function made here, and the calculation
// form draws its subsidence contours (saved as a picture).
#include "samples/longwall_sample.h"

#include "calc/calculate.h"
#include "calc/final_run.h"
#include "calc/result_contours.h"
#include "scenarios/exchange/krel_exchange_core.h"
#include "tests/app/app_form_fixture.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <cmath>

namespace {

const QString kSample = QStringLiteral(KELB_BIN_DIR "/samples/Longwall_Sample.kelb");

// The influence function of a rectangular extraction (Knothe): the subsidence at (x, y) is the
// extraction's subsidence coefficient times the influence of every element of the panel,
// exp(-pi d^2 / r^2) / r^2, integrated over the panel, which for a rectangle factors into error
// functions along X and along Y. The sample's panel: 0..1500 by 0..250, seam at 0 under 400 m,
// 2.5 m at 60 %, tangent 2.0.
double panelSubsidence(double x, double y) {
    const double r = 400.0 / 2.0, s = -2.5 * 0.60, k = std::sqrt(M_PI) / r;
    return s * 0.5 * (std::erf(k * (0 - x)) - std::erf(k * (1500 - x))) * 0.5 *
           (std::erf(k * (0 - y)) - std::erf(k * (250 - y)));
}

bool inside(const std::vector<std::pair<double, double>>& polygon, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const auto [xi, yi] = polygon[i];
        const auto [xj, yj] = polygon[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

// The same influence integrated numerically over a polygon in 1 m cells: the sample's parcels at
// 350 m depth, 2.0 m at 55 %, tangent 2.2.
double parcelSubsidence(const std::vector<std::pair<double, double>>& polygon, double x, double y) {
    const double r = 350.0 / 2.2, s = -2.0 * 0.55;
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (const auto& [px, py] : polygon) {
        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
    double sum = 0;
    for (double cx = x0 + 0.5; cx < x1; cx += 1.0)
        for (double cy = y0 + 0.5; cy < y1; cy += 1.0)
            if (inside(polygon, cx, cy)) {
                const double d2 = (cx - x) * (cx - x) + (cy - y) * (cy - y);
                sum += std::exp(-M_PI * d2 / (r * r));
            }
    return s * sum / (r * r);
}

class LongwallSampleTest : public kelb::test::AppFormTest {
protected:
    int scenario(const QString& code, int project) {
        return int(scalar(QStringLiteral("select SC_ID from SCENARIOS where SC_CODE = '%1' and SC_PR_ID = %2")
                              .arg(code)
                              .arg(project)));
    }
    void calculate(int sc) {
        const kelb::FinalRunResult r = kelb::RunFinalCalculation(db(), sc, kelb::FinalRunOptions{});
        ASSERT_TRUE(r.completed) << r.abortMessage.toStdString();
    }
    /// SU, TX, TY and VX (as stored) of the node of grid scenario \p sc at column \p col, row \p row.
    std::array<double, 6> node(int sc, int col, int row) {
        plat::db::Transaction t(&db(), {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        plat::db::Statement q(&t,
                              QStringLiteral("select GPD_X, GPD_Y, GPD_SU, GPD_TX, GPD_TY, GPD_VX from "
                                             "GRID_POINT_DETAILS where GPD_SC_ID = %1 and GPD_COL = %2 and "
                                             "GPD_ROW = %3")
                                  .arg(sc)
                                  .arg(col)
                                  .arg(row));
        q.open();
        std::array<double, 6> v{};
        for (int i = 0; i < 6 && !q.eof(); ++i)
            v[std::size_t(i)] = q.asDouble(i);
        q.close();
        t.commit();
        return v;
    }
};

// Stored results keep four significant digits.
void expectStored(double stored, double expected, const char* what) {
    EXPECT_NEAR(stored, expected, 6e-4 * std::fabs(expected) + 1e-6) << what;
}

} // namespace

TEST_F(LongwallSampleTest, TheBuildWritesTheSameFileAsTheGenerator) {
    ASSERT_TRUE(QFile::exists(kSample)) << "the build writes the sample";
    const QString again = home.filePath("again.kelb");
    kelb::samples::writeLongwallSample(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), again);
    EXPECT_EQ(kelb::test::readFile(again), kelb::test::readFile(kSample));
}

TEST_F(LongwallSampleTest, TheSampleImportsCalculatesAndMatchesTheInfluenceFunction) {
    const kelb::krel::ImportOutcome in = kelb::krel::importProjectFile(db(), kSample);
    ASSERT_TRUE(in.imported) << in.failure.toStdString();
    ASSERT_EQ(in.scenarioIds.size(), 2u);
    const int lw1 = scenario("LW1", in.projectId), parcels = scenario("PARCELS", in.projectId);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_SC_ID = %1").arg(lw1)),
              10201);
    EXPECT_EQ(scalar(QStringLiteral(
                         "select count(*) from SCAT_POINTS where SP_SC_ID = %1 and SP_SU_MEASURED is not "
                         "null")
                         .arg(lw1)),
              49);
    calculate(lw1);
    calculate(parcels);

    // Nodes over the panel's middle, at its west end, over its north edge, near its east end and
    // far outside: subsidence, tilts (x 100) and the horizontal displacement -B r tilt.
    const double r = 200.0, b = 0.35, h = 0.01;
    for (const auto& [col, row] :
         std::vector<std::pair<int, int>>{{51, 51}, {18, 51}, {51, 63}, {84, 60}, {10, 10}}) {
        const std::array<double, 6> v = node(lw1, col, row);
        const double x = -400 + (col - 1) * 23.0, y = -475 + (row - 1) * 12.0;
        SCOPED_TRACE(QStringLiteral("node (%1, %2)").arg(x).arg(y).toStdString());
        ASSERT_DOUBLE_EQ(v[0], x);
        ASSERT_DOUBLE_EQ(v[1], y);
        const double tx = (panelSubsidence(x + h, y) - panelSubsidence(x - h, y)) / (2 * h);
        const double ty = (panelSubsidence(x, y + h) - panelSubsidence(x, y - h)) / (2 * h);
        expectStored(v[2], panelSubsidence(x, y), "SU");
        expectStored(v[3], 100 * tx, "TX");
        expectStored(v[4], 100 * ty, "TY");
        expectStored(v[5], -b * r * tx, "VX");
    }
    // The deepest subsidence lies along the middle of the panel, as deep as over its centre.
    const std::vector<QVariantList> deepest = rows(
        QStringLiteral("select first 1 GPD_ROW, GPD_SU from GRID_POINT_DETAILS where GPD_SC_ID = %1 order by "
                       "GPD_SU")
            .arg(lw1));
    ASSERT_EQ(deepest.size(), 1u);
    EXPECT_EQ(deepest[0][0].toInt(), 51);
    EXPECT_NEAR(deepest[0][1].toDouble(), node(lw1, 51, 51)[2], 1e-3);

    const std::vector<std::pair<double, double>> a{{100, 0}, {700, 0}, {800, 250}, {450, 450}, {50, 300}};
    const std::vector<std::pair<double, double>> bParcel{{950, 50}, {1400, 100}, {1350, 400}, {1000, 380}};
    for (const auto& [col, row] : std::vector<std::pair<int, int>>{{22, 31}, {34, 31}, {40, 32}, {15, 55}}) {
        const std::array<double, 6> v = node(parcels, col, row);
        const double x = -350 + (col - 1) * 35.0, y = -400 + (row - 1) * 20.0;
        SCOPED_TRACE(QStringLiteral("parcel node (%1, %2)").arg(x).arg(y).toStdString());
        ASSERT_DOUBLE_EQ(v[0], x);
        const double expected = parcelSubsidence(a, x, y) + parcelSubsidence(bParcel, x, y);
        EXPECT_NEAR(v[2], expected, 0.01 * std::fabs(expected) + 1e-3);
    }
}

TEST_F(LongwallSampleTest, TheCalculationFormDrawsTheSubsidenceContours) {
    const kelb::krel::ImportOutcome in = kelb::krel::importProjectFile(db(), kSample);
    ASSERT_TRUE(in.imported);
    g().CurrentProjectID = in.projectId;
    calculate(scenario("LW1", in.projectId));

    TfrmCalculate form(*context);
    form.resize(1500, 950);
    form.show();
    QApplication::processEvents();
    bool found = false;
    for (int row = 0; row < form.cxGridSC->model()->rowCount(); ++row)
        if (form.cxGridSC->model()->index(row, 0).data().toString().trimmed() == "LW1") {
            form.cxGridSC->selectRow(row);
            form.cxGridSCCellClick();
            found = true;
        }
    ASSERT_TRUE(found);
    form.PageControl1->setCurrentWidget(form.tsFinalResults);
    form.PageControl2->setCurrentWidget(form.tsFinalGridded);
    form.PageControl4->setCurrentWidget(form.tsGridContours);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    auto* contours = form.findChild<kelb::ResultContours*>();
    ASSERT_TRUE(contours);
    contours->btnPlotContoursGrid->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join("|").toStdString();
    ASSERT_TRUE(contours->grid.map);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/samples");
    QDir().mkpath(folder);
    EXPECT_TRUE(form.chartGridContours->grab().save(folder + "/longwall_sample_subsidence.png"));
}

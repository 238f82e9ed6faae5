// End-to-end time of the dynamic grid run (100 x 100 nodes, 51 face positions, 510,000 rows):
// ours against one thread and one SQL text INSERT per row, in the same program and database.
#include "app/ErrorH.h"
#include "app/kelb_globals.h"
#include "calc/dynamic_model.h"
#include "calc/dynamic_run.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/dialog_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Answers nothing and shows nothing: the run's one summary box lands here.
class SilentDialogs : public plat::ui::DialogService {
public:
    void showMessage(const QString&) override {}
    void showError(const QString&) override {}
    plat::ui::DialogButton messageDialog(const QString&, plat::ui::MessageType, plat::ui::DialogButtons,
                                         const QStringList&, const QString&) override {
        return plat::ui::DialogButton::Yes;
    }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override { return {}; }
    QString selectFolder(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
};

constexpr int kSide = 100;
constexpr int kSteps = 50;

double seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void exec(plat::db::Database& db, const QString& sql) {
    plat::db::Transaction t(&db);
    t.executeImmediate(sql);
    t.commit();
}

qint64 scalar(plat::db::Transaction& t, const QString& sql) {
    plat::db::Statement q(&t, sql);
    q.open();
    const qint64 v = q.eof() || q.isNull(0) ? -1 : q.asInt64(0);
    q.close();
    return v;
}

double scalarDouble(plat::db::Transaction& t, const QString& sql) {
    plat::db::Statement q(&t, sql);
    q.open();
    const double v = q.eof() || q.isNull(0) ? 0.0 : q.asDouble(0);
    q.close();
    return v;
}

// The scenario: one active dynamic panel beside two inactive ones (the dynamic runs take exactly
// one), a 100 x 100 grid over and around it, the face advancing east in 50 steps.
void buildScenario(plat::db::Database& db, int& scenario, int& grid) {
    exec(db, QStringLiteral("INSERT INTO PROJECTS (PR_CODE) VALUES ('BENCH')"));
    plat::db::Transaction t(&db);
    const int project = int(scalar(t, QStringLiteral("SELECT MAX(PR_ID) FROM PROJECTS")));
    t.executeImmediate(
        QStringLiteral("INSERT INTO SCENARIOS (SC_PR_ID, SC_CODE, SC_MINE_PLAN_OPT, SC_PRED_POINTS_OPT, "
                       "SC_CALC_DYNAM_ON_MEAS) VALUES (%1, 'DYN', 0, 0, 0)")
            .arg(project));
    scenario = int(scalar(t, QStringLiteral("SELECT MAX(SC_ID) FROM SCENARIOS")));
    for (int i = 0; i < 3; ++i)
        t.executeImmediate(
            QStringLiteral(
                "INSERT INTO RECT_PANELS (RP_SC_ID, RP_CODE, RP_ACTIVE_OPT, RP_DYNAMIC_OPT, "
                "RP_DYNAMIC_RATE, RP_DYNAMIC_TIME_FACTOR, RP_DYNAMIC_ADV_DIRECTION, "
                "RP_DYNAMIC_FACE_START_LOC, RP_DYNAMIC_STEPS, RP_DYNAMIC_INCREMENT, RP_WEST_BOUNDARY, "
                "RP_EAST_BOUNDARY, RP_SOUTH_BOUNDARY, RP_NORTH_BOUNDARY, RP_SUBS_FACTOR_OPT, "
                "RP_SUBS_FACTOR, RP_EXTR_THICKNESS, RP_TANB, RP_ELEVATION, RP_BS_STRAIN, RP_SLOPE_COEFF, "
                "RP_EDGE_EFFECT_OPT, RP_WEST_BOUNDARY_EDGE, RP_EAST_BOUNDARY_EDGE, "
                "RP_SOUTH_BOUNDARY_EDGE, RP_NORTH_BOUNDARY_EDGE) VALUES (%1, 'P%2', %3, 1, 10, 0.05, 1, "
                "%4, %5, 20, %7, %6, 0, 1000, 0, 60, 2, 2, -300, 0.3, 0.5, 2, 10, 10, 10, 10)")
                .arg(scenario)
                .arg(i + 1)
                .arg(i == 0 ? 1 : 0)
                .arg(1200.0 * i + 40.0)
                .arg(kSteps)
                .arg(1200.0 * i + 1000.0)
                .arg(1200.0 * i));
    t.executeImmediate(
        QStringLiteral("INSERT INTO GRID_POINTS (GP_SC_ID, GP_CODE, GP_ACTIVE_OPT, GP_SLOPE_CORR_OPT, "
                       "GP_GRID_ROWS, GP_GRID_COLUMNS) VALUES (%1, 'G', 1, 1, %2, %2)")
            .arg(scenario)
            .arg(kSide));
    grid = int(scalar(t, QStringLiteral("SELECT MAX(GP_ID) FROM GRID_POINTS")));
    plat::db::Statement s(
        &t, QStringLiteral("INSERT INTO GRID_POINT_DETAILS (GPD_SC_ID, GPD_GP_ID, GPD_X, GPD_Y, "
                           "GPD_Z, GPD_COL, GPD_ROW, GPD_SLOPE_ASPECT_ANGLE, GPD_SLOPE_ANGLE) "
                           "VALUES (?, ?, ?, ?, 0, ?, ?, 30, 5)"));
    for (int row = 1; row <= kSide; ++row)
        for (int col = 1; col <= kSide; ++col) {
            s.setInt64(0, scenario);
            s.setInt64(1, grid);
            s.setDouble(2, -300.0 + 16.0 * (col - 1));
            s.setDouble(3, -300.0 + 16.0 * (row - 1));
            s.setInt64(4, col);
            s.setInt64(5, row);
            s.execute();
        }
    t.commit();
}

// The straightforward way: inputs read row by row, one thread, per node a DELETE and per face
// position an INSERT, each a statement text of its own.
void textWay(plat::db::Transaction& tr, int scenario, int grid) {
    kelb::DynamicPanel panel;
    {
        plat::db::Statement q(
            &tr,
            QStringLiteral(
                "SELECT RP_DYNAMIC_RATE, RP_DYNAMIC_TIME_FACTOR, RP_DYNAMIC_ADV_DIRECTION, "
                "RP_DYNAMIC_FACE_START_LOC, "
                "RP_DYNAMIC_STEPS, RP_DYNAMIC_INCREMENT, RP_WEST_BOUNDARY, RP_EAST_BOUNDARY, "
                "RP_SOUTH_BOUNDARY, "
                "RP_NORTH_BOUNDARY, RP_WEST_BOUNDARY_EDGE, RP_EAST_BOUNDARY_EDGE, RP_SOUTH_BOUNDARY_EDGE, "
                "RP_NORTH_BOUNDARY_EDGE, RP_SUBS_FACTOR, RP_EXTR_THICKNESS, RP_TANB, RP_ELEVATION, "
                "RP_BS_STRAIN, "
                "RP_SLOPE_COEFF FROM RECT_PANELS WHERE RP_SC_ID = ") +
                QString::number(scenario) + QStringLiteral(" AND RP_ACTIVE_OPT = 1"));
        q.open();
        int i = 0;
        panel.dynamicOption = 1;
        panel.rate = q.asDouble(i++);
        panel.timeFactor = q.asDouble(i++);
        panel.direction = int(q.asInt64(i++));
        panel.faceStart = q.asDouble(i++);
        panel.steps = int(q.asInt64(i++));
        panel.increment = q.asDouble(i++);
        panel.west = q.asDouble(i++);
        panel.east = q.asDouble(i++);
        panel.south = q.asDouble(i++);
        panel.north = q.asDouble(i++);
        panel.westEdge = q.asDouble(i++);
        panel.eastEdge = q.asDouble(i++);
        panel.southEdge = q.asDouble(i++);
        panel.northEdge = q.asDouble(i++);
        panel.subsFactor = q.asDouble(i++);
        panel.thickness = q.asDouble(i++);
        panel.tanB = q.asDouble(i++);
        panel.seamElevation = q.asDouble(i++);
        panel.strainCoeff = q.asDouble(i++);
        panel.slopeCoeff = q.asDouble(i++);
        q.close();
    }
    plat::db::Statement nodes(&tr,
                              QStringLiteral("SELECT GPD_ID, GPD_X, GPD_Y, GPD_Z, GPD_SLOPE_ASPECT_ANGLE, "
                                             "GPD_SLOPE_ANGLE FROM GRID_POINT_DETAILS WHERE GPD_GP_ID = ") +
                                  QString::number(grid) + QStringLiteral(" ORDER BY GPD_ID"));
    struct Node {
        int id;
        double x, y, z, aspect, slope;
    };
    std::vector<Node> list;
    for (nodes.open(); !nodes.eof(); nodes.next())
        list.push_back({int(nodes.asInt64(0)), nodes.asDouble(1), nodes.asDouble(2), nodes.asDouble(3),
                        nodes.asDouble(4), nodes.asDouble(5)});
    nodes.close();
    const kelb::PanelEdges effective = kelb::effectiveEdges(panel, kelb::faceEdges(panel, panel.faceStart));
    for (const Node& n : list) {
        plat::db::Statement del(
            &tr, QStringLiteral("delete from GRID_POINT_DYN_RESULTS \r\nwhere  GPDR_GPD_ID = ") +
                     QString::number(n.id));
        del.execute();
        kelb::DynamicPointParams p;
        kelb::dynamicPointParams(panel, n.z, false, p);
        for (int i = 0; i <= panel.steps; ++i) {
            const kelb::PanelEdges face =
                kelb::advancedEdges(effective, panel.direction, i * panel.increment);
            const kelb::DynamicValues v =
                kelb::dynamicDeformation(face, panel.direction, n.x, n.y, p, panel.strainCoeff);
            const kelb::DynamicSlopeCorrection s =
                kelb::dynamicSlopeCorrection(v, true, panel.slopeCoeff, n.aspect, n.slope);
            plat::db::Statement ins(
                &tr, kelb::gridDynamicInsertText(grid, n.id, scenario,
                                                 kelb::intervalDistanceToFace(panel, i, n.x, n.y),
                                                 kelb::gridDynamicRowValues(v, s)));
            ins.execute();
        }
    }
    tr.commit();
}

struct Check {
    qint64 rows;
    double su, vx, ey;
};

Check check(plat::db::Database& db) {
    plat::db::Transaction t(&db, {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    Check c{scalar(t, QStringLiteral("SELECT COUNT(*) FROM GRID_POINT_DYN_RESULTS")),
            scalarDouble(t, QStringLiteral("SELECT SUM(GPDR_SU) FROM GRID_POINT_DYN_RESULTS")),
            scalarDouble(t, QStringLiteral("SELECT SUM(GPDR_VX_SLOPE_FINAL) FROM GRID_POINT_DYN_RESULTS")),
            scalarDouble(t, QStringLiteral("SELECT SUM(GPDR_EY) FROM GRID_POINT_DYN_RESULTS"))};
    t.commit();
    return c;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    if (!QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), path)) {
        std::fprintf(stderr, "build the master databases first (%s)\n", KELB_BIN_DIR);
        return 1;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    plat::db::Database db(path, {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey"),
                                 QStringLiteral("sql_dialect=1"), QStringLiteral("lc_ctype=WIN1252")});
    db.connect();
    int scenario = 0, grid = 0;
    buildScenario(db, scenario, grid);

    SilentDialogs dialogs;
    kelb::KelbGlobals globals;
    globals.LogsDir = dir.path() + QLatin1Char('/');
    kelb::DebugLog log(globals, dialogs);
    plat::db::Transaction tr(
        &db, {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});

    auto start = std::chrono::steady_clock::now();
    kelb::DynamicRunInput input;
    input.SC_ID = scenario;
    input.GP_ID = grid;
    const bool completed = kelb::CalcDynamicGrid(kelb::DynamicRunServices{db, log, dialogs}, input, nullptr);
    const double ours = seconds(start);
    const Check a = check(db);

    // "--ours-only" skips the slow way (for profiling).
    if (app.arguments().contains(QStringLiteral("--ours-only"))) {
        std::printf("ours: %.2f s, %lld rows\n", ours, static_cast<long long>(a.rows));
        return completed ? 0 : 2;
    }
    start = std::chrono::steady_clock::now();
    textWay(tr, scenario, grid);
    const double text = seconds(start);
    const Check b = check(db);

    std::printf("dynamic grid run, %d nodes x %d face positions = %lld rows (completed: %s)\n", kSide * kSide,
                kSteps + 1, static_cast<long long>(a.rows), completed ? "yes" : "no");
    std::printf("  ours (all cores, prepared batches): %8.2f s  %9.0f rows/s\n", ours, a.rows / ours);
    std::printf("  one text INSERT per row, 1 thread:  %8.2f s  %9.0f rows/s\n", text, b.rows / text);
    std::printf("  ratio: %.1fx\n", text / ours);
    const bool same = a.rows == b.rows && std::fabs(a.su - b.su) <= 1e-9 * std::fabs(a.su) &&
                      std::fabs(a.vx - b.vx) <= 1e-9 * std::fabs(a.vx) + 1e-12 &&
                      std::fabs(a.ey - b.ey) <= 1e-9 * std::fabs(a.ey) + 1e-12;
    std::printf("  same stored values: %s (sum SU %.6g / %.6g)\n", same ? "yes" : "NO", a.su, b.su);
    return same && completed ? 0 : 2;
}

// The sample project a newcomer imports and calculates: a longwall panel over a grid with a line of
// measured points, and two polygonal parcels, built in a project database and written as a project file.
#include "samples/longwall_sample.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QVariantList>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/db/batch.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "scenarios/exchange/krel_exchange_core.h"

namespace kelb::samples {

namespace {

// Creation and last-change stamp of the project and both scenarios. Being fixed, it keeps those
// rows independent of the day the sample is built.
const QDateTime kCreated(QDate(2024, 5, 2), QTime(9, 0));
const QDateTime kSurveyed(QDate(2024, 4, 15), QTime(0, 0));

// Inserts one row of named values and answers its key.
int insert(plat::db::Transaction& t, const QString& table, const QString& key,
           const std::vector<std::pair<QString, QVariant>>& values) {
    // Builds two parallel lists from one pass: GP_CODE, for example, adds "GP_CODE" to the columns
    // and ":GP_CODE" to the parameters. The names go into the statement as plain text, so they
    // must be valid column names; the values are bound separately and need no quoting. The list
    // must not be empty, or the statement would have no columns.
    QStringList columns, params;
    for (const auto& [column, value] : values) {
        columns << column;
        params << QLatin1Char(':') + column;
    }
    // The four texts go to a single arg() call, which replaces all markers at once, so a "%1"
    // inside an inserted text would not be taken for a marker.
    plat::db::Statement s(
        &t, QStringLiteral("insert into %1 (%2) values (%3) returning %4")
                .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")), key));
    for (const auto& [column, value] : values)
        s.param(column).setValue(value);
    // The key column is not among the values the callers pass. It comes back through the
    // "returning" clause as the statement's only result column, which is why index 0 is read, and
    // it is narrowed to int like the other keys here.
    s.execute();
    return int(s.asInt64(0));
}

// Nodes of a regular grid at the surface elevation, row by row from the south-west corner.
void insertNodes(plat::db::Transaction& t, int sc, int gp, int columns, int rows, double x0, double dx,
                 double y0, double dy, double z) {
    // The markers are positional, so the values given to addRow() must keep the order of this
    // column list; the column number comes before the row number.
    plat::db::BulkWriter nodes(t, QStringLiteral("insert into GRID_POINT_DETAILS (GPD_SC_ID, GPD_GP_ID, "
                                                 "GPD_X, GPD_Y, GPD_Z, GPD_COL, GPD_ROW) values (?, ?, ?, "
                                                 "?, ?, ?, ?)"));
    // Columns and rows count from 1, while the first node lies exactly on (x0, y0), hence the "-
    // 1". With x0 = -350 and dx = 35, column 3 lies at x = -280.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            nodes.addRow({sc, gp, x0 + (c - 1) * dx, y0 + (r - 1) * dy, z, c, r});
    // Ends the batch here, once all nodes are added, so that a failure to write them surfaces
    // before addGrid() returns the grid's key.
    nodes.flush();
}

// Adds a grid's header row and its nodes, and answers the header's key. The extents and the node
// count are derived from the same arguments that insertNodes() uses, so the two agree. N nodes
// span N - 1 steps: 61 columns from -350 by 35 end at 1750, and 61 x 61 nodes make 3721. The
// average elevation is simply z, because all nodes share it.
int addGrid(plat::db::Transaction& t, int sc, const QString& code, int columns, int rows, double x0,
            double dx, double y0, double dy, double z) {
    const int gp = insert(t, QStringLiteral("GRID_POINTS"), QStringLiteral("GP_ID"),
                          {{"GP_SC_ID", sc},
                           {"GP_CODE", code},
                           {"GP_DESCR", QStringLiteral("%1 x %2 nodes").arg(columns).arg(rows)},
                           {"GP_ACTIVE_OPT", 1},
                           {"GP_SLOPE_CORR_OPT", 0},
                           {"GP_DECIMALS", 2},
                           {"GP_GRID_TYPE", 0},
                           {"GP_XMIN", x0},
                           {"GP_XMAX", x0 + (columns - 1) * dx},
                           {"GP_XSTEP", dx},
                           {"GP_YMIN", y0},
                           {"GP_YMAX", y0 + (rows - 1) * dy},
                           {"GP_YSTEP", dy},
                           {"GP_ELEVATION_AVG", z},
                           {"GP_GRID_COLUMNS", columns},
                           {"GP_GRID_ROWS", rows},
                           {"GP_GPD_NO_POINTS", columns * rows}});
    // The header must exist first, since each node stores its key.
    insertNodes(t, sc, gp, columns, rows, x0, dx, y0, dy, z);
    return gp;
}

// The subsidence the panel gives at (x, y) by the influence function, for the sample's "measured"
// values (negative downwards, metres).
double panelSubsidence(double x, double y) {
    using P = LongwallPanel;
    // The radius of influence: depth over the tangent of the influence angle. It sets how wide the
    // subsidence trough spreads past the panel's edges.
    const double r = (P::surface - P::seam) / P::tanB;
    // The greatest possible subsidence. The factor is in per cent, and the minus sign makes
    // downward movement negative.
    const double s = -P::thickness * P::factor / 100.0;
    const double k = std::sqrt(M_PI) / r;
    // The share of the full subsidence across the panel's width, with a negative sign: near -1
    // well inside, -0.5 on an edge whose opposite edge is far away, near 0 well outside. The
    // north-south share has the same sign, so the product is positive and the result keeps the
    // sign of s.
    const double dx = 0.5 * (std::erf(k * (P::west - x)) - std::erf(k * (P::east - x)));
    const double dy = 0.5 * (std::erf(k * (P::south - y)) - std::erf(k * (P::north - y)));
    return s * dx * dy;
}

// A fixed sequence in [-1, 1], so the "measurements" are the same in every build.
class Noise {
public:
    double next() {
        // A linear congruential step that relies on unsigned 64-bit arithmetic wrapping around.
        mState = mState * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the upper 53 bits, as many as a double holds exactly. Dividing by 2^53 gives a
        // value in [0, 1), which is then stretched to [-1, 1), so 1 itself is not reached.
        return double(mState >> 11) / double(1ULL << 53) * 2.0 - 1.0;
    }

private:
    std::uint64_t mState = 20240415;
};

// Writes the scenario row first, because the panel, grid and points all store its key. The counts
// in that row (1 panel, 49 points, 1 grid) and the sizes named in its texts are typed by hand;
// they must be changed together with the inserts below and the LongwallPanel constants.
void addLongwallScenario(plat::db::Transaction& t, int pr) {
    using P = LongwallPanel;
    const int sc =
        insert(t, QStringLiteral("SCENARIOS"), QStringLiteral("SC_ID"),
               {{"SC_PR_ID", pr},
                {"SC_CODE", QStringLiteral("LW1")},
                {"SC_DESCR", QStringLiteral("Longwall panel 250 m x 1,500 m at 400 m depth")},
                {"SC_COMMENT", QStringLiteral("One longwall panel under a 101 x 101 prediction grid.\r\n"
                                              "The points P01 to P49 form a survey line across the "
                                              "panel at its middle with measured subsidence.")},
                {"SC_ACTIVE_OPT", 1},
                {"SC_MINE_PLAN_OPT", 0},
                {"SC_PRED_POINTS_OPT", 0},
                {"SC_UNITS", 1},
                {"SC_DATE_CREATED", kCreated},
                {"SC_DATE_MODIFIED_LAST", kCreated},
                {"SC_RP_COUNT", 1},
                {"SC_SP_COUNT", 49},
                {"SC_GP_COUNT", 1},
                {"SC_SP_SCAT_PROFILE_OPT", 1},
                {"SC_SP_ELEVATION_AVG", P::surface},
                {"SC_GP_ELEVATION_AVG", P::surface},
                {"SC_CALC_DYNAM_ON_MEAS", 0}});
    // The panel is stored with the same constants panelSubsidence() uses, so the "measured" values
    // match this panel apart from their scatter.
    insert(t, QStringLiteral("RECT_PANELS"), QStringLiteral("RP_ID"),
           {{"RP_SC_ID", sc},
            {"RP_CODE", QStringLiteral("LW-101")},
            {"RP_DESCR", QStringLiteral("Longwall 101, 2.5 m extraction")},
            {"RP_ACTIVE_OPT", 1},
            {"RP_PARCEL_OPT", 0},
            {"RP_WEST_BOUNDARY", P::west},
            {"RP_EAST_BOUNDARY", P::east},
            {"RP_SOUTH_BOUNDARY", P::south},
            {"RP_NORTH_BOUNDARY", P::north},
            {"RP_ELEVATION", P::seam},
            {"RP_EXTR_THICKNESS", P::thickness},
            {"RP_SUBS_FACTOR", P::factor},
            {"RP_SUBS_FACTOR_OPT", 0},
            {"RP_PERCENT_HARDROCK", 30.0},
            {"RP_BS_STRAIN", P::strain},
            {"RP_TANB", P::tanB},
            {"RP_SLOPE_COEFF", 0.5},
            {"RP_EDGE_EFFECT_OPT", 0},
            {"RP_AVERAGE_DEPTH", P::surface - P::seam},
            {"RP_DYNAMIC_OPT", 0}});
    addGrid(t, sc, QStringLiteral("G1"), P::columns, P::rows, P::xMin, P::xStep, P::yMin, P::yStep,
            P::surface);
    Noise noise;
    // The stations run north along x = 750 from y = -475 to y = 725 in steps of 25; the middle
    // one, P25, is at y = 125. The limit of 49 must equal SC_SP_COUNT above.
    for (int i = 0; i < 49; ++i) {
        const double x = 750.0, y = -475.0 + 25.0 * i;
        const double su = panelSubsidence(x, y);
        // A survey's scatter: a few per cent of the value and a few millimetres, read to the millimetre.
        const double measured =
            std::round((su * (1.0 + 0.04 * noise.next()) + 0.004 * noise.next()) * 1000.0) / 1000.0;
        // The number is padded to two digits, so i = 0 gives "P01" while SP_ORDER is 1.
        insert(t, QStringLiteral("SCAT_POINTS"), QStringLiteral("SP_ID"),
               {{"SP_SC_ID", sc},
                {"SP_CODE", QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0'))},
                {"SP_DESCR", QStringLiteral("Survey line A, station %1").arg(i + 1)},
                {"SP_ACTIVE_OPT", 1},
                {"SP_DYNAMIC_OPT", 0},
                {"SP_SLOPE_CORR_OPT", 0},
                {"SP_ORDER", i + 1},
                {"SP_X", x},
                {"SP_Y", y},
                {"SP_Z", P::surface},
                {"SP_ROT_ANGLE", 0.0},
                {"SP_SU_MEASURED", measured},
                {"SP_DATE_MEASURED", kSurveyed}});
    }
}

// Adds a parcel and its corner points. The outline must hold at least one vertex, run
// counter-clockwise and not repeat its first vertex; nothing here checks or reorders it. The depth
// of 350 is the surface at 400, set in addParcelScenario(), less the parcel's elevation of 50, so
// these numbers must change together.
void addParcel(plat::db::Transaction& t, int sc, const QString& code, const QString& descr,
               const std::vector<std::pair<double, double>>& outline) {
    const int pp = insert(t, QStringLiteral("POLY_PANELS"), QStringLiteral("PP_ID"),
                          {{"PP_SC_ID", sc},
                           {"PP_CODE", code},
                           {"PP_DESCR", descr},
                           {"PP_ACTIVE_OPT", 1},
                           {"PP_PARCEL_OPT", 0},
                           {"PP_ELEVATION", 50.0},
                           {"PP_ELEVATION_AVG_OPT", 1},
                           {"PP_EXTR_THICKNESS", 2.0},
                           {"PP_SUBS_FACTOR", 55.0},
                           {"PP_SUBS_FACTOR_OPT", 0},
                           {"PP_PERCENT_HARDROCK", 30.0},
                           {"PP_BS_STRAIN", 0.35},
                           {"PP_TANB", 2.2},
                           {"PP_SLOPE_COEFF", 0.5},
                           {"PP_EDGE_EFFECT_OPT", 0},
                           {"PP_AVERAGE_DEPTH", 350.0},
                           {"PP_DYNAMIC_OPT", 0}});
    // Counter-clockwise, the first vertex repeated at the end, as the parcel check leaves an outline.
    std::vector<std::pair<double, double>> closed = outline;
    // Five corners therefore give six points with PPP_ORDER 1 to 6, where points 1 and 6 share
    // their coordinates.
    closed.push_back(outline.front());
    for (std::size_t k = 0; k < closed.size(); ++k)
        insert(t, QStringLiteral("POLY_PANEL_POINTS"), QStringLiteral("PPP_ID"),
               {{"PPP_SC_ID", sc},
                {"PPP_PP_ID", pp},
                {"PPP_ORDER", int(k + 1)},
                {"PPP_ACTIVE_OPT", 1},
                {"PPP_X", closed[k].first},
                {"PPP_Y", closed[k].second},
                {"PPP_Z", 50.0},
                {"PPP_EDGE_OPT", 0}});
}

// As in the longwall scenario, the scenario's key is needed before anything else, and SC_PP_COUNT
// and SC_GP_COUNT must match the two addParcel() calls and the one addGrid() call.
void addParcelScenario(plat::db::Transaction& t, int pr) {
    const int sc =
        insert(t, QStringLiteral("SCENARIOS"), QStringLiteral("SC_ID"),
               {{"SC_PR_ID", pr},
                {"SC_CODE", QStringLiteral("PARCELS")},
                {"SC_DESCR", QStringLiteral("Two polygonal parcels at 350 m depth")},
                {"SC_COMMENT", QStringLiteral("A five-sided and a four-sided parcel under a 61 x 61 "
                                              "prediction grid.")},
                {"SC_ACTIVE_OPT", 1},
                {"SC_MINE_PLAN_OPT", 1},
                {"SC_PRED_POINTS_OPT", 0},
                {"SC_UNITS", 1},
                {"SC_DATE_CREATED", kCreated},
                {"SC_DATE_MODIFIED_LAST", kCreated},
                {"SC_PP_COUNT", 2},
                {"SC_GP_COUNT", 1},
                {"SC_GP_ELEVATION_AVG", 400.0},
                {"SC_CALC_DYNAM_ON_MEAS", 0}});
    // This parcel reaches east to x = 800 and the next begins at x = 950, so the two do not
    // overlap.
    addParcel(t, sc, QStringLiteral("PARCEL-A"), QStringLiteral("Five-sided room-and-pillar section"),
              {{100, 0}, {700, 0}, {800, 250}, {450, 450}, {50, 300}});
    addParcel(t, sc, QStringLiteral("PARCEL-B"), QStringLiteral("Four-sided section east of A"),
              {{950, 50}, {1400, 100}, {1350, 400}, {1000, 380}});
    // The nodes cover x from -350 to 1750 and y from -400 to 800. That leaves at least 350 around
    // the parcels, more than twice their influence radius of about 159 (350 / 2.2), so the trough
    // fades out within the grid.
    addGrid(t, sc, QStringLiteral("G1"), 61, 61, -350, 35, -400, 20, 400.0);
}

} // namespace

// Everything is written in one transaction, committed only after both scenarios are complete; an
// exception on the way skips the commit. Answers the project's key, which the export needs.
int buildLongwallSample(plat::db::Database& database) {
    plat::db::Transaction t(&database,
                            {QStringLiteral("write"), QStringLiteral("concurrency"), QStringLiteral("wait")});
    // Some values restate others and must be kept in step: 1312.34 is 400 m in feet, and 63.43 is
    // the angle in degrees whose tangent is 2.0.
    const int pr =
        insert(t, QStringLiteral("PROJECTS"), QStringLiteral("PR_ID"),
               {{"PR_CODE", QStringLiteral("LONGWALL-SAMPLE")},
                {"PR_DESCR", QStringLiteral("Sample project: a longwall panel and two parcels")},
                {"PR_DATE", QDateTime(QDate(2024, 5, 2), QTime(0, 0))},
                {"PR_COMMENT", QStringLiteral("A synthetic example with made-up coordinates, written by "
                                              "the KELB7 build (kelb_make_sample). The measured "
                                              "subsidence of the survey line is synthetic.")},
                {"PR_ACTIVE_OPT", 1},
                {"PR_ELEVATION", 1312.34},
                {"PR_ELEVATION_M", 400.0},
                {"PR_UNITS", 1},
                {"PR_REG_GROUP_ID", 1},
                {"PR_TANB", 2.0},
                {"PR_ANGLE", 63.43},
                {"PR_BS", 0.35},
                {"PR_TIME_FACTOR", 0.05},
                {"PR_SLOPE_COEF", 0.5},
                {"PR_HARDROCK", 30.0},
                {"PR_DATE_CREATED", kCreated},
                {"PR_DATE_MODIFIED_LAST", kCreated}});
    addLongwallScenario(t, pr);
    addParcelScenario(t, pr);
    t.commit();
    return pr;
}

// Builds the sample in a temporary copy of the master database and exports it to `fileName`, so
// the master itself is not written to.
void writeLongwallSample(const QString& masterDatabase, const QString& fileName) {
    // Declared before the database, so it is destroyed after it, also when an exception is thrown:
    // the folder is removed only once the database object is gone.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw plat::IoError(QStringLiteral("No temporary folder for the sample database"));
    const QString copy = dir.filePath(QStringLiteral("sample.fdb"));
    if (!QFile::copy(masterDatabase, copy))
        throw plat::IoError(QStringLiteral("Cannot copy %1").arg(masterDatabase));
    // QFile::copy() carries the master's permissions over, so the copy of a read-only master would
    // be read-only too, and the inserts need to write to it.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The embedded engine opens the private copy without a password.
    plat::db::Database database(copy, {QStringLiteral("user_name=SYSDBA"), QStringLiteral("sql_dialect=1"),
                                       QStringLiteral("lc_ctype=WIN1252")});
    database.connect();
    const int pr = buildLongwallSample(database);
    // Runs after buildLongwallSample() has committed, and takes the key it returned to pick the
    // project.
    krel::exportProjectFile(database, pr, fileName);
    database.disconnect();
}

} // namespace kelb::samples

// The final calculation of one scenario: snapshot, checks, parallel compute and prepared writes.
#include "calc/final_run.h"

#include "app/db_names.h"
#include "app/kelb_utils.h"
#include "app/sql_lists.h"
#include "app/transaction_guard.h"
#include "calc/U2DGridStrainWithVertical.h"
#include "calc/infl_calc.h"
#include "calc/parcel_outline.h"
#include "platform/db/batch.h"
#include "platform/db/database.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"

#include <QElapsedTimer>

#include <algorithm>
#include <charconv>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <future>

namespace kelb {

namespace sc = kelb::schema;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegree = 0.017453292519943295769;
const QString kAborted = QStringLiteral("\r\nProcedure Aborted.");

QString n(const char* name) {
    return QString::fromLatin1(name);
}

// Column indices of a select, looked up once before the row loop.
class Columns {
public:
    explicit Columns(plat::db::Statement& s) : mS(s) {}
    // A missing column throws here, before the row loop starts, so a negative index never reaches
    // the reads. The object keeps a reference to the statement and must not outlive it.
    int operator()(const char* name) const {
        const int i = mS.fieldIndex(n(name));
        if (i < 0)
            throw plat::Error(QStringLiteral("Column %1 not found").arg(n(name)));
        return i;
    }

private:
    plat::db::Statement& mS;
};

// The select of a scenario's active rows of `table` in `order`; the scenario is the parameter SC_ID.
QString activeRowsSql(const QString& columns, const char* table, const char* scenarioColumn,
                      const char* activeColumn, std::initializer_list<const char*> order) {
    // All five texts go in through one multi-argument arg() call, so a percent sequence inside an
    // inserted text is not taken for another placeholder. The scenario id stays out of the text
    // and is bound later by openForScenario().
    return QStringLiteral("select %1 from %2 where %3 = :SC_ID and %4 = 1 order by %5")
        .arg(columns, n(table), n(scenarioColumn), n(activeColumn), columnList(order));
}

// The results a point holds, read from `count` columns starting at `first`.
void readStored(plat::db::Statement& s, int first, int count, PredictionPoint& p) {
    // Bit c of storedNull stands for result column c: with columns 0 and 2 NULL the mask is 5. A
    // NULL leaves stored[c] untouched, so that slot means nothing unless its bit is clear. write()
    // compares by the same positions, which ties this numbering to the order of the result column
    // lists.
    p.storedNull = 0;
    for (int c = 0; c < count; ++c) {
        if (s.isNull(first + c))
            p.storedNull |= 1u << c;
        else
            p.stored[std::size_t(c)] = s.asDouble(first + c);
    }
}

// Bit for bit, so a value the run would store differently always counts as a change.
bool sameValue(double a, double b) {
    // Unlike ==, this tells 0.0 from -0.0 and lets two NaNs with the same bits match.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void openForScenario(plat::db::Statement& s, int scenarioId) {
    s.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
    s.open();
}

// The signed strength S of a panel or parcel: thickness times the subsidence factor in use,
// negative for an extracted area, positive for a pillar.
double extractionStrength(int subsFactorOption, double subsFactor, double subsFactorAuto, double thickness,
                          int parcelOption) {
    // The factor is a percentage: a thickness of 2 with a factor of 50 gives 1.0, returned as -1.0
    // when parcelOption is 0 and as +1.0 for any other value. Any nonzero subsFactorOption takes
    // the automatic factor.
    const double sf = subsFactorOption != 0 ? subsFactorAuto : subsFactor;
    const double S = thickness * sf / 100.0;
    return parcelOption == 0 ? -S : S;
}

} // namespace

// Plan 0 is rectangular and 1 polygonal; points 0 are grids, 1 and 2 both scattered. So (1, 2)
// gives PolyScattered, while any value outside these, such as (0, 3), gives None, on which both
// the reader and the run stop early.
FinalRunKind finalRunKind(int minePlanOption, int predictionPointsOption) {
    const bool scattered = predictionPointsOption == 1 || predictionPointsOption == 2;
    const bool grid = predictionPointsOption == 0;
    if (minePlanOption == 0)
        return scattered ? FinalRunKind::RectScattered : grid ? FinalRunKind::RectGrid : FinalRunKind::None;
    if (minePlanOption == 1)
        return scattered ? FinalRunKind::PolyScattered : grid ? FinalRunKind::PolyGrid : FinalRunKind::None;
    return FinalRunKind::None;
}

// ---------------------------------------------------------------------------------------------
// Snapshot

FinalRunInput ReadFinalRunInput(plat::db::Transaction& transaction, int scenarioId,
                                plat::Feedback* feedback) {
    namespace SC = sc::SCENARIOS;
    namespace RP = sc::RECT_PANELS;
    namespace PP = sc::POLY_PANELS;
    namespace SP = sc::SCAT_POINTS;
    namespace GP = sc::GRID_POINTS;
    namespace GPD = sc::GRID_POINT_DETAILS;
    FinalRunInput in;
    in.SC_ID = scenarioId;
    // Reading has no share of the progress bar: the value stays 0 here, compute() moves it from 0
    // to 90 and write() from 90 to 100. The calls between the selects only give the feedback a
    // turn during a long read.
    auto keepAlive = [feedback] {
        if (feedback)
            feedback->setProgress(0);
    };
    {
        // The fields are read below by position, 0 to 5, so the column list and the reads must
        // change together.
        plat::db::Statement s(
            &transaction, QStringLiteral("select %1 from %2 where %3 = :SC_ID")
                              .arg(columnList({SC::SC_MINE_PLAN_OPT, SC::SC_PRED_POINTS_OPT, SC::SC_RP_COUNT,
                                               SC::SC_PP_COUNT, SC::SC_SP_COUNT, SC::SC_CODE}),
                                   n(SC::kTable), n(SC::SC_ID)));
        s.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
        s.open();
        if (s.eof()) {
            // The list it was chosen from is older than another user's delete.
            const QString text = QStringLiteral("Scenario %1 not found").arg(scenarioId);
            throw plat::db::ConcurrentChangeError(text, text);
        }
        in.SC_MINE_PLAN_OPT = int(s.asInt64(0));
        in.SC_PRED_POINTS_OPT = int(s.asInt64(1));
        in.SC_RP_COUNT = int(s.asInt64(2));
        in.SC_PP_COUNT = int(s.asInt64(3));
        in.SC_SP_COUNT = int(s.asInt64(4));
        in.SC_CODE = s.asString(5);
    }
    keepAlive();
    in.kind = finalRunKind(in.SC_MINE_PLAN_OPT, in.SC_PRED_POINTS_OPT);
    // The caller gets the scenario's own fields but no panels and no points; FinalRun::run()
    // checks the kind before it uses either.
    if (in.kind == FinalRunKind::None)
        return in;
    const bool poly = in.kind == FinalRunKind::PolyScattered || in.kind == FinalRunKind::PolyGrid;
    const bool grid = in.kind == FinalRunKind::RectGrid || in.kind == FinalRunKind::PolyGrid;

    if (!poly) {
        // Ordering by the id does more than keep the log stable: compute() takes the slope
        // coefficient of the last panel in this list for every point, so the order decides which
        // panel supplies it.
        plat::db::Statement s(&transaction, activeRowsSql(QStringLiteral("*"), RP::kTable, RP::RP_SC_ID,
                                                          RP::RP_ACTIVE_OPT, {RP::RP_ID}));
        openForScenario(s, scenarioId);
        const Columns c(s);
        const int iCode = c(RP::RP_CODE), iSfOpt = c(RP::RP_SUBS_FACTOR_OPT), iSf = c(RP::RP_SUBS_FACTOR),
                  iSfAuto = c(RP::RP_SUBS_FACTOR_AUTO_CALC), iTanb = c(RP::RP_TANB),
                  iElev = c(RP::RP_ELEVATION), iThick = c(RP::RP_EXTR_THICKNESS), iBs = c(RP::RP_BS_STRAIN),
                  iParcel = c(RP::RP_PARCEL_OPT), iW = c(RP::RP_WEST_BOUNDARY), iE = c(RP::RP_EAST_BOUNDARY),
                  iS = c(RP::RP_SOUTH_BOUNDARY), iN = c(RP::RP_NORTH_BOUNDARY),
                  iEdgeOpt = c(RP::RP_EDGE_EFFECT_OPT), iAvg = c(RP::RP_EDGE_EFFECT_AVERAGE),
                  iSlope = c(RP::RP_SLOPE_COEFF);
        // West, east, south, north: both index arrays keep this order, and rectPanelKernels()
        // relies on it when it applies entries 0 to 3 to the four boundaries.
        const int iAuto[4] = {c(RP::RP_WEST_BOUNDARY_EDGE_AUTO), c(RP::RP_EAST_BOUNDARY_EDGE_AUTO),
                              c(RP::RP_SOUTH_BOUNDARY_EDGE_AUTO), c(RP::RP_NORTH_BOUNDARY_EDGE_AUTO)};
        const int iMan[4] = {c(RP::RP_WEST_BOUNDARY_EDGE), c(RP::RP_EAST_BOUNDARY_EDGE),
                             c(RP::RP_SOUTH_BOUNDARY_EDGE), c(RP::RP_NORTH_BOUNDARY_EDGE)};
        for (; !s.eof(); s.next()) {
            RectPanelInput p;
            p.RP_CODE = s.asString(iCode);
            p.RP_SUBS_FACTOR_OPT = int(s.asInt64(iSfOpt));
            p.RP_SUBS_FACTOR = s.asDouble(iSf);
            p.RP_SUBS_FACTOR_AUTO_CALC = s.asDouble(iSfAuto);
            p.RP_TANB = s.asDouble(iTanb);
            p.RP_ELEVATION = s.asDouble(iElev);
            p.RP_EXTR_THICKNESS = s.asDouble(iThick);
            p.RP_BS_STRAIN = s.asDouble(iBs);
            p.RP_PARCEL_OPT = int(s.asInt64(iParcel));
            p.RP_WEST_BOUNDARY = s.asDouble(iW);
            p.RP_EAST_BOUNDARY = s.asDouble(iE);
            p.RP_SOUTH_BOUNDARY = s.asDouble(iS);
            p.RP_NORTH_BOUNDARY = s.asDouble(iN);
            p.RP_EDGE_EFFECT_OPT = int(s.asInt64(iEdgeOpt));
            for (int k = 0; k < 4; ++k) {
                p.edgeAuto[k] = s.asDouble(iAuto[k]);
                p.edgeManual[k] = s.asDouble(iMan[k]);
            }
            p.RP_EDGE_EFFECT_AVERAGE = s.asDouble(iAvg);
            p.RP_SLOPE_COEFF = s.asDouble(iSlope);
            in.panels.push_back(p);
        }
        keepAlive();
    } else {
        // As with the rectangular panels, the parcel with the highest id ends up last and supplies
        // the slope coefficient for the whole run.
        plat::db::Statement s(&transaction, activeRowsSql(QStringLiteral("*"), PP::kTable, PP::PP_SC_ID,
                                                          PP::PP_ACTIVE_OPT, {PP::PP_ID}));
        openForScenario(s, scenarioId);
        const Columns c(s);
        const int iId = c(PP::PP_ID), iCode = c(PP::PP_CODE), iSfOpt = c(PP::PP_SUBS_FACTOR_OPT),
                  iSf = c(PP::PP_SUBS_FACTOR), iSfAuto = c(PP::PP_SUBS_FACTOR_AUTO_CALC),
                  iTanb = c(PP::PP_TANB), iElev = c(PP::PP_ELEVATION), iThick = c(PP::PP_EXTR_THICKNESS),
                  iBs = c(PP::PP_BS_STRAIN), iParcel = c(PP::PP_PARCEL_OPT),
                  iEdgeOpt = c(PP::PP_EDGE_EFFECT_OPT), iAvgOpt = c(PP::PP_ELEVATION_AVG_OPT),
                  iAvg = c(PP::PP_EDGE_EFFECT_AVERAGE), iSlope = c(PP::PP_SLOPE_COEFF);
        for (; !s.eof(); s.next()) {
            ParcelInput p;
            p.PP_ID = int(s.asInt64(iId));
            p.PP_CODE = s.asString(iCode);
            p.PP_SUBS_FACTOR_OPT = int(s.asInt64(iSfOpt));
            p.PP_SUBS_FACTOR = s.asDouble(iSf);
            p.PP_SUBS_FACTOR_AUTO_CALC = s.asDouble(iSfAuto);
            p.PP_TANB = s.asDouble(iTanb);
            p.PP_ELEVATION = s.asDouble(iElev);
            p.PP_EXTR_THICKNESS = s.asDouble(iThick);
            p.PP_BS_STRAIN = s.asDouble(iBs);
            p.PP_PARCEL_OPT = int(s.asInt64(iParcel));
            p.PP_EDGE_EFFECT_OPT = int(s.asInt64(iEdgeOpt));
            p.PP_ELEVATION_AVG_OPT = int(s.asInt64(iAvgOpt));
            p.PP_EDGE_EFFECT_AVERAGE = s.asDouble(iAvg);
            p.PP_SLOPE_COEFF = s.asDouble(iSlope);
            in.parcels.push_back(p);
        }
        // The parcels are read to the end and their select is closed before the vertices are
        // fetched, one read per parcel. The list no longer grows at that point, so the loop can
        // fill its elements by reference.
        s.close();
        for (ParcelInput& p : in.parcels)
            p.vertices = VerticesOf(ReadParcelVertices(transaction, p.PP_ID));
        keepAlive();
    }

    if (!grid) {
        // Nine fixed columns come first and the results follow, which is why readStored() starts
        // at index 9. A column added to the fixed part shifts that start and the positions read
        // below.
        plat::db::Statement s(&transaction,
                              activeRowsSql(columnList({SP::SP_ID, SP::SP_CODE, SP::SP_X, SP::SP_Y, SP::SP_Z,
                                                        SP::SP_SLOPE_CORR_OPT, SP::SP_SLOPE_ASPECT_ANGLE,
                                                        SP::SP_SLOPE_ANGLE, SP::SP_ROT_ANGLE}) +
                                                QStringLiteral(", ") + scatteredResultColumns().join(u','),
                                            SP::kTable, SP::SP_SC_ID, SP::SP_ACTIVE_OPT,
                                            {SP::SP_ORDER, SP::SP_ID}));
        for (openForScenario(s, scenarioId); !s.eof(); s.next()) {
            PredictionPoint p;
            p.id = int(s.asInt64(0));
            p.code = s.asString(1);
            p.x = s.asDouble(2);
            p.y = s.asDouble(3);
            // The flag, not the value, decides whether a point has an elevation: the checks, the
            // kernels and the strain step all test zNull before they rely on z.
            p.zNull = s.isNull(4);
            p.z = s.asDouble(4);
            p.slopeCorrection = int(s.asInt64(5));
            p.aspect = s.asDouble(6);
            p.slope = s.asDouble(7);
            p.rotation = s.asDouble(8);
            readStored(s, 9, kScatteredResultCount, p);
            in.points.push_back(p);
        }
        keepAlive();
        return in;
    }

    {
        // The position of a grid in this list becomes the `grid` index of its nodes and the
        // dataset number in the log, so the order by code and id is visible to the user.
        plat::db::Statement s(
            &transaction,
            activeRowsSql(
                columnList({GP::GP_ID, GP::GP_GRID_ROWS, GP::GP_GRID_COLUMNS, GP::GP_SLOPE_CORR_OPT}),
                GP::kTable, GP::GP_SC_ID, GP::GP_ACTIVE_OPT, {GP::GP_CODE, GP::GP_ID}));
        for (openForScenario(s, scenarioId); !s.eof(); s.next()) {
            GridInput g;
            g.GP_ID = int(s.asInt64(0));
            g.GP_GRID_ROWS = int(s.asInt64(1));
            g.GP_GRID_COLUMNS = int(s.asInt64(2));
            g.GP_SLOPE_CORR_OPT = int(s.asInt64(3));
            in.grids.push_back(g);
        }
        keepAlive();
    }
    // A grid's nodes in the order of their rows and columns. A first run stores every node anew
    // (see plat::db::BulkWriter::addGrownRow()), so its old records are left for the next reader of
    // the grid to collect. A server's garbage collector (Super server) goes through them at the same
    // time, page by page in the order they were stored. The select by the index on the grid alone
    // takes the old records in that same order and fights the collector for each page: the re-run's
    // read took 3-4 x the same read embedded. Through a server the nodes are therefore read along
    // the index on (grid, row, column), where every old record comes beside its new one: the reader
    // goes through the old ones at half the pace and finds them collected (MON$RECORD_STATS: none
    // left to the reader, against half of them before). Embedded there is no such collector: the
    // reader collects them itself, and that index walk would cost a fifth more page fetches, so
    // the nodes are taken by the index on the grid and sorted. Nodes of one row and column (a grid
    // should have none) keep the order of their keys either way.
    const bool server =
        transaction.database() && plat::db::Database::isRemoteName(transaction.database()->databaseName());
    // Eight fixed columns, then the results from index 8. The column number stands at 4 and the
    // row number at 5, which the reads and the NULL flags below depend on.
    const QString nodeColumns =
        columnList({GPD::GPD_ID, GPD::GPD_X, GPD::GPD_Y, GPD::GPD_Z, GPD::GPD_COL, GPD::GPD_ROW,
                    GPD::GPD_SLOPE_ASPECT_ANGLE, GPD::GPD_SLOPE_ANGLE}) +
        QStringLiteral(", ") + gridResultColumns().join(u',');
    // One statement serves all grids: only the GP_ID parameter changes, and the cursor is closed
    // before the next grid opens it again.
    plat::db::Statement s(&transaction,
                          QStringLiteral("select %1 from %2 where %3 = :GP_ID order by %4")
                              .arg(nodeColumns, n(GPD::kTable), n(GPD::GPD_GP_ID),
                                   server ? columnList({GPD::GPD_GP_ID, GPD::GPD_ROW, GPD::GPD_COL})
                                          : columnList({GPD::GPD_ROW, GPD::GPD_COL, GPD::GPD_ID})));
    // Whether a node's row and column are NULL, beside those it holds.
    std::vector<std::uint8_t> nullPlace;
    for (std::size_t gi = 0; gi < in.grids.size(); ++gi) {
        GridInput& g = in.grids[gi];
        // The nodes of all grids share one vector, and a grid is the slice of `count` points from
        // `first`. Two grids of 12 and 20 nodes get first 0 and first 12. Later steps find a
        // grid's nodes through this pair, so points must not be inserted or removed afterwards.
        g.first = in.points.size();
        nullPlace.clear();
        s.param(QStringLiteral("GP_ID")).setInteger(g.GP_ID);
        for (s.open(); !s.eof(); s.next()) {
            PredictionPoint p;
            p.id = int(s.asInt64(0));
            p.x = s.asDouble(1);
            p.y = s.asDouble(2);
            p.zNull = s.isNull(3);
            p.z = s.asDouble(3);
            p.col = int(s.asInt64(4));
            p.row = int(s.asInt64(5));
            p.aspect = s.asDouble(6);
            p.slope = s.asDouble(7);
            p.slopeCorrection = g.GP_SLOPE_CORR_OPT;
            p.grid = int(gi);
            readStored(s, 8, kGridResultCount, p);
            in.points.push_back(p);
            // Row and column are kept as plain integers, which cannot show that the stored value
            // was NULL. Bit 2 marks a NULL row and bit 1 a NULL column, so such a node is not
            // grouped with one that really stores the same number.
            nullPlace.push_back(std::uint8_t((s.isNull(5) ? 2 : 0) | (s.isNull(4) ? 1 : 0)));
        }
        s.close();
        g.count = in.points.size() - g.first;
        // Takes positions relative to the grid's first node, because nullPlace is refilled per
        // grid while in.points runs on across grids.
        const auto samePlace = [&](std::size_t a, std::size_t b) {
            const PredictionPoint &x = in.points[g.first + a], &y = in.points[g.first + b];
            return nullPlace[a] == nullPlace[b] && x.row == y.row && x.col == y.col;
        };
        // The select puts nodes of equal row and column next to each other, so it is enough to
        // find each run [a, b) and sort it by id. The flags need no reordering, being equal within
        // a run. In the embedded order the id is already the last sort key and the sort changes
        // nothing; on a server it settles the order in which groundStrains() hands such nodes to
        // the solver.
        for (std::size_t a = 0; a < g.count;) {
            std::size_t b = a + 1;
            while (b < g.count && samePlace(a, b))
                ++b;
            if (b - a > 1)
                std::sort(in.points.begin() + std::ptrdiff_t(g.first + a),
                          in.points.begin() + std::ptrdiff_t(g.first + b),
                          [](const PredictionPoint& x, const PredictionPoint& y) { return x.id < y.id; });
            a = b;
        }
        keepAlive();
    }
    return in;
}

// ---------------------------------------------------------------------------------------------
// Kernels per point

std::vector<RectPanelKernel> rectPanelKernels(const std::vector<RectPanelInput>& panels) {
    // Turns the stored panel into what the point loop needs, in the same order as the input:
    // validateRect() pairs kernel k with panel k to name the panel in its message.
    std::vector<RectPanelKernel> out;
    out.reserve(panels.size());
    for (const RectPanelInput& p : panels) {
        // Starts at zero, so an edge option other than 1, 2 or 3 leaves the boundaries as stored.
        std::array<double, 4> edge{};
        switch (p.RP_EDGE_EFFECT_OPT) {
        case 1:
            edge = p.edgeAuto;
            break;
        case 2:
            edge = p.edgeManual;
            break;
        case 3:
            edge.fill(p.RP_EDGE_EFFECT_AVERAGE);
            break;
        default:
            break;
        }
        RectPanelKernel k;
        // A positive edge value moves each side inwards: 100 to 300 with 20 on both sides becomes
        // 120 to 280. Values larger than the panel allows make the sides cross, which
        // validateRect() looks for on these kernels rather than on the stored boundaries.
        k.west = p.RP_WEST_BOUNDARY + edge[0];
        k.east = p.RP_EAST_BOUNDARY - edge[1];
        k.south = p.RP_SOUTH_BOUNDARY + edge[2];
        k.north = p.RP_NORTH_BOUNDARY - edge[3];
        k.S = extractionStrength(p.RP_SUBS_FACTOR_OPT, p.RP_SUBS_FACTOR, p.RP_SUBS_FACTOR_AUTO_CALC,
                                 p.RP_EXTR_THICKNESS, p.RP_PARCEL_OPT);
        k.B = p.RP_BS_STRAIN;
        k.seamElevation = p.RP_ELEVATION;
        k.tanB = p.RP_TANB;
        out.push_back(k);
    }
    return out;
}

// Call this after prepareParcels() has replaced the vertices. The sweep in addParcelInfluence()
// does not join the last vertex to the first by itself, so the outline has to bring its closing
// vertex along.
std::vector<ParcelKernel> parcelKernels(const std::vector<ParcelInput>& parcels) {
    std::vector<ParcelKernel> out;
    out.reserve(parcels.size());
    for (const ParcelInput& p : parcels) {
        ParcelKernel k;
        k.code = p.PP_CODE;
        k.S = extractionStrength(p.PP_SUBS_FACTOR_OPT, p.PP_SUBS_FACTOR, p.PP_SUBS_FACTOR_AUTO_CALC,
                                 p.PP_EXTR_THICKNESS, p.PP_PARCEL_OPT);
        k.B = p.PP_BS_STRAIN;
        k.tanB = p.PP_TANB;
        k.elevation = p.PP_ELEVATION;
        for (const ParcelVertex& v : p.vertices) {
            // Any nonzero edge option reads the edge coordinates, although prepareParcels() asks
            // for an offset only for option 1.
            k.x.push_back(p.PP_EDGE_EFFECT_OPT == 0 ? v.PPP_X : v.PPP_X_EDGE);
            k.y.push_back(p.PP_EDGE_EFFECT_OPT == 0 ? v.PPP_Y : v.PPP_Y_EDGE);
            // With option 1 the whole outline lies at the parcel's one elevation; otherwise each
            // vertex keeps its own and the sweep interpolates the seam between them.
            k.z.push_back(p.PP_ELEVATION_AVG_OPT == 1 ? p.PP_ELEVATION : v.PPP_Z);
        }
        out.push_back(std::move(k));
    }
    return out;
}

namespace {

// Derives the slope-corrected and rotated values from the finished sums, so it must run once,
// after the last panel was added. It reads s.d but leaves it unchanged.
void completePoint(PointDeformationSum& s, const PredictionPoint& p, double C) {
    const TPointDeformation& d = s.d;
    s.VX_SLOPE = d.VX;
    s.VY_SLOPE = d.VY;
    if (p.slopeCorrection == 1) {
        // The quarter turn makes an aspect of 0 act along +Y. With C = 1, SU = -2, a slope of 30
        // degrees and aspect 0, the cosine is 0 and the sine 1, so VY_SLOPE gains 1 x 2 x 0.5 =
        // 1.0 and VX_SLOPE nothing. fabs keeps the direction independent of the sign of SU, and a
        // slope of 0 adds nothing.
        const double a = (p.aspect + 90.0) / 180.0 * kPi;
        const double sl = p.slope / 180.0 * kPi;
        s.VX_SLOPE = d.VX + C * std::fabs(d.SU) * std::cos(a) * std::sin(sl);
        s.VY_SLOPE = d.VY + C * std::fabs(d.SU) * std::sin(a) * std::sin(sl);
    }
    // Without a rotation angle the rotated columns carry the unrotated values, so no value of
    // an earlier angle survives a new run.
    s.VX_ROTATED = s.VX_SLOPE;
    s.VY_ROTATED = s.VY_SLOPE;
    s.TX_ROTATED = d.TX;
    s.TY_ROTATED = d.TY;
    if (p.rotation != 0.0) {
        // The minus sign expresses the vector in axes turned counter-clockwise by the angle. At 90
        // degrees c is 0 and sn is -1, so the rotated X value is the old Y value and the rotated Y
        // value is minus the old X value. Displacements are turned after their slope correction;
        // the tilts have none.
        const double a = -p.rotation * kDegree;
        const double c = std::cos(a), sn = std::sin(a);
        s.VX_ROTATED = s.VX_SLOPE * c - s.VY_SLOPE * sn;
        s.VY_ROTATED = s.VX_SLOPE * sn + s.VY_SLOPE * c;
        s.TX_ROTATED = d.TX * c - d.TY * sn;
        s.TY_ROTATED = d.TX * sn + d.TY * c;
    }
}

} // namespace

PointDeformationSum computeRectPoint(const std::vector<RectPanelKernel>& panels, const PredictionPoint& p,
                                     double slopeCoefficient) {
    // Superposition: every panel adds its share to one sum, extracted areas and pillars differing
    // only in the sign of S.
    PointDeformationSum s;
    for (const RectPanelKernel& k : panels) {
        // The influence radius is depth over tanB: a surface at 300, a seam at 100 and tanB 2 give
        // 100. validateRect() has already refused tanB of zero or less and a radius that is not
        // positive for the points that get here.
        const double r = (p.z - k.seamElevation) / k.tanB;
        s.d += RectPanelInfluence(k.west - p.x, k.east - p.x, k.south - p.y, k.north - p.y, r, k.S, k.B);
    }
    completePoint(s, p, slopeCoefficient);
    return s;
}

PointDeformationSum computePolyPoint(const std::vector<ParcelKernel>& parcels, const PredictionPoint& p,
                                     double slopeCoefficient, bool suppressInvalidElevation,
                                     std::vector<QString>* messages) {
    // The result of addParcelInfluence() is not used: a parcel whose seam lies above the point
    // adds nothing, and the other parcels still count. What went wrong reaches the caller through
    // `messages`, not through the sum.
    PointDeformationSum s;
    for (const ParcelKernel& k : parcels)
        addParcelInfluence(k, p.x, p.y, p.z, s.d, suppressInvalidElevation, messages);
    completePoint(s, p, slopeCoefficient);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Stored values and statement texts

QStringList scatteredResultColumns() {
    namespace SP = sc::SCAT_POINTS;
    // This order is a contract. scatteredResultValues() returns its values in it, the names in
    // scatteredUpdateText() follow it, and both the select and the NULL bits use the positions.
    QStringList out;
    for (const char* c :
         {SP::SP_SU, SP::SP_TX, SP::SP_TY, SP::SP_TM, SP::SP_VX, SP::SP_VY, SP::SP_VM, SP::SP_VX_SLOPE,
          SP::SP_VY_SLOPE, SP::SP_VM_SLOPE, SP::SP_VX_ROTATED, SP::SP_VY_ROTATED, SP::SP_TX_ROTATED,
          SP::SP_TY_ROTATED, SP::SP_KX, SP::SP_KY, SP::SP_EX, SP::SP_EY, SP::SP_GXY})
        out << n(c);
    return out;
}

QStringList gridResultColumns() {
    namespace G = sc::GRID_POINT_DETAILS;
    // The first fifteen columns match gridResultValues(). The last three are the ground strains,
    // which exist only after groundStrains() has run, and write() fills them separately at
    // positions 15 to 17.
    QStringList out;
    for (const char* c : {G::GPD_SU, G::GPD_TX, G::GPD_TY, G::GPD_TM, G::GPD_VX, G::GPD_VY, G::GPD_VM,
                          G::GPD_VX_SLOPE, G::GPD_VY_SLOPE, G::GPD_VM_SLOPE, G::GPD_KX, G::GPD_KY, G::GPD_EX,
                          G::GPD_EY, G::GPD_GXY, G::GPD_EXG, G::GPD_EYG, G::GPD_GXYG})
        out << n(c);
    return out;
}

std::array<double, kScatteredResultCount> scatteredResultValues(const PointDeformationSum& s) {
    // Scales the kernel's plain ratios for storage: tilts by 100, curvatures by 1e4, strains by
    // 1e3, while subsidence and displacements stay as they are. TX = 0.003 and TY = 0.004 are
    // stored as 0.3 and 0.4 with a resultant of 0.5.
    const TPointDeformation& d = s.d;
    return {d.SU,
            100 * d.TX,
            100 * d.TY,
            100 * std::sqrt(d.TX * d.TX + d.TY * d.TY),
            d.VX,
            d.VY,
            std::sqrt(d.VX * d.VX + d.VY * d.VY),
            s.VX_SLOPE,
            s.VY_SLOPE,
            std::sqrt(s.VX_SLOPE * s.VX_SLOPE + s.VY_SLOPE * s.VY_SLOPE),
            s.VX_ROTATED,
            s.VY_ROTATED,
            100 * s.TX_ROTATED,
            100 * s.TY_ROTATED,
            1e4 * d.KX,
            1e4 * d.KY,
            1e3 * d.EX,
            1e3 * d.EY,
            1e3 * d.GXY};
}

std::array<double, 15> gridResultValues(const PointDeformationSum& s, bool rectGrid) {
    // A node stores what a scattered point stores but its rotated values (10 to 13).
    const std::array<double, kScatteredResultCount> all = scatteredResultValues(s);
    std::array<double, 15> out{};
    // Source positions 0 to 9 keep their place, 10 to 13 are dropped and 14 to 18 (KX to GXY) move
    // to 10 to 14. Inserting a value into the scattered list therefore affects both copies.
    std::copy_n(all.begin(), 10, out.begin());
    std::copy_n(all.end() - 5, 5, out.begin() + 10);
    // A rectangular grid passes the sum of squares through ZeroIfTiny before the root; the other
    // runs keep the plain root copied above. Position 9 can thus differ between the two kinds for
    // the same displacements.
    if (rectGrid)
        out[9] = std::sqrt(ZeroIfTiny(s.VX_SLOPE * s.VX_SLOPE + s.VY_SLOPE * s.VY_SLOPE));
    return out;
}

namespace {

// The four significant digits "%15.4e" keeps, computed as the formatter computes them (the exact
// decimal expansion with 40 guard digits, rounded half away from zero) but in stack buffers: the
// formatter's text objects make the point loop allocate, which serialises the threads.
double roundToFourDigits(double value) {
    // Zero has no leading digit to round and returns at once, its sign kept.
    if (value == 0.0)
        return value;
    // With 3 + 40 decimals the text holds 44 significant digits, so the fifth digit tested below
    // is a digit of the value itself and not one already rounded up from the digits right behind
    // it. The buffer has ample room for these digits, the point and the exponent.
    constexpr int kGuard = 40;
    char buffer[96];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                   std::chars_format::scientific, 3 + kGuard);
    if (res.ec != std::errc())
        return plat::format::roundToSignificant(value, 4);
    const char* e = std::find(buffer, res.ptr, 'e');
    // Digits without the point: d0 . d1 d2 d3 | d4 ...
    char digits[4] = {buffer[0], buffer[2], buffer[3], buffer[4]};
    // to_chars writes the exponent with its sign, as in e+04, but from_chars does not accept a
    // leading plus, hence the skip of one character when it is there. A minus is parsed normally.
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), res.ptr, exponent);
    // The fifth digit alone decides, since a 5 or more there means at least half a unit. 12345 is
    // written as 1.2345...e+04; the digits 1234 are followed by a 5, become 1235, and the result
    // is 12350. Working on the magnitude makes this rounding away from zero for negative values
    // too.
    if (buffer[5] >= '5') {
        int i = 3;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        // The carry ran through all four digits: 9.9996 gives 9999 followed by a 6, the digits
        // turn to 0000, and the result is 1.000 with the exponent raised by one, which is 10.
        if (i < 0) {
            digits[0] = '1';
            ++exponent;
        }
    }
    // The rounded number is rebuilt as text and parsed, not scaled by a power of ten, so the
    // result is the double nearest to the four-digit decimal. The six characters up to 'e' fix
    // where the exponent is written.
    char text[32] = {digits[0], '.', digits[1], digits[2], digits[3], 'e'};
    const auto end = std::to_chars(text + 6, text + sizeof text, exponent).ptr;
    double out = 0.0;
    std::from_chars(text, end, out);
    // The digits came from the magnitude, so the sign is put back here.
    return std::signbit(value) ? -out : out;
}

} // namespace

double storedValue(double v) {
    // Takes the same two steps in the same order as storedValueText(): tiny values first, then
    // four digits. Because the run compares its values bit for bit with what the row holds, a
    // change to this rounding makes a re-run rewrite rows whose results are otherwise the same.
    return roundToFourDigits(ZeroIfTiny(v));
}

QString storedValueText(double v) {
    return plat::format::format(u"%15.4e", {ZeroIfTiny(v)});
}

// The texts below stay spelled out, names in their mixed case included: the "Debug SQL" log shows
// them letter for letter as users have always read them.

namespace {

QString updateText(const QString& head, const QStringList& names, const double* values, int count,
                   const QString& keyLine) {
    // One assignment per line, with a comma after all but the last, so the key line can follow
    // directly. `names` must hold at least `count` entries in the order of `values`; nothing
    // checks this here.
    QStringList lines{head};
    for (int i = 0; i < count; ++i)
        lines << names[i] + QStringLiteral(" = ") + storedValueText(values[i]) + (i + 1 < count ? "," : "");
    lines << keyLine;
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

QString scatteredUpdateText(int SP_ID, const std::array<double, kScatteredResultCount>& values) {
    // Parallel to scatteredResultColumns() position by position, though the spelling differs. A
    // new result column has to be added at the same place in both lists.
    static const QStringList names{"sp_su",         "sp_tx",         "sp_ty",         "SP_Tm",
                                   "sp_vx",         "sp_vy",         "sp_vm",         "sp_vx_slope",
                                   "sp_vy_slope",   "sp_vm_slope",   "sp_vx_rotated", "sp_vy_rotated",
                                   "sp_tx_rotated", "sp_ty_rotated", "sp_kx",         "sp_ky",
                                   "sp_ex",         "sp_ey",         "sp_gxy"};
    return updateText(QStringLiteral("update scat_points set "), names, values.data(), kScatteredResultCount,
                      QStringLiteral("where sp_id = ") + QString::number(SP_ID));
}

namespace {
const QStringList& gridTextNames() {
    // Fifteen names in the order of gridResultValues(), shared by the value text and the null
    // text. The ground strain columns are not among them.
    static const QStringList names{"GPD_su", "GPD_tx", "GPD_ty",       "GPD_Tm",       "GPD_vx",
                                   "GPD_vy", "GPD_vm", "GPD_vx_slope", "GPD_vy_slope", "gpd_vm_slope",
                                   "GPD_kx", "GPD_ky", "GPD_ex",       "GPD_ey",       "GPD_gxy"};
    return names;
}
} // namespace

QString gridUpdateText(int GPD_ID, const std::array<double, 15>& values) {
    return updateText(QStringLiteral("update GRID_POINT_DETAILS set "), gridTextNames(), values.data(), 15,
                      QStringLiteral("where GPD_id = ") + QString::number(GPD_ID));
}

QString gridNullUpdateText(int GPD_ID) {
    QStringList lines{QStringLiteral("update GRID_POINT_DETAILS set ")};
    const QStringList& names = gridTextNames();
    for (int i = 0; i < 15; ++i)
        lines << names[i] + (i + 1 < 15 ? QStringLiteral(" = null,") : QStringLiteral(" = null "));
    lines << QStringLiteral("where GPD_id = ") + QString::number(GPD_ID);
    return lines.join(QStringLiteral("\r\n"));
}

QString groundStrainUpdateText(int GPD_ID, double exg, double eyg, double gxyg) {
    return QStringList{QStringLiteral("update grid_point_details set "),
                       QStringLiteral("gpd_exg =  ") + storedValueText(exg) + ",",
                       QStringLiteral("gpd_eyg =  ") + storedValueText(eyg) + ",",
                       QStringLiteral("gpd_gxyg = ") + storedValueText(gxyg),
                       QStringLiteral("where gpd_id = ") + QString::number(GPD_ID)}
        .join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------------------------------------
// The run

namespace {

// A progress line that is due once `threshold` points are done.
struct ProgressEvent {
    // A count of finished points, not an index: a line with threshold 50 is due when any 50 points
    // are done. The list must be in ascending order, because compute() walks it once from front to
    // back.
    std::size_t threshold;
    QString line;
};

// One object carries out one run: read the snapshot, check it, prepare the parcel outlines,
// compute on worker threads, derive the ground strains, write the changed rows. The steps pass
// data through the members, whose per-point vectors share the index of mIn.points. It neither
// commits nor rolls back; the caller does so according to `completed` in the result.
class FinalRun {
public:
    FinalRun(plat::db::RunTransaction& run, const FinalRunOptions& options, plat::Feedback* feedback)
        : mRun(run), mTx(run.transaction()), mOptions(options), mFeedback(feedback) {}

    FinalRunResult run(int scenarioId);

private:
    plat::db::RunTransaction& mRun;
    plat::db::Transaction& mTx;
    // Held by reference, like the run and its transaction, so the options have to live as long as
    // this object.
    const FinalRunOptions& mOptions;
    plat::Feedback* mFeedback;
    FinalRunInput mIn;
    FinalRunResult mResult;
    // Full precision, kept beside the rounded values: the ground strains and the debug texts start
    // from these sums, while comparing and writing use mStored.
    std::vector<PointDeformationSum> mSums;
    std::vector<std::array<double, kScatteredResultCount>> mStored; // rounded, per point
    // A slot per point lets the workers add lines without a lock. They are logged after the
    // threads have ended, in point order, so the log does not depend on which thread was faster.
    std::vector<std::vector<QString>> mMessages;                    // per point
    // Sized and filled by groundStrains() alone, which runs for grids. An entry counts only where
    // mHasStrain is nonzero.
    std::vector<std::array<double, 3>> mStrains;                    // rounded, per grid point
    std::vector<char> mHasStrain;

    bool rect() const {
        return mIn.kind == FinalRunKind::RectScattered || mIn.kind == FinalRunKind::RectGrid;
    }
    bool grid() const { return mIn.kind == FinalRunKind::RectGrid || mIn.kind == FinalRunKind::PolyGrid; }
    void info(const QString& line) {
        if (mFeedback)
            mFeedback->pushInfo(line);
    }
    void debugLog(const QString& text) {
        if (mFeedback)
            mFeedback->pushDebug(text);
    }
    // Returns false so that a check can record its message and leave in one statement.
    bool abort(const QString& text) {
        mResult.abortMessage = text;
        return false;
    }
    bool validateRect();
    bool validatePoly();
    void prepareParcels();
    std::vector<ProgressEvent> progressEvents();
    void compute(const std::vector<ProgressEvent>& events);
    void groundStrains();
    void write();
};

// Walks the points in order and every panel for each, and stops at the first failure, so that
// order decides which message the user sees. Points without elevation are passed over; if no point
// has one, nothing is checked and the run goes on to store nulls.
bool FinalRun::validateRect() {
    const bool gridRun = grid();
    const std::vector<RectPanelKernel> kernels = rectPanelKernels(mIn.panels);
    for (const PredictionPoint& p : mIn.points) {
        if (p.zNull)
            continue;
        for (std::size_t k = 0; k < mIn.panels.size(); ++k) {
            const RectPanelInput& panel = mIn.panels[k];
            const QString prefix = QStringLiteral("Panel: ") + panel.RP_CODE + QStringLiteral(": ");
            // Written as a negated comparison so that NaN fails as well. It must come before the
            // radius below, which divides by this value.
            if (!(panel.RP_TANB > 0))
                return abort(prefix + QStringLiteral("Tanb should be > 0.") + kAborted);
            if (!(panel.RP_BS_STRAIN > 0))
                return abort(prefix + QStringLiteral("Strain Coefficient should be > 0.") + kAborted);
            const double r = (p.z - panel.RP_ELEVATION) / panel.RP_TANB;
            const QString equal = prefix + QStringLiteral("Surface elevation = seam elevation.") + kAborted;
            // A radius cannot be both zero and negative, so the order of the two tests has no
            // effect; the branches exist for the wording, which differs between grid and scattered
            // runs when the surface lies below the seam.
            if (gridRun) {
                if (r < 0)
                    return abort(
                        prefix +
                        QStringLiteral("It seems that surface points are below the extracted horizon.") +
                        kAborted);
                if (r == 0)
                    return abort(equal);
            } else {
                if (r == 0)
                    return abort(equal);
                if (r < 0)
                    return abort(prefix +
                                 QStringLiteral("It seems that surface points are below the extracted "
                                                "horizon. Calculations can not continue."));
            }
            // Tested on the kernels, after the edge effect: a panel from 0 to 30 with 20 on each
            // side becomes 20 to 10 and stops the run. Equal sides pass. Unlike the checks above,
            // this text and the next also go to the log.
            if (kernels[k].east < kernels[k].west) {
                const QString text = prefix + QStringLiteral("West boundary > East boundary.") + kAborted;
                info(text);
                return abort(text);
            }
            if (kernels[k].north < kernels[k].south) {
                const QString text = prefix + QStringLiteral("South boundary > North boundary.") + kAborted;
                info(text);
                return abort(text);
            }
        }
    }
    return true;
}

bool FinalRun::validatePoly() {
    // The parcel checks do not depend on the point: the first point computed meets them, so they
    // are made before the outlines are touched.
    const bool anyPoint =
        std::any_of(mIn.points.begin(), mIn.points.end(), [](const PredictionPoint& p) { return !p.zNull; });
    if (!anyPoint)
        return true;
    // Elevations are not checked here. A point at or below a seam does not stop a polygonal run;
    // addParcelInfluence() handles it point by point and reports it through messages.
    for (const ParcelInput& parcel : mIn.parcels) {
        const QString prefix = QStringLiteral("Panel: ") + parcel.PP_CODE + QStringLiteral(": ");
        if (!(parcel.PP_TANB > 0))
            return abort(prefix + QStringLiteral("Tanb should be > 0.") + kAborted);
        if (!(parcel.PP_BS_STRAIN > 0))
            return abort(prefix + QStringLiteral("Strain Coefficient should be > 0.") + kAborted);
    }
    return true;
}

// Brings each outline into the form the sweep expects and stores it, before any point is computed.
// It has to follow validatePoly(), so that a run refused for its coefficients leaves the outlines
// alone, and precede compute(), which builds its kernels from the vertices set here.
void FinalRun::prepareParcels() {
    for (ParcelInput& parcel : mIn.parcels) {
        // Without edge option 1 the options keep their defaults and no offset is requested.
        ParcelOutlineOptions options;
        if (parcel.PP_EDGE_EFFECT_OPT == 1) {
            options.edges = ParcelEdgeStep::Offset;
            options.offset = parcel.PP_EDGE_EFFECT_AVERAGE;
        }
        ParcelOutlinePlan plan = PlanParcelOutline(parcel.vertices, options);
        WriteParcelOutline(mRun, mIn.SC_ID, parcel.PP_ID, plan);
        if (!plan.deleted.empty())
            info(QStringLiteral("Duplicate polygonal points deleted: ") +
                 QString::number(plan.deleted.size()));
        // Both lines are a record after the fact: the reversal is part of the plan, which has
        // already been made and written.
        if (plan.reversed) {
            info(QStringLiteral("Rotate Parcel Started"));
            info(QStringLiteral("Rotate Parcel Ended"));
        }
        if (plan.edgesWritten && plan.offsetOutlineEmpty)
            info(QStringLiteral("Panel: ") + parcel.PP_CODE +
                 QStringLiteral(": too few vertices for the edge offset, the outline is used unchanged"));
        if (plan.edgesWritten && mOptions.debug) {
            for (const ParcelVertex& x : plan.vertices) {
                info(QStringLiteral("xi = ") + plat::format::format(u"%g", {x.PPP_X_EDGE}));
                info(QStringLiteral("yi = ") + plat::format::format(u"%g", {x.PPP_Y_EDGE}));
            }
        }
        // Comes last because the lines above still read plan.vertices, which is empty of use after
        // the move.
        parcel.vertices = std::move(plan.vertices);
    }
}

// The texts are made before the threads start, so the workers only count points. The thresholds
// come out in ascending order, as emitDue() in compute() requires.
std::vector<ProgressEvent> FinalRun::progressEvents() {
    std::vector<ProgressEvent> events;
    auto calculated = [](std::size_t count) {
        return QStringLiteral("Calculated Deformations for ") + QString::number(count) +
               QStringLiteral(" points");
    };
    if (!grid()) {
        // A polygonal run reports every 50 points: 120 points give lines at 50 and 100, and the
        // remaining 20 are covered by the closing line in run().
        const std::size_t interval = rect() ? std::size_t(ProgressStep(mIn.SC_SP_COUNT)) : 50;
        for (std::size_t c = 1; c <= mIn.points.size(); ++c)
            if (c % interval == 0)
                events.push_back({c, calculated(c)});
        return events;
    }
    const QString number =
        rect() ? QStringLiteral("Grid dataset number: ") : QStringLiteral("Grid dataset Number: ");
    const QString total = rect() ? QStringLiteral("Grid dataset total points: ")
                                 : QStringLiteral("Grid dataset Total Points: ");
    // Counts across all grids, while k below restarts for each one. With 5 rows per grid and 50
    // nodes in the first, the second grid's first line is due at k = 5 but reports 55 points.
    std::size_t i = 0;
    for (std::size_t j = 0; j < mIn.grids.size(); ++j) {
        const GridInput& g = mIn.grids[j];
        // A grid's heading is due when as many points are done as lie in the grids before it; for
        // the first grid that is zero, so it appears at once.
        events.push_back({g.first, number + QString::number(j + 1)});
        // Widened before the multiplication so that large dimensions cannot overflow an int. This
        // is the nominal size and may differ from g.count, the nodes actually read.
        events.push_back({g.first, total + QString::number(qint64(g.GP_GRID_ROWS) * g.GP_GRID_COLUMNS)});
        for (std::size_t k = 1; k <= g.count; ++k) {
            ++i;
            // A grid without rows has no progress interval.
            if (!mIn.points[g.first + k - 1].zNull && g.GP_GRID_ROWS > 0 &&
                k % std::size_t(g.GP_GRID_ROWS) == 0)
                events.push_back({i, calculated(i)});
        }
    }
    return events;
}

// Needs at least one panel or parcel, since it takes the last one's coefficient; run() returns
// earlier when the list is empty. Workers touch only the numeric results, the message slots and
// the counter, while logging stays on the calling thread.
void FinalRun::compute(const std::vector<ProgressEvent>& events) {
    const std::size_t count = mIn.points.size();
    // The vectors get their full size before the threads start. The workers then write to separate
    // elements, and no reallocation can move them meanwhile.
    mSums.assign(count, PointDeformationSum{});
    mStored.assign(count, {});
    mMessages.assign(count, {});
    const bool isRect = rect();
    const bool isGrid = grid();
    const std::vector<RectPanelKernel> rectKernels =
        isRect ? rectPanelKernels(mIn.panels) : std::vector<RectPanelKernel>{};
    const std::vector<ParcelKernel> polyKernels =
        isRect ? std::vector<ParcelKernel>{} : parcelKernels(mIn.parcels);
    // One coefficient serves every point: that of the last panel or parcel, which is the one with
    // the highest id.
    const double C = isRect ? mIn.panels.back().RP_SLOPE_COEFF : mIn.parcels.back().PP_SLOPE_COEFF;
    const bool suppress = mOptions.suppressInvalidElevation;

    std::atomic<std::size_t> done{0};
    // A point without elevation keeps its zero-filled entries, which write() ignores in favour of
    // nulls. It is still counted as done, so the counter reaches the total.
    auto work = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const PredictionPoint& p = mIn.points[i];
            if (!p.zNull) {
                mSums[i] = isRect ? computeRectPoint(rectKernels, p, C)
                                  : computePolyPoint(polyKernels, p, C, suppress, &mMessages[i]);
                if (isGrid) {
                    // A grid uses only the first fifteen of the nineteen slots in mStored[i]; its
                    // strains are kept in mStrains.
                    const auto values = gridResultValues(mSums[i], isRect);
                    for (int v = 0; v < 15; ++v)
                        mStored[i][v] = storedValue(values[v]);
                } else {
                    const auto values = scatteredResultValues(mSums[i]);
                    for (int v = 0; v < kScatteredResultCount; ++v)
                        mStored[i][v] = storedValue(values[v]);
                }
            }
        }
        // One count per range, not per point: sixteen threads bumping one counter per point spend
        // a good part of a short run passing its cache line around.
        done.fetch_add(end - begin, std::memory_order_relaxed);
    };

    std::size_t next = 0;
    // `next` survives between calls, so a line is sent once, and several that became due between
    // two polls are sent together. Ranges may finish out of order, so `reached` says how many
    // points are done, not which.
    auto emitDue = [&](std::size_t reached) {
        while (next < events.size() && events[next].threshold <= reached)
            info(events[next++].line);
    };
    // The points are computed on worker threads while this thread, which owns the attachment and
    // the window, reports progress and keeps the window alive through the feedback.
    // The future hands a failure of the workers on to this thread, and its end waits for them
    // even when reporting fails.
    std::future<void> finished =
        std::async(std::launch::async, [&] { parallelForRanges(count, 16, work, mOptions.threads); });
    // The wait doubles as the pause between updates: the loop wakes about every 15 ms, or sooner
    // when the work ends. The relaxed read is enough for a progress figure; the results themselves
    // are not read until get() has returned.
    while (finished.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready) {
        const std::size_t reached = done.load(std::memory_order_relaxed);
        emitDue(reached);
        if (mFeedback)
            mFeedback->setProgress(count ? 90.0 * double(reached) / double(count) : 0.0);
    }
    // Rethrows a worker's exception here, before any result is used, and also makes the workers'
    // writes visible to this thread.
    finished.get();
    // The workers can finish between two polls, so the lines still outstanding are sent now.
    emitDue(count);
    for (std::size_t i = 0; i < count; ++i) {
        for (const QString& line : mMessages[i]) {
            info(line);
            // The depth lines are recognised by their opening words, which polyDepthMessage()
            // writes. Changing that text in one place alone would silently stop the counting.
            // Other lines, such as those for invalid elevations, are logged but not counted.
            if (line.startsWith(QLatin1String("Point elevations less than parcel elevations."))) {
                if (mResult.depthMessage.isEmpty())
                    mResult.depthMessage = line;
                ++mResult.depthMessageCount;
            }
        }
        if (mOptions.debug && mIn.kind == FinalRunKind::PolyGrid && !mIn.points[i].zNull)
            info(QStringLiteral("su = ") + plat::format::format(u"%g", {mSums[i].d.SU}));
    }
}

// Works on the unrounded sums of compute(), one solver per grid. A node left without a strain
// keeps mHasStrain at 0, and write() turns that into NULL in the three strain columns.
void FinalRun::groundStrains() {
    const std::size_t count = mIn.points.size();
    mStrains.assign(count, {});
    mHasStrain.assign(count, 0);
    for (const GridInput& g : mIn.grids) {
        if (g.count == 0)
            continue;
        if (g.GP_GRID_COLUMNS == 1 || g.GP_GRID_ROWS == 1) {
            info(QStringLiteral("Calculation of ground strains requires more than one row or column"));
            continue;
        }
        // Columns come first, then rows, matching the (col, row) order of SetNode() and GetNode()
        // below.
        T2DGridStrainSolver solver(g.GP_GRID_COLUMNS, g.GP_GRID_ROWS);
        for (std::size_t i = g.first; i < g.first + g.count; ++i) {
            const PredictionPoint& p = mIn.points[i];
            const PointDeformationSum& s = mSums[i];
            // The strains follow the same displacements the user asked for: with slope correction
            // on, the corrected horizontal parts, with the subsidence as the vertical part in both
            // cases.
            const GridVector3D disp = g.GP_SLOPE_CORR_OPT != 0 ? GridVector3D{s.VX_SLOPE, s.VY_SLOPE, s.d.SU}
                                                               : GridVector3D{s.d.VX, s.d.VY, s.d.SU};
            // A node without elevation is still handed over, with height 0.0 and the null flag
            // set, so the solver can tell it from a real node at height zero. All nodes of the
            // grid are set before the strains are calculated and read back.
            solver.SetNode(p.col, p.row, GridVector3D{p.x, p.y, p.zNull ? 0.0 : p.z}, disp, p.id, p.zNull);
        }
        solver.CalculateStrains();
        for (std::size_t i = g.first; i < g.first + g.count; ++i) {
            const PredictionPoint& p = mIn.points[i];
            if (p.zNull)
                continue;
            const TGridNode node = solver.GetNode(p.col, p.row);
            if (!node.Strain)
                continue;
            // Scaled by 1000 like the point strains EX, EY and GXY, and rounded in the same way as
            // every other stored result.
            mStrains[i] = {storedValue(1000 * node.Strain->Exx_WithVertical),
                           storedValue(1000 * node.Strain->Eyy_WithVertical),
                           storedValue(1000 * node.Strain->GammaXY_WithVertical)};
            mHasStrain[i] = 1;
        }
    }
}

// Puts the results of compute() and groundStrains() together per point, compares them with what
// the row held when it was read, and queues only the rows that differ.
void FinalRun::write() {
    const bool isGrid = grid();
    const QStringList columns = isGrid ? gridResultColumns() : scatteredResultColumns();
    const QString table = n(isGrid ? sc::GRID_POINT_DETAILS::kTable : sc::SCAT_POINTS::kTable);
    const QString key = n(isGrid ? sc::GRID_POINT_DETAILS::GPD_ID : sc::SCAT_POINTS::SP_ID);
    // Every result lands on its point: a point another user deleted meanwhile fails the run
    // instead of being counted as stored.
    plat::db::BulkWriter update(mTx, plat::db::KeyedUpdate{table, columns, key});
    update.setRequireHits(true);
    const int values = int(columns.size());
    const std::uint32_t allValues = (1u << values) - 1;
    const std::size_t count = mIn.points.size();
    const bool debugWanted = mFeedback && mFeedback->wantsDebug();
    // Reused from point to point without clearing. Slots whose null bit is set may hold an earlier
    // point's value, so both the comparison and the setters must look at the bit first.
    std::array<double, kScatteredResultCount> row{};
    for (std::size_t i = 0; i < count; ++i) {
        const PredictionPoint& p = mIn.points[i];
        // The values the point is to hold; bit v of `nulls` set for a NULL.
        std::uint32_t nulls = 0;
        // Clears every result column, the ground strains included, so that values of an earlier
        // run do not remain on a point that has since lost its elevation.
        if (p.zNull) {
            nulls = (1u << values) - 1;
            if (mOptions.debugSql && isGrid && debugWanted)
                debugLog(gridNullUpdateText(p.id));
        } else {
            const int computed = isGrid ? 15 : kScatteredResultCount;
            for (int v = 0; v < computed; ++v)
                row[std::size_t(v)] = mStored[i][std::size_t(v)];
            if (isGrid) {
                for (int v = 0; v < 3; ++v) {
                    if (mHasStrain[i])
                        row[std::size_t(15 + v)] = mStrains[i][std::size_t(v)];
                    else
                        nulls |= 1u << (15 + v);
                }
            }
            // Logged before the comparison below, so the debug log also shows points whose row
            // turns out to be unchanged and is not written.
            if (mOptions.debugSql && debugWanted) {
                if (isGrid)
                    debugLog(gridUpdateText(p.id, gridResultValues(mSums[i], rect())));
                else
                    debugLog(scatteredUpdateText(p.id, scatteredResultValues(mSums[i])));
            }
        }
        // A row that already holds exactly these values is left alone: rewriting a row costs the
        // engine a record version and, with forced writes, synchronous page writes, so a re-run
        // writes only what it changes.
        bool same = nulls == p.storedNull;
        // Reached with equal null masks only, so a set bit means both sides are NULL and the slot
        // is skipped. The other values can match exactly because they were rounded by
        // storedValue() before, just as they were when the earlier run stored them.
        for (int v = 0; same && v < values; ++v)
            same = (nulls >> v & 1u) || sameValue(row[std::size_t(v)], p.stored[std::size_t(v)]);
        if (!same) {
            for (int v = 0; v < values; ++v) {
                if (nulls >> v & 1u)
                    update.setNull(v);
                else
                    update.setDouble(v, row[std::size_t(v)]);
            }
            // The key is the parameter after the last value: the columns take 0 to values - 1, so
            // index 18 for a grid and 19 for scattered points.
            update.setInt64(values, p.id);
            // Results where the point holds none (its first run) grow its record: stored anew,
            // whole, so that every re-run rewrites it in place as cheaply as the first run.
            if (p.storedNull & ~nulls & allValues)
                update.addGrownRow();
            else
                update.addRow();
            ++mResult.rowsWritten;
        }
        // Once per 256 points, to keep the feedback from slowing the loop; this fills the last
        // tenth of the bar.
        if (mFeedback && (i & 255) == 255)
            mFeedback->setProgress(90.0 + 10.0 * double(i) / double(count));
    }
    // Rows are queued in the writer, so the last ones must be sent before the caller commits.
    update.flush();
}

// The order is fixed: the checks come before the first write, the outlines before the kernels, the
// strains after the sums, and the point rows last. An early return without `completed` makes the
// caller roll back; when a check refused the run, abortMessage says why.
FinalRunResult FinalRun::run(int scenarioId) {
    QElapsedTimer phase;
    phase.start();
    mIn = ReadFinalRunInput(mTx, scenarioId, mFeedback);
    if (!mIn.SC_CODE.isEmpty())
        mRun.setSubject(ScenarioRunSubject(mIn.SC_CODE));
    mResult.kind = mIn.kind;
    mResult.readSeconds = phase.nsecsElapsed() * 1e-9;
    // Not a failure with a message, but `completed` is not set either, so the caller rolls back
    // and leaves the date of the last calculation as it was.
    if (mIn.kind == FinalRunKind::None)
        return mResult;
    const bool gridRun = grid();
    if (rect()) {
        // A grid run shows the number of active panels read, a scattered run the count stored with
        // the scenario, so the two figures need not agree for the same scenario.
        info(QStringLiteral("Number of rectangular parcels: ") +
             QString::number(gridRun ? int(mIn.panels.size()) : mIn.SC_RP_COUNT));
        info(gridRun
                 ? QStringLiteral("Number of grid datasets: ") + QString::number(mIn.grids.size())
                 : QStringLiteral("Number of scattered surface points: ") + QString::number(mIn.SC_SP_COUNT));
        // Counts as completed: nothing is computed and stored results stay as they are, yet the
        // caller still stamps the scenario and commits. This return also protects compute(), which
        // takes the last panel of the list.
        if (mIn.panels.empty()) {
            mResult.completed = true;
            return mResult;
        }
        if (!validateRect())
            return mResult;
    } else {
        info(QStringLiteral("Number of polygonal panels: ") + QString::number(mIn.SC_PP_COUNT));
        info(gridRun ? QStringLiteral("Number of grid datasets: ") + QString::number(mIn.grids.size())
                     : QStringLiteral("Number of surface points: ") + QString::number(mIn.SC_SP_COUNT));
        if (mIn.parcels.empty()) {
            mResult.completed = true;
            return mResult;
        }
        if (!validatePoly())
            return mResult;
        prepareParcels();
        if (!gridRun)
            info(QStringLiteral("Start calculations"));
    }
    // A negative grid index marks a scattered point. Grid nodes without elevation are set to null
    // as well but are not listed one by one.
    for (const PredictionPoint& p : mIn.points)
        if (p.zNull && p.grid < 0)
            info(QStringLiteral("Point ") + p.code +
                 QStringLiteral(" has no elevation: its results are set to null"));
    // Restarted here, so the time for checking and for preparing the parcels belongs to none of
    // the reported phases.
    phase.restart();
    compute(progressEvents());
    mResult.points = int(mIn.points.size());
    info(QStringLiteral("Calculations completed for a total of ") + QString::number(mIn.points.size()) +
         QStringLiteral(" points"));
    mResult.computeSeconds = phase.nsecsElapsed() * 1e-9;
    phase.restart();
    if (gridRun) {
        info(QStringLiteral("Ground strain calculations started"));
        groundStrains();
        info(QStringLiteral("Ground strain calculations end"));
    }
    mResult.strainSeconds = phase.nsecsElapsed() * 1e-9;
    phase.restart();
    write();
    mResult.writeSeconds = phase.nsecsElapsed() * 1e-9;
    mResult.completed = true;
    return mResult;
}

} // namespace

// Gives the run its transaction and decides its end: the results, the prepared outlines and the
// date stamp are committed together or not at all.
FinalRunResult RunFinalCalculation(plat::db::Database& database, int scenarioId,
                                   const FinalRunOptions& options, plat::Feedback* feedback) {
    QElapsedTimer elapsed;
    elapsed.start();
    // The subject gets the scenario's code once the run has read it.
    plat::db::RunTransaction run(database, QStringLiteral("The scenario could not be calculated"));
    return run.guard([&] {
        FinalRun calculation(run, options, feedback);
        FinalRunResult result = calculation.run(scenarioId);
        const bool poly = result.kind == FinalRunKind::PolyScattered || result.kind == FinalRunKind::PolyGrid;
        // An aborted or inapplicable run returns its result normally, not as an exception, so
        // `completed` is what separates commit from rollback.
        if (result.completed) {
            namespace SC = sc::SCENARIOS;
            // The date comes from the database server's clock through 'now', not from this
            // machine. Requiring exactly one row makes the run fail before the commit if the
            // scenario is no longer there to be stamped.
            plat::db::Statement stamp(&run.transaction(),
                                      QStringLiteral("update %1 set %2 = 'now' where %3 = :SC_ID")
                                          .arg(n(SC::kTable), n(SC::SC_DATE_CALC_FIN_LAST), n(SC::SC_ID)));
            stamp.param(QStringLiteral("SC_ID")).setInteger(scenarioId);
            stamp.execute();
            run.requireRows(stamp, 1, n(SC::kTable));
            run.commit();
        } else {
            run.rollback();
        }
        // Polygonal runs report the time whether they completed or not. The integer division cuts
        // off: 1999 ms is shown as 1 second.
        if (poly && feedback)
            feedback->pushInfo(QStringLiteral("Elapsed time: ") + QString::number(elapsed.elapsed() / 1000) +
                               QStringLiteral(" seconds"));
        return result;
    });
}

} // namespace kelb

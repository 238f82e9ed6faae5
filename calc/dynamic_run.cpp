// The dynamic runs of the calculation form: inputs read once, points computed in chunks on all
// cores while the previous chunk is stored through prepared, batched statements.
#include "calc/dynamic_run.h"

#include "app/db_names.h"
#include "app/kelb_utils.h"
#include "app/sql_lists.h"
#include "app/transaction_guard.h"
#include "calc/dynamic_model.h"
#include "platform/db/batch.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/feedback/feedback.h"
#include "platform/format/delphi_format.h"

#include <QMap>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <optional>
#include <utility>
#include <vector>

namespace kelb {

namespace {

namespace sch = kelb::schema;
namespace SC = sch::SCENARIOS;
namespace RP = sch::RECT_PANELS;
namespace GP = sch::GRID_POINTS;
namespace GPD = sch::GRID_POINT_DETAILS;
namespace SP = sch::SCAT_POINTS;
namespace SPD = sch::SCAT_POINTS_DYNAMIC;
namespace GPDR = sch::GRID_POINT_DYN_RESULTS;
namespace SPDR = sch::SCAT_POINTS_DYN_RESULTS;
using plat::format::format;

// Turns a schema name constant into a QString so it can fill the %1, %2 ... places of a statement
// text. The names go into the SQL as they stand, so pass schema constants here and bind values
// such as ids as parameters.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

constexpr double kPi = 3.141592653589793;
// Ends the texts of refusals and failures that stop a run. It starts with its own line break, so
// the message before it needs none.
const QString kSuffix = QStringLiteral("\r\nProcedure Aborted.");
// A run without a window to ask in does not go on past a point without measurements: nobody has
// agreed to results that leave it out.
constexpr bool kContinueWithoutMeasurementsWithoutWindow = false;
// Points per chunk, fewer when a point has many face positions, so a chunk's rows stay in bounds.
constexpr std::size_t kChunkPoints = 256;
// Bounds the rows one chunk holds in memory. Up to 256 face positions per point the limit of 256
// points decides, since 256 x 256 = 65536; beyond that this one does, so 1024 positions give
// chunks of 64 points.
constexpr std::size_t kChunkRows = 65536;

// Grid and Scattered move the face through steps 0 to n from its start location, while Measured
// places the face at each point's measured distances. Scattered and Measured read the same point
// table and write the same result table, so much of the code only tells Grid from the other two.
enum class RunKind { Grid, Scattered, Measured };

// The wordings that differ between the runs.
struct RunTexts {
    // Put before the failure texts, with the code of the first active panel. With no active panel
    // the code is empty and the prefix still appears.
    QString prefix; // "Panel " / "Panel: " + RP_CODE + ": "
    QString notEnabled;
    QString invalidU;
    QString southNorth;
    // Set for the grid run alone: its invalid-u failure is also written to the progress log, where
    // the other two kinds only return it as the run's message.
    bool invalidUToLog = false;
};

// Builds the wordings once per run, so the checks can stay shared between the kinds. The small
// differences in punctuation and in the "Panel" prefix are deliberate parts of each kind's texts;
// merging the branches would change what users see.
RunTexts runTexts(RunKind kind, const QString& code) {
    RunTexts t;
    if (kind == RunKind::Grid) {
        t.prefix = QStringLiteral("Panel ") + code + QStringLiteral(": ");
        t.notEnabled = QStringLiteral("Panel not enabled for dynamic analysis.");
        t.invalidU =
            QStringLiteral("Invalid combination of time factor and face advance rate (high time factor and "
                           "low face advance rate).");
        t.southNorth = QStringLiteral("South boundary > North boundary.");
        t.invalidUToLog = true;
    } else {
        t.prefix = QStringLiteral("Panel: ") + code + QStringLiteral(": ");
        const bool interval = kind == RunKind::Scattered;
        t.notEnabled = interval ? QStringLiteral("Panel not enabled for dynamic analysis")
                                : QStringLiteral("Panel not enabled for dynamic analysis.");
        t.invalidU =
            QStringLiteral("Invalid combination of time factor and face advance (high time factor and low "
                           "face advance rate).");
        t.southNorth = interval ? QStringLiteral("South boundary > North boundary")
                                : QStringLiteral("South boundary > North boundary.");
    }
    return t;
}

// Used for lengths, elevations and percentages in the log. The width of 6 is a minimum, so short
// numbers are padded on the left and longer ones are not cut.
QString f62(double v) {
    return format(u"%6.2f", {v});
}
QString f84(double v) {
    return format(u"%8.4f", {v});
}
QString f82(double v) {
    return format(u"%8.2f", {v});
}
QString general(double v) {
    return format(u"%g", {v});
}
// Formats a result value for the Debug SQL log. Since stored() applies the same ZeroIfTiny and the
// same precision, the log text and the bound value agree.
QString e154(double v) {
    return format(u"%15.4e", {ZeroIfTiny(v)});
}

// The value a "%15.4e" text of ZeroIfTiny(v) would store.
double stored(double v) {
    // Keeps four significant digits, so 0.123456 becomes 0.1235. Rounding the number directly lets
    // the writers bind doubles without a detour through text.
    return plat::format::roundToSignificant(ZeroIfTiny(v), 4);
}
// The value the general float-to-text conversion (15 significant digits) would store.
double storedDistance(double v) {
    // Removes the noise of binary multiplication from step distances: 3 x 0.1 gives
    // 0.30000000000000004 and is stored as 0.3.
    return plat::format::roundToSignificant(v, 15);
}

// Turns the vector (a, b) counter-clockwise by the angle whose cosine is c and sine is s. The
// caller passes the negated rotation angle, which yields the components along axes turned by the
// angle itself: for 90 degrees c = 0 and s = -1, so (1, 0) becomes (0, -1).
std::pair<double, double> rotated(double a, double b, double c, double s) {
    return {a * c - b * s, a * s + b * c};
}

// ---------------------------------------------------------------------------------------------
// Inputs, read once at the start of a run.

struct PointInput {
    // One surface point as read from the grid or scattered point table. The code stays empty for
    // grid points, which messages then name by their id, and the rotation and dynamic option keep
    // their zero defaults there.
    int id = 0;
    QString code;
    // Kept beside z because a NULL elevation is read as 0.0, which is also a valid elevation.
    // Without the flag a point lacking an elevation would be computed at height zero.
    bool zNull = false;
    double x = 0, y = 0, z = 0;
    bool slopeCorrection = false;
    double aspect = 0, slope = 0, rotation = 0;
    int dynamicOption = 0;
    std::vector<double> distances; // measured run: active measurements, ascending
};

// Everything the calculation needs, filled on the caller's thread before any worker starts. The
// workers only read it, through const references, so it needs no lock and must not change while a
// chunk is being computed.
struct RunInput {
    RunKind kind = RunKind::Grid;
    int SC_ID = 0;
    int GP_ID = 0;
    QString SC_CODE;
    // Counts all active panels of the scenario although only the first one's values are kept;
    // startChecks uses it to refuse both none and more than one.
    int panelCount = 0;
    DynamicPanel panel;
    std::vector<PointInput> points;
};

// Reads a NULL column as 0.0. Where NULL must be told from zero, as with a point's elevation, the
// caller has to ask isNull itself.
double asDouble(plat::db::Statement& q, int i) {
    return q.isNull(i) ? 0.0 : q.asDouble(i);
}
// Reads a NULL column as 0, which for the option columns means the same as "not set". The 64-bit
// value is narrowed to int without a range check, so it suits ids and options that fit an int.
int asInt(plat::db::Statement& q, int i) {
    return q.isNull(i) ? 0 : static_cast<int>(q.asInt64(i));
}

// Reads the scenario's active panel by column position. The numbers 0 to 29 below follow the order
// of the column list, so inserting a column anywhere but at the end shifts every index after it.
void readPanel(plat::db::Transaction& tr, RunInput& in) {
    plat::db::Statement q(&tr, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :SC AND %4 = 1 ORDER BY %5")
                                   .arg(columnList({RP::RP_CODE,
                                                    RP::RP_DYNAMIC_OPT,
                                                    RP::RP_DYNAMIC_RATE,
                                                    RP::RP_DYNAMIC_TIME_FACTOR,
                                                    RP::RP_DYNAMIC_ADV_DIRECTION,
                                                    RP::RP_DYNAMIC_FACE_START_LOC,
                                                    RP::RP_DYNAMIC_STEPS,
                                                    RP::RP_DYNAMIC_INCREMENT,
                                                    RP::RP_WEST_BOUNDARY,
                                                    RP::RP_EAST_BOUNDARY,
                                                    RP::RP_SOUTH_BOUNDARY,
                                                    RP::RP_NORTH_BOUNDARY,
                                                    RP::RP_EDGE_EFFECT_OPT,
                                                    RP::RP_WEST_BOUNDARY_EDGE,
                                                    RP::RP_EAST_BOUNDARY_EDGE,
                                                    RP::RP_SOUTH_BOUNDARY_EDGE,
                                                    RP::RP_NORTH_BOUNDARY_EDGE,
                                                    RP::RP_WEST_BOUNDARY_EDGE_AUTO,
                                                    RP::RP_EAST_BOUNDARY_EDGE_AUTO,
                                                    RP::RP_SOUTH_BOUNDARY_EDGE_AUTO,
                                                    RP::RP_NORTH_BOUNDARY_EDGE_AUTO,
                                                    RP::RP_EDGE_EFFECT_AVERAGE,
                                                    RP::RP_SUBS_FACTOR_OPT,
                                                    RP::RP_SUBS_FACTOR_AUTO_CALC,
                                                    RP::RP_SUBS_FACTOR,
                                                    RP::RP_EXTR_THICKNESS,
                                                    RP::RP_TANB,
                                                    RP::RP_ELEVATION,
                                                    RP::RP_BS_STRAIN,
                                                    RP::RP_SLOPE_COEFF}),
                                        n(RP::kTable), n(RP::RP_SC_ID), n(RP::RP_ACTIVE_OPT), n(RP::kKey)));
    q.param(QStringLiteral("SC")).setInteger(in.SC_ID);
    q.open();
    in.panelCount = 0;
    for (; !q.eof(); q.next()) {
        // Further active panels are only counted, not read: the count alone makes startChecks
        // refuse the run, and the first panel in key order supplies the code for the messages.
        if (++in.panelCount > 1)
            continue;
        DynamicPanel& p = in.panel;
        p.RP_CODE = q.asString(0).trimmed();
        p.dynamicOption = asInt(q, 1);
        p.rate = asDouble(q, 2);
        p.timeFactor = asDouble(q, 3);
        p.direction = asInt(q, 4);
        p.faceStart = asDouble(q, 5);
        p.steps = asInt(q, 6);
        p.increment = asDouble(q, 7);
        p.west = asDouble(q, 8);
        p.east = asDouble(q, 9);
        p.south = asDouble(q, 10);
        p.north = asDouble(q, 11);
        // Chooses the source of the edge-effect widths for the two scattered kinds: 1 takes the
        // automatic columns, 2 the entered ones and 3 one average for all four edges. Any other
        // value leaves the widths at zero, so the effective edges equal the stored ones.
        const int edgeOption = asInt(q, 12);
        // Held in the order west, east, south, north, the order of both column groups and of the
        // assignments below.
        std::array<double, 4> widths{};
        if (in.kind == RunKind::Grid) {
            // The grid run always takes the entered widths, whatever the edge-effect option says.
            widths = {asDouble(q, 13), asDouble(q, 14), asDouble(q, 15), asDouble(q, 16)};
        } else if (edgeOption == 1) {
            widths = {asDouble(q, 17), asDouble(q, 18), asDouble(q, 19), asDouble(q, 20)};
        } else if (edgeOption == 2) {
            widths = {asDouble(q, 13), asDouble(q, 14), asDouble(q, 15), asDouble(q, 16)};
        } else if (edgeOption == 3) {
            // One width serves all four edges, so an average of 20 moves each edge inward by 20
            // and narrows the panel by 40 in both X and Y.
            const double average = asDouble(q, 21);
            widths = {average, average, average, average};
        }
        p.westEdge = widths[0];
        p.eastEdge = widths[1];
        p.southEdge = widths[2];
        p.northEdge = widths[3];
        // Any non-zero option selects the automatically calculated factor; zero or NULL selects
        // the entered one. Either is a percentage, as dynamicPointParams divides it by 100.
        p.subsFactor = asInt(q, 22) != 0 ? asDouble(q, 23) : asDouble(q, 24);
        p.thickness = asDouble(q, 25);
        p.tanB = asDouble(q, 26);
        p.seamElevation = asDouble(q, 27);
        p.strainCoeff = asDouble(q, 28);
        p.slopeCoeff = asDouble(q, 29);
    }
    q.close();
}

// Loads the grid's points in key order, which is also the order in which their outcomes are stored
// and logged.
void readGridPoints(plat::db::Transaction& tr, RunInput& in) {
    // The slope correction is one setting of the whole grid, so it is read first and copied to
    // each point; it stays off if the grid row is not found. Scattered points carry a setting of
    // their own instead.
    bool slopeCorrection = false;
    {
        plat::db::Statement g(&tr, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :GP")
                                       .arg(n(GP::GP_SLOPE_CORR_OPT), n(GP::kTable), n(GP::kKey)));
        g.param(QStringLiteral("GP")).setInteger(in.GP_ID);
        g.open();
        if (!g.eof())
            slopeCorrection = asInt(g, 0) == 1;
        g.close();
    }
    plat::db::Statement q(&tr, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :GP ORDER BY %4")
                                   .arg(columnList({GPD::GPD_ID, GPD::GPD_X, GPD::GPD_Y, GPD::GPD_Z,
                                                    GPD::GPD_SLOPE_ASPECT_ANGLE, GPD::GPD_SLOPE_ANGLE}),
                                        n(GPD::kTable), n(GPD::GPD_GP_ID), n(GPD::kKey)));
    q.param(QStringLiteral("GP")).setInteger(in.GP_ID);
    for (q.open(); !q.eof(); q.next()) {
        PointInput p;
        p.id = asInt(q, 0);
        p.x = asDouble(q, 1);
        p.y = asDouble(q, 2);
        // Taken before the value is read below, because asDouble can no longer tell NULL from
        // zero.
        p.zNull = q.isNull(3);
        p.z = asDouble(q, 3);
        p.aspect = asDouble(q, 4);
        p.slope = asDouble(q, 5);
        p.slopeCorrection = slopeCorrection;
        in.points.push_back(std::move(p));
    }
    q.close();
}

// Loads the scenario's active points in their display order, then, for the measured run, the
// distances of each. The measurements come from one joined query instead of one query per point.
void readScatteredPoints(plat::db::Transaction& tr, RunInput& in) {
    plat::db::Statement q(
        &tr, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :SC AND %4 = 1 ORDER BY %5, %6")
                 .arg(columnList({SP::SP_ID, SP::SP_CODE, SP::SP_X, SP::SP_Y, SP::SP_Z, SP::SP_SLOPE_CORR_OPT,
                                  SP::SP_SLOPE_ASPECT_ANGLE, SP::SP_SLOPE_ANGLE, SP::SP_ROT_ANGLE,
                                  SP::SP_DYNAMIC_OPT}),
                      n(SP::kTable), n(SP::SP_SC_ID), n(SP::SP_ACTIVE_OPT), n(SP::SP_ORDER), n(SP::kKey)));
    q.param(QStringLiteral("SC")).setInteger(in.SC_ID);
    // Maps a point's id to its position in the vector. A position stays valid while the vector
    // grows, where a pointer or reference would be lost when it reallocates.
    QMap<int, std::size_t> index;
    for (q.open(); !q.eof(); q.next()) {
        PointInput p;
        p.id = asInt(q, 0);
        p.code = q.asString(1).trimmed();
        p.x = asDouble(q, 2);
        p.y = asDouble(q, 3);
        p.zNull = q.isNull(4);
        p.z = asDouble(q, 4);
        p.slopeCorrection = asInt(q, 5) == 1;
        p.aspect = asDouble(q, 6);
        p.slope = asDouble(q, 7);
        p.rotation = asDouble(q, 8);
        p.dynamicOption = asInt(q, 9);
        // The size before the push is the position the new point will take, so this line has to
        // come before the push_back. The id must also be read before p is moved from.
        index.insert(p.id, in.points.size());
        in.points.push_back(std::move(p));
    }
    q.close();
    // The interval run derives its face positions from the panel's steps, so it leaves the
    // distances empty and skips the second query.
    if (in.kind != RunKind::Measured)
        return;
    // Picks the active measurements with a distance, for active points only. Sorting by point,
    // then distance, gives each point its distances in ascending order; the key settles ties, so
    // equal distances come out in a fixed order. Equal distances are not merged: each one gives a
    // result row.
    plat::db::Statement m(&tr, QStringLiteral("SELECT D.%1, D.%2 FROM %3 D "
                                              "JOIN %4 P ON P.%5 = D.%1 "
                                              "WHERE P.%6 = :SC AND P.%7 = 1 AND D.%8 = 1 "
                                              "AND D.%2 IS NOT NULL ORDER BY D.%1, D.%2, D.%9")
                                   .arg(n(SPD::SPD_SP_ID), n(SPD::SPD_DIST_TO_FACE), n(SPD::kTable),
                                        n(SP::kTable), n(SP::kKey), n(SP::SP_SC_ID), n(SP::SP_ACTIVE_OPT),
                                        n(SPD::SPD_ACTIVE_OPT), n(SPD::kKey)));
    m.param(QStringLiteral("SC")).setInteger(in.SC_ID);
    for (m.open(); !m.eof(); m.next()) {
        const auto it = index.constFind(asInt(m, 0));
        // A measurement is attached only when its point was read above, which keeps the lookup
        // from being dereferenced at its end.
        if (it != index.constEnd())
            in.points[*it].distances.push_back(m.asDouble(1));
    }
    m.close();
}

// Reads scenario, panel and points through one transaction, so that they belong together. After
// this the workers need no database access; only the caller's thread goes on using the
// transaction.
RunInput readRunInput(plat::db::Transaction& tr, RunKind kind, const DynamicRunInput& request) {
    RunInput in;
    in.kind = kind;
    in.SC_ID = request.SC_ID;
    // Only the grid run uses a grid id. Zero in the other kinds keeps an id left in the request
    // from having an effect.
    in.GP_ID = kind == RunKind::Grid ? request.GP_ID : 0;
    {
        plat::db::Statement s(&tr, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :SC")
                                       .arg(n(SC::SC_CODE), n(SC::kTable), n(SC::kKey)));
        s.param(QStringLiteral("SC")).setInteger(in.SC_ID);
        s.open();
        // A scenario that is not found leaves the code empty; execute then keeps the run's general
        // subject instead of naming a scenario.
        if (!s.eof())
            in.SC_CODE = s.asString(0).trimmed();
        s.close();
    }
    readPanel(tr, in);
    if (kind == RunKind::Grid)
        readGridPoints(tr, in);
    else
        readScatteredPoints(tr, in);
    return in;
}

// ---------------------------------------------------------------------------------------------
// One point's outcome, computed on a worker thread.

struct PointOutcome {
    // Rows means computed, even with zero rows. Failed ends the whole run. NotDynamic leaves the
    // point's earlier rows alone, while NoElevation and NoMeasurements remove them; the last may
    // also ask the user whether to go on.
    enum class Kind { Rows, Failed, NoElevation, NotDynamic, NoMeasurements };
    Kind kind = Kind::Rows;
    QString failure;           // message to log and show
    bool failureToLog = false; // the failure also goes to the progress log
    // Set when the check passed or failed only on u, the two cases in which d has been computed.
    // The other checks fail earlier and would show a meaningless zero offset.
    bool paramsLine = false;   // the dynamic edge offset was computed (its line precedes a failure)
    bool outsideRange = false;
    double d = 0.0;
    // Number of complete rows in the flat vector below. Row r starts at r times
    // RowWriter::rowWidth, so the vector cannot be read without knowing the run kind.
    int rows = 0;
    std::vector<double> values; // per row: distance, then the row's values
    // Collected on the worker and shown later by store, so the log follows point order although
    // the points are computed in parallel.
    QStringList debugLines;
    QStringList debugWindowLines;
};

// Bundles what the workers read. It holds references only, so the input, texts and options must
// outlive every chunk that was launched with it; Run::points sees to that.
struct RunContext {
    const RunInput& in;
    const RunTexts& texts;
    const DynamicRunOptions& options;
};

// Turns a failed check into the message of the run. The switch has no default, so a compiler that
// warns about unhandled enum values can point out a newly added check; Ok gives an empty text.
QString checkText(DynamicPointCheck check, const RunTexts& t) {
    switch (check) {
    case DynamicPointCheck::TanB:
        return t.prefix + QStringLiteral("Tanb should be > 0.") + kSuffix;
    case DynamicPointCheck::StrainCoeff:
        return t.prefix + QStringLiteral("Strain Coefficient should be > 0.") + kSuffix;
    case DynamicPointCheck::AtSeam:
        return t.prefix + QStringLiteral("Surface elevation = seam elevation.") + kSuffix;
    case DynamicPointCheck::BelowSeam:
        return t.prefix + QStringLiteral("It seems that surface points are below the extracted horizon.") +
               kSuffix;
    case DynamicPointCheck::InvalidU:
        return t.prefix + t.invalidU + kSuffix;
    case DynamicPointCheck::Ok:
        break;
    }
    return {};
}

// The boundary-order checks of the effective edges; empty when they pass.
QString edgeOrderText(const PanelEdges& e, const RunTexts& t) {
    // Strictly smaller, so edges that just meet pass as a panel of zero width. The edges tested
    // are those already moved inward: edges at 0 and 30 with widths of 20 on both sides become 20
    // and 10 and are refused.
    if (e.east < e.west)
        return t.prefix + QStringLiteral("West boundary > East boundary.") + kSuffix;
    if (e.north < e.south)
        return t.prefix + t.southNorth + kSuffix;
    return {};
}

// Records the quantities that hold for all face positions of a point. It is called after the
// parameter check has passed, so r and u are known; the lines are appended to the outcome, not
// logged from the worker thread.
void pointDebugLines(const RunContext& rc, const PointInput& pt, const DynamicPointParams& p,
                     PointOutcome& out) {
    const DynamicPanel& panel = rc.in.panel;
    out.debugLines << QStringLiteral("Thickness: ") + f62(panel.thickness)
                   << QStringLiteral("Supercritical Subs. Factor: ") + f62(panel.subsFactor)
                   << QStringLiteral("Overburden Depth: ") + f62(pt.z - panel.seamElevation)
                   << QStringLiteral("time_factor (c): ") + f84(panel.timeFactor)
                   << QStringLiteral("r: ") + f84(p.r) << QStringLiteral("rate: ") + f84(panel.rate)
                   << QStringLiteral("imult: ") + QString::number(p.imult) << QStringLiteral("u: ") + f84(p.u)
                   << QStringLiteral("Original West Boundary: ") + f62(panel.west)
                   << QStringLiteral("Original East Boundary: ") + f62(panel.east)
                   << QStringLiteral("Original South Boundary: ") + f62(panel.south)
                   << QStringLiteral("Original North Boundary: ") + f62(panel.north)
                   << QStringLiteral("West Boundary Edge Effect: ") + f62(panel.westEdge)
                   << QStringLiteral("East Boundary Edge Effect: ") + f62(panel.eastEdge)
                   << QStringLiteral("South Boundary Edge Effect: ") + f62(panel.southEdge)
                   << QStringLiteral("North Boundary Edge Effect: ") + f62(panel.northEdge);
    // The measured run has no start location and steps to describe; its face position changes with
    // each distance and is recorded by positionDebugLines.
    if (rc.in.kind == RunKind::Measured)
        return;
    const double f0 = panel.faceStart;
    // The whole distance the face travels from f0 to the last step. With f0 = 1000, 10 steps and
    // an increment of 50 the face ends at 500 when advancing west and at 1500 when advancing east.
    const double sweep = panel.steps * panel.increment;
    switch (panel.direction) {
    case kAdvanceWest:
        out.debugLines << QStringLiteral("Dynamic Simulation: Begin Original West Boundary: ") + f62(f0)
                       << QStringLiteral("Dynamic Simulation: End Original West Boundary: ") + f62(f0 - sweep)
                       << QStringLiteral("Dynamic Simulation: Original East Boundary: ") + f62(panel.east)
                       << QStringLiteral("Point X-Coordinate: ") + f62(pt.x);
        break;
    case kAdvanceEast:
        out.debugLines << QStringLiteral("Dynamic Simulation: Original West Boundary: ") + f62(panel.west)
                       << QStringLiteral("Dynamic Simulation: Begin Original East Boundary: ") + f62(f0)
                       << QStringLiteral("Dynamic Simulation: End Original East Boundary: ") + f62(f0 + sweep)
                       << QStringLiteral("Point X-Coordinate: ") + f62(pt.x);
        break;
    case kAdvanceSouth:
        out.debugLines << QStringLiteral("Dynamic Simulation: Begin Original South Boundary: ") + f62(f0)
                       << QStringLiteral("Dynamic Simulation: End Original South Boundary: ") +
                              f62(f0 - sweep)
                       << QStringLiteral("Dynamic Simulation: Original North Boundary: ") + f62(panel.north)
                       << QStringLiteral("Point X-Coordinate: ") + f62(pt.x);
        break;
    // Reached only for the north direction, since startChecks has refused every value outside 0 to
    // 3.
    default:
        out.debugLines << QStringLiteral("Dynamic Simulation: South Original Boundary: ") + f62(panel.south)
                       << QStringLiteral("Dynamic Simulation: Begin Original North Boundary: ") + f62(f0)
                       << QStringLiteral("Dynamic Simulation: End Original North Boundary: ") +
                              f62(f0 + sweep)
                       << QStringLiteral("Point Y-Coordinate: ") + f62(pt.y);
        break;
    }
}

// The debug lines of one face position. `step` is the step of the interval runs (-1 in the
// measured run, whose face lies at `distance` from the point).
void positionDebugLines(const RunContext& rc, const PanelEdges& face, const DynamicValues& v,
                        const PointInput& pt, int step, double distance, const DynamicPointParams& p,
                        PointOutcome& out) {
    const DynamicPanel& panel = rc.in.panel;
    const int direction = panel.direction;
    const bool alongX = advancesAlongX(direction);
    if (step >= 0) {
        out.debugLines << QStringLiteral("istep=") + QString::number(step)
                       << QStringLiteral("istep*incr =") + general(step * panel.increment) +
                              QStringLiteral("; su final=") + f84(v.final.SU);
    } else {
        // The measured run names the point with each position and, below, rebuilds the face
        // coordinate from the distance, because the edges passed in have already been moved inward
        // by the edge widths.
        out.debugLines << QStringLiteral("Point ID: ") + pt.code + QStringLiteral("; su final=") +
                              f84(v.final.SU);
        // The stored edges with the face edge at the measured position.
        const PanelEdges e =
            faceEdges(panel, alongX ? (direction == kAdvanceWest ? pt.x - distance : pt.x + distance)
                                    : (direction == kAdvanceSouth ? pt.y - distance : pt.y + distance));
        if (alongX)
            out.debugLines << QStringLiteral("Dynamic Simulation: Original West Boundary: ") + f62(e.west)
                           << QStringLiteral("Dynamic Simulation: Original East Boundary: ") + f62(e.east)
                           << QStringLiteral("Distance to Face: ") + f62(distance)
                           << QStringLiteral("Point X-Coordinate: ") + f62(pt.x);
        else
            out.debugLines << QStringLiteral("Dynamic Simulation: Original South Boundary: ") + f62(e.south)
                           << QStringLiteral("Dynamic Simulation: Original North Boundary: ") + f62(e.north)
                           << QStringLiteral("Distance to Face: ") + f62(distance)
                           << QStringLiteral("Point Y-Coordinate: ") + f62(pt.y);
    }
    const PanelEdges& lag = v.laggingEdges;
    // Edges are shown relative to the point, the form in which they matter to the deformation: x1
    // negative and x2 positive means the point lies between the west and east edges. The second
    // group gives the same for the lagging panel.
    out.debugLines << QStringLiteral("x1=") + f82(face.west - pt.x) + QStringLiteral("; ") +
                          QStringLiteral("x2=") + f82(face.east - pt.x) + QStringLiteral("; ") +
                          QStringLiteral("y1=") + f82(face.south - pt.y) + QStringLiteral("; ") +
                          QStringLiteral("y2=") + f82(face.north - pt.y)
                   << QStringLiteral("dynx1=") + f82(lag.west - pt.x) + QStringLiteral("; ") +
                          QStringLiteral("dynx2=") + f82(lag.east - pt.x) + QStringLiteral("; ") +
                          QStringLiteral("dyny1=") + f82(lag.south - pt.y) + QStringLiteral("; ") +
                          QStringLiteral("dyny2=") + f82(lag.north - pt.y);
    if (step < 0)
        out.debugLines << QStringLiteral("xx =") + general(v.xt) + QStringLiteral("; adj su = ") +
                              f84(v.lagging.SU);
    // The time function rebuilt from its two factors for the debug text alone. The stored values
    // come from dynamicDeformation, which handles a very large factor in log form, so this product
    // may be infinite where the results are finite.
    const double g = v.AA * v.BB;
    const QChar comma(QLatin1Char(','));
    // The interval run on scattered points advancing along X gets a longer record, which splits
    // the dynamic tilt into its terms. Its window line has ten values where the other branch has
    // six, and the dynamic subsidence stands at a different place, so a reader of these lines must
    // know which case applies.
    if (rc.in.kind == RunKind::Scattered && alongX) {
        const double gTX = g * v.lagging.TX;
        // The second term of the product rule: g depends on the distance xt along the advance with
        // the factor u / r, so differentiating g times the lagging subsidence gives this beside g
        // times the lagging tilt.
        const double qgSU = p.u / p.r * g * v.lagging.SU;
        out.debugLines << QStringLiteral("xt=") + general(v.xt) + QStringLiteral("; su_final=") +
                              general(v.final.SU) + QStringLiteral("; su_final_app=") +
                              general(v.lagging.SU) + QStringLiteral("; su_dyn= ") + f84(v.SU) +
                              QStringLiteral("; AA=") + general(v.AA) + QStringLiteral("; BB=") +
                              general(v.BB) + QStringLiteral("; tx_final=") + general(v.final.TX) +
                              QStringLiteral("; tx_final_app=") + general(v.lagging.TX) +
                              QStringLiteral("; - AA * BB * tx_final_app=") + general(gTX) +
                              QStringLiteral("; - (u/r) * AA * BB * su_final_app=") + general(qgSU);
        out.debugWindowLines << general(v.xt) + comma + general(v.final.SU) + comma + general(v.lagging.SU) +
                                    comma + f84(v.SU) + comma + general(v.AA) + comma + general(v.BB) +
                                    comma + general(v.final.TX) + comma + general(v.lagging.TX) + comma +
                                    general(gTX) + comma + general(qgSU);
    } else {
        out.debugLines << QStringLiteral("xt=") + general(v.xt) + QStringLiteral("; su_final=") +
                              general(v.final.SU) + QStringLiteral("; su_final_app=") +
                              general(v.lagging.SU) + QStringLiteral("; AA=") + general(v.AA) +
                              QStringLiteral("; BB=") + general(v.BB) + QStringLiteral("; su_dyn= ") +
                              f84(v.SU);
        out.debugWindowLines << general(v.xt) + comma + general(v.final.SU) + comma + general(v.lagging.SU) +
                                    comma + general(v.AA) + comma + general(v.BB) + comma + f84(v.SU);
    }
    // Tilts are shown times 100 and strains times 1000, the same scales as the stored rows, so
    // these lines can be compared with the result table directly.
    out.debugLines << QStringLiteral("Direction=") + QString::number(direction)
                   << QStringLiteral("tx_final=") + f84(100 * v.final.TX) + QStringLiteral("; tx=") +
                          f84(100 * v.lagging.TX) + QStringLiteral("; total_tx") + f84(100 * v.TX)
                   << QStringLiteral("ty_final=") + f84(100 * v.final.TY) + QStringLiteral("; ty=") +
                          f84(100 * v.lagging.TY) + QStringLiteral("; total_ty") + f84(100 * v.TY)
                   << QStringLiteral("ex_final=") + f84(1000 * v.final.EX) + QStringLiteral("; ex=") +
                          f84(1000 * v.lagging.EX) + QStringLiteral("; total_ex") + f84(1000 * v.EX)
                   << QStringLiteral("ey_final=") + f84(1000 * v.final.EY) + QStringLiteral("; ey=") +
                          f84(1000 * v.lagging.EY) + QStringLiteral("; total_ey") + f84(1000 * v.EY);
}

// Covers both infinities and NaN. An empty range counts as finite.
bool allFinite(const double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// One face position: its row values appended to out.values; false when a value is not finite.
bool addPosition(const RunContext& rc, const PointInput& pt, const DynamicPointParams& p,
                 const PanelEdges& face, int step, double distance, PointOutcome& out) {
    const DynamicPanel& panel = rc.in.panel;
    // Gives the final, lagging and combined deformation for this one face position. The edges
    // passed in must already be moved inward and, in the interval runs, advanced.
    const DynamicValues v = dynamicDeformation(face, panel.direction, pt.x, pt.y, p, panel.strainCoeff);
    const DynamicSlopeCorrection slope =
        dynamicSlopeCorrection(v, pt.slopeCorrection, panel.slopeCoeff, pt.aspect, pt.slope);
    if (rc.options.debug)
        positionDebugLines(rc, face, v, pt, step, distance, p, out);
    // The distance comes first in each row. Its place and the row width are relied on by store,
    // RowWriter and insertText, so they have to change together.
    out.values.push_back(distance);
    // Remembers where this row's values begin, as the vector already holds the rows of earlier
    // positions. The distance is then at first - 1.
    const std::size_t first = out.values.size();
    if (rc.in.kind == RunKind::Grid) {
        const auto row = gridDynamicRowValues(v, slope);
        out.values.insert(out.values.end(), row.begin(), row.end());
    } else {
        const auto row = scatteredDynamicRowValues(v, slope, p.Br, pt.rotation);
        out.values.insert(out.values.end(), row.begin(), row.end());
    }
    ++out.rows;
    // Tested before rounding and before anything reaches the database. The row is already appended
    // and counted at this point, which does no harm: the caller marks the point as failed, and
    // store ends the run before it looks at the rows.
    if (!std::isfinite(distance) || !allFinite(out.values.data() + first, out.values.size() - first))
        return false;
    // Rounded here, on the worker, to what the statement text would have stored. A measured
    // distance is kept as measured: results and measurements pair up by equal distance.
    if (step >= 0)
        out.values[first - 1] = storedDistance(distance);
    // Starts after the distance, which follows its own rule above. The same rounded numbers serve
    // the statement and the Debug SQL text.
    for (std::size_t i = first; i < out.values.size(); ++i)
        out.values[i] = stored(out.values[i]);
    return true;
}

// Computes all rows of one point without touching the database or the feedback, so it can run on a
// worker. What went wrong or should be logged is returned in the outcome, and Run::store acts on
// it in point order.
PointOutcome computePoint(const RunContext& rc, const PointInput& pt) {
    PointOutcome out;
    const RunInput& in = rc.in;
    const DynamicPanel& panel = in.panel;
    // Comes before the elevation check, so a point switched off for dynamic analysis is passed
    // over even when it has no elevation, and its earlier results stay.
    if (in.kind == RunKind::Measured && pt.dynamicOption != 1) {
        out.kind = PointOutcome::Kind::NotDynamic;
        return out;
    }
    if (pt.zNull) {
        out.kind = PointOutcome::Kind::NoElevation;
        return out;
    }
    // Marks the outcome as failed and returns a copy of it, so each check can end the function in
    // one statement. What was filled in before, such as d and paramsLine, is kept and still
    // logged.
    auto fail = [&out](const QString& text, bool toLog) {
        out.kind = PointOutcome::Kind::Failed;
        out.failure = text;
        out.failureToLog = toLog;
        return out;
    };
    DynamicPointParams p;
    // Done once per point because r, u and d depend on the surface elevation but not on where the
    // face is.
    const DynamicPointCheck check = dynamicPointParams(panel, pt.z, rc.options.removeCheckU, p);
    out.d = p.d;
    // InvalidU is judged on a computed u, so d exists then as well and is logged before the
    // failure message.
    out.paramsLine = check == DynamicPointCheck::Ok || check == DynamicPointCheck::InvalidU;
    if (check != DynamicPointCheck::Ok)
        return fail(checkText(check, rc.texts),
                    check == DynamicPointCheck::InvalidU && rc.texts.invalidUToLog);
    if (rc.options.debug)
        pointDebugLines(rc, pt, p, out);
    const QString notFinite =
        rc.texts.prefix + QStringLiteral("A calculated value is not a finite number at point ") +
        (pt.code.isEmpty() ? QString::number(pt.id) : pt.code) + QStringLiteral(".") + kSuffix;

    if (in.kind == RunKind::Measured) {
        // Checked after the parameters, so an invalid panel stops the run even at a point without
        // measurements instead of being hidden behind the question to the user.
        if (pt.distances.empty()) {
            out.kind = PointOutcome::Kind::NoMeasurements;
            return out;
        }
        for (double dist : pt.distances) {
            // Puts the face at the measured distance beyond the point in the direction of advance,
            // so a positive distance means the face has passed it. A point at X = 500 with a
            // distance of 100 has the face at X = 400 when advancing west and at X = 600 when
            // advancing east.
            double face = 0.0;
            switch (panel.direction) {
            case kAdvanceWest:
                face = pt.x - dist;
                break;
            case kAdvanceEast:
                face = pt.x + dist;
                break;
            case kAdvanceSouth:
                face = pt.y - dist;
                break;
            default:
                face = pt.y + dist;
                break;
            }
            // The stored edges with the measured face are moved inward afresh for each distance,
            // so one position does not build on another.
            const PanelEdges effective = effectiveEdges(panel, faceEdges(panel, face));
            // Needed at each distance: a face far enough behind the point can fall beyond the
            // panel's opposite edge, which would turn the rectangle inside out.
            const QString order = edgeOrderText(effective, rc.texts);
            if (!order.isEmpty())
                return fail(order, true);
            // The step -1 marks a measured position: it selects the other debug lines and keeps
            // the distance unrounded.
            if (!addPosition(rc, pt, p, effective, -1, dist, out))
                return fail(notFinite, false);
        }
        return out;
    }

    // Only a notice. The rows of such a point are still computed and stored; store logs the line
    // and counts the point for the closing message.
    out.outsideRange = outsideAdvanceRange(panel, pt.x, pt.y);
    // The panel at step 0. The inward move is applied once here, and each step then shifts only
    // the face edge of this rectangle.
    const PanelEdges effective = effectiveEdges(panel, faceEdges(panel, panel.faceStart));
    const QString order = edgeOrderText(effective, rc.texts);
    if (!order.isEmpty())
        return fail(order, true);
    // Runs through both ends, so n steps give n + 1 rows, the first with the face at f0. A
    // negative step count gives no rows at all, and store then removes the point's earlier ones.
    for (int i = 0; i <= panel.steps; ++i) {
        // The advance is a product and not a running sum, so rounding errors do not build up over
        // many steps.
        const PanelEdges face = advancedEdges(effective, panel.direction, i * panel.increment);
        // A negative increment draws the face back; past the opposite edge the panel would be
        // inside out, so that step is refused as an inverted panel is at the start.
        if (i > 0) {
            const QString stepOrder = edgeOrderText(face, rc.texts);
            if (!stepOrder.isEmpty())
                return fail(stepOrder, true);
        }
        // The distance is measured against the face without its edge width, while the deformation
        // uses the effective edges; the two therefore differ by the width of the face edge.
        if (!addPosition(rc, pt, p, face, i, intervalDistanceToFace(panel, i, pt.x, pt.y), out))
            return fail(notFinite, false);
    }
    return out;
}

// Computes the points from begin up to but not including end. Outcome i belongs to point begin +
// i, the pairing that Run::points relies on when storing.
std::vector<PointOutcome> computeChunk(const RunContext& rc, std::size_t begin, std::size_t end) {
    // Sized in advance so that each worker writes to elements of its own range. The vector does
    // not grow while they run, hence no lock is needed.
    std::vector<PointOutcome> outcomes(end - begin);
    parallelForRanges(
        end - begin, 8,
        [&](std::size_t a, std::size_t b) {
            for (std::size_t i = a; i < b; ++i)
                outcomes[i] = computePoint(rc, rc.in.points[begin + i]);
        },
        rc.options.threads);
    return outcomes;
}

// ---------------------------------------------------------------------------------------------
// Storing, on the caller's thread.

// The schema's spelling of `name` among `columns` (the names compare without regard to case).
template <std::size_t N> QString schemaName(const std::array<sch::Column, N>& columns, const QString& name) {
    // Returns the schema's own spelling, so a name such as GPDR_VX_slope from the log's list finds
    // its column whatever the letter case. A name without a match throws at once, before a
    // statement with a wrong column is built.
    for (const sch::Column& c : columns) {
        const QString schemaSpelling = QString::fromLatin1(c.name.data(), qsizetype(c.name.size()));
        if (schemaSpelling.compare(name, Qt::CaseInsensitive) == 0)
            return schemaSpelling;
    }
    throw plat::Error(QStringLiteral("The column %1 is not defined by the schema").arg(name));
}

// The result columns of a row as the statements name them: the schema's names, in the order of
// the Debug SQL log's list (which keeps the letter case the log has always shown).
QStringList statementColumns(RunKind kind) {
    // The order is a contract with RowWriter::values, which binds by position. The scattered list
    // includes the rotated columns even when no point is rotated, so one prepared statement fits
    // all rows.
    QStringList out;
    if (kind == RunKind::Grid)
        for (const QString& c : gridDynamicColumns())
            out << schemaName(GPDR::kColumns, c);
    else
        for (const QString& c : scatteredDynamicColumns(true))
            out << schemaName(SPDR::kColumns, c);
    return out;
}

// The keys of the rows an earlier run left for a node or point, read in the run's snapshot just
// before its new rows are written onto them: a re-run updates them instead of deleting them and
// inserting new ones, so it leaves no deleted records and index entries behind for the next
// reader to collect and adds no index entries of its own. Read point by point, so reading a
// record (which also collects its outdated versions) and writing it find its page still in the
// cache, and the page is written once instead of twice. A run on no earlier rows reads nothing.
class PreviousRows {
public:
    // Prepares the query for one owner's keys and finds out once whether there is anything to look
    // for. The two result tables differ in key and owner column, but both queries take the owner
    // as their first parameter.
    PreviousRows(plat::db::Transaction& tr, const RunInput& in)
        : mRows(&tr, in.kind == RunKind::Grid
                         ? QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID")
                               .arg(n(GPDR::kKey), n(GPDR::kTable), n(GPDR::GPDR_GPD_ID))
                         : QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID")
                               .arg(n(SPDR::kKey), n(SPDR::kTable), n(SPDR::SPDR_SP_ID))) {
        if (in.points.empty())
            return;
        // One probe over the whole grid or scenario. On a first run it finds nothing, and each
        // later call of the class returns an empty list without a query.
        plat::db::Statement any(
            &tr,
            in.kind == RunKind::Grid
                ? QStringLiteral("SELECT FIRST 1 R.%1 FROM %2 D JOIN %3 R ON R.%4 = D.%5 WHERE D.%6 = :ID")
                      .arg(n(GPDR::kKey), n(GPD::kTable), n(GPDR::kTable), n(GPDR::GPDR_GPD_ID), n(GPD::kKey),
                           n(GPD::GPD_GP_ID))
                : QStringLiteral("SELECT FIRST 1 R.%1 FROM %2 P JOIN %3 R ON R.%4 = P.%5 "
                                 "WHERE P.%6 = :ID AND P.%7 = 1")
                      .arg(n(SPDR::kKey), n(SP::kTable), n(SPDR::kTable), n(SPDR::SPDR_SP_ID), n(SP::kKey),
                           n(SP::SP_SC_ID), n(SP::SP_ACTIVE_OPT)));
        any.param(QStringLiteral("ID")).setInteger(in.kind == RunKind::Grid ? in.GP_ID : in.SC_ID);
        any.open();
        // One matching row is enough: the flag says that some point has earlier rows, not that
        // each of them has.
        mAny = !any.eof();
        any.close();
    }

    // The keys of the owner's rows in ascending order, as its face positions were inserted.
    const std::vector<qint64>& of(qint64 owner) {
        // The vector is reused for every owner, so the returned reference shows the new owner's
        // keys after the next call. RowWriter finishes one point before it begins another.
        mKeys.clear();
        if (!mAny)
            return mKeys;
        mRows.setInt64(0, owner);
        for (mRows.open(); !mRows.eof(); mRows.next())
            mKeys.push_back(mRows.asInt64(0));
        mRows.close();
        // Sorted here because the query has no ORDER BY. Without it the pairing of old rows with
        // new face positions would depend on the order in which the database returns them.
        std::sort(mKeys.begin(), mKeys.end());
        return mKeys;
    }

private:
    plat::db::Statement mRows;
    bool mAny = false;
    std::vector<qint64> mKeys;
};

// Writes a point's rows onto its previous ones: the first face positions update the previous
// rows in key order, further positions are inserted (their keys come after), previous rows
// left over are deleted. Every row is stored with exactly the values an insert would give it.
// A previous row another user deleted or changed meanwhile is the run's lost race.
class RowWriter {
public:
    // Sets up one batched writer per kind of change for the whole run. For each point the calls
    // are beginPoint, one writeRow per face position and endPoint; flush comes once after the last
    // point.
    RowWriter(plat::db::Transaction& tr, RunKind kind, PreviousRows& previous)
        : mKind(kind), mPrevious(previous), mInsert(tr, insertSql(kind)), mUpdate(tr, update(kind)),
          mDelete(tr, QStringLiteral("DELETE FROM %1 WHERE %2 = :ID").arg(table(kind), key(kind))) {
        // An update or delete that meets no row means the row was removed after its key was read.
        // Requiring a hit turns that into an error instead of a silently missing result.
        mUpdate.setRequireHits(true);
        mDelete.setRequireHits(true);
    }

    // Names each parameter after its column and keeps both lists in the same order, so the
    // position of a parameter equals that of its column.
    static QString insertSql(RunKind kind) {
        const QStringList columns = statementColumns(kind);
        QStringList params;
        for (const QString& c : columns)
            params << QLatin1Char(':') + c;
        return QStringLiteral("INSERT INTO ") + table(kind) + QStringLiteral(" (") +
               columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               params.join(QStringLiteral(", ")) + QStringLiteral(")");
    }

    // The insert's columns but the owner, which the previous row already has; then the key.
    static plat::db::KeyedUpdate update(RunKind kind) {
        QStringList columns = statementColumns(kind);
        // With the owner gone, each later parameter of the update stands one place earlier than in
        // the insert. RowWriter::values follows this through its owner argument, and the key
        // becomes the last parameter.
        columns.removeAll(kind == RunKind::Grid ? n(GPDR::GPDR_GPD_ID) : n(SPDR::SPDR_SP_ID));
        return {table(kind), columns, key(kind)};
    }

    // Loads the previous keys of this point and starts at the first. It has to come before
    // writeRow and endPoint, which use the key list set here.
    void beginPoint(int id) {
        mKeys = &mPrevious.of(id);
        mNext = 0;
    }

    // One row: distance then values, as PointOutcome holds them (already rounded), bound value
    // by value so a row costs no allocation.
    void writeRow(int SC_ID, int GP_ID, const PointInput& pt, const double* row) {
        // Takes up the previous keys one by one. With keys 11, 12 and 13 and two new rows, 11 and
        // 12 are updated and endPoint deletes 13; with four new rows the fourth is inserted.
        if (mNext < mKeys->size()) {
            // The returned index is the place just after the last column, which in the update
            // statement is the key.
            const int p = values(mUpdate, SC_ID, GP_ID, pt, row, false);
            mUpdate.setInt64(p, (*mKeys)[mNext++]);
            mUpdate.addRow();
        } else {
            values(mInsert, SC_ID, GP_ID, pt, row, true);
            mInsert.addRow();
        }
    }

    // Deletes the point's previous rows that no face position took.
    void endPoint() {
        // Called without any writeRow it deletes all earlier rows of the point, which is how
        // points without an elevation or measurements lose theirs.
        for (; mNext < mKeys->size(); ++mNext) {
            mDelete.setInt64(0, (*mKeys)[mNext]);
            mDelete.addRow();
        }
    }

    // Sends what the batches still hold. It has to run before the commit, or the last rows would
    // be missing from it.
    void flush() {
        mUpdate.flush();
        mInsert.flush();
        mDelete.flush();
    }

    // One distance plus the kind's values. It must match what addPosition appends, as store uses
    // it to step from row to row.
    static std::size_t rowWidth(RunKind kind) {
        return 1 + (kind == RunKind::Grid ? kGridDynamicValueCount : kScatteredDynamicValueCount);
    }

private:
    static QString table(RunKind kind) { return kind == RunKind::Grid ? n(GPDR::kTable) : n(SPDR::kTable); }
    static QString key(RunKind kind) { return kind == RunKind::Grid ? n(GPDR::kKey) : n(SPDR::kKey); }

    // Binds the row's columns in statement order (the owner only when \p owner); answers the
    // index of the next parameter.
    int values(plat::db::BulkWriter& w, int SC_ID, int GP_ID, const PointInput& pt, const double* row,
               bool owner) const {
        // Counts parameters as they are bound instead of using fixed numbers, so the same code
        // serves the insert with the owner column and the update without it.
        int p = 0;
        if (mKind == RunKind::Grid) {
            // The grid statement starts with the grid id and has the point second, whereas the
            // scattered statement starts with the point. The loop below begins at 0 and so binds
            // the distance along with the values.
            w.setInt64(p++, GP_ID);
            if (owner)
                w.setInt64(p++, pt.id);
            w.setInt64(p++, SC_ID);
            for (int i = 0; i <= kGridDynamicValueCount; ++i)
                w.setDouble(p++, row[i]);
        } else {
            if (owner)
                w.setInt64(p++, pt.id);
            w.setInt64(p++, SC_ID);
            w.setDouble(p++, row[0]);
            // At a rotation of zero the rotated values would merely repeat the plain ones, so the
            // columns are stored as NULL.
            const bool rotated = pt.rotation != 0.0;
            for (int i = 1; i <= kScatteredDynamicValueCount; ++i) {
                // Positions 19 to 34 of the row are the sixteen rotated values. They are counted
                // from the distance at 0, so they correspond to indices 18 to 33 in
                // scatteredDynamicInsertText. Adding a value before them means moving the bounds
                // in both places.
                if (i > 18 && i <= 34 && !rotated)
                    w.setNull(p++);
                else
                    w.setDouble(p++, row[i]);
            }
        }
        return p;
    }

    RunKind mKind;
    PreviousRows& mPrevious;
    const std::vector<qint64>* mKeys = nullptr;
    std::size_t mNext = 0;
    plat::db::BulkWriter mInsert;
    plat::db::BulkWriter mUpdate;
    plat::db::BulkWriter mDelete;
};

// The Debug SQL log's text of a point's delete, as the log has always shown it.
QString deleteText(RunKind kind, int id) {
    // Text for the log only; this statement is not executed. The rows are in fact replaced by
    // RowWriter through updates, inserts and deletes.
    return kind == RunKind::Grid
               ? QStringLiteral("delete from GRID_POINT_DYN_RESULTS \r\nwhere  GPDR_GPD_ID = ") +
                     QString::number(id)
               : QStringLiteral("delete from SCAT_POINTS_DYN_RESULTS \r\nwhere  SPDR_SP_ID = ") +
                     QString::number(id);
}

// Carries one run of one kind from reading to commit. It keeps the count of points outside the
// range, the user's answer and the closing message, so an object serves a single execute call.
class Run {
public:
    Run(plat::db::RunTransaction& run, const DynamicRunInput& request, RunKind kind, plat::Feedback* feedback)
        : mRun(run), mTr(run.transaction()), mRequest(request), mKind(kind), mFeedback(feedback) {}

    // Reads, computes and writes in the run's snapshot, stamps the scenario and commits once;
    // not completed (rolled back) when a check or the user stopped it.
    DynamicRunResult execute() {
        // From here on the run works with these values. The workers and the storing code take
        // their inputs from this object, which lives until execute returns.
        const RunInput in = readRunInput(mTr, mKind, mRequest);
        if (!in.SC_CODE.isEmpty())
            mRun.setSubject(ScenarioRunSubject(in.SC_CODE));
        const RunTexts texts = runTexts(mKind, in.panel.RP_CODE);
        // Comes before any write, so a refused panel costs no locks on the points and no
        // calculation. The rollback then closes the transaction with nothing changed.
        if (!startChecks(in, texts)) {
            mRun.rollback();
            return {false, mMessage};
        }
        header(in);
        // Done before the first chunk starts, so that a conflict with another user shows up before
        // time is spent on computing.
        holdPoints(in);
        if (!points(in, texts)) {
            mRun.rollback();
            return {false, mMessage};
        }
        // The date is taken by the database. Writing it in the run's own transaction means the
        // scenario cannot show a new calculation date without the new results, or the reverse.
        plat::db::Statement stamp(&mTr, QStringLiteral("update %1 set %2 = 'now' where %3 = :SC")
                                            .arg(n(SC::kTable), n(SC::SC_DATE_CALC_DYN_LAST), n(SC::kKey)));
        stamp.param(QStringLiteral("SC")).setInteger(in.SC_ID);
        stamp.execute();
        // A scenario row deleted in the meantime would leave the stamp without effect; requiring
        // exactly one row makes the run fail instead of committing.
        mRun.requireRows(stamp, 1, n(SC::kTable));
        mRun.commit();
        info(QStringLiteral("Calculations completed"));
        // The run counts as completed and still returns a message. One point outside the range
        // gives the plain sentence; three add " (3 points; see the progress log)".
        if (mOutsideRange > 0)
            mMessage = QStringLiteral("Point seems to be outside the panel advance range") +
                       (mOutsideRange > 1 ? QStringLiteral(" (") + QString::number(mOutsideRange) +
                                                QStringLiteral(" points; see the progress log)")
                                          : QString());
        return {true, mMessage};
    }

private:
    // The rows results are written for must still be there, as read: touching them in the run's
    // snapshot fails at once when another user changed or deleted one since the run began, and
    // keeps them from being changed until the run ends. Inserted rows alone would land under
    // points that are gone.
    void holdPoints(const RunInput& in) {
        // With no points there is nothing to hold, and the run goes on to stamp and commit without
        // writing results.
        if (in.points.empty())
            return;
        // Assigning the key to itself changes no data but makes the database treat the row as
        // written by this transaction. The conditions repeat those of the reading query, so the
        // same set of points is touched.
        plat::db::Statement touch(
            &mTr, mKind == RunKind::Grid
                      ? QStringLiteral("update %1 set %2 = %2 where %3 = :ID")
                            .arg(n(GPD::kTable), n(GPD::kKey), n(GPD::GPD_GP_ID))
                      : QStringLiteral("update %1 set %2 = %2 where %3 = :ID and %4 = 1")
                            .arg(n(SP::kTable), n(SP::kKey), n(SP::SP_SC_ID), n(SP::SP_ACTIVE_OPT)));
        touch.param(QStringLiteral("ID")).setInteger(mKind == RunKind::Grid ? in.GP_ID : in.SC_ID);
        touch.execute();
        // The count must equal the number of points read, so a point that vanished is noticed even
        // though the update itself succeeds on the rest.
        mRun.requireRows(touch, qint64(in.points.size()),
                         mKind == RunKind::Grid ? n(GPD::kTable) : n(SP::kTable));
    }

    void info(const QString& line) {
        // A run can be started without a feedback object; the logging and progress helpers then do
        // nothing, and results and messages are unaffected.
        if (!mFeedback)
            return;
        mFeedback->pushInfo(line);
    }

    // A line of the program log alone.
    void logLine(const QString& line) {
        if (mFeedback)
            mFeedback->pushLog(line);
    }

    // Ends the run with the message the form shows.
    bool abort(const QString& message, bool toProgressLog) {
        // Returns false so that a check can log, keep the message and stop in one return
        // statement. It does not roll back; execute does that when it sees the false.
        if (toProgressLog)
            info(message);
        mMessage = message;
        return false;
    }

    // Checks what concerns the panel alone and holds for all points. What depends on a point's
    // elevation or on the face position is checked later in computePoint.
    bool startChecks(const RunInput& in, const RunTexts& texts) {
        if (in.panelCount > 1)
            return abort(
                QStringLiteral("The mine plan used for dynamic analysis should ONLY include one panel"),
                false);
        // A scenario without an active panel is reported like a panel that is not enabled, with an
        // empty panel code in the prefix.
        if (in.panelCount == 0 || in.panel.dynamicOption == 0)
            return abort(texts.prefix + texts.notEnabled + kSuffix, false);
        // Written as a negated comparison so that NaN is refused as well. The rate is the divisor
        // in u = -c r / |v|, so zero must not get through.
        if (!(in.panel.rate > 0.0))
            return abort(texts.prefix +
                             QStringLiteral("The rate of panel advance (mining rate) should be > 0.") +
                             kSuffix,
                         false);
        // Behind the face the time function decays only for a time factor of 0 or more; a negative
        // one would make the lag grow without bound and the dynamic values meaningless.
        if (in.panel.timeFactor < 0.0)
            return abort(texts.prefix + QStringLiteral("The time factor should not be negative.") + kSuffix,
                         false);
        // Any other direction would leave the face undefined.
        if (in.panel.direction < kAdvanceWest || in.panel.direction > kAdvanceNorth)
            return abort(
                texts.prefix +
                    QStringLiteral("The advance direction should be 0 (west), 1 (east), 2 (south) or 3 "
                                   "(north).") +
                    kSuffix,
                false);
        return true;
    }

    // Writes the inputs to the progress log before the first point. The measured run leaves out
    // steps and increment, because its face positions come from the measurements.
    void header(const RunInput& in) {
        const DynamicPanel& p = in.panel;
        const bool measured = mKind == RunKind::Measured;
        info(QStringLiteral("Scenario Code: ") + in.SC_CODE);
        info((measured ? QStringLiteral("Number of panels: ") : QStringLiteral("Number of Panels: ")) +
             QString::number(in.panelCount));
        info(QStringLiteral("Time Factor: ") + format(u"%6.3f", {p.timeFactor}));
        info((measured ? QStringLiteral("Rate of panel Advance: ")
                       : QStringLiteral("Rate of Panel Advance: ")) +
             f62(p.rate));
        if (!measured) {
            info(QStringLiteral("Number of Steps: ") + QString::number(p.steps));
            info(QStringLiteral("Advance Increment: ") + f62(p.increment));
        }
        info(QStringLiteral("Advance Direction (0=west,1=east,2=south,3=north): ") +
             QString::number(p.direction));
        info(QStringLiteral("Face Start Distance: ") + f62(p.faceStart));
        info(QStringLiteral("Number of Surface points: ") + QString::number(in.points.size()));
    }

    // Logged for every point that store handles, including those then skipped, so the log shows
    // each point with the reason that follows.
    void pointLines(const PointInput& pt) {
        if (mKind == RunKind::Grid) {
            info(QStringLiteral("Point X: ") + f62(pt.x) + QStringLiteral("Point Y: ") + f62(pt.y) +
                 QStringLiteral("Point Z: ") + f62(pt.z));
        } else {
            info(QStringLiteral("Point X: ") + f62(pt.x));
            info(QStringLiteral("Point Y: ") + f62(pt.y));
            info(QStringLiteral("Point Z: ") + f62(pt.z));
        }
        if (mKind == RunKind::Measured)
            info(QStringLiteral("Dynamic Measurements (0,1): ") + QString::number(pt.dynamicOption));
    }

    // Handles one point's outcome in point order; false ends the run.
    bool store(const RunInput& in, const PointInput& pt, const PointOutcome& out, RowWriter& writer) {
        // Log lines and rows are produced here on the caller's thread in point order, whatever
        // order the workers finished in.
        pointLines(pt);
        // Returns before beginPoint, so the earlier result rows of a point switched off for
        // dynamic analysis are neither updated nor deleted.
        if (out.kind == PointOutcome::Kind::NotDynamic)
            return true;
        if (debugSql())
            logLine(deleteText(mKind, pt.id));
        // The point's earlier rows are replaced, by no rows when it gets none.
        writer.beginPoint(pt.id);
        if (out.kind == PointOutcome::Kind::NoElevation) {
            // With no rows written, this deletes all earlier rows of the point, so results from a
            // time when it had an elevation do not remain.
            writer.endPoint();
            const QString line =
                (mKind == RunKind::Grid ? QStringLiteral("Grid point ") + QString::number(pt.id)
                                        : QStringLiteral("Point ") + pt.code) +
                QStringLiteral(" has no elevation and was not calculated");
            info(line);
            logLine(line);
            return true;
        }
        if (out.paramsLine)
            info(QStringLiteral("Dynamic edge offset: ") + f84(out.d));
        // Stops with the point half done, which is harmless: execute rolls the whole transaction
        // back, including rows of earlier points already sent.
        if (out.kind == PointOutcome::Kind::Failed)
            return abort(out.failure, out.failureToLog);
        for (const QString& line : out.debugLines)
            info(line);
        // The debug window is fed only when debugging is on and the feedback asks for it. The same
        // position is also described in the lines above, in a more readable form.
        if (mRequest.options.debug && mFeedback && mFeedback->wantsDebug())
            for (const QString& line : out.debugWindowLines)
                mFeedback->pushDebug(line);
        if (out.kind == PointOutcome::Kind::NoMeasurements) {
            const QString fact = QStringLiteral("Point ") + pt.code +
                                 QStringLiteral(" does not include any dynamic measurements and, ") +
                                 QStringLiteral("therefore, does not have any face locations.");
            info(fact);
            // Removes the earlier rows before the user is asked. If the answer is No the run is
            // rolled back and they are still there.
            writer.endPoint();
            // Asked once: after a Yes the further points without measurements are only listed.
            if (mContinueWithoutMeasurements)
                return true;
            const QString question =
                fact + QStringLiteral(" \r\n") + QStringLiteral("Continue with more points (if any)?");
            // The answer is kept for the rest of the run. Without a feedback object the fixed
            // default of No applies, so the run ends here and nothing is stored.
            mContinueWithoutMeasurements =
                mFeedback ? mFeedback->askYesNo(question, kContinueWithoutMeasurementsWithoutWindow)
                          : kContinueWithoutMeasurementsWithoutWindow;
            return mContinueWithoutMeasurements;
        }
        if (out.outsideRange) {
            const QString line = QStringLiteral("Point seems to be outside the panel advance range");
            info(line);
            logLine(line);
            ++mOutsideRange;
        }
        // The width differs by kind: 19 values plus the distance make 20 for a grid row, 39 plus
        // the distance make 40 for a scattered one. Row 2 of a grid point thus starts at element
        // 40.
        const std::size_t width = RowWriter::rowWidth(mKind);
        for (int r = 0; r < out.rows; ++r) {
            const double* row = out.values.data() + r * width;
            if (mKind == RunKind::Measured)
                info(QStringLiteral("Point ID: ") + pt.code);
            if (debugSql())
                logLine(insertText(in, pt, row));
            // Binds the numbers as they were rounded on the worker. The position in the loop also
            // decides which earlier row is reused, so the rows must be written in face order.
            writer.writeRow(in.SC_ID, in.GP_ID, pt, row);
        }
        writer.endPoint();
        return true;
    }

    // Builds the log's text from the same row the writer binds. It skips row[0] when copying,
    // because the text functions take the distance as a separate argument.
    QString insertText(const RunInput& in, const PointInput& pt, const double* row) const {
        if (mKind == RunKind::Grid) {
            std::array<double, kGridDynamicValueCount> values{};
            std::copy(row + 1, row + 1 + kGridDynamicValueCount, values.begin());
            return gridDynamicInsertText(in.GP_ID, pt.id, in.SC_ID, row[0], values);
        }
        std::array<double, kScatteredDynamicValueCount> values{};
        std::copy(row + 1, row + 1 + kScatteredDynamicValueCount, values.begin());
        return scatteredDynamicInsertText(pt.id, in.SC_ID, row[0], pt.rotation != 0.0, values);
    }

    // The statement texts need both options; the SQL option alone has no effect. The texts are
    // built only when this holds, as that costs far more than binding a row.
    bool debugSql() const { return mRequest.options.debug && mRequest.options.debugSql; }

    void keepAlive(double percent) {
        if (mFeedback)
            mFeedback->setProgress(percent);
    }

    // Works as a pipeline of two stages: while the caller's thread stores one chunk, the next is
    // computed in the background. At most two chunks of outcomes therefore exist at a time. False
    // means a point ended the run and the caller must roll back.
    bool points(const RunInput& in, const RunTexts& texts) {
        // Lives on this stack frame and is used by the background task by reference, so no path
        // may leave the function while a chunk is still running.
        const RunContext rc{in, texts, mRequest.options};
        const std::size_t count = in.points.size();
        // The measured run has a varying number of distances per point and is counted as one
        // position, so its chunks have the full 256 points. A negative step count is treated as
        // one position and cannot cause a division by zero.
        const std::size_t positions =
            mKind == RunKind::Measured ? 1 : static_cast<std::size_t>(std::max(in.panel.steps, 0)) + 1;
        // 100 positions allow 655 points and are cut to 256; 1024 positions give 64; more than
        // 65536 give 0, which is raised to 1 so that the loop still advances.
        const std::size_t chunk = std::clamp<std::size_t>(kChunkRows / positions, 1, kChunkPoints);
        auto launch = [&](std::size_t begin) {
            const std::size_t end = std::min(count, begin + chunk);
            // The async policy is required: a deferred task would never report ready in the
            // waiting loop below. The lambda copies begin and end but refers to rc.
            return std::async(std::launch::async, [&rc, begin, end] { return computeChunk(rc, begin, end); });
        };
        // Declared after rc, so it is destroyed first. The destructor of a future from std::async
        // waits for its task, which keeps rc alive for the worker even when an exception leaves
        // this function.
        std::future<std::vector<PointOutcome>> next;
        if (count > 0)
            next = launch(0);
        // Created after the first chunk is launched, so these queries run while the workers are
        // already computing. The database is used from this thread alone.
        PreviousRows previous(mTr, in);
        RowWriter writer(mTr, mKind, previous);
        for (std::size_t begin = 0; begin < count; begin += chunk) {
            const double percent = 100.0 * static_cast<double>(begin) / static_cast<double>(count);
            // Waits in short slices so that progress is reported about every 20 ms during a long
            // calculation, with the percentage standing still.
            while (next.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
                keepAlive(percent);
            // Rethrows here, on the caller's thread, an exception thrown while the chunk was
            // computed. Afterwards the future is no longer valid until the next launch.
            std::vector<PointOutcome> outcomes = next.get();
            // The next chunk is computed while this one is stored.
            if (begin + chunk < count)
                next = launch(begin + chunk);
            for (std::size_t i = 0; i < outcomes.size(); ++i) {
                // A stop can come while the following chunk is being computed. It is waited for
                // before returning, since it still reads the input that belongs to the caller; its
                // outcomes are dropped. After the last chunk there is none, hence the test for
                // validity.
                if (!store(in, in.points[begin + i], outcomes[i], writer)) {
                    if (next.valid())
                        next.wait();
                    return false;
                }
                // Reports progress at every sixteenth point only, to keep the reporting cheap next
                // to the storing. With 1000 points, point 528 gives 52.8 percent.
                if (mFeedback && i % 16 == 0)
                    keepAlive(100.0 * static_cast<double>(begin + i) / static_cast<double>(count));
            }
            outcomes.clear();
        }
        // Only reached when each point was stored, so a stopped run does not send its remaining
        // batches before the rollback.
        writer.flush();
        keepAlive(100.0);
        return true;
    }

    plat::db::RunTransaction& mRun;
    plat::db::Transaction& mTr;
    // A reference to the caller's request, which must outlive the run; the options in it are also
    // read by the workers.
    const DynamicRunInput& mRequest;
    RunKind mKind;
    plat::Feedback* mFeedback;
    int mOutsideRange = 0;
    bool mContinueWithoutMeasurements = false;
    QString mMessage;
};

// Puts the head, the joined column list and one value per line together for the log. Values and
// columns must have the same number and order, which the two callers ensure by building both for
// the same kind.
QString valuesText(const QString& head, const QStringList& columns, const QStringList& values) {
    QStringList lines;
    lines << head;
    // Column lines as the statement groups them: the given columns joined, the last closing the list.
    lines << columns.join(QStringLiteral(", ")) + QStringLiteral(" )  values ( ");
    for (int i = 0; i < values.size(); ++i)
        lines << values[i] + (i + 1 < values.size() ? QStringLiteral(",") : QStringLiteral(")"));
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

// Chooses the run from the scenario's options. A non-zero mine plan option is refused first.
// Prediction options 1 and 2 mean scattered points, at steps or at measured faces; any other value
// means a grid, for which calculating at measured points is refused with a text for the user.
DynamicRunChoice chooseDynamicRun(int mineplanOption, int predPointsOption, int calcOnMeasured) {
    if (mineplanOption != 0)
        return {DynamicRunKind::None,
                QStringLiteral("Dynamic calculations are only performed on rectangular mine plans")};
    if (predPointsOption == 1 || predPointsOption == 2)
        return {calcOnMeasured == 0 ? DynamicRunKind::Scattered : DynamicRunKind::AtMeasuredFaces, {}};
    if (calcOnMeasured == 0)
        return {DynamicRunKind::Grid, {}};
    return {DynamicRunKind::None,
            QStringLiteral("Dynamic Calculations for Grids at measured points not available")};
}

// The order must match gridDynamicColumns after its first four names. Note that the
// slope-corrected displacements come dynamic first and final second, the reverse of the other
// pairs and of the scattered rows. Tilts are scaled by 100 and strains by 1000; subsidence and
// displacements stay in the length unit.
std::array<double, kGridDynamicValueCount> gridDynamicRowValues(const DynamicValues& v,
                                                                const DynamicSlopeCorrection& s) {
    const TPointDeformation& F = v.final;
    return {F.SU,        v.SU,        100 * F.TX,  100 * v.TX,  100 * F.TY,  100 * v.TY, F.VX,
            v.VX,        s.VX,        s.finalVX,   F.VY,        v.VY,        s.VY,       s.finalVY,
            1000 * F.EX, 1000 * v.EX, 1000 * F.EY, 1000 * v.EY, 1000 * F.GXY};
}

// Gives the 39 values in the order of scatteredDynamicColumns(true) after its first three names:
// 18 plain ones, 16 rotated ones and 5 strains. The strains are not rotated. The rotated values
// are computed even for a rotation of zero, and RowWriter stores NULL in their place.
std::array<double, kScatteredDynamicValueCount> scatteredDynamicRowValues(const DynamicValues& v,
                                                                          const DynamicSlopeCorrection& s,
                                                                          double Br, double rotationDegrees) {
    const TPointDeformation& F = v.final;
    // Tilts of the slope-corrected displacements, by the inverse of V = -Br T.
    const double TXs = s.VX / -Br, TYs = s.VY / -Br;
    // Br is positive here because the point check has passed B and r as positive. With Br = 50, a
    // displacement of -0.5 gives a tilt of 0.01, stored as 1.
    const double finalTXs = s.finalVX / -Br, finalTYs = s.finalVY / -Br;
    // Negated to turn the axes and not the vector: rotated() then yields the components along axes
    // turned counter-clockwise by the point's angle.
    const double theta = -rotationDegrees * kPi / 180.0;
    const double c = std::cos(theta), sn = std::sin(theta);
    // Each pair is turned from the unscaled values; the factor 100 for tilts is applied once, when
    // the row is put together.
    const auto fT = rotated(F.TX, F.TY, c, sn), dT = rotated(v.TX, v.TY, c, sn);
    const auto fTs = rotated(finalTXs, finalTYs, c, sn), dTs = rotated(TXs, TYs, c, sn);
    const auto fV = rotated(F.VX, F.VY, c, sn), dV = rotated(v.VX, v.VY, c, sn);
    const auto fVs = rotated(s.finalVX, s.finalVY, c, sn), dVs = rotated(s.VX, s.VY, c, sn);
    return {F.SU,
            v.SU,
            100 * F.TX,
            100 * v.TX,
            100 * finalTXs,
            100 * TXs,
            100 * F.TY,
            100 * v.TY,
            100 * finalTYs,
            100 * TYs,
            F.VX,
            v.VX,
            s.finalVX,
            s.VX,
            F.VY,
            v.VY,
            s.finalVY,
            s.VY,
            100 * fT.first,
            100 * dT.first,
            100 * fTs.first,
            100 * dTs.first,
            100 * fT.second,
            100 * dT.second,
            100 * fTs.second,
            100 * dTs.second,
            fV.first,
            dV.first,
            fVs.first,
            dVs.first,
            fV.second,
            dV.second,
            fVs.second,
            dVs.second,
            1000 * F.EX,
            1000 * v.EX,
            1000 * F.EY,
            1000 * v.EY,
            1000 * F.GXY};
}

// The column lists of the Debug SQL log's texts, which show the names as the log always has
// (some in lower case); the statements spell them as the schema does (statementColumns).
QStringList gridDynamicColumns() {
    // The three ids and the distance come first, then the values in the order of
    // gridDynamicRowValues. RowWriter binds by this position, so a change here needs the same
    // change in both.
    return {QStringLiteral("GPDR_GP_ID"),    QStringLiteral("GPDR_GPD_ID"),
            QStringLiteral("GPDR_SC_ID"),    QStringLiteral("GPDR_DIST_TO_FACE"),
            QStringLiteral("GPDR_SU_FINAL"), QStringLiteral("GPDR_SU"),
            QStringLiteral("GPDR_TX_FINAL"), QStringLiteral("GPDR_TX"),
            QStringLiteral("GPDR_TY_FINAL"), QStringLiteral("GPDR_TY"),
            QStringLiteral("GPDR_VX_FINAL"), QStringLiteral("GPDR_VX"),
            QStringLiteral("GPDR_VX_slope"), QStringLiteral("GPDR_VX_slope_final"),
            QStringLiteral("GPDR_VY_FINAL"), QStringLiteral("GPDR_VY"),
            QStringLiteral("GPDR_VY_slope"), QStringLiteral("GPDR_VY_slope_final"),
            QStringLiteral("GPDR_EX_FINAL"), QStringLiteral("GPDR_EX"),
            QStringLiteral("GPDR_EY_FINAL"), QStringLiteral("GPDR_EY"),
            QStringLiteral("GPDR_gxY_FINAL")};
}

QStringList scatteredDynamicColumns(bool withRotated) {
    QStringList c{QStringLiteral("SPDR_SP_ID"),        QStringLiteral("SPDR_SC_ID"),
                  QStringLiteral("SPDR_DIST_TO_FACE"), QStringLiteral("SPDR_SU_FINAL"),
                  QStringLiteral("SPDR_SU"),           QStringLiteral("SPDR_TX_FINAL"),
                  QStringLiteral("SPDR_TX"),           QStringLiteral("SPDR_TX_FINAL_slope"),
                  QStringLiteral("SPDR_TX_slope"),     QStringLiteral("SPDR_TY_FINAL"),
                  QStringLiteral("SPDR_TY"),           QStringLiteral("SPDR_TY_FINAL_slope"),
                  QStringLiteral("SPDR_TY_slope"),     QStringLiteral("SPDR_VX_FINAL"),
                  QStringLiteral("SPDR_VX"),           QStringLiteral("SPDR_VX_final_slope"),
                  QStringLiteral("SPDR_VX_slope"),     QStringLiteral("SPDR_VY_FINAL"),
                  QStringLiteral("SPDR_VY"),           QStringLiteral("SPDR_VY_final_slope"),
                  QStringLiteral("SPDR_VY_slope")};
    // The rotated names go between the displacements and the strains, as the values do in the row.
    // Leaving them out shifts the strains forward, so the values listed with them must leave out
    // the same sixteen.
    if (withRotated)
        c << QStringLiteral("SPDR_TX_FINAL_ROT") << QStringLiteral("SPDR_TX_ROT")
          << QStringLiteral("SPDR_TX_Final_SLOPE_ROT") << QStringLiteral("SPDR_TX_SLOPE_ROT")
          << QStringLiteral("SPDR_TY_FINAL_ROT") << QStringLiteral("SPDR_TY_ROT")
          << QStringLiteral("SPDR_TY_Final_SLOPE_ROT") << QStringLiteral("SPDR_TY_SLOPE_ROT")
          << QStringLiteral("SPDR_VX_FINAL_ROT") << QStringLiteral("SPDR_VX_ROT")
          << QStringLiteral("SPDR_VX_Final_SLOPE_ROT") << QStringLiteral("SPDR_VX_SLOPE_ROT")
          << QStringLiteral("SPDR_VY_FINAL_ROT") << QStringLiteral("SPDR_VY_ROT")
          << QStringLiteral("SPDR_VY_Final_SLOPE_ROT") << QStringLiteral("SPDR_VY_SLOPE_ROT");
    // Appended in either case and therefore last in both forms of the list.
    c << QStringLiteral("SPDR_EX_FINAL") << QStringLiteral("SPDR_EX") << QStringLiteral("SPDR_EY_FINAL")
      << QStringLiteral("SPDR_EY") << QStringLiteral("SPDR_gxY_FINAL");
    return c;
}

// The Debug SQL log's texts of a row's insert, word for word as the log has always shown them.
QString gridDynamicInsertText(int GP_ID, int GPD_ID, int SC_ID, double distance,
                              const std::array<double, kGridDynamicValueCount>& values) {
    // The distance uses the general format and the values the four-digit one, in line with how
    // storedDistance and stored round what is bound.
    QStringList v{QString::number(GP_ID), QString::number(GPD_ID), QString::number(SC_ID), general(distance)};
    for (double x : values)
        v << e154(x);
    return valuesText(QStringLiteral("Insert into GRID_POINT_DYN_RESULTS ("), gridDynamicColumns(), v);
}

QString scatteredDynamicInsertText(int SP_ID, int SC_ID, double distance, bool withRotated,
                                   const std::array<double, kScatteredDynamicValueCount>& values) {
    QStringList v{QString::number(SP_ID), QString::number(SC_ID), general(distance)};
    for (int i = 0; i < kScatteredDynamicValueCount; ++i) {
        // Skips the rotated values, indices 18 to 33, so that the list matches the shorter column
        // list. The executed statement differs here: it always names these columns and binds NULL.
        if (!withRotated && i >= 18 && i < 34)
            continue;
        v << e154(values[static_cast<std::size_t>(i)]);
    }
    return valuesText(QStringLiteral("Insert into SCAT_POINTS_DYN_RESULTS ("),
                      scatteredDynamicColumns(withRotated), v);
}

namespace {

// The subject until the run has read the scenario's code.
const QString kNotCalculated = QStringLiteral("The scenario could not be calculated");

// Runs one kind in a transaction of its own. A new Run object is made for each call, so the
// outside-range count and the user's earlier answer do not carry over.
DynamicRunResult runOne(plat::db::Database& database, const DynamicRunInput& input, RunKind kind,
                        plat::Feedback* feedback) {
    plat::db::RunTransaction run(database, kNotCalculated);
    return run.guard([&] { return Run(run, input, kind, feedback).execute(); });
}

} // namespace

// Starts the grid run directly. Like its two siblings below it does not look at the scenario's
// options, so the caller must already know which kind applies; runDynamicCalculation makes that
// choice itself.
DynamicRunResult CalcDynamicGrid(plat::db::Database& database, const DynamicRunInput& input,
                                 plat::Feedback* feedback) {
    return runOne(database, input, RunKind::Grid, feedback);
}

DynamicRunResult CalcDynamicScattered(plat::db::Database& database, const DynamicRunInput& input,
                                      plat::Feedback* feedback) {
    return runOne(database, input, RunKind::Scattered, feedback);
}

// Runs the scattered points with the face at their measured distances. It writes to the same
// result rows as the interval run, so each of the two replaces the other's results for the points
// it handles.
DynamicRunResult CalcDynamicAtMeasuredFaces(plat::db::Database& database, const DynamicRunInput& input,
                                            plat::Feedback* feedback) {
    return runOne(database, input, RunKind::Measured, feedback);
}

// Reads the options and performs the chosen run in one transaction, so the choice and the inputs
// come from the same state of the scenario. It does not call the three functions above, as each of
// them would open a transaction of its own.
DynamicRunResult runDynamicCalculation(plat::db::Database& database, const DynamicRunInput& input,
                                       plat::Feedback* feedback) {
    plat::db::RunTransaction run(database, kNotCalculated);
    return run.guard([&] {
        // A missing scenario row or NULL options leave zeros, which chooseDynamicRun takes as a
        // grid run.
        int minePlan = 0, predPoints = 0, onMeasured = 0;
        {
            plat::db::Statement s(&run.transaction(),
                                  QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :SC")
                                      .arg(columnList({SC::SC_MINE_PLAN_OPT, SC::SC_PRED_POINTS_OPT,
                                                       SC::SC_CALC_DYNAM_ON_MEAS}),
                                           n(SC::kTable), n(SC::kKey)));
            s.param(QStringLiteral("SC")).setInteger(input.SC_ID);
            s.open();
            if (!s.eof()) {
                minePlan = asInt(s, 0);
                predPoints = asInt(s, 1);
                onMeasured = asInt(s, 2);
            }
            s.close();
        }
        const DynamicRunChoice choice = chooseDynamicRun(minePlan, predPoints, onMeasured);
        // The Run objects work on the transaction already opened here and commit or roll it back
        // themselves; only a refusal has to be rolled back at this place.
        switch (choice.kind) {
        case DynamicRunKind::None:
            run.rollback();
            return DynamicRunResult{false, choice.refusal};
        case DynamicRunKind::Grid:
            return Run(run, input, RunKind::Grid, feedback).execute();
        case DynamicRunKind::Scattered:
            return Run(run, input, RunKind::Scattered, feedback).execute();
        case DynamicRunKind::AtMeasuredFaces:
            return Run(run, input, RunKind::Measured, feedback).execute();
        }
        // Not reached for the four kinds handled above; it gives the lambda a return value on the
        // path after the switch.
        return DynamicRunResult{};
    });
}

} // namespace kelb

// The scenario editor's work without widgets: the record checks before a post, the grid size
// rules, and the commands that create, copy and delete scenarios, parcels, vertices, points,
// measurements and grids, each in one transaction.
#pragma once

#include "platform/db/run_transaction.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace plat::db {
class Database;
class Query;
class RunTransaction;
class Transaction;
} // namespace plat::db

namespace kelb::scenario_editor {

// ---------------------------------------------------------------------------------------------
// Messages of the record checks and commands, verbatim

inline constexpr char kMsgExtrThickness[] = "The extraction thickness should be positive.";
inline constexpr char kMsgSubsFactor[] = "The supercritical subsidence factor should be positive.";
inline constexpr char kMsgTanb[] = "The tangent of the influence angle should be positive.";
inline constexpr char kMsgStrainFactor[] = "The strain factor should be positive.";
inline constexpr char kMsgSlopeCoeff[] = "The slope coefficient should be greater or equal to zero.";
inline constexpr char kMsgWestEast[] = "The WEST boundary should be less than the EAST boundary.";
inline constexpr char kMsgSouthNorth[] = "The SOUTH boundary should be less than the NORTH boundary.";
inline constexpr char kMsgEdgeWestEast[] =
    "The Edge Effect Adjusted WEST boundary should be less than the Edge Effect Adjusted EAST boundary.";
inline constexpr char kMsgEdgeSouthNorth[] =
    "The Edge Effect Adjusted SOUTH boundary should be less than the Edge Effect Adjusted NORTH boundary.";
inline constexpr char kMsgAdvanceRate[] = "The advance rate should be positive.";
inline constexpr char kMsgTimeFactor[] = "The time factor should be positive.";
inline constexpr char kMsgFaceWest[] = "The dynamic face location should not be outside west boundary.";
inline constexpr char kMsgFaceEast[] = "The dynamic face location should not be outside east boundary.";
inline constexpr char kMsgFaceSouth[] = "The dynamic face location should not be outside south boundary.";
inline constexpr char kMsgFaceNorth[] = "The dynamic face location should not be outside north boundary.";
inline constexpr char kMsgXStep[] = "X-Step should be positive";
inline constexpr char kMsgYStep[] = "Y-Step should be positive";
inline constexpr char kMsgXRange[] = "Xmin should be less or equal to Xmax";
inline constexpr char kMsgYRange[] = "Ymin should be less or equal to Ymax";
inline constexpr char kMsgNodeCount[] =
    "Number of Grid Points may have changed. You need to re-initialize the "
    "grid points by clicking on \"Assign Average Elevation\"";

// ---------------------------------------------------------------------------------------------
// Record checks

/// The values of a rectangular parcel the checks read (a NULL number counts as 0).
struct RectParcelValues {
    double extrThickness = 0, subsFactor = 0, tanb = 0, bsStrain = 0, slopeCoeff = 0;
    double west = 0, east = 0, south = 0, north = 0;
    int edgeEffectOpt = 0;
    double westAuto = 0, eastAuto = 0, southAuto = 0, northAuto = 0;
    double westManual = 0, eastManual = 0, southManual = 0, northManual = 0;
    double edgeAverage = 0;
    int dynamicOpt = 0;
    double dynamicRate = 0, timeFactor = 0, faceStart = 0;
    int advanceDirection = 0;
};
/// Reads them from the current record of a RECT_PANELS dataset (the edit buffer while editing).
RectParcelValues rectParcelValues(plat::db::Query& record);
/// The first failed check of a rectangular parcel, in the fixed order (thickness, factor, tangent,
/// strain factor, slope coefficient, west < east, south < north, the edge-adjusted extent for
/// edge-effect modes 1 to 3, then for dynamic parcels rate, time factor and the face position
/// between the boundaries the face advances from and towards); nothing when all pass.
std::optional<QString> checkRectParcel(const RectParcelValues& v);

/// The values of a polygonal parcel the checks read (a NULL number counts as 0).
struct PolyParcelValues {
    double extrThickness = 0, subsFactor = 0, tanb = 0, bsStrain = 0, slopeCoeff = 0;
};
PolyParcelValues polyParcelValues(plat::db::Query& record);
/// The first of the five coefficient checks that fails (the rectangular messages); nothing when all pass.
std::optional<QString> checkPolyParcel(const PolyParcelValues& v);

/// A grid definition (NULL numbers count as 0).
struct GridDefinition {
    double xmin = 0, xmax = 0, xstep = 0, ymin = 0, ymax = 0, ystep = 0;
};
GridDefinition gridDefinition(plat::db::Query& record);
/// The first failed check: X-step > 0, Y-step > 0, Xmin <= Xmax, Ymin <= Ymax (a number that is
/// not finite fails the check it is in).
std::optional<QString> checkGridDefinition(const GridDefinition& g);

/// The most nodes a grid may have: more make the calculation and the plots unusable, and a
/// definition typed with a step far too small must not fill the database.
inline constexpr qint64 kMaxGridNodes = 1'000'000;

/// The node counts of a definition, as the node-generating procedure places them: columns from
/// Xmin by X-step up to Xmax (a maximum a rounding error short of a whole step still gets its
/// node), rows likewise. Computed in 64 bits; nothing for a definition that fails the checks.
struct GridSize {
    qint64 columns = 0, rows = 0, nodes = 0;
};
std::optional<GridSize> gridSize(const GridDefinition& g);
/// The refusal of a definition that fails the checks or has more than kMaxGridNodes nodes.
std::optional<QString> gridSizeRefusal(const GridDefinition& g);

/// Whether the stored counts of a grid disagree (columns x rows differs from the node count;
/// NULLs count as 0, so an empty new grid agrees).
bool nodeCountMismatch(const QVariant& columns, const QVariant& rows, const QVariant& nodes);
/// Whether a definition with extent and steps gives another number of nodes than the grid has
/// (\p nodes, NULL counting as 0): so a new grid whose nodes are not made yet disagrees. A
/// definition that fails the checks gives no count and agrees.
bool definitionNodeCountMismatch(const GridDefinition& g, const QVariant& nodes);

// ---------------------------------------------------------------------------------------------
// Commands. Each runs in one transaction of its own (plat::db::RunTransaction: one snapshot, one
// commit) on \p db; a refusal or an error rolls everything back. A command that works below a
// record first locks that record, so a record another user deleted or changed meanwhile ends the
// command with a plat::db::ConcurrentChangeError naming what could not be done and that nothing
// was stored. Every command that adds or removes
// parcels, points or grids brings the scenario's count columns up to date in the same transaction.
// \throws plat::DbError from the engine, plat::db::ConcurrentChangeError for a lost race.

/// A record and the code the user knows it by (for messages).
struct RecordRef {
    int id = 0;
    QString code;
};

/// Runs \p work (called with the command's plat::db::RunTransaction) in one command transaction
/// on \p db with the lost-race \p subject and commits it once; answers what \p work answers. A
/// refusal \p work throws, or an error, rolls everything back.
template <class Work> auto inCommand(plat::db::Database& db, const QString& subject, Work&& work) {
    plat::db::RunTransaction command(db, subject);
    return command.guard([&] {
        if constexpr (std::is_void_v<decltype(work(command))>) {
            work(command);
            command.commit();
        } else {
            auto result = work(command);
            command.commit();
            return result;
        }
    });
}

/// Locks row \p key of \p table (key column \p keyColumn) for \p command, so that another user's
/// change or delete of it ends the command as a lost race instead of leaving rows below a record
/// that is gone. \throws plat::db::ConcurrentChangeError when the row is not there (any more).
void lockRecord(plat::db::RunTransaction& command, const char* table, const char* keyColumn, int key);

/// A new scenario of the project: code "Scenario" + the next free two-digit number in the
/// project, description code + " Description", units \p units, active. Answers its key.
int addScenario(plat::db::Database& db, const RecordRef& project, int units);
/// Copies the scenario with everything below it into its own project (COPY_SCENARIO's copy,
/// whose code the procedure chooses). Answers the copy's key.
int copyScenario(plat::db::Database& db, const RecordRef& scenario, int projectId);
/// Deletes the scenario with everything below it (DELETE_SCENARIO).
void deleteScenario(plat::db::Database& db, const RecordRef& scenario);

/// A new rectangular (polygonal) parcel: code "RECT" ("POLY") + the next free two-digit number in
/// the scenario, description, active, and the project's non-NULL tangent, strain coefficient,
/// percent hard rock, slope coefficient and time factor. Answers its key.
int addRectParcel(plat::db::Database& db, const RecordRef& scenario, int projectId);
int addPolyParcel(plat::db::Database& db, const RecordRef& scenario, int projectId);
/// A new vertex of the parcel at the end of its outline (order 1 for the first, else the
/// greatest order + 1), active, without coordinates. Answers its key.
int addVertex(plat::db::Database& db, const RecordRef& scenario, const RecordRef& parcel);
/// Deletes one rectangular parcel (DELETE_RECT_PARCELS with the parcel's key).
void deleteRectParcel(plat::db::Database& db, const RecordRef& scenario, const RecordRef& parcel);
/// Deletes every rectangular parcel of the scenario.
void deleteAllRectParcels(plat::db::Database& db, const RecordRef& scenario);
/// Deletes one polygonal parcel with its vertices, then recomputes the average elevations.
void deletePolyParcel(plat::db::Database& db, const RecordRef& scenario, const RecordRef& parcel);
/// Deletes every polygonal parcel of the scenario, then recomputes the average elevations.
void deleteAllPolyParcels(plat::db::Database& db, const RecordRef& scenario);
/// Deletes every vertex of the parcel.
void deleteAllVertices(plat::db::Database& db, const RecordRef& scenario, const RecordRef& parcel);
/// Copies parameter \p kind (1 factor, 2 tangent, 3 strain factor, 4 average edge effect) of the
/// parcel to every polygonal parcel of the scenario (update_poly).
void assignParcelParameterToAll(plat::db::Database& db, const RecordRef& scenario, const RecordRef& parcel,
                                int kind);

/// One row of a toggle: the record's key and the active value the grid showed for it.
struct ToggleRow {
    int id = 0;
    QVariant shownActive;
};
/// Sets each polygonal parcel's active flag to 1 where the row showed 0, else to 0.
void togglePolyParcelsActive(plat::db::Database& db, const RecordRef& scenario,
                             const std::vector<ToggleRow>& rows);
/// The same for scattered points.
void toggleScatPointsActive(plat::db::Database& db, const RecordRef& scenario,
                            const std::vector<ToggleRow>& rows);

/// A new scattered point: code "SCATPT" + the next free two-digit number in the scenario,
/// description, active; no coordinates and no order. Answers its key.
int addScatPoint(plat::db::Database& db, const RecordRef& scenario);
/// Deletes one point with its measurements, results and calibration details (DELETE_SCAT_POINT),
/// then recomputes the average elevations.
void deleteScatPoint(plat::db::Database& db, const RecordRef& scenario, const RecordRef& point);
/// Deletes the points of \p keys the same way, all or none.
void deleteScatPoints(plat::db::Database& db, const RecordRef& scenario, const std::vector<int>& keys);
/// Deletes every point of the scenario (DELETE_SCAT_POINTS_ALL), then recomputes the averages.
void deleteAllScatPoints(plat::db::Database& db, const RecordRef& scenario);
/// Stores the scattered points an import made in \p scenario as one command of its own, whose lost
/// race reads "The points could not be imported into scenario <code>": the scenario is locked; with
/// \p replace its points go first with their measurements and results (DELETE_SCAT_POINTS_ALL);
/// \p store then writes the new points in the command's transaction; the scenario's counts are
/// brought up to date and the command commits once. A refusal or failure anywhere rolls all of it back.
void importScatteredPoints(plat::db::Database& db, const RecordRef& scenario, bool replace,
                           const std::function<void(plat::db::RunTransaction& command)>& store);
/// A new dynamic measurement of the point, active, dated by the server's clock. Answers its key.
int addDynamicMeasurement(plat::db::Database& db, const RecordRef& scenario, const RecordRef& point);
/// Deletes every dynamic measurement of the point.
void deleteAllMeasurements(plat::db::Database& db, const RecordRef& scenario, const RecordRef& point);

/// Deletes the measurement grid's current row (\p measurements, of point \p point) through its
/// update object, stored at once. Another user's change of the row, or a row that is gone, ends it
/// with the lost race of "The measurement of point <code> could not be deleted"; nothing is deleted.
void deleteMeasurement(plat::db::Query& measurements, const RecordRef& point);

/// A new grid: code "GRID" + the next free two-digit number in the scenario, description, active;
/// no extent, steps or nodes. Answers its key.
int addGrid(plat::db::Database& db, const RecordRef& scenario);
/// Deletes the grid with its nodes and results (DELETE_GRID_POINTS), then recomputes the averages.
void deleteGrid(plat::db::Database& db, const RecordRef& scenario, const RecordRef& grid);
/// Replaces the grid's nodes by the nodes of its stored definition at its average elevation
/// (Set_Grid_avg_elev). A definition that fails the checks or has more than kMaxGridNodes nodes is
/// refused before anything is written: the answer is the refusal's message; nothing when done.
std::optional<QString> assignAverageElevation(plat::db::Database& db, const RecordRef& scenario,
                                              const RecordRef& grid);

/// The scenario's average scattered-point elevation (CALC_AVERAGE_Elevation, which also stores
/// the scenario's average point and node elevations) in \p transaction; 0 when there is none.
double calcAverageElevation(plat::db::Transaction& transaction, int scenarioId);
/// The same as a command of its own.
double calcAverageElevation(plat::db::Database& db, const RecordRef& scenario);
/// Sets the scenario's parcel, point and grid counts to the rows it has, in \p transaction.
void updateScenarioCounts(plat::db::Transaction& transaction, int scenarioId);

} // namespace kelb::scenario_editor

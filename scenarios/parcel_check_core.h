// The polygonal parcel checks of the scenario editor without widgets: reading a parcel, the
// refusals of unusable input, the elevation check, the plan of a check (closing vertex, repeated
// vertices, orientation, edge effect) on the shared outline routine, the lines it reports, and
// the commands that write checks, edge effects and reversed vertex orders, each in one transaction.
#pragma once

#include "calc/parcel_outline.h"
#include "scenarios/scenarios_core.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace plat::db {
class Database;
class Transaction;
} // namespace plat::db

namespace kelb::parcel_check {

using scenario_editor::RecordRef;

// ---------------------------------------------------------------------------------------------
// Messages, verbatim

inline constexpr char kMsgCheckStarted[] = "Panel Check started: ";
inline constexpr char kMsgElevationsDiffer[] =
    "The average vertex elevations are more than 10% different than the average panel elevation";
inline constexpr char kMsgElevationDialog[] =
    "The average vertex elevations are more than 10% different than the average panel elevation. \r\n"
    "Change polygon vertex elevations to the average panel elevation. ";
inline constexpr char kTitleVertexElevations[] = "Vertex Elevations";
inline constexpr char kMsgElevationsUpdated[] = "Elevations updated to ";
inline constexpr char kMsgCloseQuestion[] =
    "The last vertex should be the same as the first vertex. Update Parcel?";
inline constexpr char kMsgDuplicatesDeleted[] = "Duplicate polygonal points deleted: ";
inline constexpr char kMsgClockwise[] = "Parcel is clockwise. Will convert to counter-clockwise.";
inline constexpr char kMsgCounterClockwise[] = "Parcel is counter-clockwise";
inline constexpr char kMsgRotateStarted[] = "Rotate Parcel Started";
inline constexpr char kMsgRotateEnded[] = "Rotate Parcel Ended";
inline constexpr char kMsgNoEdgeOption[] = "Option to Apply Average or Manual Edge Effect are not selected";
inline constexpr char kMsgEdgeStarted[] = "Calculate Edge Effect started";
inline constexpr char kMsgSelectAverage[] =
    "Select the \"Apply Average on All Sides\" option to apply an average edge effect to all sides";
inline constexpr char kMsgEdgeAbout[] =
    "This procedure will apply an average edge effect to all sides of the polygonal mine plan";
inline constexpr char kMsgEdgeQuestion[] =
    "This procedure will apply an average edge effect to all sides of the polygonal mine plan.\r\n"
    "Existing values (if any) will be automatically overwritten. \r\nContinue?";
inline constexpr char kMsgEdgeEnded[] = "Calculate Edge Effect ended";
inline constexpr char kMsgCheckAllQuestion[] =
    "Warning and information messages will not be shown. Update ALL Parcels?";
inline constexpr char kMsgReverseQuestion[] =
    "This process will reverse the currently defined sequence of scattered points on a profile. Continue?";

// ---------------------------------------------------------------------------------------------
// Reading and refusing

/// A parcel as its checks read it.
struct ParcelSnapshot {
    RecordRef parcel;
    int scenarioId = 0;
    /// PP_ELEVATION (NULL when never given).
    QVariant elevation;
    /// PP_EDGE_EFFECT_OPT (NULL counts as 0) and PP_EDGE_EFFECT_AVERAGE (NULL counts as 0).
    int edgeOption = 0;
    double edgeAverage = 0.0;
    std::vector<StoredParcelVertex> vertices;
};

/// The parcel's row and vertices in \p transaction. \throws plat::DbError;
/// plat::db::ConcurrentChangeError when the parcel is not there (another user deleted it).
ParcelSnapshot readParcel(plat::db::Transaction& transaction, const RecordRef& parcel);
/// The same in a consistent read of its own.
ParcelSnapshot readParcel(plat::db::Database& db, const RecordRef& parcel);

/// Why the parcel cannot be checked, or nothing: fewer than three vertices
/// ("A polygonal parcel should be defined with 3 or more vertices"), an outline no calculation can
/// use (ParcelOutlineRefusal), or a parcel without elevation.
std::optional<QString> checkRefusal(const ParcelSnapshot& parcel);

/// The elevation check: A the average of the vertices' elevations (those without one left out,
/// as the database's average leaves them out; 0 when none has one), E the parcel's elevation.
struct ElevationCheck {
    double average = 0.0;
    double elevation = 0.0;
    /// |E - A| / |A| (or / |E| when A is 0): magnitudes, so parcels below the datum are checked too.
    double ratio = 0.0;
    /// Vertices without an elevation: they do not agree with the parcel's elevation either.
    int missing = 0;
    /// A differs from E (the vertex list is read again afterwards).
    bool differs = false;
    /// The "Vertex Elevations" dialog is shown: the ratio is above 0.1, or vertices lack elevations.
    bool ask = false;
};
ElevationCheck checkElevations(const ParcelSnapshot& parcel);
/// The log line of vertices without elevation.
QString missingElevationsLine(const ParcelSnapshot& parcel, int missing);

// ---------------------------------------------------------------------------------------------
// Planning a check

/// What the user answered (or what a batch answers).
struct CheckAnswers {
    /// "Change" in the elevation dialog: the vertices take the parcel's elevation.
    bool changeElevations = false;
    /// The closing vertex is added (the user agreed, or the batch adds it without asking).
    bool close = true;
    /// The average edge effect (edge option 1) is applied (the user agreed).
    bool applyEdgeEffect = true;
};

/// The changes of one check, worked out from a snapshot.
struct CheckPlan {
    ParcelSnapshot snapshot;
    bool changeElevations = false;
    ParcelOutlinePlan outline;
    /// Edge option 1 was not applied: the user declined, or the outline stays open.
    bool edgeDeclined = false;
    bool edgeOpenOutline = false;
    /// The average edge effect is part of the plan.
    bool offsetApplied = false;
};

/// The plan of Check Parcel: the elevation change, then the shared outline preparation with the
/// closing vertex (as answered), repeated vertices, orientation and the edge step of the parcel's
/// option (1 the average offset, 2 the missing manual edges, 0 none).
CheckPlan planCheck(const ParcelSnapshot& parcel, const CheckAnswers& answers);
/// The plan of Calculate Edge Effect: the closing vertex (as answered) and the average offset,
/// the vertex order as stored.
CheckPlan planEdgeEffect(const ParcelSnapshot& parcel, bool close);

/// Whether the outline is open, so Check Parcel asks before it closes it (not in a batch).
bool needsClosing(const ParcelSnapshot& parcel);

/// Why the planned edge outline cannot be stored, or nothing: the offset is so large for the
/// parcel that the offset outline crosses itself or turns inside out.
std::optional<QString> edgeRefusal(const CheckPlan& plan);

/// One line a check reports: a notice goes to the log and into a box unless a batch runs; a
/// memo line goes to the polygonal progress log (a line may be both).
struct CheckLine {
    QString text;
    bool notice = false;
    bool memo = true;
};
/// The lines of a stored check, in the order the check makes its changes. With \p detail ("Detail
/// Edge Effect Calculations") the edge coordinates are listed too.
std::vector<CheckLine> checkLines(const CheckPlan& plan, bool detail);
/// The lines of a stored Calculate Edge Effect.
std::vector<CheckLine> edgeEffectLines(const CheckPlan& plan, bool detail);

// ---------------------------------------------------------------------------------------------
// Commands. Each runs in one transaction (scenario_editor::inCommand); before it writes a parcel
// it locks it and reads it again, and a parcel or a vertex another user changed since the
// snapshot ends the command as a lost race with nothing stored.

/// Stores the plans of Check Parcel or Check All Parcels (or of Calculate Edge Effect) of the
/// scenario, all or none, in one transaction whose lost-race message names \p subject. Fills in
/// the keys of added closing vertices.
void writeChecks(plat::db::Database& db, const RecordRef& scenario, std::vector<CheckPlan>& plans,
                 const QString& subject);

/// Reverses the reading order of the parcel's vertices (negated orders).
void rotateParcelPoints(plat::db::Database& db, const RecordRef& scenario, const RecordRef& parcel);

/// Reverses the profile order of the scenario's scattered points (reverse_scat_profile).
void reverseScatProfile(plat::db::Database& db, const RecordRef& scenario);

} // namespace kelb::parcel_check

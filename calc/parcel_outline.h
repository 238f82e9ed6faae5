// Preparing a polygonal parcel's stored outline for the influence calculation: the closing
// vertex, duplicate vertices, the counter-clockwise order and the edge-effect coordinates. One
// routine for the final parcel run, the editor's parcel checks and the imports that create
// parcels, and the checks that refuse an outline no calculation can use.
#pragma once

#include "app/kelb_types.h"
#include "calc/final_poly_run.h"

#include <QString>

#include <optional>
#include <vector>

namespace plat::db {
class RunTransaction;
class Transaction;
} // namespace plat::db

namespace kelb {

/// One stored vertex as read, with what was null (ParcelVertex holds 0 for a null coordinate).
struct StoredParcelVertex {
    ParcelVertex vertex;
    bool xNull = false, yNull = false, zNull = false;
};

/// The vertices of parcel \p parcelId in outline order (PPP_ORDER, then PPP_ID), read in
/// \p transaction. A null edge coordinate reads as the vertex's own (ParcelVertex's rule).
/// \throws plat::DbError.
std::vector<StoredParcelVertex> ReadParcelVertices(plat::db::Transaction& transaction, int parcelId);
/// The vertices alone.
std::vector<ParcelVertex> VerticesOf(const std::vector<StoredParcelVertex>& stored);

/// What happens to the edge coordinates (PPP_X_EDGE, PPP_Y_EDGE).
enum class ParcelEdgeStep {
    None,        ///< left as stored
    Offset,      ///< every vertex gets the outline offset by the average edge effect
    FillMissing, ///< a null edge coordinate gets the vertex's own (manual edge effect)
};

struct ParcelOutlineOptions {
    /// Adds the closing vertex when the outline is open; false leaves an open outline open.
    bool close = true;
    /// Deletes repeated vertices and turns a clockwise outline counter-clockwise.
    bool cleanAndOrient = true;
    ParcelEdgeStep edges = ParcelEdgeStep::None;
    /// The offset distance of ParcelEdgeStep::Offset (PP_EDGE_EFFECT_AVERAGE), in the scenario's
    /// length unit; positive moves the edges of a counter-clockwise outline inward.
    double offset = 0.0;
};

/// What preparing an outline changes, worked out in memory from its stored vertices.
struct ParcelOutlinePlan {
    /// The vertices as they were read.
    std::vector<ParcelVertex> stored;
    /// A closing vertex (a copy of the first, edge coordinates included, with the next order) is
    /// added; its key is 0 until WriteParcelOutline() inserted it.
    bool closingAdded = false;
    /// The closing vertex's PPP_ORDER as inserted (before a reversal negates it).
    int closingOrder = 0;
    /// The keys of the repeated vertices deleted, in outline order.
    std::vector<int> deleted;
    /// sum of (x[k+1] - x[k]) (y[k+1] + y[k]) over the outline taken as a ring (the step from the
    /// last vertex back to the first included when it is open); positive for a clockwise outline.
    double orientationSum = 0.0;
    /// The outline was clockwise: the vertex order is reversed (orders negated).
    bool reversed = false;
    /// Edge coordinates are written: those of the vertices flagged in `edgeChanged` (all of them
    /// for the offset, the ones without for the manual edge effect).
    bool edgesWritten = false;
    std::vector<bool> edgeChanged;
    /// The offset was asked for but the outline has fewer than three vertices to offset: the
    /// edge coordinates are the vertices' own.
    bool offsetOutlineEmpty = false;
    /// The outline afterwards, in reading order, with its new edge coordinates.
    std::vector<ParcelVertex> vertices;
};

/// The plan of \p options for the stored vertices. The closing vertex repeats the first exactly
/// in X, Y and Z, so a repeated preparation finds the outline closed and adds nothing; an outline
/// whose last vertex already repeats the first in X and Y gets none (it would be deleted again as
/// a repeat of the vertex before it). The edge offset follows OffsetPolygon of the outline without
/// its closing vertex; the closing vertex takes the first offset vertex. Edge coordinates are kept
/// to 15 significant digits, as the general number format writes them. Pure function.
ParcelOutlinePlan PlanParcelOutline(const std::vector<ParcelVertex>& stored,
                                    const ParcelOutlineOptions& options);

/// Writes \p plan of parcel \p parcelId (scenario \p scenarioId) in \p run: the closing vertex
/// with PPP_ORDER one above the greatest and the exact coordinates, the deletes, the reversed
/// orders and the edge coordinates, each statement required to hit its rows (a vertex another
/// user deleted meanwhile ends the run as a lost race). Fills in the closing vertex's key.
/// \throws plat::DbError, plat::db::ConcurrentChangeError.
void WriteParcelOutline(plat::db::RunTransaction& run, int scenarioId, int parcelId, ParcelOutlinePlan& plan);

/// Reads the parcel's vertices in \p run, plans and writes: the routine the imports call to close
/// and orient the parcels they create. \throws as WriteParcelOutline().
ParcelOutlinePlan PrepareParcelOutline(plat::db::RunTransaction& run, int scenarioId, int parcelId,
                                       const ParcelOutlineOptions& options);

/// Why an outline cannot be used, or nothing: a vertex without X or Y, fewer than three distinct
/// vertices ("A polygonal parcel should be defined with 3 or more vertices"), vertices that
/// enclose no area (all on one line), or edges that cross (the outline taken as a ring, repeated
/// vertices and the closing vertex left out). \p code names the parcel in the messages. Computed
/// relative to the first vertex, so it is as exact at UTM-sized coordinates as near the origin.
std::optional<QString> ParcelOutlineRefusal(const std::vector<StoredParcelVertex>& vertices,
                                            const QString& code);

/// Whether the ring of points (first not repeated at the end) has two edges that meet other than
/// at their shared vertex, or an edge that doubles back along the previous one. Sets
/// \p first / \p second to the 0-based indices of the first vertices of the two edges found.
bool RingCrossesItself(const std::vector<TPoint2D>& ring, int* first = nullptr, int* second = nullptr);
/// Twice the signed area of the ring (positive counter-clockwise), relative to its first point.
double RingDoubleArea(const std::vector<TPoint2D>& ring);

inline constexpr const char* kMsgTooFewVertices =
    "A polygonal parcel should be defined with 3 or more vertices";

} // namespace kelb

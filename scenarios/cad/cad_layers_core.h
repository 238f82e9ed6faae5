// The base map's layer tools and the imports from one of its layers, free of widgets: showing and
// hiding layers, moving open polylines aside, and parcels or scattered points made from the
// entities of a layer, each import written in one transaction.
#pragma once

#include "platform/cad/drawing.h"
#include "scenarios/scenarios_core.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
}

namespace kelb::cad_layers {

// ---------------------------------------------------------------------------------------------
// Texts, verbatim

inline constexpr char kMsgOpenPolylines[] =
    "This procedure will MOVE any open polyline or open LWPolyline to a different layer. It can be used to "
    "clean up a map prior to importing polylines to KELB. This will not affect the map saved in the "
    "Database.\r\nContinue?";
inline constexpr char kMsgImportAsk[] = "This action will import all entities in selected layer. Continue?";
inline constexpr char kMsgNoMap[] = "Map not displayed. Import can not be completed.";
inline constexpr char kMsgChooseMinePlanLayer[] = "Please select a layer for the mine plan import process.";
inline constexpr char kMsgChooseContourLayer[] =
    "Please select a contour layer for the prediction point import process.";
inline constexpr char kMsgChoosePointLayer[] =
    "Please select a layer for the prediction point import process.";

inline constexpr char kLayerOpenPolylines[] = "_KELB_Open_PolyLines";
inline constexpr char kLayerOpenLwPolylines[] = "_KELB_Open_LWPolyLines";
inline constexpr char kLayer0[] = "0";

// ---------------------------------------------------------------------------------------------
// Layer tools

/// The layer names in the drawing's order.
QStringList layerNames(const plat::cad::Drawing& drawing);
/// "Show All Layers": every layer thawed and on.
void showAllLayers(plat::cad::Drawing& drawing);
/// "Show only Layer 0": the layer named "0" shown, every other hidden (all of them when there is
/// no layer "0").
void showOnlyLayer0(plat::cad::Drawing& drawing);

/// Moves every open POLYLINE to "_KELB_Open_PolyLines" and every open LWPOLYLINE to
/// "_KELB_Open_LWPolyLines" (both layers made when missing); closed ones stay. `feedback` gets the lines
/// "Number of Layers: ", "Number of Entities: ", "Scanned Entities: " every 200 entities and
/// "Moved Entities: ". Answers how many were moved. Only the drawing changes.
int MoveOpenPolylines(plat::cad::Drawing& drawing, plat::Feedback* feedback = nullptr);

// ---------------------------------------------------------------------------------------------
// What an import takes from a layer (layer names compare exactly, case included)

/// "Parcel " + the number as three digits ("%.*d" with 3).
QString parcelCode(int number);
/// "Point " + the number as seven digits.
QString pointCode(int number);

/// Each collector walks every entity of the drawing; `progress` (may be empty) gets "Processed " i
/// " entities; imported " n " panels" (or " points") at every entity index i that is a multiple of
/// 100, 0 included, n being what was taken so far.
using Lines = std::function<void(const QString&)>;

/// The vertices (x, y, z) of every POLYLINE and LWPOLYLINE on the layer with at least 3 points,
/// open or closed, in drawing order. `log` (may be empty) gets a line for each polyline left out.
std::vector<std::vector<plat::cad::Point3>> parcelOutlines(const plat::cad::Drawing& drawing,
                                                           const QString& layer, const Lines& log = {},
                                                           const Lines& progress = {});
/// Every vertex of every POLYLINE and LWPOLYLINE on the layer, in drawing order. `log` gets
/// "Polyline points: " or "LWPolyline points: " and the count for each polyline.
std::vector<plat::cad::Point3> contourPoints(const plat::cad::Drawing& drawing, const QString& layer,
                                             const Lines& log = {}, const Lines& progress = {});
/// The position of every POINT entity on the layer, in drawing order.
std::vector<plat::cad::Point3> pointEntities(const plat::cad::Drawing& drawing, const QString& layer,
                                             const Lines& progress = {});

// ---------------------------------------------------------------------------------------------
// The imports. Each validates first (something usable on the layer, finite coordinates) and then
// writes in one transaction, which a failure rolls back whole: with overwrite the old rows go
// (through the delete procedures, with what hangs below them) and come back on failure.

struct ImportResult {
    int imported = 0; ///< parcels or points made by this import, as the totals line names them
    int total = 0;    ///< the number in the last code given (codes go on from the scenario's count)
    /// Parcels whose vertices carry no elevation keep theirs (a line each).
    QStringList skipped;
};

/// Parcels "Parcel NNN" (description code + " Description", active) from `outlines`, numbered
/// on from the scenario's parcel count (from 0 with `overwrite`, which first deletes every
/// parcel), their vertices ordered 1, 2, ...; each parcel then closed and turned
/// counter-clockwise as the parcel check does, the scenario made polygonal (SC_MINE_PLAN_OPT 1)
/// and every parcel given the average elevation of its vertices. `feedback` gets "Total Panels
/// Imported: " and the number of parcels made.
/// \throws plat::Error when no outline has three vertices or a coordinate is no number (nothing
/// written); plat::DbError; plat::db::ConcurrentChangeError when the scenario went away.
ImportResult importParcels(plat::db::Database& db, const scenario_editor::RecordRef& scenario,
                           const std::vector<std::vector<plat::cad::Point3>>& outlines, bool overwrite,
                           plat::Feedback* feedback = nullptr);

/// Scattered points "Point NNNNNNN" (order = number) through INSERT_SCAT_POINT, numbered on from
/// the scenario's point count (from 0 with `overwrite`, which first deletes every point with its
/// measurements); the scenario then has scattered points (SC_PRED_POINTS_OPT 1, kept at 2 when it
/// has them with a surface grid) and its point count. `feedback` gets "Total Points Imported: " and
/// the number of points made.
/// \throws plat::Error when there is no point or a coordinate is no number (nothing written);
/// plat::DbError; plat::db::ConcurrentChangeError.
ImportResult importPoints(plat::db::Database& db, const scenario_editor::RecordRef& scenario,
                          const std::vector<plat::cad::Point3>& points, bool overwrite,
                          plat::Feedback* feedback = nullptr);

} // namespace kelb::cad_layers

// The base map's layer tools and the imports from one of its layers.
#include "scenarios/cad/cad_layers_core.h"

#include "calc/parcel_outline.h"
#include "platform/feedback/feedback.h"
#include "platform/db/run_transaction.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "scenarios/elevations_core.h"
#include "scenarios/scenarios_datasets.h"

#include <cmath>

namespace kelb::cad_layers {

namespace {

namespace sc = kelb::schema;
namespace S = sc::SCENARIOS;
namespace PP = sc::POLY_PANELS;
namespace PPP = sc::POLY_PANEL_POINTS;
namespace SP = sc::SCAT_POINTS;
using scenarios_sql::n;

// Picks the geometry on one layer of a CAD drawing and stores it as parcels or scattered points of
// a scenario. The collecting functions share one walk over the entities and return plain
// coordinates, without touching the database. The import functions refuse empty or non-finite
// input before they write, then insert the rows, update the scenario's option and report totals
// within one transaction. New codes are numbered from the rows already there, or from 1 when these
// are overwritten. The layer tools change only the drawing in memory. Log functions and feedback
// may be absent, in which case the lines are dropped.
void say(const std::function<void(const QString&)>& log, const QString& line) {
    if (log)
        log(line);
}

void say(plat::Feedback* feedback, const QString& line) {
    if (feedback)
        feedback->pushInfo(line);
}

// False for NaN and for either infinity in any coordinate, z included.
bool finite(const plat::cad::Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

/// Walks every entity; `visit` sees those on the layer. The progress lines name what `taken`
/// answers so far.
template <class Taken, class Visit>
void forEachOnLayer(const plat::cad::Drawing& drawing, const QString& layer, const Lines& progress,
                    const char* unit, Taken taken, Visit visit) {
    // An unknown layer name gives a negative index. The walk then still reports progress but
    // visits nothing, so the caller gets an empty list, which the import functions refuse.
    const int target = drawing.findLayer(layer);
    for (int i = 0; i < drawing.entityCount(); ++i) {
        // Reports at entity 0 and then at every hundredth: 250 entities give lines for 0, 100 and
        // 200. The line precedes the visit, so entity i is not yet part of the number imported.
        if (progress && i % 100 == 0)
            progress(QStringLiteral("Processed %1 entities; imported %2 %3")
                         .arg(i)
                         .arg(qulonglong(taken()))
                         .arg(QString::fromLatin1(unit)));
        const plat::cad::Entity& e = drawing.entity(i);
        if (target >= 0 && e.layer == target)
            visit(i, e);
    }
}

// The number of rows of `table` whose `scenarioColumn` holds the scenario.
int count(plat::db::Transaction& t, const char* table, const char* scenarioColumn, int scenarioId) {
    // SQL parameters cannot stand for table or column names, so those are put into the text and
    // have to be schema constants, as the callers here pass them. The scenario id is bound as a
    // parameter.
    plat::db::Statement s(
        &t, QStringLiteral("select count(*) from %1 where %2 = :SC_ID").arg(n(table), n(scenarioColumn)));
    s.param(n("SC_ID")).setInteger(scenarioId);
    s.open();
    const int c = s.eof() ? 0 : int(s.asInt64(0));
    s.close();
    return c;
}

} // namespace

QStringList layerNames(const plat::cad::Drawing& drawing) {
    QStringList out;
    for (const plat::cad::Layer& l : drawing.layers())
        out << l.name;
    return out;
}

// Overwrites the state of every layer and keeps no copy of the former ones. Going back to the
// file's own states therefore means reading the stored drawing again.
void showAllLayers(plat::cad::Drawing& drawing) {
    for (int i = 0; i < drawing.layerCount(); ++i)
        drawing.setLayerShown(i, true);
}

// Sets every layer, so a hidden layer 0 is shown as well as the others hidden. The name is
// compared exactly; a drawing without such a layer ends up with none shown.
void showOnlyLayer0(plat::cad::Drawing& drawing) {
    for (int i = 0; i < drawing.layerCount(); ++i)
        drawing.setLayerShown(i, drawing.layer(i).name == n(kLayer0));
}

int MoveOpenPolylines(plat::cad::Drawing& drawing, plat::Feedback* feedback) {
    // Both target layers are looked up once before the walk, whether or not an open polyline turns
    // up, and before the layer count is reported.
    const int open = drawing.layerByName(n(kLayerOpenPolylines));
    const int openLw = drawing.layerByName(n(kLayerOpenLwPolylines));
    say(feedback, QStringLiteral("Number of Layers: %1").arg(drawing.layerCount()));
    say(feedback, QStringLiteral("Number of Entities: %1").arg(drawing.entityCount()));
    int moved = 0;
    for (int i = 0; i < drawing.entityCount(); ++i) {
        const plat::cad::Polyline* p = drawing.entity(i).polyline();
        if (p && !p->closed) {
            // Lightweight polylines go to a layer of their own, other open ones to the second.
            // Polylines already on their target are counted too, so a second run reports the same
            // number.
            drawing.setEntityLayer(i, p->type == plat::cad::Polyline::Type::LwPolyline ? openLw : open);
            ++moved;
        }
        // Entity 0 gives no line: for 450 entities the lines come at 200 and 400.
        if (i > 0 && i % 200 == 0)
            say(feedback, QStringLiteral("Scanned Entities: %1").arg(i));
    }
    say(feedback, QStringLiteral("Moved Entities: %1").arg(moved));
    return moved;
}

// Three digits are a minimum, not a limit: 7 gives "Parcel 007" and 1234 gives "Parcel 1234".
QString parcelCode(int number) {
    return QStringLiteral("Parcel ") + plat::format::format(u"%.*d", {3LL, (long long)number});
}

// Padded to seven digits, so 42 gives "Point 0000042".
QString pointCode(int number) {
    return QStringLiteral("Point ") + plat::format::format(u"%.*d", {7LL, (long long)number});
}

// Returns the outlines in the drawing's entity order, with the vertices as drawn. Entities other
// than polylines are passed over without a note. Open polylines are taken too, as importParcels()
// has the outlines closed later.
std::vector<std::vector<plat::cad::Point3>> parcelOutlines(const plat::cad::Drawing& drawing,
                                                           const QString& layer, const Lines& log,
                                                           const Lines& progress) {
    std::vector<std::vector<plat::cad::Point3>> out;
    forEachOnLayer(
        drawing, layer, progress, "panels", [&] { return out.size(); },
        [&](int index, const plat::cad::Entity& e) {
            const plat::cad::Polyline* polyline = e.polyline();
            if (!polyline)
                return;
            const plat::cad::Polyline& p = *polyline;
            // Fewer than three vertices enclose no area. Such a polyline is logged and left out
            // without stopping the others; the logged index counts from 0 over the whole drawing,
            // not over the layer.
            if (p.vertices.size() < 3) {
                say(log,
                    QStringLiteral("Entity %1 (%2 of %3 points) skipped: a parcel needs 3 or more vertices")
                        .arg(index)
                        .arg(drawing.entity(index).typeName())
                        .arg(p.vertices.size()));
                return;
            }
            std::vector<plat::cad::Point3> outline;
            for (const plat::cad::Vertex& v : p.vertices)
                outline.push_back({v.x, v.y, v.z});
            out.push_back(std::move(outline));
        });
    return out;
}

// Each vertex becomes a point of its own, and polylines of any length count: two with 4 and 6
// vertices give 10 points. Vertices at the same place are not merged.
std::vector<plat::cad::Point3> contourPoints(const plat::cad::Drawing& drawing, const QString& layer,
                                             const Lines& log, const Lines& progress) {
    std::vector<plat::cad::Point3> out;
    forEachOnLayer(
        drawing, layer, progress, "points", [&] { return out.size(); },
        [&](int, const plat::cad::Entity& e) {
            const plat::cad::Polyline* polyline = e.polyline();
            if (!polyline)
                return;
            const plat::cad::Polyline& p = *polyline;
            say(log, (p.type == plat::cad::Polyline::Type::LwPolyline ? QStringLiteral("LWPolyline points: ")
                                                                      : QStringLiteral("Polyline points: ")) +
                         QString::number(p.vertices.size()));
            for (const plat::cad::Vertex& v : p.vertices)
                out.push_back({v.x, v.y, v.z});
        });
    return out;
}

std::vector<plat::cad::Point3> pointEntities(const plat::cad::Drawing& drawing, const QString& layer,
                                             const Lines& progress) {
    std::vector<plat::cad::Point3> out;
    forEachOnLayer(
        drawing, layer, progress, "points", [&] { return out.size(); },
        [&](int, const plat::cad::Entity& e) {
            if (const plat::cad::Point* p = e.point())
                out.push_back(p->position);
        });
    return out;
}

ImportResult importParcels(plat::db::Database& db, const scenario_editor::RecordRef& scenario,
                           const std::vector<std::vector<plat::cad::Point3>>& outlines, bool overwrite,
                           plat::Feedback* feedback) {
    // Tested before the transaction starts, so choosing the wrong layer with overwriting on does
    // not cost the scenario its existing parcels.
    if (outlines.empty())
        throw plat::Error(QStringLiteral("The selected layer holds no polyline of 3 or more vertices, so no "
                                         "parcel can be imported. Nothing was written."));
    // All outlines are checked before the first insert, so a bad vertex in the last one also stops
    // the import with nothing written.
    for (std::size_t k = 0; k < outlines.size(); ++k)
        for (const plat::cad::Point3& p : outlines[k])
            if (!finite(p))
                throw plat::Error(
                    QStringLiteral("Polyline %1 of the layer has a vertex whose coordinates are no "
                                   "number. Nothing was written.")
                        .arg(k + 1));
    return scenario_editor::inCommand(
        db, QStringLiteral("The mine plan could not be imported into scenario %1").arg(scenario.code),
        [&](plat::db::RunTransaction& command) {
            plat::db::Transaction& t = command.transaction();
            // The scenario row is locked before its parcels are deleted or counted, so two imports
            // that take this lock do not number their parcels from the same count.
            scenario_editor::lockRecord(command, S::kTable, S::SC_ID, scenario.id);
            ImportResult result;
            int number = 0;
            if (overwrite) {
                // Deleting belongs to the same transaction as the inserts, so a later failure
                // leaves the old parcels in place. The number stays 0 and the new codes start at
                // "Parcel 001".
                plat::db::Statement del(&t, QStringLiteral("execute procedure %1 (0, :SC_ID)")
                                                .arg(n(sc::procedures::DELETE_POLY_PARCELS)));
                del.param(n("SC_ID")).setInteger(scenario.id);
                del.execute();
            } else {
                // Numbering starts from the count of rows, not from the highest code: with 4
                // parcels present, the first new one is "Parcel 005".
                number = count(t, PP::kTable, PP::PP_SC_ID, scenario.id);
            }
            plat::db::Statement parcel(
                &t, QStringLiteral("insert into %1 (%2) values (:CODE, :DESCR, :SC_ID, 1) returning %3")
                        .arg(n(PP::kTable),
                             columnList({PP::PP_CODE, PP::PP_DESCR, PP::PP_SC_ID, PP::PP_ACTIVE_OPT}),
                             n(PP::PP_ID)));
            // Both insert statements are set up once and executed again with new parameters for
            // each parcel and each vertex.
            plat::db::Statement vertex(
                &t,
                QStringLiteral("insert into %1 (%2) values (:SC_ID, :PP_ID, 1, :K, :X, :Y, :Z)")
                    .arg(n(PPP::kTable), columnList({PPP::PPP_SC_ID, PPP::PPP_PP_ID, PPP::PPP_ACTIVE_OPT,
                                                     PPP::PPP_ORDER, PPP::PPP_X, PPP::PPP_Y, PPP::PPP_Z})));
            ParcelOutlineOptions options;
            options.close = true;
            options.cleanAndOrient = true;
            for (const std::vector<plat::cad::Point3>& outline : outlines) {
                ++number;
                const QString code = parcelCode(number);
                parcel.param(n("CODE")).setString(code);
                parcel.param(n("DESCR")).setString(code + QStringLiteral(" Description"));
                parcel.param(n("SC_ID")).setInteger(scenario.id);
                parcel.execute();
                // The key comes from the "returning" clause and ties the vertices to their parcel.
                // It has to be read before the statement runs for the next outline.
                const int id = int(parcel.asInt64(0));
                int k = 0;
                for (const plat::cad::Point3& p : outline) {
                    vertex.param(n("SC_ID")).setInteger(scenario.id);
                    vertex.param(n("PP_ID")).setInteger(id);
                    // The order starts at 1 for each parcel and follows the polyline, which fixes
                    // the shape of the outline.
                    vertex.param(n("K")).setInteger(++k);
                    vertex.param(n("X")).setDouble(p.x);
                    vertex.param(n("Y")).setDouble(p.y);
                    vertex.param(n("Z")).setDouble(p.z);
                    vertex.execute();
                }
                // The polygon calculation takes closed counter-clockwise outlines.
                PrepareParcelOutline(command, scenario.id, id, options);
                ++result.imported;
            }
            // With 4 parcels present and 3 added, total is 7 and imported is 3; after overwriting,
            // both are 3.
            result.total = number;
            // The codes go on from what the scenario holds; the total is what this import made.
            say(feedback, QStringLiteral("Total Panels Imported: %1").arg(result.imported));
            plat::db::Statement plan(&t, QStringLiteral("update %1 set %2 = 1 where %3 = :SC_ID")
                                             .arg(n(S::kTable), n(S::SC_MINE_PLAN_OPT), n(S::SC_ID)));
            plan.param(n("SC_ID")).setInteger(scenario.id);
            plan.execute();
            // The update has to meet exactly one scenario row; any other number makes the command
            // fail, and the parcels are not kept.
            command.requireRows(plan, 1, n(S::kTable));
            // Runs once after the loop, as it covers all parcels of the scenario, including those
            // that were there before. Its notes on skipped ones travel back in the result.
            elevations::storeAllParcelElevations(command, scenario, &result.skipped);
            scenario_editor::updateScenarioCounts(t, scenario.id);
            return result;
        });
}

// Has the same refusals as importParcels(), made before the database is touched. The transaction
// and the removal of old points are left to importScatteredPoints(), which receives the overwrite
// flag; the callback only numbers and inserts.
ImportResult importPoints(plat::db::Database& db, const scenario_editor::RecordRef& scenario,
                          const std::vector<plat::cad::Point3>& points, bool overwrite,
                          plat::Feedback* feedback) {
    if (points.empty())
        throw plat::Error(
            QStringLiteral("The selected layer holds no point to import. Nothing was written."));
    for (std::size_t k = 0; k < points.size(); ++k)
        if (!finite(points[k]))
            throw plat::Error(
                QStringLiteral(
                    "Point %1 of the layer has coordinates that are no number. Nothing was written.")
                    .arg(k + 1));
    ImportResult result;
    scenario_editor::importScatteredPoints(db, scenario, overwrite, [&](plat::db::RunTransaction& command) {
        plat::db::Transaction& t = command.transaction();
        // With 250 points present and no overwriting, the next is "Point 0000251" with order 251.
        // When overwriting, the numbers start at 1 again.
        int number = overwrite ? 0 : count(t, SP::kTable, SP::SP_SC_ID, scenario.id);
        plat::db::Statement insert(&t,
                                   QStringLiteral("execute procedure %1 (:SC_ID, :CODE, :IORDER, :X, :Y, :Z)")
                                       .arg(n(sc::procedures::INSERT_SCAT_POINT)));
        for (const plat::cad::Point3& p : points) {
            ++number;
            insert.param(n("SC_ID")).setInteger(scenario.id);
            insert.param(n("CODE")).setString(pointCode(number));
            // Code and order carry the same number, so the stored order follows the sequence in
            // which the points were collected.
            insert.param(n("IORDER")).setInteger(number);
            insert.param(n("X")).setDouble(p.x);
            insert.param(n("Y")).setDouble(p.y);
            insert.param(n("Z")).setDouble(p.z);
            insert.execute();
            ++result.imported;
        }
        result.total = number;
        // The codes go on from what the scenario holds; the total is what this import made.
        say(feedback, QStringLiteral("Total Points Imported: %1").arg(result.imported));
        // A scenario with points and a surface grid keeps its grid.
        plat::db::Statement opt(
            &t, QStringLiteral("update %1 set %2 = case when %2 = 2 then 2 else 1 end where %3 = :SC_ID")
                    .arg(n(S::kTable), n(S::SC_PRED_POINTS_OPT), n(S::SC_ID)));
        // In the case expression 2 stays 2, while any other value, NULL included, becomes 1.
        opt.param(n("SC_ID")).setInteger(scenario.id);
        opt.execute();
        command.requireRows(opt, 1, n(S::kTable));
    });
    // Filled through the reference the callback captured. If the import throws, this line is not
    // reached and the counts made so far are lost with the transaction.
    return result;
}

} // namespace kelb::cad_layers

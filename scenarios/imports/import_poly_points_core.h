// The import of a polygonal parcel's vertices from a worksheet, without widgets: the reading of
// the grid's rows and the import in one transaction.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "app/sheet_import.h"
#include "scenarios/imports/excel_import_common.h"
#include "scenarios/scenarios_core.h"

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
}

namespace kelb::import_poly_points {

inline constexpr int kRequiredColumns = 3;
inline constexpr char kRequiredText[] = ". Columns for x,y,z values are required.";
inline constexpr char kKind[] = "Polygonal Parcel Points";

/// One vertex as a grid row gives it.
struct VertexRow {
    int gridRow = 0;
    double x = 0, y = 0, z = 0;
};

/// Reads grid rows \p startRow to the last: X, Y, Z from columns 0 to 2, each exactly as the
/// grid's text reads.
/// \p feedback (may be null) gets the share of the rows read and is polled for cancellation.
/// \throws kelb::SheetRowError for the first row with a cell that is no number; plat::Abort when
/// cancelled.
std::vector<VertexRow> readVertexRows(const SheetGridRows& grid, int startRow,
                                      plat::Feedback* feedback = nullptr);

/// Replaces the vertices of parcel \p parcel (of scenario \p scenario) by \p rows in one
/// transaction: the parcel's POLY_PANEL_POINTS rows are deleted, the rows inserted in order
/// (active, without PPP_ORDER, so they follow each other by their keys), one commit. Nothing is
/// written when anything fails.
/// \throws plat::DbError, plat::db::ConcurrentChangeError (the parcel was deleted meanwhile).
excel_import::ImportCounts importVertices(plat::db::Database& db, const scenario_editor::RecordRef& scenario,
                                          const scenario_editor::RecordRef& parcel,
                                          const std::vector<VertexRow>& rows,
                                          plat::Feedback* feedback = nullptr);

} // namespace kelb::import_poly_points

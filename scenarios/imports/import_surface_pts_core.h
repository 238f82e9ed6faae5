// The import of scattered prediction points from a worksheet, without widgets: the value columns,
// the reading of the grid's rows and the import in one transaction.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "app/sheet_import.h"
#include "app/db_names.h"
#include "scenarios/imports/excel_import_common.h"
#include "scenarios/scenarios_core.h"

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
}

namespace kelb::import_surface_pts {

/// One optional value column; it fills a SCAT_POINTS column.
using excel_import::ValueColumn;

/// The measured values in their fixed sheet columns 4 to 12.
inline constexpr std::array<ValueColumn, 9> kValueColumns{{
    {"Import Measured Subsidence", 4, schema::SCAT_POINTS::SP_SU_MEASURED},
    {"Import Measured Horizontal Displacement X", 5, schema::SCAT_POINTS::SP_VX_MEASURED},
    {"Import Measured Horizontal Displacement Y", 6, schema::SCAT_POINTS::SP_VY_MEASURED},
    {"Import Measured Slope X", 7, schema::SCAT_POINTS::SP_TX_MEASURED},
    {"Import Measured Slope Y", 8, schema::SCAT_POINTS::SP_TY_MEASURED},
    {"Import Measured Horizontal Strain X", 9, schema::SCAT_POINTS::SP_EX_MEASURED},
    {"Import Measured Horizontal Strain Y", 10, schema::SCAT_POINTS::SP_EY_MEASURED},
    {"Import Measured Horizontal Strain", 11, schema::SCAT_POINTS::SP_EM_MEASURED},
    {"Import Measured Ground Strain", 12, schema::SCAT_POINTS::SP_EG_MEASURED},
}};

inline constexpr char kRequiredText[] = ". Columns for Point ID, X,Y,Z values are required.";
inline constexpr char kKind[] = "Scattered Points";

/// What the form's boxes ask for.
struct Options {
    /// "Append Points to Dataset": keep the scenario's points and number the new ones after them.
    bool append = false;
    /// The value columns to read, in kValueColumns order; the others are stored as 0.
    std::array<bool, kValueColumns.size()> values{};
};

/// 4 (point ID, X, Y, Z) + the number of values asked for.
int requiredColumns(const Options& options);

/// One point as a grid row gives it.
struct PointRow {
    int gridRow = 0;
    QString code;  ///< the first 20 characters of the point ID
    QString descr; ///< the first 100 characters of the point ID
    double x = 0, y = 0, z = 0;
    std::array<double, kValueColumns.size()> measured{};
};

/// Reads grid rows \p startRow to the last: the point ID (column 0) as its text, X, Y, Z (columns
/// 1 to 3) and the values asked for as numbers, each exactly as the grid's text reads.
/// \throws kelb::SheetRowError for the first row with a cell that is no number (an empty cell of
/// a value asked for included); plat::Abort when cancelled.
/// \p feedback (may be null) gets the share of the rows read and is polled for cancellation.
std::vector<PointRow> readPointRows(const SheetGridRows& grid, int startRow, const Options& options,
                                    plat::Feedback* feedback = nullptr);

/// Imports \p rows (from readPointRows) into scenario \p scenario in one transaction: without
/// append the scenario's points are deleted first with their measurements and results
/// (DELETE_SCAT_POINTS_ALL) and the new points are numbered from 1, with append they are numbered
/// after the scenario's greatest SP_ORDER; then the rows are inserted (active, SP_ORDER in row
/// order) and SC_SP_COUNT brought up to date; one commit. Nothing is written when anything
/// fails. The debug lines of \p feedback, when it wants them, are each insert with its values.
/// \throws plat::DbError, plat::db::ConcurrentChangeError (the scenario was deleted meanwhile).
excel_import::ImportCounts importPoints(plat::db::Database& db, const scenario_editor::RecordRef& scenario,
                                        const std::vector<PointRow>& rows, const Options& options,
                                        plat::Feedback* feedback = nullptr);

/// The closing message: the counts and "\r\nData Columns Imported: <required>".
QString closingMessage(const excel_import::ImportCounts& counts, const Options& options);

} // namespace kelb::import_surface_pts

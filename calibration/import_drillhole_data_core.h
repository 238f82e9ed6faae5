// The import of a drillhole's layers from a worksheet, without widgets: the reading and checking of
// the grid's rows and the replacement of the layers in one transaction.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "app/sheet_import.h"
#include "calibration/hardrock_core.h"
#include "scenarios/imports/excel_import_common.h"

namespace plat {
class Feedback;
}
namespace plat::db {
class Database;
}

namespace kelb::import_drillhole_data {

inline constexpr int kRequiredColumns = 3;
inline constexpr char kRequiredText[] = ". Columns for Start Depth, Thickness and Description are required.";
inline constexpr char kKind[] = "Drillhole Data";
/// The most characters a layer's description holds (DD_DESCRIPTION).
inline constexpr int kDescriptionLength = 20;
/// The refusal of a sheet that holds nothing below its header rows: importing it would only
/// delete the hole's layers.
inline constexpr char kMsgNoDataRows[] =
    "The sheet holds no data rows below the header rows.\r\nNothing was imported; the drillhole's "
    "layers are unchanged.";

/// One layer as a grid row gives it.
struct LayerRow {
    int gridRow = 0;
    double startDepth = 0.0;
    double thickness = 0.0;
    QString description;
};

/// Reads grid rows \p startRow to the last: start depth and thickness (columns 0 and 1) as numbers,
/// each exactly as the grid's text reads, the description (column 2) as its text.
/// \throws kelb::SheetRowError for the first row with a depth or thickness that is no number, a
/// negative thickness or a description longer than kDescriptionLength characters; plat::Abort when
/// cancelled. \p feedback (may be null) gets the share of the rows read and is polled for cancellation.
std::vector<LayerRow> readLayerRows(const SheetGridRows& grid, int startRow,
                                    plat::Feedback* feedback = nullptr);

/// Replaces the layers of \p hole by \p rows (from readLayerRows) in one transaction: the hole's
/// row is locked, its DRILLHOLE_DATA rows deleted and the rows inserted in order with the hole's
/// project (not flagged as hard formations), one commit. Nothing is written when anything fails.
/// The debug lines of \p feedback, when it wants them, are each insert with its values.
/// \throws plat::DbError, plat::db::ConcurrentChangeError (the hole was deleted meanwhile).
excel_import::ImportCounts importLayers(plat::db::Database& db, const DrillholeRef& hole,
                                        const std::vector<LayerRow>& rows,
                                        plat::Feedback* feedback = nullptr);

} // namespace kelb::import_drillhole_data

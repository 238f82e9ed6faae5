// The Tolvane grid file: the grid export's quantities, its statements, the file's bytes and its
// safe writing.
#pragma once

#include "app/db_names.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace plat {
class Feedback;
}

namespace kelb {

/// One entry of the export's quantity list: the text shown and the GRID_POINT_DETAILS column written.
struct TolvaneQuantity {
    const char* item;
    const char* column;
};

/// The quantities of `lstDeformIndices` in list order; the list index selects the column.
inline constexpr std::array<TolvaneQuantity, 14> kTolvaneQuantities{{
    {"Subsidence", schema::GRID_POINT_DETAILS::GPD_SU},
    {"Horizontal Diplacement X (Vx)", schema::GRID_POINT_DETAILS::GPD_VX},
    {"Horizontal Diplacement Y (Vy)", schema::GRID_POINT_DETAILS::GPD_VY},
    {"Horizontal Diplacement Max (Vm)", schema::GRID_POINT_DETAILS::GPD_VM},
    {"Slope X (Tx)", schema::GRID_POINT_DETAILS::GPD_TX},
    {"Slope Y (Ty)", schema::GRID_POINT_DETAILS::GPD_TY},
    {"Slope Max (Tm)", schema::GRID_POINT_DETAILS::GPD_TM},
    {"Horizontal Normal Strain X (Ex)", schema::GRID_POINT_DETAILS::GPD_EX},
    {"Horizontal Normal Strain Y (Ey)", schema::GRID_POINT_DETAILS::GPD_EY},
    {"Horizontal Shear Strain XY (Gxy)", schema::GRID_POINT_DETAILS::GPD_GXY},
    {"Ground Normal Strain X (ExG)", schema::GRID_POINT_DETAILS::GPD_EXG},
    {"Ground Normal Strain Y (EyG)", schema::GRID_POINT_DETAILS::GPD_EYG},
    {"Ground Shear Strain XY (GxyG)", schema::GRID_POINT_DETAILS::GPD_GXYG},
    {"Original Elevation", schema::GRID_POINT_DETAILS::GPD_Z},
}};

/// The GRID_POINT_DETAILS column that quantity `index` writes; empty for an index outside the list.
QString TolvaneQuantityColumn(int index);

/// The grid record of `QGP_Grid` (parameter GP_ID).
QString TolvaneGridRecordSql();
/// The grid's nodes of `QGridPts` (parameter GPD_GP_ID), in file order.
QString TolvaneGridNodesSql();

/// The message shown when a grid has no cells in one direction.
inline constexpr const char* kTolvaneInvalidGridMessage =
    "Invalid Grid Specification: The number of columns or number or rows is zero";
/// The start of the message shown when the file cannot be written; the system's reason follows.
inline constexpr const char* kTolvaneFileErrorPrefix = "Error creating the output file: ";

/// A prediction grid as the Tolvane file carries it: its definition (GP_XMIN, GP_YMIN, GP_XSTEP,
/// GP_YSTEP, GP_GRID_COLUMNS, GP_GRID_ROWS) and one value per node.
struct TolvaneGrid {
    double xmin = 0.0;
    double ymin = 0.0;
    double xstep = 0.0;
    double ystep = 0.0;
    int columns = 0;
    int rows = 0;
    /// columns * rows values, the bottom row (GPD_ROW 1, at ymin) first and the column varying
    /// fastest; NaN marks a node without value. Nodes never set stay without value.
    std::vector<double> values;

    /// Sizes `values` for columns * rows nodes, all without value (nothing for a negative count).
    void resetNodes();
    /// Adds one GRID_POINT_DETAILS row (GPD_ROW and GPD_COL counted from 1): the node takes
    /// `value` unless its elevation is null or the value is missing, in which case it stays
    /// without value. Answers false, changing nothing, for a row or column outside the grid.
    bool addNode(int row, int column, bool elevationIsNull, std::optional<double> value);
};

/// The file's bytes: lower-left Y, lower-left X, upper-right Y, upper-right X ("%.4f"), the
/// numbers of cells along X and Y, then one line per node in file order, "%.4f" or "N" for a node
/// without value; every line ends with CR LF. The upper-right corner is the last node's
/// (xmin + (columns - 1) * xstep, ymin + (rows - 1) * ystep), so a reader that divides the
/// extent by the cell counts puts every node where it was.
/// Reports "Exported points: " and the count after each grid row through `feedback` (may be null)
/// and throws plat::Abort when it is cancelled.
/// \throws plat::Error with kTolvaneInvalidGridMessage for fewer than 2 columns or rows, and for
/// a definition or a value that is not a finite number (infinity) or a value count that does not
/// match the grid.
QByteArray TolvaneGridText(const TolvaneGrid& grid, plat::Feedback* feedback = nullptr);

/// Writes the grid's file: the bytes go to a temporary file in the target's folder that replaces
/// the target only once it is complete, so an existing file survives any failure unchanged.
/// \throws what TolvaneGridText throws (before the target's folder is touched), and plat::IoError
/// with kTolvaneFileErrorPrefix and the system's reason when the file cannot be written.
void WriteTolvaneGrid(const QString& fileName, const TolvaneGrid& grid, plat::Feedback* feedback = nullptr);

} // namespace kelb

// The contour maps of final results as data: the quantities, the size checks, the points read
// from the database, the levels and the contoured lines and bands.
#pragma once

#include "platform/contour/contourer.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace plat {
class Feedback;
}
namespace plat::db {
class Transaction;
}

namespace kelb {

/// The nine items of `RGIGridContours` and the twelve of `RGIScatContours`.
QStringList GridContourItems();
QStringList ScatContourItems();
/// The map title of quantity `index` (u the length caption); empty outside the list.
QString GridContourTitle(int index, const QString& u);
QString ScatContourTitle(int index, const QString& u);
/// The GRID_POINT_DETAILS or SCAT_POINTS column of quantity `index`; empty outside the list.
QString GridContourColumn(int index);
QString ScatContourColumn(int index);

/// The message that refuses a grid of `nodeCount` stored nodes (GP_GPD_NO_POINTS), if any.
std::optional<QString> GridContourRefusal(int nodeCount);
/// The message that refuses `pointCount` active scattered points, if any.
std::optional<QString> ScatContourRefusal(int pointCount);

/// The points of a map: positions and values (only points that have a value; rounding noise of
/// zero read as 0, see NoiseFree), with the mesh that joins them and the range of the plotted
/// values.
struct ContourPoints {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> z;
    plat::contour::TriangleMesh mesh;
    /// Smallest and largest plotted value (0, 0 when there is none).
    double minimum = 0.0;
    double maximum = 0.0;
    /// Number of rows read (the load counter's final value).
    int loaded = 0;
};

/// The nodes of grid `gridId` with a value of quantity `index`, joined cell by cell (each cell of
/// four present nodes split into two triangles along its lower-left to upper-right diagonal, a
/// cell with three present nodes into the one triangle they span), so holes stay empty.
/// Reports "Loaded: " and the count through `feedback` (may be null) every 1000 rows.
/// \throws plat::DbError, plat::Error for an index outside the list.
ContourPoints LoadGridContourPoints(plat::db::Transaction& transaction, int gridId, int index,
                                    plat::Feedback* feedback = nullptr);
/// The same for any GRID_POINT_DETAILS column (a name of the schema, never user text); the load
/// counter reads `loadedText` and the count.
ContourPoints LoadGridColumnPoints(plat::db::Transaction& transaction, int gridId, const QString& column,
                                   plat::Feedback* feedback = nullptr,
                                   const QString& loadedText = QStringLiteral("Loaded: "));
/// The scenario's active scattered points (SP_ORDER) with a value of quantity `index`, joined by
/// their Delaunay triangulation; points without value are left out (not drawn as 0).
ContourPoints LoadScatContourPoints(plat::db::Transaction& transaction, int scenarioId, int index,
                                    plat::Feedback* feedback = nullptr);
/// The same for any SCAT_POINTS column, of the active points only or of all, in the order
/// `order` (column names of the schema, never user text).
ContourPoints LoadScatColumnPoints(plat::db::Transaction& transaction, int scenarioId, const QString& column,
                                   bool activeOnly, const QString& order, plat::Feedback* feedback = nullptr,
                                   const QString& loadedText = QStringLiteral("Loaded: "));
/// Why loaded points would give an empty map, if they would: no point has a value of the
/// quantity, fewer than three have, or they all lie on one line (no triangle joins them).
std::optional<QString> ContourMeshRefusal(const ContourPoints& points);
/// What a contour map of points that all lie on one line says instead of a map.
QString PointsOnOneLineText();
/// The Delaunay mesh of the points (duplicates left out).
plat::contour::TriangleMesh TriangulatedMesh(const std::vector<double>& x, const std::vector<double>& y,
                                             const std::vector<double>& z);

/// The contour-level box of a page as the form reads it.
struct LevelBox {
    bool autoLevels = true;
    QString zmin;
    QString zmax;
    QString zInterval;
};
/// The levels a map draws and what the level edits show afterwards.
struct LevelChoice {
    std::vector<double> levels;
    QString zmin, zmax, zInterval; ///< texts for the three edits
};
/// Automatic levels: the data range in nice steps (at most 11 levels). With "Auto" ticked the
/// edits get the range and the default interval ((max - min) / 10) with `editDecimals` decimals;
/// otherwise empty edits are filled so, and when Zmax exceeds Zmin the levels run from Zmin to
/// Zmax in steps of the interval, else the automatic ones are kept.
/// \throws plat::Error "'<text>' is not a valid floating point value" for a level edit that holds
/// no number while "Auto" is not ticked, and for a step that gives too many levels.
LevelChoice ChooseLevels(const LevelBox& box, double minimum, double maximum, int editDecimals = 4);

/// The label format of the "Decimals" value: "##0." followed by |d| zeros; "" when the text is
/// no integer.
QString LevelValueFormat(const QString& decimalsText);

/// Lines and bands of the points at the levels, for a map whose labels show \p decimals decimals.
/// Areas of values that read 0 at those decimals lie on the side of 0 of the values nearest to
/// them, so the bands change at 0, and the line at 0 is drawn, only between values that lie below
/// and above it; what is plotted of them still reads 0.
plat::contour::ContourSet ContourMap(const ContourPoints& points, const std::vector<double>& levels,
                                     int decimals = 4);

/// Messages of the plots.
inline constexpr const char* kGridTooLargeMessage =
    "There are more than 64000 points in this grid and it is too large to be contoured by this tool.";

} // namespace kelb

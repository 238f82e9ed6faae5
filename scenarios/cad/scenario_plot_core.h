// The scenario plot without widgets: what it reads of a scenario, and the drawing it builds from
// that on the plot's layers (points, mine plan, edge-effect outlines, face steps, legend), with the
// totals its log shows.
#pragma once

#include "platform/cad/drawing.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace plat {
class Feedback;
}

namespace plat::db {
class Database;
}

namespace kelb::scenario_plot {

// ---------------------------------------------------------------------------------------------
// What is plotted

/// "Plot Options (1)": what is drawn.
enum class PlotWhat { MinePlan = 0, PredictionPoints = 1, Both = 2 };

/// The settings of the plot page.
struct PlotOptions {
    PlotWhat what = PlotWhat::Both;
    /// "Point Radius": the size unit r of the plot, drawing units.
    double pointRadius = 10;
    /// "Plot Codes": label points and parcels with their codes.
    bool plotCodes = false;
    /// "Code Angle": rotation of scattered-point labels, degrees.
    double codeAngle = 45;
    /// "Plot Legend".
    bool legend = false;
    /// "Plot Not Active": draw inactive items too.
    bool notActive = false;
    /// "Plot Surface Grid (Topo)": draw the grid of a scenario with scattered points and a grid.
    bool surfaceGrid = false;
    /// "Show Details in Log": progress lines while drawing.
    bool showLog = true;
};

// ---------------------------------------------------------------------------------------------
// What the plot reads of a scenario (NULL numbers read as 0)

struct GridDefinition {
    int id = 0;
    int active = 0;
    int columns = 0;
    int rows = 0;
    double xmin = 0, xstep = 0, ymin = 0, ystep = 0;
};

struct ScatPoint {
    int id = 0;
    int active = 0;
    double x = 0, y = 0, z = 0;
    QString code;
};

struct RectPanel {
    int id = 0;
    QString code;
    int active = 0;
    int parcelOpt = 0; ///< non-zero: a pillar
    double west = 0, east = 0, south = 0, north = 0;
    int facePlotOpt = 0;
    int advanceDirection = 0; ///< 0 west, 1 east, 2 south, 3 north boundary
    int steps = 0;
    double increment = 0;
    double faceStart = 0;
    int edgeEffectOpt = 0; ///< 1 auto offsets, 2 manual offsets, 3 the average on all sides
    double westAuto = 0, eastAuto = 0, southAuto = 0, northAuto = 0;
    double westEdge = 0, eastEdge = 0, southEdge = 0, northEdge = 0;
    double edgeAverage = 0;
};

/// The offsets of the edge-effect inner outline of a panel (west, east, south, north), or nothing
/// when its option draws none.
std::optional<std::array<double, 4>> edgeOffsets(const RectPanel& p);

struct ParcelVertex {
    double x = 0, y = 0, z = 0;
    double xEdge = 0, yEdge = 0;
};

struct PolyParcel {
    int id = 0;
    QString code;
    int active = 0;
    int parcelOpt = 0; ///< non-zero: a pillar
    int edgeEffectOpt = 0;
    /// Every stored vertex, by order.
    std::vector<ParcelVertex> vertices;
};

/// One scenario as the plot reads it, each list in the editor's list order.
struct PlotInput {
    int scenarioId = 0;
    QString code;
    int minePlanOpt = 0;    ///< SC_MINE_PLAN_OPT: 0 rectangular panels, 1 polygonal parcels
    int predPointsOpt = 0;  ///< SC_PRED_POINTS_OPT: 0 grid, 1 scattered, 2 scattered with a grid
    int scatPointCount = 0; ///< SC_SP_COUNT, which paces the scattered progress lines
    /// GP_GRID_COLUMNS of the grid the editor shows, which paces the grid progress lines.
    int progressColumns = 0;
    std::vector<GridDefinition> grids;
    std::vector<ScatPoint> points;
    std::vector<RectPanel> panels;
    std::vector<PolyParcel> parcels;
};

/// Reads the scenario `scenarioId` with its grids, points, panels and parcels (their vertices) in
/// one snapshot. `progressColumns` is the column count of the grid the editor shows.
/// \throws plat::DbError; plat::Error when the scenario is not there (another user deleted it).
PlotInput readPlotInput(plat::db::Database& db, int scenarioId, int progressColumns);

// ---------------------------------------------------------------------------------------------
// The plot

/// The most entities a plot holds: beyond it neither memory nor the view would serve. A grid of
/// the largest size a grid may have (1,000,000 nodes) takes two million.
inline constexpr qint64 kMaxPlotEntities = 2'500'000;

/// The number of entities the plot of `input` with `options` would hold (64 bits, so no count of
/// steps or nodes overflows it).
qint64 plotEntityCount(const PlotInput& input, const PlotOptions& options);

/// Why the plot cannot be drawn, or nothing: a panel whose advancing steps are to be drawn with
/// a face-step increment of 0 (its hatch would have no spacing), or more entities than
/// kMaxPlotEntities.
std::optional<QString> plotRefusal(const PlotInput& input, const PlotOptions& options);

/// The plot and what its log says about it.
struct PlotResult {
    std::shared_ptr<plat::cad::Drawing> drawing;
    int gridNodes = 0;        ///< grid nodes drawn
    int scatPoints = 0;       ///< scattered points drawn
    int activeScatPoints = 0; ///< of them, the active ones
    /// Rectangular panels drawn, or every polygonal parcel of the scenario for a polygonal plan.
    int panels = 0;
    /// RP_DYNAMIC_STEPS of the last panel whose steps were drawn, when the log names it.
    std::optional<int> dynamicSteps;
    /// The log's closing lines: "TOTALS" and the totals.
    QStringList totals;
};

/// Builds the plot of `input`: every entity on its layer (see scenario_drawing_core.h) in its
/// colour. `feedback` (may be null) gets the share of entities made so far, and the progress lines
/// while nodes and points are drawn when options.showLog is set.
/// \throws plat::Error with plotRefusal()'s message when the plot cannot be drawn.
/// \note May run off the GUI thread.
PlotResult buildScenarioPlot(const PlotInput& input, const PlotOptions& options,
                             plat::Feedback* feedback = nullptr);

} // namespace kelb::scenario_plot

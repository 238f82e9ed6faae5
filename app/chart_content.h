// What a line chart shows, as data: its titles, legend and series, free of widgets, so the
// routines that build a chart can be tested without drawing it.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

namespace kelb {

/// The colour a series is drawn in: red (the calculated or dynamic series), black (the measured
/// or final series), the chart's next default colour (a third series), green (section lines),
/// brown (the gob of a panel's profile).
enum class SeriesColour { Red, Black, Next, Green, Brown };

/// One line series: its legend title, colour, pen width and points (x, y); optionally circles
/// at the points and a label per point (a mark above it with a red callout line).
struct ChartSeries {
    QString title;
    SeriesColour colour = SeriesColour::Red;
    int penWidth = 3;
    QList<QPointF> points;
    bool pointMarkers = false;
    /// Empty, or one text per point.
    QStringList pointLabels{};
};

/// Everything a chart shows: its title lines, axis titles, legend, series; the RMSE label's text
/// and the lines the chart writes to the progress log.
struct ChartContent {
    QStringList title;
    QString leftTitle;
    QString bottomTitle;
    bool legendVisible = true; ///< at the bottom
    std::vector<ChartSeries> series;
    QString rmseText;
    QStringList logLines;
    /// A point lacked a value the chart needs, so no RMSE is shown.
    bool incomplete = false;
    /// The decimals the chart's values are read at (those of the result tables): a series whose
    /// values all read 0 there is drawn at 0, and the value axis spans at least four units of
    /// the last of them.
    int valueDecimals = 4;
    /// The share of the values' range left free below their least and above their largest value,
    /// so that thick lines at either end stay whole inside the plot area.
    double valueMargin = 0.0;
};

} // namespace kelb

// Drawing on Qt Charts shared by the forms: line charts from their data, contour maps (filled
// bands, level lines and their labels) on a chart's plot area, and equal axis scales for maps.
#pragma once

#include "app/chart_content.h"
#include "platform/contour/contour_levels.h"
#include "platform/contour/contourer.h"

#include <QGraphicsObject>
#include <QRectF>
#include <QString>

#include <span>
#include <utility>
#include <vector>

class QChart;
class QChartView;
class QValueAxis;

namespace kelb {

/// Shows `content` on the chart: all series and titles replaced, the axes set afresh; series in their colours
/// with their pen widths, legend at the bottom (or hidden), axes fitted to the points; the chart
/// uses its room (UseChartRoom) and keeps its axis titles whole (KeepAxisTextsWhole).
void ApplyChartContent(QChartView* view, const ChartContent& content);
/// Makes the chart an empty frame for a plan or map: the \p title lines, no legend, no series, and
/// two value axes (bottom and left) with the titles and a new axis's ticks and labels; the caller
/// gives them their ranges. Answers the bottom and the left axis (owned by the chart).
std::pair<QValueAxis*, QValueAxis*> ApplyMapFrame(QChartView* view, const QStringList& title,
                                                  const QString& bottomTitle, const QString& leftTitle);
/// The point labels the chart holds, one per point (of every series that has them), in order.
QStringList PointLabelsOf(QChartView* view);
/// The point labels the chart draws at its present size: those that would overlap a label drawn
/// before or a point are left out (of every series that has them), in order.
QStringList ShownPointLabelsOf(QChartView* view);
/// The boxes the chart draws its point labels in (of every series that has them), in the chart's
/// coordinates, in the order of ShownPointLabelsOf().
QList<QRectF> PointMarkBoxesOf(QChartView* view);

/// The drawing of one contour map on a chart's plot area: filled bands or coloured level lines
/// in the palette's colours (lowest first), with level labels that do not overlap. Coordinates
/// are mapped through the chart's value axes, so the map follows every resize. A child of the
/// chart's scene item (owned by the chart).
class ContourMapItem : public QGraphicsObject {
public:
    explicit ContourMapItem(QChart* chart, std::span<const plat::contour::PaletteColour> palette =
                                               plat::contour::kResultContourPalette);
    /// `valueFormat` is a FormatFloat pattern for the labels ("" the general format).
    void setContours(plat::contour::ContourSet set, const QString& valueFormat);
    void setFilled(bool filled);
    bool filled() const { return mFilled; }
    const plat::contour::ContourSet& contours() const { return mSet; }
    /// The labels placed at the last paint.
    int labelCount() const { return int(mLabelTexts.size()); }
    /// The texts of the labels placed at the last paint.
    const std::vector<QString>& labelTexts() const { return mLabelTexts; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QTransform dataToScene() const;

    QChart* mChart;
    std::vector<plat::contour::PaletteColour> mPalette;
    plat::contour::ContourSet mSet;
    QString mFormat;
    bool mFilled = true;
    std::vector<QString> mLabelTexts;
};

/// Gives the chart's two value axes one scale for the map extent {minimum X, minimum Y,
/// maximum X, maximum Y}: the axes span the extent with the same label step (a multiple of it
/// on the bottom axis where its labels would crowd), and the plot area is
/// fixed to the largest rectangle of the extent's proportions that the chart's labels and titles
/// leave at its present size, centred there (at the top of that room with \p alignment
/// Qt::AlignTop). Call it again when the chart's size changes; range changes afterwards do not
/// move the plot area. Does nothing without two value axes. The axis titles and labels are kept
/// whole as KeepAxisTextsWhole does.
void FitEqualAxisScales(QChart* chart, const double (&extent)[4], Qt::Alignment alignment = Qt::AlignCenter);

/// The chart drawn to the edges of its view, with narrow margins, so its axes and their titles
/// get the room.
void UseChartRoom(QChart* chart);

/// Keeps the chart's axis titles and labels whole: a title wider than its axis's span is set in
/// a smaller font (not below 6.5 points) than the chart gave it, and a horizontal value axis
/// whose labels do not fit between its ticks gets fewer ticks; fitted now and again after each
/// change of the plot area (once the chart's layout is done, never from inside it).
void KeepAxisTextsWhole(QChart* chart);

} // namespace kelb

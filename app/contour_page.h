// What the contour map pages of the forms share: the chart in a front panel inside a back panel
// (so the map keeps equal axis scales), the "Contour Levels" box, and the map drawn on the chart.
#pragma once

#include "platform/contour/contour_levels.h"
#include "platform/contour/contourer.h"

#include <QSizeF>
#include <QString>

#include <span>

class QChart;
class QEvent;
class QChartView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QValueAxis;
class QVBoxLayout;
class QWidget;

namespace kelb {

class ContourMapItem;
class DebugLog;
struct KelbGlobals;

/// One contour page's controls and map; a form's page adds its own controls.
struct ContourMapPage {
    QWidget *pnlBack = nullptr, *pnlFront = nullptr;
    QChartView* chart = nullptr;
    QPushButton* btnPlot = nullptr;
    QCheckBox *chkFilled = nullptr, *chkAuto = nullptr;
    QLabel *lblZmin = nullptr, *lblZmax = nullptr, *lblZInt = nullptr;
    QLineEdit *edtZmin = nullptr, *edtZmax = nullptr, *edtZInt = nullptr;
    ContourMapItem* map = nullptr;   ///< null while the chart has no map
    double extent[4] = {0, 0, 0, 0}; ///< minimum X, minimum Y, maximum X, maximum Y of the map
    QSizeF fittedSize;               ///< the chart's size when the map was last fitted
};

/// The back panel (filled) in \p tab and the front panel in it; answers the front panel's layout,
/// without margins, for the chart.
QVBoxLayout* CreateContourPanels(ContourMapPage& page, QWidget* tab);

/// The group "Contour Levels" in \p tab: "Auto" (ticked) above "Zmin", "Zmax" and "Z-Interval"
/// with their edits, in a grid layout; the object names end in \p suffix.
QGroupBox* CreateContourLevels(ContourMapPage& page, QWidget* tab, const QString& suffix);

/// The level edits and their labels shown only while "Auto" is not ticked.
void ShowContourLevelEdits(ContourMapPage& page);

/// "Auto" ticked again and the level edits emptied.
void ResetContourLevelBox(ContourMapPage& page);

/// Removes the map and every series of the chart.
void ClearContourMap(ContourMapPage& page);

/// When \p event resizes the page's back panel, the front panel takes its contents: true then.
bool FollowContourBack(ContourMapPage& page, QObject* watched, QEvent* event);

/// Gives the chart's plot area the map's proportions: equal scales on both axes, the plot as
/// large as the chart's labels and titles allow (FitEqualAxisScales); the front panel keeps
/// filling the back panel.
void FitContourMap(ContourMapPage& page);

/// The back panel was resized: a map shown is fitted again, after the debug line \p handlerName
/// when the debug setting is on.
void RefitContourMap(ContourMapPage& page, const char* handlerName, const KelbGlobals& globals,
                     DebugLog& log);

/// The chart without map, series and axes, titled \p title on white, without legend.
QChart* ResetContourChart(ContourMapPage& page, const QString& title);

/// The chart's value axes of a map, titled with the coordinates and \p lengthCaption.
struct ContourAxes {
    QValueAxis* x = nullptr;
    QValueAxis* y = nullptr;
};
ContourAxes AddContourAxes(QChart* chart, const QString& lengthCaption);

/// The extent of the points \p x, \p y (not empty) as an invisible series on \p axes, which gives
/// the axes their range and the chart a series; it becomes the page's extent.
void AddContourExtent(ContourMapPage& page, const ContourAxes& axes, std::span<const double> x,
                      std::span<const double> y);

/// Draws \p set on the page's chart in \p palette, filled as "Filled Levels" says, the labels in
/// the FormatFloat pattern \p valueFormat, with equal scales (fitted again whenever the back panel
/// is resized, and when the chart's size changes otherwise).
void ShowContourMap(ContourMapPage& page, plat::contour::ContourSet set, const QString& valueFormat,
                    std::span<const plat::contour::PaletteColour> palette);

} // namespace kelb

// The scenario editor's views of its input data: the grid elevations as a table and as a contour
// plot, the scattered points' elevations as a contour plot, the measured subsidence along a
// profile and a point's dynamic measurements as charts.
#pragma once

#include "app/contour_page.h"

#include <QObject>

class QChartView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TfrmScenarios;

namespace kelb {

/// The input data views of the editor (a child of the form): adds the table's and the plots'
/// controls and the charts to the editor's pages, takes over btnChartScatPoints and
/// btnChartDynamicMeas, and clears its views when the scenario, the point list or the node list
/// changes as the editor says. They read; they write nothing (but the grid's number of decimals,
/// which is part of its record).
class InputDataViews : public QObject {
    Q_OBJECT
public:
    explicit InputDataViews(TfrmScenarios& form);

    // --- "Elevation Grid" page (the table is the editor's StringGrid1)
    QSpinBox* dbGP_DECIMALS = nullptr; ///< "Decimals:", bound to GP_DECIMALS (0 to 4)
    QPushButton* btnShowGrid = nullptr;
    QPushButton* btnZoomIn = nullptr;
    QPushButton* btnZoomOut = nullptr;
    QCheckBox* chkYminBottom = nullptr; ///< "Display Ymin at the bottom"
    /// The table's column width in pixels, kept across grids while the editor lives.
    int ColumnWidth = 50;

    /// One contour page's controls and map, with the load counter under its controls.
    struct ContourPage : ContourMapPage {
        QLabel* lblLoaded = nullptr;
    };
    ContourPage grid;
    ContourPage scat;

    // --- the contour pages' controls under their form names
    QChartView* chartGridContours = nullptr;
    QChartView* chartScatContours = nullptr;
    QWidget *pnlGridFront = nullptr, *pnlGridBack = nullptr, *pnlScatFront = nullptr, *pnlScatBack = nullptr;
    QPushButton* btnPlotGridContours = nullptr;
    QPushButton* btnPlotScatContours = nullptr;
    QCheckBox* chkFillLevels = nullptr;    ///< grid page "Filled Levels"
    QCheckBox* chkAutoLevels2 = nullptr;   ///< grid page "Auto"
    QCheckBox* chkFilledLevels1 = nullptr; ///< scattered page "Filled Levels"
    QCheckBox* chkAutoLevels = nullptr;    ///< scattered page "Auto"
    QLineEdit *edtZmin2 = nullptr, *edtZmax2 = nullptr, *edtZInt2 = nullptr;
    QLineEdit *edtZmin = nullptr, *edtZmax = nullptr, *edtZInt = nullptr;

    // --- charts
    QChartView* Chart2 = nullptr;       ///< "Chart Profile"
    QChartView* chartDynamic = nullptr; ///< "Chart Dynamic Measurements"

    void btnShowGridClick();
    void chkYminBottomClick();
    void btnZoomInClick();
    void btnZoomOutClick();
    void btnPlotGridContoursClick();
    void btnPlotScatContoursClick();
    /// "Auto" of either contour page: its level fields hidden while ticked.
    void chkAutoLevelsClick(QCheckBox* box);
    void btnChartScatPointsClick();
    void btnChartDynamicMeasClick();
    void pnlGridBackResize();
    void pnlScatBackResize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildContourPage(ContourPage& page, QWidget* tab, QLabel* loaded, const QString& suffix);
    void plotPrepared(ContourPage& page, bool gridPage, int key);
    QString projectLength() const;
    QString scenarioLength() const;

    TfrmScenarios& mForm;
};

} // namespace kelb

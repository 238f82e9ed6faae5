// The result pages of the calibration form: the parameter sets of the last final and dynamic
// calibrations best fit first, the rows of the chosen set, its chart of calculated against
// measured movements, and the workbook exports of the four grids.
#pragma once

#include "calibration/calibration_results_core.h"

#include <QObject>

#include <functional>

class QChartView;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
class TfrmCalibrate;

namespace plat::db {
class Query;
}

namespace kelb {

class DataSetList;

/// Fills the form's `tabFinal` and `tabDynamic` and makes them available (a child of the form).
/// Nothing here writes to the database. GUI thread only.
class CalibrationResults : public QObject {
public:
    explicit CalibrationResults(TfrmCalibrate& form);

    // --- final results ("Scattered Points")
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheet3 = nullptr;  ///< "Scattered Points"
    QWidget* tabGridded = nullptr; ///< "Gridded Points" (empty, its tab hidden)
    QPushButton* btnExportScatPoints = nullptr;
    QLabel* lblCountSBR = nullptr;
    DataSetList* cxGrid5 = nullptr;
    QTableView* cxGrid5_QSBR = nullptr;
    QTabWidget* PageControl3 = nullptr;
    QWidget* TabSheet5 = nullptr; ///< "Charts"
    QWidget* TabSheet7 = nullptr; ///< "Data"
    QPushButton* btnChartStaticSU = nullptr;
    QPushButton* btnChartStaticVX = nullptr;
    QPushButton* btnChartStaticVY = nullptr;
    QCheckBox* chkAutoRefreshScatPointChart = nullptr;
    QChartView* Chart2 = nullptr;
    QPushButton* btnExportSU = nullptr;
    QLabel* lblCountSBRD = nullptr;
    DataSetList* cxGrid2 = nullptr;
    QTableView* cxGrid2_QSBRD = nullptr;
    // --- dynamic results
    QPushButton* btnExportDynamResults = nullptr;
    QLabel* lblCountDBR = nullptr;
    DataSetList* cxGrid4 = nullptr;
    QTableView* cxGrid4_QDBR = nullptr;
    QTabWidget* PageControl4 = nullptr;
    QWidget* TabSheet8 = nullptr; ///< "Chart"
    QWidget* TabSheet9 = nullptr; ///< "Data"
    QPushButton* btnChartDynamicSU = nullptr;
    QPushButton* btnChartDynamicVx = nullptr;
    QPushButton* btnChartDynamicVy = nullptr;
    QCheckBox* chkAutoRefreshDynamCalibChart = nullptr;
    QChartView* Chart1 = nullptr;
    QLabel* lblCountDBRD = nullptr;
    QPushButton* btnExportSUDynamic = nullptr;
    DataSetList* cxGrid3 = nullptr;
    QTableView* cxGrid3QSPDR = nullptr;

    /// The chart buttons: draw the chart of the focused parameter set.
    void chartStatic(CalibrationChartQuantity quantity);
    void chartDynamic(CalibrationChartQuantity quantity);
    /// A click in the final grids (parameter sets or their rows) and in the dynamic set grid:
    /// with "Auto Refresh Chart" ticked the last chosen quantity is drawn for the focused set.
    void cxGrid5_QSBRCellClick();
    void cxGrid4_QDBRCellClick();
    /// The focused set changed: without "Auto Refresh Chart" the chart's series are removed.
    void QSBRAfterScroll();
    void QDBRAfterScroll();
    /// The count labels of the four grids.
    void UpdateCounts();
    /// The export buttons: `view`'s rows to a chosen workbook.
    void exportGrid(QTableView* view);

private:
    void build();
    void wire();
    bool scenarioSelected();
    QString lengthCaption() const;

    TfrmCalibrate& mForm;
};

} // namespace kelb

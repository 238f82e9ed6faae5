// The contour maps of the calculation form: grid and scattered-point maps of one final result
// quantity with automatic or manual levels, filled bands, level labels and equal axis scales.
#pragma once

#include "app/chart_views.h"
#include "app/contour_page.h"
#include "calc/result_contours_core.h"

#include <QObject>
#include <QRectF>

#include <functional>
#include <vector>

class QChart;
class QChartView;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TfrmCalculate;

namespace kelb {

class RadioGroup;

/// One contour page's controls and state: a map of one quantity of a list, labelled with the
/// chosen decimals.
struct ContourPageControls : ContourMapPage {
    RadioGroup* quantities = nullptr;
    QGroupBox* levelsBox = nullptr;
    QSpinBox* decimals = nullptr;
    QLabel* lblLoad = nullptr;
};

/// The contour commands of the calculation form ("Contours" and "Scattered Point Contours").
/// Created by the form (its child); puts each chart into a front panel inside a back panel.
class ResultContours : public QObject {
    Q_OBJECT

public:
    explicit ResultContours(TfrmCalculate& form);

    ContourPageControls grid;
    ContourPageControls scat;

    // The page controls under their form names.
    QPushButton* btnPlotContoursGrid = nullptr;
    QPushButton* btnPlotContoursScat = nullptr;
    RadioGroup* RGIGridContours = nullptr;
    RadioGroup* RGIScatContours = nullptr;
    QCheckBox* chkFilledLevels2 = nullptr;
    QCheckBox* chkFilledLevels1 = nullptr;
    QCheckBox* chkAutoLevels2 = nullptr;
    QCheckBox* chkAutoLevels = nullptr;
    QLineEdit *edtZmin2 = nullptr, *edtZmax2 = nullptr, *edtZInt2 = nullptr;
    QLineEdit *edtZmin = nullptr, *edtZmax = nullptr, *edtZInt = nullptr;
    QSpinBox* cxSEInt2 = nullptr;
    QSpinBox* cxSEInt = nullptr;
    QWidget *pnlGridBack = nullptr, *pnlGridFront = nullptr, *pnlScatBack = nullptr, *pnlScatFront = nullptr;

    void btnPlotContoursGridClick();
    void btnPlotContoursScatClick();
    void chkAutoLevelsClick();
    void chkAutoLevels2Click();
    void chkFilledLevels1PropertiesChange();
    void chkFilledLevels2Click();
    void pnlGridBackResize();
    void pnlScatBackResize();
    /// A scenario was opened: "Auto" ticked, the level edits emptied, both maps removed.
    void ResetContourLevels();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPage(ContourPageControls& page, QWidget* tab, QChartView* chart, const QString& suffix,
                   const QStringList& items, QLabel* loadLabel);
    void plot(ContourPageControls& page, bool gridPage);
    QString lengthCaption() const;

    TfrmCalculate& mForm;
};

} // namespace kelb

// The contour maps of the calculation form: grid and scattered-point maps of one final result
// quantity with automatic or manual levels, filled bands, level labels and equal axis scales.
#pragma once

#include "calc/result_contours_core.h"

#include <QGraphicsObject>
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

/// The drawing of one contour map on a chart's plot area: filled bands (11-colour palette) or
/// coloured level lines, with level labels that do not overlap. Coordinates are mapped through
/// the chart's value axes, so the map follows every resize.
class ContourMapItem : public QGraphicsObject {
public:
    explicit ContourMapItem(QChart* chart);
    void setContours(plat::contour::ContourSet set, const QString& valueFormat);
    void setFilled(bool filled);
    bool filled() const { return mFilled; }
    const plat::contour::ContourSet& contours() const { return mSet; }
    /// The labels placed at the last paint (text and centre in scene coordinates).
    int labelCount() const { return int(mLabelTexts.size()); }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QTransform dataToScene() const;

    QChart* mChart;
    plat::contour::ContourSet mSet;
    QString mFormat;
    bool mFilled = true;
    std::vector<QString> mLabelTexts;
};

/// One contour page's controls and state.
struct ContourPageControls {
    QWidget* pnlBack = nullptr;
    QWidget* pnlFront = nullptr;
    QChartView* chart = nullptr;
    QPushButton* btnPlot = nullptr;
    RadioGroup* quantities = nullptr;
    QCheckBox* chkFilled = nullptr;
    QGroupBox* levelsBox = nullptr;
    QCheckBox* chkAuto = nullptr;
    QLabel* lblZmin = nullptr;
    QLabel* lblZmax = nullptr;
    QLabel* lblZInt = nullptr;
    QLineEdit* edtZmin = nullptr;
    QLineEdit* edtZmax = nullptr;
    QLineEdit* edtZInt = nullptr;
    QSpinBox* decimals = nullptr;
    QLabel* lblLoad = nullptr;
    ContourMapItem* map = nullptr;   ///< null while the chart has no map
    double extent[4] = {0, 0, 0, 0}; ///< minimum X, minimum Y, maximum X, maximum Y of the map
    QRectF fittedArea;               ///< the plot area the axes' scales were last made equal for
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
    void clearMap(ContourPageControls& page);
    void showLevelEdits(ContourPageControls& page);
    void applyAspect(ContourPageControls& page);
    void backResized(ContourPageControls& page, const char* handlerName);
    void equalScales(ContourPageControls& page);
    QString lengthCaption() const;
    void guarded(const std::function<void()>& body);

    TfrmCalculate& mForm;
};

} // namespace kelb

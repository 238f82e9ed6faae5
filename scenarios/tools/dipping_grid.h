// "Create Grid Elevations": the nodes of a prediction grid take the elevations of an inclined
// plane defined on the grid's row by a reference point, a strike, a dip angle and a dip direction.
#pragma once

#include "scenarios/tools/dipping_grid_core.h"
#include "scenarios/tools/tool_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace plat::db {
class UpdateSql;
} // namespace plat::db

namespace kelb {
class DataSetNavigator;
class FieldBindings;
} // namespace kelb

/// Opened modally by the scenario editor for the scenario CurrentScenarioID once the selected
/// grid's nodes exist. The plane is edited in the record of the grid selected in the form's own
/// grid list and stored when posted; "Calculate Elevations" writes every node's elevation in one
/// transaction, committed when it completes, and labels the nodes of the drawing with them.
class TfrmDippingGrid : public kelb::ToolForm {
public:
    explicit TfrmDippingGrid(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmDippingGrid() override;

    // --- datasets (browsing; QGP posts through IBUGP)
    plat::db::Query* QSC = nullptr;
    plat::db::Query* QGP_Grid = nullptr;
    plat::db::Query* QGP = nullptr;
    plat::db::UpdateSql* IBUGP = nullptr;

    // --- "Grid Plane Definition"
    QGroupBox* grpPlane = nullptr;
    QLineEdit* dbGP_X0 = nullptr;
    QLineEdit* dbGP_Y0 = nullptr;
    QLineEdit* dbGP_Z0 = nullptr;
    QLineEdit* DBEdit2 = nullptr; ///< GP_STRIKE
    QLineEdit* dbGP_DIP = nullptr;
    QComboBox* cxDBComboBox1 = nullptr; ///< GP_DIP_DIRECTION
    kelb::DataSetNavigator* DBNavigator13 = nullptr;
    // --- "Grid Coordinates" (read-only)
    QLineEdit* dbGP_XMIN = nullptr;
    QLineEdit* dbGP_XMAX = nullptr;
    QLineEdit* dbGP_XSTEP = nullptr;
    QLineEdit* dbGP_YMIN = nullptr;
    QLineEdit* dbGP_YMAX = nullptr;
    QLineEdit* dbGP_YSTEP = nullptr;
    QLineEdit* dbGP_GRID_COLUMNS = nullptr;
    QLineEdit* dbGP_GRID_ROWS = nullptr;
    QLineEdit* dbGP_ELEVATION_AVG = nullptr;
    // --- "Current Grid"
    QPushButton* btnPlotMPandGrid = nullptr;
    QSpinBox* cxSpinEdit1 = nullptr; ///< "Point Radius"
    QCheckBox* chkPlotElevations = nullptr;
    QSpinBox* cxSpinEdit2 = nullptr; ///< "Elevation Angle"
    QPushButton* btnCalcElevations = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lblStatus = nullptr; ///< what the last calculation did
    // --- lists and pages
    kelb::DataSetList* cxGrid1 = nullptr;
    QTableView* cxGrid1_QGP_Grid = nullptr;
    QWidget* DBNavigator1 = nullptr;
    kelb::DataSetList* cxGrid2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsDrawing = nullptr;
    QWidget* ScrollBox1 = nullptr;
    plat::ui::CadView* DNDBMap = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QWidget* tsGridInfo = nullptr;
    QWidget* tsProgress = nullptr;
    QPlainTextEdit* memPlotProgress = nullptr;

    /// True while the form opens or reopens its datasets itself.
    bool OpeningGrid = false;
    /// The plane and strike line of the last calculation (what the drawing shows).
    kelb::dipping_grid::DipPlane Plane;
    kelb::dipping_grid::StrikeLine Strike;

    void FormCreate();
    void FormShow() override;
    void FormDestroy();
    void QGPAfterOpen();
    void DBEdit2Change();
    void QGPAfterPost();
    void btnPlotMPandGridClick();
    void btnCalcElevationsClick();
    void btnCloseClick();

protected:
    /// Not while the plane is being edited (standard message 3): it is posted or cancelled first.
    bool closeAllowed() override;

private:
    void createDatasets();
    void createControls();
    void openDatasets(int gridId = -1);
    bool editing() const;
    /// False, after standard message 3, while the plane is being edited.
    bool notEditing();
    /// False, after the message, without a grid listed or while the plane is being edited.
    bool gridReady();
    void showDipDirection();
    void fillDipDirections(double strike);
    void dipDirectionEdited(const QString& text);

    /// Plots the scenario into the drawing view; false when refused (the message shown).
    bool plotScenario();

    kelb::FieldBindings* mBindings = nullptr;
    kelb::ToolDrawingView* mMap = nullptr;
    bool mShowingDirection = false;
};

// The Map page's layer tools and the imports of parcels and scattered points from one layer of the
// displayed base map.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TfrmScenarios;

namespace kelb {

class BaseMapPage;
class RadioGroup;

/// The layer tools of one editor's Map page (a child object of the form, created by
/// installEditorPages after the Map page). The layer lists follow the displayed drawing; the
/// imports read the entities of the chosen layer (names compared exactly) and write them in one
/// transaction each (cad_layers_core.h), then the editor is read again.
class CadLayerTools : public QObject {
public:
    explicit CadLayerTools(TfrmScenarios& form);

    // "Map Entities"
    QPushButton* btnLayers = nullptr;   ///< "List Map Layers"
    QPushButton* btnEntities = nullptr; ///< "Identify Open Polylines"
    // "Layer Management"
    RadioGroup* RGLayerSelect = nullptr; ///< "Options"
    QListWidget* cxCheckListBox1 = nullptr;
    // the import tabs
    QTabWidget* pgcImports = nullptr;
    QWidget* tabImportMinePlan = nullptr;
    QWidget* tabImportPredPoints = nullptr;
    QWidget* tabProgressLog = nullptr;
    QComboBox* cmbMinePlanPoly = nullptr;
    QPushButton* btnImportMinePlanEntities = nullptr;
    QCheckBox* chkOverwriteMinePlan = nullptr;
    QComboBox* cmbPredPointPoints = nullptr;
    QPushButton* btnImportPointEntities = nullptr;
    QComboBox* cmbPredPointContours = nullptr;
    QPushButton* btnImportContourEntities = nullptr;
    QCheckBox* chkOverwritePredPoints = nullptr;
    QPlainTextEdit* memProgress = nullptr;

    void btnLayersClick();
    void btnEntitiesClick();
    void cxCheckListBox1ClickCheck(QListWidgetItem* item);
    void RGLayerSelectClick();
    void btnImportMinePlanEntitiesClick();
    void btnImportContourEntitiesClick();
    void btnImportPointEntitiesClick();

private:
    enum class Import { MinePlan, Contours, Points };
    void createControls();
    void clearLists();
    void runImport(Import kind);
    void log(const QString& line);
    /// Ticks the check list as the drawing's layers are shown, without running the click handler.
    void syncTicks();

    TfrmScenarios& mForm;
    BaseMapPage& mMap;
    bool mFilling = false;
};

} // namespace kelb

// The scenario editor's "Map" page: the scenario's CAD base map, stored in the project database,
// shown in a pan-and-zoom view with the coordinates under the mouse, saved back, previewed through
// a cached file, deleted and exported.
#pragma once

#include "platform/cad/drawing.h"

#include <QObject>
#include <QStringList>
#include <memory>

class QLineEdit;
class QPushButton;
class QStatusBar;
class QVBoxLayout;
class QWidget;
class TfrmScenarios;

namespace plat::ui {
class CadView;
}

namespace kelb {

/// The Map page of one editor (a child object of the form, created by installEditorPages).
///
/// The map's bytes are stored unchanged, with their description (size, name, extension, load
/// time, status), in one transaction; a file is read before it is stored and shown once stored
/// (its bytes let go by then), and a file that cannot be read stores nothing. A DWG file is stored and saved
/// back as it is, but it cannot be shown here, which the page says. Reading a file (and writing an export)
/// runs off the GUI thread with its progress in the status bar; the editor meanwhile takes no input.
///
/// For the layer tools and the CAD-layer imports: CADImageInputMap() is the drawing shown (null
/// when none), DNInputMap the view to refresh() after its layers or entities were changed,
/// toolsLayout() a column beside the view for their controls; mapShown() follows every load and
/// preview that shows a drawing (list its layers then), mapCleared() every clearing of the view.
class BaseMapPage : public QObject {
    Q_OBJECT
public:
    explicit BaseMapPage(TfrmScenarios& form);
    /// The page of `form`, or null before installEditorPages made it.
    static BaseMapPage* of(TfrmScenarios& form);

    // --- controls (owned by the form's widgets)
    plat::ui::CadView* DNInputMap = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QPushButton* btnLoadMapFromFile = nullptr;
    QPushButton* btnSaveMapToFile = nullptr;
    QPushButton* btnDeleteMap = nullptr;
    QPushButton* btnClearMap = nullptr;
    QPushButton* btnPreviewMap = nullptr;
    QPushButton* btnExportInputMap = nullptr;
    QLineEdit* dbSC_MAP_FILE_DESCR = nullptr; ///< "Map File Description", editable
    QLineEdit* dbSC_MAP_FILE_NAME = nullptr;
    QLineEdit* dbSC_MAP_FILE_EXT = nullptr;
    QLineEdit* dbSC_MAP_FILE_SIZE = nullptr;
    QLineEdit* dbSC_MAP_FILE_DATE_LOADED = nullptr;
    /// The column beside the view for the layer tools and imports.
    QWidget* pnlMapTools = nullptr;

    /// The drawing the view shows (any CAD drawing), or null.
    std::shared_ptr<plat::cad::Drawing> CADImageInputMap() const { return mCADImageInputMap; }
    QVBoxLayout* toolsLayout() const;

    // --- handlers
    void btnLoadMapFromFileClick();
    void btnSaveMapToFileClick();
    void btnDeleteMapClick();
    void btnClearMapClick();
    /// Also run by the layer display's "Show Layers As in CAD file".
    void btnPreviewMapClick();
    void btnExportInputMapClick();
    void DNInputMapPictureChange();
    void DNInputMapMouseMove(double x, double y, double z);

signals:
    /// A drawing was loaded or previewed into the view.
    void mapShown();
    /// The view was emptied (cleared, map deleted, another scenario chosen).
    void mapCleared();

private:
    void createControls();
    void showMetadata();
    void showDrawing(std::shared_ptr<plat::cad::Drawing> drawing);
    /// Tells the user which kinds of the file's content the shown drawing lacks.
    void tellLeftOut(const QStringList& warnings);
    void clearView();
    bool guardsPass();

    TfrmScenarios& mForm;
    std::shared_ptr<plat::cad::Drawing> mCADImageInputMap;
};

} // namespace kelb

// "Import Grid Points - Tolvane Grid": the nodes of the editor's current prediction grid from a
// Tolvane grid file, whose values become the nodes' ground elevations.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "app/file_form_dialog.h"
#include "scenarios/imports/import_grid_points_tolvane_core.h"
#include "scenarios/scenarios_core.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kelb {
struct AppContext;
}

/// Opened modally by the scenario editor for its current scenario and grid (read on show, from the
/// editor's records, not from CurrentGridID). The whole file is read and checked before anything
/// is written; the grid's definition and nodes are then replaced in one transaction, so a file
/// that cannot be imported leaves the grid as it was.
class TfrmImportGridPointsTolvane : public kelb::FileFormDialog {
public:
    explicit TfrmImportGridPointsTolvane(kelb::AppContext& context, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr; ///< "Grid", "Help", "Debug"
    QWidget* tabGrid = nullptr;
    QWidget* tabHelp = nullptr;
    QWidget* tabDebug = nullptr;
    QPushButton* btnSelectFile = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lblFile = nullptr;
    QLabel* lblRows = nullptr;
    QLabel* lblCols = nullptr;
    QLabel* lblCurRow = nullptr;
    QPlainTextEdit* memGridFile = nullptr;
    QPlainTextEdit* Memo2 = nullptr; ///< the help text
    QPlainTextEdit* Memo1 = nullptr; ///< the "Debug" page

    void FormShow() override;
    void btnSelectFileClick();
    /// Loads the file's lines and shows them (all, or the first 21 when the user agrees for a
    /// file of more than 1000 lines).
    void LoadTolvaneGridFile(const QString& path);
    void btnImportClick();

    /// The scenario and grid imported into (read on show).
    const kelb::scenario_editor::RecordRef& scenario() const { return mScenario; }
    const kelb::scenario_editor::RecordRef& grid() const { return mGrid; }
    /// The chosen file ("" until one is chosen) and its lines.
    const QString& fileName() const { return mFileName; }
    const kelb::tolvane_import::TolvaneText& fileLines() const { return mLines; }

private:
    void createControls();

    kelb::scenario_editor::RecordRef mScenario;
    kelb::scenario_editor::RecordRef mGrid;
    QString mFileName;
    kelb::tolvane_import::TolvaneText mLines;
};

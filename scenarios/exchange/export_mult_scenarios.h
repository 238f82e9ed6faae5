// "Export Multiple Scenarios to ASCII Files": writes chosen scenarios of the current project to one
// exchange file each.
#pragma once

#include <QModelIndex>

#include "scenarios/exchange/scenario_files_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QTableView;

namespace plat::db {
class DataSetModel;
class Query;
} // namespace plat::db

namespace kelb {
class CellColourDelegate;
struct CellColours;
} // namespace kelb

/// Lists the current project's scenarios (all selected), and writes the selected ones, each
/// through the editor's ExportKrelFile, to "<name>.kelb" in the chosen folder, named by the scenario
/// code or numbered; the memo logs each file. Opened modally by the scenario editor.
class TfrmExportMultScenarios : public kelb::ScenarioFilesDialog {
public:
    /// \p link gives the editor's ExportKrelFile and the count of its list (empty members: the
    /// form exports through a kelb::KrelExchange of its own and counts its own list).
    TfrmExportMultScenarios(kelb::AppContext& context, kelb::ScenarioExchangeLink link = {},
                            QWidget* parent = nullptr);
    ~TfrmExportMultScenarios() override;

    plat::db::Query* QDD_Grid = nullptr;

    QLineEdit* edtExportFolder = nullptr;
    QPushButton* btnSelectExportFolder = nullptr;
    QLineEdit* Edit2 = nullptr;
    QTableView* cxGrid1 = nullptr;
    QLabel* lblCountSC1 = nullptr;
    QGroupBox* rgExportOptions = nullptr;
    QRadioButton* rbUseScenarioName = nullptr;
    QRadioButton* rbConsecutiveNumbering = nullptr;
    QPushButton* btnExportSelected = nullptr;
    QPushButton* btnClose = nullptr;

    /// The colour rule of the grid's "Active" column (drawing only), reachable for tests.
    kelb::CellColourDelegate* activeColours = nullptr;

    void FormShow() override;
    void Edit2Change();
    void btnSelectExportFolderClick();
    void btnExportSelectedClick();
    /// The colours of a grid cell: the "Active" cell green for 1 and red otherwise.
    kelb::CellColours cxGrid1QDD_GridSC_ACTIVE_OPTCustomDrawCell(const QModelIndex& index) const;

private:
    void createControls();
    void wireEvents();
    void openList();

    plat::db::DataSetModel* mModel = nullptr;
};

// The regional parameter presets: the influence parameters by region and state that the projects
// form copies into a project.
#pragma once

#include <QString>
#include <vector>

#include "app/dataset_list.h"
#include "calibration/tool_dialog.h"

class QModelIndex;
class QPushButton;
class QTableView;

namespace plat::db {
class Query;
class UpdateSql;
} // namespace plat::db

namespace kelb {
struct AppContext;
}

/// "Regional Parameters": every preset (STATE_PARAMS) with its region in an editable grid. The
/// state, order and values of a preset are typed into the grid and stored (committed) as soon as a
/// cell is left; the angle follows the tangent. Presets that came with the database ("Pre-Loaded")
/// can be neither edited nor deleted. "Add Record" shows the regions; "Select Region and Add" adds
/// an empty preset under the chosen region (refused without one). Export writes the presets to a
/// workbook or CSV file. Needs no current project. GUI thread only.
class TfrmRegional : public kelb::ToolDialog {
public:
    explicit TfrmRegional(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmRegional() override;

    // --- datasets (owned by the form)
    plat::db::Query* QST = nullptr;
    plat::db::UpdateSql* IBUST = nullptr;
    plat::db::Query* QRG = nullptr;

    // --- controls (the toolbar's navigator deletes, edits, posts and cancels the presets)
    kelb::DataSetList* cxGrid1 = nullptr;
    QTableView* cxGrid1QST = nullptr;
    QWidget* Panel1 = nullptr;
    kelb::DataSetList* cxGrid2 = nullptr;
    QTableView* cxGrid2QRG = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnClosePanel = nullptr;

    /// The region chosen for a new preset, -1 when none.
    int SelectedRegionID = -1;

    // --- event handlers
    void FormCreate();
    void FormShow() override;
    void FormDestroy();
    void btnNewClick() override;
    void btnClosePanelClick();
    void btnSelectClick();
    /// Whether the cell \p index of the preset grid may be edited: not in a Pre-Loaded row.
    bool cxGrid1QSTEditing(const QModelIndex& index) const;
    void QSTBeforePost();
    void QSTBeforeDelete();
    void btnExportClick() override;

    /// Whether row \p row of QST came with the database.
    bool preloaded(int row) const;

private:
    void createDatasets();
    void createControls();
    void wireEvents();
    void reopenPresets(int key);
    void deleteCurrentPreset();
    void editCurrentPreset();
};

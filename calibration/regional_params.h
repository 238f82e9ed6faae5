// The regional parameter presets: the influence parameters by region and state that the projects
// form copies into a project.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "app/dataset_list.h"

class QModelIndex;
class QPushButton;
class QTableView;
class THookHelpSystem;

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
class TfrmRegional : public QDialog {
public:
    explicit TfrmRegional(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmRegional() override;

    // --- datasets (owned by the form)
    plat::db::Query* QST = nullptr;
    plat::db::UpdateSql* IBUST = nullptr;
    plat::db::Query* QRG = nullptr;

    // --- controls
    kelb::DataSetList* cxGrid1 = nullptr;
    QTableView* cxGrid1QST = nullptr;
    /// Delete, edit, post and cancel of the presets.
    kelb::DataSetNavigator* DBNavigator2 = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnNew = nullptr;
    QWidget* Panel1 = nullptr;
    kelb::DataSetList* cxGrid2 = nullptr;
    QTableView* cxGrid2QRG = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnClosePanel = nullptr;

    /// The region chosen for a new preset, -1 when none.
    int SelectedRegionID = -1;

    // --- event handlers
    void FormCreate();
    void FormShow();
    /// Answers whether the form may close (refused while a preset is being edited).
    bool FormClose();
    void FormDestroy();
    void btnNewClick();
    void btnClosePanelClick();
    void btnSelectClick();
    /// Whether the cell \p index of the preset grid may be edited: not in a Pre-Loaded row.
    bool cxGrid1QSTEditing(const QModelIndex& index) const;
    void QSTBeforePost();
    void QSTBeforeDelete();
    void btnExportClick();
    void btnCloseClick();

    /// Whether row \p row of QST came with the database.
    bool preloaded(int row) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void createDatasets();
    void createControls();
    void wireEvents();
    void guarded(const std::function<void()>& body);
    bool editing() const;
    bool notEditing();
    void reopenPresets(int key);
    void deleteCurrentPreset();
    void editCurrentPreset();

    kelb::AppContext& mContext;
    THookHelpSystem* mHelpHook = nullptr;
    bool mShown = false;
};

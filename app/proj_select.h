// The project chooser: a read-only list of (active) projects with their scenario counts; the chosen one
// becomes the current project.
#pragma once

#include <QString>
#include <functional>

#include "app/form_dialog.h"

class QCheckBox;
class QPushButton;
class QTableView;

namespace plat::db {
class DataSetModel;
class Query;
} // namespace plat::db

namespace kelb {
struct AppContext;
}

/// "Select Project". Lists PR_ID, PR_CODE, PR_DESCR, PR_ACTIVE_OPT and SC_COUNT of the active
/// projects (all with "ALL Projects"); "Select and Close" or a double click makes the current row
/// the current project (CurrentProjectID, CurrentProjectCode, the main form's project panel).
/// Commits IBTransAC1 when it closes.
class TfrmProjSelect : public kelb::FormDialog {
public:
    /// \p showProjectCode puts a code into the main form's current-project panel (may be empty).
    TfrmProjSelect(kelb::AppContext& context, std::function<void(const QString&)> showProjectCode,
                   QWidget* parent = nullptr);
    ~TfrmProjSelect() override;

    plat::db::Query* QPR = nullptr;
    QTableView* cxGridProj = nullptr;
    QCheckBox* chkSelectALL = nullptr;
    QPushButton* btnSelect = nullptr;

    void FormCreate();
    void FormShow() override;
    void FormClose();
    void btnSelectClick();
    void cxGridProjDblClick();
    void chkSelectALLClick();

protected:
    void done(int result) override;

private:
    void BuildProjectSelectQuery();
    void selectCurrentAndClose();

    std::function<void(const QString&)> mShowProjectCode;
    plat::db::DataSetModel* mModel = nullptr;
    bool mClosed = false;
};

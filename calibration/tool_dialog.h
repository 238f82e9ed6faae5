// The dialog the calibration tools' record forms are built on: one dataset edited at a time, the
// toolbar over it, the close guard and the export file the user names.
#pragma once

#include <QString>

#include <functional>

#include "platform/ui/guarded_close_dialog.h"

class QPushButton;
class QShowEvent;
class QVBoxLayout;
class THookHelpSystem;

namespace plat::db {
class Query;
} // namespace plat::db

namespace kelb {

struct AppContext;
class DataSetNavigator;

/// A tool's record form: its edited dataset (setEditedDataset) is guarded so that the form does not
/// close while the dataset is being edited (standard message 3), and FormShow runs once, inside the
/// form's handler boundary, when the form is first shown. createToolbar() builds the row of "New",
/// "Export", the dataset's navigator and "Close" the tools share.
class ToolDialog : public plat::ui::GuardedCloseDialog {
public:
    // --- toolbar (created by createToolbar)
    QPushButton* btnNew = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnClose = nullptr;
    /// The navigator of the edited dataset.
    DataSetNavigator* DBNavigator2 = nullptr;

    // --- event handlers
    virtual void FormShow() = 0;
    virtual void btnNewClick() = 0;
    virtual void btnExportClick() = 0;
    /// Answers whether the form may close (refused while the dataset is edited).
    bool FormClose();
    void btnCloseClick();

    /// True while the edited dataset is in edit or insert state.
    bool editing() const;
    /// Whether the dataset is not being edited; otherwise standard message 3.
    bool notEditing();
    /// Runs \p body inside the form's handler boundary.
    void guarded(const std::function<void()>& body);

protected:
    ToolDialog(AppContext& context, QWidget* parent);

    void setEditedDataset(plat::db::Query* dataset) { mEdited = dataset; }
    /// Adds the toolbar on top of the form's layout and answers that layout. "New" is captioned
    /// \p newCaption; the navigator shows \p navigatorButtons of the edited dataset, and its cancel
    /// drops the edit.
    QVBoxLayout* createToolbar(const QString& newCaption, int navigatorButtons);
    /// Gives the form its help context and the hook that closes its help windows with it.
    void installHelp(int helpContext);
    /// Asks for the workbook an export writes: the tools' save dialog, then \p finalName of the
    /// chosen file, asked about when it differs from the chosen one and exists. Answers "" when the
    /// user cancelled either.
    QString chooseExportFile(const std::function<QString(const QString&)>& finalName);

    void showEvent(QShowEvent* event) override;
    /// FormClose() decides.
    bool mayClose() override { return FormClose(); }

    AppContext& mContext;
    THookHelpSystem* mHelpHook = nullptr;

private:
    plat::db::Query* mEdited = nullptr;
    bool mShown = false;
};

} // namespace kelb

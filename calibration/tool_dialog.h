// The dialog the calibration tools' record forms are built on: one dataset edited at a time, the
// toolbar over it, the edit guard on closing and the export file the user names.
#pragma once

#include <QString>

#include <functional>

#include "app/form_dialog.h"

class QPushButton;
class QVBoxLayout;

namespace plat::db {
class Query;
} // namespace plat::db

namespace kelb {

struct AppContext;
class DataSetNavigator;

/// A tool's record form: its edited dataset (setEditedDataset) is guarded so that the form does not
/// close while the dataset is being edited (standard message 3), and FormShow runs on the form's
/// first showing only (see FormDialog). createToolbar() builds the row of "New", "Export", the
/// dataset's navigator and "Close" the tools share.
class ToolDialog : public FormDialog {
public:
    // --- toolbar (created by createToolbar)
    QPushButton* btnNew = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnClose = nullptr;
    /// The navigator of the edited dataset.
    DataSetNavigator* DBNavigator2 = nullptr;

    // --- event handlers
    virtual void btnNewClick() = 0;
    virtual void btnExportClick() = 0;
    /// Answers whether the form may close (refused while the dataset is edited).
    bool FormClose();
    void btnCloseClick();

    /// True while the edited dataset is in edit or insert state.
    bool editing() const;
    /// Whether the dataset is not being edited; otherwise standard message 3.
    bool notEditing();

protected:
    ToolDialog(AppContext& context, QWidget* parent);

    void setEditedDataset(plat::db::Query* dataset) { mEdited = dataset; }
    /// Adds the toolbar on top of the form's layout and answers that layout. "New" is captioned
    /// \p newCaption; the navigator shows \p navigatorButtons of the edited dataset, and its cancel
    /// drops the edit.
    QVBoxLayout* createToolbar(const QString& newCaption, int navigatorButtons);
    /// Asks for the workbook an export writes: the tools' save dialog, then \p finalName of the
    /// chosen file, asked about when it differs from the chosen one and exists. Answers "" when the
    /// user cancelled either.
    QString chooseExportFile(const std::function<QString(const QString&)>& finalName);

    /// FormClose() decides.
    bool closeAllowed() override { return FormClose(); }

private:
    plat::db::Query* mEdited = nullptr;
};

} // namespace kelb

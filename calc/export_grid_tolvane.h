// The grid export form: one result quantity (or the elevation) of a prediction grid written to a
// Tolvane grid file.
#pragma once

#include <QString>

#include "app/form_dialog.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace plat::db {
class Query;
}
namespace kelb {
struct AppContext;
}

/// "Export Grid to Tolvane". Writes the grid whose GP_ID is the context's `CurrentGridID` (the
/// caller checks that it exists and has nodes). Reads in the data module's IBTransAC1 and changes
/// nothing in the database. The file is written through a temporary file, so an existing file of
/// the chosen name stays as it was until the new one is complete.
class TfrmExportGridTolvane : public kelb::FormDialog {
public:
    explicit TfrmExportGridTolvane(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmExportGridTolvane() override;

    QTabWidget* PageControl1 = nullptr; ///< "Export Options", "Help"
    QWidget* tsExportOptions = nullptr;
    QWidget* tsHelp = nullptr;
    QListWidget* lstDeformIndices = nullptr;
    QPushButton* btnExportTolvaneGridPointData = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lblFile = nullptr;
    QLabel* lblCount = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    plat::db::Query* QGP_Grid = nullptr;
    plat::db::Query* QGridPts = nullptr;

    void FormShow() override;
    void btnExportTolvaneGridPointDataClick();
    /// Writes grid CurrentGridID's quantity `index` to `fileName`; true when the file was written.
    /// A refused grid or a file that cannot be written is told to the user and gives false.
    bool WriteTolvaneGrid(const QString& fileName, int index);
    void btnCloseClick();
};

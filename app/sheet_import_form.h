// The family of worksheet import forms: one sheet of a workbook loaded into a grid for preview,
// then imported row by row. The scenario editor's point, measurement and vertex imports derive
// from it, and so can the drillhole import.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/grid_models.h"
#include "app/sheet_import.h"
#include "app/file_form_dialog.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace plat {
class Feedback;
}

namespace kelb {

struct AppContext;

/// A read-only table model over the rows of an import grid: every row as many cells as the sheet
/// has columns, the first "header" rows painted yellow, the vertical header showing each row's
/// grid index (from 0, as the import's messages count rows).
class SheetGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(SheetGridRows rows);
    const SheetGridRows& rows() const { return mRows; }
    /// Rows painted as header rows.
    void setHeaderRows(int count);
    int headerRows() const { return mHeaderRows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    SheetGridRows mRows;
    int mHeaderRows = 0;
};

} // namespace kelb

/// The layout and the sheet loading every worksheet import form shares: a page "Grid" with the
/// grid of the loaded sheet, the chosen file, row and column counts, the current row, the buttons
/// "Select and Load Excel File", "Import Data" and "Close", the spin boxes "Number of Header Rows
/// to Skip" (1 to 10) and "Select Sheet Number" (1 to 20), the check box "Append Points to
/// Dataset" (hidden unless a form shows it) and a row of value check boxes a form may fill; a page
/// "Help" with the form's instructions; a page "Debug" shown only with the debug setting.
///
/// The sheet is read by the platform's sheet reader (cached values only, bounded), every cell
/// turned into the grid's text by the form's cellText() rule; a file that cannot be read leaves
/// the grid empty and its reason reaches the handler boundary ("Error: " + message). While a sheet
/// is read and its columns sized, a progress bar and "Cancel" show beside the file's name, the
/// window is kept alive and the rest of the form is out of use; a cancelled read leaves the grid
/// empty and no file chosen.
///
/// btnImportClick runs the checks every import of the family makes, in their order (no file, the
/// form's own refusal, the column check, the start row), then the form's importRows(), which
/// checks every row before it writes anything and writes in one transaction; a row that cannot be
/// imported is reported with its grid index ("... on line <n>: <reason>") and nothing is written.
/// While the import runs the rest of the form is out of use and it cannot close; its progress bar
/// and "Cancel" show beside the file's name, the window is kept alive, and a cancelled import
/// writes nothing. GUI thread only.
class SheetImportForm : public kelb::FileFormDialog {
    Q_OBJECT
public:
    /// \p caption is the form's caption before the context suffix ("Import Prediction Points").
    SheetImportForm(kelb::AppContext& context, const QString& caption, QWidget* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QWidget* tabGrid = nullptr;
    QWidget* TabSheet1 = nullptr; ///< "Help"
    QWidget* tabDebug = nullptr;
    QTableView* StringGrid1 = nullptr;
    QLabel* lblFile = nullptr;
    QProgressBar* pbLoad = nullptr;       ///< the run's progress, shown while a sheet is read or imported
    QPushButton* btnCancelLoad = nullptr; ///< "Cancel", shown while a sheet is read or imported
    QLabel* lblRows = nullptr;
    QLabel* lblCols = nullptr;
    QLabel* lblCurRow = nullptr;
    QPushButton* btnSelectFile = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnClose = nullptr;
    QSpinBox* cxSpinEdit1 = nullptr; ///< "Number of Header Rows to Skip"
    QSpinBox* cxSpinEdit2 = nullptr; ///< "Select Sheet Number"
    QCheckBox* chkAppend = nullptr;  ///< "Append Points to Dataset"
    QPlainTextEdit* memHelp = nullptr;
    QPlainTextEdit* Memo1 = nullptr; ///< the "Debug" page

    void FormShow() override;
    void btnSelectFileClick();
    void btnImportClick();
    void cxSpinEdit1Click();
    void cxSpinEdit1PropertiesChange();
    void cxSpinEdit2PropertiesChange();
    void btnCancelLoadClick();
    /// The colours of a grid cell: header rows yellow.
    kelb::CellColours StringGrid1DrawCell(int row, int column) const;
    /// Loads sheet "Select Sheet Number" of \p FileName into the grid (see the class comment);
    /// \p feedback (may be null) gets the progress and is polled for cancellation.
    /// \throws plat::Abort when cancelled; what the sheet reader throws.
    void LoadExcelSheet(const QString& FileName, plat::Feedback* feedback = nullptr);

    /// The chosen file ("" until one is chosen).
    const QString& fileName() const { return mFileName; }
    /// The rows the grid holds.
    const kelb::SheetGridRows& gridRows() const;

protected:
    /// The grid's text of \p cell in \p column of a header or data row.
    virtual QString cellText(const plat::xlsx::Cell& cell, int column, bool headerRow) const;
    /// Reads what the form imports into from the scenario editor and answers the caption suffix.
    virtual QString readContext() = 0;
    /// A refusal before the column check (e.g. no value chosen), nothing to go on.
    virtual std::optional<QString> importRefusal() const { return std::nullopt; }
    /// The columns the import needs, and their description for the column message
    /// (". Columns for x,y,z values are required.").
    virtual int requiredColumns() const = 0;
    virtual QString requiredColumnsText() const = 0;
    /// The kind named in a failed row's message ("Scattered Points").
    virtual QString importKind() const = 0;
    /// Imports the grid's rows from \p startRow on; answers the closing message. \p feedback gets
    /// the progress (a form reads the rows through kelb::ForEachGridRow, then writes them) and is
    /// polled for cancellation; it wants debug lines, which go to the log, while the debug setting
    /// is on.
    /// \throws kelb::SheetRowError for a row that cannot be imported (nothing written), what the
    /// database throws otherwise.
    virtual QString importRows(int startRow, plat::Feedback& feedback) = 0;

    /// The row of value check boxes below the spin boxes, for a form's boxes.
    QVBoxLayout* optionsLayout() const { return mOptions; }
    void setHelpText(const QStringList& lines);
    kelb::AppContext& context() const { return mContext; }

private:
    void createControls();
    void wireEvents();
    /// Shows or hides the progress bar and "Cancel" of a run, the bar at 0.
    void showProgress(bool shown);
    void loadChosenFile();

    QString mCaption;
    QString mFileName;
    kelb::SheetGridModel* mModel = nullptr;
    QVBoxLayout* mOptions = nullptr;
};

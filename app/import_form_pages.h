// The pieces the file import forms show alike: the counts beside their buttons and the "Debug"
// page.
#pragma once

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

namespace kelb {

/// The labels an import form counts in while it loads and imports a file.
struct ImportCountLabels {
    QLabel* rows = nullptr;   ///< lblRows
    QLabel* cols = nullptr;   ///< lblCols
    QLabel* curRow = nullptr; ///< lblCurRow
};

/// Makes lblRows, lblCols and lblCurRow on \p page, one below the other above a stretch, in a
/// column added to \p panel.
ImportCountLabels AddImportCountLabels(QWidget* page, QHBoxLayout* panel);
/// Shows the counts of a form with no file loaded: "Number of Rows: ", "Number of Cols: ",
/// "Current Row: ".
void ClearImportCountLabels(const ImportCountLabels& labels);

/// The page "Debug" of an import form and its read-only memo.
struct ImportDebugPage {
    QWidget* page = nullptr;        ///< tabDebug
    QPlainTextEdit* memo = nullptr; ///< Memo1
};
/// Adds the page "Debug" (tabDebug, holding the read-only memo Memo1) as the last page of \p pages.
ImportDebugPage AddImportDebugPage(QTabWidget* pages);

} // namespace kelb

// The scenario exchange file as the scenario editor and the multi-scenario forms run it: the export and
// import of one scenario file with the editor's cursor, label, memo and messages.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace plat::ui {
class RunHost;
}

namespace kelb {

struct AppContext;

/// The scenario editor's `ExportKrelFile` and `ImportKrelFile` with their messages, and the two
/// exchange buttons of its "General" page. `TfrmScenarios` holds one and forwards to it:
///
///     bool TfrmScenarios::ExportKrelFile(int SC_ID, const QString& FileName, bool ShowMessage) {
///         // position QDD_Grid on SC_ID with ScrollResetSuppressed set
///         return mKrel.ExportKrelFile(SC_ID, FileName, ShowMessage);
///     }
///     bool TfrmScenarios::ImportKrelFile(const QString& FileName) {
///         const bool ok = mKrel.ImportKrelFile(FileName);
///         ReopenDatasets();   // and locate mKrel.importedScenarioId() in QDD_Grid
///         return ok;
///     }
///     void TfrmScenarios::btnExportScenarioClick() {   // after its scenario and edit guards
///         mKrel.exportScenarioCommand(SC_ID, SC_CODE, [this](int id, const QString& f) {
///             return ExportKrelFile(id, f, true); });
///     }
///     void TfrmScenarios::btnImportScenarioClick() {
///         mKrel.importScenarioCommand([this](const QString& f) { return ImportKrelFile(f); });
///     }
///
/// The multi-scenario forms (TfrmExportMultScenarios, TfrmImportMultScenarios) take the editor's
/// two methods through a ScenarioExchangeLink. GUI thread only; the widgets are not owned, and the
/// label and memo may be null.
class KrelExchange {
public:
    /// A file is read or written as a run of \p form's window (it pumps events; not null), which
    /// is disabled meanwhile; \p lblImport shows the line count until the export or import
    /// returns, \p memo gets an import's failure text.
    KrelExchange(AppContext& context, QWidget* form, QLabel* lblImport, QPlainTextEdit* memo);

    /// Writes scenario \p SC_ID to \p FileName (see kelb::krel::exportScenarioFile) with the wait
    /// cursor; a file that cannot be created shows "Error creating the output file: " and its
    /// reason; with \p ShowMessage a written file shows "The KELB Scenario file has been saved to
    /// an ASCII File". Answers whether the file was written. \throws plat::Error for other
    /// failures (the handler boundary shows them).
    bool ExportKrelFile(int SC_ID, const QString& FileName, bool ShowMessage);
    /// Imports the scenario file \p FileName into the current project (`CurrentProjectID`) with
    /// the wait cursor and its messages (the reader's failure, which also goes to the memo;
    /// "Imported Lines: <n>", also in the label; the units message). Answers true when the whole
    /// file was imported; nothing is written otherwise.
    bool ImportKrelFile(const QString& FileName);
    /// The scenario the last import created, -1 when it created none.
    int importedScenarioId() const { return mImported; }

    /// "Export Scenario (ASCII)" once the editor's guards have passed: the notice, the save dialog
    /// proposing the code with "." replaced by "_" (".kelb" added to a name without extension),
    /// then \p exportFile (the editor's ExportKrelFile with the message flag set).
    void exportScenarioCommand(int SC_ID, const QString& SC_CODE,
                               const std::function<bool(int, const QString&)>& exportFile);
    /// "Import Scenario (ASCII)": the open dialog, then \p importFile (the editor's ImportKrelFile)
    /// and "Scenario Imported" or "Scenario Import was not completed".
    void importScenarioCommand(const std::function<bool(const QString&)>& importFile);

private:
    /// The runs of the form's window.
    plat::ui::RunHost& runs() const;

    AppContext& mContext;
    QPointer<QWidget> mForm;
    QPointer<QLabel> mLabel;
    QPointer<QPlainTextEdit> mMemo;
    int mImported = -1;
};

/// What the multi-scenario forms use of the scenario editor that opens them. An empty member
/// falls back to a KrelExchange of the form's own.
struct ScenarioExchangeLink {
    /// The editor's ExportKrelFile: answers whether the file was written.
    std::function<bool(int SC_ID, const QString& FileName, bool ShowMessage)> ExportKrelFile;
    /// The editor's ImportKrelFile.
    std::function<bool(const QString& FileName)> ImportKrelFile;
};

} // namespace kelb

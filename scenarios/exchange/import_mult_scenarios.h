// "Import Multiple Scenarios from ASCII Files": imports chosen scenario files into the current project.
#pragma once

#include "scenarios/exchange/scenario_files_dialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

/// Lists the scenario files picked in a folder, one per memo line, and imports each through the
/// editor's ImportKrelFile, which shows each file's own messages; the end message counts the files
/// really imported and names the others. Opened modally by the scenario editor.
class TfrmImportMultScenarios : public kelb::ScenarioFilesDialog {
public:
    /// \p link gives the editor's ImportKrelFile (empty: a kelb::KrelExchange of the form's own).
    TfrmImportMultScenarios(kelb::AppContext& context, kelb::ScenarioExchangeLink link = {},
                            QWidget* parent = nullptr);
    ~TfrmImportMultScenarios() override;

    QLineEdit* edtImportFolder = nullptr;
    QPushButton* btnSelectExportFolder = nullptr;
    QPushButton* btnExportSelected = nullptr;
    QPushButton* btnClose = nullptr;

    void FormShow() override;
    /// "Select Import Folder and Files".
    void btnSelectExportFolderClick();
    /// "Import Selected Scenario Files".
    void btnExportSelectedClick();
    /// Selects line \p index of \p memo (nothing outside its lines) and focuses it.
    void SelectMemoLine(QPlainTextEdit* memo, int index);

private:
    void createControls();
    void wireEvents();
};

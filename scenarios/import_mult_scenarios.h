// "Import Multiple Scenarios from ASCII Files": imports chosen scenario files into the current project.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "scenarios/krel_exchange.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class THookHelpSystem;

namespace kelb {
struct AppContext;
}

/// Lists the scenario files picked in a folder, one per memo line, and imports each through the
/// editor's ImportKrelFile, which shows each file's own messages; the end message counts the files
/// really imported and names the others. Opened modally by the scenario editor.
class TfrmImportMultScenarios : public QDialog {
public:
    /// \p link gives the editor's ImportKrelFile (empty: a kelb::KrelExchange of the form's own).
    TfrmImportMultScenarios(kelb::AppContext& context, kelb::ScenarioExchangeLink link = {},
                            QWidget* parent = nullptr);
    ~TfrmImportMultScenarios() override;

    QLineEdit* edtImportFolder = nullptr;
    QPushButton* btnSelectExportFolder = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnExportSelected = nullptr;
    QPushButton* btnClose = nullptr;

    void FormCreate();
    void FormShow();
    /// "Select Import Folder and Files".
    void btnSelectExportFolderClick();
    /// "Import Selected Scenario Files".
    void btnExportSelectedClick();
    /// Selects line \p index of \p memo (nothing outside its lines) and focuses it.
    void SelectMemoLine(QPlainTextEdit* memo, int index);
    /// Ctrl+A in the memo: caret to the end, scrolled to it, all text selected.
    void Memo1KeyPress();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void wireEvents();
    void guarded(const std::function<void()>& body);

    kelb::AppContext& mContext;
    kelb::ScenarioExchangeLink mLink;
    std::unique_ptr<kelb::KrelExchange> mOwnExchange;
    THookHelpSystem* mHelpHook = nullptr;
};

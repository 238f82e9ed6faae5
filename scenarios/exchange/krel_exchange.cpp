// The scenario exchange file as the scenario editor and the multi-scenario forms run it: the export and
// import of one scenario file with the editor's cursor, label, memo and messages.
#include "scenarios/exchange/krel_exchange.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QWidget>

#include "app/datamod.h"
#include "app/kelb_context.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/ui/run_host.h"
#include "scenarios/exchange/krel_exchange_core.h"

namespace kelb {

namespace {

// Runs the export or import of one scenario file for a form and turns the result into messages.
// The two command methods show the dialogs and then call the function they are given, so the
// editor can do work of its own around the file methods. ExportKrelFile and ImportKrelFile do the
// file work as a run of the form's window, and the import keeps the key of the scenario it created
// for importedScenarioId.
const char kMsgExportNotice[] =
    "This procedure will export the KELB scenario input data to an ASCII file. \r\n\r\n"
    "Any associated maps will be exported as *.map files.";
const char kExportTitle[] = "Export Scenario File to ASCII";
const char kImportTitle[] = "Import ASCII File to Scenario";

// The count a file's lines leave in the label means nothing once the command is over.
auto clearedWhenDone(const QPointer<QLabel>& label) {
    // The capture copies the QPointer, which turns null when the label is destroyed, so the guard
    // can fire after the form has lost it.
    return qScopeGuard([label] {
        if (label)
            label->clear();
    });
}

} // namespace

KrelExchange::KrelExchange(AppContext& context, QWidget* form, QLabel* lblImport, QPlainTextEdit* memo)
    : mContext(context), mForm(form), mLabel(lblImport), mMemo(memo) {}

plat::ui::RunHost& KrelExchange::runs() const {
    return plat::ui::RunHost::of(mForm);
}

bool KrelExchange::ExportKrelFile(int SC_ID, const QString& FileName, bool ShowMessage) {
    const auto cleared = clearedWhenDone(mLabel);
    try {
        runs().run({.label = mLabel, .waitCursor = true}, [&](plat::ui::GuiFeedback& feedback) {
            krel::exportScenarioFile(mContext.DMMain->RIDEVI, SC_ID, FileName, &feedback);
        });
    } catch (const krel::OutputFileError& e) {
        mContext.log.LogAndShowMessage(QLatin1String(krel::kMsgOutputFileError) + e.message());
        return false;
    }
    if (ShowMessage)
        mContext.log.LogAndShowMessage(QLatin1String(krel::kMsgScenarioSaved));
    return true;
}

bool KrelExchange::ImportKrelFile(const QString& FileName) {
    const auto cleared = clearedWhenDone(mLabel);
    krel::ImportOutcome outcome;
    runs().run({.label = mLabel, .waitCursor = true}, [&](plat::ui::GuiFeedback& feedback) {
        outcome = krel::importScenarioFile(mContext.DMMain->RIDEVI, mContext.globals.CurrentProjectID,
                                           FileName, &feedback);
    });
    // An import that returns without a scenario resets this to -1, so the key of an earlier file
    // is not taken for this one's.
    mImported = outcome.scenarioIds.empty() ? -1 : outcome.scenarioIds.back();
    if (!outcome.failure.isEmpty() && mMemo)
        mMemo->appendPlainText(outcome.failure);
    // The messages get a run of their own after the wait-cursor run has ended; this one serves the
    // label while the boxes are up.
    runs().run(
        {.label = mLabel, .pumpIntervalMs = plat::ui::GuiFeedback::kNoPump},
        [&](plat::ui::GuiFeedback& lineCount) { krel::reportImport(mContext.log, outcome, &lineCount); });
    return outcome.imported;
}

void KrelExchange::exportScenarioCommand(int SC_ID, const QString& SC_CODE,
                                         const std::function<bool(int, const QString&)>& exportFile) {
    mContext.log.LogAndShowMessage(QLatin1String(kMsgExportNotice));
    QString code = SC_CODE.trimmed();
    code.replace(QLatin1Char('.'), QLatin1Char('_'));
    // The name is appended to UserDir directly, so UserDir must end with its separator.
    QString fileName = mContext.dialogs.saveFileName(QLatin1String(kExportTitle),
                                                     mContext.globals.UserDir + krel::safeFileBase(code) +
                                                         krel::kExchangeExtension,
                                                     QLatin1String(krel::kExchangeFilter));
    if (fileName.isEmpty())
        return;
    // "plan" becomes "plan.kelb", while "plan.txt" keeps the extension the user chose.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1String(krel::kExchangeExtension);
    // An existing file is replaced only once the new one is complete.
    exportFile(SC_ID, fileName);
}

void KrelExchange::importScenarioCommand(const std::function<bool(const QString&)>& importFile) {
    const QString fileName = mContext.dialogs.openFileName(
        QLatin1String(kImportTitle), mContext.globals.UserDir, QLatin1String(krel::kExchangeFilter));
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    // The argument is evaluated first, so the messages of importFile itself come before this
    // closing one.
    mContext.log.LogAndShowMessage(
        QLatin1String(importFile(fileName) ? krel::kMsgScenarioImported : krel::kMsgScenarioNotImported));
}

} // namespace kelb

// The scenario editor's table exports and its exchange files of one or several scenarios.
#pragma once

#include <QObject>
#include <QString>

#include "scenarios/exchange/krel_exchange.h"

class QTableView;
class TfrmScenarios;

namespace kelb {

/// The export buttons of the editor's lists (the scenario list to a workbook or CSV file, the
/// parcel, vertex, point, measurement, grid and node grids to workbooks as they show them) and the
/// four exchange buttons ("Export Scenario (ASCII)", "Import Scenario (ASCII)", "Export Multiple
/// Scenarios (ASCII)", "Import Multiple Scenarios (ASCII)"). Installed by installEditorPages (a
/// child of the form); takes the buttons over with TfrmScenarios::enableCommand. Every file is
/// written through a temporary file that replaces the target only when complete; a workbook always
/// gets the extension ".xlsx". GUI thread only.
class EditorExports : public QObject {
public:
    explicit EditorExports(TfrmScenarios& form);

    void btnExportClick();
    void btnExportRectPanelsClick();
    void btnExportPolyPanelsClick();
    void btnExportPolyPointsClick();
    void btnExportScatPointsClick();
    void btnExportDynamicClick();
    void btnExportGridClick();
    void btnExportGridDefsClick();

    void btnExportScenarioClick();
    void btnImportScenarioClick();
    void btnExportALLScenariosClick();
    void btnImportMULTScenariosClick();

    /// Writes scenario \p SC_ID to \p FileName with the editor's list standing on it (see
    /// KrelExchange::ExportKrelFile); answers whether the file was written.
    bool ExportKrelFile(int SC_ID, const QString& FileName, bool ShowMessage);
    /// Imports the scenario file \p FileName into the current project, then reloads the editor on
    /// the new scenario (see KrelExchange::ImportKrelFile); answers whether it was imported.
    bool ImportKrelFile(const QString& FileName);
    /// The editor's two methods and its scenario count, for the multi-scenario forms.
    ScenarioExchangeLink exchangeLink();

private:
    /// Asks for the workbook a grid export writes; "" when cancelled.
    QString chooseWorkbook();
    /// Writes the table \p view shows to a chosen workbook; false when cancelled.
    bool exportView(QTableView* view);
    bool noRecordEdited();

    TfrmScenarios& mForm;
    KrelExchange mKrel;
};

} // namespace kelb

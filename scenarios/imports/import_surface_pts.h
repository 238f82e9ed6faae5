// "Import Prediction Points": the scattered prediction points of the editor's current scenario
// from one sheet of a workbook.
#pragma once

#include <array>

#include "app/sheet_import_form.h"
#include "scenarios/imports/import_surface_pts_core.h"
#include "scenarios/scenarios_core.h"

class QCheckBox;

/// Opened modally by the scenario editor for its current scenario (read on show). Without "Append
/// Points to Dataset" the import replaces the scenario's points, with it the new points follow
/// the old ones; either way the whole sheet is checked first and written in one transaction.
class TfrmImportSurfacePts : public SheetImportForm {
public:
    explicit TfrmImportSurfacePts(kelb::AppContext& context, QWidget* parent = nullptr);

    /// The value check boxes, in kelb::import_surface_pts::kValueColumns order (all unchecked at first).
    QCheckBox* chkSU = nullptr;
    QCheckBox* chkVX = nullptr;
    QCheckBox* chkVY = nullptr;
    QCheckBox* chkTX = nullptr;
    QCheckBox* chkTY = nullptr;
    QCheckBox* chkEX = nullptr;
    QCheckBox* chkEY = nullptr;
    QCheckBox* chkEM = nullptr;
    QCheckBox* chkEG = nullptr;

    /// The scenario imported into (read on show).
    const kelb::scenario_editor::RecordRef& scenario() const { return mScenario; }

protected:
    QString readContext() override;
    std::optional<QString> importRefusal() const override;
    int requiredColumns() const override;
    QString requiredColumnsText() const override;
    QString importKind() const override;
    QString importRows(int startRow, plat::Feedback& feedback) override;

private:
    kelb::import_surface_pts::Options options() const;
    std::array<QCheckBox*, kelb::import_surface_pts::kValueColumns.size()> valueBoxes() const;

    kelb::scenario_editor::RecordRef mScenario;
};

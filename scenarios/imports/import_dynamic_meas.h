// "Import Dynamic Measurements": the dynamic measurements of the editor's current scattered point
// from one sheet of a workbook.
#pragma once

#include <array>

#include "app/sheet_import_form.h"
#include "scenarios/imports/import_dynamic_meas_core.h"
#include "scenarios/scenarios_core.h"

class QCheckBox;

/// Opened modally by the scenario editor for its current point (read on show). The import replaces
/// the point's measurements; the whole sheet is checked first and written in one transaction. The
/// grid shows the first column of the data rows as dates "mm/dd/yyyy".
class TfrmImportDynamicMeas : public SheetImportForm {
public:
    explicit TfrmImportDynamicMeas(kelb::AppContext& context, QWidget* parent = nullptr);

    /// The value check boxes, in kelb::import_dynamic_meas::kValueColumns order (subsidence checked at
    /// first).
    QCheckBox* chkSU = nullptr;
    QCheckBox* chkVX = nullptr;
    QCheckBox* chkVY = nullptr;
    QCheckBox* chkEM = nullptr;
    QCheckBox* chkEG = nullptr;

    /// The point imported into and its scenario (read on show).
    const kelb::scenario_editor::RecordRef& point() const { return mPoint; }
    const kelb::scenario_editor::RecordRef& scenario() const { return mScenario; }

protected:
    QString cellText(const plat::xlsx::Cell& cell, int column, bool headerRow) const override;
    QString readContext() override;
    std::optional<QString> importRefusal() const override;
    int requiredColumns() const override;
    QString requiredColumnsText() const override;
    QString importKind() const override;
    QString importRows(int startRow, plat::Feedback& feedback) override;

private:
    kelb::import_dynamic_meas::Values values() const;

    kelb::scenario_editor::RecordRef mPoint;
    kelb::scenario_editor::RecordRef mScenario;
};

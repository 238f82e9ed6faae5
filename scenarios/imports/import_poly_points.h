// "Import Polygonal Parcel Points": the vertices of the editor's current polygonal parcel from one
// sheet of a workbook.
#pragma once

#include "app/sheet_import_form.h"
#include "scenarios/imports/import_poly_points_core.h"
#include "scenarios/scenarios_core.h"

/// Opened modally by the scenario editor for its current parcel (read on show). The import replaces
/// the parcel's vertices; the whole sheet is checked first and written in one transaction.
class TfrmImportPolyPoints : public SheetImportForm {
public:
    explicit TfrmImportPolyPoints(kelb::AppContext& context, QWidget* parent = nullptr);

    /// The parcel imported into and its scenario (read on show).
    const kelb::scenario_editor::RecordRef& parcel() const { return mParcel; }
    const kelb::scenario_editor::RecordRef& scenario() const { return mScenario; }

protected:
    QString readContext() override;
    std::optional<QString> importRefusal() const override;
    int requiredColumns() const override;
    QString requiredColumnsText() const override;
    QString importKind() const override;
    QString importRows(int startRow, plat::Feedback& feedback) override;

private:
    kelb::scenario_editor::RecordRef mParcel;
    kelb::scenario_editor::RecordRef mScenario;
};

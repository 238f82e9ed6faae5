// "Import Drillhole Data": the layers of the percent-hardrock form's current drillhole from one
// sheet of a workbook.
#pragma once

#include "app/sheet_import_form.h"
#include "calibration/hardrock_core.h"

class QCheckBox;

/// Opened modally by TfrmHardRock for its current drillhole, which it is given when created.
/// The sheet holds one layer per row: start depth, thickness, description;
/// the import replaces the hole's layers, the whole sheet checked first and written in one
/// transaction. A sheet with nothing below its header rows is refused, so an import never only
/// deletes the layers.
class TfrmImportDrillholeData : public SheetImportForm {
public:
    /// \p drillhole is the hole imported into (none when its id is not positive: the import is
    /// refused).
    TfrmImportDrillholeData(kelb::AppContext& context, const kelb::DrillholeRef& drillhole,
                            QWidget* parent = nullptr);

    /// "Restrict Import by Blank Cell in First Column": always so (hidden, checked).
    QCheckBox* chkRestrict = nullptr;

    /// The drillhole imported into.
    const kelb::DrillholeRef& drillhole() const { return mHole; }

protected:
    QString cellText(const plat::xlsx::Cell& cell, int column, bool headerRow) const override;
    QString readContext() override;
    std::optional<QString> importRefusal() const override;
    int requiredColumns() const override;
    QString requiredColumnsText() const override;
    QString importKind() const override;
    QString importRows(int startRow, plat::Feedback& feedback) override;

private:
    kelb::DrillholeRef mHole;
};

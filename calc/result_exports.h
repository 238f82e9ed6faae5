// The result exports of the calculation form: workbooks and CSV files of the result tables, one
// file per point or node for the dynamic results, the curve files and the Tolvane grid export.
#pragma once

#include "calc/result_exports_core.h"

#include <QObject>

#include <functional>

class QPushButton;
class QTableView;
class TfrmCalculate;

namespace kelb {

/// The export commands of the calculation form's result pages. Created by the form (its child).
/// Every file is written through a temporary file that replaces the target only when complete;
/// an existing file is replaced only after the user confirmed it.
class ResultExports : public QObject {
    Q_OBJECT

public:
    explicit ResultExports(TfrmCalculate& form);

    QPushButton* btnExportScatPointsFinal = nullptr;
    QPushButton* btnExportCSVScatPointsFinal = nullptr;
    QPushButton* btnExportGridPointData = nullptr;
    QPushButton* btnExportCSVGridPointData = nullptr;
    QPushButton* btnExportTolvaneGridPointData = nullptr;
    QPushButton* btnExportScatPointsDynamic = nullptr;
    /// The form's "Custom Export CSV" button.
    QPushButton* btnExportCustomDynamCSV = nullptr;
    QPushButton* btnExportGridPointsDynamic = nullptr;
    QPushButton* btnExportCSVGridPointsDynamic = nullptr;

    void btnExportScatPointsFinalClick();
    void btnExportCSVScatPointsFinalClick();
    void btnExportGridPointDataClick();
    void btnExportCSVGridPointDataClick();
    void btnExportTolvaneGridPointDataClick();
    void btnExportScatPointsDynamicClick();
    void btnExportCustomDynamCSVClick();
    void btnExportGridPointsDynamicClick();
    void btnExportCSVGridPointsDynamicClick();

    /// Opens the Tolvane export form modally for CurrentGridID (tests replace it to drive the form).
    std::function<void()> runTolvaneForm;

private:
    bool checkScatPoints();
    bool checkGridPoints();
    /// Asks for a file; answers the path with its forced extension, or "" when cancelled or when
    /// the user declined replacing an existing file.
    QString chooseFile(bool csv, const QString& proposed = {});
    void exportTable(QTableView* view, bool csv);
    void exportPerPoint(bool scatPoints, bool csv);
    bool confirmReplace(const QStringList& files);

    TfrmCalculate& mForm;
};

} // namespace kelb

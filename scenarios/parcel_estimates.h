// The estimates the scenario editor computes as the user types: the supercritical subsidence
// factor of a parcel or of the "Tools" page, and the automatic edge-effect offsets of a
// rectangular parcel.
#pragma once

#include <QObject>
#include <QPalette>

#include <optional>

class TfrmScenarios;

namespace plat::db {
class Query;
}

namespace kelb {

/// The editor's estimates (a child of the form): follows the form's fieldEdited signal and takes
/// over btnCalcSSF and btnCalcEdge. Results go into the parcel's edits as typed values, so the
/// record stores them when it is posted.
class ParcelEstimates : public QObject {
    Q_OBJECT
public:
    explicit ParcelEstimates(TfrmScenarios& form);

    /// The factor in percent of source 0 (rectangular parcel), 1 (polygonal parcel) or 2 ("Tools"
    /// page) from its "Percent Hardrock" text; nothing when the text is no number.
    std::optional<double> CalcSuperCritSF(int source);
    /// The average edge-effect offset of the current rectangular parcel (nothing without an
    /// estimate mode); writes the depth into "Avg Panel Depth for Edge Effect".
    std::optional<double> AverageEdgeEffect();
    /// With "Auto Calculation" as the rectangular edge-effect mode, fills the four auto offsets.
    void UpdateAutoEdgeOffsets();
    void btnCalcSSFClick();
    void btnCalcEdgeClick();

private:
    void fieldEdited(plat::db::Query* dataset, const QString& field);
    void updateFactor(int source);

    TfrmScenarios& mForm;
    QPalette mDepthPalette;
};

} // namespace kelb

// Elevations and slopes on the scenario editor's pages: the average elevation of one polygonal
// parcel or of all, one elevation for selected scattered points, and the slope parameters of the
// current point, of all points and of every node of a grid.
#pragma once

#include <QObject>

class TfrmScenarios;

namespace kelb {

/// The elevation and slope commands of the editor (a child of the form). Takes over its
/// btnCalcAvgParcElev, btnCalcAvgElevAll, btnAssignElevScat, btnCalcSlopeScat, btnCalcSlopeAll and
/// btnCalcSlopeGrid. "Calc Avg Elevation" and "Assign Average Elevation" are the editor's own.
class ElevationCommands : public QObject {
    Q_OBJECT
public:
    explicit ElevationCommands(TfrmScenarios& form);

    void btnCalcAvgParcElevClick();
    void btnCalcAvgElevAllClick();
    void btnAssignElevScatClick();
    void btnCalcSlopeScatClick();
    void btnCalcSlopeAllClick();
    void btnCalcSlopeGridClick();

private:
    bool surfaceGridListed();
    /// The checks the slopes of the points start with: the scenario listed and not edited, its
    /// points listed and a surface grid beside them (or the message that it is missing).
    bool pointSlopesMayStart();

    TfrmScenarios& mForm;
};

} // namespace kelb

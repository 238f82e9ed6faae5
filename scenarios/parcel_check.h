// The polygonal parcel checks on the scenario editor's parcel pages: "Check Parcel", "Check All
// Parcels", "Calculate Edge Effect", "Rotate Parcel Points", and "Reverse Order" of a profile of
// scattered points.
#pragma once

#include "scenarios/parcel_check_core.h"

#include <QObject>

#include <optional>
#include <vector>

class TfrmScenarios;

namespace kelb {

/// The parcel-check commands of the editor (a child of the form). Takes over the editor's
/// btnCheckParcel, btnCheckAllParcels, btnCalculateEdgeEffect, btnRotateParcel and
/// btnReverseOrder; their progress goes to the polygonal progress log memProgressPoly.
class ParcelChecks : public QObject {
    Q_OBJECT
public:
    explicit ParcelChecks(TfrmScenarios& form);

    void btnCheckParcelClick();
    void btnCheckAllParcelsClick();
    void btnCalculateEdgeEffectClick();
    void btnRotateParcelClick();
    void btnReverseOrderClick();
    /// Closes the current parcel's outline with a copy of its first vertex (asked first unless
    /// \p flgSilent) and answers whether the outline is closed now. For the tools that need a
    /// closed outline; the caller refreshes the editor.
    bool SetLastVertexEqualToFirst(bool flgSilent);

private:
    bool guards();
    /// Reads the parcel and asks what the check needs; nothing when it is refused or cancelled.
    /// The lines (refusals included) go to \p lines.
    std::optional<parcel_check::CheckPlan> prepareCheck(const parcel_check::RecordRef& parcel,
                                                        std::vector<parcel_check::CheckLine>& lines);
    void report(const std::vector<parcel_check::CheckLine>& lines);
    void memo(const QString& line);

    TfrmScenarios& mForm;
};

} // namespace kelb

// The structure component: one schema with its container and the per-server options that are set
// with the form that holds it.
#pragma once

#include "src/common/dbcCompObj.h"

namespace dravik {

/// Stands for one schema: owns one TObjs. Dravik's window holds two, master and target.
class TDBStructure : public TCustomDBStructure {
public:
    /// Makes the container and makes itself its structure.
    explicit TDBStructure(QObject* aOwner = nullptr);
    /// Releases the container.
    ~TDBStructure() override;

    /// The container's role in a comparison; crUnknownRole while no comparer uses it.
    TCompareRoleType CompareRole() const;
    /// The container.
    TObjs* Metadata() const;
};

} // namespace dravik

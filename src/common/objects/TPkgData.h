// Schema object kind: a package of stored routines with its header and body.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A package of stored routines with its header and body.
class TPkgData final : public TDbObj {
public:
    /// Sets the kind code dboPackage.
    explicit TPkgData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TPkgData"); }
};

} // namespace dravik

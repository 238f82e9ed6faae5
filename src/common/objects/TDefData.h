// Schema object kind: a default object of other servers; never made on the Firebird paths.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A default object of other servers; never made on the Firebird paths.
class TDefData final : public TDbObj {
public:
    /// Sets the kind code dboDefault.
    explicit TDefData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TDefData"); }
};

} // namespace dravik

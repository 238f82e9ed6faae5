// Schema object kind: a generator (sequence).
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A generator (sequence).
class TGnrData final : public TDbObj {
public:
    /// Sets the kind code dboGenerator.
    explicit TGnrData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TGnrData"); }
};

} // namespace dravik

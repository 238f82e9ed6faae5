// Schema object kind: an exception with its message.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// An exception with its message.
class TExcData final : public TDbObj {
public:
    /// Sets the kind code dboException.
    explicit TExcData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TExcData"); }
};

} // namespace dravik

// Schema object kind: a rule of other servers; never made on the Firebird paths.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A rule of other servers; never made on the Firebird paths.
class TRulData final : public TDbObj {
public:
    /// Sets the kind code dboRule.
    explicit TRulData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TRulData"); }
};

} // namespace dravik

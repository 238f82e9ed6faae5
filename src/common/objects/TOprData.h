// Schema object kind: an operator of PostgreSQL; never made on the Firebird paths.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// An operator of PostgreSQL; never made on the Firebird paths.
class TOprData final : public TDbObj {
public:
    /// Sets the kind code dboOperator.
    explicit TOprData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TOprData"); }

    // --- Its part of the shared steps of TDbObj
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

} // namespace dravik

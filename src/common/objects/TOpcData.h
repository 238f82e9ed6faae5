// Schema object kind: an operator class of PostgreSQL; never made on the Firebird paths.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// An operator class of PostgreSQL; never made on the Firebird paths.
class TOpcData final : public TDbObj {
public:
    /// Sets the kind code dboOperatorClass.
    explicit TOpcData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TOpcData"); }

    // --- Its part of the shared steps of TDbObj
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

} // namespace dravik

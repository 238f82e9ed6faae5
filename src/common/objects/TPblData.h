// Schema object kind: a publication of other servers; never made on the Firebird paths.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A publication of other servers; never made on the Firebird paths.
class TPblData final : public TDbObj {
public:
    /// Sets the kind code dboPublication.
    explicit TPblData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TPblData"); }
};

} // namespace dravik

// Schema object kind: a character-set conversion of PostgreSQL; never made on the Firebird paths.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A character-set conversion of PostgreSQL; never made on the Firebird paths.
class TCnvData final : public TDbObj {
public:
    /// Sets the kind code dboConversion.
    explicit TCnvData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TCnvData"); }
};

} // namespace dravik

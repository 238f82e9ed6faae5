// Schema object kind: a user-defined collation of a character set.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A user-defined collation of a character set.
class TCltData final : public TDbObj {
public:
    /// Sets the kind code dboCollation.
    explicit TCltData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TCltData"); }
};

} // namespace dravik

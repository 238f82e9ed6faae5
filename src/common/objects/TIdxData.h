// Schema object kind: an index on a table.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// An index.
class TIdxData final : public TDbObj {
public:
    /// Sets the kind code dboIndex.
    explicit TIdxData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TIdxData"); }

    /// The indexed table.
    QString TblName;
};

} // namespace dravik

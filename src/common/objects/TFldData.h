// Schema object kind: one typed item, a column of a table or view, a routine parameter or result,
// or the type of a domain.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A typed item. Columns and parameters are not filed in a kind list: they live in the field
/// lists of their owner, which owns them.
class TFldData final : public TDbObj {
public:
    /// Sets the kind code dboField and the owner (not owned, may be null).
    TFldData(TCustomObjs* aObjs, TDbObj* aOwnObj = nullptr);
    QString ClassName() const override { return QStringLiteral("TFldData"); }

    /// The name of the owning table, view, routine or domain.
    QString OwnName;
    /// The owning object (not owned), or null.
    TDbObj* OwnObj = nullptr;
};

} // namespace dravik

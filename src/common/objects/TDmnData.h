// Schema object kind: a domain, a named column type whose type item it owns.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A domain. Its type, default, nullability, check and collation live in its type item.
class TDmnData final : public TDbObj {
public:
    /// Sets the kind code dboDomain and makes the type item, owned by the domain.
    explicit TDmnData(TCustomObjs* aObjs);
    ~TDmnData() override;
    QString ClassName() const override { return QStringLiteral("TDmnData"); }

    /// The domain's type item (owned; its OwnObj is the domain).
    const std::unique_ptr<TFldData> fData;
};

} // namespace dravik

// Schema object kind: an external function declared from a library module.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// An external function. Owns its arguments and its return value.
class TUdfData final : public TDbObj {
public:
    /// Sets the kind code dboFunction and makes the return value item.
    explicit TUdfData(TCustomObjs* aObjs);
    ~TUdfData() override;
    QString ClassName() const override { return QStringLiteral("TUdfData"); }

    /// The arguments, in argument order.
    NamedList<TFldData> PrmList;
    /// The return value (owned; its OwnObj is the function).
    const std::unique_ptr<TFldData> RtnFld;
};

} // namespace dravik

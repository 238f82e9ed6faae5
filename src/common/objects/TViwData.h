// Schema object kind: a view with its columns.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A view. Owns its columns, in column order.
class TViwData final : public TDbObj {
public:
    /// Sets the kind code dboView.
    explicit TViwData(TCustomObjs* aObjs);
    ~TViwData() override;
    QString ClassName() const override { return QStringLiteral("TViwData"); }

    /// The columns, each under its name, in column order.
    NamedList<TFldData> Flds;
};

} // namespace dravik

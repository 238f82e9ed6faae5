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

    /// The view must be dropped and created again even when its definition is unchanged, because
    /// something it depends on is dropped and re-created. Writing it also writes the paired view's
    /// flag.
    bool ReCreate() const { return fReCreate; }
    void setReCreate(bool Value);

    /// The columns, each under its name, in column order.
    NamedList<TFldData> Flds;

private:
    bool fReCreate = false;
};

} // namespace dravik

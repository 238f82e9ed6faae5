// Schema object kind: an event; never filled on the Firebird paths.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// An event; never filled on the Firebird paths.
class TEvtData final : public TDbObj {
public:
    /// Sets the kind code dboEvent.
    explicit TEvtData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TEvtData"); }
};

} // namespace dravik

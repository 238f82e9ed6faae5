// Schema object kind: a member routine of an Oracle object type; never made on the Firebird paths.
#pragma once

#include "src/common/objects/TPrcData.h"

namespace dravik {

/// A member routine of an object type (other servers).
class TMemberPrcData final : public TPrcData {
public:
    explicit TMemberPrcData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TMemberPrcData"); }
};

} // namespace dravik

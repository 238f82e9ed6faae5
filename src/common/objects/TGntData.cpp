// Schema object kind: one grant of privileges or of a role.
#include "src/common/objects/TGntData.h"

namespace dravik {

TGntData::TGntData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboGrant);
}

} // namespace dravik

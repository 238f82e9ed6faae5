// Schema object kind: a role (for other servers also a login or a database user).
#include "src/common/objects/TRolData.h"

namespace dravik {

TRolData::TRolData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboRole);
}

} // namespace dravik

// Schema object kind: an exception with its message.
#include "src/common/objects/TExcData.h"

namespace dravik {

TExcData::TExcData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboException);
}

} // namespace dravik

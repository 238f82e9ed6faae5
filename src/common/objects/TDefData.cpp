// Schema object kind: a default object of other servers; never made on the Firebird paths.
#include "src/common/objects/TDefData.h"

namespace dravik {

TDefData::TDefData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboDefault);
}

} // namespace dravik

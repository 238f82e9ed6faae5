// Schema object kind: a publication of other servers; never made on the Firebird paths.
#include "src/common/objects/TPblData.h"

namespace dravik {

TPblData::TPblData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboPublication);
}

} // namespace dravik

// Schema object kind: an index on a table.
#include "src/common/objects/TIdxData.h"

namespace dravik {

TIdxData::TIdxData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboIndex);
}

} // namespace dravik

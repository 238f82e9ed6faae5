// Schema object kind: a generator (sequence).
#include "src/common/objects/TGnrData.h"

namespace dravik {

TGnrData::TGnrData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboGenerator);
}

} // namespace dravik

// Schema object kind: an event; never filled on the Firebird paths.
#include "src/common/objects/TEvtData.h"

namespace dravik {

TEvtData::TEvtData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboEvent);
}

} // namespace dravik

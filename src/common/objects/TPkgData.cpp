// Schema object kind: a package of stored routines with its header and body.
#include "src/common/objects/TPkgData.h"

namespace dravik {

TPkgData::TPkgData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboPackage);
}

} // namespace dravik

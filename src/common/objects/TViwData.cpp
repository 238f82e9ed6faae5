// Schema object kind: a view with its columns.
#include "src/common/objects/TViwData.h"

namespace dravik {

TViwData::TViwData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboView);
}

TViwData::~TViwData() {
    Flds.clear();
}

} // namespace dravik

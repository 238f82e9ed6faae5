// Schema object kind: one typed item, a column, a parameter or the type of a domain.
#include "src/common/objects/TFldData.h"

namespace dravik {

TFldData::TFldData(TCustomObjs* aObjs, TDbObj* aOwnObj) : TDbObj(aObjs), OwnObj(aOwnObj) {
    setObjType(dboField);
}

} // namespace dravik

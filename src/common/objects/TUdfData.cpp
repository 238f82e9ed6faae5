// Schema object kind: an external function declared from a library module.
#include "src/common/objects/TUdfData.h"

namespace dravik {

TUdfData::TUdfData(TCustomObjs* aObjs) : TDbObj(aObjs), RtnFld(std::make_unique<TFldData>(aObjs, this)) {
    setObjType(dboFunction);
}

TUdfData::~TUdfData() {
    PrmList.clear();
}

} // namespace dravik

// Schema object kind: a domain, a named column type whose type item it owns.
#include "src/common/objects/TDmnData.h"

namespace dravik {

TDmnData::TDmnData(TCustomObjs* aObjs) : TDbObj(aObjs), fData(std::make_unique<TFldData>(aObjs, this)) {
    setObjType(dboDomain);
}

TDmnData::~TDmnData() = default;

} // namespace dravik

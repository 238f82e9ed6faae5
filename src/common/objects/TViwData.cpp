// Schema object kind: a view with its columns.
#include "src/common/objects/TViwData.h"

namespace dravik {

TViwData::TViwData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboView);
}

TViwData::~TViwData() {
    Flds.clear();
}

void TViwData::setReCreate(bool Value) {
    fReCreate = Value;
    if (auto* ref = dynamic_cast<TViwData*>(RefObj()); ref && ref->fReCreate != Value)
        ref->fReCreate = Value;
}

} // namespace dravik

// Schema object kind: an operator of PostgreSQL; never made on the Firebird paths.
#include "src/common/objects/TOprData.h"

#include "src/common/objects/TCustomObjs.h"

namespace dravik {

TOprData::TOprData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboOperator);
}

std::pair<QString, TDbObject> TOprData::maskedNameAndKind() const {
    return {ObjName(), dboOperator};
}

KindListBase* TOprData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Opr;
}

} // namespace dravik

// Schema object kind: an operator class of PostgreSQL; never made on the Firebird paths.
#include "src/common/objects/TOpcData.h"

#include "src/common/objects/TCustomObjs.h"

namespace dravik {

TOpcData::TOpcData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboOperatorClass);
}

std::pair<QString, TDbObject> TOpcData::maskedNameAndKind() const {
    return {ObjName(), dboOperatorClass};
}

KindListBase* TOpcData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Opc;
}

} // namespace dravik

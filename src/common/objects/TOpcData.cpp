// Schema object kind: an operator class of PostgreSQL; never made on the Firebird paths.
#include "src/common/objects/TOpcData.h"

namespace dravik {

TOpcData::TOpcData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboOperatorClass);
}

} // namespace dravik

// Schema object kind: an operator of PostgreSQL; never made on the Firebird paths.
#include "src/common/objects/TOprData.h"

namespace dravik {

TOprData::TOprData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboOperator);
}

} // namespace dravik

// Schema object kind: a rule of other servers; never made on the Firebird paths.
#include "src/common/objects/TRulData.h"

namespace dravik {

TRulData::TRulData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboRule);
}

} // namespace dravik

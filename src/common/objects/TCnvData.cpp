// Schema object kind: a character-set conversion of PostgreSQL; never made on the Firebird paths.
#include "src/common/objects/TCnvData.h"

namespace dravik {

TCnvData::TCnvData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboConversion);
}

} // namespace dravik

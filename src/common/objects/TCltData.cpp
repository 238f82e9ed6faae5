// Schema object kind: a user-defined collation of a character set.
#include "src/common/objects/TCltData.h"

namespace dravik {

TCltData::TCltData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboCollation);
}

} // namespace dravik

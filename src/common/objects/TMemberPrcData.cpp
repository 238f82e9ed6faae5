// Schema object kind: a member routine of an Oracle object type; never made on the Firebird paths.
#include "src/common/objects/TMemberPrcData.h"
#include "src/common/objects/TPrcData.h"

namespace dravik {

TMemberPrcData::TMemberPrcData(TCustomObjs* aObjs) : TPrcData(aObjs) {}

} // namespace dravik

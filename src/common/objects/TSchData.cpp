// Schema object kind: a schema of servers that have schemas; the Firebird paths never make one.
#include "src/common/objects/TSchData.h"

namespace dravik {

TSchData::TSchData(TCustomObjs* aObjs) : TDbObj(aObjs) {}

} // namespace dravik

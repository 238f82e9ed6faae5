// Schema object kind: a table with its ordered columns.
#include "src/common/objects/TTblData.h"

namespace dravik {

TTblData::TTblData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboTable);
    if (DatabaseType() == dbMSSQL)
        Flds.setCaseSensitivity(Qt::CaseInsensitive);
}

TTblData::~TTblData() {
    // The columns go first, while the table they may link to is still whole.
    Flds.clear();
}

} // namespace dravik

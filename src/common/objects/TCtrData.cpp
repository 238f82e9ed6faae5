// Schema object kind: a table constraint (primary, unique or foreign key, check).
#include "src/common/objects/TCtrData.h"

namespace dravik {

TCtrData::TCtrData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setctType(ctFKey);
    setObjType(dboConstraint);
}

void TCtrData::setctType(TConstraintType Value) {
    fCtType = Value;
    switch (Value) {
    case ctPKey:
        setObjType(dboPKey);
        break;
    case ctUnique:
        setObjType(dboUnique);
        break;
    case ctFKey:
        setObjType(dboFKey);
        break;
    case ctCheck:
        setObjType(dboCheck);
        break;
    case ctDefault:
        setObjType(dboDefault);
        break;
    case ctReferences:
        setObjType(dboReferences);
        break;
    case ctKey:
    case ctNotNull:
        break;
    }
}

} // namespace dravik

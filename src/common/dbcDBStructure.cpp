// The structure component: one schema with its container and per-server options.
#include "src/common/dbcDBStructure.h"

namespace dravik {

TDBStructure::TDBStructure(QObject* aOwner) : TCustomDBStructure(aOwner) {
    fObjs = std::make_unique<TObjs>();
    fObjs->setDBStructure(this);
}

TDBStructure::~TDBStructure() {
    fObjs.reset();
}

TCompareRoleType TDBStructure::CompareRole() const {
    return fObjs ? fObjs->CompareRole() : crUnknownRole;
}

TObjs* TDBStructure::Metadata() const {
    return static_cast<TObjs*>(fObjs.get());
}

} // namespace dravik

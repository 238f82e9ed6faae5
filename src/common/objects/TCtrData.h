// Schema object kind: a table constraint (primary, unique or foreign key, check).
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// Kinds of constraint; a set holds bit n for kind n.
enum TConstraintType : int {
    ctPKey = 0,
    ctUnique = 1,
    ctFKey = 2,
    ctCheck = 3,
    ctKey = 4,
    ctDefault = 5,
    ctNotNull = 6,
    ctReferences = 7,
};

/// A constraint. An unnamed one carries the server's name in SysName.
class TCtrData final : public TDbObj {
public:
    /// A new constraint reads as a foreign key of kind code dboConstraint until its kind is set.
    explicit TCtrData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TCtrData"); }

    TConstraintType ctType() const { return fCtType; }
    /// Also sets the kind code (ctKey and ctNotNull leave it).
    void setctType(TConstraintType Value);
    /// The constrained table.
    QString TblName() const { return fTblName; }
    void setTblName(const QString& Value) { fTblName = Value; }

private:
    TConstraintType fCtType = ctFKey;
    QString fTblName;
};

} // namespace dravik

// Schema object kind: one grant, a set of privileges on one object or a role membership given to
// one grantee.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A grant.
class TGntData final : public TDbObj {
public:
    /// Sets the kind code dboGrant.
    explicit TGntData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TGntData"); }

    /// The privileges granted.
    TGrantPrivilegeSet Privilege;
    /// The grantee.
    QString User;
    /// The grantee's kind (dboUser, dboRole, dboProcedure, ...).
    TDbObject GntUserType = dboUnknown;
    /// The object the privileges are on, or the granted role of a role membership.
    QString GntObjName;
    /// The kind of that object; dboRole makes the grant a role membership.
    TDbObject GntObjType = dboUnknown;
    /// 1 when the grant carries the grant (or admin) option.
    int Option = 0;
    /// The column names the privileges are limited to.
    QStringList Flds;
    /// The member of CompareObjects that governs the grant.
    TCmpObjType CmpGrantType = coGrant;
};

} // namespace dravik

// Schema object kind: a role (for other servers also a login or a database user).
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// What a TRolData stands for: a role, a login or a user.
enum TUserType : int { usrRol = 0, usrLgn = 1, usrUsr = 2 };

/// A role.
class TRolData final : public TDbObj {
public:
    /// Sets the kind code dboRole.
    explicit TRolData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TRolData"); }

    /// The role's owner as read.
    QString OwnName;
    TUserType UserType = usrRol;
};

} // namespace dravik

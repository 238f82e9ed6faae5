// Schema object kind: a role (for other servers also a login or a database user), and the compare
// steps that create, describe and drop roles.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// What a TRolData stands for: a role, a login or a user.
enum TUserType : int { usrRol = 0, usrLgn = 1, usrUsr = 2 };

/// A role. Roles, logins and users pair only with objects of the same kind and name.
class TRolData final : public TDbObj {
public:
    /// Sets the kind code dboRole.
    explicit TRolData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TRolData"); }

    /// The role's owner as read.
    QString OwnName;
    /// Non-zero for an application role (other servers).
    int IsAppRole = 0;
    /// Login attributes of other servers; the Firebird readers leave them empty, and no text of
    /// this system writes them.
    QString LoginName;
    QString Password;
    QString EncryptedPassword;
    TUserType UserType = usrRol;

    // --- Overridden slots
    /// "Role: ", "Login: " or "User: " + name.
    QString ReadObjKeyDef() const override;
    /// The owner comment line when the owner is known, then "CREATE ROLE " + name.
    QString Def() const override;
    /// Def.
    QString CreateDef() const override;
    /// "DROP ROLE " + name.
    QString DropDef() const override;

    // --- Its part of the shared steps of TDbObj
    QString descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const override;
    QString exportFileKind() const override;
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

// --- Compare steps, run while coRole is compared.

/// Creates the master roles, logins and users the target lacks, in that order.
void CreateRoles(TCustomDBComparer& aComparer);
/// Writes the descriptions of paired roles that differ; roles are not otherwise altered.
void AlterRoles(TCustomDBComparer& aComparer);
/// Drops the target users, logins and roles the master lacks.
void DropRoles(TCustomDBComparer& aComparer);

} // namespace dravik

// Schema object kind: one grant, a set of privileges on one object or a role membership given to
// one grantee, and the compare steps that revoke and give grants.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A grant. Grants are never altered: a grant is identified by its whole text (its key is that
/// text without identifier quoting), so a changed grant is an old one to revoke and a new one to
/// give. The whole grant text a script reader may store instead of the fields is the Body.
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
    /// Not 0 when the grant carries the grant (or admin) option: 1 as a rule, 2 for the admin
    /// option as Firebird 3.0 records it.
    int Option = 0;
    /// The column names the privileges are limited to.
    QStringList Flds;
    /// The member of CompareObjects that governs the grant.
    TCmpObjType CmpGrantType = coGrant;

    // --- Overridden slots
    /// The grant's text as SQL dialect 1 writes it (no identifier is quoted), so the key does not
    /// depend on quoting: two grants are the same grant exactly when these texts are equal.
    QString ReadObjKeyDef() const override;
    /// "GRANT " + privileges [+ " ON " + object] + " TO " + grantee, with " WITH GRANT OPTION"
    /// (" WITH ADMIN OPTION" for a role membership) when it carries the option. On Firebird a view
    /// is named as a table is, without the word VIEW.
    QString Def() const override;
    /// "REVOKE " + privileges + " FROM " + grantee. A privilege held with the grant option is
    /// revoked together with the option.
    QString DropDef() const override;

    // --- Its part of the shared steps of TDbObj
    QString exportFileKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
    void dropBeforeUsed(TDbObj* aUsed, TDependObj* aEntry) override;

private:
    /// Quotes a name for the grant's texts; unquoted for the key.
    QString name(const QString& aName, bool aForKey) const;
    QString privilegePart(bool aForKey) const;
    QString granteePart(bool aForKey) const;
    QString defText(bool aForKey) const;
};

// --- Compare steps, run while coGrant, coRoleGrant or coUserGrant is compared.

/// Revokes the target grants the master does not give in the same form.
void DropGrants(TCustomDBComparer& aComparer);
/// Gives the master grants the target lacks, and those the script took away by dropping their
/// object.
void CreateGrants(TCustomDBComparer& aComparer);

} // namespace dravik

// Schema object kind: a package of stored routines with its header and body, and the compare
// steps that drop and create packages.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A package: its header's source in HeaderBody, its body's source in Body (both from BEGIN on,
/// as the server stores them).
class TPkgData final : public TDbObj {
public:
    /// Sets the kind code dboPackage.
    explicit TPkgData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TPkgData"); }

    /// Set by the script reader when the statement it read was the package body (its text went
    /// to Body rather than to HeaderBody).
    bool ParseBody = false;
    /// The header's source text.
    QString HeaderBody;

    /// The statement that creates or replaces the header: on Firebird 3.0 and later
    /// "CREATE OR ALTER PACKAGE " + name CR LF "    AS" CR LF + header.
    QString HeaderDef() const;
    /// The statement that creates the body: on Firebird 3.0 and later
    /// "RECREATE PACKAGE BODY " + name CR LF "    AS" CR LF + body.
    QString BodyDef() const;

    // --- Overridden slots
    /// HeaderDef, and when there is a body, the terminator line and BodyDef.
    QString Def() const override;
    /// "DROP PACKAGE " + name.
    QString DropDef() const override;

    // --- Its part of the shared steps of TDbObj
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

// --- Compare steps, run for a Firebird (or Oracle) target whatever is compared.

/// Drops the target packages the master lacks.
void DropPackages(TCustomDBComparer& aComparer);
/// Packages on both sides are not altered: one that differs gets a warning comment in the script.
void AlterPackages(TCustomDBComparer& aComparer);
/// Creates the master packages the target lacks: the header, then the body.
void CreatePackages(TCustomDBComparer& aComparer);

} // namespace dravik

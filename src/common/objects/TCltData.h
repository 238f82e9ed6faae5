// Schema object kind: a user-defined collation of a character set, and the compare steps that
// create, re-create and drop collations.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A user-defined collation.
class TCltData final : public TDbObj {
public:
    /// Sets the kind code dboCollation; a new collation is case and accent sensitive.
    explicit TCltData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TCltData"); }

    /// The character set.
    QString Charset;
    /// The collation it derives from.
    QString BaseCollation;
    /// An external collation name.
    QString ExtCollation;
    bool PadSpace = false;
    bool CaseSensitive = true;
    bool AccentSensitive = true;
    /// A specific-attributes text.
    QString Attributes;

    // --- Overridden slots (the drop text is the inherited one)
    /// "CREATE COLLATION " + name CR LF "FOR " + character set CR LF, the source, the pad, case and
    /// accent rules and the attributes, each on a line of its own; empty for other servers.
    QString Def() const override;
    /// Def itself (also for an excluded collation).
    QString CreateDef() const override;

    // --- Its part of the shared steps of TDbObj
    QString descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const override;
    QString exportFileKind() const override;
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

// --- Compare steps, run in every comparison.

/// Creates the master collations the target lacks.
void CreateCollations(TCustomDBComparer& aComparer);
/// Drops and creates again every collation whose definition differs.
void AlterCollations(TCustomDBComparer& aComparer);
/// Drops the target collations the master lacks.
void DropCollations(TCustomDBComparer& aComparer);

} // namespace dravik

// Schema object kind: an exception with its message, and the compare steps that drop, create and
// alter exceptions.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// An exception with its message. Exceptions are matched by key in the other schema's list.
class TExcData final : public TDbObj {
public:
    /// Sets the kind code dboException.
    explicit TExcData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TExcData"); }

    /// The message text, without quotes.
    QString Msg;
    /// Not consulted by the comparison.
    bool Compare = false;

    // --- Overridden slots (the drop text is the inherited one)
    /// "CREATE EXCEPTION " + name + " " + the message as a string literal.
    QString Def() const override;
    /// "ALTER EXCEPTION " + name + " " + the message as a string literal.
    QString AlterDef() const override;

    // --- Its part of the shared steps of TDbObj
    QString descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const override;
    QString exportFileKind() const override;
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

// --- Compare steps, run while coException is compared. Some take the master and the
// target schema, the executor and the compared kinds; the others the comparer, which holds them.

/// Drops the target exceptions whose key the master lacks.
void DropExceptions(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                    TCmpObjSetType aCompareObjects);
/// Creates the master exceptions whose key the target lacks.
void CreateExceptions(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                      TCmpObjSetType aCompareObjects);
/// Alters the exceptions whose message differs and writes the descriptions that differ.
void AlterExceptions(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                     TCmpObjSetType aCompareObjects);

} // namespace dravik

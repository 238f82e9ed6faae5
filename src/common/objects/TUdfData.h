// Schema object kind: an external function declared from a library module, and the compare steps
// that declare, re-declare and drop external functions.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// An external function. Owns its arguments and its return value. It cannot be altered: it is
/// dropped and declared again, after the routines, triggers, computed columns and views that use
/// it have been emptied or dropped.
class TUdfData final : public TDbObj {
public:
    /// Sets the kind code dboFunction and makes the return value item.
    explicit TUdfData(TCustomObjs* aObjs);
    ~TUdfData() override;
    QString ClassName() const override { return QStringLiteral("TUdfData"); }

    /// The arguments, in argument order.
    NamedList<TFldData> PrmList;
    /// The return value (owned; its OwnObj is the function).
    const std::unique_ptr<TFldData> RtnFld;
    /// The entry point name in the module.
    QString EntryPoint;
    /// The library module name.
    QString ModuleName;
    /// The server frees the returned memory.
    bool FreeIt = false;

    // --- Overridden slots (the drop text is the inherited one)
    /// "DECLARE EXTERNAL FUNCTION " + name CR LF + arguments CR LF + "RETURNS " ... CR LF +
    /// "ENTRY_POINT '...' MODULE_NAME '...'".
    QString Def() const override;
    /// The inherited cascade, then the views and computed columns that use the function.
    void DoBeforeDrop() override;
    /// The inherited part, then the views and computed columns that used the function come back
    /// in their master form.
    void DoAfterDrop() override;

    // --- Its part of the shared steps of TDbObj
    QString descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const override;
    QString exportFileKind() const override;
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
};

// --- Compare steps, run while coFunction is compared. Some take the master and the
// target schema, the executor and the compared kinds; the others the comparer, which holds them.

/// Declares the master external functions the target lacks.
void DeclareFunctions(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                      TCmpObjSetType aCompareObjects);
/// Drops and declares again every external function whose declaration differs, its dependants
/// emptied or dropped first.
void AlterFunctions(TCustomDBComparer& aComparer);
/// Drops the target external functions the master lacks.
void DropFunctions(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                   TCmpObjSetType aCompareObjects);

} // namespace dravik

// Schema object kind: a stored procedure, or with Func a stored function, with its parameters and
// its empty-body technique, and the compare steps that empty, create and alter routines.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A stored procedure or function. Owns its parameters and results.
///
/// A routine that others depend on can neither be dropped nor change its parameters while they
/// exist, so the cascade first gives dependants a minimal empty body that references nothing and
/// writes the full body back at the end (RestoreBody). New routines are created with the empty
/// body first, so routines that call each other can all be declared before any full body is
/// compiled.
class TPrcData : public TDbObj {
public:
    /// Sets the kind code dboProcedure.
    explicit TPrcData(TCustomObjs* aObjs);
    ~TPrcData() override;
    QString ClassName() const override { return QStringLiteral("TPrcData"); }

    /// The full body must be written again at the end of the procedure steps. Writing it also
    /// writes the paired object's flag.
    bool RestoreBody() const { return fRestoreBody; }
    void setRestoreBody(bool Value);
    /// ReturnsTable, or a first result of type TABLE (other servers).
    bool HasReturnsTable() const;

    /// The body as extracted from the database; kept, not consulted by the comparison.
    QString SourceBody;
    /// The input parameters, in declaration order.
    NamedList<TFldData> Params;
    /// The output parameters of a procedure, or the return value of a function.
    NamedList<TFldData> Returns;
    /// Returns a table (other servers).
    bool ReturnsTable = false;
    /// Not consulted by the comparison.
    bool SelectProc = false;
    /// The number of a numbered routine (other servers).
    int Number = 0;
    /// Not consulted by the comparison.
    TGrantPrivilegeSet Grant;
    /// A function (texts say FUNCTION) rather than a procedure.
    bool Func = false;
    // Attributes of other servers' routines.
    QString ObjFile;
    QString LinkSymbol;
    QString Language;
    QString Volatile;
    bool ProcStrict = false;
    QString RetValue;
    bool RetSetOf = false;
    QString ProcOption;
    bool ModifiesSqlData = false;
    int DynamicResultSets = 0;
    bool Deterministic = false;
    bool Exportable = false;
    QString ParameterStyle;
    QString ExternalName;
    TMySqlProcOptionsSet MySqlOptions;

    // --- Overridden slots
    /// The key, as lists file the routine.
    QString GetCaption() const override;
    /// "CREATE PROCEDURE " (or "CREATE FUNCTION ") + name + ParamDef + " AS" CR LF + body.
    QString Def() const override;
    /// The inherited cascade, then the computed columns that use the routine are dropped.
    void DoBeforeDrop() override;
    /// The inherited preparation, then the views the routine uses are created, or dropped and
    /// created again when their definitions differ.
    void DoBeforeCreate() override;
    /// "DROP PROCEDURE " (or "DROP FUNCTION ") + name; empty when CompExclude.
    QString DropDef() const override;
    /// "ALTER PROCEDURE " (or "ALTER FUNCTION ") + name + ParamDef + " AS" CR LF + body.
    QString AlterDef() const override;

    /// " BEGIN RETURN NULL; END" for a function; " BEGIN EXIT; END" for a procedure without
    /// results, " BEGIN SUSPEND; END" with results.
    QString EmptyBody() const;
    /// True when Body equals EmptyBody without its surrounding blanks.
    bool hasEmptyBody() const;
    /// The parameter and result list text: "(" params ")" CR LF, then " RETURNS(" results ")" CR LF
    /// for a procedure or " RETURNS " result CR LF for a function. The argument serves other
    /// servers; results are always written.
    QString ParamDef(bool ReturnsDef = true) const;
    /// The CREATE text of the routine with its empty body; empty when CompExclude.
    QString EmptyDef() const;
    /// The ALTER text of the routine with its empty body.
    QString AlterEmptyDef() const;
    /// Replaces the body by the empty body when the routine exists in the target and is not empty
    /// yet: its UseOf links go off and the master routine gets RestoreBody; with GenSQL the ALTER
    /// statement is written and CurrentDefinition follows.
    void AssignEmptyBody(bool GenSQL);
    /// Called on a master routine before a view that uses it is created: when the target routine
    /// still has other parameters or results, it gets the master's now, with the empty body, after
    /// the routines and triggers that use it are emptied and the views that use it dropped (the
    /// server refuses to take away a result a view selects). AlterProcedures writes the full body.
    void ApplySignature();

    // --- Its part of the shared steps of TDbObj
    QString descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const override;
    QString exportFileKind() const override;
    std::pair<QString, TDbObject> maskedNameAndKind() const override;
    std::vector<const TDbObj*> describedMembers() const override;
    QString exportHeaderDef() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
    void addCreateStatement() override;
    void addCreateDescriptions(TCustomSQLExec& aExec) const override;
    void createBeforeUser(TDbObj* aUser, TDependObj* aEntry) override;
    void dropBeforeUsed(TDbObj* aUsed, TDependObj* aEntry) override;

private:
    /// The keyword of the texts: "FUNCTION " or "PROCEDURE ".
    QString routineKeyword() const;

    bool fRestoreBody = false;
};

// --- Compare steps, run while coProcedure is compared. They reach the schemas, the executor and
// the compared kinds through the comparer.

/// Empties the target-only routines that still use something, then drops them.
void EmptyProcedureBodies(TCustomDBComparer& aComparer);
/// Creates the master routines the target lacks, each with its empty body; their full bodies
/// follow in AlterProcedures.
void CreateProcedures(TCustomDBComparer& aComparer);
/// Changes signatures with empty bodies first, alters what differs, and restores every emptied
/// body. Run twice; the second run writes only what changed in between.
/// \throws plat::Error "Procedure not found: <name>" when a routine that calls a target routine is
/// missing from the target's routines.
void AlterProcedures(TCustomDBComparer& aComparer);

} // namespace dravik

// Schema object kind: a stored procedure, or with Func a stored function, with its parameters and
// its empty-body technique.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A stored procedure or function. Owns its parameters and results.
///
/// A routine that others depend on can neither be dropped nor change its parameters while they
/// exist, so the cascade first gives dependants a minimal empty body that references nothing and
/// writes the full body back at the end (RestoreBody).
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

    /// The input parameters, in declaration order.
    NamedList<TFldData> Params;
    /// The output parameters of a procedure, or the return value of a function.
    NamedList<TFldData> Returns;
    /// A function (texts say FUNCTION) rather than a procedure.
    bool Func = false;
    /// Returns a table (other servers).
    bool ReturnsTable = false;

    /// " BEGIN RETURN NULL; END" for a function; " BEGIN EXIT; END" for a procedure without
    /// results, " BEGIN SUSPEND; END" with results.
    QString EmptyBody() const;
    /// True when Body equals EmptyBody without its surrounding blanks.
    bool hasEmptyBody() const;
    /// The parameter and result list text ("(" params ")" CR LF " RETURNS(" results ")" CR LF).
    QString ParamDef(bool ReturnsDef = true) const;
    /// The CREATE text of the routine with its empty body; empty when CompExclude.
    QString EmptyDef() const;
    /// Replaces the body by the empty body when the routine exists in the target and is not empty
    /// yet: its UseOf links go off and the master routine gets RestoreBody; with GenSQL the ALTER
    /// statement is written and CurrentDefinition follows.
    void AssignEmptyBody(bool GenSQL);

private:
    bool fRestoreBody = false;
};

} // namespace dravik

// The member routines of object types derive from TPrcData.
#include "src/common/objects/TMemberPrcData.h"

// Schema object kind: a trigger of a table or view, or a database trigger.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A trigger. Like a routine it is given an empty body while what it uses is dropped or changed,
/// and its full body is written back later (RestoreBody).
class TTrgData final : public TDbObj {
public:
    /// Sets the kind code dboTrigger.
    explicit TTrgData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TTrgData"); }

    /// The table or view the trigger belongs to, or "DATABASE" for a database trigger.
    QString OwnName() const { return fOwnName; }
    /// Stores the name and looks the owner up in the trigger's container (a table, else a view).
    void setOwnName(const QString& Value);
    /// The owning table or view (not owned), or null.
    TDbObj* OwnObj() const { return fOwnObj; }
    /// The full body must be written again. Writing it also writes the paired object's flag.
    bool RestoreBody() const { return fRestoreBody; }
    void setRestoreBody(bool Value);

    /// The body as first read.
    QString SourceBody;
    /// The body with which the script last created the trigger; empty when it was created with
    /// its empty body.
    QString CreateBody;

    /// " AS Declare variable I integer;" CR LF "BEGIN I = 0; END".
    QString EmptyBody() const;
    /// True when Body equals EmptyBody without its surrounding blanks.
    bool hasEmptyBody() const;
    /// Def with the body replaced by the empty body.
    QString EmptyDef();
    /// Replaces the body by the empty body when the trigger exists in the target and is not empty
    /// yet: its UseOf links go off, the master trigger gets RestoreBody, and the ALTER statement
    /// is written.
    void AssignEmptyBody();

private:
    QString fOwnName;
    TDbObj* fOwnObj = nullptr;
    bool fRestoreBody = false;
};

} // namespace dravik

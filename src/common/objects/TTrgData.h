// Schema object kind: a trigger of a table or view, a database trigger or a DDL trigger, with its
// empty-body technique and the compare steps that empty, drop, create and alter triggers.
#pragma once

#include <QtGlobal>

#include "src/common/dbcClasses.h"
#include "src/common/objects/trigger_types.h"

namespace dravik {

/// A trigger. Like a routine it is given an empty body while what it uses is dropped or changed,
/// and its full body is written back later (RestoreBody).
class TTrgData final : public TDbObj {
public:
    /// Sets the kind code dboTrigger; a new trigger is active.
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

    /// The body as first read; SourceDef uses it.
    QString SourceBody;
    /// The body with which the script last created the trigger; empty when it was created with
    /// its empty body.
    QString CreateBody;
    bool Active = true;
    TBefAftType BefAft = baUnknown;
    TInsUpdDelSet InsUpdDel;
    /// The firing position among the owner's triggers.
    int Position = 0;
    /// The server's trigger type code (RDB$TRIGGER_TYPE): a table trigger's timing and actions,
    /// or the class and events of a database or DDL trigger (64 bits on Firebird 3.0 and later).
    qint64 Typ = 0;
    /// Column names of an update trigger limited to columns (other servers).
    QStringList Flds;
    // Clauses of other servers' triggers.
    QString RefNew;
    QString RefOld;
    QString RefRem;
    QString RefNewTbl;
    QString RefOldTbl;
    QString RefParent;
    QString WhenExpr;
    bool ForEachRow = false;
    bool ForEachStatement = false;
    QString Mode;
    TASASQLDialect ASADialect = asaSybaseSQL;
    bool WithAppend = false;
    bool NotForReplication = false;
    /// For a database trigger, the event written after "ON " ("CONNECT", "TRANSACTION COMMIT").
    QString EventType;

    // --- Overridden slots
    /// The header (owner, active state, events, position) followed by the body.
    QString Def() const override;
    /// A trigger of a view first empties the view's other triggers; then the inherited cascade.
    void DoBeforeDrop() override;
    /// "DROP TRIGGER " + name.
    QString DropDef() const override;
    /// "ALTER TRIGGER " + name CR LF + body.
    QString AlterDef() const override;
    /// The header followed by the body as first read.
    QString SourceDef() override;

    /// True for a DDL trigger (Firebird 3.0 and later), which fires on metadata statements.
    bool IsDDLTrigger() const;
    /// The type code of a DDL trigger that fires before (or, with aAfter, after) the given events,
    /// each written as the header writes it ("CREATE TABLE", "ANY DDL STATEMENT"). Answers false
    /// (and leaves aTyp) when an event names no DDL event.
    static bool DDLTriggerTyp(bool aAfter, const QStringList& aEvents, qint64& aTyp);
    /// " AS Declare variable I integer;" CR LF "BEGIN I = 0; END".
    QString EmptyBody() const;
    /// True when Body equals EmptyBody without its surrounding blanks.
    bool hasEmptyBody() const;
    /// Def with the body replaced by the empty body.
    QString EmptyDef() const;
    /// Replaces the body by the empty body when the trigger exists in the target and is not empty
    /// yet: its UseOf links go off, the master trigger gets RestoreBody, and the ALTER statement
    /// is written.
    void AssignEmptyBody();

    // --- Its part of the shared steps of TDbObj
    QString descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const override;
    QString exportFileKind() const override;
    std::pair<QString, TDbObject> maskedNameAndKind() const override;
    QString exportHeaderDef() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
    void addCreateStatement() override;
    void dropBeforeUsed(TDbObj* aUsed, TDependObj* aEntry) override;

private:
    /// "CREATE TRIGGER " + name, owner, active state, events and position.
    QString header() const;
    /// The events of a DDL trigger ("ANY DDL STATEMENT", "CREATE TABLE OR DROP TABLE").
    QString ddlEvents() const;

    QString fOwnName;
    TDbObj* fOwnObj = nullptr;
    bool fRestoreBody = false;
};

// --- Compare steps, run while coTrigger is compared. Some take the master and the
// target schema, the executor and the compared kinds; the others the comparer, which holds them.

/// Empties the target-only triggers of views before their views are dropped.
void EmptyTriggerBodies(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                        TCmpObjSetType aCompareObjects);
/// Drops the target-only triggers.
void DropTriggers(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                  TCmpObjSetType aCompareObjects);
/// Creates the master triggers the target lacks.
void CreateTriggers(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                    TCmpObjSetType aCompareObjects);
/// Alters the triggers whose body differs or was emptied, re-creates those whose header differs,
/// and writes the bodies of triggers created empty.
void AlterTriggers(TCustomDBComparer& aComparer);

} // namespace dravik

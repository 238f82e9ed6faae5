// Schema object kind: a view with its columns, its create and drop cascades, and the compare
// steps that drop, create and re-create views.
#pragma once

#include "src/common/dbcClasses.h"

namespace dravik {

/// A view. Owns its columns, in column order. Views cannot be altered in place: a changed view is
/// dropped (its dependants emptied or dropped first) and created again (its triggers with empty
/// bodies right after it, its grants later).
class TViwData final : public TDbObj {
public:
    /// Sets the kind code dboView.
    explicit TViwData(TCustomObjs* aObjs);
    ~TViwData() override;
    QString ClassName() const override { return QStringLiteral("TViwData"); }

    /// The view must be dropped and created again even when its definition is unchanged, because
    /// something it depends on is dropped and re-created. Writing it also writes the paired view's
    /// flag.
    bool ReCreate() const { return fReCreate; }
    void setReCreate(bool Value);
    /// The column list text (GetFlds).
    QString FldsSeq() const { return GetFlds(); }

    /// The columns, each under its name, in column order.
    NamedList<TFldData> Flds;
    /// Not consulted by the comparison.
    TGrantPrivilegeSet Grant;
    // Attributes of other servers' views.
    bool Force = false;
    QString OfType;
    QString ObjIdent;
    QStringList ObjIdentFlds;
    QString Algorithm;
    QString Definer;
    QString SqlSecurity;
    bool WithEncryption = false;
    bool WithSchemaBinding = false;
    bool WithViewMetadata = false;

    /// "(" CR LF + the quoted column names separated by "," CR LF + ")", or empty without columns.
    QString GetFlds() const;

    // --- Overridden slots
    /// "CREATE VIEW " + name + GetFlds + CR LF + " AS " + CR LF + body.
    QString Def() const override;
    /// Creates the view (what it uses first), then its master triggers with empty bodies.
    void CreateDependDef() override;
    /// Empties the routines and triggers that use the view, drops its constraints and its own
    /// triggers, then the inherited cascade.
    void DoBeforeDrop() override;
    /// The inherited part, then the master grants on the view are marked as not given.
    void DoAfterDrop() override;
    /// The inherited preparation, then the views, columns and generators the view uses.
    void DoBeforeCreate() override;
    /// The inherited part, then the links from views and domains that use this view are switched
    /// on again, so a later drop of this view reaches them.
    void DoAfterCreate() override;
    /// "DROP VIEW " + name; empty when CompExclude.
    QString DropDef() const override;

    // --- Its part of the shared steps of TDbObj
    QString descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const override;
    QString exportFileKind() const override;
    std::pair<QString, TDbObject> maskedNameAndKind() const override;

protected:
    KindListBase* kindList(TCustomObjs& aObjs) const override;
    void markPartsDropped() override;
    void createBeforeUser(TDbObj* aUser, TDependObj* aEntry) override;
    void dropBeforeUsed(TDbObj* aUsed, TDependObj* aEntry) override;
    bool reopensDropLinks() const override;

private:
    bool fReCreate = false;
};

// --- Compare steps, run while coView is compared. Some take the master and the
// target schema, the executor and the compared kinds; the others the comparer, which holds them.

/// Drops the target views the master lacks.
void DropViews(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
               TCmpObjSetType aCompareObjects);
/// Creates the master views the target lacks or that the script has dropped.
void CreateViews(TCustomDBComparer& aComparer);
/// Drops and creates again every paired view whose definition differs or that must be re-created.
void AlterViews(TCustomObjs* aMObjs, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                TCmpObjSetType aCompareObjects);

} // namespace dravik

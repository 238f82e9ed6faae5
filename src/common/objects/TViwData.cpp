// Schema object kind: a view, its texts and cascades, and the view compare steps.
#include "src/common/objects/TViwData.h"

#include "src/common/objects/TCtrData.h"
#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/TDmnData.h"
#include "src/common/objects/TFldData.h"
#include "src/common/objects/TGnrData.h"
#include "src/common/objects/TGntData.h"
#include "src/common/objects/TPrcData.h"
#include "src/common/objects/TTblData.h"
#include "src/common/objects/TTrgData.h"
#include "src/common/objects/step_statements.h"
#include "src/common/sql_text.h"

namespace dravik {

TViwData::TViwData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboView);
}

TViwData::~TViwData() {
    // The columns go while the view's other members still exist. Flds is declared before them, so
    // member destruction alone would remove it after them.
    Flds.clear();
}

// Either view of a pair can be marked: AlterFunctions marks the target's view, while AlterViews
// reads the master's. Both flags must therefore hold the same value, for setting as well as for
// clearing.
void TViwData::setReCreate(bool Value) {
    fReCreate = Value;
    if (auto* ref = dynamic_cast<TViwData*>(RefObj()); ref && ref->fReCreate != Value)
        ref->fReCreate = Value;
}

QString TViwData::GetFlds() const {
    QStringList names;
    for (const TFldData* f : Flds)
        names << kCRLF + QuoteIdent(f->ObjName());
    // Without a column list the server takes the column names from the view's SELECT, so empty
    // parentheses must not be written.
    if (names.isEmpty())
        return {};
    return QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString TViwData::Def() const {
    return QStringLiteral("CREATE VIEW ") + QuoteIdent(ObjName()) + GetFlds() + kCRLF +
           QStringLiteral(" AS ") + kCRLF + Body();
}

QString TViwData::DropDef() const {
    if (CompExclude)
        return {};
    return QStringLiteral("DROP VIEW ") + QuoteIdent(ObjName());
}

void TViwData::CreateDependDef() {
    // Views can use each other, and DoBeforeCreate creates the used views through this same
    // method. The guard turns away a second entry for a view whose creation is still under way,
    // which ends such a circle.
    const CascadeGuard guard(this, CascadeGuard::Create);
    if (!guard.entered())
        return;
    // A view that is marked as created is left alone, so a caller that wants it built again must
    // clear ObjCreated first, as AlterViews does.
    if (ObjCreated())
        return;
    // What the view uses must stand earlier in the script, so this runs before the CREATE
    // statement is added.
    DoBeforeCreate();
    TCustomSQLExec* exec = SQLExec();
    if (exec)
        exec->setCurrentSchema(Schema());
    addStepComment(exec, QStringLiteral("Create view: ") + ObjName() +
                             QStringLiteral(" (ViwData.CreateDependDef)"));
    addStatement(CreateDef(), stStatement, ObjName(), dboView, odbCreate);
    // Set before the triggers and DoAfterCreate are handled, so a call that comes back to this
    // view from there finds it done.
    setObjCreated(true);
    // The target's view now reads as this one; a later check must not take it for changed.
    if (TDbObj* ref = RefObj())
        ref->setCurrentDefinition(CurrentDefinition());
    // The view's triggers come right after it, with empty bodies: their full bodies may use
    // objects that are not there yet, and AlterTriggers writes them later.
    if (Objs())
        for (TTrgData* trg : Objs()->Trg) {
            if (trg->OwnObj() != this || trg->ObjCreated())
                continue;
            // The text is kept because it serves twice: as the statement, and as the definition
            // the target's trigger has from now on.
            const QString emptyDef = trg->EmptyDef();
            addStatement(emptyDef, stTrigger, trg->ObjName(), dboTrigger, odbEmptyCreate);
            // An empty CreateBody records that the script made the trigger without its real body,
            // and RestoreBody asks for that body to be written later.
            trg->CreateBody.clear();
            trg->setRestoreBody(true);
            trg->setObjCreated(true);
            // The paired trigger now stands for what the script has really written, not for the
            // definition first read from the target.
            if (TDbObj* ref = trg->RefObj())
                ref->setCurrentDefinition(emptyDef);
        }
    DoAfterCreate();
}

void TViwData::DoBeforeCreate() {
    TDbObj::DoBeforeCreate();
    TCustomObjs* objs = Objs();
    TCustomObjs* master = objs ? objs->ObjsMaster() : nullptr;
    TCustomObjs* target = objs ? objs->ObjsTarget() : nullptr;
    TCustomSQLExec* exec = SQLExec();
    const QString forThis = QStringLiteral(" for view: ") + ObjName();
    for (int i = 0; i < UseOf().count(); ++i) {
        TDependObj* e = UseOf().object(i);
        TDbObj* o = e->Obj;
        // A view that uses itself must not wait for its own creation.
        if (!o || o == this)
            continue;
        if (auto* view = dynamic_cast<TViwData*>(o)) {
            if (!view->ObjCreated()) {
                addStepComment(exec, QStringLiteral("Create view: ") + view->ObjName() + forThis);
                view->CreateDependDef();
            }
            TViwData* mv = master ? master->Viw.find(view->ObjName()) : nullptr;
            TViwData* tv = target ? target->Viw.find(view->ObjName()) : nullptr;
            // A view created just above has already passed its definition to its pair, so it
            // compares equal here. A difference means that the target still holds the old form,
            // which may lack what this view selects; it is replaced before this view is created.
            if (mv && tv && mv->CurrentDefinition() != tv->CurrentDefinition()) {
                addStepComment(exec,
                               QStringLiteral("Alter view (drop/create): ") + view->ObjName() + forThis);
                addStepComment(exec, QStringLiteral("Alter view (drop): ") + view->ObjName() + forThis);
                tv->DropDependDef();
                addStepComment(exec, QStringLiteral("Alter view (create): ") + view->ObjName() + forThis);
                mv->CreateDependDef();
                tv->setCurrentDefinition(mv->CurrentDefinition());
            }
            continue;
        }
        // A column of a table: a copy the script dropped from the target comes back first.
        TFldData* column = nullptr;
        // A link to a table column comes in two forms: the column object itself, or the table with
        // the column's name in ObjField. A column owned by a view does not count here.
        if (auto* fld = dynamic_cast<TFldData*>(o); fld && dynamic_cast<TTblData*>(fld->OwnObj))
            column = fld;
        else if (auto* tbl = dynamic_cast<TTblData*>(o); tbl && !e->ObjField.isEmpty())
            column = tbl->Flds.find(e->ObjField);
        if (column) {
            TTblData* targetTable = target ? target->Tbl.find(column->OwnName) : nullptr;
            TFldData* copy = targetTable ? targetTable->Flds.find(column->ObjName()) : nullptr;
            // The column is created again only if the target had it and the script has dropped it.
            // The test against column itself rules out the case where this view belongs to the
            // target schema, and a column that uses other objects, such as a computed one, is not
            // handled here.
            if (copy && copy != column && !copy->ObjCreated() && column->UseOf().isEmpty()) {
                column->CreateDependDef();
                column->setObjCreated(true);
                // Both sides are marked, so the next view that uses the same column finds it
                // present and does not add it twice.
                copy->setObjCreated(true);
            }
            continue;
        }
        if (dynamic_cast<TGnrData*>(o))
            o->CreateDependDef();
        // A routine whose new results the view selects needs them before the view is created.
        if (auto* prc = dynamic_cast<TPrcData*>(o))
            prc->ApplySignature();
    }
}

void TViwData::DoAfterCreate() {
    TDbObj::DoAfterCreate();
    for (TDependObj* e : UseIn()) {
        TDbObj* o = e->Obj;
        // Links from other users, such as routines and triggers, stay as the drop left them.
        if (!dynamic_cast<TViwData*>(o) && !dynamic_cast<TDmnData*>(o))
            continue;
        e->Active = true;
        // A dependency is recorded at both ends, in this view's UseIn and in the user's UseOf, so
        // both entries are switched on together.
        for (TDependObj* back : o->UseOf())
            if (back->Obj == this)
                back->Active = true;
    }
}

void TViwData::DoBeforeDrop() {
    // On Sybase ASE the routines and triggers that use the view are dropped; on the other servers
    // they stay and only lose their bodies.
    const bool ase = DatabaseType() == dbSybaseASE;
    for (int i = 0; i < UseIn().count(); ++i) {
        TDependObj* e = UseIn().object(i);
        TDbObj* o = e->Obj;
        // The view's link to itself goes off before the inherited cascade runs, so that cascade
        // does not meet it as an active dependant.
        if (o == this) {
            e->Active = false;
            continue;
        }
        if (!e->Active || !o)
            continue;
        // This is a trigger whose body uses the view, whatever table or view it belongs to. The
        // triggers that belong to this view are dropped further down.
        if (auto* trg = dynamic_cast<TTrgData*>(o)) {
            if (ase)
                trg->DropDependDef();
            else
                trg->AssignEmptyBody();
            e->Active = false;
        } else if (auto* prc = dynamic_cast<TPrcData*>(o)) {
            if (ase)
                prc->DropDependDef();
            else
                prc->AssignEmptyBody(true);
            e->Active = false;
        } else if (dynamic_cast<TCtrData*>(o)) {
            o->DropDependDef();
            e->Active = false;
        }
    }
    // The view's own triggers are dropped while the view is still there, because they go together
    // with it and a later DROP TRIGGER would find nothing. One that is already marked as dropped
    // is passed over.
    if (Objs())
        for (TTrgData* trg : Objs()->Trg)
            if (trg->OwnObj() == this && trg->ObjCreated())
                trg->DropDependDef();
    // The inherited cascade comes last, when the links dealt with above are already off.
    TDbObj::DoBeforeDrop();
}

void TViwData::DoAfterDrop() {
    TDbObj::DoAfterDrop();
    // The server removes a view's privileges with the view; CreateGrants gives them again.
    if (TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr)
        for (TGntData* g : master->Gnt)
            if (g->GntObjName == ObjName())
                g->setObjCreated(false);
}

// =============================================================================================
// Compare steps

void DropViews(TCustomObjs* /*aMObjs*/, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
               TCmpObjSetType /*aCompareObjects*/) {
    StepGroup group(aSQLExec, QStringLiteral("/* Drop View... */"));
    for (TViwData* t : aTObjs->Viw) {
        // Paired views are left to AlterViews, and a view that went in the cascade of another one
        // gets no second DROP.
        if (t->CompExclude || t->RefObj() || !t->ObjCreated())
            continue;
        group.open();
        t->DropDependDef();
        // With its definition cleared, a dropped view no longer matches a master definition in a
        // later comparison.
        t->setCurrentDefinition(QString());
    }
    group.close();
}

void CreateViews(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCmpObjSetType compareObjects = aComparer.CompareObjects();
    StepGroup group(exec, QStringLiteral("/* Create Views... */"));
    for (TViwData* m : mObjs->Viw) {
        // A paired view comes through only when the script has dropped it. An unpaired one always
        // does, even if the cascade of another view has created it: CreateDependDef then returns
        // at once, but the description is still written.
        if (m->CompExclude || (m->RefObj() && m->ObjCreated()))
            continue;
        group.open();
        m->CreateDependDef();
        // The view has just been built in its master form, so a request to build it again is
        // settled. Left on, the flag would make AlterViews drop and create it once more.
        m->setReCreate(false);
        if (!m->Description().isEmpty())
            addStepDescription(exec, compareObjects, m);
        if (TDbObj* t = m->RefObj())
            t->setCurrentDefinition(m->CurrentDefinition());
    }
    group.close();
}

void AlterViews(TCustomObjs* aMObjs, TCustomObjs* /*aTObjs*/, TCustomSQLExec* aSQLExec,
                TCmpObjSetType aCompareObjects) {
    bool commented = false;
    for (TViwData* m : aMObjs->Viw) {
        auto* t = dynamic_cast<TViwData*>(m->RefObj());
        if (m->CompExclude || !t)
            continue;
        // Equal definitions are not enough to leave a view alone. One that AlterFunctions dropped
        // for a changed function has the same text on both sides but ReCreate set, and so takes
        // the path below.
        if (m->CurrentDefinition() == t->CurrentDefinition() && !m->ReCreate()) {
            if (m->Description() != t->Description()) {
                addStepDescription(aSQLExec, aCompareObjects, m);
                aSQLExec->AddComment(kCRLF);
            }
            // The view stays in place here, so only the column descriptions that differ are
            // written. Columns are matched by name, and one without a counterpart is skipped.
            for (const TFldData* f : m->Flds)
                if (const TFldData* g = t->Flds.find(f->ObjName()); g && f->Description() != g->Description())
                    addStepDescription(aSQLExec, aCompareObjects, f);
            continue;
        }
        if (!commented) {
            addStepComment(aSQLExec, QStringLiteral("Alter View (Drop, Create)..."));
            commented = true;
        }
        // Read now because the flag is cleared further down, while both step comments need it.
        const QString recreate = m->ReCreate() ? QStringLiteral(" (recreate)") : QString();
        addStepComment(aSQLExec, QStringLiteral("Drop altered view: ") + t->ObjName() + recreate);
        t->DropDependDef();
        t->setCurrentDefinition(QString());
        // Without this, CreateDependDef could take the master view for created and return early,
        // leaving the view dropped but not created again.
        m->setObjCreated(false);
        addStepComment(aSQLExec, QStringLiteral("Create altered view: ") + t->ObjName() + recreate);
        m->CreateDependDef();
        t->setCurrentDefinition(m->CurrentDefinition());
        m->setReCreate(false);
        if (!m->Description().isEmpty())
            addStepDescription(aSQLExec, aCompareObjects, m);
        // The new view starts without column descriptions, so each one that is not empty is
        // written, whether or not it differs from the target's old one.
        for (const TFldData* f : m->Flds)
            if (!f->Description().isEmpty())
                addStepDescription(aSQLExec, aCompareObjects, f);
    }
}

QString TViwData::descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const {
    return standardDescription(aForm, aParts,
                               {"RDB$RELATIONS", "RDB$RELATION_NAME", "VIEW ", "VIEW ", "VIEW "});
}

QString TViwData::exportFileKind() const {
    return QStringLiteral("view");
}

std::pair<QString, TDbObject> TViwData::maskedNameAndKind() const {
    return {ObjName(), dboView};
}

KindListBase* TViwData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Viw;
}

void TViwData::markPartsDropped() {
    // The columns have no existence apart from their view, so their flags follow it.
    for (TFldData* f : Flds)
        f->setObjCreated(false);
}

void TViwData::createBeforeUser(TDbObj* aUser, TDependObj* aEntry) {
    if (ObjCreated())
        return;
    if (dynamic_cast<TTrgData*>(aUser)) {
        // The link stays on: the trigger's view may still have to be re-created later.
        CreateDependDef();
        // If the view could not be created on this call, for instance because its creation is
        // already under way, the steps below switch the link off after all.
        if (ObjCreated())
            return;
    }
    // The link goes off before the cascade starts, so views that use each other do not follow it
    // again.
    aEntry->Active = false;
    // A user that is a view of the same name is this view itself or its pair, and creating it here
    // would mean creating the view in order to create itself.
    if (!(dynamic_cast<TViwData*>(aUser) && aUser->ObjName() == ObjName()) && !ObjCreated())
        CreateDependDef();
}

void TViwData::dropBeforeUsed(TDbObj* /*aUsed*/, TDependObj* aEntry) {
    // Switched off first, so that a cascade that returns to the used object does not follow this
    // entry a second time.
    aEntry->Active = false;
    // A view already being dropped further up (views that use each other) is dropped by its own
    // cascade; marking it dropped here would lose its DROP statement.
    const bool dropping = inDropCascade();
    DropDependDef();
    if (!dropping)
        setObjCreated(false);
}

bool TViwData::reopensDropLinks() const {
    return true;
}

} // namespace dravik

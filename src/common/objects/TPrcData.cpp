// Schema object kind: a stored procedure or function, its texts, its empty body, and the compare
// steps that empty, create and alter routines.
#include "src/common/objects/TPrcData.h"

#include "platform/error.h"
#include "src/common/dbcCompObj.h"
#include "src/common/dbcMsg.h"
#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/TFldData.h"
#include "src/common/objects/TTblData.h"
#include "src/common/objects/TTrgData.h"
#include "src/common/objects/TViwData.h"
#include "src/common/objects/step_statements.h"
#include "src/common/sql_text.h"

namespace dravik {

namespace {

// Writes the statements of a stored procedure or function and orders them so that routines which
// call one another can change. The main device is the empty body: a routine cut down to a stub
// needs nothing, so what it used can be altered or dropped, and RestoreBody marks that the full
// text must follow later. CurrentDefinition of the target's object records the text the script has
// given it so far, and the compare steps test it to avoid writing a text twice. New routines are
// created as stubs, changed ones pass through the four loops of AlterProcedures, and the last loop
// restores the bodies.
TFldData* tableField(const TCustomObjs* objs, const QString& table, const QString& field) {
    if (!objs)
        return nullptr;
    const TTblData* tbl = objs->Tbl.find(table);
    return tbl ? tbl->Flds.find(field) : nullptr;
}

// A column counts as computed when its Body, the expression, is not empty. A null pointer fails
// the cast and gives false, so the result of tableField can be passed in unchecked.
bool isComputed(const TDbObj* obj) {
    auto* fld = dynamic_cast<const TFldData*>(obj);
    return fld && !fld->Body().isEmpty();
}

// The routine's definition with the empty body in place of its own, as the target has it after
// an empty ALTER (the body stored without its leading blank).
QString defWithEmptyBody(const TPrcData* prc) {
    // EmptyDef is empty for an excluded routine. It is returned as it is, since adding the stub to
    // it would give a body without a head.
    QString def = prc->EmptyDef();
    if (def.isEmpty())
        return def;
    // EmptyDef ends with EmptyBody, so cutting off that many characters leaves the head with its
    // line break. The stub " BEGIN EXIT; END" then goes back on as "BEGIN EXIT; END".
    return def.left(def.size() - prc->EmptyBody().size()) + trimText(prc->EmptyBody());
}

// Writes just the descriptions that have text. A description that was removed is therefore not
// cleared here; alterChangedRoutines does that by comparing the paired parameters.
void addParamDescriptions(TCustomSQLExec* exec, TCmpObjSetType compareObjects, const TPrcData* prc) {
    for (const NamedList<TFldData>* list : {&prc->Params, &prc->Returns})
        for (const TFldData* p : *list)
            if (!p->Description().isEmpty())
                addStepDescription(exec, compareObjects, p);
}

} // namespace

TPrcData::TPrcData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboProcedure);
}

TPrcData::~TPrcData() {
    Params.clear();
    Returns.clear();
}

// The paired object's field is set directly. The pair point at each other, so calling the setter
// on the other side would recurse without end.
void TPrcData::setRestoreBody(bool Value) {
    fRestoreBody = Value;
    if (auto* ref = dynamic_cast<TPrcData*>(RefObj()))
        ref->fRestoreBody = Value;
}

// Besides the flag, the type of the first return value decides; later return values are not looked
// at.
bool TPrcData::HasReturnsTable() const {
    return ReturnsTable || (!Returns.isEmpty() && Returns.object(0)->FieldType == iftTable);
}

QString TPrcData::routineKeyword() const {
    return Func ? QStringLiteral("FUNCTION ") : QStringLiteral("PROCEDURE ");
}

QString TPrcData::GetCaption() const {
    return ObjKeyDef();
}

// The stub must suit the routine's kind. A procedure with return values gets SUSPEND, because
// Firebird lets a query select from a procedure only if it contains one, and callers may do so.
QString TPrcData::EmptyBody() const {
    if (Func)
        return QStringLiteral(" BEGIN RETURN NULL; END");
    return Returns.isEmpty() ? QStringLiteral(" BEGIN EXIT; END") : QStringLiteral(" BEGIN SUSPEND; END");
}

bool TPrcData::hasEmptyBody() const {
    return isEmptyBody(Body(), EmptyBody());
}

// For parameters a and b and return value c, a procedure gives "(a,b)" and " RETURNS(c)", a
// function " RETURNS c", with a line break after each part and after the comma between a and b.
// With neither list the result is empty. The text also serves as the signature in comparisons, so
// a difference anywhere in a parameter's definition counts as a changed signature.
QString TPrcData::ParamDef(bool /*ReturnsDef*/) const {
    QString r;
    const QString separator = QStringLiteral(",") + kCRLF;
    if (!Params.isEmpty()) {
        QStringList defs;
        for (const TFldData* p : Params)
            defs << p->Def();
        r += QLatin1Char('(') + defs.join(separator) + QLatin1Char(')') + kCRLF;
    }
    if (!Returns.isEmpty()) {
        r += QStringLiteral(" RETURNS") + (Func ? QStringLiteral(" ") : QStringLiteral("("));
        QStringList defs;
        for (const TFldData* p : Returns)
            defs << p->Def() + (p->FncDeterministic ? QStringLiteral(" DETERMINISTIC") : QString());
        r += defs.join(separator);
        if (!Func)
            r += QLatin1Char(')');
        r += kCRLF;
    }
    return r;
}

// This CREATE form is also the form in which definitions are compared, so its layout must stay in
// step with the texts stored in CurrentDefinition.
QString TPrcData::Def() const {
    return QStringLiteral("CREATE ") + routineKeyword() + QuoteIdent(ObjName()) + ParamDef(true) +
           QStringLiteral(" AS") + kCRLF + Body();
}

// Same as Def but for the first word. Code that writes this text records the CREATE form in
// CurrentDefinition, because an ALTER text would not match Def in a later comparison.
QString TPrcData::AlterDef() const {
    return QStringLiteral("ALTER ") + routineKeyword() + QuoteIdent(ObjName()) + ParamDef(true) +
           QStringLiteral(" AS") + kCRLF + Body();
}

// Keeps the full signature, so that callers can already be compiled against the stub. An excluded
// routine gives an empty text, which defWithEmptyBody relies on.
QString TPrcData::EmptyDef() const {
    if (CompExclude)
        return {};
    return QStringLiteral("CREATE ") + routineKeyword() + QuoteIdent(ObjName()) + ParamDef(true) +
           QStringLiteral(" AS") + kCRLF + EmptyBody();
}

QString TPrcData::AlterEmptyDef() const {
    return QStringLiteral("ALTER ") + routineKeyword() + QuoteIdent(ObjName()) + ParamDef(true) +
           QStringLiteral(" AS") + kCRLF + EmptyBody();
}

QString TPrcData::DropDef() const {
    if (CompExclude)
        return {};
    return QStringLiteral("DROP ") + routineKeyword() + QuoteIdent(ObjName());
}

// Does nothing for a routine that does not exist or is already a stub, so it can be called
// repeatedly and a chain of calls that comes back here ends.
void TPrcData::AssignEmptyBody(bool GenSQL) {
    if (!ObjCreated() || hasEmptyBody())
        return;
    // The body is replaced first because AlterDef and Def below read it; in the other order they
    // would write the old body again.
    setBody(EmptyBody());
    // A stub uses nothing, so its entries are switched off and no longer hold up a change to the
    // objects it called.
    for (TDependObj* e : UseOf())
        e->Active = false;
    // The flag is set on the master's routine, since restoreBodies walks the master's list, and
    // the setter passes it on to the pair. A routine the master lacks has no text to restore.
    if (TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr)
        if (TPrcData* m = master->Prc.find(ObjName()))
            m->setRestoreBody(true);
    // Callers pass false when they have just written the ALTER with the new signature themselves;
    // they then record CurrentDefinition on their own as well.
    if (GenSQL) {
        addStatement(AlterDef(), stProcedure, ObjName(), dboProcedure, odbEmpty);
        setCurrentDefinition(Def());
    }
}

// Runs on the master's routine, with t as its pair in the target. It gives the target routine the
// new parameters with a stub body, after freeing it from whatever still uses the old ones.
void TPrcData::ApplySignature() {
    auto* t = dynamic_cast<TPrcData*>(RefObj());
    if (!t || !t->ObjCreated() || ParamDef() == t->ParamDef())
        return;
    const QString emptySignature = defWithEmptyBody(this);
    // Two texts mean that the new signature is already in place: the master's full definition, or
    // the same head with the stub.
    if (t->CurrentDefinition() == Def() || t->CurrentDefinition() == emptySignature)
        return;
    TCustomSQLExec* exec = SQLExec();
    for (int i = 0; i < t->UseIn().count(); ++i) {
        TDependObj* e = t->UseIn().object(i);
        if (!e->Active || !e->Obj || !e->Obj->ObjCreated())
            continue;
        // Users are released according to kind. Routines and triggers keep their place with an
        // empty body, but a view has no body to empty and must be dropped; its cleared
        // CurrentDefinition records that the target no longer has it. Other kinds are skipped and
        // their entries stay active.
        if (auto* d = dynamic_cast<TPrcData*>(e->Obj)) {
            d->AssignEmptyBody(true);
        } else if (auto* trg = dynamic_cast<TTrgData*>(e->Obj)) {
            trg->AssignEmptyBody();
            trg->setCurrentDefinition(trg->Def());
        } else if (auto* view = dynamic_cast<TViwData*>(e->Obj)) {
            view->DropDependDef();
            view->setCurrentDefinition(QString());
        } else {
            continue;
        }
        e->Active = false;
    }
    addStepComment(exec, QStringLiteral("Alter empty procedure ") + ObjName() +
                             QStringLiteral(" with new param-list"));
    addStatement(AlterEmptyDef(), stProcedure, ObjName(), dboProcedure, odbEmpty);
    // The statement above already emptied the routine in the script, so only the object's state
    // follows here. It still holds its old parameters and its own Def would show the old
    // signature, which is why the text built from the master is recorded instead.
    t->AssignEmptyBody(false);
    t->setCurrentDefinition(emptySignature);
}

void TPrcData::DoBeforeCreate() {
    TDbObj::DoBeforeCreate();
    TCustomObjs* objs = Objs();
    TCustomObjs* master = objs ? objs->ObjsMaster() : nullptr;
    TCustomObjs* target = objs ? objs->ObjsTarget() : nullptr;
    TCustomSQLExec* exec = SQLExec();
    // Looks after the views this routine reads, because its body is compiled against them. Other
    // kinds of used objects are left to the base class and the callers.
    for (int i = 0; i < UseOf().count(); ++i) {
        auto* view = dynamic_cast<TViwData*>(UseOf().object(i)->Obj);
        if (!view)
            continue;
        const QString forThis = QStringLiteral(" for procedure: ") + ObjName();
        if (!view->ObjCreated()) {
            addStepComment(exec, QStringLiteral("Create view: ") + view->ObjName() + forThis);
            view->CreateDependDef();
        }
        TViwData* mv = master ? master->Viw.find(view->ObjName()) : nullptr;
        TViwData* tv = target ? target->Viw.find(view->ObjName()) : nullptr;
        // A view that exists on both sides with different texts is replaced now: the target's is
        // dropped, then the master's created. Otherwise the routine would be compiled against the
        // old columns.
        if (mv && tv && mv->CurrentDefinition() != tv->CurrentDefinition()) {
            addStepComment(exec, QStringLiteral("Alter view (drop/create): ") + view->ObjName() + forThis);
            addStepComment(exec, QStringLiteral("Alter view (drop): ") + view->ObjName() + forThis);
            tv->DropDependDef();
            addStepComment(exec, QStringLiteral("Alter view (create): ") + view->ObjName() + forThis);
            mv->CreateDependDef();
            // Makes the two texts equal, so that a second routine using the same view finds no
            // difference and does not replace it again.
            tv->setCurrentDefinition(mv->CurrentDefinition());
        }
    }
}

void TPrcData::DoBeforeDrop() {
    TDbObj::DoBeforeDrop();
    // An emptied routine no longer needs anything.
    if (!hasEmptyBody()) {
        // No ALTER is written for this change. It marks the routine as emptied and releases what
        // it used, so that drops started below do not try to empty it again.
        setBody(EmptyBody());
        for (TDependObj* e : UseOf())
            e->Active = false;
    }
    for (int i = 0; i < UseIn().count(); ++i) {
        TDependObj* e = UseIn().object(i);
        TDbObj* o = e->Obj;
        if (!e->Active || !o || !o->ObjCreated())
            continue;
        // The entry is switched off before the user is dropped. If routines A and B use each
        // other, dropping A leads to B, and a way back to A's list meets an inactive entry instead
        // of looping.
        e->Active = false;
        // For a column entry it is the view named in viwObj that is dropped, since a view's column
        // cannot be removed alone.
        if (dynamic_cast<TFldData*>(o)) {
            if (e->viwObj)
                e->viwObj->DropDependDef();
        } else {
            o->DropDependDef();
        }
    }
    for (int i = 0; i < UseIn().count(); ++i) {
        TDependObj* e = UseIn().object(i);
        if (!e->Active || !e->Obj)
            continue;
        if (isComputed(e->Obj)) {
            e->Obj->DropDependDef();
            e->Active = false;
        } else if (dynamic_cast<TTblData*>(e->Obj) && !e->ObjField.isEmpty()) {
            TFldData* column = tableField(Objs(), e->Obj->ObjName(), e->ObjField);
            if (isComputed(column)) {
                column->DropDependDef();
                e->Active = false;
            }
        }
    }
}

// =============================================================================================
// Compare steps

void EmptyProcedureBodies(TCustomDBComparer& aComparer) {
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    // Sybase ASE gets no stubs, as in dropBeforeUsed; there the routines go straight to the drop
    // pass.
    if (tObjs->DatabaseType() != dbSybaseASE) {
        StepGroup group(exec, QStringLiteral("/* Alter Procedure (Before Drop)... */"));
        // All stubs are written before the first drop. If A calls B and B calls A, neither can be
        // dropped while both bodies stand, but once both are stubs the order no longer matters.
        for (TPrcData* p : tObjs->Prc) {
            if (p->RefObj())
                continue;
            bool uses = false;
            for (const TDependObj* e : p->UseOf())
                uses = uses || e->Active;
            // A routine without an active use holds nothing back, so a stub for it would be a
            // needless statement.
            if (!uses)
                continue;
            // The trimmed texts are compared because stored definitions may differ from built ones
            // in outer blanks. A routine that is already a stub gets no second ALTER.
            if (trimText(p->CurrentDefinition()) != trimText(p->EmptyDef())) {
                group.open();
                p->AssignEmptyBody(true);
            }
            for (TDependObj* e : p->UseOf())
                e->Active = false;
        }
        group.close();
    }
    StepGroup group(exec, QStringLiteral("/* Drop Procedure... */"));
    for (TPrcData* p : tObjs->Prc) {
        // DropDef is empty for an excluded routine, so there is no drop to write.
        if (p->RefObj() || p->CompExclude)
            continue;
        group.open();
        p->DropDependDef();
    }
    group.close();
}

void CreateProcedures(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCmpObjSetType compareObjects = aComparer.CompareObjects();
    StepGroup group(exec, QStringLiteral("/* Create Procedure... */"));
    for (TPrcData* m : mObjs->Prc) {
        if (m->RefObj() || m->ObjCreated())
            continue;
        group.open();
        // New routines start as stubs, so they can call one another in any order: the signatures
        // exist before the first full body is compiled. The full text is written by restoreBodies,
        // so this step has to run before AlterProcedures.
        exec->Add(m->EmptyDef(), stProcedure, m->QuoteIdent(m->ObjName()), dboProcedure, odbEmptyCreate);
        m->setRestoreBody(true);
        // From here on the routine counts as existing; createBeforeUser, for one, returns at once
        // instead of writing a second CREATE.
        m->setObjCreated(true);
        if (!m->Description().isEmpty())
            addStepDescription(exec, compareObjects, m);
        addParamDescriptions(exec, compareObjects, m);
    }
    group.close();
}

namespace {

// Loop 1: a routine that changes between procedure and function is re-created; before a
// signature changes, the routines and triggers that call the target routine are emptied.
void prepareSignatureChanges(TCustomObjs* mObjs, TCustomSQLExec* exec) {
    for (TPrcData* m : mObjs->Prc) {
        auto* t = dynamic_cast<TPrcData*>(m->RefObj());
        if (!t)
            continue;
        // The second run finds the kinds still different but the routine already made anew.
        if (m->Func != t->Func && t->CurrentDefinition() != m->Def()) {
            t->DropDependDef();
            m->CreateDependDef();
            t->setCurrentDefinition(m->Def());
            continue;
        }
        // Nothing needs emptying when the signatures agree, or when the target has already
        // received the master's text.
        if (m->ParamDef() == t->ParamDef() || m->CurrentDefinition() == t->CurrentDefinition())
            continue;
        for (int i = 0; i < t->UseIn().count(); ++i) {
            TDependObj* e = t->UseIn().object(i);
            if (!e->Active)
                continue;
            // Calls compiled against the old parameter list would block the change. A caller that
            // is already a stub is passed over.
            if (auto* d = dynamic_cast<TPrcData*>(e->Obj); d && !d->hasEmptyBody()) {
                addStepComment(exec, QStringLiteral(" Empty ") + d->ObjName() + QStringLiteral(" for ") +
                                         t->ObjName() + QStringLiteral("(param list change) "));
                d->AssignEmptyBody(true);
                d->setCurrentDefinition(d->Def());
                e->Active = false;
            }
            if (auto* trg = dynamic_cast<TTrgData*>(e->Obj); trg && e->Active) {
                trg->AssignEmptyBody();
                trg->setCurrentDefinition(trg->Def());
                e->Active = false;
            }
        }
    }
}

// Loop 2: a routine that master routines call gets its new signature with an empty body before
// its callers are altered.
void alterSignaturesEmpty(TCustomObjs* tObjs, TCustomSQLExec* exec, TCmpObjSetType compareObjects) {
    for (TPrcData* t : tObjs->Prc) {
        auto* m = dynamic_cast<TPrcData*>(t->RefObj());
        if (!m || m->ParamDef() == t->ParamDef() || m->CurrentDefinition() == t->CurrentDefinition())
            continue;
        // The users are taken from the master's side, because it is the new bodies that will call
        // the new signature. A routine that no other routine calls waits for loop 3, which can
        // write signature and body in one statement.
        bool calledByRoutine = false;
        for (const TDependObj* e : m->UseIn())
            calledByRoutine = calledByRoutine || dynamic_cast<const TPrcData*>(e->Obj);
        if (!calledByRoutine)
            continue;
        addStepComment(exec, QStringLiteral("Alter empty procedure ") + m->ObjName() +
                                 QStringLiteral(" with new param-list"));
        exec->Add(m->AlterEmptyDef(), stProcedure, m->ObjName(), dboProcedure, odbEmpty);
        // False, because the ALTER has just been written.
        t->AssignEmptyBody(false);
        // If the target has P(a) and the master P(a, b), the recorded text is now P(a, b) with the
        // stub. It still differs from the master's full definition, so loop 3 goes on to write the
        // body.
        t->setCurrentDefinition(defWithEmptyBody(m));
        addParamDescriptions(exec, compareObjects, m);
    }
}

// Loop 3: every master routine that the target lacks or whose definition differs from what the
// target has so far.
void alterChangedRoutines(const TCustomDBComparer& comparer, TCustomObjs* mObjs, TCustomObjs* tObjs,
                          TCustomSQLExec* exec, TCmpObjSetType compareObjects) {
    bool commented = false;
    for (TPrcData* m : mObjs->Prc) {
        auto* t = dynamic_cast<TPrcData*>(m->RefObj());
        // A routine without a pair comes in here too, but only to have the views, tables and
        // routines it uses put in place and its parameters described. Its body is left to loop 4.
        if (!t || m->Def() != t->CurrentDefinition()) {
            if (!commented) {
                addStepComment(exec, QStringLiteral("Alter Procedure..."));
                commented = true;
            }
            if (t) {
                // A routine that calls one whose signature changes cannot keep its body meanwhile.
                for (int i = 0; i < t->UseOf().count(); ++i) {
                    auto* r = dynamic_cast<TPrcData*>(t->UseOf().object(i)->Obj);
                    if (!r)
                        continue;
                    TPrcData* rm = mObjs->Prc.find(r->ObjName());
                    TPrcData* rt = tObjs->Prc.find(r->ObjName());
                    // The parameter lists of the pair are not updated when a signature is altered,
                    // so they keep differing. The test for an empty body is what stops the routine
                    // from being emptied again for its next changed callee.
                    if (rm && rt && rm->ParamDef() != rt->ParamDef() && !t->hasEmptyBody()) {
                        addStepComment(exec, QStringLiteral("Params list changed into ") +
                                                 comparer.QuoteIdent(r->ObjName()) + QStringLiteral("... "));
                        addStepComment(exec, QStringLiteral("Empty: ") + t->ObjName());
                        t->AssignEmptyBody(true);
                        t->setCurrentDefinition(t->Def());
                    }
                }
                // The routines that call this one are emptied before it is altered.
                for (int i = 0; i < t->UseIn().count(); ++i) {
                    auto* caller = dynamic_cast<TPrcData*>(t->UseIn().object(i)->Obj);
                    if (!caller)
                        continue;
                    TPrcData* dt = tObjs->Prc.find(caller->ObjKeyDef());
                    // A caller listed in the target's dependencies must be found in the target's
                    // own list. If it is not, the comparison stops with an error rather than
                    // altering a routine whose caller it cannot empty.
                    if (!dt)
                        throw plat::Error(QStringLiteral("Procedure not found: ") + caller->ObjName());
                    TPrcData* dm = mObjs->Prc.find(caller->ObjName());
                    // A caller the master lacks is passed over, since EmptyProcedureBodies handles
                    // unpaired target routines.
                    if (dm && !dt->hasEmptyBody()) {
                        const QString clear = QStringLiteral("Clear: ") + dt->ObjName() +
                                              QStringLiteral(" for: ") + m->ObjName();
                        addStepComment(exec, QStringLiteral("empty dependent procedure body"));
                        addStepComment(exec, clear);
                        DebugTrace(comparer.feedback(), clear);
                        // This may undo earlier work on purpose. If P calls Q and P was altered
                        // first in this loop, the turn of Q empties P again; the flag set by
                        // AssignEmptyBody then makes loop 4 write P once more.
                        dt->AssignEmptyBody(true);
                        dt->setCurrentDefinition(dt->Def());
                    }
                }
            }
            for (int i = 0; i < m->UseOf().count(); ++i) {
                TDependObj* e = m->UseOf().object(i);
                if (!e->Active || !e->Obj)
                    continue;
                // The full body is compiled when it is written, so views and tables it reads must
                // exist by then.
                if ((dynamic_cast<TViwData*>(e->Obj) || dynamic_cast<TTblData*>(e->Obj)) &&
                    !e->Obj->ObjCreated()) {
                    e->Obj->CreateDependDef();
                } else if (auto* r = dynamic_cast<TPrcData*>(e->Obj)) {
                    auto* rt = dynamic_cast<TPrcData*>(r->RefObj());
                    // A called routine whose new signature is not yet in place is altered ahead of
                    // its caller. Recording the text on the target's side keeps the next caller
                    // from writing it again.
                    if (rt && r->ParamDef() != rt->ParamDef() &&
                        r->CurrentDefinition() != rt->CurrentDefinition()) {
                        exec->Add(r->AlterDef(), stProcedure, r->ObjName(), dboProcedure, odbAlter);
                        rt->setCurrentDefinition(r->CurrentDefinition());
                    }
                }
            }
            // Tested again because the steps above may have changed the recorded text since the
            // first test.
            if (t && m->Def() != t->CurrentDefinition()) {
                // Called directly because the statement goes straight to the script writer and not
                // through CreateDependDef.
                m->DoBeforeCreate();
                addStepComment(exec, QStringLiteral("Alter (") + m->ObjName() + QLatin1Char(')'));
                exec->Add(m->AlterDef(), stProcedure, m->ObjName(), dboProcedure, odbAlter);
                t->setCurrentDefinition(m->Def());
                // The full body is in the script now, so loop 4 has nothing left to do unless a
                // later turn of this loop empties the routine again.
                m->setRestoreBody(false);
                m->setObjCreated(true);
            }
            addParamDescriptions(exec, compareObjects, m);
        }
        if (t) {
            // Descriptions are no part of Def, so they are compared even when the definitions
            // agree. An emptied master description also counts as a difference, which lets an old
            // text be cleared.
            if (m->Description() != t->Description())
                addStepDescription(exec, compareObjects, m);
            for (const NamedList<TFldData>* list : {&m->Params, &m->Returns}) {
                // Picks the target's list that matches the master's: parameters against
                // parameters, return values against return values. Entries are then paired by
                // name, and one without a partner is skipped here.
                const NamedList<TFldData>& other = list == &m->Params ? t->Params : t->Returns;
                for (const TFldData* p : *list)
                    if (const TFldData* q = other.find(p->ObjName());
                        q && p->Description() != q->Description())
                        addStepDescription(exec, compareObjects, p);
            }
        }
    }
}

// Loop 4: the full bodies of every routine that was emptied or created empty.
void restoreBodies(TCustomObjs* mObjs, TCustomSQLExec* exec, TCmpObjSetType compareObjects) {
    for (TPrcData* m : mObjs->Prc) {
        if (!m->RestoreBody())
            continue;
        auto* t = dynamic_cast<TPrcData*>(m->RefObj());
        // Loop 3 may already have written the full text. A routine without a pair has no such
        // record and depends on the flag alone.
        if (t && t->CurrentDefinition() == m->Def())
            continue;
        addStepComment(exec, QStringLiteral("Restore proc. body: ") + m->ObjName());
        // ALTER is right for new routines too, since their stub has already been created.
        exec->Add(m->AlterDef(), stProcedure, m->ObjName(), dboProcedure, odbRestore);
        // The target now has the master's text; the second run must not write it again.
        if (t)
            t->setCurrentDefinition(m->Def());
        // For a new routine this is the one thing that keeps a second run from writing the body
        // again.
        m->setRestoreBody(false);
        addParamDescriptions(exec, compareObjects, m);
    }
}

} // namespace

void AlterProcedures(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCmpObjSetType compareObjects = aComparer.CompareObjects();
    // The order matters. Callers are emptied first so that signatures can change, the new
    // signatures come next so that full bodies can call them, and the restored bodies come last,
    // when no later loop can empty a routine again.
    prepareSignatureChanges(mObjs, exec);
    alterSignaturesEmpty(tObjs, exec, compareObjects);
    alterChangedRoutines(aComparer, mObjs, tObjs, exec, compareObjects);
    restoreBodies(mObjs, exec, compareObjects);
}

QString TPrcData::exportFileKind() const {
    return QStringLiteral("procedure");
}

std::pair<QString, TDbObject> TPrcData::maskedNameAndKind() const {
    return {ObjName(), dboProcedure};
}

KindListBase* TPrcData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Prc;
}

QString TPrcData::descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const {
    // Only COMMENT ON tells a function from a procedure.
    return standardDescription(aForm, aParts,
                               {"RDB$PROCEDURES", "RDB$PROCEDURE_NAME", "PROCEDURE ",
                                Func ? "FUNCTION " : "PROCEDURE ", "PROCEDURE "});
}

// Parameters come first, then return values; addCreateDescriptions writes them in this order. The
// pointers refer to the routine's own fields and are valid only as long as those are.
std::vector<const TDbObj*> TPrcData::describedMembers() const {
    std::vector<const TDbObj*> members;
    for (const NamedList<TFldData>* list : {&Params, &Returns})
        for (const TFldData* p : *list)
            members.push_back(p);
    return members;
}

// The header is the stub form, so an excluded routine gives an empty text.
QString TPrcData::exportHeaderDef() const {
    return EmptyDef();
}

void TPrcData::addCreateStatement() {
    addStatement(CreateDef(), stProcedure, ObjName(), dboProcedure, odbCreate);
}

void TPrcData::addCreateDescriptions(TCustomSQLExec& aExec) const {
    // Its own description, then its parameters' and its return values'.
    if (!Description().isEmpty())
        aExec.AddDescription(this);
    for (const TDbObj* p : describedMembers())
        if (!p->Description().isEmpty())
            aExec.AddDescription(p);
}

void TPrcData::createBeforeUser(TDbObj* aUser, TDependObj* aEntry) {
    if (ObjCreated())
        return;
    // A routine the target already has is left alone here.
    TCustomObjs* target = aUser->Objs() ? aUser->Objs()->ObjsTarget() : nullptr;
    // A routine of this name in the target can already be called; bringing it up to date is the
    // work of the alter step.
    if (target && target->Prc.find(ObjName()))
        return;
    // Switched off before anything is created, so that two routines using each other do not call
    // for one another without end.
    aEntry->Active = false;
    const TDatabaseType type = aUser->DatabaseType();
    // In these cases the full definition is created at once, along with what it needs. Elsewhere
    // the user needs no more than the signature, so a stub does and the body follows in
    // restoreBodies.
    if (type == dbPostgreSQL || type == dbSybaseASE || (type == dbMSSQL && ReturnsTable)) {
        CreateDependDef();
    } else {
        addStatement(EmptyDef(), stProcedure, ObjName(), dboProcedure, odbEmptyCreate);
        setRestoreBody(true);
        setObjCreated(true);
    }
}

void TPrcData::dropBeforeUsed(TDbObj* aUsed, TDependObj* aEntry) {
    // The routine is emptied rather than dropped.
    aEntry->Active = false;
    if (aUsed->DatabaseType() != dbSybaseASE && !hasEmptyBody())
        AssignEmptyBody(true);
}

} // namespace dravik

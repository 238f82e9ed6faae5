// Schema object kind: an external function, its declaration and the compare steps.
#include "src/common/objects/TUdfData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/TFldData.h"
#include "src/common/objects/TPrcData.h"
#include "src/common/objects/TTblData.h"
#include "src/common/objects/TTrgData.h"
#include "src/common/objects/TViwData.h"
#include "src/common/objects/step_statements.h"

namespace dravik {

namespace {

// Null and objects that are not columns both answer false, because the cast gives null for either.
// Callers can therefore pass the result of a lookup or cast that may have found nothing.
bool isComputed(const TDbObj* obj) {
    auto* fld = dynamic_cast<const TFldData*>(obj);
    return fld && !fld->Body().isEmpty();
}

// Gives null when the schema is null, or when the table or the column is not in it. The result can
// go straight into isComputed, which answers false for null.
TFldData* tableField(const TCustomObjs* objs, const QString& table, const QString& field) {
    const TTblData* tbl = objs ? objs->Tbl.find(table) : nullptr;
    return tbl ? tbl->Flds.find(field) : nullptr;
}

} // namespace

TUdfData::TUdfData(TCustomObjs* aObjs) : TDbObj(aObjs), RtnFld(std::make_unique<TFldData>(aObjs, this)) {
    setObjType(dboFunction);
}

TUdfData::~TUdfData() {
    // The arguments go first, while the rest of the function is still whole. Left to member
    // destruction, PrmList would go after RtnFld, since members are destroyed in reverse order of
    // declaration.
    PrmList.clear();
}

// AlterFunctions compares this text between master and target, so an attribute left out here would
// not cause a function to be declared again when it differs.
QString TUdfData::Def() const {
    QString r = QStringLiteral("DECLARE EXTERNAL FUNCTION ") + QuoteIdent(ObjName()) + kCRLF;
    // A function without arguments gets no argument line at all: RETURNS then follows directly on
    // the line after the name.
    if (!PrmList.isEmpty()) {
        QStringList args;
        for (const TFldData* p : PrmList)
            args << p->Def();
        r += args.join(QStringLiteral(", ")) + kCRLF;
    }
    r += QStringLiteral("RETURNS ") + RtnFld->Def();
    if (FreeIt)
        r += QStringLiteral(" FREE_IT");
    // Both strings are quoted by the InterBase rules, whatever server the schema belongs to.
    r += kCRLF + QStringLiteral("ENTRY_POINT ") + QuoteStrByServer(EntryPoint, dbInterBase) +
         QStringLiteral(" MODULE_NAME ") + QuoteStrByServer(ModuleName, dbInterBase);
    return r;
}

void TUdfData::DoBeforeDrop() {
    TDbObj::DoBeforeDrop();
    TCustomObjs* target = Objs() ? Objs()->ObjsTarget() : nullptr;
    for (int i = 0; i < UseIn().count(); ++i) {
        TDependObj* e = UseIn().object(i);
        auto* column = dynamic_cast<TFldData*>(e->Obj);
        // A column of a view cannot be dropped by itself, so its whole view goes. The view is
        // looked up by the column's owner name in the target, and a link without a column falls
        // through to the branches below.
        if (TViwData* view = column && target ? target->Viw.find(column->OwnName) : nullptr) {
            view->DropDependDef();
            e->Active = false;
        } else if (isComputed(column) && column->ObjCreated()) {
            column->DropDependDef();
            e->Active = false;
        } else if (dynamic_cast<TTblData*>(e->Obj) && !e->ObjField.isEmpty()) {
            // This form of the link holds the table and names the column in ObjField. The link
            // goes off even when the column is plain, missing or already dropped, as nothing is
            // left to do for it then.
            TFldData* field = tableField(target, e->Obj->ObjName(), e->ObjField);
            if (isComputed(field) && field->ObjCreated())
                field->DropDependDef();
            e->Active = false;
        }
    }
}

void TUdfData::DoAfterDrop() {
    TDbObj::DoAfterDrop();
    TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr;
    if (!master)
        return;
    // The links are those of the dropped function, but what is created comes from the master
    // schema, found by name. The ObjCreated checks keep a view reached through several of its
    // columns from being created once per column.
    for (int i = 0; i < UseIn().count(); ++i) {
        auto* column = dynamic_cast<TFldData*>(UseIn().object(i)->Obj);
        if (!column)
            continue;
        if (TViwData* view = master->Viw.find(column->OwnName); view && !view->ObjCreated())
            view->CreateDependDef();
        if (isComputed(column))
            if (TFldData* m = tableField(master, column->OwnName, column->ObjName()); m && !m->ObjCreated())
                m->CreateDependDef();
    }
}

// =============================================================================================
// Compare steps

void DeclareFunctions(TCustomObjs* aMObjs, TCustomObjs* /*aTObjs*/, TCustomSQLExec* aSQLExec,
                      TCmpObjSetType aCompareObjects) {
    StepGroup group(aSQLExec, QStringLiteral("/* Declare UDF */"));
    for (TUdfData* m : aMObjs->Udf) {
        // A paired function exists in the target already; AlterFunctions deals with its
        // differences.
        if (m->RefObj())
            continue;
        group.open();
        m->CreateDependDef();
        if (!m->Description().isEmpty())
            addStepDescription(aSQLExec, aCompareObjects, m);
    }
    group.close();
}

namespace {

// Empties or drops what uses the target function, so that it can be dropped and declared anew.
void prepareDependants(TUdfData* t, TCustomObjs* tObjs, TCustomSQLExec* exec) {
    for (int i = 0; i < t->UseIn().count(); ++i) {
        TDependObj* e = t->UseIn().object(i);
        // The name is tried in the target as a procedure, then a trigger, then a table. The type
        // of the linked object decides only when none of these has the name.
        const QString name = e->ObjName();
        if (TPrcData* prc = tObjs->Prc.find(name)) {
            // A procedure that was emptied earlier, or is no longer in the target, gets no second
            // ALTER, but its link still goes off.
            if (prc->ObjCreated() && !prc->hasEmptyBody()) {
                exec->AddComment(QStringLiteral(
                    "/* Empty dependent procedure body before Function Alter (Drop/Create) */"));
                prc->AssignEmptyBody(true);
            }
            e->Active = false;
        } else if (TTrgData* trg = tObjs->Trg.find(name)) {
            if (trg->ObjCreated() && !trg->hasEmptyBody()) {
                exec->AddComment(
                    QStringLiteral("/* Empty dependent trigger body before Function Alter (Drop/Create) */"));
                // This also sets RestoreBody on the master trigger, which is how the full body
                // gets written back later.
                trg->AssignEmptyBody();
            }
            e->Active = false;
        } else if (TTblData* tbl = tObjs->Tbl.find(name)) {
            // Plain columns stay: only a computed column has an expression that can call the
            // function. A column that is not found gives null and is passed over too.
            TFldData* column = tbl->Flds.find(e->ObjField);
            if (isComputed(column)) {
                exec->AddComment(
                    QStringLiteral("/* Drop Computed field before Function Alter (Drop/Create) */"));
                column->DropDependDef();
            }
        } else if (auto* column = dynamic_cast<TFldData*>(e->Obj)) {
            if (isComputed(column)) {
                addStepComment(exec, QStringLiteral("drop calc-field for UDF alter"));
                column->DropDependDef();
            } else if (TViwData* view = tObjs->Viw.find(column->OwnName)) {
                addStepComment(exec, QStringLiteral("drop view (field) for UDF alter"));
                view->DropDependDef();
                // The flag also reaches the paired master view, where AlterViews reads it. Without
                // it, a view whose definition is the same on both sides would count as unchanged
                // there.
                view->setReCreate(true);
            }
        } else if (auto* view = dynamic_cast<TViwData*>(e->Obj)) {
            addStepComment(exec, QStringLiteral("drop view for UDF alter"));
            view->DropDependDef();
            view->setReCreate(true);
        }
    }
}

} // namespace

void AlterFunctions(TCustomDBComparer& aComparer) {
    TCustomObjs* mObjs = aComparer.MObjs();
    TCustomObjs* tObjs = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    const TCmpObjSetType compareObjects = aComparer.CompareObjects();
    StepGroup group(exec, QStringLiteral("/* Alter UDF(Drop/Declare) */"));
    for (TUdfData* m : mObjs->Udf) {
        TUdfData* t = tObjs->Udf.find(m->ObjKeyDef());
        if (!t)
            continue;
        // The whole declarations are compared as text. If the master's ends its RETURNS line with
        // FREE_IT and the target's does not, the texts differ and the function is dropped and
        // declared again.
        if (m->Def() != t->Def()) {
            group.open();
            prepareDependants(t, tObjs, exec);
            // The statement goes straight to the executor instead of through DropDependDef, so
            // prepareDependants must have cleared the dependants before it. The new declaration
            // follows at once, before any emptied body is written back.
            exec->Add(QStringLiteral("DROP EXTERNAL FUNCTION ") + aComparer.QuoteIdent(t->ObjName()),
                      stStatement, t->ObjName(), dboFunction, odbDrop);
            exec->Add(m->Def(), stStatement, m->ObjName(), dboFunction, odbCreate);
        }
        if (m->Description() != t->Description())
            addStepDescription(exec, compareObjects, m);
    }
    group.close();
}

void DropFunctions(TCustomObjs* /*aMObjs*/, TCustomObjs* aTObjs, TCustomSQLExec* aSQLExec,
                   TCmpObjSetType /*aCompareObjects*/) {
    StepGroup group(aSQLExec, QStringLiteral("/* Drop UDF */"));
    for (TUdfData* t : aTObjs->Udf) {
        // A target function that an earlier cascade has already dropped is passed over, so no
        // second DROP is written for it.
        if (t->RefObj() || !t->ObjCreated())
            continue;
        group.open();
        t->DropDependDef();
    }
    group.close();
}

QString TUdfData::descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const {
    return standardDescription(
        aForm, aParts,
        {"RDB$FUNCTIONS", "RDB$FUNCTION_NAME", "FUNCTION ", "EXTERNAL FUNCTION ", "EXTERNAL FUNCTION "});
}

QString TUdfData::exportFileKind() const {
    return QStringLiteral("udf");
}

std::pair<QString, TDbObject> TUdfData::maskedNameAndKind() const {
    return {ObjName(), dboFunction};
}

KindListBase* TUdfData::kindList(TCustomObjs& aObjs) const {
    // The list is taken from the schema passed in, which need not be the one this function belongs
    // to.
    return &aObjs.Udf;
}

} // namespace dravik

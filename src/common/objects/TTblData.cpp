// Schema object kind: a table with its ordered columns.
#include "src/common/objects/TTblData.h"

#include "src/common/sql_text.h"

namespace dravik {

TTblData::TTblData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboTable);
    if (DatabaseType() == dbMSSQL)
        Flds.setCaseSensitivity(Qt::CaseInsensitive);
}

TTblData::~TTblData() {
    // The columns go first, while the table they may link to is still whole.
    Flds.clear();
}

void TTblData::setUpdateFieldPosition(bool Value) {
    fUpdFldPos = Value;
    if (auto* ref = dynamic_cast<TTblData*>(RefObj()))
        ref->fUpdFldPos = true;
}

bool TTblData::GetObjCreated() const {
    return TDbObj::GetObjCreated();
}

QString TTblData::Def() const {
    return CreateDef();
}

QString TTblData::CreateDef() const {
    QString r = QStringLiteral("CREATE ");
    if (GlobalTemporary)
        r += QStringLiteral("GLOBAL TEMPORARY ");
    r += QStringLiteral("TABLE ") + QuoteIdent(ObjName());
    if (DatabaseType() == dbInterBase && !ExternalFile.isEmpty())
        r += kCRLF + QStringLiteral("EXTERNAL FILE ") + QuoteStrByServer(ExternalFile, dbInterBase) + kCRLF;
    QStringList columns;
    for (const TFldData* f : Flds)
        if (!(fSkipComputedDef && f->Computed()))
            columns << f->Def();
    // No parentheses without a column to put in them.
    if (!columns.isEmpty())
        r += QLatin1Char('(') + columns.join(QLatin1Char(',') + kCRLF) + QLatin1Char(')');
    if (TblOnCommit == tocDelete && DatabaseType() != dbSybaseASA)
        r += kCRLF + QStringLiteral(" ON COMMIT DELETE ROWS");
    else if (TblOnCommit == tocPreserve)
        r += kCRLF + QStringLiteral(" ON COMMIT PRESERVE ROWS");
    return r;
}

QString TTblData::DropDef() const {
    return QStringLiteral("DROP TABLE ") + QuoteIdent(ObjName());
}

void TTblData::CreateDependDef() {
    const CascadeGuard guard(this, CascadeGuard::Create);
    if (!guard.entered())
        return;
    if (ObjCreated()) {
        if (fSkipComputedDef)
            return;
        for (TFldData* f : Flds)
            if (f->Computed() && !f->ObjCreated() && !f->UseOfActive()) {
                f->CreateDependDef();
                setUpdateFieldPosition(true);
            }
        return;
    }
    DoBeforeCreate();
    if (!ObjCreated()) {
        addStatement(CreateDef(), stStatement, ObjName(), dboTable, odbCreate);
        if (TCustomSQLExec* exec = SQLExec())
            exec->AddComment(kCRLF);
        setObjCreated(true);
        DoAfterCreate();
    }
}

void TTblData::DoBeforeCreate() {
    for (TFldData* f : Flds)
        if (!f->Computed() || !fSkipComputedDef)
            f->setObjCreated(true);
    if (!fSkipComputedDef)
        for (TFldData* f : Flds)
            if (f->Computed())
                f->DoBeforeCreate();
}

void TTblData::DoAfterCreate() {
    TDbObj::DoAfterCreate();
}

void TTblData::DoBeforeDrop() {
    if (const TCustomObjs* target = Objs() ? Objs()->ObjsTarget() : nullptr) {
        for (TTrgData* trg : target->Trg)
            if (trg->OwnName() == ObjName() && trg->ObjCreated())
                trg->DropDependDef();
        for (TIdxData* idx : target->Idx)
            if (idx->TblName == ObjName())
                idx->DropDependDef();
    }
    for (int i = 0; i < UseIn().count(); ++i) {
        TDependObj* e = UseIn().object(i);
        TDbObj* o = e->Obj;
        if (o == this) {
            e->Active = false;
            continue;
        }
        if (!e->Active || !o)
            continue;
        if (dynamic_cast<TCtrData*>(o) || dynamic_cast<TPblData*>(o)) {
            o->DropDependDef();
            e->Active = false;
        } else if (auto* fld = dynamic_cast<TFldData*>(o); fld && fld->Computed()) {
            // The entry stays on: the column may have to be dropped again after a re-create.
            fld->DropDependDef();
        }
    }
    for (TFldData* f : Flds)
        if (f->Computed() && f->ObjCreated())
            f->DoBeforeDrop();
    TDbObj::DoBeforeDrop();
}

void TTblData::SetViewsReCreateFlag() {
    for (TDependObj* e : UseIn())
        if (auto* viw = dynamic_cast<TViwData*>(e->Obj))
            viw->setReCreate(true);
}

bool TTblData::HasIdentity() const {
    for (const TFldData* f : Flds)
        if (f->Identity)
            return true;
    return false;
}

bool TTblData::HasComputedColumns() const {
    for (const TFldData* f : Flds)
        if (f->Computed())
            return true;
    return false;
}

void TTblData::CreateComputedFields() {
    for (TFldData* f : Flds)
        if (f->Computed() && !f->ObjCreated())
            f->CreateDependDef();
}

} // namespace dravik

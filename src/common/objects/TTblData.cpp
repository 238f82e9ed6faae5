// Schema object kind: a table with its ordered columns.
#include "src/common/objects/TTblData.h"

#include <exception>

#include "src/common/dbcMsg.h"
#include "src/common/objects/TCtrData.h"
#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/TFldData.h"
#include "src/common/objects/TIdxData.h"
#include "src/common/objects/TPblData.h"
#include "src/common/objects/TTrgData.h"
#include "src/common/objects/TViwData.h"
#include "src/common/objects/step_statements.h"
#include "src/common/sql_text.h"

namespace dravik {

// Builds the text of a table and runs the steps that bring the target's tables in line with the
// master's. The steps communicate through flags on tables and columns: ObjCreated says what exists
// by now, Exists and Compare hold the pairing verdict, and the update-position flag collects
// tables whose column order needs rewriting. PrepareTableFields has to run before ReCreateTables,
// which reads its verdicts. UpdateColumnPositions belongs after the steps that add, check and drop
// columns, since they raise the flag it acts on. Computed columns are often held back by the skip
// flag and added once the table stands.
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
    // With columns A and B, where B is computed, the skip flag reduces the list to A alone.
    // DoBeforeCreate applies the same test, so the created flags match the columns written here;
    // change both together.
    for (const TFldData* f : Flds)
        if (!(fSkipComputedDef && f->Computed()))
            columns << f->Def();
    // No parentheses without a column to put in them.
    if (!columns.isEmpty())
        r += QLatin1Char('(') + columns.join(QLatin1Char(',') + kCRLF) + QLatin1Char(')');
    // Sybase ASA gets no clause for tocDelete, while tocPreserve is written for every server. The
    // clause depends on TblOnCommit alone, not on GlobalTemporary.
    if (TblOnCommit == tocDelete && DatabaseType() != dbSybaseASA)
        r += kCRLF + QStringLiteral(" ON COMMIT DELETE ROWS");
    else if (TblOnCommit == tocPreserve)
        r += kCRLF + QStringLiteral(" ON COMMIT PRESERVE ROWS");
    return r;
}

QString TTblData::DropDef() const {
    return QStringLiteral("DROP TABLE ") + QuoteIdent(ObjName());
}

// Works in two modes. A table not yet created gets its CREATE statement; one that is already
// created only gets its missing computed columns, and nothing at all while the skip flag is on.
// The guard ends a nested call for the same table, so a circular dependency cannot recurse without
// end.
void TTblData::CreateDependDef() {
    const CascadeGuard guard(this, CascadeGuard::Create);
    if (!guard.entered())
        return;
    if (ObjCreated()) {
        if (fSkipComputedDef)
            return;
        // A column whose UseOfActive still holds is left out for now; AlterTables later tries
        // every column that is still not created, without this test.
        for (TFldData* f : Flds)
            if (f->Computed() && !f->ObjCreated() && !f->UseOfActive()) {
                f->CreateDependDef();
                setUpdateFieldPosition(true);
            }
        return;
    }
    DoBeforeCreate();
    // The flag is read a second time because the preparation runs column cascades; if it was set
    // meanwhile, no second CREATE may follow.
    if (!ObjCreated()) {
        addStatement(CreateDef(), stStatement, ObjName(), dboTable, odbCreate);
        if (TCustomSQLExec* exec = SQLExec())
            exec->AddComment(kCRLF);
        setObjCreated(true);
        DoAfterCreate();
    }
}

// Marks the columns before the statement is written, since CREATE TABLE will contain them and
// AlterTables must not add them again. Computed columns held back by the skip flag stay unmarked,
// which is how the later call finds them. All marks are set before any computed column is
// prepared, so that preparation already sees the whole table as present.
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

// Clears the way for the drop in order: triggers and indexes of this table found by name in the
// target, then constraints, TPblData objects and computed columns that use it, then the
// preparation of its own computed columns, and last the inherited cascade.
void TTblData::DoBeforeDrop() {
    if (const TCustomObjs* target = Objs() ? Objs()->ObjsTarget() : nullptr) {
        for (TTrgData* trg : target->Trg)
            if (trg->OwnName() == ObjName() && trg->ObjCreated())
                trg->DropDependDef();
        for (TIdxData* idx : target->Idx)
            if (idx->TblName == ObjName())
                idx->DropDependDef();
    }
    // Counting by index reads the list's size anew on each pass, so the loop tolerates a cascade
    // that changes the list.
    for (int i = 0; i < UseIn().count(); ++i) {
        TDependObj* e = UseIn().object(i);
        TDbObj* o = e->Obj;
        // A link of the table to itself is only switched off; following it would lead back into
        // this same drop.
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
    // Only the dependants of these columns are handled. The columns need no statement of their own
    // here because DROP TABLE takes them along.
    for (TFldData* f : Flds)
        if (f->Computed() && f->ObjCreated())
            f->DoBeforeDrop();
    TDbObj::DoBeforeDrop();
}

// Sets a mark only and writes nothing; links that are switched off count too.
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

// =============================================================================================
// Compare steps

namespace {

TTblData* pairedTable(const TTblData* aTable) {
    return dynamic_cast<TTblData*>(aTable->RefObj());
}

// The target's column of the same name (case-sensitive, as the lists hold them), or null.
TFldData* sameNamedColumn(const TTblData* aTable, const QString& aName) {
    for (TFldData* f : aTable->Flds)
        if (f->ObjName() == aName)
            return f;
    return nullptr;
}

bool temporaryKindDiffers(const TTblData* m, const TTblData* t) {
    return m->GlobalTemporary != t->GlobalTemporary || m->TblOnCommit != t->TblOnCommit;
}

// A column of a paired table has the same definition on both sides.
bool columnsCompare(const TFldData* m, const TFldData* t) {
    bool same = m->FieldTypeDef() == t->FieldTypeDef();
    const bool a = m->Nullable;
    const bool b = t->Nullable && m->DomainName == t->DomainName && m->DefValue() == t->DefValue();
    same = same && a == b;
    // For a computed master column the body decides alone: this assignment replaces the verdict on
    // type and nullability instead of adding to it.
    if (m->Computed())
        same = m->Body() == t->Body();
    if (m->FieldType == iftDomain && t->FieldType == iftDomain)
        same = m->DomainName == t->DomainName;
    return same;
}

void addTableStatement(TCustomSQLExec* exec, const QString& aText, const QString& aName,
                       TDbOperation aOperation) {
    exec->Add(aText, stStatement, aName, dboTable, aOperation);
}

// A change of a table's temporary kind is a drop and a create. A global temporary target table
// holds no lasting rows, so its drop loses nothing; its dependants go first and are created again
// by the later steps. A regular table that holds rows is never dropped to become temporary.
void replaceTemporaryKind(TCustomDBComparer& aComparer, TTblData* m, TTblData* t) {
    TCustomSQLExec* exec = aComparer.SQLExec();
    // The caller comes here only when the two temporary flags differ, so a target that is not
    // temporary means the master is. The warning goes both into the script as a comment and to the
    // comparer.
    if (!t->GlobalTemporary) {
        const QString warning = m->ObjName() + QStringLiteral(" stays a regular table: making it a global "
                                                              "temporary table would lose its rows");
        aComparer.addWarning(
            warning, exec->AddComment(QStringLiteral("/* WARNING: ") + warning + QStringLiteral(" */")));
        return;
    }
    t->DoBeforeDrop();
    addTableStatement(exec, t->DropDef(), t->ObjName(), odbDrop);
    // With the flags off, DropTableFields finds neither the old columns nor the old table to drop
    // again.
    for (TFldData* f : t->Flds)
        f->setObjCreated(false);
    t->setObjCreated(false);
    addTableStatement(exec, m->Def(), m->ObjName(), odbCreate);
    m->setObjCreated(true);
    // The new table was created with its columns, so they are marked to keep later steps from
    // adding them. Their descriptions went with the old table and are written anew.
    for (TFldData* f : m->Flds) {
        f->setObjCreated(true);
        if (!f->Description().isEmpty())
            addStepDescription(exec, aComparer.CompareObjects(), f);
    }
}

} // namespace

// Resets the verdict for each paired table and works it out again from the description, the
// temporary kind and the columns. One differing or missing column is enough to make the whole
// table differ. Unpaired tables are left untouched.
void PrepareTableFields(TCustomDBComparer& aComparer) {
    TCustomObjs* master = aComparer.MObjs();
    if (!master)
        return;
    // The target's server decides which differences matter; the master's stands in when there is
    // no target.
    const TDatabaseType kind = aComparer.TObjs() ? aComparer.TObjs()->DatabaseType() : master->DatabaseType();
    for (TTblData* m : master->Tbl) {
        TTblData* t = pairedTable(m);
        if (!t)
            continue;
        m->Exists = true;
        m->setObjCreated(true);
        m->Compare = m->Description() == t->Description();
        if ((kind == dbInterBase || kind == dbSybaseASA || kind == dbMSSQL) && temporaryKindDiffers(m, t))
            m->Compare = false;
        for (TFldData* mf : m->Flds) {
            // A master column without a counterpart keeps its created flag as it was, and
            // AlterTables adds the columns whose flag is off.
            TFldData* tf = sameNamedColumn(t, mf->ObjName());
            if (!tf) {
                m->Compare = false;
                continue;
            }
            mf->Exists = true;
            mf->setObjCreated(true);
            tf->setObjCreated(true);
            // Each side stores the other's position: a column at 2 in the master and 1 in the
            // target ends with PositionTarget 1 on the master's column and 2 on the target's.
            mf->PositionTarget = tf->Position;
            tf->PositionTarget = mf->Position;
            mf->Compare = columnsCompare(mf, tf);
            if (!mf->Compare)
                m->Compare = false;
        }
    }
}

void CreateTables(TCustomDBComparer& aComparer) {
    TCustomObjs* master = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!master || !exec)
        return;
    const TCmpObjSetType compared = aComparer.CompareObjects();
    StepGroup group(exec, QStringLiteral("/* Create Table... */"));
    for (TTblData* m : master->Tbl) {
        if (m->CompExclude || m->ObjCreated())
            continue;
        group.open();
        // The two calls differ only in the skip flag. For a table with A and a computed C, the
        // first writes CREATE TABLE with A alone; the second finds the table created and adds C,
        // provided its UseOfActive is off. Swapping them would put C into the CREATE statement.
        m->setSkipComputedDef(true);
        m->CreateDependDef();
        m->setSkipComputedDef(false);
        m->CreateDependDef();
        // Descriptions follow the CREATE statements because they refer to objects that must exist
        // by then.
        if (!m->Description().isEmpty())
            addStepDescription(exec, compared, m);
        for (TFldData* f : m->Flds)
            if (!f->Description().isEmpty())
                addStepDescription(exec, compared, f);
    }
    group.close();
}

void AlterTables(TCustomDBComparer& aComparer) {
    TCustomObjs* master = aComparer.MObjs();
    if (!master || !aComparer.SQLExec())
        return;
    auto addColumns = [&aComparer](TTblData* m) {
        for (TFldData* f : m->Flds) {
            if (f->CompExclude || f->ObjCreated())
                continue;
            // Errors are caught per column, so one that cannot be created is reported and the rest
            // still go ahead. The position flag is raised only after a success.
            try {
                f->CreateDependDef();
                m->setUpdateFieldPosition(true);
            } catch (const std::exception& e) {
                ShowDbcMessage(aComparer.feedback(), QStringLiteral("Create field: ") + f->OwnName +
                                                         QLatin1Char('/') + f->ObjName() +
                                                         QStringLiteral(": ") + QString::fromUtf8(e.what()));
            }
        }
    };
    for (TTblData* m : master->Tbl) {
        if (m->CompExclude || !m->RefObj())
            continue;
        // The flag stays on for all paired tables until the second loop reaches each of them. Both
        // loops skip excluded tables, so no flag set here is left on.
        m->setSkipComputedDef(true);
        addColumns(m);
    }
    for (TTblData* m : master->Tbl) {
        if (m->CompExclude)
            continue;
        m->setSkipComputedDef(false);
        addColumns(m);
    }
}

void ReCreateTables(TCustomDBComparer& aComparer) {
    TCustomObjs* master = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!master || !exec)
        return;
    const TCmpObjSetType compared = aComparer.CompareObjects();
    for (TTblData* m : master->Tbl) {
        TTblData* t = pairedTable(m);
        // Exists and Compare come from PrepareTableFields; without that run this test has nothing
        // valid to go by.
        if (!m->Exists || m->Compare || !t)
            continue;
        if (m->Description() != t->Description())
            addStepDescription(exec, compared, m);
        if (m->GlobalTemporary != t->GlobalTemporary)
            replaceTemporaryKind(aComparer, m, t);
    }
    AlterTableFields(aComparer);
    CheckFieldPositions(aComparer);
}

// Looks for pure reorderings. Master A, B, C against target A, C, B has equal counts and all names
// paired, but B and C sit elsewhere, so the flag is raised. Tables with unequal counts are
// skipped; adding or dropping a column raises the flag in those steps.
void CheckFieldPositions(TCustomDBComparer& aComparer) {
    TCustomObjs* master = aComparer.MObjs();
    if (!master)
        return;
    for (TTblData* m : master->Tbl) {
        TTblData* t = pairedTable(m);
        if (!t || m->Flds.count() != t->Flds.count())
            continue;
        bool allPaired = true;
        bool moved = false;
        for (TFldData* mf : m->Flds) {
            const TFldData* tf = sameNamedColumn(t, mf->ObjName());
            if (!tf) {
                allPaired = false;
                break;
            }
            moved = moved || tf->Position != mf->Position;
        }
        if (allPaired && moved)
            m->setUpdateFieldPosition(true);
    }
}

void DropTableFields(TCustomDBComparer& aComparer) {
    TCustomObjs* master = aComparer.MObjs();
    TCustomObjs* target = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!master || !target || !exec)
        return;
    StepGroup columns(exec, QStringLiteral("/* Drop table-fields... */"));
    for (TTblData* t : target->Tbl) {
        auto* m = pairedTable(t);
        if (t->CompExclude || !m)
            continue;
        for (int i = 0; i < t->Flds.count(); ++i) {
            TFldData* tf = t->Flds.object(i);
            // Columns marked as not created are already gone, for example with a replaced
            // temporary table.
            if (!tf->ObjCreated() || sameNamedColumn(m, tf->ObjName()))
                continue;
            columns.open();
            tf->DropDependDef();
            // The flag goes on the master's table because UpdateColumnPositions walks the master's
            // list.
            m->setUpdateFieldPosition(true);
        }
    }
    columns.close();
    bool first = true;
    StepGroup tables(exec, QStringLiteral("/* Drop tables... */"));
    for (TTblData* t : target->Tbl) {
        if (t->RefObj() || !t->ObjCreated())
            continue;
        // The reconnect is requested once, ahead of the first table drop, and not at all when
        // there is no table to drop.
        if (first)
            exec->AddReConnect();
        first = false;
        tables.open();
        t->DropDependDef();
    }
    tables.close();
}

void UpdateTableFieldPositions(TCustomDBComparer& aComparer, TTblData* aTable) {
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!aTable->UpdateFieldPosition() || !exec)
        return;
    const TCustomObjs* target = aComparer.TObjs();
    const TIBSQLServerVersionType version =
        target ? target->IBServerOptions().SQLServerVersion : st_Firebird_30;
    const QString table = aTable->ObjName();
    // Positions are counted from the order of the master's list, starting at 1, and not read from
    // Position: A, B, C get 1, 2, 3 even if their stored positions have gaps.
    int n = 0;
    for (TFldData* f : aTable->Flds) {
        ++n;
        QString text;
        // These two versions are served by an update of the system table, where names are string
        // values and quoted as such; the other branch uses them as identifiers.
        if (version == st_InterBase_4x || version == st_InterBase_5x)
            text = QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = ") +
                   QString::number(n) + kCRLF + QStringLiteral(" WHERE RDB$RELATION_NAME = ") +
                   QuoteStrByServer(table, dbInterBase) + QStringLiteral(" AND RDB$FIELD_NAME = ") +
                   QuoteStrByServer(f->ObjName(), dbInterBase);
        else
            text = QStringLiteral("ALTER TABLE ") + aComparer.QuoteIdent(table) +
                   QStringLiteral(" ALTER COLUMN ") + aComparer.QuoteIdent(f->ObjName()) +
                   QStringLiteral(" POSITION ") + QString::number(n);
        exec->Add(text, stStatement, f->ObjName(), dboField, odbAlter, table);
    }
    // Clearing the flag keeps a second call from writing the same positions again.
    aTable->setUpdateFieldPosition(false);
}

void UpdateColumnPositions(TCustomDBComparer& aComparer) {
    TCustomObjs* master = aComparer.MObjs();
    const TCustomObjs* target = aComparer.TObjs();
    if (!master || !target || target->DatabaseType() != dbInterBase ||
        !aComparer.IBCompareOptions().UpdateFieldPosition)
        return;
    for (TTblData* m : master->Tbl)
        if (!m->CompExclude)
            UpdateTableFieldPositions(aComparer, m);
}

QString TTblData::descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const {
    return standardDescription(aForm, aParts,
                               {"RDB$RELATIONS", "RDB$RELATION_NAME", "TABLE ", "TABLE ", "TABLE "});
}

QString TTblData::exportFileKind() const {
    return QStringLiteral("table");
}

std::pair<QString, TDbObject> TTblData::maskedNameAndKind() const {
    return {ObjName(), dboTable};
}

KindListBase* TTblData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Tbl;
}

std::vector<const TDbObj*> TTblData::describedMembers() const {
    std::vector<const TDbObj*> members;
    for (const TFldData* f : Flds)
        members.push_back(f);
    return members;
}

// Columns vanish with their table without statements of their own, so only their flags have to
// follow.
void TTblData::markPartsDropped() {
    for (TFldData* f : Flds)
        f->setObjCreated(false);
}

void TTblData::createBeforeUser(TDbObj* aUser, TDependObj* aEntry) {
    // A link that names a single column is not settled here; only links to the table as a whole go
    // on.
    if (!aEntry->ObjField.isEmpty())
        return;
    aEntry->Active = false;
    auto* column = dynamic_cast<TFldData*>(aUser);
    if (column && !column->Body().isEmpty()) {
        // A computed column needs its table, but not the table's other computed columns, unless
        // it uses one of them itself.
        const bool saved = SkipComputedDef();
        setSkipComputedDef(true);
        // If column C uses only the plain column A, the table is created without computed columns.
        // If C uses the computed D of this same table, the flag goes off so that D is included.
        for (TDependObj* f : column->UseOf())
            if (auto* used = dynamic_cast<TFldData*>(f->Obj);
                used && !used->Body().isEmpty() && used->OwnObj == this)
                setSkipComputedDef(false);
        CreateDependDef();
        // The earlier mode is put back because this call can come from within a step that has set
        // the flag itself.
        setSkipComputedDef(saved);
    } else if (!dynamic_cast<TTblData*>(aUser) || aUser->ObjName() != ObjName()) {
        // A user that is a table of the same name is left out, so a table that refers to itself
        // does not ask for its own creation.
        CreateDependDef();
    }
}

} // namespace dravik

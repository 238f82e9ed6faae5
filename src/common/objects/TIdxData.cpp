// Schema object kind: an index on a table, and its compare steps.
#include "src/common/objects/TIdxData.h"

#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/TFldData.h"
#include "src/common/sql_text.h"

namespace dravik {

// Models a table index as a schema object and writes the steps that drop, create and alter
// indexes. An index is compared by its whole Def text, and a difference there leads to a drop and
// a new creation rather than a change in place. The active state is not part of that text, so it
// is compared separately and set with ALTER INDEX. The steps share the RefObj and ObjCreated
// marks, and AlterIndices also updates the target's Active flag.
TIdxData::TIdxData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboIndex);
}

TIdxData::~TIdxData() {
    ClearFlds();
}

void TIdxData::ClearFlds() {
    Flds.clear();
    IncludeCols.clear();
}

QString TIdxData::FieldsSeq() const {
    QStringList parts;
    for (int i = 0; i < Flds.count(); ++i) {
        QString s = QuoteIdent(Flds.key(i));
        // A column may have no object stored with its key; it is then written as the bare quoted
        // name.
        if (const TFldData* f = Flds.object(i)) {
            if (f->IndexSortType == 2)
                s += QStringLiteral(" DESC");
            if (DatabaseType() == dbMySQL && f->CharLength > 0)
                s += QLatin1Char('(') + QString::number(f->CharLength) + QLatin1Char(')');
        }
        parts << s;
    }
    return parts.join(QStringLiteral(", "));
}

QString TIdxData::ReadObjKeyDef() const {
    if (DatabaseType() == dbMySQL)
        return TblName + QLatin1Char('.') + ObjName();
    return TDbObj::ReadObjKeyDef();
}

// The text carries neither the active state nor the description, so AlterIndices has to check both
// on their own.
QString TIdxData::Def() const {
    QString r = QStringLiteral("CREATE ");
    if (Unique)
        r += QStringLiteral("UNIQUE ");
    if (Bitmap)
        r += QStringLiteral("BITMAP ");
    if (FullText)
        r += QStringLiteral("FULLTEXT ");
    if (Spatial)
        r += QStringLiteral("SPATIAL ");
    if (Desc)
        r += QStringLiteral("DESC ");
    r += QStringLiteral("INDEX ") + QuoteIdent(ObjName()) + QStringLiteral(" ON ") + QuoteIdent(TblName);
    // A non-empty Body makes this an expression index and the column list is ignored. Body is
    // appended without a space or brackets, so it must bring its own: "(UPPER(NAME))" gives "
    // COMPUTED BY(UPPER(NAME))".
    if (Body().isEmpty())
        r += QLatin1Char('(') + FieldsSeq() + QLatin1Char(')');
    else
        r += QStringLiteral(" COMPUTED BY") + Body();
    if (!IncludeCols.isEmpty()) {
        QStringList cols;
        for (int i = 0; i < IncludeCols.count(); ++i)
            cols << QuoteIdent(IncludeCols.key(i));
        r += kCRLF + QStringLiteral("  INCLUDE (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (const QString space = fTblSpace.Def(); !space.isEmpty())
        r += kCRLF + space;
    return r;
}

// On InterBase and Firebird the base class's preparation is followed by a reconnect entry in the
// script, provided there is a script to write to.
void TIdxData::DoBeforeDrop() {
    TDbObj::DoBeforeDrop();
    if (DatabaseType() == dbInterBase)
        if (TCustomSQLExec* exec = SQLExec())
            exec->AddReConnect();
}

QString TIdxData::DropDef() const {
    return TDbObj::DropDef();
}

// =============================================================================================
// Compare steps

namespace {

// Deactivation is a statement of its own because Def has no wording for an inactive index; it must
// come after the CREATE INDEX.
void addInactive(TCustomDBComparer& aComparer, const TIdxData* idx) {
    aComparer.SQLExec()->Add(QStringLiteral("ALTER INDEX ") + aComparer.QuoteIdent(idx->ObjName()) +
                                 QStringLiteral(" INACTIVE"),
                             stStatement, idx->ObjName(), dboIndex, odbAlter);
}

} // namespace

void DropIndices(TCustomDBComparer& aComparer) {
    TCustomObjs* target = aComparer.TObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!target || !exec)
        return;
    bool any = false;
    for (TIdxData* idx : target->Idx) {
        // Indexes with a counterpart are left to AlterIndices, and those no longer marked as
        // existing need no further drop.
        if (idx->CompExclude || idx->RefObj() || !idx->ObjCreated())
            continue;
        if (!any)
            exec->AddComment(QStringLiteral("/* Drop Index... */"));
        any = true;
        idx->DropDependDef();
    }
    if (any)
        exec->AddComment(kCRLF);
}

void CreateIndices(TCustomDBComparer& aComparer) {
    TCustomObjs* master = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!master || !exec)
        return;
    bool any = false;
    for (TIdxData* idx : master->Idx) {
        // An index that has a counterpart is still created here if its ObjCreated mark is off.
        if (idx->CompExclude || (idx->RefObj() && idx->ObjCreated()))
            continue;
        if (!any)
            exec->AddComment(QStringLiteral("/* Create index... */"));
        any = true;
        idx->CreateDependDef();
        if (!idx->Active)
            addInactive(aComparer, idx);
        if (aComparer.CompareObjects().contains(coDescription) && !idx->Description().isEmpty())
            exec->AddDescription(idx);
    }
    if (any)
        exec->AddComment(kCRLF);
}

void AlterIndices(TCustomDBComparer& aComparer) {
    TCustomObjs* master = aComparer.MObjs();
    TCustomSQLExec* exec = aComparer.SQLExec();
    if (!master || !exec)
        return;
    const TCustomObjs* target = aComparer.TObjs();
    // For an SQL Server target, definitions that differ only in letter case count as equal, so
    // "IX_A" against "ix_a" causes no rebuild. A missing target falls back to the case-sensitive
    // comparison.
    const Qt::CaseSensitivity cs =
        target && target->DatabaseType() == dbMSSQL ? Qt::CaseInsensitive : Qt::CaseSensitive;
    bool any = false;
    // Writes the heading before the first real change only. A difference in the description alone
    // does not call it, so that case adds no heading and no closing blank line.
    auto change = [&]() {
        if (!any)
            exec->AddComment(QStringLiteral("/* Alter index (Drop, Create)... */"));
        any = true;
    };
    for (TIdxData* m : master->Idx) {
        auto* g = dynamic_cast<TIdxData*>(m->RefObj());
        if (m->CompExclude || !g)
            continue;
        if (QString::compare(m->Def(), g->Def(), cs) != 0) {
            change();
            // The old index has to go first, because the new one usually has the same name.
            g->DropDependDef();
            m->CreateDependDef();
            if (!m->Active)
                addInactive(aComparer, m);
        } else if (m->Active != g->Active) {
            change();
            exec->Add(QStringLiteral("ALTER INDEX ") + m->ObjFullName() +
                          (m->Active ? QStringLiteral(" ACTIVE") : QStringLiteral(" INACTIVE")),
                      stStatement, m->ObjName(), dboIndex, odbAlter);
            // Keeps the target's model in step with the script, so code that reads the flag later
            // sees the state after the ALTER INDEX.
            g->Active = m->Active;
        }
        if (aComparer.CompareObjects().contains(coDescription) && m->Description() != g->Description())
            exec->AddDescription(m);
    }
    if (any)
        exec->AddComment(kCRLF);
}

QString TIdxData::descriptionStatement(DescriptionForm aForm, const DescriptionParts& aParts) const {
    return standardDescription(aForm, aParts,
                               {"RDB$INDICES", "RDB$INDEX_NAME", "INDEX ", "INDEX ", "INDEX "});
}

QString TIdxData::exportFileKind() const {
    return QStringLiteral("index");
}

std::pair<QString, TDbObject> TIdxData::maskedNameAndKind() const {
    // Follows its table.
    return {TblName, dboTable};
}

KindListBase* TIdxData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Idx;
}

} // namespace dravik

// Schema object kind: a publication of other servers; never made on the Firebird paths.
#include "src/common/objects/TFldData.h"
#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/TPblData.h"
#include "src/common/objects/TTblData.h"

namespace dravik {

// Builds the create and drop texts of a publication and holds the three compare steps that bring
// the target's publications in line with the master's. RefObj pairs the two sides: an unpaired
// target is dropped, a pair whose Def texts differ is dropped and created again, and an unpaired
// master is created. A step returns at once when its side of the schema or the script writer is
// null.
TPblData::TPblData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboPublication);
}

QString TPblData::Def() const {
    QStringList tables;
    for (const TPblArtData& a : Articles) {
        QString t =
            QStringLiteral("    TABLE ") + QuoteIdent(a.OwnUser) + QLatin1Char('.') + QuoteIdent(a.TblName);
        // With columns a and b the entry ends in the quoted names as (a, b); without columns there
        // are no parentheses.
        if (!a.Flds.isEmpty()) {
            QStringList cols;
            for (const QString& f : a.Flds)
                cols << QuoteIdent(f);
            t += QLatin1Char('(') + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        tables << t;
    }
    return QStringLiteral("CREATE PUBLICATION ") + QuoteIdent(OwnUser) + QLatin1Char('.') +
           QuoteIdent(ObjName()) + QStringLiteral(" (") + kCRLF + tables.join(QStringLiteral(", ") + kCRLF) +
           QLatin1Char(')');
}

void TPblData::DoBeforeCreate() {
    TDbObj::DoBeforeCreate();
    // The statement names its tables and columns, so those must come first in the script; other
    // kinds of used objects are passed over here.
    for (TDependObj* e : UseOf()) {
        TDbObj* o = e->Obj;
        if (o && !o->ObjCreated() && (dynamic_cast<TTblData*>(o) || dynamic_cast<TFldData*>(o)))
            o->CreateDependDef();
    }
}

QString TPblData::DropDef() const {
    return QStringLiteral("DROP PUBLICATION ") + QuoteIdent(OwnUser) + QLatin1Char('.') +
           QuoteIdent(ObjName());
}

void DropPublications(TCustomDBComparer& aComparer) {
    const TCustomObjs* target = aComparer.TObjs();
    if (!target || !aComparer.SQLExec())
        return;
    for (TPblData* t : target->Pbl)
        if (!t->RefObj() && t->ObjCreated())
            t->DropDependDef();
}

void AlterPublications(TCustomDBComparer& aComparer) {
    const TCustomObjs* master = aComparer.MObjs();
    if (!master || !aComparer.SQLExec())
        return;
    // The whole texts are compared. Articles come out of the map in key order, so the order in
    // which they were read makes no difference, while the order of columns within an article does.
    for (TPblData* m : master->Pbl)
        if (TDbObj* t = m->RefObj(); t && t->Def() != m->Def()) {
            t->DropDependDef();
            m->CreateDependDef();
        }
}

void CreatePublications(TCustomDBComparer& aComparer) {
    const TCustomObjs* master = aComparer.MObjs();
    if (!master || !aComparer.SQLExec())
        return;
    for (TPblData* m : master->Pbl)
        if (!m->RefObj() || !m->ObjCreated())
            m->CreateDependDef();
}

std::pair<QString, TDbObject> TPblData::maskedNameAndKind() const {
    return {ObjName(), dboPublication};
}

KindListBase* TPblData::kindList(TCustomObjs& aObjs) const {
    return &aObjs.Pbl;
}

} // namespace dravik

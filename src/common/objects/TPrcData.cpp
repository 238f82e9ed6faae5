// Schema object kind: a stored procedure or function with its parameters and empty body.
#include "src/common/objects/TPrcData.h"

#include "src/common/sql_text.h"

namespace dravik {

TPrcData::TPrcData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboProcedure);
}

TPrcData::~TPrcData() {
    Params.clear();
    Returns.clear();
}

void TPrcData::setRestoreBody(bool Value) {
    fRestoreBody = Value;
    if (auto* ref = dynamic_cast<TPrcData*>(RefObj()))
        ref->fRestoreBody = Value;
}

QString TPrcData::EmptyBody() const {
    if (Func)
        return QStringLiteral(" BEGIN RETURN NULL; END");
    return Returns.isEmpty() ? QStringLiteral(" BEGIN EXIT; END") : QStringLiteral(" BEGIN SUSPEND; END");
}

bool TPrcData::hasEmptyBody() const {
    return Body() == trimText(EmptyBody());
}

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
            defs << p->Def();
        r += defs.join(separator);
        if (!Func)
            r += QLatin1Char(')');
        r += kCRLF;
    }
    return r;
}

QString TPrcData::EmptyDef() const {
    if (CompExclude)
        return {};
    return (Func ? QStringLiteral("CREATE FUNCTION ") : QStringLiteral("CREATE PROCEDURE ")) +
           QuoteIdent(ObjName()) + ParamDef(true) + QStringLiteral(" AS") + kCRLF + EmptyBody();
}

void TPrcData::AssignEmptyBody(bool GenSQL) {
    if (!ObjCreated() || hasEmptyBody())
        return;
    setBody(EmptyBody());
    for (TDependObj* e : UseOf())
        e->Active = false;
    if (TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr)
        if (TPrcData* m = master->Prc.find(ObjName()))
            m->setRestoreBody(true);
    if (GenSQL) {
        addStatement(AlterDef(), stProcedure, ObjName(), dboProcedure, odbEmpty);
        setCurrentDefinition(Def());
    }
}

} // namespace dravik

// Schema object kind: a trigger of a table or view, or a database trigger.
#include "src/common/objects/TTrgData.h"

#include "src/common/sql_text.h"

namespace dravik {

TTrgData::TTrgData(TCustomObjs* aObjs) : TDbObj(aObjs) {
    setObjType(dboTrigger);
}

void TTrgData::setOwnName(const QString& Value) {
    if (Value != fOwnName || !fOwnObj) {
        fOwnObj = nullptr;
        if (Objs() && Value != QLatin1String("DATABASE")) {
            fOwnObj = Objs()->Tbl.find(Value);
            if (!fOwnObj)
                fOwnObj = Objs()->Viw.find(Value);
        }
    }
    fOwnName = Value;
}

void TTrgData::setRestoreBody(bool Value) {
    fRestoreBody = Value;
    if (auto* ref = dynamic_cast<TTrgData*>(RefObj()))
        ref->fRestoreBody = Value;
}

QString TTrgData::EmptyBody() const {
    return QStringLiteral(" AS Declare variable I integer;") + kCRLF + QStringLiteral("BEGIN I = 0; END");
}

bool TTrgData::hasEmptyBody() const {
    return Body() == trimText(EmptyBody());
}

QString TTrgData::EmptyDef() {
    const QString body = Body();
    setBody(EmptyBody());
    const QString def = Def();
    setBody(body);
    return def;
}

void TTrgData::AssignEmptyBody() {
    if (!ObjCreated() || hasEmptyBody())
        return;
    setBody(EmptyBody());
    for (TDependObj* e : UseOf())
        e->Active = false;
    if (TCustomObjs* master = Objs() ? Objs()->ObjsMaster() : nullptr)
        if (TTrgData* m = master->Trg.find(ObjName()))
            m->setRestoreBody(true);
    if (ObjCreated())
        addStatement(AlterDef(), stTrigger, ObjName(), dboTrigger, odbAlter);
}

} // namespace dravik

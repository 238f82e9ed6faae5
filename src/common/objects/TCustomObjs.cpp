// The schema container of the comparer's model.
#include "src/common/objects/TCustomObjs.h"

#include <QSet>
#include <initializer_list>

#include "src/common/objects/object_kinds.h"

namespace dravik {

namespace {

// Longest identifier the server accepts: 31 characters up to Firebird 3.0 and on InterBase,
// 63 from Firebird 4.0.
int maxIdentifierLength(TIBSQLServerVersionType v) {
    // The test is for equality, not order, so a version constant added after st_Firebird_40 gets
    // 31 until it is named here.
    return v == st_Firebird_40 ? 63 : 31;
}

} // namespace

// These are starting values that callers can overwrite through ConnectionOptions and
// setTermString. Clear puts the terminator back to ";" but leaves the connection values alone. The
// database kind stays dbAbstract until WriteDatabaseType is called.
TCustomObjs::TCustomObjs() {
    fConnectionOptions.UserName = QStringLiteral("SYSDBA");
    fConnectionOptions.Password = defaultAdminPassword();
    fTermString = QStringLiteral(";");
}

// Without the Clear call, members would go in reverse order of declaration, so the server options
// would be destroyed before the kind lists and their objects. The call is qualified because an
// override in a derived class can no longer run at this point.
TCustomObjs::~TCustomObjs() {
    fTermString.clear();
    fConnectionOptions.UserName.clear();
    fConnectionOptions.Password.clear();
    // Released here, while the options and lists every object may look at still exist.
    TCustomObjs::Clear();
}

// Sch, Opr, Opc, Cnv and Evt are not in this list and keep the case rule they have. With dbMSSQL a
// table filed as Orders is found as ORDERS; with dbInterBase those are two keys. Set the kind
// before filling the container, since AddObj also reads it to decide on the "IBE$" and name length
// tests.
void TCustomObjs::WriteDatabaseType(TDatabaseType Value) {
    fDatabaseType = Value;
    const Qt::CaseSensitivity cs = (Value == dbSybaseASA || Value == dbMSSQL || Value == dbSybaseASE)
                                       ? Qt::CaseInsensitive
                                       : Qt::CaseSensitive;
    for (KindListBase* list : std::initializer_list<KindListBase*>{
             &Dmn, &Udf, &Trg, &Prc, &Tbl, &Exc, &Gnr, &Idx, &Ctr, &Prk, &Frk, &Unq,
             &Chk, &Ref, &Cdf, &Viw, &Rol, &Gnt, &Rul, &Def, &Pkg, &Pbl, &Clt})
        list->setCaseSensitivity(cs);
}

QString TCustomObjs::db_prefix() const {
    return fDBStructure ? fDBStructure->db_prefix() : QString();
}

// Only this container's own role is tested. While it is crUnknownRole, both this method and
// ObjsTarget return the linked container, whatever role that one has. The const_cast lets a const
// container hand itself out for changing.
TCustomObjs* TCustomObjs::ObjsMaster() const {
    return fCompareRole == crMasterRole ? const_cast<TCustomObjs*>(this) : LinkedObjs();
}

TCustomObjs* TCustomObjs::ObjsTarget() const {
    return fCompareRole == crTargetRole ? const_cast<TCustomObjs*>(this) : LinkedObjs();
}

QString TCustomObjs::DefinedSQLVersion() const {
    int version = -1;
    switch (fDatabaseType) {
    case dbInterBase:
        version = fIBServerOptions.SQLServerVersion;
        break;
    case dbMSSQL:
        version = fMSSQLServerOptions.SQLServerVersion;
        break;
    case dbMySQL:
        version = fMySQLServerOptions.SQLServerVersion;
        break;
    case dbSybaseASA:
        version = fASAServerOptions.SQLServerVersion;
        break;
    case dbSybaseASE:
        version = fASEServerOptions.SQLServerVersion;
        break;
    case dbOracle:
        version = fOracleServerOptions.SQLServerVersion;
        break;
    case dbPostgreSQL:
        version = fPGSQLServerOptions.SQLServerVersion;
        break;
    case dbDB2:
        version = fDB2ServerOptions.SQLServerVersion;
        break;
    default:
        return {};
    }
    // A version number without a display name gives an empty result rather than the bare prefix.
    const QString name = ServerVersionName(fDatabaseType, version);
    return name.isEmpty() ? QString() : QStringLiteral("Server Version (user defined): ") + name;
}

QString TCustomObjs::DbConnectStr() const {
    return fDatabaseType == dbInterBase ? fIBServerOptions.ConnectDatabaseDef(fConnectionOptions) : QString();
}

// Unlike ObjsTarget, this also checks the role of the linked container, so a pair whose roles are
// not set yet yields 0 instead of the master's figure.
int TCustomObjs::ODSMajorVersionOfTarget() const {
    if (fCompareRole == crTargetRole)
        return fIBServerOptions.IBDatabaseOptions.ODSMajorVersion;
    if (const TCustomObjs* linked = LinkedObjs(); linked && linked->CompareRole() == crTargetRole)
        return linked->IBServerOptions().IBDatabaseOptions.ODSMajorVersion;
    return 0;
}

void TCustomObjs::Clear() {
    // A kind list missing here would keep its objects through Clear, and they would not count as
    // leaving in the passes below, so a new list has to be added.
    const std::initializer_list<KindListBase*> lists{
        &Sch, &Dmn, &Udf, &Trg, &Prc, &Tbl, &Exc, &Gnr, &Idx, &Viw, &Rol, &Gnt, &Ctr, &Prk,
        &Frk, &Unq, &Chk, &Ref, &Cdf, &Rul, &Def, &Pkg, &Pbl, &Opr, &Opc, &Cnv, &Evt, &Clt};
    // Links between objects that all go now need no taking off one by one at their other end,
    // which costs the square of the links when many objects use one table. Only the ends held by
    // objects that stay (children and objects of other containers) are taken off.
    QSet<const TDbObj*> leaving;
    // The set has to be complete before the first detach, because a link of an object in an early
    // list can lead to an object in a later one.
    for (KindListBase* list : lists)
        for (int i = 0; i < list->count(); ++i)
            leaving.insert(list->objectAt(i));
    // Nothing is released until this pass has gone through the lists, so links between filed
    // objects still lead to living objects while they are taken off.
    for (KindListBase* list : lists)
        for (int i = 0; i < list->count(); ++i)
            list->objectAt(i)->detachLinksExcept(leaving);
    for (KindListBase* list : lists)
        list->clear();
    MetaData.clear();
    // Only the nested database options are cleared; settings beside them, such as
    // SQLServerVersion, stay for the next extraction.
    fIBServerOptions.IBDatabaseOptions.Clear();
    fMSSQLServerOptions.MSSQLDatabaseOptions.Clear();
    fASAServerOptions.ASADatabaseOptions.Clear();
    fTermString = QStringLiteral(";");
    ExtractFrom = efUnknown;
    CurrentSchema.clear();
    CurrentSchemaPath.clear();
    DBDescription.clear();
}

// The object picks its list through its own kindList override, so a new class needs no branch
// here.
KindListBase* TCustomObjs::listFor(const TDbObj* aObj) {
    return aObj->kindList(*this);
}

// The handler receives the extractor's answer and can leave or overturn it. With neither an
// extractor nor a handler, any non-null object is accepted.
bool TCustomObjs::IsObjAccepted(TDbObj* aObj) {
    if (!aObj)
        return false;
    bool accept = true;
    if (fDBStructure)
        if (TCustomExtract* extractor = fDBStructure->Extractor())
            accept = extractor->AcceptObjName(aObj->ObjName(), aObj->ObjType());
    if (OnAccept_Obj)
        OnAccept_Obj(this, aObj, accept);
    return accept;
}

void TCustomObjs::doWarning(const QString& aText, const TDbObj* aObj) {
    DoLogNextLine(QStringLiteral("Warning: ") + aText);
    if (fDBStructure)
        if (TCustomExtract* extractor = fDBStructure->Extractor())
            extractor->MsgManager().AddObjMsg(aText, aObj, 0, 0, mt_Wrn);
}

// Ownership moves only in list->add. Until then aObj holds the object, so each refusal can go
// through the same lambda, which releases it or leaves it with the caller. A null aObj simply
// returns null.
TDbObj* TCustomObjs::AddObj(std::unique_ptr<TDbObj>& aObj, bool FreeNotAdded) {
    if (!aObj)
        return nullptr;
    auto refuse = [&]() -> TDbObj* {
        if (FreeNotAdded)
            aObj.reset();
        return nullptr;
    };
    if (!IsObjAccepted(aObj.get()))
        return refuse();
    // The prefix test is case-sensitive: IBE$LOG is left out, ibe$log is filed.
    if (fDatabaseType == dbInterBase && fIBServerOptions.IBCompareOptions.IgnoreIBEObjects &&
        aObj->ObjName().startsWith(QLatin1String("IBE$"), Qt::CaseSensitive))
        return refuse();
    KindListBase* list = listFor(aObj.get());
    if (!list) {
        const QString text =
            QStringLiteral("Unknown DbObject to add (") + aObj->ClassName() + QLatin1Char(')');
        if (fDBStructure)
            if (TCustomExtract* extractor = fDBStructure->Extractor())
                extractor->DoErrorMessage(text);
        return refuse();
    }
    // The object is filed under the key it has now; a later change that alters ObjKeyDef needs
    // re-keying, as SortGrants does for grants.
    const QString key = aObj->ObjKeyDef();
    if (fDatabaseType == dbInterBase) {
        // An overlong name is reported but still filed. A name of 32 characters gives the warning
        // for Firebird 3.0 and none for 4.0.
        const int limit = maxIdentifierLength(fIBServerOptions.SQLServerVersion);
        if (aObj->ObjName().size() > limit)
            doWarning(aObj->ClassName() + QStringLiteral(" name longer than ") + QString::number(limit) +
                          QStringLiteral(" characters, which the server refuses: ") + aObj->ObjName(),
                      aObj.get());
    }
    // raw stays valid whichever way add goes: the list owns the object after success, and aObj
    // still owns it after a duplicate. The warning below must therefore be built before refuse can
    // release the object.
    TDbObj* raw = aObj.get();
    if (!list->add(key, aObj)) {
        // The entry is tied to the object already in the list, because the refused one may be gone
        // right after. An object without a key is named by its caption.
        doWarning(QStringLiteral("Duplicate ") + raw->ClassName() +
                      QStringLiteral(" not added, the first one is kept: ") +
                      (key.isEmpty() ? raw->Caption() : key),
                  list->objectAt(list->indexOf(key)));
        return refuse();
    }
    return raw;
}

// Both entries carry the same position. No test for an existing link is made here; LinkDepend does
// that before calling.
void TCustomObjs::addDependPair(TDbObj* d1Obj, TDbObj* d2Obj, int aPosX, int aPosY) {
    // One entry each way: d1Obj uses d2Obj, d2Obj is used in d1Obj.
    const auto addEntry = [&](TDependList& list, TDbObj* obj) {
        auto entry = std::make_unique<TDependObj>(this);
        entry->setObjType(obj->ObjType());
        entry->setObjName(obj->ObjName());
        entry->Obj = obj;
        entry->PosX = aPosX;
        entry->PosY = aPosY;
        list.add(obj->ObjName(), std::move(entry));
    };
    addEntry(d1Obj->fUseOf, d2Obj);
    addEntry(d2Obj->fUseIn, d1Obj);
}

void TCustomObjs::LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, const QString& FldName, int aPosX, int aPosY) {
    if (!d1Obj || !d2Obj)
        return;
    // From here on an empty field means that the column is resolved. A branch clears it after
    // moving one end of the link to the column, and a name still left after the branches is
    // reported as missing.
    QString field = FldName;
    if (!field.isEmpty()) {
        if (auto* tbl = dynamic_cast<TTblData*>(d2Obj)) {
            if (TFldData* col = tbl->Flds.find(field)) {
                d2Obj = col;
                field.clear();
            }
        } else if (auto* viw = dynamic_cast<TViwData*>(d2Obj)) {
            if (TFldData* col = viw->Flds.find(field)) {
                d2Obj = col;
                field.clear();
            }
        } else if (auto* tbl1 = dynamic_cast<TTblData*>(d1Obj);
                   tbl1 && (dynamic_cast<TCtrData*>(d2Obj) || dynamic_cast<TDmnData*>(d2Obj))) {
            // The table-level link is recorded before the column is looked up, so it stays even if
            // the column is missing. A table ORDERS whose column KIND uses domain D_KIND ends up
            // with two links to D_KIND, one from the table and one from the column.
            LinkDepend(d1Obj, d2Obj, QString(), aPosX, aPosY);
            if (TFldData* col = tbl1->Flds.find(field)) {
                d1Obj = col;
                field.clear();
            }
        } else if (dynamic_cast<TPrcData*>(d2Obj)) {
            // No column is looked up for a procedure; the link goes to the procedure as a whole.
            field.clear();
        }
        if (!field.isEmpty()) {
            DoLogNextLine(QStringLiteral("Warning: ") + d1Obj->ObjName() +
                          QStringLiteral(" uses a missing column: ") + d2Obj->ObjName() + QLatin1Char('.') +
                          field);
            return;
        }
    }
    // Position is not part of the test, so a second use of the same object elsewhere keeps the
    // position of the first.
    for (const TDependObj* e : d1Obj->fUseOf)
        if (e->Obj == d2Obj && e->ObjField.isEmpty())
            return;
    addDependPair(d1Obj, d2Obj, aPosX, aPosY);
}

// aObj serves only as an address to compare with and is not read. The entries are searched in this
// container alone, not in the linked one.
void TCustomObjs::RemoveDepend(const TDbObj* aObj) {
    if (!aObj)
        return;
    auto removeFrom = [aObj](TDbObj* obj) {
        // Walking down from the end keeps the indexes still to visit valid when take closes the
        // gap.
        for (TDependList* list : {&obj->fUseOf, &obj->fUseIn})
            for (int i = list->count() - 1; i >= 0; --i)
                if (list->object(i)->Obj == aObj)
                    list->take(i);
    };
    const auto removeFromList = [&](const auto& list) {
        for (TDbObj* o : list)
            removeFrom(o);
    };
    const auto removeFromLists = [&](const auto&... lists) { (removeFromList(lists), ...); };
    // The kinds that take part in dependencies, and the columns of the tables.
    removeFromLists(Dmn, Udf, Viw, Tbl, Prc, Trg, Ctr, Exc, Gnr, Idx);
    for (TTblData* o : Tbl)
        for (TFldData* f : o->Flds)
            removeFrom(f);
}

TGntData* TCustomObjs::AddGrant(std::unique_ptr<TGntData>& gntData) {
    if (!gntData)
        return nullptr;
    // Grants of the same object, user and option merge in two cases. Without columns the
    // privileges are joined: SELECT and UPDATE become one grant with both. With columns the
    // privileges must be equal and the columns are joined: SELECT (ID) and SELECT (NAME) become
    // SELECT (ID, NAME). SELECT (ID) and UPDATE (NAME) stay apart, since a grant has one column
    // list for its whole privilege set.
    for (TGntData* g : Gnt) {
        if (g->GntObjName != gntData->GntObjName || g->User != gntData->User || g->Option != gntData->Option)
            continue;
        if (g->Flds.isEmpty() && gntData->Flds.isEmpty()) {
            g->Privilege |= gntData->Privilege;
            return nullptr;
        }
        if (g->Privilege == gntData->Privilege && !g->Flds.isEmpty() && !gntData->Flds.isEmpty()) {
            for (const QString& f : gntData->Flds)
                if (!g->Flds.contains(f))
                    g->Flds << f;
            return nullptr;
        }
    }
    // The list takes a TDbObj pointer, so ownership changes type for the call and is handed back
    // to gntData on refusal. This path bypasses AddObj, so its accept test and duplicate warning
    // do not apply.
    TGntData* raw = gntData.get();
    std::unique_ptr<TDbObj> obj(gntData.release());
    if (!Gnt.add(raw->ObjKeyDef(), obj)) {
        gntData.reset(static_cast<TGntData*>(obj.release()));
        return nullptr;
    }
    return raw;
}

// Sorting is off while the keys change, so index i keeps naming the same grant through the loop
// and the order is rebuilt once at the end.
void TCustomObjs::SortGrants() {
    Gnt.setSorted(false);
    for (int i = 0; i < Gnt.count(); ++i)
        Gnt.setKey(i, Gnt.object(i)->ObjKeyDef());
    Gnt.setSorted(true);
}

// The first handler found takes the line and the others do not see it; with no handler at all the
// text is dropped.
void TCustomObjs::DoLogNextLine(const QString& aText) {
    if (OnLogNextLine) {
        OnLogNextLine(this, aText);
        return;
    }
    if (fDBStructure)
        if (TCustomExtract* extractor = fDBStructure->Extractor(); extractor && extractor->OnLogNextLine()) {
            extractor->OnLogNextLine()(this, aText);
            return;
        }
    if (TCustomSQLExec* exec = SQLExec(); exec && exec->OnLogNextLine)
        exec->OnLogNextLine(this, aText);
}

// An extractor without a feedback of its own does not end the search, and the store is asked next.
// Callers have to expect null.
plat::Feedback* TCustomObjs::feedback() const {
    if (fDBStructure)
        if (TCustomExtract* extractor = fDBStructure->Extractor(); extractor && extractor->feedback())
            return extractor->feedback();
    if (TCustomSQLExec* exec = SQLExec())
        return exec->feedback();
    return nullptr;
}

} // namespace dravik

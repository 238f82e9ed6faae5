// Test helpers of the comparer engine: a statement store that records every statement a cascade
// asks for (also those whose text is still empty), and a linked master and target schema.
#pragma once

#include <QString>
#include <vector>

#include "src/common/dbcCompObj.h"

namespace dravik::test {

/// One Add call as the store received it.
struct AddCall {
    QString text;
    TStatType typ;
    QString objName;
    TDbObject objType;
    TDbOperation operation;
    QString ownName;
};

/// Records every Add call, then stores the statement as the base does.
class RecordingSQLExec : public TCustomSQLExec {
public:
    std::vector<AddCall> calls;

    TStatement* Add(const QString& aText, TStatType aTyp, const QString& aObjName = {},
                    TDbObject aObjType = dboUnknown, TDbOperation aOperation = odbUnknown,
                    const QString& aOwnName = {}, const QString& aTerm = {}) override {
        calls.push_back({aText, aTyp, aObjName, aObjType, aOperation, aOwnName});
        return TCustomSQLExec::Add(aText, aTyp, aObjName, aObjType, aOperation, aOwnName, aTerm);
    }
    /// As the Firebird executor adds them: a comment statement, and "RECONNECT".
    TStatement* AddComment(const QString& aText) override {
        return Add(aText, stComment, QStringLiteral("/*  */"), dboUnknown, odbComment);
    }
    TStatement* AddReConnect() override { return Add(QStringLiteral("RECONNECT"), stReconnect); }

    /// Index of the first call for the object and operation, -1 when there is none.
    int indexOf(const QString& objName, TDbOperation operation) const {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].objName == objName && calls[i].operation == operation)
                return int(i);
        return -1;
    }
    int count(const QString& objName, TDbOperation operation) const {
        int n = 0;
        for (const AddCall& c : calls)
            n += c.objName == objName && c.operation == operation;
        return n;
    }
    /// "NAME:op" for every call, for readable failure messages.
    QString trace() const {
        QStringList parts;
        for (const AddCall& c : calls)
            parts << c.objName + QLatin1Char(':') + QString::number(int(c.operation));
        return parts.join(QLatin1Char(' '));
    }
};

/// A master and a target Firebird schema linked as a comparison links them, both writing to one
/// recording store.
struct LinkedSchemas {
    TObjs master;
    TObjs target;
    RecordingSQLExec exec;

    explicit LinkedSchemas(TIBSQLServerVersionType version = st_Firebird_30, int dialect = 1) {
        for (TObjs* objs : {&master, &target}) {
            objs->setDatabaseType(dbInterBase);
            objs->IBServerOptions().SQLServerVersion = version;
            objs->IBServerOptions().SQLDialect = dialect;
            objs->setSQLExec(&exec);
        }
        master.setCompareRole(crMasterRole);
        target.setCompareRole(crTargetRole);
        master.setLinkedObjs(&target);
        target.setLinkedObjs(&master);
    }
};

/// Files a new object of kind T named `name` into `objs` and returns it.
template <class T> T* addObject(TObjs& objs, const QString& name) {
    auto obj = std::make_unique<T>(&objs);
    obj->setObjName(name);
    return objs.AddObj(std::move(obj));
}

/// Adds a column to a table or view.
template <class Owner> TFldData* addColumn(Owner* owner, const QString& name) {
    auto fld = std::make_unique<TFldData>(owner->Objs(), owner);
    fld->setObjName(name);
    fld->OwnName = owner->ObjName();
    return owner->Flds.add(name, std::move(fld));
}

} // namespace dravik::test

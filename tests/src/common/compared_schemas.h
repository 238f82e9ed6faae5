// Test helpers of the compare steps: a master and a target Firebird schema held by structures and
// a comparer, paired and flagged as the comparison driver pairs and flags them before its steps.
#pragma once

#include "src/common/dbcDBStructure.h"
#include "tests/src/common/recording_sql_exec.h"

namespace dravik::test {

/// Two schemas of one server version and dialect, a comparer over them and a recording store
/// that receives every statement.
struct ComparedSchemas {
    TDBStructure masterStructure;
    TDBStructure targetStructure;
    RecordingSQLExec exec;
    TCustomDBComparer comparer;
    TObjs& master;
    TObjs& target;

    explicit ComparedSchemas(TIBSQLServerVersionType version = st_Firebird_30, int dialect = 1)
        : master(*masterStructure.Metadata()), target(*targetStructure.Metadata()) {
        for (TObjs* objs : {&master, &target}) {
            objs->setDatabaseType(dbInterBase);
            objs->IBServerOptions().SQLServerVersion = version;
            objs->IBServerOptions().SQLDialect = dialect;
            objs->IBServerOptions().setDBCharSet(QStringLiteral("WIN1252"));
            objs->setSQLExec(&exec);
        }
        comparer.setDBStructureMaster(&masterStructure);
        comparer.setDBStructureTarget(&targetStructure);
        comparer.setSQLExec(&exec);
    }

    /// The comparer's compare options, as the driver copies them into both schemas.
    void setOptions(const TIBCompareOptions& options) {
        comparer.setIBCompareOptions(options);
        master.IBServerOptions().IBCompareOptions.Assign(options);
        target.IBServerOptions().IBCompareOptions.Assign(options);
    }

    /// Pairs the objects of the two schemas by key (tables with their columns), sets the created
    /// flags (a master object exists exactly when it has a counterpart, every target object
    /// exists) and lets the master render with the target's options.
    void pair() {
        pairList(master.Dmn, target.Dmn);
        pairList(master.Tbl, target.Tbl);
        pairList(master.Viw, target.Viw);
        pairList(master.Idx, target.Idx);
        pairList(master.Ctr, target.Ctr);
        pairList(master.Prc, target.Prc);
        pairList(master.Trg, target.Trg);
        for (TTblData* m : master.Tbl)
            if (auto* t = dynamic_cast<TTblData*>(m->RefObj()))
                for (int i = 0; i < m->Flds.count(); ++i)
                    if (TFldData* tf = t->Flds.find(m->Flds.key(i))) {
                        m->Flds.object(i)->setRefObj(tf);
                        tf->setRefObj(m->Flds.object(i));
                    }
        flag(master, false);
        flag(target, true);
        master.setGenTargetDef(true);
    }

    /// The texts of the statements from index `from` on, one per statement, lines joined by CR LF;
    /// the group separator (CR LF alone) reads as an empty text.
    QStringList texts(int from = 0) const {
        QStringList r;
        for (int i = from; i < exec.StatementsCount(); ++i)
            r << exec.GetStatement(i)->Text.join(kCRLF);
        return r;
    }

private:
    template <class T> static void pairList(const KindList<T>& m, const KindList<T>& t) {
        for (T* obj : m) {
            const QString key = obj->ObjKeyDef();
            for (T* other : t)
                if (other->ObjKeyDef() == key) {
                    obj->setRefObj(other);
                    other->setRefObj(obj);
                    break;
                }
        }
    }
    static void flag(TObjs& objs, bool all) {
        // Target flags go last: writing a flag also writes the counterpart's.
        auto set = [all](TDbObj* o) { o->setObjCreated(all || o->RefObj()); };
        for (TDmnData* o : objs.Dmn)
            set(o);
        for (TTblData* o : objs.Tbl) {
            set(o);
            for (TFldData* f : o->Flds)
                set(f);
        }
        for (TViwData* o : objs.Viw)
            set(o);
        for (TIdxData* o : objs.Idx)
            set(o);
        for (TCtrData* o : objs.Ctr)
            set(o);
        for (TPrcData* o : objs.Prc)
            set(o);
        for (TTrgData* o : objs.Trg)
            set(o);
    }
};

} // namespace dravik::test

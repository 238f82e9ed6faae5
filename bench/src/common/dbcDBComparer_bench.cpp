// The comparison of two schemas of 1,000 tables each (10,000 columns, 1,000 primary keys and 1,000
// indices) that differ in 100 places: wall time of the comparison alone, the schemas built in
// memory as an extraction leaves them.
#include "src/common/dbcDBComparer.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "src/common/dbcCompObj.h"
#include "src/common/dbcDBStructure.h"

using namespace dravik;

namespace {

constexpr int kTables = 1000;
constexpr int kColumns = 10;
// Besides appearing in the report, this limit decides the exit code of main.
constexpr double kTargetSeconds = 2.0;
constexpr int kRuns = 3;

// The differences, 100 in all, spread over the schema: which tables each kind touches.
enum class Difference {
    None,
    AddedColumn,
    WidenedColumn,
    ChangedDefault,
    DroppedColumn,
    NewTable,
    DroppedTable
};

// The last digit 3 selects 100 of the 1,000 tables, and the remaining digits modulo 20 sort them
// into 20 groups of five. Table 153 gives 15 and loses a column; table 383 gives 38 % 20 = 18 and
// is new. A kind's total is thus five times its number of case labels, and changing kTables
// changes the totals.
Difference differenceOf(int aTable) {
    if (aTable % 10 != 3)
        return Difference::None;
    switch ((aTable / 10) % 20) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        return Difference::AddedColumn; // 25
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        return Difference::WidenedColumn; // 25
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        return Difference::ChangedDefault; // 25
    case 15:
    case 16:
    case 17:
        return Difference::DroppedColumn; // 15
    case 18:
        return Difference::NewTable; // 5
    default:
        return Difference::DroppedTable; // 5
    }
}

// The position is the number of columns already present, so columns count from 0 in the order they
// are added. The table's list takes ownership, and the returned pointer is only for further
// changes by the caller.
TFldData* addColumn(TTblData* aTable, const QString& aName, TDBFieldType aType, int aLength = 0) {
    auto f = std::make_unique<TFldData>(aTable->Objs(), aTable);
    f->setObjName(aName);
    f->OwnName = aTable->ObjName();
    f->FieldType = aType;
    f->CharLength = aLength;
    f->Position = aTable->Flds.count();
    return aTable->Flds.add(aName, std::move(f));
}

// One schema as an extraction leaves it: tables with their columns, a primary key and an index
// each, linked to the columns they use.
void buildSchema(TObjs& aObjs, bool aMaster) {
    for (int t = 0; t < kTables; ++t) {
        const Difference d = differenceOf(t);
        // A new table exists only in the master and a dropped one only in the target, so each
        // schema ends up with 995 tables.
        if ((d == Difference::NewTable && !aMaster) || (d == Difference::DroppedTable && aMaster))
            continue;
        const QString name = QStringLiteral("T%1").arg(t, 4, 10, QLatin1Char('0'));
        auto owned = std::make_unique<TTblData>(&aObjs);
        owned->setObjName(name);
        // The schema takes ownership here, so the columns, the key and the index below work
        // through the returned pointer and not through the emptied owner.
        TTblData* table = aObjs.AddObj(std::move(owned));
        TFldData* id = addColumn(table, name + QStringLiteral("_ID"), iftInteger);
        id->Nullable = false;
        for (int c = 1; c < kColumns; ++c) {
            const QString column = name + QStringLiteral("_C%1").arg(c);
            // Columns 1, 4 and 7 are VARCHAR(40), 2, 5 and 8 integers, and 3, 6 and 9 double
            // precision. The two special cases below depend on this: the default goes to an
            // integer column and the widening to a character one.
            TFldData* f = c % 3 == 0   ? addColumn(table, column, iftDoublePrecision)
                          : c % 3 == 1 ? addColumn(table, column, iftVarchar, 40)
                                       : addColumn(table, column, iftInteger);
            if (c == 2)
                f->setDefValue(aMaster && d == Difference::ChangedDefault ? QStringLiteral("2")
                                                                          : QStringLiteral("1"));
            // Only the master's copy grows, from 40 to 80. This is also the column that the
            // table's index uses.
            if (c == 1 && d == Difference::WidenedColumn && aMaster)
                f->CharLength = 80;
        }
        // The same extra column serves two kinds of difference, depending on the side that has it:
        // in the master alone it counts as added, in the target alone as dropped. It comes last,
        // so the positions of the other columns stay equal on both sides.
        if ((d == Difference::AddedColumn && aMaster) || (d == Difference::DroppedColumn && !aMaster))
            addColumn(table, name + QStringLiteral("_EXTRA"), iftInteger);

        auto pk = std::make_unique<TCtrData>(&aObjs);
        pk->setctType(ctPKey);
        pk->setTblName(name);
        pk->setObjName(QStringLiteral("PK_") + name);
        // The key names its column without pointing to an object. LinkDepend ties it to the
        // table's column afterwards, which is why the table and its columns are built first.
        pk->Flds.add(id->ObjName(), nullptr);
        TCtrData* key = aObjs.AddObj(std::move(pk));
        aObjs.LinkDepend(key, table, id->ObjName());

        auto ix = std::make_unique<TIdxData>(&aObjs);
        ix->setObjName(QStringLiteral("IX_") + name);
        ix->TblName = name;
        ix->Flds.add(name + QStringLiteral("_C1"), nullptr);
        TIdxData* index = aObjs.AddObj(std::move(ix));
        aObjs.LinkDepend(index, table, name + QStringLiteral("_C1"));
    }
}

// The comparer is declared last and so destroyed first, while the two structures it points to
// still exist.
struct Schemas {
    TDBStructure master;
    TDBStructure target;
    TDBComparer comparer;

    Schemas() {
        // Both sides get the same server type, version and dialect, so that only the planted
        // differences tell them apart.
        for (TDBStructure* s : {&master, &target}) {
            s->setDatabaseType(dbInterBase);
            s->IBServerOptions()->SQLServerVersion = st_Firebird_30;
            s->IBServerOptions()->SQLDialect = 1;
        }
        buildSchema(*master.Metadata(), true);
        buildSchema(*target.Metadata(), false);
        comparer.setDBStructureMaster(&master);
        comparer.setDBStructureTarget(&target);
    }
};

} // namespace

int main() {
    double best = 1e300;
    int statements = 0;
    bool updates = false;
    for (int run = 0; run < kRuns; ++run) {
        // The steps change the schemas as they write, so every run compares a fresh pair.
        Schemas s;
        QElapsedTimer timer;
        // Started after the schemas are built and read before they are destroyed, the timer covers
        // the comparison alone.
        timer.start();
        s.comparer.CompareDatabases();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        // Overwritten by each run, these describe the last one; every run starts from identical
        // schemas.
        statements = s.comparer.SQLExec()->StatementsCount();
        updates = s.comparer.SQLExec()->IsUpdateScript();
    }
    std::printf("Two schemas of %d tables with %d columns each, 100 differences\n", kTables, kColumns);
    std::printf(
        "Comparison: %.3f s (best of %d), %d statements written, update script: %s (target < %.0f s): %s\n",
        best, kRuns, statements, updates ? "yes" : "no", kTargetSeconds,
        best < kTargetSeconds ? "met" : "MISSED");
    // A missed target gives exit code 1, so a calling script can tell without reading the output.
    return best < kTargetSeconds ? 0 : 1;
}

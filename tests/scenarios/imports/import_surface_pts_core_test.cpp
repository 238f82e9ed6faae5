// Tests of the scattered-point import on a temporary project database: replace and append, the
// orders and counts they leave, and a write that fails half-way leaving everything as it was.
#include "scenarios/imports/import_surface_pts_core.h"

#include <gtest/gtest.h>

#include "app/sheet_import.h"
#include "platform/db/run_transaction.h"
#include "platform/error.h"
#include "tests/calc/final_run_fixture.h"

namespace {

namespace ip = kelb::import_surface_pts;

class ImportSurfacePtsCore : public kelb::test::FinalRunTest {
protected:
    /// A grid of \p count points after one header row: "P<k>", X = k + 0.5, Y = 2k, Z = 300, SU.
    static std::vector<QStringList> grid(int count) {
        std::vector<QStringList> rows{{"Point ID", "X", "Y", "Z", "SU"}};
        for (int k = 1; k <= count; ++k)
            rows.push_back({QStringLiteral("P%1").arg(k), QStringLiteral("%1.50").arg(k),
                            QString::number(2 * k), QStringLiteral(" 300.00"), QStringLiteral("  -0.25")});
        return rows;
    }

    kelb::excel_import::ImportCounts import(int sc, const std::vector<QStringList>& rows,
                                            const ip::Options& o) {
        return ip::importPoints(db(), {sc, QStringLiteral("S1")}, ip::readPointRows(rows, 1, o), o);
    }

    QStringList points(int sc) {
        QStringList out;
        for (const QVariantList& r :
             rows(QStringLiteral(
                      "select SP_CODE, SP_ORDER, SP_X, SP_SU_MEASURED, SP_VX_MEASURED, SP_ACTIVE_OPT from "
                      "SCAT_POINTS where SP_SC_ID = %1 order by SP_ORDER")
                      .arg(sc)))
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                            r[4].toString(), r[5].toString());
        return out;
    }
};

TEST_F(ImportSurfacePtsCore, ReplaceAndAppendNumberThePointsAndCountThem) {
    const int sc = addScenario("S1", 0, 1);
    for (int k = 1; k <= 10; ++k)
        addPoint(sc, QStringLiteral("OLD%1").arg(k), k, k, 1.0, k);
    const int old = addPoint(sc, "OLD11", 0, 0, 1.0, 0);
    insert("SCAT_POINTS_DYNAMIC", "SPD_ID", {{"SPD_SP_ID", old}, {"SPD_SC_ID", sc}, {"SPD_SU", -1.0}});
    ip::Options o;
    o.values[0] = true; // SU only

    // Append: the new points follow the greatest order of the old ones.
    o.append = true;
    auto counts = import(sc, grid(25), o);
    EXPECT_EQ(counts.read, 25);
    EXPECT_EQ(counts.imported, 25);
    QStringList all = points(sc);
    ASSERT_EQ(all.size(), 36);
    EXPECT_EQ(all[11], "P1 11 1.5 -0.25 0 1");
    EXPECT_EQ(all.last(), "P25 35 25.5 -0.25 0 1");
    EXPECT_EQ(scalar(QStringLiteral("select SC_SP_COUNT from SCENARIOS where SC_ID = %1").arg(sc)), 36);
    EXPECT_EQ(ip::closingMessage(counts, o),
              "Data Rows Read: 25\r\nData Rows Imported: 25\r\nData Columns Imported: 5");

    // Replace: the old points go with their measurements, the new ones are numbered from 1.
    o.append = false;
    counts = import(sc, grid(25), o);
    all = points(sc);
    ASSERT_EQ(all.size(), 25);
    EXPECT_EQ(all.first(), "P1 1 1.5 -0.25 0 1");
    EXPECT_EQ(scalar(QStringLiteral("select SC_SP_COUNT from SCENARIOS where SC_ID = %1").arg(sc)), 25);
    EXPECT_EQ(scalar("select count(*) from SCAT_POINTS_DYNAMIC"), 0);

    // Append to a scenario without points numbers from 1.
    const int empty = addScenario("S2", 0, 1);
    o.append = true;
    ip::importPoints(db(), {empty, "S2"}, ip::readPointRows(grid(3), 1, o), o);
    EXPECT_EQ(points(empty).first(), "P1 1 1.5 -0.25 0 1");
}

TEST_F(ImportSurfacePtsCore, CodesAndDescriptionsAreCutToTheirColumns) {
    const int sc = addScenario("S1", 0, 1);
    const QString id =
        QStringLiteral("A point whose name is longer than twenty characters, and longer still, "
                       "far longer than a hundred characters");
    ip::Options o;
    import(sc, {{"h"}, { id, "1", "2", "3" }}, o);
    const auto r =
        rows(QStringLiteral("select SP_CODE, SP_DESCR from SCAT_POINTS where SP_SC_ID = %1").arg(sc));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toString(), id.left(20));
    EXPECT_EQ(r[0][1].toString(), id.left(100));
}

TEST_F(ImportSurfacePtsCore, ABadCellNamesItsRowBeforeAnythingIsWritten) {
    std::vector<QStringList> rows = grid(5);
    rows[3][2] = QStringLiteral("abc");
    ip::Options o;
    try {
        ip::readPointRows(rows, 1, o);
        FAIL() << "no error";
    } catch (const kelb::SheetRowError& e) {
        EXPECT_EQ(e.row(), 3);
        EXPECT_EQ(e.message(), "'abc' is not a valid floating point value");
    }
    // A value column asked for must hold a number, one not asked for is not read.
    rows = grid(2);
    rows[2][4].clear();
    EXPECT_NO_THROW(ip::readPointRows(rows, 1, o));
    o.values[0] = true;
    EXPECT_THROW(ip::readPointRows(rows, 1, o), kelb::SheetRowError);
}

TEST_F(ImportSurfacePtsCore, AWriteThatFailsHalfWayKeepsTheOldPoints) {
    const int sc = addScenario("S1", 0, 1);
    addPoint(sc, "OLD1", 1, 1, 1.0, 1);
    // The orders of appended points run past the integer column on the twentieth point.
    addPoint(sc, "OLD2", 1, 1, 1.0, 2147483627);
    const QString before = dump();
    ip::Options o;
    o.append = true;
    EXPECT_THROW(import(sc, grid(25), o), plat::DbError);
    EXPECT_EQ(dump(), before);
    // Replacing deletes first; a failure after the delete still keeps the old points.
    o.append = false;
    exec("create exception TEST_REFUSED 'refused by the test'");
    exec(
        "create trigger TEST_REFUSE_P20 for SCAT_POINTS before insert as begin if (new.SP_CODE = 'P20') then "
        "exception TEST_REFUSED; end");
    EXPECT_THROW(import(sc, grid(25), o), plat::DbError);
    EXPECT_EQ(dump(), before);
    exec("drop trigger TEST_REFUSE_P20");
    // A scenario deleted meanwhile is a lost race: nothing is stored.
    exec(QStringLiteral("delete from SCENARIOS where SC_ID = %1").arg(sc));
    EXPECT_THROW(import(sc, grid(2), o), plat::db::ConcurrentChangeError);
    EXPECT_EQ(scalar("select count(*) from SCAT_POINTS where SP_CODE starting with 'P'"), 0);
}

} // namespace

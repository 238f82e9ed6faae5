// The drillhole layer import on a temporary project database: the grid's rows read and checked
// before anything is written, the layers replaced in one transaction, a write failing half-way and
// a hole deleted meanwhile leaving the layers as they were.
#include "calibration/import_drillhole_data_core.h"

#include "app/sheet_import.h"
#include "platform/db/run_transaction.h"
#include "tests/calibration/case_tools_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace idd = kelb::import_drillhole_data;

// Tests the import in its two steps: readLayerRows turns the grid's text into checked layers
// without a database, and importLayers then swaps them for the hole's stored ones. SetUp gives the
// hole one old layer, so that a replacement, a leftover and a rollback can be told apart. The
// tests compare the hole's whole layer list, including project and hard flag, before and after an
// import.
class ImportDrillholeCore : public kelb::test::CaseToolsTest {
protected:
    void SetUp() override {
        CaseToolsTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone; without this check
        // the inserts below would run on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        hole = {addCase(kelb::DrillholeCases(), "DH1"), projectId, QStringLiteral("DH1")};
        // Thickness, description and hard flag all differ from what grid produces, so an old row
        // left behind is recognisable.
        insert("DRILLHOLE_DATA", "DD_ID",
               {{"DD_DH_ID", hole.id},
                {"DD_PR_ID", projectId},
                {"DD_START_DEPTH", 0.0},
                {"DD_THICKNESS", 99.0},
                {"DD_DESCRIPTION", "old"},
                {"DD_HR_OPT", 1}});
    }

    /// A header row and \p count layers of 10 each: "L<k>" from depth 10 (k - 1).
    static std::vector<QStringList> grid(int count) {
        // The header takes index 0, which is why the tests pass 1 as the first row to read and why
        // row k holds layer k.
        std::vector<QStringList> rows{{"Start Depth", "Thickness", "Description"}};
        for (int k = 1; k <= count; ++k)
            rows.push_back({QStringLiteral("%1.00").arg(10 * (k - 1)), QStringLiteral("  10.00"),
                            QStringLiteral("L%1").arg(k)});
        return rows;
    }
    // The id breaks ties between equal start depths, which keeps the order stable when two lists
    // are compared.
    std::vector<QVariantList> layers() {
        return rows(
            QStringLiteral("select DD_START_DEPTH, DD_THICKNESS, DD_DESCRIPTION, DD_HR_OPT, DD_PR_ID from "
                           "DRILLHOLE_DATA where DD_DH_ID = %1 order by DD_START_DEPTH, DD_ID")
                .arg(hole.id));
    }

    // Keeps the id, project and code after the row itself is deleted, as the last test needs.
    kelb::DrillholeRef hole;
};

} // namespace

TEST_F(ImportDrillholeCore, RowsAreReadAsTheGridShowsThemAndBadRowsAreNamed) {
    std::vector<QStringList> rows = grid(3);
    rows[2][0] = QStringLiteral("  12.35");
    rows[3].removeLast(); // a row without a description cell
    const std::vector<idd::LayerRow> read = idd::readLayerRows(rows, 1);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[1].gridRow, 2);
    EXPECT_DOUBLE_EQ(read[1].startDepth, 12.35);
    EXPECT_DOUBLE_EQ(read[1].thickness, 10.0);
    // A missing description cell reads as empty text and is not an error.
    EXPECT_EQ(read[2].description, "");

    // Here row is both the place where the bad text is put and the row number the error must
    // report.
    struct Bad {
        int row, column;
        const char* text;
    };
    // Covers text that is no number, an empty cell, a decimal comma, a negative thickness and a
    // description of 21 characters.
    for (const Bad& b : {Bad{1, 0, "abc"}, Bad{2, 1, ""}, Bad{3, 1, "1,5"}, Bad{3, 1, "-0.50"},
                         Bad{2, 2, "a description over 20"}}) {
        SCOPED_TRACE(b.text);
        std::vector<QStringList> bad = grid(3);
        bad[std::size_t(b.row)][b.column] = QString::fromLatin1(b.text);
        try {
            idd::readLayerRows(bad, 1);
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "not refused";
        } catch (const kelb::SheetRowError& e) {
            EXPECT_EQ(e.row(), b.row);
        }
    }
}

TEST_F(ImportDrillholeCore, ImportingReplacesTheLayersAndTwiceNeverHoldsBoth) {
    const kelb::excel_import::ImportCounts counts =
        idd::importLayers(db(), hole, idd::readLayerRows(grid(3), 1));
    EXPECT_EQ(counts.read, 3);
    EXPECT_EQ(counts.imported, 3);
    // Imported layers get the hard flag 0; the flag of the replaced layer is not carried over.
    EXPECT_EQ(layers(), (std::vector<QVariantList>{{0.0, 10.0, "L1", 0, projectId},
                                                   {10.0, 10.0, "L2", 0, projectId},
                                                   {20.0, 10.0, "L3", 0, projectId}}));
    // A shorter second import: if rows were merged or overwritten by position, L2 and L3 would
    // remain.
    std::vector<QStringList> second = grid(1);
    second[1][2] = QStringLiteral("only");
    idd::importLayers(db(), hole, idd::readLayerRows(second, 1));
    EXPECT_EQ(layers(), (std::vector<QVariantList>{{0.0, 10.0, "only", 0, projectId}}));
}

TEST_F(ImportDrillholeCore, AWriteThatFailsHalfWayOrAHoleDeletedMeanwhileKeepsTheOldLayers) {
    const std::vector<QVariantList> before = layers();
    exec("create exception TEST_REFUSED 'refused by the test'");
    // Refuses the row described as L20, so with 25 rows in grid order the write fails after 19
    // have gone in. The old layer must then be back, which requires the delete and the inserts to
    // share one transaction.
    exec("create trigger TEST_REFUSE_L20 for DRILLHOLE_DATA before insert as begin if (new.DD_DESCRIPTION = "
         "'L20') then exception TEST_REFUSED; end");
    EXPECT_THROW(idd::importLayers(db(), hole, idd::readLayerRows(grid(25), 1)), plat::DbError);
    EXPECT_EQ(layers(), before);
    // Dropped so that the next failure can come from the missing hole alone.
    exec("drop trigger TEST_REFUSE_L20");

    exec(QStringLiteral("delete from DRILLHOLES where DH_ID = %1").arg(hole.id));
    EXPECT_THROW(idd::importLayers(db(), hole, idd::readLayerRows(grid(2), 1)),
                 plat::db::ConcurrentChangeError);
    // The old layer row outlives its hole here, so the unchanged list shows that the refused
    // import did not delete it.
    EXPECT_EQ(layers(), before);
}

// Tests of the Tolvane grid import: the file's lines, the reading and refusals of the header and
// node lines, the replacement of a grid's nodes on a temporary project database, and the round trip
// through the grid writer.
#include "scenarios/imports/import_grid_points_tolvane_core.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

#include "calc/export_grid_tolvane_core.h"
#include "platform/db/run_transaction.h"
#include "platform/error.h"
#include "tests/calc/final_run_fixture.h"
#include "tests/support/test_files.h"

namespace {

namespace tv = kelb::tolvane_import;

QStringList lines(const char* text) {
    return tv::TolvaneFileLines(QByteArray(text));
}

QString refusal(const QStringList& file) {
    try {
        tv::ReadTolvaneGrid(file);
    } catch (const plat::Error& e) {
        return e.message();
    }
    return QStringLiteral("<read>");
}

// The header of a grid of nx by ny cells from (100, 200) with spacing 10 along X and 5 along Y.
QStringList header(const QString& nx, const QString& ny) {
    return {"200.0000", "100.0000", "210.0000", "140.0000", nx, ny};
}

TEST(TolvaneImport, LinesEndWithCrLfLfOrCr) {
    EXPECT_EQ(lines("1\r\n2\r\n3\r\n"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(lines("1\n2\n3"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(lines("1\r2\r\n\r\n3\n"), (QStringList{"1", "2", "", "3"}));
    EXPECT_EQ(lines(""), QStringList{});
    EXPECT_EQ(tv::TolvaneFileLines(QByteArray("N\0x\r\n", 5)), (QStringList{QString::fromLatin1("N\0x", 3)}));
}

// A grid file of 1 x 1 cells written in the encoding a case gives.
struct EncodedFile {
    const char* what;
    QByteArray bytes;
    const char* refusedAs; // the encoding the refusal names; nullptr when the file is read
};

QByteArray utf16(const QString& text, bool littleEndian, bool mark) {
    QByteArray out = mark ? (littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) : QByteArray();
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

TEST(TolvaneImport, AByteOrderMarkIsNoPartOfTheFileAndUtf16IsRefusedByName) {
    const QString text =
        "200.0000\r\n100.0000\r\n210.0000\r\n140.0000\r\n1\r\n1\r\n1.5\r\nN\r\n2.5\r\n3.5\r\n";
    const EncodedFile cases[] = {
        {"ASCII", text.toLatin1(), nullptr},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + text.toLatin1(), nullptr},
        {"UTF-16 LE with its mark", utf16(text, true, true), "UTF-16 little-endian"},
        {"UTF-16 BE with its mark", utf16(text, false, true), "UTF-16 big-endian"},
        {"UTF-16 LE without a mark", utf16(text, true, false), "UTF-16 little-endian"},
    };
    QTemporaryDir dir;
    for (const EncodedFile& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("grid.grd");
        kelb::test::writeFile(path, c.bytes);
        try {
            const tv::TolvaneGridFile grid = tv::ReadTolvaneGrid(tv::LoadTolvaneFileLines(path));
            EXPECT_EQ(c.refusedAs, nullptr);
            EXPECT_EQ(grid.ymin, 200.0);
            ASSERT_EQ(grid.values.size(), 4u);
            EXPECT_EQ(grid.values[0], 1.5);
            EXPECT_FALSE(grid.values[1].has_value());
        } catch (const plat::Error& e) {
            ASSERT_NE(c.refusedAs, nullptr) << e.message().toStdString();
            EXPECT_EQ(e.message(),
                      QStringLiteral("The file grid.grd is a %1 text; a Tolvane grid file is ASCII "
                                     "text. Save it as ASCII (or UTF-8) text and choose it again.")
                          .arg(QLatin1String(c.refusedAs)));
        }
    }
}

TEST(TolvaneImport, AMessageQuotesAtMost200CharactersOfALine) {
    QStringList file = header("1", "1");
    file << QString(5000, u'x') << "1"
         << "2"
         << "3";
    const QString message = refusal(file);
    EXPECT_TRUE(message.startsWith("'" + QString(200, u'x') +
                                   "... (5000 characters in all)' is not a valid "
                                   "floating point value (line 7)"))
        << message.left(400).toStdString();
    EXPECT_LT(message.size(), 300);
}

TEST(TolvaneImport, AFileLargerThanAnyGridIsRefusedBeforeItIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.grd");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(tv::kMaxFileBytes + 1));
    }
    try {
        tv::LoadTolvaneFileLines(path);
        ADD_FAILURE() << "read";
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("The file huge.grd is larger than 48 MB: it is no Tolvane grid file "
                                 "that can be imported."));
    }
}

TEST(TolvaneImport, ReadsTheHeaderAndTheNodesOfTheGridItDescribes) {
    // 4 cells along X and 2 along Y: 15 nodes, the lines after them ignored, whatever they hold.
    QStringList file = header("4", "2");
    for (int k = 0; k < 20; ++k)
        file << (k == 3    ? QStringLiteral(" N ")
                 : k >= 15 ? QStringLiteral("not a number")
                           : QString::number(k));
    const tv::TolvaneGridFile g = tv::ReadTolvaneGrid(file);
    EXPECT_EQ(g.nx, 4);
    EXPECT_EQ(g.ny, 2);
    EXPECT_EQ(g.columns(), 5);
    EXPECT_EQ(g.rows(), 3);
    EXPECT_DOUBLE_EQ(g.xstep, 10.0);
    EXPECT_DOUBLE_EQ(g.ystep, 5.0);
    ASSERT_EQ(g.values.size(), 15u);
    EXPECT_FALSE(g.values[3]);
    EXPECT_EQ(g.values[14], 14.0);

    // Counts written as decimals are truncated; a file that ends early gives the lines it has.
    file = header("106.0", "59.0");
    file << "2289.887"
         << "N"
         << "  2292.6615\t";
    const tv::TolvaneGridFile early = tv::ReadTolvaneGrid(file);
    EXPECT_EQ(early.nx, 106);
    EXPECT_EQ(early.ny, 59);
    EXPECT_EQ(early.nodes(), 107 * 60);
    EXPECT_EQ(early.values, (std::vector<std::optional<double>>{2289.887, std::nullopt, 2292.6615}));
}

TEST(TolvaneImport, RefusesFilesThatDescribeNoGrid) {
    struct Case {
        QStringList file;
        const char* message;
    } cases[] = {
        {header("4", "2"),
         "The number of available rows is less than 6.\r\nCannot continue with data import!"},
        {header("0", "2") << "1",
         "The grid file gives 0 cells along X (line 5): a grid needs at least one cell in "
         "each direction."},
        {header("4", "-1") << "1",
         "The grid file gives -1 cells along Y (line 6): a grid needs at least one cell in "
         "each direction."},
        {header("4", "0.9") << "1",
         "The grid file gives 0 cells along Y (line 6): a grid needs at least one cell in "
         "each direction."},
        {QStringList{"200", "140", "210", "100", "4", "2", "1"},
         "The grid file's extent along X (140 to 100, lines 2 and 4) gives no positive grid spacing."},
        {QStringList{"200", "100", "200", "140", "4", "2", "1"},
         "The grid file's extent along Y (200 to 200, lines 1 and 3) gives no positive grid spacing."},
        {QStringList{"-1e308", "100", "1e308", "140", "4", "2", "1"},
         "The grid file's extent along Y (-1e308 to 1e308, lines 1 and 3) gives no positive grid spacing."},
        {header("1000", "1000") << "1", "The grid file gives 1002001 grid points (1001 columns by 1001 "
                                        "rows). A grid may hold at most 1000000 "
                                        "points."},
        {header("1e300", "1e300") << "1", "The grid file gives too many grid points (1000000000001 columns "
                                          "by 1000000000001 rows). A grid may hold "
                                          "at most 1000000 points."},
        {QStringList{"nan", "100", "210", "140", "4", "2", "1"},
         "'nan' is not a valid floating point value (line 1)"},
        {QStringList{"200", "100", "inf", "140", "4", "2", "1"},
         "'inf' is not a valid floating point value (line 3)"},
        {QStringList{"200", "100", "210", "1e999", "4", "2", "1"},
         "'1e999' is not a valid floating point value (line 4)"},
        {QStringList{"200", "100", "210", "140,5", "4", "2", "1"},
         "'140,5' is not a valid floating point value (line 4)"},
        {header("4", "2") << "1"
                          << "n",
         "'n' is not a valid floating point value (line 8)"},
        {header("4", "2") << "1"
                          << "",
         "'' is not a valid floating point value (line 8)"},
        {header("4", "2") << "0x1p3", "'0x1p3' is not a valid floating point value (line 7)"},
        // The file's control characters show as escapes in the message, a zero byte included.
        {header("4", "2") << QStringLiteral("399") + QChar(0) + QStringLiteral(".75"),
         "'399\\0.75' is not a valid floating point value (line 7)"},
        {header("4", "2") << "1"
                          << "2\x1b[3",
         "'2\\x1b[3' is not a valid floating point value (line 8)"},
        {QStringList{"200", "100\t5", "210", "140", "4", "2", "1"},
         "'100\\t5' is not a valid floating point value (line 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(refusal(c.file), QString::fromLatin1(c.message));
    }
}

class TolvaneImportDb : public kelb::test::FinalRunTest {
protected:
    void SetUp() override {
        FinalRunTest::SetUp();
        if (HasFatalFailure())
            return;
        sc = addScenario("S1", 0, 0);
        gp = addGrid(sc, "G1", 3, 3, 0, 0, 50, 7.5,
                     {{"GP_XMIN", 0.0}, {"GP_XSTEP", 50.0}, {"GP_XMAX", 100.0}});
    }

    tv::TolvaneImportCounts import(const QStringList& file, int grid = 0) {
        return tv::ImportTolvaneGrid(db(), {sc, "S1"}, {grid ? grid : gp, "G1"}, tv::ReadTolvaneGrid(file),
                                     int(file.size()));
    }

    /// The grid's stored text as the export writes it (nodes in row and column order).
    QByteArray exported(int grid) {
        kelb::TolvaneGrid g;
        const QVariantList def =
            rows(QStringLiteral("select GP_XMIN, GP_YMIN, GP_XSTEP, GP_YSTEP, GP_GRID_COLUMNS, "
                                "GP_GRID_ROWS from GRID_POINTS where GP_ID = %1")
                     .arg(grid))[0];
        g.xmin = def[0].toDouble();
        g.ymin = def[1].toDouble();
        g.xstep = def[2].toDouble();
        g.ystep = def[3].toDouble();
        g.columns = def[4].toInt();
        g.rows = def[5].toInt();
        g.resetNodes();
        for (const QVariantList& n :
             rows(QStringLiteral("select GPD_ROW, GPD_COL, GPD_Z from GRID_POINT_DETAILS where "
                                 "GPD_GP_ID = %1")
                      .arg(grid)))
            g.addNode(n[0].toInt(), n[1].toInt(), n[2].isNull(),
                      n[2].isNull() ? std::nullopt : std::optional<double>(n[2].toDouble()));
        return kelb::TolvaneGridText(g);
    }

    int sc = 0, gp = 0;
};

TEST_F(TolvaneImportDb, FourByTwoCellsTakeFifteenNodesAndIgnoreTheRest) {
    QStringList file = header("4", "2");
    for (int k = 0; k < 20; ++k)
        file << (k == 7 ? QStringLiteral("N") : QString::number(100.25 + k));
    const tv::TolvaneImportCounts counts = import(file);
    EXPECT_EQ(tv::closingMessage(counts),
              "Grid Rows Read: 26\r\nData Rows Read: 21\r\nElevation Rows Imported: 15");
    const QVariantList def =
        rows(QStringLiteral("select GP_XMIN, GP_YMIN, GP_XMAX, GP_YMAX, GP_XSTEP, GP_YSTEP, "
                            "GP_GRID_COLUMNS, GP_GRID_ROWS, GP_GPD_NO_POINTS, GP_GRID_TYPE, "
                            "GP_ELEVATION_AVG from GRID_POINTS where GP_ID = %1")
                 .arg(gp))[0];
    // The average leaves out the node without value: (sum of 100.25 + k for k = 0..14 but 7) / 14.
    const double average = (15 * 100.25 + 105 - 7 - 100.25) / 14;
    EXPECT_EQ(def, (QVariantList{100.0, 200.0, 140.0, 210.0, 10.0, 5.0, 5, 3, 15, 1, average}));
    const auto nodes = rows(QStringLiteral("select GPD_COL, GPD_ROW, GPD_X, GPD_Y, GPD_Z, GPD_SC_ID from "
                                           "GRID_POINT_DETAILS where GPD_GP_ID = %1 order by GPD_ID")
                                .arg(gp));
    ASSERT_EQ(nodes.size(), 15u);
    EXPECT_EQ(nodes[0], (QVariantList{1, 1, 100.0, 200.0, 100.25, sc}));
    EXPECT_EQ(nodes[6], (QVariantList{2, 2, 110.0, 205.0, 106.25, sc}));
    EXPECT_EQ(nodes[7], (QVariantList{3, 2, 120.0, 205.0, QVariant(), sc}));
    EXPECT_EQ(nodes[14], (QVariantList{5, 3, 140.0, 210.0, 114.25, sc}));

    // A file that ends before its last node gives the nodes it has; the grid keeps the full count.
    file = header("4", "2") << "1"
                            << "2"
                            << "3";
    EXPECT_EQ(import(file).elevationRowsImported, 3);
    EXPECT_EQ(scalar(QStringLiteral("select GP_GPD_NO_POINTS from GRID_POINTS where GP_ID = %1").arg(gp)),
              15);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_GP_ID = %1").arg(gp)),
              3);
}

TEST_F(TolvaneImportDb, TheExampleGridOfTheFormatDescription) {
    // 106 by 59 cells of 20 m in state-plane coordinates; the first values are the example's.
    QStringList file{"337906.7268", "1028543.4120", "339086.7268", "1030663.4120", "106.0", "59.0"};
    const QStringList first{"2289.887",  "2292.6615", "2292.0317", "2292.4631", "2293.0986", "2293.7345",
                            "2294.3707", "2295.0187", "2295.6584", "2295.5815", "2292.8789", "2277.6045"};
    file << first;
    for (int k = int(first.size()); k < 107 * 60; ++k)
        file << QString::number(2200 + (k % 997) * 0.125, 'f', 4);
    file << "";
    const tv::TolvaneImportCounts counts = import(file);
    EXPECT_EQ(counts.elevationRowsImported, 6420);
    EXPECT_EQ(counts.dataRowsRead, 6426);
    EXPECT_EQ(counts.gridRowsRead, 6427);
    const auto step =
        rows(QStringLiteral("select GP_XSTEP, GP_YSTEP from GRID_POINTS where GP_ID = %1").arg(gp))[0];
    EXPECT_EQ(step, (QVariantList{20.0, 20.0}));
    const auto corner = [&](int col, int row) {
        return rows(
            QStringLiteral("select GPD_X, GPD_Y, GPD_Z from GRID_POINT_DETAILS where GPD_GP_ID = %1 and "
                           "GPD_COL = %2 and GPD_ROW = %3")
                .arg(gp)
                .arg(col)
                .arg(row))[0];
    };
    EXPECT_EQ(corner(1, 1), (QVariantList{1028543.412, 337906.7268, 2289.887}));
    EXPECT_EQ(corner(2, 1), (QVariantList{1028563.412, 337906.7268, 2292.6615}));
    EXPECT_EQ(corner(107, 60)[0], 1030663.412);
    EXPECT_EQ(corner(107, 60)[1], 339086.7268);
}

TEST_F(TolvaneImportDb, AFileThatFailsKeepsTheGridsOldNodes) {
    const QString before = dump();
    QStringList file = header("2", "2");
    file << "1"
         << "2"
         << "n"
         << "4";
    EXPECT_THROW(import(file), plat::Error);
    EXPECT_EQ(dump(), before);
    // A write the database refuses half-way leaves the grid too.
    exec("create exception TEST_REFUSED 'refused by the test'");
    exec("create trigger TEST_REFUSE_NODE for GRID_POINT_DETAILS before insert as begin if (new.GPD_COL = 3 "
         "and "
         "new.GPD_ROW = 2) then exception TEST_REFUSED; end");
    file = header("2", "2");
    for (int k = 0; k < 9; ++k)
        file << QString::number(k);
    EXPECT_THROW(import(file), plat::DbError);
    EXPECT_EQ(dump(), before);
    exec("drop trigger TEST_REFUSE_NODE");
    // A grid another user deleted meanwhile, or one of another scenario, is not written.
    const int foreign = addGrid(addScenario("S2", 0, 0), "G9", 2, 2, 0, 0, 1, 1);
    EXPECT_THROW(import(file, foreign), plat::db::ConcurrentChangeError);
    exec(QStringLiteral("delete from GRID_POINTS where GP_ID = %1").arg(gp));
    EXPECT_THROW(import(file), plat::db::ConcurrentChangeError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_GP_ID = %1").arg(gp)),
              9);
}

TEST_F(TolvaneImportDb, WhatTheWriterWritesReadsBackAndIsWrittenAgainByteForByte) {
    // A grid with missing nodes, negative and state-plane values, written by the export.
    kelb::TolvaneGrid g;
    g.xmin = 1028543.412;
    g.ymin = -337906.7268;
    g.xstep = 12.5;
    g.ystep = 7.25;
    g.columns = 4;
    g.rows = 3;
    g.values = {2289.887, -0.00004, std::nan(""), 1e-9, 12345678.1234, -2292.66155, 0, 0, 3, std::nan(""),
                5,        6};
    const QByteArray written = kelb::TolvaneGridText(g);
    for (const bool lf : {false, true}) {
        SCOPED_TRACE(lf ? "LF" : "CR LF");
        QByteArray bytes = written;
        if (lf)
            bytes.replace("\r\n", "\n");
        // In memory: the file read as a grid is the same grid.
        const tv::TolvaneGridFile read = tv::ReadTolvaneGrid(tv::TolvaneFileLines(bytes));
        kelb::TolvaneGrid again;
        again.xmin = read.xmin;
        again.ymin = read.ymin;
        again.xstep = read.xstep;
        again.ystep = read.ystep;
        again.columns = int(read.columns());
        again.rows = int(read.rows());
        for (const auto& v : read.values)
            again.values.push_back(v ? *v : std::nan(""));
        EXPECT_EQ(kelb::TolvaneGridText(again), written);
        // Through the database: imported into the grid, exported from it.
        import(tv::TolvaneFileLines(bytes));
        EXPECT_EQ(exported(gp), written);
    }
}

} // namespace

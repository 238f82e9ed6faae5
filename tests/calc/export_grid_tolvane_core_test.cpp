// The Tolvane grid file: exact bytes, written extent, missing nodes and safe writing.
#include "calc/export_grid_tolvane_core.h"

#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <limits>
#include <sys/resource.h>

using namespace kelb;

namespace {

TolvaneGrid grid(double xmin, double ymin, double xstep, double ystep, int columns, int rows) {
    TolvaneGrid g;
    g.xmin = xmin;
    g.ymin = ymin;
    g.xstep = xstep;
    g.ystep = ystep;
    g.columns = columns;
    g.rows = rows;
    g.resetNodes();
    return g;
}

class RecordingFeedback : public plat::Feedback {
public:
    QStringList texts;
    int cancelAfter = -1;

protected:
    void onProgressText(const QString& text) override {
        texts << text;
        if (cancelAfter >= 0 && texts.size() >= cancelAfter)
            cancel();
    }
};

} // namespace

TEST(TolvaneGridText, SmallGridWithAMissingNodeHasTheExactBytes) {
    // 3 columns x 2 rows, X from 100 to 140, Y from 200 to 220.
    TolvaneGrid g = grid(100, 200, 20, 20, 3, 2);
    EXPECT_TRUE(g.addNode(1, 1, false, 1.5));
    EXPECT_TRUE(g.addNode(1, 2, false, -2.25));
    EXPECT_TRUE(g.addNode(1, 3, true, 7.0)); // no elevation: "N" whatever the quantity
    EXPECT_TRUE(g.addNode(2, 1, false, 0.00001));
    EXPECT_TRUE(g.addNode(2, 2, false, 1234.56789));
    EXPECT_TRUE(g.addNode(2, 3, false, -0.00004));
    const QByteArray expected = "200.0000\r\n"
                                "100.0000\r\n"
                                "220.0000\r\n"
                                "140.0000\r\n"
                                "2\r\n"
                                "1\r\n"
                                "1.5000\r\n"
                                "-2.2500\r\n"
                                "N\r\n"
                                "0.0000\r\n"
                                "1234.5679\r\n"
                                "0.0000\r\n";
    EXPECT_EQ(TolvaneGridText(g), expected);
}

TEST(TolvaneGridText, ExtentIsThatOfTheLastNode) {
    // The stored maximum (105) does not fall on a node; the file names the last node's X (100),
    // so a reader's step (xmax - xmin) / cells is the grid's step again.
    TolvaneGrid g = grid(0, -50.5, 10, 2.5, 11, 3);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 11; ++c)
            g.addNode(r, c, false, r * 100 + c);
    const QList<QByteArray> lines = TolvaneGridText(g).split('\n');
    ASSERT_EQ(lines.size(), 6 + 33 + 1);
    EXPECT_EQ(lines[0], "-50.5000\r");
    EXPECT_EQ(lines[1], "0.0000\r");
    EXPECT_EQ(lines[2], "-45.5000\r");
    EXPECT_EQ(lines[3], "100.0000\r");
    EXPECT_EQ(lines[4], "10\r");
    EXPECT_EQ(lines[5], "2\r");
    EXPECT_EQ(lines[6], "101.0000\r");
    EXPECT_EQ(lines[6 + 11], "201.0000\r"); // the second row starts after eleven nodes
    EXPECT_EQ(lines[6 + 32], "311.0000\r");
    EXPECT_EQ(lines.last(), "");
}

TEST(TolvaneGridText, MissingRowsAndValuesAreWrittenNInPlace) {
    TolvaneGrid g = grid(0, 0, 1, 1, 3, 3);
    g.addNode(1, 1, false, 1.0);
    g.addNode(1, 3, false, 3.0);          // (1, 2) has no detail row
    g.addNode(2, 2, false, std::nullopt); // an elevation but no computed value
    g.addNode(3, 3, false, 9.0);
    EXPECT_FALSE(g.addNode(0, 1, false, 5.0));
    EXPECT_FALSE(g.addNode(4, 1, false, 5.0));
    EXPECT_FALSE(g.addNode(1, 4, false, 5.0));
    const QByteArray nodes =
        TolvaneGridText(g).mid(QByteArray("0.0000\r\n0.0000\r\n2.0000\r\n2.0000\r\n2\r\n2\r\n").size());
    EXPECT_EQ(nodes, "1.0000\r\nN\r\n3.0000\r\nN\r\nN\r\nN\r\nN\r\nN\r\n9.0000\r\n");
}

TEST(TolvaneGridText, RefusesGridsWithoutCellsAndNonFiniteNumbers) {
    for (auto [columns, rows] : {std::pair{1, 5}, {5, 1}, {0, 3}, {-2, 3}}) {
        try {
            TolvaneGridText(grid(0, 0, 1, 1, columns, rows));
            ADD_FAILURE() << columns << " x " << rows << " accepted";
        } catch (const plat::Error& e) {
            EXPECT_EQ(e.message(),
                      "Invalid Grid Specification: The number of columns or number or rows is zero");
        }
    }
    TolvaneGrid g = grid(0, 0, 1, 1, 2, 2);
    g.addNode(1, 1, false, std::numeric_limits<double>::infinity());
    EXPECT_THROW(TolvaneGridText(g), plat::Error);
    g = grid(0, std::numeric_limits<double>::quiet_NaN(), 1, 1, 2, 2);
    EXPECT_THROW(TolvaneGridText(g), plat::Error);
    g = grid(0, 0, 1, 1, 2, 2);
    g.values.pop_back();
    EXPECT_THROW(TolvaneGridText(g), plat::Error);
}

TEST(TolvaneGridText, ReportsTheCountAfterEachGridRow) {
    TolvaneGrid g = grid(0, 0, 1, 1, 25, 40); // 1,000 nodes
    RecordingFeedback feedback;
    TolvaneGridText(g, &feedback);
    ASSERT_EQ(feedback.texts.size(), 40);
    EXPECT_EQ(feedback.texts.first(), "Exported points: 25");
    EXPECT_EQ(feedback.texts.last(), "Exported points: 1000");
    EXPECT_EQ(feedback.processed(), 1000);
}

TEST(TolvaneQuantities, ListIndexSelectsTheColumn) {
    EXPECT_EQ(TolvaneQuantityColumn(0), "GPD_SU");
    EXPECT_EQ(TolvaneQuantityColumn(9), "GPD_GXY");
    EXPECT_EQ(TolvaneQuantityColumn(13), "GPD_Z");
    EXPECT_TRUE(TolvaneQuantityColumn(14).isEmpty());
    EXPECT_TRUE(TolvaneQuantityColumn(-1).isEmpty());
    EXPECT_STREQ(kTolvaneQuantities[1].item, "Horizontal Diplacement X (Vx)");
}

TEST(WriteTolvaneGrid, WritesAndReplacesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.grd");
    test::writeFile(path, "old contents");
    TolvaneGrid g = grid(100, 200, 20, 20, 3, 2);
    g.addNode(1, 1, false, 1.0);
    WriteTolvaneGrid(path, g);
    EXPECT_EQ(test::readFile(path), TolvaneGridText(g));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"grid.grd"});
}

TEST(WriteTolvaneGrid, ExistingFileSurvivesARefusedGrid) {
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.grd");
    test::writeFile(path, "keep me");
    EXPECT_THROW(WriteTolvaneGrid(path, grid(0, 0, 1, 1, 1, 4)), plat::Error);
    EXPECT_EQ(test::readFile(path), "keep me");
}

TEST(WriteTolvaneGrid, ExistingFileSurvivesACancelledExport) {
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.grd");
    test::writeFile(path, "keep me");
    RecordingFeedback feedback;
    feedback.cancelAfter = 3;
    EXPECT_THROW(WriteTolvaneGrid(path, grid(0, 0, 1, 1, 10, 10), &feedback), plat::Abort);
    EXPECT_EQ(test::readFile(path), "keep me");
}

TEST(WriteTolvaneGrid, ExistingFileSurvivesAFailedWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.grd");
    const QByteArray old(4000, 'x');
    test::writeFile(path, old);
    TolvaneGrid g = grid(0, 0, 1, 1, 100, 100); // about 80 kB

    // Let the system refuse any file growing beyond 1 kB, as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    QString message;
    try {
        WriteTolvaneGrid(path, g);
    } catch (const plat::IoError& e) {
        failed = true;
        message = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(failed);
    EXPECT_TRUE(message.startsWith("Error creating the output file: ")) << message.toStdString();
    EXPECT_EQ(test::readFile(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"grid.grd"});
}

TEST(WriteTolvaneGrid, UnwritableFolderGivesTheFileMessage) {
    QTemporaryDir dir;
    try {
        WriteTolvaneGrid(dir.filePath("no such folder/grid.grd"), grid(0, 0, 1, 1, 2, 2));
        ADD_FAILURE() << "written";
    } catch (const plat::IoError& e) {
        EXPECT_TRUE(e.message().startsWith("Error creating the output file: ")) << e.message().toStdString();
    }
}

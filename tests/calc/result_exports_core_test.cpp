// Result exports without widgets: curve files and tables byte for byte, workbooks read back,
// file-series and custom-export names, and files that survive a failed export.
#include "calc/result_exports_core.h"

#include "platform/error.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelb;

namespace {

QByteArray readAll(const QString& path) {
    return kelb::test::readFileOrMissing(path);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    kelb::test::writeFile(path, bytes);
}

} // namespace

TEST(CurveCsvText, FieldsAreFifteenWideWithFiveDecimalsAndNullsAsZero) {
    std::vector<CurveRow> rows(2);
    rows[0].distance = 12.5;
    rows[0].su = -0.25;
    rows[0].suFinal = -1.0;
    rows[0].vx = 3.0;
    rows[1].distance = -100.0;
    rows[1].vyFinal = 0.000004;
    EXPECT_EQ(CurveCsvText(CurveQuantity::Su, rows),
              QByteArray("Curve1-X,Dyn_Su-Y,Curve2-X,Fin_Su-Y\r\n"
                         "       12.50000,       -0.25000,       12.50000,       -1.00000\r\n"
                         "     -100.00000,        0.00000,     -100.00000,        0.00000\r\n"));
    EXPECT_TRUE(CurveCsvText(CurveQuantity::Vx, rows)
                    .startsWith("Curve1-X,Dyn_Vx-Y,Curve2-X,Fin_Vx-Y\r\n       12.50000,        3.00000,"));
    EXPECT_TRUE(
        CurveCsvText(CurveQuantity::Vy, rows).endsWith("       0.00000,     -100.00000,        0.00000\r\n"));
    EXPECT_EQ(CurveCsvText(CurveQuantity::Vy, {}), QByteArray("Curve1-X,Dyn_Vy-Y,Curve2-X,Fin_Vy-Y\r\n"));
}

TEST(SeriesFileName, NumbersHaveTheDigitsOfTheCount) {
    struct Case {
        const char* path;
        int k, n;
        const char* expected;
    } cases[] = {
        {"/out/dyn.xlsx", 1, 250, "/out/dyn-001.xlsx"},     {"/out/dyn.xlsx", 250, 250, "/out/dyn-250.xlsx"},
        {"/out/dyn.xlsx", 9, 9, "/out/dyn-9.xlsx"},         {"/out/dyn.xlsx", 3, 10, "/out/dyn-03.xlsx"},
        {"/o.d/table.v2.csv", 2, 5, "/o.d/table.v2-2.csv"}, {"plain", 1, 2, "plain-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeriesFileName(c.path, c.k, c.n), QString(c.expected)) << c.path << " " << c.k;
}

TEST(CustomExportNames, DerivedFromTheCommentAndChecked) {
    EXPECT_EQ(CustomExportProposedName("  /work/Pt12-XxXx.csv "), QString("/work/Pt12-subs.csv"));
    const QStringList names = CustomExportFileNames("/work/Pt12-subs.csv");
    EXPECT_EQ(names, (QStringList{"/work/Pt12-subs.csv", "/work/Pt12-disX.csv", "/work/Pt12-disY.csv"}));
    EXPECT_FALSE(NamesCoincide(names));
    // Only the file name is touched, never the folder.
    EXPECT_EQ(CustomExportFileNames("/subs/a-SUBS.csv").value(2), QString("/subs/a-disY.csv"));
    // Without "subs" the three names are one: refused by the caller.
    EXPECT_TRUE(NamesCoincide(CustomExportFileNames("/work/Pt12.csv")));
}

TEST(ForcedExtension, OnlyTheFinalExtensionChanges) {
    EXPECT_EQ(ForcedExtension("/x/table.xls", ".xlsx"), QString("/x/table.xlsx"));
    EXPECT_EQ(ForcedExtension("/x.d/table", ".csv"), QString("/x.d/table.csv"));
}

TEST(TableCsvText, QuotesOnlyWhereNeeded) {
    ExportTable t;
    t.header = {"Code", "X", "Note"};
    t.rows.push_back({QString("P1"), 1.5, QVariant()});
    t.rows.push_back({QString("a,b"), -2, QString("say \"hi\"")});
    EXPECT_EQ(TableCsvText(t), QByteArray("Code,X,Note\r\nP1,1.5,\r\n\"a,b\",-2,\"say \"\"hi\"\"\"\r\n"));
}

TEST(TableCsvText, ValuesRoundedToDecimalsAreWrittenAsThoseDecimals) {
    // What the workbooks write as their shortest texts, the CSV text writes the same way.
    ExportTable t;
    t.header = {"Distance", "Subsidence"};
    t.rows.push_back({704.0, -0.0006});
    t.rows.push_back({512345.6789, -0.0085});
    EXPECT_EQ(TableCsvText(t), QByteArray("Distance,Subsidence\r\n704,-0.0006\r\n512345.6789,-0.0085\r\n"));
}

TEST(WriteExportTable, WorkbookReadsBackWithOpenpyxl) {
    if (!QFile::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no python3";
    QTemporaryDir dir;
    const QString path = dir.filePath("table.xlsx");
    ExportTable t;
    t.header = {"Code", "Subsidence"};
    t.rows.push_back({QString("P1"), -1.25});
    t.rows.push_back({QString("P2"), QVariant()});
    WriteExportTable(path, t, false);
    QProcess py;
    py.start("/usr/bin/python3", {"-c",
                                  "import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                  "for row in ws.iter_rows(values_only=True): print(repr(row))\n",
                                  path});
    ASSERT_TRUE(py.waitForFinished(30000));
    const QString out = QString::fromUtf8(py.readAllStandardOutput());
    if (py.exitCode() != 0 && QString::fromUtf8(py.readAllStandardError()).contains("openpyxl"))
        GTEST_SKIP() << "openpyxl missing";
    EXPECT_EQ(out, QString("('Code', 'Subsidence')\n('P1', -1.25)\n('P2', None)\n"));
}

namespace {

// Makes every file open of this process fail until it goes out of scope: the soft limit on open
// files is set to the lowest free descriptor, which binds root as well.
class NoFileCanBeOpened {
public:
    NoFileCanBeOpened() {
        EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &mBefore), 0);
        const int lowestFree = dup(STDIN_FILENO);
        EXPECT_GE(lowestFree, 0);
        close(lowestFree);
        rlimit tight = mBefore;
        tight.rlim_cur = rlim_t(lowestFree);
        EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    }
    ~NoFileCanBeOpened() { setrlimit(RLIMIT_NOFILE, &mBefore); }

private:
    rlimit mBefore{};
};

} // namespace

TEST(WriteExportTable, FailedExportLeavesTheExistingFileUnchanged) {
    // The new file cannot be made beside the old one: in a read-only folder (which binds every
    // user but root), and when no file can be opened at all (which binds root too).
    enum class Obstacle { ReadOnlyFolder, NoFileCanBeOpened };
    for (const Obstacle obstacle : {Obstacle::ReadOnlyFolder, Obstacle::NoFileCanBeOpened}) {
        if (obstacle == Obstacle::ReadOnlyFolder && geteuid() == 0)
            continue; // root writes into read-only folders
        SCOPED_TRACE(obstacle == Obstacle::ReadOnlyFolder ? "read-only folder" : "no file can be opened");
        QTemporaryDir dir;
        const QString path = dir.filePath("table.csv");
        writeBytes(path, "old contents");
        ExportTable t;
        t.header = {"A"};
        t.rows.push_back({QString("P1"), -1.25});
        bool csvThrew = false, xlsxThrew = false, curveThrew = false;
        {
            std::optional<NoFileCanBeOpened> noFiles;
            if (obstacle == Obstacle::ReadOnlyFolder)
                ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
            else
                noFiles.emplace();
            try {
                WriteExportTable(path, t, true);
            } catch (const plat::IoError&) {
                csvThrew = true;
            }
            try {
                WriteExportTable(path, t, false);
            } catch (const plat::Error&) {
                xlsxThrew = true;
            }
            try {
                WriteDynamicCurveCSV(path, CurveQuantity::Su, {});
            } catch (const plat::IoError&) {
                curveThrew = true;
            }
        }
        chmod(QFile::encodeName(dir.path()).constData(), 0700);
        EXPECT_TRUE(csvThrew);
        EXPECT_TRUE(xlsxThrew);
        EXPECT_TRUE(curveThrew);
        EXPECT_EQ(readAll(path), QByteArray("old contents"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"table.csv"});
    }
}

TEST(WriteExportTable, AWriteThatFailsHalfWayLeavesTheExistingFileAndNoStrayFile) {
    // A file-size limit makes the write fail part of the way through, for root as well (a full
    // disk does the same): the earlier file stays as it was and no partial file is left beside it.
    QTemporaryDir dir;
    const QString path = dir.filePath("table.csv");
    writeBytes(path, "old contents");
    ExportTable t;
    t.header = {"Code", "Subsidence"};
    for (int i = 0; i < 5000; ++i)
        t.rows.push_back({QString("P%1").arg(i), -1.25 * i});

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool csvFailed = false, xlsxFailed = false;
    try {
        WriteExportTable(path, t, true);
    } catch (const plat::Error&) {
        csvFailed = true;
    }
    try {
        WriteExportTable(path, t, false);
    } catch (const plat::Error&) {
        xlsxFailed = true;
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(csvFailed);
    EXPECT_TRUE(xlsxFailed);
    EXPECT_EQ(readAll(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"table.csv"});
}

TEST(WriteExportTable, FailureOnAnUnwritableTargetKeepsIt) {
    // A folder in place of the target: the rename over it fails, and the folder stays.
    QTemporaryDir dir;
    const QString path = dir.filePath("table.csv");
    ASSERT_TRUE(QDir(dir.path()).mkdir("table.csv"));
    writeBytes(path + "/inside.txt", "kept");
    ExportTable t;
    t.header = {"A"};
    EXPECT_THROW(WriteExportTable(path, t, true), plat::IoError);
    EXPECT_EQ(readAll(path + "/inside.txt"), QByteArray("kept"));
    try {
        WriteDynamicCurveCSV(path, CurveQuantity::Vx, {});
        ADD_FAILURE() << "no error";
    } catch (const plat::IoError& e) {
        EXPECT_TRUE(e.message().startsWith("Error creating the output file: ")) << e.message().toStdString();
    }
}

TEST(WriteDynamicCurveCSV, ReplacesAnExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("c.csv");
    writeBytes(path, "old");
    WriteDynamicCurveCSV(path, CurveQuantity::Su, {});
    EXPECT_EQ(readAll(path), QByteArray("Curve1-X,Dyn_Su-Y,Curve2-X,Fin_Su-Y\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"c.csv"});
}

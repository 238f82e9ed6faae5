// Tests of the workbook writer, read back with openpyxl.
#include "platform/xlsx/workbook_writer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/error.h"

namespace {

// Debian's interpreter holds python3-openpyxl; a python3 earlier on PATH may not.
QString python() {
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// The cells of the first sheet, one line per row, cells as Python's repr, separated by "|".
QString readBack(const QString& path) {
    QProcess p;
    p.start(python(), {"-c",
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                       "for row in ws.iter_rows(values_only=True):\n"
                       "    print('|'.join(repr(v) for v in row))\n",
                       path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

} // namespace

TEST(WorkbookWriter, NumbersStayNumbersAndNullsStayEmpty) {
    if (QProcess::execute(python(), {"-c", "import openpyxl"}) != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    plat::xlsx::Sheet sheet;
    sheet.header = {"SC_CODE", "SU", "N"};
    sheet.rows = {{QString("Scenario01"), -1.235, 3}, {QString("a,b"), QVariant(), qlonglong(7)}};
    plat::xlsx::writeWorkbook(path, {sheet});
    EXPECT_EQ(readBack(path), "'SC_CODE'|'SU'|'N'\n'Scenario01'|-1.235|3\n'a,b'|None|7\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.xlsx"}));
}

TEST(WorkbookWriter, WithoutAHeaderRowsStartOnTheFirstRowAndThePaperSizeIsKept) {
    if (QProcess::execute(python(), {"-c", "import openpyxl"}) != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    plat::xlsx::Sheet sheet;
    sheet.name = "General";
    sheet.paperSize = 1;
    sheet.rows = {{QString("first")}, {QString("second")}};
    plat::xlsx::writeWorkbook(path, {sheet});
    EXPECT_EQ(readBack(path), "'first'\n'second'\n");
    QProcess p;
    p.start(
        python(),
        {"-c",
         "import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1])['General'].page_setup.paperSize)",
         path});
    p.waitForFinished(30000);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), "1");
}

TEST(WorkbookWriter, FailureKeepsTheExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    plat::xlsx::Sheet bad;
    bad.name = "bad/name[]"; // sheet names may not hold these characters
    EXPECT_THROW(plat::xlsx::writeWorkbook(path, {bad}), plat::IoError);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.xlsx"}));
}

TEST(WorkbookWriter, ACellTheFormatCannotHoldFailsTheWriteInsteadOfVanishing) {
    // A workbook cell holds at most 32767 characters; dropping the cell would export less than
    // the user has without a word.
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    plat::xlsx::Sheet sheet;
    sheet.header = {QString(40000, QLatin1Char('h'))};
    sheet.rows = {{QString(40000, QLatin1Char('x'))}};
    EXPECT_THROW(plat::xlsx::writeWorkbook(path, {sheet}), plat::IoError);
    sheet.header = {"H"};
    EXPECT_THROW(plat::xlsx::writeWorkbook(path, {sheet}), plat::IoError);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"out.xlsx"}));
}

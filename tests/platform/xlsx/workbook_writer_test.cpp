// Tests of the workbook writer, read back with openpyxl, our reader and the texts of its number
// cells.
#include "platform/xlsx/workbook_writer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/xlsx/sheet_reader.h"
#include "tests/support/qt_printers.h"
#include "tests/support/workbook_texts.h"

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

TEST(WorkbookWriter, ANumberIsWrittenInTheShortestTextThatReadsBackAsTheSameDouble) {
    // A value rounded to four decimals is the double nearest that decimal, so its text is the
    // decimal itself; a value that needs 17 digits keeps them all.
    struct Case {
        QVariant value;
        const char* text;
    };
    const Case cases[] = {
        {-0.0085, "-0.0085"},
        {-0.0006, "-0.0006"},
        {-1.3696, "-1.3696"},
        {0.0001, "0.0001"},
        {0.0, "0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {512345.6789, "512345.6789"},
        {800.0, "800"},
        {1e16, "10000000000000000"},
        {1.5e17, "1.5E+17"},
        {1e-5, "1E-05"},
        {1.7976931348623157e308, "1.7976931348623157E+308"},
        {5e-324, "5E-324"},
        {qlonglong(9007199254740993), "9007199254740992"}, // a double holds it no closer
        {3, "3"},
        {true, "1"},
        {QVariant(0.1f), "0.10000000149011612"}, // the float's own value
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    plat::xlsx::Sheet first;
    first.header = {"Case", "Value", "When"};
    for (const Case& c : cases)
        first.rows.push_back({QString::number(first.rows.size() + 1), c.value, QVariant()});
    first.rows[0][2] = QDateTime(QDate(2026, 3, 8), QTime(14, 0));
    plat::xlsx::Sheet second;
    second.name = "Second";
    second.rows = {{-0.0085, QString("text"), 1.25}};
    plat::xlsx::writeWorkbook(path, {first, second});

    const QMap<QString, QString> texts = kelb::test::workbookNumberTexts(path, 1);
    for (int r = 0; r < int(std::size(cases)); ++r)
        EXPECT_EQ(texts.value(QStringLiteral("B%1").arg(r + 2)).toStdString(), cases[r].text)
            << "case " << r + 1;
    // A date stays the serial of its day and time (to far below a second).
    EXPECT_NEAR(texts.value("C2").toDouble(), 46089.0 + 14.0 / 24.0, 1e-9);
    EXPECT_EQ(kelb::test::workbookNumberTexts(path, 2),
              (QMap<QString, QString>{{"A1", "-0.0085"}, {"C1", "1.25"}}));
    // What a reader makes of the texts is the double that was written.
    const plat::xlsx::SheetContent back = plat::xlsx::readSheet(path, 1);
    ASSERT_EQ(back.rowCount, int(std::size(cases)) + 1);
    for (int r = 0; r < int(std::size(cases)); ++r)
        EXPECT_EQ(back.at(r + 1, 1).number, cases[r].value.toDouble()) << "case " << r + 1;
    EXPECT_TRUE(back.at(1, 2).date);
}

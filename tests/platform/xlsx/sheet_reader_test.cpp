// Tests of the sheet reader over workbooks made with openpyxl in the set-up, .xls files checked
// into the test data, and CSV and XML spreadsheet texts written by the tests.
#include "platform/xlsx/sheet_reader.h"
#include "tests/support/debian_python.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>

#include "platform/error.h"
#include "tests/support/test_files.h"

using plat::xlsx::CellKind;
using plat::xlsx::ReadLimits;
using plat::xlsx::SheetContent;

namespace {

QString python() {
    return kelb::test::debianPython();
}

// One line naming the sheet, then one line per row of the used range, cells separated by "|":
// "t:" text, "n:" number, "d:" date serial, "b:" truth value, nothing for an empty cell.
std::string render(const SheetContent& sheet) {
    QString out = QStringLiteral("%1 of %2, %3 without value\n")
                      .arg(sheet.name)
                      .arg(sheet.sheetCount)
                      .arg(sheet.formulasWithoutValue);
    for (int r = 0; r < sheet.rowCount; ++r) {
        for (int c = 0; c < sheet.columnCount; ++c) {
            const plat::xlsx::Cell& cell = sheet.at(r, c);
            if (c > 0)
                out += u'|';
            switch (cell.kind) {
            case CellKind::Empty:
                break;
            case CellKind::Number:
                out += (cell.date ? QStringLiteral("d:") : QStringLiteral("n:")) +
                       QString::number(cell.number, 'g', 15);
                break;
            case CellKind::Text:
                out += QStringLiteral("t:") + cell.text;
                break;
            case CellKind::Bool:
                out += QStringLiteral("b:") + QString::number(cell.number);
                break;
            }
        }
        out += u'\n';
    }
    return out.toStdString();
}

class SheetReader : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sFolder = std::make_unique<QTemporaryDir>();
        QProcess p;
        p.start(python(),
                {QStringLiteral(KELB_SOURCE_DIR "/tests/platform/xlsx/make_workbooks.py"), sFolder->path()});
        p.waitForFinished(60000);
        sMade = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!sMade)
            sWhy = QString::fromUtf8(p.readAllStandardError());
    }
    static void TearDownTestSuite() { sFolder.reset(); }
    void SetUp() override {
        if (!sMade)
            GTEST_SKIP() << "the test workbooks could not be made (python3-openpyxl): " << sWhy.toStdString();
    }
    // A workbook made in the set-up, or a file of the test data ("data:points.xls").
    static QString file(const QString& name) {
        if (name.startsWith(QStringLiteral("data:")))
            return QStringLiteral(KELB_TEST_DATA_DIR "/xlsx/") + name.mid(5);
        return sFolder->filePath(name);
    }
    static QString written(const QString& name, const QByteArray& bytes) {
        const QString path = sFolder->filePath(name);
        kelb::test::writeFile(path, bytes);
        return path;
    }

    static inline std::unique_ptr<QTemporaryDir> sFolder;
    static inline bool sMade = false;
    static inline QString sWhy;
};

const char kPoints[] = "Points of 2, 1 without value\n"
                       "t:Point ID|t:X|t:Y|t:Z|t:When|t:Flag||\n"
                       "t:P1|n:1234.567|n:-5.5|n:0|d:45000|b:1||\n"
                       "t:P2|n:1e-07|n:2|n:3|d:45000.5208333333|b:0||\n"
                       "n:17|n:1|n:2|n:3.25|t:text|||\n"
                       "|||||||\n"
                       "t:Ünïcødé ‰ €|||||||\n"
                       "|||||||\n"
                       "|||||||\n"
                       "|||||||\n";

const char kPointsXls[] = "Points of 2, 0 without value\n"
                          "t:Point ID|t:X|t:Y|t:Z|t:When||\n"
                          "t:P1|n:1234.567|n:-5.5|n:0|d:45000||\n"
                          "t:P2|n:1e-07|n:2|n:3|d:45000.5208333333||\n"
                          "n:17|n:1|n:2|n:3.25|t:text||\n"
                          "||||||\n"
                          "t:Ünïcødé ‰ €||||||\n"
                          "||||||\n"
                          "||||||\n";

TEST_F(SheetReader, ReadsEachWorkbookFormatAsItsCellsAreTyped) {
    const QByteArray spreadsheetMl = R"(<?xml version="1.0"?>
<?mso-application progid="Excel.Sheet"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet" xmlns:html="http://www.w3.org/TR/REC-html40">
 <Worksheet ss:Name="First"><Table><Row><Cell><Data ss:Type="Number">1</Data></Cell></Row></Table></Worksheet>
 <Worksheet ss:Name="Measured">
  <Table ss:ExpandedColumnCount="9" ss:ExpandedRowCount="20">
   <Row><Cell><Data ss:Type="String">Date</Data></Cell><Cell ss:MergeAcross="1"><Data ss:Type="String">Dist &amp; SU</Data></Cell><Cell><Data ss:Type="Boolean">1</Data></Cell></Row>
   <Row ss:Index="3" ss:Span="1"/>
   <Row><Cell ss:StyleID="s21"><Data ss:Type="DateTime">2023-03-15T06:00:00.000</Data></Cell><Cell ss:Index="3"><Data ss:Type="Number">-1.5E-3</Data></Cell><Cell ss:Formula="=R1C1*2"/><Cell ss:Formula="=1/0"><Data ss:Type="Error">#DIV/0!</Data></Cell></Row>
   <Row><Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40"><B>bold</B> and <I>it</I></ss:Data></Cell><Cell ss:Index="6" ss:StyleID="s22"/></Row>
  </Table>
 </Worksheet>
</Workbook>)";
    const QString xml = written(QStringLiteral("measured.xml"), spreadsheetMl);

    struct Case {
        QString file;
        int sheet;
        const char* expected;
    };
    const Case cases[] = {
        {file("points.xlsx"), 1, kPoints},
        // The chart sheet between them is no worksheet.
        {file("points.xlsx"), 2, "Second of 2, 0 without value\n|\n|n:42\n"},
        // Dates of the 1904 date system come out as serials of the 1900 system.
        {file("date1904.xlsx"), 1,
         "Points of 1, 1 without value\n"
         "t:Point ID|t:X|t:Y|t:Z|t:When|t:Flag||\n"
         "t:P1|n:1234.567|n:-5.5|n:0|d:45000|b:1||\n"
         "t:P2|n:1e-07|n:2|n:3|d:45000.5208333333|b:0||\n"
         "n:17|n:1|n:2|n:3.25|t:text|||\n"
         "|||||||\n"
         "t:Ünïcødé ‰ €|||||||\n"
         "|||||||\n"
         "|||||||\n"
         "|||||||\n"},
        {file("empty.xlsx"), 1, "Sheet of 1, 0 without value\n"},
        // Shared and rich-text strings, escapes, date formats, cells without references, cached
        // formula results, and the formatted empty cell J5 that ends the used range.
        {file("parts.xlsx"), 1,
         "Data of 1, 1 without value\n"
         "t:plain|t:rich text |t: |t:line\rbreak & _x0041_||||||\n"
         "d:45000.25|n:12.5|n:-3|d:0|d:45000.25|t:#N/A|b:0|||\n"
         "n:1|n:2|t:ab||||t:inline|||\n"
         "|||||||||\n"
         "|||||||||\n"},
        {file("latin1.xlsx"), 1, "Data of 1, 0 without value\nt:Straße|n:1.5|\n||\n"},
        {file("utf16.xlsx"), 1, "Data of 1, 0 without value\nt:Straße|n:1.5|\n||\n"},
        {file("data:points.xls"), 1, kPointsXls},
        {file("data:points1904.xls"), 1, kPointsXls},
        {file("data:points.xls"), 2, "Second of 2, 0 without value\n|\n|n:42\n"},
        // Formula results and truth values, which freexl skips, come from the sheet's own records.
        {file("data:formulas.xls"), 1,
         "Formulas of 1, 0 without value\n"
         "t:ID|t:X|t:Text|t:Flag|t:Date|t:Error\n"
         "t:P2|n:5|t:abcd|b:1|d:45000|t:#DIV/0!\n"
         "t:P3|n:7|t:plain|b:1|b:0|\n"},
        // A merged cell pushes the next one along; an empty row with a span skips two rows.
        {xml, 2,
         "Measured of 2, 1 without value\n"
         "t:Date|t:Dist & SU||b:1||\n"
         "|||||\n"
         "|||||\n"
         "|||||\n"
         "d:45000.25||n:-0.0015||t:#DIV/0!|\n"
         "t:bold and it|||||\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " sheet " + std::to_string(c.sheet));
        EXPECT_EQ(render(plat::xlsx::readSheet(c.file, c.sheet)), c.expected);
        // From memory alike (freexl then reads an in-memory file).
        EXPECT_EQ(render(plat::xlsx::readSheetFromMemory(kelb::test::readFile(c.file), c.file, c.sheet)),
                  c.expected);
    }
}

TEST_F(SheetReader, ReadsCsvTextAsAUsEnglishSpreadsheetProgramTypesIt) {
    struct Case {
        const char* label;
        QByteArray bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"numbers, texts, truth values", "ID,X,Y\r\nP1, 1234.567 ,-5e-3\r\nP2,.5,TRUE\r\n17,+2,false\r\n",
         "t:ID|t:X|t:Y\nt:P1|n:1234.567|n:-0.005\nt:P2|n:0.5|b:1\nn:17|n:2|b:0\n"},
        {"quotes, separators and line breaks inside quotes, no final line end",
         "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\n\"12.5\",\"\"x,=1+2",
         "t:a,b|t:say \"hi\"|t:two\nlines\nn:12.5|t:x|t:=1+2\n"},
        {"the used range ends at the last value; empty fields and lines hold nothing",
         "a,,\n\n,,,\n,b,,,\n\n\n", "t:a|\n|\n|\n|t:b\n"},
        {"dates as m/d/yyyy, m/d/yy and yyyy-mm-dd, with a time; impossible dates stay text",
         "3/15/2023,3/15/23 12:00,2023-03-15 6:00:00,2/30/2023,3/15/2023 1:30 PM,13/1/2023",
         "d:45000|d:45000.5|d:45000.25|t:2/30/2023|d:45000.5625|t:13/1/2023\n"},
        {"a comma in a number splits it: the decimal point is \".\"", "1,5\n", "n:1|n:5\n"},
        {"a UTF-8 byte-order mark", "\xEF\xBB\xBFPunkt,\xC3\x9C\n", "t:Punkt|t:Ü\n"},
        {"text that is not UTF-8 is Windows-1252",
         "Stra\xDF"
         "e,\x80,\x93x\x94\n",
         "t:Straße|t:€|t:“x”\n"},
        {"a value that opens with \"<\" is no XML spreadsheet", "<none>,1\n", "t:<none>|n:1\n"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const SheetContent sheet =
            plat::xlsx::readSheetFromMemory(c.bytes, QStringLiteral("/home/u/pts.csv"), 1);
        EXPECT_EQ(render(sheet), std::string("pts of 1, 0 without value\n") + c.expected);
    }
}

namespace {

// \p text in UTF-16 of either byte order, without a byte-order mark.
QByteArray utf16WithoutMark(const QString& text, bool littleEndian) {
    QByteArray bytes;
    for (const QChar c : text)
        littleEndian ? bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8))
                     : bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    return bytes;
}

} // namespace

TEST_F(SheetReader, RefusesWhatItCannotReadWithAMessageNamingTheFile) {
    const QString csvText = QStringLiteral("Point ID,X\r\nP1,1.5\r\n");
    const QString xmlText = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Workbook "
        "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet><Table><Row><Cell><Data>"
        "1</Data></Cell></Row></Table></Worksheet></Workbook>");
    const QByteArray csvRead = "UTF-16 little-endian text; a CSV file is read as UTF-8 or Windows-1252 "
                               "text, or as UTF-16 after its byte-order mark";
    const QByteArray csvReadBigEndian = QByteArray(csvRead).replace("little", "big");
    const QByteArray xlsx = kelb::test::readFile(file("points.xlsx"));
    const QByteArray xls = kelb::test::readFile(file("data:points.xls"));
    // The workbook's WRITEACCESS record made a FILEPASS record of the same length: the mark of a
    // workbook encrypted with a password.
    QByteArray protectedXls = xls;
    const qsizetype writeAccess = protectedXls.indexOf(QByteArray("\x5C\x00\x70\x00", 4));
    ASSERT_GT(writeAccess, 0);
    protectedXls[writeAccess] = '\x2F';
    ReadLimits smallPart;
    smallPart.maxPartBytes = 1 << 20;
    ReadLimits fewCells;
    fewCells.maxCells = 20;
    ReadLimits sixtyCells;
    sixtyCells.maxCells = 60;
    ReadLimits shortElements;
    shortElements.maxElementBytes = 1 << 20;
    ReadLimits littleMemory;
    littleMemory.heldBaseBytes = 1 << 20;
    const QString manyStrings = file("many_strings.xlsx");
    // What the read may hold: twice the file's size and the megabyte allowed beside it.
    const QByteArray heldLimit = QByteArray::number((2 * QFileInfo(manyStrings).size() + (1 << 20)) >> 20);
    struct Case {
        QString file;
        int sheet;
        ReadLimits limits;
        QByteArray message;
        int row = 0;
    };
    const Case cases[] = {
        {written("notes.txt", "Point ID;X;Y\n"), 1, {}, "is not a workbook"},
        {written("picture.xlsx", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'x')),
         1,
         {},
         "is not a workbook"},
        {written("cut.xlsx", xlsx.left(xlsx.size() / 2)), 1, {}, "workbook is damaged"},
        {file("not_a_workbook.xlsx"), 1, {}, "no workbook part"},
        {file("binary.xlsb"), 1, {}, "Excel binary workbook (.xlsb)"},
        {written("cut.xls", xls.left(3000)), 1, {}, "workbook is damaged"},
        {file("no_workbook.xls"), 1, {}, "compound document without a workbook"},
        {file("encrypted.xlsx"), 1, {}, "protected by a password"},
        {written("protected.xls", protectedXls), 1, {}, "protected by a password"},
        {file("doctype.xlsx"), 1, {}, "document type declaration"},
        {written("doctype.xml",
                 "<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                 "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">&e;</Workbook>"),
         1,
         {},
         "document type declaration"},
        {file("bomb.xlsx"), 1, smallPart, "unpacks to more than 1 MB"},
        {file("far_corner.xlsx"), 1, {}, "its used range A1:XFD1048576 holds 17179869184 cells"},
        {file("points.xlsx"), 1, fewCells, "used range A1:H9 holds 72 cells"},
        // 77 cell elements in a used range of 50 cells.
        {file("repeated.xlsx"), 1, sixtyCells, "names the same cells over and over"},
        {file("data:points.xls"), 1, fewCells, "used range A1:G8 holds 56 cells"},
        {file("data:points.xls"), 2, fewCells, "sheets hold more than the 20 cells"},
        {written("long.csv", QByteArray("1\n").repeated(21)), 1, fewCells, "used range A1:A21"},
        // Within the cell limit, but more cells than a file of this size may make the reader hold.
        {file("stray_cell.xlsx"), 1, {}, "its used range A1:Z200000 holds 5200000 cells, more than the 19"},
        {manyStrings, 1, littleMemory,
         "the workbook is too large to read: what it holds takes more than the " + heldLimit + " MB"},
        {file("long_cell.xlsx"), 1, shortElements,
         "the workbook's part xl/worksheets/data sheet.xml holds an element of more than 1 MB"},
        {written(
             "long_cell.xml",
             "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet><Table><Row><Cell>"
             "<Data>" +
                 QByteArray(2 << 20, 'x') + "</Data></Cell></Row></Table></Worksheet></Workbook>"),
         1, shortElements, "the file holds an element of more than 1 MB"},
        // A value longer than a spreadsheet program keeps in a cell is refused, naming its cell: a
        // shared string, a CSV field (one whose quote runs on to the end included), an XML cell.
        {file("long_cell.xlsx"),
         1,
         {},
         "cell A4 (row 4, column A) holds a value of 2097152 characters, more than the 32767 characters a "
         "cell of a spreadsheet may hold",
         4},
        {written("long_field.csv", "ID,X,Y\nP1,1.5,2.5\nP2,2.5," + QByteArray(32768, '7') + "\n"),
         1,
         {},
         "cell C3 (row 3, column C) holds a value of 32768 characters, more than the 32767",
         3},
        {written("long_quote.csv", "ID,X,Y\nP1,\"1.5,2.5\nP2,2.5,3.5\n" + QByteArray(40000, 'x') + "\""),
         1,
         {},
         "cell B2 (row 2, column B) holds a value of 40019 characters",
         2},
        {written("long_value.xml",
                 "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet><Table><Row>"
                 "<Cell><Data>a</Data></Cell><Cell><Data>" +
                     QByteArray(40000, 'x') + "</Data></Cell></Row></Table></Worksheet></Workbook>"),
         1,
         {},
         "cell B1 (row 1, column B) holds a value of 40000 characters",
         1},
        {file("bad_number.xlsx"), 1, {}, "cell B2 holds \"12,5\", which is no number", 2},
        {file("bad_reference.xlsx"), 1, {}, "a cell named \"XFE5\"", 5},
        {file("bad_shared_index.xlsx"), 1, {}, "which is no entry of the workbook's shared strings", 1},
        {file("broken_xml.xlsx"), 1, {}, "is not well-formed XML"},
        {file("nul.xlsx"), 1, {}, "holds a NUL byte"},
        {written("nul.xml",
                 QByteArray("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">\0</Workbook>",
                            75)),
         1,
         {},
         "holds a NUL byte"},
        {file("missing_sheet_part.xlsx"), 1, {}, "of sheet 1 is missing"},
        {file("points.xlsx"), 3, {}, "holds 2 worksheets; there is no sheet 3"},
        {file("points.xlsx"), 0, {}, "there is no sheet 0"},
        {file("data:points.xls"), 3, {}, "holds 2 worksheets; there is no sheet 3"},
        {written("two.csv", "a\n"), 2, {}, "holds one sheet; there is no sheet 2"},
        {written("open.csv", "a,b\n1,\"2\n3,4\n"),
         1,
         {},
         "quoted value that begins on this line is never closed",
         2},
        {written("binary.csv", QByteArray("1,2\0\0\x01", 6)), 1, {}, "not text either"},
        // UTF-16 without its byte-order mark is named, not taken for binary content.
        {written("utf16le.csv", utf16WithoutMark(csvText, true)), 1, {}, "the file is a " + csvRead},
        {written("utf16be.csv", utf16WithoutMark(csvText, false)),
         1,
         {},
         "the file is a " + csvReadBigEndian},
        {written("utf16be.xml", utf16WithoutMark(xmlText, false)),
         1,
         {},
         "the file is a UTF-16 big-endian text; an XML spreadsheet in UTF-16 big-endian order is read "
         "only after its byte-order mark"},
        // The text beside its cells: a CSV sheet's cells are held to what keeps the read small.
        {written("many.csv", QByteArray("1,2,3\n").repeated(500001)),
         1,
         {},
         "used range A1:C500001 holds 1500003 cells, more than the 1500000 a sheet import reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + " sheet " + std::to_string(c.sheet));
        try {
            plat::xlsx::readSheet(c.file, c.sheet, c.limits);
            ADD_FAILURE() << "read without an error";
        } catch (const plat::FormatError& e) {
            EXPECT_EQ(e.file(), c.file);
            EXPECT_TRUE(e.message().startsWith(c.file)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
            EXPECT_EQ(e.line(), c.row);
            // What is wrong is said in words, never as the reader's error number.
            EXPECT_FALSE(e.message().contains(QRegularExpression(QStringLiteral("error -?\\d"))))
                << e.message().toStdString();
        }
    }
    // A crafted .xls that makes its reader ask for 3 GB at once is refused with a message.
    EXPECT_THROW(plat::xlsx::readSheet(file("data:huge_allocation.xls"), 1), plat::FormatError);
    // A folder or a missing file cannot be read at all.
    EXPECT_THROW(plat::xlsx::readSheet(sFolder->filePath("missing.xlsx"), 1), plat::IoError);
    EXPECT_THROW(plat::xlsx::readSheet(sFolder->path(), 1), plat::IoError);
}

TEST_F(SheetReader, ReadsAPackageUpToItsLimitsAndNoFurther) {
    // The sheet refused above under a 1 MB part limit reads under the default one: the limit, not
    // the file, refused it. Its 4 MB of blanks before the rows also make the reader take the sheet
    // in several pieces, which must give the same cells as the sheet without them.
    EXPECT_EQ(render(plat::xlsx::readSheet(file("bomb.xlsx"), 1)),
              render(plat::xlsx::readSheet(file("parts.xlsx"), 1)));
    ReadLimits exact;
    exact.maxCells = 72;
    EXPECT_EQ(plat::xlsx::readSheet(file("points.xlsx"), 1, exact).cells.size(), 72u);
    // The files refused above for an element or the memory past a limit read under the default
    // limits, in pieces of a megabyte (the long cell under limits that take its length).
    ReadLimits longCells;
    longCells.maxCellCharacters = 2 << 20;
    const SheetContent longCell = plat::xlsx::readSheet(file("long_cell.xlsx"), 1, longCells);
    EXPECT_EQ(longCell.at(3, 0).text, QString(2 << 20, u'x'));
    // A value as long as a cell may hold is read whole.
    const QString longest = written("longest.csv", "ID,X\nP1," + QByteArray(32767, 'y') + "\n");
    EXPECT_EQ(plat::xlsx::readSheet(longest, 1).at(1, 1).text, QString(32767, u'y'));
    EXPECT_EQ(render(plat::xlsx::readSheet(file("many_strings.xlsx"), 1)),
              render(plat::xlsx::readSheet(file("parts.xlsx"), 1)));
}

TEST(SheetReaderLimits, KeepAReadWithinThreeTimesTheFilesSizeAnd100Megabytes) {
    const ReadLimits limits;
    // The reader's own working memory (a piece of XML and its document tree, the unpacking)
    // stays within 24 MB, so what it may hold besides the file is twice the file and 76 MB.
    EXPECT_EQ(limits.heldBaseBytes, qint64(76) << 20);
    EXPECT_EQ(limits.maxElementBytes, qint64(4) << 20);
    EXPECT_EQ(limits.maxCellCharacters, 32767);
    // The bounds a file meets before its content is read.
    EXPECT_EQ(limits.maxFileBytes, qint64(256) << 20);
    EXPECT_EQ(limits.maxPartBytes, qint64(128) << 20);
    EXPECT_EQ(limits.maxUnpackedBytes, qint64(256) << 20);
    EXPECT_EQ(limits.maxCells, 10'000'000);
    EXPECT_EQ(sizeof(plat::xlsx::Cell), 40u);
}

TEST(SheetReaderDates, SerialsCountDaysFromThe30thOfDecember1899) {
    EXPECT_EQ(plat::xlsx::dateTimeFromSerial(0), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(plat::xlsx::dateTimeFromSerial(45000.5), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
    EXPECT_EQ(plat::xlsx::dateTimeFromSerial(1462), QDateTime(QDate(1904, 1, 1), QTime(0, 0)));
    EXPECT_EQ(plat::xlsx::dateTimeFromSerial(45000.520833333333),
              QDateTime(QDate(2023, 3, 15), QTime(12, 30)));
}

} // namespace

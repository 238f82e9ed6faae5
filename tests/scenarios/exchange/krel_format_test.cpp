// The exchange file's value texts and line grammar, read from memory without a database.
#include "scenarios/exchange/krel_format.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

#include "platform/db/text_codec.h"
#include "tests/support/qt_printers.h"

using namespace kelb::krel;

namespace {

// Records what the reader reports, one text line per event.
class Recorder : public ReadHandler {
public:
    // Event texts end in "@" and a line index counted from 0, so the "Table" line that opens a
    // file shows as "@0".
    QStringList events;
    // Copies of the reported records, kept so that a test can look at their values after read()
    // has returned.
    std::vector<Record> records;
    // QLatin1String gets the bare pointer and measures the text itself, so block names have to end
    // in a NUL.
    void header(Block block, int count, int line) override {
        events << QStringLiteral("header %1 %2 @%3")
                      .arg(QLatin1String(blockSpec(block).name.data()))
                      .arg(count)
                      .arg(line);
    }
    // The line given for a record is that of its "Start" marker: the scenario of scenarioFile()
    // comes as "@1", right below its header.
    void record(const Record& r) override {
        events << QStringLiteral("record %1 %2 @%3")
                      .arg(QLatin1String(blockSpec(r.block).name.data()))
                      .arg(r.number)
                      .arg(r.line);
        records.push_back(r);
    }
};

// Ends every line, the last one included, with CR LF and encodes it as Windows-1252. A line break
// inside an element would split it into two lines of the file, so values that hold one go through
// fieldText() first.
QByteArray file(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines)
        out += plat::db::toWin1252(l) + "\r\n";
    return out;
}

// A scenario file with one scenario and empty child blocks, with \p fields in its record.
QStringList scenarioFile(const QStringList& fields) {
    // The fields begin at index 2. With n of them the "End" marker stands at 2 + n and the
    // Scenario_Maps header at 3 + n: eight fields put them at 10 and 11, the numbers the structure
    // test expects.
    QStringList lines{"Table;Scenarios;1", "Scenarios;1;Start"};
    lines << fields;
    // The map file test finds "Table;Scenario_Maps;0" by its whole text to put a record in its
    // place, so a change of wording here has to be made there too.
    lines << "Scenarios;1;End"
          << "Table;Scenario_Maps;0"
          << "Table;Rect_Panels;0"
          << "Table;Poly_Panels;0"
          << "Table;Scat_Points;0"
          << "Table;Grid_Points;0";
    return lines;
}

// Runs the real reader over bytes in memory. The folder matters to Blob lines, whose values name
// files beside the exchange file; the tests that leave it at the default have no such line. An
// ExchangeError passes through to the caller.
void read(const QByteArray& bytes, ReadHandler& handler,
          const QString& folder = QStringLiteral("/nonexistent")) {
    QBuffer buffer;
    // QBuffer ignores setData() once it is open, so the bytes go in first.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ExchangeReader(buffer, FileKind::Scenario, folder, QStringLiteral("test.kelb")).read(handler);
}

// Record::find() takes the column's index in the schema table, not its name. Gives -1 for a name
// the table does not have.
int columnOf(Block block, const char* name) {
    const auto& t = *blockSpec(block).table;
    for (std::size_t i = 0; i < t.columnCount; ++i)
        if (t.columns[i].name == name)
            return int(i);
    return -1;
}

} // namespace

TEST(KrelFormat, FloatTextKeepsFifteenDigitsWhereTheySufficeAndEveryNumberReadsBack) {
    struct Case {
        double value;
        const char* text;
    };
    // The cases sit on both sides of each switch of form. 1e-5 is written plain and 1e-6 with an
    // exponent; fifteen digits before the point stay plain and 1e15 does not. 0.1 + 0.2 takes
    // seventeen digits, because with fifteen it would read "0.3", which is another double.
    for (const Case& c : std::initializer_list<Case>{{0.1, "0.1"},
                                                     {2.5, "2.5"},
                                                     {-1234.5, "-1234.5"},
                                                     {0.0, "0"},
                                                     {1e-5, "0.00001"},
                                                     {0.00001234, "0.00001234"},
                                                     {1e-6, "1E-6"},
                                                     {-1.5e-7, "-1.5E-7"},
                                                     {1e20, "1E20"},
                                                     {123456789012345.0, "123456789012345"},
                                                     {1e15, "1E15"},
                                                     {123456789012345678.0, "1.2345678901234568E17"},
                                                     {1.0 / 3.0, "0.3333333333333333"},
                                                     {0.1 + 0.2, "0.30000000000000004"}})
        EXPECT_EQ(floatText(c.value), QString::fromLatin1(c.text)) << c.text;

    // A fixed seed repeats the same numbers on each run, so a failure can be reproduced. Mantissa
    // and exponent are drawn apart to spread the values over some sixty powers of ten instead of
    // crowding them near the largest.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 20000; ++i) {
        const double v = mantissa(random) * std::pow(10.0, exponent(random));
        bool ok = false;
        // Compared exactly, since a tolerance would hide a lost last digit.
        EXPECT_EQ(floatText(v).toDouble(&ok), v);
        EXPECT_TRUE(ok);
    }
}

TEST(KrelFormat, DatesUseTheShortDateAndTheLongTimeUnlessMidnight) {
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 7, 4), QTime(0, 0))), "7/4/2024");
    // Milliseconds are cut, not rounded: 9.640 seconds give "09".
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 7, 4), QTime(14, 5, 9, 640))), "7/4/2024 2:05:09 PM");
    // On the twelve-hour clock the hour after midnight is written as 12 AM and noon as 12 PM. One
    // second past midnight is enough to bring the time into the text.
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 12, 31), QTime(0, 0, 1))), "12/31/2024 12:00:01 AM");
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 12, 31), QTime(12, 0))), "12/31/2024 12:00:00 PM");
    // Milliseconds alone do not make a time of day, so a second export gives the same text.
    EXPECT_EQ(dateTimeText(QDateTime(QDate(2024, 1, 2), QTime(0, 0, 0, 500))), "1/2/2024");

    struct Case {
        const char* text;
        QDateTime expected;
    };
    // The parser takes more than dateTimeText() writes: leading zeros, a small "pm", a 24-hour
    // time without marker and milliseconds. An hour of 13 together with PM is refused, as are
    // dates the calendar lacks and two-digit years. Refusal gives an invalid QDateTime, and two
    // invalid ones compare equal.
    for (const Case& c : std::initializer_list<Case>{
             {"7/4/2024", QDateTime(QDate(2024, 7, 4), QTime(0, 0))},
             {"7/4/2024 2:05:09 PM", QDateTime(QDate(2024, 7, 4), QTime(14, 5, 9))},
             {"07/04/2024 02:05:09 pm", QDateTime(QDate(2024, 7, 4), QTime(14, 5, 9))},
             {"12/31/2024 12:00:01 AM", QDateTime(QDate(2024, 12, 31), QTime(0, 0, 1))},
             {"7/4/2024 14:05", QDateTime(QDate(2024, 7, 4), QTime(14, 5))},
             {"7/4/2024 14:05:09.250", QDateTime(QDate(2024, 7, 4), QTime(14, 5, 9, 250))},
             {"13/1/2024", QDateTime()},
             {"2/30/2024", QDateTime()},
             {"7/4/24", QDateTime()},
             {"7/4/2024 13:00 PM", QDateTime()},
             {"7/4/2024 1:00 XM", QDateTime()},
             {"2024-07-04", QDateTime()},
             {"", QDateTime()}})
        EXPECT_EQ(parseDateTime(c.text), c.expected) << c.text;
}

TEST(KrelFormat, TextsNeedingProtectionAreQuotedAndEveryTextReadsBack) {
    struct Case {
        QString value;
        QString written;
    };
    // A ";" would end the value, so it is replaced by "-" and does not come back. Quotes go around
    // what would be misread bare: the word Null, a leading quote, a line break. Backslashes are
    // doubled inside quotes alone, which is why the plain path keeps its single ones.
    const std::vector<Case> cases{
        {"plain text", "plain text"},
        {"a;b;c", "a-b-c"},
        {"Start", "Start"},
        {"End", "End"},
        {"", ""},
        {"C:\\maps\\base.dxf", "C:\\maps\\base.dxf"},
        {"Null", "\"Null\""},
        {"\"quoted\" text", "\"\"\"quoted\"\" text\""},
        {"two\r\nlines", "\"two\\r\\nlines\""},
        {"lf\nonly \\ here", "\"lf\\nonly \\\\ here\""},
        {"Café – Süd €", "Café – Süd €"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fieldText(c.value), c.written) << c.value.toStdString();
        Recorder r;
        // The written text goes through a whole scenario file, so the splitting of the line is
        // tested along with the unquoting.
        read(file(scenarioFile({"WideString;SC_COMMENT;" + fieldText(c.value)})), r);
        ASSERT_EQ(r.records.size(), 1u);
        const Value* v = r.records[0].find(columnOf(Block::Scenarios, "SC_COMMENT"));
        ASSERT_TRUE(v);
        // The kind tells the quoted word "Null" and the empty text from a null value.
        EXPECT_EQ(v->kind, Value::Kind::Text);
        // The replaced ";" is the one difference allowed between what was written and what is
        // read.
        QString expected = c.value;
        expected.replace(';', '-');
        EXPECT_EQ(v->text, expected) << c.value.toStdString();
    }
}

TEST(KrelFormat, RecordLinesAreKnownByTheirWholeStructure) {
    // Field values "Start", "End" and "Table" are data; only a block name, a number and the marker
    // make a record line.
    Recorder r;
    // The last field's value looks like the record's own end marker. As its line begins with a
    // type and a column name, it must not close the record.
    read(file(scenarioFile({"WideString;SC_CODE;Start", "WideString;SC_DESCR;End",
                            "WideString;SC_COMMENT;Table", "Integer;SC_UNITS;1",
                            "Float;SC_TOOLS_PANEL_WIDTH;1e-05", "Float;SC_TOOLS_PANEL_DEPTH;1E-5",
                            "DateTime;SC_DATE_CREATED;Null", "WideString;SC_MAP_FILE_NAME;Scenarios;1;End"})),
         r);
    // One record event and the next header at 11 show that no field line was taken for a marker.
    EXPECT_EQ(r.events,
              (QStringList{"header Scenarios 1 @0", "record Scenarios 1 @1", "header Scenario_Maps 0 @11",
                           "header Rect_Panels 0 @12", "header Poly_Panels 0 @13", "header Scat_Points 0 @14",
                           "header Grid_Points 0 @15"}));
    const Record& rec = r.records.at(0);
    EXPECT_EQ(rec.find(columnOf(Block::Scenarios, "SC_CODE"))->text, "Start");
    EXPECT_EQ(rec.find(columnOf(Block::Scenarios, "SC_DESCR"))->text, "End");
    EXPECT_EQ(rec.find(columnOf(Block::Scenarios, "SC_UNITS"))->integer, 1);
    EXPECT_EQ(rec.find(columnOf(Block::Scenarios, "SC_TOOLS_PANEL_WIDTH"))->number, 1e-5);
    EXPECT_EQ(rec.find(columnOf(Block::Scenarios, "SC_TOOLS_PANEL_DEPTH"))->number, 1e-5);
    EXPECT_EQ(rec.find(columnOf(Block::Scenarios, "SC_DATE_CREATED"))->kind, Value::Kind::Null);
    // As the run-time library splits it: the value ends at the next ";".
    EXPECT_EQ(rec.find(columnOf(Block::Scenarios, "SC_MAP_FILE_NAME"))->text, "Scenarios");
}

TEST(KrelFormat, MapFilesMustBePlainFilesBesideTheExchangeFile) {
    QTemporaryDir dir;
    QFile map(dir.filePath("s_1.map"));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.write("bytes");
    map.close();
    // The link points to a file that is accepted under its own name, so the refusal below is about
    // the link.
    QFile::link(dir.filePath("s_1.map"), dir.filePath("link.map"));
    auto mapFile = [](const QString& value) {
        QStringList lines = scenarioFile({});
        lines.replace(lines.indexOf("Table;Scenario_Maps;0"), "Table;Scenario_Maps;1");
        const int at = lines.indexOf("Table;Scenario_Maps;1") + 1;
        lines.insert(at, "Scenario_Maps;1;Start");
        lines.insert(at + 1, "Blob;SM_DATA;" + value);
        lines.insert(at + 2, "Scenario_Maps;1;End");
        return file(lines);
    };
    Recorder ok;
    read(mapFile("s_1.map"), ok, dir.path());
    ASSERT_EQ(ok.records.size(), 2u);
    // The reader hands on the path of the map, joined to the folder, and not its bytes.
    EXPECT_EQ(ok.records[1].values.at(0).kind, Value::Kind::SideFile);
    EXPECT_EQ(ok.records[1].values.at(0).text, dir.filePath("s_1.map"));
    for (const char* bad : {"../s_1.map", "sub/s_1.map", "..", "missing.map", "link.map", "s_1.map\\x"}) {
        Recorder r;
        try {
            read(mapFile(bad), r, dir.path());
            // Reached when read() did not throw.
            ADD_FAILURE() << bad << " was accepted";
        } catch (const ExchangeError& e) {
            EXPECT_EQ(e.kind(), ExchangeError::Kind::Damaged);
            // Counted from 0, this is the Blob line, so the error names the value at fault and not
            // the start of its record.
            EXPECT_EQ(e.line(), 5) << bad;
        }
    }
}

// Tests of the worksheet imports' cell texts, kept rows, checks and grid readings.
#include "app/sheet_import.h"

#include <gtest/gtest.h>

#include "platform/xlsx/sheet_reader.h"
#include "tests/support/qt_printers.h"

using plat::xlsx::Cell;
using plat::xlsx::CellKind;

namespace {

// The date flag alone decides how the same number reads: 45000 is shown as 3/15/2023 when it is
// set and would otherwise be an ordinary number.
Cell number(double v, bool date = false) {
    Cell c;
    c.kind = CellKind::Number;
    c.number = v;
    c.date = date;
    return c;
}

Cell text(const QString& t) {
    Cell c;
    c.kind = CellKind::Text;
    c.text = t;
    return c;
}

// The truth value travels in the number field as 1 or 0, which is why True has a date text below:
// day 1 after 12/30/1899 is 12/31/1899.
Cell truth(bool v) {
    Cell c;
    c.kind = CellKind::Bool;
    c.number = v ? 1 : 0;
    return c;
}

} // namespace

TEST(SheetImport, CellTextsFollowTheSpreadsheetValuesAndTheGridRounding) {
    // Each case holds a cell and what SheetCellText, SheetCellFixed and SheetCellDateText must
    // make of it. Fixed texts of numbers have two decimals padded to seven characters, so -5.5
    // gives two blanks and -5.50. Date texts count whole days from 12/30/1899, rounding down: 17
    // gives 01/16/1900, and -5.5 falls to day -6, 12/24/1899. A text that is neither number nor
    // date comes back unchanged from all three.
    struct Case {
        Cell cell;
        const char* text;
        const char* fixed;
        const char* date;
    } cases[] = {
        {Cell{}, "", "", "12/30/1899"},
        {number(1234.567), "1234.567", "1234.57", "05/18/1903"},
        {number(-5.5), "-5.5", "  -5.50", "12/24/1899"},
        {number(1e-7), "1E-7", "   0.00", "12/30/1899"},
        {number(17), "17", "  17.00", "01/16/1900"},
        {number(45000, true), "3/15/2023", "3/15/2023", "03/15/2023"},
        {number(45000.5208333333, true), "3/15/2023 12:30:00 PM", "3/15/2023 12:30:00 PM", "03/15/2023"},
        // A text that reads as a number counts as one, blanks and all.
        {text(" 12.345 "), " 12.345 ", "  12.35", "01/11/1900"},
        {text("1,5"), "1,5", "1,5", "1,5"},
        {text("nan"), "nan", "nan", "nan"},
        {text("3/15/2023"), "3/15/2023", "3/15/2023", "03/15/2023"},
        {text("2023-03-15 08:30"), "2023-03-15 08:30", "2023-03-15 08:30", "03/15/2023"},
        {text("soon"), "soon", "soon", "soon"},
        {text("#N/A"), "#N/A", "#N/A", "#N/A"},
        {truth(true), "True", "True", "12/31/1899"},
        // Past the calendar: the number stays, for the import to refuse.
        {number(1e300), "1E300", nullptr, "1E300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kelb::SheetCellText(c.cell), QString::fromUtf8(c.text));
        // A null here means the case states no fixed text. Only 1e300 does so, whose two-decimal
        // form would run to over three hundred digits.
        if (c.fixed) {
            EXPECT_EQ(kelb::SheetCellFixed(c.cell), QString::fromUtf8(c.fixed));
        }
        EXPECT_EQ(kelb::SheetCellDateText(c.cell), QString::fromUtf8(c.date));
    }
}

TEST(SheetImport, TheGridKeepsHeaderRowsAndEndsAtTheFirstBlankFirstCell) {
    // Row 1 a title (blank first cell, kept as a header row), rows 2 to 4 data, row 5 without a
    // first cell, row 6 data again.
    plat::xlsx::SheetContent sheet;
    // The counts are set by hand and have to agree with the cells pushed below: 6 rows of 2
    // columns, 12 cells.
    sheet.rowCount = 6;
    sheet.columnCount = 2;
    const Cell cells[6][2] = {{Cell{}, text("X")},     {text("P1"), number(1)}, {text("P2"), number(2)},
                              {text("P3"), number(3)}, {text("  "), number(4)}, {text("P9"), number(9)}};
    // Cells are stored row after row in one flat list, so the outer loop must run over rows for
    // the column count to cut it correctly.
    for (const auto& row : cells)
        for (const Cell& c : row)
            sheet.cells.push_back(c);
    // The rule turns each kept cell into its grid text. Column 0 keeps the plain text, since it
    // holds names such as P1, and the other column gets the fixed form.
    const auto rule = [](const Cell& cell, int column, bool) {
        return column == 0 ? kelb::SheetCellText(cell) : kelb::SheetCellFixed(cell);
    };
    const kelb::SheetGridRows one = kelb::SheetRowsForGrid(sheet, 1, rule);
    EXPECT_EQ(one.columnCount(), 2);
    // One header row and P1 to P3 make four. The fifth row's first cell holds two blanks, which
    // counts as blank, so the data ends there and P9 is not reached.
    ASSERT_EQ(one.rowCount(), 4);
    EXPECT_EQ(one.row(0), (QStringList{"", "X"}));
    EXPECT_EQ(one.row(3), (QStringList{"P3", "   3.00"}));
    // Header rows are kept whatever they hold; the blank row still ends the data.
    EXPECT_EQ(kelb::SheetRowsForGrid(sheet, 5, rule).rowCount(), 6);
    // With as many header rows as sheet rows there is no data left to look for an end in, and all
    // six rows stay.
    EXPECT_EQ(kelb::SheetRowsForGrid(sheet, 6, rule).rowCount(), 6);
}

TEST(SheetImport, ChecksBeforeAnImport) {
    const QString text = QStringLiteral(". Columns for x,y,z values are required.");
    // The required-columns text is joined directly to the number, so it has to bring its own
    // leading full stop.
    EXPECT_EQ(kelb::CheckSheetColumns(2, 3, text).refusal.value(),
              "The number of available columns is less than 3. Columns for x,y,z values are required.\r\n"
              "Cannot continue with data import!");
    // A check yields a refusal or a warning, not both; with exactly the required columns it yields
    // neither.
    EXPECT_FALSE(kelb::CheckSheetColumns(2, 3, text).warning);
    EXPECT_EQ(kelb::CheckSheetColumns(6, 5, text).warning.value(),
              "Excel file has more than 5 columns. Extra columns will be ignored!");
    EXPECT_FALSE(kelb::CheckSheetColumns(6, 5, text).refusal);
    const kelb::SheetColumnCheck exact = kelb::CheckSheetColumns(3, 3, text);
    EXPECT_FALSE(exact.refusal || exact.warning);

    // The first argument is the row count: 3 rows cannot reach past 4 header rows.
    EXPECT_EQ(kelb::CheckSheetStartRow(3, 4).value(),
              "Start row should be less than the number of rows.\r\nCurrent Procedure cannot be completed.");
    // As many rows as header rows leaves nothing to import, which is no refusal.
    EXPECT_FALSE(kelb::CheckSheetStartRow(4, 4));
}

TEST(SheetImport, GridTextsReadAsNumbersAndDatesOrNameTheirRow) {
    const QStringList row{"03/15/2023", "  12.35", "1E-3",     "",
                          "abc",        "inf",     "3/5/2023", QString(5000000, u'x')};
    // The last argument, 7, does not choose a cell. It is the sheet row that an error will name.
    EXPECT_EQ(kelb::GridCellDate(row, 0, 7), QDate(2023, 3, 15));
    EXPECT_DOUBLE_EQ(kelb::GridCellNumber(row, 1, 7), 12.35);
    EXPECT_DOUBLE_EQ(kelb::GridCellNumber(row, 2, 7), 0.001);
    // Each entry is a column of the row above, the reader to try on it, and the exact message
    // expected. Column 9 lies past the eight cells and reads as empty rather than failing on the
    // index. Dates need two-digit months and days, so 3/5/2023 is refused although the grid can
    // show such a text.
    struct Bad {
        int column;
        bool date;
        std::string message;
    } bad[] = {
        {3, false, "'' is not a valid floating point value"},
        {4, false, "'abc' is not a valid floating point value"},
        {5, false, "'inf' is not a valid floating point value"},
        {9, false, "'' is not a valid floating point value"}, // past the row's end
        {1, true, "'  12.35' is not a valid date"},
        {6, true, "'3/5/2023' is not a valid date"},
        // A message quotes at most 200 characters of what the file holds.
        {7, false,
         "'" + std::string(200, 'x') +
             "... (5000000 characters in all)' is not a valid floating point value"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.message);
        try {
            if (b.date)
                kelb::GridCellDate(row, b.column, 7);
            else
                kelb::GridCellNumber(row, b.column, 7);
            // Reached only if the reader accepted the text; without it a reader that throws
            // nothing would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const kelb::SheetRowError& e) {
            EXPECT_EQ(e.row(), 7);
            EXPECT_EQ(e.message(), QString::fromStdString(b.message));
        }
    }
    EXPECT_EQ(
        kelb::SheetImportFailureMessage("Scattered Points", 7, "'abc' is not a valid floating point value"),
        "Scattered Points Import: Error while importing data from Excel file on line 7: 'abc' is not a "
        "valid floating point value");
}

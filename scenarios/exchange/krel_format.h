// The Krel exchange file's line format: its blocks and tables, the texts of its values, and a streaming
// reader that checks the whole structure of a file without a database.
#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "app/db_names.h"
#include "platform/error.h"

class QIODevice;

namespace plat {
class Feedback;
}

namespace kelb::krel {

/// Which kind of exchange file: one scenario (the scenario editor's) or one project with all its
/// scenarios (the projects form's).
enum class FileKind { Scenario, Project };

/// The blocks of an exchange file, each holding the rows of one table.
enum class Block {
    Projects,
    Scenarios,
    Scenario_Maps,
    Rect_Panels,
    Poly_Panels,
    Poly_Panel_Points,
    Scat_Points,
    Scat_Points_Dynamic,
    Grid_Points,
    Grid_Point_Details,
    None
};
inline constexpr int kBlockCount = 10;

/// What the format knows of one block.
struct BlockSpec {
    Block block;
    std::string_view name;      ///< as the file spells it: "Rect_Panels"
    const schema::Table* table; ///< the table its records are rows of
    int keyColumn;              ///< index of the table's key column among table->columns
    int parentColumn;           ///< the link to the parent record's key, -1 for none
    int scenarioColumn;         ///< the link to the scenario of a grandchild (PPP_SC_ID...), -1 for none
    Block parent;               ///< in a project file; Scenarios has no parent in a scenario file
};

/// The spec of \p block.
const BlockSpec& blockSpec(Block block);
/// The block's parent in a file of \p kind (None for the first block).
Block parentBlock(Block block, FileKind kind);
/// The blocks that follow each record of \p block, in the order the writer puts them.
const std::vector<Block>& childBlocks(Block block);
/// The first block of a file of \p kind.
Block rootBlock(FileKind kind);
/// The block named \p name exactly ("Grid_Points"), None when there is no such block.
Block blockNamed(std::string_view name);

/// How a column's values are written: "Integer", "SmallInt", "Float", "WideString",
/// "DateTime", "Blob".
enum class ValueType { Integer, SmallInt, Float, WideString, DateTime, Blob };
/// The type name of \p type as the file spells it.
std::string_view typeName(ValueType type);
/// The value type of a column declared as \p declaredType ("DOUBLE PRECISION", "VARCHAR(30)").
ValueType valueTypeOf(std::string_view declaredType);
/// The number of characters a VARCHAR column holds (0 for other types).
int textLength(std::string_view declaredType);

/// Whether the writer leaves \p column (an index of the block's table) out of a file of \p kind.
bool columnLeftOut(Block block, int column, FileKind kind);

// ---------------------------------------------------------------------------------------------
// Value texts

/// The text of a DOUBLE PRECISION value: the general format with 15 significant digits ("." as
/// decimal point, "1.5E-7", "123.25") when that reads back as the same number, otherwise with
/// up to 17, so every stored number survives a round trip. Finite values only.
QString floatText(double value);
/// The text of a DATE value: short date and, when the time of day is not midnight, a blank and the
/// long time with seconds and AM or PM ("7/4/2024", "7/4/2024 2:05:09 PM"); milliseconds are dropped.
QString dateTimeText(const QDateTime& value);
/// Reads a date written by dateTimeText, also "M/d/yyyy h:mm", with or without seconds and
/// milliseconds, in 12-hour time with AM/PM or in 24-hour time. Invalid when it is no such text.
QDateTime parseDateTime(std::string_view text);
/// The text of a VARCHAR value in a field line: ";" becomes "-". A text that starts with a double
/// quote, holds a line break or reads "Null" is written as one quoted field (two quotes for a
/// quote, two backslashes for a backslash, backslash-r and backslash-n for CR and LF), so that it
/// reads back as it was.
QString fieldText(const QString& value);

// ---------------------------------------------------------------------------------------------
// Reading

/// A file that is not an exchange file, or a damaged one. line() is the index of the line (from 0)
/// the reader was at, as the import's messages name it.
class ExchangeError : public plat::FormatError {
public:
    enum class Kind {
        NotExchangeFile, ///< the first line does not name the file's first block
        EmptyLine,       ///< an empty line
        Damaged          ///< anything else; what() says what
    };
    ExchangeError(Kind kind, const QString& file, int line, const QString& what);
    Kind kind() const { return mKind; }
    /// What was wrong, without the file and line.
    const QString& fault() const { return mWhat; }

private:
    Kind mKind;
    QString mWhat;
};

/// One value of a record, converted by its column's declared type.
struct Value {
    enum class Kind { Null, Integer, Float, DateTime, Text, SideFile };
    int column = -1; ///< index of the column in the block's table
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double number = 0;
    QDateTime dateTime;
    QString text; ///< a text, or the full path of a side file
};

/// One record as read: its block, its number n in the block, the line of its start line and its
/// values (at most one per column; a column given twice keeps its last value).
struct Record {
    Block block = Block::None;
    int number = 0;
    int line = 0;
    std::vector<Value> values;
    /// The value of \p column, null when the record does not give it.
    const Value* find(int column) const;
};

/// Receives what the reader finds, in file order.
class ReadHandler {
public:
    virtual ~ReadHandler() = default;
    /// A block header "Table;<block>;<count>" at \p line.
    virtual void header(Block block, int count, int line) = 0;
    /// A complete record (its end line read).
    virtual void record(const Record& record) = 0;
};

/// The longest line the reader takes: a text column holds at most 10,000 characters, which an
/// escaped field line can double.
inline constexpr int kMaxLineLength = 64 * 1024;

/// Reads an exchange file from \p device line by line, never holding more than a buffer and the
/// current record, and checks as it goes what an import needs: lines end in CR LF, the first line
/// names the file's first block, every line is a header, record or field line of the blocks the
/// file kind allows in their places, every block announces the number of records it holds and
/// numbers them from 1, every record carries the headers of all its child blocks, every column
/// belongs to its block's table and every value converts by that column's type (texts fit their
/// columns, numbers are finite, side files lie as plain files in \p sideFileFolder). A record
/// line is recognised by its whole structure (block name, number, "Start" or "End"), so a text
/// value "Start" is data. Throws ExchangeError at the first fault; everything the handler saw
/// before is then to be dropped. \p fileName only names the file in errors.
/// \p progress, when given, is called with each line's index before the line is read.
class ExchangeReader {
public:
    ExchangeReader(QIODevice& device, FileKind kind, const QString& sideFileFolder, const QString& fileName);

    /// Reads to the end of the file. \throws ExchangeError, plat::IoError (the device fails).
    void read(ReadHandler& handler, const std::function<void(int line)>& progress = {});
    /// Lines read so far (all of them after a successful read()).
    int lineCount() const { return mLines; }

private:
    QIODevice& mDevice;
    FileKind mKind;
    QString mFolder;
    QString mFileName;
    int mLines = 0;
};

} // namespace kelb::krel

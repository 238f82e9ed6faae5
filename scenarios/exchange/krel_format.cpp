// The Krel exchange file's line format: its blocks and tables, the texts of its values, and a streaming
// reader that checks the whole structure of a file without a database.
#include "scenarios/exchange/krel_format.h"

#include <QFileInfo>
#include <QIODevice>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/kelb_utils.h"
#include "platform/db/text_codec.h"
#include "platform/format/delphi_format.h"
#include "platform/format/file_text.h"

namespace kelb::krel {

namespace {

using std::string_view;

// Throws rather than returning null, so the Specs constructor can keep the address of the result
// without a check. The match is exact, case included.
const schema::Table& tableNamed(string_view name) {
    for (const schema::Table& t : schema::kTables)
        if (t.name == name)
            return t;
    throw plat::Error(
        QStringLiteral("No table %1 in the schema").arg(QLatin1String(name.data(), name.size())));
}

// Gives the position in the schema's column list, the number by which values and left-out columns
// are known throughout the reader. The match is exact; column names coming from a file go through
// ColumnFinder instead, which ignores case.
int columnIndex(const schema::Table& table, string_view column) {
    for (std::size_t i = 0; i < table.columnCount; ++i)
        if (table.columns[i].name == column)
            return int(i);
    throw plat::Error(QStringLiteral("No column %1 in %2")
                          .arg(QLatin1String(column.data(), column.size()),
                               QLatin1String(table.name.data(), table.name.size())));
}

// One block described by names, as the schema spells them; Specs turns the names into indexes. An
// empty parentColumn or scenarioColumn means the table has no such link.
struct SpecSource {
    Block block;
    string_view name;
    string_view table;
    string_view parentColumn;
    // Filled for the blocks two levels below a scenario, whose rows carry the scenario's key
    // beside the key of their direct parent.
    string_view scenarioColumn;
    Block parent;
};

// The blocks in file order; the parent of Scenarios is Projects only in a project file.
constexpr SpecSource kSources[kBlockCount] = {
    {Block::Projects, "Projects", schema::PROJECTS::kTable, "", "", Block::None},
    {Block::Scenarios, "Scenarios", schema::SCENARIOS::kTable, schema::SCENARIOS::SC_PR_ID, "",
     Block::Projects},
    {Block::Scenario_Maps, "Scenario_Maps", schema::SCENARIO_MAPS::kTable, schema::SCENARIO_MAPS::SM_SC_ID,
     "", Block::Scenarios},
    {Block::Rect_Panels, "Rect_Panels", schema::RECT_PANELS::kTable, schema::RECT_PANELS::RP_SC_ID, "",
     Block::Scenarios},
    {Block::Poly_Panels, "Poly_Panels", schema::POLY_PANELS::kTable, schema::POLY_PANELS::PP_SC_ID, "",
     Block::Scenarios},
    {Block::Poly_Panel_Points, "Poly_Panel_Points", schema::POLY_PANEL_POINTS::kTable,
     schema::POLY_PANEL_POINTS::PPP_PP_ID, schema::POLY_PANEL_POINTS::PPP_SC_ID, Block::Poly_Panels},
    {Block::Scat_Points, "Scat_Points", schema::SCAT_POINTS::kTable, schema::SCAT_POINTS::SP_SC_ID, "",
     Block::Scenarios},
    {Block::Scat_Points_Dynamic, "Scat_Points_Dynamic", schema::SCAT_POINTS_DYNAMIC::kTable,
     schema::SCAT_POINTS_DYNAMIC::SPD_SP_ID, schema::SCAT_POINTS_DYNAMIC::SPD_SC_ID, Block::Scat_Points},
    {Block::Grid_Points, "Grid_Points", schema::GRID_POINTS::kTable, schema::GRID_POINTS::GP_SC_ID, "",
     Block::Scenarios},
    {Block::Grid_Point_Details, "Grid_Point_Details", schema::GRID_POINT_DETAILS::kTable,
     schema::GRID_POINT_DETAILS::GPD_GP_ID, schema::GRID_POINT_DETAILS::GPD_SC_ID, Block::Grid_Points},
};

// The tables of kSources resolved against the schema. The child lists are derived from the
// parents, so a block's place in the tree is stated once, in kSources.
struct Specs {
    std::array<BlockSpec, kBlockCount> specs;
    std::array<std::vector<Block>, kBlockCount> children;
    // Left-out columns per block, for scenario and project files.
    std::array<std::vector<int>, kBlockCount> leftOutScenario, leftOutProject;

    // Row b of kSources is stored at index b, while blockSpec() looks it up by the numeric value
    // of the Block. The rows of kSources must therefore stand in the order of the enumeration, or
    // each lookup would return another block's table.
    Specs() {
        for (int b = 0; b < kBlockCount; ++b) {
            const SpecSource& s = kSources[b];
            const schema::Table& t = tableNamed(s.table);
            // A missing link column is stored as -1. Parser::field compares these indexes with a
            // column that was found, which is 0 or more, so -1 matches nothing there.
            specs[b] = BlockSpec{s.block,
                                 s.name,
                                 &t,
                                 columnIndex(t, t.key),
                                 s.parentColumn.empty() ? -1 : columnIndex(t, s.parentColumn),
                                 s.scenarioColumn.empty() ? -1 : columnIndex(t, s.scenarioColumn),
                                 s.parent};
            // Block::None is no index into the array, so the root is not entered as a child. The
            // children of a block come out in the order of kSources.
            if (s.parent != Block::None)
                children[int(s.parent)].push_back(s.block);
        }
        // Each name is left out of project files; scenarioFile leaves it out of scenario files as
        // well. A name the schema does not have throws in columnIndex, so a renamed column shows
        // up on first use of the specs.
        auto leaveOut = [&](Block b, std::initializer_list<string_view> names, bool scenarioFile) {
            for (string_view n : names) {
                const int c = columnIndex(*specs[int(b)].table, n);
                leftOutProject[int(b)].push_back(c);
                if (scenarioFile)
                    leftOutScenario[int(b)].push_back(c);
            }
        };
        // Passed true, so this column is missing from both kinds of file, while the lists below
        // are missing from project files and still belong to scenario files.
        leaveOut(Block::Scenarios, {schema::SCENARIOS::SC_SB_DEDGE_OPT}, true);
        namespace SP = schema::SCAT_POINTS;
        leaveOut(Block::Scat_Points,
                 {SP::SP_EXG, SP::SP_EYG, SP::SP_GXYG, SP::SP_TX_ROTATED, SP::SP_TY_ROTATED,
                  SP::SP_VX_ROTATED, SP::SP_VY_ROTATED},
                 false);
        namespace GPD = schema::GRID_POINT_DETAILS;
        leaveOut(Block::Grid_Point_Details,
                 {GPD::GPD_CORR_FLG, GPD::GPD_EXG, GPD::GPD_EYG, GPD::GPD_GXYG, GPD::GPD_Z_CORR}, false);
    }
};

// Built on the first call and shared from then on; the language makes this initialization
// thread-safe. If the constructor throws, the next call tries again.
const Specs& specs() {
    static const Specs s;
    return s;
}

bool isDigits(string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A count or record number of at most nine digits.
int smallNumber(string_view s) {
    // Nine digits reach 999999999 at most, which fits an int, so the sum below needs no overflow
    // check. Signs, blanks and an empty text give -1, which callers take as invalid; leading zeros
    // are accepted, "007" being 7.
    if (!isDigits(s) || s.size() > 9)
        return -1;
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

// Folds the letters a to z by hand, independent of the locale. Bytes from 0x80 up must be
// identical.
bool equalsNoCase(string_view a, string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

bool containsNoCase(string_view text, string_view word) {
    if (word.size() > text.size())
        return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
        if (equalsNoCase(text.substr(i, word.size()), word))
            return true;
    return false;
}

// For names from the schema and the block table; bytes that come from the file go through
// decoded(), since Windows-1252 and Latin-1 differ between 0x80 and 0x9F.
QString latin(string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString decoded(string_view s) {
    return plat::db::fromWin1252(s.data(), qsizetype(s.size()));
}

QString nameOf(Block block) {
    return latin(blockSpec(block).name);
}

// Reads lines ended by CR LF (or LF, which the caller refuses) from a device in large chunks.
class LineSource {
public:
    // End means there is no further line. TooLong consumes nothing, so a further call would report
    // it again.
    enum class Status { Line, End, TooLong };
    // None is the ending of a last line that runs up to the end of the file; ExchangeReader::read
    // accepts it and refuses Lf.
    enum class Ending { CrLf, Lf, None };

    explicit LineSource(QIODevice& device) : mDevice(device) {}

    // Looks for a line feed in the unread bytes and, when there is none, loads a further chunk and
    // searches again from the start of the line. The returned line points into mBuffer, so it is
    // valid until the next call, whose fill() may move or replace those bytes.
    Status next(string_view& line, Ending& ending) {
        for (;;) {
            const char* begin = mBuffer.constData() + mPos;
            const qsizetype available = mBuffer.size() - mPos;
            if (const void* nl = std::memchr(begin, '\n', std::size_t(available))) {
                const qsizetype length = static_cast<const char*>(nl) - begin;
                // The extra 1 is room for the CR, which is still counted in length here: a line of
                // exactly kMaxLineLength characters with CR LF passes.
                if (length > kMaxLineLength + 1)
                    return Status::TooLong;
                mPos += length + 1;
                if (length > 0 && begin[length - 1] == '\r') {
                    line = string_view(begin, std::size_t(length - 1));
                    ending = Ending::CrLf;
                } else {
                    line = string_view(begin, std::size_t(length));
                    ending = Ending::Lf;
                }
                return Status::Line;
            }
            // Stops a file without line feeds from being loaded whole: the buffer stops growing
            // once the unfinished line passes the limit.
            if (available > kMaxLineLength + 1)
                return Status::TooLong;
            // A file that ends in a line feed has nothing left here and gives End, so its final
            // line feed does not produce an extra empty line.
            if (mAtEnd) {
                if (available == 0)
                    return Status::End;
                qsizetype length = available;
                // A last line cut off between its CR and LF is still a whole line.
                if (begin[length - 1] == '\r')
                    --length;
                line = string_view(begin, std::size_t(length));
                ending = Ending::None;
                // Marks the rest as consumed, so that the next call finds nothing available and
                // returns End.
                mPos = mBuffer.size();
                return Status::Line;
            }
            fill();
        }
    }

    /// Bytes consumed so far.
    qint64 position() const { return mConsumed + mPos; }

private:
    // Drops the consumed bytes, moves the unfinished line to the front and reads behind it.
    // Pointers into the buffer are invalid afterwards, which is why next() computes begin anew in
    // each round.
    void fill() {
        constexpr qsizetype kChunk = 64 * 1024;
        mBuffer.remove(0, mPos);
        // Added before mPos is reset, so position() gives the same value before and after a fill.
        mConsumed += mPos;
        mPos = 0;
        const qsizetype old = mBuffer.size();
        mBuffer.resize(old + kChunk);
        const qint64 got = mDevice.read(mBuffer.data() + old, kChunk);
        if (got < 0)
            throw plat::IoError(mDevice.errorString());
        // A short read is normal; the buffer is cut back to the bytes that arrived, or the search
        // would run into unset ones.
        mBuffer.resize(old + got);
        if (got == 0)
            mAtEnd = true;
    }

    QIODevice& mDevice;
    QByteArray mBuffer;
    qsizetype mPos = 0;
    qint64 mConsumed = 0;
    bool mAtEnd = false;
};

// Finds a column by name (any case), trying first the one after the column found last, since the
// writer puts every record's columns in the same order.
class ColumnFinder {
public:
    // Returns the column's index in the schema, or -1 for an unknown name, which leaves the
    // remembered position unchanged. With column 4 found last, column 5 is tried first; after the
    // table's last column the guess is out of range and the full search finds the first column of
    // the next record.
    int find(Block block, string_view name) {
        const schema::Table& t = *blockSpec(block).table;
        int& last = mLast[int(block)];
        const int guess = last + 1;
        if (guess >= 0 && std::size_t(guess) < t.columnCount && equalsNoCase(t.columns[guess].name, name))
            return last = guess;
        for (std::size_t i = 0; i < t.columnCount; ++i)
            if (equalsNoCase(t.columns[i].name, name))
                return last = int(i);
        return -1;
    }

private:
    // One -1 per block, so that the first guess is column 0. A block added to the enumeration
    // needs another entry: an entry left out would be 0 and make the first guess column 1, which
    // costs a full search but still finds the right column.
    std::array<int, kBlockCount> mLast{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// Watches whether the file's non-ASCII bytes read as UTF-8 (a text exported under another code
// page) rather than as Windows-1252 characters.
class EncodingWatch {
public:
    // A single byte sequence that is not UTF-8 settles the question for the whole file. An e with
    // acute accent is the one byte E9 in Windows-1252; followed by a semicolon it lacks its two
    // continuation bytes and sets mInvalid. In UTF-8 it is C3 A9, which passes and marks the line.
    void scan(string_view line, int index) {
        if (mInvalid)
            return;
        for (std::size_t i = 0; i < line.size();) {
            const auto c = static_cast<unsigned char>(line[i]);
            if (c < 0x80) {
                ++i;
                continue;
            }
            // The number of continuation bytes the lead byte calls for. C0, C1, F5 and above, and
            // a continuation byte without a lead byte cannot start a UTF-8 character and give -1.
            const int follow = c >= 0xC2 && c <= 0xDF   ? 1
                               : c >= 0xE0 && c <= 0xEF ? 2
                               : c >= 0xF0 && c <= 0xF4 ? 3
                                                        : -1;
            if (follow < 0) {
                mInvalid = true;
                return;
            }
            for (int k = 1; k <= follow; ++k) {
                // A character cut off by the end of the line counts as invalid too, as a UTF-8
                // sequence never contains a line break.
                if (i + std::size_t(k) >= line.size() ||
                    (static_cast<unsigned char>(line[i + std::size_t(k)]) & 0xC0) != 0x80) {
                    mInvalid = true;
                    return;
                }
            }
            if (mFirstLine < 0)
                mFirstLine = index;
            i += std::size_t(follow) + 1;
        }
    }
    /// The first line with UTF-8 text when the whole file reads as UTF-8, else -1.
    int utf8Line() const { return mInvalid ? -1 : mFirstLine; }

private:
    bool mInvalid = false;
    // Stays -1 while the file is pure ASCII, so such a file is not reported as UTF-8.
    int mFirstLine = -1;
};

// The structure of the file read so far: the open blocks from the first one down.
struct Frame {
    Block block;
    // The number of records the table header announced; the frame may be left once seen has
    // reached it.
    int count;
    // Records started so far. As record numbers must run from 1 without gaps, it is also the
    // number of the current or last record.
    int seen = 0;
    bool open = false;         // between a record's start and end line
    // The bit is the numeric value of the Block, so those values must stay below the bit width of
    // unsigned.
    unsigned childrenSeen = 0; // child blocks of the last record, one bit per block
    int lastRecordLine = 0;
};

class Parser {
public:
    Parser(FileKind kind, const QString& folder, const QString& fileName, ReadHandler& handler)
        : mKind(kind), mFolder(folder), mFileName(fileName), mHandler(handler) {
        // -1 means that the current record has no value for the column yet; recordLine() restores
        // this state at each end line.
        mPositions.fill(-1);
    }

    [[noreturn]] void fail(ExchangeError::Kind kind, int line, const QString& what) const {
        throw ExchangeError(kind, mFileName, line, what);
    }
    [[noreturn]] void damaged(int line, const QString& what) const {
        fail(ExchangeError::Kind::Damaged, line, what);
    }

    void firstLine(string_view line) {
        // Its zero bytes would otherwise make it no exchange file at all, without a word why.
        if (const char* encoding =
                plat::format::utf16Encoding(QByteArray::fromRawData(line.data(), qsizetype(line.size()))))
            damaged(0, plat::format::utf16Refusal(QStringLiteral("The file"), encoding,
                                                  QStringLiteral("exchange files are written in the "
                                                                 "Windows-1252 code page")));
        // A first line without the root table's name, in any case, means the user picked some
        // other file, which gets its own error kind instead of being called damaged. For a
        // scenario file "Table;Scenarios;1" passes, and a project file's "Table;Projects;1" does
        // not.
        if (line.find('\0') != string_view::npos || !containsNoCase(line, blockSpec(rootBlock(mKind)).name))
            fail(ExchangeError::Kind::NotExchangeFile, 0, QStringLiteral("not an exchange file"));
        // Tested after the root name, so a text file that merely starts with this mark is still
        // reported as no exchange file.
        if (line.size() >= 3 && line.substr(0, 3) == "\xEF\xBB\xBF")
            damaged(0, QStringLiteral(
                           "The file starts with a UTF-8 byte-order mark; exchange files are written in "
                           "the Windows-1252 code page"));
    }

    // The text before the first semicolon decides the kind of line, case included: "Table" opens a
    // table, a block name such as "Scenarios" starts or ends a record, and a type name such as
    // "Float" gives a value. A line without a semicolon is compared whole.
    void line(string_view text, int index) {
        const std::size_t p1 = text.find(';');
        const string_view first = text.substr(0, p1);
        if (first == "Table")
            return header(text, index);
        if (blockNamed(first) != Block::None)
            return recordLine(text, blockNamed(first), index);
        // Relies on the value types being numbered from 0 with Blob as the last; a type added
        // behind Blob would not be recognized here.
        for (int t = 0; t <= int(ValueType::Blob); ++t)
            if (first == typeName(ValueType(t)))
                return field(text, index);
        damaged(index, QStringLiteral("The line is neither a table header, a record line nor a field line"));
    }

    void finish(int lastLine) {
        // Reached with an empty file, for which neither firstLine() nor line() was called.
        if (mStack.empty() && !mRootSeen)
            fail(ExchangeError::Kind::NotExchangeFile, 0, QStringLiteral("not an exchange file"));
        if (!mStack.empty() && mStack.back().open)
            damaged(lastLine, QStringLiteral("The file ends inside record %1 of %2")
                                  .arg(mStack.back().seen)
                                  .arg(nameOf(mStack.back().block)));
        // Closes the open tables from the innermost outwards, with the same checks as unwindTo()
        // but with messages that say the file ended too early.
        while (!mStack.empty()) {
            Frame& top = mStack.back();
            if (top.seen < top.count)
                damaged(lastLine, QStringLiteral("The file ends after %1 of the %2 records of %3")
                                      .arg(top.seen)
                                      .arg(top.count)
                                      .arg(nameOf(top.block)));
            finishRecord(top, lastLine, true);
            mStack.pop_back();
        }
    }

private:
    // Returns all the parts, however many, so that callers can refuse a line that does not have
    // three. An empty last part counts: "Table;Scenarios;" has three. The parts point into the
    // line and live no longer than it does.
    static std::vector<string_view> split3(string_view text) {
        std::vector<string_view> parts;
        std::size_t start = 0;
        for (;;) {
            const std::size_t p = text.find(';', start);
            parts.push_back(text.substr(start, p == string_view::npos ? string_view::npos : p - start));
            if (p == string_view::npos)
                break;
            start = p + 1;
        }
        return parts;
    }

    // Child tables and further records come after the end line of a record, never between its
    // start and end lines.
    void requireNoOpenRecord(int index) {
        if (!mStack.empty() && mStack.back().open)
            damaged(index, QStringLiteral("Record %1 of %2 has no end line")
                               .arg(mStack.back().seen)
                               .arg(nameOf(mStack.back().block)));
    }

    // The last record of a frame is left: all its child blocks must have come.
    void finishRecord(const Frame& frame, int index, bool atEnd) {
        // Without a record there is nothing for child tables to belong to, so a table announced
        // with 0 records is complete as it stands.
        if (frame.seen == 0)
            return;
        // The header of each child table is required even when the record has no such rows:
        // "Table;Rect_Panels;0" meets the rule, leaving the header out does not.
        for (Block child : childrenIn(frame.block))
            if (!(frame.childrenSeen & (1u << int(child)))) {
                const QString where =
                    QStringLiteral("record %1 of %2").arg(frame.seen).arg(nameOf(frame.block));
                if (atEnd)
                    damaged(
                        index,
                        QStringLiteral("The file ends before the table %1 of %2").arg(nameOf(child), where));
                damaged(index, QStringLiteral("The table %1 of %2 is missing").arg(nameOf(child), where));
            }
    }

    // childBlocks() does not know the file kind, so its list is filtered through parentBlock().
    // This keeps the tables demanded by finishRecord() in line with those header() accepts.
    std::vector<Block> childrenIn(Block block) const {
        std::vector<Block> out;
        for (Block c : childBlocks(block))
            if (parentBlock(c, mKind) == block)
                out.push_back(c);
        return out;
    }

    // Leaves every open block until \p wanted is the innermost; false when none is.
    bool unwindTo(Block wanted, int index) {
        // Each table left on the way must hold all its announced records, and its last record all
        // its child tables. When "Table;Scat_Points;4" follows the points of a polygon panel,
        // Poly_Panel_Points and then Poly_Panels are checked and closed until Scenarios is
        // innermost. If wanted is already innermost, nothing happens.
        while (!mStack.empty() && mStack.back().block != wanted) {
            Frame& top = mStack.back();
            if (top.seen < top.count)
                damaged(index, QStringLiteral("The table %1 announces %2 records but holds %3")
                                   .arg(nameOf(top.block))
                                   .arg(top.count)
                                   .arg(top.seen));
            finishRecord(top, index, false);
            mStack.pop_back();
        }
        return !mStack.empty();
    }

    // Checks the header by itself first, then its place in the tree, and tells the handler once
    // the new frame is on the stack.
    void header(string_view text, int index) {
        const std::vector<string_view> parts = split3(text);
        if (parts.size() != 3)
            damaged(index,
                    QStringLiteral("A table header has three parts: Table, the table and its record count"));
        const Block block = blockNamed(parts[1]);
        if (block == Block::None)
            damaged(index,
                    QStringLiteral("Unknown table '%1'").arg(plat::format::quotedExcerpt(decoded(parts[1]))));
        const int count = smallNumber(parts[2]);
        if (count < 0)
            damaged(index, QStringLiteral("'%1' is not a valid record count")
                               .arg(plat::format::quotedExcerpt(decoded(parts[2]))));
        requireNoOpenRecord(index);
        const Block parent = parentBlock(block, mKind);
        if (parent == Block::None) {
            // The root table may come once and must be the one of this file kind. mRootSeen stays
            // set after the table is closed, so a second root table is refused too.
            if (mRootSeen || block != rootBlock(mKind))
                damaged(index, QStringLiteral("The table %1 is out of place").arg(nameOf(block)));
            mRootSeen = true;
        } else {
            // A child table needs a record it belongs to, so it is refused before the first record
            // of its parent. unwindTo() has to come first: it makes the parent the innermost
            // frame, and mStack.back() may be used only when it returned true.
            if (!unwindTo(parent, index) || mStack.back().seen == 0)
                damaged(index, QStringLiteral("The table %1 is out of place").arg(nameOf(block)));
            Frame& owner = mStack.back();
            if (owner.childrenSeen & (1u << int(block)))
                damaged(index, QStringLiteral("The table %1 appears twice for record %2 of %3")
                                   .arg(nameOf(block))
                                   .arg(owner.seen)
                                   .arg(nameOf(owner.block)));
            // Set before the push below, which may move the frames and leave owner dangling. The
            // bits record presence alone, so the child tables of one record may come in any order.
            owner.childrenSeen |= 1u << int(block);
        }
        mStack.push_back(Frame{block, count});
        mHandler.header(block, count, index);
    }

    // A start line opens the next record of its table and an end line hands the finished one to
    // the handler. As tables are refused while a record is open, the handler gets a record before
    // the header of any table below it.
    void recordLine(string_view text, Block block, int index) {
        const std::vector<string_view> parts = split3(text);
        const bool start = parts.size() == 3 && parts[2] == "Start";
        const bool end = parts.size() == 3 && parts[2] == "End";
        const int number = parts.size() == 3 ? smallNumber(parts[1]) : -1;
        if ((!start && !end) || number < 1)
            damaged(index, QStringLiteral("A record line has three parts: the table, the record number and "
                                          "Start or End"));
        if (end) {
            // An end line closes nothing implicitly: it must name the innermost table and the
            // number of the record open there.
            if (mStack.empty() || !mStack.back().open || mStack.back().block != block ||
                mStack.back().seen != number)
                damaged(index, QStringLiteral("The end line of record %1 of %2 has no start line")
                                   .arg(number)
                                   .arg(nameOf(block)));
            Frame& top = mStack.back();
            top.open = false;
            // Resets just the entries this record used instead of the whole array. It needs the
            // values still in place, so it cannot wait until the next start line has cleared them.
            for (const Value& v : mRecord.values)
                mPositions[std::size_t(v.column)] = -1;
            // The next start line refills the same mRecord, so values needed for longer have to be
            // copied.
            mHandler.record(mRecord);
            return;
        }
        requireNoOpenRecord(index);
        // A new record of an outer table also ends the tables below the previous record:
        // "Scenarios;2;Start" closes whatever scenario 1 still has open.
        if (!unwindTo(block, index))
            damaged(
                index,
                QStringLiteral("Record %1 of %2 stands outside its table").arg(number).arg(nameOf(block)));
        Frame& top = mStack.back();
        // Checks the previous record, so it must run before seen and childrenSeen are changed for
        // the new one.
        finishRecord(top, index, false);
        if (top.seen >= top.count)
            damaged(index, QStringLiteral("The table %1 announces %2 records but holds more")
                               .arg(nameOf(block))
                               .arg(top.count));
        // With two records seen, number 3 is the one accepted; repeated and skipped numbers are
        // both refused.
        if (number != top.seen + 1)
            damaged(index, QStringLiteral("Record %1 of %2 follows record %3")
                               .arg(number)
                               .arg(nameOf(block))
                               .arg(top.seen));
        ++top.seen;
        top.open = true;
        top.childrenSeen = 0;
        mRecord.block = block;
        mRecord.number = number;
        mRecord.line = index;
        mRecord.values.clear();
    }

    // Takes a line of type, column and value, such as "Float;<column>;1.5", and stores the value
    // in mRecord. The column's type in the schema decides how the value is read.
    void field(string_view text, int index) {
        if (mStack.empty() || !mStack.back().open)
            damaged(index, QStringLiteral("A field line stands outside a record"));
        // Only the first two semicolons are located here, because what follows the value depends
        // on whether it begins with a quote.
        const std::size_t p1 = text.find(';');
        const std::size_t p2 = p1 == string_view::npos ? p1 : text.find(';', p1 + 1);
        if (p2 == string_view::npos)
            damaged(index, QStringLiteral("The line has fewer than three parts"));
        const Block block = mRecord.block;
        const BlockSpec& spec = blockSpec(block);
        const string_view name = text.substr(p1 + 1, p2 - p1 - 1);
        const int column = mColumns.find(block, name);
        if (column < 0)
            damaged(index, QStringLiteral("%1 is not a column of the table %2")
                               .arg(plat::format::quotedExcerpt(decoded(name)), latin(spec.table->name)));
        // The record's own key and its links to the records above it get new values on import.
        if (column == spec.keyColumn || column == spec.parentColumn || column == spec.scenarioColumn)
            return;

        string_view raw = text.substr(p2 + 1);
        Value v;
        v.column = column;
        bool quoted = false;
        QString quotedText;
        if (!raw.empty() && raw.front() == '"') {
            // The run-time library's rule for a field that begins with a quote.
            QStringList parts;
            SplitDelimited(QLatin1Char(';'), decoded(text), parts);
            quotedText = parts.value(2);
            quoted = true;
            // Escapes are undone just for the form fieldText() writes: three parts with a closing
            // quote. The length test keeps a lone quote from serving as both the opening and the
            // closing one. In other quoted fields backslashes stay as they are.
            if (parts.size() == 3 && raw.size() >= 2 && raw.back() == '"')
                quotedText = unescaped(quotedText);
        } else {
            // An unquoted value ends at the next semicolon and the rest of the line is ignored:
            // "1.5;x" reads as 1.5.
            const std::size_t p3 = raw.find(';');
            if (p3 != string_view::npos)
                raw = raw.substr(0, p3);
        }
        const schema::Column& col = spec.table->columns[column];
        // Taken from the schema, not from the first word of the line: an "Integer" line for a
        // DOUBLE PRECISION column is read as a Float.
        const ValueType type = valueTypeOf(col.type);
        // A quoted "Null" is a text; for other columns it reads as the run-time library reads it.
        if ((!quoted && raw == "Null") ||
            (quoted && type != ValueType::WideString && quotedText == QLatin1String("Null"))) {
            v.kind = Value::Kind::Null;
        } else if (type == ValueType::WideString) {
            v.kind = Value::Kind::Text;
            v.text = quoted ? quotedText : decoded(raw);
            // Measured after decoding and unescaping, so an escaped line break counts as one
            // character. A longer text is refused, not cut.
            const int limit = textLength(col.type);
            if (v.text.size() > limit)
                damaged(index, QStringLiteral("The text of %1 has %2 characters; the column holds %3")
                                   .arg(latin(col.name))
                                   .arg(v.text.size())
                                   .arg(limit));
        } else {
            const QString value = quoted ? quotedText : decoded(raw);
            convert(v, type, value, latin(col.name), index);
        }
        const std::size_t at = std::size_t(column);
        // A column given twice in one record keeps its first position but takes the later value,
        // so a record has at most one value per column.
        if (mPositions[at] >= 0) {
            mRecord.values[std::size_t(mPositions[at])] = std::move(v);
        } else {
            mPositions[at] = int(mRecord.values.size());
            mRecord.values.push_back(std::move(v));
        }
    }

    static QString unescaped(const QString& text) {
        if (!text.contains(QLatin1Char('\\')))
            return text;
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            // A backslash before another character, or at the end, is kept as it is. Skipping the
            // second character matters: backslash, backslash, r becomes a backslash and an r, not
            // a CR.
            if (c == QLatin1Char('\\') && i + 1 < text.size()) {
                const QChar n = text[i + 1];
                if (n == QLatin1Char('\\') || n == QLatin1Char('r') || n == QLatin1Char('n')) {
                    out += n == QLatin1Char('r') ? QChar(u'\r') : n == QLatin1Char('n') ? QChar(u'\n') : n;
                    ++i;
                    continue;
                }
            }
            out += c;
        }
        return out;
    }

    // Fills the member of v that belongs to the type and sets its kind last; a text that does not
    // fit ends the import through damaged(). The column name serves the range message.
    void convert(Value& v, ValueType type, const QString& text, const QString& column, int index) const {
        switch (type) {
        case ValueType::Integer:
        case ValueType::SmallInt: {
            int i = 0;
            if (!plat::format::tryStrToInt(text, &i))
                damaged(index, QStringLiteral("'%1' is not a valid integer value")
                                   .arg(plat::format::quotedExcerpt(text)));
            // The text is read as an int first, so 40000 gets a message with the allowed range
            // instead of being called no integer.
            if (type == ValueType::SmallInt && (i < -32768 || i > 32767))
                damaged(index,
                        QStringLiteral("'%1' is not a valid value for %2: the allowed range is -32768 to "
                                       "32767")
                            .arg(plat::format::quotedExcerpt(text), column));
            v.kind = Value::Kind::Integer;
            v.integer = i;
            return;
        }
        case ValueType::Float:
            if (!plat::format::tryStrToFloat(text, &v.number))
                damaged(index, QStringLiteral("'%1' is not a valid floating point value")
                                   .arg(plat::format::quotedExcerpt(text)));
            v.kind = Value::Kind::Float;
            return;
        case ValueType::DateTime: {
            // Kept in a variable because the view passed to parseDateTime() does not own its
            // bytes.
            const QByteArray bytes = text.toLatin1();
            v.dateTime = parseDateTime(string_view(bytes.constData(), std::size_t(bytes.size())));
            if (!v.dateTime.isValid())
                damaged(index, QStringLiteral("'%1' is not a valid date and time")
                                   .arg(plat::format::quotedExcerpt(text)));
            v.kind = Value::Kind::DateTime;
            return;
        }
        case ValueType::Blob: {
            // Both separators and the two dot names are refused, so the path built below names an
            // entry of mFolder itself: neither "sub/a.map" nor ".." gets through.
            if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("..") ||
                text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) ||
                text.contains(QChar(u'\0')))
                damaged(index, QStringLiteral("The map file name '%1' is not a plain file name")
                                   .arg(plat::format::quotedExcerpt(text)));
            const QString path = mFolder + QLatin1Char('/') + text;
            const QFileInfo info(path);
            // A symbolic link is refused even when its target is a regular file, as the target may
            // lie outside the folder. The file is not opened here; the value carries its path.
            if (!info.exists() || !info.isFile() || info.isSymLink())
                damaged(index, QStringLiteral("The map file %1 is not in the folder of the exchange file")
                                   .arg(plat::format::quotedExcerpt(text)));
            v.kind = Value::Kind::SideFile;
            v.text = path;
            return;
        }
        // Texts are handled in field() and do not come here; the case is listed so that the switch
        // names each type.
        case ValueType::WideString:
            break;
        }
    }

    FileKind mKind;
    QString mFolder;
    QString mFileName;
    ReadHandler& mHandler;
    // The root table is at the front and the innermost open table at the back.
    std::vector<Frame> mStack;
    bool mRootSeen = false;
    Record mRecord;
    ColumnFinder mColumns;
    // For each column, where its value stands in mRecord.values, or -1. It is indexed by the
    // schema's column number, so a table with more than 128 columns needs a larger array.
    std::array<int, 128> mPositions;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Blocks and columns

const BlockSpec& blockSpec(Block block) {
    return specs().specs.at(std::size_t(block));
}

Block parentBlock(Block block, FileKind kind) {
    // In a scenario file Scenarios is the root and has no parent, although kSources gives it
    // Projects.
    if (block == Block::Scenarios && kind == FileKind::Scenario)
        return Block::None;
    return blockSpec(block).parent;
}

const std::vector<Block>& childBlocks(Block block) {
    return specs().children.at(std::size_t(block));
}

Block rootBlock(FileKind kind) {
    return kind == FileKind::Project ? Block::Projects : Block::Scenarios;
}

Block blockNamed(string_view name) {
    // Block::None is an ordinary answer here: the parser uses it to tell record lines from field
    // lines and to refuse unknown tables. Case matters, unlike in the test of the first line.
    for (const SpecSource& s : kSources)
        if (s.name == name)
            return s.block;
    return Block::None;
}

string_view typeName(ValueType type) {
    switch (type) {
    case ValueType::Integer:
        return "Integer";
    case ValueType::SmallInt:
        return "SmallInt";
    case ValueType::Float:
        return "Float";
    case ValueType::WideString:
        return "WideString";
    case ValueType::DateTime:
        return "DateTime";
    case ValueType::Blob:
        return "Blob";
    }
    return {};
}

// Maps the schema's declared type to the value type of the file. VARCHAR and NUMERIC are matched
// by their first seven characters because a length or precision follows them. An unknown
// declaration throws, so a new schema type cannot be read as something else.
ValueType valueTypeOf(string_view declared) {
    if (declared == "INTEGER")
        return ValueType::Integer;
    if (declared == "SMALLINT")
        return ValueType::SmallInt;
    if (declared == "DOUBLE PRECISION" || declared.substr(0, 7) == "NUMERIC")
        return ValueType::Float;
    if (declared.substr(0, 7) == "VARCHAR")
        return ValueType::WideString;
    if (declared == "DATE")
        return ValueType::DateTime;
    if (declared == "BLOB")
        return ValueType::Blob;
    throw plat::Error(QStringLiteral("The exchange file has no type for %1").arg(latin(declared)));
}

// Takes the digits after the bracket: "VARCHAR(40)" gives 4, then 40, and stops at the closing
// bracket. Any other declaration gives 0.
int textLength(string_view declared) {
    if (declared.substr(0, 8) != "VARCHAR(")
        return 0;
    int n = 0;
    for (std::size_t i = 8; i < declared.size() && declared[i] >= '0' && declared[i] <= '9'; ++i)
        n = n * 10 + (declared[i] - '0');
    return n;
}

// The parser does not ask this: a file that does hold such a column is still read.
bool columnLeftOut(Block block, int column, FileKind kind) {
    const auto& list = kind == FileKind::Project ? specs().leftOutProject[std::size_t(block)]
                                                 : specs().leftOutScenario[std::size_t(block)];
    return std::find(list.begin(), list.end(), column) != list.end();
}

// ---------------------------------------------------------------------------------------------
// Value texts

QString floatText(double value) {
    // FloatToStr's 15 digits where they suffice, as the files of the Windows program hold them;
    // more only for the numbers they would change.
    for (long long digits = 15; digits <= 17; ++digits) {
        // 0.1 comes back unchanged from 15 digits. The double 0.30000000000000004 would be written
        // as 0.3 with 15 digits, which reads back as a different number, so it goes on to 17.
        const QString text = plat::format::format(u"%.*g", {digits, value});
        double back = 0;
        if (plat::format::tryStrToFloat(text, &back) && back == value)
            return text;
    }
    // Reached when no text read back as equal, for instance for a NaN, which does not equal
    // itself.
    return plat::format::format(u"%.17g", {value});
}

QString dateTimeText(const QDateTime& value) {
    const QTime t = value.time();
    // Fractions of a second are cut off, not rounded: 10:15:59.900 is written as 10:15:59.
    const QDateTime whole(value.date(), QTime(t.hour(), t.minute(), t.second()));
    return plat::format::formatDateTime(u"c", whole);
}

// Reads month/day/year, optionally followed by hour:minute, seconds, milliseconds and AM or PM,
// whatever the system's locale. The helpers below share and advance the position i. Anything that
// does not fit gives an invalid QDateTime, which the parser reports.
QDateTime parseDateTime(string_view s) {
    std::size_t i = 0;
    // Stops after maxDigits even if more digits follow; the next expect() then fails on the
    // surplus digit, so "123/1/2001" is refused.
    auto number = [&](int minDigits, int maxDigits, int& out) {
        const std::size_t start = i;
        out = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && int(i - start) < maxDigits)
            out = out * 10 + (s[i++] - '0');
        return int(i - start) >= minDigits;
    };
    auto skipBlanks = [&] {
        while (i < s.size() && s[i] == ' ')
            ++i;
    };
    auto expect = [&](char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    skipBlanks();
    int month = 0, day = 0, year = 0;
    // The year needs four digits, so no century has to be guessed for a two-digit one.
    if (!number(1, 2, month) || !expect('/') || !number(1, 2, day) || !expect('/') || !number(4, 4, year))
        return {};
    const QDate date(year, month, day);
    // Refuses days the calendar does not have, such as 2/30/2001.
    if (!date.isValid())
        return {};
    skipBlanks();
    // A date alone stands for midnight.
    if (i == s.size())
        return QDateTime(date, QTime(0, 0));
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (!number(1, 2, hour) || !expect(':') || !number(1, 2, minute))
        return {};
    if (expect(':')) {
        if (!number(1, 2, second))
            return {};
        if (expect('.')) {
            if (!number(1, 3, ms))
                return {};
        }
    }
    skipBlanks();
    if (i < s.size()) {
        const string_view rest = s.substr(i);
        // The rest must be exactly AM or PM in any case; further text, even a blank behind it,
        // makes the value invalid.
        const bool am = equalsNoCase(rest, "AM");
        const bool pm = equalsNoCase(rest, "PM");
        if (!am && !pm)
            return {};
        if (hour < 1 || hour > 12)
            return {};
        // The remainder turns 12 into 0 first: 12 AM becomes 0, 12 PM becomes 12 and 3 PM becomes
        // 15.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    const QTime time(hour, minute, second, ms);
    // Catches what the digit counts let through, such as minute 75, or hour 24 without AM or PM.
    if (!time.isValid())
        return {};
    return QDateTime(date, time);
}

QString fieldText(const QString& value) {
    QString text = value;
    // The semicolon separates the parts of a line and an unquoted value ends at it, so it is
    // replaced. This is the one change that reading cannot undo.
    text.replace(QLatin1Char(';'), QLatin1Char('-'));
    // Quotes are used where the plain text would be misread: a leading quote, line breaks that
    // would split the line, and the word Null, which unquoted means no value. Other texts stay
    // bare, their backslashes included, and the reader leaves those alone too.
    const bool quote = text.startsWith(QLatin1Char('"')) || text.contains(QLatin1Char('\r')) ||
                       text.contains(QLatin1Char('\n')) || text == QLatin1String("Null");
    if (!quote)
        return text;
    QString out;
    out.reserve(text.size() + 8);
    out += QLatin1Char('"');
    // Backslashes are doubled so that a backslash followed by n in the text differs from an
    // escaped line feed. The text a, LF, b becomes "a\nb" with its quotes, on one line.
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            out += QStringLiteral("\"\"");
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading

ExchangeError::ExchangeError(Kind kind, const QString& file, int line, const QString& what)
    : plat::FormatError(file, line, what), mKind(kind), mWhat(what) {}

// Null means that the record had no line for the column, which differs from a Value of kind Null,
// written as such in the file. The record's own key and its parent links are not found either,
// since the parser skips them.
const Value* Record::find(int column) const {
    for (const Value& v : values)
        if (v.column == column)
            return &v;
    return nullptr;
}

// Reading starts at the device's current position.
ExchangeReader::ExchangeReader(QIODevice& device, FileKind kind, const QString& sideFileFolder,
                               const QString& fileName)
    : mDevice(device), mKind(kind), mFolder(sideFileFolder), mFileName(fileName) {}

// Parses in one pass and calls the handler as records complete, so an error late in the file comes
// after earlier records were handed over. A handler that must not act on a faulty file needs a
// full pass before it.
void ExchangeReader::read(ReadHandler& handler, const std::function<void(int)>& progress) {
    LineSource source(mDevice);
    Parser parser(mKind, mFolder, mFileName, handler);
    EncodingWatch encoding;
    mLines = 0;
    for (int index = 0;; ++index) {
        // Called with the index of the line about to be read, and once more at the end: a file of
        // three lines reports 0, 1, 2 and 3.
        if (progress)
            progress(index);
        string_view text;
        LineSource::Ending ending = LineSource::Ending::None;
        const LineSource::Status status = source.next(text, ending);
        if (status == LineSource::Status::End)
            break;
        if (status == LineSource::Status::TooLong) {
            // A first line this long points to a binary or foreign file, so it is reported as such
            // rather than as damage.
            if (index == 0)
                parser.fail(ExchangeError::Kind::NotExchangeFile, 0, QStringLiteral("not an exchange file"));
            parser.damaged(index,
                           QStringLiteral("The line is longer than %1 characters").arg(kMaxLineLength));
        }
        // Set before the checks, so after an error it includes the line that failed.
        mLines = index + 1;
        // Comes before the blank test, so a file that begins with an empty line is reported as no
        // exchange file.
        if (index == 0)
            parser.firstLine(text);
        // Blanks and control characters alone count as empty. The cast matters where char is
        // signed: bytes from 0x80 up would be negative and pass for blanks.
        if (std::all_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
            parser.fail(ExchangeError::Kind::EmptyLine, index, QStringLiteral("empty line"));
        if (ending == LineSource::Ending::Lf)
            parser.damaged(index, QStringLiteral("The line ends in LF without CR; exchange files end their "
                                                 "lines in CR LF"));
        // LineSource strips one CR, so a line ending in CR CR LF is caught here as well.
        if (text.find('\r') != string_view::npos)
            parser.damaged(index, QStringLiteral("The line holds a CR that does not end it"));
        encoding.scan(text, index);
        parser.line(text, index);
    }
    // Turns the count into the index of the last line; an empty file gives 0 instead of -1.
    parser.finish(std::max(0, mLines - 1));
    // Can be judged only after the last line, because a single Windows-1252 character further down
    // shows that the file is not UTF-8.
    if (encoding.utf8Line() >= 0)
        parser.damaged(encoding.utf8Line(),
                       QStringLiteral("The texts of the file are UTF-8; exchange files are "
                                      "written in the Windows-1252 code page"));
}

} // namespace kelb::krel

// Finds the formula results and truth values of an .xls sheet, which freexl skips: walks the
// compound document to the workbook stream and the sheet's FORMULA, STRING and BOOLERR records.
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/db/text_codec.h"
#include "platform/xlsx/sheet_formats.h"

namespace plat::xlsx::detail {

namespace {

// Sector numbers from this value up, the free marker 0xFFFFFFFF included, name no sector, so each
// chain walk stops on them.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;

// Bounds-checked little-endian reads of a byte block; any read past its end marks it broken.
class Bytes {
public:
    Bytes(const char* data, qsizetype size) : mData(data), mSize(size) {}
    qsizetype size() const { return mSize; }
    // Compares against mSize - n rather than adding at + n, which could overflow. Unlike the reads
    // it leaves mBroken alone, so callers can probe with it without spoiling the block.
    bool has(qsizetype at, qsizetype n) const { return at >= 0 && n >= 0 && at <= mSize - n; }
    quint8 u8(qsizetype at) const { return has(at, 1) ? quint8(mData[at]) : (mBroken = true, 0); }
    quint16 u16(qsizetype at) const {
        return has(at, 2) ? qFromLittleEndian<quint16>(mData + at) : (mBroken = true, quint16(0));
    }
    quint32 u32(qsizetype at) const {
        return has(at, 4) ? qFromLittleEndian<quint32>(mData + at) : (mBroken = true, quint32(0));
    }
    double f64(qsizetype at) const {
        return has(at, 8) ? qFromLittleEndian<double>(mData + at) : (mBroken = true, 0.0);
    }
    // Does no check of its own: callers test the range with has() first.
    const char* at(qsizetype offset) const { return mData + offset; }
    bool broken() const { return mBroken; }

private:
    const char* mData;
    qsizetype mSize;
    // Mutable because the const reads set it. It is never cleared, so one test after many reads
    // covers them all.
    mutable bool mBroken = false;
};

// The streams of a compound document (the container of .xls files), read by their sector chains.
class CompoundFile {
public:
    // Keeps a view of the file's bytes, not a copy, so the QByteArray must outlive this object. An
    // early return leaves mValid false, and stream() then finds nothing.
    explicit CompoundFile(const QByteArray& file) : mFile(file.constData(), file.size()) {
        const quint16 shift = mFile.u16(30);
        const quint16 miniShift = mFile.u16(32);
        if (mFile.size() < 512 || (shift != 9 && shift != 12) || miniShift != 6)
            return;
        mSectorSize = qsizetype(1) << shift;
        // Rounds up, so that a last sector cut short counts too: 1000 bytes after the header in
        // 512-byte sectors give (1000 + 511) / 512 = 2.
        const qsizetype sectors = (mFile.size() - 512 + mSectorSize - 1) / mSectorSize;
        // The sector allocation table's own sectors: 109 in the header, the rest in a chain, which
        // can be no longer than the file has sectors (a looping chain ends there).
        std::vector<quint32> fatSectors;
        // The last of these entries lies at 76 + 4 * 108 = 508 and so ends exactly with the
        // 512-byte header.
        for (int k = 0; k < 109; ++k)
            fatSectors.push_back(mFile.u32(76 + 4 * k));
        quint32 difat = mFile.u32(68);
        for (qsizetype guard = 0; difat < kEndOfChain && guard < sectors && !mFile.broken(); ++guard) {
            const qsizetype base = offsetOf(difat);
            // The last four bytes of each sector link to the next one: a 512-byte sector holds 127
            // entries and the link.
            const int perSector = int(mSectorSize / 4) - 1;
            for (int k = 0; k < perSector; ++k)
                fatSectors.push_back(mFile.u32(base + 4 * k));
            difat = mFile.u32(base + 4 * perSector);
        }
        for (const quint32 s : fatSectors) {
            // Unused entries are skipped. The size test keeps a header that repeats its sectors
            // from growing the table much past the sectors the file can hold.
            if (s >= kEndOfChain || qsizetype(mFat.size()) >= sectors)
                continue;
            const qsizetype base = offsetOf(s);
            for (qsizetype k = 0; k < mSectorSize / 4; ++k)
                mFat.push_back(mFile.u32(base + 4 * k));
        }
        // Needs mFat complete, since chain() follows it; the mini stream in turn needs the
        // directory, whose first entry holds its start and size.
        mDirectory = chain(mFile.u32(48));
        mMiniCutoff = mFile.u32(56);
        if (mDirectory.size() >= 128) {
            const Bytes root(mDirectory.constData(), mDirectory.size());
            mMiniStream = chain(root.u32(116), root.u32(120));
            mMiniFat = chain(mFile.u32(60));
        }
        mValid = !mFile.broken() && !mFat.empty();
    }

    /// The stream named `name` (a top-level entry), or nothing.
    std::optional<QByteArray> stream(const char* name) const {
        if (!mValid)
            return std::nullopt;
        const QString wanted = QString::fromLatin1(name);
        const Bytes directory(mDirectory.constData(), mDirectory.size());
        for (qsizetype at = 0; directory.has(at, 128); at += 128) {
            const quint16 nameBytes = directory.u16(at + 64);
            // Only entries of type 2 are streams. The name's byte count includes its closing null:
            // "Book" is stored with 10 bytes, and 10 / 2 - 1 gives its 4 characters.
            if (directory.u8(at + 66) != 2 || nameBytes < 2 || nameBytes > 64)
                continue;
            const QString entry =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(directory.at(at)), nameBytes / 2 - 1);
            if (entry.compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            const quint32 start = directory.u32(at + 116);
            const quint32 size = directory.u32(at + 120);
            // Streams below the cutoff lie in 64-byte pieces inside the mini stream, and their
            // start counts those pieces, not sectors of the file. Following it through the wrong
            // table would return unrelated bytes.
            if (size < mMiniCutoff)
                return miniChain(start, size);
            return chain(start, size);
        }
        return std::nullopt;
    }

private:
    qsizetype offsetOf(quint32 sector) const { return 512 + qsizetype(sector) * mSectorSize; }

    // The bytes of the chain from `start`, cut to `size` when given; a chain that loops or leaves
    // the file ends there.
    QByteArray chain(quint32 start, qint64 size = -1) const {
        QByteArray out;
        for (quint32 s = start; s < kEndOfChain && s < mFat.size(); s = mFat[s]) {
            // A looping chain would append valid sectors forever; once more bytes are gathered
            // than the file has, it must have visited a sector twice. A sector that the file holds
            // only in part is not taken.
            if (!mFile.has(offsetOf(s), mSectorSize) || out.size() > mFile.size())
                break;
            out.append(mFile.at(offsetOf(s)), mSectorSize);
            if (size >= 0 && out.size() >= size)
                break;
        }
        // Whole sectors were appended, so the tail goes: a size of 1000 gathers 1024 bytes and is
        // cut back. A chain that ended early stays shorter than the size asked for.
        if (size >= 0)
            out.truncate(qsizetype(std::min<qint64>(size, out.size())));
        return out;
    }

    // Works as chain() does, but over mMiniStream and with mMiniFat as the table of links. The
    // wanted size bounds a looping chain: 100 bytes take two pieces, 128 bytes, and are cut to
    // 100.
    QByteArray miniChain(quint32 start, qint64 size) const {
        QByteArray out;
        const Bytes fat(mMiniFat.constData(), mMiniFat.size());
        for (quint32 s = start; s < kEndOfChain && out.size() < size; s = fat.u32(qsizetype(s) * 4)) {
            const qsizetype at = qsizetype(s) * 64;
            if (!fat.has(qsizetype(s) * 4, 4) || at + 64 > mMiniStream.size())
                break;
            out.append(mMiniStream.constData() + at, 64);
        }
        out.truncate(qsizetype(std::min<qint64>(size, out.size())));
        return out;
    }

    Bytes mFile;
    qsizetype mSectorSize = 512;
    // Indexed by sector number; each element is the number of the sector that follows in the same
    // chain.
    std::vector<quint32> mFat;
    QByteArray mDirectory;
    QByteArray mMiniStream;
    QByteArray mMiniFat;
    quint32 mMiniCutoff = 4096;
    bool mValid = false;
};

// One record of the workbook stream. The size leaves out the four bytes of type and size before
// the data, so the next record starts at `at + size`.
struct Record {
    quint16 type;
    qsizetype at; // offset of the record's data in the stream
    quint16 size;
};

// A BIFF text: a count (8 or 16 bits) and a flag byte, then 8-bit characters in the workbook's
// code page or UTF-16 (Excel 97 on); Excel 5 texts are code-page bytes without the flag.
QString biffText(const Bytes& data, qsizetype at, bool wideCount, bool biff8) {
    // The count is in characters, not bytes. Characters that would run past the block give an
    // empty text without marking it broken; only reading the count or the flags there does that.
    const int count = wideCount ? data.u16(at) : data.u8(at);
    at += wideCount ? 2 : 1;
    if (!biff8)
        return data.has(at, count) ? db::fromWin1252(data.at(at), count) : QString();
    const quint8 flags = data.u8(at++);
    // These two fields stand between the flag byte and the characters, so they must be stepped
    // over for the text to start at the right place.
    if (flags & 0x08)
        at += 2; // rich-text run count
    if (flags & 0x04)
        at += 4; // phonetic block size
    if (flags & 0x01)
        return data.has(at, 2 * qsizetype(count))
                   ? QString::fromUtf16(reinterpret_cast<const char16_t*>(data.at(at)), count)
                   : QString();
    return data.has(at, count) ? db::fromWin1252(data.at(at), count) : QString();
}

QString errorText(quint8 code) {
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        // Takes 0x2A, the code of #N/A itself, and every code not listed above.
        return QStringLiteral("#N/A");
    }
}

} // namespace

// Returns the cells in the order of their records, so a caller that needs them by place must sort
// them. An empty result can mean a sheet without such cells as well as a stream, sheet or record
// that could not be read. `sheetIndex` counts from 0.
std::vector<PlacedCell> biffFormulaResults(const QByteArray& file, const QString& sheetName, int sheetIndex) {
    std::vector<PlacedCell> found;
    const CompoundFile compound(file);
    // Excel 97 and later name the stream "Workbook", Excel 5 and 95 "Book".
    auto stream = compound.stream("Workbook");
    if (!stream)
        stream = compound.stream("Book");
    if (!stream)
        return found;
    const Bytes data(stream->constData(), stream->size());
    // Probes before it reads, so the end of the stream or a record cut short ends the loops below
    // without marking the data broken.
    auto recordAt = [&](qsizetype at) -> std::optional<Record> {
        if (!data.has(at, 4))
            return std::nullopt;
        const Record r{data.u16(at), at + 4, data.u16(at + 2)};
        if (!data.has(r.at, r.size))
            return std::nullopt;
        return r;
    };

    // The workbook's globals: its version, date system, sheets and which cell formats show dates.
    const auto bof = recordAt(0);
    if (!bof || (bof->type != 0x0809 && bof->type != 0x0409))
        return found;
    const bool biff8 = data.u16(bof->at) == 0x0600;
    bool system1904 = false;
    std::map<quint16, bool> dateFormats;
    // Indexed by the number a cell gives for its format, which is the position of the XF record,
    // hence one push for each. The format is looked up at once, so only FORMAT records already
    // read count; they take precedence over the built-in formats.
    std::vector<bool> dateXf;
    struct SheetEntry {
        quint32 offset;
        quint8 kind;
        QString name;
    };
    std::vector<SheetEntry> sheets;
    qsizetype at = 0;
    for (auto r = recordAt(at); r && r->type != 0x000A; r = recordAt(at)) {
        at = r->at + r->size;
        if (r->type == 0x0022 && r->size >= 2)
            system1904 = data.u16(r->at) == 1;
        else if (r->type == 0x041E && r->size >= 3) {
            const QByteArray code = biffText(data, r->at + 2, biff8, biff8).toUtf8();
            dateFormats[data.u16(r->at)] = isDateFormatCode(code.constData());
        } else if (r->type == 0x00E0 && r->size >= 4) {
            const quint16 format = data.u16(r->at + 2);
            const auto custom = dateFormats.find(format);
            dateXf.push_back(custom != dateFormats.end() ? custom->second : isBuiltInDateFormat(format));
        } else if (r->type == 0x0085 && r->size >= 7) {
            sheets.push_back({data.u32(r->at), data.u8(r->at + 5), biffText(data, r->at + 6, false, biff8)});
        }
    }
    // The sheet freexl reads under `sheetName`; by its place among the worksheets when no name matches.
    const SheetEntry* sheet = nullptr;
    for (const SheetEntry& s : sheets)
        if (s.kind == 0 && s.name == sheetName && !sheet)
            sheet = &s;
    // The counter moves on worksheets only, as && skips it for other kinds: with a chart followed
    // by sheets A and B, index 1 finds B.
    for (int k = 0, worksheet = 0; !sheet && k < int(sheets.size()); ++k)
        if (sheets[std::size_t(k)].kind == 0 && worksheet++ == sheetIndex)
            sheet = &sheets[std::size_t(k)];
    if (!sheet)
        return found;

    // Adds a cell and decides whether its number is a date. In the 1904 system day 0 is 1 January
    // 1904, which is 1462 in the 1900 system, so dates are shifted by that; plain numbers stay as
    // they are.
    auto place = [&](quint16 row, quint16 column, quint16 xf, Cell cell) {
        if (cell.kind == CellKind::Number && xf < dateXf.size() && dateXf[xf]) {
            cell.date = true;
            if (system1904)
                cell.number += 1462.0;
        }
        found.push_back({row, column, std::move(cell)});
    };
    // The sheet's own BOF raises this to 1 and an embedded chart's to 2. Only records at depth 1
    // belong to the sheet, and the EOF that brings it back to 0 ends the walk.
    int depth = 0;
    std::optional<PlacedCell> pendingText; // a formula whose text result follows in a STRING record
    at = sheet->offset;
    for (auto r = recordAt(at); r; r = recordAt(at)) {
        // Moves on before the branches, since several of them use `continue` and would otherwise
        // read the same record forever.
        at = r->at + r->size;
        if (r->type == 0x0809 || r->type == 0x0409) {
            ++depth;
        } else if (r->type == 0x000A) {
            if (--depth <= 0)
                break;
        } else if (depth != 1) {
            // Records of a chart embedded in the sheet.
        } else if (r->type == 0x0006 && r->size >= 14) {
            const quint16 row = data.u16(r->at), column = data.u16(r->at + 2), xf = data.u16(r->at + 4);
            Cell cell;
            // The result takes eight bytes from offset 6. With 0xFFFF in the last two it is no
            // number (as a double it would be a NaN): byte 6 then tells the kind and byte 8 holds
            // the truth value or error code.
            if (data.u16(r->at + 12) != 0xFFFF) {
                cell.number = data.f64(r->at + 6);
                if (!std::isfinite(cell.number))
                    continue;
                cell.kind = CellKind::Number;
            } else if (data.u8(r->at + 6) == 0) {
                // Only the place is known yet. If no STRING record follows, the cell is never
                // added.
                pendingText = PlacedCell{row, column, Cell()};
                continue;
            } else if (data.u8(r->at + 6) == 1) {
                cell.kind = CellKind::Bool;
                cell.number = data.u8(r->at + 8) ? 1.0 : 0.0;
            } else if (data.u8(r->at + 6) == 2) {
                cell.kind = CellKind::Text;
                cell.text = errorText(data.u8(r->at + 8));
            } else {
                continue; // an empty text
            }
            place(row, column, xf, std::move(cell));
        } else if (r->type == 0x0207 && pendingText) {
            pendingText->cell.text = biffText(data, r->at, true, biff8);
            pendingText->cell.kind = pendingText->cell.text.isEmpty() ? CellKind::Empty : CellKind::Text;
            found.push_back(std::move(*pendingText));
            // Moving out of the optional leaves it engaged; without the reset a later STRING
            // record would add a second cell at this place.
            pendingText.reset();
        } else if (r->type == 0x0205 && r->size >= 8) {
            Cell cell;
            // Byte 7 tells what byte 6 holds: 0 for a truth value, anything else for an error
            // code.
            if (data.u8(r->at + 7) == 0) {
                cell.kind = CellKind::Bool;
                cell.number = data.u8(r->at + 6) ? 1.0 : 0.0;
            } else {
                cell.kind = CellKind::Text;
                cell.text = errorText(data.u8(r->at + 6));
            }
            place(data.u16(r->at), data.u16(r->at + 2), data.u16(r->at + 4), std::move(cell));
        }
    }
    // One read past the end, in the globals or the sheet, drops all cells, since values read as 0
    // there may have gone into them.
    if (data.broken())
        found.clear();
    return found;
}

} // namespace plat::xlsx::detail

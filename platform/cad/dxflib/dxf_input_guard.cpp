// Checks a DXF file's group structure and prepares the copy that dxflib parses.
#include "platform/cad/dxflib/dxf_input_guard.h"

#include "platform/cad/cad_file.h"
#include "platform/error.h"
#include "platform/format/file_text.h"
#include "platform/feedback/feedback.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

namespace plat::cad::detail {

namespace {

// Group codes run from 0 to 1071 (extended data ends there).
constexpr int kMaxGroupCode = 1071;
// Progress and cancellation are looked at after this many lines.
constexpr int kLinesPerPoll = 1 << 16;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// A value read as dxflib reads a number (a decimal comma taken for a point): the number, or
// nothing when it does not begin with one; `whole` tells whether the number is all of it.
std::optional<double> parsed(std::string_view value, bool* whole = nullptr) {
    std::string s(trimmed(value));
    std::replace(s.begin(), s.end(), ',', '.');
    const char* first = s.data();
    if (!s.empty() && s.front() == '+')
        ++first;
    double v = 0.0;
    const auto r = std::from_chars(first, s.data() + s.size(), v);
    if (whole)
        *whole = !s.empty() && r.ptr == s.data() + s.size();
    return r.ec == std::errc() ? std::optional<double>(v) : std::nullopt;
}

// A number as dxflib reads one, 0 when it is none or not finite.
double number(std::string_view value) {
    const std::optional<double> v = parsed(value);
    return v && std::isfinite(*v) ? *v : 0.0;
}

// Whether the whole value reads as a finite number.
bool finiteNumber(std::string_view value) {
    bool whole = false;
    const std::optional<double> v = parsed(value, &whole);
    return v && whole && std::isfinite(*v);
}

int integer(std::string_view value) {
    const std::string_view s = trimmed(value);
    const char* first = s.data();
    if (!s.empty() && s.front() == '+')
        ++first;
    long long v = 0;
    const auto r = std::from_chars(first, s.data() + s.size(), v);
    if (r.ec != std::errc())
        return 0;
    return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The kinds passed to dxflib: the ones the drawing model holds, with the parts of a POLYLINE.
bool isModelledKind(std::string_view type) {
    static const std::string_view kinds[] = {"POINT",  "LINE",   "CIRCLE", "ARC",  "LWPOLYLINE", "POLYLINE",
                                             "VERTEX", "SEQEND", "MTEXT",  "TEXT", "HATCH"};
    return std::find(std::begin(kinds), std::end(kinds), type) != std::end(kinds);
}

class Guard {
public:
    Guard(const QByteArray& bytes, const QString& sourceName, Feedback* feedback)
        : mBytes(bytes), mSource(sourceName), mFeedback(feedback) {}

    GuardedDxf run();

private:
    enum class Section { None, Header, Tables, Entities, Other };

    bool nextLine(std::string_view& line);
    [[noreturn]] void fail(int line, const QString& what) const { throw FormatError(mSource, line, what); }
    void group(int code, std::string_view value, int line);
    void sectionStart(std::string_view name);
    void headerGroup(int code, std::string_view value);
    void tablesGroup(int code, std::string_view value);
    void entityStart(std::string_view type, int line);
    void entityGroup(int code, std::string_view value);
    void entityEnd();
    void skipKind(const QByteArray& kind, int line);
    void hatchEdgeEnd();
    void hatchLoopEnd();
    void put(std::string& to, int code, std::string_view value);
    QByteArray internedType(std::string_view type);

    const QByteArray& mBytes;
    QString mSource;
    Feedback* mFeedback;
    GuardedDxf mOut;

    const char* mPos = nullptr;
    const char* mEnd = nullptr;
    bool mCarriageReturnLines = false;
    int mLine = 0;

    bool mSeenFirstGroup = false;
    bool mSeenEof = false;
    Section mSection = Section::None;
    int mSectionLine = 0;
    bool mExpectSectionName = false;
    bool mUtf8 = false;

    // Header: the variable whose value groups follow.
    std::string mHeaderVariable;
    std::string mVersion;
    // Tables: whether the current record is a layer.
    bool mInLayerRecord = false;

    // The entity being read (ENTITIES section).
    bool mInEntity = false;
    std::string mBody;
    EntityNotes mNotes;
    bool mPaperSpace = false;
    int mVertexCount = 0;
    std::vector<std::pair<double, double>> mWidths;
    HatchNotes mHatch;
    bool mAwaitLoopCount = false;
    bool mPatternData = false;
    // The edges of an edge path: the current edge's type and which of its groups were given.
    bool mInEdges = false;
    int mEdges = 0;
    int mEdgeType = 0;
    unsigned mEdgeGroups = 0;
    bool mHas50 = false, mHasDirection = false;
    double mAngle50 = 0.0, mDirectionX = 0.0, mDirectionY = 0.0;
    // A POLYLINE's VERTEX and SEQEND entities follow it: kept with it or dropped with it.
    enum class Sequence { None, Kept, Dropped } mSequence = Sequence::None;

    std::vector<QByteArray> mTypes;
};

GuardedDxf Guard::run() {
    const char* data = mBytes.constData();
    mPos = data;
    mEnd = data + mBytes.size();
    if (mBytes.size() >= 3 && std::memcmp(mPos, "\xEF\xBB\xBF", 3) == 0)
        mPos += 3;
    const QByteArray head = mBytes.left(32);
    if (head.startsWith("AutoCAD Binary DXF"))
        throw UnsupportedFormatError(
            QStringLiteral("%1 is a binary DXF file; only ASCII DXF files can be read. Save the drawing as "
                           "ASCII DXF and load that file.")
                .arg(mSource));
    if (looksLikeDwg(head))
        throw UnsupportedFormatError(dwgReadNotSupportedMessage());
    if (const char* encoding = plat::format::utf16Encoding(head))
        throw UnsupportedFormatError(
            QStringLiteral("%1 is a %2 text; a DXF file is read as ASCII or UTF-8 text. "
                           "Save the drawing as ASCII DXF and load that file.")
                .arg(mSource, QLatin1String(encoding)));
    if (QByteArrayView(mPos, mEnd - mPos).trimmed().isEmpty())
        fail(1, QStringLiteral("The file is empty."));
    // A file without a single line feed uses carriage returns alone as line ends.
    mCarriageReturnLines = std::memchr(mPos, '\n', std::size_t(mEnd - mPos)) == nullptr;
    mOut.text.reserve(std::min(std::size_t(mBytes.size()) + std::size_t(mBytes.size()) / 8 + 64,
                               GuardedDxf::kTextBlockBytes + (GuardedDxf::kTextBlockBytes >> 3)));

    std::string_view codeLine, value;
    while (nextLine(codeLine)) {
        const int line = mLine;
        const std::string_view digits = trimmed(codeLine);
        int code = -1;
        const char* first = digits.data();
        if (!digits.empty() && digits.front() == '+')
            ++first;
        const auto parsed = std::from_chars(first, digits.data() + digits.size(), code);
        if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() ||
            code < 0 || code > kMaxGroupCode) {
            const QString shown =
                QString::fromLatin1(codeLine.data(), qsizetype(std::min<std::size_t>(codeLine.size(), 40)));
            fail(line,
                 mSeenFirstGroup
                     ? QStringLiteral("\"%1\" stands where a group code should be: the file is damaged.")
                           .arg(shown)
                     : QStringLiteral("This is not a DXF file: it begins with \"%1\".").arg(shown));
        }
        if (!nextLine(value))
            fail(line,
                 QStringLiteral("The file ends after a group code, without its value: it is truncated."));
        if (const void* nul = std::memchr(value.data(), '\0', value.size()))
            value = value.substr(0, std::size_t(static_cast<const char*>(nul) - value.data()));
        group(code, value, line);
        if (mSeenEof)
            break;
        if (mLine % kLinesPerPoll < 2 && mFeedback) {
            if (mFeedback->isCanceled())
                throw Abort();
            mFeedback->setProgress(40.0 * double(mPos - data) / double(mBytes.size()));
        }
    }
    if (!mSeenEof)
        fail(mLine,
             QStringLiteral("The file ends before its end-of-file marker: it is truncated or damaged."));
    mOut.text += "0\nEOF\n";
    mOut.version = QByteArray::fromStdString(mVersion);
    return std::move(mOut);
}

bool Guard::nextLine(std::string_view& line) {
    if (mPos >= mEnd)
        return false;
    const char terminator = mCarriageReturnLines ? '\r' : '\n';
    const char* eol = static_cast<const char*>(std::memchr(mPos, terminator, std::size_t(mEnd - mPos)));
    const char* stop = eol ? eol : mEnd;
    line = std::string_view(mPos, std::size_t(stop - mPos));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    mPos = eol ? eol + 1 : mEnd;
    ++mLine;
    return true;
}

void Guard::group(int code, std::string_view value, int line) {
    if (code == 999)
        return; // comments; dxflib throws on one that starts with "dxflib" and no version
    if (!mSeenFirstGroup) {
        mSeenFirstGroup = true;
        if (code != 0 || trimmed(value) != "SECTION")
            fail(line, QStringLiteral("This is not a DXF file: it does not begin with a section."));
    }
    if (mExpectSectionName) {
        mExpectSectionName = false;
        if (code != 2)
            fail(line, QStringLiteral("A section has no name: the file is damaged."));
        sectionStart(trimmed(value));
        return;
    }
    if (code == 0) {
        const std::string_view type = trimmed(value);
        if (type == "EOF") {
            if (mSection != Section::None)
                fail(line, QStringLiteral("The file ends inside a section: it is truncated or damaged."));
            mSeenEof = true;
            return;
        }
        if (type == "SECTION") {
            if (mSection != Section::None)
                fail(line,
                     QStringLiteral("A section starts inside the section that starts at line %1: the file "
                                    "is damaged.")
                         .arg(mSectionLine));
            mSection = Section::Other;
            mSectionLine = line;
            mExpectSectionName = true;
            return;
        }
        if (type == "ENDSEC") {
            if (mSection == Section::None)
                fail(line, QStringLiteral("A section ends that did not start: the file is damaged."));
            if (mSection == Section::Entities)
                entityEnd();
            if (mSection == Section::Header && !mVersion.empty()) {
                put(mOut.text, 9, "$ACADVER");
                put(mOut.text, 1, mVersion);
            }
            if (mSection == Section::Header || mSection == Section::Tables || mSection == Section::Entities)
                mOut.text += "0\nENDSEC\n";
            mSection = Section::None;
            return;
        }
    }
    switch (mSection) {
    case Section::None:
        fail(line, QStringLiteral("Data stands outside any section: the file is damaged."));
    case Section::Header:
        headerGroup(code, value);
        break;
    case Section::Tables:
        tablesGroup(code, value);
        break;
    case Section::Entities:
        if (code == 0)
            entityStart(trimmed(value), line);
        else if (mInEntity)
            entityGroup(code, value);
        break;
    case Section::Other:
        break;
    }
}

void Guard::sectionStart(std::string_view name) {
    if (name == "HEADER")
        mSection = Section::Header;
    else if (name == "TABLES")
        mSection = Section::Tables;
    else if (name == "ENTITIES")
        mSection = Section::Entities;
    else
        mSection = Section::Other; // classes, blocks, objects, thumbnail: not read
    if (mSection != Section::Other) {
        mOut.text += "0\nSECTION\n";
        put(mOut.text, 2, name);
    }
    mInEntity = false;
    mInLayerRecord = false;
}

void Guard::headerGroup(int code, std::string_view value) {
    if (code == 9) {
        mHeaderVariable = std::string(trimmed(value));
        return;
    }
    if (mHeaderVariable == "$ACADVER" && code == 1) {
        mVersion = std::string(trimmed(value)).substr(0, 16);
        const std::string& v = mVersion;
        // AC1021 (AutoCAD 2007) and later store strings as UTF-8.
        mUtf8 = v.size() >= 6 && v.compare(0, 2, "AC") == 0 && integer(std::string_view(v).substr(2)) >= 1021;
    } else if (mHeaderVariable == "$DWGCODEPAGE" && code == 3) {
        mOut.codePage = QByteArray(value.data(), qsizetype(std::min<std::size_t>(value.size(), 32)));
        mUtf8 = mUtf8 || mOut.codePage.trimmed().toUpper().startsWith("UTF");
    }
}

void Guard::tablesGroup(int code, std::string_view value) {
    if (code == 0) {
        mInLayerRecord = trimmed(value) == "LAYER";
        if (!mInLayerRecord)
            return;
    } else if (!mInLayerRecord || code == 5 || code == 330 || code == 360 || code == 102) {
        return;
    }
    put(mOut.text, code, value);
}

QByteArray Guard::internedType(std::string_view type) {
    for (const QByteArray& t : mTypes)
        if (std::string_view(t.constData(), std::size_t(t.size())) == type)
            return t;
    QByteArray t(type.data(), qsizetype(std::min<std::size_t>(type.size(), 64)));
    if (mTypes.size() < 256)
        mTypes.push_back(t);
    return t;
}

void Guard::entityStart(std::string_view type, int line) {
    entityEnd();
    mInEntity = true;
    mBody.clear();
    mNotes = EntityNotes();
    mNotes.type = internedType(type);
    mNotes.line = line;
    mPaperSpace = false;
    mVertexCount = 0;
    mWidths.clear();
    mHatch = HatchNotes();
    mAwaitLoopCount = false;
    mPatternData = false;
    mInEdges = false;
    mEdges = mEdgeType = 0;
    mEdgeGroups = 0;
    mHas50 = mHasDirection = false;
    mAngle50 = mDirectionX = mDirectionY = 0.0;
}

void Guard::entityGroup(int code, std::string_view value) {
    const QByteArray& type = mNotes.type;
    // Extended data, reactors and owner links are not read; dxflib need not see them.
    if (code >= 1000 || code == 102 || code == 330 || code == 360)
        return;
    switch (code) {
    case 5:
        return; // handles are replaced by the guard's own
    case 67:
        mPaperSpace = integer(value) != 0;
        return;
    case 70:
        mNotes.flags = integer(value);
        break;
    default:
        break;
    }
    if (type == "LWPOLYLINE") {
        if (code == 90)
            return; // the true vertex count is put in front of the body
        if (code == 10) {
            ++mVertexCount;
            mWidths.emplace_back(0.0, 0.0);
        } else if (code == 40 && !mWidths.empty()) {
            mWidths.back().first = number(value);
        } else if (code == 41 && !mWidths.empty()) {
            mWidths.back().second = number(value);
        } else if (code == 43) {
            mNotes.constantWidth = number(value);
        }
    } else if (type == "POLYLINE" || type == "VERTEX") {
        if (code == 40) {
            mNotes.startWidth = number(value);
            mNotes.hasStartWidth = true;
        } else if (code == 41) {
            mNotes.endWidth = number(value);
            mNotes.hasEndWidth = true;
        }
    } else if (type == "MTEXT") {
        if (code == 50) {
            mHas50 = true;
            mAngle50 = number(value);
        } else if (code == 11) {
            mHasDirection = true;
            mDirectionX = number(value);
        } else if (code == 21) {
            mDirectionY = number(value);
        } else if (code == 41) {
            mNotes.referenceWidth = number(value);
        }
    } else if (type == "HATCH") {
        if (code == 92) {
            hatchLoopEnd();
            mHatch.loops.push_back({integer(value), 0});
            mAwaitLoopCount = true;
            mInEdges = (mHatch.loops.back().flags & 2) == 0;
            mEdges = 0;
        } else if (mInEdges && code == 72) {
            hatchEdgeEnd();
            mEdgeType = integer(value);
            ++mEdges;
        } else if (mInEdges && (code == 97 || code == 75 || code == 76 || code == 78 || code == 98)) {
            hatchLoopEnd();
        } else if (mInEdges && mEdgeType != 0) {
            static const int tracked[] = {10, 20, 11, 21, 40, 50, 51, 73};
            for (unsigned bit = 0; bit < std::size(tracked); ++bit)
                if (code == tracked[bit])
                    mEdgeGroups |= 1u << bit;
        }
        if (code == 93 && mAwaitLoopCount) {
            mHatch.loops.back().count = std::max(0, integer(value));
            mAwaitLoopCount = false;
        } else if (code == 78) {
            mPatternData = true;
        } else if (code == 98) {
            mPatternData = false;
        } else if (mPatternData) {
            if (code == 53) {
                mHatch.patternLines.emplace_back();
                mHatch.patternLines.back().angle = number(value);
            } else if (!mHatch.patternLines.empty()) {
                HatchPatternLine& l = mHatch.patternLines.back();
                if (code == 43)
                    l.baseX = number(value);
                else if (code == 44)
                    l.baseY = number(value);
                else if (code == 45)
                    l.offsetX = number(value);
                else if (code == 46)
                    l.offsetY = number(value);
                else if (code == 49 && l.dashes.size() < 64)
                    l.dashes.push_back(number(value));
            }
        }
    }
    // dxflib reads a coordinate that is no number ("nan", an empty line) as 0 and would place the
    // entity there; a value far beyond any coordinate makes the reader leave the entity out with
    // its warning on unusable coordinates.
    if (((code >= 10 && code <= 18) || (code >= 20 && code <= 28) || (code >= 30 && code <= 38)) &&
        !finiteNumber(value)) {
        put(mBody, code, "1e300");
        return;
    }
    put(mBody, code, value);
}

// dxflib leaves an edge's fields unset when the file omits their groups, and reads them all the
// same; a hatch with such an edge, or with fewer edges than it declares, is left out whole.
void Guard::hatchEdgeEnd() {
    if (mEdgeType == 0)
        return;
    // Bits of 10, 20, 11, 21, 40, 50, 51, 73 that lines, arcs and ellipses need (splines' data is
    // kept in lists, which are never unset).
    constexpr unsigned kLine = 0x0f, kArc = 0x01 | 0x02 | 0x10 | 0x20 | 0x40 | 0x80, kEllipse = 0xff;
    const unsigned need = mEdgeType == 1 ? kLine : mEdgeType == 2 ? kArc : mEdgeType == 3 ? kEllipse : 0;
    if (mEdgeType < 1 || mEdgeType > 4 || (mEdgeGroups & need) != need)
        mHatch.broken = true;
    mEdgeType = 0;
    mEdgeGroups = 0;
}

void Guard::hatchLoopEnd() {
    hatchEdgeEnd();
    if (mInEdges && !mHatch.loops.empty() && mEdges != mHatch.loops.back().count)
        mHatch.broken = true;
    mInEdges = false;
}

void Guard::skipKind(const QByteArray& kind, int line) {
    auto [it, added] = mOut.skippedKinds.try_emplace(kind, 0, line);
    ++it->second.first;
}

void Guard::entityEnd() {
    if (!mInEntity)
        return;
    mInEntity = false;
    const QByteArray& type = mNotes.type;
    const bool part = type == "VERTEX" || type == "SEQEND";
    if (part) {
        if (mSequence == Sequence::Dropped || mSequence == Sequence::None) {
            // Parts of a polyline left out go with it; a vertex outside any polyline is noted.
            if (mSequence == Sequence::None && type == "VERTEX")
                skipKind(type, mNotes.line);
            if (type == "SEQEND")
                mSequence = Sequence::None;
            return;
        }
        if (type == "SEQEND")
            mSequence = Sequence::None;
    } else {
        mSequence = Sequence::None;
        if (mPaperSpace) {
            ++mOut.paperSpaceEntities;
            if (type == "POLYLINE")
                mSequence = Sequence::Dropped;
            return;
        }
        if (!isModelledKind(std::string_view(type.constData(), std::size_t(type.size())))) {
            skipKind(type, mNotes.line);
            return;
        }
        if (type == "POLYLINE") {
            // Polygon meshes (16) and polyface meshes (64) are surfaces, not outlines.
            if (mNotes.flags & (16 | 64)) {
                skipKind("POLYLINE (mesh)", mNotes.line);
                mSequence = Sequence::Dropped;
                return;
            }
            mSequence = Sequence::Kept;
        }
    }
    if (type == "LWPOLYLINE") {
        mNotes.extra = int(mOut.vertexWidths.size());
        mOut.vertexWidths.push_back(std::move(mWidths));
        mWidths.clear();
    } else if (type == "HATCH") {
        hatchLoopEnd();
        mNotes.extra = int(mOut.hatches.size());
        mOut.hatches.push_back(std::move(mHatch));
        mHatch = HatchNotes();
    } else if (type == "MTEXT") {
        if (mHasDirection && (mDirectionX != 0.0 || mDirectionY != 0.0))
            mNotes.rotation = std::atan2(mDirectionY, mDirectionX) * 180.0 / std::numbers::pi;
        else if (mHas50)
            mNotes.rotation = mAngle50;
    }
    mOut.entities.push_back(mNotes);
    mOut.text += "0\n";
    mOut.text.append(type.constData(), std::size_t(type.size()));
    mOut.text += "\n5\n";
    mOut.text += QByteArray::number(qulonglong(mOut.entities.size()), 16).toStdString();
    mOut.text += '\n';
    if (type == "LWPOLYLINE")
        put(mOut.text, 90, std::to_string(mVertexCount));
    mOut.text += mBody;
    if (mOut.text.size() >= GuardedDxf::kTextBlockBytes) {
        mOut.textBlocks.push_back(std::move(mOut.text));
        mOut.text = std::string();
        mOut.text.reserve(GuardedDxf::kTextBlockBytes + (GuardedDxf::kTextBlockBytes >> 3));
    }
}

void Guard::put(std::string& to, int code, std::string_view value) {
    if (value.size() > std::size_t(kMaxValueBytes)) {
        std::size_t cut = std::size_t(kMaxValueBytes);
        // Do not split a UTF-8 sequence: back up over continuation bytes.
        while (mUtf8 && cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
            --cut;
        value = value.substr(0, cut);
        ++mOut.shortenedValues;
    }
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, code);
    to.append(digits, r.ptr);
    to += '\n';
    to.append(value);
    to += '\n';
}

} // namespace

GuardedDxf guardDxf(const QByteArray& bytes, const QString& sourceName, Feedback* feedback) {
    return Guard(bytes, sourceName, feedback).run();
}

} // namespace plat::cad::detail

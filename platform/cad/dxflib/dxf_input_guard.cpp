// Checks a DXF file's group structure and prepares the copy that dxflib parses, a block at a time.
#include "platform/cad/dxflib/dxf_input_guard.h"

#include "platform/cad/cad_file.h"
#include "platform/error.h"
#include "platform/format/file_text.h"
#include "platform/feedback/feedback.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>

namespace plat::cad::detail {

namespace {

// Group codes run from 0 to 1071 (extended data ends there).
constexpr int kMaxGroupCode = 1071;
// Progress and cancellation are looked at after this many lines.
constexpr int kLinesPerPoll = 1 << 16;

// What the reader holds beyond the drawing's own entities, as far as the guard can tell from the
// file: a layer of the table; a hatch edge and a polyline-path vertex as dxflib keeps them and as
// the reader keeps them again until the hatch is complete.
constexpr qint64 kLayerBytes = 160;
constexpr qint64 kHatchEdgeBytes = 2 * 320;
constexpr qint64 kHatchPathVertexBytes = 2 * 72;
// An ellipse edge becomes at most this many vertices of a hatch boundary.
constexpr qint64 kEllipseVertices = 181;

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

// The group code a code line holds, or -1 when it holds none.
int groupCode(std::string_view line) {
    const std::string_view digits = trimmed(line);
    int code = -1;
    const char* first = digits.data();
    if (!digits.empty() && digits.front() == '+')
        ++first;
    const auto parsed = std::from_chars(first, digits.data() + digits.size(), code);
    if (digits.empty() || parsed.ec != std::errc() || parsed.ptr != digits.data() + digits.size() ||
        code < 0 || code > kMaxGroupCode)
        return -1;
    return code;
}

// The kinds passed to dxflib: the ones the drawing model holds, with the parts of a POLYLINE.
bool isModelledKind(std::string_view type) {
    static const std::string_view kinds[] = {"POINT",  "LINE",   "CIRCLE", "ARC",  "LWPOLYLINE", "POLYLINE",
                                             "VERTEX", "SEQEND", "MTEXT",  "TEXT", "HATCH"};
    return std::find(std::begin(kinds), std::end(kinds), type) != std::end(kinds);
}

// The lines of a file, as the reader splits them: by line feeds, a carriage return before one
// dropped, or by carriage returns alone in a file without a single line feed.
class Lines {
public:
    Lines(const char* begin, const char* end)
        : mPos(begin), mEnd(end),
          mTerminator(std::memchr(begin, '\n', std::size_t(end - begin)) == nullptr ? '\r' : '\n') {}

    bool next(std::string_view& line) {
        if (mPos >= mEnd)
            return false;
        const char* eol = static_cast<const char*>(std::memchr(mPos, mTerminator, std::size_t(mEnd - mPos)));
        const char* stop = eol ? eol : mEnd;
        line = std::string_view(mPos, std::size_t(stop - mPos));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        mPos = eol ? eol + 1 : mEnd;
        ++mLine;
        return true;
    }
    int line() const { return mLine; }
    const char* position() const { return mPos; }

private:
    const char* mPos;
    const char* mEnd;
    char mTerminator;
    int mLine = 0;
};

// A value as dxflib would get it: a zero byte ends it, as it ends every C string.
std::string_view valueBeforeZero(std::string_view value) {
    if (const void* nul = std::memchr(value.data(), '\0', value.size()))
        return value.substr(0, std::size_t(static_cast<const char*>(nul) - value.data()));
    return value;
}

// A line of the file quoted in a message: its first 40 bytes, control characters shown.
QString quoted(std::string_view line) {
    return format::visibleText(
        QString::fromLatin1(line.data(), qsizetype(std::min<std::size_t>(line.size(), 40))));
}

// How many entities the ENTITIES sections hold, and how many vertices each polyline has, in file
// order: the drawing's entity list and each outline are then made once at their size, rather than
// grown step by step (each step holding the old and the new list at once). A file whose structure
// is broken is counted as far as it goes; the guard refuses it all the same.
struct FileCounts {
    std::size_t entities = 0;
    std::vector<std::uint32_t> vertices;
};

FileCounts countEntities(const char* begin, const char* end) {
    FileCounts counts;
    Lines lines(begin, end);
    std::string_view codeLine, value;
    bool entities = false, expectName = false;
    enum class Open { None, LwPolyline, Polyline } open = Open::None;
    while (lines.next(codeLine) && lines.next(value)) {
        const int code = groupCode(codeLine);
        if (code < 0)
            break;
        if (code == 999)
            continue;
        const std::string_view v = trimmed(valueBeforeZero(value));
        if (expectName) {
            expectName = false;
            entities = code == 2 && v == "ENTITIES";
            continue;
        }
        if (code == 0) {
            if (v == "SECTION") {
                expectName = true;
                entities = false;
            } else if (v == "EOF") {
                break;
            }
            if (v == "ENDSEC")
                entities = false;
            if (!entities) {
                open = Open::None;
                continue;
            }
            if (v == "VERTEX") {
                if (open == Open::Polyline)
                    ++counts.vertices.back();
                continue;
            }
            if (v == "SEQEND") {
                open = Open::None;
                continue;
            }
            ++counts.entities;
            open = Open::None;
            if (v == "LWPOLYLINE" || v == "POLYLINE") {
                counts.vertices.push_back(0);
                open = v == "POLYLINE" ? Open::Polyline : Open::LwPolyline;
            }
        } else if (code == 10 && open == Open::LwPolyline) {
            ++counts.vertices.back();
        }
    }
    return counts;
}

} // namespace

class DxfGuard::Impl {
public:
    Impl(const QByteArray& bytes, const QString& sourceName, qint64 heldLimit, Feedback* feedback);

    bool next(std::string& out);
    // How far the lines read have come, 0 to 100.
    double progress() const {
        return mBytes.isEmpty()
                   ? 100.0
                   : 100.0 * double(mLines.position() - mBytes.constData()) / double(mBytes.size());
    }

    enum class Section { None, Header, Tables, Entities, Other };

    [[noreturn]] void fail(int line, const QString& what) const { throw FormatError(mSource, line, what); }
    void group(int code, std::string_view value, int line);
    void sectionStart(std::string_view name);
    void headerGroup(int code, std::string_view value);
    void tablesGroup(int code, std::string_view value);
    void entityStart(std::string_view type, int line);
    void entityGroup(int code, std::string_view value);
    void lwPolylineGroup(int code, std::string_view value);
    void hatchGroup(int code, std::string_view value);
    void entityEnd();
    void skipKind(const QByteArray& kind, int line);
    void hatchEdgeEnd();
    void hatchLoopEnd();
    void put(std::string& to, int code, std::string_view value);
    QByteArray internedType(std::string_view type);
    // What the entity just noted will take in the drawing, and what reading it takes meanwhile.
    qint64 heldBytes(const EntityNotes& notes) const;
    qint64 passingBytes(const EntityNotes& notes) const;
    void hold(qint64 bytes, qint64 passing);

    const QByteArray& mBytes;
    QString mSource;
    Feedback* mFeedback;
    qint64 mHeldLimit;
    qint64 mHeld = 0;
    Lines mLines;
    FileCounts mCounts;
    std::size_t mPolylines = 0; // polylines begun so far: the index of the next one's vertex count

    // The block being filled, and whether it is full.
    std::string* mOut = nullptr;
    bool mBlockFull = false;
    bool mFinished = false;

    std::deque<EntityNotes> mNotes;
    long mFirstHandle = 1; // of mNotes.front()
    long mHandles = 0;     // handles given so far
    // $ACADVER as the header gives it, shortened.
    QByteArray mVersion;
    QByteArray mCodePage;
    std::map<QByteArray, std::pair<int, int>> mSkippedKinds;
    int mPaperSpaceEntities = 0;
    int mShortenedValues = 0;

    bool mSeenFirstGroup = false;
    bool mSeenEof = false;
    Section mSection = Section::None;
    int mSectionLine = 0;
    bool mExpectSectionName = false;
    bool mUtf8 = false;

    // Header: the variable whose value groups follow.
    std::string mHeaderVariable;
    // Tables: whether the current record is a layer.
    bool mInLayerRecord = false;

    // The entity being read (ENTITIES section).
    bool mInEntity = false;
    std::string mBody;
    EntityNotes mEntity;
    bool mPaperSpace = false;
    bool mAwaitLoopCount = false;
    bool mPatternData = false;
    // The edges of an edge path: the current edge's type and which of its groups were given.
    bool mInEdges = false;
    int mEdges = 0;
    int mEdgeType = 0;
    unsigned mEdgeGroups = 0;
    // What a hatch's boundary will take: its path vertices, edges and the vertices they become.
    qint64 mHatchPathVertices = 0;
    qint64 mHatchEdges = 0;
    qint64 mHatchBoundaryVertices = 0;
    bool mHas50 = false, mHasDirection = false;
    double mAngle50 = 0.0, mDirectionX = 0.0, mDirectionY = 0.0;
    // A POLYLINE's VERTEX and SEQEND entities follow it: kept with it or dropped with it.
    enum class Sequence { None, Kept, Dropped } mSequence = Sequence::None;

    std::vector<QByteArray> mTypes;
};

DxfGuard::Impl::Impl(const QByteArray& bytes, const QString& sourceName, qint64 heldLimit, Feedback* feedback)
    : mBytes(bytes), mSource(sourceName), mFeedback(feedback), mHeldLimit(heldLimit),
      mLines(bytes.constData() + (bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0),
             bytes.constData() + bytes.size()) {
    const QByteArray head = mBytes.left(32);
    if (head.startsWith("AutoCAD Binary DXF"))
        throw UnsupportedFormatError(
            QStringLiteral("%1 is a binary DXF file; only ASCII DXF files can be read. Save the drawing as "
                           "ASCII DXF and load that file.")
                .arg(mSource));
    if (looksLikeDwg(head))
        throw UnsupportedFormatError(dwgReadNotSupportedMessage());
    if (const char* encoding = plat::format::utf16Encoding(head))
        throw UnsupportedFormatError(plat::format::utf16Refusal(
            mSource, encoding,
            QStringLiteral(
                "a DXF file is read as ASCII or UTF-8 text. Save the drawing as ASCII DXF and load "
                "that file.")));
    const char* start = mLines.position();
    if (QByteArrayView(start, mBytes.constData() + mBytes.size() - start).trimmed().isEmpty())
        fail(1, QStringLiteral("The file is empty."));
    mCounts = countEntities(start, mBytes.constData() + mBytes.size());
}

bool DxfGuard::Impl::next(std::string& out) {
    if (mFinished)
        return false;
    mOut = &out;
    mBlockFull = false;
    std::string_view codeLine, value;
    while (!mBlockFull && mLines.next(codeLine)) {
        const int line = mLines.line();
        const int code = groupCode(codeLine);
        if (code < 0) {
            const QString shown = quoted(codeLine);
            fail(line,
                 mSeenFirstGroup
                     ? QStringLiteral("\"%1\" stands where a group code should be: the file is damaged.")
                           .arg(shown)
                     : QStringLiteral("This is not a DXF file: it begins with \"%1\".").arg(shown));
        }
        if (!mLines.next(value))
            fail(line,
                 QStringLiteral("The file ends after a group code, without its value: it is truncated."));
        const std::string_view cut = valueBeforeZero(value);
        group(code, cut, line);
        if (cut.size() != value.size() && mSection == Section::Entities && mInEntity)
            mEntity.unusableValue = true;
        if (mSeenEof)
            break;
        if (mLines.line() % kLinesPerPoll < 2 && mFeedback) {
            if (mFeedback->isCanceled())
                throw Abort();
            mFeedback->setProgress(progress());
        }
    }
    mOut = nullptr;
    if (mBlockFull)
        return true;
    if (!mSeenEof)
        fail(mLines.line(),
             QStringLiteral("The file ends before its end-of-file marker: it is truncated or damaged."));
    out += "0\nEOF\n";
    mFinished = true;
    return true;
}

void DxfGuard::Impl::group(int code, std::string_view value, int line) {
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
            if (mSection == Section::Header && !mVersion.isEmpty()) {
                put(*mOut, 9, "$ACADVER");
                put(*mOut, 1, std::string_view(mVersion.constData(), std::size_t(mVersion.size())));
            }
            if (mSection == Section::Header || mSection == Section::Tables || mSection == Section::Entities)
                *mOut += "0\nENDSEC\n";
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

void DxfGuard::Impl::sectionStart(std::string_view name) {
    if (name == "HEADER")
        mSection = Section::Header;
    else if (name == "TABLES")
        mSection = Section::Tables;
    else if (name == "ENTITIES")
        mSection = Section::Entities;
    else
        mSection = Section::Other; // classes, blocks, objects, thumbnail: not read
    if (mSection != Section::Other) {
        *mOut += "0\nSECTION\n";
        put(*mOut, 2, name);
    }
    mInEntity = false;
    mInLayerRecord = false;
}

void DxfGuard::Impl::headerGroup(int code, std::string_view value) {
    if (code == 9) {
        mHeaderVariable = std::string(trimmed(value));
        return;
    }
    if (mHeaderVariable == "$ACADVER" && code == 1) {
        const std::string_view v = trimmed(value).substr(0, 16);
        mVersion = QByteArray(v.data(), qsizetype(v.size()));
        // AC1021 (AutoCAD 2007) and later store strings as UTF-8.
        mUtf8 = v.size() >= 6 && v.substr(0, 2) == "AC" && integer(v.substr(2)) >= 1021;
    } else if (mHeaderVariable == "$DWGCODEPAGE" && code == 3) {
        mCodePage = QByteArray(value.data(), qsizetype(std::min<std::size_t>(value.size(), 32)));
        mUtf8 = mUtf8 || mCodePage.trimmed().toUpper().startsWith("UTF");
    }
}

void DxfGuard::Impl::tablesGroup(int code, std::string_view value) {
    if (code == 0) {
        mInLayerRecord = trimmed(value) == "LAYER";
        if (!mInLayerRecord)
            return;
        hold(kLayerBytes, 0);
    } else if (!mInLayerRecord || code == 5 || code == 330 || code == 360 || code == 102) {
        return;
    }
    put(*mOut, code, value);
}

QByteArray DxfGuard::Impl::internedType(std::string_view type) {
    for (const QByteArray& t : mTypes)
        if (std::string_view(t.constData(), std::size_t(t.size())) == type)
            return t;
    QByteArray t(type.data(), qsizetype(std::min<std::size_t>(type.size(), 64)));
    if (mTypes.size() < 256)
        mTypes.push_back(t);
    return t;
}

void DxfGuard::Impl::entityStart(std::string_view type, int line) {
    entityEnd();
    mInEntity = true;
    mBody.clear();
    mEntity = EntityNotes();
    mEntity.type = internedType(type);
    mEntity.line = line;
    mPaperSpace = false;
    mAwaitLoopCount = false;
    mPatternData = false;
    mInEdges = false;
    mEdges = mEdgeType = 0;
    mEdgeGroups = 0;
    mHatchPathVertices = mHatchEdges = mHatchBoundaryVertices = 0;
    mHas50 = mHasDirection = false;
    mAngle50 = mDirectionX = mDirectionY = 0.0;
    if (type == "LWPOLYLINE" || type == "POLYLINE") {
        const std::size_t vertices = mPolylines < mCounts.vertices.size() ? mCounts.vertices[mPolylines] : 0;
        ++mPolylines;
        // An outline too large for what the drawing may hold is refused before it is made.
        hold(0, qint64(vertices * sizeof(Vertex)));
        if (type == "LWPOLYLINE")
            mEntity.vertices.reserve(vertices);
        else
            mEntity.vertexCount = vertices;
    }
}

void DxfGuard::Impl::entityGroup(int code, std::string_view value) {
    const QByteArray& type = mEntity.type;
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
        mEntity.flags = integer(value);
        break;
    default:
        break;
    }
    if (type == "LWPOLYLINE") {
        // The vertices are read here; dxflib gets none of them.
        if (code == 90 || code == 10 || code == 20 || code == 30 || code == 40 || code == 41 || code == 42)
            return lwPolylineGroup(code, value);
        if (code == 43)
            mEntity.constantWidth = number(value);
    } else if (type == "POLYLINE" || type == "VERTEX") {
        if (code == 40) {
            mEntity.startWidth = number(value);
            mEntity.hasStartWidth = true;
        } else if (code == 41) {
            mEntity.endWidth = number(value);
            mEntity.hasEndWidth = true;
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
            mEntity.referenceWidth = number(value);
        }
    } else if (type == "HATCH") {
        hatchGroup(code, value);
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

void DxfGuard::Impl::lwPolylineGroup(int code, std::string_view value) {
    std::vector<Vertex>& vertices = mEntity.vertices;
    // As dxflib reads them: each 10 begins a vertex, the other groups belong to the last one (and
    // are nobody's before the first); the 30 of a vertex is dropped, the elevation being the Z.
    if (code == 10)
        vertices.emplace_back();
    if (vertices.empty() || code == 90 || code == 30)
        return;
    Vertex& v = vertices.back();
    if (code == 10 || code == 20) {
        if (!finiteNumber(value))
            mEntity.unusableVertex = true;
        (code == 10 ? v.x : v.y) = number(value);
    } else if (code == 40) {
        v.startWidth = number(value);
    } else if (code == 41) {
        v.endWidth = number(value);
    } else if (code == 42) {
        v.bulge = number(value);
    }
}

void DxfGuard::Impl::hatchGroup(int code, std::string_view value) {
    if (code == 92) {
        hatchLoopEnd();
        mEntity.hatch.loops.push_back({integer(value), 0});
        mAwaitLoopCount = true;
        mInEdges = (mEntity.hatch.loops.back().flags & 2) == 0;
        mEdges = 0;
    } else if (mInEdges && code == 72) {
        hatchEdgeEnd();
        mEdgeType = integer(value);
        ++mEdges;
        ++mHatchEdges;
        mHatchBoundaryVertices += mEdgeType == 3 ? kEllipseVertices : 3;
    } else if (mInEdges && (code == 97 || code == 75 || code == 76 || code == 78 || code == 98)) {
        hatchLoopEnd();
    } else if (mInEdges && mEdgeType != 0) {
        static const int tracked[] = {10, 20, 11, 21, 40, 50, 51, 73};
        for (unsigned bit = 0; bit < std::size(tracked); ++bit)
            if (code == tracked[bit])
                mEdgeGroups |= 1u << bit;
        if (mEdgeType == 4 && (code == 10 || code == 11))
            ++mHatchBoundaryVertices; // a spline's control or fit point
    } else if (!mInEdges && !mEntity.hatch.loops.empty() && !mPatternData && code == 10) {
        ++mHatchPathVertices;
        ++mHatchBoundaryVertices;
    }
    if (code == 93 && mAwaitLoopCount) {
        mEntity.hatch.loops.back().count = std::max(0, integer(value));
        mAwaitLoopCount = false;
    } else if (code == 78) {
        mPatternData = true;
    } else if (code == 98) {
        mPatternData = false;
    } else if (mPatternData) {
        std::vector<HatchPatternLine>& lines = mEntity.hatch.patternLines;
        if (code == 53) {
            lines.emplace_back();
            lines.back().angle = number(value);
        } else if (!lines.empty()) {
            HatchPatternLine& l = lines.back();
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

// dxflib leaves an edge's fields unset when the file omits their groups, and reads them all the
// same; a hatch with such an edge, or with fewer edges than it declares, is left out whole.
void DxfGuard::Impl::hatchEdgeEnd() {
    if (mEdgeType == 0)
        return;
    // Bits of 10, 20, 11, 21, 40, 50, 51, 73 that lines, arcs and ellipses need (splines' data is
    // kept in lists, which are never unset).
    constexpr unsigned kLine = 0x0f, kArc = 0x01 | 0x02 | 0x10 | 0x20 | 0x40 | 0x80, kEllipse = 0xff;
    const unsigned need = mEdgeType == 1 ? kLine : mEdgeType == 2 ? kArc : mEdgeType == 3 ? kEllipse : 0;
    if (mEdgeType < 1 || mEdgeType > 4 || (mEdgeGroups & need) != need)
        mEntity.hatch.broken = true;
    mEdgeType = 0;
    mEdgeGroups = 0;
}

void DxfGuard::Impl::hatchLoopEnd() {
    hatchEdgeEnd();
    if (mInEdges && !mEntity.hatch.loops.empty() && mEdges != mEntity.hatch.loops.back().count)
        mEntity.hatch.broken = true;
    mInEdges = false;
}

void DxfGuard::Impl::skipKind(const QByteArray& kind, int line) {
    auto [it, added] = mSkippedKinds.try_emplace(kind, 0, line);
    ++it->second.first;
}

qint64 DxfGuard::Impl::heldBytes(const EntityNotes& notes) const {
    const QByteArray& type = notes.type;
    qint64 bytes = qint64(sizeof(Entity));
    if (type == "LWPOLYLINE") {
        bytes += qint64(notes.vertices.capacity() * sizeof(Vertex));
    } else if (type == "POLYLINE") {
        bytes += qint64(notes.vertexCount * sizeof(Vertex));
    } else if (type == "MTEXT" || type == "TEXT") {
        // Its characters, two bytes each, at most as many as the bytes of its groups.
        bytes += qint64(sizeof(Text)) + 64 + 2 * qint64(mBody.size());
    } else if (type == "HATCH") {
        bytes += qint64(sizeof(Hatch)) + 64 + qint64(notes.hatch.loops.size() * sizeof(HatchLoop)) +
                 mHatchBoundaryVertices * qint64(sizeof(Vertex));
        for (const HatchPatternLine& l : notes.hatch.patternLines)
            bytes += qint64(sizeof(HatchPatternLine) + l.dashes.size() * sizeof(double));
    }
    return bytes;
}

qint64 DxfGuard::Impl::passingBytes(const EntityNotes& notes) const {
    // Its groups, here and in the block dxflib reads; a hatch's boundary as dxflib and the reader
    // keep it until the hatch is complete; a text as dxflib gathers it.
    qint64 bytes = 2 * qint64(mBody.size());
    if (notes.type == "HATCH")
        bytes += mHatchEdges * kHatchEdgeBytes + mHatchPathVertices * kHatchPathVertexBytes;
    else if (notes.type == "MTEXT" || notes.type == "TEXT")
        bytes += 2 * qint64(mBody.size());
    return bytes;
}

void DxfGuard::Impl::hold(qint64 bytes, qint64 passing) {
    mHeld += bytes;
    if (mHeld + passing <= mHeldLimit)
        return;
    throw Error(QStringLiteral("Drawing %1 is not read: what it holds would take more than the %2 MB of "
                               "memory a drawing of %3 MB may take. Remove what is not needed from it "
                               "(layers, blocks) and save it again.")
                    .arg(mSource)
                    .arg(mHeldLimit >> 20)
                    .arg((mBytes.size() + (1 << 20) - 1) >> 20));
}

void DxfGuard::Impl::entityEnd() {
    if (!mInEntity)
        return;
    mInEntity = false;
    const QByteArray type = mEntity.type;
    const bool part = type == "VERTEX" || type == "SEQEND";
    if (part) {
        if (mSequence == Sequence::Dropped || mSequence == Sequence::None) {
            // Parts of a polyline left out go with it; a vertex outside any polyline is noted.
            if (mSequence == Sequence::None && type == "VERTEX")
                skipKind(type, mEntity.line);
            if (type == "SEQEND")
                mSequence = Sequence::None;
            return;
        }
        if (type == "SEQEND")
            mSequence = Sequence::None;
    } else {
        mSequence = Sequence::None;
        if (mPaperSpace) {
            ++mPaperSpaceEntities;
            if (type == "POLYLINE")
                mSequence = Sequence::Dropped;
            return;
        }
        if (!isModelledKind(std::string_view(type.constData(), std::size_t(type.size())))) {
            skipKind(type, mEntity.line);
            return;
        }
        if (type == "POLYLINE") {
            // Polygon meshes (16) and polyface meshes (64) are surfaces, not outlines.
            if (mEntity.flags & (16 | 64)) {
                skipKind("POLYLINE (mesh)", mEntity.line);
                mSequence = Sequence::Dropped;
                return;
            }
            mSequence = Sequence::Kept;
        }
        hold(heldBytes(mEntity), passingBytes(mEntity) + qint64(mOut->size()));
    }
    if (type == "LWPOLYLINE") {
        // A vertex without widths of its own has the polyline's constant width.
        for (Vertex& v : mEntity.vertices)
            if (v.startWidth == 0.0 && v.endWidth == 0.0)
                v.startWidth = v.endWidth = mEntity.constantWidth;
    } else if (type == "HATCH") {
        hatchLoopEnd();
    } else if (type == "MTEXT") {
        if (mHasDirection && (mDirectionX != 0.0 || mDirectionY != 0.0))
            mEntity.rotation = std::atan2(mDirectionY, mDirectionX) * 180.0 / std::numbers::pi;
        else if (mHas50)
            mEntity.rotation = mAngle50;
    }
    mNotes.push_back(std::move(mEntity));
    mEntity = EntityNotes();
    ++mHandles;
    std::string& out = *mOut;
    out += "0\n";
    out.append(type.constData(), std::size_t(type.size()));
    out += "\n5\n";
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, mHandles, 16);
    out.append(digits, r.ptr);
    out += '\n';
    if (type == "LWPOLYLINE")
        out += "90\n0\n";
    out += mBody;
    if (mBody.capacity() > DxfGuard::kBlockBytes)
        std::string().swap(mBody);
    if (out.size() >= DxfGuard::kBlockBytes)
        mBlockFull = true;
}

void DxfGuard::Impl::put(std::string& to, int code, std::string_view value) {
    if (value.size() > std::size_t(kMaxValueBytes)) {
        std::size_t cut = std::size_t(kMaxValueBytes);
        // Do not split a UTF-8 sequence: back up over continuation bytes.
        while (mUtf8 && cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80)
            --cut;
        value = value.substr(0, cut);
        ++mShortenedValues;
    }
    char digits[16];
    const auto r = std::to_chars(digits, digits + sizeof digits, code);
    to.append(digits, r.ptr);
    to += '\n';
    to.append(value);
    to += '\n';
}

DxfGuard::DxfGuard(const QByteArray& bytes, const QString& sourceName, qint64 heldLimit, Feedback* feedback)
    : mImpl(std::make_unique<Impl>(bytes, sourceName, heldLimit, feedback)) {}

DxfGuard::~DxfGuard() = default;

bool DxfGuard::next(std::string& out) {
    return mImpl->next(out);
}

bool DxfGuard::finished() const {
    return mImpl->mFinished;
}

EntityNotes* DxfGuard::notes(long handle) {
    const long index = handle - mImpl->mFirstHandle;
    if (index < 0 || index >= long(mImpl->mNotes.size()))
        return nullptr;
    return &mImpl->mNotes[std::size_t(index)];
}

void DxfGuard::releaseBefore(long handle) {
    while (!mImpl->mNotes.empty() && mImpl->mFirstHandle < handle) {
        mImpl->mNotes.pop_front();
        ++mImpl->mFirstHandle;
    }
}

std::size_t DxfGuard::entityCount() const {
    return mImpl->mCounts.entities;
}

double DxfGuard::progress() const {
    return mImpl->progress();
}

const QByteArray& DxfGuard::version() const {
    return mImpl->mVersion;
}

const QByteArray& DxfGuard::codePage() const {
    return mImpl->mCodePage;
}

const std::map<QByteArray, std::pair<int, int>>& DxfGuard::skippedKinds() const {
    return mImpl->mSkippedKinds;
}

int DxfGuard::paperSpaceEntities() const {
    return mImpl->mPaperSpaceEntities;
}

int DxfGuard::shortenedValues() const {
    return mImpl->mShortenedValues;
}

GuardedDxf guardDxf(const QByteArray& bytes, const QString& sourceName, Feedback* feedback) {
    DxfGuard guard(bytes, sourceName, std::numeric_limits<qint64>::max(), feedback);
    GuardedDxf out;
    while (guard.next(out.text)) {
    }
    for (long handle = 1; EntityNotes* notes = guard.notes(handle); ++handle)
        out.entities.push_back(std::move(*notes));
    out.version = guard.version();
    out.codePage = guard.codePage();
    out.skippedKinds = guard.skippedKinds();
    out.paperSpaceEntities = guard.paperSpaceEntities();
    out.shortenedValues = guard.shortenedValues();
    return out;
}

} // namespace plat::cad::detail

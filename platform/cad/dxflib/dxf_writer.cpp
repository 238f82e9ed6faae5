// Writing the drawing model as an AutoCAD 2000 DXF file through dxflib's writer.
#include "platform/cad/dxf_writer.h"

#include "platform/cad/dxflib/dxf_text_codec.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSaveFile>

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>

namespace plat::cad {

namespace {

constexpr int kEntitiesPerPoll = 4096;
// A file is written a piece of this many bytes at a time.
constexpr qsizetype kPieceBytes = qsizetype(1) << 20;

// Handles the tables, blocks and objects take, at most, before and after the entities.
constexpr unsigned kHandlesBesideEntities = 0x400;
// dxflib gives the objects it writes fixed handles up to 0x40, the tables' entries handles from a
// counter that starts below them: the counter starts above them, so that no handle is given twice.
constexpr unsigned long kFirstCountedHandle = 0x41;
// The block record of model space, which owns the drawing's entities (a handle dxflib fixes).
constexpr unsigned kModelSpaceRecord = 0x1F;

// dxflib's writer, sending its groups to memory, or only counting their bytes. Its own real
// formatting prints 16 decimals into a 256-byte buffer (a large coordinate overflows it) and
// loses small values; here each real is written in the shortest form that reads back as the
// same double.
class MemoryWriter : public DL_WriterA {
public:
    /// Writes into `out`, or, when it is null, only counts what it would write; `flush` (may be
    /// empty) takes the bytes of `out` away whenever they reach a piece.
    explicit MemoryWriter(QByteArray* out, std::function<void()> flush = {})
        // The base class opens a file of the given name; an empty name opens none.
        : DL_WriterA("", DL_Codes::AC1015), mOut(out), mFlush(std::move(flush)) {
        m_handle = kFirstCountedHandle;
    }

    void dxfReal(int gc, double value) const override {
        char buffer[64];
        char* end = std::to_chars(buffer, buffer + sizeof buffer - 2, value).ptr;
        if (std::string_view(buffer, std::size_t(end - buffer)).find_first_of(".en") ==
            std::string_view::npos) {
            *end++ = '.';
            *end++ = '0';
        }
        put(gc, std::string_view(buffer, std::size_t(end - buffer)));
    }
    void dxfInt(int gc, int value) const override {
        char buffer[16];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        put(gc, std::string_view(buffer, std::size_t(r.ptr - buffer)));
    }
    void dxfHex(int gc, int value) const override { hex(gc, unsigned(value)); }
    void hex(int gc, unsigned long value) const {
        char buffer[24];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
        for (char* c = buffer; c < r.ptr; ++c)
            *c = char(std::toupper(static_cast<unsigned char>(*c)));
        put(gc, std::string_view(buffer, std::size_t(r.ptr - buffer)));
    }
    void dxfString(int gc, const char* value) const override { put(gc, value ? value : ""); }
    void dxfString(int gc, const std::string& value) const override { put(gc, value); }
    void dxfString(int gc, std::string_view value) const { put(gc, value); }

    /// The bytes written (or counted) so far.
    qint64 size() const { return mSize; }
    /// The handle the next object written gets.
    void setNextHandle(unsigned long handle) { m_handle = handle; }

private:
    void put(int gc, std::string_view value) const {
        // Group codes right-aligned in three columns, as AutoCAD writes them.
        char code[8] = {' ', ' '};
        const auto r = std::to_chars(code + 2, code + sizeof code, gc);
        const char* first = std::min<const char*>(code + 2, r.ptr - 3);
        const std::size_t width = std::size_t(r.ptr - first);
        mSize += qint64(width + value.size() + 2);
        if (!mOut)
            return;
        mOut->append(first, qsizetype(width));
        mOut->append('\n');
        mOut->append(value.data(), qsizetype(value.size()));
        mOut->append('\n');
        if (mFlush && mOut->size() >= kPieceBytes)
            mFlush();
    }

    QByteArray* mOut;
    std::function<void()> mFlush;
    mutable qint64 mSize = 0;
};

bool finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool finite(const std::vector<Vertex>& vertices) {
    for (const Vertex& v : vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.bulge) ||
            !std::isfinite(v.startWidth) || !std::isfinite(v.endWidth))
            return false;
    return true;
}

bool finite(const Entity& e) {
    struct Visitor {
        bool operator()(const Point& p) const { return finite(p.position); }
        bool operator()(const Line& l) const { return finite(l.start) && finite(l.end); }
        bool operator()(const Circle& c) const { return finite(c.center) && std::isfinite(c.radius); }
        bool operator()(const Arc& a) const {
            return finite(a.center) && std::isfinite(a.radius) && std::isfinite(a.startAngle) &&
                   std::isfinite(a.endAngle);
        }
        bool operator()(const Polyline& p) const { return finite(p.vertices); }
        bool operator()(const Boxed<Text>& boxed) const {
            const Text& t = *boxed;
            return finite(t.position) && std::isfinite(t.height) && std::isfinite(t.rotation) &&
                   std::isfinite(t.width);
        }
        bool operator()(const Boxed<Hatch>& boxed) const {
            const Hatch& h = *boxed;
            for (const HatchLoop& loop : h.loops)
                if (!finite(loop.vertices))
                    return false;
            for (const HatchPatternLine& l : h.patternLines) {
                if (!std::isfinite(l.angle) || !std::isfinite(l.baseX) || !std::isfinite(l.baseY) ||
                    !std::isfinite(l.offsetX) || !std::isfinite(l.offsetY))
                    return false;
                for (double d : l.dashes)
                    if (!std::isfinite(d))
                        return false;
            }
            return std::isfinite(h.patternAngle) && std::isfinite(h.patternScale);
        }
    };
    return std::visit(Visitor{}, e.shape);
}

std::string encoded(const QString& text) {
    return detail::encodeDxfString(text).toStdString();
}

class DxfExporter {
public:
    /// Writes into `out`, or, when it is null, only counts the bytes; `flush` (may be empty) takes
    /// the bytes of `out` away a piece at a time.
    DxfExporter(const Drawing& drawing, QByteArray* out, Feedback* feedback, std::function<void()> flush = {})
        : mDrawing(drawing), mOut(out), mFeedback(feedback), mWriter(out, flush), mPieces(bool(flush)) {}

    /// The bytes written (or counted).
    qint64 run();

private:
    void header();
    void tables();
    void blocks();
    void objects();
    void entity(const Entity& e);
    // The groups every entity begins with: its kind, handle, owner, layer and colour; returns the
    // handle.
    unsigned long begin(const char* kind, const Entity& e, unsigned long owner = kModelSpaceRecord);
    void polyline(const Polyline& p, const Entity& e);
    void text(const Text& t, const Entity& e);
    void hatch(const Hatch& h, const Entity& e);
    unsigned handleSeed() const;

    const Drawing& mDrawing;
    QByteArray* mOut;
    Feedback* mFeedback;
    std::vector<std::string> mLayerNames;
    DL_Dxf mDxf;
    MemoryWriter mWriter;
    bool mPieces;
};

qint64 DxfExporter::run() {
    const auto& entities = mDrawing.entities();
    for (std::size_t i = 0; i < entities.size(); ++i)
        if (!finite(entities[i]))
            throw Error(
                QStringLiteral("The drawing cannot be written: its %1 entity number %2 on layer \"%3\" has "
                               "a coordinate or size that is not a number.")
                    .arg(entities[i].typeName())
                    .arg(i + 1)
                    .arg(mDrawing.layer(entities[i].layer).name));
    for (const Layer& l : mDrawing.layers())
        mLayerNames.push_back(encoded(l.name));
    if (mOut)
        mOut->reserve(mPieces ? kPieceBytes + 4096 : qsizetype(entities.size()) * 200 + 16384);
    MemoryWriter& dw = mWriter;

    header();
    tables();
    blocks();
    dw.sectionEntities();
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (mFeedback && i % kEntitiesPerPoll == 0) {
            if (mFeedback->isCanceled())
                throw Abort();
            mFeedback->setProgress(100.0 * double(i) / double(entities.size()));
        }
        entity(entities[i]);
    }
    dw.sectionEnd();
    objects();
    dw.dxfEOF();
    if (mFeedback)
        mFeedback->setProgress(100.0);
    return dw.size();
}

unsigned DxfExporter::handleSeed() const {
    unsigned handles =
        kHandlesBesideEntities + unsigned(kFirstCountedHandle) + unsigned(mDrawing.layerCount());
    for (const Entity& e : mDrawing.entities()) {
        const Polyline* p = e.polyline();
        handles += p && p->type == Polyline::Type::Polyline ? unsigned(p->vertices.size()) + 2 : 1;
    }
    return handles;
}

void DxfExporter::header() {
    MemoryWriter& dw = mWriter;
    // dxflib's own header gives a fixed handle seed that larger drawings pass; this one lies above
    // every handle the file uses.
    dw.sectionHeader();
    dw.dxfString(9, "$ACADVER");
    dw.dxfString(1, "AC1015");
    dw.dxfString(9, "$HANDSEED");
    dw.hex(5, handleSeed());
    dw.dxfString(9, "$DWGCODEPAGE");
    dw.dxfString(3, "ANSI_1252");
    if (const auto e = mDrawing.extents(ExtentsScope::AllLayers)) {
        dw.dxfString(9, "$EXTMIN");
        dw.coord(10, e->xmin, e->ymin, 0.0);
        dw.dxfString(9, "$EXTMAX");
        dw.coord(10, e->xmax, e->ymax, 0.0);
    }
    dw.sectionEnd();
}

void DxfExporter::tables() {
    MemoryWriter& dw = mWriter;
    dw.sectionTables();
    mDxf.writeVPort(dw);

    dw.tableLinetypes(3);
    mDxf.writeLinetype(dw, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    mDxf.writeLinetype(dw, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    mDxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    dw.tableEnd();

    // Every DXF file has a layer "0"; a drawing built in code may not.
    const bool addZero = mDrawing.findLayer(QStringLiteral("0")) < 0;
    dw.tableLayers(mDrawing.layerCount() + (addZero ? 1 : 0));
    if (addZero)
        mDxf.writeLayer(dw, DL_LayerData("0", 0), DL_Attributes("", 7, -1, "CONTINUOUS", 1.0));
    for (int i = 0; i < mDrawing.layerCount(); ++i) {
        const Layer& l = mDrawing.layer(i);
        int index =
            l.color.kind() == Color::Kind::Index || l.color.kind() == Color::Kind::Rgb ? l.color.index() : 7;
        // A layer that is off keeps its colour as a negative number.
        if (!l.visible)
            index = -index;
        DL_Attributes a("", index, -1, "CONTINUOUS", 1.0);
        if (l.color.kind() == Color::Kind::Rgb)
            a.setColor24(int(l.color.rgb()));
        mDxf.writeLayer(dw, DL_LayerData(mLayerNames[std::size_t(i)], l.frozen ? 1 : 0), a);
    }
    dw.tableEnd();

    dw.tableStyle(1);
    mDxf.writeStyle(dw, DL_StyleData("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
    dw.tableEnd();
    mDxf.writeView(dw);
    mDxf.writeUcs(dw);
    dw.tableAppid(1);
    mDxf.writeAppid(dw, "ACAD");
    dw.tableEnd();
    mDxf.writeDimStyle(dw, 2.5, 0.625, 0.625, 0.625, 2.5);
    mDxf.writeBlockRecord(dw);
    dw.tableEnd();
    dw.sectionEnd();
}

void DxfExporter::blocks() {
    MemoryWriter& dw = mWriter;
    dw.sectionBlocks();
    for (const char* name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        mDxf.writeBlock(dw, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
        mDxf.writeEndBlock(dw, name);
    }
    dw.sectionEnd();
}

// dxflib writes the objects every file needs (the dictionaries, the layouts) without their owners,
// which readers then repair: each is written here with the dictionary that lists it as its owner
// (the root dictionary has none).
void DxfExporter::objects() {
    QByteArray written;
    {
        // Some of them take their handles from the counter, after the entities'.
        MemoryWriter scratch(&written);
        scratch.setNextHandle(mWriter.getNextHandle());
        mDxf.writeObjects(scratch);
        mDxf.writeObjectsEnd(scratch);
        mWriter.setNextHandle(scratch.getNextHandle());
    }
    struct Group {
        QByteArray code, value;
    };
    std::vector<Group> groups;
    const QList<QByteArray> lines = written.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
        groups.push_back({lines[i].trimmed(), lines[i + 1]});
    QHash<QByteArray, QByteArray> owners;
    QByteArray current;
    for (const Group& g : groups) {
        if (g.code == "0")
            current.clear();
        else if (g.code == "5")
            current = g.value;
        else if (g.code == "350" || g.code == "360")
            owners.insert(g.value, current);
    }
    const auto view = [](const QByteArray& bytes) {
        return std::string_view(bytes.constData(), std::size_t(bytes.size()));
    };
    for (const Group& g : groups) {
        const int code = g.code.toInt();
        mWriter.dxfString(code, view(g.value));
        if (code == 5)
            mWriter.dxfString(330, view(owners.value(g.value, QByteArrayLiteral("0"))));
    }
}

unsigned long DxfExporter::begin(const char* kind, const Entity& e, unsigned long owner) {
    MemoryWriter& dw = mWriter;
    dw.dxfString(0, kind);
    const unsigned long handle = dw.handle();
    dw.hex(330, owner);
    dw.dxfString(100, "AcDbEntity");
    dw.dxfString(8, mLayerNames[std::size_t(e.layer)]);
    // "By layer" is every reader's default colour, and the default line type, weight and scale
    // are not written either.
    switch (e.color.kind()) {
    case Color::Kind::ByLayer:
        break;
    case Color::Kind::ByBlock:
        dw.dxfInt(62, 0);
        break;
    case Color::Kind::Index:
        dw.dxfInt(62, e.color.index());
        break;
    case Color::Kind::Rgb:
        dw.dxfInt(62, e.color.index());
        dw.dxfInt(420, int(e.color.rgb()));
        break;
    }
    return handle;
}

void DxfExporter::entity(const Entity& e) {
    MemoryWriter& dw = mWriter;
    if (const Point* p = e.point()) {
        begin("POINT", e);
        dw.dxfString(100, "AcDbPoint");
        dw.coord(10, p->position.x, p->position.y, p->position.z);
    } else if (const Line* l = e.line()) {
        begin("LINE", e);
        dw.dxfString(100, "AcDbLine");
        dw.coord(10, l->start.x, l->start.y, l->start.z);
        dw.coord(11, l->end.x, l->end.y, l->end.z);
    } else if (const Circle* c = e.circle()) {
        begin("CIRCLE", e);
        dw.dxfString(100, "AcDbCircle");
        dw.coord(10, c->center.x, c->center.y, c->center.z);
        dw.dxfReal(40, c->radius);
    } else if (const Arc* r = e.arc()) {
        begin("ARC", e);
        dw.dxfString(100, "AcDbCircle");
        dw.coord(10, r->center.x, r->center.y, r->center.z);
        dw.dxfReal(40, r->radius);
        dw.dxfString(100, "AcDbArc");
        dw.dxfReal(50, r->startAngle);
        dw.dxfReal(51, r->endAngle);
    } else if (const Polyline* p = e.polyline()) {
        polyline(*p, e);
    } else if (const Text* t = e.text()) {
        text(*t, e);
    } else if (const Hatch* h = e.hatch()) {
        hatch(*h, e);
    }
}

void DxfExporter::text(const Text& t, const Entity& e) {
    MemoryWriter& dw = mWriter;
    const std::string content = encoded(t.content);
    if (t.type == Text::Type::MText) {
        begin("MTEXT", e);
        dw.dxfString(100, "AcDbMText");
        dw.coord(10, t.position.x, t.position.y, t.position.z);
        dw.dxfReal(40, t.height);
        dw.dxfReal(41, t.width);
        dw.dxfInt(71, int(t.attachment));
        dw.dxfInt(72, 1); // left to right
        // A text longer than a value holds goes in pieces of 250 characters, the last one in 1.
        std::size_t at = 0;
        for (; content.size() - at > 250; at += 250)
            dw.dxfString(3, std::string_view(content).substr(at, 250));
        dw.dxfString(1, std::string_view(content).substr(at));
        dw.dxfString(7, "Standard");
        dw.dxfReal(50, t.rotation);
        dw.dxfInt(73, 1);
        dw.dxfReal(44, 1.0);
        return;
    }
    const int k = int(t.attachment) - 1;
    const int h = k % 3;                                 // left, centre, right
    const int v = k / 3 == 0 ? 3 : (k / 3 == 1 ? 2 : 0); // top, middle, base line
    begin("TEXT", e);
    dw.dxfString(100, "AcDbText");
    dw.coord(10, t.position.x, t.position.y, t.position.z);
    dw.dxfReal(40, t.height);
    dw.dxfString(1, content);
    dw.dxfReal(50, t.rotation);
    dw.dxfReal(41, 1.0);
    dw.dxfString(7, "Standard");
    dw.dxfInt(71, 0);
    dw.dxfInt(72, h);
    dw.coord(11, t.position.x, t.position.y, t.position.z);
    dw.dxfString(100, "AcDbText");
    dw.dxfInt(73, v);
}

void DxfExporter::polyline(const Polyline& p, const Entity& e) {
    MemoryWriter& dw = mWriter;
    bool bulges = false, widths = false, sameWidth = true;
    for (const Vertex& v : p.vertices) {
        bulges = bulges || v.bulge != 0.0;
        widths = widths || v.startWidth != 0.0 || v.endWidth != 0.0;
        sameWidth = sameWidth && v.startWidth == v.endWidth && v.startWidth == p.vertices.front().startWidth;
    }
    if (p.type == Polyline::Type::LwPolyline) {
        begin("LWPOLYLINE", e);
        dw.dxfString(100, "AcDbPolyline");
        dw.dxfInt(90, int(p.vertices.size()));
        dw.dxfInt(70, p.closed ? 1 : 0);
        if (widths && sameWidth)
            dw.dxfReal(43, p.vertices.front().startWidth);
        if (!p.vertices.empty() && p.vertices.front().z != 0.0)
            dw.dxfReal(38, p.vertices.front().z);
        for (const Vertex& v : p.vertices) {
            dw.dxfReal(10, v.x);
            dw.dxfReal(20, v.y);
            if (widths && !sameWidth) {
                dw.dxfReal(40, v.startWidth);
                dw.dxfReal(41, v.endWidth);
            }
            if (v.bulge != 0.0)
                dw.dxfReal(42, v.bulge);
        }
        return;
    }
    // A 3D polyline keeps every vertex's Z but has neither arcs nor widths; a 2D one has both
    // and still carries the vertices' Z for readers that take it. Its vertices and its end belong
    // to it.
    const bool threeD = !bulges && !widths;
    const unsigned long owner = begin("POLYLINE", e);
    dw.dxfString(100, threeD ? "AcDb3dPolyline" : "AcDb2dPolyline");
    dw.dxfInt(66, 1);
    dw.coord(10, 0.0, 0.0, 0.0);
    dw.dxfInt(70, (p.closed ? 1 : 0) | (threeD ? 8 : 0));
    for (const Vertex& v : p.vertices) {
        begin("VERTEX", e, owner);
        dw.dxfString(100, "AcDbVertex");
        dw.dxfString(100, threeD ? "AcDb3dPolylineVertex" : "AcDb2dVertex");
        dw.coord(10, v.x, v.y, v.z);
        if (v.startWidth != 0.0 || v.endWidth != 0.0) {
            dw.dxfReal(40, v.startWidth);
            dw.dxfReal(41, v.endWidth);
        }
        if (v.bulge != 0.0)
            dw.dxfReal(42, v.bulge);
        dw.dxfInt(70, threeD ? 32 : 0);
    }
    begin("SEQEND", e, owner);
}

void DxfExporter::hatch(const Hatch& h, const Entity& e) {
    MemoryWriter& dw = mWriter;
    begin("HATCH", e);
    dw.dxfString(100, "AcDbHatch");
    dw.coord(10, 0.0, 0.0, 0.0);
    dw.coord(210, 0.0, 0.0, 1.0);
    const std::string name = encoded(h.solid ? QStringLiteral("SOLID") : h.patternName);
    dw.dxfString(2, name);
    dw.dxfInt(70, h.solid ? 1 : 0);
    dw.dxfInt(71, 0); // not associative: no boundary objects are written
    dw.dxfInt(91, int(h.loops.size()));
    for (const HatchLoop& loop : h.loops) {
        bool bulges = false;
        for (const Vertex& v : loop.vertices)
            bulges = bulges || v.bulge != 0.0;
        dw.dxfInt(92, loop.flags | 2);
        dw.dxfInt(72, bulges ? 1 : 0);
        dw.dxfInt(73, 1);
        dw.dxfInt(93, int(loop.vertices.size()));
        for (const Vertex& v : loop.vertices) {
            dw.dxfReal(10, v.x);
            dw.dxfReal(20, v.y);
            if (bulges)
                dw.dxfReal(42, v.bulge);
        }
        dw.dxfInt(97, 0);
    }
    dw.dxfInt(75, 0); // odd parity: areas inside an odd number of loops are filled
    const QString upper = h.patternName.toUpper();
    dw.dxfInt(76, h.solid ? 1 : (upper == QLatin1String("USER") || upper == QLatin1String("_USER") ? 0 : 1));
    if (!h.solid) {
        dw.dxfReal(52, h.patternAngle);
        dw.dxfReal(41, h.patternScale);
        dw.dxfInt(77, 0);
        dw.dxfInt(78, int(h.patternLines.size()));
        for (const HatchPatternLine& l : h.patternLines) {
            dw.dxfReal(53, l.angle);
            dw.dxfReal(43, l.baseX);
            dw.dxfReal(44, l.baseY);
            dw.dxfReal(45, l.offsetX);
            dw.dxfReal(46, l.offsetY);
            dw.dxfInt(79, int(l.dashes.size()));
            for (double d : l.dashes)
                dw.dxfReal(49, d);
        }
    }
    dw.dxfInt(98, 0);
}

} // namespace

QByteArray writeDxf(const Drawing& drawing, Feedback* feedback) {
    QByteArray out;
    DxfExporter(drawing, &out, feedback).run();
    return out;
}

qint64 writtenDxfSize(const Drawing& drawing, Feedback* feedback) {
    return DxfExporter(drawing, nullptr, feedback).run();
}

void writeDxfFile(const Drawing& drawing, const QString& path, Feedback* feedback, qint64 maxFileBytes) {
    // Counting takes about a tenth of the time writing does.
    StepFeedback counting(feedback, 0.0, 10.0), writing(feedback, 10.0, 100.0);
    const qint64 size = writtenDxfSize(drawing, feedback ? &counting : nullptr);
    if (size > maxFileBytes)
        throw Error(QStringLiteral("Drawing %1 is not written: as a DXF file it would take %2 bytes, %3 more "
                                   "than the %4 MB (%5 bytes) a DXF drawing may hold to be read again. "
                                   "Remove what is not needed from it (layers, entities) and write it "
                                   "again.")
                        .arg(QFileInfo(path).fileName())
                        .arg(size)
                        .arg(size - maxFileBytes)
                        .arg(maxFileBytes >> 20)
                        .arg(maxFileBytes));
    QSaveFile file(path);
    const auto failed = [&] {
        return IoError(QStringLiteral("Drawing %1 could not be written: %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    QByteArray piece;
    const auto flush = [&] {
        if (file.write(piece) != piece.size())
            throw failed();
        piece.clear();
    };
    DxfExporter(drawing, &piece, feedback ? &writing : nullptr, flush).run();
    flush();
    if (!file.commit())
        throw failed();
}

} // namespace plat::cad

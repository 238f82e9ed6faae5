// Writing the drawing model as an AutoCAD 2000 DXF file through dxflib's writer.
#include "platform/cad/dxf_writer.h"

#include "platform/cad/dxflib/dxf_text_codec.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"

#include <QSaveFile>

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <charconv>
#include <cmath>
#include <numbers>

namespace plat::cad {

namespace {

constexpr int kEntitiesPerPoll = 4096;

// Handles the tables, blocks and objects take, at most, before and after the entities.
constexpr unsigned kHandlesBesideEntities = 0x400;

// dxflib's writer, sending its groups to memory. Its own real formatting prints 16 decimals
// into a 256-byte buffer (a large coordinate overflows it) and loses small values; here each
// real is written in the shortest form that reads back as the same double.
class MemoryWriter : public DL_WriterA {
public:
    explicit MemoryWriter(QByteArray& out)
        // The base class opens a file of the given name; an empty name opens none.
        : DL_WriterA("", DL_Codes::AC1015), mOut(out) {}

    void dxfReal(int gc, double value) const override {
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        std::string_view text(buffer, std::size_t(r.ptr - buffer));
        std::string withPoint;
        if (text.find_first_of(".en") == std::string_view::npos) {
            withPoint = std::string(text) + ".0";
            text = withPoint;
        }
        put(gc, text);
    }
    void dxfInt(int gc, int value) const override { put(gc, std::to_string(value)); }
    void dxfHex(int gc, int value) const override {
        put(gc, QByteArray::number(uint(value), 16).toUpper().toStdString());
    }
    void dxfString(int gc, const char* value) const override { put(gc, value ? value : ""); }
    void dxfString(int gc, const std::string& value) const override { put(gc, value); }

private:
    void put(int gc, std::string_view value) const {
        // Group codes right-aligned in three columns, as AutoCAD writes them.
        if (gc < 10)
            mOut += "  ";
        else if (gc < 100)
            mOut += ' ';
        mOut += QByteArray::number(gc);
        mOut += '\n';
        mOut.append(value.data(), qsizetype(value.size()));
        mOut += '\n';
    }

    QByteArray& mOut;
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
    DxfExporter(const Drawing& drawing, Feedback* feedback) : mDrawing(drawing), mFeedback(feedback) {}

    QByteArray run();

private:
    void header();
    void tables();
    void blocks();
    void entity(const Entity& e);
    DL_Attributes attributes(const Entity& e) const;
    void polyline(const Polyline& p, const DL_Attributes& a);
    void hatch(const Hatch& h, const DL_Attributes& a);
    unsigned handleSeed() const;

    const Drawing& mDrawing;
    Feedback* mFeedback;
    QByteArray mOut;
    std::vector<std::string> mLayerNames;
    DL_Dxf mDxf;
    std::unique_ptr<MemoryWriter> mWriter;
};

QByteArray DxfExporter::run() {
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
    mOut.reserve(qsizetype(entities.size()) * 300 + 16384);
    mWriter = std::make_unique<MemoryWriter>(mOut);
    MemoryWriter& dw = *mWriter;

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
    mDxf.writeObjects(dw);
    mDxf.writeObjectsEnd(dw);
    dw.dxfEOF();
    if (mFeedback)
        mFeedback->setProgress(100.0);
    return std::move(mOut);
}

unsigned DxfExporter::handleSeed() const {
    unsigned handles = kHandlesBesideEntities + 0x30 + unsigned(mDrawing.layerCount());
    for (const Entity& e : mDrawing.entities()) {
        const Polyline* p = e.polyline();
        handles += p && p->type == Polyline::Type::Polyline ? unsigned(p->vertices.size()) + 2 : 1;
    }
    return handles;
}

void DxfExporter::header() {
    MemoryWriter& dw = *mWriter;
    // dxflib's own header gives a fixed handle seed that larger drawings pass; this one lies above
    // every handle the file uses.
    dw.sectionHeader();
    dw.dxfString(9, "$ACADVER");
    dw.dxfString(1, "AC1015");
    dw.dxfString(9, "$HANDSEED");
    dw.dxfHex(5, int(handleSeed()));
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
    MemoryWriter& dw = *mWriter;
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
    MemoryWriter& dw = *mWriter;
    dw.sectionBlocks();
    for (const char* name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        mDxf.writeBlock(dw, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
        mDxf.writeEndBlock(dw, name);
    }
    dw.sectionEnd();
}

DL_Attributes DxfExporter::attributes(const Entity& e) const {
    int index = 256;
    int rgb = -1;
    switch (e.color.kind()) {
    case Color::Kind::ByLayer:
        index = 256;
        break;
    case Color::Kind::ByBlock:
        index = 0;
        break;
    case Color::Kind::Index:
        index = e.color.index();
        break;
    case Color::Kind::Rgb:
        index = e.color.index();
        rgb = int(e.color.rgb());
        break;
    }
    // Line weight -1 is "by layer"; dxflib's default 0 would mean the thinnest weight.
    return DL_Attributes(mLayerNames[std::size_t(e.layer)], index, rgb, -1, "BYLAYER");
}

void DxfExporter::entity(const Entity& e) {
    MemoryWriter& dw = *mWriter;
    const DL_Attributes a = attributes(e);
    if (const Point* p = e.point()) {
        mDxf.writePoint(dw, DL_PointData(p->position.x, p->position.y, p->position.z), a);
    } else if (const Line* l = e.line()) {
        mDxf.writeLine(dw, DL_LineData(l->start.x, l->start.y, l->start.z, l->end.x, l->end.y, l->end.z), a);
    } else if (const Circle* c = e.circle()) {
        mDxf.writeCircle(dw, DL_CircleData(c->center.x, c->center.y, c->center.z, c->radius), a);
    } else if (const Arc* r = e.arc()) {
        mDxf.writeArc(
            dw, DL_ArcData(r->center.x, r->center.y, r->center.z, r->radius, r->startAngle, r->endAngle), a);
    } else if (const Polyline* p = e.polyline()) {
        polyline(*p, a);
    } else if (const Text* t = e.text()) {
        const std::string content = encoded(t->content);
        const double angle = t->rotation * std::numbers::pi / 180.0;
        if (t->type == Text::Type::MText) {
            mDxf.writeMText(dw,
                            DL_MTextData(t->position.x, t->position.y, t->position.z, 0.0, 0.0, 0.0,
                                         t->height, t->width, int(t->attachment), 1, 1, 1.0, content,
                                         "Standard", angle),
                            a);
        } else {
            const int k = int(t->attachment) - 1;
            const int h = k % 3;                                 // left, centre, right
            const int v = k / 3 == 0 ? 3 : (k / 3 == 1 ? 2 : 0); // top, middle, base line
            mDxf.writeText(dw,
                           DL_TextData(t->position.x, t->position.y, t->position.z, t->position.x,
                                       t->position.y, t->position.z, t->height, 1.0, 0, h, v, content,
                                       "Standard", angle),
                           a);
        }
    } else if (const Hatch* h = e.hatch()) {
        hatch(*h, a);
    }
}

void DxfExporter::polyline(const Polyline& p, const DL_Attributes& a) {
    MemoryWriter& dw = *mWriter;
    bool bulges = false, widths = false, sameWidth = true;
    for (const Vertex& v : p.vertices) {
        bulges = bulges || v.bulge != 0.0;
        widths = widths || v.startWidth != 0.0 || v.endWidth != 0.0;
        sameWidth = sameWidth && v.startWidth == v.endWidth && v.startWidth == p.vertices.front().startWidth;
    }
    if (p.type == Polyline::Type::LwPolyline) {
        mDxf.writePolyline(dw, DL_PolylineData(int(p.vertices.size()), 0, 0, p.closed ? 1 : 0), a);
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
    // and still carries the vertices' Z for readers that take it.
    const bool threeD = !bulges && !widths;
    dw.entity("POLYLINE");
    dw.subClass("AcDbEntity");
    dw.entityAttributes(a);
    dw.subClass(threeD ? "AcDb3dPolyline" : "AcDb2dPolyline");
    dw.dxfInt(66, 1);
    dw.coord(10, 0.0, 0.0, 0.0);
    dw.dxfInt(70, (p.closed ? 1 : 0) | (threeD ? 8 : 0));
    for (const Vertex& v : p.vertices) {
        dw.entity("VERTEX");
        dw.subClass("AcDbEntity");
        dw.entityAttributes(a);
        dw.subClass("AcDbVertex");
        dw.subClass(threeD ? "AcDb3dPolylineVertex" : "AcDb2dVertex");
        dw.coord(10, v.x, v.y, v.z);
        if (v.startWidth != 0.0 || v.endWidth != 0.0) {
            dw.dxfReal(40, v.startWidth);
            dw.dxfReal(41, v.endWidth);
        }
        if (v.bulge != 0.0)
            dw.dxfReal(42, v.bulge);
        dw.dxfInt(70, threeD ? 32 : 0);
    }
    dw.entity("SEQEND");
    dw.subClass("AcDbEntity");
    dw.entityAttributes(a);
}

void DxfExporter::hatch(const Hatch& h, const DL_Attributes& a) {
    MemoryWriter& dw = *mWriter;
    dw.entity("HATCH");
    dw.subClass("AcDbEntity");
    dw.entityAttributes(a);
    dw.subClass("AcDbHatch");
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
    return DxfExporter(drawing, feedback).run();
}

void writeDxfFile(const Drawing& drawing, const QString& path, Feedback* feedback) {
    const QByteArray bytes = writeDxf(drawing, feedback);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IoError(QStringLiteral("Drawing %1 could not be written: %2").arg(path, file.errorString()));
}

} // namespace plat::cad

// Reading DXF drawings into the drawing model through dxflib, behind the input guard.
#include "platform/cad/dxf_reader.h"

#include "platform/cad/cad_file.h"
#include "platform/cad/dxf_writer.h"
#include "platform/cad/dxflib/dxf_input_guard.h"
#include "platform/cad/dxflib/dxf_text_codec.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/format/file_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cmath>
#include <exception>
#include <mutex>
#include <numbers>
#include <optional>
#include <sstream>
#include <unordered_map>

namespace plat::cad {

namespace {

// Coordinates beyond this are taken for damage: no survey or mine grid comes near it, and the
// view could not place them.
constexpr double kMaxCoordinate = 1e12;
// Progress and cancellation are looked at after this many callbacks.
constexpr int kCallbacksPerPoll = 4096;
// At most this many kinds are named one by one in the warnings.
constexpr int kMaxNamedKinds = 20;

bool usable(double v) {
    return std::isfinite(v) && std::abs(v) <= kMaxCoordinate;
}

bool usable(double x, double y, double z) {
    return usable(x) && usable(y) && usable(z);
}

// Whether a value of the entity held a zero byte.
bool spoilt(const detail::EntityNotes* notes) {
    return notes && notes->unusableValue;
}

// The guarded text as one stream, made a block at a time as dxflib reads on, so that neither the
// text nor the notes on its entities are held whole beside the drawing they become. dxflib's
// stream swallows what its buffer throws and would read on for ever from a bad stream: a failure
// of the guard ends the text and is kept for the reader to throw once dxflib has stopped.
class BlockStream : public std::streambuf {
public:
    explicit BlockStream(detail::DxfGuard& guard) : mGuard(guard) { setg(nullptr, nullptr, nullptr); }
    /// What the guard threw, or null.
    std::exception_ptr failure() const { return mFailure; }

protected:
    int_type underflow() override {
        while (gptr() == egptr()) {
            if (mFinished || mFailure)
                return traits_type::eof();
            // A block that grew around one large entity is not kept at that size.
            if (mBlock.capacity() > 2 * detail::DxfGuard::kBlockBytes)
                std::string().swap(mBlock);
            mBlock.clear();
            try {
                mFinished = !mGuard.next(mBlock);
            } catch (const std::exception&) {
                mFailure = std::current_exception();
                return traits_type::eof();
            }
            setg(mBlock.data(), mBlock.data(), mBlock.data() + mBlock.size());
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    detail::DxfGuard& mGuard;
    std::string mBlock;
    std::exception_ptr mFailure;
    bool mFinished = false;
};

// Turns what dxflib parses into the drawing model. The adapter to dxflib's callback interface
// is private to it; the notes of the input guard supply what dxflib does not report.
class DxfImporter {
public:
    /// `feedback` (may be null) gets the progress of the reading, `writing` that of counting what
    /// the drawing writes (refused above `maxWritten` bytes).
    DxfImporter(detail::DxfGuard& guard, const QString& sourceName, qint64 maxWritten, Feedback* feedback,
                Feedback* writing)
        : mGuard(guard), mSource(sourceName), mMaxWritten(maxWritten), mFeedback(feedback),
          mWriting(writing) {}

    DxfReadResult run();

private:
    class Adapter;

    // The plane an entity lies in, by its extrusion direction: most of them lie in the plan;
    // CAD programs mirror arcs, circles and outlines by turning the direction down.
    enum class Plane { Plan, Mirrored, Tilted };

    // What is pending keeps copies of its notes: the guard lets go of them as the reading goes on.
    struct PendingPolyline {
        Entity entity;
        Polyline polyline;
        std::optional<detail::EntityNotes> notes;
        Plane plane = Plane::Plan;
        bool unusable = false;
        // Turns `v`, given in the polyline's plane, as it is seen from above; false when a number
        // of it is not usable.
        bool place(Vertex& v) const;
    };
    struct PendingHatch {
        Entity entity;
        Hatch hatch;
        std::optional<detail::EntityNotes> notes;
        Plane plane = Plane::Plan;
        std::vector<std::vector<DL_HatchEdgeData>> loops;
    };

    void poll();
    // The plane of the entity whose callback is running.
    Plane plane() const;
    void outOfPlane(const detail::EntityNotes* notes);
    void outOfPlane(const std::optional<detail::EntityNotes>& notes) {
        outOfPlane(notes ? &*notes : nullptr);
    }
    // The notes of the entity whose callback is running (its handle is the notes' number); the
    // notes of the entities before it are let go.
    detail::EntityNotes* notes(const DL_Attributes& attributes);
    detail::DxfTextDecoder& decoder();
    // A new entity with the attributes' layer and colour; finishes what is pending.
    Entity begin(const DL_Attributes& attributes);
    int layerIndex(const std::string& name);
    void add(Entity entity, Entity::Shape shape);
    void unusable(const detail::EntityNotes* notes);
    void unusable(const std::optional<detail::EntityNotes>& notes) { unusable(notes ? &*notes : nullptr); }

    void layer(const DL_LayerData& data, const DL_Attributes& attributes);
    void point(const DL_PointData& d, const DL_Attributes& a);
    void line(const DL_LineData& d, const DL_Attributes& a);
    void circle(const DL_CircleData& d, const DL_Attributes& a);
    void arc(const DL_ArcData& d, const DL_Attributes& a);
    void polylineStart(const DL_PolylineData& d, const DL_Attributes& a);
    void vertex(const DL_VertexData& d, const DL_Attributes& a);
    void mtextChunk(const std::string& text) { mChunks += text; }
    void mtext(const DL_MTextData& d, const DL_Attributes& a);
    void text(const DL_TextData& d, const DL_Attributes& a);
    void hatchStart(const DL_HatchData& d, const DL_Attributes& a);
    void hatchLoop();
    void hatchEdge(const DL_HatchEdgeData& d);
    void finishPending();
    void finishPolyline();
    void finishHatch();
    QStringList warnings(int& skipped) const;

    detail::DxfGuard& mGuard;
    QString mSource;
    qint64 mMaxWritten;
    Feedback* mFeedback;
    Feedback* mWriting;
    // Made once the header was read: dxflib reports nothing before it.
    std::optional<detail::DxfTextDecoder> mDecoder;
    const DL_Extrusion* mExtrusion = nullptr;
    Drawing mDrawing;
    std::unordered_map<std::string, int> mLayerOfName;
    std::optional<PendingPolyline> mPolyline;
    std::optional<PendingHatch> mHatch;
    std::string mChunks;
    int mCallbacks = 0;
    int mUnusable = 0;
    int mFirstUnusableLine = 0;
    int mOutOfPlane = 0;
    int mFirstOutOfPlaneLine = 0;
    QStringList mDuplicateLayers; // the first few, in file order
    QSet<QString> mDuplicateLayerNames;
};

class DxfImporter::Adapter : public DL_CreationAdapter {
public:
    explicit Adapter(DxfImporter& importer) : mImporter(importer) {}

    void addLayer(const DL_LayerData& d) override { mImporter.layer(d, attributes); }
    void addPoint(const DL_PointData& d) override { mImporter.point(d, attributes); }
    void addLine(const DL_LineData& d) override { mImporter.line(d, attributes); }
    void addCircle(const DL_CircleData& d) override { mImporter.circle(d, attributes); }
    void addArc(const DL_ArcData& d) override { mImporter.arc(d, attributes); }
    void addPolyline(const DL_PolylineData& d) override { mImporter.polylineStart(d, attributes); }
    void addVertex(const DL_VertexData& d) override { mImporter.vertex(d, attributes); }
    void addMTextChunk(const std::string& text) override { mImporter.mtextChunk(text); }
    void addMText(const DL_MTextData& d) override { mImporter.mtext(d, attributes); }
    void addText(const DL_TextData& d) override { mImporter.text(d, attributes); }
    void addHatch(const DL_HatchData& d) override { mImporter.hatchStart(d, attributes); }
    void addHatchLoop(const DL_HatchLoopData&) override { mImporter.hatchLoop(); }
    void addHatchEdge(const DL_HatchEdgeData& d) override { mImporter.hatchEdge(d); }
    void endEntity() override { mImporter.finishPending(); }
    void endSequence() override { mImporter.finishPending(); }

private:
    DxfImporter& mImporter;
};

DxfReadResult DxfImporter::run() {
    mDrawing.reserveEntities(mGuard.entityCount());
    BlockStream blocks(mGuard);
    std::istream stream(&blocks);
    Adapter adapter(*this);
    // dxflib sets the direction of each entity on this object before it reports the entity.
    mExtrusion = adapter.getExtrusion();
    DL_Dxf dxf;
    try {
        dxf.in(stream, &adapter);
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        // The guard leaves dxflib nothing known to make it fail; should it still, the file is
        // reported unreadable rather than half read.
        throw Error(QStringLiteral("%1: the drawing could not be read (%2).")
                        .arg(mSource, QString::fromLocal8Bit(e.what())));
    }
    if (blocks.failure())
        std::rethrow_exception(blocks.failure());
    if (!mGuard.finished())
        throw Error(QStringLiteral("%1: the drawing could not be read to its end.").arg(mSource));
    finishPending();
    // What the program writes, it reads back: a drawing whose DXF file would be larger than the
    // largest file read is not read either, so that an export of any drawing shown reads again.
    const qint64 written = writtenDxfSize(mDrawing, mWriting);
    if (written > mMaxWritten)
        throw Error(QStringLiteral("Drawing %1 is not read: written as DXF again it would take %2 MB, more "
                                   "than the %3 MB a DXF drawing may hold to be read. Remove what is not "
                                   "needed from it (layers, blocks) and save it again.")
                        .arg(mSource)
                        .arg((written + (1 << 20) - 1) >> 20)
                        .arg(mMaxWritten >> 20));

    DxfReadResult result;
    result.warnings = warnings(result.skippedEntities);
    result.version = QString::fromLatin1(mGuard.version());
    result.encoding = decoder().encodingName();
    result.drawing = std::move(mDrawing);
    if (mFeedback) {
        for (const QString& w : result.warnings)
            mFeedback->pushInfo(w);
        mFeedback->setProgress(100.0);
    }
    return result;
}

void DxfImporter::poll() {
    if (++mCallbacks % kCallbacksPerPoll != 0 || !mFeedback)
        return;
    if (mFeedback->isCanceled())
        throw Abort();
    mFeedback->setProgress(mGuard.progress());
}

detail::DxfTextDecoder& DxfImporter::decoder() {
    if (!mDecoder)
        mDecoder.emplace(mGuard.version(), mGuard.codePage());
    return *mDecoder;
}

detail::EntityNotes* DxfImporter::notes(const DL_Attributes& attributes) {
    const long handle = long(attributes.getHandle());
    mGuard.releaseBefore(handle);
    return mGuard.notes(handle);
}

int DxfImporter::layerIndex(const std::string& name) {
    const auto found = mLayerOfName.find(name);
    if (found != mLayerOfName.end())
        return found->second;
    QString decoded = decoder().decode(name);
    if (decoded.isEmpty())
        decoded = QStringLiteral("0");
    // A layer the entities use but the table lacks is there all the same, as CAD programs add it.
    const int index = mDrawing.layerByName(decoded);
    mLayerOfName.emplace(name, index);
    return index;
}

Entity DxfImporter::begin(const DL_Attributes& attributes) {
    finishPending();
    poll();
    Entity e;
    e.layer = layerIndex(attributes.getLayer());
    const int rgb = attributes.getColor24();
    const int index = attributes.getColor();
    if (rgb >= 0)
        e.color = Color::fromRgb((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
    else if (index == 0)
        e.color = Color::byBlock();
    else
        e.color = Color::fromIndex(index); // 256 and anything unknown are "by layer"
    return e;
}

void DxfImporter::add(Entity entity, Entity::Shape shape) {
    entity.shape = std::move(shape);
    mDrawing.addEntity(std::move(entity));
}

DxfImporter::Plane DxfImporter::plane() const {
    const double* d = mExtrusion->getDirection();
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!std::isfinite(length) || length == 0.0)
        return Plane::Plan; // no usable direction: the default, upwards
    if (std::abs(d[0]) <= 1e-9 * length && std::abs(d[1]) <= 1e-9 * length)
        return d[2] > 0 ? Plane::Plan : Plane::Mirrored;
    return Plane::Tilted;
}

void DxfImporter::outOfPlane(const detail::EntityNotes* notes) {
    if (mOutOfPlane++ == 0)
        mFirstOutOfPlaneLine = notes ? notes->line : 0;
}

void DxfImporter::unusable(const detail::EntityNotes* notes) {
    if (mUnusable++ == 0)
        mFirstUnusableLine = notes ? notes->line : 0;
}

void DxfImporter::layer(const DL_LayerData& data, const DL_Attributes& attributes) {
    poll();
    const QString name = decoder().decode(data.name);
    if (name.isEmpty())
        return;
    if (mDrawing.findLayer(name) >= 0) {
        if (!mDuplicateLayerNames.contains(name)) {
            mDuplicateLayerNames.insert(name);
            if (mDuplicateLayers.size() < kMaxNamedKinds)
                mDuplicateLayers << name;
        }
        return;
    }
    Layer l;
    l.name = name;
    l.frozen = (data.flags & 1) != 0;
    // A negative colour number marks a layer that is off.
    const int index = attributes.getColor();
    l.visible = index >= 0;
    const int rgb = attributes.getColor24();
    if (rgb >= 0)
        l.color = Color::fromRgb((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
    else
        l.color = Color::fromIndex(std::abs(index) >= 1 && std::abs(index) <= 255 ? std::abs(index) : 7);
    mLayerOfName.emplace(data.name, mDrawing.addLayer(l));
}

void DxfImporter::point(const DL_PointData& d, const DL_Attributes& a) {
    Entity e = begin(a);
    const auto* n = notes(a);
    if (!usable(d.x, d.y, d.z) || spoilt(n))
        return unusable(n);
    add(std::move(e), Point{{d.x, d.y, d.z}});
}

void DxfImporter::line(const DL_LineData& d, const DL_Attributes& a) {
    Entity e = begin(a);
    const auto* n = notes(a);
    if (!usable(d.x1, d.y1, d.z1) || !usable(d.x2, d.y2, d.z2) || spoilt(n))
        return unusable(n);
    add(std::move(e), Line{{d.x1, d.y1, d.z1}, {d.x2, d.y2, d.z2}});
}

void DxfImporter::circle(const DL_CircleData& d, const DL_Attributes& a) {
    Entity e = begin(a);
    const auto* n = notes(a);
    if (!usable(d.cx, d.cy, d.cz) || !usable(d.radius) || d.radius <= 0 || spoilt(n))
        return unusable(n);
    // Circles, arcs, outlines, TEXT and hatches are given in their own plane's coordinates; seen
    // from above, a mirrored one (direction downwards) has X turned round.
    const Plane p = plane();
    if (p == Plane::Tilted)
        return outOfPlane(n);
    const double flip = p == Plane::Mirrored ? -1.0 : 1.0;
    add(std::move(e), Circle{{flip * d.cx, d.cy, flip * d.cz}, d.radius});
}

void DxfImporter::arc(const DL_ArcData& d, const DL_Attributes& a) {
    Entity e = begin(a);
    const auto* n = notes(a);
    if (!usable(d.cx, d.cy, d.cz) || !usable(d.radius) || d.radius <= 0 || !usable(d.angle1) ||
        !usable(d.angle2) || spoilt(n))
        return unusable(n);
    const Plane p = plane();
    if (p == Plane::Tilted)
        return outOfPlane(n);
    if (p == Plane::Mirrored) // a mirrored arc runs the other way round from mirrored angles
        add(std::move(e), Arc{{-d.cx, d.cy, -d.cz}, d.radius, 180.0 - d.angle2, 180.0 - d.angle1});
    else
        add(std::move(e), Arc{{d.cx, d.cy, d.cz}, d.radius, d.angle1, d.angle2});
}

void DxfImporter::polylineStart(const DL_PolylineData& d, const DL_Attributes& a) {
    Entity e = begin(a);
    PendingPolyline p;
    p.entity = std::move(e);
    if (detail::EntityNotes* n = notes(a)) {
        // An LWPOLYLINE's vertices come from the guard, not from dxflib.
        p.polyline.vertices = std::move(n->vertices);
        n->vertices = {};
        p.notes = *n;
    }
    p.polyline.type =
        p.notes && p.notes->type == "LWPOLYLINE" ? Polyline::Type::LwPolyline : Polyline::Type::Polyline;
    p.polyline.closed = (d.flags & 1) != 0;
    // A 3D polyline (flag 8) lies in space, its vertices given as they are.
    if (p.polyline.type == Polyline::Type::LwPolyline || !(d.flags & 8))
        p.plane = plane();
    p.unusable = p.notes && p.notes->unusableValue;
    if (p.polyline.type == Polyline::Type::LwPolyline) {
        p.unusable = p.unusable || !usable(d.elevation) || p.notes->unusableVertex;
        // dxflib gives an LWPOLYLINE's elevation apart: it is the Z of every vertex.
        for (Vertex& v : p.polyline.vertices) {
            v.z = d.elevation;
            if (!p.place(v))
                p.unusable = true;
        }
    } else if (p.notes) {
        p.polyline.vertices.reserve(p.notes->vertexCount);
    }
    mPolyline = std::move(p);
}

void DxfImporter::vertex(const DL_VertexData& d, const DL_Attributes& a) {
    poll();
    const detail::EntityNotes* own = notes(a);
    if (!mPolyline || mPolyline->polyline.type == Polyline::Type::LwPolyline)
        return;
    PendingPolyline& p = *mPolyline;
    if (spoilt(own))
        p.unusable = true;
    Vertex v{d.x, d.y, d.z, d.bulge, 0.0, 0.0};
    // A spline-fit polyline lists its frame's control points as vertices; they are not on it.
    if (own && (own->flags & 16))
        return;
    v.startWidth = own && own->hasStartWidth ? own->startWidth : (p.notes ? p.notes->startWidth : 0.0);
    v.endWidth = own && own->hasEndWidth ? own->endWidth : (p.notes ? p.notes->endWidth : 0.0);
    if (!p.place(v))
        p.unusable = true;
    p.polyline.vertices.push_back(v);
}

bool DxfImporter::PendingPolyline::place(Vertex& v) const {
    if (plane == Plane::Mirrored) {
        v.x = -v.x;
        v.z = -v.z;
        v.bulge = -v.bulge; // its arcs turn the other way
    }
    return usable(v.x, v.y, v.z) && std::isfinite(v.bulge) && usable(v.startWidth) && usable(v.endWidth);
}

void DxfImporter::finishPolyline() {
    PendingPolyline p = std::move(*mPolyline);
    mPolyline.reset();
    if (p.plane == Plane::Tilted)
        return outOfPlane(p.notes);
    if (p.unusable || p.polyline.vertices.empty())
        return unusable(p.notes);
    add(std::move(p.entity), std::move(p.polyline));
}

void DxfImporter::mtext(const DL_MTextData& d, const DL_Attributes& a) {
    std::string content = std::move(mChunks);
    mChunks.clear();
    Entity e = begin(a);
    const auto* n = notes(a);
    const double rotation = n ? n->rotation : 0.0;
    const double width = n ? n->referenceWidth : 0.0;
    if (!usable(d.ipx, d.ipy, d.ipz) || !usable(d.height) || !usable(rotation) || !usable(width) || spoilt(n))
        return unusable(n);
    content += d.text;
    Text t;
    t.type = Text::Type::MText;
    t.position = {d.ipx, d.ipy, d.ipz};
    t.content = decoder().decode(content);
    // A height of 0 takes the text style's in CAD programs; 2.5 is their default style's.
    t.height = d.height > 0 ? d.height : 2.5;
    t.rotation = rotation;
    t.attachment = d.attachmentPoint >= 1 && d.attachmentPoint <= 9 ? TextAttachment(d.attachmentPoint)
                                                                    : TextAttachment::TopLeft;
    t.width = width > 0 ? width : 0.0;
    add(std::move(e), Boxed<Text>(std::move(t)));
}

void DxfImporter::text(const DL_TextData& d, const DL_Attributes& a) {
    Entity e = begin(a);
    const auto* n = notes(a);
    // TEXT is placed at its alignment point unless it is left-aligned on its base line (or fitted
    // between two points, shown here from the first).
    const bool atInsertion = (d.hJustification == 0 && d.vJustification == 0) || d.hJustification == 3 ||
                             d.hJustification == 5 || d.hJustification < 0 || d.hJustification > 5;
    // dxflib gives an alignment point the file leaves out as NaN; it then falls on the insertion point.
    const auto or_ = [](double v, double fallback) { return std::isnan(v) ? fallback : v; };
    const Plane p = plane();
    if (p == Plane::Tilted)
        return outOfPlane(n);
    const double x = atInsertion ? d.ipx : or_(d.apx, d.ipx);
    const double y = atInsertion ? d.ipy : or_(d.apy, d.ipy);
    const double z = atInsertion ? d.ipz : or_(d.apz, d.ipz);
    const double rotation = d.angle * 180.0 / std::numbers::pi;
    if (!usable(x, y, z) || !usable(d.height) || !usable(rotation) || spoilt(n))
        return unusable(n);
    // A mirrored text is shown readable in its place, as CAD programs do by default: turned by the
    // opposite angle and aligned from its other end.
    const bool mirrored = p == Plane::Mirrored;
    Text t;
    t.type = Text::Type::Text;
    t.position = {mirrored ? -x : x, y, mirrored ? -z : z};
    t.content = decoder().decode(d.text);
    t.height = d.height > 0 ? d.height : 2.5;
    t.rotation = mirrored ? -rotation : rotation;
    int row = 2; // bottom (base line and bottom alike)
    if (!atInsertion && d.vJustification == 2)
        row = 1;
    else if (!atInsertion && d.vJustification == 3)
        row = 0;
    int column = 0;
    if (!atInsertion && (d.hJustification == 1 || d.hJustification == 4))
        column = 1;
    else if (!atInsertion && d.hJustification == 2)
        column = 2;
    if (!atInsertion && d.hJustification == 4)
        row = 1; // "Middle": centred both ways
    if (mirrored)
        column = 2 - column;
    t.attachment = TextAttachment(row * 3 + column + 1);
    add(std::move(e), Boxed<Text>(std::move(t)));
}

void DxfImporter::hatchStart(const DL_HatchData& d, const DL_Attributes& a) {
    Entity e = begin(a);
    PendingHatch h;
    h.entity = std::move(e);
    if (detail::EntityNotes* n = notes(a)) {
        h.notes = std::move(*n);
        *n = detail::EntityNotes();
    }
    h.plane = plane();
    h.hatch.patternName = decoder().decode(d.pattern);
    h.hatch.solid = d.solid;
    h.hatch.patternAngle = usable(d.angle) ? d.angle : 0.0;
    h.hatch.patternScale = usable(d.scale) ? d.scale : 1.0;
    if (h.notes)
        h.hatch.patternLines = h.notes->hatch.patternLines;
    mHatch = std::move(h);
}

void DxfImporter::hatchLoop() {
    if (mHatch)
        mHatch->loops.emplace_back();
}

void DxfImporter::hatchEdge(const DL_HatchEdgeData& d) {
    if (!mHatch)
        return;
    if (mHatch->loops.empty())
        mHatch->loops.emplace_back();
    if (mHatch->loops.back().size() < 100000)
        mHatch->loops.back().push_back(d);
}

// One boundary edge as vertices from its start to its end (the last vertex's bulge unused).
std::vector<Vertex> edgePiece(const DL_HatchEdgeData& e, int chordsPerTurn, bool& ok) {
    std::vector<Vertex> out;
    const auto push = [&](double x, double y, double bulge) {
        ok = ok && usable(x) && usable(y) && std::isfinite(bulge);
        out.push_back(Vertex{x, y, 0.0, bulge, 0.0, 0.0});
    };
    // Hatch arcs store clockwise edges with mirrored angles: the edge runs from -start to -end.
    const auto span = [](double a1, double a2) {
        double s = std::fmod(a2 - a1, 2 * std::numbers::pi);
        if (s <= 1e-12)
            s += 2 * std::numbers::pi;
        return s;
    };
    switch (e.type) {
    case 1:
        push(e.x1, e.y1, 0.0);
        push(e.x2, e.y2, 0.0);
        break;
    case 2: {
        if (!usable(e.radius) || !usable(e.angle1) || !usable(e.angle2)) {
            ok = false;
            break;
        }
        const double sweep = e.ccw ? span(e.angle1, e.angle2) : -span(e.angle1, e.angle2);
        const double start = e.ccw ? e.angle1 : -e.angle1;
        // Pieces of at most a half turn keep the bulge finite and exact.
        const int pieces = std::abs(sweep) > std::numbers::pi ? 2 : 1;
        for (int k = 0; k <= pieces; ++k) {
            const double a = start + sweep * k / pieces;
            push(e.cx + e.radius * std::cos(a), e.cy + e.radius * std::sin(a),
                 k < pieces ? std::tan(sweep / pieces / 4) : 0.0);
        }
        break;
    }
    case 3: {
        if (!usable(e.mx) || !usable(e.my) || !usable(e.ratio) || !usable(e.angle1) || !usable(e.angle2)) {
            ok = false;
            break;
        }
        const double sweep = e.ccw ? span(e.angle1, e.angle2) : -span(e.angle1, e.angle2);
        const double start = e.ccw ? e.angle1 : -e.angle1;
        const int pieces =
            std::max(2, int(std::ceil(std::abs(sweep) / (2 * std::numbers::pi) * chordsPerTurn)));
        for (int k = 0; k <= pieces; ++k) {
            const double t = start + sweep * k / pieces;
            push(e.cx + e.mx * std::cos(t) - e.ratio * e.my * std::sin(t),
                 e.cy + e.my * std::cos(t) + e.ratio * e.mx * std::sin(t), 0.0);
        }
        break;
    }
    case 4: {
        // Splines are approximated by their fit points, or else their control polygon.
        const auto& points = e.fitPoints.empty() ? e.controlPoints : e.fitPoints;
        for (const auto& p : points)
            if (p.size() >= 2)
                push(p[0], p[1], 0.0);
        break;
    }
    default:
        break;
    }
    return out;
}

bool near(const Vertex& a, const Vertex& b) {
    const double scale = std::max({1.0, std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y)});
    return std::abs(a.x - b.x) <= 1e-7 * scale && std::abs(a.y - b.y) <= 1e-7 * scale;
}

void reverse(std::vector<Vertex>& piece) {
    std::vector<Vertex> r(piece.rbegin(), piece.rend());
    for (std::size_t k = 0; k + 1 < r.size(); ++k)
        r[k].bulge = -piece[piece.size() - 2 - k].bulge;
    r.back().bulge = 0.0;
    piece = std::move(r);
}

// The vertices of an edge path. Edges are chained end to start; an edge that meets its neighbour
// with its far end is run backwards (writers disagree on the direction of clockwise arcs), and a
// gap between edges is closed by a straight segment.
std::vector<Vertex> edgeLoop(std::vector<std::vector<Vertex>> pieces) {
    std::erase_if(pieces, [](const std::vector<Vertex>& p) { return p.size() < 2; });
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (k == 0) {
            if (pieces.size() > 1 && !near(pieces[0].back(), pieces[1].front()) &&
                !near(pieces[0].back(), pieces[1].back()) &&
                (near(pieces[0].front(), pieces[1].front()) || near(pieces[0].front(), pieces[1].back())))
                reverse(pieces[0]);
            continue;
        }
        const Vertex& end = pieces[k - 1].back();
        if (!near(pieces[k].front(), end) && near(pieces[k].back(), end))
            reverse(pieces[k]);
    }
    std::vector<Vertex> out;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::vector<Vertex>& p = pieces[k];
        out.insert(out.end(), p.begin(), p.end() - 1);
        const Vertex& next = pieces[(k + 1) % pieces.size()].front();
        if (!near(p.back(), next))
            out.push_back(Vertex{p.back().x, p.back().y, 0.0, 0.0, 0.0, 0.0});
    }
    return out;
}

void DxfImporter::finishHatch() {
    PendingHatch h = std::move(*mHatch);
    mHatch.reset();
    const detail::HatchNotes* shape = h.notes ? &h.notes->hatch : nullptr;
    if ((shape && shape->broken) || (h.notes && h.notes->unusableValue))
        return unusable(h.notes);
    if (h.plane == Plane::Tilted)
        return outOfPlane(h.notes);
    // dxflib reports an empty loop before each polyline path and the seed points as one more
    // edge of the last loop; the declared paths tell what belongs where.
    std::size_t declared = 0;
    bool ok = true;
    for (const auto& edges : h.loops) {
        if (edges.empty())
            continue;
        const detail::HatchLoopNotes declaredLoop =
            shape && declared < shape->loops.size() ? shape->loops[declared] : detail::HatchLoopNotes{};
        ++declared;
        HatchLoop loop;
        loop.flags = declaredLoop.flags & ~2;
        if (declaredLoop.flags & 2) {
            const auto& vertices = edges.front().vertices;
            const std::size_t n = std::min<std::size_t>(vertices.size(), std::size_t(declaredLoop.count));
            for (std::size_t k = 0; k < n; ++k) {
                const auto& v = vertices[k];
                if (v.size() < 2) {
                    ok = false;
                    continue;
                }
                const double bulge = v.size() >= 3 ? v[2] : 0.0;
                ok = ok && usable(v[0]) && usable(v[1]) && std::isfinite(bulge);
                loop.vertices.push_back(Vertex{v[0], v[1], 0.0, bulge, 0.0, 0.0});
            }
        } else {
            const std::size_t n =
                shape ? std::min<std::size_t>(edges.size(), std::size_t(declaredLoop.count)) : edges.size();
            // Ellipses in chords of two degrees; coarser in a loop of many edges, whose size would
            // otherwise grow with the file a hundredfold.
            const int chordsPerTurn = n > 1000 ? 16 : 180;
            std::vector<std::vector<Vertex>> pieces;
            for (std::size_t k = 0; k < n; ++k)
                pieces.push_back(edgePiece(edges[k], chordsPerTurn, ok));
            loop.vertices = edgeLoop(std::move(pieces));
        }
        if (loop.vertices.size() >= 2)
            h.hatch.loops.push_back(std::move(loop));
    }
    if (!ok || h.hatch.loops.empty())
        return unusable(h.notes);
    if (h.plane == Plane::Mirrored) {
        for (HatchLoop& loop : h.hatch.loops)
            for (Vertex& v : loop.vertices) {
                v.x = -v.x;
                v.bulge = -v.bulge;
            }
        for (HatchPatternLine& l : h.hatch.patternLines) {
            l.angle = 180.0 - l.angle;
            l.baseX = -l.baseX;
            l.offsetX = -l.offsetX;
        }
    }
    add(std::move(h.entity), Boxed<Hatch>(std::move(h.hatch)));
}

void DxfImporter::finishPending() {
    if (mPolyline)
        finishPolyline();
    if (mHatch)
        finishHatch();
}

QStringList DxfImporter::warnings(int& skipped) const {
    QStringList out;
    skipped = 0;
    if (mDecoder && !mDecoder->knowsCodePage())
        out << QStringLiteral("The drawing's code page %1 cannot be read on this system; its texts were read "
                              "as ANSI_1252.")
                   .arg(format::visibleText(QString::fromLatin1(mGuard.codePage().trimmed())));
    // Kinds in the order the file first uses them.
    std::vector<std::pair<int, QByteArray>> kinds;
    for (const auto& [kind, countAndLine] : mGuard.skippedKinds())
        kinds.emplace_back(countAndLine.second, kind);
    std::sort(kinds.begin(), kinds.end());
    int otherEntities = 0, otherKinds = 0;
    for (const auto& [line, kind] : kinds) {
        const int count = mGuard.skippedKinds().at(kind).first;
        skipped += count;
        if (out.size() >= kMaxNamedKinds) {
            otherEntities += count;
            ++otherKinds;
            continue;
        }
        out << QStringLiteral(
                   "Skipped %1 %2 entit%3 (the first at line %4): this kind is not shown or imported.")
                   .arg(count)
                   .arg(format::visibleText(QString::fromLatin1(kind)))
                   .arg(count == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
                   .arg(line);
    }
    if (otherKinds > 0)
        out << QStringLiteral("Skipped %1 entities of %2 further kinds that are not shown or imported.")
                   .arg(otherEntities)
                   .arg(otherKinds);
    if (mGuard.paperSpaceEntities() > 0) {
        skipped += mGuard.paperSpaceEntities();
        out << QStringLiteral("Skipped %1 paper-space entities: only model space is shown.")
                   .arg(mGuard.paperSpaceEntities());
    }
    if (mUnusable > 0) {
        skipped += mUnusable;
        out << QStringLiteral(
                   "Skipped %1 entities whose coordinates or sizes are not usable (the first at line "
                   "%2).")
                   .arg(mUnusable)
                   .arg(mFirstUnusableLine);
    }
    if (mOutOfPlane > 0) {
        skipped += mOutOfPlane;
        out << QStringLiteral(
                   "Skipped %1 entities that do not lie in the plane of the plan (the first at line %2).")
                   .arg(mOutOfPlane)
                   .arg(mFirstOutOfPlaneLine);
    }
    if (mGuard.shortenedValues() > 0)
        out << QStringLiteral("Shortened %1 values longer than %2 characters.")
                   .arg(mGuard.shortenedValues())
                   .arg(detail::kMaxValueBytes);
    for (const QString& name : mDuplicateLayers)
        out << QStringLiteral("The layer table lists \"%1\" more than once; its first entry is used.")
                   .arg(format::visibleText(name));
    if (mDuplicateLayerNames.size() > mDuplicateLayers.size())
        out << QStringLiteral(
                   "The layer table lists %1 further layers more than once; their first entries are used.")
                   .arg(mDuplicateLayerNames.size() - mDuplicateLayers.size());
    return out;
}

} // namespace

namespace {

// dxflib counts lines in a global while it parses: one file at a time, whichever thread reads it.
std::mutex& dxflibMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

namespace {

DxfReadResult read(const QByteArray& bytes, const QString& sourceName, const DxfReadLimits& limits,
                   Feedback* feedback) {
    // Counting what the drawing writes takes about a tenth of the time reading it does.
    StepFeedback reading(feedback, 0.0, 90.0), writing(feedback, 90.0, 100.0);
    const std::lock_guard<std::mutex> oneAtATime(dxflibMutex());
    detail::DxfGuard guard(bytes, sourceName, 2 * qint64(bytes.size()) + limits.heldBaseBytes,
                           feedback ? &reading : nullptr);
    return DxfImporter(guard, sourceName, limits.maxFileBytes, feedback ? &reading : nullptr,
                       feedback ? &writing : nullptr)
        .run();
}

} // namespace

void checkDxfFileSize(qint64 bytes, const QString& sourceName, const DxfReadLimits& limits) {
    if (bytes > limits.maxFileBytes)
        throw Error(QStringLiteral(
                        "Drawing %1 is not read: it holds %2 MB, more than the %3 MB a DXF drawing may hold "
                        "to be read. Remove what is not needed from it (layers, blocks) and save it again.")
                        .arg(sourceName)
                        .arg((bytes + (1 << 20) - 1) >> 20)
                        .arg(limits.maxFileBytes >> 20));
}

DxfReadResult readDxf(const QByteArray& bytes, const QString& sourceName, Feedback* feedback) {
    return readDxf(bytes, sourceName, DxfReadLimits(), feedback);
}

DxfReadResult readDxf(const QByteArray& bytes, const QString& sourceName, const DxfReadLimits& limits,
                      Feedback* feedback) {
    checkDxfFileSize(bytes.size(), sourceName, limits);
    return read(bytes, sourceName, limits, feedback);
}

DxfReadResult readDxfFile(const QString& path, Feedback* feedback) {
    return readDxfFile(path, DxfReadLimits(), feedback);
}

DxfReadResult readDxfFile(const QString& path, const DxfReadLimits& limits, Feedback* feedback) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Drawing %1 could not be read: %2").arg(path, file.errorString()));
    const QString name = QFileInfo(path).fileName();
    checkDxfFileSize(file.size(), name, limits);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IoError(QStringLiteral("Drawing %1 could not be read: %2").arg(path, file.errorString()));
    return read(bytes, name, limits, feedback);
}

} // namespace plat::cad

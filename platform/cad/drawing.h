// The drawing model: named layers and the entities on them, free of widgets and of file formats.
#pragma once

#include "platform/cad/color.h"

#include <QHash>
#include <QPointF>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace plat::cad {

/// A point in drawing units: X grows towards east, Y towards north, Z upwards.
struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    bool operator==(const Point3&) const = default;
};

/// An axis-parallel rectangle in drawing units; xmin <= xmax and ymin <= ymax.
struct Extents {
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;

    double width() const { return xmax - xmin; }
    double height() const { return ymax - ymin; }
    /// Grows the rectangle to hold the point.
    void include(double x, double y);
    void include(const Extents& other);
    bool intersects(const Extents& other) const {
        return xmin <= other.xmax && other.xmin <= xmax && ymin <= other.ymax && other.ymin <= ymax;
    }
    bool operator==(const Extents&) const = default;
};

/// One vertex of a polyline or of a hatch boundary, with the segment that starts at it.
struct Vertex {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    /// The segment to the next vertex is an arc when non-zero: the tangent of a quarter of its
    /// included angle, positive when it turns counterclockwise (1 is a half circle to the left).
    double bulge = 0.0;
    /// Width of the segment at this vertex and at the next one, in drawing units (0: a thin line).
    double startWidth = 0.0;
    double endWidth = 0.0;
    bool operator==(const Vertex&) const = default;
};

/// A point entity (DXF "POINT").
struct Point {
    Point3 position;
};

/// A straight line (DXF "LINE").
struct Line {
    Point3 start;
    Point3 end;
};

/// A full circle in the XY plane (DXF "CIRCLE").
struct Circle {
    Point3 center;
    /// In drawing units, greater than 0.
    double radius = 1.0;
};

/// A circular arc in the XY plane (DXF "ARC"), running counterclockwise from the start angle to
/// the end angle; angles in degrees from the +X axis.
struct Arc {
    Point3 center;
    double radius = 1.0;
    double startAngle = 0.0;
    double endAngle = 360.0;
};

/// An outline through vertices, open or closed (DXF "POLYLINE" or "LWPOLYLINE").
struct Polyline {
    /// The DXF entity kind the polyline was read as, and is written as. POLYLINE keeps each
    /// vertex's Z; LWPOLYLINE has one elevation, the first vertex's Z.
    enum class Type { Polyline, LwPolyline };

    Type type = Type::Polyline;
    /// The vertices as the file lists them. A closed polyline does not repeat its first vertex
    /// unless the file does.
    std::vector<Vertex> vertices;
    /// Whether a segment joins the last vertex back to the first (the DXF "closed" flag).
    bool closed = false;

    /// Sets every vertex's start width to `start` and end width to `end`, so each segment narrows
    /// or widens from `start` to `end` (DXF's default widths of a polyline).
    void setWidths(double start, double end);
};

/// Where a text's insertion point lies on the box around the text (DXF MTEXT attachment point).
enum class TextAttachment {
    TopLeft = 1,
    TopCenter,
    TopRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};

/// A text (DXF "MTEXT", or a one-line "TEXT" as read from a file).
struct Text {
    enum class Type { MText, Text };

    Type type = Type::MText;
    /// The insertion point: the point of the text's box named by `attachment`.
    Point3 position;
    /// The text in DXF notation: MTEXT formatting codes ("\P" starts a new line, "\\" is a
    /// backslash, "{...}" groups) or TEXT's control codes ("%%d" a degree sign). Use
    /// plainText() and setPlainText() to read and set plain text.
    QString content;
    /// Height of capital letters, in drawing units.
    double height = 1.0;
    /// Degrees counterclockwise from the +X axis.
    double rotation = 0.0;
    TextAttachment attachment = TextAttachment::TopLeft;
    /// MTEXT's reference width (lines wrap there in CAD programs); 0 for none. Kept for writing.
    double width = 0.0;

    /// The text as a reader sees it: formatting codes removed, "\P" as a line break.
    QString plainText() const;
    /// Sets the content to `text`, escaped so that it shows as typed (line breaks become "\P").
    void setPlainText(const QString& text);
};

/// One family of parallel lines of a hatch pattern, as DXF stores it (groups 53, 43-46, 49).
struct HatchPatternLine {
    /// Direction of the lines, degrees counterclockwise from +X.
    double angle = 0.0;
    /// A point that one of the lines passes through, drawing units.
    double baseX = 0.0;
    double baseY = 0.0;
    /// The step from one line to the next, in drawing coordinates (not turned by `angle`): the
    /// lines lie apart by its component across their direction and are shifted along it by the
    /// rest. An offset parallel to the lines gives no spacing (the view then draws no lines).
    double offsetX = 0.0;
    double offsetY = 0.0;
    /// Dash pattern along each line: positive a dash, negative a gap, 0 a dot; empty draws solid
    /// lines.
    std::vector<double> dashes;

    /// Distance between neighbouring lines (0 when the offset runs along the lines).
    double spacing() const;
    /// A line family given as a pattern file gives it: the offset in the line's own frame, `shift`
    /// along the lines and `spacing` across them (so ANSI31 is fromPatternFile(45, 0, 0, 0, 3.175)).
    static HatchPatternLine fromPatternFile(double angle, double baseX, double baseY, double shift,
                                            double spacing);
};

/// One closed boundary of a hatch, as vertices with bulges (widths are not used).
struct HatchLoop {
    std::vector<Vertex> vertices;
    /// DXF boundary path flags (1 external, 4 derived, 16 outermost, ...); the writer adds 2, as
    /// every loop is written as a polyline boundary (so 0 is written as a plain polyline boundary).
    int flags = 1;
};

/// A hatched or solid-filled area (DXF "HATCH"). Areas inside an odd number of loops are filled.
struct Hatch {
    /// The pattern's name ("ANSI31", "SOLID", ...).
    QString patternName = QStringLiteral("SOLID");
    bool solid = true;
    std::vector<HatchLoop> loops;
    /// The pattern's lines, used when the hatch is not solid.
    std::vector<HatchPatternLine> patternLines;
    /// The pattern's angle (degrees) and scale as the CAD program shows them; informative only, as
    /// the pattern lines are already turned and scaled.
    double patternAngle = 0.0;
    double patternScale = 1.0;
};

/// Which kind of entity an Entity is; the order of Entity::Shape's alternatives.
enum class EntityKind { Point, Line, Circle, Arc, Polyline, Text, Hatch };

/// A shape held on the heap and copied with its entity: texts and hatches are large, and held in
/// place they would pad every point and line of a drawing of millions to their size.
template <class T> class Boxed {
public:
    Boxed() : mValue(std::make_unique<T>()) {}
    /// Implicit, so a Text or a Hatch is a shape as the other kinds are.
    Boxed(T value) : mValue(std::make_unique<T>(std::move(value))) {}
    Boxed(const Boxed& other) : mValue(std::make_unique<T>(*other.mValue)) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        mValue = std::make_unique<T>(*other.mValue);
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;

    /// The shape; null only in a box whose shape was moved away.
    const T* get() const { return mValue.get(); }
    T* get() { return mValue.get(); }
    const T& operator*() const { return *mValue; }
    T& operator*() { return *mValue; }
    const T* operator->() const { return mValue.get(); }
    T* operator->() { return mValue.get(); }

private:
    std::unique_ptr<T> mValue;
};

/// One entity of a drawing: its shape, layer and colour.
struct Entity {
    using Shape = std::variant<Point, Line, Circle, Arc, Polyline, Boxed<Text>, Boxed<Hatch>>;

    Entity() = default;
    explicit Entity(Shape shape, int layer = 0, Color color = Color(), qint64 tag = -1)
        : shape(std::move(shape)), layer(layer), color(color), tag(tag) {}

    Shape shape;
    /// Index of the entity's layer in Drawing::layers().
    int layer = 0;
    /// "By layer" unless set.
    Color color;
    /// The caller's own data, e.g. the key of the record an outline was drawn from; -1 for none.
    /// Not written to files.
    qint64 tag = -1;

    EntityKind kind() const { return EntityKind(shape.index()); }
    /// The DXF entity kind: "POINT", "LINE", "CIRCLE", "ARC", "POLYLINE", "LWPOLYLINE", "MTEXT",
    /// "TEXT" or "HATCH".
    QString typeName() const;

    /// The shape when it is of that kind, else null.
    const Polyline* polyline() const { return std::get_if<Polyline>(&shape); }
    const Point* point() const { return std::get_if<Point>(&shape); }
    const Line* line() const { return std::get_if<Line>(&shape); }
    const Circle* circle() const { return std::get_if<Circle>(&shape); }
    const Arc* arc() const { return std::get_if<Arc>(&shape); }
    const Text* text() const {
        const auto* boxed = std::get_if<Boxed<Text>>(&shape);
        return boxed ? boxed->get() : nullptr;
    }
    const Hatch* hatch() const {
        const auto* boxed = std::get_if<Boxed<Hatch>>(&shape);
        return boxed ? boxed->get() : nullptr;
    }
};

/// A named layer. Entities on a layer that is frozen or not visible are not shown.
struct Layer {
    QString name;
    /// The colour of the layer's entities whose colour is "by layer".
    Color color = Color::fromIndex(7);
    /// On (DXF: a layer whose colour is negative is off).
    bool visible = true;
    /// Frozen (DXF layer flag 1).
    bool frozen = false;

    /// Whether the layer's entities are shown: visible and not frozen.
    bool isShown() const { return visible && !frozen; }
};

/// Which entities extents() covers.
enum class ExtentsScope { ShownLayers, AllLayers };

/// A drawing: its layers in file (or creation) order and its entities in drawing order.
///
/// Layer names compare exactly, case included ("Walls" and "WALLS" are two layers). Entity indices
/// are positions in entities(); removing entities moves the later ones forward. Every change bumps
/// revision(), which views compare to know when to rebuild what they draw.
/// \note Not thread safe; a drawing may be read from several threads while nobody changes it.
class Drawing {
public:
    const std::vector<Layer>& layers() const { return mLayers; }
    int layerCount() const { return int(mLayers.size()); }
    /// \throws std::out_of_range for an index that is not a layer's.
    const Layer& layer(int index) const { return mLayers.at(std::size_t(index)); }
    /// Index of the layer of that name, or -1.
    int findLayer(const QString& name) const;
    /// Index of the layer of that name; a missing layer is added (visible, thawed, colour 7).
    /// \throws plat::Error for an empty name.
    int layerByName(const QString& name);
    /// Adds a layer at the end and returns its index.
    /// \throws plat::Error when the name is empty or a layer of that name exists.
    int addLayer(const Layer& layer);
    void setLayerVisible(int index, bool visible);
    void setLayerFrozen(int index, bool frozen);
    /// Shows (thaws and turns on) or hides (freezes and turns off) a layer, as a layer list's tick
    /// box does.
    void setLayerShown(int index, bool shown);
    void setLayerColor(int index, Color color);

    const std::vector<Entity>& entities() const { return mEntities; }
    int entityCount() const { return int(mEntities.size()); }
    /// \throws std::out_of_range for an index that is not an entity's.
    const Entity& entity(int index) const { return mEntities.at(std::size_t(index)); }
    /// Appends an entity and returns its index.
    /// \throws plat::Error when its layer index is not a layer's.
    int addEntity(Entity entity);
    /// Makes room for \p count entities at once, so that a reader that knows their number does
    /// not grow the list step by step (each step holds the old and the new list at once).
    void reserveEntities(std::size_t count) { mEntities.reserve(count); }
    /// Appends a shape on the named layer (added when missing) and returns its index.
    int add(const QString& layerName, Entity::Shape shape, Color color = Color(), qint64 tag = -1);
    /// Moves an entity to another layer.
    /// \throws std::out_of_range or plat::Error for an index that is not an entity's or layer's.
    void setEntityLayer(int index, int layer);
    /// Replaces an entity (its shape, layer, colour and tag).
    void replaceEntity(int index, Entity entity);
    /// Removes the entities `which` selects, keeping the others in order; returns how many.
    int removeEntities(const std::function<bool(const Entity&)>& which);
    /// Removes every entity on the layer; returns how many.
    int removeEntitiesOnLayer(int layer);
    /// Indices of the entities on the layer, in drawing order.
    std::vector<int> entitiesOnLayer(int layer) const;
    /// Removes every entity and layer.
    void clear();

    /// The rectangle around the entities of shown layers (or of all layers); empty when there is
    /// none. Texts count with an estimate of their box.
    std::optional<Extents> extents(ExtentsScope scope = ExtentsScope::ShownLayers) const;

    /// The colour an entity is drawn in: its own, or its layer's when "by layer" ("by block"
    /// draws as index 7).
    Color effectiveColor(const Entity& entity) const;

    /// A number that changes with every change of layers or entities.
    quint64 revision() const { return mRevision; }

private:
    void checkLayer(int index) const;

    std::vector<Layer> mLayers;
    QHash<QString, int> mLayerIndex; // name to index, so that files of many layers read in linear time
    std::vector<Entity> mEntities;
    quint64 mRevision = 0;
};

/// The rectangle around one entity (texts estimated); empty for an entity without extent, such as
/// a hatch without loops.
/// \note thread safe
std::optional<Extents> entityExtents(const Entity& entity);

/// The rectangle around a block of lines `width` wide and `height` tall (drawing units) that
/// stands where `text` stands: at its position by its attachment, turned by its rotation.
/// \note thread safe
Extents textBox(const Text& text, double width, double height);

/// The points along an outline with each arc segment replaced by chords that turn by at most
/// `maxChordAngle` degrees; a closed outline ends with its first point again.
/// \note thread safe
std::vector<QPointF> tessellate(const std::vector<Vertex>& vertices, bool closed, double maxChordAngle = 5.0);

} // namespace plat::cad

// Paints a drawing of the drawing model with a QPainter, fast enough for large base maps.
#pragma once

#include "platform/cad/drawing.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <memory>
#include <vector>

class QPainter;

namespace plat::ui {

/// How drawing coordinates map to device pixels: device x = (x - originX) * scale,
/// device y = (originY - y) * scale (Y grows upwards in a drawing, downwards on a screen).
struct DrawingMapping {
    double originX = 0.0;
    double originY = 0.0;
    /// Pixels per drawing unit, greater than 0.
    double scale = 1.0;

    QPointF toDevice(double x, double y) const { return {(x - originX) * scale, (originY - y) * scale}; }
    QPointF toDrawing(const QPointF& device) const {
        return {originX + device.x() / scale, originY - device.y() / scale};
    }
};

/// Paints the entities of the shown layers of a drawing. It keeps the drawing's entities in a
/// spatial index with their outlines precomputed, so that a paint visits only what lies in view,
/// and draws what is smaller than a pixel, and a circle less than four pixels wide, as a dot and
/// texts too small to read not at all. Hatch fills come first, then points and dots, then lines
/// and curves, then texts; within each, entities of one colour keep their drawing order. Colour
/// index 7 (white or black) is drawn in the colour that contrasts with the background.
///
/// The painter reads the drawing it was given; after the drawing changes (layers shown or hidden,
/// entities added, moved or removed) the next paint rebuilds the index, which sync() can do ahead.
/// \note setDrawing() and sync() on the GUI thread; after sync(), paint() may run on several
/// threads at once (each with its own QPainter on an image) while nobody changes the drawing.
class DrawingPainter {
public:
    DrawingPainter();
    ~DrawingPainter();
    DrawingPainter(const DrawingPainter&) = delete;
    DrawingPainter& operator=(const DrawingPainter&) = delete;

    /// The drawing to paint (shared with its owner; null paints nothing).
    void setDrawing(std::shared_ptr<const cad::Drawing> drawing);
    const std::shared_ptr<const cad::Drawing>& drawing() const { return mDrawing; }
    /// Rebuilds the index when the drawing changed since it was built.
    void sync();

    /// Paints the part of the drawing that falls into `deviceRect` (device pixels) under `mapping`,
    /// on a background of `background` (which the caller has filled). The painter's state is left
    /// as it was.
    void paint(QPainter& painter, const DrawingMapping& mapping, const QRectF& deviceRect,
               const QColor& background);

    /// The rectangle around what paint() draws (the entities of shown layers); empty when none.
    std::optional<cad::Extents> extents();

private:
    struct Index;

    std::shared_ptr<const cad::Drawing> mDrawing;
    std::unique_ptr<Index> mIndex;
};

} // namespace plat::ui

// Placement of level labels along contour lines so that no two labels overlap.
#pragma once

#include <QList>
#include <QPointF>

#include <vector>

namespace plat::contour {

/// A line to label and the size of its label's text box, in the units of its points. For labels
/// that do not overlap on screen, pass the lines in screen (pixel) coordinates.
struct LabelLine {
    QList<QPointF> points;
    /// A closed line joins its last point to its first.
    bool closed = false;
    /// Extent of the text along the line.
    double labelWidth = 0.0;
    /// Extent of the text across the line.
    double labelHeight = 0.0;
};

struct LabelOptions {
    /// Least distance along a line between the centres of two of its labels; values below a
    /// label's width count as that width. An open line's first label sits at half this distance
    /// from its start (or in its middle when it is shorter).
    double spacing = 200.0;
    /// Free margin kept around every label box, so labels keep at least twice this apart.
    double padding = 2.0;
    /// A label goes only where the line is nearly straight: the chord under the label must be at
    /// least this share of the label's width.
    double minimumStraightness = 0.8;
};

/// Where one label goes: centred on its line, turned along it.
struct LabelPlacement {
    /// Index of the line in the list given.
    int line = 0;
    QPointF centre;
    /// Direction of the text in radians, atan2(dy, dx) in the points' own frame, kept within
    /// (-pi/2, pi/2] so the text never reads upside down. For points in screen coordinates (y
    /// down) this is the angle QPainter::rotate() takes, once converted to degrees.
    double angle = 0.0;
    /// Distance along the line from its first point to the centre.
    double position = 0.0;
};

/// Places labels along the lines: longer lines first, on each line as many as the spacing allows
/// and none where its box would overlap an earlier label's box (padding included). A line shorter
/// than its label gets none, and so does a line through a non-finite point. The result is ordered
/// by line, then by position along the line.
/// \note thread safe
std::vector<LabelPlacement> placeLabels(const std::vector<LabelLine>& lines,
                                        const LabelOptions& options = {});

} // namespace plat::contour

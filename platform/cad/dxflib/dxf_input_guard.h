// Checks a DXF file's group structure and prepares the copy that dxflib parses.
#pragma once

#include "platform/cad/drawing.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <deque>
#include <string>
#include <vector>

namespace plat {
class Feedback;
}

namespace plat::cad::detail {

/// What the guard noted about one entity; the entity's handle in the guarded copy is its index in
/// GuardedDxf::entities plus one.
struct EntityNotes {
    /// The entity's kind as the file names it ("LWPOLYLINE").
    QByteArray type;
    /// Line of the entity's "0" group in the file, counted from 1.
    int line = 0;
    /// Group 70 (polyline, vertex and hatch flags).
    int flags = 0;
    /// Groups 40 and 41: a POLYLINE's default widths, a VERTEX's own.
    double startWidth = 0.0;
    double endWidth = 0.0;
    bool hasStartWidth = false;
    bool hasEndWidth = false;
    /// Group 43: an LWPOLYLINE's constant width.
    double constantWidth = 0.0;
    /// MTEXT: rotation in degrees, from the direction vector (11, 21) when given, else group 50.
    double rotation = 0.0;
    /// MTEXT: reference width (group 41).
    double referenceWidth = 0.0;
    /// Index into GuardedDxf::vertexWidths (LWPOLYLINE) or GuardedDxf::hatches (HATCH), or -1.
    int extra = -1;
};

/// One boundary path of a hatch as its groups 92 and 93 declare it.
struct HatchLoopNotes {
    int flags = 0;
    /// Vertices of a polyline path, edges of an edge path.
    int count = 0;
};

/// What dxflib does not report of a hatch.
struct HatchNotes {
    std::vector<HatchLoopNotes> loops;
    std::vector<HatchPatternLine> patternLines;
    /// An edge lacks groups it needs, or a path has fewer or more edges than it declares.
    bool broken = false;
};

/// The guarded copy of a DXF file and the notes on its entities.
struct GuardedDxf {
    /// The groups for dxflib: one code line and one value line each, LF-terminated, none longer
    /// than dxflib's line buffer. A large file's groups come in blocks: `textBlocks` in order,
    /// then `text`, so that a reader can let go of each block once it has read it.
    std::vector<std::string> textBlocks;
    std::string text;
    /// The size of a block of textBlocks (at least; a block ends with an entity).
    static constexpr std::size_t kTextBlockBytes = std::size_t(4) << 20;
    /// In blocks, not one array: a drawing of millions of entities never holds a grown copy of
    /// the notes beside the old one.
    std::deque<EntityNotes> entities;
    /// Per LWPOLYLINE: each vertex's start and end width (groups 40, 41).
    std::vector<std::vector<std::pair<double, double>>> vertexWidths;
    std::vector<HatchNotes> hatches;
    /// $ACADVER and $DWGCODEPAGE as the header gives them (empty when missing).
    QByteArray version;
    QByteArray codePage;
    /// Entities left out, by kind (unknown or unsupported kinds, polygon meshes), with the line of
    /// the first of each kind.
    std::map<QByteArray, std::pair<int, int>> skippedKinds;
    /// Entities left out because they lie in paper space.
    int paperSpaceEntities = 0;
    /// Values longer than dxflib reads, cut short.
    int shortenedValues = 0;
};

/// The longest value, in bytes, passed to dxflib (its line buffer holds 1023 characters).
constexpr int kMaxValueBytes = 1000;

/// Checks and prepares `bytes`, the whole file named `sourceName` (for messages).
///
/// dxflib trusts its input: a line longer than its buffer makes it loop for ever, a vertex count
/// allocates whatever the file says, a "999 dxflib" comment throws, spline counts overflow its
/// arrays, and it reports neither truncated files, nor entity kinds it does not know, nor the
/// widths, pattern lines and rotations it reads past. So the guard reads the file first: it
/// refuses what is not a complete ASCII DXF, keeps only what the reader uses ($ACADVER, the layer
/// table, model-space entities of the kinds the model holds), gives every entity a handle that
/// numbers its notes here, puts true counts in place of the file's, shortens over-long values and
/// notes for each entity the groups dxflib drops.
/// \throws plat::cad::UnsupportedFormatError for a DWG or binary DXF file; plat::FormatError
/// (with the line) for an empty file, one that is not DXF, whose group structure is broken or that
/// ends before its end-of-file marker; plat::Abort when `feedback` is cancelled.
GuardedDxf guardDxf(const QByteArray& bytes, const QString& sourceName, Feedback* feedback = nullptr);

} // namespace plat::cad::detail

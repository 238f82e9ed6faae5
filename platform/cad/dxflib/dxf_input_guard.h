// Checks a DXF file's group structure and prepares the copy that dxflib parses, a block at a time.
#pragma once

#include "platform/cad/drawing.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Feedback;
}

namespace plat::cad::detail {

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

/// What the guard noted about one entity; the entity's handle in the guarded copy is its number
/// among the guarded entities, counted from 1.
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
    /// LWPOLYLINE: its vertices (groups 10, 20, 42 and the widths 40 and 41, or the constant width
    /// where a vertex has none), read here rather than by dxflib, which is given none of them; Z
    /// is left 0, the polyline's elevation being dxflib's.
    std::vector<Vertex> vertices;
    /// LWPOLYLINE: a vertex coordinate is no number.
    bool unusableVertex = false;
    /// A value of the entity holds a zero byte: what the value says cannot be told (dxflib would
    /// read it cut short there), so the entity is not usable.
    bool unusableValue = false;
    /// POLYLINE: how many VERTEX entities follow it in the file.
    std::size_t vertexCount = 0;
    /// MTEXT: rotation in degrees, from the direction vector (11, 21) when given, else group 50.
    double rotation = 0.0;
    /// MTEXT: reference width (group 41).
    double referenceWidth = 0.0;
    /// HATCH: its paths and pattern lines.
    HatchNotes hatch;
};

/// The longest value, in bytes, passed to dxflib (its line buffer holds 1023 characters).
constexpr int kMaxValueBytes = 1000;

/// Checks and prepares the bytes of a DXF file for dxflib a block at a time, as dxflib reads
/// them, so that neither the copy nor the notes on its entities are ever held whole beside the
/// drawing they become.
///
/// dxflib trusts its input: a line longer than its buffer makes it loop for ever, a vertex count
/// allocates whatever the file says, a "999 dxflib" comment throws, spline counts overflow its
/// arrays, and it reports neither truncated files, nor entity kinds it does not know, nor the
/// widths, pattern lines and rotations it reads past. So the guard reads the file before dxflib
/// does: it refuses what is not a complete ASCII DXF, keeps only what the reader uses ($ACADVER,
/// the layer table, model-space entities of the kinds the model holds), gives every entity a
/// handle that numbers its notes here, puts true counts in place of the file's, shortens
/// over-long values and notes for each entity the groups dxflib drops. It also keeps account of
/// what the drawing read from the file will hold, and refuses the file once that passes
/// `heldLimit` bytes.
class DxfGuard {
public:
    /// Reads the file's head and counts its entities and polyline vertices. `bytes` is the whole
    /// file and must outlive the guard; `sourceName` names it in messages.
    /// \throws plat::cad::UnsupportedFormatError for a DWG or binary DXF file or a UTF-16 text;
    /// plat::FormatError for an empty file.
    DxfGuard(const QByteArray& bytes, const QString& sourceName, qint64 heldLimit,
             Feedback* feedback = nullptr);
    ~DxfGuard();
    DxfGuard(const DxfGuard&) = delete;
    DxfGuard& operator=(const DxfGuard&) = delete;

    /// Appends the next groups for dxflib to `out`: one code line and one value line each,
    /// LF-terminated, none longer than dxflib's line buffer, in whole entities of at least
    /// kBlockBytes together unless the file ends first. False once everything was given (the end
    /// of the file checked; its end-of-file marker is in the last block).
    /// \throws plat::FormatError (with the line) for a file whose group structure is broken or
    /// that ends before its end-of-file marker; plat::Error when what the drawing would hold passes
    /// the limit; plat::Abort when `feedback` is cancelled.
    bool next(std::string& out);
    /// Whether the whole file was given (its end checked).
    bool finished() const;
    /// The size a block comes in, at least.
    static constexpr std::size_t kBlockBytes = std::size_t(4) << 20;

    /// The notes of the entity of `handle` among those given and not yet released, or null.
    EntityNotes* notes(long handle);
    /// Lets go of the notes of the entities before `handle`.
    void releaseBefore(long handle);

    /// How many entities the file's ENTITIES sections hold (VERTEX and SEQEND not counted): what
    /// the drawing holds at most.
    std::size_t entityCount() const;
    /// How far the reading has come, 0 to 100.
    double progress() const;

    /// $ACADVER and $DWGCODEPAGE as the header gives them (empty when missing); known once the
    /// first block was given.
    const QByteArray& version() const;
    const QByteArray& codePage() const;
    /// Entities left out, by kind (unknown or unsupported kinds, polygon meshes), with the count
    /// and the line of the first of each kind.
    const std::map<QByteArray, std::pair<int, int>>& skippedKinds() const;
    /// Entities left out because they lie in paper space.
    int paperSpaceEntities() const;
    /// Values longer than dxflib reads, cut short.
    int shortenedValues() const;

private:
    class Impl;
    std::unique_ptr<Impl> mImpl;
};

/// The whole guarded copy of a file with every note, as a DxfGuard gives it block by block.
struct GuardedDxf {
    std::string text;
    std::deque<EntityNotes> entities;
    QByteArray version;
    QByteArray codePage;
    std::map<QByteArray, std::pair<int, int>> skippedKinds;
    int paperSpaceEntities = 0;
    int shortenedValues = 0;
};

/// Guards the whole file `bytes` at once (for tests and for looking at the copy).
/// \throws as DxfGuard does.
GuardedDxf guardDxf(const QByteArray& bytes, const QString& sourceName, Feedback* feedback = nullptr);

} // namespace plat::cad::detail

// Reading DXF drawings into the drawing model.
#pragma once

#include "platform/cad/drawing.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plat {
class Feedback;
}

namespace plat::cad {

/// A drawing read from a DXF file, with what the reader left out.
struct DxfReadResult {
    Drawing drawing;
    /// One line for each kind of thing the reader skipped or repaired (entity kinds it does not
    /// show, paper-space entities, entities with unusable geometry, shortened values, an unknown
    /// code page). Each line was also passed to Feedback::pushInfo().
    QStringList warnings;
    /// Number of entities of the file that are not in the drawing.
    int skippedEntities = 0;
    /// The file's $ACADVER ("AC1015"), empty when it has none.
    QString version;
    /// The encoding its strings were read in ("ANSI_1252", "UTF-8", ...).
    QString encoding;
};

/// The largest DXF file read, the largest file a drawing read may write, and the largest file the
/// DXF writer writes: what the program writes it reads back, and its files take about twice the
/// bytes that the shortest DXF files give the same entities (a 60 MB map of lines exports to some
/// 116 MB).
inline constexpr qint64 kMaxDxfBytes = qint64(256) << 20;

/// What a DXF read may take.
struct DxfReadLimits {
    /// The largest file read; a larger one is refused before it is read, and a drawing that
    /// writeDxf() would write in more bytes once it was read.
    qint64 maxFileBytes = kMaxDxfBytes;
    /// What the drawing read and the reader's own data may hold in memory: twice the file's size
    /// and this much. With the file itself a read then stays within three times the file's size
    /// and 100 MB; a file whose drawing would hold more is refused once that shows.
    qint64 heldBaseBytes = qint64(80) << 20;
};

/// Refuses a DXF file of `bytes` bytes (named `sourceName`) that is larger than the limits let a
/// read take, before anything of it is read, as the readers below do.
/// \throws plat::Error saying so.
/// \note thread safe
void checkDxfFileSize(qint64 bytes, const QString& sourceName, const DxfReadLimits& limits = {});

/// Reads an ASCII DXF drawing from `bytes`, the whole file; `sourceName` names it in messages.
///
/// The drawing gets the file's layer table in file order, with each layer's colour, frozen flag
/// and on/off state (a layer that entities use but the table lacks is added after the table's
/// layers), and the model-space entities POINT, LINE, CIRCLE, ARC, POLYLINE, LWPOLYLINE, MTEXT,
/// TEXT and HATCH in file order, each keeping its kind, layer, colour (index or true colour) and
/// geometry: polyline vertices with Z, bulges and widths and the closed flag, text content in DXF
/// notation with height, rotation and attachment, hatch boundaries (edge paths turned into
/// vertices with bulges; ellipse and spline edges approximated) with the pattern's lines. All
/// coordinates are world coordinates seen from above: entities mirrored by a downward extrusion
/// have their own X turned round (a mirrored TEXT is shown readable in its place). Other kinds
/// (INSERT, DIMENSION, SPLINE, ELLIPSE, ...), block contents, paper-space entities, polygon meshes,
/// entities in tilted planes and entities with coordinates beyond 1e12 or a radius that is not
/// positive are left out, each cause reported by one warning, as are entities with a coordinate
/// that is no number ("nan", an empty value) and entities with a zero byte in a value. What the
/// warnings and messages quote from the file shows its control characters as escapes ("\0").
/// Strings are decoded from UTF-8 (AutoCAD 2007 files and later) or the code page $DWGCODEPAGE
/// names, and "\U+XXXX" escapes are resolved.
///
/// `feedback` (may be null) gets the progress and the warnings, and is polled for cancellation.
/// A UTF-8 byte-order mark at the start is read past.
/// \throws UnsupportedFormatError for a DWG or a binary DXF file, or a UTF-16 text (named);
/// plat::Error, before anything is read, for more than the limits' maxFileBytes, and for a drawing
/// that would hold more than they allow; plat::FormatError for an empty file, one that is not DXF,
/// or a damaged or truncated one (nothing is returned then); plat::Abort when cancelled.
/// \note Thread safe: reads may come from any thread; dxflib keeps a global line counter, so
/// they are parsed one at a time.
DxfReadResult readDxf(const QByteArray& bytes, const QString& sourceName, Feedback* feedback = nullptr);
DxfReadResult readDxf(const QByteArray& bytes, const QString& sourceName, const DxfReadLimits& limits,
                      Feedback* feedback = nullptr);

/// Reads the DXF file at `path` as readDxf() does; a file larger than the limits' maxFileBytes is
/// refused before it is read.
/// \throws plat::IoError when the file cannot be read; otherwise as readDxf().
DxfReadResult readDxfFile(const QString& path, Feedback* feedback = nullptr);
DxfReadResult readDxfFile(const QString& path, const DxfReadLimits& limits, Feedback* feedback = nullptr);

} // namespace plat::cad

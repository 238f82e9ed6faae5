// Writing the drawing model as a new DXF file.
#pragma once

#include "platform/cad/drawing.h"
#include "platform/cad/dxf_reader.h"

#include <QByteArray>
#include <QString>

namespace plat {
class Feedback;
}

namespace plat::cad {

/// The drawing as an AutoCAD 2000 (AC1015) ASCII DXF file: the layer table (layer "0" added when
/// the drawing has none) with each layer's colour, frozen flag and on/off state as they are now,
/// and every entity in drawing order as its own kind, whether its layer is shown or not. Colours
/// given as RGB are written as true colours with their nearest index beside; polylines keep Z,
/// bulges, widths and the closed flag (POLYLINE as a 3D polyline unless it has bulges or widths);
/// hatches are written with polyline boundaries and their pattern lines. Strings are ASCII with
/// "\U+XXXX" escapes for other characters, as AutoCAD writes them. Entity tags are not written.
/// Every object carries its owner's handle (an entity its block, a vertex its polyline, an object
/// its dictionary), and groups of default values (colour by layer, line type, weight and scale)
/// are left out.
/// `feedback` (may be null) gets the progress and is polled for cancellation.
/// \throws plat::Error when a coordinate or size is not a finite number; plat::Abort when cancelled.
QByteArray writeDxf(const Drawing& drawing, Feedback* feedback = nullptr);

/// The size in bytes of what writeDxf() writes for the drawing, found without holding it.
/// \throws as writeDxf() does.
qint64 writtenDxfSize(const Drawing& drawing, Feedback* feedback = nullptr);

/// Writes writeDxf()'s bytes to `path` through a temporary file in the same folder that replaces
/// the target only when complete, so a failure leaves an existing file as it was; the bytes go to
/// the file a piece at a time, never held whole. What the program writes it reads back: a drawing
/// whose file would take more than `maxFileBytes` (the largest DXF file read) is refused before
/// anything is written.
/// \throws plat::Error saying so, with the size it would take; plat::IoError when the file cannot
/// be written; otherwise as writeDxf().
void writeDxfFile(const Drawing& drawing, const QString& path, Feedback* feedback = nullptr,
                  qint64 maxFileBytes = kMaxDxfBytes);

} // namespace plat::cad

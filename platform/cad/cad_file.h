// CAD drawing files by kind: DXF is read and written, DWG is refused with a clear message.
#pragma once

#include "platform/cad/drawing.h"
#include "platform/cad/dxf_reader.h"
#include "platform/error.h"

#include <QByteArray>
#include <QString>

namespace plat {
class Feedback;
}

namespace plat::cad {

/// The kinds of CAD files the programs meet.
enum class CadFormat { Dxf, Dwg };

/// A drawing file of a kind this system cannot read or write (DWG, binary DXF). message() says so
/// in words a user can act on.
class UnsupportedFormatError : public Error {
public:
    using Error::Error;
};

/// The message of an UnsupportedFormatError for reading a DWG drawing (showing, listing layers,
/// importing from it).
QString dwgReadNotSupportedMessage();
/// The message of an UnsupportedFormatError for writing a DWG file.
QString dwgWriteNotSupportedMessage();

/// DXF for a file name ending in ".dxf" (any case), DWG for any other.
/// \note thread safe
CadFormat formatFromFileName(const QString& fileName);

/// Whether the bytes begin as a DWG file does ("AC10" and two digits: the format's version).
/// \note thread safe
bool looksLikeDwg(const QByteArray& head);

/// Reads a drawing file by its name's kind: a DXF file through readDxfFile(); for a DWG file,
/// throws UnsupportedFormatError with dwgReadNotSupportedMessage() without reading it.
/// \throws as readDxfFile() does.
DxfReadResult readDrawingFile(const QString& path, Feedback* feedback = nullptr);

/// Writes a drawing as `format`: DXF through writeDxfFile(); for DWG, throws
/// UnsupportedFormatError with dwgWriteNotSupportedMessage() and writes nothing.
/// \throws as writeDxfFile() does.
void writeDrawingFile(const Drawing& drawing, const QString& path, CadFormat format,
                      Feedback* feedback = nullptr);

} // namespace plat::cad

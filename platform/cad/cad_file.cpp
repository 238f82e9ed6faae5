// CAD drawing files by kind: DXF is read and written, DWG is refused with a clear message.
#include "platform/cad/cad_file.h"

#include "platform/cad/dxf_writer.h"

#include <QFileInfo>

namespace plat::cad {

// Sends a drawing to the DXF reader or writer, or throws UnsupportedFormatError with one of these
// two messages. Reading takes the kind from the file name, writing from the caller's format.
QString dwgReadNotSupportedMessage() {
    return QStringLiteral("DWG drawings cannot be shown or imported on this system. The file is kept as it "
                          "is; convert it to DXF in a CAD program to show it here.");
}

QString dwgWriteNotSupportedMessage() {
    return QStringLiteral("DWG files cannot be written on this system; export the drawing to DXF instead.");
}

// suffix() is what follows the last dot: "plan.dwg.DXF" is Dxf, while "plan" has none and counts
// as Dwg.
CadFormat formatFromFileName(const QString& fileName) {
    return QFileInfo(fileName).suffix().compare(QLatin1String("dxf"), Qt::CaseInsensitive) == 0
               ? CadFormat::Dxf
               : CadFormat::Dwg;
}

bool looksLikeDwg(const QByteArray& head) {
    // The size test guards head[4] and head[5]; the cast keeps isdigit() defined for bytes above
    // 127.
    return head.size() >= 6 && head.startsWith("AC10") && std::isdigit(static_cast<unsigned char>(head[4])) &&
           std::isdigit(static_cast<unsigned char>(head[5]));
}

DxfReadResult readDrawingFile(const QString& path, Feedback* feedback) {
    if (formatFromFileName(path) == CadFormat::Dwg)
        throw UnsupportedFormatError(dwgReadNotSupportedMessage());
    return readDxfFile(path, feedback);
}

void writeDrawingFile(const Drawing& drawing, const QString& path, CadFormat format, Feedback* feedback) {
    // Thrown before the writer is reached, so an existing file at path stays untouched.
    if (format == CadFormat::Dwg)
        throw UnsupportedFormatError(dwgWriteNotSupportedMessage());
    writeDxfFile(drawing, path, feedback);
}

} // namespace plat::cad

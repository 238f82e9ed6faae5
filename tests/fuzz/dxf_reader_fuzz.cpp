// Fuzz target: a DXF file from outside reads into a drawing or is refused with an error, never a
// crash, hang or unbounded allocation; a drawing that was read writes out and reads back with the
// same entities of the same kinds, nothing skipped.
#include "platform/cad/dxf_reader.h"
#include "platform/cad/dxf_writer.h"
#include "platform/error.h"

#include <QByteArray>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    plat::cad::DxfReadResult first;
    try {
        first = plat::cad::readDxf(bytes, QStringLiteral("fuzz.dxf"));
    } catch (const plat::Error&) {
        return 0;
    }
    // Whatever the reader accepts is finite, so the writer takes it, and its output is complete.
    const QByteArray written = plat::cad::writeDxf(first.drawing);
    const plat::cad::DxfReadResult again = plat::cad::readDxf(written, QStringLiteral("again.dxf"));
    if (again.drawing.entityCount() != first.drawing.entityCount() || again.skippedEntities != 0)
        std::abort();
    for (int i = 0; i < first.drawing.entityCount(); ++i)
        if (again.drawing.entity(i).typeName() != first.drawing.entity(i).typeName())
            std::abort();
    return 0;
}

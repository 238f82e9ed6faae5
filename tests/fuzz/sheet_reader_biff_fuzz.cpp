// Fuzz target: the walk through an .xls file's compound document and sheet records that finds the
// formula results and truth values, run in this process (the whole reader runs it in a helper
// process, out of the fuzzing engine's sight). Any bytes give cells inside the largest sheet or
// none, never a crash.
#include "platform/xlsx/sheet_formats.h"

#include <QByteArray>
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const auto& placed : plat::xlsx::detail::biffFormulaResults(bytes, QStringLiteral("Formulas"), 0))
        if (placed.row < 0 || placed.row > 65535 || placed.column < 0 || placed.column > 65535 ||
            !std::isfinite(placed.cell.number))
            std::abort();
    return 0;
}

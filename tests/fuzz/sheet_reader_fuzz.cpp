// Fuzz target: any file a user picks for a sheet import (a workbook of any kind, damaged,
// truncated or crafted) is read or refused with a format error, never a crash, and what is read
// is a well-formed block of cells; an XML spreadsheet read in pieces of a few bytes gives the cells
// it gives read whole.
#include "platform/error.h"
#include "tests/fuzz/same_sheet.h"
#include "platform/xlsx/sheet_formats.h"
#include "platform/xlsx/sheet_reader.h"

#include <QByteArray>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

void check(const plat::xlsx::SheetContent& sheet, const plat::xlsx::ReadLimits& limits) {
    if (sheet.rowCount < 0 || sheet.columnCount < 0 || sheet.sheetCount < 1 ||
        sheet.cells.size() != std::size_t(sheet.rowCount) * std::size_t(sheet.columnCount))
        std::abort();
    for (const plat::xlsx::Cell& cell : sheet.cells)
        if (!std::isfinite(cell.number) || (cell.date && cell.kind != plat::xlsx::CellKind::Number) ||
            cell.text.size() > limits.maxCellCharacters)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Small limits keep each run short; the refusals they cause are paths worth running too.
    plat::xlsx::ReadLimits limits;
    limits.maxPartBytes = 8 << 20;
    limits.maxUnpackedBytes = 16 << 20;
    limits.maxCells = 1 << 20;
    limits.maxCellCharacters = 200;
    // A ".csv" name lets content that is no workbook reach the CSV reader as well.
    for (int sheet = 1; sheet <= 2; ++sheet) {
        try {
            const auto content =
                plat::xlsx::readSheetFromMemory(bytes, QStringLiteral("fuzz.csv"), sheet, limits);
            check(content, limits);
            if (content.sheetCount < 2)
                break;
        } catch (const plat::FormatError&) {
            break;
        }
    }
    // An XML spreadsheet read in one piece and in pieces of a few bytes gives the same cells; the
    // pieces may only refuse more.
    plat::xlsx::detail::ReadContext whole{QStringLiteral("fuzz.xml"), 1, limits};
    whole.pieceBytes = qsizetype(1) << 40;
    plat::xlsx::detail::ReadContext pieces = whole;
    pieces.pieceBytes = 1 + qsizetype(size % 61);
    std::optional<plat::xlsx::SheetContent> inOne;
    try {
        inOne = plat::xlsx::detail::readSpreadsheetMl(bytes, whole);
    } catch (const plat::FormatError&) {
    }
    try {
        const auto inPieces = plat::xlsx::detail::readSpreadsheetMl(bytes, pieces);
        if (inOne.has_value() != inPieces.has_value() || (inOne && !kelb::fuzz::sameSheet(*inOne, *inPieces)))
            std::abort();
    } catch (const plat::FormatError&) {
    }
    return 0;
}

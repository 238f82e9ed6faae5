// What the sheet reader's fuzz targets compare: two reads of the same sheet give the same cells.
#pragma once

#include "platform/xlsx/sheet_reader.h"

namespace kelb::fuzz {

inline bool sameSheet(const plat::xlsx::SheetContent& a, const plat::xlsx::SheetContent& b) {
    if (a.name != b.name || a.sheetCount != b.sheetCount || a.rowCount != b.rowCount ||
        a.columnCount != b.columnCount || a.formulasWithoutValue != b.formulasWithoutValue ||
        a.cells.size() != b.cells.size())
        return false;
    for (std::size_t k = 0; k < a.cells.size(); ++k) {
        const plat::xlsx::Cell& x = a.cells[k];
        const plat::xlsx::Cell& y = b.cells[k];
        if (x.kind != y.kind || x.number != y.number || x.date != y.date || x.text != y.text)
            return false;
    }
    return true;
}

} // namespace kelb::fuzz

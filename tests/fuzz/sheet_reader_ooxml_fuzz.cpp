// Fuzz target: the XML parts of an .xlsx package (a sheet, its shared strings, its styles, the
// workbook and its relations), given directly rather than zipped so that mutations reach the XML
// readers instead of failing the archive's check sums. Parts are separated by a line "--part--".
// The parts are also read in pieces of a few bytes, which must give the same cells.
#include "platform/error.h"
#include "tests/fuzz/same_sheet.h"
#include "platform/xlsx/sheet_formats.h"

#include <QByteArray>
#include <QList>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace {

class MapParts : public plat::xlsx::detail::PartSource {
public:
    std::map<QString, QByteArray> parts;
    std::unique_ptr<plat::xlsx::detail::PartStream> open(const QString& name) override {
        const auto it = parts.find(name.toLower());
        if (it == parts.end())
            return nullptr;
        return std::make_unique<plat::xlsx::detail::BytesStream>(it->second);
    }
};

const char kWorkbook[] = "<workbook xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main' "
                         "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'>"
                         "<sheets><sheet name='S' sheetId='1' r:id='rId1'/></sheets></workbook>";
const char kRelations[] =
    "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
    "<Relationship Id='rId1' Type='http://x/relationships/worksheet' Target='worksheets/sheet1.xml'/>"
    "<Relationship Id='rId2' Type='http://x/relationships/sharedStrings' Target='sharedStrings.xml'/>"
    "<Relationship Id='rId3' Type='http://x/relationships/styles' Target='styles.xml'/></Relationships>";

void check(const plat::xlsx::SheetContent& sheet) {
    if (sheet.cells.size() != std::size_t(sheet.rowCount) * std::size_t(sheet.columnCount))
        std::abort();
    for (const plat::xlsx::Cell& cell : sheet.cells)
        if (!std::isfinite(cell.number))
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> lines = bytes.split('\n');
    QList<QByteArray> parts{{}};
    for (const QByteArray& line : lines) {
        if (line == "--part--")
            parts.append(QByteArray());
        else
            parts.last() += line + '\n';
    }
    const char* names[] = {"xl/worksheets/sheet1.xml", "xl/sharedstrings.xml", "xl/styles.xml",
                           "xl/workbook.xml", "xl/_rels/workbook.xml.rels"};
    MapParts source;
    source.parts["xl/workbook.xml"] = kWorkbook;
    source.parts["xl/_rels/workbook.xml.rels"] = kRelations;
    for (int k = 0; k < parts.size() && k < 5; ++k)
        source.parts[QString::fromLatin1(names[k])] = parts[k];
    // The parts read in one piece and in pieces of a few bytes must give the same cells; the
    // pieces may only refuse more (an element longer than its limit when the whole is one piece).
    plat::xlsx::detail::ReadContext whole{QStringLiteral("fuzz.xlsx"), 1, {}};
    whole.limits.maxCells = 1 << 20;
    whole.pieceBytes = qsizetype(1) << 40;
    plat::xlsx::detail::ReadContext pieces = whole;
    pieces.pieceBytes = 1 + (size % 97);
    std::optional<plat::xlsx::SheetContent> inOne;
    try {
        inOne = plat::xlsx::detail::readOoxml(source, whole);
        check(*inOne);
    } catch (const plat::FormatError&) {
    }
    try {
        const auto inPieces = plat::xlsx::detail::readOoxml(source, pieces);
        if (!inOne || !kelb::fuzz::sameSheet(*inOne, inPieces))
            std::abort();
    } catch (const plat::FormatError&) {
    }
    return 0;
}

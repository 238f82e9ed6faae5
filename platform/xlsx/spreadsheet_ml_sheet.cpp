// Reads a worksheet of an XML spreadsheet (the SpreadsheetML 2003 format) through pugixml, a piece
// at a time.
#include <cstring>

#include "platform/xlsx/sheet_formats.h"
#include "platform/xlsx/xml_parts.h"

namespace plat::xlsx::detail {

namespace {

const char kSpreadsheetNamespace[] = "urn:schemas-microsoft-com:office:spreadsheet";

bool isSpreadsheetWorkbook(pugi::xml_node root) {
    if (!hasLocalName(root, "Workbook"))
        return false;
    for (pugi::xml_attribute a : root.attributes())
        if (std::strncmp(a.name(), "xmlns", 5) == 0 && std::strcmp(a.value(), kSpreadsheetNamespace) == 0)
            return true;
    return false;
}

// A positive index attribute ("ss:Index", 1-based), or 0 when absent; a bad one fails.
int indexAttribute(pugi::xml_node node, const char* name, int most, int row, const ReadContext& context) {
    const pugi::xml_attribute a = attributeNamed(node, name);
    if (!a)
        return 0;
    const auto number = parseXmlNumber(a.value());
    if (!number || *number < 0 || *number > most || *number != double(int(*number)))
        context.fail(QStringLiteral("the spreadsheet is damaged: sheet %1 has %2=\"%3\"")
                         .arg(context.sheetNumber)
                         .arg(QString::fromLatin1(name), QString::fromUtf8(a.value()).left(40)),
                     row);
    return int(*number);
}

// All text of an element and of its descendants (a rich-text <Data> holds formatting elements).
QString allText(pugi::xml_node node) {
    struct Collect : pugi::xml_tree_walker {
        QByteArray text;
        bool for_each(pugi::xml_node& n) override {
            if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata ||
                n.type() == pugi::node_element)
                text += n.value();
            return true;
        }
    } collect;
    collect.text = node.value();
    node.traverse(collect);
    return QString::fromUtf8(collect.text);
}

// Where the walk through a table's rows has come, from one piece of the file to the next.
struct RowWalk {
    qint64 table = -1;
    // The row last met (a row may go on in the next piece), its 0-based number, its span and the
    // column the next cell without an index takes.
    qint64 rowOffset = -1;
    int row = 0;
    int span = 0;
    int nextColumn = 0;
    // The row a row without an index takes.
    int nextRow = 0;
};

// Calls visit(row, column, lastRow, lastColumn, cell) for every <Cell> of the (first) table of
// `worksheet` in the piece, with its 0-based position and the last row and column it covers when
// merged with its neighbours.
template <typename Visit>
void forEachCell(const XmlPieces& pieces, pugi::xml_node worksheet, RowWalk& walk, const ReadContext& context,
                 Visit&& visit) {
    for (pugi::xml_node row : pieces.firstChild(worksheet, "Table", walk.table).children()) {
        if (!hasLocalName(row, "Row"))
            continue;
        const qint64 at = pieces.offsetOf(row);
        if (at != walk.rowOffset) {
            walk.rowOffset = at;
            const int index = indexAttribute(row, "Index", kMaxRows, walk.nextRow + 1, context);
            walk.row = index > 0 ? index - 1 : walk.nextRow;
            if (walk.row >= kMaxRows)
                context.fail(QStringLiteral("sheet %1 holds more than the %2 rows a worksheet can have")
                                 .arg(context.sheetNumber)
                                 .arg(kMaxRows));
            walk.span = indexAttribute(row, "Span", kMaxRows, walk.row + 1, context);
            walk.nextColumn = 0;
        }
        const int r = walk.row;
        for (pugi::xml_node cell : row.children()) {
            if (!hasLocalName(cell, "Cell"))
                continue;
            const int cellIndex = indexAttribute(cell, "Index", kMaxColumns, r + 1, context);
            const int c = cellIndex > 0 ? cellIndex - 1 : walk.nextColumn;
            const int across = indexAttribute(cell, "MergeAcross", kMaxColumns, r + 1, context);
            const int down = indexAttribute(cell, "MergeDown", kMaxRows, r + 1, context);
            if (c + across >= kMaxColumns || r + down >= kMaxRows)
                context.fail(
                    QStringLiteral("sheet %1 holds more than the %2 rows or %3 columns a worksheet can "
                                   "have")
                        .arg(context.sheetNumber)
                        .arg(kMaxRows)
                        .arg(kMaxColumns),
                    r + 1);
            visit(r, c, r + down, c + across, cell);
            walk.nextColumn = c + across + 1;
        }
        walk.nextRow = r + walk.span + 1;
    }
}

void readCell(Cell& cell, pugi::xml_node node, int row, int column, SheetContent& sheet,
              const ReadContext& context) {
    const pugi::xml_node data = childNamed(node, "Data");
    if (!data) {
        if (attributeNamed(node, "Formula"))
            ++sheet.formulasWithoutValue;
        return;
    }
    const char* type = attributeNamed(data, "Type").value();
    const QString text = allText(data);
    auto bad = [&](const char* what) {
        context.fail(
            QStringLiteral("the spreadsheet is damaged: sheet %1, cell %2 holds \"%3\", which is no %4")
                .arg(context.sheetNumber)
                .arg(cellName(row, column), text.left(40), QString::fromLatin1(what)),
            row + 1);
    };
    if (std::strcmp(type, "Number") == 0) {
        const QByteArray utf8 = text.toUtf8();
        const auto number = parseXmlNumber(utf8.constData());
        if (!number) {
            if (text.trimmed().isEmpty())
                return;
            bad("number");
        }
        cell.kind = CellKind::Number;
        cell.number = *number;
    } else if (std::strcmp(type, "DateTime") == 0) {
        const auto serial = parseIsoDateTime(text);
        if (!serial)
            bad("date");
        cell.kind = CellKind::Number;
        cell.number = *serial;
        cell.date = true;
    } else if (std::strcmp(type, "Boolean") == 0) {
        const QString t = text.trimmed();
        if (t != QStringLiteral("0") && t != QStringLiteral("1"))
            bad("truth value");
        cell.kind = CellKind::Bool;
        cell.number = t == QStringLiteral("1") ? 1.0 : 0.0;
    } else if (!text.isEmpty()) {
        // "String", "Error" ("#N/A") and anything newer.
        cell.kind = CellKind::Text;
        cell.text = text;
    }
}

// Where the worksheet asked for lies in the file, as the pieces of the file are read.
struct WorksheetWalk {
    qint64 last = -1;
    int count = 0;
    qint64 chosen = -1;
};

// The worksheet asked for, when the piece holds it (counting the worksheets as they come).
pugi::xml_node chosenWorksheet(const XmlPieces& pieces, pugi::xml_node root, WorksheetWalk& walk,
                               const ReadContext& context) {
    pugi::xml_node chosen;
    for (pugi::xml_node ws : root.children()) {
        if (!hasLocalName(ws, "Worksheet"))
            continue;
        const qint64 at = pieces.offsetOf(ws);
        if (at != walk.last) {
            walk.last = at;
            if (++walk.count == context.sheetNumber)
                walk.chosen = at;
        }
        if (at == walk.chosen)
            chosen = ws;
    }
    return chosen;
}

} // namespace

std::optional<SheetContent> readSpreadsheetMl(const QByteArray& bytes, const ReadContext& context) {
    // The file is read twice, a piece at a time: once for its worksheets and the used range of the
    // one asked for (and their faults), then into the cells, made once the range is known.
    std::optional<bool> spreadsheet;
    WorksheetWalk worksheets;
    RowWalk rowWalk;
    SheetContent sheet;
    qint64 rows = 0;
    qint64 columns = 0;
    {
        BytesStream stream(bytes);
        context.progressSpan(0, 50);
        readPieces(stream, QString(), 4, context, [&](XmlPieces& pieces) {
            const pugi::xml_node root = pieces.root();
            if (!spreadsheet && root)
                spreadsheet = isSpreadsheetWorkbook(root);
            // The rest of a file that is no spreadsheet is still parsed: damaged XML is named so.
            if (!spreadsheet.value_or(false))
                return;
            const qint64 before = worksheets.chosen;
            const pugi::xml_node worksheet = chosenWorksheet(pieces, root, worksheets, context);
            if (!worksheet)
                return;
            if (before < 0)
                sheet.name = QString::fromUtf8(attributeNamed(worksheet, "Name").value());
            forEachCell(pieces, worksheet, rowWalk, context,
                        [&](int, int, int lastRow, int lastColumn, pugi::xml_node) {
                            rows = std::max<qint64>(rows, lastRow + 1);
                            columns = std::max<qint64>(columns, lastColumn + 1);
                        });
        });
    }
    if (!spreadsheet.value_or(false))
        return std::nullopt;
    if (worksheets.count == 0)
        context.fail(QStringLiteral("the spreadsheet holds no worksheet"));
    context.checkSheetNumber(worksheets.count);
    sheet.sheetCount = worksheets.count;
    context.allocate(sheet, rows, columns);
    if (sheet.cells.empty())
        return sheet;
    worksheets = WorksheetWalk();
    rowWalk = RowWalk();
    BytesStream stream(bytes);
    context.progressSpan(50, 100);
    readPieces(stream, QString(), 4, context, [&](XmlPieces& pieces) {
        const pugi::xml_node root = pieces.root();
        const pugi::xml_node worksheet =
            root ? chosenWorksheet(pieces, root, worksheets, context) : pugi::xml_node();
        if (!worksheet)
            return;
        forEachCell(pieces, worksheet, rowWalk, context, [&](int r, int c, int, int, pugi::xml_node node) {
            Cell& cell = sheet.cells[std::size_t(r) * std::size_t(columns) + std::size_t(c)];
            cell = Cell();
            readCell(cell, node, r, c, sheet, context);
            context.checkCellLength(cell.text.size(), r, c);
            if (cell.kind == CellKind::Text)
                context.hold(ReadContext::textBytes(cell.text.size()));
        });
    });
    return sheet;
}

} // namespace plat::xlsx::detail

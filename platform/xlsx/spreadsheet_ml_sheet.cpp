// Reads a worksheet of an XML spreadsheet (the SpreadsheetML 2003 format) through pugixml.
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

// Calls visit(row, column, lastRow, lastColumn, cell) for every <Cell> of the table, with its
// 0-based position and the last row and column it covers when merged with its neighbours.
template <typename Visit> void forEachCell(pugi::xml_node table, const ReadContext& context, Visit&& visit) {
    int nextRow = 0;
    for (pugi::xml_node row : table.children()) {
        if (!hasLocalName(row, "Row"))
            continue;
        const int index = indexAttribute(row, "Index", kMaxRows, nextRow + 1, context);
        const int r = index > 0 ? index - 1 : nextRow;
        if (r >= kMaxRows)
            context.fail(QStringLiteral("sheet %1 holds more than the %2 rows a worksheet can have")
                             .arg(context.sheetNumber)
                             .arg(kMaxRows));
        const int span = indexAttribute(row, "Span", kMaxRows, r + 1, context);
        int nextColumn = 0;
        for (pugi::xml_node cell : row.children()) {
            if (!hasLocalName(cell, "Cell"))
                continue;
            const int cellIndex = indexAttribute(cell, "Index", kMaxColumns, r + 1, context);
            const int c = cellIndex > 0 ? cellIndex - 1 : nextColumn;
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
            nextColumn = c + across + 1;
        }
        nextRow = r + span + 1;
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

} // namespace

std::optional<SheetContent> readSpreadsheetMl(QByteArray bytes, const ReadContext& context) {
    pugi::xml_document doc;
    parseXmlPart(doc, bytes, QString(), context);
    const pugi::xml_node root = doc.document_element();
    if (!isSpreadsheetWorkbook(root))
        return std::nullopt;
    std::vector<pugi::xml_node> worksheets;
    for (pugi::xml_node ws : root.children())
        if (hasLocalName(ws, "Worksheet"))
            worksheets.push_back(ws);
    if (worksheets.empty())
        context.fail(QStringLiteral("the spreadsheet holds no worksheet"));
    context.checkSheetNumber(int(worksheets.size()));
    const pugi::xml_node worksheet = worksheets[std::size_t(context.sheetNumber - 1)];
    const pugi::xml_node table = childNamed(worksheet, "Table");

    SheetContent sheet;
    sheet.name = QString::fromUtf8(attributeNamed(worksheet, "Name").value());
    sheet.sheetCount = int(worksheets.size());
    qint64 rows = 0;
    qint64 columns = 0;
    forEachCell(table, context, [&](int, int, int lastRow, int lastColumn, pugi::xml_node) {
        rows = std::max<qint64>(rows, lastRow + 1);
        columns = std::max<qint64>(columns, lastColumn + 1);
    });
    context.allocate(sheet, rows, columns);
    forEachCell(table, context, [&](int r, int c, int, int, pugi::xml_node node) {
        Cell& cell = sheet.cells[std::size_t(r) * std::size_t(columns) + std::size_t(c)];
        cell = Cell();
        readCell(cell, node, r, c, sheet, context);
    });
    return sheet;
}

} // namespace plat::xlsx::detail

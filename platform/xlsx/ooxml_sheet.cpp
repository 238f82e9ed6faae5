// Reads a worksheet of an .xlsx package: the zip archive through libzip, its XML parts through
// pugixml, cached values only.
#include <QUrl>
#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <pugixml.hpp>
#include <zip.h>

#include "platform/xlsx/sheet_formats.h"
#include "platform/xlsx/xml_parts.h"

namespace plat::xlsx::detail {

// Whether a number format code shows a date or time: it holds a date or time letter outside quoted
// text, escapes and bracketed colours, conditions and locales ("[h]" elapsed hours count).
bool isDateFormatCode(const char* code) {
    for (const char* p = code; *p; ++p) {
        switch (*p) {
        case '"':
            while (p[1] && p[1] != '"')
                ++p;
            if (p[1])
                ++p;
            break;
        case '\\':
        case '_':
        case '*':
            if (p[1])
                ++p;
            break;
        case '[': {
            const char* end = std::strchr(p, ']');
            if (!end)
                return false;
            bool elapsed = end > p + 1;
            for (const char* q = p + 1; q < end; ++q)
                elapsed = elapsed && std::strchr("hHmMsS", *q);
            if (elapsed)
                return true;
            p = end;
            break;
        }
        case ';':
            return false;
        default:
            if (std::strchr("dDmMyYhHsS", *p))
                return true;
            if (*p == 'G' && std::strncmp(p, "General", 7) == 0)
                p += 6;
        }
    }
    return false;
}

// Built-in number formats that show dates or times (ids 14-22 and 45-47; 27-36 and 50-58 are the
// East Asian date formats).
bool isBuiltInDateFormat(unsigned id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

namespace {

// The parts of a zip archive in memory; every unpacked byte counts against the limits.
class ZipParts : public PartSource {
public:
    ZipParts(const QByteArray& bytes, const ReadContext& context) : mContext(context) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source =
            zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source)
            mArchive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!mArchive) {
            if (source)
                zip_source_free(source);
            const QString reason = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            context.fail(QStringLiteral("the workbook is damaged: %1").arg(reason));
        }
        zip_error_fini(&error);
    }
    ~ZipParts() override { zip_discard(mArchive); }
    ZipParts(const ZipParts&) = delete;
    ZipParts& operator=(const ZipParts&) = delete;

    std::optional<QByteArray> read(const QString& name) override {
        const QByteArray key = name.toUtf8();
        const zip_int64_t index = zip_name_locate(mArchive, key.constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return std::nullopt;
        const qint64 room =
            std::min(mContext.limits.maxPartBytes, mContext.limits.maxUnpackedBytes - mUnpacked);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(mArchive, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
            stat.size > zip_uint64_t(std::max<qint64>(room, 0)))
            tooLarge();
        zip_file_t* file = zip_fopen_index(mArchive, zip_uint64_t(index), 0);
        if (!file) {
            const int code = zip_error_code_zip(zip_get_error(mArchive));
            if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
                mContext.fail(QStringLiteral("the workbook is protected by a password; save it without one "
                                             "and choose it again"));
            damaged(name, QString::fromUtf8(zip_strerror(mArchive)));
        }
        QByteArray bytes;
        bytes.reserve(qsizetype(
            std::min<zip_uint64_t>((stat.valid & ZIP_STAT_SIZE) ? stat.size : 0, zip_uint64_t(room))));
        char chunk[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
            if (got < 0) {
                const QString reason = QString::fromUtf8(zip_file_strerror(file));
                zip_fclose(file);
                damaged(name, reason);
            }
            if (got == 0)
                break;
            if (bytes.size() + got > room) {
                zip_fclose(file);
                tooLarge();
            }
            bytes.append(chunk, qsizetype(got));
        }
        if (zip_fclose(file) != 0)
            damaged(name, QStringLiteral("its check sum does not match"));
        mUnpacked += bytes.size();
        return bytes;
    }

private:
    [[noreturn]] void tooLarge() const {
        mContext.fail(
            QStringLiteral("the workbook unpacks to more than %1 MB, more than a sheet import reads")
                .arg(std::min(mContext.limits.maxPartBytes, mContext.limits.maxUnpackedBytes) >> 20));
    }
    [[noreturn]] void damaged(const QString& part, const QString& reason) const {
        mContext.fail(
            QStringLiteral("the workbook is damaged: its part %1 cannot be unpacked (%2)").arg(part, reason));
    }

    const ReadContext& mContext;
    zip_t* mArchive = nullptr;
    qint64 mUnpacked = 0;
};

// "xl/worksheets/sheet1.xml" for the target "worksheets/sheet1.xml" of a relation in "xl/workbook.xml".
QString resolveTarget(const QString& sourcePart, const QString& target) {
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    QStringList path;
    if (!decoded.startsWith(u'/')) {
        path = sourcePart.split(u'/');
        path.removeLast();
    }
    for (const QString& piece : decoded.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QStringLiteral(".."))
            path.isEmpty() ? void() : path.removeLast();
        else if (piece != QStringLiteral("."))
            path << piece;
    }
    return path.join(u'/');
}

QString relationsPartOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relation {
    QString type;
    QString target;
};

// The relations of `part` by id ("rId1"), their targets resolved to part names.
std::map<QString, Relation> relationsOf(PartSource& parts, const QString& part, const ReadContext& context) {
    std::map<QString, Relation> relations;
    const QString name = relationsPartOf(part);
    auto bytes = parts.read(name);
    if (!bytes)
        return relations;
    pugi::xml_document doc;
    parseXmlPart(doc, *bytes, name, context);
    for (pugi::xml_node rel : doc.document_element().children()) {
        if (!hasLocalName(rel, "Relationship") ||
            QString::fromUtf8(rel.attribute("TargetMode").value()) == QStringLiteral("External"))
            continue;
        relations[QString::fromUtf8(rel.attribute("Id").value())] = {
            QString::fromUtf8(rel.attribute("Type").value()),
            resolveTarget(part, QString::fromUtf8(rel.attribute("Target").value()))};
    }
    return relations;
}

// The first relation whose type ends in "/<kind>" (the transitional and strict schemas differ only
// before the last slash).
std::optional<QString> targetOfType(const std::map<QString, Relation>& relations, const char* kind) {
    const QString suffix = QLatin1Char('/') + QLatin1String(kind);
    for (const auto& [id, rel] : relations)
        if (rel.type.endsWith(suffix))
            return rel.target;
    return std::nullopt;
}

// Strings in the package escape characters XML cannot hold as "_xHHHH_" ("_x000D_" a carriage
// return, "_x005F_" an underscore).
QString unescapeOoxml(QString text) {
    if (!text.contains(QStringLiteral("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const ushort code = QStringView(text).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The plain text of a shared or inline string: its own <t>, or the <t> of each rich-text run;
// phonetic runs (<rPh>) are not part of the value.
QString stringItemText(pugi::xml_node item) {
    QByteArray text;
    for (pugi::xml_node child : item.children()) {
        if (hasLocalName(child, "t"))
            text += child.text().get();
        else if (hasLocalName(child, "r"))
            for (pugi::xml_node t : child.children())
                if (hasLocalName(t, "t"))
                    text += t.text().get();
    }
    return unescapeOoxml(QString::fromUtf8(text));
}

// For each cell format (a cell's "s"), whether it shows a date.
std::vector<bool> dateStyles(PartSource& parts, const std::optional<QString>& name,
                             const ReadContext& context) {
    std::vector<bool> dates;
    if (!name)
        return dates;
    auto bytes = parts.read(*name);
    if (!bytes)
        return dates;
    pugi::xml_document doc;
    parseXmlPart(doc, *bytes, *name, context);
    std::map<unsigned, bool> custom;
    const pugi::xml_node styleSheet = doc.document_element();
    for (pugi::xml_node fmt : childNamed(styleSheet, "numFmts").children())
        if (hasLocalName(fmt, "numFmt"))
            custom[fmt.attribute("numFmtId").as_uint()] =
                isDateFormatCode(fmt.attribute("formatCode").value());
    for (pugi::xml_node xf : childNamed(styleSheet, "cellXfs").children()) {
        if (!hasLocalName(xf, "xf"))
            continue;
        const unsigned id = xf.attribute("numFmtId").as_uint();
        const auto it = custom.find(id);
        dates.push_back(it != custom.end() ? it->second : isBuiltInDateFormat(id));
    }
    return dates;
}

std::vector<QString> sharedStrings(PartSource& parts, const std::optional<QString>& name,
                                   const ReadContext& context) {
    std::vector<QString> strings;
    if (!name)
        return strings;
    auto bytes = parts.read(*name);
    if (!bytes)
        return strings;
    pugi::xml_document doc;
    parseXmlPart(doc, *bytes, *name, context);
    for (pugi::xml_node si : doc.document_element().children())
        if (hasLocalName(si, "si"))
            strings.push_back(stringItemText(si));
    return strings;
}

// Calls visit(row, column, cell) for every cell element of the rows under `sheetData`, in file
// order, with the position its reference gives or, without one, the next after the cell before
// it; `nextRow` is the row a row without a number takes, carried from one chunk of rows to the next.
template <typename Visit>
void forEachCell(pugi::xml_node sheetData, int& nextRow, const ReadContext& context, Visit&& visit) {
    for (pugi::xml_node row : sheetData.children()) {
        if (!hasLocalName(row, "row"))
            continue;
        int r = nextRow;
        const pugi::xml_attribute ra = row.attribute("r");
        if (!ra && r >= kMaxRows)
            context.checkSize(qint64(r) + 1, 1);
        if (ra) {
            const auto number = parseXmlNumber(ra.value());
            if (!number || *number < 1 || *number > kMaxRows || *number != double(int(*number)))
                context.fail(QStringLiteral("the workbook is damaged: sheet %1 has a row numbered \"%2\"")
                                 .arg(context.sheetNumber)
                                 .arg(QString::fromUtf8(ra.value())));
            r = int(*number) - 1;
        }
        int nextColumn = 0;
        for (pugi::xml_node c : row.children()) {
            if (!hasLocalName(c, "c"))
                continue;
            int cr = r;
            int cc = nextColumn;
            if (const pugi::xml_attribute ref = c.attribute("r")) {
                if (!parseCellReference(ref.value(), cr, cc))
                    context.fail(QStringLiteral("the workbook is damaged: sheet %1 has a cell named \"%2\"")
                                     .arg(context.sheetNumber)
                                     .arg(QString::fromUtf8(ref.value())),
                                 r + 1);
            } else if (cc >= kMaxColumns) {
                context.fail(
                    QStringLiteral("the workbook is damaged: sheet %1 has a row of more than %2 cells")
                        .arg(context.sheetNumber)
                        .arg(kMaxColumns),
                    r + 1);
            }
            visit(cr, cc, c);
            nextColumn = cc + 1;
        }
        nextRow = r + 1;
    }
}

struct SheetStrings {
    const std::vector<QString>& shared;
    const std::vector<bool>& dateStyle;
    bool system1904;
};

void readCell(Cell& cell, pugi::xml_node c, int row, int column, const SheetStrings& strings,
              SheetContent& sheet, const ReadContext& context) {
    const char* type = c.attribute("t").value();
    pugi::xml_node v = childNamed(c, "v");
    auto noNumber = [&](const char* what) {
        context.fail(QStringLiteral("the workbook is damaged: sheet %1, cell %2 holds \"%3\", which is no %4")
                         .arg(context.sheetNumber)
                         .arg(cellName(row, column))
                         .arg(QString::fromUtf8(v.text().get()).left(40))
                         .arg(QString::fromLatin1(what)),
                     row + 1);
    };
    if (std::strcmp(type, "inlineStr") == 0) {
        cell.kind = CellKind::Text;
        cell.text = stringItemText(childNamed(c, "is"));
        if (cell.text.isEmpty())
            cell.kind = CellKind::Empty;
        return;
    }
    const char* value = v.text().get();
    if (*value == '\0' && std::strcmp(type, "str") != 0) {
        if (childNamed(c, "f"))
            ++sheet.formulasWithoutValue;
        return;
    }
    if (*type == '\0' || std::strcmp(type, "n") == 0) {
        const auto number = parseXmlNumber(value);
        if (!number)
            noNumber("number");
        cell.kind = CellKind::Number;
        cell.number = *number;
        const unsigned style = c.attribute("s").as_uint();
        cell.date = style < strings.dateStyle.size() && strings.dateStyle[style];
        // A workbook kept in the 1904 date system counts its days from 1904-01-01 (serial 1462).
        if (cell.date && strings.system1904)
            cell.number += 1462.0;
    } else if (std::strcmp(type, "s") == 0) {
        const auto index = parseXmlNumber(value);
        if (!index || *index < 0 || *index >= double(strings.shared.size()) ||
            *index != double(qint64(*index)))
            noNumber("entry of the workbook's shared strings");
        cell.text = strings.shared[std::size_t(*index)];
        cell.kind = cell.text.isEmpty() ? CellKind::Empty : CellKind::Text;
    } else if (std::strcmp(type, "b") == 0) {
        const auto flag = parseXmlNumber(value);
        if (!flag && std::strcmp(value, "true") != 0 && std::strcmp(value, "false") != 0)
            noNumber("truth value");
        cell.kind = CellKind::Bool;
        cell.number = (flag ? *flag != 0.0 : std::strcmp(value, "true") == 0) ? 1.0 : 0.0;
    } else if (std::strcmp(type, "d") == 0) {
        const auto serial = parseIsoDateTime(QString::fromUtf8(value));
        if (!serial)
            noNumber("date");
        cell.kind = CellKind::Number;
        cell.number = *serial;
        cell.date = true;
    } else {
        // "str" (a formula's text result), "e" (an error value such as "#N/A") and anything newer.
        cell.text = unescapeOoxml(QString::fromUtf8(value));
        cell.kind = cell.text.isEmpty() ? CellKind::Empty : CellKind::Text;
    }
}

// Where the start or end tag of the element `local` (any prefix) begins at or after `from`, or -1.
qsizetype findTag(const QByteArray& bytes, const char* local, bool closing, qsizetype from) {
    const qsizetype length = qsizetype(std::strlen(local));
    for (qsizetype at = bytes.indexOf(local, from); at >= 0; at = bytes.indexOf(local, at + 1)) {
        const qsizetype after = at + length;
        if (after >= bytes.size() || !std::strchr(" \t\r\n/>", bytes[after]))
            continue;
        qsizetype start = at;
        if (start > 0 && bytes[start - 1] == ':') {
            --start;
            while (start > 0 &&
                   (std::isalnum(uchar(bytes[start - 1])) || std::strchr("_.-", bytes[start - 1])))
                --start;
        }
        if (closing && start >= 2 && bytes[start - 1] == '/' && bytes[start - 2] == '<')
            return start - 2;
        if (!closing && start >= 1 && bytes[start - 1] == '<')
            return start - 1;
    }
    return -1;
}

// The end of the tag that begins at `at` (just past its ">"), quoted attribute values skipped;
// -1 when it never ends.
qsizetype tagEnd(const QByteArray& bytes, qsizetype at) {
    char quote = 0;
    for (qsizetype i = at; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quote)
            quote = c == quote ? 0 : quote;
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return i + 1;
    }
    return -1;
}

// The encoding the XML declaration names ("UTF-8" when it names none, as XML says).
QByteArray declaredEncoding(const QByteArray& bytes) {
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (bytes.mid(start, 5) != "<?xml")
        return "UTF-8";
    const qsizetype end = bytes.indexOf("?>", start);
    const QByteArray declaration = bytes.mid(start, end < 0 ? 200 : end - start);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return "UTF-8";
    qsizetype quote = at;
    while (quote < declaration.size() && declaration[quote] != '"' && declaration[quote] != '\'')
        ++quote;
    if (quote >= declaration.size())
        return "UTF-8";
    return declaration.mid(quote + 1).split(declaration[quote]).value(0);
}

// Calls visit(row, column, cell) for every cell of the sheet part `bytes` (see forEachCell). The
// rows are parsed some megabytes at a time (pieces of whole rows) rather than as one document
// tree, which for a large sheet takes several times the part's size.
// Everything of the part but its rows is parsed as one document first, so a document type
// declaration or broken XML there refuses the part as a whole.
template <typename Visit>
void forEachSheetCell(const QByteArray& bytes, const QString& part, const ReadContext& context,
                      Visit&& visit) {
    const qsizetype open = findTag(bytes, "sheetData", false, 0);
    const qsizetype contentStart = open < 0 ? -1 : tagEnd(bytes, open);
    const qsizetype close = contentStart < 0 ? -1 : findTag(bytes, "sheetData", true, contentStart);
    const bool utf16 = isWideText(bytes);
    int nextRow = 0;
    if (utf16 || close < 0 || bytes[contentStart - 2] == '/') {
        // Parsed in a copy: parsing writes into its buffer, which the caller still holds.
        QByteArray copy = bytes;
        pugi::xml_document doc;
        parseXmlPart(doc, copy, part, context);
        forEachCell(childNamed(doc.document_element(), "sheetData"), nextRow, context, visit);
        return;
    }
    // The rows are parsed apart from the rest, so they get the rest's check for NUL bytes here.
    if (bytes.contains('\0'))
        context.fail(
            QStringLiteral("the workbook's part %1 holds a NUL byte, which XML never does; the file is "
                           "damaged")
                .arg(part));
    QByteArray frame = bytes.left(contentStart) + bytes.mid(close);
    pugi::xml_document doc;
    parseXmlPart(doc, frame, part, context);
    if (declaredEncoding(bytes).compare("utf-8", Qt::CaseInsensitive) != 0) {
        // Only UTF-8 text can be cut into chunks byte-wise; anything else is read whole.
        QByteArray copy = bytes;
        pugi::xml_document whole;
        parseXmlPart(whole, copy, part, context);
        forEachCell(childNamed(whole.document_element(), "sheetData"), nextRow, context, visit);
        return;
    }
    for (qsizetype from = contentStart; from < close;) {
        qsizetype to = close;
        if (close - from > context.rowChunkBytes) {
            const qsizetype rowEnd = findTag(bytes, "row", true, from + context.rowChunkBytes);
            const qsizetype rowEndEnd = rowEnd >= 0 && rowEnd < close ? tagEnd(bytes, rowEnd) : -1;
            if (rowEndEnd > from)
                to = std::min(close, rowEndEnd);
        }
        pugi::xml_document rows;
        const unsigned options = pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata_single |
                                 pugi::parse_embed_pcdata | pugi::parse_fragment;
        const pugi::xml_parse_result result =
            rows.load_buffer(bytes.constData() + from, std::size_t(to - from), options, pugi::encoding_utf8);
        if (!result)
            context.fail(
                QStringLiteral("the workbook's part %1 is not well-formed XML (%2 at byte %3); the file is "
                               "damaged or no workbook")
                    .arg(part, QString::fromLatin1(result.description()))
                    .arg(qint64(from + result.offset)));
        for (pugi::xml_node node : rows.children())
            if (node.type() == pugi::node_doctype)
                context.fail(
                    QStringLiteral("the workbook's part %1 holds a document type declaration, which a "
                                   "workbook never has; the file is not read")
                        .arg(part));
        forEachCell(rows, nextRow, context, visit);
        from = to;
    }
}

} // namespace

SheetContent readOoxml(PartSource& parts, const ReadContext& context) {
    const auto rootRelations = relationsOf(parts, QString(), context);
    const QString workbookPart =
        targetOfType(rootRelations, "officeDocument").value_or(QStringLiteral("xl/workbook.xml"));
    if (workbookPart.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive))
        context.fail(
            QStringLiteral("the file is an Excel binary workbook (.xlsb), which cannot be read here; "
                           "save it as an Excel workbook (.xlsx) and choose it again"));
    auto workbookBytes = parts.read(workbookPart);
    if (!workbookBytes)
        context.fail(
            QStringLiteral("the file is not an Excel workbook: the zip archive holds no workbook part "
                           "(an OpenDocument or Word file?)"));
    pugi::xml_document workbook;
    parseXmlPart(workbook, *workbookBytes, workbookPart, context);
    const pugi::xml_node root = workbook.document_element();
    if (!hasLocalName(root, "workbook"))
        context.fail(QStringLiteral("the file is not an Excel workbook: its workbook part is no workbook"));
    const char* date1904 = childNamed(root, "workbookPr").attribute("date1904").value();
    const bool system1904 = std::strcmp(date1904, "1") == 0 || std::strcmp(date1904, "true") == 0;

    const auto relations = relationsOf(parts, workbookPart, context);
    struct SheetEntry {
        QString name;
        QString part;
    };
    std::vector<SheetEntry> worksheets;
    for (pugi::xml_node s : childNamed(root, "sheets").children()) {
        if (!hasLocalName(s, "sheet"))
            continue;
        const auto rel = relations.find(QString::fromUtf8(attributeNamed(s, "id").value()));
        // Chart sheets and dialog sheets hold no cells and are not counted as worksheets.
        if (rel != relations.end() && rel->second.type.endsWith(QStringLiteral("/worksheet")))
            worksheets.push_back({QString::fromUtf8(s.attribute("name").value()), rel->second.target});
    }
    if (worksheets.empty())
        context.fail(QStringLiteral("the workbook holds no worksheet"));
    context.checkSheetNumber(int(worksheets.size()));
    const SheetEntry& entry = worksheets[std::size_t(context.sheetNumber - 1)];

    const std::vector<QString> shared =
        sharedStrings(parts, targetOfType(relations, "sharedStrings"), context);
    const std::vector<bool> dateStyle = dateStyles(parts, targetOfType(relations, "styles"), context);

    auto sheetBytes = parts.read(entry.part);
    if (!sheetBytes)
        context.fail(QStringLiteral("the workbook is damaged: the part %1 of sheet %2 is missing")
                         .arg(entry.part)
                         .arg(context.sheetNumber));

    SheetContent sheet;
    sheet.name = entry.name;
    sheet.sheetCount = int(worksheets.size());
    // One pass over the rows collects the cells with their places; the used range is known only
    // at the end, and the rows are not kept as a document tree.
    struct Placed {
        int row;
        int column;
        Cell cell;
    };
    // A deque grows without copying what it holds, which keeps the peak low for a large sheet.
    std::deque<Placed> placed;
    qint64 rows = 0;
    qint64 columns = 0;
    bool dropped = false;
    const SheetStrings strings{shared, dateStyle, system1904};
    forEachSheetCell(*sheetBytes, entry.part, context, [&](int r, int c, pugi::xml_node node) {
        rows = std::max<qint64>(rows, r + 1);
        columns = std::max<qint64>(columns, c + 1);
        // Past the limit only the used range is still measured, for the message.
        if (qint64(placed.size()) >= context.limits.maxCells) {
            dropped = true;
            return;
        }
        placed.push_back({r, c, Cell()});
        readCell(placed.back().cell, node, r, c, strings, sheet, context);
    });
    sheetBytes.reset();
    context.checkSize(rows, columns);
    if (dropped)
        // More cell elements than the limit in a used range within it: the same cells named over
        // and over.
        context.fail(QStringLiteral("the workbook is damaged: sheet %1 names the same cells over and over")
                         .arg(context.sheetNumber));
    context.allocate(sheet, rows, columns);
    for (Placed& p : placed)
        sheet.cells[std::size_t(p.row) * std::size_t(columns) + std::size_t(p.column)] = std::move(p.cell);
    return sheet;
}

SheetContent readXlsx(const QByteArray& bytes, const ReadContext& context) {
    ZipParts parts(bytes, context);
    return readOoxml(parts, context);
}

} // namespace plat::xlsx::detail

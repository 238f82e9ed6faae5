// Reads a worksheet of an .xlsx package: the zip archive through libzip, its XML parts through
// pugixml a piece at a time as they are unpacked, cached values only.
#include <QUrl>
#include <cstring>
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

// The parts of a zip archive in memory; every unpacked byte counts against the limits, a part
// read again once.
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

    std::unique_ptr<PartStream> open(const QString& name) override {
        const QByteArray key = name.toUtf8();
        const zip_int64_t index = zip_name_locate(mArchive, key.constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return nullptr;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(mArchive, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
            stat.size > zip_uint64_t(std::max<qint64>(room(index), 0)))
            tooLarge();
        zip_file_t* file = zip_fopen_index(mArchive, zip_uint64_t(index), 0);
        if (!file) {
            const int code = zip_error_code_zip(zip_get_error(mArchive));
            if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
                mContext.fail(QStringLiteral("the workbook is protected by a password; save it without one "
                                             "and choose it again"));
            damaged(name, QString::fromUtf8(zip_strerror(mArchive)));
        }
        const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
        return std::make_unique<Stream>(*this, file, name, index, size);
    }

private:
    // One part as it is unpacked.
    class Stream : public PartStream {
    public:
        Stream(ZipParts& parts, zip_file_t* file, const QString& name, zip_int64_t index, qint64 size)
            : mParts(parts), mFile(file), mName(name), mIndex(index), mSize(size) {}
        ~Stream() override {
            if (mFile)
                zip_fclose(mFile);
        }
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;

        qint64 size() const override { return mSize; }
        qsizetype read(QByteArray& into, qsizetype most) override {
            if (!mFile)
                return 0;
            const qsizetype start = into.size();
            into.resize(start + most);
            const zip_int64_t got = zip_fread(mFile, into.data() + start, zip_uint64_t(most));
            into.resize(start + std::max<zip_int64_t>(got, 0));
            if (got < 0) {
                const QString reason = QString::fromUtf8(zip_file_strerror(mFile));
                zip_fclose(mFile);
                mFile = nullptr;
                mParts.damaged(mName, reason);
            }
            if (got == 0) {
                const int closed = zip_fclose(mFile);
                mFile = nullptr;
                if (closed != 0)
                    mParts.damaged(mName, QStringLiteral("its check sum does not match"));
                return 0;
            }
            mRead += got;
            mParts.count(mIndex, mRead);
            return qsizetype(got);
        }

    private:
        ZipParts& mParts;
        zip_file_t* mFile;
        QString mName;
        zip_int64_t mIndex;
        qint64 mSize;
        qint64 mRead = 0;
    };

    // What part `index` may still unpack to.
    qint64 room(zip_int64_t index) const {
        qint64 others = 0;
        for (const auto& [i, bytes] : mCounted)
            others += i == index ? 0 : bytes;
        return std::min(mContext.limits.maxPartBytes, mContext.limits.maxUnpackedBytes - others);
    }
    void count(zip_int64_t index, qint64 bytes) {
        if (bytes > room(index))
            tooLarge();
        qint64& counted = mCounted[index];
        counted = std::max(counted, bytes);
    }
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
    // The bytes each part read so far unpacked to, by its index.
    std::map<zip_int64_t, qint64> mCounted;
};

// Reads the part `name` a piece at a time (see readPieces); false when the package has no such part.
template <typename Visit>
bool readPart(PartSource& parts, const QString& name, int cutDepth, const ReadContext& context,
              Visit&& visit) {
    const std::unique_ptr<PartStream> stream = parts.open(name);
    if (!stream)
        return false;
    readPieces(*stream, name, cutDepth, context, visit);
    return true;
}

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
    readPart(parts, relationsPartOf(part), 1, context, [&](XmlPieces& pieces) {
        for (pugi::xml_node rel : pieces.root().children()) {
            if (!hasLocalName(rel, "Relationship") ||
                QString::fromUtf8(rel.attribute("TargetMode").value()) == QStringLiteral("External"))
                continue;
            const QString id = QString::fromUtf8(rel.attribute("Id").value());
            Relation relation{QString::fromUtf8(rel.attribute("Type").value()),
                              resolveTarget(part, QString::fromUtf8(rel.attribute("Target").value()))};
            context.hold(ReadContext::textBytes(id.size()) + ReadContext::textBytes(relation.type.size()) +
                         ReadContext::textBytes(relation.target.size()) + 32);
            relations[id] = std::move(relation);
        }
    });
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
    std::map<unsigned, bool> custom;
    std::vector<unsigned> formats;
    qint64 numFmts = -1, cellXfs = -1;
    readPart(parts, *name, 2, context, [&](XmlPieces& pieces) {
        const pugi::xml_node styleSheet = pieces.root();
        for (pugi::xml_node fmt : pieces.firstChild(styleSheet, "numFmts", numFmts).children())
            if (hasLocalName(fmt, "numFmt")) {
                context.hold(48);
                custom[fmt.attribute("numFmtId").as_uint()] =
                    isDateFormatCode(fmt.attribute("formatCode").value());
            }
        for (pugi::xml_node xf : pieces.firstChild(styleSheet, "cellXfs", cellXfs).children())
            if (hasLocalName(xf, "xf")) {
                context.hold(qint64(sizeof(unsigned)));
                formats.push_back(xf.attribute("numFmtId").as_uint());
            }
    });
    for (const unsigned id : formats) {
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
    readPart(parts, *name, 1, context, [&](XmlPieces& pieces) {
        for (pugi::xml_node si : pieces.root().children())
            if (hasLocalName(si, "si")) {
                strings.push_back(stringItemText(si));
                context.hold(ReadContext::textBytes(strings.back().size()));
            }
    });
    return strings;
}

// Where the walk through a sheet's rows has come, from one piece of the sheet to the next.
struct RowWalk {
    qint64 sheetData = -1;
    // The row last met (a row may go on in the next piece), its 0-based number and the column
    // the next cell without a reference takes.
    qint64 rowOffset = -1;
    int row = 0;
    int nextColumn = 0;
    // The row a row without a number takes.
    int nextRow = 0;
};

// Calls visit(row, column, cell) for every cell element of the rows of the sheet's (first)
// sheetData in the piece, in file order, with the position its reference gives or, without one,
// the next after the cell before it.
template <typename Visit>
void forEachCell(const XmlPieces& pieces, RowWalk& walk, const ReadContext& context, Visit&& visit) {
    const pugi::xml_node sheetData = pieces.firstChild(pieces.root(), "sheetData", walk.sheetData);
    for (pugi::xml_node row : sheetData.children()) {
        if (!hasLocalName(row, "row"))
            continue;
        const qint64 at = pieces.offsetOf(row);
        if (at != walk.rowOffset) {
            walk.rowOffset = at;
            int r = walk.nextRow;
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
            walk.row = r;
            walk.nextColumn = 0;
        }
        const int r = walk.row;
        for (pugi::xml_node c : row.children()) {
            if (!hasLocalName(c, "c"))
                continue;
            int cr = r;
            int cc = walk.nextColumn;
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
            walk.nextColumn = cc + 1;
        }
        walk.nextRow = r + 1;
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

} // namespace

SheetContent readOoxml(PartSource& parts, const ReadContext& context) {
    const auto rootRelations = relationsOf(parts, QString(), context);
    const QString workbookPart =
        targetOfType(rootRelations, "officeDocument").value_or(QStringLiteral("xl/workbook.xml"));
    if (workbookPart.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive))
        context.fail(
            QStringLiteral("the file is an Excel binary workbook (.xlsb), which cannot be read here; "
                           "save it as an Excel workbook (.xlsx) and choose it again"));
    struct SheetEntry {
        QString name;
        QString id;
    };
    std::vector<SheetEntry> entries;
    std::optional<bool> isWorkbook;
    bool system1904 = false;
    qint64 workbookPr = -1, sheets = -1;
    const bool found = readPart(parts, workbookPart, 2, context, [&](XmlPieces& pieces) {
        const pugi::xml_node root = pieces.root();
        if (!isWorkbook && root)
            isWorkbook = hasLocalName(root, "workbook");
        if (!isWorkbook.value_or(false))
            return;
        if (const pugi::xml_node pr = pieces.firstChild(root, "workbookPr", workbookPr)) {
            const char* date1904 = pr.attribute("date1904").value();
            system1904 = std::strcmp(date1904, "1") == 0 || std::strcmp(date1904, "true") == 0;
        }
        for (pugi::xml_node s : pieces.firstChild(root, "sheets", sheets).children()) {
            if (!hasLocalName(s, "sheet"))
                continue;
            entries.push_back({QString::fromUtf8(s.attribute("name").value()),
                               QString::fromUtf8(attributeNamed(s, "id").value())});
            context.hold(ReadContext::textBytes(entries.back().name.size()) +
                         ReadContext::textBytes(entries.back().id.size()));
        }
    });
    if (!found)
        context.fail(
            QStringLiteral("the file is not an Excel workbook: the zip archive holds no workbook part "
                           "(an OpenDocument or Word file?)"));
    if (!isWorkbook.value_or(false))
        context.fail(QStringLiteral("the file is not an Excel workbook: its workbook part is no workbook"));

    const auto relations = relationsOf(parts, workbookPart, context);
    struct Worksheet {
        QString name;
        QString part;
    };
    std::vector<Worksheet> worksheets;
    for (const SheetEntry& s : entries) {
        const auto rel = relations.find(s.id);
        // Chart sheets and dialog sheets hold no cells and are not counted as worksheets.
        if (rel != relations.end() && rel->second.type.endsWith(QStringLiteral("/worksheet")))
            worksheets.push_back({s.name, rel->second.target});
    }
    if (worksheets.empty())
        context.fail(QStringLiteral("the workbook holds no worksheet"));
    context.checkSheetNumber(int(worksheets.size()));
    const Worksheet& entry = worksheets[std::size_t(context.sheetNumber - 1)];

    const std::vector<QString> shared =
        sharedStrings(parts, targetOfType(relations, "sharedStrings"), context);
    const std::vector<bool> dateStyle = dateStyles(parts, targetOfType(relations, "styles"), context);
    const SheetStrings strings{shared, dateStyle, system1904};

    SheetContent sheet;
    sheet.name = entry.name;
    sheet.sheetCount = int(worksheets.size());
    // The sheet is read twice, a piece at a time: once for its used range (and its faults), then
    // into the cells, which are only made once the range is known.
    qint64 rows = 0;
    qint64 columns = 0;
    qint64 elements = 0;
    bool dropped = false;
    RowWalk walk;
    context.progressSpan(0, 50);
    const bool present = readPart(parts, entry.part, 3, context, [&](XmlPieces& pieces) {
        forEachCell(pieces, walk, context, [&](int r, int c, pugi::xml_node node) {
            rows = std::max<qint64>(rows, r + 1);
            columns = std::max<qint64>(columns, c + 1);
            // Past the limit only the used range is still measured, for the message.
            if (elements >= context.limits.maxCells) {
                dropped = true;
                return;
            }
            ++elements;
            Cell cell;
            readCell(cell, node, r, c, strings, sheet, context);
            context.checkCellLength(cell.text.size(), r, c);
            // A shared string's text is held once for all its cells; any other is the cell's own.
            if (cell.kind == CellKind::Text && std::strcmp(node.attribute("t").value(), "s") != 0)
                context.hold(ReadContext::textBytes(cell.text.size()));
        });
    });
    if (!present)
        context.fail(QStringLiteral("the workbook is damaged: the part %1 of sheet %2 is missing")
                         .arg(entry.part)
                         .arg(context.sheetNumber));
    context.checkSize(rows, columns);
    if (dropped)
        // More cell elements than the limit in a used range within it: the same cells named over
        // and over.
        context.fail(QStringLiteral("the workbook is damaged: sheet %1 names the same cells over and over")
                         .arg(context.sheetNumber));
    context.allocate(sheet, rows, columns);
    if (sheet.cells.empty())
        return sheet;
    SheetContent counted;
    walk = RowWalk();
    context.progressSpan(50, 100);
    readPart(parts, entry.part, 3, context, [&](XmlPieces& pieces) {
        forEachCell(pieces, walk, context, [&](int r, int c, pugi::xml_node node) {
            Cell& cell = sheet.cells[std::size_t(r) * std::size_t(columns) + std::size_t(c)];
            cell = Cell();
            readCell(cell, node, r, c, strings, counted, context);
        });
    });
    return sheet;
}

SheetContent readXlsx(const QByteArray& bytes, const ReadContext& context) {
    ZipParts parts(bytes, context);
    return readOoxml(parts, context);
}

} // namespace plat::xlsx::detail

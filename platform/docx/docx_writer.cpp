// Writes word-processor documents (.docx): paragraphs of text and page-number fields, a header and a footer.
#include "platform/docx/docx_writer.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QXmlStreamWriter>
#include <cmath>
#include <cstdio>
#include <utility>
#include <zip.h>

#include "platform/error.h"

namespace plat::docx {

namespace {

// Turns a Document into a zip archive of seven XML parts that refer to each other by part name and
// relationship id. Each part is built in memory by a PartWriter, with the paragraph, run and field
// helpers shared by the body, header and footer. writeDocument then packs the parts into a
// temporary file beside the target and renames it over the target as the last writing step. The
// ids used in documentPart must match those writeDocument passes to relationshipsPart.
constexpr char kW[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr char kR[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr char kRelationships[] = "http://schemas.openxmlformats.org/package/2006/relationships";

// A twip is a twentieth of a point, the unit of page measures: 595.3 pt gives 11906.
QString twips(double points) {
    return QString::number(qRound64(points * 20.0));
}

// Font sizes are counted in half points, so 10.5 pt gives 21 and finer steps are rounded.
QString halfPoints(double points) {
    return QString::number(qRound64(points * 2.0));
}

/// Whether XML 1.0 can hold the character (a surrogate half is judged with its pair by the caller).
bool xmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

/// The text without the characters XML cannot hold: a stray control character typed into a
/// description must not make the whole document unreadable.
QString xmlSafe(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Walks whole code points rather than 16-bit units: the two halves of an emoji would each fail
    // xmlCharacter, while the joined character passes.
    for (char32_t c : text.toUcs4())
        if (xmlCharacter(c))
            out += QString::fromUcs4(&c, 1);
    return out;
}

// One XML part under construction: write through xml(), then call finish() once, as the last step.
class PartWriter {
public:
    PartWriter() : mXml(&mBytes) {
        mXml.setAutoFormatting(false);
        mXml.writeStartDocument(QStringLiteral("1.0"), true);
    }
    QXmlStreamWriter& xml() { return mXml; }
    QByteArray finish() {
        // Also closes elements that are still open; the bytes are complete only after this call.
        mXml.writeEndDocument();
        return mBytes;
    }

private:
    // Must be declared before mXml, which holds a pointer to it from construction to destruction.
    QByteArray mBytes;
    QXmlStreamWriter mXml;
};

// Writes nothing when neither font nor size is set, so the text falls back to the defaults from
// stylesPart. The caller must have the enclosing element open: a run, the paragraph properties or
// the document defaults.
void writeRunProperties(QXmlStreamWriter& x, const Format& format) {
    if (format.fontFamily.isEmpty() && format.fontSizePt <= 0)
        return;
    x.writeStartElement(QStringLiteral("w:rPr"));
    if (!format.fontFamily.isEmpty()) {
        // Attributes written after writeEmptyElement still belong to that element, until the next
        // element or text is written.
        x.writeEmptyElement(QStringLiteral("w:rFonts"));
        // The word processor picks one of these slots by the script of each character, so all four
        // are set to keep one font throughout.
        for (const char* slot : {"w:ascii", "w:hAnsi", "w:eastAsia", "w:cs"})
            x.writeAttribute(QLatin1String(slot), format.fontFamily);
    }
    if (format.fontSizePt > 0) {
        // w:sz sizes ordinary text and w:szCs complex scripts such as Arabic; both get the same
        // value.
        x.writeEmptyElement(QStringLiteral("w:sz"));
        x.writeAttribute(QStringLiteral("w:val"), halfPoints(format.fontSizePt));
        x.writeEmptyElement(QStringLiteral("w:szCs"));
        x.writeAttribute(QStringLiteral("w:val"), halfPoints(format.fontSizePt));
    }
    x.writeEndElement();
}

// Line feeds and tabs become elements of their own, since WordprocessingML does not take them as
// layout inside w:t. "a\tb\nc" gives the text a, a tab, the text b, a break and the text c, all in
// one run.
void writeTextRun(QXmlStreamWriter& x, const Format& format, const QString& text) {
    x.writeStartElement(QStringLiteral("w:r"));
    writeRunProperties(x, format);
    // Dropping the carriage returns makes a CR LF pair count as one break.
    const QStringList lines = xmlSafe(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            x.writeEmptyElement(QStringLiteral("w:br"));
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (qsizetype j = 0; j < cells.size(); ++j) {
            if (j > 0)
                x.writeEmptyElement(QStringLiteral("w:tab"));
            // An empty piece comes from neighbouring tabs, a tab at either end or a blank line;
            // its tab or break is already written, so no text element is needed.
            if (cells[j].isEmpty())
                continue;
            x.writeStartElement(QStringLiteral("w:t"));
            // Leading blanks indent the report's lines; without this they would be dropped.
            x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            x.writeCharacters(cells[j]);
            x.writeEndElement();
        }
    }
    x.writeEndElement();
}

void writeFieldChar(QXmlStreamWriter& x, const Format& format, const char* type) {
    x.writeStartElement(QStringLiteral("w:r"));
    writeRunProperties(x, format);
    x.writeEmptyElement(QStringLiteral("w:fldChar"));
    x.writeAttribute(QStringLiteral("w:fldCharType"), QLatin1String(type));
    x.writeEndElement();
}

// A field is a sequence of runs: begin mark, instruction, separator, last known result, end mark.
// The order is fixed, and a missing mark would leave the field open. Each run repeats the format
// so the number looks like the text around it.
void writeFieldRun(QXmlStreamWriter& x, const Format& format, const QString& instruction) {
    writeFieldChar(x, format, "begin");
    x.writeStartElement(QStringLiteral("w:r"));
    writeRunProperties(x, format);
    x.writeStartElement(QStringLiteral("w:instrText"));
    x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    // The instruction is written as given, for example PAGE, with only the characters XML cannot
    // hold removed.
    x.writeCharacters(xmlSafe(instruction));
    x.writeEndElement();
    x.writeEndElement();
    writeFieldChar(x, format, "separate");
    // The result shown until the word processor updates the field.
    writeTextRun(x, format, QStringLiteral("1"));
    writeFieldChar(x, format, "end");
}

void writeParagraph(QXmlStreamWriter& x, const Paragraph& p) {
    x.writeStartElement(QStringLiteral("w:p"));
    const bool spacing = p.format.compactSpacing;
    // The properties element is left out when it would be empty. Where present it must be the
    // first child of the paragraph, and its own children follow the schema's order: spacing,
    // alignment, run properties.
    if (spacing || p.alignment != Alignment::Left || !p.format.fontFamily.isEmpty() ||
        p.format.fontSizePt > 0) {
        x.writeStartElement(QStringLiteral("w:pPr"));
        if (spacing) {
            // The lines and autospacing attributes take precedence over the plain before and after
            // values, so they are zeroed too; otherwise an inherited setting could still add
            // space. With the rule "auto" the line value counts in 240ths of a line, so 240 is
            // single spacing.
            x.writeEmptyElement(QStringLiteral("w:spacing"));
            x.writeAttribute(QStringLiteral("w:before"), QStringLiteral("0"));
            x.writeAttribute(QStringLiteral("w:beforeLines"), QStringLiteral("0"));
            x.writeAttribute(QStringLiteral("w:beforeAutospacing"), QStringLiteral("0"));
            x.writeAttribute(QStringLiteral("w:after"), QStringLiteral("0"));
            x.writeAttribute(QStringLiteral("w:afterLines"), QStringLiteral("0"));
            x.writeAttribute(QStringLiteral("w:afterAutospacing"), QStringLiteral("0"));
            x.writeAttribute(QStringLiteral("w:line"), QStringLiteral("240"));
            x.writeAttribute(QStringLiteral("w:lineRule"), QStringLiteral("auto"));
        }
        // Left is the format's default and needs no element; whatever is neither Left nor Center
        // is written as right.
        if (p.alignment != Alignment::Left) {
            x.writeEmptyElement(QStringLiteral("w:jc"));
            x.writeAttribute(QStringLiteral("w:val"), p.alignment == Alignment::Center
                                                          ? QStringLiteral("center")
                                                          : QStringLiteral("right"));
        }
        // The paragraph mark takes the runs' font, so an empty line is as high as a written one.
        writeRunProperties(x, p.format);
        x.writeEndElement();
    }
    // Runs carry no format of their own here: each takes the paragraph's. For a field, the run's
    // text is the instruction and not something to display.
    for (const Run& run : p.runs) {
        if (run.kind == Run::Kind::Field)
            writeFieldRun(x, p.format, run.text);
        else
            writeTextRun(x, p.format, run.text);
    }
    x.writeEndElement();
}

// Opens the root element of a part under word/. Both namespaces are declared before the element so
// that they land on it, and the prefixes must stay "w" and "r" because the other helpers write
// names such as "w:p" literally.
void startWordPart(QXmlStreamWriter& x, const char* element) {
    x.writeNamespace(QLatin1String(kW), QStringLiteral("w"));
    x.writeNamespace(QLatin1String(kR), QStringLiteral("r"));
    x.writeStartElement(QLatin1String(kW), QLatin1String(element));
}

// The element is "hdr" or "ftr"; the two parts differ in nothing else.
QByteArray headerOrFooterPart(const char* element, const std::vector<Paragraph>& paragraphs) {
    PartWriter part;
    QXmlStreamWriter& x = part.xml();
    startWordPart(x, element);
    for (const Paragraph& p : paragraphs)
        writeParagraph(x, p);
    // A header or footer must hold at least one paragraph.
    if (paragraphs.empty())
        writeParagraph(x, Paragraph{});
    x.writeEndElement();
    return part.finish();
}

QByteArray documentPart(const Document& d) {
    PartWriter part;
    QXmlStreamWriter& x = part.xml();
    startWordPart(x, "document");
    x.writeStartElement(QStringLiteral("w:body"));
    for (const Paragraph& p : d.body)
        writeParagraph(x, p);
    // The section properties must be the last child of the body. They apply to the whole document,
    // as no other section is written.
    x.writeStartElement(QStringLiteral("w:sectPr"));
    x.writeEmptyElement(QStringLiteral("w:headerReference"));
    x.writeAttribute(QStringLiteral("w:type"), QStringLiteral("default"));
    // Must equal the id given for header1.xml in writeDocument, as the footer's id below must for
    // footer1.xml; otherwise the reference leads nowhere.
    x.writeAttribute(QStringLiteral("r:id"), QStringLiteral("rIdHeader1"));
    x.writeEmptyElement(QStringLiteral("w:footerReference"));
    x.writeAttribute(QStringLiteral("w:type"), QStringLiteral("default"));
    x.writeAttribute(QStringLiteral("r:id"), QStringLiteral("rIdFooter1"));
    x.writeEmptyElement(QStringLiteral("w:pgSz"));
    // A4, 595.3 by 841.9 pt, becomes 11906 by 16838.
    x.writeAttribute(QStringLiteral("w:w"), twips(d.page.widthPt));
    x.writeAttribute(QStringLiteral("w:h"), twips(d.page.heightPt));
    x.writeEmptyElement(QStringLiteral("w:pgMar"));
    x.writeAttribute(QStringLiteral("w:top"), twips(d.page.topPt));
    x.writeAttribute(QStringLiteral("w:right"), twips(d.page.rightPt));
    x.writeAttribute(QStringLiteral("w:bottom"), twips(d.page.bottomPt));
    x.writeAttribute(QStringLiteral("w:left"), twips(d.page.leftPt));
    // Header and footer distances are measured from the page edge, not from the text margins.
    x.writeAttribute(QStringLiteral("w:header"), twips(d.page.headerPt));
    x.writeAttribute(QStringLiteral("w:footer"), twips(d.page.footerPt));
    x.writeAttribute(QStringLiteral("w:gutter"), twips(d.page.gutterPt));
    x.writeEndElement(); // sectPr
    x.writeEndElement(); // body
    x.writeEndElement(); // document
    return part.finish();
}

QByteArray stylesPart(const Document& d) {
    PartWriter part;
    QXmlStreamWriter& x = part.xml();
    startWordPart(x, "styles");
    x.writeStartElement(QStringLiteral("w:docDefaults"));
    x.writeStartElement(QStringLiteral("w:rPrDefault"));
    Format defaults;
    defaults.fontFamily = d.defaultFontFamily;
    defaults.fontSizePt = d.defaultFontSizePt;
    // With no default font or size this writes nothing, and the word processor's own defaults
    // apply.
    writeRunProperties(x, defaults);
    x.writeEndElement();
    x.writeEndElement();
    // The default paragraph style has no properties, so paragraphs, which name no style here, take
    // the document defaults above.
    x.writeStartElement(QStringLiteral("w:style"));
    x.writeAttribute(QStringLiteral("w:type"), QStringLiteral("paragraph"));
    x.writeAttribute(QStringLiteral("w:default"), QStringLiteral("1"));
    x.writeAttribute(QStringLiteral("w:styleId"), QStringLiteral("Normal"));
    x.writeEmptyElement(QStringLiteral("w:name"));
    x.writeAttribute(QStringLiteral("w:val"), QStringLiteral("Normal"));
    x.writeEndElement();
    x.writeEndElement();
    return part.finish();
}

// Tells the reader what each part is. A Default entry covers a file extension, and an Override
// gives one part its exact type, without which it would count as plain XML.
QByteArray contentTypesPart() {
    PartWriter part;
    QXmlStreamWriter& x = part.xml();
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
    // As the default namespace it also covers the unprefixed child elements written below.
    x.writeDefaultNamespace(ns);
    x.writeStartElement(ns, QStringLiteral("Types"));
    auto def = [&](const char* ext, const char* type) {
        x.writeEmptyElement(QStringLiteral("Default"));
        x.writeAttribute(QStringLiteral("Extension"), QLatin1String(ext));
        x.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
    };
    auto over = [&](const char* name, const char* type) {
        x.writeEmptyElement(QStringLiteral("Override"));
        x.writeAttribute(QStringLiteral("PartName"), QLatin1String(name));
        x.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
    };
    def("rels", "application/vnd.openxmlformats-package.relationships+xml");
    def("xml", "application/xml");
    // Part names start with a slash here, while the archive entries in writeDocument do not; a new
    // part needs an entry in both places.
    over("/word/document.xml",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    over("/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
    over("/word/header1.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml");
    over("/word/footer1.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml");
    x.writeEndElement();
    return part.finish();
}

// A link from one part, or from the package itself, to another part. The target is relative to the
// folder of the source: "header1.xml" seen from the document means word/header1.xml.
struct Relationship {
    QString id;
    QString kind; ///< officeDocument, styles, header, footer
    QString target;
};

QByteArray relationshipsPart(const std::vector<Relationship>& relationships) {
    PartWriter part;
    QXmlStreamWriter& x = part.xml();
    x.writeDefaultNamespace(QLatin1String(kRelationships));
    x.writeStartElement(QLatin1String(kRelationships), QStringLiteral("Relationships"));
    for (const Relationship& r : relationships) {
        x.writeEmptyElement(QStringLiteral("Relationship"));
        x.writeAttribute(QStringLiteral("Id"), r.id);
        // The kind is the last piece of the type address. Readers find the main document and the
        // styles by this type, as no id refers to them.
        x.writeAttribute(
            QStringLiteral("Type"),
            QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/") + r.kind);
        x.writeAttribute(QStringLiteral("Target"), r.target);
    }
    x.writeEndElement();
    return part.finish();
}

QString failure(const QString& path, const QString& reason) {
    return QStringLiteral("Document %1 could not be written: %2").arg(path, reason);
}

// Copies the text, which belongs to the archive, so it must be called before zip_discard.
QString zipError(zip_t* archive) {
    return QString::fromUtf8(zip_strerror(archive));
}

} // namespace

// Replaces the file at path or throws IoError. Up to the final rename an existing document is left
// as it was, and each failure after the temporary file is reserved removes that file.
void writeDocument(const QString& path, const Document& document) {
    // Every part is complete in memory before the archive is opened: libzip reads the buffers
    // only when the archive is closed.
    const std::vector<std::pair<QString, QByteArray>> parts = {
        {QStringLiteral("[Content_Types].xml"), contentTypesPart()},
        {QStringLiteral("_rels/.rels"), relationshipsPart({{"rId1", "officeDocument", "word/document.xml"}})},
        {QStringLiteral("word/document.xml"), documentPart(document)},
        {QStringLiteral("word/styles.xml"), stylesPart(document)},
        {QStringLiteral("word/header1.xml"), headerOrFooterPart("hdr", document.header)},
        {QStringLiteral("word/footer1.xml"), headerOrFooterPart("ftr", document.footer)},
        {QStringLiteral("word/_rels/document.xml.rels"),
         relationshipsPart({{"rIdStyles", "styles", "styles.xml"},
                            {"rIdHeader1", "header", "header1.xml"},
                            {"rIdFooter1", "footer", "footer1.xml"}})},
    };

    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system.
    const QFileInfo target(path);
    // The temporary name only reserves a unique file in the target folder; the archive replaces it.
    QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    if (!reserve.open())
        throw IoError(failure(path, reserve.errorString()));
    const QString tempPath = reserve.fileName();
    reserve.close();
    // The file has to outlive this object's control, so each error path below removes it by hand.
    reserve.setAutoRemove(false);
    const QByteArray tempName = QFile::encodeName(tempPath);

    int openError = 0;
    // The reserved file is empty and not yet an archive; ZIP_TRUNCATE makes libzip start afresh
    // instead of reading it.
    zip_t* archive = zip_open(tempName.constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!archive) {
        // Without an archive there is nothing to pass to zipError, so the code is turned into text
        // through a separate error object. The text is copied before that object is released.
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        QFile::remove(tempPath);
        throw IoError(failure(path, reason));
    }
    for (const auto& [name, bytes] : parts) {
        // The final 0 leaves ownership of the buffer with parts, which therefore has to live until
        // zip_close.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const QByteArray entry = name.toUtf8();
        if (!source ||
            zip_file_add(archive, entry.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            const QString reason = zipError(archive);
            // A successful zip_file_add hands the source to the archive; after a failed one it is
            // still ours to free.
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            QFile::remove(tempPath);
            throw IoError(failure(path, reason));
        }
    }
    // This is where the data is compressed and written, so a full disk shows here. After a failure
    // the archive still exists and has to be discarded.
    if (zip_close(archive) != 0) {
        const QString reason = zipError(archive);
        zip_discard(archive);
        QFile::remove(tempPath);
        throw IoError(failure(path, reason));
    }
    // On POSIX systems this swaps the files in one step, so a reader sees the old document or the
    // new one, never a partial one.
    if (std::rename(tempName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(tempPath);
        throw IoError(failure(path, QStringLiteral("the file could not be replaced")));
    }
    // The usual permissions of a user's document rather than the temporary file's 0600.
    QFile::setPermissions(target.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

} // namespace plat::docx

// XML parts of workbooks parsed with pugixml, refusing what a workbook never holds.
#include "platform/xlsx/xml_parts.h"

#include <cstring>

namespace plat::xlsx::detail {

namespace {

const char* withoutPrefix(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

} // namespace

bool isWideText(const QByteArray& bytes) {
    return bytes.size() >= 2 && (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
                                 bytes[0] == '\0' || bytes[1] == '\0');
}

void parseXmlPart(pugi::xml_document& doc, QByteArray& bytes, const QString& part,
                  const ReadContext& context) {
    // Whitespace-only text is kept where it is an element's only content (a cell holding " "),
    // and text is stored in its element, which saves a node per cell of a large sheet.
    const unsigned options =
        pugi::parse_default | pugi::parse_doctype | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;
    const QString where =
        part.isEmpty() ? QStringLiteral("the file") : QStringLiteral("the workbook's part ") + part;
    // pugixml takes a NUL byte for the end of the text and would drop what follows without a
    // word; XML holds no NUL characters, so a part with one (other than UTF-16's) is damaged.
    if (!isWideText(bytes) && bytes.contains('\0'))
        context.fail(
            QStringLiteral("%1 holds a NUL byte, which XML never does; the file is damaged").arg(where));
    const pugi::xml_parse_result result =
        doc.load_buffer_inplace(bytes.data(), std::size_t(bytes.size()), options, pugi::encoding_auto);
    if (!result)
        context.fail(
            QStringLiteral("%1 is not well-formed XML (%2 at byte %3); the file is damaged or no workbook")
                .arg(where, QString::fromLatin1(result.description()))
                .arg(qint64(result.offset)));
    for (pugi::xml_node node : doc.children())
        if (node.type() == pugi::node_doctype)
            context.fail(
                QStringLiteral("%1 holds a document type declaration, which a workbook never has; the "
                               "file is not read")
                    .arg(where));
}

bool hasLocalName(pugi::xml_node node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(withoutPrefix(node.name()), local) == 0;
}

pugi::xml_node childNamed(pugi::xml_node node, const char* local) {
    for (pugi::xml_node child : node.children())
        if (hasLocalName(child, local))
            return child;
    return {};
}

pugi::xml_attribute attributeNamed(pugi::xml_node node, const char* local) {
    for (pugi::xml_attribute a : node.attributes())
        if (std::strcmp(withoutPrefix(a.name()), local) == 0)
            return a;
    return {};
}

} // namespace plat::xlsx::detail

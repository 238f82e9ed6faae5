// XML parts of workbooks parsed with pugixml, refusing what a workbook never holds.
#pragma once

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>

#include "platform/xlsx/sheet_formats.h"

namespace plat::xlsx::detail {

/// Parses `bytes` (kept as the document's storage, so they must outlive `doc`) as the XML part
/// `part` (empty: the whole file). Only the five predefined entities and character references are decoded; a
/// document type declaration, which could declare others, is refused, as is any XML error. \throws
/// plat::FormatError naming the file and the part.
void parseXmlPart(pugi::xml_document& doc, QByteArray& bytes, const QString& part,
                  const ReadContext& context);

/// Whether XML text is in UTF-16 or UTF-32 (by its byte-order mark or a NUL in its first two
/// bytes), whose NUL bytes are part of its characters.
bool isWideText(const QByteArray& bytes);

/// Whether the element's name, without its namespace prefix, is `local`.
bool hasLocalName(pugi::xml_node node, const char* local);
/// The first child element whose name without prefix is `local` (an empty node when none is).
pugi::xml_node childNamed(pugi::xml_node node, const char* local);
/// The first attribute whose name without prefix is `local` (an empty attribute when none is).
pugi::xml_attribute attributeNamed(pugi::xml_node node, const char* local);

} // namespace plat::xlsx::detail

// Text of DXF files: the code page or UTF-8 a file's strings are in, and "\U+XXXX" escapes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <string_view>

namespace plat::cad::detail {

/// Decodes the strings of one DXF file. Files of AutoCAD 2007 (AC1021) and later are UTF-8;
/// earlier ones are in the code page their $DWGCODEPAGE names (ANSI_1252 when it names none).
/// Characters outside the code page appear as "\U+XXXX" escapes, which are decoded too.
class DxfTextDecoder {
public:
    /// `version` is $ACADVER ("AC1015"), `codePage` $DWGCODEPAGE ("ANSI_1251"); both may be empty.
    DxfTextDecoder(const QByteArray& version, const QByteArray& codePage);

    QString decode(std::string_view bytes);
    /// Whether the file's strings are UTF-8.
    bool isUtf8() const { return mUtf8; }
    /// The encoding the strings are read in ("UTF-8", "ANSI_1252", ...).
    QString encodingName() const { return mName; }
    /// False when the file names a code page this system cannot decode; ANSI_1252 is used then.
    bool knowsCodePage() const { return mKnown; }

private:
    bool mUtf8 = false;
    bool mWin1252 = true;
    bool mKnown = true;
    QString mName;
    QStringDecoder mDecoder;
};

/// Replaces "\U+XXXX" escapes (four hexadecimal digits) by their characters; a pair of escapes
/// that form a UTF-16 surrogate pair gives one character.
QString decodeUnicodeEscapes(const QString& text);

/// Encodes a string for a DXF file in ANSI_1252 as AutoCAD writes it: ASCII stays, every other
/// character becomes "\U+XXXX" (so the file reads alike under any code page), and line breaks,
/// which would end the value, become spaces.
/// \note thread safe
QByteArray encodeDxfString(const QString& text);

} // namespace plat::cad::detail

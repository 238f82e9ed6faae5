// What readers of outside files say about a file's text: its control characters shown as escapes,
// a short excerpt of a value to quote, and the encodings they do not read.
#pragma once

#include <QByteArray>
#include <QString>

namespace plat::format {

/// The most characters of a value from a file that a message quotes.
inline constexpr int kMaxQuotedCharacters = 200;

/// \p text with its control characters as escapes ("\0", "\t", "\n", "\r", "\x01"), so that a
/// message quoting a file shows them instead of carrying them (a zero byte would end the message
/// where a dialog shows it). \note thread safe
QString visibleText(const QString& text);

/// \p text when it has at most kMaxQuotedCharacters characters, otherwise its first ones followed
/// by "..." and how many characters it has, so a message stays readable whatever a file holds; its
/// control characters as visibleText() shows them. \note thread safe
QString quotedExcerpt(const QString& text);

/// "UTF-16 little-endian" or "UTF-16 big-endian" when \p bytes begin like a UTF-16 text (its
/// byte-order mark, or a first character of ASCII followed or preceded by a zero byte), else
/// nullptr. \note thread safe
const char* utf16Encoding(const QByteArray& bytes);

/// The words every reader of outside files refuses a UTF-16 text with: "<subject> is a <encoding>
/// text; <readAs>", e.g. "plan.dxf is a UTF-16 little-endian text; a DXF file is read as ASCII or
/// UTF-8 text" (\p encoding as utf16Encoding names it). \note thread safe
QString utf16Refusal(const QString& subject, const char* encoding, const QString& readAs);

} // namespace plat::format

// Conversion between Qt's strings and the single-byte text the database connection speaks.
#pragma once

#include <QByteArray>
#include <QString>

namespace plat::db {

/// Character sets a connection can speak (its lc_ctype).
enum class Charset { Win1252, Utf8, None };

/// The charset named by a Firebird charset name ("WIN1252", "UTF8", "NONE"; case-insensitive).
/// Unknown names map to Win1252.
Charset charsetFromName(const QString& name);

/// Encodes \p text as WIN1252; each character WIN1252 cannot hold (e.g. "Ł", "→", an emoji)
/// becomes one '?'. This is the one replacement text values undergo on their way into a WIN1252
/// connection (parameters, blobs); callers that must keep such text use a UTF8 connection.
QByteArray toWin1252(const QString& text);

/// Decodes WIN1252 bytes; the five unassigned bytes map to the same code points (as Windows does).
QString fromWin1252(const char* data, qsizetype size);
inline QString fromWin1252(const QByteArray& bytes) {
    return fromWin1252(bytes.constData(), bytes.size());
}

/// Encodes \p text in \p charset (None is treated as WIN1252, the suite's single-byte set).
QByteArray encodeText(const QString& text, Charset charset);

/// Decodes \p size bytes of \p charset.
QString decodeText(const char* data, qsizetype size, Charset charset);

} // namespace plat::db

// The one text path of the schema comparer: identifier quoting by server kind, version and dialect,
// line-break normalisation and trimming, as every object kind and every statement uses them.
#pragma once

#include <QString>
#include <QStringList>

#include "src/common/dbcDBOptions.h"
#include "src/common/dbcTypes.h"

namespace dravik {

/// Quotes an identifier for a server kind. InterBase/Firebird in SQL dialect 3: the name in
/// double quotes, embedded double quotes doubled, when the reserved-word and character test
/// (IBIdentNeedsQuotes) asks for it; dialects 1 and 2 never quote (double quotes are string
/// literals there), so such a name stays as it is. Other kinds return the name unchanged.
/// \note thread safe
QString QuoteIdentByServer(const QString& Ident, TDatabaseType aDatabaseType,
                           TIBSQLServerVersionType aServerVersion, TIBSQLDialectType aSQLDialect);

/// Delphi's Trim: removes blanks and control characters (every character up to the space) at
/// both ends.
QString trimText(const QString& aText);
/// Every line break (CR LF, a lone CR or a lone LF) becomes CR LF.
QString adjustLineBreaks(const QString& aText);
/// The lines of a text as a string list reads them: split at CR LF, CR or LF, where a break at
/// the very end adds no empty line ("" gives no line, CR LF alone one empty line).
QStringList splitTextLines(const QString& aText);

/// The most bytes of script read at once: the scripts of the shipped master schema take a sixth of
/// it. A schema read from scripts needs far more memory than the text, so larger files (or files
/// that are larger together) are refused before they are read.
inline constexpr qint64 kMaxScriptBytes = qint64(512) << 10;
/// The refusal of script files of \p aBytes bytes together, named \p aFiles.
QString scriptTooLargeText(const QString& aFiles, qint64 aBytes);
/// Which UTF-16 texts a script reader takes after their byte-order mark.
enum class ScriptUtf16 { LittleEndianMark, EitherMark };
/// The refusal of the script file \p aFile whose bytes begin with \p aHead when they are a UTF-16
/// text that a reader taking \p aRead does not read (naming the encoding); empty otherwise.
/// \note thread safe
QString scriptUtf16Refusal(const QString& aFile, const QByteArray& aHead, ScriptUtf16 aRead);

} // namespace dravik

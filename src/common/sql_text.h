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

} // namespace dravik

// Named parameters in SQL text (":NAME") rewritten to the positional markers the engine takes.
#pragma once

#include <QString>
#include <QStringList>

namespace plat::db {

/// SQL text with its named parameters replaced by '?'.
struct ParsedSql {
    /// The text sent to the engine: every ":NAME" replaced by "?".
    QString sql;
    /// The parameter name at each '?' in order, upper-cased (a name may occur several times).
    /// A '?' already in the text gets the name "?1", "?2", ... (counting those markers).
    QStringList positions;
    /// The distinct names in order of first occurrence, upper-cased.
    QStringList names;
};

/// Rewrites ":NAME" markers (NAME: a letter, then letters, digits, '_' or '$') to '?'.
/// Colons inside string literals ('...'; with \p doubleQuotesAreStrings also "...", as dialect 1
/// reads them) and comments (-- to the end of the line, and block comments) are left alone.
/// Texts of DDL (CREATE, ALTER, RECREATE, DECLARE ...) are returned unchanged, since ":x" in a
/// routine body names a variable; in EXECUTE BLOCK only the input list before the first AS is
/// rewritten, for the same reason. Names are upper-cased, as the engine compares them.
/// \note thread safe.
ParsedSql parseNamedParams(const QString& sql, bool doubleQuotesAreStrings = true);

} // namespace plat::db

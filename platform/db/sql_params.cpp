// Named parameters in SQL text (":NAME") rewritten to the positional markers the engine takes.
#include "platform/db/sql_params.h"

namespace plat::db {

namespace {

// Only ASCII letters count, so a colon followed by a digit, a blank or an accented letter is no
// marker and is copied as plain text.
bool isNameStart(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool isNameChar(QChar c) {
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
}

// Skips blanks and comments from \p i; returns the new position.
qsizetype skipBlank(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    while (i < n) {
        if (s[i].isSpace()) {
            ++i;
        } else if (s[i] == u'-' && i + 1 < n && s[i + 1] == u'-') {
            // Stops on the newline itself, which the next pass skips as a blank; a comment without
            // a newline ends at the end of the text.
            while (i < n && s[i] != u'\n')
                ++i;
        } else if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// Moves the caller's index past the word. With no name character there, it answers an empty string
// and leaves the index alone.
QString wordAt(const QString& s, qsizetype& i) {
    const qsizetype start = i;
    while (i < s.size() && isNameChar(s[i]))
        ++i;
    return s.mid(start, i - start).toUpper();
}

} // namespace

ParsedSql parseNamedParams(const QString& sql, bool doubleQuotesAreStrings) {
    Q_UNUSED(doubleQuotesAreStrings); // either way a ':' between double quotes is not a marker
    ParsedSql out;
    qsizetype i = skipBlank(sql, 0);
    const QString first = wordAt(sql, i);
    bool executeBlock = false;
    if (first == QLatin1String("CREATE") || first == QLatin1String("ALTER") ||
        first == QLatin1String("RECREATE") || first == QLatin1String("DECLARE") ||
        first == QLatin1String("SET") || first == QLatin1String("COMMENT")) {
        out.sql = sql; // routine bodies use ":x" for their own variables
        return out;
    }
    if (first == QLatin1String("EXECUTE")) {
        // Works on a copy of the index and steps over comments between the two words. EXECUTE
        // PROCEDURE leaves the flag false, so its markers are rewritten throughout.
        qsizetype j = skipBlank(sql, i);
        executeBlock = wordAt(sql, j) == QLatin1String("BLOCK");
    }

    out.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    int unnamed = 0;
    int depth = 0;
    qsizetype pos = 0;
    while (pos < n) {
        const QChar c = sql[pos];
        if (c == u'\'' || c == u'"') {
            // For 'it''s :x' the first pass copies 'it' and the second 's :x', so the colon stays
            // hidden. An unclosed quote copies the rest of the text.
            const qsizetype end = sql.indexOf(c, pos + 1);
            const qsizetype stop = end < 0 ? n : end + 1; // a doubled quote is two literals back to back
            out.sql += QStringView(sql).mid(pos, stop - pos);
            pos = stop;
        } else if ((c == u'-' && pos + 1 < n && sql[pos + 1] == u'-') ||
                   (c == u'/' && pos + 1 < n && sql[pos + 1] == u'*')) {
            // Also takes in blanks and further comments that follow; all of it is copied verbatim.
            const qsizetype stop = skipBlank(sql, pos);
            out.sql += QStringView(sql).mid(pos, stop - pos);
            pos = stop;
        } else if (c == u':' && pos + 1 < n && isNameStart(sql[pos + 1])) {
            qsizetype j = pos + 1;
            const QString name = wordAt(sql, j);
            out.sql += u'?';
            // One entry per '?', repeats included: "a = :x or b = :X or c = :y" gives positions X,
            // X, Y but names X, Y.
            out.positions << name;
            if (!out.names.contains(name))
                out.names << name;
            pos = j;
        } else if (c == u'?') {
            // Named markers begin with a letter, so "?1" cannot clash with one and needs no
            // duplicate check.
            const QString name = QStringLiteral("?%1").arg(++unnamed);
            out.sql += u'?';
            out.positions << name;
            out.names << name;
            ++pos;
        } else if (isNameStart(c)) {
            // Words are consumed whole, so the AS inside ALIAS is not taken for the keyword.
            qsizetype j = pos;
            const QString word = wordAt(sql, j);
            out.sql += QStringView(sql).mid(pos, j - pos);
            pos = j;
            // Depth must be 0 because an AS within parentheses, as in a cast, does not start the
            // body.
            if (executeBlock && depth == 0 && word == QLatin1String("AS")) {
                out.sql += QStringView(sql).mid(pos); // the block's body keeps its variables
                break;
            }
        } else {
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            out.sql += c;
            ++pos;
        }
    }
    return out;
}

} // namespace plat::db

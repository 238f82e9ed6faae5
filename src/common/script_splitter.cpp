// Splits an update script's text into its statements, as the executor loads a script file.
#include "src/common/script_splitter.h"

#include <QRegularExpression>

#include "src/common/sql_text.h"

namespace dravik {

namespace {

// The underscore and the dollar sign count as word characters, so RDB$DATABASE and SQLDA_DISPLAY
// are each read as one word.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The first words of a statement, upper-cased (comments and blanks between them skipped).
QStringList leadingWords(const QString& aText, int aCount) {
    QStringList words;
    const qsizetype n = aText.size();
    qsizetype i = 0;
    while (i < n && words.size() < aCount) {
        const QChar c = aText.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && aText.at(i + 1) == u'-') {
            // Stops on the line break itself, which the next pass skips as a blank.
            while (i < n && aText.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && aText.at(i + 1) == u'*') {
            const qsizetype end = aText.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment takes the rest of the text. Without this case, indexOf's -1
            // would set i to 1 and the scan could repeat without end.
            i = end < 0 ? n : end + 2;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(aText.at(i)))
                ++i;
            words << aText.mid(start, i - start).toUpper();
        } else {
            // Any other character ends the search, so CREATE TABLE "T" gives just CREATE and
            // TABLE, and fewer than aCount words may come back.
            break;
        }
    }
    return words;
}

// The text after the first aSkip words (and the blanks after them), without a terminator.
QString afterWords(const QString& aText, int aSkip) {
    qsizetype i = 0;
    const qsizetype n = aText.size();
    for (int w = 0; w < aSkip; ++w) {
        while (i < n && !isWordChar(aText.at(i)))
            ++i;
        while (i < n && isWordChar(aText.at(i)))
            ++i;
    }
    // For SET TERM ^ with two words skipped, i stands just after TERM and the result is "^".
    return aText.mid(i).trimmed();
}

// A file name written as a literal ('x' or "x", inner quotes doubled) or bare.
QString unquote(const QString& aText) {
    const QString t = aText.trimmed();
    // The size check keeps a lone quote, which is both first and last character, from being taken
    // for an empty literal.
    if (t.size() >= 2 && (t.front() == u'\'' || t.front() == u'"') && t.back() == t.front()) {
        const QString q(t.front());
        // Doubled quotes become single ones: 'a''b' gives a'b.
        return t.mid(1, t.size() - 2).replace(q + q, q);
    }
    return t;
}

// Sets Typ, and for some kinds ObjName or ObjType, from the first words of st.Text, which must be
// filled before the call. The branches are tried in order and the first match wins.
void classify(SplitStatement& st) {
    // value() gives an empty string for a word that is not there, so short statements such as
    // COMMIT need no size checks.
    const QStringList w = leadingWords(st.Text, 5);
    const QString w0 = w.value(0);
    const QString w1 = w.value(1);
    // CREATE OR ALTER and RECREATE name their object one word later.
    QString kind = w1;
    // In CREATE OR ALTER PROCEDURE P the kind is the fourth word; in CREATE PROCEDURE P it is the
    // second.
    if (w0 == QLatin1String("CREATE") && w1 == QLatin1String("OR") && w.value(2) == QLatin1String("ALTER"))
        kind = w.value(3);
    // DROP is not among these, so DROP PROCEDURE P, which has no body, falls through to
    // stStatement.
    const bool defines =
        w0 == QLatin1String("CREATE") || w0 == QLatin1String("ALTER") || w0 == QLatin1String("RECREATE");

    if (w0 == QLatin1String("CONNECT")) {
        st.Typ = stConnect;
    } else if (w0 == QLatin1String("RECONNECT")) {
        st.Typ = stReconnect;
    } else if (w0 == QLatin1String("CREATE") &&
               (w1 == QLatin1String("DATABASE") || w1 == QLatin1String("SCHEMA"))) {
        st.Typ = stCreateDb;
    } else if (w0 == QLatin1String("SET") && w1 == QLatin1String("NAMES")) {
        st.Typ = stSetNames;
        st.ObjName = afterWords(st.Text, 2).toUpper();
    } else if (w0 == QLatin1String("SET") && w1 == QLatin1String("SQL") &&
               w.value(2) == QLatin1String("DIALECT")) {
        st.Typ = stSqlDialect;
    } else if (w0 == QLatin1String("SET") && w1 == QLatin1String("BLOBFILE")) {
        st.Typ = stSetBlobFile;
        st.ObjName = unquote(afterWords(st.Text, 2));
    } else if (w0 == QLatin1String("SET") &&
               QStringList{QStringLiteral("AUTODDL"), QStringLiteral("ECHO"), QStringLiteral("LIST"),
                           QStringLiteral("STATS"), QStringLiteral("TIME"), QStringLiteral("PLAN"),
                           QStringLiteral("PLANONLY"), QStringLiteral("COUNT"), QStringLiteral("WARNINGS"),
                           QStringLiteral("WNG"), QStringLiteral("HEADING"), QStringLiteral("BAIL"),
                           QStringLiteral("ROWCOUNT"), QStringLiteral("SQLDA_DISPLAY"),
                           QStringLiteral("BLOB"), QStringLiteral("BLOBDISPLAY"), QStringLiteral("EXPLAIN"),
                           QStringLiteral("PER_TABLE_STATS")}
                   .contains(w1)) {
        // Only the listed words count as settings; another SET, such as SET GENERATOR or SET
        // STATISTICS, ends as stStatement.
        st.Typ = stSet;
    } else if (w0 == QLatin1String("COMMIT")) {
        st.Typ = st_Commit;
    } else if (defines && (kind == QLatin1String("PROCEDURE") || kind == QLatin1String("FUNCTION"))) {
        st.Typ = stProcedure;
    } else if (defines && kind == QLatin1String("TRIGGER")) {
        st.Typ = stTrigger;
    } else if (defines && kind == QLatin1String("PACKAGE")) {
        st.Typ = stPackage;
    } else if (w0 == QLatin1String("EXECUTE") && w1 == QLatin1String("BLOCK")) {
        // Its body holds ";" like a routine's, so the script writes it between SET TERM lines.
        st.Typ = stProcedure;
    } else if (defines && kind == QLatin1String("VIEW")) {
        // A view has no statement type of its own here; ObjType is what marks it.
        st.Typ = stStatement;
        st.ObjType = dboView;
    } else if (w0 == QLatin1String("COMMENT") && w1 == QLatin1String("ON")) {
        st.Typ = stDescription;
    } else if (w0 == QLatin1String("INSERT")) {
        st.Typ = stInsert;
    } else if (w0 == QLatin1String("UPDATE")) {
        st.Typ = stUpdate;
    } else if (w0 == QLatin1String("DELETE")) {
        st.Typ = stDelete;
    } else if (w0 == QLatin1String("SELECT")) {
        st.Typ = stSelect;
    } else {
        st.Typ = stStatement;
    }
}

} // namespace

// Walks the joined text once, with i at the next unread character. Each pass takes a blank, a
// comment or a statement up to the current terminator. SET TERM changes that terminator for what
// follows and is not returned itself.
std::vector<SplitStatement> SplitUpdateScript(const QStringList& aScript) {
    // Joining the lines lets literals, comments and statements run over several of them.
    const QString text = aScript.join(u'\n');
    const qsizetype n = text.size();
    std::vector<SplitStatement> out;
    QString term = QStringLiteral(";");
    int line = 0;
    qsizetype i = 0;

    // The scan moves i only through this, so line stays equal to the number of line breaks before
    // i, counted from 0.
    const auto advance = [&](qsizetype to) {
        for (; i < to && i < n; ++i)
            if (text.at(i) == u'\n')
                ++line;
    };

    while (i < n) {
        // Blanks and comments before a statement: a comment is a statement of its own.
        const QChar c = text.at(i);
        if (c.isSpace()) {
            advance(i + 1);
            continue;
        }
        if ((c == u'/' && i + 1 < n && text.at(i + 1) == u'*') ||
            (c == u'-' && i + 1 < n && text.at(i + 1) == u'-')) {
            const bool block = c == u'/';
            qsizetype end = block ? text.indexOf(QLatin1String("*/"), i + 2) : text.indexOf(u'\n', i);
            // A block comment includes its closing mark, a line comment stops before its line
            // break, and an unclosed one runs to the end of the text.
            end = end < 0 ? n : (block ? end + 2 : end);
            SplitStatement st;
            st.Text = text.mid(i, end - i);
            st.Typ = stComment;
            st.Line = line;
            out.push_back(st);
            advance(end);
            continue;
        }

        // A statement: up to the terminator outside literals and comments.
        const qsizetype start = i;
        // Kept now because advance moves line past the statement before its entry is filled.
        const int startLine = line;
        qsizetype stop = -1;
        qsizetype j = i;
        // j looks ahead while i stays at the start. Literals and comments are jumped over whole,
        // so a ";" inside 'a;b' does not end the statement, and comments within it stay part of
        // its text.
        while (j < n) {
            const QChar ch = text.at(j);
            if (ch == u'\'' || ch == u'"') {
                // A doubled quote is two literals back to back, which scans the same.
                const qsizetype close = text.indexOf(ch, j + 1);
                // An unclosed quote takes the rest of the text, so stop stays -1.
                j = close < 0 ? n : close + 1;
            } else if (ch == u'/' && j + 1 < n && text.at(j + 1) == u'*') {
                const qsizetype close = text.indexOf(QLatin1String("*/"), j + 2);
                j = close < 0 ? n : close + 2;
            } else if (ch == u'-' && j + 1 < n && text.at(j + 1) == u'-') {
                const qsizetype close = text.indexOf(u'\n', j);
                j = close < 0 ? n : close;
            } else if (QStringView(text).mid(j).startsWith(term)) {
                // The terminator may be longer than one character. While it is "^", each ";" in a
                // routine's body is passed over like any other character.
                stop = j;
                break;
            } else {
                ++j;
            }
        }
        // The last statement may lack a terminator; it then reaches to the end of the text.
        const qsizetype end = stop < 0 ? n : stop;
        const QString body = text.mid(start, end - start).trimmed();
        // Must come before term changes below: SET TERM ^ ; is ended by the old terminator, and it
        // is that one's length which is skipped.
        advance(stop < 0 ? n : stop + term.size());

        const QStringList words = leadingWords(body, 2);
        if (words.value(0) == QLatin1String("SET") && words.value(1) == QLatin1String("TERM")) {
            // Only the first run of characters without blanks is taken. SET TERM ^ ; gives "^",
            // and later SET TERM ; ^ gives ";" again.
            const QString next =
                afterWords(body, 2).section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
            // An empty terminator would match at every position, so the old one is kept.
            if (!next.isEmpty())
                term = next;
            continue;
        }
        // Two terminators in a row leave nothing between them, and no entry is made for that.
        if (body.isEmpty())
            continue;
        SplitStatement st;
        st.Text = adjustLineBreaks(body);
        st.Line = startLine;
        classify(st);
        out.push_back(st);
    }
    return out;
}

} // namespace dravik

// Tests of the shared parser machinery: the symbol reader, keyword words, saved positions, error
// positions and texts, bracketed texts, and how script files are decoded.
#include "src/common/dbcParser.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/common/dbcCompObj.h"
#include "src/common/dbcIBParser.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_files.h"

using namespace dravik;

namespace {

// The symbols of a text, each as its printed word and, for names, strings and numbers, its value.
QString symbols(TCustomParser& p, const QString& text) {
    // SetText starts the reader over on a new text, so a parser whose terminator was set
    // beforehand can be reused here without losing that setting.
    p.SetText(text);
    QStringList out;
    // The bound keeps a reader that stops advancing from hanging the test run. A text of more than
    // 200 symbols would be cut off here without notice, so keep the case texts short.
    for (int guard = 0; guard < 200; ++guard) {
        p.NextSy();
        if (p.Sy == kEofSymbol)
            break;
        // The word alone is enough for operators and brackets. Names, strings and numbers share
        // one word per kind, so their value is appended after a colon to tell them apart.
        QString s = p.SymbolWord(p.Sy);
        if (p.Sy == kIdentSymbol)
            s += QLatin1Char(':') + p.Ident;
        else if (p.Sy == kStringSymbol || p.Sy == kIntegerSymbol || p.Sy == kFloatSymbol)
            s += QLatin1Char(':') + p.StrVal;
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

// A parser whose errors are collected instead of shown.
struct QuietParser : TCustomSQLParser {
    QStringList shown;
    // The handler writes into the list of this very object through the captured pointer, so a
    // QuietParser must stay where it was built; a copy would report into the original's list.
    QuietParser() {
        OnErrorMessage = [this](QObject*, const QString& text) { shown << text; };
    }
};

// Reads the message list rather than the event, because the event is raised for the first error
// only. Comparing this list with `shown` is how the tests tell the two channels apart.
QStringList errors(const TCustomParser& p) {
    QStringList out;
    for (const auto& m : p.MsgManager().Messages())
        if (m->MsgType == mt_Err)
            out << m->Msg;
    return out;
}

} // namespace

TEST(dbcParser, SymbolsOfTexts) {
    struct Case {
        const char* term;
        const char* text;
        const char* symbols;
    };
    // Each row gives the terminator, the text and the expected symbols. In "1..2" the first point
    // has no digit after it, so the number ends at 1, a lone point follows, and ".2" is read as a
    // float. A point makes a float but an exponent does not: "1e5" stays an integer symbol and
    // "2.5e-3" is a float.
    const Case cases[] = {
        // Names, points and numbers.
        {";", "a.b", "<Ident>:A <.> <Ident>:B"},
        {";", "My_Tbl$2 x", "<Ident>:MY_TBL$2 <Ident>:X"},
        {";", ".5", "<Float value>:.5"},
        {";", "1..2", "<Integer value>:1 <.> <Float value>:.2"},
        {";", "1e5 1E+5 2.5e-3", "<Integer value>:1e5 <Integer value>:1E+5 <Float value>:2.5e-3"},
        // Operators: no blank inside a two-character operator.
        {";", "X <> 1", "<Ident>:X [<>] <Integer value>:1"},
        {";", "X != 1", "<Ident>:X [<>] <Integer value>:1"},
        {";", "X < > 1", "<Ident>:X \"<\" \">\" <Integer value>:1"},
        {";", "a<=b>=c==d=e", "<Ident>:A \"<=\" <Ident>:B \">=\" <Ident>:C <==> <Ident>:D <=> <Ident>:E"},
        {";", "a || b", "<Ident>:A <||> <Ident>:B"},
        {";", "(a,b)[1]:@%&\\", "<(> <Ident>:A <,> <Ident>:B <)> <[> <Integer value>:1 <]> <:> <@> % <&> \\"},
        // Strings: a doubled quote is one quote; every quote kind reads a string.
        {";", "'it''s' \"say \"\"hi\"\"\" `b`",
         "<String value>:it's <String value>:say \"hi\" <String value>:b"},
        {";", "'a;b' x", "<String value>:a;b <Ident>:X"},
        // Comments are passed over; an unclosed one takes the rest of the text.
        {";", "-- note\nA -- end", "<Ident>:A"},
        {";", "/* one */ A /* two\n lines */ B", "<Ident>:A <Ident>:B"},
        {";", "A /* unclosed ; B", "<Ident>:A"},
        {";", "A 'unterminated ; B", "<Ident>:A <String value>:unterminated ; B"},
        // The terminator wins over every other reading of its characters.
        {";", "a;b", "<Ident>:A <Terminator> <Ident>:B"},
        {"^", "a;b^c", "<Ident>:A <;> <Ident>:B <Terminator> <Ident>:C"},
        {"!!", "a!!b!=c", "<Ident>:A <Terminator> <Ident>:B [<>] <Ident>:C"},
        {"GO", "a GO b", "<Ident>:A <Terminator> <Ident>:B"},
        // The end-of-file character of old editors is a blank.
        {";",
         "A\x1A"
         "B",
         "<Ident>:A <Ident>:B"},
        // A character that is no symbol ends the reading.
        {";", "A # B", "<Ident>:A"},
        {";", "A ^ B", "<Ident>:A"},
        {";", "A ! B", "<Ident>:A"},
    };
    for (const Case& c : cases) {
        // A new parser for each case, because the terminator is state that would carry over to the
        // next row.
        QuietParser p;
        // The terminator has to be in place before the text is read: with "^" the semicolon in
        // "a;b^c" is an ordinary symbol, with ";" it ends the statement.
        p.SetTermStr(QString::fromLatin1(c.term));
        EXPECT_EQ(symbols(p, QString::fromLatin1(c.text)), QString::fromLatin1(c.symbols)) << c.text;
    }
}

TEST(dbcParser, NumberValues) {
    QuietParser p;
    p.SetText(QStringLiteral("42 2147483648 12345678901234567890 1e3 0.25"));
    // The third number has twenty digits and exceeds the largest qint64, 9223372036854775807. It
    // is still read as an integer symbol with its full StrVal, but IntVal is 0, so a zero there
    // does not prove that the text said 0. "1e3" arrives as 1000.
    const qint64 ints[] = {42, 2147483648LL, 0, 1000};
    for (qint64 v : ints) {
        p.NextSy();
        EXPECT_EQ(p.Sy, kIntegerSymbol) << p.StrVal.toStdString();
        EXPECT_EQ(p.IntVal, v) << p.StrVal.toStdString();
    }
    p.NextSy();
    EXPECT_EQ(p.Sy, kFloatSymbol);
    EXPECT_DOUBLE_EQ(p.FloatVal, 0.25);
}

TEST(dbcParser, InvalidCharacterIsReportedWithItsLineAndColumn) {
    QuietParser p;
    p.setScriptFileName(QStringLiteral("a.sql"));
    p.SetText(QStringLiteral("A\n  #"));
    p.ParseText();
    ASSERT_EQ(errors(p), QStringList{QStringLiteral("Invalid char in source text: \"#\".")});
    const TMsgData& m = *p.MsgManager().Messages().front();
    EXPECT_EQ(m.FileName, "a.sql");
    EXPECT_EQ(m.PosY, 2);
    EXPECT_EQ(m.PosX, 3);
    // The error event sees the first error with the script position.
    ASSERT_EQ(p.shown.size(), 1);
    // The stored message keeps the column of the character itself, 3, while the text handed to the
    // event says Pos:4. The two numbers are not interchangeable.
    EXPECT_EQ(p.shown.front(), "Invalid char in source text: \"#\".\r\nScript: a.sql Line:2 Pos:4\r\n");
}

TEST(dbcParser, UnclosedStringsAndCommentsAreReportedWhereTheyBegin) {
    struct Case {
        const char* text;
        const char* error;
        int line;
        int column;
    };
    const Case cases[] = {
        {"A\n  'open string\n; B", "Missing: closing quote (')", 2, 3},
        {"A\n \"open", "Missing: closing quote (\")", 2, 2},
        {"A;\nB /* open comment\n; C", "Missing: end of comment (*/)", 2, 3},
        // A line comment may end with the text; a closed string or comment is no error.
        {"A -- to the end", nullptr, 0, 0},
        {"'it''s' /* x */", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        QuietParser p;
        p.SetText(QString::fromLatin1(c.text));
        p.ParseText();
        if (!c.error) {
            EXPECT_EQ(errors(p), QStringList()) << c.text;
            continue;
        }
        // ASSERT rather than EXPECT: the next lines take the first message, which must not be done
        // on an empty list.
        ASSERT_EQ(errors(p), QStringList{QString::fromLatin1(c.error)}) << c.text;
        EXPECT_EQ(p.MsgManager().Messages().front()->PosY, c.line) << c.text;
        EXPECT_EQ(p.MsgManager().Messages().front()->PosX, c.column) << c.text;
    }
}

TEST(dbcParser, CheckSyTakesASignIntoANumberAndNamesWhatItFound) {
    QuietParser p;
    // The calls below walk through this text: "- 7" and "+ 2.5" become one number each although a
    // blank separates sign and digits, "- x" is refused, and "abc" is not reached.
    p.SetText(QStringLiteral("- 7 + 2.5 - x abc"));
    p.NextSy();
    p.CheckSy(kIntegerSymbol);
    EXPECT_EQ(p.Sy, kIntegerSymbol);
    EXPECT_EQ(p.IntVal, -7);
    // The text of the number is rebuilt with its sign and without the blank, so StrVal and IntVal
    // agree.
    EXPECT_EQ(p.StrVal, "-7");
    p.NextSy();
    p.CheckSy(kFloatSymbol);
    EXPECT_EQ(p.Sy, kFloatSymbol);
    EXPECT_DOUBLE_EQ(p.FloatVal, 2.5);
    p.NextSy();
    // A sign before a name stays where it was.
    p.CheckSy(kIntegerSymbol);
    EXPECT_EQ(p.Sy, kMinusSymbol);
    p.NextSy();
    p.CheckSy(kTermSymbol);
    // The brackets name what was found instead. For a name its upper-cased value is added, so x is
    // shown as X; for the minus the symbol's word is enough.
    EXPECT_EQ(errors(p), (QStringList{QStringLiteral("Missing: <Integer value> (<->)"),
                                      QStringLiteral("Missing: <TERM> (<Ident>: X)")}));
    // The error event was told once.
    EXPECT_EQ(p.shown.size(), 1);
}

TEST(dbcParser, CheckSyNextLeavesATerminatorForTheNextStatement) {
    QuietParser p;
    // On a mismatch CheckSyNext still moves past an ordinary symbol, so "a" is consumed. A
    // terminator is kept, however often something else is asked for, and is passed only when it is
    // itself the expected symbol. That lets the next statement start at the right place.
    p.SetText(QStringLiteral("a ; b"));
    p.NextSy();
    p.CheckSyNext(kLParenSymbol);
    EXPECT_EQ(p.Sy, kTermSymbol);
    p.CheckSyNext(kLParenSymbol);
    EXPECT_EQ(p.Sy, kTermSymbol);
    p.CheckSyNext(kTermSymbol);
    EXPECT_EQ(p.Sy, kIdentSymbol);
}

TEST(dbcParser, WordsOfSymbols) {
    TIbParser p;
    // A short and a long spelling share one code, so going from the code back to a word yields the
    // long form: INT comes back as INTEGER.
    EXPECT_EQ(p.SymbolWord(ibKeywordCode("INT")), "INTEGER");
    EXPECT_EQ(p.SymbolWord(ibKeywordCode("CHAR")), "CHARACTER");
    EXPECT_EQ(p.SymbolWord(ibKeywordCode("DESC")), "DESCENDING");
    EXPECT_EQ(p.SymbolWord(kNotEqualSymbol), "[<>]");
    EXPECT_EQ(p.SymbolWord(kLessSymbol), "\"<\"");
    // A code without a word gives a placeholder instead of failing. The escaped question marks
    // keep the compiler from reading a trigraph in the literal.
    EXPECT_EQ(p.SymbolWord(250), "<\?\?\?>");

    // Words are matched without regard to case and the first code wins: adding ALPHA with 41 after
    // Alpha with 40 changes nothing. An unknown word gives 0.
    TResWordList list;
    list.AddResWord(QStringLiteral("Alpha"), 40);
    list.AddResWord(QStringLiteral("ALPHA"), 41);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetSymbolByWord(QStringLiteral("alpha")), 40);
    EXPECT_EQ(list.GetSymbolByWord(QStringLiteral("beta")), 0);
}

TEST(dbcParser, SavedPositionGoesBack) {
    QuietParser p;
    p.SetText(QStringLiteral("first\nsecond third"));
    p.NextSy();
    p.NextSy();
    // Taken while SECOND is the current symbol. The saved state covers that symbol and its line as
    // well as the place in the text, so after going back SECOND is current again and the next read
    // yields THIRD once more.
    TParseContext saved(&p);
    p.NextSy();
    EXPECT_EQ(p.Ident, "THIRD");
    saved.GotoContext();
    EXPECT_EQ(p.Ident, "SECOND");
    EXPECT_EQ(p.Line, 2);
    p.NextSy();
    EXPECT_EQ(p.Ident, "THIRD");
}

TEST(dbcParser, OuterParenthesesRemovedOnlyWhenTheyBelongTogether) {
    struct Case {
        const char* text;
        const char* result;
    };
    // A pair is removed only while a doubled pair encloses the whole text, so "(((X)))" ends as
    // "(X)" with one pair left. "((A)) OR ((B))" begins and ends with doubled brackets, yet its
    // first bracket closes behind A, so it stays. Brackets inside quotes do not count, and an
    // unbalanced text is returned as it is.
    const Case cases[] = {
        {"(( A ))", "( A )"},
        {"((A) + (B))", "(A) + (B)"},
        {"(((X)))", "(X)"},
        {"((A)) OR ((B))", "((A)) OR ((B))"},
        {"((')(' || A))", "(')(' || A)"},
        {"(()", "(()"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TCustomParser::ExprRemoveParents(QString::fromLatin1(c.text)),
                  QString::fromLatin1(c.result))
            << c.text;
}

TEST(dbcParser, BracketedTextKeepsQuotesAndCommentsWhole) {
    QuietParser p;
    // One bracket pair is quoted and one closing bracket stands in a comment. Counting either
    // would end the group too early; here it closes only at the bracket before "rest". The blanks
    // between CHECK and the group are not part of the result.
    p.SetText(QStringLiteral("CHECK  (VALUE IN ('(', ')') /* ) */ AND (VALUE > 0)) rest"));
    p.NextSy();
    EXPECT_EQ(p.ReadBracketed(), "(VALUE IN ('(', ')') /* ) */ AND (VALUE > 0))");
    p.NextSy();
    EXPECT_EQ(p.Ident, "REST");
    // Nothing is read when no group stands there; an unclosed one runs to the end.
    p.SetText(QStringLiteral("x (a"));
    p.NextSy();
    EXPECT_EQ(p.ReadBracketed(), "(a");
    p.SetText(QStringLiteral("x y"));
    p.NextSy();
    // An empty result leaves the reader where it was, so Y is still the next symbol and a caller
    // can try something else.
    EXPECT_EQ(p.ReadBracketed(), "");
    p.NextSy();
    EXPECT_EQ(p.Ident, "Y");
}

TEST(dbcParser, TextUpToAnEndWord) {
    QuietParser p;
    // The result is the raw text before the end word, blanks and letter case kept. The end word
    // itself is found without regard to case: END matches "end".
    p.SetText(QStringLiteral("abc end x"));
    EXPECT_EQ(p.ExtractToTerm({QStringLiteral("END")}), "abc ");
    // The line break and slash occur twice, but the first slash opens a comment and is not taken
    // as the end word. Only the slash on the last line ends the text.
    p.SetText(QStringLiteral("x\r\n/* c */\r\n/ y"));
    EXPECT_EQ(p.ExtractToTerm({QStringLiteral("\r\n/")}), "x\r\n/* c */");
    // Without the end word the whole text is returned, so the caller cannot learn from the result
    // whether the word was there.
    p.SetText(QStringLiteral("no end word"));
    EXPECT_EQ(p.ExtractToTerm({QStringLiteral("GO")}), "no end word");
}

TEST(dbcParser, ScriptFilesByTheirEncoding) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The two letters outside ASCII show whether the decoding was right: both are one byte in
    // Windows-1252, but two and three bytes in UTF-8.
    const QString text = QStringLiteral("CREATE EXCEPTION E 'Størrelse: 5 €';\n");
    QByteArray utf16 = QByteArray("\xFF\xFE");
    for (QChar c : text) {
        // Low byte first, matching the FF FE mark at the start of the array.
        utf16 += char(c.unicode() & 0xFF);
        utf16 += char(c.unicode() >> 8);
    }
    // The last file has no byte order mark and its bytes F8 and 80 are not valid UTF-8; they give
    // the expected text when read as Windows-1252.
    const Case cases[] = {
        {"utf16.sql", utf16},
        {"utf8bom.sql", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"ansi.sql", QByteArray("CREATE EXCEPTION E 'St\xF8rrelse: 5 \x80';\n")},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        kelb::test::writeFile(path, c.bytes);
        TObjs objs;
        TIbParser p;
        p.OnErrorMessage = [](QObject*, const QString&) {};
        p.setScriptFileName(path);
        p.ParseFile(path, &objs);
        EXPECT_FALSE(p.MsgManager().IsErr()) << c.name << ": " << p.MsgManager().ErrSummary().toStdString();
        ASSERT_NE(objs.GetException(QStringLiteral("E")), nullptr) << c.name;
        EXPECT_EQ(objs.GetException(QStringLiteral("E"))->Msg, "Størrelse: 5 €") << c.name;
    }
    // A file that cannot be read is an error of the parse, not a crash.
    TObjs objs;
    TIbParser p;
    p.OnErrorMessage = [](QObject*, const QString&) {};
    // ParseFile does not throw for a missing file, so a caller has to look at the message manager
    // afterwards.
    p.ParseFile(dir.filePath(QStringLiteral("missing.sql")), &objs);
    EXPECT_EQ(p.MsgManager().ErrSummary(), "File not found: " + dir.filePath(QStringLiteral("missing.sql")));
}

TEST(dbcParser, ProgressByLine) {
    QuietParser p;
    QList<std::pair<int, int>> reports;
    p.OnProgressUpdate = [&](QObject*, int value, int max) { reports << std::pair{value, max}; };
    TObjs objs;
    p.ParseScript({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, &objs);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.first(), (std::pair{1, 3}));
    // The maximum is the number of lines, 3, but the last report is one line beyond it. A progress
    // display must accept a value above its maximum.
    EXPECT_EQ(reports.last(), (std::pair{4, 3}));
    p.setUpdateProgress(false);
    reports.clear();
    p.ParseScript({QStringLiteral("a"), QStringLiteral("b")}, &objs);
    EXPECT_TRUE(reports.isEmpty());
}

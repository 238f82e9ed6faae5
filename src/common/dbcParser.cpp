// The shared parser machinery: keyword list, saved positions, character and symbol reader,
// reporting, and the dependency links of a parse.
#include "src/common/dbcParser.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringView>
#include <algorithm>
#include <cmath>

#include "platform/db/text_codec.h"
#include "platform/format/file_text.h"
#include "src/common/dbcCompObj.h"
#include "src/common/dbcMsg.h"
#include "src/common/sql_text.h"

namespace dravik {

namespace {

// The words messages print for the fixed symbols, by code.
constexpr const char* kFixedSymbolWords[kFirstKeywordSymbol] = {"<EOF>",
                                                                "<Ident>",
                                                                "<Float value>",
                                                                "<String value>",
                                                                "<Integer value>",
                                                                "<(>",
                                                                "<)>",
                                                                "<,>",
                                                                "<->",
                                                                "<+>",
                                                                "<*>",
                                                                "</>",
                                                                "<Terminator>",
                                                                "<;>",
                                                                "<=>",
                                                                "<.>",
                                                                "<:>",
                                                                "<||>",
                                                                "\"<\"",
                                                                "\">\"",
                                                                "\"<=\"",
                                                                "\">=\"",
                                                                "[<>]",
                                                                "<==>",
                                                                "<[>",
                                                                "<]>",
                                                                "<@>",
                                                                "\\",
                                                                "%",
                                                                "<&>"};

// Narrower than QChar::isDigit(), which also accepts the digits of other scripts; those must not
// start a number here.
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Only a to z change, by the fixed distance of 32 between the cases ('a' is 97, 'A' is 65).
// Letters outside ASCII keep the case the script gave them.
QChar asciiUpper(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
}

QString asciiUpper(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        c = asciiUpper(c);
    return r;
}

// Positions in a text where a quoted string, a quoted name or a comment ends, so that the
// parentheses inside them do not count: the index after it (or the text's length when it is
// not closed). `i` stands on the opening character.
qsizetype skipQuotedOrComment(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
        qsizetype j = i + 1;
        while (j < text.size()) {
            if (text[j] == c) {
                // A doubled quote stands for one quote inside the text, so the scan goes on behind
                // the pair. In 'it''s)' the quotes at index 3 and 4 are passed over and the result
                // is 8, the index after the last quote.
                if (j + 1 < text.size() && text[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return text.size();
    }
    if (c == QLatin1Char('/') && i + 1 < text.size() && text[i + 1] == QLatin1Char('*')) {
        const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? text.size() : end + 2;
    }
    if (c == QLatin1Char('-') && i + 1 < text.size() && text[i + 1] == QLatin1Char('-')) {
        // For a line comment the result is the line feed itself, not the index after it. That is
        // still at least two past i, so a caller that loops on the result moves forward.
        const qsizetype end = text.indexOf(QLatin1Char('\n'), i + 2);
        return end < 0 ? text.size() : end;
    }
    // An unchanged index tells closingParenthesis() that nothing starts here and that it has to
    // look at the character itself.
    return i;
}

// The index of the ")" that closes the "(" at `start`, or -1 when the text does not close it.
qsizetype closingParenthesis(QStringView text, qsizetype start) {
    int depth = 0;
    qsizetype i = start;
    while (i < text.size()) {
        // Quoted text and comments are passed before the character is tested, so their parentheses
        // leave the depth alone. In "(a, ')')" the one at index 5 is quoted and the result is 7.
        const qsizetype after = skipQuotedOrComment(text, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (text[i] == QLatin1Char('('))
            ++depth;
        else if (text[i] == QLatin1Char(')') && --depth == 0)
            return i;
        ++i;
    }
    return -1;
}

// True when the "(" at the start of the text is closed by its last character.
bool outerPairBelongsTogether(QStringView text) {
    // It is not enough that the text starts and ends with parentheses: in "(a) + (b)" the first
    // one closes at index 2, while the last character has index 8.
    const qsizetype close = closingParenthesis(text, 0);
    return close >= 0 && close == text.size() - 1;
}

} // namespace

// =============================================================================================
// TResWordList

int TResWordList::lowerBound(const QString& aWord) const {
    // The entries are kept sorted without regard to case, and this finds the first one not below
    // the word. That index serves both as the place to look for the word and as the place to
    // insert it, so all users of the list must compare case-insensitively as well.
    const auto it = std::lower_bound(mEntries.begin(), mEntries.end(), aWord,
                                     [](const std::pair<QString, int>& e, const QString& w) {
                                         return QString::compare(e.first, w, Qt::CaseInsensitive) < 0;
                                     });
    return int(it - mEntries.begin());
}

// The first entry of a word wins: adding it again, in any case, changes neither its spelling nor
// its symbol. Inserting at the lower bound keeps the order the binary search relies on.
void TResWordList::AddResWord(const QString& aWord, int aSymbol) {
    const int i = lowerBound(aWord);
    if (i < int(mEntries.size()) &&
        QString::compare(mEntries[size_t(i)].first, aWord, Qt::CaseInsensitive) == 0)
        return;
    mEntries.insert(mEntries.begin() + i, {aWord, aSymbol});
    mWordsValid = false;
}

// An unknown word gives 0, which is also the code of "<EOF>" in the fixed words. FindResWord()
// copes with this by taking every code below the first keyword as a plain identifier.
int TResWordList::GetSymbolByWord(const QString& aWord) const {
    const int i = lowerBound(aWord);
    if (i < int(mEntries.size()) &&
        QString::compare(mEntries[size_t(i)].first, aWord, Qt::CaseInsensitive) == 0)
        return mEntries[size_t(i)].second;
    return 0;
}

QString TResWordList::GetWordBySymbol(int aSymbol) const {
    // The table from code to word is built on the first request after a change and then reused,
    // since NextSy() asks for a word with each symbol. AddResWord() and Clear() have to drop
    // mWordsValid, or old words would be returned.
    if (!mWordsValid) {
        mWords.fill(QString());
        // In sorted order, so each code keeps its alphabetically last spelling.
        for (const auto& [word, code] : mEntries)
            if (code >= 0 && code < kSymbolCount)
                mWords[size_t(code)] = word;
        mWordsValid = true;
    }
    if (aSymbol < 0 || aSymbol >= kSymbolCount || mWords[size_t(aSymbol)].isNull())
        return QStringLiteral("<\?\?\?>");
    return mWords[size_t(aSymbol)];
}

void TResWordList::Clear() {
    mEntries.clear();
    mWordsValid = false;
}

// =============================================================================================
// TParseContext

TParseContext::TParseContext(TCustomParser* aParser) : fParser(aParser) {
    SetContext();
}

// Takes a snapshot of the reader's place and its current symbol. The text itself is not saved, so
// the snapshot is valid only while the parser holds the same text. StrVal, IntVal and FloatVal are
// not part of it.
void TParseContext::SetContext() {
    if (!fParser)
        return;
    SaveLine = fParser->Line;
    SaveChPos = fParser->ChPos;
    SaveCh = fParser->ch;
    SaveIx = fParser->ix;
    SaveSy = fParser->Sy;
    SaveSyBegPos = fParser->SyBegPos;
    SaveSyBegLine = fParser->SyBegLine;
    SaveSyBegCol = fParser->SyBegCol;
    SaveIdent = fParser->Ident;
}

// Puts the reader back so that the next NextCh() or NextSy() goes on from the saved place. ch and
// ix belong together and must be restored as a pair. Messages and statements recorded since the
// snapshot stay. The symbol's word is not saved but looked up again from the saved symbol.
void TParseContext::GotoContext() {
    if (!fParser)
        return;
    fParser->Line = SaveLine;
    fParser->ChPos = SaveChPos;
    fParser->ch = SaveCh;
    fParser->ix = SaveIx;
    fParser->Sy = SaveSy;
    fParser->SyBegPos = SaveSyBegPos;
    fParser->SyBegLine = SaveSyBegLine;
    fParser->SyBegCol = SaveSyBegCol;
    fParser->Ident = SaveIdent;
    fParser->SyResWord = fParser->SymbolWord(SaveSy);
}

// =============================================================================================
// TCustomParser

TCustomParser::TCustomParser(TCustomExtract* aExtractor)
    : fExtractor(aExtractor), fMsgMngr(std::make_unique<TMsgManager>()),
      fResWordList(std::make_unique<TResWordList>()) {
    // Objs stays null when there is no extractor, no structure, or a container of another class.
    // The methods that use it therefore test it first, and ParseScript() and ParseFile() replace
    // it with the container they are given.
    if (fExtractor)
        if (TCustomDBStructure* structure = fExtractor->DBStructure())
            Objs = dynamic_cast<TObjs*>(structure->Objs());
    IdentCharSet = QStringLiteral("$0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
    // An override in a derived class cannot be reached while this constructor runs, so only the
    // fixed symbols are entered here and a derived parser has to add its keywords afterwards.
    TCustomParser::InitResWords();
    SetTermStr(QStringLiteral(";"));
}

TCustomParser::~TCustomParser() = default;

QString TCustomParser::ClassName() const {
    return QStringLiteral("TCustomParser");
}

QString TCustomParser::db_prefix() const {
    if (Objs)
        if (TCustomDBStructure* structure = Objs->DBStructure())
            return structure->db_prefix();
    return {};
}

TCustomExtract* TCustomParser::objsExtractor() const {
    if (Objs)
        if (TCustomDBStructure* structure = Objs->DBStructure())
            return structure->Extractor();
    return nullptr;
}

// Maps a kind to the container's lookup for it. Kinds without a case give null, as does a parser
// without a container; LinkDependObj() ignores a null object, so callers can pass the result
// straight on.
TDbObj* TCustomParser::objectOfKind(TDbObject aKind, const QString& aName) const {
    if (!Objs)
        return nullptr;
    switch (aKind) {
    case dboTable:
        return Objs->GetTable(aName);
    case dboView:
        return Objs->GetView(aName);
    case dboProcedure:
        return Objs->GetProcedure(aName);
    case dboTrigger:
        return Objs->GetTrigger(aName);
    case dboGenerator:
        return Objs->GetGenerator(aName);
    case dboIndex:
        return Objs->GetIndex(aName);
    case dboException:
        return Objs->GetException(aName);
    case dboDomain:
        return Objs->GetDomain(aName);
    case dboFunction:
        return Objs->GetFunction(aName);
    case dboRole:
        return Objs->GetRole(aName);
    case dboUser:
        return Objs->GetUser(aName);
    case dboRule:
        return Objs->Rul.find(aName);
    case dboDefault:
        return Objs->Def.find(aName);
    default:
        return nullptr;
    }
}

void TCustomParser::takeSymbol(int aSymbol, int aLength) {
    // ix is the 1-based index of the next unread character, so ch stands at ix - 1. The start has
    // to be noted before the loop moves the reader past the symbol.
    SyBegPos = ix - 1;
    StrQuoteCh = QChar();
    Sy = aSymbol;
    for (int i = 0; i < aLength; ++i)
        NextCh();
}

// Starts from an empty list, so keywords must be added after this call. The fixed words share the
// list with the keywords, which lets SymbolWord() name either kind of symbol in a message.
void TCustomParser::InitResWords() {
    fResWordList->Clear();
    for (int code = 0; code < kFirstKeywordSymbol; ++code)
        fResWordList->AddResWord(QString::fromLatin1(kFixedSymbolWords[code]), code);
}

bool TCustomParser::terminatorAtCh() const {
    if (fTermStrLen <= 0 || AtEnd())
        return false;
    // The 0-based index of ch: after the first character has been read ix is 2 and the index is 0.
    // The comparison is exact, including case, and an empty terminator never matches.
    const qsizetype at = qsizetype(ix) - 2;
    if (at < 0 || at + fTermStrLen > fStringBuffer.size())
        return false;
    return QStringView(fStringBuffer).mid(at, fTermStrLen) == fTermStr;
}

bool TCustomParser::CheckTerminator() {
    if (!terminatorAtCh())
        return false;
    takeSymbol(kTermSymbol, fTermStrLen);
    return true;
}

// NextCh() calls this at each line feed. The parser's own handler takes precedence, and the
// extractor behind the object container is told only when there is none.
void TCustomParser::DoProgressUpdate() {
    if (!fUpdateProgress)
        return;
    if (OnProgressUpdate) {
        OnProgressUpdate(this, Line, fLinesCount);
        return;
    }
    if (TCustomExtract* extractor = objsExtractor())
        if (extractor->OnProgressUpdate())
            extractor->OnProgressUpdate()(this, Line, fLinesCount);
}

void TCustomParser::DoLogNextLine(const QString& aText) {
    if (OnLogNextLine) {
        OnLogNextLine(this, aText);
        return;
    }
    if (TCustomExtract* extractor = objsExtractor())
        if (extractor->OnLogNextLine())
            extractor->OnLogNextLine()(this, aText);
}

// The parser's own extractor decides, even if it has no feedback to give. The container's
// extractor is asked only when the parser was created without one.
plat::Feedback* TCustomParser::feedback() const {
    if (fExtractor)
        return fExtractor->feedback();
    if (TCustomExtract* extractor = objsExtractor())
        return extractor->feedback();
    return nullptr;
}

void TCustomParser::DoErrorMessage(const QString& aText) {
    if (OnErrorMessage)
        OnErrorMessage(this, aText);
    else
        ShowDbcMessage(feedback(), QStringLiteral("Error: ") + aText);
}

void TCustomParser::DoDebugMessage(const QString& aText) {
    if (OnDebugMessage)
        OnDebugMessage(this, aText);
}

void TCustomParser::DoAddStatement(const QString& aText, TStatType aTyp, const QString& aObjName,
                                   TDbObject aObjType, TDbOperation aOperation, const QString& aOwnName,
                                   TStatement*& aStatement) {
    if (OnAddStatement)
        OnAddStatement(this, aText, aTyp, aObjName, aObjType, aOperation, aOwnName, aStatement);
}

// Both positions are 1-based and aTo is excluded. For "SELECT 1;" with the range 1 to 9, where the
// terminator stands, the result is "SELECT 1". Positions outside the text are clamped, an empty or
// reversed range gives an empty string, and the result is trimmed.
QString TCustomParser::sourceText(int aFrom, int aTo) const {
    const int from = std::max(aFrom, 1);
    const int to = std::min(aTo, TextLength() + 1);
    if (to <= from)
        return {};
    return trimText(fStringBuffer.mid(from - 1, to - from));
}

// The statement's text runs from StBegPos up to the current symbol, which is left out, so this
// must be called while the parser stands on the terminator or at the end of the text. aStatement
// is cleared first because without a handler nothing else sets it.
void TCustomParser::AddStatement(TStatType aTyp, const QString& aObjName, TDbObject aObjType,
                                 TDbOperation aOperation, const QString& aOwnName, TStatement*& aStatement) {
    aStatement = nullptr;
    DoAddStatement(sourceText(StBegPos, SyBegPos), aTyp, aObjName, aObjType, aOperation, aOwnName,
                   aStatement);
}

QString TCustomParser::SymbolWord(int aSymbol) const {
    return fResWordList->GetWordBySymbol(aSymbol);
}

// The extractor is preferred and takes ownership through the move, so aObj must not be used after
// that. Without one the container gets the object and FreeNotAdded. With neither, the object is
// released only if FreeNotAdded is set, otherwise it stays with the caller, and the result is
// null.
TDbObj* TCustomParser::AddParsedObj(std::unique_ptr<TDbObj>& aObj, bool FreeNotAdded) {
    if (!aObj)
        return nullptr;
    if (fExtractor)
        return fExtractor->AddObj(std::move(aObj));
    if (Objs)
        return Objs->AddObj(aObj, FreeNotAdded);
    if (FreeNotAdded)
        aObj.reset();
    return nullptr;
}

// Compares without reading on when the symbol fits. Where a number is expected, a sign in front of
// it is accepted too and becomes part of the value, so callers need not handle signs themselves.
void TCustomParser::CheckSy(int aSymbol) {
    if (Sy == aSymbol)
        return;
    if ((aSymbol == kFloatSymbol || aSymbol == kIntegerSymbol) && (Sy == kMinusSymbol || Sy == kPlusSymbol)) {
        const bool minus = Sy == kMinusSymbol;
        // A look ahead by one symbol. For "-5" the parser ends on the integer with StrVal "-5" and
        // IntVal -5. If no number of the expected kind follows, it goes back to the sign, so that
        // the message below names the sign and not the symbol after it.
        TParseContext saved(this);
        NextSy();
        if (Sy == aSymbol) {
            StrVal = (minus ? QStringLiteral("-") : QStringLiteral("+")) + StrVal;
            if (minus) {
                IntVal = -IntVal;
                FloatVal = -FloatVal;
            }
            return;
        }
        saved.GotoContext();
    }
    const QString expected = aSymbol == kTermSymbol ? QStringLiteral("<TERM>") : SymbolWord(aSymbol);
    if (Sy == kIdentSymbol)
        ErrMsg(QStringLiteral("Missing: ") + expected + QStringLiteral(" (") + SymbolWord(Sy) +
               QStringLiteral(": ") + Ident + QLatin1Char(')'));
    else
        ErrMsg(QStringLiteral("Missing: ") + expected + QStringLiteral(" (") + SymbolWord(Sy) +
               QLatin1Char(')'));
}

void TCustomParser::CheckSyNext(int aSymbol) {
    CheckSy(aSymbol);
    // A missing symbol never takes the statement's terminator with it: the next statement must
    // start clean.
    if (Sy == aSymbol || (Sy != kTermSymbol && Sy != kEofSymbol))
        NextSy();
}

void TCustomParser::NextCheckSy(int aSymbol) {
    NextSy();
    CheckSy(aSymbol);
}

// Reads an optional "(precision[, scale])". Without a parenthesis nothing is read and the field
// gets 9 and 0. For "(15,2)" it gets 15 and 2, while "(15)" leaves the scale as it was. Values are
// held between 0 and 1000, so "-2" becomes 0. With a null field the text is still read.
void TCustomParser::ParsePrecision(TFldData* aFld) {
    if (Sy != kLParenSymbol) {
        if (aFld) {
            aFld->Precision = 9;
            aFld->Scale = 0;
        }
        return;
    }
    CheckSyNext(kLParenSymbol);
    CheckSy(kIntegerSymbol);
    if (aFld && Sy == kIntegerSymbol)
        aFld->Precision = int(std::clamp<qint64>(IntVal, 0, 1000));
    NextSy();
    if (Sy == kCommaSymbol) {
        NextCheckSy(kIntegerSymbol);
        if (aFld && Sy == kIntegerSymbol)
            aFld->Scale = int(std::clamp<qint64>(IntVal, 0, 1000));
        NextSy();
    }
    CheckSyNext(kRParenSymbol);
}

// Moves one character on: ch takes the character at ix and ix goes one further. At the end ch
// becomes null and ix stays one past the text, so further calls do no harm. All reading has to go
// through here, because this is where lines, columns and progress are kept.
void TCustomParser::NextCh() {
    if (ix > TextLength()) {
        ch = QChar();
        return;
    }
    ch = fStringBuffer.at(ix - 1);
    ++ix;
    if (ch == QLatin1Char('\n')) {
        // The line feed itself counts as column 0 of the new line. The character after it raises
        // ChPos to 2, and the column is always ChPos - 1, here 1.
        ChPos = 1;
        ++Line;
        DoProgressUpdate();
    } else {
        ++ChPos;
    }
    // The end-of-file character of old editors.
    if (ch.unicode() == 26)
        ch = QLatin1Char(' ');
}

// ch is already consumed, so the character at ix is the one after it, and PeekCh2() gives the one
// after that. Both return a null character past the end of the text.
QChar TCustomParser::PeekCh() const {
    return ix <= TextLength() ? fStringBuffer.at(ix - 1) : QChar();
}

QChar TCustomParser::PeekCh2() const {
    return ix + 1 <= TextLength() ? fStringBuffer.at(ix) : QChar();
}

// Reads the literal whose first digit or point is in ch. StrVal gets its text, and the form
// decides the symbol: a point makes it a float, otherwise it is an integer even with an exponent.
// A value that cannot be represented leaves 0 in IntVal or FloatVal, with the digits still in
// StrVal.
void TCustomParser::ReadNumber() {
    const int start = ix - 1;
    bool seenPoint = ch == QLatin1Char('.');
    bool seenExponent = false;
    bool seenSign = false;
    auto allowed = [&](QChar next, QChar afterNext) {
        const QChar c = asciiUpper(next);
        if (isAsciiDigit(c))
            return true;
        // A point followed by another point is not part of the number, so "1..5" yields 1 and
        // leaves both points for the symbols after it.
        if (c == QLatin1Char('.'))
            return !seenPoint && !seenExponent && afterNext != QLatin1Char('.');
        if (c == QLatin1Char('E'))
            return !seenExponent;
        if (c == QLatin1Char('+') || c == QLatin1Char('-'))
            return seenExponent && !seenSign;
        return false;
    };
    while (allowed(PeekCh(), PeekCh2())) {
        const QChar next = asciiUpper(PeekCh());
        if (next == QLatin1Char('.'))
            seenPoint = true;
        else if (next == QLatin1Char('E'))
            seenExponent = true;
        else if (next == QLatin1Char('+') || next == QLatin1Char('-'))
            seenSign = true;
        NextCh();
    }
    // The loop only looks at the character ahead and stops with ch on the last one of the number.
    // This step moves past it.
    NextCh();
    const QString literal = fStringBuffer.mid(start - 1, chIndex() - start);
    StrVal = literal;
    IntVal = 0;
    FloatVal = 0;
    if (literal.isEmpty()) {
        ErrMsg(QStringLiteral("Missing: Integer(Float) value..."));
        Sy = kIntegerSymbol;
        return;
    }
    bool ok = false;
    if (literal.contains(QLatin1Char('.'))) {
        Sy = kFloatSymbol;
        const double v = literal.toDouble(&ok);
        FloatVal = ok && std::isfinite(v) ? v : 0;
        return;
    }
    Sy = kIntegerSymbol;
    // A number like 1E3 has no point and is an integer of 1000. toLongLong() does not accept an
    // exponent, so the value is read as a double and rounded.
    if (literal.contains(QLatin1Char('E'), Qt::CaseInsensitive)) {
        const double v = literal.toDouble(&ok);
        // 2^63 is the first value a 64-bit integer cannot hold.
        if (ok && std::isfinite(v) && std::fabs(v) < 9223372036854775808.0)
            IntVal = qint64(std::llround(v));
        return;
    }
    const qint64 v = literal.toLongLong(&ok);
    IntVal = ok ? v : 0;
}

// Reads from the opening quote in ch to behind the closing one and puts the text into StrVal
// without the quotes. The kind of quote is not recorded here; ReadSy() keeps it in StrQuoteCh.
void TCustomParser::ReadString() {
    const QChar quote = ch;
    NextCh();
    QString value;
    bool closed = false;
    while (!AtEnd()) {
        if (ch == quote) {
            // Two quotes in a row are one quote of the text, and both are passed: 'it''s' gives
            // it's. A quote followed by something else closes the string.
            if (PeekCh() == quote) {
                value += quote;
                NextCh();
                NextCh();
                continue;
            }
            NextCh();
            closed = true;
            break;
        }
        // Only MySQL gives the backslash a meaning here; for other servers it is an ordinary
        // character. A backslash before any other character stands for that character, so an
        // escaped quote does not close the string. The test of ix makes sure that there is a
        // character to escape.
        if (fDatabaseType == dbMySQL && ch == QLatin1Char('\\') && ix <= TextLength()) {
            NextCh();
            switch (ch.unicode()) {
            case 'r':
                value += QLatin1Char('\r');
                break;
            case 'n':
                value += QLatin1Char('\n');
                break;
            case 't':
                value += QLatin1Char('\t');
                break;
            case 'b':
                value += QLatin1Char('\b');
                break;
            case 'z':
                value += QChar(26);
                break;
            case '0':
                value += QChar(0);
                break;
            default:
                value += ch;
                break;
            }
            NextCh();
            continue;
        }
        value += ch;
        NextCh();
    }
    StrVal = value;
    // The rest of the script would be read as the string's text.
    if (!closed)
        ErrMsg(QStringLiteral("Missing: closing quote (") + quote + QLatin1Char(')'));
}

// Reads the next symbol: passes blanks and comments, notes where the symbol begins, then lets
// ReadSy() and AfterReadSy() fill in Sy and its values. At the end of the text Sy is kEofSymbol,
// on repeated calls too. Leaving a terminator is counted first, while Sy and SyBegPos still
// describe it.
void TCustomParser::NextSy() {
    if (Sy == kTermSymbol) {
        ++mTerminatorsPassed;
        if (mFirstTerminatorPos == 0)
            mFirstTerminatorPos = SyBegPos;
    }
    Sy = kEofSymbol;
    SyBegPos = ix - 1;
    const int start = ix;
    // At the end the symbol begins one past the last character. As AddStatement() excludes the
    // current symbol's position, the last statement keeps its final character without a
    // terminator.
    auto atTheEnd = [this] {
        SyBegPos = ix;
        SyBegLine = Line;
        SyBegCol = ChPos;
        SyResWord = SymbolWord(Sy);
    };
    if (AtEnd()) {
        atTheEnd();
        return;
    }
    // Repeated until nothing is skipped, because an override may pass just one comment or one run
    // of blanks for each call, and the two can alternate.
    while (SkipSpaces()) {
    }
    if (AtEnd()) {
        atTheEnd();
        return;
    }
    SkipBlanks();
    SyBegLine = Line;
    // ChPos is already one ahead of the character in ch, so the symbol's column is one less.
    SyBegCol = ChPos - 1;
    ReadSy();
    AfterReadSy();
    // If no character was consumed, a loop over NextSy() would never end, so one is dropped by
    // force. The last character of a text leaves ix unchanged as well, hence the test for the end.
    if (ix == start && !AtEnd()) {
        DoErrorMessage(QStringLiteral("Parser ") + ClassName() + QStringLiteral(" deadlock."));
        NextCh();
    }
    SyResWord = SymbolWord(Sy);
}

void TCustomParser::ReadIdent() {
    const int start = ix - 1;
    // IdentCharSet decides which characters continue a name, digits and $ among them. That the
    // first one is a letter is checked by ReadSy().
    while (!ch.isNull() && IdentCharSet.contains(ch))
        NextCh();
    Ident = fStringBuffer.mid(start - 1, chIndex() - start);
}

// Returns a parenthesised group as it stands in the source, with its outer parentheses, and leaves
// the reader behind it. If the next character after blanks is not "(", the result is empty and
// that character stays unread. A group that is not closed takes the rest of the text. Sy is not
// changed, so the caller has to read the next symbol.
QString TCustomParser::ReadBracketed() {
    while (!AtEnd() && isBlank(ch))
        NextCh();
    if (AtEnd() || ch != QLatin1Char('('))
        return {};
    const QStringView text(fStringBuffer);
    const qsizetype start = qsizetype(ix) - 2;
    const qsizetype close = closingParenthesis(text, start);
    const qsizetype end = close < 0 ? text.size() : close + 1;
    // Move the reader past the group, counting its lines.
    while (!AtEnd() && qsizetype(ix) - 2 < end)
        NextCh();
    return fStringBuffer.mid(start, end - start);
}

void TCustomParser::SkipLine() {
    while (!AtEnd() && ch != QLatin1Char('\n'))
        NextCh();
    if (!AtEnd())
        NextCh();
}

// Reads one symbol that begins at ch. Branches that reach the end of the switch leave ch on the
// symbol's last character, which the final NextCh() passes; strings, names and numbers move on by
// themselves and return early.
void TCustomParser::ReadSy() {
    SyBegPos = ix - 1;
    StrQuoteCh = QChar();
    const QChar c = ch;
    if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`')) {
        ReadString();
        Sy = kStringSymbol;
        // All three quotes give the same string symbol. StrQuoteCh is what tells 'text' from a
        // quoted name afterwards.
        StrQuoteCh = c;
        return;
    }
    if (isAsciiLetter(c)) {
        ReadIdent();
        // The word is looked up first and turned to upper case only if it is not a keyword. A
        // keyword therefore keeps in Ident the spelling of the script.
        Sy = FindResWord();
        if (Sy == kIdentSymbol)
            Ident = asciiUpper(Ident);
        return;
    }
    // A point starts a number only when a digit follows, as in ".5". Otherwise it is the separator
    // of qualified names.
    if (isAsciiDigit(c) || (c == QLatin1Char('.') && isAsciiDigit(PeekCh()))) {
        ReadNumber();
        return;
    }
    // Two-character operators; MSSQL and Sybase ASE allow blanks between the two.
    auto secondChar = [this]() {
        if (fDatabaseType == dbMSSQL || fDatabaseType == dbSybaseASE) {
            // The result is the next character that is not blank and the number of blanks before
            // it. Nothing is consumed yet, because the character may turn out not to belong to the
            // operator.
            int i = ix;
            while (i <= TextLength() && isBlank(fStringBuffer.at(i - 1)))
                ++i;
            return i <= TextLength() ? std::pair<QChar, int>{fStringBuffer.at(i - 1), i - ix}
                                     : std::pair<QChar, int>{QChar(), 0};
        }
        return std::pair<QChar, int>{PeekCh(), 0};
    };
    auto takeSecond = [this](int blanks) {
        // Steps over the blanks onto the second character; the NextCh() after the switch passes
        // that one. For "< =" on MSSQL there is one blank, so two steps here and one later.
        for (int i = 0; i <= blanks; ++i)
            NextCh();
    };
    switch (c.unicode()) {
    case '.':
        Sy = kPointSymbol;
        break;
    case '!': {
        const auto [next, blanks] = secondChar();
        if (next == QLatin1Char('=')) {
            takeSecond(blanks);
            Sy = kNotEqualSymbol;
            break;
        }
        NextCh();
        return;
    }
    case '<': {
        const auto [next, blanks] = secondChar();
        if (next == QLatin1Char('=')) {
            takeSecond(blanks);
            Sy = kLessEqualSymbol;
        } else if (next == QLatin1Char('>')) {
            takeSecond(blanks);
            Sy = kNotEqualSymbol;
        } else {
            Sy = kLessSymbol;
        }
        break;
    }
    case '=': {
        const auto [next, blanks] = secondChar();
        if (next == QLatin1Char('=')) {
            takeSecond(blanks);
            Sy = kDoubleEqualSymbol;
        } else {
            Sy = kEqualSymbol;
        }
        break;
    }
    case '>': {
        const auto [next, blanks] = secondChar();
        if (next == QLatin1Char('=')) {
            takeSecond(blanks);
            Sy = kGreaterEqualSymbol;
        } else {
            Sy = kGreaterSymbol;
        }
        break;
    }
    case '(':
        Sy = kLParenSymbol;
        break;
    case ')':
        Sy = kRParenSymbol;
        break;
    case ',':
        Sy = kCommaSymbol;
        break;
    case '-':
        Sy = kMinusSymbol;
        break;
    case '+':
        Sy = kPlusSymbol;
        break;
    case '*':
        Sy = kStarSymbol;
        break;
    case '/':
        Sy = kSlashSymbol;
        break;
    case ';':
        Sy = kSemicolonSymbol;
        break;
    case ':':
        Sy = kColonSymbol;
        break;
    case '[':
        Sy = kLBracketSymbol;
        break;
    case ']':
        Sy = kRBracketSymbol;
        break;
    case '@':
        Sy = kAtSymbol;
        break;
    case '\\':
        Sy = kBackslashSymbol;
        break;
    case '%':
        Sy = kPercentSymbol;
        break;
    case '&':
        Sy = kAmpersandSymbol;
        break;
    default:
        ErrMsg(QStringLiteral("Invalid char in source text: \"") + c + QStringLiteral("\"."));
        NextCh();
        return;
    }
    NextCh();
}

void TCustomParser::SkipBlanks() {
    Ident.clear();
    while (!AtEnd() && isBlank(ch))
        NextCh();
}

bool TCustomParser::SkipSpaces() {
    bool skipped = false;
    while (!AtEnd() && isBlank(ch)) {
        NextCh();
        skipped = true;
    }
    return skipped;
}

bool TCustomParser::IsIdent(const QString& aWord) const {
    // A quoted name is a name, whatever it spells.
    return Sy == kIdentSymbol && StrQuoteCh.isNull() &&
           QString::compare(Ident, aWord, Qt::CaseInsensitive) == 0;
}

void TCustomParser::MustBeIdent(const QString& aWord) {
    if (!IsIdent(aWord))
        ErrMsg(QStringLiteral("Must be: ") + aWord.toUpper());
}

// Joins the lines into one text and parses it. The container and the saved contexts are replaced
// before the text is set, so nothing of an earlier run is carried over into them. Unlike
// ParseFile(), this keeps the text in the buffer afterwards.
void TCustomParser::ParseScript(const QStringList& aScript, TObjs* aObjs) {
    Objs = aObjs;
    ParseCtx.clear();
    ParseCtxSize = 0;
    QString text;
    for (const QString& line : aScript) {
        text += line;
        text += kCRLF;
    }
    SetText(adjustLineBreaks(text));
    fLinesCount = int(aScript.size());
    DoProgressUpdate();
    DoLogNextLine(QStringLiteral("Parse Script: ") + fScriptFileName);
    ParseText();
}

void TCustomParser::ParseFile(const QString& aFileName, TObjs* aObjs) {
    Objs = aObjs;
    ParseCtx.clear();
    ParseCtxSize = 0;
    // Clears the old text and resets the positions first, so that the early returns below leave no
    // earlier script behind and their messages do not carry its line numbers.
    SetText(QString());
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        ErrMsg(QStringLiteral("File not found: ") + aFileName);
        return;
    }
    if (file.size() > kMaxScriptBytes) {
        ErrMsg(scriptTooLargeText(aFileName, file.size()));
        return;
    }
    // The read has the same limit as the size check, so a file that grows in between still cannot
    // exceed it.
    const QByteArray bytes = file.read(kMaxScriptBytes);
    file.close();
    // Read as Windows-1252, its first zero byte or byte-order mark would be all the parse said.
    if (const QString refusal = scriptUtf16Refusal(aFileName, bytes, ScriptUtf16::LittleEndianMark);
        !refusal.isEmpty()) {
        ErrMsg(refusal);
        return;
    }
    const QString text = DecodeScript(bytes);
    SetText(text);
    fLinesCount = int(text.count(QLatin1Char('\n')));
    DoProgressUpdate();
    DoLogNextLine(QStringLiteral("Parse file: ") + aFileName);
    ParseText();
    // The text is released once it is parsed, so whatever needs source text has to take it during
    // ParseText().
    fStringBuffer.clear();
}

// The byte-order mark selects the encoding: FF FE means UTF-16 little-endian, EF BB BF means
// UTF-8, and without either the bytes are read as Windows-1252. The mark is cut off, as it is not
// part of the script.
QString TCustomParser::DecodeScript(const QByteArray& aBytes) {
    if (aBytes.startsWith("\xFF\xFE")) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return decoder(QByteArrayView(aBytes).sliced(2));
    }
    // Editors on this system write UTF-8, many of them with this mark.
    if (aBytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(aBytes).sliced(3));
    return plat::db::fromWin1252(aBytes);
}

// Runs through all symbols without interpreting them; what is reported comes from the symbol
// readers themselves.
void TCustomParser::ParseText() {
    NextSy();
    while (Sy != kEofSymbol)
        NextSy();
}

// Records an error at the start of the current symbol. Once mStatementErrors is above 0 further
// errors are dropped, so one mistake does not bring a chain of messages. A negative value is
// neither raised nor blocking, and then each error is recorded.
void TCustomParser::ErrMsg(const QString& aMsg) {
    if (mStatementErrors > 0)
        return;
    if (mStatementErrors == 0)
        ++mStatementErrors;
    // What the message quotes from the script shows its control characters as escapes.
    const QString message = plat::format::visibleText(aMsg);
    // Only the first error goes to the error handler; later ones are just collected. The test has
    // to come before the message is added, or it would never be true.
    if (!fMsgMngr->IsErr())
        DoErrorMessage(message + GetScriptInfo());
    fMsgMngr->AddScriptMsg(message, fScriptFileName, SyBegCol, SyBegLine, mt_Err);
}

void TCustomParser::WrnMsg(const QString& aMsg) {
    fMsgMngr->AddScriptMsg(aMsg, fScriptFileName, SyBegCol, SyBegLine, mt_Wrn);
}

QString TCustomParser::GetScriptInfo() const {
    return QStringLiteral("\r\nScript: ") + fScriptFileName + QStringLiteral(" Line:") +
           QString::number(SyBegLine) + QStringLiteral(" Pos:") + QString::number(SyBegCol + 1) +
           QStringLiteral("\r\n");
}

// Codes below the first keyword are the fixed symbols or the 0 of an unknown word. Neither is a
// keyword, so the word counts as an identifier.
int TCustomParser::FindResWord() {
    const int code = fResWordList->GetSymbolByWord(asciiUpper(Ident));
    return code >= kFirstKeywordSymbol ? code : kIdentSymbol;
}

QString TCustomParser::GetText(int aStart, int aCount) const {
    if (aStart < 1 || aCount <= 0)
        return {};
    return fStringBuffer.mid(aStart - 1, aCount);
}

// Makes aText the source and moves the reader to its beginning. The final NextCh() loads the first
// character, because ReadSy() and the skipping methods expect ch to be filled already. The
// parser's first symbol still has to be read with NextSy().
void TCustomParser::SetText(const QString& aText) {
    fStringBuffer = aText;
    ix = 1;
    Line = 1;
    ChPos = 1;
    ch = QChar();
    Sy = kEofSymbol;
    SyBegPos = 1;
    SyBegLine = 1;
    SyBegCol = 1;
    StBegPos = 1;
    StBegLine = 1;
    NextCh();
}

void TCustomParser::SetTermStr(const QString& aTerm) {
    fTermStr = aTerm;
    fTermStrLen = int(aTerm.size());
}

// Removes surplus outer parentheses one pair at a time. "((a))" becomes "(a)", whose single pair
// stays. "((a) or (b))" becomes "(a) or (b)". "((a)) or ((b))" is left alone, because its first
// parenthesis is not closed by the last.
QString TCustomParser::ExprRemoveParents(const QString& aText) {
    QString r = aText;
    while (r.size() >= 4 && r.startsWith(QLatin1String("((")) && r.endsWith(QLatin1String("))")) &&
           outerPairBelongsTogether(r))
        r = r.mid(1, r.size() - 2);
    return r;
}

// Collects the source text from ch up to the first of the given words, compared as plain text
// without regard to case. The word stays unread. If none occurs, the rest of the text is returned.
QString TCustomParser::ExtractToTerm(const QStringList& aEndWords) {
    const QStringView text(fStringBuffer);
    QString result;
    while (!AtEnd()) {
        const QStringView rest = text.mid(qsizetype(ix) - 2);
        bool atEndWord = false;
        for (const QString& word : aEndWords) {
            if (word.isEmpty() || !rest.startsWith(word, Qt::CaseInsensitive))
                continue;
            // A slash at the start of a line ends the text, but not when a star follows, since
            // that opens a block comment.
            if (word == QLatin1String("\r\n/") && rest.size() > 3 && rest[3] == QLatin1Char('*'))
                continue;
            atEndWord = true;
            break;
        }
        if (atEndWord)
            break;
        result += ch;
        NextCh();
    }
    return result;
}

// Finds the object that aName refers to among the given kinds and records that aObj uses it. Names
// beginning with RDB$ are system objects on InterBase and get no link. A name that is not found is
// ignored without a message.
void TCustomParser::LinkDepend(TDbObj* aObj, const QString& aName, TDbObjectSet aKinds) {
    if (!Objs)
        return;
    if (!aObj) {
        ErrMsg(QStringLiteral("\"Dependent\" db-object not assigned. (TCustomParser.LinkDepend(...))"));
        return;
    }
    if (fDatabaseType == dbInterBase &&
        aName.left(4).compare(QLatin1String("RDB$"), Qt::CaseInsensitive) == 0)
        return;
    // An object must not depend on itself. Only its own kind is taken out, so an object of another
    // kind with the same name can still be found. The set is passed by value and the caller's copy
    // is not affected.
    if (aKinds.contains(aObj->ObjType()) && aObj->ObjName() == aName)
        aKinds.erase(aObj->ObjType());
    // The first kind in this order that holds the name; a rule or default of the name wins over it.
    TDbObj* found = nullptr;
    for (TDbObject kind : {dboTable, dboView, dboProcedure, dboTrigger, dboGenerator, dboIndex, dboException,
                           dboDomain, dboFunction})
        if (!found && aKinds.contains(kind))
            found = objectOfKind(kind, aName);
    for (TDbObject kind : {dboRule, dboDefault})
        if (aKinds.contains(kind))
            if (TDbObj* other = objectOfKind(kind, aName))
                found = other;
    if (found)
        LinkDependObj(aObj, found, QString());
}

void TCustomParser::LinkDependObj(TDbObj* aObj, TDbObj* aUsed, const QString& aField) {
    if (!aObj || !aUsed || !Objs)
        return;
    // The container makes no link twice.
    Objs->LinkDepend(aObj, aUsed, aField, PosX(), PosY());
    // A view that uses a column of a table also depends on domains. All of the table's domain
    // columns are followed here, not just aField.
    if (dynamic_cast<TViwData*>(aObj) && !aField.isEmpty())
        if (auto* table = dynamic_cast<TTblData*>(aUsed))
            for (const TFldData* column : table->Flds)
                if (column->FieldType == iftDomain)
                    if (TDmnData* domain = Objs->GetDomain(column->DomainName))
                        Objs->LinkDepend(aObj, domain, QString(), PosX(), PosY());
}

// =============================================================================================
// TCustomSQLParser

TCustomSQLParser::TCustomSQLParser(TCustomExtract* aExtractor)
    : TCustomParser(aExtractor), TempVar(std::make_unique<TFldData>(Objs)) {
    ParseCtxSize = 0;
}

TCustomSQLParser::~TCustomSQLParser() = default;

// The order counts: (A, B) and (B, A) are different keys. The names are compared exactly.
bool TCustomSQLParser::sameFieldNames(const NamedList<TFldData>& aFirst, const NamedList<TFldData>& aSecond) {
    if (aFirst.count() != aSecond.count())
        return false;
    for (int i = 0; i < aFirst.count(); ++i)
        if (aFirst.key(i) != aSecond.key(i))
            return false;
    return true;
}

QString TCustomSQLParser::ClassName() const {
    return QStringLiteral("TCustomSQLParser");
}

// Reads a comment that starts at ch and leaves its text in Comment without the markers. Each call
// replaces the previous text, so only the last comment before a symbol remains.
void TCustomSQLParser::ReadComment() {
    // The comment's text starts after its two opening characters.
    const int start = chIndex() + 2;
    const bool block = ch == QLatin1Char('/');
    NextCh();
    NextCh();
    if (block) {
        // The start is kept for the error below, because NextSy() sets the symbol's position only
        // after the comments. Two characters have been read since, which puts ChPos three past the
        // column of the slash.
        const int line = Line;
        const int column = ChPos - 3;
        // No nesting; an unclosed comment runs to the end of the text.
        while (!AtEnd() && !(ch == QLatin1Char('*') && PeekCh() == QLatin1Char('/')))
            NextCh();
        Comment = fStringBuffer.mid(start - 1, std::max(0, chIndex() - start));
        if (!AtEnd()) {
            NextCh();
            NextCh();
        } else {
            // The rest of the script would be read as the comment: reported where it begins.
            SyBegLine = line;
            SyBegCol = column;
            ErrMsg(QStringLiteral("Missing: end of comment (*/)"));
        }
        return;
    }
    // The line feed stays unread.
    while (!AtEnd() && ch != QLatin1Char('\n'))
        NextCh();
    Comment = fStringBuffer.mid(start - 1, std::max(0, chIndex() - start));
}

// Passes one comment or one run of blanks and returns true if there was something to pass.
// NextSy() repeats the call until it returns false.
bool TCustomSQLParser::SkipSpaces() {
    if ((ch == QLatin1Char('-') && PeekCh() == QLatin1Char('-')) ||
        (ch == QLatin1Char('/') && PeekCh() == QLatin1Char('*'))) {
        ReadComment();
        return true;
    }
    return TCustomParser::SkipSpaces();
}

void TCustomSQLParser::ReadSy() {
    // The terminator has to be tested first, since it may consist of characters that are symbols
    // of their own. While it is ";" a semicolon ends the statement; once it is changed, the base
    // class reads ";" as an ordinary symbol.
    if (CheckTerminator())
        return;
    // The base class has no case for the vertical bar and would report it as an invalid character.
    if (ch == QLatin1Char('|') && PeekCh() == QLatin1Char('|')) {
        takeSymbol(kConcatSymbol, 2);
        return;
    }
    TCustomParser::ReadSy();
}

// Used to get past text that is not interpreted. The symbol that was found stays current, and the
// end of the text stops the search too, so callers have to check which of the two happened.
void TCustomSQLParser::SkipToSy(const TSymbolSet& aSymbols) {
    while (!aSymbols.contains(Sy) && Sy != kEofSymbol)
        NextSy();
}

QString TCustomSQLParser::TextFromPos(int aPos) const {
    return sourceText(aPos, SyBegPos);
}

void TCustomSQLParser::LinkField(TDbObj* /*aObj*/, const QString& /*aTable*/, const QString& /*aField*/) {}

void TCustomSQLParser::ParseScript(const QStringList& aScript, TObjs* aObjs) {
    TCustomParser::ParseScript(aScript, aObjs);
    // The options are copied after the parse, because statements of the script may change them
    // while it runs.
    if (Objs)
        Objs->ConnectionOptions().Assign(fConnectionOptions);
}

// Adds the links that follow from the finished schema and not from a single statement: indices and
// constraints to tables and columns, foreign keys to the keys they reference, grants to their
// objects and grantees, users to logins. It has to run when all objects are in the container, as
// names are looked up there.
void TCustomSQLParser::Link_Depend() {
    if (!Objs)
        return;
    Objs->SortGrants();
    TCustomParser::Link_Depend();

    // Names of other servers' tables are qualified with their schema.
    auto qualified = [this](const QString& aSchema, const QString& aName) {
        switch (fDatabaseType) {
        case dbOracle:
        case dbMSSQL:
        case dbPostgreSQL:
            return QualifiedName(aSchema, aName);
        default:
            return aName;
        }
    };
    // Links to the table as a whole and then to each listed column that the table really has. An
    // unknown table or column is passed over.
    auto linkTableAndFields = [this](TDbObj* aObj, TTblData* aTable, const NamedList<TFldData>& aFields) {
        if (!aTable)
            return;
        LinkDependObj(aObj, aTable, QString());
        for (int i = 0; i < aFields.count(); ++i)
            if (aTable->Flds.find(aFields.key(i)))
                LinkDependObj(aObj, aTable, aFields.key(i));
    };

    for (TIdxData* idx : Objs->Idx)
        linkTableAndFields(idx, Objs->GetTable(qualified(idx->Schema(), idx->TblName)), idx->Flds);

    // The primary and unique keys by table, for the foreign keys that reference them.
    QMultiHash<QString, TCtrData*> keysByTable;
    for (TCtrData* ctr : Objs->Ctr) {
        linkTableAndFields(ctr, Objs->GetTable(qualified(ctr->Schema(), ctr->TblName())), ctr->Flds);
        if (ctr->ctType() == ctFKey || ctr->ctType() == ctReferences) {
            // A reference without a schema means the schema of the constraint itself.
            const QString schema = ctr->RefSchema().isEmpty() ? ctr->Schema() : ctr->RefSchema();
            linkTableAndFields(ctr, Objs->GetTable(qualified(schema, ctr->RefTblName())), ctr->RefFlds);
        }
        // Keys are gathered in this loop and matched in the next one, because a foreign key may
        // come before the key it references.
        if (ctr->ctType() == ctPKey || ctr->ctType() == ctUnique)
            keysByTable.insert(ctr->TblName(), ctr);
    }
    for (TCtrData* fk : Objs->Ctr) {
        if (fk->ctType() != ctFKey)
            continue;
        const QList<TCtrData*> keys = keysByTable.values(fk->RefTblName());
        // values() lists the last inserted first. A foreign key that names no columns references
        // the primary key, which cannot be dropped before it.
        for (auto it = keys.crbegin(); it != keys.crend(); ++it)
            if (sameFieldNames((*it)->Flds, fk->RefFlds) ||
                (fk->RefFlds.isEmpty() && (*it)->ctType() == ctPKey))
                LinkDependObj(fk, *it, QString());
    }

    // A grant depends on its object and its grantee, of the kinds a grant links; a table is never
    // linked as a grantee.
    const TDbObjectSet grantObjectKinds{dboTable, dboProcedure, dboTrigger, dboView, dboRole, dboUser};
    const TDbObjectSet granteeKinds{dboProcedure, dboTrigger, dboView, dboRole, dboUser};
    for (TGntData* gnt : Objs->Gnt) {
        // If the object is not in the schema the lookup gives null and no link is made.
        if (grantObjectKinds.contains(gnt->GntObjType))
            LinkDependObj(gnt, objectOfKind(gnt->GntObjType, gnt->GntObjName), QString());
        if (granteeKinds.contains(gnt->GntUserType))
            LinkDependObj(gnt, objectOfKind(gnt->GntUserType, gnt->User), QString());
    }
    // A user depends on its login.
    for (TRolData* user : Objs->Rol)
        if (user->UserType == usrUsr)
            LinkDependObj(user, Objs->GetLogin(user->LoginName), QString());
}

} // namespace dravik

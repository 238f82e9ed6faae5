// The InterBase/Firebird script parser: keywords by server version, the quoting test, and the
// statement loop with the readers of each kind of statement.
#include "src/common/dbcIBParser.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <array>
#include <limits>

#include "src/common/dbcCompObj.h"
#include "src/common/dbcMsg.h"
#include "src/common/sql_text.h"

namespace dravik {

namespace {

// Splits the list at blanks. Long lists are written as adjacent literals that the compiler joins
// before this runs, so each piece but the last has to end in a blank; without it the last word of
// one piece and the first of the next would become one word that matches nothing.
QStringList words(const char* list) {
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Words that need quotes for a version without being keywords of the table for it.
const std::array<QSet<QString>, kIBServerVersionCount>& extraQuotingLists() {
    // Built once, on the first call, and indexed by the server version. A version that gets no
    // set() call below keeps an empty set, so for it the quoting test rests on the letters of the
    // name and the keyword table alone.
    static const std::array<QSet<QString>, kIBServerVersionCount> lists = [] {
        const QStringList ib4 =
            words("BASE_NAME DEBUG INPUT_TYPE ISOLATION LENGTH LEVEL LOG_BUFFER_SIZE LOGFILE LONG MANUAL "
                  "MAXIMUM_SEGMENT MESSAGE NUM_LOG_BUFFERS ONLY OUTPUT_TYPE OVERFLOW PAGE PAGES PROTECTED "
                  "RAW_PARTITIONS READ RECORD_VERSION RESERV RESERVING RETAIN ROLLBACK SCHEMA SHADOW SHARED "
                  "SNAPSHOT STABILITY STARTS TRANSACTION WAIT WRITE");
        // The InterBase lists build on one another, so a word added to an early list reaches the
        // later ones as well. Firebird 1.x and 1.5 also start from the InterBase 6 list, so a word
        // added to ib4 needs quotes there too.
        const QStringList ib5 = ib4 + words("RESTRICT");
        const QStringList ib6 = ib5 + words("DAY HOUR MINUTE MONTH SECOND WEEKDAY YEAR YEARDAY");
        const QStringList ib7 = ib6 + words("COALESCE FALSE NULLIF TRUE UNKNOWN");
        const QStringList ib2020 = ib7 + words("NAME SUBSCRIBE DESCRIPTION SYSTEM");
        const QStringList fb1 =
            ib6 + words("BREAK CURRENT_ROLE CURRENT_USER DESCRIPTOR FIRST RECREATE SKIP SUBSTRING");
        const QStringList fb15 =
            ib6 + words("BIGINT CASE CURRENT_CONNECTION CURRENT_ROLE CURRENT_TRANSACTION "
                        "CURRENT_USER RECREATE RELEASE ROW_COUNT SAVEPOINT");
        // Starts afresh instead of extending an earlier list. From here on the Firebird lists
        // build on this one, so a word meant for Firebird 2.0 and later has to be added here and
        // not to the InterBase lists above.
        const QStringList fb20 =
            words("BIGINT BIT_LENGTH BOTH CASE CHAR_LENGTH CHARACTER_LENGTH CLOSE CROSS CURRENT_CONNECTION "
                  "CURRENT_ROLE CURRENT_TRANSACTION CURRENT_USER DAY DEBUG FETCH HOUR INPUT_TYPE ISOLATION "
                  "LEADING LENGTH LEVEL LONG LOWER MANUAL MESSAGE MINUTE MONTH OCTET_LENGTH ONLY OPEN "
                  "OUTPUT_TYPE OVERFLOW PAGE PAGES PROTECTED READ RECORD_VERSION RECREATE RELEASE RESERV "
                  "RESERVING RETAIN ROLLBACK SCHEMA SECOND SHADOW SHARED SNAPSHOT STABILITY STARTS "
                  "TRANSACTION WAIT WRITE YEAR ROW_COUNT ROWS SAVEPOINT TRAILING TRIM USING");
        const QStringList fb25 = fb20 + words("OVER");
        const QStringList fb30 =
            fb25 +
            words("BOOLEAN REGR_AVGX SCROLL CORR REGR_AVGY SQLSTATE COVAR_POP REGR_COUNT STDDEV_POP "
                  "COVAR_SAMP REGR_INTERCEPT STDDEV_SAMP DELETING REGR_R2 TRUE DETERMINISTIC REGR_SLOPE "
                  "UNKNOWN FALSE REGR_SXX UPDATING INSERTING REGR_SXY VAR_POP OFFSET REGR_SYY VAR_SAMP "
                  "RETURN RDB$RECORD_VERSION ROW");
        const QStringList fb40 = fb30 + words("BINARY VARBINARY TIMEZONE_HOUR TIMEZONE_MINUTE WITHOUT");

        std::array<QSet<QString>, kIBServerVersionCount> r;
        auto set = [&r](TIBSQLServerVersionType v, const QStringList& l) {
            // The words are stored as written above and looked up without changing case. They must
            // be in capitals, since IBIdentNeedsQuotes has already answered for a name with small
            // letters before it comes to this set.
            r[v] = QSet<QString>(l.begin(), l.end());
        };
        set(st_InterBase_4x, ib4);
        set(st_InterBase_5x, ib5);
        set(st_InterBase_6x, ib6);
        set(st_FireBird_1x, fb1);
        set(st_FireBird_15, fb15);
        set(st_InterBase_7x, ib7);
        set(st_InterBase_75, ib7);
        set(st_Firebird_20, fb20);
        set(st_Firebird_21, fb20);
        set(st_Firebird_25, fb25);
        set(st_Firebird_30, fb30);
        set(st_Firebird_40, fb40);
        set(st_InterBase_2020, ib2020);
        return r;
    }();
    return lists;
}

// The first table entry of each word.
const QHash<QString, int>& entryIndex() {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < int(std::size(kIBKeywords)); ++i) {
            const QString w =
                QString::fromLatin1(kIBKeywords[i].Word.data(), qsizetype(kIBKeywords[i].Word.size()));
            // The first entry wins when a word stands in the table more than once: its code and
            // its version mask are the ones IBResWordForVersion uses for the word.
            if (!h.contains(w))
                h.insert(w, i);
        }
        return h;
    }();
    return index;
}

// Walks the table for the first entry with the code and returns its version mask. A code without
// an entry gives 0, which has no version bit set, so ibIsKeywordOfVersion answers false for it.
std::uint16_t versionsOfCode(int aCode) {
    for (const IBKeywordEntry& e : kIBKeywords)
        if (e.Code == aCode)
            return e.Versions;
    return 0;
}

bool isUpperLetter(QChar c) {
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

} // namespace

// The mask holds one bit per server version, at the position of the enum's value: a version
// numbered 3 is tested with 1 << 3 = 8. The enum's order and the masks of the keyword table
// therefore have to change together.
bool ibIsKeywordOfVersion(int aCode, TIBSQLServerVersionType aVersion) {
    return (versionsOfCode(aCode) & (1u << int(aVersion))) != 0;
}

// Looks the word up in capitals, so the case of the script does not matter. A word the table knows
// but that is no keyword for this version comes back as kIdentSymbol, just like an unknown word,
// and is then read as an ordinary name.
int IBResWordForVersion(const QString& aWord, TIBSQLServerVersionType aVersion) {
    const auto it = entryIndex().constFind(aWord.toUpper());
    if (it == entryIndex().constEnd())
        return kIdentSymbol;
    const IBKeywordEntry& e = kIBKeywords[*it];
    return (e.Versions & (1u << int(aVersion))) != 0 ? e.Code : kIdentSymbol;
}

// A name goes without quotes when it starts with a capital letter, goes on with capitals, digits,
// "$" or "_", and is neither a keyword nor a word of the extra list of the version. ORDERS and
// A1$X pass the letter test; Orders, 1A and _A do not. The name must be passed in its stored case:
// changing it to capitals first would hide the need for quotes.
bool IBIdentNeedsQuotes(const QString& aName, TIBSQLServerVersionType aVersion) {
    if (aName.isEmpty())
        return false;
    if (!isUpperLetter(aName.at(0)))
        return true;
    for (qsizetype i = 1; i < aName.size(); ++i) {
        const QChar c = aName.at(i);
        if (!isUpperLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('$') &&
            c != QLatin1Char('_'))
            return true;
    }
    if (IBResWordForVersion(aName, aVersion) != kIdentSymbol)
        return true;
    // The last test: words that the keyword table does not report for this version but that still
    // need quotes.
    return extraQuotingLists()[aVersion].contains(aName);
}

} // namespace dravik

// =============================================================================================
// The script parser

namespace dravik {

namespace {

// One shared set of defaults, used for version and dialect while the parser has no schema to ask.
// It is constant, so no parser can change the defaults of another.
const TIBServerOptions& defaultServerOptions() {
    static const TIBServerOptions options;
    return options;
}

// Gives -1 for a character that is no hexadecimal digit. ReadSy uses the sign to find the end of a
// number, and inside x'...' raises -1 to 0, so a stray character there counts as the digit 0.
int hexValue(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    return -1;
}

// Cuts a 64-bit value to a range instead of letting it wrap. The default lower bound is 0, so -5
// becomes 0 unless the caller passes a lower bound of its own; array bounds, seeds and generator
// values do that because they may be negative.
int clampToInt(qint64 v, int lo = 0, int hi = std::numeric_limits<int>::max()) {
    return int(std::clamp<qint64>(v, lo, hi));
}

// Decides whether ReadSy knows hexadecimal numbers, x'...' strings and ":=". The versions are
// named one by one and not as a range, so a version added to the enum later does not get these
// forms unless it is added here.
bool isFirebird25To40(TIBSQLServerVersionType v) {
    return v == st_Firebird_25 || v == st_Firebird_30 || v == st_Firebird_40;
}

// The database trigger events after ON, with their number in the trigger type code.
struct DatabaseEvent {
    const char* first;
    // Null for an event of one word. ParseTrigger looks through those first and, when none fits
    // and the word is TRANSACTION, passes it and compares the next word with this field.
    const char* second;
    const char* text;
    // Added to kDatabaseTriggerClass to give the trigger's type code: for TRANSACTION COMMIT that
    // is 8192 + 3 = 8195.
    int number;
};
constexpr DatabaseEvent kDatabaseEvents[] = {
    {"CONNECT", nullptr, "CONNECT", 0},
    {"DISCONNECT", nullptr, "DISCONNECT", 1},
    {"TRANSACTION", "START", "TRANSACTION START", 2},
    {"TRANSACTION", "COMMIT", "TRANSACTION COMMIT", 3},
    {"TRANSACTION", "ROLLBACK", "TRANSACTION ROLLBACK", 4},
};
// The class of a database trigger in the server's trigger type code.
constexpr qint64 kDatabaseTriggerClass = qint64(1) << 13;

// The kinds GRANT names after ON, and those of the grantee after TO.
constexpr IBKindWord kGrantObjectWords[] = {{ibWord("TABLE"), dboTable},
                                            {ibWord("VIEW"), dboView},
                                            {ibWord("PROCEDURE"), dboProcedure},
                                            {ibWord("TRIGGER"), dboTrigger},
                                            {ibWord("PACKAGE"), dboPackage}};
constexpr IBKindWord kGranteeWords[] = {{ibWord("PROCEDURE"), dboProcedure},
                                        {ibWord("TRIGGER"), dboTrigger},
                                        {ibWord("VIEW"), dboView},
                                        {ibWord("USER"), dboUser},
                                        {ibWord("PACKAGE"), dboPackage}};
// The kinds DROP, DESCRIBE and COMMENT ON name with one word before a plain object name.
constexpr IBKindWord kNamedObjectWords[] = {
    {ibWord("DOMAIN"), dboDomain},       {ibWord("EXCEPTION"), dboException},
    {ibWord("GENERATOR"), dboGenerator}, {ibWord("SEQUENCE"), dboGenerator},
    {ibWord("INDEX"), dboIndex},         {ibWord("PROCEDURE"), dboProcedure},
    {ibWord("ROLE"), dboRole},           {ibWord("TABLE"), dboTable},
    {ibWord("TRIGGER"), dboTrigger},     {ibWord("VIEW"), dboView}};

} // namespace

// The keywords are filled in here, before a text can be read. The last line settles whether INPUT
// statements are followed: ParseInput reports the file's name instead of reading it while
// mHasChildParser is false, which is how a parser created without an extractor starts.
TIbParser::TIbParser(TCustomExtract* aExtractor) : TCustomSQLParser(aExtractor) {
    WriteDatabaseType(dbInterBase);
    InitResWords();
    mHasChildParser = aExtractor != nullptr;
}

TIbParser::~TIbParser() = default;

QString TIbParser::ClassName() const {
    return QStringLiteral("TIbParser");
}

// Null until a schema is set. Code that writes a setting found in the script (dialect, character
// set, page size) has to test it first; Version and Dialect fall back to the defaults instead.
TIBServerOptions* TIbParser::IBServerOptions() const {
    return Objs ? &Objs->IBServerOptions() : nullptr;
}

TIBSQLServerVersionType TIbParser::Version() const {
    const TIBServerOptions* options = IBServerOptions();
    return options ? options->SQLServerVersion : defaultServerOptions().SQLServerVersion;
}

int TIbParser::Dialect() const {
    const TIBServerOptions* options = IBServerOptions();
    return options ? options->SQLDialect : defaultServerOptions().SQLDialect;
}

// Recognises a word whether the server version has it as a keyword or as a plain identifier: first
// by its code, then by its text without regard to case. The test of StrQuoteCh keeps a quoted name
// such as "ROLE" in dialect 3 from being taken for the word, because ReadSy turns it into an
// identifier but leaves the quote character set.
bool TIbParser::IsWord(IBWord aWord) const {
    if (aWord.Code != 0 && Sy == aWord.Code)
        return true;
    return Sy == kIdentSymbol && StrQuoteCh.isNull() &&
           Ident.compare(QLatin1StringView(aWord.Text.data(), qsizetype(aWord.Text.size())),
                         Qt::CaseInsensitive) == 0;
}

void TIbParser::CheckSy(int aSymbol) {
    // The end of the text ends the last statement as its terminator would.
    if (aSymbol == kTermSymbol && Sy == kEofSymbol)
        return;
    TCustomSQLParser::CheckSy(aSymbol);
}

// Passes the word when it stands there, else reports it. The kind of message depends on the
// version: a word that is a keyword there is missed as a symbol, another one as an identifier. The
// result tells whether the word was found; callers that ignore it go on with the clause, so one
// missing word need not cost the rest of the statement.
bool TIbParser::NeedWord(IBWord aWord) {
    if (IsWord(aWord)) {
        NextSy();
        return true;
    }
    if (aWord.Code != 0 && ibIsKeywordOfVersion(aWord.Code, Version()))
        CheckSy(aWord.Code);
    else
        MustBeIdent(QString::fromLatin1(aWord.Text.data(), qsizetype(aWord.Text.size())));
    return false;
}

bool TIbParser::NeedIdent(const QString& aWord) {
    if (IsIdent(aWord)) {
        NextSy();
        return true;
    }
    MustBeIdent(aWord);
    return false;
}

// Like NeedWord, but a missing word is reported as a missing identifier whatever the version makes
// of it.
bool TIbParser::NeedIdentWord(IBWord aWord) {
    if (IsWord(aWord)) {
        NextSy();
        return true;
    }
    MustBeIdent(QString::fromLatin1(aWord.Text.data(), qsizetype(aWord.Text.size())));
    return false;
}

// A routine, package or block may end in ";", in the terminator, or in both: under SET TERM ^ the
// text "END; ^" has the two one after the other. Each is passed if present and neither is
// demanded, so the order of the two tests matters.
void TIbParser::PassStatementEnd() {
    if (Sy == kSemicolonSymbol)
        NextSy();
    if (Sy == kTermSymbol)
        NextSy();
}

// The empty string is the sign of failure: the missing name has then been reported and callers
// stop or go on without it. A quoted name cannot come back empty, because ReadSy leaves an empty
// "" as a string symbol.
QString TIbParser::ReadName() {
    if (Sy != kIdentSymbol) {
        CheckSy(kIdentSymbol);
        return {};
    }
    const QString name = Ident;
    NextSy();
    return name;
}

// Tests the current symbol against the table in order and does not move. The caller passes the
// word itself once it has a kind; dboUnknown means that no word of the table stands here, which
// for GRANT is a normal case (the kind is optional there).
TDbObject TIbParser::kindAt(std::span<const IBKindWord> aWords) const {
    for (const IBKindWord& w : aWords)
        if (IsWord(w.Word))
            return w.Kind;
    return dboUnknown;
}

// Must be called while the kind word (TABLE, VIEW and so on) is still the current symbol, since it
// is passed first. A null result has two causes: no name was written, in which case aName is
// empty, or the object was not found, in which case aName holds the name for the statement record.
TDbObj* TIbParser::readNamedObject(TDbObject aKind, QString& aName) {
    NextSy();
    aName = ReadName();
    return aName.isEmpty() ? nullptr : objectOfKind(aKind, aName);
}

// Reads NAME or PACKAGE.NAME and returns the last part. For PKG.CALC the result and fObjIdent are
// CALC and fPkgIdent is PKG; for CALC alone fPkgIdent is empty. The qualifier is cleared first, so
// that of an earlier name cannot stick to this one.
QString TIbParser::ReadQualifiedName() {
    fPkgIdent.clear();
    QString name = ReadName();
    if (!name.isEmpty() && Sy == kPointSymbol) {
        NextSy();
        fPkgIdent = name;
        name = ReadName();
    }
    fObjIdent = name;
    return name;
}

// Puts the words of all versions into the list together with their codes. Which of them count as
// keywords is not settled here: FindResWord asks the table with the current version each time a
// word is read.
void TIbParser::InitResWords() {
    TCustomParser::InitResWords();
    for (const IBKeywordEntry& e : kIBKeywords)
        fResWordList->AddResWord(QString::fromLatin1(e.Word.data(), qsizetype(e.Word.size())), e.Code);
    // Two codes of the keyword range are read without a word of the table.
    fResWordList->AddResWord(QStringLiteral("DECFLOAT"), kDecFloatSymbol);
    fResWordList->AddResWord(QStringLiteral(":="), kAssignSymbol);
}

// The version is asked for at each call, so after a change of the schema's server version the next
// word is already judged by the new one.
int TIbParser::FindResWord() {
    return IBResWordForVersion(Ident, Version());
}

// Reads the next symbol. The terminator is tested before anything else because SET TERM may make
// it out of characters that would otherwise start a symbol. After it come the forms special to
// InterBase and Firebird, then the general reader of the base class, whose result is adjusted for
// dialect 3 at the end.
void TIbParser::ReadSy() {
    if (CheckTerminator())
        return;
    const QChar c = ch;
    if (c == QLatin1Char('_')) {
        // A character-set introducer: _WIN1252 'text'.
        takeSymbol(kCharsetIntroducerSymbol, 1);
        const int start = chIndex();
        // Ident gets the introducer with its underscore and in capitals: _win1252 becomes
        // _WIN1252. The string that follows is a symbol of its own, so ParseDefault has to read
        // both to get the whole value.
        while (!ch.isNull() && IdentCharSet.contains(ch))
            NextCh();
        Ident = QStringLiteral("_") + fStringBuffer.mid(start - 1, chIndex() - start).toUpper();
        return;
    }
    if (isFirebird25To40(Version())) {
        // At least one hexadecimal digit has to follow 0x; otherwise the characters are left to
        // the base reader, which sees the 0 as it would anywhere else.
        if (c == QLatin1Char('0') && (PeekCh() == QLatin1Char('x') || PeekCh() == QLatin1Char('X')) &&
            hexValue(PeekCh2()) >= 0) {
            takeSymbol(kIntegerSymbol, 2);
            const int start = chIndex();
            while (!AtEnd() && hexValue(ch) >= 0)
                NextCh();
            // The digits are kept without the 0x, so a number too long for IntVal can still be
            // taken from StrVal. 0xFF gives StrVal "FF" and IntVal 255.
            StrVal = fStringBuffer.mid(start - 1, chIndex() - start);
            bool ok = false;
            // Up to 16 digits: the bits of a 64-bit value, as the server reads them.
            const quint64 value = StrVal.size() <= 16 ? StrVal.toULongLong(&ok, 16) : 0;
            // With 16 digits the top bit becomes the sign: sixteen F give -1. More than 16 digits
            // do not fit and give 0.
            IntVal = ok ? qint64(value) : 0;
            FloatVal = 0;
            return;
        }
        if ((c == QLatin1Char('x') || c == QLatin1Char('X')) && PeekCh() == QLatin1Char('\'')) {
            // The start of the symbol is noted by hand before the two characters x and ' are
            // passed, because this branch fills the symbol's fields itself.
            SyBegPos = ix - 1;
            NextCh();
            NextCh();
            QString digits;
            // Collects up to the closing quote. The end of the text also ends the literal, without
            // a message; the test before the last NextCh keeps it from reading past that end.
            while (!AtEnd() && ch != QLatin1Char('\'')) {
                digits += ch;
                NextCh();
            }
            if (!AtEnd())
                NextCh();
            // One character per byte (its code the byte's value); an odd last digit is a byte alone.
            QString bytes;
            // Takes the digits in pairs: x'4A6' gives one character of code 4 * 16 + 10 = 74 and,
            // for the digit left over, one of code 6.
            for (qsizetype i = 0; i < digits.size(); i += 2) {
                const int high = std::max(0, hexValue(digits.at(i)));
                if (i + 1 < digits.size())
                    bytes += QChar(high * 16 + std::max(0, hexValue(digits.at(i + 1))));
                else
                    bytes += QChar(high);
            }
            StrVal = bytes;
            StrQuoteCh = QLatin1Char('\'');
            Sy = kStringSymbol;
            return;
        }
        if (c == QLatin1Char(':') && PeekCh() == QLatin1Char('=')) {
            takeSymbol(kAssignSymbol, 2);
            return;
        }
    }
    TCustomSQLParser::ReadSy();
    // Dialect 3 reads a text in double quotes as a name, its case kept.
    if (Dialect() == 3 && Sy == kStringSymbol && StrQuoteCh == QLatin1Char('"') && !StrVal.isEmpty()) {
        // Only the kind and Ident change. StrQuoteCh keeps its quote, which is how IsWord and
        // TypeSy know that this is a name and not a word of the grammar. An empty "" is left out
        // above, so it stays a string and is reported where a name is needed.
        Sy = kIdentSymbol;
        Ident = StrVal;
    }
}

// Adds the place in the schema to the place in the script. It relies on ParseCreateTable, which
// sets TableName and FieldName while it reads and clears them at the end; a table constraint
// clears FieldName, so nothing is added for it.
QString TIbParser::GetScriptInfo() const {
    QString r = TCustomSQLParser::GetScriptInfo();
    if (!TableName.isEmpty() && !FieldName.isEmpty())
        r += QStringLiteral(" Table:") + TableName + QStringLiteral(" Field:") + FieldName +
             QStringLiteral(" ");
    return r;
}

QString TIbParser::QuoteIdent(const QString& aName) const {
    return QuoteIdentByServer(aName, dbInterBase, Version(), Dialect());
}

// Each script starts with automatic DDL on and in dialect 1, whatever the one before it set. Until
// SET SQL DIALECT 3 is read, a text in double quotes is therefore a string and not a name. The
// dialect is stored in the schema, so this also changes it for other users of aObjs.
void TIbParser::ParseScript(const QStringList& aScript, TObjs* aObjs) {
    AutoDDL = true;
    if (aObjs)
        aObjs->IBServerOptions().SQLDialect = 1;
    TCustomSQLParser::ParseScript(aScript, aObjs);
}

// --- Statement records

void TIbParser::AddStatement(TStatType aTyp, const QString& aObjName, TDbObject aObjType,
                             TDbOperation aOperation, const QString& aOwnName, TStatement*& aStatement) {
    aStatement = nullptr;
    // Nothing that is read inside a body becomes a statement of the script. ReadBody raises the
    // depth around the whole reading, so routines found in a package or declared inside another
    // routine give no records.
    if (mBodyDepth > 0)
        return;
    // Outside the loop of ParseText there is no later point at which a collected record would be
    // emitted, so it is handed on at once.
    if (!mInStatementLoop) {
        TCustomSQLParser::AddStatement(aTyp, aObjName, aObjType, aOperation, aOwnName, aStatement);
        fStatement = aStatement;
        return;
    }
    // One record per statement: a statement of several actions is one statement for the server.
    if (mPending.Set)
        return;
    // Inside the loop the record is only noted, because its text is not known before the statement
    // has been read to its end; EmitRecord creates it then, and aStatement stays null for the
    // caller. The first call wins: ALTER TABLE T ADD CONSTRAINT A ..., ADD CONSTRAINT B ... is
    // recorded once, under the name A.
    mPending.Set = true;
    mPending.Typ = aTyp;
    mPending.ObjName = aObjName;
    mPending.ObjType = aObjType;
    mPending.Operation = aOperation;
    mPending.OwnName = aOwnName;
}

// Has to be called while the same statement is being read, since EmitRecord clears the pending
// record. It may come after AddStatement, which does not touch these two fields.
void TIbParser::setRecordDescription(const QString& aText) {
    mPending.HasDescription = true;
    mPending.Description = aText;
}

void TIbParser::EmitRecord(int aEnd) {
    if (!mPending.Set)
        return;
    // The record is taken out and the pending one reset before anything is created, so the next
    // statement starts empty even when no statement object comes back.
    const PendingRecord record = std::move(mPending);
    mPending = PendingRecord();
    TStatement* statement = nullptr;
    DoAddStatement(sourceText(StBegPos, aEnd), record.Typ, record.ObjName, record.ObjType, record.Operation,
                   record.OwnName, statement);
    // The handler may return no object, as the one in IBScriptStatements does, so fStatement can
    // be null and the description is set only on a real statement.
    fStatement = statement;
    if (statement && record.HasDescription)
        statement->Description = record.Description;
}

// --- The statement loop

void TIbParser::ParseText() {
    // Switches AddStatement from creating records at once to collecting one per statement. It has
    // to be on before the first statement is read and off again at the end, for texts that are
    // read without this loop.
    mInStatementLoop = true;
    // Primary keys may have been added to the schema since the last text, so the table built by
    // primaryKeyOf is dropped and built again on first use.
    mPrimaryKeysKnown = false;
    mPending = PendingRecord();
    NextSy();
    while (Sy != kEofSymbol && !AbortRequested(feedback())) {
        // Position and line of the statement's first symbol. EmitRecord takes the record's text
        // from StBegPos on, ParseGrant keeps the line, and IBScriptStatements works out where the
        // statement stands in the source.
        StBegPos = SyBegPos;
        StBegLine = SyBegLine;
        const int start = SyBegPos;
        // The counters are noted before the statement so that the difference afterwards shows
        // whether it produced an error and whether it already passed its terminator. Both answers
        // are needed to decide where the next statement begins.
        const int errors = MsgManager().ErrCount();
        const qint64 terminators = mTerminatorsPassed;
        // Zero means that no terminator has been met in this statement. The record's text then
        // ends at the symbol reached and not at the terminator.
        mFirstTerminatorPos = 0;
        mStatementEnded = false;
        mStatementErrors = 0;
        ParseStatement();
        mStatementErrors = -1;
        // A statement the parser could not read is skipped to its terminator, so the next one
        // starts clean.
        const bool failed = MsgManager().ErrCount() > errors;
        // ParseSetTerm and ParseInput set mStatementEnded because their statements are over even
        // without a terminator. Skipping to the next terminator after an error would then swallow
        // the statement that follows.
        const bool ended = mStatementEnded || mTerminatorsPassed != terminators;
        if (failed && !ended)
            SkipToSy({kTermSymbol});
        // The record's text is the whole statement, so the server judges what was written.
        EmitRecord(mFirstTerminatorPos > 0 ? mFirstTerminatorPos : SyBegPos);
        // Moves to the next statement. After an error the loop stands on the terminator it skipped
        // to, which is passed here. Otherwise a statement that consumed nothing is moved on by one
        // symbol; without that the loop would read the same symbol for ever.
        if (failed && !ended && Sy == kTermSymbol)
            NextSy();
        else if (SyBegPos == start && Sy != kEofSymbol)
            NextSy();
    }
    mInStatementLoop = false;
    mStatementErrors = -1;
}

// For statements whose text matters but not their content: the record is noted and the rest passed
// unread up to the terminator. Callers first move to the object's name, so they can hand over
// Ident when a name stands there and an empty string when a keyword does.
void TIbParser::SkipStatement(TStatType aTyp, const QString& aObjName, TDbObject aObjType,
                              TDbOperation aOperation) {
    AddStatement(aTyp, aObjName, aObjType, aOperation, QString(), fStatement);
    SkipToSy({kTermSymbol});
    if (Sy == kTermSymbol)
        NextSy();
}

// Chooses the reader by the first word. Words that some versions know as keywords and others as
// identifiers are compared with IsWord first; what is still an identifier after that is unknown;
// the remaining keywords go through the switch. The readers called here are expected to pass the
// terminator themselves, and ParseText repairs the position when they fail.
void TIbParser::ParseStatement() {
    // An empty statement: the terminator is passed and no record is made.
    if (Sy == kTermSymbol) {
        NextSy();
        return;
    }
    if (IsWord(ibWord("CONNECT"))) {
        NextSy();
        if (IsWord(ibWord("DATABASE")))
            NextSy();
        ParseDatabaseClause(false);
        return;
    }
    if (IsWord(ibWord("RECONNECT"))) {
        NextSy();
        AddStatement(stReconnect, QString(), dboUnknown, odbUnknown, QString(), fStatement);
        CheckSyNext(kTermSymbol);
        return;
    }
    if (IsWord(ibWord("DESCRIBE"))) {
        NextSy();
        ParseDescribe();
        CheckSyNext(kTermSymbol);
        return;
    }
    if (IsWord(ibWord("COMMENT"))) {
        NextSy();
        ParseComment();
        CheckSyNext(kTermSymbol);
        return;
    }
    // Passed over up to its terminator without a record, so it does not show up among the script's
    // statements.
    if (IsWord(ibWord("REINSERT"))) {
        SkipToSy({kTermSymbol});
        if (Sy == kTermSymbol)
            NextSy();
        return;
    }
    if (IsWord(ibWord("INPUT"))) {
        NextSy();
        ParseInput();
        return;
    }
    if (IsWord(ibWord("RECREATE"))) {
        NextSy();
        ParseCreate(true);
        return;
    }
    // Everything that may be an identifier in some version has to be tested above this line. A
    // word added only to the switch below would be reported as unknown for the versions that do
    // not have it as a keyword.
    if (Sy == kIdentSymbol) {
        ErrMsg(QStringLiteral("Unknown statement: ") + SymbolWord(kIdentSymbol));
        NextSy();
        return;
    }
    switch (Sy) {
    case ibKeywordCode("ALTER"):
        NextSy();
        ParseAlter();
        return;
    case ibKeywordCode("CREATE"):
        NextSy();
        ParseCreate(false);
        return;
    case ibKeywordCode("COMMIT"):
        NextSy();
        if (IsWord(ibWord("WORK")))
            NextSy();
        // The name is the same whether WORK was written or not, so COMMIT and COMMIT WORK give
        // equal records.
        AddStatement(st_Commit, QStringLiteral("COMMIT WORK"), dboUnknown, odbCommit, QString(), fStatement);
        CheckSyNext(kTermSymbol);
        return;
    case ibKeywordCode("DECLARE"):
        NextSy();
        if (Sy == ibKeywordCode("EXTERNAL")) {
            NextSy();
            if (Sy == ibKeywordCode("FUNCTION")) {
                NextSy();
                ParseDeclareFunction();
                return;
            }
        }
        ErrMsg(QStringLiteral("Missing/unknown: DDL-statement: ") + SyResWord);
        NextSy();
        return;
    // FROM is passed if it is there, so the name of the table stands at the current symbol when
    // SkipStatement is called. INSERT does the same with INTO.
    case ibKeywordCode("DELETE"): {
        NextSy();
        if (Sy == ibKeywordCode("FROM"))
            NextSy();
        SkipStatement(stDelete, Sy == kIdentSymbol ? Ident : QString(), dboTable, odbDelete);
        return;
    }
    case ibKeywordCode("INSERT"):
        NextSy();
        if (Sy == ibKeywordCode("INTO"))
            NextSy();
        SkipStatement(stInsert, Sy == kIdentSymbol ? Ident : QString(), dboTable, odbInsert);
        return;
    case ibKeywordCode("UPDATE"):
        NextSy();
        SkipStatement(stUpdate, Sy == kIdentSymbol ? Ident : QString(), dboTable, odbUpdate);
        return;
    case ibKeywordCode("SELECT"):
    case ibKeywordCode("WITH"):
        SkipStatement(stSelect, QString(), dboUnknown, odbUnknown);
        return;
    case ibKeywordCode("DROP"):
        NextSy();
        ParseDrop();
        return;
    case ibKeywordCode("EXECUTE"):
        NextSy();
        if (IsWord(ibWord("BLOCK"))) {
            ParseExecuteBlock();
            return;
        }
        if (Sy == ibKeywordCode("PROCEDURE")) {
            NextSy();
            SkipStatement(stStatement, Sy == kIdentSymbol ? Ident : QString(), dboProcedure, odbUnknown);
            return;
        }
        if (IsWord(ibWord("STATEMENT"))) {
            SkipStatement(stStatement, QString(), dboUnknown, odbUnknown);
            return;
        }
        ErrMsg(QStringLiteral("Missing/unknown: DDL-statement: ") + SyResWord);
        NextSy();
        return;
    case ibKeywordCode("GRANT"):
        NextSy();
        ParseGrant();
        return;
    case ibKeywordCode("REVOKE"):
        // A REVOKE is recorded as the dropping of a grant. The grants already filed in the schema
        // are not changed by it.
        SkipStatement(stStatement, QString(), dboGrant, odbDrop);
        return;
    case ibKeywordCode("SET"):
        NextSy();
        ParseSet();
        return;
    default:
        ErrMsg(QStringLiteral("Missing/unknown: DDL-statement: ") + SyResWord);
        NextSy();
        return;
    }
}

// Called after CREATE or RECREATE has been passed. aRecreate matters only for views, where it
// allows an existing one to be replaced; the other kinds are read as after CREATE.
void TIbParser::ParseCreate(bool aRecreate) {
    const TIBSQLServerVersionType v = Version();
    if (Sy == ibKeywordCode("TABLE")) {
        NextSy();
        ParseCreateTable(false);
        return;
    }
    // GLOBAL may be a keyword of the version or an identifier of Firebird 2.0 to 4.0. Both lead to
    // the same table reader and differ only in the message for a missing TEMPORARY.
    const bool globalWord = Sy == ibKeywordCode("GLOBAL");
    const bool globalIdent =
        IsIdent(QStringLiteral("GLOBAL")) && int(v) >= int(st_Firebird_20) && int(v) <= int(st_Firebird_40);
    if (globalWord || globalIdent) {
        NextSy();
        if (!IsWord(ibWord("TEMPORARY"))) {
            if (globalWord)
                ErrMsg(QStringLiteral("Must be: TEMPORARY"));
            else
                ErrMsg(QStringLiteral("TEMPORARY expected, but ") +
                       (Sy == kIdentSymbol || Sy >= kFirstKeywordSymbol ? Ident.toUpper() : QString()) +
                       QStringLiteral(" found."));
            return;
        }
        NextSy();
        if (!NeedWord(ibWord("TABLE")))
            return;
        ParseCreateTable(true);
        return;
    }
    // No symbol is passed here: ParseCreateIndex reads UNIQUE and the direction itself, and CREATE
    // INDEX without them starts directly at INDEX.
    if (IsWord(ibWord("UNIQUE")) || IsWord(ibWord("ASC")) || IsWord(ibWord("ASCENDING")) ||
        IsWord(ibWord("DESC")) || IsWord(ibWord("DESCENDING")) || IsWord(ibWord("INDEX"))) {
        ParseCreateIndex();
        return;
    }
    if (Sy == ibKeywordCode("PROCEDURE")) {
        NextSy();
        ParseProcedure(false);
        return;
    }
    if (Sy == ibKeywordCode("TRIGGER")) {
        NextSy();
        ParseTrigger(false);
        return;
    }
    if (Sy == ibKeywordCode("VIEW")) {
        NextSy();
        ParseCreateView(aRecreate);
        return;
    }
    if (IsWord(ibWord("PACKAGE"))) {
        NextSy();
        ParsePackage();
        return;
    }
    // ParseCreateRole leaves the terminator alone, so it is checked here; most of the other
    // readers do that themselves.
    if (IsWord(ibWord("ROLE"))) {
        NextSy();
        ParseCreateRole();
        CheckSyNext(kTermSymbol);
        return;
    }
    if (IsWord(ibWord("GENERATOR")) || IsWord(ibWord("SEQUENCE"))) {
        NextSy();
        ParseCreateGenerator();
        return;
    }
    if (IsWord(ibWord("DOMAIN"))) {
        NextSy();
        ParseCreateDomain();
        return;
    }
    // Functions written in SQL exist only for these two versions here. DECLARE EXTERNAL FUNCTION
    // goes another way, from ParseStatement to ParseDeclareFunction.
    if (Sy == ibKeywordCode("FUNCTION") && (v == st_Firebird_30 || v == st_Firebird_40)) {
        NextSy();
        ParseProcedure(true);
        return;
    }
    if (IsWord(ibWord("DATABASE"))) {
        NextSy();
        ParseDatabaseClause(true);
        return;
    }
    if (IsWord(ibWord("EXCEPTION"))) {
        NextSy();
        ParseException(false);
        return;
    }
    if (IsIdent(QStringLiteral("COLLATION")) && int(v) >= int(st_Firebird_21)) {
        NextSy();
        ParseCreateCollation();
        return;
    }
    // CREATE OR ALTER. The trigger and view readers are told to look for an existing object; the
    // routine and package readers look for one in any case. A kind that is not listed falls out of
    // the inner tests to the message below them.
    if (Sy == ibKeywordCode("OR")) {
        NextSy();
        if (Sy == ibKeywordCode("ALTER")) {
            NextSy();
            if (Sy == ibKeywordCode("PROCEDURE") || Sy == ibKeywordCode("FUNCTION")) {
                const bool func = Sy == ibKeywordCode("FUNCTION");
                NextSy();
                ParseProcedure(func);
                return;
            }
            if (Sy == ibKeywordCode("TRIGGER")) {
                NextSy();
                ParseTrigger(true);
                return;
            }
            if (Sy == ibKeywordCode("VIEW")) {
                NextSy();
                ParseCreateView(true);
                return;
            }
            if (IsWord(ibWord("PACKAGE")) && (v == st_Firebird_30 || v == st_Firebird_40)) {
                NextSy();
                ParsePackage();
                return;
            }
        }
        ErrMsg(QStringLiteral("Unknown ALTER-statement"));
        NextSy();
        return;
    }
    // The symbol is not passed. ParseText sees the error and skips to the terminator.
    ErrMsg(QStringLiteral("Unknown CREATE-statement"));
}

// Called after ALTER has been passed. Tables, routines, packages, indices, triggers and exceptions
// are read and may change the objects in the schema. ALTER DOMAIN and ALTER SEQUENCE are recorded
// with their name and passed over, so the domain or generator in the schema stays as it was.
void TIbParser::ParseAlter() {
    if (Sy == ibKeywordCode("TABLE")) {
        NextSy();
        ParseAlterTable();
        return;
    }
    if (Sy == ibKeywordCode("PROCEDURE") || Sy == ibKeywordCode("FUNCTION")) {
        const bool func = Sy == ibKeywordCode("FUNCTION");
        NextSy();
        ParseProcedure(func);
        return;
    }
    if (IsWord(ibWord("PACKAGE"))) {
        NextSy();
        ParsePackage();
        return;
    }
    if (Sy == ibKeywordCode("INDEX")) {
        NextSy();
        ParseAlterIndex();
        return;
    }
    if (Sy == ibKeywordCode("TRIGGER")) {
        NextSy();
        ParseTrigger(true);
        return;
    }
    if (IsWord(ibWord("DOMAIN"))) {
        NextSy();
        SkipStatement(stStatement, Sy == kIdentSymbol ? Ident : QString(), dboDomain, odbAlter);
        return;
    }
    if (IsWord(ibWord("SEQUENCE"))) {
        NextSy();
        SkipStatement(stStatement, Sy == kIdentSymbol ? Ident : QString(), dboGenerator, odbAlter);
        return;
    }
    if (IsWord(ibWord("EXCEPTION"))) {
        NextSy();
        ParseException(true);
        return;
    }
    // ALTER SESSION RESET is checked for its form but leaves no record.
    if (IsIdent(QStringLiteral("SESSION")) && Version() == st_Firebird_40) {
        NextSy();
        NeedWord(ibWord("RESET"));
        CheckSyNext(kTermSymbol);
        return;
    }
    ErrMsg(QStringLiteral("Unknown ALTER statement."));
}

// --- Data types, columns and constraints

namespace {

// Words read as type keywords where the server version has them as identifiers.
struct TypeWordMapping {
    const char* word;
    int code;
};
// Yaffil reads the type names as identifiers here. The short forms share a code with the long
// ones, so NUM and NUMERIC or DEC and DECIMAL lead to the same type.
constexpr TypeWordMapping kYaffilTypeWords[] = {
    {"BIGINT", ibKeywordCode("BIGINT")},       {"REAL", ibKeywordCode("REAL")},
    {"FLOAT", ibKeywordCode("FLOAT")},         {"NUMERIC", ibKeywordCode("NUMERIC")},
    {"NUM", ibKeywordCode("NUMERIC")},         {"DECIMAL", ibKeywordCode("DECIMAL")},
    {"DEC", ibKeywordCode("DECIMAL")},         {"BLOB", ibKeywordCode("BLOB")},
    {"CHAR", ibKeywordCode("CHAR")},           {"CHARACTER", ibKeywordCode("CHAR")},
    {"INT", ibKeywordCode("INTEGER")},         {"INTEGER", ibKeywordCode("INTEGER")},
    {"SMALLINT", ibKeywordCode("SMALLINT")},   {"CSTRING", ibKeywordCode("CSTRING")},
    {"TIME", ibKeywordCode("TIME")},           {"DATE", ibKeywordCode("DATE")},
    {"TIMESTAMP", ibKeywordCode("TIMESTAMP")}, {"NCHAR", ibKeywordCode("NCHAR")},
};
// Firebird 3.0 and 4.0 have BOOLEAN as a type although the word is no keyword of theirs.
constexpr TypeWordMapping kFb30TypeWords[] = {
    {"CSTRING", ibKeywordCode("CSTRING")},
    {"TYPE", ibKeywordCode("TYPE")},
    {"BOOLEAN", ibKeywordCode("BOOLEAN")},
};

// The symbols a built-in type can start with. The name of a domain is not among them, so
// IsDataTypeSy answers false for it; ParseDeclareFunction uses this to find the end of its
// parameter types.
constexpr int kTypeStartSymbols[] = {
    ibKeywordCode("BLOB"),      ibKeywordCode("CHAR"),     ibKeywordCode("CSTRING"),
    ibKeywordCode("DATE"),      kDecFloatSymbol,           ibKeywordCode("BINARY"),
    ibKeywordCode("DECIMAL"),   ibKeywordCode("DOUBLE"),   ibKeywordCode("FLOAT"),
    ibKeywordCode("VARBINARY"), ibKeywordCode("INTEGER"),  ibKeywordCode("NUMERIC"),
    ibKeywordCode("REAL"),      ibKeywordCode("SMALLINT"), ibKeywordCode("TIME"),
    ibKeywordCode("TIMESTAMP"), ibKeywordCode("TYPE"),     ibKeywordCode("VARCHAR"),
    ibKeywordCode("NCHAR"),     ibKeywordCode("BIGINT"),   ibKeywordCode("BOOLEAN"),
};

} // namespace

// Gives the type code behind the current symbol without changing Sy. For Firebird 3.0 the word
// BOOLEAN arrives as an identifier and is returned as the code of the type; without this
// ParseDataType would take it for a domain called BOOLEAN. A quoted name is returned as it is and
// can only be a domain. Callers must use the result and not Sy.
int TIbParser::TypeSy() const {
    if (Sy != kIdentSymbol || !StrQuoteCh.isNull())
        return Sy;
    const TIBSQLServerVersionType v = Version();
    auto lookup = [this](const auto& table) {
        for (const TypeWordMapping& m : table)
            if (Ident.compare(QLatin1StringView(m.word), Qt::CaseInsensitive) == 0)
                return m.code;
        return 0;
    };
    int code = 0;
    if (v == st_Yaffil_1x)
        code = lookup(kYaffilTypeWords);
    if (v == st_Firebird_30 || v == st_Firebird_40)
        code = lookup(kFb30TypeWords);
    if (v == st_Firebird_40 && Ident.compare(QLatin1StringView("DECFLOAT"), Qt::CaseInsensitive) == 0)
        code = kDecFloatSymbol;
    return code != 0 ? code : Sy;
}

bool TIbParser::IsDataTypeSy() const {
    const int sy = TypeSy();
    return std::find(std::begin(kTypeStartSymbols), std::end(kTypeStartSymbols), sy) !=
           std::end(kTypeStartSymbols);
}

// No parenthesis means length 1, as in CHAR for CHAR(1). When something other than a number stands
// in the parentheses it is reported and the length is 1 as well.
int TIbParser::ParseLength() {
    if (Sy != kLParenSymbol)
        return 1;
    NextSy();
    CheckSy(kIntegerSymbol);
    const int length = Sy == kIntegerSymbol ? clampToInt(IntVal) : 1;
    if (Sy == kIntegerSymbol)
        NextSy();
    CheckSyNext(kRParenSymbol);
    return length;
}

void TIbParser::ParseBlobClauses(TFldData* aFld) {
    // The segment size that holds when the declaration names none; both forms of the clause below
    // overwrite it.
    aFld->BlobSegSize = 80;
    // The two clauses are accepted in either order, as the server accepts them.
    for (int pass = 0; pass < 2; ++pass) {
        if (IsWord(ibWord("SUB_TYPE"))) {
            NextSy();
            // A subtype may be written as a word or a number: BINARY is 0, TEXT 1 and BLR 2.
            // Numbers are cut to the range of a short.
            if (IsWord(ibWord("BINARY"))) {
                aFld->BlobSubType = 0;
                NextSy();
            } else if (IsIdent(QStringLiteral("TEXT"))) {
                aFld->BlobSubType = 1;
                NextSy();
            } else if (IsIdent(QStringLiteral("BLR"))) {
                aFld->BlobSubType = 2;
                NextSy();
            } else if (Sy == kIntegerSymbol || Sy == kMinusSymbol) {
                CheckSy(kIntegerSymbol);
                if (Sy == kIntegerSymbol) {
                    aFld->BlobSubType = clampToInt(IntVal, std::numeric_limits<short>::min(),
                                                   std::numeric_limits<short>::max());
                    NextSy();
                }
            } else {
                ErrMsg(QStringLiteral("Unknown blob-subtype."));
            }
        } else if (IsWord(ibWord("SEGMENT"))) {
            NextSy();
            NeedWord(ibWord("SIZE"));
            CheckSy(kIntegerSymbol);
            if (Sy == kIntegerSymbol) {
                aFld->BlobSegSize = clampToInt(IntVal, 0, 65535);
                NextSy();
            }
        }
    }
    if (Sy == kLParenSymbol) {
        // BLOB (segment size [, sub-type])
        NextSy();
        CheckSy(kIntegerSymbol);
        // The short form: BLOB(120, 1) sets the segment size 120 and the subtype 1. The second
        // number may be left out, and the subtype then keeps its value.
        if (Sy == kIntegerSymbol) {
            aFld->BlobSegSize = clampToInt(IntVal, 0, 65535);
            NextSy();
        }
        if (Sy == kCommaSymbol) {
            NextSy();
            CheckSy(kIntegerSymbol);
            if (Sy == kIntegerSymbol) {
                aFld->BlobSubType =
                    clampToInt(IntVal, std::numeric_limits<short>::min(), std::numeric_limits<short>::max());
                NextSy();
            }
        }
        CheckSyNext(kRParenSymbol);
    }
}

void TIbParser::ParseArrayBounds(TFldData* aFld) {
    // Starts at "[". In [0:3, 5] the first dimension gets the bounds 0 and 3 and the second 1 and
    // 5. The dimensions are added in the order written.
    NextSy();
    while (true) {
        CheckSy(kIntegerSymbol);
        if (Sy != kIntegerSymbol)
            break;
        TDbArrayBound bound;
        // The lower limit is passed on purpose: the default of clampToInt would turn a negative
        // bound into 0.
        const int first = clampToInt(IntVal, std::numeric_limits<int>::min());
        NextSy();
        if (Sy == kColonSymbol) {
            NextSy();
            CheckSy(kIntegerSymbol);
            bound.LowerBound = first;
            if (Sy == kIntegerSymbol) {
                bound.UpperBound = clampToInt(IntVal, std::numeric_limits<int>::min());
                NextSy();
            }
        } else {
            // [n] is the dimension 1 to n, as the server stores it.
            bound.LowerBound = 1;
            bound.UpperBound = first;
        }
        aFld->ArrayBounds.push_back(bound);
        if (Sy != kCommaSymbol)
            break;
        NextSy();
    }
    CheckSyNext(kRBracketSymbol);
}

// Reads a type and what may follow it, in a fixed order: the type with its length or precision,
// array bounds, CHARACTER SET, the time zone, the options (default, NOT NULL, constraints) and
// COMPUTED BY. It serves columns, parameters, return values and domains; aDomain is set only for a
// domain, which then receives the CHECK. A symbol that starts no type is reported and ends the
// reading before the options.
void TIbParser::ParseDataType(TFldData* aFld, TDmnData* aDomain) {
    if (!aFld)
        return;
    const int sy = TypeSy();
    bool timeType = false;
    switch (sy) {
    case ibKeywordCode("INTEGER"):
        aFld->FieldType = iftInteger;
        NextSy();
        break;
    case ibKeywordCode("BIGINT"):
        aFld->FieldType = iftBigInt;
        NextSy();
        break;
    case ibKeywordCode("SMALLINT"):
        aFld->FieldType = iftSmallInt;
        NextSy();
        break;
    case ibKeywordCode("FLOAT"):
        aFld->FieldType = iftFloat;
        NextSy();
        break;
    case ibKeywordCode("REAL"):
        aFld->FieldType = iftReal;
        NextSy();
        break;
    case ibKeywordCode("DOUBLE"):
        aFld->FieldType = iftDoublePrecision;
        NextSy();
        CheckSyNext(ibKeywordCode("PRECISION"));
        break;
    case ibKeywordCode("DECIMAL"):
    case ibKeywordCode("NUMERIC"):
        aFld->FieldType = sy == ibKeywordCode("DECIMAL") ? iftDecimal : iftNumeric;
        NextSy();
        ParsePrecision(aFld);
        break;
    case kDecFloatSymbol:
        aFld->FieldType = iftDecFloat;
        // The precision of DECFLOAT without a number in parentheses; a written one replaces it.
        aFld->Precision = 34;
        NextSy();
        if (Sy == kLParenSymbol) {
            NextSy();
            CheckSy(kIntegerSymbol);
            if (Sy == kIntegerSymbol) {
                aFld->Precision = clampToInt(IntVal, 0, 1000);
                NextSy();
            }
            CheckSyNext(kRParenSymbol);
        }
        break;
    case ibKeywordCode("CHAR"):
    case ibKeywordCode("NCHAR"):
    case ibKeywordCode("BINARY"): {
        NextSy();
        // VARYING after CHAR, NCHAR or BINARY turns the fixed type into the varying one, so CHAR
        // VARYING(20) is stored just like VARCHAR(20).
        const bool varying = Sy == ibKeywordCode("VARYING");
        if (varying)
            NextSy();
        if (sy == ibKeywordCode("BINARY"))
            aFld->FieldType = varying ? iftVarBinary : iftBinary;
        else
            aFld->FieldType = varying ? iftVarchar : iftChar;
        if (sy == ibKeywordCode("NCHAR"))
            aFld->CharSet = QStringLiteral("ISO8859_1");
        aFld->FieldLength = aFld->CharLength = ParseLength();
        break;
    }
    case ibKeywordCode("VARCHAR"):
    case ibKeywordCode("CSTRING"):
    case ibKeywordCode("VARBINARY"):
        aFld->FieldType = sy == ibKeywordCode("VARCHAR")   ? iftVarchar
                          : sy == ibKeywordCode("CSTRING") ? iftCstring
                                                           : iftVarBinary;
        NextSy();
        aFld->FieldLength = aFld->CharLength = ParseLength();
        break;
    case ibKeywordCode("DATE"):
        aFld->FieldType = iftDate;
        NextSy();
        break;
    case ibKeywordCode("TIME"):
    case ibKeywordCode("TIMESTAMP"):
        aFld->FieldType = sy == ibKeywordCode("TIME") ? iftTime : iftTimeStamp;
        timeType = true;
        NextSy();
        break;
    case ibKeywordCode("BOOLEAN"):
        aFld->FieldType = iftBoolean;
        NextSy();
        break;
    case ibKeywordCode("BLOB"):
        aFld->FieldType = iftBlob;
        NextSy();
        ParseBlobClauses(aFld);
        break;
    case ibKeywordCode("TYPE"):
        NextSy();
        NeedWord(ibWord("OF"));
        // TYPE OF is stored as a domain type with TypeOf set. TYPE OF COLUMN T.C keeps the names T
        // and C and also the table when the schema already has it; TYPE OF D keeps the domain name
        // D.
        aFld->FieldType = iftDomain;
        aFld->TypeOf = true;
        if (Sy == ibKeywordCode("COLUMN")) {
            NextSy();
            aFld->TypeOfTbl = ReadName();
            CheckSyNext(kPointSymbol);
            aFld->TypeOfFld = ReadName();
            if (Objs)
                if (TTblData* table = Objs->GetTable(aFld->TypeOfTbl))
                    aFld->OwnObj = table;
        } else {
            aFld->DomainName = ReadName();
        }
        break;
    default:
        // COMPUTED may be an identifier for the version. It has to be tested before the identifier
        // branch below, which would take it for a domain's name.
        if (IsWord(ibWord("COMPUTED")))
            break; // a computed column without a type of its own: step below
        // An identifier that TypeSy did not recognise is the name of a domain. Whether the domain
        // exists is not checked here.
        if (Sy == kIdentSymbol) {
            aFld->FieldType = iftDomain;
            aFld->DomainName = Ident;
            NextSy();
            break;
        }
        CheckSy(kIdentSymbol);
        return;
    }
    if (Sy == kLBracketSymbol)
        ParseArrayBounds(aFld);
    if (Sy == ibKeywordCode("CHAR")) {
        // CHARACTER SET name; the database's own character set is not kept.
        NextSy();
        if (NeedWord(ibWord("SET"))) {
            const QString charset = ReadName();
            const TIBServerOptions* options = IBServerOptions();
            const QString dbCharset = options ? options->DBCharSet() : QString();
            aFld->CharSet = charset.compare(dbCharset, Qt::CaseInsensitive) == 0 ? QString() : charset;
        }
    }
    // The time zone words are read only for TIME and TIMESTAMP of Firebird 4.0. WITHOUT TIME ZONE
    // is accepted and leaves the flag false.
    if (timeType && Version() == st_Firebird_40 &&
        (Sy == ibKeywordCode("WITH") || IsIdent(QStringLiteral("WITHOUT")))) {
        const bool with = Sy == ibKeywordCode("WITH");
        NextSy();
        NeedWord(ibWord("TIME"));
        NeedWord(ibWord("ZONE"));
        aFld->WithTimeZone = with;
    }
    ParseColumnOptions(aFld, aDomain);
    if (IsWord(ibWord("COMPUTED"))) {
        NextSy();
        if (Sy == ibKeywordCode("BY"))
            NextSy();
        // The expression of a computed column starts at the "(" itself. Its position is passed
        // along because ReadObjBody does not move on for a field, unlike for the other objects.
        if (Sy == kLParenSymbol)
            ReadBody(aFld, SyBegPos);
        else
            CheckSy(kLParenSymbol);
    }
}

// Reads a name and its type into a new object that belongs to the caller, or returns null when no
// name stands here. The caller adds it to the right list and sets its Position.
std::unique_ptr<TFldData> TIbParser::ParseColumn(TDbObject aKind, TDbObj* aOwner, const QString& aOwnName) {
    if (Sy != kIdentSymbol) {
        CheckSy(kIdentSymbol);
        return nullptr;
    }
    auto fld = std::make_unique<TFldData>(Objs, aOwner);
    fld->setObjName(Ident);
    // Kind and owner name are set before the type is read because ParseColumnOptions depends on
    // them: it reads column constraints only for dboField, and files them under OwnName as the
    // table.
    fld->setObjType(aKind);
    fld->OwnName = aOwnName;
    NextSy();
    ParseDataType(fld.get(), nullptr);
    return fld;
}

void TIbParser::ParseColumnOptions(TFldData* aFld, TDmnData* aDomain) {
    if (IsIdent(QStringLiteral("GENERATED"))) {
        NextSy();
        NeedWord(ibWord("BY"));
        NeedWord(ibWord("DEFAULT"));
        NeedWord(ibWord("AS"));
        NeedWord(ibWord("IDENTITY"));
        aFld->Identity = true;
        if (Sy == kLParenSymbol) {
            // (START WITH n [INCREMENT [BY] n])
            NextSy();
            // The end of the statement and ";" also end the loop, so a missing ")" cannot draw in
            // the statements after it. The two parts are accepted in either order.
            while (!AtStatementEnd() && Sy != kRParenSymbol && Sy != kSemicolonSymbol) {
                if (IsIdent(QStringLiteral("START"))) {
                    NextSy();
                    NeedWord(ibWord("WITH"));
                    CheckSy(kIntegerSymbol);
                    if (Sy == kIntegerSymbol)
                        aFld->IdentitySeed = clampToInt(IntVal, std::numeric_limits<int>::min());
                } else if (IsIdent(QStringLiteral("INCREMENT"))) {
                    NextSy();
                    if (Sy == ibKeywordCode("BY"))
                        NextSy();
                    CheckSy(kIntegerSymbol);
                    if (Sy == kIntegerSymbol)
                        aFld->IdentityIncrement = clampToInt(IntVal, std::numeric_limits<int>::min());
                } else {
                    CheckSy(kRParenSymbol);
                    break;
                }
                if (Sy == kIntegerSymbol)
                    NextSy();
            }
            CheckSyNext(kRParenSymbol);
        }
    }
    // PRIMARY KEY, REFERENCES and the like belong only to columns of tables. For a parameter, a
    // return value or a domain the same words end the options and are left to the caller.
    const bool column = !aDomain && aFld->ObjType() == dboField;
    // The options are read in whatever order they come. The first symbol that starts none of them
    // ends the loop without being passed.
    while (true) {
        // "=" does the same as DEFAULT, as in a parameter written P INTEGER = 5.
        if (Sy == kEqualSymbol || Sy == ibKeywordCode("DEFAULT")) {
            NextSy();
            QString text;
            ParseDefault(aFld, text);
            aFld->setDefValue(text);
            // A column keeps no default of its own that only repeats its domain's.
            if (const TDmnData* domain = aFld->DmnData())
                if (domain != aDomain && !text.isEmpty() && domain->fData->DefValue() == aFld->DefValue())
                    aFld->setDefValue(QString());
        } else if (Sy == ibKeywordCode("NOT")) {
            NextSy();
            CheckSyNext(ibKeywordCode("NULL"));
            aFld->Nullable = false;
        } else if (Sy == ibKeywordCode("NULL")) {
            NextSy();
        } else if (Sy == ibKeywordCode("COLLATE")) {
            NextSy();
            aFld->Collation = ReadName();
        } else if (Sy == ibKeywordCode("BY")) {
            // BY DESCRIPTOR and BY VALUE describe how an external function passes a value.
            NextSy();
            if (IsIdent(QStringLiteral("DESCRIPTOR"))) {
                aFld->FncByDescriptor = true;
                NextSy();
            } else if (Sy == ibKeywordCode("VALUE")) {
                aFld->FncByValue = true;
                NextSy();
            } else {
                ErrMsg(QStringLiteral("Must be: BY DESCRIPTOR / BY VALUE"));
            }
        } else if (aDomain && Sy == ibKeywordCode("CHECK")) {
            const QString text = ReadBracketed();
            NextSy();
            if (text.isEmpty())
                CheckSy(kLParenSymbol);
            else
                aDomain->fData->CheckDef = text;
        } else if (aDomain && Sy == ibKeywordCode("CONSTRAINT")) {
            // After CONSTRAINT the word CHECK has to come next; it is not passed here, so the next
            // turn of the loop reads it like a CHECK without that word.
            NextSy();
            if (Sy != ibKeywordCode("CHECK")) {
                CheckSy(ibKeywordCode("CHECK"));
                return;
            }
        } else if (column && (Sy == ibKeywordCode("CONSTRAINT") || Sy == ibKeywordCode("PRIMARY") ||
                              Sy == ibKeywordCode("UNIQUE") || Sy == ibKeywordCode("FOREIGN") ||
                              Sy == ibKeywordCode("REFERENCES") || Sy == ibKeywordCode("CHECK"))) {
            // The constraint is filed as an object of its own, with this column as its first
            // field. No statement is recorded for it, because it is part of the statement that
            // declares the column.
            ParseConstraint(std::make_unique<TCtrData>(Objs), aFld->OwnName, aFld, false);
        } else {
            return;
        }
    }
}

// Returns the default as it stands in the script, from its first symbol to the end of its last
// one. The text is empty after an error. On success the reader stands behind the value.
void TIbParser::ParseDefault(TDbObj* /*aObj*/, QString& aText) {
    aText.clear();
    const int start = SyBegPos;
    if (Sy == kLParenSymbol) {
        const int end = SkipParenthesised();
        aText = sourceText(start, end);
        return;
    }
    int end = 0;
    if (Sy == kMinusSymbol || Sy == kPlusSymbol) {
        NextSy();
        // The sign and the number are two symbols but one value: for -5 the text starts at the
        // minus and ends after the 5. The end is taken before the last NextSy, since chIndex is
        // then just behind the current symbol.
        if (Sy != kIntegerSymbol && Sy != kFloatSymbol) {
            ErrMsg(QStringLiteral("DEFAUT <value> error..."));
            return;
        }
        end = chIndex();
    } else if (Sy == kCharsetIntroducerSymbol) {
        NextSy();
        CheckSy(kStringSymbol);
        if (Sy != kStringSymbol)
            return;
        end = chIndex();
    } else if (Sy == kIdentSymbol || Sy == kIntegerSymbol || Sy == kFloatSymbol || Sy == kStringSymbol ||
               Sy == ibKeywordCode("CURRENT_DATE") || Sy == ibKeywordCode("NULL") ||
               Sy == ibKeywordCode("USER")) {
        end = chIndex();
    } else if (Sy == ibKeywordCode("CURRENT_TIME") || Sy == ibKeywordCode("CURRENT_TIMESTAMP")) {
        end = chIndex();
        // The next character is looked at without reading a symbol, because the end of the value
        // has to stay behind the word when no precision follows. For CURRENT_TIMESTAMP(3) the end
        // moves behind the ")".
        if (PeekParen()) {
            NextSy();
            NextSy();
            CheckSy(kIntegerSymbol);
            if (Sy == kIntegerSymbol)
                NextSy();
            CheckSy(kRParenSymbol);
            end = chIndex();
        }
    } else {
        ErrMsg(QStringLiteral("DEFAUT <value> error..."));
        return;
    }
    aText = sourceText(start, end);
    NextSy();
}

// Looks ahead from the character after the current symbol and changes nothing. Only blanks are
// skipped, so a comment between the word and its "(" makes the answer false.
bool TIbParser::PeekParen() const {
    int i = ix - 1;
    if (AtEnd())
        return false;
    // ch is the character after the current symbol.
    QChar c = ch;
    while (isBlank(c) && i < TextLength()) {
        ++i;
        c = fStringBuffer.at(i - 1);
    }
    return c == QLatin1Char('(');
}

// Reads "(" names ")". The names are added in the order written and without an object behind them.
// An empty list is reported, since at least one name is needed; when no "(" stands here the list
// stays as it was.
void TIbParser::ParseFieldList(NamedList<TFldData>& aList) {
    if (Sy != kLParenSymbol) {
        CheckSy(kLParenSymbol);
        return;
    }
    NextSy();
    while (true) {
        if (Sy != kIdentSymbol) {
            CheckSy(kIdentSymbol);
            break;
        }
        aList.add(Ident, nullptr);
        NextSy();
        if (Sy != kCommaSymbol)
            break;
        NextSy();
    }
    CheckSyNext(kRParenSymbol);
}

// The clause is optional. ASC needs no flag because ascending is what an unset UsingDescIndex
// means.
void TIbParser::ParseUsingIndex(TCtrData* aCtr) {
    if (!IsWord(ibWord("USING")))
        return;
    NextSy();
    if (IsWord(ibWord("ASC")) || IsWord(ibWord("ASCENDING"))) {
        NextSy();
    } else if (IsWord(ibWord("DESC")) || IsWord(ibWord("DESCENDING"))) {
        aCtr->UsingDescIndex = true;
        NextSy();
    }
    if (NeedWord(ibWord("INDEX")))
        aCtr->UsingIndex = ReadName();
}

// The two forms differ at the start: a table constraint begins at FOREIGN and lists its columns, a
// column constraint begins at REFERENCES and its column has been added by ParseConstraint. From
// REFERENCES on they are read alike.
void TIbParser::ParseForeignKey(TCtrData* aCtr, bool aColumnForm) {
    if (!aColumnForm) {
        NextSy();
        NeedWord(ibWord("KEY"));
        ParseFieldList(aCtr->Flds);
    }
    if (!NeedWord(ibWord("REFERENCES")))
        return;
    aCtr->setRefTblName(ReadName());
    // The referenced columns may be left out; RefFlds is then empty.
    if (Sy == kLParenSymbol)
        ParseFieldList(aCtr->RefFlds);
    // ON UPDATE and ON DELETE may come in either order and each is optional. When one is written
    // twice the later one holds. NO ACTION is the starting value, so it stays in force when the
    // words after SET are missing.
    while (Sy == ibKeywordCode("ON")) {
        NextSy();
        const bool update = Sy == ibKeywordCode("UPDATE");
        if (!update && Sy != ibKeywordCode("DELETE")) {
            ErrMsg(QStringLiteral("Missing: UPDATE/DELETE"));
            break;
        }
        NextSy();
        TUDAction action = udaNoAction;
        if (Sy == ibKeywordCode("NO")) {
            NextSy();
            if (IsWord(ibWord("ACTION")))
                NextSy();
            else
                ErrMsg(QStringLiteral("Must be: ACTION"));
        } else if (IsWord(ibWord("CASCADE"))) {
            action = udaCascade;
            NextSy();
        } else if (Sy == ibKeywordCode("SET")) {
            NextSy();
            if (Sy == ibKeywordCode("DEFAULT")) {
                action = udaDefault;
                NextSy();
            } else if (Sy == ibKeywordCode("NULL")) {
                action = udaNull;
                NextSy();
            } else {
                ErrMsg(QStringLiteral("Missing: DEFAULT/NULL"));
            }
        } else {
            ErrMsg(QStringLiteral("Unknown action into UPDATE/DELETE rule."));
            break;
        }
        (update ? aCtr->OnUpdate : aCtr->OnDelete) = action;
    }
    ParseUsingIndex(aCtr);
}

// Finds the primary key of a table through a map that is built from the schema on first use, so a
// script with many tables does not walk all the constraints for each key. ParseText and ParseInput
// mark the map as outdated, ParseConstraint adds the keys it files. The result belongs to the
// schema and is null for a table without a key.
TCtrData* TIbParser::primaryKeyOf(const QString& aTable) {
    if (!Objs)
        return nullptr;
    if (!mPrimaryKeysKnown) {
        mPrimaryKeys.clear();
        for (TCtrData* ctr : Objs->Ctr)
            if (ctr->ctType() == ctPKey && !mPrimaryKeys.contains(ctr->TblName()))
                mPrimaryKeys.insert(ctr->TblName(), ctr);
        mPrimaryKeysKnown = true;
    }
    return mPrimaryKeys.value(aTable);
}

// Reads one constraint of a table (aColumn null) or of a column. The kind is found from the word
// after the optional name, the statement is recorded if aRecord says so, and the object is filed
// in the schema. The function owns aCtr: on an error, or when the constraint is to be ignored, it
// is freed on return.
void TIbParser::ParseConstraint(std::unique_ptr<TCtrData> aCtr, const QString& aTable, TFldData* aColumn,
                                bool aRecord) {
    TCtrData* ctr = aCtr.get();
    if (Sy == ibKeywordCode("CONSTRAINT")) {
        NextSy();
        const QString name = ReadName();
        if (name.isEmpty())
            return;
        ctr->setObjName(name);
    }
    ctr->setTblName(aTable);
    // A constraint written behind a column applies to that column, so it is entered before the
    // rest is read.
    if (aColumn)
        ctr->Flds.add(aColumn->ObjName(), nullptr);
    TDbObject kind = dboUnknown;
    // Null while a new table's own CREATE TABLE is being read: ParseCreateTable files the table
    // after all its constraints.
    TTblData* table = Objs ? Objs->GetTable(aTable) : nullptr;
    if (Sy == ibKeywordCode("CHECK")) {
        ctr->setctType(ctCheck);
        kind = dboCheck;
        // Called with CHECK as the current symbol. The stored text starts right after that word,
        // and ReadObjBody moves on to the "(" itself.
        ReadBody(ctr, -1);
        DoLogNextLine(QStringLiteral("Check: ") + ctr->Def());
    } else if (Sy == ibKeywordCode("FOREIGN") || (aColumn && Sy == ibKeywordCode("REFERENCES"))) {
        ctr->setctType(ctFKey);
        kind = dboFKey;
        ParseForeignKey(ctr, Sy == ibKeywordCode("REFERENCES"));
        if (Objs) {
            LinkDependObj(ctr, table, QString());
            LinkDependObj(ctr, Objs->GetTable(ctr->RefTblName()), QString());
        }
        DoLogNextLine(QStringLiteral("Foreign key 1: ") + ctr->Def());
        // A second foreign key with the same definition is only a warning; reading goes on and it
        // is handed to AddParsedObj like the others.
        if (Objs && Objs->Ctr.find(ctr->ObjKeyDef())) {
            WrnMsg(QStringLiteral("Duplicate Foreign Key:"));
            WrnMsg(ctr->Def());
            WrnMsg(QString());
        }
        DoLogNextLine(QStringLiteral("Foreign key 2: ") + ctr->Def());
    } else if (Sy == ibKeywordCode("PRIMARY")) {
        NextSy();
        NeedWord(ibWord("KEY"));
        ctr->setctType(ctPKey);
        kind = dboPKey;
        if (Sy == kLParenSymbol)
            ParseFieldList(ctr->Flds);
        ParseUsingIndex(ctr);
        // The test comes after the columns have been read, so the warning can show both
        // definitions. kind is changed along with the type, so the record made below names a
        // unique key too.
        if (TCtrData* other = primaryKeyOf(aTable)) {
            // A table has one primary key; a second one is kept as a unique key.
            WrnMsg(QStringLiteral("Duplicate Primary Key, Table: ") + QuoteIdent(aTable) +
                   QStringLiteral(" (convert to Unique)"));
            WrnMsg(other->Def());
            WrnMsg(ctr->Def());
            ctr->setctType(ctUnique);
            kind = dboUnique;
            WrnMsg(ctr->Def());
            WrnMsg(QString());
        }
        DoLogNextLine(QStringLiteral("Primary key: ") + ctr->Def());
    } else if (Sy == ibKeywordCode("UNIQUE")) {
        NextSy();
        ctr->setctType(ctUnique);
        kind = dboUnique;
        if (Sy == kLParenSymbol)
            ParseFieldList(ctr->Flds);
        ParseUsingIndex(ctr);
        DoLogNextLine(QStringLiteral("Unique: ") + ctr->Def());
    } else {
        CheckSy(ibKeywordCode("PRIMARY"));
        return;
    }
    if (aRecord)
        AddStatement(stStatement, ctr->ObjName(), kind, odbCreate, QString(), fStatement);
    const TIBServerOptions* options = IBServerOptions();
    // The record above has already been made, so the statement still counts as one of the
    // script's; only the object is kept out of the schema.
    if (options && options->IBCompareOptions.IgnoreIBEObjects &&
        (ctr->ObjName().startsWith(QLatin1String("IBE$")) || aTable.startsWith(QLatin1String("IBE$"))))
        return;
    // Asked before the object is handed over, because after AddParsedObj ctr may no longer point
    // to a living object.
    const bool primary = ctr->ctType() == ctPKey;
    std::unique_ptr<TDbObj> obj(std::move(aCtr));
    if (TDbObj* filed = AddParsedObj(obj); filed && primary) {
        // The call makes sure the map has been built. Building clears it, so a key inserted
        // earlier would be lost.
        primaryKeyOf(aTable);
        mPrimaryKeys.insert(aTable, static_cast<TCtrData*>(filed));
    }
}

// --- Tables

void TIbParser::ParseCreateTable(bool aGlobalTemporary) {
    const QString name = ReadName();
    if (name.isEmpty())
        return;
    // TableName, and FieldName below, are there for GetScriptInfo, which adds them to messages.
    // They are cleared on the way out so later statements do not carry them.
    TableName = name;
    DoLogNextLine(QStringLiteral("Table: ") + name);
    auto tbl = std::make_unique<TTblData>(Objs);
    tbl->setObjName(name);
    tbl->GlobalTemporary = aGlobalTemporary;
    if (Sy == ibKeywordCode("EXTERNAL")) {
        NextSy();
        if (IsWord(ibWord("FILE")))
            NextSy();
        CheckSy(kStringSymbol);
        if (Sy == kStringSymbol) {
            tbl->ExternalFile = StrVal;
            NextSy();
        }
    }
    if (Sy != kLParenSymbol) {
        CheckSy(kLParenSymbol);
        TableName.clear();
        return;
    }
    NextSy();
    // Columns and constraints may be mixed. Constraints are filed in the schema as they are met,
    // while the columns are collected in tbl, which is filed after the closing parenthesis. Until
    // then a lookup of a new table's name finds nothing.
    while (true) {
        if (Sy == ibKeywordCode("CONSTRAINT") || Sy == ibKeywordCode("PRIMARY") ||
            Sy == ibKeywordCode("UNIQUE") || Sy == ibKeywordCode("FOREIGN") || Sy == ibKeywordCode("CHECK")) {
            FieldName.clear();
            ParseConstraint(std::make_unique<TCtrData>(Objs), name, nullptr, false);
        } else if (Sy == kIdentSymbol) {
            FieldName = Ident;
            std::unique_ptr<TFldData> fld = ParseColumn(dboField, tbl.get(), name);
            // The number of columns so far, so positions count from 0. Constraints in between do
            // not take a number.
            fld->Position = tbl->Flds.count();
            if (TDmnData* domain = fld->DmnData())
                LinkDependObj(fld.get(), domain, QString());
            // The name is copied first. In one call the language does not fix which argument is
            // evaluated first, so fld could already be empty when its name is asked for.
            const QString column = fld->ObjName();
            tbl->Flds.add(column, std::move(fld));
        } else {
            CheckSy(kIdentSymbol);
            break;
        }
        if (Sy != kCommaSymbol)
            break;
        NextSy();
    }
    CheckSyNext(kRParenSymbol);
    // ON COMMIT belongs to temporary tables, but it is accepted here without looking at
    // aGlobalTemporary.
    if (Sy == ibKeywordCode("ON")) {
        NextSy();
        NeedWord(ibWord("COMMIT"));
        if (Sy == ibKeywordCode("DELETE")) {
            NextSy();
            NeedWord(ibWord("ROWS"));
            tbl->TblOnCommit = tocDelete;
        } else if (IsWord(ibWord("PRESERVE"))) {
            NextSy();
            NeedWord(ibWord("ROWS"));
            tbl->TblOnCommit = tocPreserve;
        } else {
            ErrMsg(QStringLiteral("Must be: DELETE ROWS / PRESERVE ROWS."));
        }
    }
    AddStatement(stStatement, name, dboTable, odbCreate, QString(), fStatement);
    std::unique_ptr<TDbObj> obj(std::move(tbl));
    AddParsedObj(obj);
    CheckSyNext(kTermSymbol);
    TableName.clear();
    FieldName.clear();
}

void TIbParser::ParseAlterTable() {
    const QString name = ReadName();
    if (name.isEmpty())
        return;
    // May be null when the script alters a table the schema does not have. The statement is
    // recorded all the same and a new column is then read and thrown away.
    TTblData* table = Objs ? Objs->GetTable(name) : nullptr;
    // Takes the actions one by one, separated by commas. AddStatement keeps only the first record,
    // so the statement stays one for the executor.
    while (!AtStatementEnd()) {
        if (Sy == ibKeywordCode("ADD")) {
            NextSy();
            if (Sy == ibKeywordCode("CONSTRAINT") || Sy == ibKeywordCode("PRIMARY") ||
                Sy == ibKeywordCode("UNIQUE") || Sy == ibKeywordCode("FOREIGN") ||
                Sy == ibKeywordCode("CHECK")) {
                ParseConstraint(std::make_unique<TCtrData>(Objs), name, nullptr, true);
            } else {
                std::unique_ptr<TFldData> fld = ParseColumn(dboField, table, name);
                if (!fld)
                    return;
                AddStatement(stStatement, fld->ObjName(), dboField, odbCreate, name, fStatement);
                if (table) {
                    fld->Position = table->Flds.count();
                    if (TDmnData* domain = fld->DmnData())
                        LinkDependObj(fld.get(), domain, QString());
                    const QString column = fld->ObjName();
                    table->Flds.add(column, std::move(fld));
                }
                // A column is added by a statement of its own.
                break;
            }
        } else if (Sy == ibKeywordCode("ALTER")) {
            NextSy();
            if (!NeedWord(ibWord("COLUMN")))
                return;
            // The name is only looked at. What changes in the column is not read: the statement is
            // recorded and skipped to its terminator, and the column in the schema stays as it
            // was.
            const QString column = Sy == kIdentSymbol ? Ident : QString();
            AddStatement(stStatement, column, dboField, odbAlter, name, fStatement);
            SkipToSy({kTermSymbol});
            break;
        } else if (Sy == ibKeywordCode("DROP")) {
            NextSy();
            if (Sy == ibKeywordCode("CONSTRAINT")) {
                NextSy();
                const QString constraint = ReadName();
                AddStatement(stStatement, constraint, dboConstraint, odbDrop, name, fStatement);
            } else if (Sy == kIdentSymbol) {
                const QString column = ReadName();
                AddStatement(stStatement, column, dboField, odbDrop, name, fStatement);
            } else {
                ErrMsg(QStringLiteral("Unknown ALTER TABLE <table-name> DROP statement"));
                return;
            }
        } else {
            ErrMsg(QStringLiteral("Unknown symbol"));
            return;
        }
        if (Sy != kCommaSymbol)
            break;
        NextSy();
    }
    CheckSyNext(kTermSymbol);
}

// --- Indices and views

void TIbParser::ParseCreateIndex() {
    auto idx = std::make_unique<TIdxData>(Objs);
    // Starts at the word after CREATE and collects UNIQUE and the direction until INDEX. An
    // unexpected word is reported and passed, so the loop cannot stand still.
    while (Sy != ibKeywordCode("INDEX") && !AtStatementEnd()) {
        if (Sy == ibKeywordCode("UNIQUE"))
            idx->Unique = true;
        else if (IsWord(ibWord("DESC")) || IsWord(ibWord("DESCENDING")))
            idx->Desc = true;
        else if (!IsWord(ibWord("ASC")) && !IsWord(ibWord("ASCENDING")))
            ErrMsg(QStringLiteral("Bad INDEX definition"));
        NextSy();
    }
    if (!NeedWord(ibWord("INDEX")))
        return;
    const QString name = ReadName();
    if (name.isEmpty())
        return;
    idx->setObjName(name);
    if (!NeedWord(ibWord("ON")))
        return;
    idx->TblName = ReadName();
    if (IsWord(ibWord("COMPUTED"))) {
        NextSy();
        if (Sy == ibKeywordCode("BY"))
            NextSy();
        if (Sy == kLParenSymbol) {
            // The start is noted before SkipParenthesised moves the reader. The stored expression
            // includes both parentheses.
            const int start = SyBegPos;
            idx->setBody(sourceText(start, SkipParenthesised()));
        } else {
            CheckSy(kLParenSymbol);
        }
    } else {
        ParseFieldList(idx->Flds);
    }
    DoLogNextLine(QStringLiteral("Index: ") + idx->Def());
    AddStatement(stStatement, name, dboIndex, odbCreate, QString(), fStatement);
    std::unique_ptr<TDbObj> obj(std::move(idx));
    AddParsedObj(obj);
    CheckSyNext(kTermSymbol);
}

void TIbParser::ParseAlterIndex() {
    const QString name = ReadName();
    if (name.isEmpty())
        return;
    // Null when the index is not in the schema; the statement is then checked and recorded without
    // any other effect.
    TIdxData* idx = Objs ? Objs->GetIndex(name) : nullptr;
    bool active = true;
    if (IsWord(ibWord("ACTIVE"))) {
        NextSy();
    } else if (IsWord(ibWord("INACTIVE"))) {
        active = false;
        NextSy();
    } else {
        ErrMsg(QStringLiteral("Must be: ACTIVE/INACTIVE (ALTER INDEX... declaration)"));
        return;
    }
    if (idx) {
        idx->Active = active;
        DoLogNextLine(QStringLiteral("Alter index: ") + idx->Def());
    }
    AddStatement(stStatement, name, dboIndex, odbAlter, QString(), fStatement);
    CheckSyNext(kTermSymbol);
}

void TIbParser::ParseCreateView(bool aReplace) {
    const QString name = ReadName();
    if (name.isEmpty())
        return;
    // RECREATE and CREATE OR ALTER replace a view read earlier; the server keeps the new one.
    TViwData* known = aReplace && Objs ? Objs->GetView(name) : nullptr;
    // owned holds a new view until it is filed and is empty when a known one is read again. The
    // known view keeps its object, so pointers to it from elsewhere stay good, and only its
    // content is replaced.
    std::unique_ptr<TViwData> owned;
    if (!known) {
        owned = std::make_unique<TViwData>(Objs);
        owned->setObjName(name);
    }
    TViwData* viw = known ? known : owned.get();
    // The names are collected aside and put into the view once AS has been seen. A statement that
    // breaks off before that leaves the columns of a known view untouched.
    NamedList<TFldData> columns;
    if (Sy == kLParenSymbol) {
        NextSy();
        while (Sy == kIdentSymbol) {
            auto fld = std::make_unique<TFldData>(Objs, viw);
            fld->setObjName(Ident);
            fld->OwnName = name;
            fld->Position = columns.count();
            columns.add(Ident, std::move(fld));
            NextSy();
            if (Sy != kCommaSymbol)
                break;
            NextSy();
        }
        CheckSyNext(kRParenSymbol);
    }
    DoLogNextLine(QStringLiteral("View: ") + name);
    if (Sy != ibKeywordCode("AS")) {
        CheckSy(ibKeywordCode("AS"));
        return;
    }
    viw->Flds.clear();
    while (!columns.isEmpty()) {
        // The key is copied before take removes the entry it belongs to. Taking the first entry
        // each time keeps the order.
        const QString column = columns.key(0);
        viw->Flds.add(column, columns.take(0));
    }
    ReadBody(viw, -1);
    AddStatement(stStatement, name, dboView, known ? odbAlter : odbCreate, QString(), fStatement);
    CheckSyNext(kTermSymbol);
    if (owned) {
        std::unique_ptr<TDbObj> obj(std::move(owned));
        AddParsedObj(obj);
    }
}

// --- Routines, packages, EXECUTE BLOCK and triggers

void TIbParser::ParseParams(TPrcData* aPrc) {
    if (Sy == kLParenSymbol) {
        NextSy();
        ParseParamList(aPrc, aPrc->Params);
    }
    if (Sy != ibKeywordCode("RETURNS"))
        return;
    NextSy();
    // A function returns one value without a name. It is stored in Returns under an empty key, so
    // code that walks the list handles functions and procedures alike.
    if (aPrc->Func) {
        auto r = std::make_unique<TFldData>(Objs, aPrc);
        r->setObjType(dboParam);
        r->OwnName = aPrc->ObjName();
        ParseDataType(r.get());
        if (int(Version()) > int(st_Firebird_25) && IsIdent(QStringLiteral("DETERMINISTIC"))) {
            r->FncDeterministic = true;
            NextSy();
        }
        aPrc->Returns.add(QString(), std::move(r));
        return;
    }
    if (Sy != kLParenSymbol) {
        CheckSy(kLParenSymbol);
        return;
    }
    NextSy();
    ParseParamList(aPrc, aPrc->Returns);
}

// Called after "(" has been passed. An empty list "()" is valid: the loop does not run and the ")"
// is passed. A parameter without a name has been reported by ParseColumn and ends the list.
void TIbParser::ParseParamList(TPrcData* aPrc, NamedList<TFldData>& aList) {
    while (Sy != kRParenSymbol) {
        std::unique_ptr<TFldData> p = ParseColumn(dboParam, aPrc, aPrc->ObjName());
        if (!p)
            break;
        p->Position = aList.count();
        const QString param = p->ObjName();
        aList.add(param, std::move(p));
        if (Sy != kCommaSymbol)
            break;
        NextSy();
    }
    CheckSyNext(kRParenSymbol);
}

void TIbParser::ReadBodyAfterAs(TDbObj* aObj) {
    if (Sy == ibKeywordCode("AS"))
        ReadBody(aObj, -1);
    else
        CheckSy(ibKeywordCode("AS"));
}

// Reads a procedure or function after its keyword, for three uses: a routine of the schema, one
// inside a package (aPackage set) and one declared inside another routine (aLocal). Only the first
// is looked up and filed. The result is null for the other two, whose object lives no longer than
// this call.
TPrcData* TIbParser::ParseProcedure(bool aFunc, TPkgData* aPackage, bool aLocal) {
    const QString name = ReadName();
    if (name.isEmpty())
        return nullptr;
    TPrcData* prc = nullptr;
    std::unique_ptr<TPrcData> owned;
    TDbOperation operation = odbCreate;
    // The parameters of a routine read again, kept for their descriptions.
    std::vector<std::pair<QString, std::unique_ptr<TFldData>>> oldItems;
    if (!aPackage && !aLocal && Objs)
        if (TPrcData* known = Objs->GetProcedure(name)) {
            prc = known;
            operation = odbAlter;
            // A routine read again keeps its object but starts without body and parameters. The
            // old parameters are moved out, not deleted, because their descriptions are still
            // wanted further down.
            prc->setBody(QString());
            for (NamedList<TFldData>* list : {&prc->Params, &prc->Returns})
                while (!list->isEmpty()) {
                    const QString key = list->key(0);
                    oldItems.emplace_back(key, list->take(0));
                }
        }
    if (!prc) {
        owned = std::make_unique<TPrcData>(Objs);
        owned->setObjName(name);
        prc = owned.get();
    }
    prc->Func = aFunc;
    DoLogNextLine((aFunc ? QStringLiteral("Function: ") : QStringLiteral("Procedure: ")) + name);
    ParseParams(prc);
    // In the header of a package the routines are declared without a body. Elsewhere a ";" or the
    // terminator right after the parameters also means that there is none.
    const bool header = aPackage && !aPackage->ParseBody;
    if (!(Sy == kSemicolonSymbol || Sy == kTermSymbol || header))
        ReadBodyAfterAs(prc);
    // Old descriptions go to the new parameters of the same name, unless the new one has its own.
    // A parameter that was renamed or dropped loses its description. The value of a function is
    // found again through its empty key.
    for (auto& [key, old] : oldItems)
        for (NamedList<TFldData>* list : {&prc->Params, &prc->Returns})
            if (TFldData* item = list->find(key); item && item->Description().isEmpty())
                item->setDescription(old->Description());
    if (!aLocal)
        AddStatement(stStatement, name, dboProcedure, operation, QString(), fStatement);
    if (owned && !aPackage && !aLocal) {
        std::unique_ptr<TDbObj> obj(std::move(owned));
        prc = static_cast<TPrcData*>(AddParsedObj(obj));
    }
    PassStatementEnd();
    // owned is empty when the object was filed or already known. If it still holds the routine,
    // the object is destroyed on return, so its pointer must not get out.
    return owned ? nullptr : prc;
}

void TIbParser::ParsePackage() {
    bool body = false;
    if (IsIdent(QStringLiteral("BODY"))) {
        body = true;
        NextSy();
    }
    const QString name = ReadName();
    if (name.isEmpty())
        return;
    // Header and body of a package are two statements but share one object. Whichever comes second
    // finds the first and is recorded as an alteration.
    TPkgData* pkg = Objs ? Objs->GetPackage(name) : nullptr;
    std::unique_ptr<TPkgData> owned;
    const TDbOperation operation = pkg ? odbAlter : odbCreate;
    if (!pkg) {
        owned = std::make_unique<TPkgData>(Objs);
        owned->setObjName(name);
        pkg = owned.get();
    }
    // Has to be set before the body is read: ReadObjBody uses it to choose between HeaderBody and
    // the body, and ParseProcedure to know whether the routines have bodies.
    pkg->ParseBody = body;
    if (Sy != ibKeywordCode("AS")) {
        CheckSy(ibKeywordCode("AS"));
        return;
    }
    ReadBody(pkg, -1);
    AddStatement(stStatement, name, dboPackage, operation, QString(), fStatement);
    if (owned) {
        std::unique_ptr<TDbObj> obj(std::move(owned));
        AddParsedObj(obj);
    }
    PassStatementEnd();
}

void TIbParser::ParseExecuteBlock() {
    NextSy();
    // The block has no name and is not part of the schema. The object exists only to let the
    // routine readers work on it and is freed on return; what stays is the statement record.
    auto block = std::make_unique<TPrcData>(Objs);
    ParseParams(block.get());
    ReadBodyAfterAs(block.get());
    AddStatement(stExecuteBlock, QString(), dboUnknown, odbUnknown, QString(), fStatement);
    PassStatementEnd();
}

void TIbParser::ParseTrigger(bool aAlter) {
    const QString name = ReadName();
    if (name.isEmpty())
        return;
    // A known trigger is looked for only after ALTER or CREATE OR ALTER. A plain CREATE makes a
    // new object even when the name exists.
    TTrgData* trg = aAlter && Objs ? Objs->GetTrigger(name) : nullptr;
    std::unique_ptr<TTrgData> owned;
    const TDbOperation operation = trg ? odbAlter : odbCreate;
    if (!trg) {
        owned = std::make_unique<TTrgData>(Objs);
        owned->setObjName(name);
        trg = owned.get();
    }
    if (Sy == ibKeywordCode("FOR")) {
        NextSy();
        trg->setOwnName(ReadName());
        LinkDependObj(trg, trg->OwnObj(), QString());
    } else if (owned) {
        // A trigger read again without FOR keeps its table.
        trg->setOwnName(QStringLiteral("DATABASE"));
    }
    if (IsWord(ibWord("ACTIVE"))) {
        trg->Active = true;
        NextSy();
    } else if (IsWord(ibWord("INACTIVE"))) {
        trg->Active = false;
        NextSy();
    }
    if (Sy == ibKeywordCode("ON")) {
        NextSy();
        const DatabaseEvent* found = nullptr;
        for (const DatabaseEvent& e : kDatabaseEvents) {
            if (!IsIdent(QLatin1String(e.first)))
                continue;
            // This pass settles events of one word. TRANSACTION has to be handled after it, since
            // its entries need the next word.
            if (!e.second) {
                found = &e;
                break;
            }
        }
        // TRANSACTION is passed and the event is chosen by the word after it. COMMIT gets a test
        // of its own because it may come as a keyword and not as an identifier.
        if (!found && IsIdent(QStringLiteral("TRANSACTION"))) {
            NextSy();
            for (const DatabaseEvent& e : kDatabaseEvents)
                if (e.second &&
                    (IsIdent(QLatin1String(e.second)) ||
                     (QLatin1String(e.second) == QLatin1String("COMMIT") && Sy == ibKeywordCode("COMMIT")))) {
                    found = &e;
                    break;
                }
        }
        if (found) {
            trg->EventType = QLatin1String(found->text);
            // For TRANSACTION COMMIT this gives 8192 + 3 = 8195.
            trg->Typ = kDatabaseTriggerClass + found->number;
            NextSy();
        } else {
            ErrMsg(QStringLiteral("Unknown event for database trigger"));
        }
    } else if (!aAlter || IsWord(ibWord("BEFORE")) || IsWord(ibWord("AFTER"))) {
        // BEFORE or AFTER is required when the trigger is created. ALTER TRIGGER may leave it out,
        // for example to change only ACTIVE or the body; this branch is then not entered and time
        // and events stay as they were.
        bool after = false;
        bool timed = true;
        if (IsWord(ibWord("BEFORE"))) {
            NextSy();
        } else if (IsWord(ibWord("AFTER"))) {
            after = true;
            NextSy();
        } else {
            ErrMsg(QStringLiteral("Must be: BEFORE / AFTER"));
            timed = false;
        }
        if (timed) {
            trg->BefAft = after ? baAfter : baBefore;
            if (Sy == ibKeywordCode("CREATE") || Sy == ibKeywordCode("ALTER") ||
                Sy == ibKeywordCode("DROP") || Sy == ibKeywordCode("ANY") || IsIdent(QStringLiteral("ANY"))) {
                // A DDL trigger: its events as words joined by OR ("CREATE TABLE OR DROP TABLE").
                QStringList events;
                QStringList words;
                // Joins the words between two OR into one event: CREATE TABLE OR DROP TABLE gives
                // the two entries "CREATE TABLE" and "DROP TABLE". POSITION, AS or the end of the
                // statement closes the list.
                while (!AtStatementEnd() && Sy != ibKeywordCode("POSITION") && Sy != ibKeywordCode("AS")) {
                    if (Sy == ibKeywordCode("OR")) {
                        events << words.join(QLatin1Char(' '));
                        words.clear();
                    } else if (Sy == kIdentSymbol || Sy >= kFirstKeywordSymbol) {
                        words << Ident.toUpper();
                    } else {
                        break;
                    }
                    NextSy();
                }
                // The last event has no OR behind it, so it is added after the loop.
                events << words.join(QLatin1Char(' '));
                qint64 typ = 0;
                if (TTrgData::DDLTriggerTyp(after, events, typ))
                    trg->Typ = typ;
                else
                    ErrMsg(QStringLiteral("Unknown event for DDL trigger: ") +
                           events.join(QStringLiteral(" OR ")));
                if (owned)
                    trg->setOwnName(QStringLiteral("DATABASE"));
            } else {
                // Works out the type code of a table trigger. It starts with 0 for BEFORE and 1
                // for AFTER, adds each event's number (INSERT 1, UPDATE 2, DELETE 3) shifted by 1,
                // 3 or 5 bits according to its place, and takes 1 off at the end. BEFORE INSERT is
                // 0 + 2 - 1 = 1, AFTER INSERT 1 + 2 - 1 = 2, BEFORE INSERT OR UPDATE 0 + 2 + 16 -
                // 1 = 17.
                qint64 typ = after ? 1 : 0;
                TInsUpdDelSet events;
                for (int k = 1; k <= 3; ++k) {
                    int number = 0;
                    if (Sy == ibKeywordCode("INSERT")) {
                        number = 1;
                        events.insert(iudInsert);
                    } else if (Sy == ibKeywordCode("UPDATE")) {
                        number = 2;
                        events.insert(iudUpdate);
                    } else if (Sy == ibKeywordCode("DELETE")) {
                        number = 3;
                        events.insert(iudDelete);
                    } else {
                        CheckSy(ibKeywordCode("INSERT"));
                        break;
                    }
                    typ += qint64(number) << (2 * k - 1);
                    NextSy();
                    // Goes on only when OR follows and there is room for another event. At most
                    // three are read.
                    if (Sy != ibKeywordCode("OR") || k == 3)
                        break;
                    NextSy();
                }
                // The order in the script is part of Typ, while InsUpdDel is a set and holds the
                // same events without it. INSERT OR UPDATE and UPDATE OR INSERT differ in the
                // first and agree in the second.
                trg->Typ = typ - 1;
                trg->InsUpdDel = events;
            }
        }
    }
    if (Sy == ibKeywordCode("POSITION")) {
        NextSy();
        CheckSy(kIntegerSymbol);
        if (Sy == kIntegerSymbol) {
            trg->Position = clampToInt(IntVal, 0, 32767);
            NextSy();
        }
    }
    DoLogNextLine(QStringLiteral("Trigger: ") + name);
    // The stored text of a trigger begins with AS itself, while that of a routine begins after it;
    // the position passed here makes the difference. A missing AS is no error, since ALTER TRIGGER
    // may change the settings alone.
    if (Sy == ibKeywordCode("AS"))
        ReadBody(trg, SyBegPos);
    AddStatement(stStatement, name, dboTrigger, operation, QString(), fStatement);
    if (owned) {
        std::unique_ptr<TDbObj> obj(std::move(owned));
        AddParsedObj(obj);
    }
    CheckSyNext(kTermSymbol);
}

// --- Generators, exceptions, domains, external functions, collations and roles

void TIbParser::ParseCreateGenerator() {
    const QString name = ReadName();
    if (name.isEmpty())
        return;
    auto gnr = std::make_unique<TGnrData>(Objs);
    gnr->setObjName(name);
    const TIBSQLServerVersionType v = Version();
    // The clauses are read only for the versions named here. A start of 0 and a step of 1 are not
    // stored, so a generator that spells them out looks the same as one without the clauses.
    if (v == st_Firebird_30 || v == st_Firebird_40) {
        if (IsIdent(QStringLiteral("RESTART")))
            NextSy();
        if (IsIdent(QStringLiteral("START"))) {
            NextSy();
            NeedWord(ibWord("WITH"));
            CheckSy(kIntegerSymbol);
            if (Sy == kIntegerSymbol) {
                if (IntVal != 0)
                    gnr->StartWith = QString::number(IntVal);
                NextSy();
            }
        }
        if (IsIdent(QStringLiteral("INCREMENT"))) {
            NextSy();
            if (Sy == ibKeywordCode("BY"))
                NextSy();
            CheckSy(kIntegerSymbol);
            if (Sy == kIntegerSymbol) {
                if (IntVal != 1)
                    gnr->IncrementBy = QString::number(IntVal);
                NextSy();
            }
        }
    }
    DoLogNextLine(QStringLiteral("Generator: ") + name);
    AddStatement(stStatement, name, dboGenerator, odbCreate, QString(), fStatement);
    std::unique_ptr<TDbObj> obj(std::move(gnr));
    AddParsedObj(obj);
    if (Sy == kTermSymbol)
        NextSy();
}

void TIbParser::ParseException(bool aAlter) {
    const QString name = ReadName();
    if (name.isEmpty())
        return;
    TExcData* exc = nullptr;
    std::unique_ptr<TExcData> owned;
    // ALTER EXCEPTION changes the text of the known exception and files nothing. If the schema
    // does not have it, exc is null and the text is passed over.
    if (aAlter) {
        exc = Objs ? Objs->GetException(name) : nullptr;
    } else {
        owned = std::make_unique<TExcData>(Objs);
        owned->setObjName(name);
        exc = owned.get();
    }
    CheckSy(kStringSymbol);
    if (Sy == kStringSymbol) {
        if (exc)
            exc->Msg = StrVal;
        NextSy();
    }
    DoLogNextLine(QStringLiteral("Exception: ") + name);
    AddStatement(stStatement, name, dboException, odbCreate, QString(), fStatement);
    if (owned) {
        std::unique_ptr<TDbObj> obj(std::move(owned));
        AddParsedObj(obj);
    }
    CheckSyNext(kTermSymbol);
}

void TIbParser::ParseCreateDomain() {
    const QString name = ReadName();
    if (name.isEmpty())
        return;
    auto dmn = std::make_unique<TDmnData>(Objs);
    dmn->setObjName(name);
    dmn->fData->OwnName = name;
    if (Sy == ibKeywordCode("AS"))
        NextSy();
    // The domain's type, default and check are read by the same code as a column's. Passing the
    // domain itself is what makes CHECK an option that is stored in it and not a constraint of a
    // table.
    ParseDataType(dmn->fData.get(), dmn.get());
    DoLogNextLine(QStringLiteral("Domain: ") + name);
    AddStatement(stStatement, name, dboDomain, odbCreate, QString(), fStatement);
    std::unique_ptr<TDbObj> obj(std::move(dmn));
    AddParsedObj(obj);
    CheckSyNext(kTermSymbol);
}

void TIbParser::ParseDeclareFunction() {
    const QString name = ReadName();
    if (name.isEmpty())
        return;
    auto udf = std::make_unique<TUdfData>(Objs);
    udf->setObjName(name);
    // The parameters are types without names, so they are added under empty keys and told apart by
    // their order. The loop ends at the first symbol that starts no built-in type, normally
    // RETURNS.
    while (IsDataTypeSy()) {
        auto p = std::make_unique<TFldData>(Objs, udf.get());
        p->setObjType(dboParam);
        p->OwnName = name;
        ParseDataType(p.get());
        udf->PrmList.add(QString(), std::move(p));
        if (Sy == kCommaSymbol)
            NextSy();
    }
    if (Sy == ibKeywordCode("RETURNS")) {
        NextSy();
        // RETURNS PARAMETER n names one of the parameters as the result; otherwise the type of the
        // result is read in its place.
        if (Sy == ibKeywordCode("PARAMETER")) {
            NextSy();
            CheckSy(kIntegerSymbol);
            if (Sy == kIntegerSymbol) {
                udf->RtnFld->FncParameter = clampToInt(IntVal, 0, 1000);
                NextSy();
            }
        } else {
            ParseDataType(udf->RtnFld.get());
        }
    } else {
        CheckSy(ibKeywordCode("RETURNS"));
    }
    if (IsWord(ibWord("FREE_IT"))) {
        udf->FreeIt = true;
        NextSy();
    }
    // Servers up to 2.5 have both words as keywords; whatever stands in their place is passed.
    const bool checkWords = int(Version()) > int(st_Firebird_25);
    // Reads a word and the string behind it. The word is passed whatever it is, and a wrong one is
    // reported only where checkWords asks for it. ENTRY_POINT is expected before MODULE_NAME
    // because the calls below are made in that order.
    auto clause = [&](const char* word, QString& value) {
        if (checkWords)
            MustBeIdent(QLatin1String(word));
        if (!AtStatementEnd())
            NextSy();
        CheckSy(kStringSymbol);
        if (Sy == kStringSymbol) {
            value = StrVal;
            NextSy();
        }
    };
    clause("ENTRY_POINT", udf->EntryPoint);
    clause("MODULE_NAME", udf->ModuleName);
    DoLogNextLine(QStringLiteral("External function: ") + name);
    AddStatement(stStatement, name, dboFunction, odbCreate, QString(), fStatement);
    std::unique_ptr<TDbObj> obj(std::move(udf));
    AddParsedObj(obj);
    CheckSyNext(kTermSymbol);
}

void TIbParser::ParseCreateCollation() {
    const QString name = ReadName();
    if (name.isEmpty())
        return;
    auto clt = std::make_unique<TCltData>(Objs);
    clt->setObjName(name);
    if (NeedWord(ibWord("FOR")))
        clt->Charset = ReadName();
    if (Sy == ibKeywordCode("FROM")) {
        NextSy();
        if (Sy == ibKeywordCode("EXTERNAL")) {
            NextSy();
            CheckSyNext(kLParenSymbol);
            CheckSy(kStringSymbol);
            if (Sy == kStringSymbol) {
                clt->ExtCollation = StrVal;
                NextSy();
            }
            CheckSyNext(kRParenSymbol);
        } else {
            clt->BaseCollation = ReadName();
        }
    } else {
        ErrMsg(QStringLiteral("Must be: FROM basecoll | FROM EXTERNAL ('extname')"));
    }
    // PAD SPACE and NO PAD exclude each other. When neither is written PadSpace keeps its initial
    // value; the same goes for the two kinds of sensitivity below.
    if (Sy == ibKeywordCode("NO")) {
        NextSy();
        NeedWord(ibWord("PAD"));
        clt->PadSpace = false;
    } else if (IsIdent(QStringLiteral("PAD"))) {
        NextSy();
        NeedWord(ibWord("SPACE"));
        clt->PadSpace = true;
    }
    auto sensitivity = [this](bool& aValue) {
        if (IsIdent(QStringLiteral("SENSITIVE"))) {
            aValue = true;
            NextSy();
        } else if (IsIdent(QStringLiteral("INSENSITIVE"))) {
            aValue = false;
            NextSy();
        } else {
            ErrMsg(QStringLiteral("Must be: SENSITIVE / INSENSITIVE"));
        }
    };
    if (IsWord(ibWord("CASE"))) {
        NextSy();
        sensitivity(clt->CaseSensitive);
    }
    if (IsIdent(QStringLiteral("ACCENT"))) {
        NextSy();
        sensitivity(clt->AccentSensitive);
    }
    if (Sy == kStringSymbol) {
        clt->Attributes = StrVal;
        NextSy();
    }
    DoLogNextLine(QStringLiteral("Collation: ") + name);
    AddStatement(stStatement, name, dboCollation, odbCreate, QString(), fStatement);
    std::unique_ptr<TDbObj> obj(std::move(clt));
    AddParsedObj(obj);
    CheckSyNext(kTermSymbol);
}

void TIbParser::ParseCreateRole() {
    const QString name = ReadName();
    if (name.isEmpty())
        return;
    auto rol = std::make_unique<TRolData>(Objs);
    rol->setObjName(name);
    // The terminator is not read here; ParseCreate checks it after the call.
    AddStatement(stStatement, name, dboRole, odbCreate, QString(), fStatement);
    std::unique_ptr<TDbObj> obj(std::move(rol));
    AddParsedObj(obj);
}

// --- Grants, descriptions and comments

void TIbParser::ParseGrant() {
    auto gnt = std::make_unique<TGntData>(Objs);
    gnt->Line = StBegLine;
    bool privileges = false;
    // Reads the privileges separated by commas. gntAll serves as the mark for "no privilege word
    // here", so GRANT role TO ... leaves the loop on its first symbol with privileges still false
    // and is read as a membership below.
    while (true) {
        TGrantPrivilege privilege = gntAll;
        if (Sy == ibKeywordCode("ALL")) {
            NextSy();
            if (IsWord(ibWord("PRIVILEGES")))
                NextSy();
            // ALL is stored as the five privileges it stands for on a table, so a grant written
            // word by word gives the same set. EXECUTE is not one of them.
            for (TGrantPrivilege p : {gntInsert, gntUpdate, gntDelete, gntSelect, gntReferences})
                gnt->Privilege.insert(p);
            privileges = true;
        } else {
            switch (Sy) {
            case ibKeywordCode("DELETE"):
                privilege = gntDelete;
                break;
            case ibKeywordCode("EXECUTE"):
                privilege = gntExecute;
                break;
            case ibKeywordCode("INSERT"):
                privilege = gntInsert;
                break;
            case ibKeywordCode("REFERENCES"):
                privilege = gntReferences;
                break;
            case ibKeywordCode("SELECT"):
                privilege = gntSelect;
                break;
            case ibKeywordCode("UPDATE"):
                privilege = gntUpdate;
                break;
            default:
                break;
            }
            if (privilege == gntAll)
                break;
            gnt->Privilege.insert(privilege);
            privileges = true;
            NextSy();
            // UPDATE and REFERENCES may name their columns.
            if (Sy == kLParenSymbol && (privilege == gntUpdate || privilege == gntReferences)) {
                NamedList<TFldData> columns;
                ParseFieldList(columns);
                // The columns of UPDATE (...) and REFERENCES (...) go into one list, in which a
                // name is entered once.
                for (int i = 0; i < columns.count(); ++i)
                    if (!gnt->Flds.contains(columns.key(i)))
                        gnt->Flds << columns.key(i);
            }
        }
        if (Sy != kCommaSymbol)
            break;
        NextSy();
    }
    if (privileges) {
        if (!NeedWord(ibWord("ON")))
            return;
        TDbObject kind = kindAt(kGrantObjectWords);
        if (kind != dboUnknown)
            NextSy();
        const QString name = ReadName();
        if (name.isEmpty())
            return;
        // Without a word for the kind the name is looked up, tables before views. A system table
        // (RDB$) may not be in the schema, so with SELECT it is taken for a table. If nothing fits
        // the kind stays unknown.
        if (kind == dboUnknown && Objs) {
            if (Objs->GetTable(name))
                kind = dboTable;
            else if (Objs->GetView(name))
                kind = dboView;
            else if (name.startsWith(QLatin1String("RDB$")) && gnt->Privilege.contains(gntSelect))
                kind = dboTable;
        }
        gnt->GntObjName = name;
        gnt->GntObjType = kind;
    } else {
        // GRANT role TO ...: a role membership.
        const QString role = ReadName();
        if (role.isEmpty())
            return;
        gnt->GntObjName = role;
        gnt->GntObjType = dboRole;
    }
    if (!NeedWord(ibWord("TO")))
        return;
    const TDbObject granteeKind = kindAt(kGranteeWords);
    if (granteeKind != dboUnknown)
        NextSy();
    const QString grantee = ReadName();
    if (grantee.isEmpty())
        return;
    gnt->User = grantee;
    // With a kind in front of the grantee everything is known now. Without one, CmpGrantType is
    // not set here, and SetGrantKinds settles the grants that are still coGrant after the whole
    // parse, when roles and routines created further down are known too.
    if (granteeKind != dboUnknown) {
        gnt->GntUserType = granteeKind;
        gnt->CmpGrantType = granteeKind == dboUser ? coUserGrant : coObjGrant;
    } else {
        gnt->GntUserType = Objs && Objs->GetRole(grantee) ? dboRole : dboUser;
    }
    if (Sy == ibKeywordCode("WITH")) {
        NextSy();
        if (Sy == ibKeywordCode("GRANT") || IsWord(ibWord("ADMIN"))) {
            NextSy();
            NeedWord(ibWord("OPTION"));
            gnt->Option = 1;
        } else {
            ErrMsg(QStringLiteral("Must be: with GRANT/ADMIN option"));
        }
    }
    // The record is made before the test for ignored objects, so the statement is listed even when
    // the grant does not get into the schema.
    AddStatement(stStatement, gnt->GntObjName, dboGrant, odbCreate, QString(), fStatement);
    CheckSyNext(kTermSymbol);
    DoLogNextLine(QStringLiteral("Grant: ") + gnt->Def());
    const TIBServerOptions* options = IBServerOptions();
    if (options && options->IBCompareOptions.IgnoreIBEObjects &&
        gnt->GntObjName.startsWith(QLatin1String("IBE$")))
        return;
    std::unique_ptr<TGntData> grant(std::move(gnt));
    if (Objs)
        Objs->AddGrant(grant);
}

void TIbParser::ParseDescribe() {
    TDbObj* obj = nullptr;
    TDbObject kind = dboUnknown;
    QString name;
    QString owner;
    TDbObject named = kindAt(kNamedObjectWords);
    // DESCRIBE also knows FUNCTION alone, where COMMENT ON writes EXTERNAL FUNCTION.
    if (named == dboUnknown && Sy == ibKeywordCode("FUNCTION"))
        named = dboFunction;
    if (named != dboUnknown) {
        kind = named;
        // Passes the kind word and the name. When the object is not in the schema obj stays null,
        // and the description is read but stored nowhere.
        obj = readNamedObject(kind, name);
    } else if (Sy == ibKeywordCode("PARAMETER")) {
        kind = dboParam;
        NextSy();
        name = ReadName();
        if (NeedWord(ibWord("PROCEDURE"))) {
            owner = ReadName();
            if (Objs)
                obj = Objs->GetProcParam(owner, name);
        }
    } else if (IsIdent(QStringLiteral("FIELD"))) {
        kind = dboField;
        NextSy();
        name = ReadName();
        const bool table = Sy == ibKeywordCode("TABLE");
        if (table || Sy == ibKeywordCode("VIEW")) {
            NextSy();
            owner = ReadName();
            if (Objs)
                obj = table ? static_cast<TDbObj*>(Objs->GetTableField(owner, name))
                            : static_cast<TDbObj*>(Objs->GetViewField(owner, name));
        } else {
            CheckSy(ibKeywordCode("TABLE"));
        }
    } else {
        ErrMsg(QStringLiteral("Unknown DESCRIBE statement."));
    }
    if (kind != dboUnknown) {
        CheckSy(kStringSymbol);
        if (Sy == kStringSymbol) {
            if (obj)
                obj->setDescription(StrVal);
            NextSy();
        }
    }
    AddStatement(stDescription, name, kind, odbDescription, owner, fStatement);
    // The text is taken back from the object, so it is empty when the object was not found.
    setRecordDescription(obj ? obj->Description() : QString());
}

void TIbParser::ParseComment() {
    if (!NeedWord(ibWord("ON")))
        return;
    TDbObj* obj = nullptr;
    TDbObject kind = dboUnknown;
    QString name;
    QString owner;
    // Reads OWNER.NAME after the kind word, as in COLUMN T.C or PARAMETER P.X. aKind is set first,
    // so the record has the right kind even when a part of the name is missing.
    auto qualified = [&](TDbObject aKind) {
        kind = aKind;
        NextSy();
        owner = ReadName();
        CheckSyNext(kPointSymbol);
        name = ReadName();
    };
    if (const TDbObject named = kindAt(kNamedObjectWords); named != dboUnknown) {
        kind = named;
        obj = readNamedObject(kind, name);
    } else if (Sy == ibKeywordCode("COLUMN")) {
        qualified(dboField);
        if (Objs) {
            // COMMENT ON COLUMN does not say whether the owner is a table or a view. The table is
            // tried first.
            obj = Objs->GetTableField(owner, name);
            if (!obj)
                obj = Objs->GetViewField(owner, name);
        }
    } else if (Sy == ibKeywordCode("EXTERNAL")) {
        NextSy();
        if (Sy != ibKeywordCode("FUNCTION")) {
            CheckSy(ibKeywordCode("FUNCTION"));
            return;
        }
        kind = dboFunction;
        obj = readNamedObject(kind, name);
    } else if (Sy == ibKeywordCode("PARAMETER")) {
        qualified(dboParam);
        if (Objs)
            obj = Objs->GetProcParam(owner, name);
    } else {
        ErrMsg(QStringLiteral("Unknown Comment-statement"));
        return;
    }
    if (!NeedWord(ibWord("IS")))
        return;
    // IS NULL leaves the text empty, which removes an existing description.
    QString text;
    if (Sy == kStringSymbol)
        text = StrVal;
    else if (Sy != ibKeywordCode("NULL")) {
        ErrMsg(QStringLiteral("Invalid comment text"));
        return;
    }
    NextSy();
    if (obj)
        obj->setDescription(text);
    AddStatement(stStatement, name, kind, odbDescription, owner, fStatement);
}

// --- SET, CONNECT and CREATE DATABASE, INPUT and DROP

void TIbParser::ParseSet() {
    TIBServerOptions* options = IBServerOptions();
    if (IsIdent(QStringLiteral("AUTODDL"))) {
        NextSy();
        if (Sy == ibKeywordCode("ON") || IsIdent(QStringLiteral("OFF"))) {
            AutoDDL = Sy == ibKeywordCode("ON");
            NextSy();
        } else {
            ErrMsg(QStringLiteral("Missing: ON/OFF in \"SET AUTODDL...\""));
        }
        AddStatement(stSet, QString(), dboUnknown, odbSet, QString(), fStatement);
        CheckSyNext(kTermSymbol);
        return;
    }
    if (IsIdent(QStringLiteral("SQL"))) {
        NextSy();
        if (!NeedWord(ibWord("DIALECT")))
            return;
        if (Sy == kEqualSymbol)
            NextSy();
        CheckSy(kIntegerSymbol);
        if (Sy != kIntegerSymbol)
            return;
        const qint64 dialect = IntVal;
        if (dialect < 1 || dialect > 3) {
            ErrMsg(QStringLiteral("Unknown SQL dialect: ") + StrVal);
            return;
        }
        // The dialect is changed before the next symbol is read, because ReadSy asks for it at
        // each string in double quotes. From here on such a text is a name in dialect 3.
        if (options)
            options->SQLDialect = int(dialect);
        NextSy();
        AddStatement(stSqlDialect, QString::number(dialect), dboUnknown, odbSet, QString(), fStatement);
        CheckSyNext(kTermSymbol);
        return;
    }
    if (IsIdent(QStringLiteral("BLOBFILE"))) {
        NextSy();
        CheckSy(kStringSymbol);
        if (Sy != kStringSymbol)
            return;
        const QString file = StrVal;
        NextSy();
        AddStatement(stSetBlobFile, file, dboUnknown, odbSet, QString(), fStatement);
        CheckSyNext(kTermSymbol);
        return;
    }
    if (IsIdent(QStringLiteral("TERM"))) {
        // TERM is still the current symbol. ParseSetTerm reads the characters after it itself, so
        // no symbol may be read ahead here.
        ParseSetTerm();
        return;
    }
    if (IsWord(ibWord("GENERATOR"))) {
        NextSy();
        const QString name = ReadName();
        if (name.isEmpty() || !NeedWord(ibWord("TO")))
            return;
        CheckSy(kIntegerSymbol);
        if (Sy != kIntegerSymbol)
            return;
        if (Objs)
            if (TGnrData* gnr = Objs->GetGenerator(name))
                gnr->Value = clampToInt(IntVal, std::numeric_limits<int>::min());
        NextSy();
        DoLogNextLine(QStringLiteral("Generator: ") + name);
        AddStatement(stStatement, name, dboGenerator, odbAlter, QString(), fStatement);
        CheckSyNext(kTermSymbol);
        return;
    }
    if (IsWord(ibWord("NAMES"))) {
        NextSy();
        const QString charset = ReadName();
        if (charset.isEmpty())
            return;
        // Later column types are compared with this character set: ParseDataType drops a CHARACTER
        // SET that only repeats it. SET NAMES therefore affects the columns declared after it.
        if (options)
            options->setDBCharSet(charset);
        AddStatement(stSetNames, charset, dboUnknown, odbSet, QString(), fStatement);
        CheckSyNext(kTermSymbol);
        return;
    }
    if (IsWord(ibWord("STATISTICS"))) {
        NextSy();
        if (!NeedWord(ibWord("INDEX")))
            return;
        const QString index = ReadName();
        AddStatement(stStatement, index, dboIndex, odbSet, QString(), fStatement);
        CheckSyNext(kTermSymbol);
        return;
    }
    // Other SET statements are recorded and passed over unread.
    SkipStatement(stSet, QString(), dboUnknown, odbSet);
}

void TIbParser::ParseSetTerm() {
    // The new terminator is read as characters: it may be anything but blanks.
    auto skipBlanks = [this] {
        while (!AtEnd() && isBlank(ch))
            NextCh();
    };
    // Works on characters, not symbols, since the new terminator may look like anything. For SET
    // TERM ^ ; the new one is read from behind the blank up to the next one.
    skipBlanks();
    if ((ch == QLatin1Char('-') && PeekCh() == QLatin1Char('-')) ||
        (ch == QLatin1Char('/') && PeekCh() == QLatin1Char('*'))) {
        ReadComment();
        skipBlanks();
    }
    const int start = chIndex();
    // The old terminator may follow without a blank, as in SET TERM ^;. Its first character
    // therefore also ends the new one, which gives "^" and not "^;".
    const QChar first = fTermStr.isEmpty() ? QChar() : fTermStr.at(0);
    while (!AtEnd() && !isBlank(ch) && ch != first)
        NextCh();
    const QString newTerm = GetText(start, chIndex() - start);
    // The statement itself still ends with the old terminator, so that one has to be read before
    // SetTermStr puts the new one in force. No record is made for SET TERM.
    NextCheckSy(kTermSymbol);
    if (Sy == kTermSymbol)
        NextSy();
    // The statement is over even when its old terminator was missing.
    mStatementEnded = true;
    if (newTerm.isEmpty()) {
        ErrMsg(QStringLiteral("SET TERM without a new terminator"));
        return;
    }
    SetTermStr(newTerm);
}

void TIbParser::ParseDatabaseClause(bool aCreate) {
    if (Sy != kStringSymbol) {
        CheckSy(kStringSymbol);
        return;
    }
    const QString file = StrVal;
    // Kept for the connection, like the user, password and role below. CONNECT and CREATE DATABASE
    // share this reader and differ in the type of the record.
    fConnectionOptions.DatabaseName = file;
    NextSy();
    DoLogNextLine(QStringLiteral("Database connect: ") + file);
    TIBServerOptions* options = IBServerOptions();
    // A value that must be a string: read, or reported without the text that stands there.
    auto stringValue = [this](QString& aValue, bool aSecret) {
        if (Sy == kStringSymbol) {
            aValue = StrVal;
            NextSy();
            return;
        }
        if (aSecret)
            ErrMsg(QStringLiteral("Missing: ") + SymbolWord(kStringSymbol) + QStringLiteral(" (") +
                   SymbolWord(Sy) + QLatin1Char(')'));
        else
            CheckSy(kStringSymbol);
        // The value is passed over, so the clauses after it are read.
        if (!AtStatementEnd())
            NextSy();
    };
    // The clauses may come in any order. An unknown word is reported and ends the loop; ParseText
    // then skips the rest of the statement.
    while (!AtStatementEnd()) {
        if (IsWord(ibWord("PAGE_SIZE"))) {
            NextSy();
            if (Sy == kEqualSymbol)
                NextSy();
            CheckSy(kIntegerSymbol);
            if (Sy != kIntegerSymbol)
                break;
            if (options)
                options->IBDatabaseOptions.PageSize = clampToInt(IntVal);
            NextSy();
        } else if (Sy == ibKeywordCode("DEFAULT")) {
            NextSy();
            if (!NeedWord(ibWord("CHARACTER")) || !NeedWord(ibWord("SET")))
                break;
            const QString charset = ReadName();
            if (options && !charset.isEmpty())
                options->setDBCharSet(charset.toUpper());
        } else if (IsIdent(QStringLiteral("COLLATION"))) {
            NextSy();
            // The name of the collation is read to get past it and is not kept.
            ReadName();
        } else if (Sy == ibKeywordCode("USER")) {
            NextSy();
            stringValue(fConnectionOptions.UserName, false);
        } else if (IsWord(ibWord("PASSWORD"))) {
            NextSy();
            stringValue(fConnectionOptions.Password, true);
        } else if (IsWord(ibWord("ROLE"))) {
            NextSy();
            stringValue(fConnectionOptions.RoleName, false);
        } else {
            ErrMsg(QStringLiteral("Unknown token in DB-declaration."));
            break;
        }
    }
    AddStatement(aCreate ? stCreateDb : stConnect, file, dboUnknown, odbSet, QString(), fStatement);
    if (Sy == kTermSymbol)
        NextSy();
}

// Virtual, so that a derived parser reads INPUT files with a parser of its own kind. The extractor
// is handed over afterwards by ParseInput.
std::unique_ptr<TIbParser> TIbParser::newChildParser() {
    return std::make_unique<TIbParser>(nullptr);
}

void TIbParser::ParseInput() {
    QString file;
    if (Sy == kStringSymbol) {
        file = StrVal;
        NextSy();
    } else {
        CheckSy(kStringSymbol);
    }
    if (Sy == kTermSymbol)
        NextSy();
    // Set before the file is looked at, so an error in the statement or in the file does not make
    // ParseText skip the next statement of this script.
    mStatementEnded = true;
    if (file.isEmpty())
        return;
    if (!mHasChildParser) {
        // The statements of that file would be missing without a word.
        ErrMsg(QStringLiteral("INPUT files are not read here: ") + file);
        return;
    }
    // Scripts written on Windows name folders with backslashes.
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A name without a folder is looked for beside the script that is being read. A name with a
    // folder is used as it stands, so sub\a.sql becomes sub/a.sql and nothing is put in front of
    // it.
    if (!file.contains(QLatin1Char('/')) && !fScriptFileName.isEmpty())
        file = QFileInfo(fScriptFileName).dir().filePath(file);
    // One child is created on first use and used again for later files. Its handlers are set anew
    // each time, because those of this parser may have been changed in between.
    if (!fCldParser) {
        fCldParser = newChildParser();
        fCldParser->fOwnParser = this;
        fCldParser->setExtractor(fExtractor);
    }
    TIbParser* child = fCldParser.get();
    child->OnErrorMessage = OnErrorMessage;
    child->OnLogNextLine = OnLogNextLine;
    child->OnDebugMessage = OnDebugMessage;
    child->setUpdateProgress(false);
    child->setScriptFileName(file);
    // The child still has the messages of the file before. Without clearing them they would be
    // copied into this parser a second time.
    child->MsgManager().Clear();
    // The child works on the same schema, so the objects of the file are there for the statements
    // that follow INPUT.
    child->ParseFile(file, Objs);
    // The file's errors are this parse's errors.
    MsgManager().CopyFrom(&child->MsgManager());
    // The file may have added primary keys that the map of this parser does not know.
    mPrimaryKeysKnown = false;
}

void TIbParser::ParseDrop() {
    TDbObject kind = kindAt(kNamedObjectWords);
    if (kind == dboUnknown && Sy == ibKeywordCode("EXTERNAL")) {
        NextSy();
        if (Sy == ibKeywordCode("FUNCTION"))
            kind = dboFunction;
    }
    QString name;
    if (kind == dboUnknown) {
        ErrMsg(QStringLiteral("Unknown DROP statement"));
    } else {
        NextSy();
        name = ReadName();
    }
    // Only recorded: the object named stays in the schema. The record is made even after an
    // unknown kind, with an empty name.
    AddStatement(stStatement, name, kind, odbDrop, QString(), fStatement);
    CheckSyNext(kTermSymbol);
}

// --- Bodies

void TIbParser::ReadObjBody(TDbObj* aObj, int aPos) {
    if (!aObj)
        return;
    // With -1 the text starts right behind the current symbol, which is the AS or CHECK in front
    // of the body. Otherwise the caller names the first character.
    int start = aPos == -1 ? chIndex() : aPos;
    // Moves from that word to the first symbol of the body. A field is the exception, because its
    // reader already stands on the "(".
    if (!dynamic_cast<TFldData*>(aObj))
        NextSy();
    auto* pkg = dynamic_cast<TPkgData*>(aObj);
    // The text of a package starts at its BEGIN, without the blanks or comments after AS.
    if (pkg)
        start = SyBegPos;
    const QString term = fTermStr;
    // While ";" ends the statements of the script it would also end a body at its first inner
    // statement. Putting another terminator in force for the time of the skipping lets ReadSy
    // deliver it as an ordinary semicolon.
    const bool switched = term == QLatin1String(";");
    if (switched)
        SetTermStr(QStringLiteral("^"));
    SkipBody(aObj);
    if (switched) {
        SetTermStr(term);
        // The ";" behind the body was read while "^" was in force, so it came as a semicolon. It
        // is turned into the terminator it really is; otherwise the caller would miss the end of
        // its statement.
        if (Sy == kSemicolonSymbol) {
            Sy = kTermSymbol;
            SyResWord = SymbolWord(Sy);
        }
    }
    const QString text = TextFromPos(start);
    // Header and body of a package are kept in two places of one object, so reading one does not
    // overwrite the other.
    if (pkg && !pkg->ParseBody)
        pkg->HeaderBody = adjustLineBreaks(text);
    else
        aObj->setBody(text);
}

// Bodies are to be read through here and not by calling ReadObjBody directly: the depth is what
// keeps AddStatement from recording what is found inside. It is a counter because bodies can nest.
void TIbParser::ReadBody(TDbObj* aObj, int aPos) {
    ++mBodyDepth;
    ReadObjBody(aObj, aPos);
    --mBodyDepth;
}

// Finds the end of a body by the kind of its owner without understanding the content. On return
// the reader stands behind the body, which is how ReadObjBody knows where the text ends.
void TIbParser::SkipBody(TDbObj* aObj) {
    if (dynamic_cast<TViwData*>(aObj)) {
        // A query ends at its terminator: no semicolon can stand inside it.
        while (!AtStatementEnd() && Sy != kSemicolonSymbol)
            NextSy();
    } else if (dynamic_cast<TFldData*>(aObj) || dynamic_cast<TCtrData*>(aObj) ||
               dynamic_cast<TIdxData*>(aObj)) {
        if (Sy == kLParenSymbol)
            SkipParenthesised();
        else
            CheckSy(kLParenSymbol);
    } else if (dynamic_cast<TPkgData*>(aObj)) {
        if (Sy == ibKeywordCode("BEGIN"))
            SkipBlock();
        else
            CheckSy(ibKeywordCode("BEGIN"));
    } else if (dynamic_cast<TPrcData*>(aObj) || dynamic_cast<TTrgData*>(aObj)) {
        SkipRoutineBody();
    }
}

void TIbParser::SkipRoutineBody() {
    // Declarations, then the block. A sub-routine declared among them brings declarations and a
    // block of its own, which are passed before the enclosing routine's declarations go on.
    int openSubRoutines = 0;
    // With one sub-routine declared: its AS raises the counter to 1, its own declarations and
    // block are passed, the counter goes back to 0 and the loop returns to the declarations of the
    // enclosing routine. The next block is then the routine's own and ends the search.
    while (true) {
        while (Sy == ibKeywordCode("DECLARE")) {
            NextSy();
            if (Sy == ibKeywordCode("PROCEDURE") || Sy == ibKeywordCode("FUNCTION")) {
                // Looks for the AS of the sub-routine. A ";" found first means that it is declared
                // here and written out later, so no block of its own is to be expected.
                while (!AtStatementEnd() && Sy != ibKeywordCode("AS") && Sy != kSemicolonSymbol)
                    NextSy();
                if (Sy == ibKeywordCode("AS")) {
                    ++openSubRoutines;
                    NextSy();
                } else if (Sy == kSemicolonSymbol) {
                    NextSy(); // a forward declaration
                }
                continue;
            }
            while (!AtStatementEnd() && Sy != kSemicolonSymbol)
                NextSy();
            if (Sy == kSemicolonSymbol)
                NextSy();
        }
        // After the declarations only a block can follow. Anything else is reported and ends the
        // search, since the end of the body can no longer be found.
        if (Sy != ibKeywordCode("BEGIN")) {
            CheckSy(ibKeywordCode("BEGIN"));
            return;
        }
        SkipBlock();
        if (openSubRoutines == 0)
            return;
        --openSubRoutines;
        if (Sy == kSemicolonSymbol)
            NextSy();
    }
}

void TIbParser::SkipBlock() {
    // CASE ... END pairs nest inside the block like BEGIN ... END.
    qint64 depth = 0;
    // Called at BEGIN. For BEGIN ... CASE ... END ... END the depth goes 1, 2, 1, 0; without
    // counting CASE the first END would be taken for the end of the block. The last END is passed
    // before returning.
    while (!AtStatementEnd()) {
        if (Sy == ibKeywordCode("BEGIN") || Sy == ibKeywordCode("CASE")) {
            ++depth;
        } else if (Sy == ibKeywordCode("END")) {
            if (--depth <= 0) {
                NextSy();
                return;
            }
        }
        NextSy();
    }
    // Reached when the statement ended inside the block, so the END is reported as missing.
    CheckSy(ibKeywordCode("END"));
}

int TIbParser::SkipParenthesised() {
    qint64 depth = 0;
    // No semicolon stands inside an expression: one ends the group that was not closed.
    while (!AtStatementEnd() && Sy != kSemicolonSymbol) {
        // For ((A) + 1) the depth goes 1, 2, 1, 0 and the last ")" ends the group.
        if (Sy == kLParenSymbol) {
            ++depth;
        } else if (Sy == kRParenSymbol && --depth <= 0) {
            // The position behind the ")" is taken before the next symbol is read, because reading
            // moves it. Callers use it as the end of a text that includes the parenthesis.
            const int end = chIndex();
            NextSy();
            return end;
        }
        NextSy();
    }
    CheckSy(kRParenSymbol);
    // The group was not closed; the text then reaches up to the symbol that stopped the search.
    return SyBegPos;
}

// --- Links after a whole parse

void TIbParser::SetGrantKinds() {
    for (TGntData* gnt : Objs->Gnt) {
        // Grants whose GRANT named the kind of the grantee are settled already. For the others a
        // role comes first, then an object of the schema, and a name that is neither counts as a
        // user.
        if (gnt->CmpGrantType != coGrant)
            continue;
        const QString& grantee = gnt->User;
        if (Objs->GetRole(grantee))
            gnt->CmpGrantType = coRoleGrant;
        else if (Objs->GetTable(grantee) || Objs->GetView(grantee) || Objs->GetProcedure(grantee) ||
                 Objs->GetTrigger(grantee))
            gnt->CmpGrantType = coObjGrant;
        else
            gnt->CmpGrantType = coUserGrant;
    }
}

void TIbParser::RemoveConstraintIndices() {
    // Runs from the end because take moves the later entries forward; counting up would leave out
    // the one after each removal.
    for (int i = Objs->Idx.count() - 1; i >= 0; --i) {
        TIdxData* idx = Objs->Idx.object(i);
        // The server creates the index of a primary, unique or foreign key together with the
        // constraint, so an index of its own would stand for it twice. It is removed only when
        // name, table and columns all agree; a check has no index and is left out.
        const TCtrData* ctr = Objs->GetConstraint(idx->ObjName());
        if (!ctr || !(ctr->ctType() == ctPKey || ctr->ctType() == ctUnique || ctr->ctType() == ctFKey) ||
            ctr->TblName() != idx->TblName || !sameFieldNames(ctr->Flds, idx->Flds))
            continue;
        // Logged before the removal, which may destroy the index.
        DoLogNextLine(QStringLiteral("Remove index: ") + idx->Def() + QStringLiteral("\r\n") +
                      QStringLiteral("for constraint: ") + ctr->Def());
        Objs->Idx.take(i);
    }
}

void TIbParser::LinkDomainUsers() {
    for (TTblData* tbl : Objs->Tbl)
        for (TFldData* column : tbl->Flds) {
            TDmnData* domain = column->DmnData();
            if (!domain)
                continue;
            LinkDependObj(column, domain, QString());
            // The views that read the column depend on its domain as well.
            std::vector<TDbObj*> views;
            // The views are collected first and linked afterwards, so the list of users is not
            // being walked while links are added.
            for (const TDependObj* e : column->UseIn())
                if (dynamic_cast<TViwData*>(e->Obj))
                    views.push_back(e->Obj);
            for (TDbObj* view : views)
                LinkDependObj(view, domain, QString());
        }
}

void TIbParser::Link_Depend() {
    if (!Objs)
        return;
    // The order matters. Indices that belong to constraints go before the dependencies are linked,
    // so none are made for them, and the domains come last, because their views are found through
    // the users already entered at the columns.
    SetGrantKinds();
    RemoveConstraintIndices();
    TCustomSQLParser::Link_Depend();
    LinkDomainUsers();
}

// --- Splitting scripts for the executor

namespace {

// The type the executor renders and runs a record with: routines, triggers, packages and EXECUTE
// BLOCK are blocks a script writes between SET TERM lines.
TStatType executorType(TStatType aTyp, TDbObject aKind, TDbOperation aOperation) {
    if (aTyp == stExecuteBlock)
        return stProcedure;
    // Only creating or altering makes a block out of a statement. DROP PROCEDURE, for example,
    // contains no ";" of its own and stays an ordinary statement.
    if (aTyp != stStatement || (aOperation != odbCreate && aOperation != odbAlter))
        return aTyp;
    switch (aKind) {
    case dboProcedure:
        return stProcedure;
    case dboTrigger:
        return stTrigger;
    case dboPackage:
        return stPackage;
    default:
        return aTyp;
    }
}

// The comments in a stretch of text between statements, with their start positions.
void commentsBetween(QStringView aText, qsizetype aFrom, qsizetype aTo,
                     std::vector<std::pair<qsizetype, qsizetype>>& aComments) {
    // Goes through the text from aFrom up to but not including aTo and notes start and end of each
    // comment, the end being the position after it. Comments stay in the order of the text. When
    // aFrom is not before aTo nothing is found.
    qsizetype i = aFrom;
    while (i < aTo) {
        const QChar c = aText[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = aText.indexOf(c, i + 1);
            i = end < 0 || end >= aTo ? aTo : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < aTo && aText[i + 1] == QLatin1Char('*')) {
            // An unclosed comment, or one whose end lies outside the stretch, is cut off at aTo.
            qsizetype end = aText.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 || end + 2 > aTo ? aTo : end + 2;
            aComments.emplace_back(i, end);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < aTo && aText[i + 1] == QLatin1Char('-')) {
            // The line break is not part of the comment.
            qsizetype end = aText.indexOf(QLatin1Char('\n'), i + 2);
            end = end < 0 || end > aTo ? aTo : end;
            aComments.emplace_back(i, end);
            i = end;
        } else {
            ++i;
        }
    }
}

} // namespace

// Splits a script by running the real parser over a schema of its own that is thrown away
// afterwards, so the statements are cut just as in a comparison. The handler collects the
// statements; then the comments between them are found in the text and both are put into one list
// in the order of the script. Errors appear only in aMessages, if the caller gives one.
std::vector<SplitStatement> IBScriptStatements(const QStringList& aScript, TIBSQLServerVersionType aVersion,
                                               TMsgManager* aMessages) {
    TObjs objs;
    objs.setDatabaseType(dbInterBase);
    // Has to be set before parsing, since the version decides which words are keywords.
    objs.IBServerOptions().SQLServerVersion = aVersion;
    TIbParser parser;
    parser.setUpdateProgress(false);
    // Keeps errors from being reported while parsing. They are still collected and copied to
    // aMessages below.
    parser.OnErrorMessage = [](QObject*, const QString&) {};
    struct Found {
        qsizetype start;
        qsizetype end;
        SplitStatement statement;
    };
    std::vector<Found> found;
    // Called once for each record when the parser has finished the statement. No statement object
    // is returned, so the parser's fStatement is null throughout.
    parser.OnAddStatement = [&](QObject*, const QString& text, TStatType typ, const QString& name,
                                TDbObject kind, TDbOperation operation, const QString&,
                                TStatement*& statement) {
        statement = nullptr;
        SplitStatement s;
        s.Text = text;
        s.Typ = executorType(typ, kind, operation);
        s.ObjType = kind;
        s.ObjName = name;
        // The record's text is the source from the statement's first symbol on.
        const qsizetype start = qsizetype(parser.StBegPos) - 1;
        // StBegPos counts from 1, so one is taken off to get an index into the text. The end
        // follows from the length of the record's text.
        found.push_back({start, start + text.size(), std::move(s)});
    };
    parser.ParseScript(aScript, &objs);
    if (aMessages)
        aMessages->CopyFrom(&parser.MsgManager());

    // The comments between statements, and every statement's line.
    const QString& text = parser.Text();
    std::vector<SplitStatement> out;
    qsizetype position = 0;
    int line = 0;
    // Counts line breaks from where the last call stopped, so the whole script is walked only
    // once. This works only while the positions asked for do not go backwards, which holds because
    // comments and statements are handled in the order of the text. Lines count from 0.
    auto lineAt = [&](qsizetype aPos) {
        for (; position < aPos && position < text.size(); ++position)
            if (text.at(position) == QLatin1Char('\n'))
                ++line;
        return line;
    };
    qsizetype previousEnd = 0;
    // Adds the comments between the end of the last statement and aTo. Statements without a
    // record, such as SET TERM, lie in such a stretch as well, and comments inside them are found
    // too.
    auto addComments = [&](qsizetype aTo) {
        std::vector<std::pair<qsizetype, qsizetype>> comments;
        commentsBetween(text, previousEnd, aTo, comments);
        for (const auto& [from, to] : comments) {
            SplitStatement c;
            c.Text = trimText(text.mid(from, to - from));
            c.Typ = stComment;
            c.Line = lineAt(from);
            out.push_back(std::move(c));
        }
    };
    for (Found& f : found) {
        // The comments in front of a statement come first, both for the order of the list and
        // because lineAt cannot go back.
        addComments(f.start);
        f.statement.Line = lineAt(f.start);
        out.push_back(std::move(f.statement));
        // The larger value is kept so that the start of the next stretch never moves backwards.
        previousEnd = std::max(previousEnd, f.end);
    }
    // The comments after the last statement, or all of them in a script without statements.
    addComments(text.size());
    return out;
}

} // namespace dravik

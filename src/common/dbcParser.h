// The machinery every SQL parser of the schema comparer shares: a character and symbol reader over
// one in-memory text with a sorted keyword list, saved positions for backtracking, error reporting
// with line and column, the statement terminator, and the links that turn names found in SQL text
// into dependencies of the schema object model.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <bitset>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "src/common/dbcDBOptions.h"
#include "src/common/dbcMsgMngr.h"
#include "src/common/dbcTypes.h"
#include "src/common/object_lists.h"

namespace plat {
class Feedback;
}

namespace dravik {

class TCustomExtract;
class TDbObj;
class TFldData;
class TObjs;
class TStatement;
class TCustomParser;

// --- Symbol codes. 0 to 29 are the fixed symbols; 30 to 255 are keywords, filled by a dialect.
/// End of text; also what a character that is no symbol leaves behind.
constexpr int kEofSymbol = 0;
/// An identifier that is no keyword.
constexpr int kIdentSymbol = 1;
/// A number with a decimal point.
constexpr int kFloatSymbol = 2;
/// Quoted text.
constexpr int kStringSymbol = 3;
/// A number without a decimal point.
constexpr int kIntegerSymbol = 4;
constexpr int kLParenSymbol = 5;
constexpr int kRParenSymbol = 6;
constexpr int kCommaSymbol = 7;
constexpr int kMinusSymbol = 8;
constexpr int kPlusSymbol = 9;
constexpr int kStarSymbol = 10;
constexpr int kSlashSymbol = 11;
/// The current statement terminator.
constexpr int kTermSymbol = 12;
/// ";" while it is not the terminator.
constexpr int kSemicolonSymbol = 13;
constexpr int kEqualSymbol = 14;
/// "." not followed by a digit.
constexpr int kPointSymbol = 15;
constexpr int kColonSymbol = 16;
/// "||".
constexpr int kConcatSymbol = 17;
constexpr int kLessSymbol = 18;
constexpr int kGreaterSymbol = 19;
constexpr int kLessEqualSymbol = 20;
constexpr int kGreaterEqualSymbol = 21;
/// "<>" and "!=".
constexpr int kNotEqualSymbol = 22;
/// "==".
constexpr int kDoubleEqualSymbol = 23;
constexpr int kLBracketSymbol = 24;
constexpr int kRBracketSymbol = 25;
constexpr int kAtSymbol = 26;
constexpr int kBackslashSymbol = 27;
constexpr int kPercentSymbol = 28;
constexpr int kAmpersandSymbol = 29;
/// The first code of the keyword range.
constexpr int kFirstKeywordSymbol = 30;
/// Number of symbol codes (codes are bytes).
constexpr int kSymbolCount = 256;

/// A set of symbol codes.
class TSymbolSet {
public:
    TSymbolSet() = default;
    TSymbolSet(std::initializer_list<int> aCodes) {
        for (int c : aCodes)
            insert(c);
    }
    bool contains(int aCode) const { return aCode >= 0 && aCode < kSymbolCount && mBits.test(size_t(aCode)); }
    void insert(int aCode) {
        if (aCode >= 0 && aCode < kSymbolCount)
            mBits.set(size_t(aCode));
    }

private:
    std::bitset<kSymbolCount> mBits;
};

/// A set of object kinds (TDbObject has more members than EnumSet holds).
class TDbObjectSet {
public:
    TDbObjectSet() = default;
    TDbObjectSet(std::initializer_list<TDbObject> aKinds) {
        for (TDbObject k : aKinds)
            insert(k);
    }
    bool contains(TDbObject aKind) const { return inRange(aKind) && mBits.test(size_t(aKind)); }
    void insert(TDbObject aKind) {
        if (inRange(aKind))
            mBits.set(size_t(aKind));
    }
    void erase(TDbObject aKind) {
        if (inRange(aKind))
            mBits.reset(size_t(aKind));
    }
    bool isEmpty() const { return mBits.none(); }

private:
    static bool inRange(TDbObject aKind) { return aKind >= 0 && aKind <= dboUseOfList; }
    std::bitset<size_t(dboUseOfList) + 1> mBits;
};

/// How a script's text is held; only the in-memory string is used.
enum TScriptCodingType : int { sc_Ansi = 0, sc_Unicode = 1, scUtf8 = 2 };
enum TParseBufferType : int { pb_String = 0, pb_Memory = 1, pb_File = 2 };
/// Tracing a parser could offer; never switched on.
enum TDebugLogOption : int { dlSymbol = 0, dlComment = 1, dlExpr = 2 };
using TDebugLogOptions = EnumSet<TDebugLogOption>;

// =============================================================================================
/// The keyword list: words with their symbol codes, kept sorted without regard to case; a word
/// added twice keeps its first code.
class TResWordList {
public:
    TResWordList() = default;
    virtual ~TResWordList() = default;
    TResWordList(const TResWordList&) = delete;
    TResWordList& operator=(const TResWordList&) = delete;

    /// Adds one entry; a word already present (in any case) is ignored.
    void AddResWord(const QString& aWord, int aSymbol);
    /// The code of a word (any case), 0 when absent.
    int GetSymbolByWord(const QString& aWord) const;
    /// The word messages print for a code: of the entries with that code, the alphabetically last
    /// ("INTEGER" for INT and INTEGER); "<???>" when no entry has it.
    QString GetWordBySymbol(int aSymbol) const;
    int Count() const { return int(mEntries.size()); }
    virtual void Clear();

private:
    int lowerBound(const QString& aWord) const;

    std::vector<std::pair<QString, int>> mEntries;
    // The printed word of each code, built on first use after a change (every symbol read asks).
    mutable std::array<QString, kSymbolCount> mWords;
    mutable bool mWordsValid = false;
};

// =============================================================================================
/// A saved reader position, and the row sources of one query level.
class TParseContext {
public:
    /// Makes the lists and saves the parser's position (nothing without a parser).
    explicit TParseContext(TCustomParser* aParser);
    virtual ~TParseContext() = default;

    /// Copies the parser's position into the context.
    void SetContext();
    /// Moves the parser back to the saved position.
    void GotoContext();

    /// The parser it belongs to (not owned).
    TCustomParser* fParser = nullptr;
    int SaveLine = 0;
    int SaveChPos = 0;
    QChar SaveCh;
    int SaveIx = 0;
    int SaveSy = 0;
    int SaveSyBegPos = 0;
    int SaveSyBegLine = 0;
    int SaveSyBegCol = 0;
    QString SaveIdent;
    /// The table, view or procedure names of one query level and their aliases ("" for none),
    /// index for index.
    QStringList SelectTables;
    QStringList SelectAliases;
    /// The level's table list is complete: column names may be resolved against it.
    bool SecondPass = false;
};

// =============================================================================================
/// The tokenizer and its reporting. A parse never raises for bad text: every error goes to the
/// message manager (the error event sees only the first one of a parse) and reading goes on from
/// the current symbol; the caller learns from the message manager that a parse failed.
///
/// The whole text is held in one string; positions (ix, SyBegPos, StBegPos) are 1-based indices
/// into it. Line counts from 1; PosX is the 1-based column of the current character.
///
/// Not thread safe: one caller at a time, on the calling thread.
class TCustomParser : public QObject {
public:
    /// A parser of the extractor (not owned; may be null). When the extractor has a structure,
    /// the parse fills that structure's schema and objects are filed through the extractor.
    explicit TCustomParser(TCustomExtract* aExtractor = nullptr);
    ~TCustomParser() override;

    /// The class name messages print ("TIbParser").
    virtual QString ClassName() const;

    // --- Properties
    TCustomExtract* Extractor() const { return fExtractor; }
    void setExtractor(TCustomExtract* Value) { fExtractor = Value; }
    /// The file name messages name.
    QString ScriptFileName() const { return fScriptFileName; }
    void setScriptFileName(const QString& Value) { fScriptFileName = Value; }
    /// The 1-based column of the current character.
    int PosX() const { return ChPos - 1; }
    /// The line of the current character.
    int PosY() const { return Line; }
    TMsgManager& MsgManager() { return *fMsgMngr; }
    const TMsgManager& MsgManager() const { return *fMsgMngr; }
    /// The name prefix of the schema's structure component, empty without one.
    QString db_prefix() const;
    bool UpdateProgress() const { return fUpdateProgress; }
    void setUpdateProgress(bool Value) { fUpdateProgress = Value; }
    QString TermStr() const { return fTermStr; }
    TDatabaseType DatabaseType() const { return fDatabaseType; }
    /// The keyword list (owned).
    TResWordList& ResWordList() { return *fResWordList; }
    /// What a parse reports to beside the events (not owned): the fallback box of an unassigned
    /// error event and the request to stop. Its extractor's, else that of the extractor its schema
    /// is bound to; null without either.
    plat::Feedback* feedback() const;

    TErrorMessageEvent OnErrorMessage;
    TLogNextLineEvent OnLogNextLine;
    TLogNextLineEvent OnDebugMessage;
    TProgressUpdateEvent OnProgressUpdate;
    /// Receives one record per statement read (see AddStatement).
    TAddStatementEvent OnAddStatement;

    // --- Reader state, read and moved by the dialects
    /// The current character; 0 at the end of the text (a NUL inside the text is 0 as well).
    QChar ch;
    int Line = 1;
    int ChPos = 1;
    /// 1-based index of the character after ch.
    int ix = 1;
    int Sy = kEofSymbol;
    /// The word of Sy.
    QString SyResWord;
    /// Where the current symbol begins: its index, line and 1-based column. Errors are reported
    /// there.
    int SyBegPos = 1;
    int SyBegLine = 1;
    int SyBegCol = 1;
    /// Where the current statement begins, and on which line.
    int StBegPos = 1;
    int StBegLine = 1;
    /// Text of the current identifier (upper case) or keyword (as written).
    QString Ident;
    /// Value of the current number: IntVal of an integer literal (0 when it does not fit in 64
    /// bits; an exponent literal is rounded), FloatVal of a float literal.
    qint64 IntVal = 0;
    double FloatVal = 0;
    /// Value of the current string; for numbers the literal as written.
    QString StrVal;
    /// The quote of the current string, 0 for other symbols.
    QChar StrQuoteCh;
    /// Characters that continue an identifier.
    QString IdentCharSet;
    /// Never switched on.
    TDebugLogOptions DebugLogOptions;
    /// The schema the parse fills (not owned).
    TObjs* Objs = nullptr;
    /// The open query levels, innermost last (owned).
    std::vector<std::unique_ptr<TParseContext>> ParseCtx;
    int ParseCtxSize = 0;

    // --- Virtual operations, in slot order
    virtual void WriteDatabaseType(TDatabaseType Value) { fDatabaseType = Value; }
    /// True (with the terminator read) when the text at ch is the terminator.
    virtual bool CheckTerminator();
    /// The current line and the line count to OnProgressUpdate (else the extractor's), while
    /// UpdateProgress is on.
    virtual void DoProgressUpdate();
    /// OnLogNextLine, else the extractor's.
    virtual void DoLogNextLine(const QString& aText);
    /// OnErrorMessage, else a message box with "Error: " + the text (through feedback()).
    virtual void DoErrorMessage(const QString& aText);
    virtual void DoDebugMessage(const QString& aText);
    virtual void DoAddStatement(const QString& aText, TStatType aTyp, const QString& aObjName,
                                TDbObject aObjType, TDbOperation aOperation, const QString& aOwnName,
                                TStatement*& aStatement);
    /// A record of the statement read: its text is the source from StBegPos to SyBegPos, trimmed
    /// (never the terminator). aStatement gets what the handler returns (null without one).
    virtual void AddStatement(TStatType aTyp, const QString& aObjName, TDbObject aObjType,
                              TDbOperation aOperation, const QString& aOwnName, TStatement*& aStatement);
    virtual QString SymbolWord(int aSymbol) const;
    /// Files an object: through the extractor, else into Objs, else it is released when
    /// FreeNotAdded. Returns the filed object, or null; a refused object is released when
    /// FreeNotAdded, otherwise left in aObj.
    virtual TDbObj* AddParsedObj(std::unique_ptr<TDbObj>& aObj, bool FreeNotAdded = true);
    /// Reports "Missing: ..." unless Sy is aSymbol (a sign before an expected number is taken
    /// into it); does not move otherwise.
    virtual void CheckSy(int aSymbol);
    /// CheckSy, then the next symbol; a missing symbol at a terminator leaves the terminator.
    virtual void CheckSyNext(int aSymbol);
    virtual void NextCheckSy(int aSymbol);
    /// "(" precision [, scale] ")" into the item; 9 and 0 without "(".
    virtual void ParsePrecision(TFldData* aFld);
    virtual void NextCh();
    virtual QChar PeekCh() const;
    virtual QChar PeekCh2() const;
    virtual void ReadNumber();
    virtual void ReadString();
    virtual void NextSy();
    virtual void ReadIdent();
    /// The raw text of the parenthesised group at ch (blanks before it skipped), moving past it;
    /// empty and nothing moved when no "(" stands there. Strings, quoted names and comments inside
    /// the group are copied as they are and their parentheses do not count.
    virtual QString ReadBracketed();
    /// Skips the rest of the line with its line feed.
    virtual void SkipLine();
    virtual void ReadSy();
    /// Clears Ident and skips blanks.
    virtual void SkipBlanks();
    virtual void AfterReadSy() {}
    /// Skips blanks; true when anything was skipped.
    virtual bool SkipSpaces();
    /// The fixed symbols' words.
    virtual void InitResWords();
    /// Sy is an identifier spelled aWord (any case); a quoted name never is.
    virtual bool IsIdent(const QString& aWord) const;
    /// "Must be: " + aWord unless IsIdent; does not move.
    virtual void MustBeIdent(const QString& aWord);
    /// Parses the lines (line breaks made CR LF) into aObjs.
    virtual void ParseScript(const QStringList& aScript, TObjs* aObjs);
    /// Parses a whole file into aObjs, its bytes read as DecodeScript reads them; a UTF-16 text
    /// that DecodeScript does not read (big-endian, or without its byte-order mark) is an error
    /// naming its encoding, and nothing is parsed. ScriptFileName is not changed.
    virtual void ParseFile(const QString& aFileName, TObjs* aObjs);
    /// The statement loop; the base reads symbols to the end.
    virtual void ParseText();
    /// Records an error at the start of the current symbol (the error event gets only the first
    /// one of a parse). While a statement loop counts errors per statement, only the first error of
    /// a statement is recorded: what follows it in the same statement is its consequence.
    virtual void ErrMsg(const QString& aMsg);
    /// CR LF "Script: " + file + " Line:" + line + " Pos:" + position + CR LF, the position being
    /// the current symbol's column + 1.
    virtual QString GetScriptInfo() const;
    /// The keyword code of Ident, or kIdentSymbol.
    virtual int FindResWord();
    virtual QString GenTerm() const { return QStringLiteral(";"); }
    virtual QString GenComment(const QString& aText) const {
        return QStringLiteral("/* ") + aText + QStringLiteral(" */");
    }
    /// Builds the dependency links after a whole parse; nothing in the base.
    virtual void Link_Depend() {}

    // --- Further operations
    /// Records a warning at the start of the current symbol.
    void WrnMsg(const QString& aMsg);
    QString GetText(int aStart, int aCount) const;
    int TextLength() const { return int(fStringBuffer.size()); }
    /// Makes aText the text, resets the position and reads the first character.
    void SetText(const QString& aText);
    void SetTermStr(const QString& aTerm);
    /// The text of a script file's bytes: UTF-16 after FF FE, UTF-8 after EF BB BF, otherwise
    /// Windows-1252 (the ANSI code page of the suite's scripts).
    /// \note thread safe
    static QString DecodeScript(const QByteArray& aBytes);
    /// While the text is at least 4 characters long, begins with "((" and ends with "))", and the
    /// outer pair belongs together, removes that pair.
    static QString ExprRemoveParents(const QString& aText);
    /// Collects characters from ch up to the first place where the text (compared in upper case)
    /// begins with one of the end words, or to the end. The end word CR LF "/" counts only when
    /// no "*" follows it.
    QString ExtractToTerm(const QStringList& aEndWords);
    /// The dependency of aObj on the object named aName of one of the kinds aKinds.
    void LinkDepend(TDbObj* aObj, const QString& aName, TDbObjectSet aKinds);
    /// The dependency of aObj on aUsed, through the column aField when given.
    void LinkDependObj(TDbObj* aObj, TDbObj* aUsed, const QString& aField);
    /// True at the end of the text.
    bool AtEnd() const { return ch.isNull() && ix > TextLength(); }
    /// The 1-based index of ch (TextLength() + 1 at the end of the text).
    int chIndex() const { return AtEnd() ? ix : ix - 1; }
    /// The whole text.
    const QString& Text() const { return fStringBuffer; }

protected:
    /// A blank between symbols: space, tab, line feed or carriage return.
    static bool isBlank(QChar aChar) {
        return aChar == QLatin1Char(' ') || aChar == QLatin1Char('\t') || aChar == QLatin1Char('\n') ||
               aChar == QLatin1Char('\r');
    }
    /// The structure's extractor of Objs, or null.
    TCustomExtract* objsExtractor() const;
    /// The object of Objs of the kind and name: a table, view, procedure, trigger, generator,
    /// index, exception, domain, function, role, user, rule or default; null for other kinds, for
    /// a name the schema does not hold, and without a schema.
    TDbObj* objectOfKind(TDbObject aKind, const QString& aName) const;
    /// Makes the aLength characters at ch the current symbol aSymbol and moves past them.
    void takeSymbol(int aSymbol, int aLength);
    /// The terminator's text at the current character (case-sensitive).
    bool terminatorAtCh() const;
    /// The source from aFrom up to (not including) aTo, both 1-based, trimmed.
    QString sourceText(int aFrom, int aTo) const;

    TCustomExtract* fExtractor = nullptr;
    QString fTermStr;
    int fTermStrLen = 0;
    TDatabaseType fDatabaseType = dbAbstract;
    TScriptCodingType fScriptCoding = sc_Unicode;
    bool fUpdateProgress = true;
    TParseBufferType fParseBuffer = pb_String;
    /// Terminators read past so far, and where the first one since the last reset began (0: none):
    /// the statement loop learns from them where a statement ended.
    qint64 mTerminatorsPassed = 0;
    int mFirstTerminatorPos = 0;
    /// Errors recorded in the statement being read; -1 while no statement loop counts them.
    int mStatementErrors = -1;
    QString fStringBuffer;
    int fLinesCount = 0;
    QString fScriptFileName;
    std::unique_ptr<TMsgManager> fMsgMngr;
    std::unique_ptr<TResWordList> fResWordList;
};

// =============================================================================================
/// The SQL reader: comments, the terminator, "||", the connection data read from CONNECT and
/// CREATE DATABASE, and the links every SQL parse ends with.
class TCustomSQLParser : public TCustomParser {
public:
    explicit TCustomSQLParser(TCustomExtract* aExtractor = nullptr);
    ~TCustomSQLParser() override;
    QString ClassName() const override;

    /// Filled by CONNECT and CREATE DATABASE statements. The password is a secret: never logged
    /// or shown.
    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }

    /// The text of the last comment read.
    QString Comment;
    /// A scratch item for data types that belong to no object (owned).
    std::unique_ptr<TFldData> TempVar;
    /// The local variables of the body being read.
    QStringList LocalVariables;

    // --- Virtual operations, in slot order after those of TCustomParser
    /// Reads a "/* */" or "--" comment into Comment.
    virtual void ReadComment();
    /// NextSy until Sy is in the set (every caller's set holds kEofSymbol and kTermSymbol).
    virtual void SkipToSy(const TSymbolSet& aSymbols);
    /// The source from aPos up to (not including) SyBegPos, trimmed.
    virtual QString TextFromPos(int aPos) const;
    /// The dependency of an object on a column named in SQL text; the body parser resolves it.
    virtual void LinkField(TDbObj* aObj, const QString& aTable, const QString& aField);
    /// The name as this dialect writes it; unchanged here.
    virtual QString QuoteIdent(const QString& aName) const { return aName; }
    /// Reads the text stored in an object for its dependencies; nothing here.
    virtual void ParseObjBody(TDbObj* /*aObj*/) {}
    virtual void ParseObjTxt(TDbObj* /*aObj*/) {}

    void ReadSy() override;
    bool SkipSpaces() override;
    /// Then the connection data go to the schema.
    void ParseScript(const QStringList& aScript, TObjs* aObjs) override;
    /// Grants sorted; indices and constraints linked to their tables and columns, foreign keys to
    /// the keys they reference, grants to their objects and grantees.
    void Link_Depend() override;

protected:
    /// The two lists name the same columns in the same order.
    static bool sameFieldNames(const NamedList<TFldData>& aFirst, const NamedList<TFldData>& aSecond);

    TConnectionOptions fConnectionOptions;
};

} // namespace dravik

// The InterBase/Firebird script parser: the keyword table by server version, the quoting test,
// and the reader that splits a script into its statements and fills a schema with the objects
// its definition statements describe.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

#include "src/common/dbcDBOptions.h"
#include "src/common/dbcParser.h"
#include "src/common/object_lists.h"
#include "src/common/script_splitter.h"

namespace dravik {

/// One keyword: the word (upper case), its symbol code (30 to 255; synonyms share one) and the
/// server versions for which it is a keyword (bit n for TIBSQLServerVersionType n).
struct IBKeywordEntry {
    std::string_view Word;
    int Code;
    std::uint16_t Versions;
};

/// The codes of the keyword range used without a word: the DECFLOAT type and the assignment
/// symbol ":=".
constexpr int kDecFloatSymbol = 73;
constexpr int kAssignSymbol = 116;

/// Version sets of the keyword table: bit n for TIBSQLServerVersionType n.
namespace ibkw {
constexpr std::uint16_t versions(std::initializer_list<TIBSQLServerVersionType> members) {
    std::uint16_t bits = 0;
    for (TIBSQLServerVersionType v : members)
        bits = std::uint16_t(bits | (1u << int(v)));
    return bits;
}
constexpr std::uint16_t allBut(std::initializer_list<TIBSQLServerVersionType> members) {
    return std::uint16_t(((1u << kIBServerVersionCount) - 1) & ~versions(members));
}
inline constexpr std::uint16_t kAllVersions = allBut({});
inline constexpr std::uint16_t kAllButFb30Fb40 = allBut({st_Firebird_30, st_Firebird_40});
inline constexpr std::uint16_t kAllButIb4Ib5Yaffil = allBut({st_InterBase_4x, st_InterBase_5x, st_Yaffil_1x});
inline constexpr std::uint16_t kFreeItGroup =
    allBut({st_InterBase_4x, st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30, st_Firebird_40});
inline constexpr std::uint16_t kIb7Group = versions({st_InterBase_7x, st_InterBase_75, st_InterBase_2020});
inline constexpr std::uint16_t kFb20ToFb40 =
    versions({st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30, st_Firebird_40});
inline constexpr std::uint16_t kAllButIb4Ib5 = allBut({st_InterBase_4x, st_InterBase_5x});
inline constexpr std::uint16_t kYaffilFb40 = versions({st_Yaffil_1x, st_Firebird_40});
inline constexpr std::uint16_t kAllButFb2x = allBut({st_Firebird_20, st_Firebird_21, st_Firebird_25});
inline constexpr std::uint16_t kAllButFb30 = allBut({st_Firebird_30});
inline constexpr std::uint16_t kReleaseGroup =
    versions({st_FireBird_15, st_InterBase_7x, st_InterBase_75, st_Firebird_20, st_Firebird_21,
              st_Firebird_25, st_InterBase_2020});
inline constexpr std::uint16_t kGlobalGroup =
    versions({st_InterBase_7x, st_InterBase_75, st_Firebird_30, st_Firebird_40, st_InterBase_2020});
inline constexpr std::uint16_t kAllButIb4 = allBut({st_InterBase_4x});
inline constexpr std::uint16_t kBigIntGroup = versions(
    {st_FireBird_15, st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30, st_Firebird_40});
inline constexpr std::uint16_t kFb2x = versions({st_Firebird_20, st_Firebird_21, st_Firebird_25});
inline constexpr std::uint16_t kYaffilAndLater =
    allBut({st_InterBase_4x, st_InterBase_5x, st_InterBase_6x, st_FireBird_1x});
inline constexpr std::uint16_t kRowsGroup =
    allBut({st_InterBase_4x, st_InterBase_5x, st_FireBird_1x, st_Yaffil_1x, st_FireBird_15});
inline constexpr std::uint16_t kPreserveGroup = versions(
    {st_InterBase_7x, st_InterBase_75, st_Firebird_20, st_Firebird_21, st_Firebird_25, st_InterBase_2020});
inline constexpr std::uint16_t kRecreateGroup =
    versions({st_FireBird_1x, st_FireBird_15, st_Firebird_20, st_Firebird_21, st_Firebird_25, st_Firebird_30,
              st_Firebird_40});
inline constexpr std::uint16_t kFb15AndLater =
    allBut({st_InterBase_4x, st_InterBase_5x, st_InterBase_6x, st_FireBird_1x, st_Yaffil_1x});
inline constexpr std::uint16_t kTypeGroup =
    allBut({st_InterBase_4x, st_InterBase_5x, st_Yaffil_1x, st_Firebird_30, st_Firebird_40});
inline constexpr std::uint16_t kYeardayGroup =
    allBut({st_InterBase_4x, st_InterBase_5x, st_Firebird_30, st_Firebird_40});
inline constexpr std::uint16_t kNoVersion = 0;
} // namespace ibkw

/// The keyword table in table order. "_<charset>" stands for the character-set introducer; no name
/// can match it.
inline constexpr IBKeywordEntry kIBKeywords[] = {
    {"AT", 30, ibkw::kAllVersions},
    {"NATIONAL", 31, ibkw::kAllVersions},
    {"NCHAR", 32, ibkw::kAllVersions},
    {"CURSOR", 33, ibkw::kAllVersions},
    {"VARYING", 34, ibkw::kAllVersions},
    {"FILTER", 35, ibkw::kAllVersions},
    {"USER", 36, ibkw::kAllVersions},
    {"CREATE", 37, ibkw::kAllVersions},
    {"ALTER", 38, ibkw::kAllVersions},
    {"PRIMARY", 39, ibkw::kAllVersions},
    {"FOREIGN", 40, ibkw::kAllVersions},
    {"TABLE", 41, ibkw::kAllVersions},
    {"NOT", 42, ibkw::kAllVersions},
    {"NULL", 43, ibkw::kAllVersions},
    {"DEFAULT", 44, ibkw::kAllVersions},
    {"INTEGER", 45, ibkw::kAllVersions},
    {"INT", 45, ibkw::kAllVersions},
    {"FLOAT", 46, ibkw::kAllVersions},
    {"DOUBLE", 47, ibkw::kAllVersions},
    {"PRECISION", 48, ibkw::kAllVersions},
    {"SMALLINT", 49, ibkw::kAllVersions},
    {"CHAR", 50, ibkw::kAllVersions},
    {"CHARACTER", 50, ibkw::kAllVersions},
    {"VARCHAR", 51, ibkw::kAllVersions},
    {"DATE", 52, ibkw::kAllVersions},
    {"REAL", 53, ibkw::kAllVersions},
    {"DECIMAL", 54, ibkw::kAllVersions},
    {"DEC", 54, ibkw::kAllVersions},
    {"NUMERIC", 55, ibkw::kAllVersions},
    {"BLOB", 56, ibkw::kAllVersions},
    {"SET", 57, ibkw::kAllVersions},
    {"COLLATE", 58, ibkw::kAllVersions},
    {"UNIQUE", 59, ibkw::kAllVersions},
    {"ADD", 60, ibkw::kAllVersions},
    {"DROP", 61, ibkw::kAllVersions},
    {"CONSTRAINT", 62, ibkw::kAllVersions},
    {"DECLARE", 63, ibkw::kAllVersions},
    {"EXTERNAL", 64, ibkw::kAllVersions},
    {"FUNCTION", 65, ibkw::kAllVersions},
    {"RETURNS", 66, ibkw::kAllVersions},
    {"INDEX", 67, ibkw::kAllVersions},
    {"ON", 68, ibkw::kAllVersions},
    {"TO", 69, ibkw::kAllVersions},
    {"COMMIT", 70, ibkw::kAllVersions},
    {"PROCEDURE", 71, ibkw::kAllVersions},
    {"TRIGGER", 72, ibkw::kAllVersions},
    {"REFERENCES", 74, ibkw::kAllVersions},
    {"AS", 75, ibkw::kAllVersions},
    {"BY", 76, ibkw::kAllVersions},
    {"VALUE", 77, ibkw::kAllVersions},
    {"INSERT", 78, ibkw::kAllVersions},
    {"UPDATE", 79, ibkw::kAllVersions},
    {"DELETE", 80, ibkw::kAllVersions},
    {"NO", 81, ibkw::kAllVersions},
    {"VIEW", 82, ibkw::kAllVersions},
    {"CHECK", 83, ibkw::kAllVersions},
    {"GRANT", 84, ibkw::kAllVersions},
    {"FOR", 85, ibkw::kAllVersions},
    {"POSITION", 86, ibkw::kAllVersions},
    {"PARAMETER", 87, ibkw::kAllVersions},
    {"OR", 88, ibkw::kAllVersions},
    {"AND", 89, ibkw::kAllVersions},
    {"SELECT", 90, ibkw::kAllVersions},
    {"ALL", 91, ibkw::kAllVersions},
    {"WITH", 92, ibkw::kAllVersions},
    {"REVOKE", 93, ibkw::kAllVersions},
    {"EXECUTE", 94, ibkw::kAllVersions},
    {"VARIABLE", 95, ibkw::kAllVersions},
    {"BEGIN", 96, ibkw::kAllVersions},
    {"END", 97, ibkw::kAllVersions},
    {"WHILE", 98, ibkw::kAllVersions},
    {"WHEN", 99, ibkw::kAllVersions},
    {"POST_EVENT", 100, ibkw::kAllVersions},
    {"AVG", 101, ibkw::kAllVersions},
    {"CAST", 102, ibkw::kAllVersions},
    {"COUNT", 103, ibkw::kAllVersions},
    {"MAX", 104, ibkw::kAllVersions},
    {"MIN", 105, ibkw::kAllVersions},
    {"SUM", 106, ibkw::kAllVersions},
    {"UPPER", 107, ibkw::kAllVersions},
    {"THEN", 108, ibkw::kAllVersions},
    {"ELSE", 109, ibkw::kAllVersions},
    {"IS", 110, ibkw::kAllVersions},
    {"IN", 111, ibkw::kAllVersions},
    {"GDSCODE", 112, ibkw::kAllVersions},
    {"SQLCODE", 113, ibkw::kAllVersions},
    {"GROUP", 114, ibkw::kAllVersions},
    {"ORDER", 115, ibkw::kAllVersions},
    {"ANY", 117, ibkw::kAllVersions},
    {"INTO", 118, ibkw::kAllVersions},
    {"FROM", 119, ibkw::kAllVersions},
    {"DISTINCT", 120, ibkw::kAllVersions},
    {"INNER", 121, ibkw::kAllVersions},
    {"OUTER", 122, ibkw::kAllVersions},
    {"LEFT", 123, ibkw::kAllVersions},
    {"RIGHT", 124, ibkw::kAllVersions},
    {"FULL", 125, ibkw::kAllVersions},
    {"JOIN", 126, ibkw::kAllVersions},
    {"WHERE", 127, ibkw::kAllVersions},
    {"HAVING", 128, ibkw::kAllVersions},
    {"UNION", 129, ibkw::kAllVersions},
    {"LIKE", 130, ibkw::kAllVersions},
    {"PLAN", 131, ibkw::kAllVersions},
    {"OF", 132, ibkw::kAllVersions},
    {"RDB$DB_KEY", 133, ibkw::kAllVersions},
    {"EXISTS", 134, ibkw::kAllVersions},
    {"BETWEEN", 135, ibkw::kAllVersions},
    {"VALUES", 136, ibkw::kAllVersions},
    {"RETURNING_VALUES", 137, ibkw::kAllVersions},
    {"MERGE", 138, ibkw::kAllVersions},
    {"NATURAL", 139, ibkw::kAllVersions},
    {"SOME", 140, ibkw::kAllVersions},
    {"CURRENT", 141, ibkw::kAllVersions},
    {"ESCAPE", 142, ibkw::kAllVersions},
    {"_<charset>", 143, ibkw::kAllVersions},
    {"SIMILAR", 144, ibkw::kAllVersions},
    {"PAGE_SIZE", 145, ibkw::kAllButFb30Fb40},
    {"CONDITIONAL", 146, ibkw::kAllButFb30Fb40},
    {"AUTO", 147, ibkw::kAllButFb30Fb40},
    {"DATABASE", 148, ibkw::kAllButFb30Fb40},
    {"PASSWORD", 149, ibkw::kAllButFb30Fb40},
    {"CSTRING", 150, ibkw::kAllButFb30Fb40},
    {"SUB_TYPE", 151, ibkw::kAllButFb30Fb40},
    {"SEGMENT", 152, ibkw::kAllButFb30Fb40},
    {"NAMES", 153, ibkw::kAllButFb30Fb40},
    {"SIZE", 154, ibkw::kAllButFb30Fb40},
    {"ENTRY_POINT", 155, ibkw::kAllButFb30Fb40},
    {"MODULE_NAME", 156, ibkw::kAllButFb30Fb40},
    {"ASC", 157, ibkw::kAllButFb30Fb40},
    {"ASCENDING", 157, ibkw::kAllButFb30Fb40},
    {"DESC", 158, ibkw::kAllButFb30Fb40},
    {"DESCENDING", 158, ibkw::kAllButFb30Fb40},
    {"GENERATOR", 159, ibkw::kAllButFb30Fb40},
    {"EXCEPTION", 160, ibkw::kAllButFb30Fb40},
    {"WORK", 161, ibkw::kAllButFb30Fb40},
    {"DOMAIN", 162, ibkw::kAllButFb30Fb40},
    {"BEFORE", 163, ibkw::kAllButFb30Fb40},
    {"AFTER", 164, ibkw::kAllButFb30Fb40},
    {"ACTIVE", 165, ibkw::kAllButFb30Fb40},
    {"INACTIVE", 166, ibkw::kAllButFb30Fb40},
    {"COMPUTED", 167, ibkw::kAllButFb30Fb40},
    {"OPTION", 168, ibkw::kAllButFb30Fb40},
    {"FILE", 169, ibkw::kAllButFb30Fb40},
    {"IF", 170, ibkw::kAllButFb30Fb40},
    {"EXIT", 171, ibkw::kAllButFb30Fb40},
    {"SUSPEND", 172, ibkw::kAllButFb30Fb40},
    {"GEN_ID", 173, ibkw::kAllButFb30Fb40},
    {"DO", 174, ibkw::kAllButFb30Fb40},
    {"STARTING", 175, ibkw::kAllButFb30Fb40},
    {"STARTS", 176, ibkw::kAllButFb30Fb40},
    {"SORT", 177, ibkw::kAllButFb30Fb40},
    {"SINGULAR", 178, ibkw::kAllButFb30Fb40},
    {"CONTAINING", 179, ibkw::kAllButFb30Fb40},
    {"STATISTICS", 180, ibkw::kAllButFb30Fb40},
    {"COLUMN", 181, ibkw::kAllButIb4Ib5Yaffil},
    {"CURRENT_TIME", 182, ibkw::kAllButIb4Ib5Yaffil},
    {"CURRENT_DATE", 183, ibkw::kAllButIb4Ib5Yaffil},
    {"CURRENT_TIMESTAMP", 184, ibkw::kAllButIb4Ib5Yaffil},
    {"EXTRACT", 185, ibkw::kAllButIb4Ib5Yaffil},
    {"FREE_IT", 186, ibkw::kFreeItGroup},
    {"ACTION", 187, ibkw::kFreeItGroup},
    {"CASCADE", 188, ibkw::kFreeItGroup},
    {"ROLE", 189, ibkw::kFreeItGroup},
    {"BOOLEAN", 190, ibkw::kIb7Group},
    {"PERCENT", 191, ibkw::kIb7Group},
    {"TEMPORARY", 192, ibkw::kIb7Group},
    {"TIES", 193, ibkw::kIb7Group},
    {"OPEN", 194, ibkw::kFb20ToFb40},
    {"CLOSE", 195, ibkw::kFb20ToFb40},
    {"CROSS", 196, ibkw::kFb20ToFb40},
    {"FETCH", 197, ibkw::kFb20ToFb40},
    {"TIME", 198, ibkw::kAllButIb4Ib5},
    {"TIMESTAMP", 199, ibkw::kAllButIb4Ib5},
    {"YEAR", 200, ibkw::kAllButIb4Ib5},
    {"BINARY", 201, ibkw::kYaffilFb40},
    {"VARBINARY", 202, ibkw::kYaffilFb40},
    {"CHECK_POINT_LENGTH", 203, ibkw::kAllButFb2x},
    {"CACHE", 204, ibkw::kAllButFb2x},
    {"KEY", 205, ibkw::kAllButFb30},
    {"PRIVILEGES", 206, ibkw::kAllButFb30},
    {"RELEASE", 207, ibkw::kReleaseGroup},
    {"GLOBAL", 208, ibkw::kGlobalGroup},
    {"ADMIN", 209, ibkw::kAllButIb4},
    {"BIGINT", 210, ibkw::kBigIntGroup},
    {"USING", 211, ibkw::kFb2x},
    {"CASE", 212, ibkw::kYaffilAndLater},
    {"ROWS", 213, ibkw::kRowsGroup},
    {"PRESERVE", 214, ibkw::kPreserveGroup},
    {"RECREATE", 215, ibkw::kRecreateGroup},
    {"SAVEPOINT", 216, ibkw::kFb15AndLater},
    {"TYPE", 217, ibkw::kTypeGroup},
    {"YEARDAY", 218, ibkw::kYeardayGroup},
    {"DESCRIBE", 219, ibkw::kNoVersion},
    {"DESCRIPTOR", 220, ibkw::kNoVersion},
};

/// The symbol code of a word of the table (exact upper-case spelling), 0 when it has none. Usable
/// in constant expressions: `case ibKeywordCode("CREATE"):`.
constexpr int ibKeywordCode(std::string_view aWord) {
    for (const IBKeywordEntry& e : kIBKeywords)
        if (e.Word == aWord)
            return e.Code;
    return 0;
}

/// The symbol code of the character-set introducer ("_" followed by a character-set name).
constexpr int kCharsetIntroducerSymbol = ibKeywordCode("_<charset>");

/// True when a keyword code is a keyword of the server version.
bool ibIsKeywordOfVersion(int aCode, TIBSQLServerVersionType aVersion);
/// The word's symbol code for a server version: the code of its first table entry (compared in
/// upper case) when that code is a keyword of the version, otherwise kIdentSymbol; kIdentSymbol
/// for a word without entry.
/// \note thread safe
int IBResWordForVersion(const QString& aWord, TIBSQLServerVersionType aVersion);
/// True when a name must be written in double quotes in SQL for the server version: its first
/// character is not A to Z or a later one not A to Z, 0 to 9, "$" or "_" (so any lower-case
/// letter), it is a keyword of the version, or it is one of the version's further reserved words.
/// The empty name needs none.
/// \note thread safe
bool IBIdentNeedsQuotes(const QString& aName, TIBSQLServerVersionType aVersion);

/// A word of a statement form: its keyword code (0 when the table has none) and its spelling.
struct IBWord {
    int Code;
    std::string_view Text;
};
/// The word as the parser matches it: `IsWord(ibWord("TABLE"))`.
consteval IBWord ibWord(std::string_view aWord) {
    return {ibKeywordCode(aWord), aWord};
}

/// A word of a statement form that names an object kind (GRANT ... ON TABLE, DESCRIBE DOMAIN).
struct IBKindWord {
    IBWord Word;
    TDbObject Kind;
};

class TCtrData;
class TDmnData;
class TPkgData;
class TPrcData;
class TTblData;

// =============================================================================================
/// Reads InterBase/Firebird SQL scripts statement by statement. Each definition statement becomes
/// a schema object filed into Objs (through the extractor's acceptance rules when the parser
/// belongs to one); every statement of the script can be handed to OnAddStatement as one record
/// whose text runs from the statement's first symbol to its terminator (without it), which is how
/// the script executor splits a script. Link_Depend, called once after the last script, builds the
/// remaining dependency links.
///
/// Keywords follow the schema's server version, and the script starts in SQL dialect 1 (double
/// quotes are strings) until SET SQL DIALECT says otherwise. A statement the parser cannot read
/// is reported with its line through the message manager and skipped up to its terminator; the
/// parse goes on with the next statement. Bodies of routines, triggers, packages and views are
/// kept as their text; the base reader finds their end by their block structure, the body parser
/// derived from this class also reads their dependencies.
///
/// The executor splits scripts with it through IBScriptStatements.
class TIbParser : public TCustomSQLParser {
public:
    /// A parser with an extractor also reads the files INPUT statements name.
    explicit TIbParser(TCustomExtract* aExtractor = nullptr);
    ~TIbParser() override;
    QString ClassName() const override;

    /// The server options of Objs (null without a schema): version and dialect of the parse.
    TIBServerOptions* IBServerOptions() const;

    // --- Fields
    /// The parser that reads INPUT files (owned), made on first use; only a parser created with an
    /// extractor has one.
    std::unique_ptr<TIbParser> fCldParser;
    /// In a child parser, the parser that owns it.
    TIbParser* fOwnParser = nullptr;
    /// The table and column CREATE TABLE is reading, for error positions.
    QString TableName;
    QString FieldName;
    /// As SET AUTODDL left it; on at the start of ParseScript.
    bool AutoDDL = true;
    /// The parts of the last qualified name read (package and object).
    QString fPkgIdent;
    QString fObjIdent;
    QString fFldIdent;
    /// The statement the handler of OnAddStatement returned for the last record.
    TStatement* fStatement = nullptr;

    // --- Virtual operations added by this class
    /// Reads the body of an object from the current symbol and stores its text: the caller stands
    /// on the word before the body (AS, CHECK) or, for a computed column, on its "(". aPos is where
    /// the stored text starts (-1: at the current character). While a body is read the terminator
    /// ";" is "^", so the semicolons inside are symbols of their own.
    virtual void ReadObjBody(TDbObj* aObj, int aPos = -1);
    /// The default value at the current symbol, as written; a parenthesised default with its
    /// parentheses.
    virtual void ParseDefault(TDbObj* aObj, QString& aText);

    // --- Overridden operations
    void InitResWords() override;
    void ReadSy() override;
    /// Dialect 1 and AUTODDL on, then the script.
    void ParseScript(const QStringList& aScript, TObjs* aObjs) override;
    /// The statement loop.
    void ParseText() override;
    /// Also names the table and column CREATE TABLE is reading.
    QString GetScriptInfo() const override;
    /// The keyword code of Ident for the schema's server version.
    int FindResWord() override;
    /// In dialect 3, the name in double quotes when the server version needs them.
    QString QuoteIdent(const QString& aName) const override;
    /// The end of the text stands for the terminator of the last statement.
    void CheckSy(int aSymbol) override;
    /// Grant kinds, the indices that only enforce a constraint removed, the links of every SQL
    /// parse, and the users of each domain.
    void Link_Depend() override;
    /// Records the first record of the statement being read; it reaches OnAddStatement when the
    /// statement ends. Nothing read inside a body is a statement of the script.
    void AddStatement(TStatType aTyp, const QString& aObjName, TDbObject aObjType, TDbOperation aOperation,
                      const QString& aOwnName, TStatement*& aStatement) override;

    // --- The readers of definitions, shared with the body parser
    /// A data type with its clauses into aFld; aDomain when a domain is being defined.
    void ParseDataType(TFldData* aFld, TDmnData* aDomain = nullptr);
    /// True when the current symbol starts a data type.
    bool IsDataTypeSy() const;
    /// A column, parameter or result: its name, then its type. Null when no name stands there.
    std::unique_ptr<TFldData> ParseColumn(TDbObject aKind, TDbObj* aOwner, const QString& aOwnName);
    /// Identity, default, NOT NULL, COLLATE, BY VALUE / DESCRIPTOR, a domain's check or a column's
    /// constraints.
    void ParseColumnOptions(TFldData* aFld, TDmnData* aDomain);
    /// A constraint of the table aTable (of the column aColumn when given). Files it unless it
    /// belongs to an ignored IBE$ object; aRecord makes its statement record.
    void ParseConstraint(std::unique_ptr<TCtrData> aCtr, const QString& aTable, TFldData* aColumn,
                         bool aRecord);
    /// A procedure or function (also a package member or a local sub-routine) from its name on.
    /// Returns the routine read when it stays alive (filed or reused), else null.
    TPrcData* ParseProcedure(bool aFunc, TPkgData* aPackage = nullptr, bool aLocal = false);
    /// EXECUTE BLOCK from the word BLOCK on.
    void ParseExecuteBlock();
    /// "(" parameters ")" and RETURNS of a routine.
    void ParseParams(TPrcData* aPrc);
    /// An identifier optionally qualified by a package name: the last part (fPkgIdent and
    /// fObjIdent hold the parts).
    QString ReadQualifiedName();

protected:
    /// The parser that reads INPUT files; the body parser gives its own kind.
    virtual std::unique_ptr<TIbParser> newChildParser();

    TIBSQLServerVersionType Version() const;
    int Dialect() const;
    /// Sy is the word: its keyword (when it is one for the version) or an identifier so spelled.
    bool IsWord(IBWord aWord) const;
    /// Passes over the word when it stands there; otherwise reports it as missing and stays.
    bool NeedWord(IBWord aWord);
    /// Passes over the word when it stands there, matched as an identifier of that spelling only;
    /// otherwise reports it as a missing identifier and stays.
    bool NeedIdent(const QString& aWord);
    /// Passes over the word when it stands there (as IsWord matches); otherwise reports it as a
    /// missing identifier, whatever the version makes of it, and stays.
    bool NeedIdentWord(IBWord aWord);
    /// The name at the current symbol, moving past it; empty (reported) when none stands there.
    QString ReadName();
    /// Passes the ";" and then the terminator that may end a routine, package or block.
    void PassStatementEnd();
    /// The kind of the first of the words that Sy is (as IsWord matches), dboUnknown for none.
    TDbObject kindAt(std::span<const IBKindWord> aWords) const;
    /// Passes the kind's word and reads the name after it into aName: the object of that kind and
    /// name in Objs, or null.
    TDbObj* readNamedObject(TDbObject aKind, QString& aName);
    /// The symbol ends a statement (terminator or end of text).
    bool AtStatementEnd() const { return Sy == kTermSymbol || Sy == kEofSymbol; }
    /// Gives the record of the statement being read a description (DESCRIBE).
    void setRecordDescription(const QString& aText);

private:
    void ParseStatement();
    /// CREATE (or RECREATE, aRecreate) from the word after it.
    void ParseCreate(bool aRecreate);
    void ParseAlter();
    void ParseCreateTable(bool aGlobalTemporary);
    void ParseAlterTable();
    void ParseCreateIndex();
    void ParseAlterIndex();
    /// aReplace: a view of the name read earlier takes this definition (RECREATE, CREATE OR ALTER).
    void ParseCreateView(bool aReplace);
    void ParsePackage();
    void ParseTrigger(bool aAlter);
    void ParseCreateGenerator();
    void ParseException(bool aAlter);
    void ParseCreateDomain();
    void ParseDeclareFunction();
    void ParseCreateCollation();
    void ParseCreateRole();
    void ParseGrant();
    void ParseDescribe();
    void ParseComment();
    void ParseSet();
    void ParseSetTerm();
    void ParseDatabaseClause(bool aCreate);
    void ParseInput();
    void ParseDrop();
    /// Skips a data statement to its terminator and records it.
    void SkipStatement(TStatType aTyp, const QString& aObjName, TDbObject aObjType, TDbOperation aOperation);
    void ParseForeignKey(TCtrData* aCtr, bool aColumnForm);
    void ParseUsingIndex(TCtrData* aCtr);
    void ParseFieldList(NamedList<TFldData>& aList);
    /// The parameters or return values of a routine, "(" already read, up to and past ")".
    void ParseParamList(TPrcData* aPrc, NamedList<TFldData>& aList);
    /// The body after AS, read into aObj; a missing AS is reported.
    void ReadBodyAfterAs(TDbObj* aObj);
    /// The data-type symbol of the current symbol: identifiers the version reads as type words
    /// give that word's code.
    int TypeSy() const;
    /// True when "(" follows the current symbol directly (blanks aside).
    bool PeekParen() const;
    /// The primary key filed for a table, or null.
    TCtrData* primaryKeyOf(const QString& aTable);
    void ParseBlobClauses(TFldData* aFld);
    void ParseArrayBounds(TFldData* aFld);
    int ParseLength();
    /// ReadObjBody, with every statement record made meanwhile left out: nothing inside a body is
    /// a statement of the script.
    void ReadBody(TDbObj* aObj, int aPos);
    /// The base reading of a body: declarations and block, a block, a parenthesised expression or
    /// a view's query, found by their structure.
    void SkipBody(TDbObj* aObj);
    void SkipRoutineBody();
    void SkipBlock();
    /// Passes a parenthesised group; returns the index after its ")" (the current position when
    /// it is not closed).
    int SkipParenthesised();
    void SetGrantKinds();
    void RemoveConstraintIndices();
    void LinkDomainUsers();
    /// The statement's record, with its text up to aEnd.
    void EmitRecord(int aEnd);

    struct PendingRecord {
        bool Set = false;
        TStatType Typ = stStatement;
        QString ObjName;
        TDbObject ObjType = dboUnknown;
        TDbOperation Operation = odbUnknown;
        QString OwnName;
        bool HasDescription = false;
        QString Description;
    };
    PendingRecord mPending;
    bool mInStatementLoop = false;
    /// A handler ended its statement although no terminator was passed (SET TERM).
    bool mStatementEnded = false;
    int mBodyDepth = 0;
    bool mHasChildParser = false;
    /// The primary keys filed in this parse, by table, for the duplicate test.
    QHash<QString, TCtrData*> mPrimaryKeys;
    bool mPrimaryKeysKnown = false;
};

/// Splits a script into the statements an update-script executor runs, through the script parser
/// of the server version: each statement with its whole text (without terminator) and the line
/// it starts on (from 0), a comment between statements as a statement of its own (stComment).
/// Routines, triggers and EXECUTE BLOCK are block statements (stProcedure, stTrigger; packages
/// stPackage), which a script writes between SET TERM lines; SET TERM itself is none. Statements
/// the parser cannot read are reported to aMessages (when given) with their line.
std::vector<SplitStatement> IBScriptStatements(const QStringList& aScript, TIBSQLServerVersionType aVersion,
                                               TMsgManager* aMessages = nullptr);

} // namespace dravik

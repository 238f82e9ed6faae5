// The schema comparer's shared vocabulary: server kinds, object kinds, statement types, events,
// the small option records of other servers and the text routines that depend on the server kind.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class QObject;

namespace dravik {

class TStatement;

/// A set over an enumeration whose members are numbered 0..63, stored as bit n for member n
/// (the layout the comparer's stored option masks use).
template <class E> class EnumSet {
public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<E> members) {
        for (E e : members)
            mBits |= bit(e);
    }
    /// The set whose bits are `mask`.
    static constexpr EnumSet fromMask(std::uint64_t mask) {
        EnumSet s;
        s.mBits = mask;
        return s;
    }
    /// Members 0 to count - 1.
    static constexpr EnumSet firstMembers(int count) {
        return fromMask(count >= 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << count) - 1));
    }

    constexpr bool contains(E e) const { return (mBits & bit(e)) != 0; }
    constexpr void insert(E e) { mBits |= bit(e); }
    constexpr void erase(E e) { mBits &= ~bit(e); }
    constexpr bool isEmpty() const { return mBits == 0; }
    constexpr std::uint64_t mask() const { return mBits; }
    /// True when the sets share a member.
    constexpr bool intersects(EnumSet other) const { return (mBits & other.mBits) != 0; }

    constexpr EnumSet operator|(EnumSet other) const { return fromMask(mBits | other.mBits); }
    constexpr EnumSet operator&(EnumSet other) const { return fromMask(mBits & other.mBits); }
    constexpr EnumSet& operator|=(EnumSet other) {
        mBits |= other.mBits;
        return *this;
    }
    constexpr bool operator==(const EnumSet&) const = default;

private:
    static constexpr std::uint64_t bit(E e) { return std::uint64_t(1) << int(e); }
    std::uint64_t mBits = 0;
};

/// Server kinds. Dravik works with dbInterBase only; the others select other servers' texts.
enum TDatabaseType : int {
    dbAbstract = 0,
    dbInterBase = 1,
    dbSybaseASA = 2,
    dbMySQL = 3,
    dbOracle = 4,
    dbMSSQL = 5,
    dbPostgreSQL = 6,
    dbDB2 = 7,
    dbSybaseASE = 8,
    dbPervasiveSQL = 9,
    dbMSAccess = 10,
    dbParadox = 11,
    dbDBASE = 12,
    dbCustomOLEDB = 13,
};
using TDatabaseSetType = EnumSet<TDatabaseType>;

/// Access layer of a connection; only cnIBX and cnADO have bindings.
enum TconnectionType : int {
    cnAbstract = 0,
    cnIBX = 1,
    cnFIB = 2,
    cnIBO = 3,
    cnADO = 4,
    cnZEOS = 5,
    cnBDE = 6,
    cnDBX = 7,
    cnAnyDAC = 8,
    cnUIB = 9,
    cnODAC = 10,
    cnSAVCL = 11,
    cnMyDAC = 12,
    cnPostgresDAC = 13,
    cnIBDAC = 14,
    cnFireDAC = 15,
    cnUniDAC = 16,
};
using TConnectionSetType = EnumSet<TconnectionType>;

enum TDBCProtocol : int { ptTCP = 0, ptSPX = 1, ptNamedPipe = 2, ptLocal = 3 };

/// Kinds that take part in extraction, comparison and scripting.
enum TCmpObjType : int {
    coDomain = 0,
    coFunction = 1,
    coGenerator = 2,
    coException = 3,
    coTable = 4,
    coView = 5,
    coProcedure = 6,
    coTrigger = 7,
    coIndex = 8,
    coRole = 9,
    coGrant = 10,
    coRoleGrant = 11,
    coUserGrant = 12,
    coObjGrant = 13,
    coPrimaryKey = 14,
    coForeignKey = 15,
    coUnique = 16,
    coCheck = 17,
    coRule = 18,
    coDefault = 19,
    coCtrDefault = 20,
    coPackage = 21,
    coDescription = 22,
};
/// A set of TCmpObjType, stored as a 32-bit mask (all 23 members: hex 7FFFFF).
using TCmpObjSetType = EnumSet<TCmpObjType>;
/// Every member of TCmpObjType.
constexpr TCmpObjSetType kAllCmpObjTypes = TCmpObjSetType::firstMembers(23);

enum TCompareRoleType : int { crUnknownRole = 0, crMasterRole = 1, crTargetRole = 2 };

enum TExtractFromType : int { efUnknown = 0, efDatabase = 1, efScript = 2 };

/// Type of an update-script statement.
enum TStatType : int {
    stConnect = 0,
    stReconnect = 1,
    stCreateDb = 2,
    stSet = 3,
    stSetBlobFile = 4,
    st_Commit = 5,
    stStatement = 6,
    stComment = 7,
    stProcedure = 8,
    stTrigger = 9,
    stSetNames = 10,
    stCharSet = 11,
    stSqlDialect = 12,
    stDescription = 13,
    stSelect = 14,
    stInsert = 15,
    stUpdate = 16,
    stDelete = 17,
    stExecuteBlock = 18,
    stPackage = 19,
};

/// What a statement does to its object.
enum TDbOperation : int {
    odbUnknown = 0,
    odbCreate = 1,
    odbAlter = 2,
    odbDrop = 3,
    odbEmpty = 4,
    odbRestore = 5,
    odbEmptyCreate = 6,
    odbEmptyDrop = 7,
    odbSet = 8,
    odbCommit = 9,
    odbComment = 10,
    odbDescription = 11,
    odbInsert = 12,
    odbUpdate = 13,
    odbDelete = 14,
};

/// Kind code of an object or, for the members ending in List, of a whole list in a user interface.
enum TDbObject : int {
    dboUnknown = 0,
    dboTable = 1,
    dboProcedure = 2,
    dboTrigger = 3,
    dboFunction = 4,
    dboException = 5,
    dboIndex = 6,
    dboDomain = 7,
    dboView = 8,
    dboGenerator = 9,
    dboEvent = 10,
    dboField = 11,
    dboParam = 12,
    dboDatabase = 13,
    dboBlobFilter = 14,
    dboCollation = 15,
    dboConstraint = 16,
    dboPKey = 17,
    dboFKey = 18,
    dboUnique = 19,
    dboCheck = 20,
    dboReferences = 21,
    dboCtrDefault = 22,
    dboRole = 23,
    dboGrant = 24,
    dboRule = 25,
    dboDefault = 26,
    dboPackage = 27,
    dboPackageBody = 28,
    dboPublication = 29,
    dboSchema = 30,
    dboOperator = 31,
    dboOperatorClass = 32,
    dboExtension = 33,
    dboConversion = 34,
    dboUser = 35,
    dboUserGroup = 36,
    dboValidation = 37,
    dboExprIndex = 38,
    dboCount = 39,
    dboComputed = 40,
    dboDepend = 41,
    dboPrkList = 42,
    dboFrkList = 43,
    dboUnqList = 44,
    dboChkList = 45,
    dboDefList = 46,
    dboRefList = 47,
    dboIdxList = 48,
    dboExcList = 49,
    dboRolList = 50,
    dboGntList = 51,
    dboCdfList = 52,
    dboPrcList = 53,
    dboTrgList = 54,
    dboFncList = 55,
    dboRulList = 56,
    dboGnrList = 57,
    dboPkgList = 58,
    dboDmnList = 59,
    dboViwList = 60,
    dboFldList = 61,
    dboTblLIst = 62,
    dboPblList = 63,
    dboOprList = 64,
    dboOpcList = 65,
    dboCnvList = 66,
    dboEvtList = 67,
    dboCltList = 68,
    dboUseInList = 69,
    dboUseOfList = 70,
};

enum TParamInOutType : int { ioUnknown = 0, ioIn = 1, ioOut = 2, ioInout = 3, ioVariadic = 4 };

enum TTblOnCommit : int { tocUnknown = 0, tocDelete = 1, tocPreserve = 2 };

enum TGrantPrivilege : int {
    gntAll = 0,
    gntInsert = 1,
    gntUpdate = 2,
    gntDelete = 3,
    gntSelect = 4,
    gntExecute = 5,
    gntReferences = 6,
    gntConnect = 7,
    gntAlter = 8,
    gntCreateDatabaseLink,
    gntCreateSequence,
    gntCreateSession,
    gntCreateTrigger,
    gntCreateProcedure,
    gntCreateType,
    gntCreateSynonym,
    gntCreatePublicSynonym,
    gntDropSynonym,
    gntDropPublicSynonym,
    gntCreateTable,
    gntCreateView,
    gntCreateIndexType,
    gntCreateRule,
    gntCreateDefault,
    gntCreateFunction,
    gntCreateDatabase,
    gntBackupDatabase,
    gntBackupLog,
    gntDumpDatabase,
    gntDumpTransaction,
    gntViewAnyDatabase,
    gntTruncateTable,
    gntUpdateStatistics,
    gntDeleteStatistics,
    gntUnlimitedTableSpace,
    gntDropTable,
    gntDropView,
    gntDropTrigger,
    gntDropProcedure,
    gntDropSequence,
    gntDropType,
    gntDropIndexType,
    gntForceAnyTransaction,
    gntUsageOn = 43,
};
using TGrantPrivilegeSet = EnumSet<TGrantPrivilege>;

/// How descriptions are written: system-table updates, DESCRIBE or COMMENT ON statements.
enum TUpdateDescriptionType : int { udSysTables = 0, udDescribe = 1, udComment = 2 };

enum TOracleDataType : int {
    odUnknown = 0,
    odSimple = 1,
    odObject = 2,
    odVArray = 3,
    odAsTable = 4,
    odIsTable = 5,
};

enum TMySQLProcOptions : int {
    mpLanguageSql = 0,
    mpDeterministic = 1,
    mpNotDeterministic = 2,
    mpContainsSql = 3,
    mpNoSql = 4,
    mpReadsSqlData = 5,
    mpModifiesSqlData = 6,
    mpSqlSecurityDefiner = 7,
    mpSqlSecurityInvoker = 8,
};
using TMySqlProcOptionsSet = EnumSet<TMySQLProcOptions>;

enum TASASQLDialect : int { asaSybaseSQL = 0, asaTransactSQL = 1 };

/// Quoting rule of a container for dbCustomOLEDB.
enum TIdentQuoteType : int {
    iqAutoQuote = 0,
    iqNoneQuote = 1,
    iqSingleQuote = 2,
    iqDoubleQuote = 3,
    iqBrackQuote = 4,
};

/// Text encoding of script files.
enum TdbcEncode : int {
    encDefault = 0,
    encANSI = 1,
    encUnicode = 2,
    encBigEndianUnicode = 3,
    encUTF8 = 4,
    encUTF7 = 5,
};

// ---------------------------------------------------------------------------------------------
// Events. The engine's components report through them with the sending component first; an
// unassigned event is an empty function.

using TProgressUpdateEvent = std::function<void(QObject* Sender, int Value, int MaxValue)>;
using TProgressUpdateExEvent =
    std::function<void(QObject* Sender, bool Detailed, const QString& aText, int Value, int MaxValue)>;
using TLogNextLineEvent = std::function<void(QObject* Sender, const QString& LogText)>;
using TErrorMessageEvent = std::function<void(QObject* Sender, const QString& ErrText)>;
using TLoadScriptEvent =
    std::function<void(QObject* Sender, const QString& FileName, QStringList& aScript, bool& Loaded)>;
/// A parser hands one statement record to the executor; the handler sets Statement to the
/// statement it made (owned by the executor), or leaves it null.
using TAddStatementEvent = std::function<void(
    QObject* Sender, const QString& aText, TStatType aTyp, const QString& aObjName, TDbObject aObjType,
    TDbOperation aOperation, const QString& aOwnName, TStatement*& Statement)>;

// ---------------------------------------------------------------------------------------------
// Option records of other servers, with their DDL fragments (they stay empty on Firebird).

/// Oracle storage clause of a table, index or constraint.
class TTableSpace {
public:
    int PctFree = 0;
    int PctUsed = 0;
    int IniTrans = 0;
    int MaxTrans = 0;
    QString Storage;
    QString Cache;

    /// One line per non-zero number and for Storage and Cache, the whole trimmed.
    QString Def() const;
    /// Zeroes the numbers and empties Storage (Cache stays).
    void Clear();
    /// True when the four numbers are zero and Storage is empty.
    bool IsEmpty() const;
    /// Fills the zero or empty fields (numbers and Storage) of each record from the other.
    void AssignDiffs(TTableSpace& ATblSpace);
};

/// Oracle type directives.
class TTypeDirective {
public:
    bool NotInstantiable = false;
    bool NotFinal = false;
    bool Final = false;
    bool Instantiable = false;
    bool Overriding = false;

    QString Def() const;
};

/// MSSQL index options.
class TIndexOptions {
public:
    bool PadIndex = false;
    int FillFactor = 0;
    bool IgnoreDupKey = false;
    bool StatisticsNorecompute = false;
    bool AllowRowLocks = false;
    bool AllowPageLocks = false;
    bool SortInTempDb = false;
    bool DropExisting = false;
    bool Online = false;
    int MaxDop = 0;
    QString Using;

    /// "(" + the set options joined by ", " + ")", or empty.
    QString Def() const;
    /// Resets everything but Using.
    void Clear();
};

/// MSSQL full-text index options.
class TFullTextIndexOptions {
public:
    QString ChangeTracking;
    bool NoPopulation = false;
    bool StoplistOff = false;
    bool StoplistSys = false;
    QString StopListName;
    QString SearchPropertyList;

    QString Def() const;
    void Clear();
};

/// Text encodings of script files.
class TdbcEncoding {
public:
    /// The name of the encoding a TdbcEncode stands for ("UTF-8", "UTF-16LE", "UTF-16BE",
    /// "UTF-7", "WINDOWS-1252"). encDefault is the system's default, UTF-8 here.
    static QByteArray dbcGetEncoding(TdbcEncode aEncode);
    /// The text in that encoding, without byte-order mark. A character the encoding cannot hold
    /// becomes "?".
    static QByteArray dbcGetBytes(const QString& aValue, TdbcEncode aEncode);
};

// ---------------------------------------------------------------------------------------------
// Text routines that depend on the server kind.

/// CR LF, the line break of every statement text.
inline const QString kCRLF = QStringLiteral("\r\n");

/// The terminator appended to each statement: ";" CR LF; CR LF "go" CR LF for Sybase ASA and ASE;
/// CR LF "GO" CR LF for MSSQL.
QString DefaultTermString(TDatabaseType aType);
/// A string literal of the server kind: single quotes with embedded single quotes doubled
/// (InterBase/Firebird and most kinds), MySQL and PostgreSQL with their escapes.
QString QuoteStrByServer(const QString& aText, TDatabaseType aType);
/// The display name of a server version ("FireBird 4.0" for dbInterBase and 12); empty when the
/// index is out of range or the kind has no list.
QString ServerVersionName(TDatabaseType aType, int aVersion);
/// schema + "." + name, or the name alone when the schema is empty.
QString QualifiedName(const QString& aSchema, const QString& aName);
/// Converts the whole text to a 32-bit integer; false when anything is left over or it overflows.
bool TryParseInt(const QString& aText, int& aResult);

} // namespace dravik

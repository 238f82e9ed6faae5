// The option objects of the schema comparer: connection data, the server and its version, the
// facts read from a database, how a comparison behaves and how a script is written, with the DDL
// fragments they produce.
#pragma once

#include <QString>
#include <QStringList>

#include "src/common/dbcTypes.h"

namespace dravik {

/// InterBase/Firebird server versions, in this order.
enum TIBSQLServerVersionType : int {
    st_InterBase_4x = 0,
    st_InterBase_5x = 1,
    st_InterBase_6x = 2,
    st_FireBird_1x = 3,
    st_Yaffil_1x = 4,
    st_FireBird_15 = 5,
    st_InterBase_7x = 6,
    st_InterBase_75 = 7,
    st_Firebird_20 = 8,
    st_Firebird_21 = 9,
    st_Firebird_25 = 10,
    st_Firebird_30 = 11,
    st_Firebird_40 = 12,
    st_InterBase_2020 = 13,
};
/// Number of members of TIBSQLServerVersionType.
constexpr int kIBServerVersionCount = 14;

/// SQL dialect, 1 to 3.
using TIBSQLDialectType = int;

enum TMSSQLServerVersionType : int {
    st_MSSQL2000 = 0,
    st_MSSQL2005,
    st_MSSQL2008,
    st_MSSQL2012,
    st_MSSQL2014,
    st_MSSQL2016,
    st_MSSQL2017,
    st_MSSQL2019,
};
enum TASAServerVersionType : int { st_ASA5 = 0, st_ASA6, st_ASA7, st_ASA8, st_ASA9 };
enum TASEServerVersionType : int { st_ASE12 = 0 };
enum TPGSQLServerVersionType : int {
    st_PostgreSQL_7x = 0,
    st_PostgreSQL_8x,
    st_PostgreSQL_9x,
    st_PostgreSQL_10x,
    st_PostgreSQL_11x,
    st_PostgreSQL_12x,
};
enum TMySQLServerVersionType : int { st_MySQL_3x = 0, st_MySQL_4x, st_MySQL_5x };
enum TOracleServerVersionType : int {
    st_Oracle_7x = 0,
    st_Oracle_8x,
    st_Oracle_9x,
    st_Oracle_10x,
    st_Oracle_11x
};
enum TDB2ServerVersionType : int { st_DB2_8x = 0, st_DB2_9x, st_DB2_10x, st_DB2_11x };

/// True for the Firebird versions that refuse writes to system tables (3.0 and later); their
/// descriptions are always written as COMMENT ON statements.
constexpr bool isFirebird30OrLater(TIBSQLServerVersionType v) {
    return v == st_Firebird_30 || v == st_Firebird_40;
}

/// The server version a Firebird or InterBase version text names, as the server reports it
/// ("LI-V3.0.11.33703 Firebird 3.0", "WI-V6.3.2 Firebird 1.0", "WI-V7.5.1.80"). Firebird 4.0 and
/// every later Firebird give st_Firebird_40, the newest version the comparer knows. Answers false
/// (and leaves aVersion) when the text names no version it can tell.
bool ibServerVersionFromText(const QString& aText, TIBSQLServerVersionType& aVersion);

/// The server's default administrator password: a deployment setting that the program sets from
/// its configuration (no value is built in; empty until set). Containers give it to their
/// connection options. Never logged or shown.
QString defaultAdminPassword();
void setDefaultAdminPassword(const QString& aPassword);

/// Connection data of one database. Copy with Assign (or plain assignment).
class TConnectionOptions {
public:
    QString DatabaseName;
    QString UserName;
    /// A secret: never logged, shown or put on a command line.
    QString Password;
    QString RoleName;
    QString DBUserName;
    QString DBPassword;
    QString DBRoleName;
    int Port = 0;
    QString HostName;
    TDBCProtocol Protocol = ptTCP;
    bool UseWindowsAuthentication = false;
    QString ConnectionString;
    QString ClientLibrary;

    /// Empties every text, Port 0, no Windows authentication and Protocol ptLocal.
    void Clear();
    void Assign(const TConnectionOptions& Source) { *this = Source; }
};

/// How a comparison behaves (InterBase/Firebird).
class TIBCompareOptions {
public:
    bool DbCharsetCompare = false;
    bool FldCharsetCompare = false;
    TUpdateDescriptionType UpdateDescriptionMode = udSysTables;
    bool ModifySystemTables = false;
    bool GenerateCOMMIT = false;
    bool UseRECONNECT = true;
    bool AllowDataTypeConversion = false;
    bool UpdateFieldPosition = true;
    bool ExtractOnlyComparedObjects = true;
    bool IgnoreIBEObjects = true;

    /// Restores the values after construction, except ModifySystemTables, GenerateCOMMIT and
    /// AllowDataTypeConversion, which stay.
    void Clear();
    void Assign(const TIBCompareOptions& Source) { *this = Source; }
    void AssignTo(TIBCompareOptions& Dest) const { Dest = *this; }
};

/// Facts read from a database.
class TIBDatabaseOptions {
public:
    QString ServerVersion;
    QString ServerImplementation;
    int ODSMajorVersion = 0;
    int ODSMinorVersion = 0;
    int PageSize = 0;
    int ForcedWrites = 0;
    int SweepInterval = 0;
    int ReadOnly = 0;
    int NumBuffers = 0;
    int DBImplementationNo = 0;
    int DBImplementationClass = 0;
    int DBSQLDialect = 0;

    void Clear() { *this = TIBDatabaseOptions(); }
    void Assign(const TIBDatabaseOptions& Source) { *this = Source; }
    /// A comment with the facts; empty when no facts were read.
    QString Def() const;
};

/// The InterBase/Firebird server description: version, dialect, character set, compare options
/// and database facts.
class TIBServerOptions {
public:
    TIBSQLServerVersionType SQLServerVersion = st_Firebird_25;
    TIBSQLDialectType SQLDialect = 3;
    TIBCompareOptions IBCompareOptions;
    TIBDatabaseOptions IBDatabaseOptions;

    QString DBCharSet() const { return fDBCharSet; }
    /// Stores the value upper-cased.
    void setDBCharSet(const QString& Value) { fDBCharSet = Value.toUpper(); }

    /// Dialect 3, no character set, facts and compare options cleared; the version stays.
    void Clear();
    void Assign(const TIBServerOptions& Source) { *this = Source; }
    void AssignTo(TIBServerOptions& Dest) const { Dest = *this; }

    /// Sets SQLServerVersion from the version the connected server reported (the facts'
    /// ServerVersion). Answers false and keeps the version when the text cannot tell.
    bool adoptReportedServerVersion();

    /// "SET NAMES " + DBCharSet when one is set and it is not "NONE"; otherwise empty.
    QString DBCharSetDef() const;
    /// "SET SQL DIALECT 3" in dialect 3; otherwise empty.
    QString SQLDialectDef() const;
    /// The CREATE DATABASE statement for the connection (no terminator); empty without a name.
    /// Holds the password in clear: for execution only, never for display.
    QString CreateDatabaseDef(const TConnectionOptions& aConnection) const;
    /// The CONNECT statement for the connection (no terminator); empty without a name. Holds the
    /// password in clear: for execution only, never for display.
    QString ConnectDatabaseDef(const TConnectionOptions& aConnection) const;
    /// The facts comment.
    QString DBInfoDef() const { return IBDatabaseOptions.Def(); }
    /// DBInfoDef, then CR LF + each non-empty of DBCharSetDef, SQLDialectDef and
    /// ConnectDatabaseDef with ";".
    QString ConnectHeaderDef(const TConnectionOptions& aConnection) const;
    /// True when the on-disk structure is 10 or later, or, without facts, when the version is
    /// later than InterBase 5.
    bool ODS_GE10() const;
    /// Reads "name=value" lines (USER_NAME, PASSWORD, SQL_ROLE_NAME, LC_CTYPE) into the cleared
    /// connection options and DBCharSet.
    void ExtractDatabaseParams(const QStringList& aParams, TConnectionOptions& aConnection);

private:
    QString fDBCharSet;
};

/// The subsets of TIBServerOptions the executor, the table data comparer and the engine publish.
class TIBSQLExecOptions : public TIBServerOptions {};
class TIBTableDataComparerOptions : public TIBServerOptions {};
class TIBEngineOptions : public TIBServerOptions {};

/// How a script is generated.
class TScriptOptions {
public:
    bool GenerateScript = true;
    bool Connect = true;
    bool SQLDialect = true;
    bool DBCharSet = true;
    bool LocalSQL = false;
    QString FloatFormat;
    QString DateFormat;
    QString TimeFormat;
    QString DateTimeFormat;

    void Assign(const TScriptOptions& Source) { *this = Source; }
};

// ---------------------------------------------------------------------------------------------
// The other servers' options: data with their defaults, so every container carries one of each.

class TMSSQLCompareOptions {
public:
    bool IgnoreFileGroup = false;
    bool IgnoreSysName = true;
    /// When false, object names are stored upper-cased.
    bool CaseSensitiveIdentifiers = false;
    bool UpdateColumnPosition = false;
    void Clear() { *this = TMSSQLCompareOptions(); }
};

class TMSSQLDatabaseOptions {
public:
    QString Collation;
    bool AnsiNullDefault = false;
    bool AnsiNullsEnabled = false;
    bool QuotedIdentifiersEnabled = false;
    bool RecursiveTriggersEnabled = false;
    int Version = 0;
    int CompatibilityLevel = 0;
    void Clear() { *this = TMSSQLDatabaseOptions(); }
};

class TMSSQLServerOptions {
public:
    TMSSQLServerVersionType SQLServerVersion = st_MSSQL2000;
    QString Collation;
    QString DBCharSet;
    TMSSQLCompareOptions MSSQLCompareOptions;
    TMSSQLDatabaseOptions MSSQLDatabaseOptions;
    void Clear() { *this = TMSSQLServerOptions(); }
    void Assign(const TMSSQLServerOptions& Source) { *this = Source; }
};

class TMySQLCompareOptions {
public:
    bool CaseSensitiveIdentifiers = true;
    void Clear() { *this = TMySQLCompareOptions(); }
};

class TMySQLServerOptions {
public:
    TMySQLServerVersionType SQLServerVersion = st_MySQL_5x;
    QString CharSet;
    QString Names;
    TMySQLCompareOptions MySQLCompareOptions;
    void Clear() { *this = TMySQLServerOptions(); }
    void Assign(const TMySQLServerOptions& Source) { *this = Source; }
};

class TASACompareOptions {
public:
    bool CaseSensitiveIdentifiers = false;
    void Clear() { *this = TASACompareOptions(); }
};

class TASADatabaseOptions {
public:
    bool QuotedIdentifier = true;
    bool AnsiNull = true;
    QString DefaultCollation;
    QString Statistics;
    QString Date_Order;
    void Clear() { *this = TASADatabaseOptions(); }
};

class TASAServerOptions {
public:
    TASAServerVersionType SQLServerVersion = st_ASA9;
    TASACompareOptions ASACompareOptions;
    TASADatabaseOptions ASADatabaseOptions;
    void Clear() { *this = TASAServerOptions(); }
    void Assign(const TASAServerOptions& Source) { *this = Source; }
};

class TASECompareOptions {
public:
    bool IgnoreFileGroup = false;
    bool IgnoreSysName = true;
    bool CaseSensitiveIdentifiers = false;
    bool CompareDBOptions = true;
    void Clear() { *this = TASECompareOptions(); }
};

class TASEServerOptions {
public:
    TASEServerVersionType SQLServerVersion = st_ASE12;
    TASECompareOptions ASECompareOptions;
    void Clear() { *this = TASEServerOptions(); }
    void Assign(const TASEServerOptions& Source) { *this = Source; }
};

class TOracleCompareOptions {};
class TOracleServerOptions {
public:
    TOracleServerVersionType SQLServerVersion = st_Oracle_10x;
    TOracleCompareOptions OracleCompareOptions;
    void Clear() { *this = TOracleServerOptions(); }
    void Assign(const TOracleServerOptions& Source) { *this = Source; }
};

class TPgSQLCompareOptions {};
using TPGSQLCompareOptions = TPgSQLCompareOptions;
class TPGSQLServerOptions {
public:
    TPGSQLServerVersionType SQLServerVersion = st_PostgreSQL_8x;
    TPGSQLCompareOptions PGSQLCompareOptions;
    void Clear() { *this = TPGSQLServerOptions(); }
    void Assign(const TPGSQLServerOptions& Source) { *this = Source; }
};

class TDB2CompareOptions {};
class TDB2ServerOptions {
public:
    TDB2ServerVersionType SQLServerVersion = st_DB2_8x;
    TDB2CompareOptions DB2CompareOptions;
    void Clear() { *this = TDB2ServerOptions(); }
    void Assign(const TDB2ServerOptions& Source) { *this = Source; }
};

} // namespace dravik

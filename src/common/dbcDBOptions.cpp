// The option objects of the schema comparer and the DDL fragments they produce.
#include "src/common/dbcDBOptions.h"

#include <QRegularExpression>

namespace dravik {

namespace {

// The string lives inside the function, so it is built on first use and is ready even for a caller
// that runs during static initialisation. The reference returned lets setDefaultAdminPassword
// assign straight to the shared value that defaultAdminPassword copies out.
QString& adminPassword() {
    static QString password;
    return password;
}

// Expects major to be at least 1, which the caller checks; any major from 4 up gives
// st_Firebird_40.
TIBSQLServerVersionType firebirdVersion(int major, int minor) {
    if (major == 1)
        return minor >= 5 ? st_FireBird_15 : st_FireBird_1x;
    // 2.0 gives st_Firebird_20, 2.1 to 2.4 give st_Firebird_21, and 2.5 or later gives
    // st_Firebird_25.
    if (major == 2)
        return minor < 1 ? st_Firebird_20 : minor < 5 ? st_Firebird_21 : st_Firebird_25;
    if (major == 3)
        return st_Firebird_30;
    return st_Firebird_40;
}

TIBSQLServerVersionType interBaseVersion(int major, int minor) {
    if (major <= 4)
        return st_InterBase_4x;
    if (major == 5)
        return st_InterBase_5x;
    if (major == 6)
        return st_InterBase_6x;
    // Version 7.5 fails this test and falls through to the range below, so 7.1 gives
    // st_InterBase_7x and 7.5 gives st_InterBase_75.
    if (major == 7 && minor < 5)
        return st_InterBase_7x;
    // InterBase 2007 to 2017 (versions 8 to 13) speak 7.5's dialect as far as the comparer knows.
    if (major < 14)
        return st_InterBase_75;
    return st_InterBase_2020;
}

} // namespace

// Writes aVersion only when it returns true, so a caller may pass in its current version and keep
// it on failure. The Firebird pattern must run before the InterBase one: "WI-V6.3.2 Firebird 1.0"
// matches both, and the InterBase prefix alone would give st_InterBase_6x.
bool ibServerVersionFromText(const QString& aText, TIBSQLServerVersionType& aVersion) {
    if (aText.contains(QLatin1String("Yaffil"), Qt::CaseInsensitive)) {
        aVersion = st_Yaffil_1x;
        return true;
    }
    // Firebird appends its own version to the InterBase-compatible one ("WI-V6.3.2 Firebird 1.0").
    static const QRegularExpression firebird(QStringLiteral("Firebird\\s+(\\d+)\\.(\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = firebird.match(aText);
    if (m.hasMatch()) {
        const int major = m.captured(1).toInt();
        // A Firebird version below 1 ends the search here instead of falling back to the InterBase
        // prefix.
        if (major < 1)
            return false;
        aVersion = firebirdVersion(major, m.captured(2).toInt());
        return true;
    }
    // Anchored at the start and case-sensitive, hence the trimming of the text below. "WI-V7.5.1"
    // yields major 7 and minor 5.
    static const QRegularExpression interbase(QStringLiteral("^[A-Z]{2}-[A-Z](\\d+)\\.(\\d+)"));
    m = interbase.match(aText.trimmed());
    if (m.hasMatch()) {
        aVersion = interBaseVersion(m.captured(1).toInt(), m.captured(2).toInt());
        return true;
    }
    return false;
}

QString defaultAdminPassword() {
    return adminPassword();
}

void setDefaultAdminPassword(const QString& aPassword) {
    adminPassword() = aPassword;
}

void TConnectionOptions::Clear() {
    *this = TConnectionOptions();
    Protocol = ptLocal;
}

// Resets all but three settings, which are saved first because the assignment overwrites the whole
// object. TIBServerOptions::Clear goes through here, so they survive that as well.
void TIBCompareOptions::Clear() {
    const bool modifySystemTables = ModifySystemTables;
    const bool generateCommit = GenerateCOMMIT;
    const bool allowConversion = AllowDataTypeConversion;
    *this = TIBCompareOptions();
    ModifySystemTables = modifySystemTables;
    GenerateCOMMIT = generateCommit;
    AllowDataTypeConversion = allowConversion;
}

QString TIBDatabaseOptions::Def() const {
    QString text;
    if (!ServerVersion.isEmpty())
        text += QStringLiteral("   Server version: ") + ServerVersion + QStringLiteral(" ") + kCRLF;
    // With no ODS version the whole block is left out, page size and cache included.
    if (ODSMajorVersion > 0) {
        // 64-bit: a large cache of large pages overflows 32 bits.
        const qint64 cacheKb = qint64(NumBuffers) * qint64(PageSize) / 1024;
        // For example, 2048 cache pages of 4096 bytes are shown as 8192 Kb.
        text += QStringLiteral("   SQLDialect: %1. ODS: %2.%3. Forced writes: %4. Sweep inteval: %5.\r\n"
                               "   Page size: %6. Cache pages: %7 (%8 Kb). Read-only: %9. ")
                    .arg(DBSQLDialect)
                    .arg(ODSMajorVersion)
                    .arg(ODSMinorVersion)
                    .arg(ForcedWrites != 0 ? QStringLiteral("On") : QStringLiteral("Off"))
                    .arg(SweepInterval)
                    .arg(PageSize)
                    .arg(NumBuffers)
                    .arg(cacheKb)
                    .arg(ReadOnly != 0 ? QStringLiteral("True") : QStringLiteral("False"));
    }
    if (text.isEmpty())
        return text;
    // Either block starts with three blanks; the comment opener replaces the first two, so the
    // text stays aligned. A new leading block must keep that indent, or mid(2) cuts into its
    // words.
    return QStringLiteral("/*") + text.mid(2) + QStringLiteral("*/");
}

// SQLServerVersion is not reset here and keeps its value.
void TIBServerOptions::Clear() {
    SQLDialect = 3;
    fDBCharSet.clear();
    IBDatabaseOptions.Clear();
    IBCompareOptions.Clear();
}

// Needs IBDatabaseOptions.ServerVersion to be filled in beforehand; text that cannot be recognised
// leaves SQLServerVersion as it was.
bool TIBServerOptions::adoptReportedServerVersion() {
    TIBSQLServerVersionType version = SQLServerVersion;
    if (!ibServerVersionFromText(IBDatabaseOptions.ServerVersion, version))
        return false;
    SQLServerVersion = version;
    return true;
}

QString TIBServerOptions::DBCharSetDef() const {
    if (fDBCharSet.isEmpty() || fDBCharSet == QLatin1String("NONE"))
        return {};
    return QStringLiteral("SET NAMES ") + fDBCharSet;
}

QString TIBServerOptions::SQLDialectDef() const {
    return SQLDialect == 3 ? QStringLiteral("SET SQL DIALECT 3") : QString();
}

// Returns the statement without a terminator, or an empty string when there is no database name.
QString TIBServerOptions::CreateDatabaseDef(const TConnectionOptions& aConnection) const {
    if (aConnection.DatabaseName.isEmpty())
        return {};
    QString r = QStringLiteral("CREATE DATABASE ") + QuoteStrByServer(aConnection.DatabaseName, dbInterBase);
    if (!aConnection.UserName.isEmpty() || !aConnection.Password.isEmpty()) {
        r += kCRLF;
        if (!aConnection.UserName.isEmpty())
            r += QStringLiteral(" USER ") + QuoteStrByServer(aConnection.UserName, dbInterBase);
        if (!aConnection.Password.isEmpty())
            r += QStringLiteral(" PASSWORD ") + QuoteStrByServer(aConnection.Password, dbInterBase);
    }
    if (IBDatabaseOptions.PageSize != 0)
        r += kCRLF + QStringLiteral("PAGE_SIZE ") + QString::number(IBDatabaseOptions.PageSize);
    // Unlike in DBCharSetDef, a character set of "NONE" is written out here.
    if (!fDBCharSet.isEmpty())
        r += QStringLiteral("  DEFAULT CHARACTER SET ") + fDBCharSet;
    return r;
}

QString TIBServerOptions::ConnectDatabaseDef(const TConnectionOptions& aConnection) const {
    if (aConnection.DatabaseName.isEmpty())
        return {};
    QString r = QStringLiteral("CONNECT ") + QuoteStrByServer(aConnection.DatabaseName, dbInterBase);
    if (!aConnection.UserName.isEmpty())
        r += QStringLiteral(" USER ") + QuoteStrByServer(aConnection.UserName, dbInterBase);
    if (!aConnection.Password.isEmpty())
        r += QStringLiteral(" PASSWORD ") + QuoteStrByServer(aConnection.Password, dbInterBase);
    if (!aConnection.RoleName.isEmpty())
        r += QStringLiteral(" ROLE ") + QuoteStrByServer(aConnection.RoleName, dbInterBase);
    return r;
}

// SET NAMES and SET SQL DIALECT come before CONNECT because they govern the connection opened
// after them. Empty parts are skipped along with their semicolon.
QString TIBServerOptions::ConnectHeaderDef(const TConnectionOptions& aConnection) const {
    QString r = DBInfoDef();
    for (const QString& part : {DBCharSetDef(), SQLDialectDef(), ConnectDatabaseDef(aConnection)})
        if (!part.isEmpty())
            r += kCRLF + part + QLatin1Char(';');
    return r;
}

// Either source is enough, so an ODS version of 0 still gives true for a later server version. The
// second test relies on the order of the enumerators.
bool TIBServerOptions::ODS_GE10() const {
    return IBDatabaseOptions.ODSMajorVersion > 9 || SQLServerVersion > st_InterBase_5x;
}

// Wipes aConnection first, so its database name is lost too. The character set goes to this object
// instead and stays unchanged when no LC_CTYPE line occurs. If a name is repeated, the last line
// wins.
void TIBServerOptions::ExtractDatabaseParams(const QStringList& aParams, TConnectionOptions& aConnection) {
    aConnection.Clear();
    for (const QString& line : aParams) {
        // Only the first equals sign splits the line, so "sql_role_name=A=B" gives the role "A=B".
        // Blanks around the sign are not removed, and a name followed by one matches nothing.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = line.left(eq).toUpper();
        const QString value = line.mid(eq + 1);
        if (name == QLatin1String("USER_NAME"))
            aConnection.UserName = value;
        else if (name == QLatin1String("PASSWORD"))
            aConnection.Password = value;
        else if (name == QLatin1String("SQL_ROLE_NAME"))
            aConnection.RoleName = value;
        else if (name == QLatin1String("LC_CTYPE"))
            setDBCharSet(value);
    }
}

} // namespace dravik

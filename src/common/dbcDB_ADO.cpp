// The OLE DB connection string of the schema comparer's ADO binding, built for each server kind.
#include "src/common/dbcDB_ADO.h"

namespace dravik {

namespace {

// A bare database name (no folder, no extension) names a database of the server, anything else
// its file.
bool isBareName(const QString& aName) {
    // For example payroll is bare, while payroll.db, data/payroll and C:payroll are taken as
    // files. An empty name would count as bare, so the caller tests for it first.
    return !aName.contains(u'/') && !aName.contains(u'\\') && !aName.contains(u':') && !aName.contains(u'.');
}

} // namespace

QString BuildADOConnectionString(TDatabaseType aDatabaseType, const QString& aHostName,
                                 const QString& aDatabaseName, TDBCProtocol aProtocol, int aPort,
                                 bool aMaskPassword, bool aWindowsAuthentication, const QString& aPassword,
                                 const QString& aUserName) {
    QString r;
    switch (aDatabaseType) {
    case dbSybaseASA:
        r = QStringLiteral("Provider=ASAProv;");
        if (!aHostName.isEmpty())
            r += QStringLiteral("Extended Properties=\"ServerName=") + aHostName + QStringLiteral("\";");
        if (!aDatabaseName.isEmpty())
            r += (isBareName(aDatabaseName) ? QStringLiteral("DBN=") : QStringLiteral("DBF=")) +
                 aDatabaseName + u';';
        break;
    case dbOracle:
        // The host name, when given, is the data source; otherwise the database name takes its
        // place, so one of the two has to name the Oracle service.
        r = QStringLiteral("Provider=OraOLEDB.Oracle;Data Source=") +
            (aHostName.isEmpty() ? aDatabaseName : aHostName) + u';';
        break;
    case dbMSSQL:
        r = QStringLiteral("Provider=SQLOLEDB;Initial Catalog=") + aDatabaseName +
            QStringLiteral(";Data Source=") + aHostName + u';';
        // The protocol plays a part only for this server kind: TCP names the network library,
        // while another protocol leaves the choice to the provider.
        if (aProtocol == ptTCP)
            r += QStringLiteral("Network Library=DBMSSOCN;");
        // Windows authentication is settled inside this part of the string, which is why the user
        // and password parts are skipped for it further down.
        r += aWindowsAuthentication ? QStringLiteral("Integrated Security=SSPI;Persist Security Info=False;")
                                    : QStringLiteral("Persist Security Info=True;");
        break;
    case dbPostgreSQL:
        r = QStringLiteral("Provider=PostgreSQL;");
        if (!aHostName.isEmpty())
            r += QStringLiteral("Data Source=") + aHostName + u';';
        if (!aDatabaseName.isEmpty())
            r += QStringLiteral("Location=") + aDatabaseName + u';';
        break;
    case dbDB2:
        r = QStringLiteral("Provider=IBMDADB2;");
        // The port is attached to the host and falls back to 50000: host db1 with port 0 gives
        // "Location=db1:50000;" and with port 50001 "Location=db1:50001;". Without a host the port
        // is dropped.
        if (!aHostName.isEmpty())
            r += QStringLiteral("Location=") + aHostName +
                 (aPort != 0 ? u':' + QString::number(aPort) + u';' : QStringLiteral(":50000;"));
        r += QStringLiteral("Persist Security Info=True;");
        if (!aDatabaseName.isEmpty())
            r += QStringLiteral("Data Source=") + aDatabaseName + u';';
        break;
    case dbSybaseASE:
        r = QStringLiteral("Provider=Sybase.ASEOLEDBProvider;");
        if (!aHostName.isEmpty()) {
            // Here the port follows the host after a comma, as in "db1,5000", and is left out when
            // it is 0.
            r += QStringLiteral("Server Name=") + aHostName;
            if (aPort != 0)
                r += u',' + QString::number(aPort);
            r += u';';
        }
        if (!aDatabaseName.isEmpty())
            r += QStringLiteral("Initial Catalog=") + aDatabaseName + u';';
        r +=
            QStringLiteral("Optimize Prepare=Partial;Select Method=Direct;Raise Error Behavior=MS Compatible;"
                           "Print Statement Behavior=MS Compatible;Extended ErrorInfo=FALSE;"
                           "Stored Proc Row Count=Last Statement Only;");
        break;
    case dbPervasiveSQL:
        r = QStringLiteral("Provider=PervasiveOLEDB;");
        if (!aHostName.isEmpty())
            r += QStringLiteral("Location=") + aHostName + u';';
        if (!aDatabaseName.isEmpty())
            r += QStringLiteral("Data Source=") + aDatabaseName + u';';
        r += QStringLiteral("Persist Security Info=False;");
        break;
    case dbMSAccess:
    case dbCustomOLEDB:
        // For these two kinds the database name is already a complete connection string, handed
        // back as it stands without the user and password parts added below.
        return aDatabaseName;
    default:
        break;
    }
    if (aDatabaseType == dbMSSQL && aWindowsAuthentication)
        return r;
    if (!aUserName.isEmpty())
        r += QStringLiteral("User ID=") + aUserName + u';';
    // The mask has a fixed length of seven characters, so it does not tell how long the real
    // password is.
    if (!aPassword.isEmpty())
        r += QStringLiteral("Password=") + (aMaskPassword ? QStringLiteral("*******") : aPassword) + u';';
    else if (aDatabaseType == dbSybaseASE)
        r += QStringLiteral("Pasword=\"\";");
    return r;
}

} // namespace dravik

// The OLE DB connection string of the schema comparer's ADO binding, built for each server kind.
#pragma once

#include <QString>

#include "src/common/dbcTypes.h"

namespace dravik {

/// The OLE DB connection string for a server kind: the provider part, then "User ID=...;" and
/// "Password=...;" (except for MS Access, custom OLE DB and MSSQL with Windows authentication).
/// With aMaskPassword the password is written as "*******"; the text is then safe to show or
/// log, and without it the text holds the password in clear (for a provider only). Empty for a
/// server kind without an OLE DB mapping. \note thread safe
QString BuildADOConnectionString(TDatabaseType aDatabaseType, const QString& aHostName,
                                 const QString& aDatabaseName, TDBCProtocol aProtocol, int aPort,
                                 bool aMaskPassword, bool aWindowsAuthentication, const QString& aPassword,
                                 const QString& aUserName);

} // namespace dravik

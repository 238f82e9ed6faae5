// The service query: the Firebird server service's configuration, read from systemd unit files.
#pragma once

#include <QString>
#include <QStringList>

namespace vendrel {

/// Name of the server's default instance as installers and the probe ask for it.
inline constexpr const char* kDefaultInstanceName = "FirebirdServerDefaultInstance";

/// Environment variable holding the unit-file folders to search (separated by ':').
inline constexpr const char* kUnitPathVariable = "VENDREL_UNIT_PATH";

/// Where the service query looks for unit files, in systemd's order of precedence.
struct ServiceQuerySettings {
    /// Folders searched for unit files; a unit found in an earlier folder hides the same name later.
    QStringList unitFolders;

    /// The folders systemd itself reads (/etc, /run, /lib, /usr/lib).
    static QStringList defaultUnitFolders();
    /// The folders named by VENDREL_UNIT_PATH in the process environment, or the defaults.
    static ServiceQuerySettings fromEnvironment();
};

/// One unit as the query reports it.
struct ServiceConfig {
    QString serviceName;    ///< unit name without ".service", e.g. "firebird3.0"
    QString startType;      ///< "2   AUTO_START" when enabled, "3   DEMAND_START" otherwise
    QString binaryPathName; ///< the program and arguments the unit starts
    QString displayName;    ///< the unit's description
};

/// Runs the service query for `arguments` ("qc" and a service name) and returns all it writes,
/// as the service controller would: on success the lines "SERVICE_NAME: ...", "START_TYPE : ...",
/// "BINARY_PATH_NAME : ..." and "DISPLAY_NAME : ..."; for a service that does not exist an error
/// text without any of those keys. The name FirebirdServerDefaultInstance stands for the installed
/// Firebird server's unit (a non-template unit "firebird*.service", an enabled one first, then by
/// name); any other name is looked up as a unit of that name.
/// Throws plat::Error for an unknown command and plat::IoError when a unit file cannot be read.
QString runServiceQuery(const QStringList& arguments, const ServiceQuerySettings& settings);

/// The configuration of the unit `serviceName` stands for, or an empty serviceName when none
/// exists. Throws plat::IoError when a unit file cannot be read.
ServiceConfig queryServiceConfig(const QString& serviceName, const ServiceQuerySettings& settings);

} // namespace vendrel

// kelb7's global state: settings from the INI file, folders, the current selection, hand-over values.
#pragma once

#include <QString>
#include <array>

namespace kelb {

/// Number of unit systems (0 English, 1 metric) and of quantity kinds in UnitCaptions.
constexpr int kUnitSystems = 2;
constexpr int kUnitQuantities = 15;

/// The two administrator passwords of the database servers. They are settings kept apart from
/// the INI file in a file only the user can read; never logged, shown or put on a command line.
struct AdminPasswords {
    /// The server-default administrator password, used when `CfgDatabaseVersion` is "2".
    QString ServerDefault = QStringLiteral("rkvnpwdoz");
    /// The administrator password of the 5.0 server, used for every other version text.
    QString Server50 = QStringLiteral("Tq9%kWv3&hNj");
};

/// The program's global state as one object: main() owns it inside the application context, and
/// each test builds a fresh one. Field names are the program's own; everything starts zeroed
/// (strings empty, numbers 0, flags false) and only start-up, the INI routines and the forms
/// named beside each field change it. Folders end with "/". Not thread safe (GUI thread only).
struct KelbGlobals {
    // --- Settings (INI file; ReadIniSettings / WriteIniSettings of kelb_utils)
    QString CfgDatabase;                 ///< General/Database: the project database
    QString CfgDatabaseAlt;              ///< General/DatabaseAlt: the database the Toggle button switches to
    QString CfgDatabaseVersion;          ///< General/DatabaseVersion: "2" or "5", selects the admin password
    bool CfgDebug = false;               ///< General/Debug
    bool CfgCustomExport = false;        ///< General/CustomExport
    bool CfgShowToggle = false;          ///< General/ShowToggle
    int CfgDisclaimerOption = 0;         ///< General/DisclaimerOption: 0 shows the disclaimer at every start
    int CfgDaysToKeepLogFile = 0;        ///< General/DaysToKeepLogFile: 0 or less deletes no log
    bool CfgNeverDeleteLogFiles = false; ///< General/NeverDeleteLogFiles
    int CfgUpdatesOption = 0;            ///< General/KELBUpdates: 0 checks for updates after start-up
    QString CfgFirebirdBinPath;          ///< Backup/PathFirebirdBin: folder of gbak
    QString CfgBackupDir;                ///< Backup/BackupDir
    QString CfgUpdateDownloadOpt;        ///< Update/UpdateDownloadOpt: "Default" or "Alternate"
    QString CfgUpdateDownloadPath;       ///< Update/UpdateDownloadAlterPath
    QString CfgUpdateDatabaseFile;       ///< Update/UpdateDatabaseFileName
    QString CfgUpdateHost;               ///< Update/UpdateHost: the site the update check asks (host[:port])

    /// The administrator passwords (a settings file of their own, not the INI file).
    AdminPasswords CfgAdminPasswords;

    // --- Folders and files (start-up)
    QString WorkFolderName; ///< "MyKELB7"
    QString ExeDir;         ///< folder of the program file
    QString UserDir;        ///< documents folder + "MyKELB7/"
    QString LogsDir;        ///< UserDir + "logs/"
    QString TempDir;        ///< UserDir + "temp/"
    QString DataDir;        ///< UserDir + "data/"
    QString UserBackupDir;  ///< UserDir + "backup/"
    QString IniFileName;    ///< UserDir + "KELB7.ini"
    QString HelpFileName;   ///< ExeDir + "KELB7.chm"

    // --- Current selection and hand-over values
    int CurrentProjectID = 0;   ///< PR_ID of the current project, -1 for none (0 until the main form shows)
    QString CurrentProjectCode; ///< PR_CODE of the current project
    int CurrentScenarioID = 0;  ///< SC_ID the scenario editor hands to a tool form
    int CurrentGridID = 0;      ///< GP_ID the grid export writes
    int AltDatabaseActive = 0;  ///< 0: CfgDatabase is connected, 1: CfgDatabaseAlt
    bool DisclaimerAtStart = false;
    QString ServerVersion; ///< version text last fetched by the update check
    bool DownloadCompleted = false;
    double MapLongitude = 0.0;
    double MapLatitude = 0.0;
    QString MapProjectCode;

    /// Unit suffixes appended to captions, [unit system][quantity] (see start-up for the table).
    std::array<std::array<QString, kUnitQuantities>, kUnitSystems> UnitCaptions;
};

} // namespace kelb

// The main form's work without widgets: version record, start-up procedure, menu table and its checks,
// database toggle.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace plat::db {
class Database;
class Transaction;
} // namespace plat::db

namespace kelb {

/// The text of precondition A when the database file is missing.
inline constexpr char kMsgDatabaseNotAvailable[] =
    "The database file is not available. Select a valid database file through settings to continue.";
/// The text shown when the current project is not (or no longer) valid.
inline constexpr char kMsgProjectNotValid[] =
    "A project was not selected or the current project is not valid. \r\n"
    "Scenarios cannot be accessed without selecting a project.";
/// The manual's file name in the program folder.
inline constexpr char kManualFileName[] = "KELB7.pdf";
/// Shown, with the manual's path, when no application opens the manual.
inline constexpr char kMsgManualNotOpened[] =
    "No application could be started to open the users manual (a PDF viewer is needed):\r\n";
/// The help context the "Context Sensitive Help" command shows, and that of "Latest Updates".
inline constexpr int kMainHelpContext = 10000;
inline constexpr int kLatestUpdatesHelpContext = 64000;
/// What the status bar's database panel shows when no database is connected.
inline constexpr char kNotConnectedText[] = "(not connected)";

/// What a menu command needs before its form opens: nothing, an available database file (A), or
/// A plus a chosen, still existing project (B).
enum class MenuPrecondition { None, DatabaseFile, CurrentProject };

/// One item of the main menu as the main form builds it.
struct MenuItemDef {
    const char* menu;    ///< top-level menu caption ("Projects", "Analysis", ...)
    const char* caption; ///< item caption, verbatim
    const char* name;    ///< component name (objectName of the action)
    int helpContext;     ///< 0 when the item has none
    MenuPrecondition precondition;
    bool separatorBefore; ///< a separator line precedes the item in its menu
};

/// The whole main menu in order: six menus, twenty items.
extern const std::array<MenuItemDef, 20> kMainMenu;

/// "%2.2d.%2.2d.%2.2d.%2.2d" of the four parts of \p programVersion ("7.1.2" gives
/// "07.01.02.00"; missing parts are 0, parts that are no number are 0).
QString versionTextFrom(const QString& programVersion);

/// Whether the database named \p databaseName can be used: a local file must exist; a server
/// name ("host:path") is taken as available, the connect then reports what is wrong.
bool databaseAvailable(const QString& databaseName);

/// Receives one log line.
using LogLine = std::function<void(const QString& line)>;

/// What InitializeDB did.
enum class InitializeDbOutcome { NoDatabaseFile, NotConnected, Done };

/// Records \p versionText in VERSION_DB unless a row with it exists (one row per version, written
/// in \p mainTransaction and committed). Does nothing when the file \p cfgDatabase is missing,
/// and nothing but a log line when \p database is not connected; the caller runs the start-up
/// procedure only after Done. Throws plat::DbError from the engine; the row is then rolled back.
InitializeDbOutcome recordProgramVersion(plat::db::Database& database, const QString& cfgDatabase,
                                         plat::db::Transaction& mainTransaction, const QString& versionText,
                                         const LogLine& log);

/// Runs RUN_AUTO_EXEC in \p transaction and commits; on failure rolls back and rethrows, so the
/// transaction never carries half a start-up run into a later commit.
void runAutoExec(plat::db::Transaction& transaction);

/// Number of VERSION_DB rows that hold \p versionText.
int versionRowCount(plat::db::Transaction& transaction, const QString& versionText);

/// Whether PROJECTS holds the row \p projectId; commits \p transaction before and after when it
/// is active (the check runs in the main form's own transaction).
bool projectExists(plat::db::Transaction& transaction, int projectId);

/// The code of project \p projectId, empty when there is none.
QString projectCode(plat::db::Transaction& transaction, int projectId);

/// The outcome of switching the connection.
struct ToggleOutcome {
    bool switched = false; ///< the new database is connected
    QString connectedName; ///< the database connected now, empty when none is
    QString error;         ///< the failure's text when not switched
};

/// Disconnects \p database (active transactions end by their default action) and connects it to
/// \p target. When that fails, connects the previous database again and answers not switched
/// with the error; the caller changes its state only on success.
ToggleOutcome switchDatabase(plat::db::Database& database, const QString& target);

/// The About box's text for \p versionText and the program file's last-write date \p releaseDate
/// ("yyyy-mm-dd").
QString aboutText(const QString& versionText, const QString& releaseDate);

} // namespace kelb

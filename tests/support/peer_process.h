// Another process on the same embedded database: isql-fb run with the suite's engine set-up, as a
// second user's program works on a project database.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace kelb::test {

/// Runs isql-fb (user SYSDBA, charset WIN1252) on \p database with \p script on its standard
/// input and waits for it to end; answers its output (standard output and error). \p exitCode
/// (may be null) receives its exit code, -1 when it did not start or crashed. A script should
/// end in "commit;" and "quit;".
QString runIsql(const QString& database, const QString& script, int* exitCode = nullptr,
                const QProcessEnvironment& environment = {});

/// What the form shows when a command lost a race against another user's program, up to the engine's
/// text that follows it: "Error: " + \p subject + " because another user changed it at the same
/// time. Nothing was stored." and a line break.
QString lostRaceShown(const QString& subject);

/// Whether \p shown is what the form shows when a command lost a race (lostRaceShown() of
/// \p subject), with \p detail in the engine's text that follows.
::testing::AssertionResult showsLostRace(const QString& shown, const QString& subject, const QString& detail);

/// The id of a process that has ended: it stands for a program killed while it wrote a file named
/// after its process id.
qint64 endedProcessId();

/// An isql-fb kept running on \p database: each send() runs at once in its one open transaction,
/// so an update sent and not committed holds its rows locked, as another user's pending edit
/// does. The destructor rolls that transaction back and ends the process.
class IsqlSession {
public:
    explicit IsqlSession(const QString& database);
    ~IsqlSession();
    IsqlSession(const IsqlSession&) = delete;
    IsqlSession& operator=(const IsqlSession&) = delete;

    /// Sends \p statements (each ended by ";").
    void send(const QString& statements);
    /// Waits until row \p where of \p table is locked by this session's pending change (probed
    /// from \p database in this process); false after about ten seconds.
    bool waitForLock(const QString& table, const QString& where);
    /// Rolls back and ends the process; answers its output.
    QString finish();

private:
    QString mDatabase;
    std::unique_ptr<QProcess> mProcess;
};

} // namespace kelb::test

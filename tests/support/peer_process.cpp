// Another process on the same embedded database: isql-fb run with the suite's engine set-up, as a
// second user's program works on a project database.
#include "tests/support/peer_process.h"

#include "platform/db/database.h"
#include "platform/db/engine.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "tests/support/test_database.h"

#include <QElapsedTimer>
#include <QThread>

namespace kelb::test {

namespace {

// Shared by runIsql() and IsqlSession, so both attach with the same user and character set.
QStringList isqlArguments(const QString& database) {
    return {QStringLiteral("-q"),  QStringLiteral("-user"),   QStringLiteral("SYSDBA"),
            QStringLiteral("-ch"), QStringLiteral("WIN1252"), database};
}

} // namespace

QString runIsql(const QString& database, const QString& script, int* exitCode,
                const QProcessEnvironment& environment) {
    QProcess isql;
    // An empty environment stands for the suite's own set-up, so a caller cannot ask for a truly
    // empty one.
    isql.setProcessEnvironment(environment.isEmpty() ? plat::db::childProcessEnvironment() : environment);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), isqlArguments(database));
    if (!isql.waitForStarted(10000)) {
        if (exitCode)
            *exitCode = -1;
        return QStringLiteral("isql-fb did not start");
    }
    isql.write(script.toUtf8());
    // Ends the script's input; without this a script lacking "quit;" would keep isql-fb waiting
    // for more until the time limit.
    isql.closeWriteChannel();
    isql.waitForFinished(60000);
    if (exitCode)
        *exitCode = isql.exitStatus() == QProcess::NormalExit ? isql.exitCode() : -1;
    return QString::fromUtf8(isql.readAll());
}

// The input channel is left open, unlike in runIsql(): that keeps isql-fb and its transaction
// alive from one send() to the next.
IsqlSession::IsqlSession(const QString& database)
    : mDatabase(database), mProcess(std::make_unique<QProcess>()) {
    mProcess->setProcessEnvironment(plat::db::childProcessEnvironment());
    mProcess->setProcessChannelMode(QProcess::MergedChannels);
    mProcess->start(QStringLiteral("isql-fb"), isqlArguments(database));
    mProcess->waitForStarted(10000);
}

IsqlSession::~IsqlSession() {
    // After an explicit finish() the process has ended, so nothing is sent to it a second time.
    if (mProcess->state() != QProcess::NotRunning)
        finish();
}

void IsqlSession::send(const QString& statements) {
    // The line break completes the input line, so isql-fb can act on the statement. Waiting pushes
    // the bytes out without an event loop, but it does not show that the statement has run;
    // waitForLock() is there for that.
    mProcess->write((statements + QLatin1Char('\n')).toUtf8());
    mProcess->waitForBytesWritten(5000);
}

// Tries a read about every 50 ms on a connection of its own and takes a database error as the sign
// of the lock. Both arguments are pasted into the SQL text, so they must be valid there: "T" and
// "ID = 3" give "select count(*) from T where ID = 3".
bool IsqlSession::waitForLock(const QString& table, const QString& where) {
    plat::db::Database probe(mDatabase, TestDatabase::params());
    probe.connect();
    // A reader without record versions stops at a row another transaction has changed and not
    // committed; with nowait it says so at once instead of waiting.
    plat::db::Transaction t(&probe, {QStringLiteral("read"), QStringLiteral("read_committed"),
                                     QStringLiteral("no_rec_version"), QStringLiteral("nowait")});
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        try {
            plat::db::Statement s(&t, QStringLiteral("select count(*) from %1 where %2").arg(table, where));
            s.open();
            s.close();
            t.commit();
        } catch (const plat::DbError&) {
            // The error may come with or without a transaction open, and only an open one is
            // rolled back.
            if (t.inTransaction())
                t.rollback();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

QString IsqlSession::finish() {
    // The rollback drops what was sent and not committed and so frees its row locks; work already
    // committed stays. The input is closed afterwards, so no send() can follow.
    mProcess->write("rollback;\nquit;\n");
    mProcess->closeWriteChannel();
    mProcess->waitForFinished(30000);
    // Nothing reads the output earlier, so this is the session's whole output since its start.
    return QString::fromUtf8(mProcess->readAll());
}

QString lostRaceShown(const QString& subject) {
    return QStringLiteral("Error: ") + subject +
           QStringLiteral(" because another user changed it at the same time. Nothing was stored.\n");
}

::testing::AssertionResult showsLostRace(const QString& shown, const QString& subject,
                                         const QString& detail) {
    const QString lost = lostRaceShown(subject);
    if (!shown.startsWith(lost))
        return ::testing::AssertionFailure()
               << "not the lost race of " << subject.toStdString() << ": " << shown.toStdString();
    // Only the text after the fixed message is searched, so a detail that also occurs in the
    // subject does not match by accident. An empty detail matches anything.
    if (!shown.mid(lost.size()).contains(detail))
        return ::testing::AssertionFailure()
               << "no \"" << detail.toStdString() << "\" in " << shown.toStdString();
    return ::testing::AssertionSuccess();
}

qint64 endedProcessId() {
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ended.waitForStarted();
    // The id must be read between start and end, because QProcess answers 0 once the process has
    // finished. The wait that follows collects the process, so the id no longer belongs to it.
    const qint64 pid = ended.processId();
    ended.waitForFinished();
    return pid;
}

} // namespace kelb::test

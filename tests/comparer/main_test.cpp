// The dravik program as built, started in a temporary home: what it says about itself.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/support/test_files.h"

namespace {

TEST(DravikProgram, SaysInTheSharedDayLogThatTheComparisonIsNotAvailable) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString logs = home.path() + "/Documents/MyKELB7/logs/";
    // kelb7 wrote to the day file first: the comparer appends to it.
    const QString dayFile = logs + "KELB7_Log" + QDate::currentDate().toString("yy_MM_dd") + ".txt";
    kelb::test::writeFile(dayFile, "2026-03-08 08:00:00:000; Msg: from kelb7\r\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config"); // no user-dirs file: ~/Documents
    env.remove("XDG_DOCUMENTS_DIR");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess dravik;
    dravik.setProcessEnvironment(env);
    dravik.start(QStringLiteral(KELB_BIN_DIR "/dravik"), {"-ini", home.path() + "/KELB7Comp.Ini"});
    ASSERT_TRUE(dravik.waitForStarted());

    // The window stays open for the user to read; the line is written before it shows.
    QByteArray text;
    for (int i = 0; i < 600 && !text.contains("; MsgComp: "); ++i) {
        ASSERT_EQ(dravik.state(), QProcess::Running) << dravik.readAllStandardError().constData();
        QThread::msleep(100);
        text = kelb::test::readFile(dayFile);
    }
    EXPECT_EQ(dravik.state(), QProcess::Running);
    dravik.terminate();
    dravik.waitForFinished(30000);

    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "2026-03-08 08:00:00:000; Msg: from kelb7\r");
    EXPECT_TRUE(lines[1].endsWith("; MsgComp: Dravik started. The schema comparison is not available in this "
                                  "version of KELB7: no database is compared or changed.\r"))
        << lines[1].constData();
}

} // namespace

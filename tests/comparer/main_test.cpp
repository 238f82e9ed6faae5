// The dravik program as built, started in a temporary home with its INI file named on its command line.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/support/test_files.h"

namespace {

TEST(DravikProgram, ReadsTheIniFileItsSwitchNamesAndAppendsToTheSharedDayLog) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString logs = home.path() + "/Documents/MyKELB7/logs/";
    // kelb7 wrote to the day file first: the comparer appends to it.
    const QString dayFile = logs + "KELB7_Log" + QDate::currentDate().toString("yy_MM_dd") + ".txt";
    kelb::test::writeFile(dayFile, "2026-03-08 08:00:00:000; Msg: from kelb7\r\n");
    // The master exists (the program's own beside it), the target named in the INI file does not.
    const QString ini = home.path() + "/temp dir/KELB7Comp.Ini";
    kelb::test::writeFile(ini, ("[Databases]\nMasterDB=" KELB_BIN_DIR "/KELB7_MASTER5.FDB\nTargetDB=" +
                                home.path() + "/gone.FDB\n")
                                   .toUtf8());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config"); // no user-dirs file: ~/Documents
    env.remove("XDG_DOCUMENTS_DIR");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess dravik;
    dravik.setProcessEnvironment(env);
    dravik.start(QStringLiteral(KELB_BIN_DIR "/dravik"), {"-ini", ini});
    ASSERT_TRUE(dravik.waitForStarted());

    // The run logs the missing target before its box waits for the user.
    QByteArray text;
    for (int i = 0; i < 600 && !text.contains("; MsgComp: Target DB does not exist."); ++i) {
        ASSERT_EQ(dravik.state(), QProcess::Running) << dravik.readAllStandardError().constData();
        QThread::msleep(100);
        text = kelb::test::readFile(dayFile);
    }
    EXPECT_EQ(dravik.state(), QProcess::Running);
    dravik.terminate();
    dravik.waitForFinished(30000);

    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "2026-03-08 08:00:00:000; Msg: from kelb7\r");
    EXPECT_TRUE(lines[1].endsWith("; MsgComp: Source DB found...\r")) << lines[1].constData();
    EXPECT_TRUE(lines[2].endsWith("; MsgComp: Target DB does not exist. Check installation script!\r"))
        << lines[2].constData();
}

} // namespace

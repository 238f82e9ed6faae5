// The dravik program as built, started in a temporary home with its INI file named on its command line.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "app/settings_core.h"
#include "platform/db/engine.h"
#include "platform/db/statement.h"
#include "platform/ini/ini_file.h"
#include "tests/support/test_database.h"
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
    // Asked to end while its box waits, it ends at once.
    dravik.terminate();
    EXPECT_TRUE(dravik.waitForFinished(10000));

    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "2026-03-08 08:00:00:000; Msg: from kelb7\r");
    EXPECT_TRUE(lines[1].endsWith("; MsgComp: Source DB found...\r")) << lines[1].constData();
    EXPECT_TRUE(lines[2].endsWith("; MsgComp: Target DB does not exist. Check installation script!\r"))
        << lines[2].constData();
}

TEST(DravikProgram, UpdatesTheDatabaseKelb7HandsOverInItsOwnProcess) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // An old project database: a column and a table missing, a row in the table that stays.
    const QString target = home.path() + "/Documents/MyKELB7/KELB7.FDB";
    QDir().mkpath(home.path() + "/Documents/MyKELB7");
    {
        kelb::test::TestDatabase old(QStringLiteral(KELB_BIN_DIR "/KELB7_MASTER5.FDB"));
        old.exec({"INSERT INTO REGIONS (RG_ID, RG_ORDER, RG_REGION) VALUES (901, 4, 'North')",
                  "ALTER TABLE REGIONS DROP RG_ORDER", "DROP TABLE VERSION_DB"});
        old.disconnect();
        ASSERT_TRUE(QFile::copy(old.path(), target));
    }
    // kelb7's hand-off: its INI file in the temp folder, the file as the value of the ini switch.
    const QString ini = home.path() + "/Documents/MyKELB7/temp/KELB7Comp.Ini";
    kelb::WriteComparerIni(ini, QStringLiteral(KELB_BIN_DIR "/KELB7_MASTER5.FDB"), target);

    QProcessEnvironment env = plat::db::childProcessEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.remove("XDG_DOCUMENTS_DIR");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess dravik;
    dravik.setProcessEnvironment(env);
    dravik.start(QStringLiteral(KELB_BIN_DIR "/dravik"), kelb::ComparerArguments(ini));
    ASSERT_TRUE(dravik.waitForStarted());

    // Its final box waits for the user; the outcome is in the day log before it.
    const QString dayFile = home.path() + "/Documents/MyKELB7/logs/KELB7_Log" +
                            QDate::currentDate().toString("yy_MM_dd") + ".txt";
    QByteArray text;
    for (int i = 0; i < 1200 && !text.contains("; MsgComp: The program database update"); ++i) {
        ASSERT_EQ(dravik.state(), QProcess::Running) << dravik.readAllStandardError().constData();
        QThread::msleep(100);
        text = kelb::test::readFileOrMissing(dayFile);
    }
    dravik.terminate();
    EXPECT_TRUE(dravik.waitForFinished(10000));
    EXPECT_TRUE(text.contains("; MsgComp: The program database update was completed.")) << text.constData();

    const QStringList backups =
        QDir(home.path() + "/Documents/MyKELB7/backup").entryList({"*.gbak"}, QDir::Files);
    EXPECT_EQ(backups.size(), 1);
    plat::db::Database db(target, kelb::test::TestDatabase::params());
    db.connect();
    {
        plat::db::Transaction t(&db);
        plat::db::Statement rows(&t, "SELECT RG_REGION FROM REGIONS WHERE RG_ID = 901");
        rows.open();
        ASSERT_FALSE(rows.eof());
        EXPECT_EQ(rows.asString(0).trimmed(), "North");
        rows.close();
        plat::db::Statement table(&t, "SELECT COUNT(*) FROM VERSION_DB");
        table.open();
        EXPECT_EQ(table.asInt64(0), 0);
        table.close();
        t.commit();
    }
    db.disconnect();
    // Ending in order, it wrote its settings back.
    EXPECT_EQ(plat::ini::IniFile::load(ini).readString("Databases", "TargetFromDatabase"), "1");
}

} // namespace

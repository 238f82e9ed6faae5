// Tests of the comparer window's rules without widgets: its command line, its INI file, the field lists,
// the default databases and the name of the backup before an update.
#include "comparer/uMain5_core.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/ini/ini_file.h"
#include "platform/paths/user_folders.h"
#include "tests/support/peer_process.h"
#include "tests/support/test_files.h"

namespace {

using dravik::CommandLine;
using dravik::ParseCommandLine;

// Each row goes through ParseCommandLine by itself, and all three fields are compared, so a row
// also proves that a switch leaves the other two fields alone.
TEST(DravikCommandLine, SwitchesInEveryFormThePartAccepts) {
    struct Case {
        QStringList arguments;
        bool debug;
        bool showInput;
        QString ini;
    };
    // Switch names match in any letter case. For ini, the value may be the next argument or the
    // rest of the same one; a single ":" after the name is dropped, but "=" stays part of the
    // value. The first value that is not empty wins, so "/first" beats "/second".
    const Case cases[] = {
        {{}, false, false, ""},
        {{"-INI:/a/b.ini"}, false, false, "/a/b.ini"},
        {{"/ini", "/a/b.ini"}, false, false, "/a/b.ini"},
        {{"-ini/a/b.ini"}, false, false, "/a/b.ini"},
        {{"-ini", "/x y/KELB7Comp.Ini"}, false, false, "/x y/KELB7Comp.Ini"},
        {{"-ini=/a.ini"}, false, false, "=/a.ini"},
        {{"-ini", "-debug"}, true, false, ""}, // the next switch is no value
        {{"-ini", "/first", "-ini:/second"}, false, false, "/first"},
        {{"-ini:", "-ini", "/later"}, false, false, "/later"}, // an empty value counts as absent
        {{"/DEBUG", "-ShowInput", "extra"}, true, true, ""},
        {{"-debugx", "-show"}, false, false, ""},                   // exact names only
        {{"debug", "ini", "/a"}, false, false, ""},                 // no switch without "-" or "/"
        {{"/ini/a/b.ini"}, false, false, "/a/b.ini"},               // "/" with the path appended directly
        {{"/home/u/x.ini", "-ini:/c.ini"}, false, false, "/c.ini"}, // a path is no switch
        {{"-ini", "/Debug"}, true, false, ""},                      // "/" and a switch name is a switch
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        // The joined arguments name the failing row, since all rows share these three checks.
        EXPECT_EQ(line.debug, c.debug) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.showInput, c.showInput) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.iniFile, c.ini) << c.arguments.join(' ').toStdString();
    }
}

TEST(DravikSettings, MissingKeysTakeTheirDefaultsAndEveryKeyIsWrittenBackInOrder) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("KELB7Comp.Ini");
    // Nothing has been written at this path yet, so this read shows the defaults alone.
    const dravik::CompareFormSettings none = dravik::ReadCompareSettings(ini);
    EXPECT_TRUE(none.MasterDB.isEmpty());
    EXPECT_TRUE(none.MasterFromDatabase);
    EXPECT_TRUE(none.TargetFromDatabase);
    EXPECT_EQ(none.DataCompareMode, 0);

    // What kelb7 writes, with a key of its own and odd values.
    kelb::test::writeFile(ini, "[databases]\r\nmasterdb=/m/KELB7_MASTER5.FDB\r\nTargetDB=/t/KELB7.FDB\r\n"
                               "MasterFromDatabase=0\r\nTargetFromDatabase=yes\r\nOwn=kept\r\n"
                               "[TableDataComparer]\r\nDataCompareMode=3\r\n");
    // The section and the first key are in lower case in the file and are still found: lookup
    // ignores case.
    dravik::CompareFormSettings s = dravik::ReadCompareSettings(ini);
    EXPECT_EQ(s.MasterDB, "/m/KELB7_MASTER5.FDB");
    EXPECT_EQ(s.TargetDB, "/t/KELB7.FDB");
    EXPECT_FALSE(s.MasterFromDatabase);
    EXPECT_TRUE(s.TargetFromDatabase); // no integer: the default
    EXPECT_EQ(s.DataCompareMode, 3);

    s.TableNameMaster = "PROJECTS";
    // The comma and the quotes carry meaning in a field list, so they must come back from the file
    // unchanged.
    s.CustomKeyFields = "a, \"b\"";
    dravik::WriteCompareSettings(ini, s);
    const plat::ini::IniFile file = plat::ini::IniFile::load(ini);
    // Keys already in the file keep their place and spelling, and a foreign key such as Own
    // survives. Keys that were absent are appended, even when their value is empty, as
    // MasterScript's is here.
    EXPECT_EQ(file.keys("Databases"),
              (QStringList{"masterdb", "TargetDB", "MasterFromDatabase", "TargetFromDatabase", "Own",
                           "MasterScript", "TargetScript"}));
    EXPECT_EQ(file.readString("Databases", "MasterFromDatabase"), "0");
    // The unreadable "yes" was read as the default true, and the write replaces it with that value
    // as 1.
    EXPECT_EQ(file.readString("Databases", "TargetFromDatabase"), "1");
    EXPECT_EQ(file.readString("Databases", "Own"), "kept");
    EXPECT_EQ(file.keys("TableDataComparer"),
              (QStringList{"DataCompareMode", "TableNameMaster", "TableNameTarget", "CustomKeyFields",
                           "ExcludeDataFields"}));
    const dravik::CompareFormSettings back = dravik::ReadCompareSettings(ini);
    EXPECT_EQ(back.CustomKeyFields, "a, \"b\"");
    EXPECT_EQ(back.TableNameMaster, "PROJECTS");
}

TEST(DravikSettings, FieldListsUpperCaseNamesAndKeepQuotedOnes) {
    // The old entry shows that DecodeFields replaces the list's content instead of adding to it.
    QStringList list{"stale"};
    // The text is split at commas and each part trimmed: pr_code becomes PR_CODE, the quoted name
    // keeps its case and its quotes, and the empty part between the two commas is dropped.
    dravik::DecodeFields("  pr_code , \"Mixed Name\",, sc_id", list);
    EXPECT_EQ(list, (QStringList{"PR_CODE", "\"Mixed Name\"", "SC_ID"}));
    dravik::DecodeFields("", list);
    EXPECT_TRUE(list.isEmpty());
}

TEST(DravikSettings, DefaultDatabasesAndTheBackupName) {
    QTemporaryDir dir;
    // With no such file in the folder, the answer is the path with the upper-case name.
    EXPECT_EQ(dravik::DefaultMasterDatabase(dir.path()), dir.filePath("KELB7_MASTER5.FDB"));
    kelb::test::writeFile(dir.filePath("kelb7_master5.fdb"), "x");
    // A file whose name differs only in case is taken under its real spelling, which matters where
    // file names are case-sensitive.
    EXPECT_EQ(dravik::DefaultMasterDatabase(dir.path()), dir.filePath("kelb7_master5.fdb"));
    EXPECT_EQ(dravik::DefaultTargetDatabase("/home/u/Documents"), "/home/u/Documents/MyKELB7/KELB7.FDB");

    // A fixed time makes the name predictable: year, month, day, hour, minute and second,
    // zero-padded, give 20260506070809.
    const QDateTime at(QDate(2026, 5, 6), QTime(7, 8, 9));
    const QString first = dravik::TargetBackupFileName(dir.path(), "/data/KELB7.FDB", at);
    EXPECT_EQ(first, dir.filePath("KELB7_before_update_20260506070809.gbak"));
    kelb::test::writeFile(first, "earlier");
    // The name is taken by now, so "_2" is added and the earlier backup is not overwritten. The
    // trailing slash on the folder changes nothing.
    EXPECT_EQ(dravik::TargetBackupFileName(dir.path() + "/", "/data/KELB7.FDB", at),
              dir.filePath("KELB7_before_update_20260506070809_2.gbak"));
    // The server prefix and the folder are cut off, leaving "proj" as the start of the name.
    EXPECT_EQ(dravik::TargetBackupFileName(dir.path(), "srv/3050:/db/proj.fdb", at),
              dir.filePath("proj_before_update_20260506070809.gbak"));
    // A path with a server prefix counts as existing without a local file behind it, so true does
    // not prove that the database is there.
    EXPECT_TRUE(dravik::DatabaseFileExists("srv:/db/proj.fdb"));
    EXPECT_FALSE(dravik::DatabaseFileExists(dir.filePath("none.fdb")));
}

TEST(DravikSettings, ThePasswordComesFromKelb7sOwnerOnlySettingsFile) {
    QTemporaryDir dir;
    // The override outlasts this test's scope unless it is cleared, so the checks below use
    // EXPECT, which lets the test run on to the clearing at its end.
    plat::paths::setConfigFolderOverride(dir.path());
    EXPECT_EQ(dravik::ComparerAdminPassword(), "");
    kelb::test::writeFile(dir.filePath("admin_passwords.ini"),
                          "[AdminPasswords]\nServerDefault=old\nServer50=Tq9%kWv3&hNj\n");
    QFile::setPermissions(dir.filePath("admin_passwords.ini"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // Server50 is preferred to ServerDefault when both are present. The call also has a side
    // effect: it takes away the read permission for others that was set just above.
    EXPECT_EQ(dravik::ComparerAdminPassword(), "Tq9%kWv3&hNj");
    EXPECT_FALSE(QFile::permissions(dir.filePath("admin_passwords.ini")) & QFileDevice::ReadOther);
    plat::paths::clearConfigFolderOverride();
}

TEST(DravikBackup, RemovesTheTemporaryFilesOfKilledBackupsOfItsTargetOnly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The id of a process that has ended stands for a run killed while gbak wrote.
    const QString dead = QString::number(kelb::test::endedProcessId());
    // The parent process lives on while this test runs, so its id marks a backup still being
    // written.
    const QString running = QString::number(::getppid());
    // The number after ".part-" is the id of the writing process. Only the first file may go: the
    // second has a live writer, and the third belongs to another target.
    const QStringList left{"KELB7_before_update_20240101000000.gbak.part-" + dead,
                           "KELB7_before_update_20240101000000.gbak.part-" + running,
                           "OTHER_before_update_20240101000000.gbak.part-" + dead};
    for (const QString& name : left)
        kelb::test::writeFile(dir.filePath(name), "left");
    const QString gbak = dir.filePath("gbak");
    // The loop leaves the last argument in $last, so the script writes its text to the output file
    // that is passed last.
    kelb::test::writeFile(gbak, "#!/bin/sh\nfor last; do :; done\necho backup > \"$last\"\n");
    QFile::setPermissions(gbak, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The script never opens the database, so /data/KELB7.FDB need not exist; its base name
    // selects which leftovers are removed.
    const dravik::TargetBackup backup = dravik::BackupTargetDatabase(
        gbak, "/data/KELB7.FDB", dir.path(), QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)), "SYSDBA", "pw");

    ASSERT_TRUE(backup.succeeded) << backup.failure.toStdString();
    // The new backup stands under its final name, without a ".part-" ending, beside the two files
    // that had to stay.
    EXPECT_EQ(QDir(dir.path()).entryList({"*_before_update_*"}, QDir::Files, QDir::Name),
              (QStringList{"KELB7_before_update_20240101000000.gbak.part-" + running,
                           "KELB7_before_update_20250304050607.gbak", left[2]}));
}

} // namespace

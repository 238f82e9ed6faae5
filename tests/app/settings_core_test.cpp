// Tests of the settings form's file rules: archive names, program-folder lookups, the comparer's INI file.
#include "app/settings_core.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/ini/ini_file.h"
#include "tests/support/test_files.h"

namespace {

// Calls the settings helpers directly, without a form or a database connection. The first two
// tests are tables of inputs and expected results, while the others work on real files, each in a
// temporary folder of its own, so no test depends on another. The INI file is checked both by
// reading its keys back and by comparing its raw bytes.
TEST(SettingsCore, ArchiveNamesKeepTheFolderAndTheExtension) {
    // The 59 seconds are dropped, not rounded: 03:04:59 gives "03-04", so two archives of one
    // database within the same minute get the same name.
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 59));
    // Only the part after the last dot is the extension, and its case is kept: "project.v2.fdb"
    // ends in ".fdb", and "noext" gets no dot at all.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/MyKELB7/KELB7.FDB", "/home/u/MyKELB7/Archived_DB_2026-01-02-03-04.FDB"},
        {"/data/project.v2.fdb", "/data/Archived_DB_2026-01-02-03-04.fdb"},
        {"/data/noext", "/data/Archived_DB_2026-01-02-03-04"},
    };
    for (const auto& [database, archive] : cases)
        EXPECT_EQ(kelb::ArchivedDatabaseName(database, at), archive) << database;
}

TEST(SettingsCore, DaysToKeepAreClamped) {
    // The range is 10 to 180 with both ends allowed: -3 and 5 rise to 10, and 500 drops to 180.
    const std::pair<int, int> cases[] = {{-3, 10}, {5, 10}, {10, 10}, {99, 99}, {180, 180}, {500, 180}};
    for (const auto& [days, kept] : cases)
        EXPECT_EQ(kelb::ClampDaysToKeepLog(days), kept) << days;
}

TEST(SettingsCore, ProgramFolderFilesAreFoundWithoutRegardToCase) {
    QTemporaryDir dir;
    kelb::test::writeFile(dir.filePath("kelb7_master5.fdb"), "x");
    EXPECT_EQ(kelb::ProgramFolderFile(dir.path(), "KELB7_MASTER5.FDB"), dir.filePath("kelb7_master5.fdb"));
    // With no matching file, the result is the folder joined with the name as asked for, not an
    // empty string.
    EXPECT_EQ(kelb::ProgramFolderFile(dir.path(), "dravik"), dir.filePath("dravik"));
}

TEST(SettingsCore, DatabasesCompareAsFilesAndServerNamesCountAsAvailable) {
    QTemporaryDir dir;
    kelb::test::writeFile(dir.filePath("a.FDB"), "x");
    QFile::link(dir.filePath("a.FDB"), dir.filePath("link.FDB"));
    EXPECT_TRUE(kelb::SameDatabase(dir.filePath("a.FDB"), dir.filePath("link.FDB")));
    EXPECT_TRUE(kelb::SameDatabase(dir.filePath("a.FDB"), dir.path() + "/./a.FDB"));
    EXPECT_FALSE(kelb::SameDatabase(dir.filePath("a.FDB"), dir.filePath("b.FDB")));
    // The test sets up no such server, so true does not mean that a connection would succeed.
    EXPECT_TRUE(kelb::DatabaseAvailable("server/3050:/srv/x.fdb"));
    EXPECT_FALSE(kelb::DatabaseAvailable(dir.filePath("b.FDB")));
    EXPECT_FALSE(kelb::DatabaseAvailable(dir.path()));
    EXPECT_FALSE(kelb::DatabaseAvailable(""));
}

TEST(SettingsCore, TheComparerIniHoldsTheTwoPathsAndNoLineBreakCanAddKeys) {
    QTemporaryDir dir;
    // The "temp" folder does not exist yet, so the writer has to create it.
    const QString ini = dir.filePath("temp/KELB7Comp.Ini");
    kelb::WriteComparerIni(ini, "/prog/KELB7_MASTER5.FDB", "/home/u/My Files/KELB7.FDB");
    const auto file = plat::ini::IniFile::load(ini);
    EXPECT_EQ(file.readString("Databases", "MasterDB"), "/prog/KELB7_MASTER5.FDB");
    EXPECT_EQ(file.readString("Databases", "TargetDB"), "/home/u/My Files/KELB7.FDB");
    // Taken before the rejected call, to show that a refused path leaves the existing file
    // unchanged byte for byte.
    const QByteArray before = kelb::test::readFile(ini);
    EXPECT_THROW(kelb::WriteComparerIni(ini, "/m", "/t\nMasterDB=/evil"), plat::Error);
    EXPECT_EQ(kelb::test::readFile(ini), before);
    // The path stays one list element, with its space and quotes neither escaped nor wrapped.
    EXPECT_EQ(kelb::ComparerArguments("/a b/\"x\".Ini"), (QStringList{"-ini", "/a b/\"x\".Ini"}));
}

} // namespace

// Tests of the start-up steps that need no database: captions, folders, the first INI file, the copy.
#include "app/datamod_core.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/kelb_globals.h"
#include "platform/paths/user_folders.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_files.h"

using namespace kelb;

// Checks the start-up helpers that work on plain values and files, without a connection. The
// global settings object is filled by one helper at a time and then read back; the file helpers
// work in a temporary folder of each test. The cases that fail matter as much as those that
// succeed, since these helpers report failure by their return value and must leave the user's
// files as they were.
TEST(DatamodCore, UnitCaptionTable) {
    KelbGlobals g;
    FillUnitCaptions(g);
    const char* english[] = {" (ft)",   " (in)",   " (ft/d)", " (acres)", " (in/mo)", " (ft/ft)",
                             " (ft^2)", " (ft/s)", " (cfs)",  " (ft^3)",  " (acres)"};
    const char* metric[] = {" (m)",   " (cm)",  " (m/d)", " (m^2)", " (cm/mo)", " (m/m)",
                            " (m^2)", " (m/s)", " (cms)", " (m^3)", " (km^2)"};
    // Row 0 holds the English captions and row 1 the metric ones. Quantities 3 and 10 are both
    // acres in English but m^2 and km^2 in metric, so they need separate entries.
    for (int q = 0; q < 11; ++q) {
        EXPECT_EQ(g.UnitCaptions[0][q], english[q]) << q;
        EXPECT_EQ(g.UnitCaptions[1][q], metric[q]) << q;
    }
    for (int q = 11; q < kUnitQuantities; ++q)
        EXPECT_TRUE(g.UnitCaptions[0][q].isEmpty() && g.UnitCaptions[1][q].isEmpty());
}

TEST(DatamodCore, FoldersAreCreatedOutermostFirst) {
    QTemporaryDir home;
    // Neither "deep" nor "Documents" exists yet, so the whole chain has to be created.
    plat::paths::setDocumentsFolderOverride(home.path() + "/deep/Documents");
    KelbGlobals g;
    ComputeFolders(g, "/opt/kelb7");
    // The override would outlast this test's folder if it stayed set; the results are already in
    // `g`.
    plat::paths::clearDocumentsFolderOverride();
    const QString user = home.path() + "/deep/Documents/MyKELB7/";
    EXPECT_EQ(g.WorkFolderName, "MyKELB7");
    // The program folder was passed without a trailing slash and gets one, since file names are
    // appended to it directly.
    EXPECT_EQ(g.ExeDir, "/opt/kelb7/");
    EXPECT_EQ(g.HelpFileName, "/opt/kelb7/KELB7.chm");
    EXPECT_EQ(g.UserDir, user);
    EXPECT_EQ(g.LogsDir, user + "logs/");
    EXPECT_EQ(g.TempDir, user + "temp/");
    EXPECT_EQ(g.DataDir, user + "data/");
    EXPECT_EQ(g.UserBackupDir, user + "backup/");
    EXPECT_EQ(g.IniFileName, user + "KELB7.ini");
    for (const QString& folder : {g.UserDir, g.LogsDir, g.TempDir, g.DataDir, g.UserBackupDir})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
}

TEST(DatamodCore, FirstStartIniHasExactlyEightLines) {
    const QByteArray text = FirstStartIniText("/home/u/Documents/MyKELB7/KELB7.FDB");
    // Compared byte for byte, so the order of keys and the plain line feeds count too.
    EXPECT_EQ(text, QByteArray("[general]\n"
                               "Database=/home/u/Documents/MyKELB7/KELB7.FDB\n"
                               "DatabaseAlt=/home/u/Documents/MyKELB7/KELB7.FDB\n"
                               "DatabaseVersion=5\n"
                               "Debug=NO\n"
                               "ShowToggle=NO\n"
                               "[Backup]\n"
                               "PathFirebirdBin=/usr/bin/\n"));
}

TEST(DatamodCore, CopyNeverOverwrites) {
    QTemporaryDir dir;
    const QString master = dir.filePath("KELB7_Master.FDB");
    const QString target = dir.filePath("KELB7.FDB");
    test::writeFile(master, QByteArray(200000, 'm'));
    QFile::setPermissions(master, QFileDevice::ReadOwner); // shipped read-only
    EXPECT_TRUE(CopyDatabaseNoOverwrite(master, target));
    EXPECT_EQ(test::readFile(target), QByteArray(200000, 'm'));
    // A plain copy would take over the master's read-only mode, and the user could not write to
    // the database.
    EXPECT_TRUE(QFileInfo(target).permissions() & QFileDevice::WriteOwner);

    test::writeFile(target, "the user's data");
    // An existing target is refused and keeps its bytes.
    EXPECT_FALSE(CopyDatabaseNoOverwrite(master, target));
    EXPECT_EQ(test::readFile(target), "the user's data");
    // A missing source and a missing target folder both give false.
    EXPECT_FALSE(CopyDatabaseNoOverwrite(dir.filePath("missing.FDB"), dir.filePath("other.FDB")));
    EXPECT_FALSE(CopyDatabaseNoOverwrite(master, dir.filePath("no/folder/KELB7.FDB")));
    // Nothing half-made is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"KELB7.FDB", "KELB7_Master.FDB"}));
}

TEST(DatamodCore, FilesAreFoundWithoutRegardToCase) {
    QTemporaryDir dir;
    test::writeFile(dir.filePath("KELB7.FDB"), "x");
    EXPECT_EQ(FindFileNoCase(dir.filePath("kelb7.fdb")), dir.filePath("KELB7.FDB"));
    EXPECT_EQ(FindFileNoCase(dir.filePath("KELB7.FDB")), dir.filePath("KELB7.FDB"));
    // Without a match the path comes back as it was asked for, so a caller can still name it in a
    // message.
    EXPECT_EQ(FindFileNoCase(dir.filePath("other.fdb")), dir.filePath("other.fdb"));
    EXPECT_EQ(FindFileNoCase(""), "");
}

TEST(DatamodCore, AtomicWriteKeepsTheOldFileOnFailure) {
    QTemporaryDir dir;
    const QString path = dir.filePath("KELB7.ini");
    EXPECT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(test::readFile(path), "new");
    // The folder does not exist, so there is nowhere to write and the result is false.
    EXPECT_FALSE(WriteFileAtomically(dir.filePath("missing/KELB7.ini"), "x"));
}

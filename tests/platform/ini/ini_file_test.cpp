// Tests of the Windows-style INI reader and writer.
#include "platform/ini/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/error.h"
#include "tests/support/test_files.h"

using plat::ini::IniFile;

namespace {

QByteArray readAll(const QString& path) {
    return kelb::test::readFile(path);
}

} // namespace

// Names match in either case, while a value loses only the blanks around it: "  Database =
// /x/KELB7.FDB " reads as "/x/KELB7.FDB". The backslash that ends PathFirebirdBin is plain data;
// it neither escapes anything nor joins the next line.
TEST(IniFile, NamesCompareWithoutCaseAndValuesAreRawAndTrimmed) {
    const IniFile ini = IniFile::parse("[general]\r\n  Database = /x/KELB7.FDB \r\nDebug=yes\r\n"
                                       "[Backup]\r\nPathFirebirdBin=C:\\Program Files\\Fb\\\r\n");
    EXPECT_EQ(ini.readString("General", "DATABASE"), "/x/KELB7.FDB");
    EXPECT_EQ(ini.readString("GENERAL", "debug"), "yes");
    EXPECT_EQ(ini.readString("backup", "PathFirebirdBin"), "C:\\Program Files\\Fb\\");
    // The third argument comes back when the key is absent.
    EXPECT_EQ(ini.readString("General", "Missing", "dflt"), "dflt");
    // The lookup stays inside the named section: Database stands in [general], so Backup does not
    // have it.
    EXPECT_FALSE(ini.hasKey("Backup", "Database"));
    EXPECT_TRUE(ini.hasSection("BACKUP"));
}

// The three writes take three paths. A known key is changed on its own line and keeps the file's
// spelling, so "database" still stands as "Database". A new key goes after the last key of its
// section, ahead of the blank line, and a new section goes to the end of the file.
TEST(IniFile, RewriteKeepsUnknownLinesAndUpdatesInPlace) {
    const QByteArray text = "; my notes\n[general]\nDatabase=a\nMyOwnKey=keep me\n\n[Other]\nX=1\n";
    IniFile ini = IniFile::parse(text);
    ini.writeString("General", "database", "b");
    ini.writeString("General", "Debug", "NO");
    ini.writeString("Update", "UpdateDownloadOpt", "Default");
    EXPECT_EQ(ini.toBytes(), QByteArray("; my notes\n[general]\nDatabase=b\nMyOwnKey=keep me\nDebug=NO\n\n"
                                        "[Other]\nX=1\n[Update]\nUpdateDownloadOpt=Default\n"));
    EXPECT_EQ(ini.sections(), QStringList({"general", "Other", "Update"}));
    EXPECT_EQ(ini.keys("GENERAL"), QStringList({"Database", "MyOwnKey", "Debug"}));
}

// Lines that are no section and no named key are carried through byte for byte, so parsing and
// writing back gives the same bytes. They stay out of keys(): "=novalue" has an empty name and the
// damaged line has no equals sign.
TEST(IniFile, KeepsCrLfAndDamagedBytesUnchanged) {
    const QByteArray text = "[a]\r\nk=v\r\n\xff\xfe garbage without equals\r\n=novalue\r\n";
    IniFile ini = IniFile::parse(text);
    EXPECT_EQ(ini.toBytes(), text);
    EXPECT_EQ(ini.keys("a"), QStringList({"k"}));
    // Only the line of k may differ afterwards, and it keeps its CR LF.
    ini.writeString("a", "k", "w");
    EXPECT_EQ(ini.toBytes(), QByteArray("[a]\r\nk=w\r\n\xff\xfe garbage without equals\r\n=novalue\r\n"));
}

// [S] is the same name as [s], so this text has both a repeated key and a repeated section. Of the
// values 1, 2 and 3 the read must give 1.
TEST(IniFile, FirstSectionAndFirstKeyWin) {
    const IniFile ini = IniFile::parse("[s]\nk=1\nk=2\n[S]\nk=3\n");
    EXPECT_EQ(ini.readString("s", "k"), "1");
}

TEST(IniFile, RemoveKey) {
    IniFile ini = IniFile::parse("[s]\nk=1\nj=2\n");
    // The name matches without case here too, and the line goes together with its line break,
    // leaving no blank line behind.
    ini.removeKey("S", "K");
    EXPECT_EQ(ini.toBytes(), QByteArray("[s]\nj=2\n"));
}

// A path with no file is no error and gives an empty INI, unlike a path that exists but cannot be
// read, which throws.
TEST(IniFile, MissingFileLoadsEmptyAndSaveRoundTrips) {
    QTemporaryDir dir;
    const QString path = dir.filePath("KELB7.ini");
    IniFile ini = IniFile::load(path);
    EXPECT_TRUE(ini.sections().isEmpty());
    ini.writeString("general", "Database", "/d/KELB7.FDB");
    ini.save(path);
    EXPECT_EQ(readAll(path), QByteArray("[general]\nDatabase=/d/KELB7.FDB\n"));
    EXPECT_EQ(IniFile::load(path).readString("General", "Database"), "/d/KELB7.FDB");
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"KELB7.ini"}));
}

TEST(IniFile, SaveAppliesOwnerOnlyPermissions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("secrets.ini");
    IniFile ini;
    ini.writeString("s", "k", "v");
    ini.save(path, 0600);
    // st_mode also holds the file type, so the checks keep only the permission bits with 0777.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniFile, OwnerOnlySaveUnderAnOpenUmaskRestoresTheUmask) {
    // With an open creation mask a secrets file must still end up owner-only, and the mask the
    // process had must be back afterwards, also when the save fails.
    const mode_t old = ::umask(0);
    QTemporaryDir dir;
    const QString path = dir.filePath("secrets.ini");
    IniFile ini;
    ini.writeString("s", "k", "v");
    ini.save(path, 0600);
    // The folder "missing" does not exist, so this save fails, and the mask is read only after
    // both a good and a failed save.
    EXPECT_THROW(ini.save(dir.filePath("missing/secrets.ini"), 0600), plat::IoError);
    // umask() can be read only by setting it: this call gives back the mask the saves left and
    // restores the one the test process started with.
    const mode_t after = ::umask(old);
    EXPECT_EQ(after, 0u);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// save() does not create a missing folder: it throws IoError, and nothing appears at the target
// path.
TEST(IniFile, FailedSaveLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/KELB7.ini"); // folder missing: the save must fail
    IniFile ini;
    ini.writeString("s", "k", "v");
    EXPECT_THROW(ini.save(path), plat::IoError);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(IniFile, UnreadableFileThrows) {
    QTemporaryDir dir;
    // A folder in place of the file cannot be read as one, even by root.
    QDir(dir.path()).mkdir("KELB7.ini");
    EXPECT_THROW(IniFile::load(dir.filePath("KELB7.ini")), plat::IoError);
}

TEST(IniFile, SaveNarrowsTheModeOfAnExistingFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("secrets.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[s]\nk=old\n");
    }
    // The mode that open() gives depends on the umask, so 0644 is set explicitly to have something
    // to narrow.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    IniFile ini = IniFile::load(path);
    ini.writeString("s", "k", "secret");
    ini.save(path, 0600);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(IniFile::load(path).readString("s", "k"), "secret");
}

TEST(IniFile, LineBreaksCannotAddLinesOfTheirOwn) {
    // A value or name holding a line break would come back as other keys or sections.
    IniFile ini;
    EXPECT_THROW(ini.writeString("s", "k", "a\n[x]\nDatabase=/evil"), plat::Error);
    EXPECT_THROW(ini.writeString("s", "k", "a\rb"), plat::Error);
    EXPECT_THROW(ini.writeString("s", "k\nDatabase", "v"), plat::Error);
    EXPECT_THROW(ini.writeString("s]\n[t", "k", "v"), plat::Error);
    EXPECT_THROW(ini.writeString("s", "k=v", "w"), plat::Error);
    EXPECT_THROW(ini.writeString("s", "", "w"), plat::Error);
    // None of the refused writes may leave a trace, not even an empty [s] section.
    EXPECT_EQ(ini.toBytes(), QByteArray());
    // An equals sign or a semicolon within a value is allowed: the line is split at its first "=",
    // and the rest is read back whole.
    ini.writeString("s", "k", "a=b; c");
    EXPECT_EQ(IniFile::parse(ini.toBytes()).readString("S", "K"), "a=b; c");
}

// If the mark counted as text, the first line would not begin with "[" and [general] would not be
// found. The added key also takes the CR LF of the lines around it.
TEST(IniFile, AByteOrderMarkIsNoPartOfTheFirstSectionAndIsWrittenBack) {
    IniFile ini = IniFile::parse("\xEF\xBB\xBF[general]\r\nDatabase=/d/KELB7.FDB\r\n");
    EXPECT_EQ(ini.readString("general", "Database"), "/d/KELB7.FDB");
    ini.writeString("general", "Debug", "NO");
    EXPECT_EQ(ini.toBytes(), QByteArray("\xEF\xBB\xBF[general]\r\nDatabase=/d/KELB7.FDB\r\nDebug=NO\r\n"));
}

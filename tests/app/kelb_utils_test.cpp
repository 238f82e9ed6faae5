// Tests of the shared helpers: INI settings, messages, codes and ids, conversions, files, exports.
#include "app/kelb_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <sys/stat.h>

#include "app/ErrorH.h"
#include "app/kelb_globals.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/update_sql.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "platform/paths/user_folders.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_files.h"
#include "tests/support/test_database.h"

using namespace kelb;

namespace {

// The fixed path is preferred so that another python3 earlier in PATH does not shadow the system
// one; without it, the bare name is looked up in PATH when the process starts.
QString python() {
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

} // namespace

// ---------------------------------------------------------------------------------------------
// INI settings

TEST(KelbUtilsIni, FlagsAreTrueOnlyForYes) {
    // Only the word itself counts, in any case. Other common spellings of true, such as "1", "Y"
    // and "true", read as false, and so does an empty value.
    for (const char* yes : {"YES", "yes", "Yes"})
        EXPECT_TRUE(YesNoToBool(yes)) << yes;
    for (const char* no : {"NO", "1", "", "Y", "true"})
        EXPECT_FALSE(YesNoToBool(no)) << no;
    EXPECT_EQ(BoolToYesNo(true), "YES");
    EXPECT_EQ(BoolToYesNo(false), "NO");
}

TEST(KelbUtilsIni, FirstStartFileReadsItsKeysAndDefaultsTheRest) {
    QTemporaryDir dir;
    KelbGlobals g;
    // The folders are set before the read because defaults are built from them: a missing
    // BackupDir becomes UserBackupDir, and the update database file is placed under UserDir.
    g.UserDir = dir.path() + "/MyKELB7/";
    g.UserBackupDir = g.UserDir + "backup/";
    g.IniFileName = dir.filePath("KELB7.ini");
    test::writeFile(g.IniFileName,
                    "[general]\nDatabase=/d/KELB7.FDB\nDatabaseAlt=/d/ALT.FDB\nDatabaseVersion=5\n"
                    "Debug=yes\nShowToggle=NO\n[Backup]\nPathFirebirdBin=/opt/fb/bin/\n");
    ReadIniSettings(g);
    EXPECT_EQ(g.CfgDatabase, "/d/KELB7.FDB");
    EXPECT_EQ(g.CfgDatabaseAlt, "/d/ALT.FDB");
    EXPECT_EQ(g.CfgDatabaseVersion, "5");
    EXPECT_TRUE(g.CfgDebug);
    // From here on the checks mix keys that the file has with keys it leaves out. A missing flag
    // reads as false, a missing option as 0 and a missing log age as 30 days.
    EXPECT_FALSE(g.CfgCustomExport);
    EXPECT_FALSE(g.CfgShowToggle);
    EXPECT_EQ(g.CfgDisclaimerOption, 0);
    EXPECT_EQ(g.CfgDaysToKeepLogFile, 30);
    EXPECT_FALSE(g.CfgNeverDeleteLogFiles);
    EXPECT_EQ(g.CfgUpdatesOption, 0);
    EXPECT_EQ(g.CfgFirebirdBinPath, "/opt/fb/bin/");
    EXPECT_EQ(g.CfgBackupDir, g.UserBackupDir);
    EXPECT_EQ(g.CfgUpdateDownloadOpt, "Default");
    EXPECT_EQ(g.CfgUpdateDatabaseFile, g.UserDir + "KELB7.FDB");
    EXPECT_TRUE(g.CfgUpdateHost.isEmpty());
}

TEST(KelbUtilsIni, AHandWrittenUpdateHostIsReadAndKeptButNeverWritten) {
    QTemporaryDir dir;
    KelbGlobals g;
    g.IniFileName = dir.filePath("KELB7.ini");
    // The blanks around the value are dropped on reading.
    test::writeFile(g.IniFileName, "[Update]\nUpdateHost= 127.0.0.1:8443 \n");
    ReadIniSettings(g);
    EXPECT_EQ(g.CfgUpdateHost, "127.0.0.1:8443");
    // Changed in memory only. WriteIniSettings skips this setting, so the line in the file keeps
    // its old value and a later read brings that back.
    g.CfgUpdateHost = "elsewhere.example";
    WriteIniSettings(g);
    // A second, fresh set of globals, so the value can only have come from the file.
    KelbGlobals back;
    back.IniFileName = g.IniFileName;
    ReadIniSettings(back);
    EXPECT_EQ(back.CfgUpdateHost, "127.0.0.1:8443");
}

// A file that does not exist is no error. Both database settings then point to the same file under
// UserDir, so UserDir must be set before the read even when there is no settings file.
TEST(KelbUtilsIni, MissingFileGivesEveryDefault) {
    KelbGlobals g;
    g.UserDir = "/u/MyKELB7/";
    g.IniFileName = "/nonexistent/KELB7.ini";
    ReadIniSettings(g);
    EXPECT_EQ(g.CfgDatabase, "/u/MyKELB7/KELB7.FDB");
    EXPECT_EQ(g.CfgDatabaseAlt, "/u/MyKELB7/KELB7.FDB");
    EXPECT_EQ(g.CfgFirebirdBinPath, "/usr/bin/");
}

TEST(KelbUtilsIni, ABadIntegerNamesTheFileAndTheKeyAndTheKeysAfterItAreNotRead) {
    QTemporaryDir dir;
    struct Case {
        const char* key;
        const char* value;
    };
    // Each value starts like a usable one or is close to it, and none is taken in part: "30 days"
    // does not become 30, and "1.5" is not cut to 1.
    const Case cases[] = {
        {"DisclaimerOption", "yes"},
        {"DaysToKeepLogFile", "30 days"},
        {"KELBUpdates", "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        KelbGlobals g;
        g.IniFileName = dir.filePath("KELB7.ini");
        // The same file is written again for each case, with the faulty key between a good key and
        // a good section, so that the checks at the end can tell what was read before the error
        // and what was not.
        test::writeFile(g.IniFileName, QByteArray("[general]\nDebug=YES\n") + c.key + "=" + c.value +
                                           "\n[Backup]\nBackupDir=/b/\n");
        try {
            ReadIniSettings(g);
            // Reached only if no exception came; without it a silent read would pass.
            ADD_FAILURE() << "read without an error";
        } catch (const plat::Error& e) {
            // The message gives the section as General although the file spells it [general].
            EXPECT_EQ(e.message(),
                      QStringLiteral("'%1' is not a valid integer value (key %2 in section General "
                                     "of the settings file %3)")
                          .arg(QLatin1String(c.value), QLatin1String(c.key), g.IniFileName));
        }
        EXPECT_TRUE(g.CfgDebug);               // before the faulty key: read
        EXPECT_TRUE(g.CfgBackupDir.isEmpty()); // after it: not read
    }
}

TEST(KelbUtilsIni, WriteKeepsOtherKeysAndWritesAllFifteen) {
    QTemporaryDir dir;
    KelbGlobals g;
    g.IniFileName = dir.filePath("KELB7.ini");
    // MapKey and the section [Mine] are not settings of the program; they stand for lines that a
    // user added and that a write must carry over.
    test::writeFile(g.IniFileName, "[general]\nDatabase=/old.FDB\nMapKey=keep\n[Mine]\nx=1\n");
    // Read first, so that the settings not changed below have their proper values when all of them
    // are written.
    ReadIniSettings(g);
    g.CfgDatabase = "/new.FDB";
    g.CfgNeverDeleteLogFiles = true;
    g.CfgDaysToKeepLogFile = 7;
    WriteIniSettings(g);
    const QString text = QString::fromUtf8(test::readFile(g.IniFileName));
    // An existing key is replaced where it stands, so Database stays ahead of MapKey, while keys
    // that the section lacked are added after its last line.
    EXPECT_TRUE(text.startsWith("[general]\nDatabase=/new.FDB\nMapKey=keep\nDatabaseAlt="));
    EXPECT_TRUE(text.contains("\nNeverDeleteLogFiles=YES\n"));
    EXPECT_TRUE(text.contains("\nDaysToKeepLogFile=7\n"));
    EXPECT_TRUE(text.contains("[Mine]\nx=1\n"));
    KelbGlobals back;
    back.IniFileName = g.IniFileName;
    ReadIniSettings(back);
    EXPECT_EQ(back.CfgDatabase, "/new.FDB");
    EXPECT_TRUE(back.CfgNeverDeleteLogFiles);
    EXPECT_EQ(back.CfgDaysToKeepLogFile, 7);
    int keys = 0;
    // Each line holding "=" adds 1 to the count, apart from the two foreign keys. A setting added
    // to the writer therefore changes the 15 below. UpdateHost is not part of it, since it is not
    // written.
    for (const QString& line : text.split('\n'))
        keys += line.contains('=') && !line.startsWith("MapKey") && !line.startsWith("x=");
    EXPECT_EQ(keys, 15);
}

TEST(KelbUtilsIni, AdminPasswordsLiveInAnOwnerOnlyFile) {
    QTemporaryDir dir;
    // Set before the first read, so the test works in its own folder and not in the user's real
    // configuration.
    plat::paths::setConfigFolderOverride(dir.path() + "/cfg");
    // Neither the folder nor the file exists yet, so both values come from the built-in defaults.
    EXPECT_EQ(ReadAdminPasswords().ServerDefault, "rkvnpwdoz");
    EXPECT_EQ(ReadAdminPasswords().Server50, "Tq9%kWv3&hNj");
    QDir().mkpath(dir.path() + "/cfg");
    // The value itself holds an "=", so a line must be split at its first one only. ServerDefault
    // is left out of the file to show that a default is filled in key by key.
    test::writeFile(AdminPasswordsFileName(), "[AdminPasswords]\nServer50=s3cret=x\n");
    ::chmod(QFile::encodeName(AdminPasswordsFileName()).constData(), 0644);
    // Reading has a side effect: the file was made readable for everyone just above, and
    // afterwards its mode is 0600.
    const AdminPasswords read = ReadAdminPasswords();
    EXPECT_EQ(read.Server50, "s3cret=x");
    EXPECT_EQ(read.ServerDefault, "rkvnpwdoz");
    struct stat st {};
    ::stat(QFile::encodeName(AdminPasswordsFileName()).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The override is not tied to the test's scope and would otherwise point later tests at a
    // folder that is gone.
    plat::paths::clearConfigFolderOverride();
}

// ---------------------------------------------------------------------------------------------
// Messages

TEST(KelbUtilsMessages, StandardMessages) {
    test::ScriptedDialogs dialogs;
    ShowStandardMessage(dialogs, 4, "Scenario");
    ShowStandardMessage(dialogs, 3);
    ShowStandardMessage(dialogs, 7, "Grid Point Dataset");
    // Numbers 8 and 255 have no message. Nothing is shown and nothing is thrown, so five calls
    // leave three texts.
    ShowStandardMessage(dialogs, 8, "nothing");
    ShowStandardMessage(dialogs, 255);
    EXPECT_EQ(dialogs.texts(),
              QStringList({"A Scenario was not selected or is not available.\r\n"
                           "Select an existing Scenario or create a new Scenario.",
                           "This command cannot be executed! \r\nSave or Cancel changes first and try again.",
                           "No records available for Grid Point Dataset"}));
    // The result is dereferenced, so it must hold a text for a known number.
    EXPECT_EQ(*StandardMessageText(0),
              "This computer does not seem to be connected to the Internet. Cannot continue.");
    EXPECT_EQ(*StandardMessageText(5), "Export completed.");
}

TEST(KelbUtilsMessages, AskYesNoAndCustomButtons) {
    test::ScriptedDialogs dialogs;
    // The replies are used up in the order they are queued, one per question: yes, no, then Cancel
    // for the dialog with its own captions.
    dialogs.queueYes();
    dialogs.queueNo();
    dialogs.queueButton(plat::ui::DialogButton::Cancel);
    EXPECT_TRUE(AskYesNo(dialogs, "Delete?"));
    EXPECT_FALSE(AskYesNo(dialogs, "Delete?"));
    EXPECT_EQ(MessageDlgCustomButtons(dialogs, "Which?", plat::ui::MessageType::Confirmation,
                                      plat::ui::DialogButton::Yes | plat::ui::DialogButton::Cancel,
                                      {"Rect", "Poly"}, "Title", true),
              plat::ui::DialogButton::Cancel);
    EXPECT_EQ(dialogs.shown()[2].captions, QStringList({"Rect", "Poly"}));
    EXPECT_EQ(dialogs.shown()[2].title, "Title");
}

TEST(KelbUtilsMessages, SelectFolderDialog) {
    QTemporaryDir dir;
    test::ScriptedDialogs dialogs;
    dialogs.queuePath("/chosen");
    dialogs.queuePath("");
    // The blanks around the path are trimmed and the file name is cut off, so the dialog starts in
    // the folder that holds the file.
    EXPECT_EQ(SelectFolderDialog(dialogs, "  " + dir.path() + "/file.fbk "), "/chosen");
    // The folder is missing, so a note comes first and the selection then starts without a folder.
    // That makes three dialogs for two calls. The empty path queued as the answer is returned as
    // it is.
    EXPECT_EQ(SelectFolderDialog(dialogs, dir.path() + "/gone/file.fbk"), "");
    ASSERT_EQ(dialogs.shown().size(), 3u);
    EXPECT_EQ(dialogs.shown()[0].text, dir.path() + "/");
    EXPECT_EQ(dialogs.shown()[0].title, "Select a Folder");
    EXPECT_EQ(dialogs.shown()[0].captions, QStringList({"Select"}));
    EXPECT_EQ(dialogs.shown()[1].text, "Note: The currently specified folder does not exist");
    EXPECT_EQ(dialogs.shown()[2].text, "");
}

// ---------------------------------------------------------------------------------------------
// Conversions, pacing, strings

TEST(KelbUtilsConversions, NumericAndIntegerTexts) {
    // A comma is refused both as decimal sign and as thousands separator, whereas blanks around
    // the number and an exponent are accepted. A null value and an empty text are not numbers, and
    // neither is NaN, although its variant holds a double.
    struct Case {
        QVariant value;
        bool numeric;
    } cases[] = {{QVariant(), false},   {QVariant(3), true},
                 {QVariant(2.5), true}, {"1.5", true},
                 {" -2e3 ", true},      {"1,5", false},
                 {"1,000.5", false},    {"", false},
                 {"abc", false},        {QVariant(std::nan("")), false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsNumericValue(c.value), c.numeric) << c.value.toString().toStdString();
    EXPECT_TRUE(IsIntegerText("42"));
    EXPECT_TRUE(IsIntegerText("-7"));
    EXPECT_FALSE(IsIntegerText(""));
    EXPECT_FALSE(IsIntegerText("4.2"));
    // All digits, but beyond the 32-bit range that ends at 2147483647, so a text which passes can
    // be converted to an int.
    EXPECT_FALSE(IsIntegerText("99999999999"));
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_EQ(BoolToInt(false), 0);
}

TEST(KelbUtilsConversions, ZeroIfTiny) {
    struct Case {
        // The limit applies to the absolute value and lies between 9.99e-21 and 2e-20: a value
        // above it comes back unchanged with its sign, one below it becomes 0. NaN becomes 0 as
        // well.
        double in, out;
    } cases[] = {{0.0, 0.0},       {1e-21, 0.0}, {-2e-20, -2e-20},
                 {-9.99e-21, 0.0}, {3.5, 3.5},   {std::nan(""), 0.0}};
    for (const Case& c : cases)
        EXPECT_EQ(ZeroIfTiny(c.in), c.out) << c.in;
    // An infinity has no useful replacement and is refused with an exception, unlike NaN.
    EXPECT_THROW(ZeroIfTiny(INFINITY), plat::Error);
    EXPECT_THROW(ZeroIfTiny(-INFINITY), plat::Error);
}

// The inputs are exact in binary, so the ties are real ones: 0.125 gives 12.5, which goes to the
// even 12, and 0.375 gives 37.5, which goes to 38. Rounding halves up would return 13 for the
// first.
TEST(KelbUtilsConversions, RoundingHalvesToEven) {
    EXPECT_EQ(RoundX100(0.125), 12);
    EXPECT_EQ(RoundX100(0.375), 38);
    EXPECT_EQ(RoundX100(-0.125), -12);
    EXPECT_EQ(RoundX1000(1.2345678), 1235);
    EXPECT_EQ(RoundX1000(0.0625), 62);
    // The product is checked and not just the input: 3e6 * 1000 is 3e9, more than an int can hold.
    // NaN has no integer value at all and is refused in the same way.
    EXPECT_THROW(RoundX1000(3e6), plat::Error);
    EXPECT_THROW(RoundX100(std::nan("")), plat::Error);
    try {
        RoundX100(1e10);
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.message(), "Range check error");
    }
}

TEST(KelbUtilsConversions, ProgressStep) {
    // The step grows with the count but stays coarse: 10 items still step by 2 while 11 step by
    // 10, and 5000 step by 100 while 10000 step by 1000. A single item gets 2, so the smallest
    // count does not lead to a step of 0.
    const std::pair<int, int> cases[] = {{1, 2},      {10, 2},       {11, 10},      {50, 10},
                                         {99, 10},    {500, 100},    {999, 100},    {1000, 100},
                                         {5000, 100}, {10000, 1000}, {50000, 1000}, {100000, 10000}};
    for (const auto& [count, step] : cases)
        EXPECT_EQ(ProgressStep(count), step) << count;
}

TEST(KelbUtilsStrings, ShortenDigitsPadAndLastPos) {
    const QString twenty = "abcdefghijklmnopqrst";
    // Mode 3 keeps both ends: 4 characters, two dots and 4 characters make the 10 allowed. Mode 1
    // keeps the end of the text and mode 2 its beginning.
    EXPECT_EQ(ShortenText(twenty, 10, 3), "abcd..qrst");
    EXPECT_EQ(ShortenText(twenty, 10, 1), "klmnopqrst");
    EXPECT_EQ(ShortenText(twenty, 10, 2), "abcdefghij");
    // An unknown mode gives an empty text, but only when there is something to cut; "short" fits
    // into 10 and comes back whole whatever the mode.
    EXPECT_EQ(ShortenText(twenty, 10, 4), "");
    EXPECT_EQ(ShortenText("short", 10, 4), "short");
    EXPECT_EQ(DigitCount(0), 1);
    // The minus sign counts as a character here, so -123 gives 4.
    EXPECT_EQ(DigitCount(-123), 4);
    EXPECT_EQ(DigitCount(100000), 6);
    EXPECT_EQ(ZeroPad(7, 3), "007");
    EXPECT_EQ(ZeroPad(1234, 2), "1234");
    // Here the sign does not count toward the width: the digits are padded to 2 and the sign is
    // put in front. A number with more digits than the width, such as 1234 above, is not cut.
    EXPECT_EQ(ZeroPad(-5, 2), "-05");
    // Positions start at 1, so that 0 can mean "not found". In "xabyab" the last "ab" begins at
    // the fifth character. A search text longer than the text itself also gives 0.
    EXPECT_EQ(LastPos("ab", "xabyab"), 5);
    EXPECT_EQ(LastPos("zz", "xabyab"), 0);
    EXPECT_EQ(LastPos("abcdefg", "abc"), 0);
}

// An empty text has no fields, while a delimiter at either end adds an empty one. Blanks are kept.
// Inside quotes the delimiter is plain text and a doubled quote stands for one quote. A closing
// quote ends its field even with no delimiter after it, so "ab"cd gives two fields, and an
// unclosed quote runs to the end of the text.
TEST(KelbUtilsStrings, SplitDelimited) {
    struct Case {
        const char* text;
        QStringList fields;
    } cases[] = {
        {"a;b;c", {"a", "b", "c"}},
        {"a; b ;c", {"a", " b ", "c"}},
        {"a;;c", {"a", "", "c"}},
        {";a", {"", "a"}},
        {"a;", {"a", ""}},
        {"", {}},
        {"\"x;y\";z", {"x;y", "z"}},
        {"\"say \"\"hi\"\"\";2", {"say \"hi\"", "2"}},
        {"\"ab\"cd;e", {"ab", "cd", "e"}},
        {"\"open;end", {"open;end"}},
        {"Null;1.5;Scenario01", {"Null", "1.5", "Scenario01"}},
    };
    for (const Case& c : cases) {
        // The list starts with an old entry to show that the helper clears it and does not append.
        QStringList list = {"stale"};
        SplitDelimited(';', QString::fromLatin1(c.text), list);
        EXPECT_EQ(list, c.fields) << c.text;
    }
}

// ---------------------------------------------------------------------------------------------
// Charts and geometry

TEST(KelbUtilsCharts, ContourLevelsByStep) {
    ContourLevels levels;
    SetContourLevelsByStep(levels, 0, 10, 2.5);
    EXPECT_EQ(levels.upperValues, std::vector<double>({0, 2.5, 5, 7.5, 10}));
    EXPECT_TRUE(levels.showLabels);
    // In doubles, 0.1 added three times is 0.30000000000000004, just above the upper bound. The
    // top level must still be there, so the end of the range needs a small tolerance.
    SetContourLevelsByStep(levels, 0, 0.3, 0.1);
    EXPECT_EQ(levels.upperValues.size(), 4u);
    SetContourLevelsByStep(levels, -1, 1, 0);
    EXPECT_EQ(levels.upperValues.size(), 4u); // a step that is not positive changes nothing
    // The range is not a multiple of the step: 0.9 is the last level, since 1.2 would lie past the
    // end, and no extra level is set at 1.
    SetContourLevelsByStep(levels, 0, 1, 0.3);
    EXPECT_EQ(levels.upperValues.size(), 4u); // 0, 0.3, 0.6, 0.9
}

TEST(KelbUtilsCharts, ContourLevelsByStepRefusesAStepThatWouldDrownTheMap) {
    ContourLevels levels;
    SetContourLevelsByStep(levels, 0, 10, 2.5);
    // A million levels would only hang the drawing: refused, the levels as they were.
    EXPECT_THROW(SetContourLevelsByStep(levels, 0, 1e6, 1), plat::Error);
    EXPECT_EQ(levels.upperValues, std::vector<double>({0, 2.5, 5, 7.5, 10}));
    // A range that is not a number gives no level.
    SetContourLevelsByStep(levels, 0, std::nan(""), 1);
    // Unlike a step of 0, which leaves the levels alone, a range with NaN empties them.
    EXPECT_TRUE(levels.upperValues.empty());
}

TEST(KelbUtilsCharts, IsoMapAspectGivesBothAxesOneScale) {
    KelbGlobals g;
    // The debug flag and the log folder are set before the first logged line, because the helper's
    // trace is part of what is checked.
    g.CfgDebug = true;
    test::ScriptedDialogs dialogs;
    QTemporaryDir dir;
    g.LogsDir = dir.path() + "/";
    // Built from the globals and the dialogs, so both are declared before it and outlive it.
    DebugLog log(g, dialogs);
    IsoMapGeometry geo;
    geo.backClientWidth = 800;
    geo.backClientHeight = 600;
    geo.backWidth = 804;
    geo.backHeight = 604;
    geo.chartWidth = 700;
    geo.chartHeight = 500;
    geo.chartPlotWidth = 600;
    geo.chartPlotHeight = 420;
    geo.frontWidth = 700;
    geo.frontHeight = 500;
    // Data twice as tall as wide: the panel takes the full height and a width for equal scales.
    ASSERT_TRUE(SetIsoMapAspect(geo, 0, 0, 100, 200, g, &log));
    EXPECT_EQ(geo.frontHeight, 600);
    // The margins around the plot are constant: 700 - 600 = 100 across and 500 - 420 = 80 down. At
    // the full height of 600 the plot is 520 high; the data is twice as tall as wide, so the plot
    // is 260 wide and the panel 360. Both axes then have the same scale: 200 / 520 equals 100 /
    // 260.
    EXPECT_EQ(geo.frontWidth, 100 + (600 - 80) / 2);
    const QStringList lines = log.LogLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().endsWith("; Msg: *** SetIsoMapAspect START"));
    EXPECT_TRUE(lines.last().endsWith("; Msg: *** SetIsoMapAspect END"));
    // The aspect is height over width of the data, 200 / 100, and is logged once.
    EXPECT_TRUE(lines.filter("; Msg: DataAspect=2").size() == 1);

    IsoMapGeometry untouched = geo;
    // Data with no width has no aspect to keep. The call reports false, logs the reason and leaves
    // the geometry as it was.
    EXPECT_FALSE(SetIsoMapAspect(untouched, 0, 0, 0, 10, g, &log));
    EXPECT_TRUE(log.LogLines().last().endsWith("; Msg: *** SetIsoMapAspect Cannot resize"));
    EXPECT_EQ(untouched.frontWidth, geo.frontWidth);
}

TEST(KelbUtilsGeometry, AzimuthFromDeltas) {
    constexpr double pi = std::numbers::pi;
    struct Case {
        int mode, decimals;
        double dx, dy, expected;
    } cases[] = {
        {1, 4, 1, 0, pi / 2},   {1, 4, 0, -1, pi},    {1, 4, -1, 0, 3 * pi / 2}, {1, 4, 0, 1, 0},
        {2, 4, 1, 1, 45},       {2, 4, -1, 1, 315},   {2, 4, 1, -1, 135},        {2, 4, -1, -1, 225},
        {2, 2, 0.0001, 0, 999}, {1, 2, 0.0001, 0, 0}, {2, 4, 0, 0, 999},         {2, 6, -1e-9, 1, 0},
        {2, 6, -0.0001, 1, 0}, // 359.994 degrees rounds to 360, which is 0
    };
    // The tolerance only absorbs the last bits of the arithmetic; the rounding of deltas and
    // angles must already have happened in the helper.
    for (const Case& c : cases)
        EXPECT_NEAR(AzimuthFromDeltas(c.mode, c.decimals, c.dx, c.dy), c.expected, 1e-12)
            << c.mode << " " << c.dx << " " << c.dy;
}

// ---------------------------------------------------------------------------------------------
// Files

TEST(KelbUtilsFiles, FoldersSizesAndExtensions) {
    QTemporaryDir dir;
    const QString deep = dir.path() + "/a/b/c/";
    EXPECT_TRUE(ForceDirectoriesFromPath(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // A folder that is already there counts as success, so callers need not check first.
    EXPECT_TRUE(ForceDirectoriesFromPath(deep));
    test::writeFile(dir.path() + "/a/file", "12345");
    // A plain file stands where a folder is needed. That is reported as false and not thrown.
    EXPECT_FALSE(ForceDirectoriesFromPath(dir.path() + "/a/file/sub"));
    EXPECT_EQ(GetFileSize64(dir.path() + "/a/file"), 5);
    EXPECT_EQ(GetFileSize64(dir.path() + "/a/none"), -1);
    // A folder gives -1 like a missing file, which keeps it apart from an empty file, whose size
    // is 0.
    EXPECT_EQ(GetFileSize64(dir.path() + "/a"), -1);

    // Only a dot in the file name counts. Here the folder name has an extension too, and in the
    // next line the name has none, so the new one is appended and the folder stays as it is.
    EXPECT_EQ(ReplaceFinalExtension("/x/the.xls.d/a.xls", ".CSV"), "/x/the.xls.d/a.CSV");
    EXPECT_EQ(ReplaceFinalExtension("/x/the.xls.d/a", ".CSV"), "/x/the.xls.d/a.CSV");
    // A leading dot marks a hidden file and does not start an extension, so nothing is removed.
    EXPECT_EQ(ReplaceFinalExtension("/x/.hidden", ".CSV"), "/x/.hidden.CSV");
    EXPECT_EQ(ReplaceFinalExtension("out.tar.xls", ".CSV"), "out.tar.CSV");

    QDateTime created, accessed, written;
    EXPECT_TRUE(GetFileTimes(dir.path() + "/a/file", created, accessed, written));
    EXPECT_EQ(written.timeSpec(), Qt::UTC);
    // A minute of slack in either direction allows for a slow machine and for the coarse
    // timestamps of some file systems.
    EXPECT_LE(std::abs(written.secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_FALSE(GetFileTimes(dir.path() + "/a/none", created, accessed, written));
    EXPECT_TRUE(ReadRegistryString("SOFTWARE\\Microsoft\\Office", "Path").isEmpty());
    // Excel.Application counts as registered and Word.Application does not, so the answer depends
    // on the class name.
    EXPECT_TRUE(IsComClassRegistered("Excel.Application"));
    EXPECT_FALSE(IsComClassRegistered("Word.Application"));
}

TEST(KelbUtilsFiles, VersionStringOfTheProgramFile) {
    // The format has one placeholder for each of the four version parts, and its precision of 2
    // pads a part to two digits. The pattern below wants exactly two, so a part of 100 or more
    // would not match.
    const QString version =
        GetFileVersionString(QCoreApplication::applicationFilePath(), "%2.2d.%2.2d.%2.2d.%2.2d");
    EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d\\d$").match(version).hasMatch())
        << version.toStdString();
    // A file without version information gives an empty text and no error.
    EXPECT_TRUE(GetFileVersionString("/etc/hostname", "%2.2d").isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Database helpers

namespace {

class KelbUtilsDb : public ::testing::Test {
protected:
    // Runs before each test on a database of its own, since the fixture is built anew every time.
    // The tables are cut down to the columns the helpers touch and have no foreign keys, so a row
    // may name a parent that does not exist. Only the tables whose ids are drawn in these tests
    // have a generator.
    void SetUp() override {
        db.exec({"create table scenarios (sc_id integer not null primary key, sc_pr_id integer, sc_code "
                 "varchar(40))",
                 "create table projects (pr_id integer not null primary key, pr_code varchar(40))",
                 "create table poly_panel_points (ppp_id integer not null primary key, ppp_pp_id integer, "
                 "ppp_sc_id integer)",
                 "create generator GEN_projects_ID", "create generator GEN_poly_panel_points_ID",
                 "create table t (a integer, b varchar(40), c double precision, d date)",
                 "create table maps (m_id integer not null primary key, m_data blob sub_type 0)"});
    }
    // The code goes into the SQL text as it is, so it must not contain an apostrophe.
    void insertScenario(int id, int project, const QString& code) {
        db.exec(QString("insert into scenarios values (%1, %2, '%3')").arg(id).arg(project).arg(code));
    }
    // Counts in a transaction of its own. Firebird does not show one transaction the uncommitted
    // rows of another, so only committed rows are seen.
    int count(const QString& sql) {
        plat::db::Transaction t(&db.database());
        plat::db::Statement s(&t, sql);
        s.open();
        const int n = int(s.asInt64(0));
        t.commit();
        return n;
    }

    test::TestDatabase db;
};

} // namespace

TEST_F(KelbUtilsDb, NextUniqueCodeInParent) {
    // The fixed arguments ask for the prefix Scenario, two digits and uniqueness within one
    // project, so each project numbers its codes separately.
    auto next = [&](int project) {
        return NextUniqueCodeInParent(db.transaction(), "SC_CODE", "SCENARIOS", "Scenario", 2, "SC_PR_ID",
                                      project);
    };
    EXPECT_EQ(next(1), "Scenario01");
    insertScenario(1, 1, "Scenario01");
    insertScenario(2, 1, "Scenario02");
    insertScenario(3, 2, "Scenario07");
    EXPECT_EQ(next(1), "Scenario03");
    // The search goes on from the last code and does not fill gaps: project 2 holds only 07, and
    // the result is 08 although 01 is free.
    EXPECT_EQ(next(2), "Scenario08");
    // The last code by text ends in letters: the search starts at 01 and walks to the first free code.
    insertScenario(4, 1, "ScenarioZ");
    // 01 and 02 are taken, so the walk from 01 ends at 03.
    EXPECT_EQ(next(1), "Scenario03");
    // Text order puts Scenario100 before Scenario99: the walk finds the first free number after 99.
    insertScenario(5, 3, "Scenario99");
    insertScenario(6, 3, "Scenario100");
    insertScenario(7, 3, "Scenario9");
    // By text the order is 100, 9, 99, so 99 is the last. The walk starts at 100, finds it taken
    // and stops at 101.
    EXPECT_EQ(next(3), "Scenario101");
    // Case does not matter, and the prefix is a value, not SQL.
    insertScenario(8, 4, "SCENARIO01");
    // SCENARIO01 differs from Scenario01 only in case and still blocks it.
    EXPECT_EQ(next(4), "Scenario02");
    // A last number at the top of the integer range has no successor: the walk starts at 01.
    insertScenario(9, 5, "Scenario2147483647");
    // 2147483647 is the largest 32-bit integer, and adding 1 would overflow.
    EXPECT_EQ(next(5), "Scenario01");
    // The prefix holds an apostrophe and both LIKE wildcards. It must neither end the SQL text
    // early nor match other codes. With no rows in the table, numbering starts at 01.
    EXPECT_EQ(NextUniqueCode(db.transaction(), "PR_CODE", "PROJECTS", "Pro'ject_%", 2), "Pro'ject_%01");
    // Table and column names cannot be passed as SQL parameters and become part of the statement,
    // so a text that is not a plain name is refused with an exception.
    EXPECT_THROW(NextUniqueCode(db.transaction(), "PR_CODE", "PROJECTS; drop table t", "P", 2), plat::Error);
}

TEST_F(KelbUtilsDb, NewRecordIdsInsertSkeletonRows) {
    const int first = NewProjectId(db.transaction());
    const int second = NewProjectId(db.transaction());
    // One generator step per call. The helper commits by default, which the next line confirms by
    // finding no open transaction.
    EXPECT_EQ(second, first + 1);
    EXPECT_FALSE(db.transaction().inTransaction()); // committed
    // The two parent ids differ, so the count below would be 0 if the helper swapped their
    // columns.
    const int point = NewPolyPanelPointId(db.transaction(), 12, 34);
    EXPECT_EQ(count(QString("select count(*) from poly_panel_points where ppp_id = %1 and ppp_pp_id = 12 and "
                            "ppp_sc_id = 34")
                        .arg(point)),
              1);
    // An importer's id without commit goes away with its rollback.
    const int pending = NewProjectId(db.transaction(), IdCommit::NoCommit);
    EXPECT_TRUE(db.transaction().inTransaction());
    db.transaction().rollback();
    EXPECT_EQ(count(QString("select count(*) from projects where pr_id = %1").arg(pending)), 0);
    // The two projects committed at the start are still there: the rollback took only the pending
    // one.
    EXPECT_EQ(count("select count(*) from projects"), 2);
}

// Against the shipped schema: each helper draws from its table's generator and fills the key and
// parent columns of a row of its own table.
TEST(KelbUtilsMaster, EveryNewRecordHelperInsertsItsKeyRowIntoItsTable) {
    const QString master = QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB");
    // Stops here if the file is missing, since nothing below can work without it.
    ASSERT_TRUE(QFile::exists(master)) << "build the master databases first";
    test::TestDatabase db(master);
    plat::db::Transaction& t = db.transaction();
    struct Case {
        // Each call is wrapped without arguments, so helpers with no parent, one or two parents
        // can share one loop. All of them use the transaction t.
        std::function<int()> make;
        const char* check; // %1 the new key; parents 7 and 8
    };
    // Helpers with two parents get 7 and 8, so that a mix-up of the parent columns shows in the
    // count.
    const Case cases[] = {
        {[&] { return NewProjectId(t); }, "select count(*) from PROJECTS where PR_ID = %1"},
        {[&] { return NewScenarioId(t, 7); },
         "select count(*) from SCENARIOS where SC_ID = %1 and SC_PR_ID = 7"},
        {[&] { return NewScenarioMapId(t, 7); },
         "select count(*) from SCENARIO_MAPS where SM_ID = %1 and SM_SC_ID = 7"},
        {[&] { return NewRectPanelId(t, 7); },
         "select count(*) from RECT_PANELS where RP_ID = %1 and RP_SC_ID = 7"},
        {[&] { return NewPolyPanelId(t, 7); },
         "select count(*) from POLY_PANELS where PP_ID = %1 and PP_SC_ID = 7"},
        {[&] { return NewPolyPanelPointId(t, 7, 8); },
         "select count(*) from POLY_PANEL_POINTS where PPP_ID = %1 and PPP_PP_ID = 7 and PPP_SC_ID = 8"},
        {[&] { return NewScatPointId(t, 7); },
         "select count(*) from SCAT_POINTS where SP_ID = %1 and SP_SC_ID = 7"},
        {[&] { return NewScatPointDynamicId(t, 7, 8); },
         "select count(*) from SCAT_POINTS_DYNAMIC where SPD_ID = %1 and SPD_SP_ID = 7 and SPD_SC_ID = 8"},
        {[&] { return NewGridPointsId(t, 7); },
         "select count(*) from GRID_POINTS where GP_ID = %1 and GP_SC_ID = 7"},
        {[&] { return NewGridPointDetailId(t, 7, 8); },
         "select count(*) from GRID_POINT_DETAILS where GPD_ID = %1 and GPD_GP_ID = 7 and GPD_SC_ID = 8"},
    };
    for (const Case& c : cases) {
        const int id = c.make();
        EXPECT_GT(id, 0) << c.check;
        EXPECT_FALSE(t.inTransaction()) << c.check; // committed
        // A second transaction reads the row back, which works only if the helper has really
        // committed it.
        plat::db::Transaction read(&db.database());
        plat::db::Statement s(&read, QString::fromLatin1(c.check).arg(id));
        s.open();
        EXPECT_EQ(s.asInt64(0), 1) << c.check;
        read.commit();
    }
}

TEST_F(KelbUtilsDb, LocateRecordById) {
    insertScenario(10, 1, "A");
    insertScenario(20, 1, "B");
    insertScenario(30, 1, "C");
    plat::db::Query q(&db.transaction());
    q.setSql("select sc_id, sc_code from scenarios order by sc_id");
    q.open();
    LocateRecordById(q, 20);
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field("SC_CODE").asString(), "B");
    // 25 lies between two existing ids. The search does not settle on a neighbour but leaves the
    // query at its end, so a caller has to test eof() before reading fields.
    LocateRecordById(q, 25);
    EXPECT_TRUE(q.eof());
}

TEST_F(KelbUtilsDb, CsvExportQuotesOnlyWhatNeedsIt) {
    // The rows cover the cases that matter to the format: nulls, a comma, quotes, a line break and
    // a small number in exponent notation.
    db.exec({"insert into t values (1, null, 2.5, null)", "insert into t values (2, 'a,b', -1.235E-3, null)",
             "insert into t values (3, 'say \"hi\"', null, null)",
             "insert into t values (null, 'two\nlines', 0, null)"});
    QTemporaryDir dir;
    plat::db::Query q(&db.transaction());
    // The fourth row has no value in column a. Stating where nulls go fixes the order of the rows,
    // on which the comparison of the whole file depends.
    q.setSql("select a, b, c from t order by a nulls last");
    q.open();
    test::ScriptedDialogs dialogs;
    test::writeFile(dir.filePath("out.csv"), "the user's old export\r\n");
    // The name the user chose and confirmed is the file written: on a case-sensitive file system
    // "out.CSV" would be another file beside the old one.
    const QString written = ExportQueryToExcel(q, dir.filePath("out.csv"), dialogs);
    EXPECT_EQ(written, dir.filePath("out.csv"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out.CSV")));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The header line ends with a comma and the data lines do not. A null becomes an empty field,
    // -1.235E-3 is written out as a plain decimal, and a quote inside a field is doubled. Lines
    // end in CR LF, while the line break inside the quoted field stays a single LF.
    EXPECT_EQ(test::readFile(written), QByteArray("A,B,C,\r\n"
                                                  "1,,2.5\r\n"
                                                  "2,\"a,b\",-0.001235\r\n"
                                                  "3,\"say \"\"hi\"\"\"\r\n"
                                                  ",\"two\nlines\",0\r\n"));
    // ExportQueryToCsv, in contrast, does change the name: the last extension becomes .CSV and the
    // earlier dots stay.
    EXPECT_EQ(ExportQueryToCsv(q, dir.filePath("the.xls.d.xls")), dir.filePath("the.xls.d.CSV"));
}

TEST_F(KelbUtilsDb, WorkbookExportReadsBack) {
    // A result other than 0 covers a missing package and also an interpreter that cannot be
    // started; in both cases there is nothing to read the workbook back with.
    if (QProcess::execute(python(), {"-c", "import openpyxl"}) != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    db.exec({"insert into t values (1, 'x', 2.5, '2026-03-08 10:11:12')",
             "insert into t values (2, null, null, null)"});
    QTemporaryDir dir;
    plat::db::Query q(&db.transaction());
    q.setSql("select a, b, c, d from t order by a");
    q.open();
    test::ScriptedDialogs dialogs;
    QString opened;
    const QString path = dir.filePath("out.xlsx");
    // The name ends in .xlsx, so a workbook is written. The last argument is a callback that
    // receives the path of the file; the test records it in place of opening a program.
    EXPECT_EQ(ExportQueryToExcel(q, path, dialogs, [&](const QString& p) { opened = p; }), path);
    EXPECT_EQ(opened, path);
    QProcess p;
    // The path goes in as an argument and not into the script's text, so no character in it needs
    // escaping. repr() shows the type of each cell: a number stored as text would appear in
    // quotes.
    p.start(python(), {"-c",
                       "import sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                       "for row in ws.iter_rows(values_only=True): print(repr(row))\n",
                       path});
    p.waitForFinished(30000);
    // Numbers come back as numbers, the date as a real date with its time, and nulls as empty
    // cells.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
              "('A', 'B', 'C', 'D')\n(1, 'x', 2.5, datetime.datetime(2026, 3, 8, 10, 11, 12))\n(2, None, "
              "None, None)\n");
}

TEST_F(KelbUtilsDb, BlobRoundTripThroughFiles) {
    QTemporaryDir dir;
    // More than 3 MiB and an odd length, so a copy that works in blocks of 1024 bytes or similar
    // has a partly filled last block to handle.
    QByteArray bytes(3 * 1024 * 1024 + 17, '\0');
    // 131 is odd, so every run of 256 bytes contains each byte value once. Zero bytes are among
    // them and would cut the data short if it were handled as a C string.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131) & 0xff);
    test::writeFile(dir.filePath("in.dxf"), bytes);
    // The query below needs these statements to write its changes back. In the parameters, the
    // prefix OLD_ refers to the key as it was before the edit.
    plat::db::UpdateSql update("update maps set m_data = :M_DATA where m_id = :OLD_M_ID",
                               "insert into maps (m_id, m_data) values (:M_ID, :M_DATA)",
                               "delete from maps where m_id = :OLD_M_ID");
    plat::db::Query q(&db.transaction());
    q.setSql("select m_id, m_data from maps");
    q.setUpdateObject(&update);
    q.open();
    q.append();
    // The key has no generator here and is set by hand before the post, as the column may not be
    // null.
    q.field("M_ID").setInteger(1);
    LoadBlobFromFile(q, "M_DATA", dir.filePath("in.dxf"));
    q.post();
    db.transaction().commit();
    // Opened again after the commit, so the bytes are fetched from the stored row and not from the
    // edit that was just posted.
    q.open();
    SaveBlobToFile(q, "M_DATA", dir.filePath("out.dxf"));
    EXPECT_EQ(test::readFile(dir.filePath("out.dxf")), bytes);
    // A file that cannot be read, like a target folder that does not exist, ends in an IoError;
    // the target folder is not created on the way.
    EXPECT_THROW(LoadBlobFromFile(q, "M_DATA", dir.filePath("missing.dxf")), plat::IoError);
    EXPECT_THROW(SaveBlobToFile(q, "M_DATA", dir.filePath("no/such/folder/out.dxf")), plat::IoError);
}

// The third argument selects the kind of conversion: 0 for integers, 1 for floating point, 2 for
// dates and 3 for text. The fourth is the format, which the integer and text cases leave empty.
TEST_F(KelbUtilsDb, FieldToTextKinds) {
    db.exec({"insert into t values (7, 'text', 1234.5678, '2026-03-08 10:11:12')",
             "insert into t values (null, null, null, null)"});
    plat::db::Query q(&db.transaction());
    q.setSql("select a, b, c, d from t order by a nulls last");
    q.open();
    EXPECT_EQ(FieldToText(q, "A", 0, ""), "7");
    // "1234.57" has 7 characters, so 5 blanks fill it up to the width of 12.
    EXPECT_EQ(FieldToText(q, "C", 1, "%12.2f"), "     1234.57");
    // A format without a percent sign is taken as a digit mask, here with a thousands separator
    // and one decimal.
    EXPECT_EQ(FieldToText(q, "C", 1, "#,##0.0"), "1,234.6");
    // The column is declared as date and still keeps the time of day. In the mask nn stands for
    // minutes, because mm is the month.
    EXPECT_EQ(FieldToText(q, "D", 2, "yyyy-mm-dd hh:nn"), "2026-03-08 10:11");
    EXPECT_EQ(FieldToText(q, "B", 3, ""), "text");
    q.next();
    // For a null the format is not applied: both number kinds give a bare "0" without padding, a
    // date gives "not defined" and a text stays empty.
    EXPECT_EQ(FieldToText(q, "A", 0, ""), "0");
    EXPECT_EQ(FieldToText(q, "C", 1, "%12.2f"), "0");
    EXPECT_EQ(FieldToText(q, "D", 2, "yyyy"), "not defined");
    EXPECT_EQ(FieldToText(q, "B", 3, ""), "");
}

// ---------------------------------------------------------------------------------------------
// Locale independence

TEST(KelbUtilsLocale, SameTextsAndValuesUnderADecimalCommaLocale) {
    // Copied into a string at once, because the pointer that setlocale returns refers to storage
    // which a later call may overwrite.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not generated on this machine";
    // Qt keeps a default locale apart from that of the C library, so both are switched in order to
    // catch code that depends on either.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(IsNumericValue("1.5"));
    EXPECT_FALSE(IsNumericValue("1,5"));
    EXPECT_EQ(ExportValueText(1234.5), "1234.5");
    // Dates are exported in one fixed form, month first with a 12-hour clock, whatever the locale:
    // 14:00 becomes 2:00:00 PM.
    EXPECT_EQ(ExportValueText(QDateTime(QDate(2026, 3, 8), QTime(14, 0))), "3/8/2026 2:00:00 PM");
    // The precision counts all significant digits: 4 turn 1.23456 into 1.235. The exponent has at
    // least three digits, as in Delphi, and 4 blanks fill the 11 characters up to 15.
    EXPECT_EQ(plat::format::format(u"%15.4e", {ZeroIfTiny(-1.23456)}), "    -1.235E+000");
    EXPECT_EQ(DebugLog::formatLine(QDateTime(QDate(2026, 3, 8), QTime(9, 5, 7, 42)), "x"),
              "2026-03-08 09:05:07:042; Msg: x");
    QTemporaryDir dir;
    KelbGlobals g;
    g.IniFileName = dir.filePath("KELB7.ini");
    // Four digits, because German formatting would group them as 1.234, which could not be read
    // back as an integer.
    g.CfgDaysToKeepLogFile = 1234;
    WriteIniSettings(g);
    EXPECT_TRUE(test::readFile(g.IniFileName).contains("\nDaysToKeepLogFile=1234\n"));
    // Both locales hold for the whole process, so they are put back for the tests that follow.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
}

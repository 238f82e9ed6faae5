// Tests of the debug log: file name, line format, line ends, caps, retention, two writers.
#include "app/ErrorH.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utime.h>

#include "app/kelb_globals.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_files.h"

using kelb::DebugLog;

namespace {

// Pins down what the debug log writes to its day file, its line list and its memo, mostly by
// comparing whole contents. The fixture replaces the clock with the field now and points the
// globals at a temporary folder, so time stamps and file names are known in advance. Tests also
// change the globals after the log was built and expect the next write to follow them. For the
// two-writer test the test program starts itself again, and an environment variable turns a test
// that is otherwise skipped into the second writer.
void touch(const QString& path, const QDateTime& when) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("old log\r\n");
    f.close();
    // The time is set after the close, because writing would move it back to the present.
    struct utimbuf times {};
    times.actime = times.modtime = static_cast<time_t>(when.toSecsSinceEpoch());
    ::utime(QFile::encodeName(path).constData(), &times);
}

struct MemoStub : kelb::LogMemo {
    QStringList lines;
    int lineCount() const override { return int(lines.size()); }
    void clear() override { lines.clear(); }
    void appendLine(const QString& line) override { lines << line; }
};

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        globals.LogsDir = dir.path() + "/logs/";
        QDir().mkpath(globals.LogsDir);
        globals.CfgDaysToKeepLogFile = 30;
        // The lambda reads now at each call, so assigning now in a test moves the log's clock.
        log.setClock([this] { return now; });
    }
    QString dayFile(const char* date) const { return globals.LogsDir + "KELB7_Log" + date + ".txt"; }

    QTemporaryDir dir;
    kelb::KelbGlobals globals;
    kelb::test::ScriptedDialogs dialogs;
    // Declared after globals and dialogs, since members are initialised in that order and the log
    // is built from both.
    DebugLog log{globals, dialogs};
    QDateTime now{QDate(2026, 3, 8), QTime(9, 5, 7, 42)};
};

} // namespace

TEST_F(DebugLogTest, WritesTheDayFileWithHeaderAndCrLfLines) {
    log.WriteDebugLog("Start");
    // A CR LF inside a message is dropped, giving "ab", while the lone LF of the next message
    // stays.
    log.WriteDebugLog("a\r\nb");
    log.WriteDebugLog("lone\nfeed");
    EXPECT_EQ(log.LogFileName(), dayFile("26_03_08"));
    EXPECT_EQ(kelb::test::readFile(dayFile("26_03_08")),
              QByteArray("2026-03-08 09:05:07:042; Debug Log Created\r\n"
                         "2026-03-08 09:05:07:042; Msg: Start\r\n"
                         "2026-03-08 09:05:07:042; Msg: ab\r\n"
                         "2026-03-08 09:05:07:042; Msg: lone\nfeed\r\n"));
    // The header goes to the file alone, so the list holds three lines against the file's four.
    EXPECT_EQ(log.LogLines(),
              QStringList({"2026-03-08 09:05:07:042; Msg: Start", "2026-03-08 09:05:07:042; Msg: ab",
                           "2026-03-08 09:05:07:042; Msg: lone\nfeed"}));
}

TEST_F(DebugLogTest, NeverTruncatesAnExistingDayFile) {
    QFile f(dayFile("26_03_08"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("2026-03-08 08:00:00:000; MsgComp: from the comparer\r\n");
    f.close();
    // The file already exists, so the line is appended without a "Debug Log Created" header.
    log.WriteDebugLog("mine");
    EXPECT_EQ(kelb::test::readFile(dayFile("26_03_08")),
              QByteArray("2026-03-08 08:00:00:000; MsgComp: from the comparer\r\n"
                         "2026-03-08 09:05:07:042; Msg: mine\r\n"));
}

TEST_F(DebugLogTest, FirstWriteAfterMidnightStartsTheNextDayFile) {
    log.WriteDebugLog("before");
    now = QDateTime(QDate(2026, 3, 9), QTime(0, 0, 0, 1));
    log.WriteDebugLog("after");
    EXPECT_EQ(kelb::test::readFile(dayFile("26_03_09")),
              QByteArray("2026-03-09 00:00:00:001; Debug Log Created\r\n"
                         "2026-03-09 00:00:00:001; Msg: after\r\n"));
}

TEST_F(DebugLogTest, ListAndMemoAreEmptiedBeyond600Lines) {
    MemoStub memo;
    log.setMemo(&memo);
    for (int i = 0; i < 601; ++i)
        log.WriteDebugLog(QString::number(i));
    EXPECT_EQ(log.LogLines().size(), 601);
    EXPECT_EQ(memo.lines.size(), 601);
    // The 602nd call finds 601 lines, more than 600, and both are emptied before its own line is
    // added. The memo also gets a marker line, hence two lines there and one in the list.
    log.WriteDebugLog("602nd");
    ASSERT_EQ(log.LogLines().size(), 1);
    EXPECT_TRUE(log.LogLines()[0].endsWith("; Msg: 602nd"));
    ASSERT_EQ(memo.lines.size(), 2);
    EXPECT_EQ(memo.lines[0], "******************clear log***********");
    EXPECT_TRUE(memo.lines[1].endsWith("; Msg: 602nd"));
}

// With 30 days the 29-day file stays and the 31-day one goes; the never flag and day counts of 0
// or below keep both.
TEST_F(DebugLogTest, RetentionByDaysAndNeverDelete) {
    struct Case {
        int days;
        bool never;
        bool keeps29;
        bool keeps31;
    } cases[] = {
        {30, false, true, false}, {30, true, true, true}, {0, false, true, true}, {-5, false, true, true}};
    for (const Case& c : cases) {
        // Starts each case with an empty folder, so that files left by the case before cannot
        // decide the result.
        QDir(globals.LogsDir).removeRecursively();
        QDir().mkpath(globals.LogsDir);
        // File name and file time agree on the age: 26_02_07 is 29 days before the fixture's
        // 2026-03-08, and 26_02_05 is 31.
        const QString young = dayFile("26_02_07");
        const QString old = dayFile("26_02_05");
        const QString other = globals.LogsDir + "notes.txt";
        touch(young, QDateTime::currentDateTime().addDays(-29));
        touch(old, QDateTime::currentDateTime().addDays(-31));
        // Far older than any limit used here, but not named like a day file, so it has to survive.
        touch(other, QDateTime::currentDateTime().addDays(-400));
        globals.CfgDaysToKeepLogFile = c.days;
        globals.CfgNeverDeleteLogFiles = c.never;
        DebugLog fresh(globals, dialogs);
        fresh.setClock([this] { return now; });
        fresh.WriteDebugLog("new day");
        EXPECT_EQ(QFileInfo::exists(young), c.keeps29) << c.days;
        EXPECT_EQ(QFileInfo::exists(old), c.keeps31) << c.days;
        EXPECT_TRUE(QFileInfo::exists(other));
        EXPECT_TRUE(QFileInfo::exists(dayFile("26_03_08"))); // the new file is never among them
    }
}

TEST_F(DebugLogTest, UnwritableFolderLosesTheLineQuietly) {
    // The parent folder is missing too. A line that cannot be written is expected in neither the
    // list nor the memo.
    globals.LogsDir = dir.path() + "/missing/logs/";
    MemoStub memo;
    log.setMemo(&memo);
    log.WriteDebugLog("lost");
    EXPECT_TRUE(log.LogLines().isEmpty());
    EXPECT_TRUE(memo.lines.isEmpty());
}

TEST_F(DebugLogTest, BeforeTheFoldersAreKnownNoFileIsWritten) {
    globals.LogsDir.clear();
    const QString cwd = QDir::currentPath();
    // A file name without a folder would land in the working directory, so that is moved to where
    // the test can look for it.
    QDir::setCurrent(dir.path());
    log.WriteDebugLog("early");
    QDir::setCurrent(cwd);
    // Unlike with an unwritable folder, the line is kept in the list here.
    EXPECT_EQ(log.LogLines().size(), 1);
    EXPECT_TRUE(QDir(dir.path()).entryList({"KELB7_Log*"}, QDir::Files).isEmpty());
}

TEST_F(DebugLogTest, LinesAfterTheFoldersAreKnownGoToTheLogsFolder) {
    const QString logs = globals.LogsDir;
    globals.LogsDir.clear();
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    log.WriteDebugLog("early");
    // The folder changes within the same day, so the log cannot rely on a file name worked out at
    // the first write. The early line is not added to the file later.
    globals.LogsDir = logs;
    log.WriteDebugLog("later the same day");
    QDir::setCurrent(cwd);
    EXPECT_EQ(log.LogFileName(), dayFile("26_03_08"));
    EXPECT_EQ(kelb::test::readFile(dayFile("26_03_08")),
              QByteArray("2026-03-08 09:05:07:042; Debug Log Created\r\n"
                         "2026-03-08 09:05:07:042; Msg: later the same day\r\n"));
    EXPECT_TRUE(QDir(dir.path()).entryList({"KELB7_Log*"}, QDir::Files).isEmpty());
}

TEST_F(DebugLogTest, LogAndShowMessageLogsThenShows) {
    EXPECT_EQ(log.LogAndShowMessage("Procedure Aborted."), "Procedure Aborted.");
    EXPECT_EQ(log.WriteDebugLogMsg("quiet", false), "quiet");
    EXPECT_EQ(log.WriteDebugLogMsg("loud", true), "loud");
    // "quiet" was passed with false, so it is logged but not shown: three lines, two dialogs.
    EXPECT_EQ(dialogs.texts(), QStringList({"Procedure Aborted.", "loud"}));
    EXPECT_EQ(log.LogLines().size(), 3);
}

// The child half of the two-process test: appends lines when started by it.
TEST(DebugLogChild, AppendsLinesWhenAsked) {
    const QString folder = qEnvironmentVariable("KELB_TEST_LOG_CHILD_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "only runs as the child of DebugLogTest.TwoProcessesAppendToOneFile";
    kelb::KelbGlobals globals;
    globals.LogsDir = folder;
    kelb::test::ScriptedDialogs dialogs;
    DebugLog log(globals, dialogs);
    // The same date as in the parent, so that both processes arrive at the same file name.
    log.setClock([] { return QDateTime(QDate(2026, 3, 8), QTime(10, 0)); });
    // The long tail of one letter makes a cut or interleaved line recognisable.
    for (int i = 0; i < 500; ++i)
        log.WriteDebugLog(QStringLiteral("child %1 ").arg(i) + QString(100, 'c'));
}

TEST_F(DebugLogTest, TwoProcessesAppendToOneFile) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KELB_TEST_LOG_CHILD_DIR", globals.LogsDir);
    QProcess child;
    child.setProcessEnvironment(env);
    // Runs this same test program, with the filter limiting it to the child's test.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DebugLogChild.AppendsLinesWhenAsked"});
    ASSERT_TRUE(child.waitForStarted());
    now = QDateTime(QDate(2026, 3, 8), QTime(10, 0));
    for (int i = 0; i < 500; ++i)
        log.WriteDebugLog(QStringLiteral("parent %1 ").arg(i) + QString(100, 'p'));
    // The file is read after the child has ended, when all of its lines are written.
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0);
    // Splitting at LF leaves the CR on each line and an empty piece after the last one, which the
    // loop skips.
    const QList<QByteArray> lines = kelb::test::readFile(dayFile("26_03_08")).split('\n');
    int parent = 0, childLines = 0, headers = 0;
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        ASSERT_TRUE(line.endsWith('\r')) << line.constData();
        if (line.contains("; Debug Log Created"))
            ++headers;
        else if (line.contains("; Msg: parent ") && line.endsWith(QByteArray(100, 'p') + '\r'))
            ++parent;
        else if (line.contains("; Msg: child ") && line.endsWith(QByteArray(100, 'c') + '\r'))
            ++childLines;
        else
            ADD_FAILURE() << "mangled line: " << line.constData();
    }
    // Whichever process creates the file writes the header; the other must not add a second.
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(parent, 500);
    EXPECT_EQ(childLines, 500);
}

// Tests of the shared day log: file name, tags, appending, header once, retention, two processes.
#include "platform/log/daily_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utime.h>

#include "tests/support/test_files.h"

using plat::log::DailyLog;

namespace {

// The content is written first, because writing sets the modification time to now; utime() then
// moves it back to `when`, in whole seconds.
void touch(const QString& path, const QDateTime& when) {
    kelb::test::writeFile(path, "old log\r\n");
    struct utimbuf times {};
    times.actime = times.modtime = static_cast<time_t>(when.toSecsSinceEpoch());
    ::utime(QFile::encodeName(path).constData(), &times);
}

// Each writer made here stands for one program using the shared folder. Their clocks read the
// member `now`, so a test moves time for all of them by assigning to it.
class DailyLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        logs = dir.path() + "/logs/";
        QDir().mkpath(logs);
    }
    // `date` is written as year, month and day with two digits each, such as "26_03_08". `logs`
    // already ends in a slash, so the name is simply appended.
    QString dayFile(const char* date) const { return logs + "KELB7_Log" + date + ".txt"; }
    std::unique_ptr<DailyLog> writer(const char* tag) {
        auto log = std::make_unique<DailyLog>(QLatin1String(tag));
        log->setFolder(logs);
        // The clock captures the fixture and reads `now` at each call, so a later change to `now`
        // takes effect, and the writer must not outlive the fixture.
        log->setClock([this] { return now; });
        return log;
    }

    QTemporaryDir dir;
    QString logs;
    // One-digit parts and 42 ms show the zero padding: this time is written as "2026-03-08
    // 09:05:07:042".
    QDateTime now{QDate(2026, 3, 8), QTime(9, 5, 7, 42)};
};

} // namespace

TEST_F(DailyLogTest, BothProgramsAppendTaggedLinesToTheSameDayFile) {
    auto kelb = writer(plat::log::kKelbTag);
    auto comparer = writer(plat::log::kComparerTag);
    EXPECT_EQ(kelb->write("Start").outcome, DailyLog::Outcome::Written);
    now = now.addMSecs(5);
    // The line break at the end of the message is dropped, so the line does not end in two. The
    // comparer also finds the day file in place and adds no second header.
    const DailyLog::Entry entry = comparer->write("Source DB found...\r\n");
    EXPECT_EQ(entry.outcome, DailyLog::Outcome::Written);
    EXPECT_EQ(entry.line, "2026-03-08 09:05:07:047; MsgComp: Source DB found...");
    now = now.addMSecs(5);
    // Only CR LF pairs are taken out of a message; a lone CR or LF stays, so this one is written
    // as "ab\rc\nd".
    kelb->write("a\r\nb\rc\nd");
    EXPECT_EQ(kelb->fileName(), dayFile("26_03_08"));
    EXPECT_EQ(comparer->fileName(), kelb->fileName());
    EXPECT_EQ(kelb::test::readFile(dayFile("26_03_08")),
              QByteArray("2026-03-08 09:05:07:042; Debug Log Created\r\n"
                         "2026-03-08 09:05:07:042; Msg: Start\r\n"
                         "2026-03-08 09:05:07:047; MsgComp: Source DB found...\r\n"
                         "2026-03-08 09:05:07:052; Msg: ab\rc\nd\r\n"));
}

// The "Debug Log Created" header belongs to a newly made file. This one exists already, so neither
// the write nor createFile() adds a header, and the earlier line stays first.
TEST_F(DailyLogTest, AnExistingDayFileIsAppendedToNeverTruncated) {
    kelb::test::writeFile(dayFile("26_03_08"), "2026-03-08 08:00:00:000; Msg: earlier\r\n");
    auto comparer = writer(plat::log::kComparerTag);
    comparer->write("later");
    comparer->createFile(); // an explicit create of an existing file changes nothing either
    EXPECT_EQ(kelb::test::readFile(dayFile("26_03_08")),
              QByteArray("2026-03-08 08:00:00:000; Msg: earlier\r\n"
                         "2026-03-08 09:05:07:042; MsgComp: later\r\n"));
}

// The day is worked out at each write, not once per writer: one millisecond past midnight the same
// object starts a new file with its own header and leaves the old file as it was.
TEST_F(DailyLogTest, TheFirstLineOfANewDayStartsThatDaysFile) {
    auto log = writer(plat::log::kKelbTag);
    log->write("before");
    now = QDateTime(QDate(2026, 3, 9), QTime(0, 0, 0, 1));
    log->write("after");
    EXPECT_EQ(log->fileName(), dayFile("26_03_09"));
    EXPECT_EQ(kelb::test::readFile(dayFile("26_03_09")),
              QByteArray("2026-03-09 00:00:00:001; Debug Log Created\r\n"
                         "2026-03-09 00:00:00:001; Msg: after\r\n"));
    EXPECT_TRUE(kelb::test::readFile(dayFile("26_03_08")).endsWith("; Msg: before\r\n"));
}

TEST_F(DailyLogTest, WithoutAFolderNothingIsWrittenAnywhere) {
    DailyLog log{QLatin1String(plat::log::kKelbTag)};
    log.setClock([this] { return now; });
    const QString cwd = QDir::currentPath();
    // A file opened by bare name would land in the working directory, so that is moved to the
    // temporary folder, where the search below would find it.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const DailyLog::Entry entry = log.write("early");
    // The working directory belongs to the whole process, so it is put back before the checks.
    QDir::setCurrent(cwd);
    EXPECT_EQ(entry.outcome, DailyLog::Outcome::NoFolder);
    // The formatted line is returned even though it was stored nowhere, so a caller can still show
    // it.
    EXPECT_EQ(entry.line, "2026-03-08 09:05:07:042; Msg: early");
    EXPECT_TRUE(log.fileName().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList({"KELB7_Log*"}, QDir::Files).isEmpty());

    log.setFolder(logs); // the folder becomes known later the same day
    EXPECT_EQ(log.write("later").outcome, DailyLog::Outcome::Written);
    EXPECT_EQ(log.fileName(), dayFile("26_03_08"));
}

TEST_F(DailyLogTest, AFolderThatCannotBeWrittenLosesTheLine) {
    // A file where the folder should be: not even root can create a file under it.
    kelb::test::writeFile(dir.path() + "/blocked", "a file");
    DailyLog log{QLatin1String(plat::log::kKelbTag)};
    log.setFolder(dir.path() + "/blocked/");
    EXPECT_EQ(log.write("lost").outcome, DailyLog::Outcome::Failed);
}

// A limit of 30 days keeps the file of 29 days and deletes the one of 31. No limit, zero and a
// negative number all delete nothing.
TEST_F(DailyLogTest, RetentionDeletesOnlyOldDayFilesWhenANewDayFileStarts) {
    struct Case {
        std::optional<int> days;
        bool keeps29;
        bool keeps31;
    } cases[] = {{30, true, false}, {std::nullopt, true, true}, {0, true, true}, {-5, true, true}};
    for (const Case& c : cases) {
        // 9999 only labels the case without a limit in a failure message.
        SCOPED_TRACE(c.days ? *c.days : 9999);
        // Deletion happens when a day file is started. Without an empty folder, the 26_03_08 file
        // of the previous case would still be there and no new day would begin.
        QDir(logs).removeRecursively();
        QDir().mkpath(logs);
        // The names lie 29 and 31 days before the test's clock, and touch() gives the files the
        // same ages by the real clock, so name and modification time agree.
        const QString young = dayFile("26_02_07");
        const QString old = dayFile("26_02_05");
        const QString other = logs + "notes.txt";
        touch(young, QDateTime::currentDateTime().addDays(-29));
        touch(old, QDateTime::currentDateTime().addDays(-31));
        touch(other, QDateTime::currentDateTime().addDays(-400));
        auto log = writer(plat::log::kKelbTag);
        log->setRetention(c.days);
        log->write("new day");
        EXPECT_EQ(QFileInfo::exists(young), c.keeps29);
        EXPECT_EQ(QFileInfo::exists(old), c.keeps31);
        // Far past any limit here, but its name is not that of a day file, so it stays.
        EXPECT_TRUE(QFileInfo::exists(other));
        EXPECT_TRUE(QFileInfo::exists(dayFile("26_03_08")));
        // Further lines of the same day delete nothing more.
        touch(old, QDateTime::currentDateTime().addDays(-31));
        log->write("same day");
        EXPECT_TRUE(QFileInfo::exists(old));
    }
}

// The child half of the two-process test: appends comparer lines when started by it.
TEST(DailyLogChild, AppendsComparerLinesWhenAsked) {
    // The parent test sets this variable; in an ordinary run it is empty and the test is skipped.
    const QString folder = qEnvironmentVariable("KELB_TEST_DAILY_LOG_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "only runs as the child of DailyLogTest.TwoProgramsWritingAtOnceLoseNoLine";
    DailyLog log{QLatin1String(plat::log::kComparerTag)};
    log.setFolder(folder);
    // The same day as the parent's clock, so both processes append to one file.
    log.setClock([] { return QDateTime(QDate(2026, 3, 8), QTime(10, 0)); });
    for (int i = 0; i < 500; ++i)
        log.write(QStringLiteral("child %1 ").arg(i) + QString(200, 'c'));
}

TEST_F(DailyLogTest, TwoProgramsWritingAtOnceLoseNoLine) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KELB_TEST_DAILY_LOG_DIR", logs);
    QProcess child;
    child.setProcessEnvironment(env);
    // The test program starts itself again, with a filter that runs only the child half, so two
    // real processes compete for the file.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DailyLogChild.AppendsComparerLinesWhenAsked"});
    ASSERT_TRUE(child.waitForStarted());
    auto log = writer(plat::log::kKelbTag);
    // Set after the writer was made, which is enough because its clock reads `now` at each write.
    now = QDateTime(QDate(2026, 3, 8), QTime(10, 0));
    for (int i = 0; i < 500; ++i)
        log->write(QStringLiteral("parent %1 ").arg(i) + QString(200, 'p'));
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().constData();
    int parent = 0, childLines = 0, headers = 0;
    for (const QByteArray& line : kelb::test::readFile(dayFile("26_03_08")).split('\n')) {
        // The file ends in a line feed, so split() gives an empty last piece.
        if (line.isEmpty())
            continue;
        // Splitting at LF leaves the CR on each line. A line without it was cut or mixed with
        // another.
        ASSERT_TRUE(line.endsWith('\r')) << line.constData();
        if (line.endsWith("; Debug Log Created\r"))
            ++headers;
        else if (line.contains("; Msg: parent ") && line.endsWith(QByteArray(200, 'p') + '\r'))
            ++parent;
        else if (line.contains("; MsgComp: child ") && line.endsWith(QByteArray(200, 'c') + '\r'))
            ++childLines;
        else
            ADD_FAILURE() << "mangled line: " << line.constData();
    }
    // Either process may be the first to find no file, yet only one of them may write the header.
    EXPECT_EQ(headers, 1);
    // The full counts also catch a child that skipped its work, which would still exit with 0.
    EXPECT_EQ(parent, 500);
    EXPECT_EQ(childLines, 500);
}

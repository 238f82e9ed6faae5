// Tests of the helper-program runner with small shell scripts: arguments, login, lines, endings.
#include "platform/process/process_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/feedback/feedback.h"
#include "tests/support/recording_feedback.h"
#include "tests/support/test_files.h"

using plat::process::Channel;
using plat::process::Outcome;
using plat::process::ProcessRequest;
using plat::process::ProcessResult;

namespace {

constexpr char kPassword[] = "Pw-never-on-a-command-line";
// A limit far beyond what a passing test needs: a runner that withheld lines until the end would
// otherwise hang the test instead of failing it.
constexpr int kSafetyTimeoutMs = 60000;

// The defaulted comparison covers text and channel, so a test can compare the whole list at once,
// including its order.
struct Line {
    QString text;
    Channel channel;
    bool operator==(const Line&) const = default;
};

// GoogleTest finds this function through the namespace of Line, so it must stay in the same one.
// Failures then read "err: text" and not as raw bytes.
void PrintTo(const Line& l, std::ostream* os) {
    *os << (l.channel == Channel::StandardError ? "err: " : "out: ") << l.text.toStdString();
}

// GoogleTest builds a new fixture for each test, so `lines` starts empty there, but it keeps
// growing over several runs within one test.
class ProcessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    /// A shell script `name` in the temporary folder holding `body`.
    QString script(const QString& name, const QString& body, bool executable = true) {
        const QString path = dir.filePath(name);
        kelb::test::writeFile(path, ("#!/bin/sh\n" + body + "\n").toUtf8());
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        // Set once the file exists. Without the owner's execute bit the script is there but cannot
        // be started, which one of the endings needs.
        QFile::setPermissions(path, permissions);
        return path;
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Runs the request and records each line before passing it to `onLine`, so a callback can
    // already find it in `lines`. The callback gets a reference into that vector and must not add
    // to it.
    ProcessResult run(ProcessRequest request, const std::function<void(const Line&)>& onLine = {},
                      plat::Feedback* feedback = nullptr) {
        // Zero means the test set no limit of its own; a limit such as 200 ms is left alone.
        if (request.timeoutMs == 0)
            request.timeoutMs = kSafetyTimeoutMs;
        return plat::process::runProcess(
            request,
            [&](const QString& text, Channel channel) {
                lines.push_back({text, channel});
                if (onLine)
                    onLine(lines.back());
            },
            feedback);
    }

    QTemporaryDir dir;
    std::vector<Line> lines;
};

} // namespace

TEST_F(ProcessRunnerTest, ArgumentsArriveOneByOneAndTheLoginOnlyThroughTheEnvironment) {
    ProcessRequest request;
    // The script writes one argument per line to args.txt and the three variables, parted by bars,
    // to login.txt.
    request.program =
        script("tool", "printf '%s\\n' \"$@\" > args.txt\n"
                       "printf '%s|%s|%s' \"$ISC_USER\" \"$ISC_PASSWORD\" \"$OWN_SECRET\" > login.txt\n"
                       "echo \"password: $ISC_PASSWORD\"");
    // The script uses relative names, so it must run in the temporary folder.
    request.workingDirectory = dir.path();
    // A shell between the runner and the program would expand "*", strip the quotes and run the
    // touch commands, leaving files named injected and injected2 in the working directory.
    request.arguments = {"a b", "\"quoted\"", "$(touch injected)", "*", "-x", "; touch injected2", "tail"};
    // The same variable is set here and listed as removed: the removal wins, so the third field of
    // login.txt must be empty.
    request.environment.insert("OWN_SECRET", "the caller's");
    request.removedVariables = {"OWN_SECRET"};
    request.credentials = plat::process::Credentials{"SYSDBA", kPassword};

    const ProcessResult result = run(request);

    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.exitCode, 0);
    // printf repeats its format for each argument, so the file is the arguments joined by line
    // feeds, with one more at the end.
    EXPECT_EQ(kelb::test::readFile(path("args.txt")), request.arguments.join('\n').toUtf8() + '\n');
    EXPECT_FALSE(QFileInfo::exists(path("injected")));
    EXPECT_FALSE(QFileInfo::exists(path("injected2")));
    EXPECT_EQ(kelb::test::readFile(path("login.txt")), QByteArray("SYSDBA|") + kPassword + "|");
    // The program echoed the password: the line handed on does not hold it.
    EXPECT_EQ(lines, (std::vector<Line>{{"password: ********", Channel::StandardOutput}}));
}

TEST_F(ProcessRunnerTest, AProgramGivenNoLoginSeesNoneOfTheCallersLogin) {
    ProcessRequest request;
    request.program = script("tool", "echo \"[$ISC_USER][$ISC_PASSWORD]\"");
    // These stand for a login in the caller's own environment. With no credentials in the request,
    // both variables must be gone or empty in the program, hence "[][]".
    request.environment.insert("ISC_USER", "inherited");
    request.environment.insert("ISC_PASSWORD", "inherited secret");
    EXPECT_TRUE(run(request).succeeded());
    EXPECT_EQ(lines, (std::vector<Line>{{"[][]", Channel::StandardOutput}}));
}

TEST_F(ProcessRunnerTest, LinesArriveWhileTheProgramStillRuns) {
    // The program goes on only after the first line has been handed on: a runner that kept the
    // lines until the end would time out here.
    ProcessRequest request;
    // The error line ends in CR LF and must arrive without either character. The last line has no
    // end at all and must still be handed on once the output closes.
    request.program = script("tool", "echo first\n"
                                     "while [ ! -f go ]; do sleep 0.01; done\n"
                                     "printf 'err line\\r\\n' >&2\n"
                                     "printf 'last without end'");
    request.workingDirectory = dir.path();
    // The callback creates the file the script is waiting for, which can happen only if "first" is
    // delivered during the run.
    const ProcessResult result = run(request, [&](const Line& line) {
        if (line.text == "first")
            kelb::test::writeFile(path("go"), "");
    });
    EXPECT_EQ(result.outcome, Outcome::Finished);
    EXPECT_EQ(lines, (std::vector<Line>{{"first", Channel::StandardOutput},
                                        {"err line", Channel::StandardError},
                                        {"last without end", Channel::StandardOutput}}));
}

TEST_F(ProcessRunnerTest, TheCallersEventsAreProcessedWhileItWaits) {
    // A GUI caller pumps its events while the program runs: here a timer of the caller's event
    // loop lets the program end, which it could not if the wait blocked the loop.
    ProcessRequest request;
    request.program = script("tool", "while [ ! -f go ]; do sleep 0.01; done\nexit 4");
    request.workingDirectory = dir.path();
    // This timer fires only when events are processed, which happens solely inside the runner's
    // wait, through the feedback's callback below.
    QTimer::singleShot(0, [&] { kelb::test::writeFile(path("go"), ""); });
    kelb::test::RecordingFeedback feedback;
    feedback.whileWaiting = [] { QCoreApplication::processEvents(); };
    const ProcessResult result = run(request, {}, &feedback);
    EXPECT_EQ(result.outcome, Outcome::Finished);
    EXPECT_EQ(result.exitCode, 4);
    // The runner must have called the feedback at least once while it waited.
    EXPECT_GT(feedback.keepAlives, 0);
}

// Only a program that ends by itself has an exit code. One ended by a signal counts as crashed,
// and both that and a failed start give -1.
TEST_F(ProcessRunnerTest, EndingsAreJudged) {
    struct Case {
        const char* name;
        QString body; // empty: no program file at all
        bool executable;
        Outcome outcome;
        int exitCode;
    } cases[] = {
        {"ok", "exit 0", true, Outcome::Finished, 0},
        {"fails", "echo 'gbak: I/O error' >&2; exit 3", true, Outcome::Finished, 3},
        {"crashes", "kill -SEGV $$", true, Outcome::Crashed, -1},
        {"killed", "kill -KILL $$", true, Outcome::Crashed, -1},
        {"not-executable", "exit 0", false, Outcome::FailedToStart, -1},
        {"missing", QString(), true, Outcome::FailedToStart, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessRequest request;
        // An empty body means that no script is written, so the path leads to nothing.
        request.program = c.body.isEmpty() ? path(c.name) : script(c.name, c.body, c.executable);
        request.credentials = plat::process::Credentials{"SYSDBA", kPassword};
        const ProcessResult result = run(request);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.exitCode, c.exitCode);
        // Finishing is not enough: the case "fails" ends properly with code 3 and is no success.
        EXPECT_EQ(result.succeeded(), c.outcome == Outcome::Finished && c.exitCode == 0);
        // An exit code other than 0 is no error of the runner, so its error text stays empty; the
        // caller must look at the code.
        EXPECT_EQ(result.errorText.isEmpty(), c.outcome == Outcome::Finished)
            << result.errorText.toStdString();
        // The error text must be free of the password in every ending, since callers may show it.
        EXPECT_FALSE(result.errorText.contains(kPassword));
        if (c.outcome == Outcome::FailedToStart) {
            EXPECT_TRUE(result.errorText.startsWith("Failed to start process: " + request.program))
                << result.errorText.toStdString();
        }
    }
}

TEST_F(ProcessRunnerTest, AProgramPastItsTimeLimitIsStopped) {
    ProcessRequest request;
    // exec puts sleep in the place of the shell, so the process the runner stops is the one it
    // started, and no child is left holding the output open.
    request.program = script("tool", "echo started\nexec sleep 600");
    request.timeoutMs = 200;
    // The line printed before the limit must not be lost when the program is stopped.
    const ProcessResult result = run(request);
    EXPECT_EQ(result.outcome, Outcome::TimedOut);
    EXPECT_EQ(result.exitCode, -1);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(lines, (std::vector<Line>{{"started", Channel::StandardOutput}}));
}

// Both programs would run on without the cancel. One ends on the polite request and the other only
// when killed, yet the caller sees the same result: Canceled, -1 and an error text.
TEST_F(ProcessRunnerTest, CancellingEndsTheProgramEvenWhenItIgnoresTheRequest) {
    struct Case {
        const char* name;
        const char* body;
    } cases[] = {
        {"polite", "echo ready\nexec sleep 600"},
        // Ignores SIGTERM: it is killed once the grace time has passed.
        {"stubborn", "trap '' TERM\necho ready\nwhile :; do sleep 0.05; done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        // A new object for each case, so that a cancel cannot carry over into the next run.
        plat::Feedback feedback;
        ProcessRequest request;
        request.program = script(c.name, c.body);
        // The wait between the polite request and the kill, kept short for the stubborn script.
        request.terminateGraceMs = 100;
        const ProcessResult result = run(
            request,
            [&](const Line& line) {
                // The stubborn script prints "ready" only after its trap is set, so the request
                // cannot reach it before it ignores SIGTERM. The cancel comes from inside the line
                // callback, while the runner is still delivering.
                if (line.text == "ready")
                    feedback.cancel();
            },
            &feedback);
        EXPECT_EQ(result.outcome, Outcome::Canceled);
        EXPECT_EQ(result.exitCode, -1);
        EXPECT_FALSE(result.errorText.isEmpty());
    }
}

TEST(MaskSecret, ReplacesEveryOccurrenceAndLeavesTextWithoutASecretAlone) {
    // The mask has eight characters for a secret of three, so it does not give away the length.
    EXPECT_EQ(plat::process::maskSecret("pw=abc, again abc", "abc"), "pw=********, again ********");
    // An empty secret needs a case of its own: replacing an empty string in a QString would put
    // the mask between all the characters.
    EXPECT_EQ(plat::process::maskSecret("nothing here", ""), "nothing here");
}

// What stands on both sides decides. A slash before it is not enough to keep it: "SYSDBA/abc" is
// masked, while "/data/abc/KELB7.FDB" goes on with another slash and stays. A full stop after it
// ends the sentence in "was abc." but starts an extension in "abc.fbk". Letters, digits, hyphens
// and underscores joined to it make it part of a longer name.
TEST(MaskSecret, HidesThePasswordWhereItStandsAsThePasswordAndNotInsideANameOfTheSameLetters) {
    struct Case {
        const char* text;
        // Equal to `text` where nothing may be masked, so that paths in messages stay readable.
        const char* masked;
    };
    const Case cases[] = {
        // Where it stands as the password.
        {"password: abc", "password: ********"},
        {"gbak: login SYSDBA/abc", "gbak: login SYSDBA/********"},
        {"ISC_PASSWORD=abc", "ISC_PASSWORD=********"},
        {"PASSWORD 'abc' ROLE", "PASSWORD '********' ROLE"},
        {"\"abc\"", "\"********\""},
        {"the password was abc.", "the password was ********."},
        {"abc", "********"},
        // Inside file names and words that hold the same letters.
        {"/data/abc_backup.fbk", "/data/abc_backup.fbk"},
        {"/data/abc.fbk", "/data/abc.fbk"},
        {"/data/abc/KELB7.FDB", "/data/abc/KELB7.FDB"},
        {"/data/my-abc.fbk and abc-backup.fbk", "/data/my-abc.fbk and abc-backup.fbk"},
        {"C:\\data\\abc\\KELB7.FDB", "C:\\data\\abc\\KELB7.FDB"},
        {"backup.abc", "backup.abc"},
        {"abcdef xabc abc2 2abc", "abcdef xabc abc2 2abc"},
        // Both in one line.
        {"gbak: writing /backup/KELB7_abc.gbak, password abc",
         "gbak: writing /backup/KELB7_abc.gbak, password ********"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::process::maskSecret(QString::fromLatin1(c.text), "abc").toStdString(), c.masked)
            << c.text;
    // A password of other characters than letters is found by the same rule.
    EXPECT_EQ(plat::process::maskSecret("pw=p@ss w0rd; /x/p@ss w0rd.fbk", "p@ss w0rd"),
              "pw=********; /x/p@ss w0rd.fbk");
}

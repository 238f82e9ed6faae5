// The korvas program as deployed, with FB25/gbak and FB50/gbak beside it, run on a real database.
#include "korvas_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace korvas {
namespace {

// Runs the built korvas binary as a child process inside a temporary ToolFolder and checks its
// exit code, its two output streams and the files it leaves. A test first installs the gbak
// scripts and creates the database it needs, then calls runKorvas, which puts the program into the
// folder and starts it. What gbak received is read back afterwards from the files its script
// recorded.
struct ProgramRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

constexpr const char* kPassword = "Deploy-Pw-50";

ProgramRun runKorvas(const test::ToolFolder& folder, const QStringList& arguments,
                     const QString& workingDirectory) {
    const QString program = folder.appPath() + QStringLiteral("korvas");
    if (!QFile::exists(program)) {
        // Copied so that the program's own folder is the one holding FB25 and FB50. The check
        // above lets a folder be used for a second run, since QFile::copy refuses to overwrite and
        // would return false.
        EXPECT_TRUE(QFile::copy(QStringLiteral(KELB_BIN_DIR "/korvas"), program));
    }
    // The child keeps the inherited variables, among them the FIREBIRD_LOCK folder set by the test
    // entry.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No test creates none.conf, so the configuration of the user running the tests stays out of
    // the result.
    env.insert(QStringLiteral("KORVAS_CONFIG"), folder.appPath() + QStringLiteral("none.conf"));
    env.insert(QStringLiteral("KORVAS_PASSWORD_50"), QString::fromLatin1(kPassword));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(KorvasProgram, WithoutAnArgumentEndsWith99) {
    test::ToolFolder folder;
    const ProgramRun run = runKorvas(folder, {}, folder.appPath());
    EXPECT_EQ(run.exitCode, 99);
    EXPECT_TRUE(
        run.output.endsWith(QStringLiteral(" - Input Database not provided. Application will terminate.\n")))
        << run.output.toStdString();
    EXPECT_EQ(run.output.count(QLatin1Char('\n')), 3);
}

TEST(KorvasProgram, FindsGbakBesideItselfAndMigratesARelativePathInTheCurrentFolder) {
    test::ToolFolder folder;
    folder.installRecordingGbaks();
    test::createDatabase(folder.data(QStringLiteral("Mine.fdb")));

    // data(QString()) is the data folder itself, so the bare name resolves there while gbak has to
    // be found in the program's folder, not in the working directory.
    const ProgramRun run = runKorvas(folder, {QStringLiteral("Mine.fdb")}, folder.data(QString()));

    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral(" - BackupFile: Mine.fbk\n")));
    EXPECT_TRUE(run.output.contains(QStringLiteral(" - Target: Mine5.fdb\n")));
    EXPECT_TRUE(test::databaseListing(folder.data(QStringLiteral("Mine5.fdb")))
                    .contains(QStringLiteral("South longwall")));
    // Standard output holds the program's own time-stamped lines only; gbak's report goes to
    // standard error.
    const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - "));
    // The output ends with a newline, so the split leaves an empty last piece that must be
    // skipped.
    for (const QString& l : run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(line.match(l).hasMatch()) << l.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("gbak:")));
    // Index 1 is the ISC_PASSWORD line of the recorded login. value() yields an empty string when
    // nothing was recorded, so the check fails instead of crashing.
    EXPECT_EQ(folder.recordedLogin("FB50").value(1), QLatin1String(kPassword));
    EXPECT_FALSE(run.output.contains(QLatin1String(kPassword)));
    EXPECT_FALSE(run.errors.contains(QLatin1String(kPassword)));
}

TEST(KorvasProgram, AFailedRestoreEndsWith2) {
    test::ToolFolder folder;
    folder.installRecordingGbak("FB25");
    // This script writes "partial" to its last argument before exiting with 1. The program has to
    // turn that 1 into its own exit code 2 and leave no Mine5.fdb behind.
    folder.installFailingGbak("FB50", 1);
    test::createDatabase(folder.data(QStringLiteral("Mine.fdb")));

    const ProgramRun run = runKorvas(folder, {folder.data(QStringLiteral("Mine.fdb"))}, folder.appPath());

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.output.endsWith(QStringLiteral(" - Restore FAILED with exit code: 1\n")))
        << run.output.toStdString();
    EXPECT_FALSE(QFile::exists(folder.data(QStringLiteral("Mine5.fdb"))));
}

} // namespace
} // namespace korvas

// The migration tool's steps with Debian's real gbak for both servers and gbak scripts that fail.
#include "korvas_core.h"

#include "korvas_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace korvas {
namespace {

using test::ToolFolder;

// Runs the migration in process inside temporary folders and checks its exit code, its messages,
// what gbak was given and which files remain. A typical test fills the FB25 and FB50 places of a
// ToolFolder with a recording gbak, a failing one or a small script, makes a source database, and
// calls migrate(), which collects the written lines in a Migration. The expected exit codes are 99
// for a missing argument or a refused configuration file, 1 for a failure up to and including the
// backup, and 2 for a failed restore. The two passwords differ so that a mix-up between the
// servers shows.
constexpr const char* kPassword25 = "Pw25-never-shown";
constexpr const char* kPassword50 = "Pw50-never-shown";

// One in-process run: the lines it wrote and its exit code.
struct Migration {
    // Starts at a value that none of the tests expects as the program's exit code.
    int exitCode = -1;
    QStringList lines;

    // The messages without their time stamps (lines without one are kept whole).
    QStringList messages() const {
        static const QRegularExpression stamp(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - "));
        QStringList result;
        // remove() changes the string it is called on, so it works on a copy and the recorded line
        // keeps its stamp.
        for (const QString& line : lines)
            result << QString(line).remove(stamp);
        return result;
    }
};

// Builds on the system's environment so that the scripts and real tools still find what they need.
// The inserted values replace any the machine has set, which keeps a developer's own configuration
// or passwords out of the tests.
QProcessEnvironment testEnvironment(const ToolFolder& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kConfigVariable), folder.appPath() + QStringLiteral("korvas.conf"));
    env.insert(QString::fromLatin1(kPassword25Variable), QString::fromLatin1(kPassword25));
    env.insert(QString::fromLatin1(kPassword50Variable), QString::fromLatin1(kPassword50));
    return env;
}

Migration migrate(const ToolFolder& folder, const QStringList& arguments) {
    Migration run;
    // The callback writes into `run` by reference, so `run` is declared first and outlives
    // `korvas`.
    Korvas korvas(folder.appPath(), testEnvironment(folder), [&](const QString& line) { run.lines << line; });
    run.exitCode = korvas.run(arguments);
    return run;
}

// Looks for both passwords in each line, whichever server the line is about.
void expectNoPassword(const QStringList& lines) {
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QLatin1String(kPassword25))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String(kPassword50))) << line.toStdString();
    }
}

TEST(Korvas, WithoutAnArgumentEndsWith99) {
    ToolFolder folder;
    const Migration run = migrate(folder, {});
    EXPECT_EQ(run.exitCode, 99);
    EXPECT_EQ(run.messages(),
              (QStringList{QStringLiteral("Firebird Migration Utility Started..."),
                           QStringLiteral("Number of arguments: 0"),
                           QStringLiteral("Input Database not provided. Application will terminate.")}));
    // messages() keeps a line without a stamp whole, so the comparison above would not notice a
    // missing one. This checks the raw lines for a stamp followed by text.
    const QRegularExpression format(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - \\S"));
    for (const QString& line : run.lines)
        EXPECT_TRUE(format.match(line).hasMatch()) << line.toStdString();
}

TEST(Korvas, MigratesARealDatabaseIntoTheNewFileBesideTheSource) {
    ToolFolder folder;
    folder.installRecordingGbaks();
    const QString source = folder.data(QStringLiteral("Mine.fdb"));
    test::createDatabase(source);
    const QString sourceListing = test::databaseListing(source);

    // The second argument shows up in the count of 2 below and must have no other effect.
    const Migration run = migrate(folder, {source, QStringLiteral("ignored")});

    // Stops here on failure, since the checks below need the files of a completed run; the output
    // then tells what went wrong.
    ASSERT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
    const QString backup = folder.data(QStringLiteral("Mine.fbk"));
    const QString target = folder.data(QStringLiteral("Mine5.fdb"));
    EXPECT_EQ(run.messages(),
              (QStringList{QStringLiteral("Firebird Migration Utility Started..."),
                           QStringLiteral("Number of arguments: 2"), QStringLiteral("Source: ") + source,
                           QStringLiteral("BackupFile: ") + backup, QStringLiteral("Target: ") + target,
                           QStringLiteral("Starting backup (Firebird 2.5)..."),
                           QStringLiteral("Backup completed successfully."),
                           QStringLiteral("Starting restore (Firebird 5.0)..."),
                           QStringLiteral("Restore completed successfully."),
                           QStringLiteral("Migration finished.")}));

    QString listing = test::databaseListing(target);
    EXPECT_TRUE(listing.contains(QStringLiteral("Room and pillar"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QRegularExpression(QStringLiteral("MON\\$PAGE_SIZE\\s+16384"))));
    // The page size is the one permitted difference: with 16384 turned back into the source's
    // 4096, the two listings must be identical. replace() works in place, which is why `listing`
    // is not const.
    EXPECT_EQ(listing.replace(QStringLiteral("16384"), QStringLiteral("4096")), sourceListing);
    // The source must come out of the migration with the same content it had before.
    EXPECT_EQ(test::databaseListing(source), sourceListing);
    // The backup stays; no temporary file is left behind.
    EXPECT_EQ(folder.dataFiles(), (QStringList{QStringLiteral("Mine.fbk"), QStringLiteral("Mine.fdb"),
                                               QStringLiteral("Mine5.fdb")}));

    // gbak gets the paths as separate arguments and its login through its environment only.
    const QStringList backupArgs = folder.recordedArguments("FB25");
    // The size is asserted first because the comparison covers only the first three arguments. The
    // fourth, gbak's output path, is left open because the backup is first written under a
    // temporary name.
    ASSERT_EQ(backupArgs.size(), 4);
    EXPECT_EQ(backupArgs.mid(0, 3), (QStringList{QStringLiteral("-b"), QStringLiteral("-v"), source}));
    const QStringList restoreArgs = folder.recordedArguments("FB50");
    ASSERT_EQ(restoreArgs.size(), 6);
    // The restore reads the backup under its final name, so the temporary one must have been
    // replaced by then.
    EXPECT_EQ(restoreArgs.mid(0, 5),
              (QStringList{QStringLiteral("-c"), QStringLiteral("-v"), QStringLiteral("-page_size"),
                           QStringLiteral("16384"), backup}));
    // Each gbak has to receive the password of its own server, which the two distinct values make
    // visible.
    EXPECT_EQ(folder.recordedLogin("FB25"),
              (QStringList{QStringLiteral("SYSDBA"), QLatin1String(kPassword25), QString()}));
    EXPECT_EQ(folder.recordedLogin("FB50"),
              (QStringList{QStringLiteral("SYSDBA"), QLatin1String(kPassword50), QString()}));
    // Arguments are visible to other users in a process list, so the passwords must not appear
    // there either.
    expectNoPassword(backupArgs + restoreArgs);
    expectNoPassword(run.lines);
}

TEST(Korvas, ReplacesAnEarlierBackupAndTarget) {
    ToolFolder folder;
    folder.installRecordingGbaks();
    const QString source = folder.data(QStringLiteral("Mine.fdb"));
    test::createDatabase(source);
    // Neither text is a database, so a target that can be listed afterwards proves that the old
    // file was replaced.
    test::writeFile(folder.data(QStringLiteral("Mine.fbk")), "old backup");
    test::writeFile(folder.data(QStringLiteral("Mine5.fdb")), "old target");

    ASSERT_EQ(migrate(folder, {source}).exitCode, 0);

    EXPECT_NE(test::readFile(folder.data(QStringLiteral("Mine.fbk"))), QByteArray("old backup"));
    EXPECT_TRUE(test::databaseListing(folder.data(QStringLiteral("Mine5.fdb")))
                    .contains(QStringLiteral("North longwall")));
    // Source, backup and target: nothing was moved aside when plain files could be replaced.
    EXPECT_EQ(folder.dataFiles().size(), 3);
}

TEST(Korvas, ATargetThatCannotBeReplacedInPlaceIsMovedAsideUnderATimeStamp) {
    ToolFolder folder;
    folder.installRecordingGbaks();
    const QString source = folder.data(QStringLiteral("Mine.fdb"));
    test::createDatabase(source);
    // A folder of the target's name cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(folder.data(QStringLiteral("Mine5.fdb"))));
    // The file inside makes the folder non-empty and shows later that it was moved with its
    // content, not deleted and made anew.
    test::writeFile(folder.data(QStringLiteral("Mine5.fdb/kept.txt")), "kept");

    ASSERT_EQ(migrate(folder, {source}).exitCode, 0);

    EXPECT_TRUE(test::databaseListing(folder.data(QStringLiteral("Mine5.fdb")))
                    .contains(QStringLiteral("North longwall")));
    // The pattern asks for a hyphen before the name, so the new Mine5.fdb does not match, and the
    // filter admits folders only.
    const QStringList aside =
        QDir(folder.data(QString())).entryList({QStringLiteral("*-Mine5.fdb")}, QDir::Dirs);
    ASSERT_EQ(aside.size(), 1);
    // The stamp is fourteen digits without separators, followed by a hyphen and the old name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}-Mine5\\.fdb$")).match(aside.first()).hasMatch())
        << aside.first().toStdString();
    EXPECT_EQ(test::readFile(folder.data(aside.first() + QStringLiteral("/kept.txt"))), QByteArray("kept"));
}

TEST(Korvas, ARestoreThatReportsSuccessButWritesNothingKeepsTheEarlierTargetInPlace) {
    ToolFolder folder;
    folder.installRecordingGbak("FB25");
    // This gbak ends with 0 and creates no file, so the exit code alone would make the restore
    // look successful.
    folder.writeGbak("FB50", QStringLiteral("exit 0"));
    const QString source = folder.data(QStringLiteral("Mine.fdb"));
    test::createDatabase(source);
    test::writeFile(folder.data(QStringLiteral("Mine5.fdb")), "earlier target");

    const Migration run = migrate(folder, {source});

    // The missing output counts as a failed restore, hence 2 although gbak returned 0.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(run.messages().contains(QStringLiteral("Migration finished.")));
    EXPECT_EQ(test::readFile(folder.data(QStringLiteral("Mine5.fdb"))), QByteArray("earlier target"));
    // The backup was good and stays, and the earlier target was not moved aside.
    EXPECT_EQ(folder.dataFiles(), (QStringList{QStringLiteral("Mine.fbk"), QStringLiteral("Mine.fdb"),
                                               QStringLiteral("Mine5.fdb")}));
    // No line claims a restored database that does not exist.
    EXPECT_FALSE(run.messages().last().contains(QStringLiteral("is kept as")))
        << run.messages().last().toStdString();
}

// One row of the table below: a flag that is false leaves that gbak or the source database out of
// the folder.
struct MissingCase {
    bool fb25;
    bool fb50;
    bool source;
    const char* message; // the last line; "%1" stands for the source path
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MissingCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.message;
}

class KorvasMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(KorvasMissing, EndsWith1BeforeAnythingIsTouched) {
    const MissingCase& c = GetParam();
    ToolFolder folder;
    if (c.fb25)
        folder.installRecordingGbak("FB25");
    if (c.fb50)
        folder.installRecordingGbak("FB50");
    const QString source = folder.data(QStringLiteral("Mine.fdb"));
    if (c.source)
        test::createDatabase(source);
    test::writeFile(folder.data(QStringLiteral("Mine5.fdb")), "earlier target");

    const Migration run = migrate(folder, {source});

    EXPECT_EQ(run.exitCode, 1);
    // Three messages leave room for the two opening lines and the refusal only, so the run ended
    // before announcing source, backup and target.
    EXPECT_EQ(run.messages().size(), 3);
    // arg() leaves a text without "%1" as it is, so the rows about a missing gbak need no case of
    // their own.
    EXPECT_EQ(run.messages().last(), QString::fromLatin1(c.message).arg(source));
    // In the rows where this gbak is installed, an empty record shows that it was not started.
    EXPECT_TRUE(folder.recordedArguments("FB25").isEmpty());
    EXPECT_EQ(test::readFile(folder.data(QStringLiteral("Mine5.fdb"))), QByteArray("earlier target"));
}

INSTANTIATE_TEST_SUITE_P(
    Checks, KorvasMissing,
    ::testing::Values(MissingCase{false, true, true, "Firebird 2.5 Gbak utility not available"},
                      // the 2.5 tool is checked before the source is examined
                      MissingCase{false, false, false, "Firebird 2.5 Gbak utility not available"},
                      MissingCase{true, false, true, "Firebird 5.0 Gbak utility not available"},
                      MissingCase{true, true, false, "Source File NOT Available: %1"}));

TEST(Korvas, AFailedBackupRestoresNothingAndKeepsTheEarlierFiles) {
    ToolFolder folder;
    // The fresh backup fails while earlier files of both names exist, so the test can see whether
    // either was touched before the step had succeeded.
    folder.installFailingGbak("FB25", 1);
    folder.installRecordingGbak("FB50");
    const QString source = folder.data(QStringLiteral("Mine.fdb"));
    test::createDatabase(source);
    test::writeFile(folder.data(QStringLiteral("Mine.fbk")), "earlier backup");
    test::writeFile(folder.data(QStringLiteral("Mine5.fdb")), "earlier target");

    const Migration run = migrate(folder, {source});

    EXPECT_EQ(run.exitCode, 1);
    // The message carries gbak's own code. Here it equals the program's exit code by coincidence;
    // the failed restore below uses 3 against 2 to tell them apart.
    EXPECT_EQ(run.messages().last(), QStringLiteral("Backup FAILED with exit code: 1"));
    EXPECT_FALSE(run.messages().contains(QStringLiteral("Starting restore (Firebird 5.0)...")));
    EXPECT_TRUE(folder.recordedArguments("FB50").isEmpty());
    EXPECT_EQ(test::readFile(folder.data(QStringLiteral("Mine.fbk"))), QByteArray("earlier backup"));
    EXPECT_EQ(test::readFile(folder.data(QStringLiteral("Mine5.fdb"))), QByteArray("earlier target"));
    // Source, earlier backup and earlier target: a fourth file would be a leftover of the failed
    // backup.
    EXPECT_EQ(folder.dataFiles().size(), 3) << folder.dataFiles().join(QLatin1Char(' ')).toStdString();
    expectNoPassword(run.lines);
}

TEST(Korvas, AFailedRestoreEndsWith2AndKeepsTheEarlierTarget) {
    ToolFolder folder;
    folder.installRecordingGbak("FB25");
    // Code 3 differs from the program's 2, so a test that passes has seen gbak's code in the
    // message and the step's code as the result.
    folder.installFailingGbak("FB50", 3);
    const QString source = folder.data(QStringLiteral("Mine.fdb"));
    test::createDatabase(source);
    test::writeFile(folder.data(QStringLiteral("Mine5.fdb")), "earlier target");

    const Migration run = migrate(folder, {source});

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.messages().last(), QStringLiteral("Restore FAILED with exit code: 3"));
    EXPECT_EQ(test::readFile(folder.data(QStringLiteral("Mine5.fdb"))), QByteArray("earlier target"));
    // The partial file gbak left under the temporary name is gone; the fresh backup stays.
    EXPECT_EQ(folder.dataFiles(), (QStringList{QStringLiteral("Mine.fbk"), QStringLiteral("Mine.fdb"),
                                               QStringLiteral("Mine5.fdb")}));
    expectNoPassword(run.lines);
}

TEST(Korvas, GbaksLinesGoToTheToolOutputAsTheyComeWithThePasswordMasked) {
    ToolFolder folder;
    // A gbak that reports its login, as a tool might in an error message.
    folder.writeGbak("FB25", QStringLiteral("echo \"gbak: login $ISC_USER/$ISC_PASSWORD\"\n"
                                            "echo 'gbak: ERROR: unavailable database' >&2\nexit 1"));
    folder.installRecordingGbak("FB50");
    const QString source = folder.data(QStringLiteral("Mine.fdb"));
    test::createDatabase(source);

    Migration run;
    QStringList toolLines;
    // Built directly and not through migrate(), because only this test passes the second callback,
    // which receives gbak's own lines.
    Korvas korvas(
        folder.appPath(), testEnvironment(folder), [&](const QString& line) { run.lines << line; },
        [&](const QString& line) { toolLines << line; });
    run.exitCode = korvas.run({source});

    EXPECT_EQ(run.exitCode, 1);
    // Lines from standard output and standard error both arrive. The mask has eight characters for
    // a password of sixteen, so it does not give away the length.
    EXPECT_EQ(toolLines, (QStringList{QStringLiteral("gbak: login SYSDBA/********"),
                                      QStringLiteral("gbak: ERROR: unavailable database")}));
    EXPECT_EQ(run.messages().last(), QStringLiteral("Backup FAILED with exit code: 1"));
    // The program's own lines and gbak's stay apart: none of gbak's may turn up in the first
    // callback.
    for (const QString& line : run.lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("gbak:"))) << line.toStdString();
    expectNoPassword(run.lines + toolLines);
}

TEST(Korvas, AGbakThatCannotStartCountsAsMinusOne) {
    ToolFolder folder;
    // The file exists, so the check for a missing gbak lets it pass, and the failure comes only
    // when the process is started.
    folder.writeGbak("FB25", QStringLiteral("exit 0"), /*executable=*/false);
    folder.installRecordingGbak("FB50");
    const QString source = folder.data(QStringLiteral("Mine.fdb"));
    test::createDatabase(source);

    const Migration run = migrate(folder, {source});

    EXPECT_EQ(run.exitCode, 1);
    // Compared with the raw lines as a whole, so this one is expected without a time stamp. The
    // closing message below does carry one and is read through messages().
    EXPECT_TRUE(run.lines.contains(QStringLiteral("Failed to start process: ") + folder.gbak("FB25")));
    EXPECT_EQ(run.messages().last(), QStringLiteral("Backup FAILED with exit code: -1"));
}

TEST(Korvas, ARestoreGbakThatCannotStartCountsAsMinusOne) {
    ToolFolder folder;
    folder.installRecordingGbak("FB25");
    folder.writeGbak("FB50", QStringLiteral("exit 0"), /*executable=*/false);
    const QString source = folder.data(QStringLiteral("Mine.fdb"));
    test::createDatabase(source);

    const Migration run = migrate(folder, {source});

    // The backup has already succeeded, so the same start failure ends with the restore's code 2
    // where the previous test gets 1.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.lines.contains(QStringLiteral("Failed to start process: ") + folder.gbak("FB50")));
    EXPECT_EQ(run.messages().last(), QStringLiteral("Restore FAILED with exit code: -1"));
}

TEST(Korvas, AConfigurationFileOthersCanReadIsRefusedBeforeAnyGbakRuns) {
    ToolFolder folder;
    folder.installRecordingGbaks();
    const QString source = folder.data(QStringLiteral("Mine.fdb"));
    test::createDatabase(source);
    const QString config = folder.appPath() + QStringLiteral("korvas.conf");
    // The file holds a real setting with a password, so the run also shows that refusing it does
    // not quote its content.
    test::writeFile(config, QByteArray("Password50 = ") + kPassword50 + "\n");
    // Read access for group and others is what gets the file refused. It is set after writing, on
    // the path testEnvironment() names.
    QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    const Migration run = migrate(folder, {source});

    EXPECT_EQ(run.exitCode, 99);
    EXPECT_TRUE(run.messages().last().startsWith(QStringLiteral("ERROR: Configuration file ") + config))
        << run.lines.last().toStdString();
    // The refusal has to come before the backup starts, although both gbaks and the source are in
    // place.
    EXPECT_TRUE(folder.recordedArguments("FB25").isEmpty());
    expectNoPassword(run.lines);
}

TEST(Korvas, SourceWithoutExtensionOrWithSeveralDotsLosesOnlyItsLastExtension) {
    ToolFolder folder;
    folder.installRecordingGbaks();
    const QString source = folder.data(QStringLiteral("Mine.2019.fdb"));
    test::createDatabase(source);

    const Migration run = migrate(folder, {source});

    ASSERT_EQ(run.exitCode, 0);
    // Only ".fdb" is cut off, which leaves "Mine.2019"; adding "5.fdb" gives "Mine.20195.fdb".
    // Cutting at the first dot would give "Mine5.fdb" and lose part of the name.
    EXPECT_TRUE(
        run.messages().contains(QStringLiteral("Target: ") + folder.data(QStringLiteral("Mine.20195.fdb"))));
    EXPECT_TRUE(run.messages().contains(QStringLiteral("BackupFile: ") +
                                        folder.data(QStringLiteral("Mine.2019.fbk"))));
}

TEST(Korvas, ABackupFileNameThatIsTheSourceIsRefused) {
    ToolFolder folder;
    folder.installRecordingGbaks();
    // The backup's name is the source's with the extension .fbk, so for this source both are the
    // same file and a backup would overwrite what it reads.
    const QString source = folder.data(QStringLiteral("Mine.fbk"));
    test::createDatabase(source);
    const QByteArray before = test::readFile(source);

    const Migration run = migrate(folder, {source});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(folder.recordedArguments("FB25").isEmpty());
    // Compared byte by byte, since even a source that still opens must not have been written to.
    EXPECT_EQ(test::readFile(source), before);
}

TEST(Korvas, ASourceNamedLikeAnOptionReachesGbakAsAPath) {
    // gbak takes every argument that starts with "-" for a switch of its own.
    ToolFolder folder;
    folder.installRecordingGbaks();
    test::createDatabase(folder.data(QStringLiteral("-Mine.fdb")));
    const QString before = QDir::currentPath();
    // The name has to be given relative to the folder: an absolute path starts with "/" and would
    // not look like an option.
    ASSERT_TRUE(QDir::setCurrent(folder.data(QString())));

    const Migration run = migrate(folder, {QStringLiteral("-Mine.fdb")});
    // The current folder belongs to the whole process, so it is put back before the assertions,
    // which may leave the test early.
    QDir::setCurrent(before);

    EXPECT_EQ(run.exitCode, 0) << run.lines.join(QLatin1Char('\n')).toStdString();
    const QStringList backup = folder.recordedArguments("FB25");
    ASSERT_EQ(backup.size(), 4);
    // The "./" in front names the same file but no longer starts with a hyphen.
    EXPECT_EQ(backup[2], QStringLiteral("./-Mine.fdb"));
    // Only the beginning is compared because gbak writes to a temporary name; the restore's input
    // below is the finished backup and is compared in full.
    EXPECT_TRUE(backup[3].startsWith(QStringLiteral("./-Mine.fbk"))) << backup[3].toStdString();
    const QStringList restore = folder.recordedArguments("FB50");
    ASSERT_EQ(restore.size(), 6);
    EXPECT_EQ(restore[4], QStringLiteral("./-Mine.fbk"));
    EXPECT_TRUE(restore[5].startsWith(QStringLiteral("./-Mine5.fdb"))) << restore[5].toStdString();
    EXPECT_TRUE(folder.dataFiles().contains(QStringLiteral("-Mine5.fdb")));
}

TEST(Korvas, ASourcePathWithAColonIsRefusedBeforeGbakReadsItAsAServer) {
    // gbak reads "name:path" as path on the server "name": the local file checked here would not
    // be the database backed up, and the restore would go to that server too.
    ToolFolder folder;
    folder.installRecordingGbaks();
    // The folder's name ends with the colon, so "nohost.invalid:/Mine.fdb" is a valid local path
    // and reads as server and path at the same time. The .invalid domain is reserved and names no
    // real host.
    ASSERT_TRUE(QDir().mkpath(folder.data(QStringLiteral("nohost.invalid:"))));
    // The tools cannot even create it there: it is made beside and moved in.
    test::createDatabase(folder.data(QStringLiteral("Mine.fdb")));
    ASSERT_TRUE(QFile::rename(folder.data(QStringLiteral("Mine.fdb")),
                              folder.data(QStringLiteral("nohost.invalid:/Mine.fdb"))));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.data(QString())));

    // The absolute form has the colon further inside the path and must be refused just the same.
    for (const QString& source : {QStringLiteral("nohost.invalid:/Mine.fdb"),
                                  folder.data(QStringLiteral("nohost.invalid:/Mine.fdb"))}) {
        const Migration run = migrate(folder, {source});
        EXPECT_EQ(run.exitCode, 1) << source.toStdString();
        // The refusal ends with the path exactly as it was given, relative or absolute.
        EXPECT_TRUE(run.messages().last().endsWith(source)) << run.messages().last().toStdString();
        EXPECT_TRUE(folder.recordedArguments("FB25").isEmpty()) << source.toStdString();
    }
    // The loop uses EXPECT checks only, which do not return, so a failed check still reaches this
    // line and later tests start in the right folder.
    QDir::setCurrent(before);
}

} // namespace
} // namespace korvas

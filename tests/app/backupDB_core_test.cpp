// Backup and restore with Debian's gbak: file names, the checks in their order, a real backup and restore
// of a populated project database, and gbak runs that fail.
#include "app/backupDB_core.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/kelb_globals.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "tests/support/test_database.h"
#include "tests/support/peer_process.h"
#include "tests/support/test_files.h"

namespace {

const QDateTime kNow(QDate(2025, 8, 1), QTime(9, 5, 41));
constexpr const char* kPassword = "Sekr3t-gbak-pw";

// The rows of the project tables, one text line each, in key order.
QStringList projectRows(plat::db::Database& database) {
    plat::db::Transaction t(&database, {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    QStringList rows;
    for (const char* sql : {"select PR_ID, PR_CODE, PR_DESCR, PR_UNITS from PROJECTS order by PR_ID",
                            "select SC_ID, SC_PR_ID, SC_CODE, SC_COMMENT from SCENARIOS order by SC_ID",
                            "select RP_ID, RP_SC_ID, RP_CODE, RP_WEST_BOUNDARY, RP_EAST_BOUNDARY from "
                            "RECT_PANELS order by RP_ID"}) {
        plat::db::Statement q(&t, QLatin1String(sql));
        q.open();
        while (!q.eof()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount(); ++i)
                fields << (q.isNull(i) ? QStringLiteral("<null>") : q.asString(i));
            rows << fields.join(QLatin1Char('|'));
            q.next();
        }
        q.close();
    }
    t.commit();
    return rows;
}

class GbakTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("backup");
        QDir(dir.path()).mkpath("bin");
        g.CfgFirebirdBinPath = QStringLiteral("/usr/bin/");
        g.CfgBackupDir = dir.filePath("backup");
        g.UserBackupDir = g.CfgBackupDir + "/";
        g.CfgDatabase = dir.filePath("KELB7.FDB");
        kelb::test::writeFile(g.CfgDatabase, "db");
    }

    /// A gbak in the test's bin folder that runs `body` (a shell script).
    QString writeGbak(const QString& body) {
        const QString path = dir.filePath("bin/gbak");
        kelb::test::writeFile(path, QStringLiteral("#!/bin/sh\n%1\n").arg(body).toUtf8());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        g.CfgFirebirdBinPath = dir.filePath("bin");
        return path;
    }

    QStringList files(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    kelb::KelbGlobals g;
};

TEST(BackupNames, BackupAndRestoreFilesAreNamedByTheMinute) {
    EXPECT_EQ(kelb::BackupFileName("/data/backup", kNow), "/data/backup/KELB7_202508010905.gbak");
    EXPECT_EQ(kelb::BackupFileName("/data/backup/", kNow), "/data/backup/KELB7_202508010905.gbak");
    EXPECT_EQ(kelb::BackupFileName("/b", QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))),
              "/b/KELB7_202512312359.gbak");
    EXPECT_EQ(kelb::RestoreTargetName("/data/KELB7.FDB", kNow), "/data/202508010905-KELB7.FDB");
    EXPECT_EQ(kelb::GbakProgram("/usr/bin"), "/usr/bin/gbak");
    EXPECT_EQ(kelb::GbakProgram("/usr/bin/"), "/usr/bin/gbak");
    EXPECT_EQ(kelb::BackupQuestion("/b/x.gbak"),
              "The Database will be backed-up to\r\n/b/x.gbak\r\nProceed?");
    EXPECT_EQ(kelb::RestoreQuestion("/d/x.FDB"), "The Database will be restored to\r\n/d/x.FDB\r\nProceed?");
}

TEST_F(GbakTest, BackupChecksStopAtTheFirstThatFailsInTheirOrder) {
    using Option = kelb::BackupFolderOption;
    const QString specified = dir.filePath("elsewhere");
    QDir().mkpath(specified);
    struct Case {
        const char* name;
        std::function<void(kelb::KelbGlobals&)> arrange;
        Option option;
        QString folder;
        QString refusal;
    };
    const Case cases[] = {
        {"no tool folder, nothing else right either",
         [&](kelb::KelbGlobals& x) {
             x.CfgFirebirdBinPath = dir.filePath("none");
             x.CfgBackupDir = dir.filePath("none");
             x.CfgDatabase = dir.filePath("none.FDB");
         },
         Option::SpecifiedFolder, dir.filePath("none"), kelb::kMsgFirebirdBinInvalid},
        // The default folder counts even when another folder is chosen.
        {"no default folder", [&](kelb::KelbGlobals& x) { x.CfgBackupDir = dir.filePath("none"); },
         Option::SpecifiedFolder, specified, kelb::kMsgBackupDirInvalid},
        {"no database", [&](kelb::KelbGlobals& x) { x.CfgDatabase = dir.filePath("none.FDB"); },
         Option::DefaultFolder, QString(), kelb::kMsgBackupDatabaseInvalid},
        {"no chosen folder", [](kelb::KelbGlobals&) {}, Option::SpecifiedFolder, dir.filePath("none"),
         kelb::kMsgAlternateBackupFolderInvalid},
        {"chosen folder is a file", [](kelb::KelbGlobals&) {}, Option::SpecifiedFolder,
         dir.filePath("KELB7.FDB"), kelb::kMsgAlternateBackupFolderInvalid},
    };
    for (const Case& c : cases) {
        kelb::KelbGlobals x = g;
        c.arrange(x);
        const kelb::GbakPlan plan = kelb::CheckBackup(x, c.option, c.folder, kNow);
        EXPECT_EQ(plan.refusal, c.refusal) << c.name;
    }

    kelb::GbakPlan plan = kelb::CheckBackup(g, Option::DefaultFolder, specified, kNow);
    ASSERT_FALSE(plan.refused()) << plan.refusal.toStdString();
    EXPECT_EQ(plan.program, "/usr/bin/gbak");
    EXPECT_EQ(plan.source, g.CfgDatabase);
    EXPECT_EQ(plan.target, dir.filePath("backup/KELB7_202508010905.gbak"));
    plan = kelb::CheckBackup(g, Option::SpecifiedFolder, specified, kNow);
    EXPECT_EQ(plan.target, specified + "/KELB7_202508010905.gbak");

    // A second backup in the same minute would overwrite the first: refused.
    kelb::test::writeFile(specified + "/KELB7_202508010905.gbak", "first backup");
    plan = kelb::CheckBackup(g, Option::SpecifiedFolder, specified, kNow.addSecs(15));
    EXPECT_EQ(plan.refusal, "The Database will be backed-up to " + specified +
                                "/KELB7_202508010905.gbak. This file exists. Can not proceed with backup.");
    EXPECT_FALSE(kelb::CheckBackup(g, Option::SpecifiedFolder, specified, kNow.addSecs(60)).refused());

    // A server database counts as there and goes to gbak by its name.
    g.CfgDatabase = QStringLiteral("dbhost/3050:/srv/kelb/KELB7.FDB");
    plan = kelb::CheckBackup(g, Option::DefaultFolder, QString(), kNow);
    ASSERT_FALSE(plan.refused()) << plan.refusal.toStdString();
    EXPECT_EQ(plan.source, "dbhost/3050:/srv/kelb/KELB7.FDB");
    // A local file whose path holds a colon would reach gbak as a server name.
    QDir().mkpath(dir.filePath("a:b"));
    g.CfgDatabase = dir.filePath("a:b/KELB7.FDB");
    kelb::test::writeFile(g.CfgDatabase, "db");
    EXPECT_TRUE(kelb::CheckBackup(g, Option::DefaultFolder, QString(), kNow).refusal.contains("colon"));
}

TEST_F(GbakTest, RestoreChecksStopAtTheFirstThatFailsAndNeverTargetAnExistingFile) {
    const QString backup = dir.filePath("backup/KELB7_202507010800.gbak");
    kelb::test::writeFile(backup, "backup");
    struct Case {
        const char* name;
        std::function<void(kelb::KelbGlobals&)> arrange;
        QString file;
        QString refusal;
    };
    const Case cases[] = {
        {"no tool folder", [&](kelb::KelbGlobals& x) { x.CfgFirebirdBinPath = dir.filePath("none"); }, backup,
         kelb::kMsgFirebirdBinInvalid},
        {"no backup folder", [&](kelb::KelbGlobals& x) { x.CfgBackupDir = dir.filePath("none"); }, backup,
         kelb::kMsgRestoreBackupDirInvalid},
        {"no backup file", [](kelb::KelbGlobals&) {}, dir.filePath("backup/none.gbak"),
         kelb::kMsgRestoreFileInvalid},
        {"empty file name", [](kelb::KelbGlobals&) {}, QStringLiteral("   "), kelb::kMsgRestoreFileInvalid},
        {"server database",
         [](kelb::KelbGlobals& x) { x.CfgDatabase = QStringLiteral("dbhost:/srv/kelb/KELB7.FDB"); }, backup,
         QStringLiteral(
             "The Database dbhost:/srv/kelb/KELB7.FDB is on a database server. A restore makes a new "
             "database file beside the current database file, which needs a local database file: "
             "restore the backup on the server instead.")},
    };
    for (const Case& c : cases) {
        kelb::KelbGlobals x = g;
        c.arrange(x);
        EXPECT_EQ(kelb::CheckRestore(x, c.file, kNow).refusal, c.refusal) << c.name;
    }

    // The file name is taken trimmed.
    kelb::GbakPlan plan = kelb::CheckRestore(g, "  " + backup + " ", kNow);
    ASSERT_FALSE(plan.refused()) << plan.refusal.toStdString();
    EXPECT_EQ(plan.source, backup);
    EXPECT_EQ(plan.target, dir.filePath("202508010905-KELB7.FDB"));
    kelb::test::writeFile(plan.target, "restored a moment ago");
    EXPECT_EQ(kelb::CheckRestore(g, backup, kNow).refusal,
              "The Database will be restored to " + plan.target +
                  ". This file exists. Can not proceed with restore.");
}

TEST_F(GbakTest, ARealBackupAndRestoreOfAPopulatedProjectDatabaseKeepEveryRow) {
    const QString master = QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB");
    ASSERT_TRUE(QFile::exists(master)) << "build the master databases first";
    kelb::test::TestDatabase project(master);
    project.exec(
        {"insert into PROJECTS (PR_ID, PR_CODE, PR_DESCR, PR_UNITS) values (11, 'North', 'North field', 1)",
         "insert into PROJECTS (PR_ID, PR_CODE, PR_DESCR, PR_UNITS) values (12, 'South', 'Süd – Feld', 0)",
         "insert into SCENARIOS (SC_ID, SC_PR_ID, SC_CODE, SC_COMMENT) values (21, 11, 'S1', 'longwall')",
         "insert into SCENARIOS (SC_ID, SC_PR_ID, SC_CODE, SC_COMMENT) values (22, 12, 'S2', null)",
         "insert into RECT_PANELS (RP_ID, RP_SC_ID, RP_CODE, RP_WEST_BOUNDARY, RP_EAST_BOUNDARY) values "
         "(31, 21, 'P1', -1234.5678, 98765.4321)",
         "insert into RECT_PANELS (RP_ID, RP_SC_ID, RP_CODE, RP_WEST_BOUNDARY, RP_EAST_BOUNDARY) values "
         "(32, 22, 'P2', 0.000125, 1e12)"});
    const QStringList rows = projectRows(project.database());
    ASSERT_EQ(rows.size(), 6);

    // gbak logs in through its environment: a wrapper records what it was given, then runs Debian's gbak.
    const QString record = dir.filePath("gbak.record");
    writeGbak(QStringLiteral("printf 'arg:%s\\n' \"$@\" >> '%1'\n"
                             "printf 'user:%s\\npassword:%s\\n' \"$ISC_USER\" \"$ISC_PASSWORD\" >> '%1'\n"
                             "exec /usr/bin/gbak \"$@\"")
                  .arg(record));
    g.CfgDatabase = project.path();
    QStringList lines;
    const auto collect = [&](const QString& line) { lines << line; };

    // The database stays connected while gbak reads it.
    const kelb::GbakPlan backup =
        kelb::CheckBackup(g, kelb::BackupFolderOption::DefaultFolder, QString(), kNow);
    ASSERT_FALSE(backup.refused()) << backup.refusal.toStdString();
    kelb::GbakOutcome outcome =
        kelb::RunGbak(kelb::GbakMode::Backup, backup, "SYSDBA", QLatin1String(kPassword), collect);
    ASSERT_TRUE(outcome.succeeded) << outcome.failure.toStdString() << lines.join("\n").toStdString();
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(files(g.CfgBackupDir), QStringList{"KELB7_202508010905.gbak"});
    EXPECT_TRUE(lines.join("\n").contains("gbak:closing file, committing, and finishing"));

    const kelb::GbakPlan restore = kelb::CheckRestore(g, backup.target, kNow);
    ASSERT_FALSE(restore.refused()) << restore.refusal.toStdString();
    outcome = kelb::RunGbak(kelb::GbakMode::Restore, restore, "SYSDBA", QLatin1String(kPassword), collect);
    ASSERT_TRUE(outcome.succeeded) << outcome.failure.toStdString() << lines.join("\n").toStdString();
    EXPECT_EQ(files(project.dir()), (QStringList{"202508010905-test.fdb", "test.fdb"}));

    plat::db::Database restored(restore.target, kelb::test::TestDatabase::params());
    restored.connect();
    EXPECT_EQ(projectRows(restored), rows);
    restored.disconnect();

    // The password went to gbak's environment, never to its command line or its lines.
    const QStringList recorded =
        QString::fromUtf8(kelb::test::readFile(record)).split('\n', Qt::SkipEmptyParts);
    const QString partial = QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(recorded,
              (QStringList{"arg:-b", "arg:-v", "arg:" + project.path(), "arg:" + backup.target + partial,
                           "user:SYSDBA", "password:" + QLatin1String(kPassword), "arg:-c", "arg:-v",
                           "arg:" + backup.target, "arg:" + restore.target + partial, "user:SYSDBA",
                           "password:" + QLatin1String(kPassword)}));
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QLatin1String(kPassword))) << line.toStdString();
}

TEST_F(GbakTest, AFailingGbakIsReportedWithItsErrorLinesAndLeavesNoFile) {
    const kelb::GbakPlan good =
        kelb::CheckBackup(g, kelb::BackupFolderOption::DefaultFolder, QString(), kNow);
    ASSERT_FALSE(good.refused());

    // Debian's gbak on a database that is not there.
    kelb::GbakPlan plan = good;
    plan.source = dir.filePath("no such folder/KELB7.FDB");
    QStringList lines;
    kelb::GbakOutcome outcome =
        kelb::RunGbak(kelb::GbakMode::Backup, plan, "SYSDBA", QLatin1String(kPassword),
                      [&](const QString& line) { lines << line; });
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_EQ(outcome.failure, QStringLiteral("gbak ended with exit code %1").arg(outcome.exitCode));
    ASSERT_FALSE(outcome.errorLines.isEmpty());
    EXPECT_TRUE(outcome.errorLines.join("\n").contains("no such folder/KELB7.FDB"));
    EXPECT_TRUE(lines.join("\n").contains("ERROR"));
    EXPECT_TRUE(files(g.CfgBackupDir).isEmpty());

    // A gbak that writes half a file and fails: neither the half file nor the target stays.
    writeGbak("for last; do :; done\necho 'gbak: ERROR: I/O error during write' >&2\necho half > "
              "\"$last\"\nexit 3");
    plan = kelb::CheckBackup(g, kelb::BackupFolderOption::DefaultFolder, QString(), kNow);
    outcome = kelb::RunGbak(kelb::GbakMode::Backup, plan, "SYSDBA", QLatin1String(kPassword), {});
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(outcome.exitCode, 3);
    EXPECT_EQ(outcome.errorLines, QStringList{"gbak: ERROR: I/O error during write"});
    EXPECT_TRUE(files(g.CfgBackupDir).isEmpty());

    // A gbak that exits 0 without writing its file is no success either.
    writeGbak("exit 0");
    outcome = kelb::RunGbak(kelb::GbakMode::Backup, plan, "SYSDBA", QLatin1String(kPassword), {});
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(files(g.CfgBackupDir).isEmpty());

    // No gbak in the tool folder.
    QFile::remove(dir.filePath("bin/gbak"));
    outcome = kelb::RunGbak(kelb::GbakMode::Backup, plan, "SYSDBA", QLatin1String(kPassword), {});
    EXPECT_FALSE(outcome.started);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.failure.contains(dir.filePath("bin/gbak")));
}

TEST_F(GbakTest, GbaksLinesHideThePasswordButNotAFileNameOfTheSameLetters) {
    // The backup folder's name holds the password's letters.
    const QString password = QStringLiteral("abc");
    QDir(dir.path()).mkpath("abc_backups");
    g.CfgBackupDir = dir.filePath("abc_backups");
    writeGbak("for last; do :; done\n"
              "echo \"gbak: login $ISC_USER/$ISC_PASSWORD\"\n"
              "echo \"gbak: writing $last\"\n"
              "echo \"gbak: ERROR: password $ISC_PASSWORD refused for $last\" >&2\n"
              "echo done > \"$last\"");
    const kelb::GbakPlan plan =
        kelb::CheckBackup(g, kelb::BackupFolderOption::DefaultFolder, QString(), kNow);
    ASSERT_FALSE(plan.refused()) << plan.refusal.toStdString();
    QStringList lines;
    const kelb::GbakOutcome outcome = kelb::RunGbak(kelb::GbakMode::Backup, plan, "SYSDBA", password,
                                                    [&](const QString& line) { lines << line; });
    ASSERT_TRUE(outcome.started);
    const QString partial = plan.target + QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
    const QString refused = "gbak: ERROR: password ******** refused for " + partial;
    EXPECT_TRUE(lines.contains("gbak: login SYSDBA/********")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("gbak: writing " + partial)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(refused)) << lines.join('\n').toStdString();
    EXPECT_EQ(outcome.errorLines, QStringList{refused});
}

TEST_F(GbakTest, ABackupRemovesTheTemporaryFilesOfKilledBackupsButNotThoseOfRunningOnes) {
    // The id of a process that has ended stands for a backup killed while gbak wrote.
    const QString dead = QString::number(kelb::test::endedProcessId());
    const QString running = QString::number(::getppid());
    const QString backupDir = g.CfgBackupDir + "/";
    for (const QString& name :
         {"KELB7_202401010000.gbak.part-" + dead, "KELB7_202401010000.gbak.part-" + running,
          QStringLiteral("KELB7_202401010000.gbak"), "Other_202401010000.gbak.part-" + dead})
        kelb::test::writeFile(backupDir + name, "left");
    writeGbak("for last; do :; done\necho backup > \"$last\"");

    const kelb::GbakPlan plan =
        kelb::CheckBackup(g, kelb::BackupFolderOption::DefaultFolder, QString(), kNow);
    ASSERT_FALSE(plan.refused()) << plan.refusal.toStdString();
    const kelb::GbakOutcome outcome =
        kelb::RunGbak(kelb::GbakMode::Backup, plan, "SYSDBA", QLatin1String(kPassword), {});

    ASSERT_TRUE(outcome.succeeded) << outcome.failure.toStdString();
    EXPECT_EQ(
        files(g.CfgBackupDir),
        (QStringList{QStringLiteral("KELB7_202401010000.gbak"), "KELB7_202401010000.gbak.part-" + running,
                     QStringLiteral("KELB7_202508010905.gbak"), "Other_202401010000.gbak.part-" + dead}));
}

} // namespace

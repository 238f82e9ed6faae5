// Tests of the comparer's window in this process: its command line and INI file, and its automatic update
// run started from kelb7's settings form, end to end on real databases: an old project database brought
// to the master's schema with its rows and a backup of its old state, an up-to-date one left alone, missing
// files that stop the run and change nothing; and the table data comparison of its "Input" page on two real
// databases, its script run on the target as one transaction.
#include "comparer/uMain5.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <csignal>
#include <unistd.h>
#include <gtest/gtest.h>

#include "app/infl_main.h"
#include "app/settings.h"
#include "comparer/DataModCompare5.h"
#include "comparer/mb.h"
#include "app/settings_core.h"
#include "platform/db/engine.h"
#include "platform/db/field.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/user_folders.h"
#include "src/common/dbcCompObj.h"
#include "src/common/dbcDBComparer.h"
#include "src/common/dbcDBStructure.h"
#include "src/common/dbcIBDatabaseExtract.h"
#include "src/common/dbcIBSQLExec.h"
#include "src/common/dbcIBScriptExtract.h"
#include "src/common/dbcMsg.h"
#include "src/common/dbcTableDataComparer.h"
#include "tests/app/app_form_fixture.h"
#include "tests/support/peer_process.h"
#include "tests/support/schema_comparison.h"
#include "tests/support/test_database.h"
#include "tests/support/test_files.h"
#include "tests/support/accelerator_check.h"

namespace {

using kelb::test::readFile;
using kelb::test::readFileOrMissing;
using kelb::test::writeFile;

// The rows of a select through an attachment of its own, each row's values trimmed and joined by "|".
QStringList rowsOf(const QString& path, const QString& sql) {
    plat::db::Database db(path, kelb::test::TestDatabase::params());
    db.connect();
    QStringList result;
    {
        plat::db::Transaction t(&db);
        plat::db::Statement st(&t, sql);
        st.open();
        while (!st.eof()) {
            QStringList row;
            for (int i = 0; i < st.fieldCount(); ++i)
                row << (st.isNull(i) ? QStringLiteral("<null>") : st.asString(i).trimmed());
            result << row.join(u'|');
            st.next();
        }
        st.close();
        t.commit();
    }
    db.disconnect();
    return result;
}

// Whether a fresh comparison of the master with the target still finds something to change.
bool needsUpdate(const QString& master, const QString& target, QString& error) {
    kelb::test::SchemaComparison c(master, target, kelb::test::TestDatabase::params());
    const bool ok = c.compare();
    error = c.run.ErrorText();
    const bool result = !ok || c.run.NeedsUpdate();
    return result;
}

class DravikWindowTest : public kelb::test::AppFormTest {
protected:
    void SetUp() override {
        AppFormTest::SetUp();
        documents = home.filePath("Documents");
        QDir().mkpath(documents);
        plat::paths::setDocumentsFolderOverride(documents);
        plat::paths::setConfigFolderOverride(home.filePath("config"));
        g().TempDir = home.filePath("temp") + "/";
        master = g().ExeDir + "KELB7_MASTER5.FDB";
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_MASTER5.FDB"), master));
        QFile::setPermissions(master, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(QFile::link(QStringLiteral(KELB_BIN_DIR "/dravik"), g().ExeDir + "dravik"));
        dravik::setBoxRunner([this](QDialog& d) {
            QString text;
            if (auto* label = d.findChild<QLabel*>("lblMessage"))
                text = label->text();
            else if (auto* prompt = d.findChild<QLabel*>("lblPrompt1"))
                text = prompt->text();
            boxes << text;
            return 1;
        });
    }
    void TearDown() override {
        dravik::setBoxRunner({});
        plat::paths::clearDocumentsFolderOverride();
        plat::paths::clearConfigFolderOverride();
        AppFormTest::TearDown();
    }

    /// Runs the comparer as kelb7 started it with \p arguments: shown, then its timer's run.
    std::unique_ptr<dravik::TfrmMain> runDravik(const QStringList& arguments) {
        auto window = std::make_unique<dravik::TfrmMain>(dataModule, arguments, g().ExeDir);
        window->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->Timer1->isActive());
        window->Timer1->stop();
        window->Timer1Timer();
        return window;
    }

    /// The comparer as a user starts it to work by hand (its Input page shown, debugging): shown,
    /// its automatic run stopped.
    std::unique_ptr<dravik::TfrmMain> openByHand() {
        auto window =
            std::make_unique<dravik::TfrmMain>(dataModule, QStringList{"-showinput", "-debug"}, g().ExeDir);
        window->show();
        QCoreApplication::processEvents();
        window->Timer1->stop();
        return window;
    }

    /// kelb7's "Update Selected Database" for \p target, answered Yes; the comparer's arguments.
    QStringList handOver(const QString& target, TfrmMain* mainForm = nullptr) {
        TfrmSettings form(*context);
        if (mainForm)
            mainForm->watchSettings(form);
        QStringList started;
        form.startComparer = [&](const QString& program, const QStringList& arguments, qint64*) {
            started << program << arguments;
            return true;
        };
        form.show();
        form.edtDBUpdate->setText(target);
        dialogs.queueYes();
        form.btnUpdateSelectedDB->click();
        EXPECT_EQ(started.value(0), g().ExeDir + "dravik");
        return started.mid(1);
    }

    QStringList backups() const {
        return QDir(documents + "/MyKELB7/backup").entryList({"*.gbak"}, QDir::Files);
    }
    QString dayLog() const {
        return documents + "/MyKELB7/logs/KELB7_Log" + QDate::currentDate().toString("yy_MM_dd") + ".txt";
    }

    QString documents;
    QString master;
    dravik::TDataMod5 dataModule;
    QStringList boxes;
};

// ---------------------------------------------------------------------------------------------
// End to end: kelb7 hands its own database over, the comparer updates it unattended.

TEST_F(DravikWindowTest, AnOldProjectDatabaseIsBroughtToTheMastersSchemaWithItsRowsAndABackup) {
    exec(
        "INSERT INTO PROJECTS (PR_ID, PR_CODE, PR_DESCR, PR_HARDROCK) VALUES (901, 'P-901', 'Mine A', 12.5)");
    exec("INSERT INTO SCENARIOS (SC_ID, SC_PR_ID, SC_CODE, SC_MAP_FILE_DESCR) VALUES (901, 901, 'S-1', "
         "'map')");
    exec("INSERT INTO REGIONS (RG_ID, RG_ORDER, RG_REGION) VALUES (901, 4, 'North')");
    exec("INSERT INTO CHART_OPTS (CT_ID, CT_CODE, CT_DESCR, CT_F20, CT_GRIDY) VALUES (901, 'C1', 'chart', "
         "'f', 1)");
    // The old schema: columns and a table missing, a changed procedure, an extra index.
    exec("ALTER TABLE CHART_OPTS DROP CT_F20");
    exec("ALTER TABLE CHART_OPTS DROP CT_GRIDY");
    exec("ALTER TABLE REGIONS DROP RG_ORDER");
    exec("DROP TABLE VERSION_DB");
    exec("ALTER PROCEDURE DELETE_PROF_PANEL (PF_ID INTEGER) AS BEGIN EXIT; END");
    exec("CREATE INDEX IX_EXTRA ON CHART_OPTS (CT_CODE)");
    const QStringList checks = {
        "SELECT PR_ID, PR_CODE, PR_DESCR, PR_HARDROCK FROM PROJECTS ORDER BY PR_ID",
        "SELECT SC_ID, SC_PR_ID, SC_CODE, SC_MAP_FILE_DESCR FROM SCENARIOS ORDER BY SC_ID",
        "SELECT RG_ID, RG_REGION FROM REGIONS ORDER BY RG_ID",
        "SELECT CT_ID, CT_CODE, CT_DESCR FROM CHART_OPTS ORDER BY CT_ID",
        "SELECT ST_ID, ST_STATE, ST_TANB FROM STATE_PARAMS ORDER BY ST_ID"};
    QList<QStringList> before;
    for (const QString& c : checks)
        before << rowsOf(dbPath, c);
    const QByteArray oldState = readFile(dbPath);

    TfrmMain mainForm(*context);
    const QStringList arguments = handOver(dbPath, &mainForm);
    ASSERT_EQ(arguments, (QStringList{"-ini", g().TempDir + "KELB7Comp.Ini"}));
    // kelb7 let go of the database it handed over, and says so.
    EXPECT_FALSE(db().connected());
    EXPECT_TRUE(mainForm.StatusBar1->notice().contains(dbPath));

    auto window = runDravik(arguments);
    EXPECT_EQ(window->fnDatabaseMaster->text(), master);
    EXPECT_EQ(window->fnDatabaseTarget->text(), dbPath);
    ASSERT_EQ(boxes, QStringList{"The program database update was completed."})
        << window->MemoLog->toPlainText().toStdString();
    EXPECT_FALSE(window->isVisible()); // closed by itself

    for (int i = 0; i < checks.size(); ++i)
        EXPECT_EQ(rowsOf(dbPath, checks[i]), before[i]) << checks[i].toStdString();
    EXPECT_EQ(rowsOf(dbPath, "SELECT COUNT(*) FROM VERSION_DB"), QStringList{"0"});
    QString error;
    EXPECT_FALSE(needsUpdate(master, dbPath, error)) << error.toStdString();

    // The old state was backed up first, into the user's backup folder.
    const QStringList files = backups();
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(files[0].startsWith("KELB7_before_update_"));
    EXPECT_EQ(window->lastBackupFile(), documents + "/MyKELB7/backup/" + files[0]);
    EXPECT_GT(QFileInfo(window->lastBackupFile()).size(), 0);
    EXPECT_NE(readFile(dbPath), oldState);

    // Its settings went back into the INI file kelb7 wrote, every key.
    const plat::ini::IniFile ini = plat::ini::IniFile::load(arguments[1]);
    EXPECT_EQ(ini.readString("Databases", "TargetDB"), dbPath);
    EXPECT_EQ(ini.readString("Databases", "MasterFromDatabase"), "1");
    EXPECT_TRUE(ini.hasKey("TableDataComparer", "ExcludeDataFields"));
    // Its lines are in the day log kelb7 shares, tagged as the comparer's.
    const QString log = QString::fromUtf8(readFile(dayLog()));
    EXPECT_TRUE(log.contains("; MsgComp: Target database backed up to "));
    EXPECT_TRUE(log.contains("; MsgComp: The program database update was completed."));

    // A second run finds the database up to date and leaves it alone.
    boxes.clear();
    auto again = runDravik(arguments);
    EXPECT_EQ(boxes, QStringList{"The program database did not need any updates."});
    EXPECT_EQ(backups().size(), 1);
}

// A project database from before the presets were shipped, with regions and states of the user's
// own (one region named as a shipped one, keys the master's presets have, generators behind them)
// and a column older than the presets' flag: handed over by kelb7, it gains every shipped preset
// and keeps its own rows as they were.
TEST_F(DravikWindowTest, AnOldDatabaseGainsTheShippedPresetsAndKeepsItsOwnRegionsAndStates) {
    exec("DELETE FROM STATE_PARAMS");
    exec("DELETE FROM REGIONS");
    exec("INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) VALUES (1, 0, 5, 'Illinois "
         "Basin')");
    exec("INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) VALUES (2, 0, 6, 'Home "
         "Field')");
    exec("INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_ORDER, ST_TANB, ST_ANGLE, ST_HARDROCK, "
         "ST_BS, "
         "ST_SLOPE_COEFF, ST_TIME_FACTOR, ST_PRELOADED_OPT) VALUES (1, 1, 'Illinois', 1, 2.5, 68.2, 10, 0.3, "
         "0, "
         "0.2, 0)");
    exec("INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_ORDER, ST_TANB, ST_PRELOADED_OPT) VALUES "
         "(2, "
         "2, 'Panel Area', 1, 1.9, 0)");
    exec("INSERT INTO PROJECTS (PR_ID, PR_CODE, PR_REG_GROUP_ID, PR_RG_ID, PR_ST_ID, PR_TANB) VALUES (901, "
         "'P-901', 0, 2, 2, 1.9)");
    exec("SET GENERATOR GEN_REGIONS_ID TO 0");
    exec("SET GENERATOR GEN_STATE_PARAMS_ID TO 0");
    exec("ALTER TABLE STATE_PARAMS DROP ST_PRELOADED_OPT");
    const QStringList own = {
        "SELECT RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION FROM REGIONS WHERE RG_ID IN (1, 2) ORDER BY 1",
        "SELECT ST_ID, ST_RG_ID, ST_STATE, ST_ORDER, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS, ST_SLOPE_COEFF, "
        "ST_TIME_FACTOR FROM STATE_PARAMS ORDER BY 1",
        "SELECT PR_ID, PR_RG_ID, PR_ST_ID, PR_TANB FROM PROJECTS ORDER BY 1"};
    QList<QStringList> before;
    for (const QString& c : own)
        before << rowsOf(dbPath, c);
    const QString presets =
        "SELECT R.RG_REGION, S.ST_STATE, S.ST_ORDER, S.ST_TANB, S.ST_ANGLE, S.ST_HARDROCK, "
        "S.ST_BS, S.ST_SLOPE_COEFF, S.ST_TIME_FACTOR FROM STATE_PARAMS S JOIN REGIONS R ON "
        "R.RG_ID = S.ST_RG_ID WHERE S.ST_PRELOADED_OPT = 1 AND R.RG_PR_REG_GROUP_ID = 0 "
        "ORDER BY 1, 2";
    const QStringList shipped = rowsOf(master, presets);
    ASSERT_EQ(shipped.size(), 9);
    ASSERT_EQ(shipped.filter(QRegularExpression("^Central Appalachian\\|Virginia\\|")).size(), 1)
        << shipped.join('\n').toStdString();

    const QStringList arguments = handOver(dbPath);
    auto window = runDravik(arguments);
    ASSERT_EQ(boxes, QStringList{"The program database update was completed."})
        << window->MemoLog->toPlainText().toStdString();
    EXPECT_EQ(rowsOf(dbPath, presets), shipped);
    for (int i = 0; i < own.size(); ++i)
        EXPECT_EQ(rowsOf(dbPath, own[i]).mid(0, before[i].size()), before[i]) << own[i].toStdString();
    // The user's "Illinois Basin" took the shipped states of its name; two shipped regions came new.
    EXPECT_EQ(rowsOf(dbPath, "SELECT RG_REGION FROM REGIONS WHERE RG_ID > 2 ORDER BY RG_ORDER"),
              (QStringList{"Northern Appalachian", "Central Appalachian"}));
    EXPECT_EQ(rowsOf(dbPath, "SELECT COUNT(*) FROM STATE_PARAMS WHERE ST_RG_ID = 1 AND ST_PRELOADED_OPT = 1"),
              QStringList{"3"});
    EXPECT_EQ(rowsOf(dbPath, "SELECT COUNT(*) FROM STATE_PARAMS WHERE ST_ID <= 2 AND ST_PRELOADED_OPT = 1"),
              QStringList{"0"});
    // The generators are past every key: the user's next preset takes a key of its own.
    EXPECT_EQ(rowsOf(dbPath,
                     "SELECT COUNT(*) FROM RDB$DATABASE WHERE GEN_ID(GEN_REGIONS_ID, 0) < (SELECT "
                     "MAX(RG_ID) FROM REGIONS) OR GEN_ID(GEN_STATE_PARAMS_ID, 0) < (SELECT MAX(ST_ID) "
                     "FROM STATE_PARAMS)"),
              QStringList{"0"});
    QString error;
    EXPECT_FALSE(needsUpdate(master, dbPath, error)) << error.toStdString();
    EXPECT_EQ(backups().size(), 1);

    // A second run finds the presets there and changes nothing.
    boxes.clear();
    auto again = runDravik(arguments);
    EXPECT_EQ(boxes, QStringList{"The program database did not need any updates."});
    EXPECT_EQ(backups().size(), 1);
}

TEST_F(DravikWindowTest, AnUpToDateDatabaseNeedsNoUpdateAndGetsNoBackup) {
    db().disconnect();
    auto window = runDravik(handOver(altPath));
    EXPECT_EQ(boxes, QStringList{"The program database did not need any updates."});
    EXPECT_TRUE(backups().isEmpty());
    // The shipped master's character set (WIN1252) writes header lines; they update nothing.
    EXPECT_TRUE(window->MemoLog->toPlainText().contains("\n0 lines of code were updated."))
        << window->MemoLog->toPlainText().toStdString();
    EXPECT_FALSE(window->isVisible());
}

// A backup killed while gbak wrote left its temporary file; the next start removes it although it
// backs nothing up. The file of a backup whose program still runs stays.
TEST_F(DravikWindowTest, EveryStartRemovesTheTemporaryFilesOfKilledBackups) {
    db().disconnect();
    const QString backupFolder = documents + "/MyKELB7/backup/";
    QDir().mkpath(backupFolder);
    const QString dead = QString::number(kelb::test::endedProcessId());
    const QString running = QString::number(::getppid());
    const QStringList killed{"KELB7_before_update_20240101000000.gbak.part-" + dead,
                             "KELB7_Alt_before_update_20240101000000.gbak.part-" + dead};
    const QString live = "KELB7_before_update_20240102000000.gbak.part-" + running;
    const QString other = "KELB7_20240101.gbak.part-" + dead; // not a backup before an update
    for (const QString& name : killed + QStringList{live, other})
        writeFile(backupFolder + name, "part of a backup");
    auto window = runDravik(handOver(altPath));
    EXPECT_EQ(boxes, QStringList{"The program database did not need any updates."});
    EXPECT_EQ(QDir(backupFolder).entryList(QDir::Files, QDir::Name), (QStringList{other, live}));
}

TEST_F(DravikWindowTest, TheUpdatedLineCountIsTheLinesOfTheUpdatesStatements) {
    // Two generators the master lacks: one line each to drop them.
    exec("CREATE GENERATOR G_EXTRA_A");
    exec("CREATE GENERATOR G_EXTRA_B");
    auto window = runDravik(handOver(dbPath));
    ASSERT_EQ(boxes, QStringList{"The program database update was completed."})
        << window->MemoLog->toPlainText().toStdString();
    EXPECT_TRUE(window->MemoLog->toPlainText().contains("\n2 lines of code were updated."))
        << window->MemoLog->toPlainText().toStdString();
    EXPECT_EQ(window->UpdatedLineCount, 2);
}

TEST_F(DravikWindowTest, DifferencesTheServerCannotMakeAreReportedAndNeverCalledUpToDate) {
    // The project database took longer codes than the master allows, and lacks a column.
    exec("ALTER TABLE PROJECTS ALTER PR_CODE TYPE VARCHAR(60)");
    exec("INSERT INTO PROJECTS (PR_ID, PR_CODE) VALUES (901, 'A code far longer than the thirty characters "
         "of the master')");
    exec("ALTER TABLE REGIONS DROP RG_ORDER");
    const QString shortened =
        "String-length truncation not supported: ALTER TABLE PROJECTS ALTER COLUMN PR_CODE TYPE VARCHAR(30)";
    const QStringList arguments = handOver(dbPath);
    {
        auto window = runDravik(arguments);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith("The program database update was completed. "))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(shortened)) << boxes[0].toStdString();
        EXPECT_EQ(backups().size(), 1);
    }
    // Nothing is left that the update can do: still the difference is told, not "no updates needed".
    boxes.clear();
    auto window = runDravik(arguments);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("The program database was not changed, but ")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(shortened)) << boxes[0].toStdString();
    EXPECT_EQ(backups().size(), 1);
    const QString log = QString::fromUtf8(readFile(dayLog()));
    EXPECT_TRUE(log.contains(shortened)) << log.toStdString();
    EXPECT_EQ(rowsOf(dbPath, "SELECT PR_CODE FROM PROJECTS WHERE PR_ID = 901"),
              QStringList{"A code far longer than the thirty characters of the master"});
}

TEST_F(DravikWindowTest, AFailingScriptIsReportedAsAFailureWithWhereTheBackupIs) {
    // The old database lost its primary key and took a duplicate meanwhile: the key cannot come back.
    exec("ALTER TABLE CHART_OPTS DROP CONSTRAINT PK_CHART_OPTS");
    exec("INSERT INTO CHART_OPTS (CT_ID, CT_CODE, CT_DESCR) VALUES (901, 'C1', 'chart')");
    exec("INSERT INTO CHART_OPTS (CT_ID, CT_CODE, CT_DESCR) VALUES (901, 'C2', 'twin')");
    // A column is added before the key: the key's refusal at the commit lets the statements before
    // it run once more one by one, each committed.
    exec("ALTER TABLE REGIONS DROP RG_ORDER");
    auto window = runDravik(handOver(dbPath));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("The program database update failed: ")) << boxes[0].toStdString();
    // What ran before the failure stays: the user is told not to go on with the database as it is.
    EXPECT_TRUE(boxes[0].contains("the database is left partly updated")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("restore it from there")) << boxes[0].toStdString();
    ASSERT_EQ(backups().size(), 1);
    EXPECT_TRUE(boxes[0].contains(window->lastBackupFile())) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(window->log().fileName()));
    const QString log = QString::fromUtf8(readFile(dayLog()));
    EXPECT_TRUE(log.contains("; MsgComp: Update script failed: ")) << log.toStdString();
    EXPECT_EQ(rowsOf(dbPath, "SELECT CT_CODE FROM CHART_OPTS WHERE CT_ID = 901 ORDER BY 1"),
              (QStringList{"C1", "C2"}));
    EXPECT_EQ(rowsOf(dbPath, "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME = 'RG_ORDER'"),
              QStringList{"1"});
}

TEST_F(DravikWindowTest, AFailingScriptThatStoredNothingSaysTheDatabaseIsAsItWas) {
    // The key that cannot come back is the script's one change: its failure leaves nothing stored.
    exec("ALTER TABLE CHART_OPTS DROP CONSTRAINT PK_CHART_OPTS");
    exec("INSERT INTO CHART_OPTS (CT_ID, CT_CODE, CT_DESCR) VALUES (901, 'C1', 'chart')");
    exec("INSERT INTO CHART_OPTS (CT_ID, CT_CODE, CT_DESCR) VALUES (901, 'C2', 'twin')");
    auto window = runDravik(handOver(dbPath));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0],
              "The program database update failed: 1 of its statements failed, and none of its changes "
              "were stored. Nothing was changed in the database. The log file " +
                  window->log().fileName() + " holds the details.");
    EXPECT_EQ(rowsOf(dbPath, "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = "
                             "'PK_CHART_OPTS'"),
              QStringList{"0"});
    EXPECT_EQ(rowsOf(dbPath, "SELECT CT_CODE FROM CHART_OPTS WHERE CT_ID = 901 ORDER BY 1"),
              (QStringList{"C1", "C2"}));
}

TEST_F(DravikWindowTest, AMissingMasterOrTargetStopsTheRunAndChangesNothing) {
    db().disconnect();
    const QString ini = g().TempDir + "KELB7Comp.Ini";
    struct Case {
        const char* what;
        QString masterDb;
        QString targetDb;
        QStringList boxes;
    };
    const Case cases[] = {
        {"master",
         home.filePath("none/KELB7_MASTER5.FDB"),
         dbPath,
         {"Source DB does not exist. Check installation script!",
          "One or more DBs not found. Procedure terminated."}},
        {"target",
         master,
         home.filePath("gone.FDB"),
         {"Target DB does not exist. Check installation script.",
          "One or more DBs not found. Procedure terminated."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        QDir().mkpath(g().TempDir);
        writeFile(ini, "[Databases]\nMasterDB=" + c.masterDb.toUtf8() + "\nTargetDB=" + c.targetDb.toUtf8() +
                           "\n");
        const QByteArray target = readFile(dbPath);
        auto window = runDravik({"-ini", ini});
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(readFile(dbPath), target);
        EXPECT_TRUE(backups().isEmpty());
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(window->lastOutcome().isEmpty());
    }
}

TEST_F(DravikWindowTest, AMasterThatCannotBeReadStopsBeforeAnythingRuns) {
    const QString broken = home.filePath("broken_master.FDB");
    writeFile(broken, "not a database");
    const QString ini = g().TempDir + "KELB7Comp.Ini";
    QDir().mkpath(g().TempDir);
    writeFile(ini, "[Databases]\nMasterDB=" + broken.toUtf8() + "\nTargetDB=" + dbPath.toUtf8() + "\n");
    // An old target, which an empty master would have its objects dropped for.
    exec("ALTER TABLE REGIONS DROP RG_ORDER");
    const QString schema = "SELECT RDB$RELATION_NAME, RDB$FIELD_NAME FROM RDB$RELATION_FIELDS ORDER BY 1, 2";
    const QString indices = "SELECT RDB$INDEX_NAME FROM RDB$INDICES ORDER BY 1";
    const QStringList fieldsBefore = rowsOf(dbPath, schema), indicesBefore = rowsOf(dbPath, indices);
    db().disconnect();
    auto window = runDravik({"-ini", ini});
    ASSERT_EQ(boxes.size(), 2) << boxes.join("\n").toStdString();
    EXPECT_TRUE(boxes[0].startsWith("Error: ")); // the input box of the master's connection error
    EXPECT_TRUE(
        boxes[1].startsWith("The program database was not updated: the master database could not be read"));
    EXPECT_TRUE(boxes[1].endsWith("Nothing was changed in the database."));
    EXPECT_EQ(rowsOf(dbPath, schema), fieldsBefore);
    EXPECT_EQ(rowsOf(dbPath, indices), indicesBefore);
    EXPECT_TRUE(backups().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// An update killed while its script runs: the program as built in a process of its own, killed with
// SIGKILL once its statements have added a given share of the master's new columns. The kill point
// follows the program's own progress, never a time: the record of an update is removed only after
// its commit, so a kill timed by an earlier run, which lands after the commit when this run is
// faster by enough, still finds the record there and the target already updated.

// How many of the columns KX1 ... of REGIONS the database at \p path holds, through an attachment
// of its own that reads only the system tables (so it holds no table in use).
int addedColumns(const QString& path) {
    const QStringList rows =
        rowsOf(path, "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                     "'REGIONS' AND RDB$FIELD_NAME STARTING WITH 'KX'");
    return rows.value(0).toInt();
}

// How many domain names the engine has drawn in the database \p db is attached to: a column added
// with a data type gets a domain named after the next value of the generator RDB$FIELD_NAME, which
// moves at once and outside any transaction, so another attachment sees how far a script has come
// before its commit.
qint64 domainNamesDrawn(plat::db::Database& db) {
    plat::db::Transaction t(&db);
    plat::db::Statement st(&t, "SELECT GEN_ID(RDB$FIELD_NAME, 0) FROM RDB$DATABASE");
    st.open();
    const qint64 drawn = st.asInt64(0);
    st.close();
    t.commit();
    return drawn;
}

// The master at \p master gains \p count columns KX1 ... of REGIONS: each is one statement of the
// script that brings an old target to it.
void addMasterColumns(const QString& master, int count) {
    plat::db::Database masterDb(master, kelb::test::TestDatabase::params());
    masterDb.connect();
    plat::db::Transaction t(&masterDb);
    for (int i = 1; i <= count; ++i)
        t.executeImmediate(QStringLiteral("ALTER TABLE REGIONS ADD KX%1 INTEGER").arg(i));
    t.commit();
    masterDb.disconnect();
}

// The environment of the program as built, run offscreen in the test's home \p home with its
// settings folder \p config.
QProcessEnvironment programEnvironment(const QString& home, const QString& config) {
    QProcessEnvironment env = plat::db::childProcessEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", config);
    env.remove("XDG_DOCUMENTS_DIR");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Makes \p target a fresh old project database and names it with \p master in the INI file \p ini;
// answers how many domain names the engine has drawn in it so far.
qint64 freshOldTarget(const QString& master, const QString& target, const QString& ini) {
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"), target));
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    kelb::WriteComparerIni(ini, master, target);
    plat::db::Database probe(target, kelb::test::TestDatabase::params());
    probe.connect();
    const qint64 drawn = domainNamesDrawn(probe);
    probe.disconnect();
    return drawn;
}

TEST_F(DravikWindowTest, AnUpdateKilledDuringItsScriptIsToldAtTheNextStartAndTheRunAgainReachesTheMaster) {
    db().disconnect();
    // The master gained many columns: each is one statement of the script.
    constexpr int kColumns = 300;
    addMasterColumns(master, kColumns);
    const QString backupFolder = documents + "/MyKELB7/backup";
    const auto recordThere = [&] {
        return !QDir(backupFolder).entryList({"*.update"}, QDir::Files).isEmpty();
    };
    const QString ini = g().TempDir + "KELB7Comp.Ini";
    const QProcessEnvironment env = programEnvironment(home.path(), home.filePath("config"));
    struct Run {
        bool killed = false; // during its update, while the record of it was there
        int columns = 0;     // the most columns its statements were seen to have added
    };
    // Runs the program on a fresh old target and kills it once its statements have added
    // \p killAtColumns columns (0: as soon as the record of its update is there, before the
    // script's first statement; -1: never, the update is let end).
    const auto runAndKill = [&](const QString& target, int killAtColumns) {
        const qint64 drawnBefore = freshOldTarget(master, target, ini);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(KELB_BIN_DIR "/dravik"), kelb::ComparerArguments(ini));
        EXPECT_TRUE(program.waitForStarted());
        const qint64 pid = program.processId();
        // Waits up to \p ms for the program's end; a program that has ended is not signalled again
        // (its process id may belong to another process by then).
        const auto ended = [&](int ms) {
            return program.state() == QProcess::NotRunning || program.waitForFinished(ms);
        };
        const auto killProgram = [&] {
            if (!ended(0))
                ::kill(pid_t(pid), SIGKILL);
            EXPECT_TRUE(ended(60000));
        };
        // Only a program that hangs meets this: its runs take seconds, on a busy machine minutes.
        constexpr qint64 kPatienceMs = 300000;
        QElapsedTimer waited;
        waited.start();
        Run run;
        // The record is written once the backup is made, before the script's first statement.
        while (!recordThere() && !ended(5)) {
            if (waited.elapsed() > kPatienceMs) {
                ADD_FAILURE() << "the record of the update never appeared";
                break;
            }
        }
        if (recordThere() && killAtColumns == 0) {
            run.killed = true;
        } else if (recordThere()) {
            // Detached before the kill: a program killed while it holds the lock table of the
            // database leaves it locked for good for every process still attached to it; a lock
            // table that no process holds any more is made anew by the next attachment.
            plat::db::Database probe(target, kelb::test::TestDatabase::params());
            probe.connect();
            while (recordThere() && !ended(2) && waited.elapsed() <= kPatienceMs) {
                run.columns = std::max(run.columns, int(domainNamesDrawn(probe) - drawnBefore));
                if (killAtColumns > 0 && run.columns >= killAtColumns) {
                    run.killed = true;
                    break;
                }
            }
            probe.disconnect();
        }
        // A program let end waits at its last box.
        killProgram();
        return run;
    };
    // An update let end: the count follows its statements up to the last column.
    const Run finished = runAndKill(home.filePath("timing.FDB"), -1);
    ASSERT_FALSE(finished.killed);
    ASSERT_FALSE(recordThere()) << "the update did not end";
    ASSERT_EQ(finished.columns, kColumns);
    ASSERT_EQ(addedColumns(home.filePath("timing.FDB")), kColumns);

    struct Case {
        double share;       // of the new columns added when the program is killed
        bool restoreChosen; // the answer at the next start
    };
    // At 1.0 the last statement has added its column: the kill meets the commit, which does most
    // of the work the statements left to it.
    const Case cases[] = {{0.0, false}, {0.3, false}, {0.7, false}, {1.0, false}, {0.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        const QString target = home.filePath(QStringLiteral("killed_%1.FDB").arg(int(c.share * 100)));
        const int killAtColumns = int(std::ceil(c.share * kColumns));
        const Run killed = runAndKill(target, killAtColumns);
        ASSERT_TRUE(killed.killed) << "the update ended before its statements had added " << killAtColumns
                                   << " columns; " << killed.columns << " were seen";
        // The script runs in one transaction: the kill left the target as it was.
        const int leftAt = addedColumns(target);
        ASSERT_EQ(leftAt, 0);
        const QStringList records = QDir(backupFolder).entryList({"*.update"}, QDir::Files);
        ASSERT_EQ(records.size(), 1);
        const QString firstBackup = backupFolder + "/" + QString(records[0]).chopped(int(strlen(".update")));
        ASSERT_TRUE(QFileInfo(firstBackup).isFile());

        // The next start tells what happened and offers the two ways on.
        boxes.clear();
        int asked = 0;
        dravik::setBoxRunner([&](QDialog& d) {
            if (auto* label = d.findChild<QLabel*>("lblMessage"))
                boxes << label->text();
            const QList<QPushButton*> buttons = d.findChildren<QPushButton*>();
            if (++asked > 1)
                return 1;
            QStringList captions;
            for (QPushButton* b : buttons)
                captions << b->text();
            EXPECT_TRUE(captions.contains("Run the update again")) << captions.join('|').toStdString();
            EXPECT_TRUE(captions.contains("Restore the backup")) << captions.join('|').toStdString();
            return c.restoreChosen ? 12 : 11;
        });
        auto window = runDravik(kelb::ComparerArguments(ini));
        ASSERT_GE(boxes.size(), 2) << window->MemoLog->toPlainText().toStdString();
        const QRegularExpression told(
            QStringLiteral("^The last update of (.+) was interrupted on \\d{4}-\\d\\d-\\d\\d "
                           "\\d\\d:\\d\\d:\\d\\d\\. The backup "
                           "(.+) holds the database as it was before it\\.$"));
        const QRegularExpressionMatch match = told.match(boxes[0]);
        ASSERT_TRUE(match.hasMatch()) << boxes[0].toStdString();
        EXPECT_EQ(match.captured(1), target);
        EXPECT_EQ(match.captured(2), firstBackup);

        if (c.restoreChosen) {
            EXPECT_TRUE(
                boxes[1].startsWith("The program database was not updated: the backup " + firstBackup))
                << boxes[1].toStdString();
            EXPECT_EQ(addedColumns(target), leftAt);
            // The update has not ended: the next start tells it again.
            EXPECT_EQ(QDir(backupFolder).entryList({"*.update"}, QDir::Files), records);
            QFile::remove(backupFolder + "/" + records[0]);
            continue;
        }
        EXPECT_EQ(boxes.value(1), "The program database update was completed.");
        EXPECT_EQ(addedColumns(target), kColumns);
        QString error;
        EXPECT_FALSE(needsUpdate(master, target, error)) << error.toStdString();
        EXPECT_TRUE(QDir(backupFolder).entryList({"*.update"}, QDir::Files).isEmpty());
        EXPECT_EQ(window->lastBackupFile(), firstBackup);

        // A further run needs no update and asks nothing.
        boxes.clear();
        asked = 1;
        auto again = runDravik(kelb::ComparerArguments(ini));
        EXPECT_EQ(boxes, QStringList{"The program database did not need any updates."});
        // Nothing of the killed backups' temporary files is left.
        EXPECT_TRUE(QDir(backupFolder).entryList({"*.part-*"}, QDir::Files).isEmpty());
    }
}

// After an interrupted update the user is asked once whether to run it again: kelb7 asks at its
// start, and the comparer it starts for the update runs it without asking again.
TEST_F(DravikWindowTest, AfterAnInterruptedUpdateKelb7sHandOffAsksOnceWhetherToRunItAgain) {
    exec("ALTER TABLE REGIONS DROP RG_ORDER");
    const QString backupFolder = documents + "/MyKELB7/backup";
    QDir().mkpath(backupFolder);
    g().UserBackupDir = backupFolder + "/";
    g().CfgDisclaimerOption = 1;
    g().CfgUpdatesOption = 1;
    const QString firstBackup = backupFolder + "/KELB7_before_update_20250301101500.gbak";
    writeFile(firstBackup, "backup");
    plat::db::beginUpdateRecord(dbPath, firstBackup, QDateTime(QDate(2025, 3, 1), QTime(10, 15, 2)));
    const QStringList twoWays{"Run the update again", "Restore the backup"};

    // kelb7 starts, tells of the interruption, and the user chooses to run the update again: the
    // settings form opens on the database, and its "Update Selected Database" starts the comparer.
    QStringList started;
    TfrmMain kelb7(*context);
    kelb7.execModal = [&](QDialog& form) {
        auto* settings = dynamic_cast<TfrmSettings*>(&form);
        EXPECT_NE(settings, nullptr) << form.objectName().toStdString();
        if (!settings)
            return 0;
        settings->startComparer = [&](const QString& program, const QStringList& arguments, qint64*) {
            started << program << arguments;
            return true;
        };
        form.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(settings->edtDBUpdate->text(), dbPath);
        dialogs.queueYes();
        settings->btnUpdateSelectedDB->click();
        form.hide();
        return 0;
    };
    dialogs.queueYes();
    kelb7.show();
    QCoreApplication::processEvents();
    int kelb7Asked = 0;
    for (const auto& shown : dialogs.shown())
        kelb7Asked += shown.captions == twoWays ? 1 : 0;
    EXPECT_EQ(kelb7Asked, 1);
    ASSERT_EQ(started.value(0), g().ExeDir + "dravik");

    // The comparer runs the update again without a question of its own.
    QStringList dravikQuestions;
    dravik::setBoxRunner([&](QDialog& d) {
        if (auto* label = d.findChild<QLabel*>("lblMessage"))
            boxes << label->text();
        QStringList captions;
        for (QPushButton* b : d.findChildren<QPushButton*>())
            captions << b->text();
        if (captions.contains(twoWays[0]))
            dravikQuestions << boxes.last();
        return 1;
    });
    auto window = runDravik(started.mid(1));
    EXPECT_TRUE(dravikQuestions.isEmpty()) << dravikQuestions.join('\n').toStdString();
    EXPECT_EQ(boxes, QStringList{"The program database update was completed."});
    const QString log = QString::fromUtf8(readFile(dayLog()));
    EXPECT_TRUE(log.contains("; MsgComp: The last update of " + dbPath + " was interrupted on 2025-03-01 "))
        << log.toStdString();
    EXPECT_TRUE(log.contains("; MsgComp: The update is run again, as chosen in kelb7.")) << log.toStdString();
    EXPECT_EQ(window->lastBackupFile(), firstBackup);
    EXPECT_TRUE(QDir(backupFolder).entryList({"*.update"}, QDir::Files).isEmpty());
    QString error;
    EXPECT_FALSE(needsUpdate(master, dbPath, error)) << error.toStdString();
}

// ---------------------------------------------------------------------------------------------
// A termination signal (a logout, a shutdown, kill) in each phase of the automatic run: the program
// as built in a process of its own, sent SIGTERM at a point its own progress shows. It ends in order
// by itself, its day log tells the outcome, and the target holds what the outcome says.

TEST_F(DravikWindowTest, ATerminationSignalInEveryPhaseEndsTheProgramInOrderAndTellsWhatChanged) {
    db().disconnect();
    // The master gained many columns: each is one statement of the script.
    constexpr int kColumns = 300;
    addMasterColumns(master, kColumns);
    const QString backupFolder = documents + "/MyKELB7/backup";
    const auto inBackupFolder = [&](const QString& filter) {
        return QDir(backupFolder).entryList({filter}, QDir::Files);
    };
    const QString ini = g().TempDir + "KELB7Comp.Ini";
    // A gbak that writes part of its file and then waits to be ended: the backup phase lasts until
    // the signal comes.
    const QString slowGbak = home.filePath("slow-gbak");
    QDir().mkpath(slowGbak);
    writeFile(slowGbak + "/gbak",
              "#!/bin/sh\nfor last; do :; done\necho partial > \"$last\"\nexec sleep 120\n");
    QFile::setPermissions(slowGbak + "/gbak", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    enum class Phase { Reading, Backup, ScriptStart, Statements };
    struct Case {
        const char* what;
        Phase phase;
    };
    const Case cases[] = {{"while it reads the databases", Phase::Reading},
                          {"while gbak writes the backup", Phase::Backup},
                          {"as its script starts", Phase::ScriptStart},
                          {"while its statements run", Phase::Statements}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = home.filePath(QStringLiteral("stopped_%1.FDB").arg(int(c.phase)));
        const qint64 drawnBefore = freshOldTarget(master, target, ini);
        QFile::remove(dayLog());
        QProcessEnvironment env = programEnvironment(home.path(), home.filePath("config"));
        if (c.phase == Phase::Backup)
            env.insert("PATH", slowGbak + ":" + env.value("PATH"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(KELB_BIN_DIR "/dravik"), kelb::ComparerArguments(ini));
        ASSERT_TRUE(program.waitForStarted());
        const qint64 pid = program.processId();
        const auto ended = [&](int ms) {
            return program.state() == QProcess::NotRunning || program.waitForFinished(ms);
        };
        // Only a program that hangs meets this: its runs take seconds, on a busy machine minutes.
        QElapsedTimer waited;
        waited.start();
        bool reached = false;
        std::unique_ptr<plat::db::Database> probe;
        while (!reached && !ended(5) && waited.elapsed() < 300000) {
            switch (c.phase) {
            case Phase::Reading:
                reached = readFileOrMissing(dayLog()).contains("; MsgComp: Target DB found...");
                break;
            case Phase::Backup:
                reached = !inBackupFolder("*.gbak.part-*").isEmpty();
                break;
            case Phase::ScriptStart:
                reached = !inBackupFolder("*.update").isEmpty();
                break;
            case Phase::Statements:
                if (inBackupFolder("*.update").isEmpty())
                    break;
                if (!probe) {
                    probe = std::make_unique<plat::db::Database>(target, kelb::test::TestDatabase::params());
                    probe->connect();
                }
                reached = domainNamesDrawn(*probe) - drawnBefore >= kColumns / 3;
                break;
            }
        }
        // Detached before the signal: the program's ending must not wait for this process.
        if (probe)
            probe->disconnect();
        ASSERT_TRUE(reached) << "the phase was never seen";
        ASSERT_FALSE(ended(0)) << "the program ended before the signal";
        ::kill(pid_t(pid), SIGTERM);
        const bool endedByItself = ended(60000);
        if (!endedByItself) {
            ::kill(pid_t(pid), SIGKILL);
            ended(60000);
        }
        ASSERT_TRUE(endedByItself) << "the program was still running a minute after the signal\n"
                                   << readFileOrMissing(dayLog()).right(3000).constData();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);

        // The outcome is told, as the stop left the target: unchanged.
        const QString log = QString::fromUtf8(readFileOrMissing(dayLog()));
        const QStringList outcome = log.split("\r\n").filter("; MsgComp: The program database ");
        ASSERT_EQ(outcome.size(), 1) << log.toStdString();
        EXPECT_TRUE(outcome[0].contains("asked to end")) << outcome[0].toStdString();
        EXPECT_TRUE(outcome[0].endsWith("Nothing was changed in the database.")) << outcome[0].toStdString();
        if (c.phase == Phase::Reading || c.phase == Phase::Backup)
            EXPECT_TRUE(outcome[0].contains("The program database was not updated: "))
                << outcome[0].toStdString();
        if (c.phase == Phase::Statements)
            EXPECT_TRUE(outcome[0].contains("The program database update was stopped before its end"))
                << outcome[0].toStdString();
        EXPECT_EQ(addedColumns(target), 0);
        // Nothing changed: the next start has no interrupted update to tell of, and no half file stays.
        EXPECT_TRUE(inBackupFolder("*.update").isEmpty());
        EXPECT_TRUE(inBackupFolder("*.part-*").isEmpty());
        // Ending in order, it wrote its settings back.
        EXPECT_EQ(plat::ini::IniFile::load(ini).readString("Databases", "TargetFromDatabase"), "1");
        for (const QString& backup : inBackupFolder("*.gbak"))
            QFile::remove(backupFolder + "/" + backup);
    }
}

// ---------------------------------------------------------------------------------------------
// Schemas read from script files on the "Input" page.

// The project's schema scripts, in the order the master database is built from them, as the
// script edit takes several files: each name in double quotes, separated by blanks.
QString schemaScripts() {
    const QDir schema(QStringLiteral(KELB_SOURCE_DIR "/schema"));
    QStringList names;
    for (const QString& script : schema.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        names << '"' + schema.filePath(script) + '"';
    return names.join(' ');
}

TEST_F(DravikWindowTest, AMasterReadFromTheSchemaScriptsUpdatesAnOldDatabaseUntilNothingIsLeft) {
    exec("INSERT INTO REGIONS (RG_ID, RG_ORDER, RG_REGION) VALUES (901, 4, 'North')");
    exec("ALTER TABLE REGIONS DROP RG_ORDER");
    exec("DROP TABLE VERSION_DB");
    db().disconnect();
    auto window = openByHand();
    window->rbMasterFromScript->setChecked(true);
    EXPECT_TRUE(window->fnScriptMaster->isEnabled());
    window->fnScriptMaster->setText(schemaScripts());
    window->fnDatabaseTarget->setText(dbPath);
    window->BtnExtract->click();
    window->BtnCompare->click();
    EXPECT_TRUE(window->IBSQLExec->IsUpdateScript());
    window->BtnUpdate->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString() << "\n"
                                 << window->MemoExtract->toPlainText().toStdString();
    EXPECT_TRUE(window->MemoLog->toPlainText().contains("Update script executed: every statement ran."))
        << window->MemoLog->toPlainText().toStdString();
    EXPECT_EQ(backups().size(), 1);
    EXPECT_EQ(rowsOf(dbPath, "SELECT RG_ID, RG_REGION, RG_ORDER FROM REGIONS WHERE RG_ID = 901"),
              QStringList{"901|North|<null>"});
    EXPECT_EQ(rowsOf(dbPath, "SELECT COUNT(*) FROM VERSION_DB"), QStringList{"0"});

    // Read again, the database matches the scripts.
    window->BtnExtract->click();
    window->BtnCompare->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_FALSE(window->IBSQLExec->IsUpdateScript()) << window->MemoResult->toPlainText().toStdString();
    window->close();
}

TEST_F(DravikWindowTest, AScriptThatCannotBeReadOrATargetReadFromAScriptIsNeverRunOnTheDatabase) {
    exec("ALTER TABLE REGIONS DROP RG_ORDER");
    db().disconnect();
    const QString schema = "SELECT RDB$RELATION_NAME, RDB$FIELD_NAME FROM RDB$RELATION_FIELDS ORDER BY 1, 2";
    const QStringList before = rowsOf(dbPath, schema);
    struct Case {
        const char* what;
        bool masterFromScript;
        QString scripts;
        QString box;
    };
    const Case cases[] = {
        {"a master script that is not there", true, home.filePath("none.sql"), "Error: no script file "},
        {"the target read from a script", false, home.filePath("old.sql"),
         "Error: the target schema was read from a script file"},
    };
    // A schema the master's differs from in nearly everything.
    writeFile(home.filePath("old.sql"), "CREATE TABLE OLD_ONLY (ID INTEGER NOT NULL);\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        auto window = openByHand();
        window->fnDatabaseMaster->setText(master);
        window->fnDatabaseTarget->setText(dbPath);
        // The previous case's window wrote its choices back to the INI file this one read.
        (c.masterFromScript ? window->rbMasterFromScript : window->rbMasterFromDatabase)->setChecked(true);
        (c.masterFromScript ? window->rbTargetFromDatabase : window->rbTargetFromScript)->setChecked(true);
        (c.masterFromScript ? window->fnScriptMaster : window->fnScriptTarget)->setText(c.scripts);
        window->BtnExtract->click();
        window->BtnCompare->click();
        window->BtnUpdate->click();
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_TRUE(boxes[0].startsWith(c.box)) << boxes.join("\n").toStdString();
        EXPECT_EQ(rowsOf(dbPath, schema), before);
        EXPECT_TRUE(backups().isEmpty());
        window->close();
    }
}

// ---------------------------------------------------------------------------------------------
// The table data comparer of the "Input" page, on two real databases.

const QString kDataTable =
    "create table T (ID integer not null primary key, NAME varchar(30), D double precision, "
    "N numeric(18,4), DT date, BL blob sub_type 0, TX blob sub_type 1)";
const QString kDataRows = "select ID, NAME, D, N, DT, BL, TX from T order by ID";

// The rows of table T through an attachment of its own, doubles by their bits, blobs by their bytes.
QStringList dataRowsOf(const QString& path) {
    plat::db::Database db(path, kelb::test::TestDatabase::params());
    db.connect();
    QStringList result;
    {
        plat::db::Transaction t(&db);
        plat::db::Statement st(&t, kDataRows);
        for (st.open(); !st.eof(); st.next()) {
            QStringList row;
            for (int i = 0; i < st.fieldCount(); ++i) {
                plat::db::Field f = st.field(i);
                if (f.isNull()) {
                    row << QStringLiteral("<null>");
                } else if (f.info().type == plat::db::FieldType::Double) {
                    const double d = f.asDouble();
                    quint64 bits = 0;
                    std::memcpy(&bits, &d, sizeof bits);
                    row << QString::number(bits, 16);
                } else if (f.info().type == plat::db::FieldType::Numeric) {
                    row << QString::number(f.asScaledInt64());
                } else if (f.info().type == plat::db::FieldType::Timestamp) {
                    row << f.asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                               QString::number(f.asTimeTenthMs());
                } else {
                    row << QString::fromLatin1(f.asBytes().toHex());
                }
            }
            result << row.join(u'|');
        }
        st.close();
        t.commit();
    }
    db.disconnect();
    return result;
}

// A master table of 600 rows and a target table that lacks some, holds others the master lacks and
// differs in some values of others; \p refusal: the target refuses one of the master's names.
void fillDataTables(kelb::test::TestDatabase& m, kelb::test::TestDatabase& t, bool refusal) {
    const QString fill =
        "execute block as declare i integer = 1; begin while (i <= 600) do begin "
        "insert into T values (:i, 'row ' || :i, :i / 7.0, :i * 1000.0001, '01.01.2020 10:00:00', "
        "'bytes ' || :i, 'text ' || :i); i = i + 1; end end";
    m.exec(kDataTable);
    t.exec(kDataTable);
    if (refusal)
        t.exec("alter table T add constraint CK_T_NAME check (NAME <> 'refused')");
    m.exec(fill);
    t.exec(fill);
    m.exec(QStringList{"update T set D = 0.1 + 0.2, BL = lpad('', 40000, 'xy') where ID = 7",
                       "update T set NAME = null, TX = null where ID = 8"});
    if (refusal)
        m.exec("update T set NAME = 'refused' where ID = 450");
    t.exec(QStringList{"delete from T where mod(ID, 50) = 0",
                       "update T set NAME = 'old' where mod(ID, 37) = 0",
                       "update T set N = 1.5, DT = '02.01.2020' where ID = 9",
                       "insert into T (ID, NAME) values (1000, 'target only')",
                       "insert into T (ID, NAME) values (1001, 'target only')"});
}

// The window with its "Input" page, set to compare table T of \p m with that of \p t.
std::unique_ptr<dravik::TfrmMain> dataWindow(dravik::TDataMod5& dataModule, const QString& exeDir,
                                             const QString& m, const QString& t) {
    auto window = std::make_unique<dravik::TfrmMain>(dataModule, QStringList{"-showinput", "-debug"}, exeDir);
    window->show();
    QCoreApplication::processEvents();
    window->Timer1->stop();
    window->fnDatabaseMaster->setText(m);
    window->fnDatabaseTarget->setText(t);
    window->EditTableM->setText("t"); // the target's name follows
    return window;
}

TEST_F(DravikWindowTest, TheTableDataComparisonBringsTheTargetTableToTheMastersRowsBitForBit) {
    kelb::test::TestDatabase m, t;
    fillDataTables(m, t, false);
    m.disconnect();
    t.disconnect();
    const QStringList masterRows = dataRowsOf(m.path());
    ASSERT_EQ(masterRows.size(), 600);
    ASSERT_NE(dataRowsOf(t.path()), masterRows);

    auto window = dataWindow(dataModule, g().ExeDir, m.path(), t.path());
    EXPECT_EQ(window->EditTableT->text(), "t");
    // The window keeps working its events through the merge, with its buttons locked.
    int pumped = 0;
    bool locked = true;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (window->Gauge1->value() > 0 && window->Gauge1->value() < window->Gauge1->maximum()) {
            ++pumped;
            locked = locked && !window->BtnDataCompare->isEnabled() && !window->BitBtn2->isEnabled();
        }
    });
    ticker.start();
    window->BtnDataCompare->click();
    ticker.stop();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_GT(pumped, 0);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(window->BtnDataCompare->isEnabled());
    // Both sides' progress ran to their row counts: 600 master rows, 590 target rows.
    EXPECT_EQ(window->Gauge1->maximum(), 600);
    EXPECT_EQ(window->Gauge1->value(), 600);
    EXPECT_EQ(window->Gauge2->maximum(), 590);
    EXPECT_EQ(window->Gauge2->value(), 590);
    // 12 rows missing from the target, 2 only there, 16 renamed and 3 with other changes: the
    // script on the debug page holds exactly those statements.
    const QString script = window->MemoResult->toPlainText();
    EXPECT_EQ(script.count("INSERT INTO T ", Qt::CaseInsensitive), 12) << script.toStdString();
    EXPECT_EQ(script.count("DELETE FROM T ", Qt::CaseInsensitive), 2) << script.toStdString();
    EXPECT_EQ(script.count("UPDATE T SET", Qt::CaseInsensitive), 19) << script.toStdString();
    EXPECT_TRUE(window->MemoLog->toPlainText().contains(
        "Equal: 569, Inserted: 12, Updated: 19, Deleted: 2, All: 602."))
        << window->MemoLog->toPlainText().toStdString();
    EXPECT_EQ(QFileInfo(window->TableDataComparer->ScriptFileName()).absolutePath() + "/",
              window->globals.TempDir);
    // Nothing is written before Update.
    EXPECT_NE(dataRowsOf(t.path()), masterRows);

    window->BitBtn2->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("The table data update was completed.")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(window->lastBackupFile()));
    EXPECT_EQ(backups().size(), 1);
    EXPECT_EQ(dataRowsOf(t.path()), masterRows);

    // A second comparison finds nothing to do, and its Update changes nothing.
    boxes.clear();
    window->BtnDataCompare->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    const QString again = window->MemoResult->toPlainText();
    for (const char* statement : {"INSERT INTO", "UPDATE T", "DELETE FROM"})
        EXPECT_FALSE(again.contains(statement, Qt::CaseInsensitive)) << again.toStdString();
    EXPECT_TRUE(
        window->MemoLog->toPlainText().contains("Equal: 600, Inserted: 0, Updated: 0, Deleted: 0, All: 600."))
        << window->MemoLog->toPlainText().toStdString();
    window->BitBtn2->click();
    EXPECT_EQ(boxes, QStringList{"The target table did not need any updates."});
    EXPECT_EQ(backups().size(), 1);
    // An Update without a new comparison has nothing to run.
    boxes.clear();
    window->BitBtn2->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Error: ")) << boxes[0].toStdString();
    window->close();
}

TEST_F(DravikWindowTest, ATableDataScriptTheTargetRefusesChangesNoRowAndSaysSo) {
    kelb::test::TestDatabase m, t;
    fillDataTables(m, t, true);
    m.disconnect();
    t.disconnect();
    const QStringList targetRows = dataRowsOf(t.path());
    auto window = dataWindow(dataModule, g().ExeDir, m.path(), t.path());
    window->BtnDataCompare->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_TRUE(window->MemoResult->toPlainText().contains("refused"));
    window->BitBtn2->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("The table data update failed and was rolled back"))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(window->log().fileName()));
    // The statements before the refused row ran, and went back with it.
    EXPECT_EQ(dataRowsOf(t.path()), targetRows);
    EXPECT_TRUE(window->MemoExtract->toPlainText().contains("CK_T_NAME"))
        << window->MemoExtract->toPlainText().toStdString();
    window->close();
}

// A stop between the statements of a table data update (the program asked to end): no row is
// committed, the log and the box say so, and the window closes by itself.
TEST_F(DravikWindowTest, AStoppedTableDataUpdateChangesNoRowAndSaysItWasStopped) {
    kelb::test::TestDatabase m, t;
    fillDataTables(m, t, false);
    m.disconnect();
    t.disconnect();
    const QStringList targetRows = dataRowsOf(t.path());
    // After the script's first statement, one in the middle, and the last one (before the commit).
    for (const double share : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(share);
        boxes.clear();
        auto window = dataWindow(dataModule, g().ExeDir, m.path(), t.path());
        window->BtnDataCompare->click();
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
        const int last = window->IBSQLExec->StatementsCount() - 1;
        ASSERT_GT(last, 30);
        const int stopAfter = int(share * last);
        window->IBSQLExec->OnAfterStatementExecute = [&](QObject*, int index) {
            if (index == stopAfter)
                window->cancelRun();
        };
        window->BitBtn2->click();
        EXPECT_EQ(boxes,
                  QStringList{"The table data update was stopped before its end because the program was "
                              "asked to end: no row of the target was changed."});
        EXPECT_EQ(dataRowsOf(t.path()), targetRows);
        const QString log = QString::fromUtf8(readFile(dayLog()));
        EXPECT_TRUE(
            log.contains("; MsgComp: Update script stopped before its end: nothing it ran was committed."))
            << log.toStdString();
        EXPECT_FALSE(log.contains("rolled back")) << log.toStdString();
        EXPECT_FALSE(window->isVisible());
    }
}

// The same for the schema update of the automatic run: the statements ran in one transaction, which
// the stop rolls back.
TEST_F(DravikWindowTest, AStoppedSchemaUpdateChangesNothingAndSaysItWasStopped) {
    exec("ALTER TABLE CHART_OPTS DROP CT_F20");
    exec("ALTER TABLE REGIONS DROP RG_ORDER");
    exec("DROP TABLE VERSION_DB");
    db().disconnect();
    const QStringList arguments = handOver(dbPath);
    auto window = std::make_unique<dravik::TfrmMain>(dataModule, arguments, g().ExeDir);
    window->show();
    QCoreApplication::processEvents();
    window->Timer1->stop();
    int ran = 0;
    window->IBSQLExec->OnAfterStatementExecute = [&](QObject*, int) {
        if (++ran == 2)
            window->cancelRun();
    };
    window->Timer1Timer();
    ASSERT_GE(ran, 2);
    EXPECT_EQ(boxes,
              QStringList{"The program database update was stopped before its end because the program was "
                          "asked to end. Nothing was changed in the database."});
    EXPECT_EQ(window->lastOutcome(), boxes.value(0));
    EXPECT_FALSE(window->isVisible());
    QString error;
    EXPECT_TRUE(needsUpdate(master, dbPath, error));
    EXPECT_EQ(rowsOf(dbPath, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VERSION_DB'"),
              QStringList{"0"});
    const QString log = QString::fromUtf8(readFile(dayLog()));
    EXPECT_TRUE(
        log.contains("; MsgComp: Update script stopped before its end: nothing it ran was committed."))
        << log.toStdString();
    // Nothing changed: the next start has no interrupted update to tell of.
    EXPECT_TRUE(QDir(documents + "/MyKELB7/backup").entryList({"*.update"}, QDir::Files).isEmpty());
    EXPECT_EQ(backups().size(), 1);
}

TEST_F(DravikWindowTest, ATableDataComparisonThatCannotRunShowsWhyAndLeavesNothingToUpdate) {
    kelb::test::TestDatabase m, t;
    m.exec(kDataTable);
    t.exec(kDataTable);
    m.disconnect();
    t.disconnect();
    struct Case {
        const char* what;
        QString table;
        QString keys;
        QString why;
    };
    const Case cases[] = {
        {"a table the databases lack", "T; delete from T", "", "Table: T; DELETE FROM T not exists."},
        {"a key field the table lacks", "T", "ID, nope; delete from T", "NOPE; DELETE FROM T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        auto window = dataWindow(dataModule, g().ExeDir, m.path(), t.path());
        window->EditTableM->setText(c.table);
        window->cbCompareMode->setCurrentIndex(3);
        window->EditCustomFlds->setText(c.keys);
        window->BtnDataCompare->click();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith("The table data comparison failed: ")) << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].contains(c.why)) << boxes[0].toStdString();
        EXPECT_EQ(window->IBSQLExec->StatementsCount(), 0);
        boxes.clear();
        window->BitBtn2->click();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith("Error: ")) << boxes[0].toStdString();
        window->close();
    }
}

// ---------------------------------------------------------------------------------------------
// The window's command line and settings

// The engine components report to the window through one feedback: their trace goes to the
// extraction log and the day log, an error nobody's event takes to a box, and a stop request
// (the termination signal's) reaches every one of them.
TEST_F(DravikWindowTest, TheEnginesTraceBoxesAndStopRequestReachTheWindow) {
    auto window = openByHand();
    plat::Feedback* feedback = window->DBComparer1->feedback();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(window->IBSQLExec->feedback(), feedback);
    EXPECT_EQ(window->IBDBExtract2->feedback(), feedback);
    EXPECT_EQ(window->IBScriptExtract1->feedback(), feedback);
    EXPECT_EQ(window->TableDataComparer->feedback(), feedback);
    EXPECT_EQ(dataModule.DBCConnection2.feedback(), feedback);

    dravik::DebugTrace(feedback, QStringLiteral("Clear: P_CALLER for: P_CALLED"));
    EXPECT_TRUE(window->MemoExtract->toPlainText().contains("Clear: P_CALLER for: P_CALLED"));
    EXPECT_TRUE(readFile(window->log().fileName()).contains("Clear: P_CALLER for: P_CALLED"));
    dravik::ShowDbcMessage(feedback, QStringLiteral("Create field: T/C: refused"));
    EXPECT_EQ(boxes, QStringList{"Create field: T/C: refused"});

    EXPECT_FALSE(dravik::AbortRequested(window->IBSQLExec->feedback()));
    window->cancelRun();
    EXPECT_TRUE(dravik::AbortRequested(window->IBSQLExec->feedback()));
    EXPECT_TRUE(dravik::AbortRequested(window->IBDBExtract1->feedback()));
    window->close();
}

TEST_F(DravikWindowTest, AClosedWindowLeavesTheEnginesHooksCallable) {
    {
        QTemporaryDir program;
        auto window = std::make_unique<dravik::TfrmMain>(dataModule, QStringList{}, program.path());
    }
    // The data module outlives the window: a connection that reports after the window is gone
    // must not reach an event or a feedback the window took with it.
    for (dravik::TDBCConnectionIBX* c : {&dataModule.DBCConnection1, &dataModule.DBCConnection2}) {
        EXPECT_EQ(c->feedback(), nullptr);
        EXPECT_FALSE(c->OnErrorMessage);
        EXPECT_NO_THROW(c->DoErrorMessage(QStringLiteral("Unable to complete network request")));
        EXPECT_NO_THROW(c->DoLogNextLine(QStringLiteral("Connect to: 'T.FDB'...")));
    }
}

TEST_F(DravikWindowTest, WithoutParametersOrIniFileEveryKeyTakesItsDefault) {
    QTemporaryDir program;
    auto window = std::make_unique<dravik::TfrmMain>(dataModule, QStringList{}, program.path());
    window->show();
    QCoreApplication::processEvents();
    window->Timer1->stop();
    EXPECT_EQ(window->CompIniFileName, program.path() + "/KELB7Comp.Ini");
    EXPECT_TRUE(window->rbMasterFromDatabase->isChecked());
    EXPECT_EQ(window->cbCompareMode->currentIndex(), 0);
    EXPECT_FALSE(window->EditCustomFlds->isEnabled());
    EXPECT_EQ(window->EditMUser->text(), "SYSDBA");
    EXPECT_EQ(window->PageControl1->currentIndex(), 0);
    EXPECT_FALSE(window->PageControl1->isTabVisible(window->PageControl1->indexOf(window->tabInput)));
    EXPECT_FALSE(window->PageControl1->isTabVisible(window->PageControl1->indexOf(window->tabDebug)));
    window->Timer1Timer();
    EXPECT_EQ(window->fnDatabaseMaster->text(), program.path() + "/KELB7_MASTER5.FDB");
    EXPECT_EQ(window->fnDatabaseTarget->text(), documents + "/MyKELB7/KELB7.FDB");
    EXPECT_EQ(window->StatusBar1->panelText(1), "Source: " + program.path() + "/KELB7_MASTER5.FDB");
    EXPECT_EQ(window->StatusBar2->panelText(1), "Target: " + documents + "/MyKELB7/KELB7.FDB");
    EXPECT_EQ(window->windowTitle(), "Dravik - FB v5.0");
    // The work folders exist.
    for (const char* sub : {"logs", "temp", "data", "backup"})
        EXPECT_TRUE(QFileInfo(documents + "/MyKELB7/" + sub).isDir()) << sub;
}

TEST_F(DravikWindowTest, AnIntegerKeyThatHoldsNoIntegerTakesItsDefaultAndTheLogNamesTheFileAndTheKey) {
    const QString ini = home.filePath("bad.Ini");
    writeFile(ini, "[Databases]\r\nMasterFromDatabase=0\r\nTargetFromDatabase=no\r\n"
                   "[TableDataComparer]\r\nDataCompareMode=Primary key\r\n");
    auto window = std::make_unique<dravik::TfrmMain>(dataModule, QStringList{"-ini", ini}, g().ExeDir);
    window->show();
    QCoreApplication::processEvents();
    window->Timer1->stop();
    EXPECT_TRUE(window->rbMasterFromScript->isChecked());
    EXPECT_TRUE(window->rbTargetFromDatabase->isChecked());
    EXPECT_EQ(window->cbCompareMode->currentIndex(), 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    const QString log = QString::fromUtf8(readFile(dayLog()));
    for (const QString& line :
         {"The settings file " + ini +
              ": the key TargetFromDatabase in section Databases holds 'no', which is not an integer; its "
              "default 1 is used.",
          "The settings file " + ini +
              ": the key DataCompareMode in section TableDataComparer holds 'Primary key', which is not "
              "an integer; its default 0 is used."})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\nin:\n" << log.toStdString();
    EXPECT_FALSE(log.contains("MasterFromDatabase")) << log.toStdString();
}

TEST_F(DravikWindowTest, DebugKeepsTheWindowOpenAndShowsItsPages) {
    const QString ini = home.filePath("own.Ini");
    writeFile(
        ini,
        "[Databases]\nMasterDB=/none\n[TableDataComparer]\nDataCompareMode=3\nTableNameMaster=projects\n");
    auto window = runDravik({"-ini", "-debug", "/showinput", ini});
    // The ini switch took the debug switch for no value: the default INI file is read.
    EXPECT_EQ(window->CompIniFileName, g().ExeDir + "KELB7Comp.Ini");
    EXPECT_TRUE(window->PageControl1->isTabVisible(window->PageControl1->indexOf(window->tabDebug)));
    EXPECT_TRUE(window->PageControl1->isTabVisible(window->PageControl1->indexOf(window->tabInput)));
    EXPECT_EQ(boxes.last(), "Debug Mode: Please end application manually.");
    EXPECT_TRUE(window->isVisible());
    window->close();

    boxes.clear();
    auto own = runDravik({"-ini:" + ini, "-debug"});
    EXPECT_EQ(own->CompIniFileName, ini);
    EXPECT_TRUE(own->EditCustomFlds->isEnabled());
    EXPECT_EQ(own->EditTableM->text(), "projects");
    EXPECT_EQ(own->EditTableT->text(), ""); // read after the master's name, which it follows
    own->EditTableM->setText("SCENARIOS");
    EXPECT_EQ(own->EditTableT->text(), "SCENARIOS");
    // A line with line breaks lands in the day log on one line.
    own->WriteDebugLog("first\r\nsecond");
    EXPECT_TRUE(QString::fromUtf8(readFile(dayLog())).contains("; MsgComp: firstsecond\r\n"));
    own->close();
}

TEST_F(DravikWindowTest, TheTableDataComparerRefusesScriptSources) {
    auto window =
        std::make_unique<dravik::TfrmMain>(dataModule, QStringList{"-showinput", "-debug"}, g().ExeDir);
    window->show();
    window->Timer1->stop();
    window->rbTargetFromScript->setChecked(true);
    EXPECT_TRUE(window->fnScriptTarget->isEnabled());
    EXPECT_FALSE(window->fnDatabaseTarget->isEnabled());
    EXPECT_FALSE(window->EditTPswd->isEnabled());
    window->BtnDataCompare->click();
    EXPECT_EQ(boxes, QStringList{"The table data comparer will find differences only in database tables"});
    EXPECT_TRUE(window->rbTargetFromDatabase->isChecked());
    EXPECT_TRUE(window->fnDatabaseTarget->isEnabled());
    // The click ran as the window's run, which took every control out of use; its end leaves each
    // as the chosen sources say, the script's edit and button off and their colours to match.
    EXPECT_FALSE(window->fnScriptTarget->isEnabled());
    EXPECT_FALSE(window->BtnSelScriptTarget->isEnabled());
    EXPECT_TRUE(window->BtnSelDatabaseTarget->isEnabled());
    EXPECT_TRUE(window->EditTPswd->isEnabled());
    EXPECT_EQ(window->fnDatabaseTarget->palette().color(QPalette::Base),
              window->palette().color(QPalette::Base));
    EXPECT_EQ(window->fnScriptTarget->palette().color(QPalette::Base),
              window->palette().color(QPalette::Button));
    window->close();
}

TEST_F(DravikWindowTest, EveryButtonOnEveryPageHasAnAcceleratorOfItsOwn) {
    const std::unique_ptr<QObject> accelerators(plat::ui::installAcceleratorManager(*qApp));
    db().disconnect();
    auto window = openByHand();
    EXPECT_EQ(kelb::test::acceleratorProblems(window.get()), QStringList());
    window->close();
}

} // namespace

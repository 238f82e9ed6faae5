// Shared fixture of the main-form tests: an application context over a temporary copy of the built master
// database.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "app/datamod.h"
#include "app/datamod_core.h"
#include "app/kelb_context.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "tests/support/peer_process.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_database.h"

namespace kelb::test {

/// A context as start-up leaves it: folders in a temporary home, unit captions, settings that
/// show no disclaimer and check no updates, and the data module connected to a copy of the built
/// master ("KELB7.FDB"). A second copy ("KELB7_Alt.FDB") is the alternative database.
class AppFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        const QString master = QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB");
        ASSERT_TRUE(QFile::exists(master)) << "build the master databases first";
        dbPath = home.filePath(QStringLiteral("KELB7.FDB"));
        altPath = home.filePath(QStringLiteral("KELB7_Alt.FDB"));
        for (const QString& target : {dbPath, altPath}) {
            ASSERT_TRUE(QFile::copy(master, target));
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QDir(home.path()).mkpath(QStringLiteral("program/Resources"));
        QDir(home.path()).mkpath(QStringLiteral("logs"));
        QDir(home.path()).mkpath(QStringLiteral("data"));

        context = std::make_unique<AppContext>(dialogs);
        context->programFolder = home.filePath(QStringLiteral("program")) + QLatin1Char('/');
        KelbGlobals& g = context->globals;
        FillUnitCaptions(g);
        g.ExeDir = context->programFolder;
        g.LogsDir = home.filePath(QStringLiteral("logs")) + QLatin1Char('/');
        g.DataDir = home.filePath(QStringLiteral("data")) + QLatin1Char('/');
        g.TempDir = g.DataDir;
        g.CfgDatabase = dbPath;
        g.CfgDatabaseAlt = altPath;
        g.CfgDisclaimerOption = 1;
        g.CfgUpdatesOption = 1;
        g.CurrentProjectID = -1;
        context->DMMain = std::make_unique<TDMMain>(*context);
        db().setDatabaseName(dbPath);
        db().setParams(TestDatabase::params());
        db().connect();
    }

    void TearDown() override { context.reset(); }

    plat::db::Database& db() { return context->DMMain->RIDEVI; }
    KelbGlobals& g() { return context->globals; }

    /// Runs \p sql in a transaction of its own on the data module's connection and commits.
    void exec(const QString& sql) {
        plat::db::Transaction t(&db());
        t.executeImmediate(sql);
        t.commit();
    }
    /// The first column of the first row of \p sql as an integer (read in a fresh transaction).
    qint64 scalar(const QString& sql) { return scalarOn(db(), sql); }
    /// scalar() on the connection \p database (-1 for no row or NULL).
    static qint64 scalarOn(plat::db::Database& database, const QString& sql) {
        plat::db::Transaction t(&database, {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        plat::db::Statement q(&t, sql);
        q.open();
        const qint64 v = q.eof() || q.isNull(0) ? -1 : q.asInt64(0);
        q.close();
        t.commit();
        return v;
    }
    /// The rows of `sql` as lists of values (read in a fresh transaction).
    std::vector<QVariantList> rows(const QString& sql) {
        plat::db::Transaction t(&db(), {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        plat::db::Statement q(&t, sql);
        std::vector<QVariantList> out;
        for (q.open(); !q.eof(); q.next()) {
            QVariantList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << (q.isNull(i) ? QVariant() : q.value(i));
            out.push_back(row);
        }
        q.close();
        t.commit();
        return out;
    }
    QString text(const QString& sql) {
        plat::db::Transaction t(&db(), {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        plat::db::Statement q(&t, sql);
        q.open();
        const QString v = q.eof() ? QString() : q.asString(0).trimmed();
        q.close();
        t.commit();
        return v;
    }
    /// Inserts a project and answers its key.
    int addProject(const QString& code, int active = 1, int units = 0) {
        exec(QStringLiteral(
                 "insert into PROJECTS (PR_CODE, PR_DESCR, PR_ACTIVE_OPT, PR_UNITS) values ('%1', '%1 "
                 "Description', %2, %3)")
                 .arg(code)
                 .arg(active)
                 .arg(units));
        return int(scalar(QStringLiteral("select PR_ID from PROJECTS where PR_CODE = '%1'").arg(code)));
    }
    /// Runs \p statements (each ended by ";") in a transaction of another process on the database
    /// and commits it, as another user's program does meanwhile.
    void commitAsAnotherUser(const QString& statements) {
        int code = 0;
        const QString out = runIsql(dbPath, statements + QStringLiteral("\ncommit;\nquit;\n"), &code);
        ASSERT_EQ(code, 0) << out.toStdString();
    }
    /// Whether the log holds a line ending in \p text.
    bool logged(const QString& text) const {
        for (const QString& line : context->log.LogLines())
            if (line.endsWith(text))
                return true;
        return false;
    }

    QTemporaryDir home;
    QString dbPath, altPath;
    ScriptedDialogs dialogs;
    std::unique_ptr<AppContext> context;
};

} // namespace kelb::test

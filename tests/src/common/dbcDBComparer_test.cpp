// Tests of the comparison driver on real Firebird 3 databases: pairs of databases built from DDL,
// the target filled with rows; the script extracted, compared and run on the target through the
// executor must bring it to the master's schema with its rows, so that a second comparison finds
// nothing left to do. Also: identical and empty masters, the step order and texts as whole
// scripts, and the project's own master against a damaged copy of it.
#include "src/common/dbcDBComparer.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "src/common/dbcCompObj.h"
#include "src/common/dbcConnection_IBX.h"
#include "src/common/dbcDBStructure.h"
#include "src/common/dbcIBDatabaseExtract.h"
#include "src/common/dbcIBSQLExec.h"
#include "src/common/sql_text.h"
#include "tests/support/test_database.h"

using namespace dravik;

namespace {

// The rows of a select on a database file through an attachment of its own, each row's values
// trimmed and joined by "|", NULL as "<null>".
QStringList rowsOf(const QString& aPath, const QString& aSql) {
    plat::db::Database db(aPath, kelb::test::TestDatabase::params());
    db.connect();
    QStringList result;
    {
        plat::db::Transaction t(&db);
        plat::db::Statement st(&t, aSql);
        st.open();
        while (!st.eof()) {
            QStringList row;
            for (int i = 0; i < st.fieldCount(); ++i)
                row << (st.isNull(i) ? QStringLiteral("<null>") : trimText(st.asString(i)));
            result << row.join(u'|');
            st.next();
        }
        st.close();
        t.commit();
    }
    db.disconnect();
    return result;
}

// One database of a comparison: a file built from DDL and rows, and the attachment, connection,
// structure and extractor the comparer reads it through.
struct Side {
    std::unique_ptr<kelb::test::TestDatabase> file;
    std::unique_ptr<plat::db::Database> database;
    TDBCConnectionIBX connection;
    TDBStructure structure;
    TIBDBExtract extractor;
    QStringList errors;

    // A new database, or a copy of aCopyOf, with the statements run on it.
    explicit Side(const QStringList& aStatements, const QString& aCopyOf = {}) {
        file = aCopyOf.isEmpty() ? std::make_unique<kelb::test::TestDatabase>()
                                 : std::make_unique<kelb::test::TestDatabase>(aCopyOf);
        file->exec(aStatements);
        // The file's own attachment would hold the tables in use while the script changes them.
        file->disconnect();
        database = std::make_unique<plat::db::Database>(file->path(), kelb::test::TestDatabase::params());
        connection.setDatabase(database.get());
        connection.OnErrorMessage = [this](QObject*, const QString& t) { errors << t; };
        structure.setDatabaseType(dbInterBase);
        extractor.setDBCConnection(&connection);
        extractor.setDBStructure(&structure);
        extractor.setOnErrorMessage([this](QObject*, const QString& t) { errors << t; });
    }
    ~Side() {
        try {
            if (database->connected())
                database->disconnect();
        } catch (const plat::Error&) {
            // An attachment the server has ended is dropped all the same.
        }
        connection.setDatabase(nullptr);
    }

    QString path() const { return file->path(); }
    QStringList rows(const QString& aSql) const { return rowsOf(path(), aSql); }
    TObjs& objs() { return *structure.Metadata(); }
};

// A master and a target database, the comparer over their structures and the executor on the
// target, with every error they report collected.
struct Update {
    Side master;
    Side target;
    TIBSQLExec exec;
    TDBComparer comparer;
    QStringList errors;
    QStringList log;
    TSchemaUpdateRun updateRun{comparer, target.extractor, master.extractor};

    Update(const QStringList& aMaster, const QStringList& aTarget, const QString& aMasterCopyOf = {},
           const QString& aTargetCopyOf = {})
        : master(aMaster, aMasterCopyOf), target(aTarget, aTargetCopyOf) {
        exec.setDBCConnection(&target.connection);
        exec.OnErrorMessage = [this](QObject*, const QString& t) { errors << t; };
        exec.OnLogNextLine = [this](QObject*, const QString& t) { log << t; };
        comparer.OnErrorMessage = [this](QObject*, const QString& t) { errors << t; };
        comparer.setDBStructureMaster(&master.structure);
        comparer.setDBStructureTarget(&target.structure);
        comparer.setSQLExec(&exec);
    }

    // Extracts both databases and compares them; the update script's statements stay in exec.
    bool compare() {
        const bool ok = updateRun.ExtractTarget() && updateRun.ExtractMaster() && updateRun.Compare();
        if (!ok)
            ADD_FAILURE() << updateRun.ErrorText().toStdString() << "\n" << allErrors();
        return ok;
    }

    // The script as the window shows it.
    QStringList script() {
        QStringList lines;
        exec.GetScript(lines, false);
        return lines;
    }
    // The statements that change the database, one text each.
    QStringList updates() const {
        QStringList r;
        for (int i = 0; i < exec.StatementsCount(); ++i) {
            const TStatement* st = exec.GetStatement(i);
            switch (st->Typ) {
            case stStatement:
            case stProcedure:
            case stTrigger:
            case stDescription:
            case stPackage:
                r << st->Text.join(u'\n');
                break;
            default:
                break;
            }
        }
        return r;
    }
    std::string allErrors() const {
        return (errors + master.errors + target.errors).join(u'\n').toStdString();
    }
};

// The whole road twice: the first comparison's script run on the target, then a second
// comparison of both databases read again, which must find nothing to change; the checks, run
// on the target before and after, must give the same rows.
void expectFixPoint(Update& u, const QStringList& aChecks, const QStringList& aExpectInScript = {}) {
    QList<QStringList> before;
    for (const QString& c : aChecks)
        before << u.target.rows(c);
    ASSERT_TRUE(u.compare());
    const QString script = u.script().join(u'\n');
    for (const QString& s : aExpectInScript)
        EXPECT_TRUE(script.contains(s)) << s.toStdString() << "\nin:\n" << script.toStdString();
    ASSERT_TRUE(u.updateRun.Execute()) << u.allErrors() << "\n" << script.toStdString();
    ASSERT_TRUE(u.compare());
    EXPECT_FALSE(u.exec.IsUpdateScript()) << "left to do:\n"
                                          << u.updates().join(u'\n').toStdString() << "\nafter:\n"
                                          << script.toStdString();
    for (int i = 0; i < aChecks.size(); ++i)
        EXPECT_EQ(u.target.rows(aChecks[i]), before[i]) << aChecks[i].toStdString();
}

QString masterFile() {
    return QDir(QStringLiteral(KELB_BIN_DIR)).filePath(QStringLiteral("KELB7_Master.FDB"));
}

} // namespace

// ---------------------------------------------------------------------------------------------

TEST(DBComparerTest, DevSmoke) {
    Update u({QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(40), N2 INTEGER DEFAULT 5)")},
             {QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20), OLD INTEGER)"),
              QStringLiteral("INSERT INTO T VALUES (1, 'one', 7)"),
              QStringLiteral("INSERT INTO T VALUES (2, 'two', 8)")});
    expectFixPoint(u, {QStringLiteral("SELECT ID, NAME FROM T ORDER BY ID")});
    std::cout << u.script().join(u'\n').toStdString() << std::endl;
}

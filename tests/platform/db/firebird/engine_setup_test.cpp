// Tests of the embedded engine set-up: a second process shares a database this one holds.
#include "platform/db/engine.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "tests/support/peer_process.h"
#include "tests/support/test_database.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace plat::db;

using kelb::test::runIsql;

TEST(Engine, ChildEnvironmentNamesThePrivateConfiguration) {
    // The starting environment is empty, so each variable found below was put there by the
    // function itself.
    const QProcessEnvironment env = childProcessEnvironment(QProcessEnvironment());
    EXPECT_EQ(env.value(QStringLiteral("FIREBIRD")), engineConfigDir());
    EXPECT_EQ(env.value(QStringLiteral("FIREBIRD_LOCK")), engineLockDir());
    // The variables alone are not enough: the configuration file and the lock directory must exist
    // on disk for a child process to use them.
    EXPECT_TRUE(QFileInfo::exists(engineConfigDir() + QStringLiteral("/firebird.conf")));
    EXPECT_TRUE(QFileInfo(engineLockDir()).isDir());
    EXPECT_FALSE(env.contains(QStringLiteral("ISC_PASSWORD")));
}

TEST(Engine, SecondProcessOpensTheDatabaseThisOneHolds) {
    kelb::test::TestDatabase db;
    db.exec(QStringLiteral("create table T (ID integer, S varchar(20))"));
    Transaction& t = db.transaction();
    Statement ins(&t, QStringLiteral("insert into T values (1, 'mine')"));
    ins.execute();
    // The first row must be committed, or the other process would not count it.
    t.commit();
    t.start(); // this process keeps its attachment and an open transaction throughout

    int code = 0;
    // The second process both writes and reads: it adds its row, commits and counts the table.
    const QString output = runIsql(db.path(),
                                   QStringLiteral("insert into T values (2, 'theirs');\ncommit;\n"
                                                  "select count(*) from T;\nquit;\n"),
                                   &code);
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("incompatible"))) << output.toStdString();
    // isql underlines the column heading with equals signs and prints the value below, so the
    // pattern finds a count of 2, one row from each process.
    EXPECT_TRUE(output.contains(QRegularExpression(QStringLiteral("=+\\s+2\\s")))) << output.toStdString();
    // The open transaction began before the other process wrote; ending it lets the next read
    // start from the present state.
    t.commit();

    Statement count(&t, QStringLiteral("select list(S) from (select S from T order by ID)"));
    count.open();
    EXPECT_EQ(count.asString(0), QStringLiteral("mine,theirs")) << "this process sees the other one's commit";
}

TEST(Engine, AProcessOutsideTheSetUpIsRefusedNotLetIn) {
    kelb::test::TestDatabase db;
    db.exec(QStringLiteral("create table T (ID integer)"));
    // The open transaction keeps the file in use while the other process tries to attach.
    db.transaction().start();
    // Debian's default engine mode opens files exclusively; it must fail cleanly while we hold the file.
    QProcessEnvironment plain = QProcessEnvironment::systemEnvironment();
    plain.remove(QStringLiteral("FIREBIRD"));
    plain.remove(QStringLiteral("FIREBIRD_LOCK"));
    int code = 0;
    const QString output =
        runIsql(db.path(), QStringLiteral("insert into T values (1);\ncommit;\nquit;\n"), &code, plain);
    // This is the same word that must be absent in the test above, where the child shares the
    // set-up.
    EXPECT_TRUE(output.contains(QStringLiteral("incompatible"))) << output.toStdString();
    db.transaction().commit();
}

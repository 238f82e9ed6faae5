// Tests of exceptions: their texts, the exception steps matched by key, and a run on Firebird that
// drops an exception a routine used.
#include "src/common/objects/TExcData.h"

#include <gtest/gtest.h>

#include "tests/src/common/objects/schema_update_fixture.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// Checks the texts of exceptions, then a whole schema update on a real Firebird database. The
// update test describes the present state in the target model and the wanted one in the master,
// pairs the two, runs the steps to collect a script, executes it and reads the system tables back.
// This helper adds an exception to either model and returns a pointer for further linking.
TExcData* addException(TObjs& objs, const char* name, const char* msg) {
    TExcData* e = addObject<TExcData>(objs, QString::fromLatin1(name));
    e->Msg = QString::fromLatin1(msg);
    return e;
}

} // namespace

TEST(TExcData, Texts) {
    LinkedSchemas s;
    TExcData* e = addException(s.master, "E_FAIL", "It's gone");
    // The apostrophe in the message has to be doubled, or it would end the SQL string right after
    // "It".
    EXPECT_EQ(e->Def(), "CREATE EXCEPTION E_FAIL 'It''s gone'");
    EXPECT_EQ(e->AlterDef(), "ALTER EXCEPTION E_FAIL 'It''s gone'");
    EXPECT_EQ(e->DropDef(), "/* Drop: E_FAIL (TExcData) */\r\nDROP EXCEPTION E_FAIL");
}

TEST(TExcData, RunOnFirebirdAltersCreatesAndDropsWhatTheRoutinesNeed) {
    SchemaUpdate s;
    s.db.exec(
        {QStringLiteral("CREATE EXCEPTION E_MSG 'Old text'"), QStringLiteral("CREATE EXCEPTION E_OLD 'Gone'"),
         QStringLiteral("CREATE PROCEDURE P (A INTEGER) AS BEGIN IF (A < 0) THEN EXCEPTION E_OLD; END")});
    // The target must repeat what the database was just given, since the script comes from
    // comparing the models.
    addException(s.target, "E_MSG", "Old text");
    addException(s.master, "E_MSG", "New text");
    TExcData* old = addException(s.target, "E_OLD", "Gone");
    addException(s.master, "E_NEW", "Fresh");
    // P uses E_OLD, and Firebird refuses to drop an exception that a procedure still needs, so the
    // new body of P has to come first.
    s.target.LinkDepend(addRoutine(s.target, "P", {{"A"}}, {}, "BEGIN IF (A < 0) THEN EXCEPTION E_OLD; END"),
                        old);
    const QString body = QStringLiteral("BEGIN IF (A < 0) THEN EXCEPTION E_NEW; END");
    s.master.LinkDepend(addRoutine(s.master, "P", {{"A"}}, {}, body),
                        s.master.GetException(QStringLiteral("E_NEW")));
    s.pair();
    s.runSteps();
    const QStringList failures = s.execute();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n\n")).toStdString() << "\n\nScript:\n"
                                    << s.scriptTexts().join(QStringLiteral("\n")).toStdString();
    const QStringList texts = s.scriptTexts();
    EXPECT_GE(texts.indexOf(QStringLiteral("ALTER EXCEPTION E_MSG 'New text'")), 0);
    EXPECT_EQ(texts.count(QStringLiteral("/* Alter Exception... */")), 1);
    EXPECT_EQ(
        s.column(QStringLiteral("SELECT TRIM(RDB$EXCEPTION_NAME) || ' ' || RDB$MESSAGE FROM RDB$EXCEPTIONS "
                                "ORDER BY 1")),
        QStringList({"E_MSG New text", "E_NEW Fresh"}));
    EXPECT_EQ(s.procedureSource(QStringLiteral("P")), body);
}

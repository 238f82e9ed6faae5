// Tests of the script splitter on the scripts the comparer writes.
#include "src/common/script_splitter.h"

#include <gtest/gtest.h>

#include "tests/src/common/update_script_sample.h"

using namespace dravik;

namespace {

// Checks that SplitUpdateScript() cuts a script, given as a list of lines, into typed statements.
// Each test writes the statements it expects as Expected rows and hands them with the script to
// expectSplit(), which compares them in order, field by field. A row's line counts from 0 and is
// the one its statement starts on. Fields left at their defaults are compared too, as an empty
// name and an unknown object type.
struct Expected {
    TStatType typ;
    const char* text;
    int line;
    const char* objName = "";
    TDbObject objType = dboUnknown;
};

void expectSplit(const QStringList& aScript, const std::vector<Expected>& aExpected) {
    const std::vector<SplitStatement> got = SplitUpdateScript(aScript);
    // A different count ends this function here, since the loop indexes both lists with the same
    // i.
    ASSERT_EQ(got.size(), aExpected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].Typ, aExpected[i].typ) << got[i].Text.toStdString();
        EXPECT_EQ(got[i].Text, QString::fromUtf8(aExpected[i].text));
        EXPECT_EQ(got[i].Line, aExpected[i].line);
        EXPECT_EQ(got[i].ObjName, QString::fromUtf8(aExpected[i].objName));
        EXPECT_EQ(got[i].ObjType, aExpected[i].objType);
    }
}

} // namespace

// Terminator characters inside literals and comments must not split: the ; in 'p;w' and the ^ in
// 'a^b' stay in their texts, while the terminators themselves are left out. Two statements may
// start on one line, so the UPDATE and the DELETE both report 24.
TEST(SplitUpdateScript, SplitsAnUpdateScriptAtItsTerminators) {
    // With a generator's value set at line 25: the lines after it are one further down.
    QStringList script = dravik::test::updateScriptOfEveryKind();
    script.insert(25, QStringLiteral("SET GENERATOR G TO 5;"));
    expectSplit(
        script,
        {
            {stComment, "/* Server version: LI-V3.0.11 */", 0},
            {stSetNames, "SET NAMES win1252", 1, "WIN1252"},
            {stSqlDialect, "SET SQL DIALECT 3", 2},
            {stConnect, "CONNECT '/data/a.fdb' USER 'SYSDBA' PASSWORD 'p;w'", 3},
            {stSet, "SET AUTODDL ON", 4},
            {stStatement, "CREATE TABLE T (S VARCHAR(10) DEFAULT ';', -- a ; here\r\n  N INTEGER /* ; */)",
             6},
            {stProcedure, "CREATE PROCEDURE P1 RETURNS (X INTEGER) AS\r\nBEGIN X = 1; SUSPEND; END", 9},
            {stComment, "/* between ^ the two */", 12},
            {stTrigger, "CREATE OR ALTER TRIGGER TR FOR T BEFORE INSERT AS\r\nBEGIN NEW.S = 'a^b'; END", 13},
            {stProcedure, "EXECUTE BLOCK AS BEGIN END", 15},
            {stStatement, "CREATE VIEW V (N) AS\r\nSELECT N FROM T", 17, "", dboView},
            {stDescription, "COMMENT ON TABLE T IS 'it''s; ok'", 19},
            {st_Commit, "COMMIT WORK", 20},
            {stReconnect, "RECONNECT", 21},
            {stSetBlobFile, "SET BLOBFILE 'blobs.lob'", 22, "blobs.lob"},
            {stInsert, "INSERT INTO T (N) VALUES (:H0000000A_00000000)", 23},
            {stUpdate, "UPDATE T SET N = 2", 24},
            {stDelete, "DELETE FROM T", 24},
            {stStatement, "SET GENERATOR G TO 5", 25},
            {stSelect, "select 1 from rdb$database", 26},
            {stComment, "-- the end", 27},
            {stStatement, "DROP TABLE T", 28},
        });
}

TEST(SplitUpdateScript, EmptyStatementsAndUnclosedTextsStayHarmless) {
    expectSplit({}, {});
    // Three terminators with nothing but blanks between them give no statement at all.
    expectSplit({";;", "  ;"}, {});
    // An unclosed literal runs to the end: one statement, never a piece of one run on its own.
    expectSplit({"INSERT INTO T VALUES ('open;", "DROP TABLE T;"},
                {{stInsert, "INSERT INTO T VALUES ('open;\r\nDROP TABLE T;", 0}});
    // A comment left open still comes out as one stComment, with its ; kept in the text.
    expectSplit({"/* unclosed ; comment"}, {{stComment, "/* unclosed ; comment", 0}});
}

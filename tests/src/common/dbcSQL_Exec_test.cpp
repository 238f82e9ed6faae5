// Tests of the executor's script text: SET TERM framing, terminators, blank lines, COMMIT WORK
// lines, the adding helpers, and passwords masked in everything shown.
#include "src/common/dbcSQL_Exec.h"

#include <gtest/gtest.h>

#include "src/common/dbcIBSQLExec.h"

using namespace dravik;

namespace {

// GetScript adds to the list it is given, so the helper hands it an empty one to get the script
// alone.
QStringList script(TSQLExec& aExec, bool aReNumber = false) {
    QStringList lines;
    aExec.GetScript(lines, aReNumber);
    return lines;
}

} // namespace

TEST(maskPasswords, WritesFiveAsterisksForEveryPasswordValue) {
    struct Case {
        const char* text;
        const char* masked;
    };
    // A doubled quote and a semicolon inside quotes belong to the value, so the first password is
    // replaced whole. An unquoted one ends before the semicolon, which stays. An unclosed value
    // gets a closing quote, and a longer name such as MY_PASSWORD is not the keyword.
    const Case cases[] = {
        {"CONNECT 'db' USER 'SYSDBA' PASSWORD 'se''cr;et' ROLE 'R'",
         "CONNECT 'db' USER 'SYSDBA' PASSWORD '*****' ROLE 'R'"},
        {"connect db user sysdba password masterkey;", "connect db user sysdba password *****;"},
        {"CREATE DATABASE 'x'\r\n USER 'a' PASSWORD \"p\"",
         "CREATE DATABASE 'x'\r\n USER 'a' PASSWORD \"*****\""},
        {"PASSWORD 'a' PASSWORD 'b'", "PASSWORD '*****' PASSWORD '*****'"},
        {"PASSWORD 'unclosed", "PASSWORD '*****'"},
        {"update USERS set MY_PASSWORD = 'x'", "update USERS set MY_PASSWORD = 'x'"},
        {"no secret here", "no secret here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskPasswords(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
}

TEST(TSQLExec, ScriptFramesRoutinesInSetTermAndEndsEveryStatementAsItsTypeAsks) {
    struct Item {
        const char* text;
        TStatType typ;
        // Set only for views, whose terminator is placed differently from that of other plain
        // statements.
        TDbObject objType = dboUnknown;
    };
    struct Case {
        const char* name;
        std::vector<Item> items;
        QStringList expected;
    };
    // The first routine opens a SET TERM block, and within it each routine is followed by "^" on
    // its own line. A plain statement closes the block before it is written; a comment does not. A
    // two-line description gets its semicolon on the last line, a two-line view on a line of its
    // own, and a COMMIT that already ends in one gets no second.
    const std::vector<Case> cases = {
        {"a procedure between two statements",
         {{"CREATE TABLE A (X INTEGER)", stStatement},
          {"CREATE PROCEDURE P AS\r\nBEGIN END", stProcedure},
          {"DROP TABLE A", stStatement}},
         {"CREATE TABLE A (X INTEGER);", "", "SET TERM ^ ;", "", "CREATE PROCEDURE P AS", "BEGIN END", "^",
          "", "SET TERM ; ^", "", "DROP TABLE A;", ""}},
        {"a comment between two routines keeps the block open, and the script ends it",
         {{"CREATE PROCEDURE P1 AS BEGIN END", stProcedure},
          {"/* Next */", stComment},
          {"CREATE TRIGGER T1 FOR A AS BEGIN END", stTrigger}},
         {"SET TERM ^ ;", "", "CREATE PROCEDURE P1 AS BEGIN END", "^", "", "/* Next */",
          "CREATE TRIGGER T1 FOR A AS BEGIN END", "^", "", "SET TERM ; ^", ""}},
        {"views: one line with its terminator, several with it on a line of its own",
         {{"CREATE VIEW V1 AS SELECT 1 FROM A", stStatement, dboView},
          {"CREATE VIEW V2 AS\r\nSELECT 1 FROM A", stStatement, dboView}},
         {"CREATE VIEW V1 AS SELECT 1 FROM A;", "", "CREATE VIEW V2 AS", "SELECT 1 FROM A", ";", ""}},
        {"descriptions, commits, reconnects, rows and comments",
         {{"COMMENT ON TABLE A IS\r\n'x'", stDescription},
          {"COMMIT WORK;", st_Commit},
          {"RECONNECT", stReconnect},
          {"INSERT INTO A VALUES (1)", stInsert},
          {"\r\n", stComment},
          {"SET AUTODDL ON", stSet}},
         {"COMMENT ON TABLE A IS", "'x';", "", "COMMIT WORK;", "RECONNECT;", "", "INSERT INTO A VALUES (1);",
          "", "", "SET AUTODDL ON;", ""}},
    };
    for (const Case& c : cases) {
        // A new executor per case, since statements pile up in its list.
        TIBSQLExec exec;
        for (const Item& i : c.items)
            exec.Add(QString::fromUtf8(i.text), i.typ, {}, i.objType);
        EXPECT_EQ(script(exec), c.expected) << c.name;
    }
}

TEST(TSQLExec, GenerateCommitAddsCommitWorkAfterEachChangeInsideAndOutsideBlocks) {
    TIBSQLExec exec;
    // With this option a commit follows each of the three changes, but not the comment. The one
    // after the procedure falls inside the SET TERM block, so it must end with "^" and come before
    // the line that restores the semicolon.
    exec.IBServerOptions().IBCompareOptions.GenerateCOMMIT = true;
    exec.AddComment(QStringLiteral("/* Tables */"));
    exec.Add(QStringLiteral("CREATE TABLE A (X INTEGER)"), stStatement);
    exec.Add(QStringLiteral("CREATE PROCEDURE P AS BEGIN END"), stProcedure);
    exec.Add(QStringLiteral("DROP TABLE A"), stStatement);
    EXPECT_EQ(script(exec),
              (QStringList{"/* Tables */", "CREATE TABLE A (X INTEGER);", "", "COMMIT WORK;", "SET TERM ^ ;",
                           "", "CREATE PROCEDURE P AS BEGIN END", "^", "", "COMMIT WORK ^", "SET TERM ; ^",
                           "", "DROP TABLE A;", "", "COMMIT WORK;"}));
}

TEST(TSQLExec, RenumberingGivesEachStatementItsFirstLineAndDisabledOnesAreLeftOut) {
    TIBSQLExec exec;
    exec.Add(QStringLiteral("CREATE TABLE A (X INTEGER)"), stStatement);
    TStatement* skipped = exec.Add(QStringLiteral("DROP TABLE B"), stStatement);
    TStatement* proc = exec.Add(QStringLiteral("CREATE PROCEDURE P AS BEGIN END"), stProcedure);
    TStatement* last = exec.Add(QStringLiteral("DROP TABLE A"), stStatement);
    // Disabling happens after adding: the statement stays in the executor's list and is passed
    // over only when the script is written.
    skipped->Disabled = true;
    // The line already in the list takes index 0, so statement lines count from 1 and can be used
    // directly as indexes into the list. The procedure follows at 5, behind the table, a blank,
    // SET TERM and another blank; the last DROP lands at 10.
    QStringList lines = {QStringLiteral("/* kept */")};
    exec.GetScript(lines, true);
    EXPECT_EQ(exec.GetStatement(0)->Line, 1);
    EXPECT_EQ(proc->Line, 5) << "after its SET TERM line and the blank one";
    EXPECT_EQ(lines.at(proc->Line), QStringLiteral("CREATE PROCEDURE P AS BEGIN END"));
    EXPECT_EQ(lines.at(last->Line), QStringLiteral("DROP TABLE A;"));
    EXPECT_FALSE(lines.contains(QStringLiteral("DROP TABLE B;")));
    EXPECT_EQ(exec.currentLine(), 1) << "the counter starts from the list it was given";
}

TEST(TSQLExec, AddingHelpersMakeTheirStatementsAndTheConnectOneShowsNoPassword) {
    TIBSQLExec exec;
    TStatement* commit = exec.Add_Commit();
    EXPECT_EQ(commit->Typ, st_Commit);
    EXPECT_EQ(commit->ObjName, QStringLiteral("COMMIT WORK"));
    EXPECT_EQ(commit->Operation, odbCommit);
    TStatement* comment = exec.AddComment(QStringLiteral("/* x */"));
    // The name of a comment statement is a fixed text and does not carry the comment's own words.
    EXPECT_EQ(comment->ObjName, QStringLiteral("/*  */"));
    EXPECT_EQ(comment->Operation, odbComment);
    EXPECT_EQ(exec.AddReConnect()->Typ, stReconnect);
    // A commit, a comment and a reconnect alone do not make an update script.
    EXPECT_FALSE(exec.IsUpdateScript());

    // With this option off, AddReConnect builds a full CONNECT from the connection options instead
    // of a RECONNECT. It then needs a database name and returns null without one, so callers must
    // check the pointer.
    exec.IBServerOptions().IBCompareOptions.UseRECONNECT = false;
    EXPECT_EQ(exec.AddReConnect(), nullptr) << "no database named";
    exec.ConnectionOptions().DatabaseName = QStringLiteral("/data/KELB7.FDB");
    exec.ConnectionOptions().UserName = QStringLiteral("SYSDBA");
    // The quote inside the value checks that it is doubled in the statement text; otherwise the
    // literal would end early.
    exec.ConnectionOptions().Password = QStringLiteral("t0p'secret");
    TStatement* connect = exec.AddReConnect();
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->Typ, stConnect);
    EXPECT_TRUE(connect->Text.join(QString()).contains(QStringLiteral("'t0p''secret'")))
        << "kept for execution";
    // Masking happens while the script is written, not when the statement is added. The statement
    // keeps the real value for execution and the shown lines get the asterisks.
    const QStringList lines = script(exec);
    EXPECT_TRUE(lines.contains(QStringLiteral("CONNECT '/data/KELB7.FDB' USER 'SYSDBA' PASSWORD '*****';")))
        << lines.join(u'\n').toStdString();
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("secret")));

    // Clear empties the list and the options.
    exec.Clear();
    EXPECT_EQ(exec.StatementsCount(), 0);
    EXPECT_TRUE(exec.ConnectionOptions().Password.isEmpty());
    // The option was switched off above, so this shows that Clear brings back the default, which
    // is on.
    EXPECT_TRUE(exec.IBServerOptions().IBCompareOptions.UseRECONNECT);
}

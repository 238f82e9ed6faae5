// Tests of the InterBase/Firebird script parser: the keyword table and the quoting test by server
// version, the symbols the dialect adds, the statement records the executor splits scripts by,
// the objects each definition statement makes, the links after a parse, scripts that cannot be
// read, and the project's own schema scripts against the master database built from them.
#include "src/common/dbcIBParser.h"
#include "src/common/dbcIBExParser.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/common/dbcCompObj.h"
#include "src/common/dbcConnection_IBX.h"
#include "src/common/dbcDBStructure.h"
#include "src/common/dbcIBDatabaseExtract.h"
#include "src/common/sql_text.h"
#include "tests/src/common/schema_scripts.h"
#include "tests/src/common/update_script_sample.h"
#include "tests/src/common/master_extraction.h"
#include "tests/support/qt_printers.h"
#include "platform/db/statement.h"
#include "tests/support/test_database.h"
#include "tests/support/test_files.h"

using namespace dravik;
using dravik::test::parseSchemaScripts;

namespace {

constexpr TIBSQLServerVersionType kAllVersions[] = {
    st_InterBase_4x, st_InterBase_5x, st_InterBase_6x, st_FireBird_1x,   st_Yaffil_1x,
    st_FireBird_15,  st_InterBase_7x, st_InterBase_75, st_Firebird_20,   st_Firebird_21,
    st_Firebird_25,  st_Firebird_30,  st_Firebird_40,  st_InterBase_2020};

// Synonyms share their code, so the parser can switch on either spelling.
static_assert(ibKeywordCode("INT") == ibKeywordCode("INTEGER"));
static_assert(ibKeywordCode("DESC") == ibKeywordCode("DESCENDING"));
static_assert(ibKeywordCode("CHAR") != ibKeywordCode("VARCHAR"));
static_assert(ibKeywordCode("NOT_A_KEYWORD") == 0);

} // namespace

TEST(dbcIBParser, KeywordCodesAreUniqueInTheKeywordRange) {
    for (const IBKeywordEntry& e : kIBKeywords) {
        EXPECT_GE(e.Code, 30) << e.Word;
        EXPECT_LE(e.Code, 255) << e.Word;
        EXPECT_NE(e.Code, kAssignSymbol) << e.Word;
        EXPECT_NE(e.Code, kDecFloatSymbol) << e.Word;
        for (const IBKeywordEntry& other : kIBKeywords) {
            if (other.Word != e.Word && other.Code == e.Code) {
                EXPECT_EQ(other.Versions, e.Versions) << e.Word << " shares its code with " << other.Word;
            }
        }
    }
}

TEST(dbcIBParser, KeywordsByServerVersion) {
    struct Case {
        const char* word;
        TIBSQLServerVersionType version;
        bool keyword;
    };
    const Case cases[] = {
        {"DOMAIN", st_Firebird_25, true},       {"DOMAIN", st_Firebird_30, false},
        {"domain", st_Firebird_25, true},       {"BINARY", st_Yaffil_1x, true},
        {"BINARY", st_Firebird_40, true},       {"BINARY", st_Firebird_25, false},
        {"TIME", st_InterBase_5x, false},       {"TIME", st_InterBase_6x, true},
        {"CASE", st_InterBase_6x, false},       {"CASE", st_Yaffil_1x, true},
        {"KEY", st_Firebird_30, false},         {"KEY", st_Firebird_40, true},
        {"ROLE", st_Firebird_25, false},        {"ROLE", st_InterBase_2020, true},
        {"DESCRIBE", st_InterBase_2020, false}, {"SELECT", st_InterBase_4x, true},
        {"_<charset>", st_Firebird_30, false},  {"MYTABLE", st_Firebird_30, false},
    };
    for (const Case& c : cases) {
        const int code = IBResWordForVersion(QString::fromLatin1(c.word), c.version);
        const int expected =
            c.keyword ? ibKeywordCode(QString::fromLatin1(c.word).toUpper().toStdString()) : kIdentSymbol;
        EXPECT_EQ(code, expected) << c.word;
    }
    EXPECT_EQ(IBResWordForVersion(QStringLiteral("int"), st_Firebird_30),
              IBResWordForVersion(QStringLiteral("INTEGER"), st_Firebird_30));
    EXPECT_TRUE(ibIsKeywordOfVersion(ibKeywordCode("SAVEPOINT"), st_FireBird_15));
    EXPECT_FALSE(ibIsKeywordOfVersion(ibKeywordCode("SAVEPOINT"), st_FireBird_1x));
}

TEST(dbcIBParser, NamesThatNeedQuotes) {
    struct Case {
        const char* name;
        TIBSQLServerVersionType version;
        bool quotes;
    };
    const Case cases[] = {
        {"", st_Firebird_30, false},
        {"MY_TABLE$1", st_Firebird_30, false},
        {"DOMAIN", st_Firebird_25, true},
        {"DOMAIN", st_Firebird_30, false},
        {"TRUE", st_Firebird_25, false},
        {"TRUE", st_Firebird_30, true},
        {"TRUE", st_Firebird_40, true},
        {"TRUE", st_InterBase_7x, true},
        {"TRUE", st_InterBase_75, true},
        {"TRUE", st_InterBase_2020, true},
        {"BINARY", st_Firebird_25, false},
        {"BINARY", st_Firebird_40, true},
        {"DESCRIBE", st_InterBase_2020, false},
        {"DESCRIPTION", st_InterBase_2020, true},
        {"ROLLBACK", st_Firebird_30, true},
        {"ROLLBACK", st_Yaffil_1x, false},
        {"RESTRICT", st_InterBase_4x, false},
        {"RESTRICT", st_InterBase_5x, true},
        {"OVER", st_Firebird_21, false},
        {"OVER", st_Firebird_25, true},
        {"WITHOUT", st_Firebird_30, false},
        {"WITHOUT", st_Firebird_40, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IBIdentNeedsQuotes(QString::fromLatin1(c.name), c.version), c.quotes)
            << c.name << " version " << int(c.version);

    // Characters outside the plain identifier set need quotes for every version.
    for (const char* name : {"MyTable", "1ABC", "A-B", "A B", "_A", "ÆRE"})
        for (TIBSQLServerVersionType v : kAllVersions)
            EXPECT_TRUE(IBIdentNeedsQuotes(QString::fromUtf8(name), v)) << name << " version " << int(v);
}

// =============================================================================================
// Reading scripts

namespace {

// One statement record as the executor would receive it.
struct Record {
    TStatType typ;
    QString name;
    TDbObject kind;
    TDbOperation operation;
    QString owner;
    QString text;
    int line;
};

// A script read into a fresh schema, with everything the parse reported.
struct Parsed {
    TObjs objs;
    TIbParser parser;
    std::vector<Record> records;
    QStringList shown;
    QStringList log;

    explicit Parsed(const QString& aScript, TIBSQLServerVersionType aVersion = st_Firebird_30,
                    const QString& aCharset = QString()) {
        objs.setDatabaseType(dbInterBase);
        objs.IBServerOptions().SQLServerVersion = aVersion;
        objs.IBServerOptions().setDBCharSet(aCharset);
        parser.OnErrorMessage = [this](QObject*, const QString& text) { shown << text; };
        parser.OnLogNextLine = [this](QObject*, const QString& text) { log << text; };
        parser.OnAddStatement = [this](QObject*, const QString& text, TStatType typ, const QString& name,
                                       TDbObject kind, TDbOperation op, const QString& owner, TStatement*&) {
            records.push_back({typ, name, kind, op, owner, text, parser.StBegLine});
        };
        parser.setScriptFileName(QStringLiteral("test.sql"));
        parser.ParseScript(splitTextLines(aScript), &objs);
        parser.Link_Depend();
    }
    QStringList errors() const { return messages(mt_Err); }
    QStringList warnings() const { return messages(mt_Wrn); }
    QStringList messages(TMsgType aType) const {
        QStringList out;
        for (const auto& m : parser.MsgManager().Messages())
            if (m->MsgType == aType)
                out << m->Msg;
        return out;
    }
    QStringList texts() const {
        QStringList out;
        for (const Record& r : records)
            out << r.text;
        return out;
    }
    TTblData* table(const char* aName) const { return objs.GetTable(QString::fromLatin1(aName)); }
    TFldData* column(const char* aTable, const char* aColumn) const {
        return objs.GetTableField(QString::fromLatin1(aTable), QString::fromLatin1(aColumn));
    }
};

// Names of what an object uses, as "name" or "table.column".
QStringList usesOf(const TDbObj* aObj) {
    QStringList out;
    for (const TDependObj* e : aObj->UseOf()) {
        const auto* column = dynamic_cast<const TFldData*>(e->Obj);
        out << (column ? column->OwnName + QLatin1Char('.') + column->ObjName() : e->Obj->ObjName());
    }
    out.sort();
    return out;
}

QString symbolsOf(TIbParser& p, const QString& text) {
    p.SetText(text);
    QStringList out;
    for (int guard = 0; guard < 100; ++guard) {
        p.NextSy();
        if (p.Sy == kEofSymbol)
            break;
        QString s = p.SymbolWord(p.Sy);
        if (p.Sy == kIdentSymbol || p.Sy == kCharsetIntroducerSymbol)
            s += QLatin1Char(':') + p.Ident;
        else if (p.Sy == kStringSymbol || p.Sy == kIntegerSymbol)
            s += QLatin1Char(':') + p.StrVal;
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(TIbParser, SymbolsOfTheDialect) {
    struct Case {
        TIBSQLServerVersionType version;
        int dialect;
        const char* text;
        const char* symbols;
    };
    const Case cases[] = {
        // Double quotes: a string in dialect 1, a name (its case kept) in dialect 3.
        {st_Firebird_30, 1, "\"Mixed\"", "<String value>:Mixed"},
        {st_Firebird_30, 3, "\"Mixed\" \"\"", "<Ident>:Mixed <String value>:"},
        {st_Firebird_30, 3, "'text'", "<String value>:text"},
        // Keywords by version: DOMAIN is a name for Firebird 3.0.
        {st_Firebird_25, 1, "domain x", "DOMAIN <Ident>:X"},
        {st_Firebird_30, 1, "domain x", "<Ident>:DOMAIN <Ident>:X"},
        // Introducers, hexadecimal literals and the assignment from Firebird 2.5 on.
        {st_Firebird_30, 1, "_win1252 'a'", "_<charset>:_WIN1252 <String value>:a"},
        {st_Firebird_25, 1, "0x1F x'414' a:=b",
         "<Integer value>:1F <String value>:A\x04 <Ident>:A := <Ident>:B"},
        {st_Firebird_20, 1, "a:=b", "<Ident>:A <:> <=> <Ident>:B"},
    };
    for (const Case& c : cases) {
        TObjs objs;
        objs.IBServerOptions().SQLServerVersion = c.version;
        objs.IBServerOptions().SQLDialect = c.dialect;
        TIbParser p;
        p.Objs = &objs;
        EXPECT_EQ(symbolsOf(p, QString::fromLatin1(c.text)), QString::fromLatin1(c.symbols)) << c.text;
    }
    TObjs objs;
    objs.IBServerOptions().SQLServerVersion = st_Firebird_30;
    TIbParser p;
    p.Objs = &objs;
    p.SetText(QStringLiteral("0x7FFFFFFFFFFFFFFF 0xFFFFFFFFFFFFFFFF 0x1FFFFFFFFFFFFFFFF"));
    for (qint64 v : {std::numeric_limits<qint64>::max(), qint64(-1), qint64(0)}) {
        p.NextSy();
        EXPECT_EQ(p.IntVal, v) << p.StrVal.toStdString();
    }
}

TEST(TIbParser, OneRecordPerStatementWithItsWholeText) {
    const Parsed p(QStringLiteral(
        "CONNECT 'db.fdb' USER 'SYSDBA' PASSWORD 'secret';\n"
        "CREATE TABLE T (A INTEGER NOT NULL, B VARCHAR(10), CONSTRAINT PK_T PRIMARY KEY (A));\n"
        "/* a comment */ CREATE INDEX IX_B ON T (B);\n"
        "ALTER TABLE T ADD CONSTRAINT U_B UNIQUE (B), DROP C;\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P (X INTEGER) RETURNS (Y INTEGER) AS\n"
        "BEGIN\n  Y = X; -- in the body\n  SUSPEND;\nEND^\n"
        "SET TERM ; ^\n"
        "INSERT INTO T (A) VALUES (1);\n"
        "COMMIT WORK;\n"
        "GRANT SELECT ON T TO PUBLIC;\n"
        "COMMENT ON TABLE T IS 'Rows';\n"
        "EXECUTE PROCEDURE P 1;\n"
        "DROP INDEX IX_B;\n"
        "DROP DOMAIN D_X;\n"
        "RECONNECT;\n"
        "SET GENERATOR G TO 5;\n"
        "SELECT * FROM T"));
    EXPECT_EQ(p.errors(), QStringList());
    const std::vector<Record> expected = {
        {stConnect, "db.fdb", dboUnknown, odbSet, "", "CONNECT 'db.fdb' USER 'SYSDBA' PASSWORD 'secret'", 1},
        {stStatement, "T", dboTable, odbCreate, "",
         "CREATE TABLE T (A INTEGER NOT NULL, B VARCHAR(10), CONSTRAINT PK_T PRIMARY KEY (A))", 2},
        {stStatement, "IX_B", dboIndex, odbCreate, "", "CREATE INDEX IX_B ON T (B)", 3},
        {stStatement, "U_B", dboUnique, odbCreate, "", "ALTER TABLE T ADD CONSTRAINT U_B UNIQUE (B), DROP C",
         4},
        {stStatement, "P", dboProcedure, odbCreate, "",
         "CREATE PROCEDURE P (X INTEGER) RETURNS (Y INTEGER) AS\r\nBEGIN\r\n  Y = X; -- in the body\r\n  "
         "SUSPEND;\r\nEND",
         6},
        {stInsert, "T", dboTable, odbInsert, "", "INSERT INTO T (A) VALUES (1)", 12},
        {st_Commit, "COMMIT WORK", dboUnknown, odbCommit, "", "COMMIT WORK", 13},
        {stStatement, "T", dboGrant, odbCreate, "", "GRANT SELECT ON T TO PUBLIC", 14},
        {stStatement, "T", dboTable, odbDescription, "", "COMMENT ON TABLE T IS 'Rows'", 15},
        {stStatement, "P", dboProcedure, odbUnknown, "", "EXECUTE PROCEDURE P 1", 16},
        {stStatement, "IX_B", dboIndex, odbDrop, "", "DROP INDEX IX_B", 17},
        {stStatement, "D_X", dboDomain, odbDrop, "", "DROP DOMAIN D_X", 18},
        {stReconnect, "", dboUnknown, odbUnknown, "", "RECONNECT", 19},
        {stStatement, "G", dboGenerator, odbAlter, "", "SET GENERATOR G TO 5", 20},
        {stSelect, "", dboUnknown, odbUnknown, "", "SELECT * FROM T", 21},
    };
    ASSERT_EQ(p.records.size(), expected.size()) << p.texts().join(QStringLiteral("\n|")).toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        const Record& r = p.records[i];
        const Record& e = expected[i];
        EXPECT_EQ(r.text, e.text) << i;
        EXPECT_EQ(r.typ, e.typ) << r.text.toStdString();
        EXPECT_EQ(r.name, e.name) << r.text.toStdString();
        EXPECT_EQ(r.kind, e.kind) << r.text.toStdString();
        EXPECT_EQ(r.operation, e.operation) << r.text.toStdString();
        EXPECT_EQ(r.line, e.line) << r.text.toStdString();
    }
    // The connection data went to the schema; the password appears in no log line.
    EXPECT_EQ(p.objs.ConnectionOptions().DatabaseName, "db.fdb");
    EXPECT_EQ(p.objs.ConnectionOptions().UserName, "SYSDBA");
    EXPECT_EQ(p.objs.ConnectionOptions().Password, "secret");
    EXPECT_FALSE(p.log.join(QLatin1Char('\n')).contains(QLatin1String("secret")));
    EXPECT_TRUE(p.log.contains(QStringLiteral("Database connect: db.fdb")));
}

TEST(IBScriptStatements, SplitsAnUpdateScriptForTheExecutor) {
    const QStringList script = dravik::test::updateScriptOfEveryKind();
    struct Expected {
        TStatType typ;
        const char* text;
        int line;
        const char* name;
        TDbObject kind;
    };
    const Expected expected[] = {
        {stComment, "/* Server version: LI-V3.0.11 */", 0, "", dboUnknown},
        {stSetNames, "SET NAMES win1252", 1, "WIN1252", dboUnknown},
        {stSqlDialect, "SET SQL DIALECT 3", 2, "3", dboUnknown},
        {stConnect, "CONNECT '/data/a.fdb' USER 'SYSDBA' PASSWORD 'p;w'", 3, "/data/a.fdb", dboUnknown},
        {stSet, "SET AUTODDL ON", 4, "", dboUnknown},
        {stStatement, "CREATE TABLE T (S VARCHAR(10) DEFAULT ';', -- a ; here\r\n  N INTEGER /* ; */)", 6,
         "T", dboTable},
        {stProcedure, "CREATE PROCEDURE P1 RETURNS (X INTEGER) AS\r\nBEGIN X = 1; SUSPEND; END", 9, "P1",
         dboProcedure},
        {stComment, "/* between ^ the two */", 12, "", dboUnknown},
        {stTrigger, "CREATE OR ALTER TRIGGER TR FOR T BEFORE INSERT AS\r\nBEGIN NEW.S = 'a^b'; END", 13, "TR",
         dboTrigger},
        {stProcedure, "EXECUTE BLOCK AS BEGIN END", 15, "", dboUnknown},
        {stStatement, "CREATE VIEW V (N) AS\r\nSELECT N FROM T", 17, "V", dboView},
        {stStatement, "COMMENT ON TABLE T IS 'it''s; ok'", 19, "T", dboTable},
        {st_Commit, "COMMIT WORK", 20, "COMMIT WORK", dboUnknown},
        {stReconnect, "RECONNECT", 21, "", dboUnknown},
        {stSetBlobFile, "SET BLOBFILE 'blobs.lob'", 22, "blobs.lob", dboUnknown},
        {stInsert, "INSERT INTO T (N) VALUES (:H0000000A_00000000)", 23, "T", dboTable},
        {stUpdate, "UPDATE T SET N = 2", 24, "T", dboTable},
        {stDelete, "DELETE FROM T", 24, "T", dboTable},
        {stSelect, "select 1 from rdb$database", 25, "", dboUnknown},
        {stComment, "-- the end", 26, "", dboUnknown},
        {stStatement, "DROP TABLE T", 27, "T", dboTable},
    };
    TMsgManager messages;
    const std::vector<SplitStatement> got = IBScriptStatements(script, st_Firebird_30, &messages);
    EXPECT_FALSE(messages.IsErr()) << messages.ErrSummary().toStdString();
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].Text, QString::fromUtf8(expected[i].text));
        EXPECT_EQ(got[i].Typ, expected[i].typ) << got[i].Text.toStdString();
        EXPECT_EQ(got[i].Line, expected[i].line) << got[i].Text.toStdString();
        EXPECT_EQ(got[i].ObjName.toUpper(), QString::fromUtf8(expected[i].name).toUpper())
            << got[i].Text.toStdString();
        EXPECT_EQ(got[i].ObjType, expected[i].kind) << got[i].Text.toStdString();
    }
    // What cannot be read is reported with its line; the statements around it stay.
    TMsgManager bad;
    const std::vector<SplitStatement> rest =
        IBScriptStatements({"CREATE TABLE A (X INTEGER);", "FROB;", "DROP TABLE A;"}, st_Firebird_30, &bad);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[1].Text, "DROP TABLE A");
    ASSERT_EQ(bad.ErrCount(), 1);
    EXPECT_EQ(bad.Messages().front()->PosY, 2);
}

TEST(TIbParser, BodiesWithoutSetTermEndAtTheirBlock) {
    const Parsed p(QStringLiteral(
        "CREATE PROCEDURE P AS BEGIN X = 1; END;\n"
        "CREATE TRIGGER TR FOR T BEFORE INSERT AS\n"
        "  DECLARE VARIABLE V INTEGER = 0;\n"
        "BEGIN IF (NEW.A IS NULL) THEN BEGIN NEW.A = CASE WHEN V = 0 THEN 1 ELSE 2 END; END END;\n"
        "CREATE PROCEDURE Q AS\n"
        "  DECLARE PROCEDURE SUB (A INTEGER) AS BEGIN EXIT; END\n"
        "  DECLARE FUNCTION F RETURNS INTEGER;\n"
        "BEGIN EXECUTE PROCEDURE SUB(1); END;\n"
        "EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN I = 1; END;\n"
        "CREATE VIEW V (A) AS SELECT A FROM T WITH CHECK OPTION;\n"
        "CREATE TABLE U (A INTEGER);"));
    EXPECT_EQ(p.errors(), QStringList());
    ASSERT_EQ(p.records.size(), 6u) << p.texts().join(QStringLiteral("\n|")).toStdString();
    EXPECT_EQ(p.objs.GetProcedure(QStringLiteral("P"))->Body(), "BEGIN X = 1; END");
    EXPECT_EQ(p.objs.GetTrigger(QStringLiteral("TR"))->Body(),
              "AS\r\n  DECLARE VARIABLE V INTEGER = 0;\r\nBEGIN IF (NEW.A IS NULL) THEN BEGIN NEW.A = CASE "
              "WHEN V = 0 "
              "THEN 1 ELSE 2 END; END END");
    EXPECT_TRUE(p.objs.GetProcedure(QStringLiteral("Q"))
                    ->Body()
                    .endsWith(QLatin1String("BEGIN EXECUTE PROCEDURE SUB(1); END")));
    EXPECT_EQ(p.records[3].typ, stExecuteBlock);
    EXPECT_EQ(p.records[3].text, "EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN I = 1; END");
    EXPECT_EQ(p.objs.GetView(QStringLiteral("V"))->Body(), "SELECT A FROM T WITH CHECK OPTION");
    EXPECT_NE(p.table("U"), nullptr);
}

TEST(TIbParser, WhatABodyReaderRecordsIsNoStatementOfTheScript) {
    // A body reader that meets an EXECUTE BLOCK or a package member inside a body reports it;
    // the script's statement is the one around it.
    struct BodyReader : TIbParser {
        void ReadObjBody(TDbObj* aObj, int aPos) override {
            TStatement* st = nullptr;
            AddStatement(stExecuteBlock, QStringLiteral("INNER"), dboUnknown, odbUnknown, QString(), st);
            TIbParser::ReadObjBody(aObj, aPos);
        }
    };
    TObjs objs;
    BodyReader p;
    QStringList names;
    p.OnAddStatement = [&](QObject*, const QString&, TStatType, const QString& name, TDbObject, TDbOperation,
                           const QString&, TStatement*&) { names << name; };
    p.ParseScript({QStringLiteral("CREATE PROCEDURE P AS BEGIN END;"),
                   QStringLiteral("CREATE VIEW V AS SELECT 1 FROM T;")},
                  &objs);
    EXPECT_EQ(names, (QStringList{"P", "V"}));
}

TEST(TIbParser, SetTermSwitchesTheTerminatorAndBack) {
    const Parsed p(QStringLiteral("SET TERM ^ ;\n"
                                  "CREATE EXCEPTION E 'a;b'^\n"
                                  "SET TERM !! ^\n"
                                  "CREATE EXCEPTION F 'c'!!\n"
                                  "SET TERM ; !!\n"
                                  "CREATE EXCEPTION G 'd';"));
    EXPECT_EQ(p.errors(), QStringList());
    EXPECT_EQ(p.texts(),
              (QStringList{"CREATE EXCEPTION E 'a;b'", "CREATE EXCEPTION F 'c'", "CREATE EXCEPTION G 'd'"}));
    EXPECT_EQ(p.parser.TermStr(), ";");
    // SET TERM with nothing to switch to keeps the terminator.
    const Parsed q(QStringLiteral("SET TERM  ;\nCREATE EXCEPTION H 'e';"));
    EXPECT_EQ(q.errors(), QStringList{"SET TERM without a new terminator"});
    EXPECT_NE(q.objs.GetException(QStringLiteral("H")), nullptr);
}

TEST(TIbParser, AnErrorAffectsOnlyItsStatement) {
    struct Case {
        const char* bad;
        const char* error;
        int line;
    };
    const Case cases[] = {
        {"SHOW TABLES;", "Unknown statement: <Ident>", 2},
        {"CREATE TABLE X (A INTEGER;", "Missing: <)> (<Terminator>)", 2},
        {"CREATE TABLE X (A INTEGER\n, B );", "Missing: <Ident> (<)>)", 3},
        {"ALTER TABLE T ADD A INTEGER, ADD B INTEGER;", "Missing: <TERM> (<,>)", 2},
        {"DROP TABLE T U;", "Missing: <TERM> (<Ident>: U)", 2},
        {"CREATE SHADOW 1 'x';", "Unknown CREATE-statement", 2},
        {") ( , ;", "Missing/unknown: DDL-statement: <)>", 2},
        {"CREATE DOMAIN D AS INTEGER CHECK VALUE > 0;", "Missing: <(> (VALUE)", 2},
        {"CREATE TABLE X (A COMPUTED BY (B + (C);", "Missing: <)> (<;>)", 2},
        {"ALTER VIEW V AS SELECT 1 FROM RDB$DATABASE;", "Unknown ALTER statement.", 2},
        {"SET TERM ^ ;\nCREATE PROCEDURE X AS BEGIN IF (1 = 1) THEN BEGIN END^\nSET TERM ; ^",
         "Missing: END (<Terminator>)", 3},
    };
    for (const Case& c : cases) {
        const Parsed p(QStringLiteral("CREATE TABLE T (A INTEGER);\n") + QString::fromLatin1(c.bad) +
                       QStringLiteral("\nCREATE TABLE NEXT_ONE (B INTEGER);\nCREATE GENERATOR G;"));
        ASSERT_EQ(p.errors().size(), 1)
            << c.bad << ": " << p.errors().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(p.errors().front(), QString::fromLatin1(c.error)) << c.bad;
        EXPECT_EQ(p.parser.MsgManager().Messages().front()->PosY, c.line) << c.bad;
        EXPECT_NE(p.table("NEXT_ONE"), nullptr) << c.bad;
        EXPECT_NE(p.objs.GetGenerator(QStringLiteral("G")), nullptr) << c.bad;
    }
}

TEST(TIbParser, ARecordOfABadStatementHoldsTheWholeStatement) {
    // Part of a statement the parser could not read never reaches the executor as a statement.
    const Parsed p(QStringLiteral("DROP TABLE T U;\nALTER TABLE T DROP A B, DROP C;"));
    EXPECT_EQ(p.texts(), (QStringList{"DROP TABLE T U", "ALTER TABLE T DROP A B, DROP C"}));
}

TEST(TIbParser, TablesAndTheirColumns) {
    const Parsed p(QStringLiteral("CREATE DOMAIN D_CODE AS VARCHAR(20) DEFAULT 'x' NOT NULL;\n"
                                  "CREATE TABLE T (\n"
                                  "  A INTEGER NOT NULL PRIMARY KEY,\n"
                                  "  B VARCHAR(10) CHARACTER SET UTF8 COLLATE UNICODE_CI,\n"
                                  "  C CHAR(3) CHARACTER SET WIN1252,\n"
                                  "  D NUMERIC(15, 2) DEFAULT -1.5,\n"
                                  "  E DECIMAL(9),\n"
                                  "  F DOUBLE PRECISION,\n"
                                  "  G DATE DEFAULT 'NOW',\n"
                                  "  H TIMESTAMP DEFAULT CURRENT_TIMESTAMP,\n"
                                  "  I BLOB SUB_TYPE TEXT SEGMENT SIZE 4096,\n"
                                  "  J BLOB (1024, 1),\n"
                                  "  K SMALLINT [1:3, 5],\n"
                                  "  L BOOLEAN DEFAULT TRUE,\n"
                                  "  M D_CODE,\n"
                                  "  N D_CODE DEFAULT 'x',\n"
                                  "  O BIGINT GENERATED BY DEFAULT AS IDENTITY,\n"
                                  "  P COMPUTED BY (A * 2),\n"
                                  "  Q INTEGER REFERENCES T2 (A) ON DELETE CASCADE,\n"
                                  "  R VARCHAR(5) DEFAULT _UTF8 'y' CHECK (R <> ')')\n"
                                  ");"),
                   st_Firebird_30, QStringLiteral("WIN1252"));
    ASSERT_EQ(p.errors(), QStringList());
    // One record for the table; its constraints make none of their own.
    ASSERT_EQ(p.records.size(), 2u);
    const TTblData* t = p.table("T");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Flds.count(), 18);
    struct Col {
        const char* name;
        const char* type;
        const char* def;
        bool nullable;
    };
    const Col cols[] = {
        {"A", "INTEGER", "", false},
        {"B", "VARCHAR(10)", "", true},
        {"C", "CHAR(3)", "", true},
        {"D", "NUMERIC(15,2)", "-1.5", true},
        {"E", "DECIMAL(9)", "", true},
        {"F", "DOUBLE PRECISION", "", true},
        {"G", "DATE", "'NOW'", true},
        {"H", "DATE", "CURRENT_TIMESTAMP", true},
        {"I", "BLOB SUB_TYPE 1 SEGMENT SIZE 4096", "", true},
        {"J", "BLOB SUB_TYPE 1 SEGMENT SIZE 1024", "", true},
        {"K", "SMALLINT [1:3, 1:5]", "", true},
        {"L", "BOOLEAN", "TRUE", true},
        {"M", "D_CODE", "", true},
        {"N", "D_CODE", "", true},
        {"O", "BIGINT", "", true},
        {"P", "COMPUTED BY (A * 2)", "", true},
        {"Q", "INTEGER", "", true},
        {"R", "VARCHAR(5)", "_UTF8 'y'", true},
    };
    for (int i = 0; i < t->Flds.count(); ++i) {
        const TFldData* f = t->Flds[i];
        EXPECT_EQ(f->ObjName(), QString::fromLatin1(cols[i].name));
        EXPECT_EQ(f->Position, i);
        EXPECT_EQ(f->OwnName, "T");
        EXPECT_EQ(f->FieldTypeDef(), QString::fromLatin1(cols[i].type)) << cols[i].name;
        EXPECT_EQ(f->DefValue(), QString::fromLatin1(cols[i].def)) << cols[i].name;
        EXPECT_EQ(f->Nullable, cols[i].nullable) << cols[i].name;
    }
    // The character set of the database is not kept; another one is.
    EXPECT_EQ(p.column("T", "B")->CharSet, "UTF8");
    EXPECT_EQ(p.column("T", "B")->Collation, "UNICODE_CI");
    EXPECT_EQ(p.column("T", "C")->CharSet, "");
    EXPECT_TRUE(p.column("T", "O")->Identity);
    EXPECT_EQ(p.column("T", "D")->FieldLength, 0);
    EXPECT_EQ(p.column("T", "B")->CharLength, 10);
    // Column constraints: the key, the reference and the check.
    ASSERT_EQ(p.objs.Ctr.count(), 3);
    QStringList defs;
    for (const TCtrData* c : p.objs.Ctr)
        defs << c->Def();
    defs.sort();
    EXPECT_EQ(defs, (QStringList{"ALTER TABLE T ADD CHECK(R <> ')')",
                                 "ALTER TABLE T ADD FOREIGN KEY (Q) REFERENCES T2 (A) ON DELETE CASCADE",
                                 "ALTER TABLE T ADD PRIMARY KEY (A)"}));
    // Columns of a domain are linked to it.
    EXPECT_EQ(usesOf(p.column("T", "M")), QStringList{"D_CODE"});
}

TEST(TIbParser, DataTypesByServerVersion) {
    struct Case {
        TIBSQLServerVersionType version;
        const char* type;
        TDBFieldType fieldType;
        int precision;
    };
    const Case cases[] = {
        {st_Firebird_30, "BOOLEAN", iftBoolean, 0},
        {st_Firebird_25, "BOOLEAN", iftDomain, 0},
        {st_Firebird_40, "DECFLOAT", iftDecFloat, 34},
        {st_Firebird_40, "DECFLOAT(16)", iftDecFloat, 16},
        {st_Firebird_30, "DECFLOAT", iftDomain, 0},
        {st_Firebird_30, "CSTRING(8)", iftCstring, 0},
        {st_Firebird_40, "TIMESTAMP WITH TIME ZONE", iftTimeStamp, 0},
        {st_Firebird_40, "BINARY(16)", iftBinary, 0},
        {st_Firebird_40, "VARBINARY(16)", iftVarBinary, 0},
        {st_Yaffil_1x, "NUM(5,1)", iftNumeric, 5},
        {st_Firebird_30, "NCHAR VARYING (5)", iftVarchar, 0},
        {st_Firebird_30, "TYPE OF COLUMN T.A", iftDomain, 0},
    };
    for (const Case& c : cases) {
        const Parsed p(QStringLiteral("CREATE DOMAIN D AS ") + QString::fromLatin1(c.type) + QLatin1Char(';'),
                       c.version);
        EXPECT_EQ(p.errors(), QStringList()) << c.type;
        const TDmnData* d = p.objs.GetDomain(QStringLiteral("D"));
        ASSERT_NE(d, nullptr) << c.type;
        EXPECT_EQ(d->fData->FieldType, c.fieldType) << c.type;
        if (c.precision) {
            EXPECT_EQ(d->fData->Precision, c.precision) << c.type;
        }
    }
    const Parsed p(QStringLiteral("CREATE DOMAIN D AS TIMESTAMP WITH TIME ZONE;"), st_Firebird_40);
    EXPECT_TRUE(p.objs.GetDomain(QStringLiteral("D"))->fData->WithTimeZone);
}

TEST(TIbParser, DomainsWithTheirClauses) {
    // DOMAIN is a name for Firebird 4.0, and still starts a domain statement.
    const Parsed p(
        QStringLiteral("SET SQL DIALECT 3;\n"
                       "CREATE DOMAIN D_POS AS INTEGER DEFAULT 0 NOT NULL CHECK (VALUE > 0 AND VALUE <> 7);\n"
                       "CREATE DOMAIN \"D_Text\" VARCHAR(30) CHARACTER SET UTF8 COLLATE UNICODE CONSTRAINT "
                       "CHECK (VALUE IN ('a', ')'));\n"
                       "COMMENT ON DOMAIN D_POS IS 'Positive';"),
        st_Firebird_40);
    ASSERT_EQ(p.errors(), QStringList());
    const TDmnData* pos = p.objs.GetDomain(QStringLiteral("D_POS"));
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->Def(),
              "CREATE DOMAIN D_POS AS INTEGER DEFAULT 0 NOT NULL CHECK(VALUE > 0 AND VALUE <> 7)");
    EXPECT_EQ(pos->Description(), "Positive");
    const TDmnData* text = p.objs.GetDomain(QStringLiteral("D_Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->fData->CheckDef, "(VALUE IN ('a', ')'))");
    EXPECT_EQ(text->fData->Collation, "UNICODE");
    EXPECT_EQ(p.objs.IBServerOptions().SQLDialect, 3);
}

TEST(TIbParser, ConstraintsAndADuplicatePrimaryKey) {
    const Parsed p(QStringLiteral(
        "CREATE TABLE P (ID INTEGER NOT NULL, CODE VARCHAR(5), CONSTRAINT PK_P PRIMARY KEY (ID), UNIQUE "
        "(CODE));\n"
        "CREATE TABLE C (ID INTEGER, P_ID INTEGER, P_CODE VARCHAR(5),\n"
        "  CONSTRAINT FK_C_P FOREIGN KEY (P_ID) REFERENCES P (ID) ON UPDATE CASCADE ON DELETE SET NULL,\n"
        "  CONSTRAINT CHK_C CHECK (ID > 0));\n"
        "ALTER TABLE C ADD CONSTRAINT FK_C_CODE FOREIGN KEY (P_CODE) REFERENCES P (CODE) ON DELETE NO ACTION "
        "USING DESC INDEX IX_FK;\n"
        "ALTER TABLE P ADD CONSTRAINT PK_P2 PRIMARY KEY (CODE);\n"
        "ALTER TABLE C ADD CONSTRAINT FK_BAD FOREIGN KEY (ID) REFERENCES P (ID) ON DELETE RESTRICT;"));
    EXPECT_EQ(p.errors(), QStringList{"Unknown action into UPDATE/DELETE rule."});
    const TCtrData* fk = p.objs.GetConstraint(QStringLiteral("FK_C_P"));
    ASSERT_NE(fk, nullptr);
    EXPECT_EQ(fk->OnUpdate, udaCascade);
    EXPECT_EQ(fk->OnDelete, udaNull);
    EXPECT_EQ(fk->RefTblName(), "P");
    const TCtrData* code = p.objs.GetConstraint(QStringLiteral("FK_C_CODE"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->UsingIndex, "IX_FK");
    EXPECT_TRUE(code->UsingDescIndex);
    EXPECT_EQ(p.objs.GetConstraint(QStringLiteral("CHK_C"))->Body(), "(ID > 0)");
    // The second primary key of P is kept as a unique key, with the warning lines.
    EXPECT_EQ(p.objs.GetConstraint(QStringLiteral("PK_P"))->ctType(), ctPKey);
    EXPECT_EQ(p.objs.GetConstraint(QStringLiteral("PK_P2"))->ctType(), ctUnique);
    EXPECT_EQ(p.warnings(), (QStringList{"Duplicate Primary Key, Table: P (convert to Unique)",
                                         "ALTER TABLE P ADD CONSTRAINT PK_P PRIMARY KEY (ID)",
                                         "ALTER TABLE P ADD CONSTRAINT PK_P2 PRIMARY KEY (CODE)",
                                         "ALTER TABLE P ADD CONSTRAINT PK_P2 UNIQUE (CODE)", ""}));
    // After the parse: each foreign key is linked to its tables, their columns and the key it
    // references.
    EXPECT_EQ(usesOf(fk), (QStringList{"C", "C.P_ID", "P", "P.ID", "PK_P"}));
    // FK_C_CODE references P (CODE): both the unique key and the converted second primary key.
    int keys = 0;
    for (const TDependObj* e : code->UseOf())
        if (const auto* key = dynamic_cast<const TCtrData*>(e->Obj)) {
            EXPECT_EQ(key->ctType(), ctUnique);
            ++keys;
        }
    EXPECT_EQ(keys, 2);
}

TEST(TIbParser, KeysAForeignKeyCannotOutlive) {
    // A foreign key that names no columns references the primary key, so a drop of that key must
    // drop the foreign key first.
    const Parsed p(QStringLiteral("CREATE TABLE P (ID INTEGER NOT NULL, CONSTRAINT PK_P PRIMARY KEY (ID));\n"
                                  "CREATE TABLE C (P_ID INTEGER CONSTRAINT FK_C REFERENCES P);"));
    ASSERT_EQ(p.errors(), QStringList());
    const TCtrData* fk = p.objs.GetConstraint(QStringLiteral("FK_C"));
    ASSERT_NE(fk, nullptr);
    EXPECT_EQ(usesOf(fk), (QStringList{"C", "C.P_ID", "P", "PK_P"}));
    // A user depends on its login.
    TObjs& objs = const_cast<TObjs&>(p.objs);
    auto login = std::make_unique<TRolData>(&objs);
    login->setObjName(QStringLiteral("JOE"));
    login->UserType = usrLgn;
    auto user = std::make_unique<TRolData>(&objs);
    user->setObjName(QStringLiteral("JOE_USER"));
    user->UserType = usrUsr;
    user->LoginName = QStringLiteral("JOE");
    objs.AddObj(std::move(login));
    TRolData* u = objs.AddObj(std::move(user));
    const_cast<TIbParser&>(p.parser).Link_Depend();
    EXPECT_EQ(usesOf(u), QStringList{"JOE"});
}

TEST(TIbParser, IndicesAndTheirState) {
    const Parsed p(QStringLiteral("CREATE TABLE T (A INTEGER, B VARCHAR(5));\n"
                                  "CREATE UNIQUE DESC INDEX IX_AB ON T (A, B);\n"
                                  "CREATE INDEX IX_UP ON T COMPUTED BY (UPPER(B) || ')');\n"
                                  "CREATE ASC INDEX IX_X ON T (B);\n"
                                  "ALTER INDEX IX_X INACTIVE;\n"
                                  "CREATE UNIQUE BAD INDEX IX_Y ON T (A);"));
    EXPECT_EQ(p.errors(), QStringList{"Bad INDEX definition"});
    const TIdxData* ab = p.objs.GetIndex(QStringLiteral("IX_AB"));
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->Def(), "CREATE UNIQUE DESC INDEX IX_AB ON T(A, B)");
    EXPECT_EQ(usesOf(ab), (QStringList{"T", "T.A", "T.B"}));
    EXPECT_EQ(p.objs.GetIndex(QStringLiteral("IX_UP"))->Body(), "(UPPER(B) || ')')");
    EXPECT_FALSE(p.objs.GetIndex(QStringLiteral("IX_X"))->Active);
    EXPECT_TRUE(p.log.contains(QStringLiteral("Alter index: CREATE INDEX IX_X ON T(B)")));
}

TEST(TIbParser, AnIndexThatOnlyEnforcesAConstraintIsRemoved) {
    const Parsed p(QStringLiteral("CREATE TABLE T (A INTEGER NOT NULL, CONSTRAINT PK_T PRIMARY KEY (A));\n"
                                  "CREATE UNIQUE INDEX PK_T ON T (A);\n"
                                  "CREATE INDEX IX_A ON T (A);"));
    EXPECT_EQ(p.objs.GetIndex(QStringLiteral("PK_T")), nullptr);
    EXPECT_NE(p.objs.GetIndex(QStringLiteral("IX_A")), nullptr);
    EXPECT_TRUE(
        p.log.contains(QStringLiteral("Remove index: CREATE UNIQUE INDEX PK_T ON T(A)\r\nfor constraint: "
                                      "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (A)")));
}

TEST(TIbParser, ViewsAndTheirColumns) {
    const Parsed p(QStringLiteral("CREATE DOMAIN D AS INTEGER;\n"
                                  "CREATE TABLE T (A D, B INTEGER);\n"
                                  "CREATE VIEW V (X, Y) AS\n  SELECT A, B FROM T;\n"
                                  "RECREATE VIEW V (X) AS SELECT A FROM T WHERE B > 0;"));
    ASSERT_EQ(p.errors(), QStringList());
    const TViwData* v = p.objs.GetView(QStringLiteral("V"));
    ASSERT_NE(v, nullptr);
    // RECREATE replaces the view read before.
    EXPECT_EQ(v->Body(), "SELECT A FROM T WHERE B > 0");
    ASSERT_EQ(v->Flds.count(), 1);
    EXPECT_EQ(v->Flds[0]->ObjName(), "X");
    EXPECT_EQ(p.records[3].operation, odbAlter);
    EXPECT_TRUE(p.warnings().isEmpty());
}

TEST(TIbParser, RoutinesReadAgainKeepTheirObjectAndDescriptions) {
    const Parsed p(QStringLiteral(
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P (A INTEGER, B VARCHAR(10) = 'x') RETURNS (C DOUBLE PRECISION) AS\n"
        "BEGIN SUSPEND; END^\n"
        "SET TERM ; ^\n"
        "DESCRIBE PARAMETER A PROCEDURE P 'first';\n"
        "COMMENT ON PARAMETER P.C IS 'result';\n"
        "SET TERM ^ ;\n"
        "ALTER PROCEDURE P (A INTEGER, B VARCHAR(20)) RETURNS (C DOUBLE PRECISION) AS\n"
        "BEGIN C = A; SUSPEND; END^\n"
        "CREATE FUNCTION F (X INTEGER) RETURNS INTEGER DETERMINISTIC AS BEGIN RETURN X; END^\n"));
    ASSERT_EQ(p.errors(), QStringList());
    const TPrcData* prc = p.objs.GetProcedure(QStringLiteral("P"));
    ASSERT_NE(prc, nullptr);
    EXPECT_EQ(p.objs.Prc.count(), 2);
    EXPECT_EQ(prc->Body(), "BEGIN C = A; SUSPEND; END");
    ASSERT_EQ(prc->Params.count(), 2);
    EXPECT_EQ(prc->Params[0]->Description(), "first");
    EXPECT_EQ(prc->Params[1]->FieldTypeDef(), "VARCHAR(20)");
    EXPECT_EQ(prc->Returns[0]->Description(), "result");
    EXPECT_EQ(p.records[0].operation, odbCreate);
    EXPECT_EQ(p.records[3].operation, odbAlter);
    // The DESCRIBE record carries the description it set.
    EXPECT_EQ(p.records[1].typ, stDescription);
    EXPECT_EQ(p.records[1].owner, "P");
    const TPrcData* f = p.objs.GetProcedure(QStringLiteral("F"));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Func);
    ASSERT_EQ(f->Returns.count(), 1);
    EXPECT_TRUE(f->Returns[0]->FncDeterministic);
    EXPECT_EQ(f->Body(), "BEGIN RETURN X; END");
}

TEST(TIbParser, TriggersAndTheirTypeCodes) {
    struct Case {
        const char* header;
        const char* owner;
        qint64 typ;
        TBefAftType befAft;
        int position;
        const char* eventType;
    };
    const Case cases[] = {
        {"FOR T BEFORE INSERT OR UPDATE POSITION 5", "T", 17, baBefore, 5, ""},
        {"FOR T ACTIVE AFTER DELETE", "T", 6, baAfter, 0, ""},
        {"FOR T INACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 2", "T", 114, baAfter, 2, ""},
        {"ON CONNECT", "DATABASE", 8192, baUnknown, 0, "CONNECT"},
        {"ACTIVE ON TRANSACTION COMMIT POSITION 1", "DATABASE", 8195, baUnknown, 1, "TRANSACTION COMMIT"},
        {"ACTIVE BEFORE CREATE TABLE OR DROP TABLE", "DATABASE", 16394, baBefore, 0, ""},
        {"AFTER ANY DDL STATEMENT", "DATABASE", Q_INT64_C(9223372036854767615), baAfter, 0, ""},
    };
    for (const Case& c : cases) {
        const Parsed p(QStringLiteral("CREATE TABLE T (A INTEGER);\nSET TERM ^ ;\nCREATE TRIGGER TR ") +
                       QString::fromLatin1(c.header) + QStringLiteral(" AS BEGIN END^"));
        EXPECT_EQ(p.errors(), QStringList()) << c.header;
        const TTrgData* t = p.objs.GetTrigger(QStringLiteral("TR"));
        ASSERT_NE(t, nullptr) << c.header;
        EXPECT_EQ(t->OwnName(), QString::fromLatin1(c.owner)) << c.header;
        EXPECT_EQ(t->Typ, c.typ) << c.header;
        EXPECT_EQ(t->BefAft, c.befAft) << c.header;
        EXPECT_EQ(t->Position, c.position) << c.header;
        EXPECT_EQ(t->EventType, QString::fromLatin1(c.eventType)) << c.header;
        EXPECT_EQ(t->Body(), "AS BEGIN END") << c.header;
    }
    // ALTER TRIGGER without FOR keeps its table; one that is unknown is created.
    const Parsed p(QStringLiteral("CREATE TABLE T (A INTEGER);\nSET TERM ^ ;\n"
                                  "CREATE TRIGGER TR FOR T BEFORE INSERT POSITION 3 AS BEGIN END^\n"
                                  "ALTER TRIGGER TR INACTIVE^\n"
                                  "ALTER TRIGGER TR2 FOR T AFTER UPDATE AS BEGIN NEW.A = 1; END^"));
    ASSERT_EQ(p.errors(), QStringList());
    const TTrgData* tr = p.objs.GetTrigger(QStringLiteral("TR"));
    EXPECT_EQ(tr->OwnName(), "T");
    EXPECT_FALSE(tr->Active);
    EXPECT_EQ(tr->Typ, 1);
    EXPECT_EQ(tr->Position, 3);
    EXPECT_EQ(tr->Body(), "AS BEGIN END");
    EXPECT_EQ(p.records[2].operation, odbAlter);
    ASSERT_NE(p.objs.GetTrigger(QStringLiteral("TR2")), nullptr);
    EXPECT_EQ(p.records[3].operation, odbCreate);
    EXPECT_EQ(usesOf(tr), QStringList{"T"});
    // An event the server does not know is reported.
    const Parsed bad(QStringLiteral("SET TERM ^ ;\nCREATE TRIGGER TR ON START AS BEGIN END^"));
    EXPECT_EQ(bad.errors().value(0), "Unknown event for database trigger");
}

TEST(TIbParser, SmallObjectsAndTheirStatements) {
    const Parsed p(QStringLiteral(
        "CREATE GENERATOR G1;\n"
        "CREATE SEQUENCE G2 START WITH 100 INCREMENT BY 5;\n"
        "SET GENERATOR G1 TO -7;\n"
        "CREATE EXCEPTION E1 'It''s wrong';\n"
        "ALTER EXCEPTION E1 'Changed';\n"
        "DECLARE EXTERNAL FUNCTION F_ABS DOUBLE PRECISION BY DESCRIPTOR, CSTRING(20) NULL\n"
        "  RETURNS DOUBLE PRECISION BY VALUE FREE_IT ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf';\n"
        "DECLARE EXTERNAL FUNCTION F_P INTEGER RETURNS PARAMETER 1 ENTRY_POINT 'p' MODULE_NAME 'm';\n"
        "CREATE COLLATION C_CI FOR UTF8 FROM UNICODE NO PAD CASE INSENSITIVE ACCENT SENSITIVE 'LOCALE=en';\n"
        "CREATE COLLATION C_EXT FOR WIN1252 FROM EXTERNAL ('EXT_NAME') PAD SPACE;\n"
        "CREATE ROLE R1;\n"
        "SET NAMES UTF8;\n"
        "CREATE GLOBAL TEMPORARY TABLE TMP (A INTEGER) ON COMMIT PRESERVE ROWS;\n"
        "CREATE PACKAGE PK AS BEGIN FUNCTION F1 RETURNS INTEGER; END;\n"
        "CREATE PACKAGE BODY PK AS BEGIN FUNCTION F1 RETURNS INTEGER AS BEGIN RETURN 1; END END;"));
    ASSERT_EQ(p.errors(), QStringList());
    EXPECT_EQ(p.objs.GetGenerator(QStringLiteral("G1"))->Value, -7);
    EXPECT_EQ(p.objs.GetGenerator(QStringLiteral("G2"))->StartWith, "100");
    EXPECT_EQ(p.objs.GetGenerator(QStringLiteral("G2"))->IncrementBy, "5");
    EXPECT_EQ(p.objs.GetException(QStringLiteral("E1"))->Msg, "Changed");
    const TUdfData* abs = p.objs.GetFunction(QStringLiteral("F_ABS"));
    ASSERT_NE(abs, nullptr);
    ASSERT_EQ(abs->PrmList.count(), 2);
    EXPECT_TRUE(abs->PrmList[0]->FncByDescriptor);
    EXPECT_EQ(abs->PrmList[1]->FieldTypeDef(), "CSTRING(20)");
    EXPECT_TRUE(abs->RtnFld->FncByValue);
    EXPECT_TRUE(abs->FreeIt);
    EXPECT_EQ(abs->EntryPoint, "IB_UDF_abs");
    EXPECT_EQ(abs->ModuleName, "ib_udf");
    EXPECT_EQ(p.objs.GetFunction(QStringLiteral("F_P"))->RtnFld->FncParameter, 1);
    const TCltData* ci = p.objs.GetCollation(QStringLiteral("C_CI"));
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(ci->Charset, "UTF8");
    EXPECT_EQ(ci->BaseCollation, "UNICODE");
    EXPECT_FALSE(ci->CaseSensitive);
    EXPECT_TRUE(ci->AccentSensitive);
    EXPECT_EQ(ci->Attributes, "LOCALE=en");
    EXPECT_EQ(p.objs.GetCollation(QStringLiteral("C_EXT"))->ExtCollation, "EXT_NAME");
    EXPECT_TRUE(p.objs.GetCollation(QStringLiteral("C_EXT"))->PadSpace);
    EXPECT_NE(p.objs.GetRole(QStringLiteral("R1")), nullptr);
    EXPECT_EQ(p.objs.IBServerOptions().DBCharSet(), "UTF8");
    const TTblData* tmp = p.table("TMP");
    ASSERT_NE(tmp, nullptr);
    EXPECT_TRUE(tmp->GlobalTemporary);
    EXPECT_EQ(tmp->TblOnCommit, tocPreserve);
    const TPkgData* pk = p.objs.GetPackage(QStringLiteral("PK"));
    ASSERT_NE(pk, nullptr);
    EXPECT_EQ(pk->HeaderBody, "BEGIN FUNCTION F1 RETURNS INTEGER; END");
    EXPECT_EQ(pk->Body(), "BEGIN FUNCTION F1 RETURNS INTEGER AS BEGIN RETURN 1; END END");
    // One record per statement, in order.
    EXPECT_EQ(p.records.size(), 14u);
}

TEST(TIbParser, GrantsAndTheirKinds) {
    const Parsed p(QStringLiteral("CREATE TABLE T (A INTEGER);\nCREATE VIEW V AS SELECT A FROM T;\n"
                                  "CREATE ROLE MANAGER;\nCREATE PROCEDURE P AS BEGIN END;\n"
                                  "GRANT SELECT, UPDATE (A) ON T TO MANAGER WITH GRANT OPTION;\n"
                                  "GRANT ALL ON V TO USER JOE;\n"
                                  "GRANT EXECUTE ON PROCEDURE P TO PROCEDURE P;\n"
                                  "GRANT MANAGER TO ANN WITH ADMIN OPTION;\n"
                                  "GRANT SELECT ON IBE$LOG TO ANN;\n"
                                  "GRANT SELECT ON T TO ANN WITH SOMETHING;"));
    EXPECT_EQ(p.errors(), QStringList{"Must be: with GRANT/ADMIN option"});
    ASSERT_EQ(p.objs.Gnt.count(), 5);
    std::map<QString, const TGntData*> byText;
    for (const TGntData* g : p.objs.Gnt)
        byText[g->ObjKeyDef()] = g;
    const TGntData* toRole =
        byText[QStringLiteral("GRANT SELECT, UPDATE (A) ON T TO ROLE MANAGER WITH GRANT OPTION")];
    if (!toRole) {
        for (const auto& [k, g] : byText)
            ADD_FAILURE() << k.toStdString();
        return;
    }
    EXPECT_EQ(toRole->GntObjType, dboTable);
    EXPECT_EQ(toRole->GntUserType, dboRole);
    EXPECT_EQ(toRole->CmpGrantType, coRoleGrant);
    EXPECT_EQ(toRole->Option, 1);
    EXPECT_EQ(toRole->Line, 5);
    EXPECT_EQ(usesOf(toRole), (QStringList{"MANAGER", "T"}));
    const TGntData* all = byText[QStringLiteral("GRANT ALL ON V TO JOE")];
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->GntObjType, dboView);
    EXPECT_EQ(all->CmpGrantType, coUserGrant);
    const TGntData* exec = byText[QStringLiteral("GRANT EXECUTE ON PROCEDURE P TO PROCEDURE P")];
    ASSERT_NE(exec, nullptr);
    EXPECT_EQ(exec->CmpGrantType, coObjGrant);
    const TGntData* member = byText[QStringLiteral("GRANT MANAGER TO ANN WITH ADMIN OPTION")];
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GntObjType, dboRole);
    EXPECT_EQ(member->CmpGrantType, coUserGrant);
}

TEST(TIbParser, DescriptionsOfKnownObjects) {
    const Parsed p(QStringLiteral("CREATE TABLE T (A INTEGER);\nCREATE VIEW V (X) AS SELECT A FROM T;\n"
                                  "CREATE ROLE R;\nCREATE GENERATOR G;\n"
                                  "DESCRIBE TABLE T 'Table';\n"
                                  "DESCRIBE FIELD A TABLE T 'Column';\n"
                                  "DESCRIBE FIELD X VIEW V 'View column';\n"
                                  "DESCRIBE ROLE R 'Role';\n"
                                  "DESCRIBE SEQUENCE G 'Generator';\n"
                                  "DESCRIBE TABLE MISSING 'Nothing';\n"
                                  "COMMENT ON COLUMN V.X IS 'Again';\n"
                                  "COMMENT ON GENERATOR G IS NULL;\n"
                                  "DESCRIBE DATABASE 'x';\n"
                                  "COMMENT ON DATABASE IS 'x';\n"
                                  "COMMENT ON TABLE T IS 5;"));
    EXPECT_EQ(p.errors(), (QStringList{"Unknown DESCRIBE statement.", "Unknown Comment-statement",
                                       "Invalid comment text"}));
    EXPECT_EQ(p.table("T")->Description(), "Table");
    EXPECT_EQ(p.column("T", "A")->Description(), "Column");
    EXPECT_EQ(p.objs.GetViewField(QStringLiteral("V"), QStringLiteral("X"))->Description(), "Again");
    EXPECT_EQ(p.objs.GetRole(QStringLiteral("R"))->Description(), "Role");
    EXPECT_EQ(p.objs.GetGenerator(QStringLiteral("G"))->Description(), "");
    const Record& field = p.records[5];
    EXPECT_EQ(field.typ, stDescription);
    EXPECT_EQ(field.kind, dboField);
    EXPECT_EQ(field.owner, "T");
    EXPECT_EQ(p.records[9].name, "MISSING");
}

// DROP, DESCRIBE and COMMENT ON name a kind by its word before the object's name; the words that
// are keywords only in some versions (DOMAIN, ROLE, ...) are read in both kinds of version.
TEST(TIbParser, TheWordBeforeANameGivesTheKindOfTheObject) {
    const QString schema = QStringLiteral(
        "CREATE DOMAIN D_X INTEGER;\nCREATE EXCEPTION E_X 'x';\nCREATE GENERATOR G_X;\n"
        "CREATE TABLE T (A INTEGER);\nCREATE INDEX I_X ON T (A);\nCREATE PROCEDURE P AS BEGIN END;\n"
        "CREATE ROLE R;\nCREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN END;\n"
        "CREATE VIEW V AS SELECT A FROM T;\n"
        "DECLARE EXTERNAL FUNCTION F RETURNS INTEGER BY VALUE ENTRY_POINT 'f' MODULE_NAME 'm';\n");
    struct Named {
        const char* word;        // DESCRIBE's word
        const char* droppedWord; // the word of DROP and COMMENT ON
        TDbObject kind;
        const char* name;
        TDbObj* (*find)(const TObjs&);
    };
    const Named named[] = {
        {"DOMAIN", "DOMAIN", dboDomain, "D_X", [](const TObjs& o) -> TDbObj* { return o.GetDomain("D_X"); }},
        {"EXCEPTION", "EXCEPTION", dboException, "E_X",
         [](const TObjs& o) -> TDbObj* { return o.GetException("E_X"); }},
        {"GENERATOR", "GENERATOR", dboGenerator, "G_X",
         [](const TObjs& o) -> TDbObj* { return o.GetGenerator("G_X"); }},
        {"SEQUENCE", "SEQUENCE", dboGenerator, "G_X",
         [](const TObjs& o) -> TDbObj* { return o.GetGenerator("G_X"); }},
        {"INDEX", "INDEX", dboIndex, "I_X", [](const TObjs& o) -> TDbObj* { return o.GetIndex("I_X"); }},
        {"PROCEDURE", "PROCEDURE", dboProcedure, "P",
         [](const TObjs& o) -> TDbObj* { return o.GetProcedure("P"); }},
        {"ROLE", "ROLE", dboRole, "R", [](const TObjs& o) -> TDbObj* { return o.GetRole("R"); }},
        {"TABLE", "TABLE", dboTable, "T", [](const TObjs& o) -> TDbObj* { return o.GetTable("T"); }},
        {"TRIGGER", "TRIGGER", dboTrigger, "TR",
         [](const TObjs& o) -> TDbObj* { return o.GetTrigger("TR"); }},
        {"VIEW", "VIEW", dboView, "V", [](const TObjs& o) -> TDbObj* { return o.GetView("V"); }},
        {"FUNCTION", "EXTERNAL FUNCTION", dboFunction, "F",
         [](const TObjs& o) -> TDbObj* { return o.GetFunction("F"); }},
    };
    for (TIBSQLServerVersionType version : {st_InterBase_6x, st_Firebird_30}) {
        for (const Named& n : named) {
            SCOPED_TRACE(testing::Message() << n.word << " in version " << int(version));
            const struct {
                QString statement;
                TDbOperation operation;
            } forms[] = {
                {QStringLiteral("DROP %1 %2;").arg(QLatin1String(n.droppedWord), QLatin1String(n.name)),
                 odbDrop},
                {QStringLiteral("DESCRIBE %1 %2 'said';").arg(QLatin1String(n.word), QLatin1String(n.name)),
                 odbDescription},
                {QStringLiteral("COMMENT ON %1 %2 IS 'said';")
                     .arg(QLatin1String(n.droppedWord), QLatin1String(n.name)),
                 odbDescription},
            };
            for (const auto& form : forms) {
                SCOPED_TRACE(form.statement.toStdString());
                const Parsed p(schema + form.statement, version);
                EXPECT_EQ(p.errors(), QStringList());
                ASSERT_FALSE(p.records.empty());
                const Record& r = p.records.back();
                EXPECT_EQ(r.kind, n.kind);
                EXPECT_EQ(r.name, n.name);
                EXPECT_EQ(r.operation, form.operation);
                ASSERT_NE(n.find(p.objs), nullptr);
                EXPECT_EQ(n.find(p.objs)->Description(), form.operation == odbDescription ? "said" : "");
            }
        }
    }
    // FUNCTION alone is DESCRIBE's word only.
    EXPECT_EQ(Parsed(schema + QStringLiteral("DROP FUNCTION F;")).errors().value(0),
              "Unknown DROP statement");
    EXPECT_EQ(Parsed(schema + QStringLiteral("COMMENT ON FUNCTION F IS 'said';")).errors().value(0),
              "Unknown Comment-statement");
}

// The words after ON and TO set the kinds of a grant's object and grantee, and the kinds decide
// what the grant is linked to.
TEST(TIbParser, GrantWordsGiveTheKindsOfObjectAndGrantee) {
    const QString schema = QStringLiteral(
        "CREATE TABLE T (A INTEGER);\nCREATE VIEW V AS SELECT A FROM T;\nCREATE PROCEDURE P AS BEGIN END;\n"
        "CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN END;\n");
    const struct {
        const char* grant;
        TDbObject object;
        TDbObject grantee;
        QStringList uses;
    } cases[] = {
        {"GRANT SELECT ON TABLE T TO JOE", dboTable, dboUser, {"T"}},
        {"GRANT SELECT ON T TO USER JOE", dboTable, dboUser, {"T"}},
        {"GRANT SELECT ON VIEW V TO PROCEDURE P", dboView, dboProcedure, {"P", "V"}},
        {"GRANT EXECUTE ON PROCEDURE P TO TRIGGER TR", dboProcedure, dboTrigger, {"P", "TR"}},
        {"GRANT SELECT ON TRIGGER TR TO VIEW V", dboTrigger, dboView, {"TR", "V"}},
        {"GRANT EXECUTE ON PACKAGE PK TO PACKAGE PK2", dboPackage, dboPackage, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.grant);
        const Parsed p(schema + QLatin1String(c.grant) + QLatin1Char(';'));
        EXPECT_EQ(p.errors(), QStringList());
        ASSERT_EQ(p.objs.Gnt.count(), 1);
        const TGntData* g = p.objs.Gnt.object(0);
        EXPECT_EQ(g->GntObjType, c.object);
        EXPECT_EQ(g->GntUserType, c.grantee);
        EXPECT_EQ(usesOf(g), c.uses);
    }
}

TEST(TIbParser, ConnectPasswordNeverReachesAMessage) {
    const Parsed p(QStringLiteral("CREATE DATABASE 'new.fdb' USER 'SYSDBA' PASSWORD masterkey PAGE_SIZE 8192 "
                                  "DEFAULT CHARACTER SET win1252 COLLATION WIN_PTBR;\n"
                                  "CONNECT 'x.fdb' ROLE 'R' PASSWORD 'p2' WHATEVER;"));
    const QString all =
        p.errors().join(QLatin1Char('\n')) + p.shown.join(QLatin1Char('\n')) + p.log.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QLatin1String("MASTERKEY"), Qt::CaseInsensitive)) << all.toStdString();
    EXPECT_EQ(p.errors(),
              (QStringList{"Missing: <String value> (<Ident>)", "Unknown token in DB-declaration."}));
    EXPECT_EQ(p.objs.IBServerOptions().IBDatabaseOptions.PageSize, 8192);
    EXPECT_EQ(p.objs.IBServerOptions().DBCharSet(), "WIN1252");
    EXPECT_EQ(p.objs.ConnectionOptions().Password, "p2");
    EXPECT_EQ(p.objs.ConnectionOptions().RoleName, "R");
    EXPECT_EQ(p.records[0].typ, stCreateDb);
}

TEST(TIbParser, DomainUsersAndViewsOnThem) {
    const Parsed p(QStringLiteral("CREATE DOMAIN D AS INTEGER;\nCREATE TABLE T (A D, B INTEGER);"));
    TObjs& objs = const_cast<TObjs&>(p.objs);
    // A view that reads a column of the domain (as the body parser links it) depends on the domain.
    auto view = std::make_unique<TViwData>(&objs);
    view->setObjName(QStringLiteral("V"));
    TViwData* v = objs.AddObj(std::move(view));
    ASSERT_NE(v, nullptr);
    objs.LinkDepend(v, p.table("T"), QStringLiteral("A"));
    const_cast<TIbParser&>(p.parser).Link_Depend();
    EXPECT_EQ(usesOf(v), (QStringList{"D", "T.A"}));
    EXPECT_EQ(usesOf(p.column("T", "A")), QStringList{"D"});
}

TEST(TIbParser, InputFilesOfAnExtractorsScript) {
    QTemporaryDir dir;
    kelb::test::writeFile(
        dir.filePath(QStringLiteral("main.sql")),
        "CREATE TABLE T (A INTEGER);\nINPUT 'part.sql';\nCREATE TABLE AFTER_PART (A INTEGER);\n");
    kelb::test::writeFile(dir.filePath(QStringLiteral("part.sql")),
                          "CREATE GENERATOR G;\nCREATE TABLE BAD (A INTEGER;\nINPUT 'deeper.sql';\n");
    TDBStructure structure;
    TCustomExtract extractor;
    extractor.setDBStructure(&structure);
    QStringList shown;
    TIbParser p(&extractor);
    p.OnErrorMessage = [&](QObject*, const QString& text) { shown << text; };
    p.setScriptFileName(dir.filePath(QStringLiteral("main.sql")));
    p.ParseFile(dir.filePath(QStringLiteral("main.sql")), structure.Metadata());
    TObjs* objs = structure.Metadata();
    EXPECT_NE(objs->GetTable(QStringLiteral("T")), nullptr);
    EXPECT_NE(objs->GetGenerator(QStringLiteral("G")), nullptr);
    EXPECT_NE(objs->GetTable(QStringLiteral("AFTER_PART")), nullptr);
    // The included file's errors count for the whole parse, with their own file and line.
    ASSERT_EQ(p.MsgManager().ErrCount(), 2);
    const TMsgData& first = *p.MsgManager().Messages()[0];
    EXPECT_EQ(first.FileName, dir.filePath(QStringLiteral("part.sql")));
    EXPECT_EQ(first.PosY, 2);
    EXPECT_EQ(p.MsgManager().Messages()[1]->Msg, "INPUT files are not read here: deeper.sql");
    // A parser without an extractor reads no INPUT file and says so.
    const Parsed plain(QStringLiteral("INPUT 'part.sql';\nCREATE TABLE X (A INTEGER);"));
    EXPECT_EQ(plain.errors(), QStringList{"INPUT files are not read here: part.sql"});
    EXPECT_NE(plain.table("X"), nullptr);
}

TEST(TIbParser, ObjectsOfAnExtractorPassItsMasks) {
    TDBStructure structure;
    TCustomExtract extractor;
    extractor.setDBStructure(&structure);
    extractor.setExcludeObjsNames({QStringLiteral("TMP_%")});
    TIbParser p(&extractor);
    p.OnErrorMessage = [](QObject*, const QString&) {};
    p.ParseScript(
        {QStringLiteral("CREATE TABLE TMP_X (A INTEGER);"), QStringLiteral("CREATE TABLE KEEP (A INTEGER);")},
        structure.Metadata());
    EXPECT_EQ(structure.Metadata()->GetTable(QStringLiteral("TMP_X")), nullptr);
    EXPECT_NE(structure.Metadata()->GetTable(QStringLiteral("KEEP")), nullptr);
}

// =============================================================================================
// Scripts that cannot be read

namespace {

// Parses a script with the body parser the comparer's flows use; the time it takes is measured by
// the parser benchmark, an endless loop ends the test by its time limit.
void expectEnds(const QString& aScript, const char* aWhat, int aErrors = -1) {
    TObjs objs;
    TIbExParser p;
    p.OnErrorMessage = [](QObject*, const QString&) {};
    p.OnLogNextLine = [](QObject*, const QString&) {};
    p.ParseScript(splitTextLines(aScript), &objs);
    p.Link_Depend();
    if (aErrors >= 0) {
        EXPECT_EQ(p.MsgManager().ErrCount(), aErrors)
            << aWhat << ": " << p.MsgManager().ErrSummary().left(300).toStdString();
    }
}

} // namespace

TEST(TIbParser, HostileScriptsEndWithAnError) {
    // Binary bytes: one error naming the line, then the parse ends.
    {
        QByteArray bytes(1 << 20, Qt::Uninitialized);
        QRandomGenerator rng(7);
        for (char& b : bytes)
            b = char(rng.bounded(256));
        const QString text = QString::fromLatin1(bytes);
        TObjs objs;
        TIbExParser p;
        p.OnErrorMessage = [](QObject*, const QString&) {};
        p.ParseScript(splitTextLines(text), &objs);
        EXPECT_TRUE(p.MsgManager().IsErr());
    }
    // Statements of megabytes.
    QString columns;
    for (int i = 0; i < 40000; ++i)
        columns += QStringLiteral("  COLUMN_%1 VARCHAR(20) DEFAULT 'x',\n").arg(i);
    expectEnds(QStringLiteral("CREATE TABLE BIG (\n") + columns + QStringLiteral("  LAST INTEGER);"),
               "a table of 40000 columns", 0);
    QString values;
    for (int i = 0; i < 100000; ++i)
        values += QStringLiteral("(%1, 'value %1'), ").arg(i);
    expectEnds(QStringLiteral("INSERT INTO T VALUES ") + values + QStringLiteral("(0, '');"),
               "an insert of 3 megabytes", 0);
    QString body;
    for (int i = 0; i < 50000; ++i)
        body +=
            QStringLiteral("  IF (X = %1) THEN BEGIN Y = CASE WHEN X > 0 THEN 1 ELSE 2 END; END\n").arg(i);
    expectEnds(QStringLiteral("CREATE PROCEDURE P (X INTEGER) RETURNS (Y INTEGER) AS BEGIN\n") + body +
                   QStringLiteral("END;"),
               "a procedure of 3 megabytes", 0);
    // Unbalanced and deeply nested parentheses, unclosed blocks, strings and comments.
    expectEnds(QStringLiteral("CREATE TABLE T (A INTEGER CHECK ") + QString(200000, QLatin1Char('(')) +
                   QStringLiteral(");\nCREATE TABLE U (A INTEGER);"),
               "200000 open parentheses", 1);
    expectEnds(QStringLiteral("CREATE TABLE T (A INTEGER") + QString(200000, QLatin1Char(')')) +
                   QStringLiteral(";"),
               "200000 closing parentheses", 1);
    expectEnds(QStringLiteral("SET TERM ^ ;\nCREATE PROCEDURE P AS ") +
                   QString(200000, QLatin1Char(' ')).replace(QLatin1String(" "), QLatin1String("BEGIN ")),
               "200000 unclosed blocks", 1);
    expectEnds(QStringLiteral("CREATE EXCEPTION E '") + QString(3000000, QLatin1Char('x')),
               "an unclosed string of 3 megabytes", 1);
    expectEnds(QStringLiteral("CREATE TABLE T (A INTEGER); /*") + QString(3000000, QLatin1Char('x')),
               "an unclosed comment of 3 megabytes", 1);
    QString manyErrors;
    for (int i = 0; i < 200000; ++i)
        manyErrors += QStringLiteral("x;\n");
    expectEnds(manyErrors, "200000 bad statements", 200000);
    QString nestedTypes = QStringLiteral("CREATE DOMAIN D AS ");
    for (int i = 0; i < 100000; ++i)
        nestedTypes += QStringLiteral("TYPE OF ");
    expectEnds(nestedTypes + QLatin1Char(';'), "100000 TYPE OF");
}

// =============================================================================================
// The project's schema scripts against the master database built from them

namespace {

QString normalisedText(const QString& aText) {
    QString r = aText;
    r.remove(QLatin1Char('\r'));
    return r.trimmed();
}

QString nullText(const TFldData* aFld) {
    return aFld->Nullable ? QString() : QStringLiteral(" NOT NULL");
}

QString defaultText(const QString& aDefault) {
    return aDefault.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + aDefault;
}

// The parts of a schema the comparison looks at, one line each and sorted: tables with their
// columns (the data type as a dialect-1 script writes it), primary keys, indices, generators,
// exceptions, triggers and procedures with their parameters and sources. Any reader of a schema
// (the script parser here, the database extraction as well) gives the same lines for the same
// schema.
QStringList schemaListing(const TObjs& aObjs) {
    QStringList out;
    for (const TTblData* t : aObjs.Tbl) {
        out << QStringLiteral("TABLE ") + t->ObjName();
        for (const TFldData* f : t->Flds)
            out << QStringLiteral("COLUMN %1.%2 %3 ").arg(t->ObjName(), f->ObjName()).arg(f->Position) +
                       f->FieldTypeDef() + nullText(f) + defaultText(f->DefValue());
    }
    for (const TCtrData* c : aObjs.Ctr)
        if (c->ctType() == ctPKey)
            out << QStringLiteral("PRIMARY KEY %1 ON %2(%3)").arg(c->ObjName(), c->TblName(), c->FieldsSeq());
    for (const TIdxData* i : aObjs.Idx)
        out << QStringLiteral("INDEX %1 ON %2(%3)%4%5")
                   .arg(i->ObjName(), i->TblName, i->FieldsSeq(),
                        i->Unique ? QStringLiteral(" UNIQUE") : QString(),
                        i->Desc ? QStringLiteral(" DESC") : QString());
    for (const TGnrData* g : aObjs.Gnr)
        out << QStringLiteral("GENERATOR ") + g->ObjName();
    for (const TExcData* e : aObjs.Exc)
        out << QStringLiteral("EXCEPTION %1 %2").arg(e->ObjName(), e->Msg);
    for (const TTrgData* t : aObjs.Trg) {
        out << QStringLiteral("TRIGGER %1 %2 %3 %4 %5")
                   .arg(t->ObjName(), t->OwnName(),
                        t->Active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"))
                   .arg(t->Typ)
                   .arg(t->Position);
        out << QStringLiteral("SOURCE %1 ").arg(t->ObjName()) + normalisedText(t->Body());
    }
    for (const TPrcData* p : aObjs.Prc) {
        out << QStringLiteral("PROCEDURE ") + p->ObjName();
        // Parameters by their place in the list.
        for (const auto& [list, direction] : {std::pair{&p->Params, "IN"}, std::pair{&p->Returns, "OUT"}})
            for (int i = 0; i < list->count(); ++i)
                out << QStringLiteral("PARAMETER %1 %2 %3 %4 ")
                               .arg(p->ObjName(), QLatin1String(direction))
                               .arg(i)
                               .arg((*list)[i]->ObjName()) +
                           (*list)[i]->FieldTypeDef();
        out << QStringLiteral("SOURCE %1 ").arg(p->ObjName()) + normalisedText(p->Body());
    }
    out.sort();
    return out;
}

// The data type of a column or parameter from the system tables, as schemaListing writes it.
QString systemTableType(qint64 type, qint64 subType, qint64 scale, qint64 precision, qint64 charLength,
                        qint64 segmentLength) {
    if ((type == 7 || type == 8 || type == 16) && scale < 0)
        return QStringLiteral("%1(%2,%3)")
            .arg(subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
            .arg(precision)
            .arg(-scale);
    switch (type) {
    case 7:
        return QStringLiteral("SMALLINT");
    case 8:
        return QStringLiteral("INTEGER");
    case 16:
        return QStringLiteral("BIGINT");
    case 10:
        return QStringLiteral("FLOAT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 35: // a date with a time of day in dialect 1
        return QStringLiteral("DATE");
    case 14:
        return charLength > 1 ? QStringLiteral("CHAR(%1)").arg(charLength) : QStringLiteral("CHAR");
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(charLength);
    case 23:
        return QStringLiteral("BOOLEAN");
    case 261: {
        QString r = QStringLiteral("BLOB");
        if (subType != 0)
            r += QStringLiteral(" SUB_TYPE %1").arg(subType);
        if (segmentLength != 0 && segmentLength != 80)
            r += QStringLiteral(" SEGMENT SIZE %1").arg(segmentLength);
        return r;
    }
    default:
        return QStringLiteral("type %1").arg(type);
    }
}

QString withoutDefaultWord(const QString& aSource) {
    const QString s = aSource.trimmed();
    return s.startsWith(QLatin1String("DEFAULT"), Qt::CaseInsensitive) ? s.mid(7).trimmed() : s;
}

// The same lines read from the system tables of a database with plain SQL.
QStringList systemTableListing(plat::db::Database& aDatabase) {
    plat::db::Transaction tr(&aDatabase);
    auto rows = [&tr](const QString& sql, const std::function<QString(const plat::db::Statement&)>& line) {
        QStringList out;
        plat::db::Statement st(&tr, sql);
        for (st.open(); !st.eof(); st.next())
            out << line(st);
        return out;
    };
    auto text = [](const plat::db::Statement& st, int i) {
        return st.isNull(i) ? QString() : st.asString(i).trimmed();
    };
    auto number = [](const plat::db::Statement& st, int i) {
        return st.isNull(i) ? qint64(0) : st.asInt64(i);
    };
    QStringList out;
    out << rows(
        QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "AND RDB$VIEW_BLR IS NULL"),
        [&](const plat::db::Statement& st) { return QStringLiteral("TABLE ") + text(st, 0); });
    out << rows(
        QStringLiteral(
            "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_POSITION, F.RDB$FIELD_TYPE, "
            "F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH, "
            "F.RDB$SEGMENT_LENGTH, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
            "COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
            "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL"),
        [&](const plat::db::Statement& st) {
            return QStringLiteral("COLUMN %1.%2 %3 ").arg(text(st, 0), text(st, 1)).arg(number(st, 2)) +
                   systemTableType(number(st, 3), number(st, 4), number(st, 5), number(st, 6), number(st, 7),
                                   number(st, 8)) +
                   (number(st, 9) ? QStringLiteral(" NOT NULL") : QString()) +
                   defaultText(withoutDefaultWord(text(st, 10)));
        });
    // The fields of an index in their order.
    auto segments = [&](const QString& index) {
        QStringList fields;
        plat::db::Statement st(&tr, QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE "
                                                   "RDB$INDEX_NAME = '") +
                                        index + QStringLiteral("' ORDER BY RDB$FIELD_POSITION"));
        for (st.open(); !st.eof(); st.next())
            fields << st.asString(0).trimmed();
        return fields.join(QStringLiteral(", "));
    };
    out << rows(QStringLiteral("SELECT RDB$CONSTRAINT_NAME, RDB$RELATION_NAME, RDB$INDEX_NAME FROM "
                               "RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                [&](const plat::db::Statement& st) {
                    return QStringLiteral("PRIMARY KEY %1 ON %2(%3)")
                        .arg(text(st, 0), text(st, 1), segments(text(st, 2)));
                });
    out << rows(QStringLiteral(
                    "SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE "
                    "FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS "
                    "(SELECT 1 FROM RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)"),
                [&](const plat::db::Statement& st) {
                    return QStringLiteral("INDEX %1 ON %2(%3)%4%5")
                        .arg(text(st, 0), text(st, 1), segments(text(st, 0)),
                             number(st, 2) ? QStringLiteral(" UNIQUE") : QString(),
                             number(st, 3) ? QStringLiteral(" DESC") : QString());
                });
    out << rows(QStringLiteral(
                    "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                [&](const plat::db::Statement& st) { return QStringLiteral("GENERATOR ") + text(st, 0); });
    out << rows(QStringLiteral("SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE "
                               "COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                [&](const plat::db::Statement& st) {
                    return QStringLiteral("EXCEPTION %1 %2").arg(text(st, 0), text(st, 1));
                });
    const QString triggers = QStringLiteral("FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    out << rows(
        QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_INACTIVE, RDB$TRIGGER_TYPE, "
                       "RDB$TRIGGER_SEQUENCE ") +
            triggers,
        [&](const plat::db::Statement& st) {
            return QStringLiteral("TRIGGER %1 %2 %3 %4 %5")
                .arg(text(st, 0), text(st, 1).isEmpty() ? QStringLiteral("DATABASE") : text(st, 1),
                     number(st, 2) ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE"))
                .arg(number(st, 3))
                .arg(number(st, 4));
        });
    out << rows(QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$TRIGGER_SOURCE ") + triggers,
                [&](const plat::db::Statement& st) {
                    return QStringLiteral("SOURCE %1 ").arg(text(st, 0)) + normalisedText(text(st, 1));
                });
    const QString procedures = QStringLiteral("FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    out << rows(QStringLiteral("SELECT RDB$PROCEDURE_NAME ") + procedures,
                [&](const plat::db::Statement& st) { return QStringLiteral("PROCEDURE ") + text(st, 0); });
    out << rows(QStringLiteral("SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE ") + procedures,
                [&](const plat::db::Statement& st) {
                    return QStringLiteral("SOURCE %1 ").arg(text(st, 0)) + normalisedText(text(st, 1));
                });
    out << rows(
        QStringLiteral("SELECT P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER, "
                       "P.RDB$PARAMETER_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, "
                       "F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH, F.RDB$SEGMENT_LENGTH "
                       "FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = "
                       "P.RDB$FIELD_SOURCE WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0"),
        [&](const plat::db::Statement& st) {
            return QStringLiteral("PARAMETER %1 %2 %3 %4 ")
                       .arg(text(st, 0), number(st, 1) ? QStringLiteral("OUT") : QStringLiteral("IN"))
                       .arg(number(st, 2))
                       .arg(text(st, 3)) +
                   systemTableType(number(st, 4), number(st, 5), number(st, 6), number(st, 7), number(st, 8),
                                   number(st, 9));
        });
    tr.commit();
    out.sort();
    return out;
}

} // namespace

namespace {

// Fails the test with the lines only one side has.
void expectSameListing(const QStringList& aParsed, const QStringList& aOther) {
    QStringList onlyParsed;
    QStringList onlyOther;
    for (const QString& line : aParsed)
        if (!aOther.contains(line))
            onlyParsed << line;
    for (const QString& line : aOther)
        if (!aParsed.contains(line))
            onlyOther << line;
    EXPECT_EQ(onlyParsed, QStringList());
    EXPECT_EQ(onlyOther, QStringList());
    EXPECT_EQ(aParsed.size(), aOther.size());
}

} // namespace

TEST(TIbParser, SchemaScriptsReadAsTheMasterDatabaseHoldsThem) {
    TObjs objs;
    TIbParser parser;
    QStringList shown;
    parser.OnErrorMessage = [&](QObject*, const QString& text) { shown << text; };
    parseSchemaScripts(objs, parser);
    ASSERT_FALSE(parser.MsgManager().IsErr()) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(objs.Tbl.count(), 27);

    kelb::test::TestDatabase master(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"));
    expectSameListing(schemaListing(objs), systemTableListing(master.database()));

    // The generators the triggers and procedures use are among their dependencies once the body
    // parser reads them; the triggers are linked to their tables already.
    const TTrgData* trigger = objs.GetTrigger(QStringLiteral("PROJECTS_BI"));
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(usesOf(trigger).contains(QStringLiteral("PROJECTS")));
}

TEST(TIbParser, SchemaScriptsReadAsTheDatabaseExtractionReadsTheMaster) {
    TObjs parsed;
    TIbParser parser;
    parser.OnErrorMessage = [](QObject*, const QString&) {};
    parseSchemaScripts(parsed, parser);
    ASSERT_FALSE(parser.MsgManager().IsErr()) << parser.MsgManager().ErrSummary().toStdString();

    dravik::test::MasterExtraction master;
    ASSERT_TRUE(master.extract()) << master.errors.join(QLatin1Char('\n')).toStdString();
    const TObjs& extracted = *master.structure.Metadata();
    expectSameListing(schemaListing(parsed), schemaListing(extracted));
    // What the comparison compares: each object's definition, so a comparison of the master with
    // its own scripts finds nothing to change.
    auto definitions = [](const TObjs& aObjs) {
        QStringList out;
        auto add = [&out](const auto& aList) {
            for (const TDbObj* o : aList)
                out << o->ObjKeyDef() + QStringLiteral(": ") + o->CompareDef();
        };
        add(aObjs.Tbl);
        add(aObjs.Idx);
        add(aObjs.Ctr);
        add(aObjs.Gnr);
        add(aObjs.Exc);
        add(aObjs.Prc);
        add(aObjs.Trg);
        out.sort();
        return out;
    };
    expectSameListing(definitions(parsed), definitions(extracted));
}

// Tests of the script extraction: file names and their lists, the run over several files with
// its errors, and the master schema read from its scripts against the master database.
#include "src/common/dbcCustomScriptExtract.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/common/dbcCompObj.h"
#include "src/common/dbcConnection_IBX.h"
#include "src/common/dbcDBComparer.h"
#include "src/common/dbcDBStructure.h"
#include "src/common/dbcIBDatabaseExtract.h"
#include "src/common/dbcIBExParser.h"
#include "src/common/dbcIBSQLExec.h"
#include "src/common/dbcIBScriptExtract.h"
#include "src/common/sql_text.h"
#include "tests/src/common/schema_scripts.h"
#include "tests/src/common/master_extraction.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_database.h"

using namespace dravik;

namespace {

// A folder of script files.
struct Scripts {
    // The folder goes with this object and takes its files along, so a Scripts has to live as long
    // as its paths are read.
    QTemporaryDir dir;
    // Writes the bytes as they are, without text translation, so zero bytes and byte-order marks
    // arrive unchanged. The file is closed on return, before a caller can read it.
    QString write(const QString& aName, const QByteArray& aText) {
        const QString path = dir.filePath(aName);
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aText);
        return path;
    }
};

// A script extractor on a Firebird 3.0 structure, collecting what it reports.
struct Extraction {
    // Declared before the extractor and so destroyed after it, since the extractor is given a
    // pointer to it.
    TDBStructure structure;
    TIBScriptExtract extractor;
    // The texts as handed to OnErrorMessage, which can go on with the script and line after the
    // message. errors() gives the bare messages.
    QStringList shown;
    Extraction() {
        // A script does not tell which server it is for, so the database type and version are set
        // before the structure is handed to the extractor.
        structure.setDatabaseType(dbInterBase);
        structure.IBServerOptions()->SQLServerVersion = st_Firebird_30;
        extractor.setObjectName(QStringLiteral("ScriptExtract1"));
        extractor.setOnErrorMessage([this](QObject*, const QString& text) { shown << text; });
        extractor.setOnLogNextLine([](QObject*, const QString&) {});
        extractor.setDBStructure(&structure);
    }
    // The cast is not checked at run time and holds only as long as the structure keeps its
    // objects in a TObjs. The object is asked for on each call, so no reference from before
    // another extraction is kept here.
    TObjs& objs() { return *static_cast<TObjs*>(structure.Objs()); }
    // Reads the extractor's message manager and leaves out every message that is not of type
    // mt_Err.
    QStringList errors() {
        QStringList out;
        for (const auto& m : extractor.MsgManager().Messages())
            if (m->MsgType == mt_Err)
                out << m->Msg;
        return out;
    }
};

// Sorted, so that the order in which the links were made does not matter. Duplicates stay in, so
// an object linked twice would show up twice. aObj must not be null.
QStringList usesOf(const TDbObj* aObj) {
    QStringList out;
    for (const TDependObj* e : aObj->UseOf())
        out << e->Obj->ObjName();
    out.sort();
    return out;
}

} // namespace

TEST(TCustomScriptExtract, FileNamesAndTheirLists) {
    Scripts s;
    const QString a = s.write(QStringLiteral("a script.sql"), "");
    const QString b = s.write(QStringLiteral("b.sql"), "");
    s.write(QStringLiteral("c.txt"), "");
    // A folder whose name fits *.sql. Like c.txt above, it must stay out of the wildcard's result.
    QDir(s.dir.path()).mkdir(QStringLiteral("d.sql"));
    // No structure is assigned: handling file names does not need one.
    TIBScriptExtract x;

    // Names in double quotes, separated by blanks, in their order; an unclosed last name counts not.
    x.setScriptFileName(QLatin1Char('"') + b + QStringLiteral("\" \"") + a + QStringLiteral("\" \"x"));
    EXPECT_EQ(x.ScriptFileNames(), QStringList({b, a}));
    // One name, with or without its quotes.
    x.setScriptFileName(QLatin1Char('"') + a + QLatin1Char('"'));
    EXPECT_EQ(x.ScriptFileNames(), QStringList{a});
    x.setScriptFileName(b);
    EXPECT_EQ(x.ScriptFileNames(), QStringList{b});
    // A file that does not exist gives nothing.
    x.setScriptFileName(s.dir.filePath(QStringLiteral("missing.sql")));
    EXPECT_EQ(x.ScriptFileNames(), QStringList());
    // A wildcard gives the matching files of the folder by name; folders are no scripts.
    x.setScriptFileName(s.dir.filePath(QStringLiteral("*.sql")));
    // Here the result is in order of name, a before b, unlike the quoted list above, which keeps
    // the order given.
    EXPECT_EQ(x.ScriptFileNames(), QStringList({a, b}));
    // A list set as it is, and the text it gives.
    x.setScriptFileNames({b, QStringLiteral("/no/such.sql")});
    // A list keeps even a name without a file, while the text form dropped the missing one. This
    // is what lets the run report such a file by its name.
    EXPECT_EQ(x.ScriptFileName(), QLatin1Char('"') + b + QStringLiteral("\" \"/no/such.sql\""));
    EXPECT_EQ(x.ScriptFileNames(), QStringList({b, QStringLiteral("/no/such.sql")}));
}

TEST(TCustomScriptExtract, ErrorsOfTheRun) {
    {
        // Has an object name but no structure, so the run must stop with a message that names the
        // class and the object.
        TIBScriptExtract alone;
        alone.setObjectName(QStringLiteral("ScriptExtract1"));
        QStringList shown;
        alone.setOnErrorMessage([&](QObject*, const QString& text) { shown << text; });
        EXPECT_FALSE(alone.ExtractDatabase());
        EXPECT_EQ(shown, QStringList{"DBStructure not assigned. (TIBScriptExtract) ScriptExtract1"});
    }
    Extraction x;
    // A missing file is dropped as soon as the text is set. The run then finds an empty list and
    // says so, instead of "File not found".
    x.extractor.setScriptFileName(QStringLiteral("/no/such/file.sql"));
    EXPECT_FALSE(x.extractor.ExtractDatabase());
    EXPECT_EQ(x.shown, QStringList{"ScriptFileName(s) is empty. (TIBScriptExtract) ScriptExtract1"});
    // This error belongs to no script, so no position is added and both texts are equal.
    EXPECT_EQ(x.errors(), x.shown);

    Scripts s;
    const QString good = s.write(QStringLiteral("good.sql"), "CREATE TABLE T (A INTEGER);");
    // The list is the test's own and grows from run to run, so it is emptied before the next one.
    x.shown.clear();
    x.extractor.setScriptFileNames({QStringLiteral("/no/such/file.sql"), good});
    EXPECT_FALSE(x.extractor.ExtractDatabase());
    EXPECT_EQ(x.shown, QStringList{"File not found: /no/such/file.sql"});
    EXPECT_NE(x.objs().GetTable(QStringLiteral("T")), nullptr) << "every name is read";
    // The schema is marked as coming from scripts although the run as a whole failed.
    EXPECT_EQ(x.objs().ExtractFrom, efScript);

    // A loader that loads nothing: reported, but the run succeeds.
    x.shown.clear();
    x.extractor.setScriptFileNames({good});
    // The handler takes the place of reading the file: good exists and was read in the run before.
    x.extractor.OnLoadScript = [](QObject*, const QString&, QStringList&, bool& loaded) { loaded = false; };
    EXPECT_TRUE(x.extractor.ExtractDatabase());
    EXPECT_EQ(x.shown, QStringList{QStringLiteral("Script not load: ") + good});
}

TEST(TCustomScriptExtract, SeveralFilesIntoOneSchema) {
    Scripts s;
    // The first file leaves the terminator switched; the second goes on with it.
    const QString first = s.write(
        QStringLiteral("1.sql"),
        "DECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'f' MODULE_NAME 'm';\n"
        "CREATE DOMAIN D AS INTEGER DEFAULT 0 CHECK (F(VALUE) > 0);\n"
        "CREATE TABLE T (A D, B INTEGER);\n"
        "SET TERM ^ ;\n");
    // The body holds a semicolon of its own. With ; as the terminator the procedure would be cut
    // off after "B = A", so the file can be read only with the ^ carried over from 1.sql.
    const QString second =
        s.write(QStringLiteral("2.sql"), "CREATE PROCEDURE P AS BEGIN UPDATE T SET B = A; END^\n"
                                         "CREATE TABLE IGNORED_T (A INTEGER)^\n");
    Extraction x;
    // The % stands for any rest of the name, so IGNORED_T is left out while D, T and P are kept.
    x.extractor.setExcludeObjsNames({QStringLiteral("IGNORED%")});
    x.extractor.setScriptFileNames({first, second});
    ASSERT_TRUE(x.extractor.ExtractDatabase()) << x.shown.join(u'\n').toStdString();
    EXPECT_EQ(x.objs().GetTable(QStringLiteral("IGNORED_T")), nullptr);
    const TPrcData* p = x.objs().GetProcedure(QStringLiteral("P"));
    ASSERT_NE(p, nullptr);
    // UPDATE T SET B = A gives the table and both of its columns as uses of the procedure.
    EXPECT_EQ(usesOf(p), QStringList({"A", "B", "T"}));
    // The domain's check is read after the last file; the column is linked to its domain.
    EXPECT_EQ(usesOf(x.objs().GetDomain(QStringLiteral("D"))), QStringList{"F"});
    EXPECT_EQ(usesOf(x.objs().GetTableField(QStringLiteral("T"), QStringLiteral("A"))), QStringList{"D"});

    // Read again: an empty structure first, and the terminator as the last file left it.
    const QString third = s.write(QStringLiteral("3.sql"), "CREATE TABLE U (A INTEGER)^\nSET TERM ; ^\n");
    x.extractor.setScriptFileNames({third});
    ASSERT_TRUE(x.extractor.ExtractDatabase()) << x.shown.join(u'\n').toStdString();
    // Only U is left: T came from the run before, whose objects were cleared.
    EXPECT_EQ(x.objs().Tbl.count(), 1);
    EXPECT_NE(x.objs().GetTable(QStringLiteral("U")), nullptr);

    // A parse error in the first of two files: both are read, the result is false, and the
    // domains' expressions and the final links are left out.
    const QString bad =
        s.write(QStringLiteral("bad.sql"),
                "DECLARE EXTERNAL FUNCTION F INTEGER RETURNS INTEGER BY VALUE ENTRY_POINT 'f' "
                "MODULE_NAME 'm';\nCREATE DOMAIN D AS INTEGER CHECK (F(VALUE) > 0);\n"
                "CREATE TABLE T (A D);\nCREATE BANANA;\n");
    const QString after = s.write(QStringLiteral("after.sql"), "CREATE TABLE U (A INTEGER);\n");
    x.shown.clear();
    x.extractor.setScriptFileNames({bad, after});
    EXPECT_FALSE(x.extractor.ExtractDatabase());
    // Only the CREATE BANANA of bad.sql is an error; after.sql adds none.
    ASSERT_EQ(x.errors().size(), 1);
    EXPECT_EQ(x.errors().front(), "Unknown CREATE-statement");
    EXPECT_NE(x.objs().GetTable(QStringLiteral("U")), nullptr);
    // Read without errors, the same kind of domain used F in the first run. The empty list shows
    // that its check was left unread this time.
    EXPECT_EQ(usesOf(x.objs().GetDomain(QStringLiteral("D"))), QStringList());

    // One script given as text, starting in dialect 1.
    EXPECT_TRUE(x.extractor.ExtractDatabase(QStringList{QStringLiteral("CREATE TABLE V (A INTEGER);")}));
    // A run on text empties the structure too: V is the only table and U is gone.
    EXPECT_EQ(x.objs().Tbl.count(), 1);
    EXPECT_FALSE(
        x.extractor.ExtractDatabase(QStringList{QStringLiteral("CREATE TABLE \"quoted\" (A INTEGER);")}))
        << "a double-quoted name is a string in dialect 1";
    // V is gone as well, so the structure was emptied even though this run failed.
    EXPECT_EQ(x.objs().Tbl.count(), 0);
}

namespace {

// What the comparison compares of a schema, and what each object uses, one line each.
QStringList comparedLines(const TObjs& aObjs) {
    QStringList out;
    // Gives two lines for each object, one with its key and compared definition and one with what
    // it uses. Every line begins with the key, so a difference names its object. The parameter is
    // auto because the lists hold different types.
    auto add = [&out](const auto& aList) {
        for (const TDbObj* o : aList) {
            out << o->ObjKeyDef() + QStringLiteral(": ") + o->CompareDef();
            QStringList uses;
            // A trigger read from a script is linked to its table as well; the extraction links it
            // to the columns its body names, which the comparison follows alike.
            const auto* trigger = dynamic_cast<const TTrgData*>(o);
            for (const TDependObj* e : o->UseOf()) {
                if (trigger && e->Obj == trigger->OwnObj())
                    continue;
                // A column name alone could belong to several tables, so its owner goes in front:
                // column A of T gives "T.A", the table itself "T".
                const auto* column = dynamic_cast<const TFldData*>(e->Obj);
                uses << (column ? column->OwnName + QLatin1Char('.') : QString()) + e->Obj->ObjName();
            }
            // One object may be linked several times and in a different order on the two sides.
            // Sorted and without duplicates, the line tells only which objects are used.
            uses.sort();
            uses.removeDuplicates();
            out << o->ObjKeyDef() + QStringLiteral(" uses ") + uses.join(QLatin1Char(','));
        }
    };
    add(aObjs.Tbl);
    add(aObjs.Idx);
    add(aObjs.Gnr);
    add(aObjs.Exc);
    add(aObjs.Prc);
    add(aObjs.Trg);
    // Takes away the order in which the objects were read, which need not be the same for scripts
    // and database.
    out.sort();
    return out;
}

} // namespace

TEST(TIBScriptExtract, TheMasterFromItsScriptsIsTheMasterFromItsDatabase) {
    Extraction scripts;
    // No database is asked on this side, so its character set has to be given by hand.
    scripts.structure.IBServerOptions()->setDBCharSet(QStringLiteral("WIN1252"));
    // The paths go in as one quoted text and must come back as the same list. A script that is not
    // there would otherwise drop out unnoticed, as missing names do in this form.
    QStringList quoted;
    for (const QString& path : dravik::test::schemaScriptPaths())
        quoted << QLatin1Char('"') + path + QLatin1Char('"');
    scripts.extractor.setScriptFileName(quoted.join(QLatin1Char(' ')));
    ASSERT_EQ(scripts.extractor.ScriptFileNames(), dravik::test::schemaScriptPaths());
    ASSERT_TRUE(scripts.extractor.ExtractDatabase()) << scripts.shown.join(u'\n').toStdString();

    dravik::test::MasterExtraction master;
    master.extractor.setOnLogNextLine([](QObject*, const QString&) {});
    ASSERT_TRUE(master.extract(IBExBodyParserFactory())) << master.errors.join(u'\n').toStdString();

    const QStringList fromScripts = comparedLines(scripts.objs());
    const QStringList fromDatabase = comparedLines(*master.structure.Metadata());
    // The difference is taken both ways, so a failure prints only the lines that deviate and the
    // side they come from, not two whole schemas.
    QStringList onlyScripts;
    QStringList onlyDatabase;
    for (const QString& line : fromScripts)
        if (!fromDatabase.contains(line))
            onlyScripts << line;
    for (const QString& line : fromDatabase)
        if (!fromScripts.contains(line))
            onlyDatabase << line;
    EXPECT_EQ(onlyScripts, QStringList());
    EXPECT_EQ(onlyDatabase, QStringList());
}

TEST(TIBScriptExtract, AMasterFromItsScriptsUpdatesAProjectDatabaseAsTheMasterDatabaseDoes) {
    kelb::test::TestDatabase master(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"));
    master.disconnect();
    // A project database that lags behind the master in routines, triggers, exceptions, indices
    // and columns.
    kelb::test::TestDatabase target(QStringLiteral(KELB_BIN_DIR "/KELB7_Master.FDB"));
    // Both databases start from the same file, so these statements are all that sets the target
    // apart: something missing, something changed and something extra, each of which the update
    // has to put right.
    target.exec(QStringList{QStringLiteral("DROP TRIGGER PROJECTS_BI"),
                            QStringLiteral("ALTER PROCEDURE RUN_AUTO_EXEC AS BEGIN END"),
                            QStringLiteral("ALTER EXCEPTION KELB_NOT_FOUND 'Not there.'"),
                            QStringLiteral("CREATE EXCEPTION TARGET_ONLY 'Only here.'"),
                            QStringLiteral("CREATE DESCENDING INDEX TARGET_ONLY_IX ON PROJECTS (PR_ID)")});
    // The runs below open both files by their paths through connections of their own, so the
    // helpers' attachments are closed first.
    target.disconnect();

    // The update script of the target against the master read one way or the other; with
    // aExecute it is then run on the target.
    auto update = [&](bool aFromScripts, bool aExecute) {
        // Everything is built anew in each call, so no run sees the schema or the statements of an
        // earlier one. Only the target's file carries changes over.
        plat::db::Database targetDatabase(target.path(), kelb::test::TestDatabase::params());
        TDBCConnectionIBX targetConnection;
        targetConnection.setDatabase(&targetDatabase);
        plat::db::Database masterDatabase(master.path(), kelb::test::TestDatabase::params());
        TDBCConnectionIBX masterConnection;
        masterConnection.setDatabase(&masterDatabase);
        QStringList errors;
        auto collect = [&errors](QObject*, const QString& text) { errors << text; };
        TDBStructure targetStructure;
        TDBStructure masterStructure;
        for (TDBStructure* s : {&targetStructure, &masterStructure})
            s->setDatabaseType(dbInterBase);
        // Scripts cannot be asked for server version, dialect and character set, so the master's
        // structure is given them before it is read. They are set alike for both ways of reading.
        masterStructure.IBServerOptions()->SQLServerVersion = st_Firebird_30;
        masterStructure.IBServerOptions()->SQLDialect = 1;
        masterStructure.IBServerOptions()->setDBCharSet(QStringLiteral("WIN1252"));
        TIBDBExtract targetExtractor;
        targetExtractor.setDBCConnection(&targetConnection);
        targetExtractor.setDBStructure(&targetStructure);
        TIBDBExtract databaseExtractor;
        TIBScriptExtract scriptExtractor;
        // Both extractors exist, but only the chosen one is given a structure. The base pointer
        // lets the code below treat them alike.
        TCustomExtract* masterExtractor = &databaseExtractor;
        if (aFromScripts) {
            scriptExtractor.setDBStructure(&masterStructure);
            scriptExtractor.setScriptFileNames(dravik::test::schemaScriptPaths());
            masterExtractor = &scriptExtractor;
        } else {
            databaseExtractor.setDBCConnection(&masterConnection);
            databaseExtractor.setDBStructure(&masterStructure);
        }
        // The cast gives both entries one type, without which the list in braces could not be
        // formed.
        for (TCustomExtract* x : {static_cast<TCustomExtract*>(&targetExtractor), masterExtractor}) {
            x->setOnErrorMessage(collect);
            x->setOnLogNextLine([](QObject*, const QString&) {});
        }
        TIBSQLExec exec;
        exec.setDBCConnection(&targetConnection);
        exec.OnErrorMessage = collect;
        exec.OnLogNextLine = [](QObject*, const QString&) {};
        TDBComparer comparer;
        comparer.OnErrorMessage = collect;
        comparer.setDBStructureMaster(&masterStructure);
        comparer.setDBStructureTarget(&targetStructure);
        comparer.setSQLExec(&exec);
        // Ties the comparer and the two extractors together and only refers to objects that
        // outlive it, as it is declared last among them.
        TSchemaUpdateRun run(comparer, targetExtractor, *masterExtractor);
        // The factory is static and so shared by every TIBDBExtract. It is set just for this run
        // and cleared right after it, so that other tests do not inherit it.
        TIBDBExtract::setBodyParserFactory(IBExBodyParserFactory());
        // The order matters: both schemas have to be read before they can be compared. The first
        // step that fails skips the rest, and then nothing is executed on the target either.
        const bool compared = run.ExtractTarget() && run.ExtractMaster() && run.Compare();
        TIBDBExtract::setBodyParserFactory({});
        EXPECT_TRUE(compared) << run.ErrorText().toStdString() << "\n" << errors.join(u'\n').toStdString();
        QStringList script;
        // Fetched before Execute, so the script returned is the one from the comparison, whatever
        // running it does to exec.
        exec.GetScript(script, false);
        if (aExecute && compared) {
            EXPECT_TRUE(run.Execute()) << errors.join(u'\n').toStdString() << "\n"
                                       << script.join(u'\n').toStdString();
        }
        const bool needed = compared && run.NeedsUpdate();
        // Both links are cut while the databases still exist, as in the order the connection tests
        // keep.
        targetConnection.setDatabase(nullptr);
        masterConnection.setDatabase(nullptr);
        return std::pair{script, needed};
    };
    // The master database gives the reference script without running it. The target must still be
    // unchanged when the scripts take their turn, so only the second call executes.
    const auto [fromDatabase, databaseNeeds] = update(false, false);
    const QString text = fromDatabase.join(u'\n');
    EXPECT_TRUE(databaseNeeds);
    // The last entry is the text of a message, expected in the script in place of the 'Not there.'
    // set above.
    for (const char* change : {"CREATE TRIGGER PROJECTS_BI", "TARGET_ONLY_IX", "TARGET_ONLY", "RUN_AUTO_EXEC",
                               "The record does not exist."})
        EXPECT_TRUE(text.contains(QLatin1String(change))) << change << "\nin:\n" << text.toStdString();
    const auto [fromScripts, scriptsNeed] = update(true, true);
    EXPECT_EQ(fromScripts, fromDatabase);
    // Run on the target, the script leaves nothing to do against either master.
    EXPECT_FALSE(update(true, false).second);
    EXPECT_FALSE(update(false, false).second);
}

TEST(TCustomScriptExtract, ScriptsLargerThanAnySchemaScriptAreRefusedByNameBeforeTheyAreRead) {
    Scripts s;
    // A valid statement, and the filler added to it is only comments. The size alone can be the
    // reason for a refusal.
    const QByteArray table = "CREATE TABLE T (ID INTEGER);\n";
    const QString small = s.write(QStringLiteral("small.sql"), table);
    QByteArray big = table;
    // Stops at the first length above the limit, so the script is too large by no more than one
    // line of filler.
    while (big.size() <= kMaxScriptBytes)
        big += "/* filler of a script far larger than a schema's */\n";
    const QString large = s.write(QStringLiteral("large.sql"), big);
    // Ten bytes more than half the limit: accepted alone, but two of them exceed the limit by 20
    // bytes, which shows that the sizes of all files of a run are added up.
    const QString half = s.write(QStringLiteral("half.sql"), big.left(int(kMaxScriptBytes / 2) + 10));
    // The size is rounded up to whole KB: 524289 bytes, one more than 512 KB, give (524289 + 1023)
    // >> 10 = 513. Rounded down, the message would say that 512 KB is more than 512 KB.
    const QString refused =
        QStringLiteral(" is not read: it holds %1 KB, more than the 512 KB a schema script may hold.");

    struct Case {
        QStringList files;
        QString shown; // the refusal; empty when the scripts are read
    };
    const Case cases[] = {
        {{small}, {}},
        {{large}, "The script " + large + refused.arg((big.size() + 1023) >> 10)},
        // Together larger than one script may be.
        {{half, s.write(QStringLiteral("half2.sql"), big.left(int(kMaxScriptBytes / 2) + 10))},
         "The script " + half + ", " + s.dir.filePath(QStringLiteral("half2.sql")) +
             refused.arg((2 * (kMaxScriptBytes / 2 + 10) + 1023) >> 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(' ').toStdString());
        Extraction x;
        x.extractor.setScriptFileNames(c.files);
        // One field serves both checks: an empty text means that the run succeeds and shows
        // nothing.
        EXPECT_EQ(x.extractor.ExtractDatabase(), c.shown.isEmpty());
        EXPECT_EQ(x.shown, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
    }

    // The executor's script file, too.
    TIBSQLExec exec;
    QStringList shown;
    exec.OnErrorMessage = [&](QObject*, const QString& text) { shown << text; };
    exec.LoadFromFile(large);
    EXPECT_EQ(shown, QStringList{"The script " + large + refused.arg((big.size() + 1023) >> 10)});
    // The file is refused as a whole, so not even the valid statement at its start is taken.
    EXPECT_EQ(exec.StatementsCount(), 0);
}

TEST(TCustomScriptExtract, ControlCharactersOfAScriptShowAsEscapesInItsMessages) {
    // A zero byte would end the message where a dialog shows it; the others would move its text.
    Scripts s;
    struct Case {
        const char* file;
        QByteArray text;
        QString error;
    };
    // The texts hold the control characters themselves, while the raw strings hold what must be
    // shown, a backslash and a letter or digits. The first text is given its length of 53 because
    // a QByteArray made from a plain literal would end at the zero byte.
    const Case cases[] = {
        {"nul.sql", QByteArray("CREATE TABLE T (A DOUBLE PRECISION DEFAULT 399\0.75);\n", 53),
         R"(Invalid char in source text: "\0".)"},
        {"bell.sql", "CREATE TABLE T (A INTEGER)\x07;\n", R"(Invalid char in source text: "\x07".)"},
        {"quoted.sql", "CREATE TABLE T (A INTEGER) \"X\tY\r\nZ\";\n",
         R"(Missing: <TERM> (<Ident>: X\tY\r\nZ))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Extraction x;
        const QString path = s.write(QString::fromLatin1(c.file), c.text);
        x.extractor.setScriptFileNames({path});
        EXPECT_FALSE(x.extractor.ExtractDatabase());
        // The error stands alone: a script with a control character yields one message, not a
        // chain of follow-up errors.
        EXPECT_EQ(x.errors(), QStringList{c.error});
        // Ends the test if nothing was shown, since first() must not be called on an empty list.
        ASSERT_EQ(x.shown.size(), 1);
        EXPECT_TRUE(x.shown.first().startsWith(c.error + "\r\nScript: " + path + " Line:1"))
            << x.shown.first().toStdString();
    }
}

TEST(TCustomScriptExtract, ScriptsInAUtf16TheReadersDoNotTakeAreRefusedNamingTheEncoding) {
    Scripts s;
    const QString text = QStringLiteral("CREATE TABLE T (ID INTEGER);\n");
    // Encodes by hand, two bytes for each character: 'C' is 43 00 with the low byte first and 00
    // 43 with the high byte first. Without the mark, the zero bytes are all that gives the
    // encoding away.
    const auto utf16 = [&](bool littleEndian, bool mark) {
        // Neither mark contains a zero byte, so a QByteArray made from the literal holds both of
        // its bytes.
        QByteArray bytes = mark ? QByteArray(littleEndian ? "\xFF\xFE" : "\xFE\xFF") : QByteArray();
        for (const QChar c : text)
            littleEndian ? bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8))
                         : bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        return bytes;
    };
    const QString read = QStringLiteral(
        " text; a schema script is read as Windows-1252 text, or as UTF-8 or UTF-16 little-endian text "
        "after its byte-order mark");
    struct Case {
        const char* file;
        QByteArray bytes;
        QString refusal; // what the schema's reader says; empty when it reads the script
    };
    // The second row is where the two readers part: this one refuses marked big-endian text, the
    // executor below reads it.
    const Case cases[] = {
        {"le_mark.sql", utf16(true, true), {}},
        {"be_mark.sql", utf16(false, true), "UTF-16 big-endian"},
        {"le.sql", utf16(true, false), "UTF-16 little-endian"},
        {"be.sql", utf16(false, false), "UTF-16 big-endian"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = s.write(QString::fromLatin1(c.file), c.bytes);
        Extraction x;
        x.extractor.setScriptFileNames({path});
        EXPECT_EQ(x.extractor.ExtractDatabase(), c.refusal.isEmpty());
        if (c.refusal.isEmpty()) {
            EXPECT_NE(x.objs().GetTable(QStringLiteral("T")), nullptr);
            // The checks below are for refused scripts only.
            continue;
        }
        const QString refusal = path + " is a " + c.refusal + read;
        EXPECT_EQ(x.errors(), QStringList{refusal});
        ASSERT_EQ(x.shown.size(), 1);
        // Only the start is compared, because the shown text may go on after the message, as it
        // does with script and line for other errors.
        EXPECT_TRUE(x.shown.first().startsWith(refusal)) << x.shown.first().toStdString();
        EXPECT_EQ(x.objs().GetTable(QStringLiteral("T")), nullptr);
    }

    // The executor reads UTF-16 after its byte-order mark in either order, and refuses it without.
    const QString executorRead = QStringLiteral(
        " text; a script is read as UTF-8 or Windows-1252 text, or as UTF-16 after its byte-order mark");
    const Case executorCases[] = {
        {"le_mark.sql", utf16(true, true), {}},
        {"be_mark.sql", utf16(false, true), {}},
        {"le.sql", utf16(true, false), "UTF-16 little-endian"},
        {"be.sql", utf16(false, false), "UTF-16 big-endian"},
    };
    for (const Case& c : executorCases) {
        // The std::string makes the + a joining of texts, since a literal and a char pointer
        // cannot be added. The prefix tells these rows from those above, which have the same file
        // names.
        SCOPED_TRACE(std::string("executor ") + c.file);
        // Writes over the file of the same name from the loop before; opening it for writing only
        // empties it first.
        const QString path = s.write(QString::fromLatin1(c.file), c.bytes);
        TIBSQLExec exec;
        QStringList shown;
        exec.OnErrorMessage = [&](QObject*, const QString& message) { shown << message; };
        exec.LoadFromFile(path);
        EXPECT_EQ(shown, c.refusal.isEmpty() ? QStringList()
                                             : QStringList{path + " is a " + c.refusal + executorRead});
        // A script that is read gives the one CREATE TABLE it holds, a refused one gives nothing.
        EXPECT_EQ(exec.StatementsCount(), c.refusal.isEmpty() ? 1 : 0);
    }
}

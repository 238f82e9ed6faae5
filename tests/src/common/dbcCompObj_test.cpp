// Tests of the schema container: filing, lookups by kind and name, dependency links, grant
// merging, log routing and the script export.
#include "src/common/dbcCompObj.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/common/dbcDBStructure.h"
#include "tests/src/common/recording_sql_exec.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

namespace {

/// A Firebird schema in a structure with an extractor bound, collecting log lines and errors.
struct FirebirdSchema {
    // Members are destroyed in reverse order of declaration, so the extractor goes before the
    // structure whose address it was given.
    TDBStructure structure;
    TCustomExtract extractor;
    QStringList log;
    QStringList errors;

    // Both handlers capture this and append to the lists of this very object, so a fixture has to
    // be built in place: a copied or moved one would carry handlers that still point at the
    // source.
    explicit FirebirdSchema(TIBSQLServerVersionType version = st_Firebird_30) {
        objs().setDatabaseType(dbInterBase);
        objs().IBServerOptions().SQLServerVersion = version;
        objs().IBServerOptions().SQLDialect = 1;
        extractor.setDBStructure(&structure);
        extractor.setOnLogNextLine([this](QObject*, const QString& line) { log << line; });
        extractor.setOnErrorMessage([this](QObject*, const QString& text) { errors << text; });
    }
    // The structure keeps the schema, so references and object pointers obtained through here are
    // good for as long as the fixture lives.
    TObjs& objs() { return *structure.Metadata(); }
};

} // namespace

TEST(dbcCompObj, NewContainerDefaults) {
    // The default password is shared state outside any container and is read while a container is
    // constructed, so it has to be set before objs is declared.
    setDefaultAdminPassword(QStringLiteral("from-settings"));
    TObjs objs;
    // Resetting before the checks shows that objs took its own copy during construction, and keeps
    // the value from reaching plain below or later tests in the same process.
    setDefaultAdminPassword(QString());
    EXPECT_EQ(objs.ConnectionOptions().UserName, "SYSDBA");
    EXPECT_EQ(objs.ConnectionOptions().Password, "from-settings");
    EXPECT_EQ(objs.TermString(), ";");
    EXPECT_EQ(objs.CompareObjects(), kAllCmpObjTypes);
    EXPECT_EQ(objs.DatabaseType(), dbAbstract);
    EXPECT_EQ(objs.CompareRole(), crUnknownRole);
    EXPECT_TRUE(objs.ScriptOptions().Connect);
    // No setting, no built-in password.
    TObjs plain;
    EXPECT_EQ(plain.ConnectionOptions().Password, "");
}

// A duplicate leaves three traces: a null result, an untouched first object and one warning, which
// is both stored by the message manager and sent to the log handler.
TEST(dbcCompObj, FilingKeepsTheFirstObjectOfAKeyAndWarns) {
    FirebirdSchema s;
    TTblData* first = addObject<TTblData>(s.objs(), QStringLiteral("ORDERS"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(addObject<TTblData>(s.objs(), QStringLiteral("ORDERS")), nullptr);
    EXPECT_EQ(s.objs().GetTable(QStringLiteral("ORDERS")), first);
    EXPECT_EQ(s.objs().Tbl.count(), 1);
    ASSERT_EQ(s.extractor.MsgManager().WrnCount(), 1);
    EXPECT_EQ(s.extractor.MsgManager().Messages()[0]->Msg,
              "Duplicate TTblData not added, the first one is kept: ORDERS");
    // The log line is the stored message with "Warning: " put in front; the stored text itself has
    // no prefix.
    EXPECT_EQ(s.log, QStringList({"Warning: Duplicate TTblData not added, the first one is kept: ORDERS"}));

    // With FreeNotAdded off the refused object stays with the caller.
    std::unique_ptr<TDbObj> again = std::make_unique<TTblData>(&s.objs());
    again->setObjName(QStringLiteral("ORDERS"));
    // AddObj takes the smart pointer by reference, which lets the caller see afterwards who owns
    // the object. Passing false is what keeps the refused table alive for the checks below.
    EXPECT_EQ(s.objs().AddObj(again, false), nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ObjName(), "ORDERS");
}

TEST(dbcCompObj, FilingRefusesIbeObjectsAndUnknownClasses) {
    FirebirdSchema s;
    EXPECT_EQ(addObject<TTblData>(s.objs(), QStringLiteral("IBE$LOG")), nullptr);
    // The same text further inside the name is accepted, so the refusal goes by the start of the
    // name and not by a search within it.
    EXPECT_NE(addObject<TTblData>(s.objs(), QStringLiteral("XIBE$LOG")), nullptr);
    // The option is looked up on every filing, so the name refused above is accepted once it is
    // off. The refused table left nothing behind that would now count as a duplicate.
    s.objs().IBServerOptions().IBCompareOptions.IgnoreIBEObjects = false;
    EXPECT_NE(addObject<TTblData>(s.objs(), QStringLiteral("IBE$LOG")), nullptr);

    // Columns live in their owner's field list, not in a kind list.
    std::unique_ptr<TDbObj> column = std::make_unique<TFldData>(&s.objs());
    column->setObjName(QStringLiteral("C"));
    EXPECT_EQ(s.objs().AddObj(column, false), nullptr);
    EXPECT_NE(column, nullptr);
    // An unknown class is an error rather than a warning: it reaches the error handler with the
    // class name and raises the error count by one.
    EXPECT_EQ(s.errors, QStringList({"Unknown DbObject to add (TFldData)"}));
    EXPECT_EQ(s.extractor.MsgManager().ErrCount(), 1);
    std::unique_ptr<TDbObj> none;
    // An empty pointer is answered with null instead of being dereferenced.
    EXPECT_EQ(s.objs().AddObj(none), nullptr);
}

TEST(dbcCompObj, NamesLongerThanTheServerAllowsAreFiledWithAWarning) {
    // Each pair of cases sits on both sides of a limit: 31 characters pass and 32 warn for
    // Firebird 3.0, 63 pass and 64 warn for 4.0.
    struct Case {
        TIBSQLServerVersionType version;
        int length;
        bool warned;
    };
    for (const Case c : {Case{st_Firebird_30, 31, false}, Case{st_Firebird_30, 32, true},
                         Case{st_Firebird_40, 63, false}, Case{st_Firebird_40, 64, true}}) {
        // A fresh schema for each case starts the warning count at zero, so the count below
        // belongs to this name alone.
        FirebirdSchema s(c.version);
        const QString name(c.length, QLatin1Char('N'));
        // The object is filed whether or not its name is too long; the limit decides just about
        // the warning.
        EXPECT_NE(addObject<TGnrData>(s.objs(), name), nullptr);
        EXPECT_EQ(s.extractor.MsgManager().WrnCount(), c.warned ? 1 : 0) << c.length;
    }
}

// ID and TOTAL are used on purpose in the table, the view and the procedure. Comparing pointers
// rather than names then shows that a lookup searched the right owner and did not stop at a
// namesake.
TEST(dbcCompObj, LookupsByKindAndName) {
    FirebirdSchema s;
    TObjs& o = s.objs();
    TTblData* t = addObject<TTblData>(o, QStringLiteral("ORDERS"));
    TFldData* tc = addColumn(t, QStringLiteral("ID"));
    TViwData* v = addObject<TViwData>(o, QStringLiteral("V_ORDERS"));
    TFldData* vc = addColumn(v, QStringLiteral("TOTAL"));
    TPrcData* p = addObject<TPrcData>(o, QStringLiteral("GET_ORDER"));
    auto in = std::make_unique<TFldData>(&o, p);
    in->setObjName(QStringLiteral("ID"));
    // The list takes over the parameter, so the raw pointer returned by add is the one to keep;
    // the unique_ptr is empty after the move.
    TFldData* pin = p->Params.add(QStringLiteral("ID"), std::move(in));
    auto out = std::make_unique<TFldData>(&o, p);
    out->setObjName(QStringLiteral("TOTAL"));
    TFldData* pout = p->Returns.add(QStringLiteral("TOTAL"), std::move(out));
    TRolData* role = addObject<TRolData>(o, QStringLiteral("READER"));
    TDmnData* d = addObject<TDmnData>(o, QStringLiteral("D_ID"));
    TGnrData* g = addObject<TGnrData>(o, QStringLiteral("GEN_ID"));
    TExcData* e = addObject<TExcData>(o, QStringLiteral("E_FAIL"));
    TTrgData* tr = addObject<TTrgData>(o, QStringLiteral("TR_ORDERS"));
    // The trigger stores its owner by name. OwnObj turns that name into an object when asked,
    // which is why changing the name further down changes the answer.
    tr->setOwnName(QStringLiteral("ORDERS"));

    EXPECT_EQ(o.GetTable(QStringLiteral("ORDERS")), t);
    // InterBase schemas compare names with case, so the lower-case spelling finds nothing.
    EXPECT_EQ(o.GetTable(QStringLiteral("orders")), nullptr);
    EXPECT_EQ(o.GetView(QStringLiteral("ORDERS")), nullptr);
    EXPECT_EQ(o.GetView(QStringLiteral("V_ORDERS")), v);
    EXPECT_EQ(o.GetProcedure(QStringLiteral("GET_ORDER")), p);
    EXPECT_EQ(o.GetDomain(QStringLiteral("D_ID")), d);
    EXPECT_EQ(o.GetGenerator(QStringLiteral("GEN_ID")), g);
    EXPECT_EQ(o.GetException(QStringLiteral("E_FAIL")), e);
    EXPECT_EQ(o.GetTrigger(QStringLiteral("TR_ORDERS")), tr);
    EXPECT_EQ(tr->OwnObj(), t);
    EXPECT_EQ(o.GetTableField(QStringLiteral("ORDERS"), QStringLiteral("ID")), tc);
    // TOTAL exists as a view column and as an output parameter, but neither may leak into a table
    // lookup.
    EXPECT_EQ(o.GetTableField(QStringLiteral("ORDERS"), QStringLiteral("TOTAL")), nullptr);
    // A missing table gives null just as a missing column does, so callers need no separate check
    // for the owner.
    EXPECT_EQ(o.GetTableField(QStringLiteral("NONE"), QStringLiteral("ID")), nullptr);
    EXPECT_EQ(o.GetViewField(QStringLiteral("V_ORDERS"), QStringLiteral("TOTAL")), vc);
    EXPECT_EQ(o.GetProcParam(QStringLiteral("GET_ORDER"), QStringLiteral("ID")), pin);
    // GetProcParam covers both lists of a procedure: ID was found among Params, TOTAL is found
    // among Returns.
    EXPECT_EQ(o.GetProcParam(QStringLiteral("GET_ORDER"), QStringLiteral("TOTAL")), pout);
    EXPECT_EQ(o.GetRole(QStringLiteral("READER")), role);
    EXPECT_EQ(o.GetUser(QStringLiteral("READER")), nullptr);
    // Roles and users are the same class, told apart by UserType at lookup time. Changing the
    // field moves the object from GetRole to GetUser without filing it again.
    role->UserType = usrUsr;
    EXPECT_EQ(o.GetUser(QStringLiteral("READER")), role);
    EXPECT_EQ(o.GetRole(QStringLiteral("READER")), nullptr);

    // A view trigger finds its view; a database trigger has no owner object.
    TTrgData* vt = addObject<TTrgData>(o, QStringLiteral("TR_V"));
    vt->setOwnName(QStringLiteral("V_ORDERS"));
    EXPECT_EQ(vt->OwnObj(), v);
    vt->setOwnName(QStringLiteral("DATABASE"));
    EXPECT_EQ(vt->OwnObj(), nullptr);
}

TEST(dbcCompObj, CaseRuleFollowsTheDatabaseType) {
    TObjs o;
    o.setDatabaseType(dbInterBase);
    addObject<TTblData>(o, QStringLiteral("ORDERS"));
    EXPECT_EQ(o.GetTable(QStringLiteral("orders")), nullptr);
    // The new rule also applies to lists that are already filled: the table was filed while case
    // still mattered, and is now found in lower case.
    o.setDatabaseType(dbMSSQL);
    EXPECT_NE(o.GetTable(QStringLiteral("orders")), nullptr);
    // Evt does not follow the change and stays case sensitive under dbMSSQL.
    EXPECT_EQ(o.Evt.caseSensitivity(), Qt::CaseSensitive);
    o.setDatabaseType(dbPostgreSQL);
    EXPECT_EQ(o.GetTable(QStringLiteral("orders")), nullptr);
}

TEST(dbcCompObj, DependencyLinks) {
    FirebirdSchema s;
    TObjs& o = s.objs();
    TTblData* t = addObject<TTblData>(o, QStringLiteral("ORDERS"));
    TFldData* id = addColumn(t, QStringLiteral("ID"));
    TViwData* v = addObject<TViwData>(o, QStringLiteral("V_ORDERS"));
    TPrcData* p = addObject<TPrcData>(o, QStringLiteral("GET_ORDER"));
    TDmnData* d = addObject<TDmnData>(o, QStringLiteral("D_ID"));

    // A link through a column points at the column object.
    o.LinkDepend(v, t, QStringLiteral("ID"), 4, 2);
    ASSERT_EQ(v->UseOf().count(), 1);
    EXPECT_EQ(v->UseOf().object(0)->Obj, id);
    EXPECT_EQ(v->UseOf().object(0)->ObjType(), dboField);
    EXPECT_EQ(v->UseOf().object(0)->PosX, 4);
    ASSERT_EQ(id->UseIn().count(), 1);
    EXPECT_EQ(id->UseIn().object(0)->Obj, v);
    EXPECT_EQ(id->UseIn().key(0), "V_ORDERS");
    // The link belongs to the column alone; code that wants every user of a table has to look at
    // its columns too.
    EXPECT_TRUE(t->UseIn().isEmpty());

    // The same link again is not made twice.
    o.LinkDepend(v, t, QStringLiteral("ID"));
    EXPECT_EQ(v->UseOf().count(), 1);

    // A column the table does not have: no link, a warning line.
    o.LinkDepend(p, t, QStringLiteral("MISSING"));
    EXPECT_TRUE(p->UseOf().isEmpty());
    // The warning names the user first, then the table and the column that was not found.
    EXPECT_EQ(s.log.last(), "Warning: GET_ORDER uses a missing column: ORDERS.MISSING");

    // A table that uses a domain through a column: a table link and a column link.
    o.LinkDepend(t, d, QStringLiteral("ID"));
    ASSERT_EQ(d->UseIn().count(), 2);
    EXPECT_EQ(d->UseIn().object(0)->Obj, t);
    EXPECT_EQ(d->UseIn().object(1)->Obj, id);

    // A procedure is used as a whole.
    o.LinkDepend(v, p, QStringLiteral("X"));
    EXPECT_EQ(v->UseOf().object(1)->Obj, p);

    // A null at either end is skipped, so the view still has its two links.
    o.LinkDepend(nullptr, t);
    o.LinkDepend(v, nullptr);
    EXPECT_EQ(v->UseOf().count(), 2);

    // The procedure is the used side here and the view, below, is the using side. Removal has to
    // clear the opposite end in both directions, or lists would keep pointing at an object about
    // to go.
    o.RemoveDepend(p);
    EXPECT_EQ(v->UseOf().count(), 1);
    o.RemoveDepend(v);
    EXPECT_TRUE(id->UseIn().isEmpty());
}

TEST(dbcCompObj, GrantsMergeIntoEqualGrants) {
    TObjs o;
    o.setDatabaseType(dbInterBase);
    // Object and user are fixed in the helper, so the grants differ in nothing but the privileges
    // and columns passed in.
    auto grant = [&o](TGrantPrivilegeSet privileges, QStringList fields) {
        auto g = std::make_unique<TGntData>(&o);
        g->GntObjName = QStringLiteral("ORDERS");
        g->User = QStringLiteral("CLERK");
        g->Privilege = privileges;
        g->Flds = std::move(fields);
        return g;
    };
    auto select = grant({gntSelect}, {});
    TGntData* filed = o.AddGrant(select);
    ASSERT_NE(filed, nullptr);
    // Filing moved the grant into the container and emptied the caller's pointer. A merge leaves
    // it set, so the pointer tells the two outcomes apart, as does the null result.
    EXPECT_EQ(select, nullptr);
    auto insert = grant({gntInsert}, {});
    EXPECT_EQ(o.AddGrant(insert), nullptr);
    EXPECT_NE(insert, nullptr); // merged: still the caller's
    EXPECT_EQ(o.Gnt.count(), 1);
    EXPECT_EQ(filed->Privilege, (TGrantPrivilegeSet{gntSelect, gntInsert}));

    TObjs columns;
    auto first = std::make_unique<TGntData>(&columns);
    first->GntObjName = QStringLiteral("ORDERS");
    first->Privilege = {gntUpdate};
    first->Flds = QStringList{QStringLiteral("A")};
    TGntData* g = columns.AddGrant(first);
    auto second = std::make_unique<TGntData>(&columns);
    second->GntObjName = QStringLiteral("ORDERS");
    second->Privilege = {gntUpdate};
    // A is already covered and B is new, so merging B, A into A must give A, B: known columns are
    // not repeated and new ones go to the end.
    second->Flds = QStringList{QStringLiteral("B"), QStringLiteral("A")};
    EXPECT_EQ(columns.AddGrant(second), nullptr);
    EXPECT_EQ(g->Flds, QStringList({"A", "B"}));
}

// Handlers are added from the lowest rank to the highest: the executor's, then the extractor's,
// then the container's own. Every line goes to the highest one assigned at that moment.
TEST(dbcCompObj, LogLinesGoToTheFirstAssignedHandler) {
    TDBStructure structure;
    TObjs& o = *structure.Metadata();
    RecordingSQLExec exec;
    o.setSQLExec(&exec);
    QStringList execLines;
    exec.OnLogNextLine = [&](QObject* sender, const QString& line) {
        // The sender is the container, even though the handler belongs to the executor.
        EXPECT_EQ(sender, &o);
        execLines << line;
    };
    o.DoLogNextLine(QStringLiteral("one"));
    TCustomExtract extractor;
    extractor.setDBStructure(&structure);
    QStringList extractorLines;
    extractor.setOnLogNextLine([&](QObject*, const QString& line) { extractorLines << line; });
    o.DoLogNextLine(QStringLiteral("two"));
    QStringList ownLines;
    o.OnLogNextLine = [&](QObject*, const QString& line) { ownLines << line; };
    o.DoLogNextLine(QStringLiteral("three"));
    // One line in each list shows that a handler of lower rank is not called as well.
    EXPECT_EQ(execLines, QStringList({"one"}));
    EXPECT_EQ(extractorLines, QStringList({"two"}));
    EXPECT_EQ(ownLines, QStringList({"three"}));
}

TEST(dbcCompObj, RolesVersionsAndClear) {
    LinkedSchemas s(st_Firebird_40);
    EXPECT_EQ(s.master.ObjsMaster(), &s.master);
    EXPECT_EQ(s.master.ObjsTarget(), &s.target);
    EXPECT_EQ(s.target.ObjsMaster(), &s.master);
    s.target.IBServerOptions().IBDatabaseOptions.ODSMajorVersion = 12;
    // The version was set on the target alone, yet the master reports it too, through the link
    // between them.
    EXPECT_EQ(s.master.ODSMajorVersionOfTarget(), 12);
    EXPECT_EQ(s.target.ODSMajorVersionOfTarget(), 12);
    EXPECT_EQ(s.master.DefinedSQLVersion(), "Server Version (user defined): FireBird 4.0");
    TObjs plain;
    EXPECT_EQ(plain.DefinedSQLVersion(), "");
    EXPECT_EQ(plain.ODSMajorVersionOfTarget(), 0);

    addObject<TTblData>(s.target, QStringLiteral("T"));
    s.target.setTermString(QStringLiteral("^"));
    s.target.ExtractFrom = efDatabase;
    s.target.IBServerOptions().IBCompareOptions.GenerateCOMMIT = true;
    // Clear drops the objects, terminator, source and ODS version, but keeps the configured server
    // version, compare options, role, link and database type. A schema can thus be loaded again
    // without being set up again.
    s.target.Clear();
    EXPECT_TRUE(s.target.Tbl.isEmpty());
    EXPECT_EQ(s.target.TermString(), ";");
    EXPECT_EQ(s.target.ExtractFrom, efUnknown);
    EXPECT_EQ(s.target.IBServerOptions().IBDatabaseOptions.ODSMajorVersion, 0);
    EXPECT_EQ(s.target.IBServerOptions().SQLServerVersion, st_Firebird_40);
    EXPECT_TRUE(s.target.IBServerOptions().IBCompareOptions.GenerateCOMMIT);
    EXPECT_EQ(s.target.CompareRole(), crTargetRole);
    EXPECT_EQ(s.target.LinkedObjs(), &s.master);
    EXPECT_EQ(s.target.DatabaseType(), dbInterBase);
}

// ---------------------------------------------------------------------------------------------
// Script export

TEST(dbcCompObj, ScriptHeaderNeverHoldsThePassword) {
    TObjs o;
    o.setDatabaseType(dbInterBase);
    o.IBServerOptions().SQLDialect = 3;
    o.IBServerOptions().setDBCharSet(QStringLiteral("UTF8"));
    o.IBServerOptions().IBDatabaseOptions.PageSize = 8192;
    o.IBServerOptions().IBDatabaseOptions.ODSMajorVersion = 12;
    o.IBServerOptions().IBDatabaseOptions.ServerVersion = QStringLiteral("LI-V3.0.11");
    o.ConnectionOptions().DatabaseName = QStringLiteral("/data/kelb7.fdb");
    o.ConnectionOptions().Password = QStringLiteral("secret");
    QStringList script;
    o.ExtractScriptHeader(script);
    // Each statement is one list entry with its own line ends. Just the major ODS version was set,
    // so the minor part prints as 0. The mask has five characters for a password of six, so it
    // does not give away the length either.
    EXPECT_EQ(script, QStringList({"SET NAMES UTF8;\r\n", "SET SQL DIALECT 3;\r\n",
                                   "CREATE DATABASE '/data/kelb7.fdb'\r\n USER 'SYSDBA' PASSWORD '*****'\r\n"
                                   "PAGE_SIZE 8192  DEFAULT CHARACTER SET UTF8;\r\n",
                                   "/* Server Version: LI-V3.0.11.  ODS Version: 12.0. */\r\n"}));
    EXPECT_FALSE(script.join(QString()).contains(QLatin1String("secret")));

    // With these three settings together, the character set, dialect and database statements all
    // disappear and the version comment is what remains.
    o.ScriptOptions().Connect = false;
    o.ScriptOptions().DBCharSet = false;
    o.IBServerOptions().SQLDialect = 1;
    script.clear();
    o.ExtractScriptHeader(script);
    EXPECT_EQ(script, QStringList({"/* Server Version: LI-V3.0.11.  ODS Version: 12.0. */\r\n"}));
}

TEST(dbcCompObj, ExportFramesRoutinesAndWritesDescriptions) {
    TObjs o;
    o.setDatabaseType(dbInterBase);
    o.IBServerOptions().SQLServerVersion = st_Firebird_25;
    o.IBServerOptions().SQLDialect = 1;
    o.ScriptOptions().Connect = false;
    TTblData* t = addObject<TTblData>(o, QStringLiteral("ORDERS"));
    t->setDescription(QStringLiteral("All orders"));

    QStringList script;
    o.ExtractMetadata(script);
    // A schema without routines needs no other terminator, so the script must not switch it.
    EXPECT_FALSE(script.join(QString()).contains(QLatin1String("SET TERM")));
    // A Firebird 2.5 schema whose descriptions would update system tables exports COMMENT ON.
    EXPECT_TRUE(script.contains(QStringLiteral("COMMENT ON TABLE ORDERS IS\r\n'All orders';")));
    // Choosing COMMENT ON is a decision of the export; the stored mode is not rewritten. The
    // script goes to the caller's list, and MetaData stays empty.
    EXPECT_EQ(o.IBServerOptions().IBCompareOptions.UpdateDescriptionMode, udSysTables);
    EXPECT_TRUE(o.MetaData.isEmpty());
    // Firebird 3.0 and later have neither system-table writes nor DESCRIBE: COMMENT ON.
    o.IBServerOptions().SQLServerVersion = st_Firebird_40;
    // The same entry is expected again, so the list is emptied first; a match can then come from
    // this export alone.
    script.clear();
    o.ExtractMetadata(script);
    EXPECT_TRUE(script.contains(QStringLiteral("COMMENT ON TABLE ORDERS IS\r\n'All orders';")));

    addObject<TPrcData>(o, QStringLiteral("P"));
    script.clear();
    o.ExtractMetadata(script);
    const qsizetype open = script.indexOf(QStringLiteral("SET TERM ^ ;\r\n"));
    const qsizetype close = script.indexOf(QStringLiteral("SET TERM ; ^\r\n"));
    // indexOf gives -1 when nothing is found, and open + 1 would then quietly point at the first
    // entry, so the test has to stop here.
    ASSERT_GE(open, 0);
    // The procedure follows the switch directly and ends with ^, which leaves semicolons free for
    // use inside a routine body.
    EXPECT_EQ(script.at(open + 1), "CREATE PROCEDURE P AS\r\n\r\n^");
    EXPECT_GT(close, open);
    // The switch is undone in the container as well as in the script, so a second export starts
    // from the same terminator.
    EXPECT_EQ(o.TermString(), ";");
}

TEST(dbcCompObj, ExportedObjectFilesStayInsideTheirFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The export folder lies one level below the temporary folder, so a file that escaped through
    // ../ would land in dir, where it can be seen.
    const QString folder = dir.filePath(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TObjs o;
    o.setDatabaseType(dbInterBase);
    o.MetadataSaveDir = folder;
    // A dialect-3 name may hold a path.
    addObject<TPrcData>(o, QStringLiteral("../EVIL"));
    QStringList script;
    o.ExtractMetadata(script);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // The two dots and the slash each become an underscore, which with the separator after
    // "procedure" makes four. The procedure gives two files, one for the body and one for the
    // header.
    ASSERT_EQ(files, QStringList({"procedure____EVIL_body.sql", "procedure____EVIL_header.sql"}));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // entryList sorts by name, so the last file is the header.
    QFile f(QDir(folder).filePath(files.last()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringDecoder utf16(QStringConverter::Utf16LE);
    // Only the file name is altered; the statement keeps the real name in quotes. The header file
    // holds a stub body that just exits.
    EXPECT_EQ(QString(utf16(f.readAll())), "CREATE PROCEDURE \"../EVIL\" AS\r\n BEGIN EXIT; END");
}

TEST(dbcCompObj, ExportOfAMissingTable) {
    TObjs o;
    o.setDatabaseType(dbInterBase);
    QStringList script;
    o.ExtractTable(script, QStringLiteral("nothing"), kAllCmpObjTypes, true);
    // A missing table leaves a comment in the script, with the name as the caller spelled it.
    EXPECT_EQ(script, QStringList({"/* Table \"nothing\" not found */"}));
    addObject<TTblData>(o, QStringLiteral("ORDERS"));
    script.clear();
    // The lower-case name finds ORDERS here, although GetTable on an InterBase schema would not.
    // The table has no columns, so no column list is written.
    o.ExtractTable(script, QStringLiteral("orders"), {coDescription}, false);
    EXPECT_EQ(script, QStringList({"CREATE TABLE ORDERS;\r\n"}));
}

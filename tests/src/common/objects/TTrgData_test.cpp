// Tests of triggers: their headers for table, database and DDL triggers, the empty body, the
// trigger steps on hand-built schemas, and a run of them on Firebird.
#include "src/common/objects/TTrgData.h"

#include <gtest/gtest.h>

#include "tests/src/common/objects/schema_update_fixture.h"
#include "tests/support/qt_printers.h"

using namespace dravik;
using namespace dravik::test;

namespace {

// Checks a trigger's header against its numeric type code in both directions, the texts that carry
// or empty its body, and the steps that empty, drop, create and alter triggers. The step tests
// build a master and a target by hand, pair them and read the recorded calls; the last one also
// runs the script on Firebird and reads the system tables back. A trigger's body is handled apart
// from its header throughout: it can be replaced by a placeholder while other objects change and
// put back afterwards.
const QString kBody = QStringLiteral("AS BEGIN END");

} // namespace

TEST(TTrgData, HeadersByTypeCode) {
    struct Case {
        const char* owner;
        // Holds three families of codes: small numbers for table triggers, 8192 upwards for
        // database triggers and 16384 upwards for DDL triggers.
        qint64 typ;
        bool active;
        int position;
        // Filled only for database triggers, whose header takes the words after ON from here and
        // not from the type code.
        const char* eventType;
        const char* header;
    };
    // For a table trigger, add one to the code: the lowest bit is then 0 for BEFORE and 1 for
    // AFTER, and each following pair of bits is an event, 1 for insert, 2 for update and 3 for
    // delete. So 17 gives 18, binary 10010: before, insert, update. And 114 gives 115, binary
    // 1110011: after, insert, update, delete.
    const Case cases[] = {
        {"T", 6, true, 0, "", "CREATE TRIGGER TR FOR T\r\nACTIVE AFTER DELETE POSITION 0 \r\n"},
        {"T", 1, true, 3, "", "CREATE TRIGGER TR FOR T\r\nACTIVE BEFORE INSERT POSITION 3 \r\n"},
        {"T", 4, false, 0, "", "CREATE TRIGGER TR FOR T\r\nINACTIVE AFTER UPDATE POSITION 0 \r\n"},
        {"T", 17, true, 5, "", "CREATE TRIGGER TR FOR T\r\nACTIVE BEFORE INSERT OR UPDATE POSITION 5 \r\n"},
        {"T", 114, true, 0, "",
         "CREATE TRIGGER TR FOR T\r\nACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0 \r\n"},
        {"DATABASE", 8192, true, 0, "CONNECT", "CREATE TRIGGER TR\r\nACTIVE ON CONNECT\r\n POSITION 0 \r\n"},
        {"DATABASE", 8195, true, 2, "TRANSACTION COMMIT",
         "CREATE TRIGGER TR\r\nACTIVE ON TRANSACTION COMMIT\r\n POSITION 2 \r\n"},
        // DDL triggers carry their events in the type code, whatever the owner name says.
        {"DATABASE", 16386, true, 0, "", "CREATE TRIGGER TR\r\nACTIVE BEFORE CREATE TABLE POSITION 0 \r\n"},
        {"", Q_INT64_C(9223372036854767615), true, 0, "",
         "CREATE TRIGGER TR\r\nACTIVE AFTER ANY DDL STATEMENT POSITION 0 \r\n"},
        {"DATABASE", Q_INT64_C(2199023337482), true, 0, "",
         "CREATE TRIGGER TR\r\nACTIVE BEFORE CREATE TABLE OR DROP TABLE OR CREATE EXCEPTION OR ALTER PACKAGE "
         "POSITION 0 \r\n"},
        {"DATABASE", Q_INT64_C(8589950976), false, 3, "",
         "CREATE TRIGGER TR\r\nINACTIVE BEFORE DROP SEQUENCE POSITION 3 \r\n"},
    };
    for (const Case& c : cases) {
        // A fresh schema for each row, so that the same name TR can be used every time.
        LinkedSchemas s;
        TTrgData* t = addTrigger(s.master, "TR", QString::fromLatin1(c.owner), c.typ, c.position, kBody);
        t->Active = c.active;
        t->EventType = QString::fromLatin1(c.eventType);
        EXPECT_EQ(t->Def(), QString::fromLatin1(c.header) + kBody) << c.typ;
        // 16384 is the border: 8195 is still a database trigger and 16386 is already a DDL
        // trigger. The row with an empty owner shows that the code alone decides.
        EXPECT_EQ(t->IsDDLTrigger(), c.typ >= 16384) << c.typ;
    }
}

// The reverse of the header test: the same codes are now built from the timing and the list of
// events.
TEST(TTrgData, DDLTypeCodesFromTheirEvents) {
    struct Case {
        bool after;
        QStringList events;
        qint64 typ;
    };
    // Each event adds its own bit to 16384, and AFTER adds 1. CREATE TABLE is 2, which gives
    // 16386. The list of four gives 16384 + 2 + 8 + 65536 + 2199023255552 = 2199023337482. ANY DDL
    // STATEMENT sets every positive bit except 8192, the mark of database triggers.
    const Case cases[] = {
        {false, {QStringLiteral("CREATE TABLE")}, 16386},
        {true, {QStringLiteral("ANY DDL STATEMENT")}, Q_INT64_C(9223372036854767615)},
        {false,
         {QStringLiteral("CREATE TABLE"), QStringLiteral("DROP TABLE"), QStringLiteral("CREATE EXCEPTION"),
          QStringLiteral("ALTER PACKAGE")},
         Q_INT64_C(2199023337482)},
        {false, {QStringLiteral("DROP SEQUENCE")}, Q_INT64_C(8589950976)},
    };
    for (const Case& c : cases) {
        qint64 typ = 0;
        ASSERT_TRUE(TTrgData::DDLTriggerTyp(c.after, c.events, typ)) << c.typ;
        EXPECT_EQ(typ, c.typ);
    }
    // An unknown event and an empty list are both refused, and the result variable is left alone:
    // the 7 put in here is still there after both calls.
    qint64 typ = 7;
    EXPECT_FALSE(TTrgData::DDLTriggerTyp(false, {QStringLiteral("CREATE TABLESPACE")}, typ));
    EXPECT_FALSE(TTrgData::DDLTriggerTyp(false, {}, typ));
    EXPECT_EQ(typ, 7);
}

TEST(TTrgData, BodyTexts) {
    LinkedSchemas s(st_Firebird_30, 3);
    TTrgData* t = addTrigger(s.master, "Tr", "ORDER", 1, 0, QStringLiteral("AS BEGIN NEW.A = 1; END"));
    // The ALTER text carries only the name and the body. A change of position or events is not in
    // it, which is why the steps below drop and create such triggers.
    EXPECT_EQ(t->AlterDef(), "ALTER TRIGGER \"Tr\"\r\nAS BEGIN NEW.A = 1; END");
    EXPECT_EQ(t->DropDef(), "DROP TRIGGER \"Tr\"");
    // EmptyDef keeps the full header and swaps in a placeholder body. It only builds a text: the
    // trigger's own body is unchanged, as the next check shows.
    EXPECT_EQ(t->EmptyDef(),
              "CREATE TRIGGER \"Tr\" FOR \"ORDER\"\r\nACTIVE BEFORE INSERT POSITION 0 \r\nAS Declare "
              "variable I integer;\r\nBEGIN I = 0; END");
    EXPECT_EQ(t->Body(), "AS BEGIN NEW.A = 1; END");
    // The source definition keeps the body as first read.
    const QString def = t->Def();
    t->setBody(QStringLiteral("AS BEGIN END"));
    // SourceBody has not been set yet, so the current body is used. The expected text is cut
    // together from the old header, up to the start of the body, and the new body.
    EXPECT_EQ(t->SourceDef(),
              def.left(def.indexOf(QLatin1String("AS BEGIN"))) + QStringLiteral("AS BEGIN END"));
    // Once SourceBody is set it wins over the current body, and the result equals the definition
    // saved before the change.
    t->SourceBody = QStringLiteral("AS BEGIN NEW.A = 1; END");
    EXPECT_EQ(t->SourceDef(), def);
}

TEST(TTrgData, EmptyingTwiceWritesOneStatement) {
    LinkedSchemas s;
    TTrgData* t = addTrigger(s.target, "TR", "T", 1, 0, QStringLiteral("AS BEGIN NEW.A = 1; END"));
    TTrgData* m = addTrigger(s.master, "TR", "T", 1, 0, QStringLiteral("AS BEGIN NEW.A = 1; END"));
    // The second call finds the body already empty and writes nothing. The master's trigger is
    // marked at the same time, so that a later step knows the body has to be given back.
    t->AssignEmptyBody();
    t->AssignEmptyBody();
    EXPECT_EQ(s.exec.count(QStringLiteral("TR"), odbAlter), 1);
    EXPECT_TRUE(t->hasEmptyBody());
    EXPECT_TRUE(m->RestoreBody());
}

TEST(TTrgData, StepsOnHandBuiltSchemas) {
    SchemaUpdate s;
    for (TObjs* o : {&s.master, &s.target}) {
        addTable(*o, "T", {{"A"}});
        addView(*o, "V", {"A"}, QStringLiteral("SELECT A FROM T"));
    }
    // Only the body differs: altered in place.
    addTrigger(s.target, "TR_BODY", "T", 1, 0, QStringLiteral("AS BEGIN NEW.A = 1; END"));
    TTrgData* mBody = addTrigger(s.master, "TR_BODY", "T", 1, 0, QStringLiteral("AS BEGIN NEW.A = 2; END"));
    // The position differs: dropped and created.
    addTrigger(s.target, "TR_POS", "T", 1, 0, kBody);
    TTrgData* mPos = addTrigger(s.master, "TR_POS", "T", 1, 4, kBody);
    // Only in the target: a view's trigger is emptied before it is dropped, a table's only dropped.
    addTrigger(s.target, "TR_V_GONE", "V", 3, 0, QStringLiteral("AS BEGIN UPDATE T SET A = NEW.A; END"));
    addTrigger(s.target, "TR_GONE", "T", 2, 0, QStringLiteral("AS BEGIN UPDATE T SET A = 0; END"));
    // Only in the master.
    TTrgData* mNew = addTrigger(s.master, "TR_NEW", "T", 2, 1, kBody);
    mNew->setDescription(QStringLiteral("New one"));
    s.pair();
    // The options are read once from the master, so three of the steps below work from the same
    // settings.
    const TCmpObjSetType co = s.master.CompareObjects();
    // Emptying has to come before dropping, and the steps follow here in the order in which their
    // headings appear in the expected script.
    EmptyTriggerBodies(&s.master, &s.target, &s.exec, co);
    DropTriggers(&s.master, &s.target, &s.exec, co);
    CreateTriggers(&s.master, &s.target, &s.exec, co);
    AlterTriggers(s.comparer);
    // TR_GONE is dropped before TR_V_GONE although it was added after it. The alter step repeats
    // its heading for each trigger, and a moved trigger gets a DROP and its full definition where
    // a changed body needs one ALTER.
    const QStringList expected = {
        "/* Empty trigger body before drop... */",
        "ALTER TRIGGER TR_V_GONE\r\nAS Declare variable I integer;\r\nBEGIN I = 0; END",
        "/* Drop Trigger... */",
        "DROP TRIGGER TR_GONE",
        "DROP TRIGGER TR_V_GONE",
        "\r\n",
        "/* Create trigger... */",
        mNew->Def(),
        "COMMENT ON TRIGGER TR_NEW IS\r\n'New one'",
        "\r\n",
        "/* Alter exist trigger... */",
        mBody->AlterDef(),
        "/* Alter exist trigger... */",
        "DROP TRIGGER TR_POS",
        mPos->Def(),
    };
    EXPECT_EQ(s.scriptTexts(), expected) << s.scriptTexts().join(QStringLiteral("\n|")).toStdString();
    // The emptying is recorded under an operation of its own, which keeps it apart from the later
    // drop of the same trigger.
    EXPECT_EQ(s.exec.calls[size_t(s.exec.indexOf(QStringLiteral("TR_V_GONE"), odbEmptyDrop))].typ, stTrigger);
}

TEST(TTrgData, TriggersOfARecreatedViewComeBackWithTheirBodies) {
    SchemaUpdate s;
    // The database gets the same objects as the hand-built target, because the script written for
    // the target is run against it.
    s.db.exec(QStringLiteral("CREATE TABLE T (A INTEGER, B INTEGER)"));
    s.db.exec(QStringLiteral("CREATE VIEW V (A) AS SELECT A FROM T"));
    const QString viewTrigger = QStringLiteral("AS BEGIN INSERT INTO T (A) VALUES (NEW.A); END");
    s.db.exec(QStringLiteral("CREATE TRIGGER TR_V FOR V ACTIVE BEFORE INSERT POSITION 0 ") + viewTrigger);
    s.db.exec(QStringLiteral("CREATE TRIGGER TR_POS FOR T ACTIVE BEFORE UPDATE POSITION 0 AS BEGIN END"));
    s.db.exec(QStringLiteral("CREATE TRIGGER TR_DDL ACTIVE BEFORE CREATE TABLE POSITION 0 AS BEGIN END"));
    for (TObjs* o : {&s.target, &s.master})
        addTable(*o, "T", {{"A"}, {"B"}});
    TViwData* tv = addView(s.target, "V", {"A"}, QStringLiteral("SELECT A FROM T"));
    s.target.LinkDepend(tv, s.target.GetTable(QStringLiteral("T")));
    // The extra column makes the view differ, so it has to be dropped and created. Firebird drops
    // a view's triggers with it, so TR_V must be made again although it is the same on both sides.
    TViwData* mv = addView(s.master, "V", {"A", "B"}, QStringLiteral("SELECT A, B FROM T"));
    s.master.LinkDepend(mv, s.master.GetTable(QStringLiteral("T")));
    for (TObjs* o : {&s.target, &s.master}) {
        // The link to the view is what ties the trigger to the view's re-creation.
        o->LinkDepend(addTrigger(*o, "TR_V", "V", 1, 0, viewTrigger), o->GetView(QStringLiteral("V")));
    }
    addTrigger(s.target, "TR_POS", "T", 3, 0, kBody);
    TTrgData* pos = addTrigger(s.master, "TR_POS", "T", 3, 7, kBody);
    pos->Active = false;
    // The DDL trigger gets other events; a database trigger is new.
    addTrigger(s.target, "TR_DDL", "DATABASE", 16386, 0, kBody);
    // 16384 + 2 + 8 + 1 = 16395: DROP TABLE joins CREATE TABLE, and the lowest bit turns BEFORE
    // into AFTER.
    addTrigger(s.master, "TR_DDL", "DATABASE", Q_INT64_C(16386) | (qint64(1) << 3) | 1, 0, kBody);
    TTrgData* connect = addTrigger(s.master, "TR_CONNECT", "DATABASE", 8192, 0,
                                   QStringLiteral("AS DECLARE N INTEGER; BEGIN N = 1; END"));
    connect->EventType = QStringLiteral("CONNECT");
    s.pair();
    s.runSteps();
    // Runs the recorded statements on the database and returns those that failed, so an empty list
    // means that Firebird took the whole script.
    const QStringList failures = s.execute();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n\n")).toStdString() << "\n\nScript:\n"
                                    << s.scriptTexts().join(QStringLiteral("\n")).toStdString();
    // The view's trigger was created empty with the view, then given its body again.
    const int emptyCreate = s.exec.indexOf(QStringLiteral("TR_V"), odbEmptyCreate);
    ASSERT_GE(emptyCreate, 0);
    EXPECT_LT(s.exec.indexOf(QStringLiteral("V"), odbCreate), emptyCreate);
    int restore = -1;
    // There is no break, so the last ALTER of the trigger is kept; that is the one that decides
    // which body remains.
    for (size_t i = 0; i < s.exec.calls.size(); ++i)
        if (s.exec.calls[i].objName == QLatin1String("TR_V") && s.exec.calls[i].operation == odbAlter)
            restore = int(i);
    EXPECT_GT(restore, emptyCreate);
    EXPECT_EQ(s.triggerSource(QStringLiteral("TR_V")), viewTrigger);
    EXPECT_EQ(s.viewSource(QStringLiteral("V")), "SELECT A, B FROM T");
    // Each row reads name, type, position and inactive flag, with the padding of the name trimmed.
    // TR_POS 3 7 1 is thus the trigger moved to position 7 and switched off.
    EXPECT_EQ(s.column(QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) || ' ' || RDB$TRIGGER_TYPE || ' ' || "
                                      "RDB$TRIGGER_SEQUENCE || ' ' || RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS "
                                      "WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1")),
              QStringList({"TR_CONNECT 8192 0 0", "TR_DDL 16395 0 0", "TR_POS 3 7 1", "TR_V 1 0 0"}));
}

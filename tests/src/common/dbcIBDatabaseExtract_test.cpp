// Tests of the database extraction on real Firebird databases: the built master read with its
// dialect-1 types, a database with every object kind Firebird 3 has read, written back through the
// kinds' texts and read again, the name masks and prefix, and extractions that cannot read the
// whole schema (a refused or lost connection, the stop flag, a missing domain).
#include "src/common/dbcIBDatabaseExtract.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "src/common/dbcCompObj.h"
#include "src/common/dbcConnection_IBX.h"
#include "src/common/dbcDBStructure.h"
#include "src/common/dbcIBScriptExtract.h"
#include "src/common/sql_text.h"
#include "tests/src/common/fb_test_server.h"
#include "tests/support/recording_feedback.h"
#include "tests/support/test_database.h"

using namespace dravik;

namespace {

// An extractor linked to a connection of its own and a structure, with its messages collected.
struct Extraction {
    // The member order matters: members are destroyed in reverse, so the extractor goes before the
    // structure and connection it points to, and the database goes last.
    plat::db::Database database;
    TDBCConnectionIBX connection;
    TDBStructure structure;
    TIBDBExtract extractor;
    QStringList errors;
    QStringList log;
    // Kept apart from the extractor's errors, so that a test can tell a refused connection from a
    // failure while reading.
    QStringList connectionErrors;

    Extraction(const QString& aName, const QStringList& aParams) : database(aName, aParams) {
        connection.setObjectName(QStringLiteral("DBCConnection1"));
        connection.setDatabase(&database);
        connection.OnErrorMessage = [this](QObject*, const QString& t) { connectionErrors << t; };
        structure.setDatabaseType(dbInterBase);
        // This differs from the Firebird 3 that the tests read from, so a later st_Firebird_30
        // must have come from the server's report.
        structure.IBServerOptions()->SQLServerVersion = st_Firebird_40;
        extractor.setDBCConnection(&connection);
        extractor.setDBStructure(&structure);
        extractor.setOnErrorMessage([this](QObject*, const QString& t) { errors << t; });
        extractor.setOnLogNextLine([this](QObject*, const QString& t) { log << t; });
    }
    ~Extraction() {
        // A destructor is noexcept by default, so an exception leaving it would end the whole test
        // program.
        try {
            if (database.connected())
                database.disconnect();
        } catch (const plat::Error&) {
            // An attachment the server has ended is dropped all the same.
        }
        // Unlinks the connection from the database while both members still exist.
        connection.setDatabase(nullptr);
    }
    bool run() { return extractor.ExtractDatabase(); }
    TObjs& objs() { return *structure.Metadata(); }
    // Joins both lists, so a failed assertion shows the reason whichever side reported it.
    std::string messages() const { return (errors + connectionErrors).join(u'\n').toStdString(); }
};

QString masterFile() {
    return QDir(QStringLiteral(KELB_BIN_DIR)).filePath(QStringLiteral("KELB7_Master.FDB"));
}

// The rows of a select on a database, each row's values trimmed and joined by "|".
QStringList rowsOf(plat::db::Database& aDatabase, const QString& aSql) {
    QStringList result;
    // The rows are read in a transaction of their own, which is committed before the list is
    // returned, so a caller holds nothing open.
    plat::db::Transaction t(&aDatabase);
    plat::db::Statement st(&t, aSql);
    st.open();
    while (!st.eof()) {
        QStringList row;
        // Null is written as "<null>" so that it differs from an empty string. Trimming removes
        // the blanks that pad the names in the system tables. A value may itself contain "|", so a
        // caller that splits a row must allow for that.
        for (int i = 0; i < st.fieldCount(); ++i)
            row << (st.isNull(i) ? QStringLiteral("<null>") : trimText(st.asString(i)));
        result << row.join(u'|');
        st.next();
    }
    st.close();
    t.commit();
    return result;
}

// One line per dependency of an object: the class and name it uses (and the column's table).
QStringList usesOf(const TDbObj* aObj) {
    QStringList r;
    for (const TDependObj* e : aObj->UseOf()) {
        const TDbObj* o = e->Obj;
        QString line = o->ClassName() + u' ';
        // A column name alone is ambiguous, so its table goes in front: a column gives "TFldData
        // PARTS.PA_ID", a view gives "TViwData V_PARTS".
        if (const auto* f = dynamic_cast<const TFldData*>(o))
            line += f->OwnName + u'.';
        r << line + o->ObjName();
    }
    // Sorting and removing repeats makes the result independent of the order in which links were
    // made and of links made twice.
    r.sort();
    r.removeDuplicates();
    return r;
}

// The attributes of a column, parameter or domain type, whether or not a text writes them.
QString itemLine(const TFldData* f) {
    // The values come from the fields themselves, so a difference that the definition text hides
    // still shows. SysName is left out, because the server numbers its own names, such as RDB$5,
    // and these can differ between two databases built alike.
    return QStringList{QString::number(f->FieldType),
                       QString::number(f->NumericFieldType),
                       QString::number(f->FldType),
                       QString::number(f->FieldLength),
                       QString::number(f->CharLength),
                       QString::number(f->Precision),
                       QString::number(f->Scale),
                       f->Nullable ? QStringLiteral("null") : QStringLiteral("not null"),
                       f->DefValue(),
                       f->Body(),
                       f->CheckDef,
                       f->CharSet,
                       f->Collation,
                       f->DomainName,
                       f->Identity ? QStringLiteral("identity") : QString(),
                       f->TypeOf ? QStringLiteral("type of ") + f->TypeOfTbl + u'.' + f->TypeOfFld
                                 : QString(),
                       QString::number(f->BlobSubType),
                       QString::number(f->BlobSegSize),
                       QString::number(int(f->ArrayBounds.size())),
                       QString::number(f->Position)}
        .join(u'|');
}

// What a schema consists of, one line per object (its kind, key, definition, description, activity
// and dependencies), per column and parameter description, sorted: two schemas read from
// databases built alike give the same lines.
QStringList schemaLines(TObjs& aObjs) {
    QStringList lines;
    // Builds one object's line. aExtra carries state that the definition text does not show, such
    // as an inactive index.
    const auto add = [&lines](const TDbObj* o, const QString& aDef, const QString& aExtra = {}) {
        QString def = aDef;
        // Turns CRLF into a single line feed in the copy; the object's own text is not touched.
        def.replace(kCRLF, QStringLiteral("\n"));
        lines << o->ClassName() + u' ' + o->ObjKeyDef() + QStringLiteral(": ") + def + aExtra +
                     QStringLiteral(" [") + o->Description() + QStringLiteral("] uses ") +
                     usesOf(o).join(u',');
    };
    // Column and parameter lines start with two blanks and their owner's name, so they stay
    // distinct when the whole list is sorted.
    const auto fields = [&lines](const NamedList<TFldData>& aList, const QString& aOwner) {
        for (const TFldData* f : aList)
            lines << QStringLiteral("  ") + aOwner + u'.' + f->ObjName() + u' ' + itemLine(f) +
                         QStringLiteral(" [") + f->Description() + QStringLiteral("] uses ") +
                         usesOf(f).join(u',');
    };
    for (TCltData* o : aObjs.Clt)
        add(o, o->Def());
    for (TUdfData* o : aObjs.Udf)
        add(o, o->Def());
    // The domain's type attributes are added in full, since its definition text need not show all
    // of them.
    for (TDmnData* o : aObjs.Dmn)
        add(o, o->Def(), u' ' + itemLine(o->fData.get()));
    for (TTblData* o : aObjs.Tbl) {
        add(o, o->Def());
        fields(o->Flds, o->ObjName());
    }
    for (TViwData* o : aObjs.Viw) {
        add(o, o->Def());
        fields(o->Flds, o->ObjName());
    }
    // A generator's increment is read (see above) but its text does not write it.
    for (TGnrData* o : aObjs.Gnr)
        add(o, o->Def());
    for (TExcData* o : aObjs.Exc)
        add(o, o->Def());
    for (TPrcData* o : aObjs.Prc) {
        add(o, o->Def());
        fields(o->Params, o->ObjName());
        fields(o->Returns, o->ObjName());
    }
    for (TPkgData* o : aObjs.Pkg)
        add(o, o->Def());
    for (TTrgData* o : aObjs.Trg)
        add(o, o->Def());
    // An inactive index has the same definition text as an active one, so its state is added by
    // hand.
    for (TIdxData* o : aObjs.Idx)
        add(o, o->Def(), o->Active ? QString() : QStringLiteral(" INACTIVE"));
    // The name is empty for a constraint the server named itself, so INTEG_ numbers, which can
    // differ between databases, do not enter the comparison.
    for (TCtrData* o : aObjs.Ctr)
        add(o, o->Def(), QStringLiteral(" name ") + o->ObjName());
    for (TRolData* o : aObjs.Rol)
        add(o, o->Def());
    for (TGntData* o : aObjs.Gnt)
        add(o, o->Def());
    lines.sort();
    return lines;
}

// The statements that build a schema from nothing, written with the kinds' texts in an order the
// server accepts: what tables and routines need first, routines declared with empty bodies before
// the views that select from them, their full bodies after the views.
QStringList schemaScript(TObjs& aObjs) {
    QStringList s;
    // Collations come first because domains and columns can name them.
    for (TCltData* o : aObjs.Clt)
        s << o->CreateDef();
    for (TUdfData* o : aObjs.Udf)
        s << o->Def();
    // Domains must exist before the tables and routines typed by them.
    for (TDmnData* o : aObjs.Dmn)
        s << o->Def();
    for (TExcData* o : aObjs.Exc)
        s << o->Def();
    for (TGnrData* o : aObjs.Gnr)
        s << o->Def();
    for (TTblData* o : aObjs.Tbl)
        s << o->Def();
    // Four passes over the same list: a foreign key needs the primary or unique key it refers to,
    // so those two kinds are written first.
    for (TConstraintType kind : {ctPKey, ctUnique, ctFKey, ctCheck})
        for (TCtrData* o : aObjs.Ctr)
            if (o->ctType() == kind)
                s << o->Def();
    for (TIdxData* o : aObjs.Idx) {
        s << o->Def();
        // CREATE INDEX leaves the index active, so a second statement restores the inactive state.
        if (!o->Active)
            s << QStringLiteral("ALTER INDEX ") + o->ObjFullName() + QStringLiteral(" INACTIVE");
    }
    // Neither routines nor views can go first as a whole: in the fixture V_COUNTS selects from
    // P_PART_COUNT, while P_VIEWS selects from V_CHEAP. An empty body gives the views a routine
    // with the right parameters to refer to.
    for (TPrcData* o : aObjs.Prc)
        s << o->EmptyDef();
    // Views in an order where each one's views exist before it.
    std::vector<TViwData*> views;
    for (TViwData* v : aObjs.Viw)
        views.push_back(v);
    std::vector<TViwData*> done;
    // Each round writes one view and removes it from the list, so the loop ends after as many
    // rounds as there are views.
    while (!views.empty()) {
        // A view is ready when the views it uses are in done. Links to tables, columns and
        // routines are ignored. V_CHEAP uses V_PARTS, for example, so it waits until V_PARTS has
        // been written.
        const auto ready = std::find_if(views.begin(), views.end(), [&done](TViwData* v) {
            for (const TDependObj* e : v->UseOf())
                if (auto* used = dynamic_cast<TViwData*>(e->Obj))
                    if (std::find(done.begin(), done.end(), used) == done.end())
                        return false;
            return true;
        });
        // When no view is ready, the first one is taken anyway. Otherwise views that refer to each
        // other would keep the loop running for ever.
        TViwData* v = ready == views.end() ? views.front() : *ready;
        s << v->Def();
        done.push_back(v);
        // erase invalidates the iterator found above, which is why the view was copied into v
        // first.
        views.erase(std::find(views.begin(), views.end(), v));
    }
    // Now that the views exist, the empty bodies are replaced with the real ones.
    for (TPrcData* o : aObjs.Prc)
        s << o->AlterDef();
    // The header declares what the body implements, so it is written first; a package without a
    // body gets the header alone.
    for (TPkgData* o : aObjs.Pkg) {
        s << o->HeaderDef();
        if (!o->Body().isEmpty())
            s << o->BodyDef();
    }
    // Triggers can sit on views and call procedures, as T_V_PARTS and T_ORDERS_AD do, so they
    // follow both.
    for (TTrgData* o : aObjs.Trg)
        s << o->Def();
    // Roles precede the grants, which can name a role as receiver or as the thing granted.
    for (TRolData* o : aObjs.Rol)
        s << o->CreateDef();
    for (TGntData* o : aObjs.Gnt)
        s << o->CreateDef();
    // Descriptions are written last, once the objects they refer to exist. An object without a
    // description adds no statement.
    const auto describe = [&s](const TDbObj* o) {
        if (!o->Description().isEmpty())
            s << o->DescriptionDef();
    };
    for (TCltData* o : aObjs.Clt)
        describe(o);
    for (TUdfData* o : aObjs.Udf)
        describe(o);
    for (TDmnData* o : aObjs.Dmn)
        describe(o);
    for (TExcData* o : aObjs.Exc)
        describe(o);
    for (TGnrData* o : aObjs.Gnr)
        describe(o);
    for (TTblData* o : aObjs.Tbl) {
        describe(o);
        for (TFldData* f : o->Flds)
            describe(f);
    }
    for (TViwData* o : aObjs.Viw) {
        describe(o);
        for (TFldData* f : o->Flds)
            describe(f);
    }
    for (TPrcData* o : aObjs.Prc) {
        describe(o);
        for (TFldData* f : o->Params)
            describe(f);
        for (TFldData* f : o->Returns)
            describe(f);
    }
    for (TTrgData* o : aObjs.Trg)
        describe(o);
    for (TIdxData* o : aObjs.Idx)
        describe(o);
    for (TRolData* o : aObjs.Rol)
        describe(o);
    // Takes out empty texts, which the server would reject as statements.
    s.removeAll(QString());
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The built master

TEST(TIBDBExtract, ReadsEveryTableColumnGeneratorTriggerAndProcedureOfTheMasterWithItsAttributes) {
    // The extraction works on a copy in a temporary folder, so the built file itself is not
    // opened.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("master.fdb"));
    ASSERT_TRUE(QFile::copy(masterFile(), copy)) << masterFile().toStdString();
    // QFile::copy carries the permissions over, so a read-only master would otherwise give a copy
    // that cannot be opened for writing.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    Extraction x(copy, {QStringLiteral("user_name=SYSDBA")});
    ASSERT_TRUE(x.run()) << x.messages();
    EXPECT_TRUE(x.errors.isEmpty()) << x.messages();
    TObjs& objs = x.objs();
    const TIBServerOptions& server = objs.IBServerOptions();
    // These values come from the database: the extraction was started without a dialect or
    // character set, and its structure began with dialect 3 and Firebird 4.
    EXPECT_EQ(server.SQLDialect, 1);
    EXPECT_EQ(server.DBCharSet(), "WIN1252");
    EXPECT_EQ(server.SQLServerVersion, st_Firebird_30) << "the version the server reports";
    EXPECT_EQ(server.IBDatabaseOptions.ODSMajorVersion, 12);
    EXPECT_EQ(objs.ExtractFrom, efDatabase);

    // Every column as the system tables store it, read here by a query of its own.
    plat::db::Database db(copy, kelb::test::TestDatabase::params());
    db.connect();
    // The system flag can be null for user objects, so coalesce counts null as 0. A view has
    // rdb$view_blr set, which keeps views out of this list.
    const QStringList tables =
        rowsOf(db, QStringLiteral(
                       "select rdb$relation_name from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                       "and rdb$view_blr is null order by 1"));
    // A wrong or empty query stops the test here; with no tables, the comparisons below would pass
    // without comparing anything.
    ASSERT_EQ(tables.size(), 27);
    QStringList read;
    for (TTblData* t : objs.Tbl)
        read << t->ObjName();
    // Both lists are sorted by Qt, so the server's own sort order does not matter.
    read.sort();
    QStringList sortedTables = tables;
    sortedTables.sort();
    EXPECT_EQ(read, sortedTables);

    // The selected columns stand in the order in which the loop below builds its lines. The server
    // stores a scale as a negative number, so it is negated: -3 in the table is 3 in the model.
    const QStringList stored = rowsOf(
        db, QStringLiteral(
                "select r.rdb$relation_name, r.rdb$field_name, f.rdb$field_type, "
                "coalesce(f.rdb$field_sub_type, 0), "
                "f.rdb$field_length, coalesce(f.rdb$character_length, 0), -coalesce(f.rdb$field_scale, 0), "
                "coalesce(f.rdb$field_precision, 0), coalesce(r.rdb$null_flag, 0), r.rdb$field_source, "
                "cast(coalesce(r.rdb$default_source, '') as varchar(200)), "
                "cast(coalesce(f.rdb$computed_source, '') as varchar(200)) "
                "from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                "join rdb$relations t on t.rdb$relation_name = r.rdb$relation_name "
                "where coalesce(t.rdb$system_flag, 0) = 0 and t.rdb$view_blr is null "
                "order by r.rdb$relation_name, r.rdb$field_position"));
    QStringList extracted;
    int numerics = 0;
    int doubles = 0;
    int dates = 0;
    // Walks the tables in the server's order and not in the container's, so that line i here
    // belongs to line i of the query.
    for (const QString& table : tables) {
        const TTblData* t = objs.GetTable(table);
        ASSERT_NE(t, nullptr) << table.toStdString();
        for (const TFldData* f : t->Flds) {
            // Builds the same line as the query. The stored null flag means NOT NULL, so Nullable
            // is inverted, and the DEFAULT keyword, which the model does not keep, is put back.
            extracted << QStringList{table,
                                     f->ObjName(),
                                     QString::number(f->FldType),
                                     QString::number(f->BlobSubType),
                                     QString::number(f->FieldLength),
                                     QString::number(f->CharLength),
                                     QString::number(f->Scale),
                                     QString::number(f->Precision),
                                     f->Nullable ? QStringLiteral("0") : QStringLiteral("1"),
                                     f->SysName,
                                     f->DefValue().isEmpty() ? QString()
                                                             : QStringLiteral("DEFAULT ") + f->DefValue(),
                                     f->Body()}
                             .join(u'|');
            // The lines above hold the raw type code FldType, not the FieldType derived from it.
            // These totals cover that derived value.
            numerics += f->FieldType == iftNumeric ? 1 : 0;
            doubles += f->FieldType == iftDoublePrecision ? 1 : 0;
            // Dialect 1: type 35 is a DATE holding date and time.
            dates += f->FldType == 35 && f->FieldType == iftDate ? 1 : 0;
            // The way back from a column to its table is checked by pointer and by name.
            EXPECT_EQ(f->OwnObj, t);
            EXPECT_EQ(f->OwnName, table);
        }
    }
    // Must stop on unequal sizes, because the loop indexes both lists with the same i.
    ASSERT_EQ(extracted.size(), stored.size());
    for (int i = 0; i < stored.size(); ++i)
        EXPECT_EQ(extracted[i], stored[i]);
    EXPECT_EQ(numerics, 2) << "the two NUMERIC(9,n) columns stored as INTEGER";
    EXPECT_EQ(doubles, 312) << "every DOUBLE PRECISION and dialect-1 NUMERIC(15,n)";
    EXPECT_EQ(dates, 22);

    // Generators, triggers and procedures, each with its attributes.
    const QStringList generators = rowsOf(
        db,
        QStringLiteral("select rdb$generator_name from rdb$generators where rdb$system_flag = 0 order by 1"));
    // Equal counts plus a hit for each name show that the two sets are the same, with nothing
    // extra in the container.
    ASSERT_EQ(objs.Gnr.count(), generators.size());
    for (const QString& g : generators)
        EXPECT_NE(objs.GetGenerator(g), nullptr) << g.toStdString();

    const QStringList triggers = rowsOf(
        db, QStringLiteral(
                "select rdb$trigger_name, rdb$relation_name, rdb$trigger_type, rdb$trigger_sequence, "
                "coalesce(rdb$trigger_inactive, 0) from rdb$triggers where coalesce(rdb$system_flag, 0) = 0 "
                "order by 1"));
    ASSERT_EQ(objs.Trg.count(), triggers.size());
    for (const QString& row : triggers) {
        // The pieces follow the select list: name, table, type code, position and inactive flag.
        const QStringList v = row.split(u'|');
        const TTrgData* t = objs.GetTrigger(v[0]);
        ASSERT_NE(t, nullptr) << v[0].toStdString();
        EXPECT_EQ(t->OwnName(), v[1]);
        EXPECT_EQ(t->OwnObj(), objs.GetTable(v[1]));
        EXPECT_EQ(t->Typ, v[2].toLongLong());
        EXPECT_EQ(t->Position, v[3].toInt());
        // The server stores an inactive flag, so "0" means that the trigger is active.
        EXPECT_EQ(t->Active, v[4] == QLatin1String("0"));
        EXPECT_FALSE(t->Body().isEmpty());
        EXPECT_EQ(t->SourceBody, t->Body());
        EXPECT_NE(t->BefAft, baUnknown) << "a single-event trigger";
    }

    const QStringList procedures = rowsOf(
        db, QStringLiteral("select rdb$procedure_name, cast(rdb$procedure_source as varchar(32000)) from "
                           "rdb$procedures order by 1"));
    ASSERT_EQ(objs.Prc.count(), procedures.size());
    const QStringList parameters = rowsOf(
        db, QStringLiteral("select p.rdb$procedure_name, p.rdb$parameter_type, p.rdb$parameter_name, "
                           "f.rdb$field_type, f.rdb$field_length from rdb$procedure_parameters p "
                           "join rdb$fields f on f.rdb$field_name = p.rdb$field_source "
                           "order by p.rdb$procedure_name, p.rdb$parameter_type, p.rdb$parameter_number"));
    QStringList extractedParameters;
    // A body can contain "|" itself, for instance in a string concatenation. So the name is the
    // first section and the body is everything after it, not the second piece of a split.
    for (const QString& row : procedures) {
        const QString name = row.section(u'|', 0, 0);
        const TPrcData* p = objs.GetProcedure(name);
        ASSERT_NE(p, nullptr) << name.toStdString();
        EXPECT_FALSE(p->Func);
        // The stored source may use other line ends than the model, so it is brought to the same
        // form before the comparison.
        EXPECT_EQ(p->Body(), adjustLineBreaks(row.section(u'|', 1)));
        EXPECT_EQ(p->SourceBody, p->Body());
        // 0 selects the inputs and 1 the outputs, as rdb$parameter_type does. The lines therefore
        // come in the order of the query: by procedure, then kind, then number.
        for (int kind : {0, 1})
            for (const TFldData* f : kind == 0 ? p->Params : p->Returns) {
                EXPECT_EQ(f->ObjType(), dboParam);
                EXPECT_EQ(f->OwnObj, p);
                extractedParameters << QStringList{name, QString::number(kind), f->ObjName(),
                                                   QString::number(f->FldType),
                                                   QString::number(f->FieldLength)}
                                           .join(u'|');
            }
    }
    EXPECT_EQ(extractedParameters, parameters);

    // Keys and what the system tables record of the routines' and triggers' dependencies.
    int primaryKeys = 0;
    // The count is compared as text, because rowsOf returns strings.
    for (const TCtrData* c : objs.Ctr)
        primaryKeys += c->ctType() == ctPKey ? 1 : 0;
    EXPECT_EQ(
        QString::number(primaryKeys),
        rowsOf(db, QStringLiteral("select count(*) from rdb$relation_constraints where rdb$constraint_type = "
                                  "'PRIMARY KEY'"))
            .value(0));
    // Every table, procedure and generator a routine or trigger uses, as the server records it,
    // is a dependency of the routine or trigger (through a column of a table when one is named).
    const QStringList recorded = rowsOf(
        db, QStringLiteral(
                "select distinct rdb$dependent_name, rdb$dependent_type, rdb$depended_on_name, "
                "rdb$depended_on_type from rdb$dependencies where rdb$dependent_type in (2, 5) "
                "and rdb$depended_on_type in (0, 5, 14) and rdb$depended_on_name not starting 'RDB$'"));
    // An empty list would let the loop below pass without a single check.
    ASSERT_FALSE(recorded.isEmpty());
    for (const QString& row : recorded) {
        const QStringList v = row.split(u'|');
        // The two lookups return different pointer types, and the conditional operator needs one
        // common type, hence the casts to the base class. Dependent type 2 is a trigger; the other
        // type the query lets through is a procedure.
        const TDbObj* user = v[1] == QLatin1String("2") ? static_cast<TDbObj*>(objs.GetTrigger(v[0]))
                                                        : static_cast<TDbObj*>(objs.GetProcedure(v[0]));
        ASSERT_NE(user, nullptr) << row.toStdString();
        bool found = false;
        for (const TDependObj* e : user->UseOf()) {
            const TDbObj* used = e->Obj;
            // A link to a column counts as a use of its table, because the row names the table and
            // the model may hold just the column.
            if (const auto* f = dynamic_cast<const TFldData*>(used))
                found = found || f->OwnName == v[2];
            found = found || used->ObjName() == v[2];
        }
        EXPECT_TRUE(found) << row.toStdString() << " uses: " << usesOf(user).join(u',').toStdString();
    }
    db.disconnect();
}

// ---------------------------------------------------------------------------------------------
// A database with every kind of object, read, written and read again

namespace {

// Every object kind Firebird 3 has; names in capitals so that dialect 3 needs no quotes except the
// one name that must be quoted there.
QStringList fixtureStatements(int aDialect) {
    // The order is one of dependency: the collation before the table that uses it, domains before
    // tables, P_PART_COUNT before V_COUNTS, V_CHEAP before P_VIEWS, and comments after the objects
    // they describe. A new statement must come after whatever it refers to.
    QStringList s{
        QStringLiteral("CREATE COLLATION WIN_PTBR_CI FOR WIN1252 FROM WIN_PTBR CASE INSENSITIVE"),
        QStringLiteral("DECLARE EXTERNAL FUNCTION UDF_ABS DOUBLE PRECISION RETURNS DOUBLE PRECISION BY VALUE "
                       "ENTRY_POINT 'IB_UDF_abs' MODULE_NAME 'ib_udf'"),
        QStringLiteral("CREATE DOMAIN D_CODE AS VARCHAR(20) DEFAULT 'NONE' NOT NULL CHECK (VALUE <> '')"),
        QStringLiteral("CREATE DOMAIN D_AMOUNT AS NUMERIC(15,2) DEFAULT 0"),
        QStringLiteral("CREATE DOMAIN D_SHORT AS NUMERIC(4,1)"),
        QStringLiteral("CREATE DOMAIN D_FLAG AS SMALLINT CHECK (VALUE IN (0, 1))"),
        QStringLiteral("CREATE DOMAIN D_NOTE AS BLOB SUB_TYPE TEXT SEGMENT SIZE 100"),
        QStringLiteral("CREATE EXCEPTION E_BAD 'It''s bad'"),
        QStringLiteral("CREATE GENERATOR G_PARTS"),
        QStringLiteral("CREATE SEQUENCE G_STEP INCREMENT BY 5"),
        QStringLiteral(
            "CREATE TABLE PARTS (PA_ID INTEGER NOT NULL, PA_CODE D_CODE, "
            "PA_NAME VARCHAR(40) CHARACTER SET WIN1252 COLLATE WIN_PTBR_CI, PA_PRICE D_AMOUNT, "
            "PA_QTY NUMERIC(9,3) DEFAULT 1 NOT NULL, PA_SMALL D_SHORT, PA_WEIGHT DOUBLE PRECISION, "
            "PA_RATIO FLOAT, PA_CREATED DATE DEFAULT 'NOW', PA_NOTE D_NOTE, PA_IMAGE BLOB SUB_TYPE 0, "
            "PA_FLAG D_FLAG DEFAULT 1, PA_CH CHAR(3) CHARACTER SET OCTETS, PA_UTF VARCHAR(10) CHARACTER "
            "SET UTF8, PA_GRID INTEGER [3, 0:2], PA_TOTAL COMPUTED BY (PA_QTY * PA_PRICE), "
            "CONSTRAINT PK_PARTS PRIMARY KEY (PA_ID))"),
        QStringLiteral(
            "CREATE TABLE ORDERS (OR_ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
            "OR_PA_ID INTEGER NOT NULL, OR_QTY INTEGER CHECK (OR_QTY > 0), OR_ACTIVE BOOLEAN DEFAULT TRUE, "
            "OR_LINE INTEGER NOT NULL, "
            "CONSTRAINT FK_OR_PA FOREIGN KEY (OR_PA_ID) REFERENCES PARTS (PA_ID) ON DELETE CASCADE, "
            "CONSTRAINT UQ_OR UNIQUE (OR_PA_ID, OR_LINE) USING DESC INDEX UQ_OR_IDX)"),
        QStringLiteral(
            "CREATE TABLE ORDER_NOTES (ON_OR_ID INTEGER NOT NULL, ON_TEXT VARCHAR(100), "
            "CONSTRAINT PK_ORDER_NOTES PRIMARY KEY (ON_OR_ID) USING DESC INDEX PK_ORDER_NOTES, "
            "FOREIGN KEY (ON_OR_ID) REFERENCES ORDERS (OR_ID) ON UPDATE SET NULL ON DELETE SET DEFAULT)"),
        QStringLiteral("CREATE GLOBAL TEMPORARY TABLE TMP_LIST (TL_ID INTEGER, TL_TEXT VARCHAR(10)) "
                       "ON COMMIT PRESERVE ROWS"),
        QStringLiteral("CREATE GLOBAL TEMPORARY TABLE TMP_WORK (TW_ID INTEGER) ON COMMIT DELETE ROWS"),
        QStringLiteral("ALTER TABLE PARTS ADD CONSTRAINT CK_PARTS_QTY CHECK (PA_QTY >= 0)"),
        QStringLiteral("CREATE INDEX IX_PARTS_NAME ON PARTS (PA_NAME)"),
        QStringLiteral("CREATE DESCENDING INDEX IX_PARTS_PRICE ON PARTS (PA_PRICE, PA_QTY)"),
        QStringLiteral("CREATE UNIQUE INDEX IX_PARTS_CODE ON PARTS (PA_CODE)"),
        QStringLiteral("CREATE INDEX IX_PARTS_UPPER ON PARTS COMPUTED BY (UPPER(PA_CODE))"),
        QStringLiteral("ALTER INDEX IX_PARTS_NAME INACTIVE"),
        QStringLiteral("CREATE VIEW V_PARTS (ID, CODE, FLAG) AS SELECT PA_ID, PA_CODE, PA_FLAG FROM PARTS "
                       "WHERE PA_FLAG = 1 WITH CHECK OPTION"),
        QStringLiteral("CREATE VIEW V_CHEAP AS SELECT ID, CODE FROM V_PARTS WHERE ID < 100"),
        QStringLiteral("CREATE PROCEDURE P_CALLED AS BEGIN END"),
        QStringLiteral(
            "CREATE PROCEDURE P_PART_COUNT (A_CODE TYPE OF COLUMN PARTS.PA_CODE, A_AMT TYPE OF D_AMOUNT, "
            "A_NAME VARCHAR(10) NOT NULL, A_FLAG SMALLINT = 1) RETURNS (N INTEGER, LAST_CODE D_CODE) AS\n"
            "BEGIN\n  SELECT COUNT(*) FROM PARTS WHERE PA_FLAG = :A_FLAG INTO :N;\n  SUSPEND;\nEND"),
        QStringLiteral("CREATE PROCEDURE P_NEXT_PART RETURNS (ID INTEGER) AS BEGIN ID = GEN_ID(G_PARTS, 1); "
                       "IF (ID < 0) THEN EXCEPTION E_BAD; EXECUTE PROCEDURE P_CALLED; END"),
        QStringLiteral(
            "CREATE PROCEDURE P_VIEWS RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM V_CHEAP INTO :N; "
            "SUSPEND; END"),
        QStringLiteral("CREATE VIEW V_COUNTS (N) AS SELECT N FROM P_PART_COUNT('A', 0, 'B')"),
        QStringLiteral("CREATE FUNCTION F_DOUBLE (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X * 2; END"),
        QStringLiteral(
            "CREATE PACKAGE PK_TOOLS AS BEGIN FUNCTION TWICE(X INTEGER) RETURNS INTEGER; PROCEDURE "
            "NOTHING; END"),
        QStringLiteral(
            "CREATE PACKAGE BODY PK_TOOLS AS BEGIN FUNCTION TWICE(X INTEGER) RETURNS INTEGER AS BEGIN "
            "RETURN X * 2; END PROCEDURE NOTHING AS BEGIN END END"),
        // A packaged routine named like one outside the package must not lend it its parameters.
        QStringLiteral("CREATE PACKAGE PK_SHADOW AS BEGIN PROCEDURE P_CALLED (SHADOW_IN INTEGER); FUNCTION "
                       "F_DOUBLE (SHADOW_X VARCHAR(5)) RETURNS VARCHAR(5); END"),
        QStringLiteral(
            "CREATE PACKAGE BODY PK_SHADOW AS BEGIN PROCEDURE P_CALLED (SHADOW_IN INTEGER) AS BEGIN END "
            "FUNCTION F_DOUBLE (SHADOW_X VARCHAR(5)) RETURNS VARCHAR(5) AS BEGIN RETURN SHADOW_X; END END"),
        QStringLiteral(
            "CREATE TRIGGER T_PARTS_BI FOR PARTS ACTIVE BEFORE INSERT POSITION 5 AS BEGIN IF (NEW.PA_ID IS "
            "NULL) THEN NEW.PA_ID = GEN_ID(G_PARTS, 1); END"),
        QStringLiteral("CREATE TRIGGER T_PARTS_BUD FOR PARTS INACTIVE BEFORE UPDATE OR DELETE AS BEGIN END"),
        QStringLiteral(
            "CREATE TRIGGER T_ORDERS_AD FOR ORDERS AFTER DELETE AS BEGIN EXECUTE PROCEDURE P_CALLED; END"),
        QStringLiteral("CREATE TRIGGER T_V_PARTS FOR V_PARTS BEFORE INSERT AS BEGIN END"),
        QStringLiteral("CREATE TRIGGER T_CONNECT ACTIVE ON CONNECT AS BEGIN END"),
        QStringLiteral("CREATE TRIGGER T_COMMIT ON TRANSACTION COMMIT AS BEGIN END"),
        QStringLiteral("CREATE TRIGGER T_DDL ACTIVE BEFORE CREATE TABLE OR DROP TABLE AS BEGIN END"),
        QStringLiteral("CREATE TRIGGER T_ANY_DDL AFTER ANY DDL STATEMENT AS BEGIN END"),
        QStringLiteral("CREATE ROLE R_CLERK"),
        QStringLiteral("GRANT SELECT ON PARTS TO R_CLERK"),
        QStringLiteral("GRANT UPDATE ON PARTS TO R_CLERK"),
        QStringLiteral("GRANT UPDATE (PA_NAME, PA_QTY) ON PARTS TO USER_A"),
        QStringLiteral("GRANT R_CLERK TO USER_B WITH ADMIN OPTION"),
        QStringLiteral("GRANT EXECUTE ON PROCEDURE P_PART_COUNT TO ROLE R_CLERK"),
        QStringLiteral("GRANT SELECT ON PARTS TO PROCEDURE P_PART_COUNT"),
        QStringLiteral("GRANT EXECUTE ON FUNCTION F_DOUBLE TO USER_A"),
        QStringLiteral("GRANT EXECUTE ON PACKAGE PK_TOOLS TO USER_A"),
        QStringLiteral("GRANT SELECT ON V_PARTS TO PUBLIC WITH GRANT OPTION"),
        QStringLiteral("COMMENT ON TABLE PARTS IS 'Parts and their prices'"),
        QStringLiteral("COMMENT ON COLUMN PARTS.PA_NAME IS 'Name'"),
        QStringLiteral("COMMENT ON DOMAIN D_CODE IS 'Codes'"),
        QStringLiteral("COMMENT ON PROCEDURE P_PART_COUNT IS 'Counts'"),
        QStringLiteral("COMMENT ON PARAMETER P_PART_COUNT.A_FLAG IS 'Flag'"),
        QStringLiteral("COMMENT ON VIEW V_PARTS IS 'Active parts'"),
        QStringLiteral("COMMENT ON COLUMN V_PARTS.CODE IS 'View column'"),
        QStringLiteral("COMMENT ON TRIGGER T_PARTS_BI IS 'Keys'"),
        QStringLiteral("COMMENT ON EXCEPTION E_BAD IS 'Raised'"),
        QStringLiteral("COMMENT ON GENERATOR G_PARTS IS 'Part keys'"),
        QStringLiteral("COMMENT ON INDEX IX_PARTS_PRICE IS 'By price'"),
        QStringLiteral("COMMENT ON ROLE R_CLERK IS 'Clerks'"),
        QStringLiteral("COMMENT ON FUNCTION F_DOUBLE IS 'Twice'"),
        QStringLiteral("COMMENT ON EXTERNAL FUNCTION UDF_ABS IS 'Absolute value'"),
        QStringLiteral("COMMENT ON COLLATION WIN_PTBR_CI IS 'Case blind'"),
    };
    // Double quotes delimit strings in dialect 1, so "Mixed Case" and "ORDER" could not be names
    // there. TIME and a DATE without a time of day also belong to dialect 3.
    if (aDialect == 3)
        s << QStringLiteral(
            "CREATE TABLE \"Mixed Case\" (\"Id\" BIGINT, T_TIME TIME, T_STAMP TIMESTAMP, T_DATE DATE, "
            "T_NUM NUMERIC(18,4), \"ORDER\" INTEGER)");
    return s;
}

} // namespace

// The test parameter is the SQL dialect of the fixture database.
class ExtractRoundTrip : public testing::TestWithParam<int> {};

// Builds the fixture, extracts it and checks the model in detail. The model is then written with
// schemaScript into an empty database, that database is extracted too, and the two results are
// compared line by line through schemaLines. A loss in reading shows in the first half, a loss in
// writing in the second.
TEST_P(ExtractRoundTrip, EveryKindReadWrittenWithTheKindsTextsAndReadAgainGivesTheSameSchema) {
    const int dialect = GetParam();
    QTemporaryDir dir;
    // The fixture database is made through a file of its own, so that the extraction attaches to it.
    const QString file = dir.filePath(QStringLiteral("fixture.fdb"));
    // The sql_dialect entry sets the dialect the client speaks, while the create options below set
    // the dialect of the database; both take the test's parameter.
    const QStringList params{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey"),
                             QStringLiteral("sql_dialect=") + QString::number(dialect),
                             QStringLiteral("lc_ctype=WIN1252")};
    plat::db::CreateOptions options;
    options.dialect = dialect;
    plat::db::Database::createDatabase(file, params, options);
    {
        plat::db::Database db(file, params);
        db.connect();
        for (const QString& statement : fixtureStatements(dialect)) {
            // DDL takes effect at commit, so each statement gets its own transaction and the next
            // one can use what it created.
            plat::db::Transaction t(&db);
            try {
                t.executeImmediate(statement);
                t.commit();
            } catch (const plat::Error& e) {
                // FAIL leaves the test at the first refused statement, since the later ones build
                // on it.
                FAIL() << e.message().toStdString() << "\n  in: " << statement.toStdString();
            }
        }
        db.disconnect();
    }

    Extraction first(file, {QStringLiteral("user_name=SYSDBA")});
    ASSERT_TRUE(first.run()) << first.messages();
    TObjs& a = first.objs();
    // The extraction was given no dialect, so this value was read from the database.
    EXPECT_EQ(a.IBServerOptions().SQLDialect, dialect);

    // What was read, before anything is written back.
    EXPECT_EQ(a.Clt.count(), 1);
    const TCltData* clt = a.GetCollation(QStringLiteral("WIN_PTBR_CI"));
    ASSERT_NE(clt, nullptr);
    EXPECT_EQ(clt->Charset, "WIN1252");
    EXPECT_EQ(clt->BaseCollation, "WIN_PTBR");
    EXPECT_FALSE(clt->CaseSensitive);
    // The base collation is accent-insensitive and pads with blanks already.
    EXPECT_FALSE(clt->AccentSensitive);
    EXPECT_TRUE(clt->PadSpace);
    EXPECT_EQ(clt->Description(), "Case blind");
    // External functions are looked up here. A function written in the database's own language,
    // such as F_DOUBLE, is filed among the procedures instead.
    const TUdfData* udf = a.GetFunction(QStringLiteral("UDF_ABS"));
    ASSERT_NE(udf, nullptr);
    EXPECT_EQ(udf->EntryPoint, "IB_UDF_abs");
    EXPECT_EQ(udf->ModuleName, "ib_udf");
    // The list holds the argument alone; the result is kept separately in RtnFld.
    ASSERT_EQ(udf->PrmList.count(), 1);
    EXPECT_TRUE(udf->RtnFld->FncByValue);
    EXPECT_EQ(udf->RtnFld->FieldType, iftDoublePrecision);

    const TDmnData* code = a.GetDomain(QStringLiteral("D_CODE"));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->fData->FieldType, iftVarchar);
    EXPECT_EQ(code->fData->CharLength, 20);
    EXPECT_EQ(code->fData->DefValue(), "'NONE'");
    EXPECT_FALSE(code->fData->Nullable);
    // The CHECK keyword is dropped and the parentheses are kept.
    EXPECT_EQ(code->fData->CheckDef, "(VALUE <> '')");
    EXPECT_EQ(code->Description(), "Codes");
    const TFldData* amount = a.GetDomain(QStringLiteral("D_AMOUNT"))->fData.get();
    const TFldData* shortNumber = a.GetDomain(QStringLiteral("D_SHORT"))->fData.get();
    // FieldType is the declared type and NumericFieldType the one that stores it. Four digits
    // reach 9999, which fits a SMALLINT, so this domain is stored alike in both dialects.
    EXPECT_EQ(shortNumber->FieldType, iftNumeric);
    EXPECT_EQ(shortNumber->NumericFieldType, iftSmallInt);
    EXPECT_EQ(shortNumber->Precision, 4);
    EXPECT_EQ(shortNumber->Scale, 1);
    EXPECT_EQ(amount->Precision, 15);
    EXPECT_EQ(amount->Scale, 2);
    EXPECT_EQ(amount->FieldType, iftNumeric);
    // Dialect 1 stores NUMERIC(15,2) as a double, dialect 3 as a BIGINT.
    EXPECT_EQ(amount->FldType, dialect == 1 ? 27 : 16);
    EXPECT_EQ(amount->NumericFieldType, dialect == 1 ? iftDoublePrecision : iftBigInt);
    const TFldData* note = a.GetDomain(QStringLiteral("D_NOTE"))->fData.get();
    EXPECT_EQ(note->BlobSubType, 1);
    EXPECT_EQ(note->BlobSubTypeIdent, "TEXT");
    EXPECT_EQ(note->BlobSegSize, 100);

    // The model holds the plain message; the doubled quote belongs to the SQL literal in the
    // fixture.
    EXPECT_EQ(a.GetException(QStringLiteral("E_BAD"))->Msg, "It's bad");
    EXPECT_EQ(a.GetGenerator(QStringLiteral("G_STEP"))->IncrementBy, "5");
    EXPECT_EQ(a.GetGenerator(QStringLiteral("G_PARTS"))->Description(), "Part keys");
    EXPECT_EQ(a.Gnr.count(), 2) << "the identity column's generator is the server's";

    const TTblData* parts = a.GetTable(QStringLiteral("PARTS"));
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->Description(), "Parts and their prices");
    const TFldData* pa = parts->Flds.find(QStringLiteral("PA_CODE"));
    // A column typed by a domain has the type iftDomain and names the domain, instead of repeating
    // the domain's VARCHAR(20).
    EXPECT_EQ(pa->FieldType, iftDomain);
    EXPECT_EQ(pa->DomainName, "D_CODE");
    EXPECT_EQ(pa->DefValue(), "") << "the domain's default is inherited";
    const TFldData* name = parts->Flds.find(QStringLiteral("PA_NAME"));
    EXPECT_EQ(name->Collation, "WIN_PTBR_CI");
    EXPECT_EQ(name->CharSet, "") << "the database's character set";
    EXPECT_EQ(name->Description(), "Name");
    EXPECT_EQ(parts->Flds.find(QStringLiteral("PA_UTF"))->CharSet, "UTF8");
    EXPECT_EQ(parts->Flds.find(QStringLiteral("PA_UTF"))->CharLength, 10);
    // UTF8 takes up to four bytes for a character, so 10 characters reserve 40 bytes. CharLength
    // counts characters, FieldLength bytes.
    EXPECT_EQ(parts->Flds.find(QStringLiteral("PA_UTF"))->FieldLength, 40);
    const TFldData* qty = parts->Flds.find(QStringLiteral("PA_QTY"));
    EXPECT_EQ(qty->FieldType, iftNumeric);
    // Nine digits are more than a SMALLINT holds but fit an INTEGER, so NUMERIC(9,3) is stored as
    // one in both dialects.
    EXPECT_EQ(qty->NumericFieldType, iftInteger);
    EXPECT_EQ(qty->Precision, 9);
    EXPECT_EQ(qty->Scale, 3);
    EXPECT_EQ(qty->DefValue(), "1");
    EXPECT_FALSE(qty->Nullable);
    EXPECT_EQ(parts->Flds.find(QStringLiteral("PA_CREATED"))->FieldType, dialect == 1 ? iftDate : iftDate);
    // The raw code tells the dialects apart: a dialect 1 DATE includes the time and has code 35, a
    // dialect 3 DATE is the day alone and has code 12.
    EXPECT_EQ(parts->Flds.find(QStringLiteral("PA_CREATED"))->FldType, dialect == 1 ? 35 : 12);
    // A computed column keeps its expression, parentheses included, as its body.
    EXPECT_EQ(parts->Flds.find(QStringLiteral("PA_TOTAL"))->Body(), "(PA_QTY * PA_PRICE)");
    const TFldData* grid = parts->Flds.find(QStringLiteral("PA_GRID"));
    ASSERT_EQ(grid->ArrayBounds.size(), 2u);
    // The fixture declares [3, 0:2]. A single number is an upper bound with a lower bound of 1, so
    // 3 becomes 1 to 3.
    EXPECT_EQ(grid->ArrayBounds[0], (TDbArrayBound{1, 3}));
    EXPECT_EQ(grid->ArrayBounds[1], (TDbArrayBound{0, 2}));
    // Positions start at 0 and follow the list without gaps.
    int position = 0;
    for (const TFldData* f : parts->Flds)
        EXPECT_EQ(f->Position, position++);

    const TTblData* orders = a.GetTable(QStringLiteral("ORDERS"));
    EXPECT_TRUE(orders->Flds.find(QStringLiteral("OR_ID"))->Identity);
    EXPECT_EQ(orders->Flds.find(QStringLiteral("OR_ACTIVE"))->FieldType, iftBoolean);
    EXPECT_TRUE(a.GetTable(QStringLiteral("TMP_LIST"))->GlobalTemporary);
    EXPECT_EQ(a.GetTable(QStringLiteral("TMP_LIST"))->TblOnCommit, tocPreserve);
    EXPECT_EQ(a.GetTable(QStringLiteral("TMP_WORK"))->TblOnCommit, tocDelete);
    EXPECT_FALSE(parts->GlobalTemporary);

    // Constraints: named and server-named keys, rules, the indices behind them.
    std::map<QString, const TCtrData*> byName;
    int unnamedPrimary = 0;
    for (const TCtrData* c : a.Ctr) {
        // A constraint without a name in its declaration has an empty ObjName and keeps the
        // server's INTEG_ name in SysName. Such constraints cannot be looked up by name, so the
        // unnamed primary key is checked in the other branch.
        if (!c->ObjName().isEmpty())
            byName[c->ObjName()] = c;
        else if (c->ctType() == ctPKey) {
            ++unnamedPrimary;
            EXPECT_EQ(c->TblName(), "ORDERS");
            EXPECT_TRUE(c->SysName.startsWith(QLatin1String("INTEG_")));
            EXPECT_EQ(c->UsingIndex, "") << "the server's RDB$PRIMARY index";
        }
    }
    EXPECT_EQ(unnamedPrimary, 1);
    // The name is tested before operator[] is used, because operator[] inserts a null pointer for
    // a missing key and the lines below would dereference it.
    ASSERT_TRUE(byName.count(QStringLiteral("FK_OR_PA")));
    const TCtrData* fk = byName[QStringLiteral("FK_OR_PA")];
    EXPECT_EQ(fk->RefTblName(), "PARTS");
    EXPECT_EQ(fk->Flds.key(0), "OR_PA_ID");
    EXPECT_EQ(fk->RefFlds.key(0), "PA_ID");
    EXPECT_EQ(fk->OnDelete, udaCascade);
    // The declaration gives a rule for DELETE alone, so the one for UPDATE is the default, no
    // action.
    EXPECT_EQ(fk->OnUpdate, udaNoAction);
    const TCtrData* uq = byName[QStringLiteral("UQ_OR")];
    ASSERT_NE(uq, nullptr);
    EXPECT_EQ(uq->ctType(), ctUnique);
    EXPECT_EQ(uq->UsingIndex, "UQ_OR_IDX");
    EXPECT_TRUE(uq->UsingDescIndex);
    EXPECT_EQ(uq->Flds.count(), 2);
    const TCtrData* notesKey = byName[QStringLiteral("PK_ORDER_NOTES")];
    ASSERT_NE(notesKey, nullptr);
    EXPECT_EQ(notesKey->UsingIndex, "PK_ORDER_NOTES") << "a descending index of the key's own name";
    EXPECT_TRUE(notesKey->UsingDescIndex);
    // The server builds an ascending index named after the key by default, so UsingIndex stays
    // empty for one. The descending index above has to be recorded, or the written key would get
    // an ascending index instead.
    const TCtrData* partsKey = byName[QStringLiteral("PK_PARTS")];
    EXPECT_EQ(partsKey->UsingIndex, "") << "an ascending index of the key's own name";
    EXPECT_EQ(byName[QStringLiteral("CK_PARTS_QTY")]->Body(), "(PA_QTY >= 0)");
    int notesRules = 0;
    // This foreign key was declared without a name, so it is found by its kind and table.
    for (const TCtrData* c : a.Ctr)
        if (c->ctType() == ctFKey && c->TblName() == QLatin1String("ORDER_NOTES")) {
            ++notesRules;
            EXPECT_EQ(c->OnUpdate, udaNull);
            EXPECT_EQ(c->OnDelete, udaDefault);
        }
    EXPECT_EQ(notesRules, 1);

    const TIdxData* price = a.GetIndex(QStringLiteral("IX_PARTS_PRICE"));
    ASSERT_NE(price, nullptr);
    EXPECT_TRUE(price->Desc);
    EXPECT_EQ(price->FieldsSeq(), "PA_PRICE, PA_QTY");
    EXPECT_FALSE(a.GetIndex(QStringLiteral("IX_PARTS_NAME"))->Active);
    EXPECT_TRUE(a.GetIndex(QStringLiteral("IX_PARTS_CODE"))->Unique);
    // An expression index lists no columns; what it indexes is in its body.
    EXPECT_EQ(a.GetIndex(QStringLiteral("IX_PARTS_UPPER"))->Flds.count(), 0);
    EXPECT_FALSE(a.GetIndex(QStringLiteral("IX_PARTS_UPPER"))->Body().isEmpty());
    EXPECT_EQ(a.GetIndex(QStringLiteral("UQ_OR_IDX")), nullptr) << "a constraint's index is the constraint's";

    const TViwData* vparts = a.GetView(QStringLiteral("V_PARTS"));
    ASSERT_NE(vparts, nullptr);
    // The check option is part of the view's body, so writing the body back restores it.
    EXPECT_TRUE(vparts->Body().endsWith(QLatin1String("WITH CHECK OPTION"), Qt::CaseInsensitive));
    EXPECT_EQ(vparts->Flds.count(), 3);
    EXPECT_EQ(vparts->Flds.find(QStringLiteral("CODE"))->Description(), "View column");
    EXPECT_TRUE(usesOf(vparts).contains(QStringLiteral("TFldData PARTS.PA_ID")))
        << usesOf(vparts).join(u',').toStdString();
    // schemaScript depends on this link to write V_PARTS before V_CHEAP.
    EXPECT_TRUE(usesOf(a.GetView(QStringLiteral("V_CHEAP"))).contains(QStringLiteral("TViwData V_PARTS")));

    const TPrcData* count = a.GetProcedure(QStringLiteral("P_PART_COUNT"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->Description(), "Counts");
    ASSERT_EQ(count->Params.count(), 4);
    ASSERT_EQ(count->Returns.count(), 2);
    // The fixture declares this default as "= 1"; the sign is dropped and the value kept.
    EXPECT_EQ(count->Params.find(QStringLiteral("A_FLAG"))->DefValue(), "1");
    EXPECT_EQ(count->Params.find(QStringLiteral("A_FLAG"))->Description(), "Flag");
    const TFldData* typeOfColumn = count->Params.find(QStringLiteral("A_CODE"));
    // TYPE OF COLUMN sets the flag together with a table and column name. TYPE OF with a domain,
    // checked below, sets the same flag and names the domain.
    EXPECT_TRUE(typeOfColumn->TypeOf);
    EXPECT_EQ(typeOfColumn->FieldType, iftDomain);
    EXPECT_EQ(typeOfColumn->TypeOfTbl, "PARTS");
    EXPECT_EQ(typeOfColumn->TypeOfFld, "PA_CODE");
    EXPECT_EQ(typeOfColumn->Collation, "");
    // A domain's default is not a default of the parameters it types (which the server would
    // refuse to take in that place, and refuses for any result).
    EXPECT_EQ(typeOfColumn->DefValue(), "");
    EXPECT_EQ(count->Returns.find(QStringLiteral("LAST_CODE"))->DefValue(), "");
    const TFldData* typeOfDomain = count->Params.find(QStringLiteral("A_AMT"));
    EXPECT_TRUE(typeOfDomain->TypeOf);
    EXPECT_EQ(typeOfDomain->DomainName, "D_AMOUNT");
    EXPECT_FALSE(count->Params.find(QStringLiteral("A_NAME"))->Nullable);
    EXPECT_EQ(count->Returns.find(QStringLiteral("LAST_CODE"))->DomainName, "D_CODE");
    // The fixture's text has bare line feeds, so this also shows that the model holds bodies with
    // CRLF.
    EXPECT_TRUE(count->Body().contains(QLatin1String("\r\n  SUSPEND;\r\n")));
    // The package PK_SHADOW declares its own P_CALLED with one parameter, which must not be taken
    // for a parameter of this one.
    EXPECT_EQ(a.GetProcedure(QStringLiteral("P_CALLED"))->Params.count(), 0) << "not the packaged one's";
    const QStringList nextUses = usesOf(a.GetProcedure(QStringLiteral("P_NEXT_PART")));
    EXPECT_TRUE(nextUses.contains(QStringLiteral("TGnrData G_PARTS"))) << nextUses.join(u',').toStdString();
    EXPECT_TRUE(nextUses.contains(QStringLiteral("TExcData E_BAD")));
    EXPECT_TRUE(nextUses.contains(QStringLiteral("TPrcData P_CALLED")));
    EXPECT_TRUE(
        usesOf(a.GetView(QStringLiteral("V_COUNTS"))).contains(QStringLiteral("TPrcData P_PART_COUNT")));
    // A stored function is filed among the procedures with Func set, and its result is the single
    // entry of Returns.
    const TPrcData* twice = a.GetProcedure(QStringLiteral("F_DOUBLE"));
    ASSERT_NE(twice, nullptr);
    EXPECT_TRUE(twice->Func);
    EXPECT_EQ(twice->Description(), "Twice");
    ASSERT_EQ(twice->Params.count(), 1);
    // The packaged F_DOUBLE calls its argument SHADOW_X, so finding X shows that the right
    // routine's arguments were read.
    EXPECT_EQ(twice->Params.key(0), "X");
    EXPECT_EQ(twice->Params.object(0)->FieldType, iftInteger);
    ASSERT_EQ(twice->Returns.count(), 1);
    EXPECT_EQ(twice->Returns.object(0)->FieldType, iftInteger);
    EXPECT_EQ(a.GetProcedure(QStringLiteral("TWICE")), nullptr) << "packaged routines stay in their package";

    ASSERT_EQ(a.Pkg.count(), 2);
    const TPkgData* tools = a.GetPackage(QStringLiteral("PK_TOOLS"));
    // The header text starts after the AS of the CREATE PACKAGE statement.
    EXPECT_TRUE(tools->HeaderBody.startsWith(QLatin1String("BEGIN")));
    EXPECT_TRUE(tools->Body().contains(QLatin1String("RETURN X * 2")));

    const TTrgData* bi = a.GetTrigger(QStringLiteral("T_PARTS_BI"));
    EXPECT_EQ(bi->Position, 5);
    EXPECT_EQ(bi->BefAft, baBefore);
    EXPECT_EQ(bi->InsUpdDel, TInsUpdDelSet{iudInsert});
    EXPECT_EQ(bi->OwnObj(), parts);
    EXPECT_EQ(bi->Description(), "Keys");
    const TTrgData* bud = a.GetTrigger(QStringLiteral("T_PARTS_BUD"));
    EXPECT_FALSE(bud->Active);
    EXPECT_EQ(bud->BefAft, baUnknown) << "a multi-event trigger keeps its type code";
    // A trigger may sit on a view, and its owner is then the view object.
    EXPECT_EQ(a.GetTrigger(QStringLiteral("T_V_PARTS"))->OwnObj(), vparts);
    const TTrgData* connect = a.GetTrigger(QStringLiteral("T_CONNECT"));
    // A trigger on a database event belongs to no table; its owner name is the word DATABASE, and
    // the event is kept as text.
    EXPECT_EQ(connect->OwnName(), "DATABASE");
    EXPECT_EQ(connect->EventType, "CONNECT");
    EXPECT_EQ(connect->BefAft, baUnknown);
    EXPECT_FALSE(connect->IsDDLTrigger());
    EXPECT_EQ(a.GetTrigger(QStringLiteral("T_COMMIT"))->EventType, "TRANSACTION COMMIT");
    const TTrgData* ddl = a.GetTrigger(QStringLiteral("T_DDL"));
    EXPECT_TRUE(ddl->IsDDLTrigger());
    // A DDL trigger leaves EventType empty, yet its events still appear in the definition text, as
    // the next check shows.
    EXPECT_EQ(ddl->EventType, "");
    EXPECT_TRUE(ddl->Def().contains(QLatin1String("BEFORE CREATE TABLE OR DROP TABLE")));
    EXPECT_TRUE(
        a.GetTrigger(QStringLiteral("T_ANY_DDL"))->Def().contains(QLatin1String("AFTER ANY DDL STATEMENT")));
    // The fixture creates exactly eight triggers. The server adds more of its own for the checks,
    // the view's check option and the foreign key rules, and those must stay out.
    EXPECT_EQ(a.Trg.count(), 8) << "no trigger of a check constraint or of the server";

    ASSERT_NE(a.GetRole(QStringLiteral("R_CLERK")), nullptr);
    EXPECT_EQ(a.GetRole(QStringLiteral("R_CLERK"))->Description(), "Clerks");
    // The server's own role is not part of the schema.
    EXPECT_EQ(a.GetRole(QStringLiteral("RDB$ADMIN")), nullptr);
    QStringList grants;
    for (const TGntData* g : a.Gnt)
        grants << g->ObjKeyDef();
    // The fixture has nine GRANT statements but eight entries are expected: the SELECT and the
    // UPDATE given to R_CLERK on PARTS become one grant. The two columns granted to USER_A
    // likewise share one entry.
    const QStringList expectedGrants{
        "GRANT EXECUTE ON FUNCTION F_DOUBLE TO USER_A",
        "GRANT EXECUTE ON PACKAGE PK_TOOLS TO USER_A",
        "GRANT EXECUTE ON PROCEDURE P_PART_COUNT TO ROLE R_CLERK",
        "GRANT R_CLERK TO USER_B WITH ADMIN OPTION",
        "GRANT SELECT ON PARTS TO PROCEDURE P_PART_COUNT",
        "GRANT SELECT ON V_PARTS TO PUBLIC WITH GRANT OPTION",
        "GRANT SELECT, UPDATE ON PARTS TO ROLE R_CLERK",
        "GRANT UPDATE (PA_NAME, PA_QTY) ON PARTS TO USER_A",
    };
    for (const QString& g : expectedGrants)
        EXPECT_TRUE(grants.contains(g)) << g.toStdString() << "\n in: " << grants.join(u'\n').toStdString();
    // The equal count also shows that the owner's own privileges, which the server records next to
    // the granted ones, are not filed.
    EXPECT_EQ(grants.size(), expectedGrants.size()) << grants.join(u'\n').toStdString();

    // Written back through the kinds' texts on an empty database and read again; the texts write
    // character sets and collations when they are compared.
    a.IBServerOptions().IBCompareOptions.FldCharsetCompare = true;
    const QString copyFile = dir.filePath(QStringLiteral("copy.fdb"));
    plat::db::Database::createDatabase(copyFile, params, options);
    {
        plat::db::Database db(copyFile, params);
        db.connect();
        // The script is generated with a's options, so the compare option has to be set before
        // this point.
        for (const QString& statement : schemaScript(a)) {
            plat::db::Transaction t(&db);
            try {
                t.executeImmediate(statement);
                t.commit();
            } catch (const plat::Error& e) {
                // Unlike the fixture loop, this one goes on after a failure, so one run lists each
                // statement the server refuses.
                ADD_FAILURE() << e.message().toStdString() << "\n  in: " << statement.toStdString();
            }
        }
        db.disconnect();
    }
    Extraction second(copyFile, {QStringLiteral("user_name=SYSDBA")});
    ASSERT_TRUE(second.run()) << second.messages();
    const QStringList before = schemaLines(a);
    // The option affects the definition texts, so both sides need it; otherwise the lines would
    // differ although the schemas are equal.
    second.objs().IBServerOptions().IBCompareOptions.FldCharsetCompare = true;
    const QStringList after = schemaLines(second.objs());
    EXPECT_EQ(before.size(), after.size());
    // Runs to the shorter length, so unequal lists are reported by the size check above and still
    // compared as far as both reach.
    for (int i = 0; i < std::min(before.size(), after.size()); ++i)
        EXPECT_EQ(before[i], after[i]);
}

// Each dialect builds its databases in a temporary folder of its own, so the two runs share
// nothing.
INSTANTIATE_TEST_SUITE_P(Dialects, ExtractRoundTrip, testing::Values(1, 3));

// ---------------------------------------------------------------------------------------------
// Progress, features, defaults

namespace {

// A small database made from statements, in its own temporary folder.
struct SmallDatabase {
    // The folder is deleted together with this object, so the object must outlive each connection
    // to the file. The tests therefore declare it before their Extraction.
    QTemporaryDir dir;
    QString file;

    explicit SmallDatabase(const QStringList& aStatements, int aDialect = 1) {
        file = dir.filePath(QStringLiteral("small.fdb"));
        const QStringList params{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=masterkey"),
                                 QStringLiteral("sql_dialect=") + QString::number(aDialect),
                                 QStringLiteral("lc_ctype=WIN1252")};
        plat::db::CreateOptions options;
        // Dialect 1 unless the caller says otherwise, both for the client parameter above and for
        // the new database.
        options.dialect = aDialect;
        plat::db::Database::createDatabase(file, params, options);
        plat::db::Database db(file, params);
        db.connect();
        // A refused statement throws out of the constructor, so no test goes on with half a
        // schema.
        for (const QString& statement : aStatements) {
            plat::db::Transaction t(&db);
            t.executeImmediate(statement);
            t.commit();
        }
        db.disconnect();
    }
};

// The names are chosen for the masks: some start with APP_, some carry it or the T at the end, and
// others have neither. IX_T and TR_APP have names that differ in form from those of their tables,
// and the key of APP_T has no name, so objectNames lists it by its table.
const QStringList kSmallSchema{
    QStringLiteral("CREATE DOMAIN D_NAME AS VARCHAR(20)"),
    QStringLiteral("CREATE TABLE APP_T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"),
    QStringLiteral("CREATE TABLE APP_T_OLD (ID INTEGER)"),
    QStringLiteral("CREATE TABLE T_OTHER (ID INTEGER, CONSTRAINT PK_T_OTHER PRIMARY KEY (ID))"),
    QStringLiteral("CREATE INDEX IX_T ON T_OTHER (ID)"),
    QStringLiteral("CREATE INDEX APP_IX ON APP_T (NAME)"),
    QStringLiteral("CREATE VIEW APP_V AS SELECT ID FROM APP_T"),
    QStringLiteral("CREATE GENERATOR APP_G"),
    QStringLiteral("CREATE GENERATOR G_X"),
    QStringLiteral("CREATE PROCEDURE APP_P AS BEGIN END"),
    QStringLiteral("CREATE PROCEDURE P_X AS BEGIN END"),
    QStringLiteral("CREATE TRIGGER TR_APP FOR APP_T BEFORE INSERT AS BEGIN END"),
    QStringLiteral("CREATE EXCEPTION APP_E 'e'"),
};

// The schema's objects as "kind name" lines, sorted (a constraint by its table when unnamed).
QStringList objectNames(TObjs& aObjs) {
    // A kind without a loop here, such as roles or grants, does not show in the comparisons; a
    // test that needs one has to add it.
    QStringList r;
    for (TDmnData* o : aObjs.Dmn)
        r << QStringLiteral("domain ") + o->ObjName();
    for (TTblData* o : aObjs.Tbl)
        r << QStringLiteral("table ") + o->ObjName();
    for (TViwData* o : aObjs.Viw)
        r << QStringLiteral("view ") + o->ObjName();
    for (TGnrData* o : aObjs.Gnr)
        r << QStringLiteral("generator ") + o->ObjName();
    for (TPrcData* o : aObjs.Prc)
        r << QStringLiteral("procedure ") + o->ObjName();
    for (TTrgData* o : aObjs.Trg)
        r << QStringLiteral("trigger ") + o->ObjName();
    for (TIdxData* o : aObjs.Idx)
        r << QStringLiteral("index ") + o->ObjName();
    for (TExcData* o : aObjs.Exc)
        r << QStringLiteral("exception ") + o->ObjName();
    for (TCtrData* o : aObjs.Ctr)
        r << QStringLiteral("key ") + (o->ObjName().isEmpty() ? o->TblName() : o->ObjName());
    // Tests compare the list whole, so their expected lists must be sorted too.
    r.sort();
    return r;
}

} // namespace

// Watches a full run through its progress and log handlers, then checks what was found out about
// the server. A second run on the same extractor asks for tables and primary keys only.
TEST(TIBDBExtract, ReportsItsStagesAndReadsEveryFeatureOfFirebird3) {
    SmallDatabase small(kSmallSchema);
    Extraction x(small.file, {QStringLiteral("user_name=SYSDBA")});
    QStringList stages;
    int lastValue = -1;
    int lastMax = -1;
    // Detailed calls report single objects and the others report a stage, so keeping the latter
    // gives the order in which the kinds are read.
    x.extractor.OnProgressUpdateEx = [&stages](QObject*, bool aDetailed, const QString& aText, int, int) {
        if (!aDetailed)
            stages << aText;
    };
    x.extractor.setOnProgressUpdate([&](QObject*, int aValue, int aMax) {
        lastValue = aValue;
        lastMax = aMax;
    });
    ASSERT_TRUE(x.run()) << x.messages();
    EXPECT_EQ(stages,
              QStringList({"Starting", "Collations", "Functions", "Domains", "Tables", "Views", "Generators",
                           "Procedures", "Triggers", "Indexes", "Exceptions", "Unique's", "Primary keys",
                           "Foreign keys", "Checks", "Roles", "Grants", "Parsing bodies", "Finished"}));
    // Sixteen stages lie between Starting and Parsing bodies, from Collations to Grants, and the
    // last value equals the maximum, so the bar ends full.
    EXPECT_EQ(lastValue, 16);
    EXPECT_EQ(lastMax, 16);
    EXPECT_TRUE(x.log.contains(QStringLiteral("Extracting tables...")));
    EXPECT_TRUE(x.log.contains(QStringLiteral("---APP_T")));
    EXPECT_TRUE(x.log.contains(QStringLiteral("Linking dependencies...")));
    EXPECT_FALSE(x.database.connected()) << "disconnected at the end";

    // The flags stay available after the run, although the connection is closed by now.
    const TIBServerFeatures& f = x.extractor.Features();
    for (bool flag : {f.fRdbRoles,
                      f.fRdbFldPrecision,
                      f.fRdbUdfPrecision,
                      f.fRdbGnrDescription,
                      f.fRdbRolDescription,
                      f.fRdbRolSysFlag,
                      f.fRdbRelationType,
                      f.fRdbUpdateRule,
                      f.fRdbDeleteRule,
                      f.fRdbProcParamParameterMechanism,
                      f.fRdbProcParamDefaultSource,
                      f.fRdbProcParamCollationID,
                      f.fRdbProcParamNullFlag,
                      f.fRdbRelFldGeneratorName,
                      f.fRdbRelFldIdentityType,
                      f.fRdbParamTableColumn,
                      f.fRdbGeneratorIncrement,
                      f.fRdbFunctionSource,
                      f.fRdbFuncArgName,
                      f.fRdbFuncArgDesc,
                      f.fRdbPackages,
                      f.fRdbProcPackageName,
                      f.fRdbBaseCollationName,
                      f.fRdbFuncOwnerName})
        EXPECT_TRUE(flag);
    EXPECT_FALSE(f.fRdbPrcPrecision) << "never probed";

    // Only the kinds asked for are read; collations and the links always.
    x.extractor.setExtractObjects({coTable, coPrimaryKey});
    x.log.clear();
    ASSERT_TRUE(x.run()) << x.messages();
    EXPECT_EQ(objectNames(x.objs()), QStringList({"key APP_T", "key PK_T_OTHER", "table APP_T",
                                                  "table APP_T_OLD", "table T_OTHER"}));
}

// Runs the extraction twice: once with the server's own report, once with that report emptied
// right after connecting. In both runs a single log line about the version is expected, worded
// according to where the version came from.
TEST(TIBDBExtract, TheLogNamesTheServerVersionItUsesOnceAndTheConfiguredOneOnlyWhenItStands) {
    SmallDatabase small(kSmallSchema);
    // The two wordings differ in letter case, so the search ignores it.
    const auto versionLines = [](const QStringList& aLog) {
        QStringList r;
        for (const QString& line : aLog)
            if (line.contains(QLatin1String("server version"), Qt::CaseInsensitive))
                r << line;
        return r;
    };
    {
        // The server says which it is: that version is used, and named once.
        Extraction x(small.file, {QStringLiteral("user_name=SYSDBA")});
        // The connection can log the version too, so its lines go into the same list; otherwise a
        // second mention there would be missed.
        x.connection.OnLogNextLine = [&x](QObject*, const QString& t) { x.log << t; };
        ASSERT_TRUE(x.run()) << x.messages();
        const QStringList lines = versionLines(x.log);
        // Must hold before lines[0] is read.
        ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(QLatin1String("Server version: "))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String("Firebird 3.0"))) << lines[0].toStdString();
        EXPECT_EQ(x.objs().IBServerOptions().SQLServerVersion, st_Firebird_30);
    }
    {
        // A server whose answer tells no version: the configured one stands, and the log says so.
        Extraction x(small.file, {QStringLiteral("user_name=SYSDBA")});
        // The handler runs between connecting and reading. It empties the reported text and sets
        // the configured version, so no reported version is left to adopt.
        x.connection.OnAfterConnect = [&x](QObject*) {
            x.connection.IBServerOptions().IBDatabaseOptions.ServerVersion.clear();
            x.connection.IBServerOptions().SQLServerVersion = st_Firebird_40;
        };
        ASSERT_TRUE(x.run()) << x.messages();
        EXPECT_EQ(versionLines(x.log), QStringList{"Server Version (user defined): FireBird 4.0"});
        EXPECT_EQ(x.objs().IBServerOptions().SQLServerVersion, st_Firebird_40);
    }
}

// The function turns a stored default clause into the bare value and needs no database, so it is
// called directly on the class.
TEST(TIBDBExtract, CleansDefaultSources) {
    const struct {
        const char* source;
        const char* cleaned;
    } cases[] = {
        {"DEFAULT 'a/*b*/c' /* note */", "'a/*b*/c'"},
        {"= 0", "0"},
        {"default  'NONE'", "'NONE'"},
        {"DEFAULT 'it''s /* not */ a comment'", "'it''s /* not */ a comment'"},
        {"DEFAULT \"x/*y\" /* gone", "\"x/*y\""},
        {"DEFAULT 1 -- one", "1 -- one"},
        {"  /* lead */ DEFAULT CURRENT_TIMESTAMP  ", "CURRENT_TIMESTAMP"},
        {"DEFAULT 'open", "'open"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TIBDBExtract::CleanDefaultSource(QString::fromLatin1(c.source)),
                  QString::fromLatin1(c.cleaned))
            << c.source;
}

// ---------------------------------------------------------------------------------------------
// Name masks and the structure's name prefix

TEST(TIBDBExtract, NameMasksAndThePrefixChooseTheObjectsRead) {
    SmallDatabase small(kSmallSchema);
    // Include masks are asked first and exclude masks then take away, with % and * both as
    // wildcards. Masks judge a trigger by its own name: under APP_% TR_APP is missing although its
    // table is read. With {"%X", "%_T", "T%"} excluded, APP_T goes through "%_T" and takes its
    // index and key along, while APP_T_OLD stays.
    const struct Case {
        QStringList include;
        QStringList exclude;
        QString prefix;
        QStringList expected;
    } cases[] = {
        {{},
         {},
         {},
         {"domain D_NAME", "exception APP_E", "generator APP_G", "generator G_X", "index APP_IX",
          "index IX_T", "key APP_T", "key PK_T_OTHER", "procedure APP_P", "procedure P_X", "table APP_T",
          "table APP_T_OLD", "table T_OTHER", "trigger TR_APP", "view APP_V"}},
        // A mask ending in the wildcard admits names starting with its text, whatever their kind.
        {{"APP_%"},
         {},
         {},
         {"exception APP_E", "generator APP_G", "index APP_IX", "key APP_T", "procedure APP_P", "table APP_T",
          "table APP_T_OLD", "view APP_V"}},
        {{"APP_*", "D_%"},
         {"%_OLD"},
         {},
         {"domain D_NAME", "exception APP_E", "generator APP_G", "index APP_IX", "key APP_T",
          "procedure APP_P", "table APP_T", "view APP_V"}},
        // A plain name is no mask: nothing is admitted.
        {{"APP_T"}, {}, {}, {}},
        {{},
         {"%X", "%_T", "T%"},
         {},
         {"domain D_NAME", "exception APP_E", "generator APP_G", "procedure APP_P", "table APP_T_OLD",
          "view APP_V"}},
        // Tables, views, procedures, domains, generators and exceptions must carry the prefix;
        // triggers, indices and keys are judged by it only through their table.
        {{},
         {},
         "APP_",
         {"exception APP_E", "generator APP_G", "index APP_IX", "key APP_T", "procedure APP_P", "table APP_T",
          "table APP_T_OLD", "trigger TR_APP", "view APP_V"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            ("include " + c.include.join(u',') + " exclude " + c.exclude.join(u',') + " prefix " + c.prefix)
                .toStdString());
        // Each case gets a fresh extractor and structure, while the database file is shared
        // because extraction does not change it.
        Extraction x(small.file, {QStringLiteral("user_name=SYSDBA")});
        x.extractor.setIncludeObjsNames(c.include);
        x.extractor.setExcludeObjsNames(c.exclude);
        x.structure.setdb_prefix(c.prefix);
        // The case that admits nothing also succeeds: an empty result caused by the masks is not a
        // failure.
        EXPECT_TRUE(x.run()) << x.messages();
        EXPECT_EQ(objectNames(x.objs()), c.expected);
        // TDBStructure's Clear empties the prefix, so a run that clears the structure has to put
        // it back.
        EXPECT_EQ(x.structure.db_prefix(), c.prefix) << "the prefix survives the extraction";
    }
}

// Runs each mask case twice, once against a database and once against the script that built it,
// and expects the same list of objects from both readers.
TEST(TIBDBExtract, IndicesAndConstraintsFollowTheirTableThroughTheMasksWhateverTheirOwnNames) {
    // Names that would pass or fail the masks on their own, on tables that fail or pass them.
    const QStringList schema{
        QStringLiteral("CREATE TABLE T1 (ID INTEGER NOT NULL, CODE VARCHAR(10) NOT NULL, REF_ID INTEGER, "
                       "CONSTRAINT PK_MAIN PRIMARY KEY (ID), CONSTRAINT UQ_CODE UNIQUE (CODE), "
                       "CONSTRAINT CK_ID CHECK (ID > 0))"),
        QStringLiteral("CREATE TABLE X2 (ID INTEGER NOT NULL, CONSTRAINT T_PK PRIMARY KEY (ID), "
                       "CONSTRAINT T_CK CHECK (ID < 100))"),
        QStringLiteral("CREATE INDEX XI_ON_T ON T1 (REF_ID)"),
        QStringLiteral("CREATE DESCENDING INDEX T_IX_X ON X2 (ID)"),
        QStringLiteral("ALTER TABLE T1 ADD CONSTRAINT FK_X FOREIGN KEY (REF_ID) REFERENCES X2 (ID)"),
    };
    // FK_X is declared on T1 and refers to X2. It counts as T1's, so it is expected even when the
    // masks leave X2 out.
    const QStringList ofT1{"index XI_ON_T", "key CK_ID",   "key FK_X",
                           "key PK_MAIN",   "key UQ_CODE", "table T1"};
    const QStringList ofX2{"index T_IX_X", "key T_CK", "key T_PK", "table X2"};
    // Built in a lambda called on the spot so that the list can be const; it is sorted because
    // objectNames returns sorted lists.
    const QStringList all = [&] {
        QStringList l = ofT1 + ofX2;
        l.sort();
        return l;
    }();
    // The exclude mask "T_%" does not remove the table T1, so "_" is an ordinary character here
    // and not the single-character wildcard of SQL's LIKE.
    const struct Case {
        QStringList include;
        QStringList exclude;
        QStringList expected;
    } cases[] = {
        {{"T%"}, {}, ofT1},
        {{"%1"}, {}, ofT1},
        {{"X%"}, {}, ofX2},
        {{}, {"T%"}, ofX2},
        {{"T%", "X%"}, {"%2"}, ofT1},
        // Masks that match only the indices' and constraints' own names change nothing.
        {{}, {"XI%", "T_%", "%_X", "%_T", "PK%", "UQ%", "CK%"}, all},
        {{"XI%", "T_%", "PK%"}, {}, {}},
    };
    SmallDatabase small(schema);
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("schema.sql"));
    {
        // The inner block closes the file and so flushes it before the script reader opens it.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // join puts the separators between the statements, so the last one needs its own
        // terminator.
        f.write((schema.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(("include " + c.include.join(u',') + " exclude " + c.exclude.join(u',')).toStdString());
        Extraction x(small.file, {QStringLiteral("user_name=SYSDBA")});
        x.extractor.setIncludeObjsNames(c.include);
        x.extractor.setExcludeObjsNames(c.exclude);
        EXPECT_TRUE(x.run()) << x.messages();
        EXPECT_EQ(objectNames(x.objs()), c.expected) << "read from the database";

        // The script that built the database is judged the same way.
        TDBStructure structure;
        structure.setDatabaseType(dbInterBase);
        // No server reports a version for a script, so the one to read it with is set here.
        structure.IBServerOptions()->SQLServerVersion = st_Firebird_30;
        TIBScriptExtract fromScript;
        QStringList errors;
        fromScript.setOnErrorMessage([&errors](QObject*, const QString& t) { errors << t; });
        fromScript.setOnLogNextLine([](QObject*, const QString&) {});
        fromScript.setDBStructure(&structure);
        fromScript.setIncludeObjsNames(c.include);
        fromScript.setExcludeObjsNames(c.exclude);
        fromScript.setScriptFileNames({script});
        EXPECT_TRUE(fromScript.ExtractDatabase()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(objectNames(*structure.Metadata()), c.expected) << "read from the script";
    }
}

// ---------------------------------------------------------------------------------------------
// Extractions that cannot read the whole schema

TEST(TIBDBExtract, WithoutAConnectionOrAStructureNothingIsReadAndTheReasonIsReported) {
    TDBStructure structure;
    // An object of the base class has no connection type, which is the second case below.
    TDBCCustomConnection abstractConnection;
    plat::db::Database database;
    TDBCConnectionIBX connection;
    connection.setDatabase(&database);
    // The expected texts also show that a missing connection and a connection without a type are
    // told apart.
    const struct {
        TDBCCustomConnection* connection;
        TDBStructure* structure;
        const char* error;
    } cases[] = {
        {nullptr, &structure, "TIBDBExtract.ExtractDatabase(): Connection property not assigned."},
        {&abstractConnection, &structure,
         "TIBDBExtract.ExtractDatabase(): ConnectionType in Connection not specified."},
        {&connection, nullptr, "TIBDBExtract.ExtractDatabase(): DBStructure not assigned."},
    };
    // A new extractor for each case, so that its summary holds that case's message and nothing
    // else.
    for (const auto& c : cases) {
        TIBDBExtract extractor;
        QStringList errors;
        extractor.setOnErrorMessage([&errors](QObject*, const QString& t) { errors << t; });
        extractor.setDBCConnection(c.connection);
        extractor.setDBStructure(c.structure);
        EXPECT_FALSE(extractor.ExtractDatabase());
        EXPECT_EQ(errors, QStringList{QString::fromLatin1(c.error)});
        // The message passed to the handler is also kept in the extractor's own summary.
        EXPECT_EQ(extractor.MsgManager().ErrSummary(), QString::fromLatin1(c.error));
        // The call returns before connecting, even in the last case, where a usable connection
        // object was given.
        EXPECT_FALSE(database.connected());
    }
    // Unlinks the two locals before either is destroyed.
    connection.setDatabase(nullptr);
}

// Points the extraction at a file that does not exist. The message comes from the connection's
// handler and must also be found in the extractor's summary.
TEST(TIBDBExtract, ADatabaseThatCannotBeOpenedFailsWithTheServersMessage) {
    QTemporaryDir dir;
    Extraction x(dir.filePath(QStringLiteral("missing.fdb")), {QStringLiteral("user_name=SYSDBA")});
    EXPECT_FALSE(x.run());
    ASSERT_FALSE(x.connectionErrors.isEmpty());
    EXPECT_TRUE(x.extractor.MsgManager().ErrSummary().contains(x.connectionErrors.first()))
        << x.extractor.MsgManager().ErrSummary().toStdString();
    EXPECT_TRUE(x.objs().Tbl.isEmpty());
}

// Cuts the connection at a known stage from inside a progress handler. The handler is called in
// the middle of the run, so the reads that follow it meet a dead attachment.
TEST(TIBDBExtract, AConnectionLostDuringTheExtractionFailsItAsAWholeAndLeavesNoObjects) {
    SmallDatabase small(kSmallSchema);
    Extraction x(small.file, {QStringLiteral("user_name=SYSDBA")});
    // Another attachment ends the extraction's attachment once the tables are read.
    plat::db::Database other(small.file, kelb::test::TestDatabase::params());
    other.connect();
    // The Views stage is announced after the tables have been read, so there is something in the
    // container that must be thrown away.
    x.extractor.OnProgressUpdateEx = [&other](QObject*, bool aDetailed, const QString& aText, int, int) {
        if (!aDetailed && aText == QLatin1String("Views")) {
            plat::db::Transaction t(&other);
            // Deleting rows from mon$attachments makes the server end those attachments; the
            // condition spares the one that runs the statement.
            t.executeImmediate(
                QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection"));
            t.commit();
        }
    };
    EXPECT_FALSE(x.run());
    ASSERT_FALSE(x.errors.isEmpty());
    // The wording may be about the shutdown or about the connection, so either is accepted.
    EXPECT_TRUE(x.errors.first().contains(QLatin1String("shutdown"), Qt::CaseInsensitive) ||
                x.errors.first().contains(QLatin1String("connection"), Qt::CaseInsensitive))
        << x.messages();
    EXPECT_TRUE(x.objs().Tbl.isEmpty()) << "the tables read before the loss do not pass for the schema";
    EXPECT_TRUE(x.objs().Dmn.isEmpty());
    // The stage after Views must not have begun.
    EXPECT_FALSE(x.log.contains(QStringLiteral("Extracting generators...")));
    EXPECT_FALSE(x.database.connected());
    other.disconnect();
}

// Asks for a stop while the first table is being reported. The run must finish that table, read
// nothing more, report why it ended and drop what it had read.
TEST(TIBDBExtract, AStopRequestEndsTheExtractionAsAFailure) {
    SmallDatabase small(kSmallSchema);
    Extraction x(small.file, {QStringLiteral("user_name=SYSDBA")});
    kelb::test::RecordingFeedback run;
    x.extractor.setFeedback(&run);
    QStringList tablesRead;
    x.extractor.OnProgressUpdateEx = [&tablesRead, &run](QObject*, bool aDetailed, const QString& aText,
                                                         int aValue, int) {
        // Cancels at the first detailed report with a value above 0. The list also records any
        // later report, so a single entry proves that reading stopped.
        if (aDetailed && aValue > 0) {
            tablesRead << aText;
            run.cancel();
        }
    };
    const bool ok = x.run();
    EXPECT_FALSE(ok);
    EXPECT_EQ(tablesRead, QStringList{"APP_T"}) << "the current table is finished, no further one is read";
    EXPECT_FALSE(x.log.contains(QStringLiteral("Extracting views...")));
    EXPECT_TRUE(x.errors.contains(
        QStringLiteral("TIBDBExtract.ExtractDatabase(): stopped before the whole schema was read.")))
        << x.messages();
    // A partial schema is discarded, just as after a lost connection.
    EXPECT_TRUE(x.objs().Tbl.isEmpty());
    EXPECT_FALSE(x.database.connected());
}

// A mask can shut out a domain that an admitted table needs. Filing such a table would leave
// columns without a type, so the run fails.
TEST(TIBDBExtract, AColumnTypedByADomainThatWasNotReadFailsTheExtraction) {
    SmallDatabase small({QStringLiteral("CREATE DOMAIN D_APP AS VARCHAR(20)"),
                         QStringLiteral("CREATE TABLE APP_T (ID INTEGER, NAME D_APP, OTHER D_APP)")});
    Extraction x(small.file, {QStringLiteral("user_name=SYSDBA")});
    // APP_T passes the mask and D_APP does not, so the domain is missing when the table's columns
    // are read.
    x.extractor.setIncludeObjsNames({QStringLiteral("APP_%")});
    EXPECT_FALSE(x.run());
    // Both columns are named, so the run goes on after the first missing domain and collects the
    // rest of the messages.
    EXPECT_EQ(x.errors, QStringList({"Domain: D_APP not found for: APP_T(NAME).",
                                     "Domain: D_APP not found for: APP_T(OTHER)."}));
    EXPECT_TRUE(x.objs().Tbl.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Through the server: a user who owns nothing, a refused password, a connection ended by the server

TEST(TIBDBExtract, ThroughTheServerAUserWithoutRightsReadsTheWholeSchemaOrNothing) {
    REQUIRE_TEST_SERVER(server);
    // The process id in the file and user names keeps test runs that share one server from meeting
    // each other's objects.
    const QString file = QStringLiteral("extract_%1.fdb").arg(QCoreApplication::applicationPid());
    const QString name = server.databaseName(file);
    const QString reader = QStringLiteral("EXTRACT_READER_%1").arg(QCoreApplication::applicationPid());
    const QString readerPassword = QStringLiteral("r%1x").arg(QCoreApplication::applicationPid());
    plat::db::Database::createDatabase(name, server.params());
    plat::db::Database admin(name, server.params());
    admin.connect();
    // Each statement commits at once, so the other connections see its effect.
    const auto exec = [&admin](const QString& aSql) {
        plat::db::Transaction t(&admin);
        t.executeImmediate(aSql);
        t.commit();
    };
    for (const QString& statement : kSmallSchema)
        exec(statement);
    // The receiver is not the reader, so the schema contains a grant while the reader still has no
    // rights of its own.
    exec(QStringLiteral("GRANT SELECT ON APP_T TO R_NONE"));
    // OR ALTER lets the statement succeed when a user of this name is already there.
    exec(QStringLiteral("CREATE OR ALTER USER ") + reader + QStringLiteral(" PASSWORD '") + readerPassword +
         QStringLiteral("' USING PLUGIN Srp"));

    Extraction owner(name, server.params());
    ASSERT_TRUE(owner.run()) << owner.messages();
    Extraction user(name,
                    {QStringLiteral("user_name=") + reader, QStringLiteral("password=") + readerPassword});
    // The system tables are readable by every user of the database: the schema is read whole.
    ASSERT_TRUE(user.run()) << user.messages();
    // Compares definitions, descriptions and dependencies, not just names, so a text hidden from
    // the reader would show.
    EXPECT_EQ(schemaLines(user.objs()), schemaLines(owner.objs()));
    // The model records who read it, which is the reader and not the owner.
    EXPECT_EQ(user.objs().ConnectionOptions().UserName, reader);

    Extraction refused(name, {QStringLiteral("user_name=") + reader, QStringLiteral("password=wrong")});
    EXPECT_FALSE(refused.run());
    ASSERT_FALSE(refused.connectionErrors.isEmpty());
    // The server's text reaches the extractor's summary although the connection was refused before
    // anything was read.
    EXPECT_TRUE(refused.extractor.MsgManager().ErrSummary().contains(QLatin1String("password")))
        << refused.extractor.MsgManager().ErrSummary().toStdString();
    EXPECT_FALSE(refused.extractor.MsgManager().ErrSummary().contains(readerPassword));
    EXPECT_TRUE(refused.objs().Tbl.isEmpty());

    // The server ends the reader's attachment while the procedures are read.
    Extraction lost(name,
                    {QStringLiteral("user_name=") + reader, QStringLiteral("password=") + readerPassword});
    // Only attachments under the reader's name are ended, so the administrator's connection
    // survives to do the cleaning up.
    lost.extractor.OnProgressUpdateEx = [&](QObject*, bool aDetailed, const QString& aText, int, int) {
        if (!aDetailed && aText == QLatin1String("Procedures"))
            exec(QStringLiteral("delete from mon$attachments where mon$user = '") + reader + u'\'');
    };
    EXPECT_FALSE(lost.run());
    ASSERT_FALSE(lost.errors.isEmpty());
    EXPECT_TRUE(lost.objs().Tbl.isEmpty());
    // The procedures were being read when the connection went, so this list too must be empty.
    EXPECT_TRUE(lost.objs().Prc.isEmpty());

    // Users are kept outside this database, so dropping the database would not remove the reader.
    exec(QStringLiteral("DROP USER ") + reader + QStringLiteral(" USING PLUGIN Srp"));
    admin.dropDatabase();
}

// ---------------------------------------------------------------------------------------------
// The body parser's place in the last stage

namespace {

// A parser that records what it is given.
class RecordingParser : public ExtractBodyParser {
public:
    // The message is added up front, so the test can check that a parser's errors reach the
    // extractor's summary without failing the run.
    explicit RecordingParser(QStringList& aCalls) : mCalls(aCalls) {
        mMessages.AddMsg(QStringLiteral("Parse error in a body"), mt_Err);
    }
    void ParseObjBody(TDbObj* aObj) override { mCalls << aObj->ClassName() + u' ' + aObj->ObjName(); }
    void Link_Depend() override { mCalls << QStringLiteral("Link_Depend"); }
    const TMsgManager& MsgManager() const override { return mMessages; }

private:
    // A reference to the test's list, which must outlive the parser.
    QStringList& mCalls;
    TMsgManager mMessages;
};

// Installs a parser factory for the scope of a test.
struct ParserInstalled {
    // The factory is set on the class and not on one extractor, so it applies to each extraction
    // until it is removed.
    explicit ParserInstalled(ExtractBodyParserFactory aFactory) {
        TIBDBExtract::setBodyParserFactory(std::move(aFactory));
    }
    // Runs even when an assertion leaves the test early, so later tests do not get this parser.
    ~ParserInstalled() { TIBDBExtract::setBodyParserFactory({}); }
};

} // namespace

// Installs a parser that just records its calls, then checks which objects it gets, in which
// order, and what becomes of its messages.
TEST(TIBDBExtract, HandsEveryTextToTheBodyParserInKindOrderThenLinks) {
    // The small schema has no computed column, check or expression index, so one of each is added
    // to give the parser texts of those kinds.
    SmallDatabase small(kSmallSchema +
                        QStringList{QStringLiteral("ALTER TABLE T_OTHER ADD TWICE COMPUTED BY (ID * 2)"),
                                    QStringLiteral("ALTER TABLE T_OTHER ADD CONSTRAINT CK_ID CHECK (ID > 0)"),
                                    QStringLiteral("CREATE INDEX IX_EXPR ON T_OTHER COMPUTED BY (ID + 1)")});
    QStringList calls;
    // Remembers which extractor the factory was called with, to compare with the one that ran.
    const TIBDBExtract* given = nullptr;
    const ParserInstalled installed([&](TIBDBExtract& aExtractor) {
        given = &aExtractor;
        EXPECT_NE(aExtractor.DBStructure(), nullptr);
        return std::make_unique<RecordingParser>(calls);
    });
    Extraction x(small.file, {QStringLiteral("user_name=SYSDBA")});
    ASSERT_TRUE(x.run()) << "a parser's message does not make the schema partial: " << x.messages();
    EXPECT_EQ(given, &x.extractor);
    // The kinds come in a fixed order and the names are sorted within each kind: domains,
    // procedures, triggers, views, indices, computed columns and checks. Ordinary indices are
    // handed over too, plain columns and primary keys are not. Link_Depend comes last, when the
    // bodies have been parsed.
    EXPECT_EQ(calls, QStringList({"TDmnData D_NAME", "TPrcData APP_P", "TPrcData P_X", "TTrgData TR_APP",
                                  "TViwData APP_V", "TIdxData APP_IX", "TIdxData IX_EXPR", "TIdxData IX_T",
                                  "TFldData TWICE", "TCtrData CK_ID", "Link_Depend"}));
    // The run succeeded, yet the parser's message stands in the summary, so success alone does not
    // mean that there were no messages.
    EXPECT_EQ(x.extractor.MsgManager().ErrSummary(), "Parse error in a body");
    // The links the server records are made as well.
    EXPECT_TRUE(usesOf(x.objs().GetTable(QStringLiteral("T_OTHER"))->Flds.find(QStringLiteral("TWICE")))
                    .contains(QStringLiteral("TFldData T_OTHER.ID")));
}

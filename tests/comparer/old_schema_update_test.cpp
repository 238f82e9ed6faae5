// Old project databases brought up to the shipped master as the automatic run does it: a copy of
// the master changed back to an older schema and filled with rows (edge values, NULLs, WIN1252
// text, blobs), the master itself sometimes extended by what it gained since, then extracted,
// compared, backed up with gbak and updated. Afterwards a fresh comparison finds nothing to change,
// every value of every column both schemas hold reads back the same, the generators did not move
// back, and what could not be done is reported as a failure, with a backup that restores the
// database as it was.
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "app/settings_core.h"
#include "comparer/uMain5_core.h"
#include "platform/db/database.h"
#include "platform/db/engine.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/error.h"
#include "src/common/dbcConnection_IBX.h"
#include "src/common/dbcDBComparer.h"
#include "src/common/dbcDBStructure.h"
#include "src/common/dbcIBDatabaseExtract.h"
#include "src/common/dbcIBSQLExec.h"
#include "tests/src/common/fb_test_server.h"
#include "tests/support/test_database.h"
#include "tests/support/test_files.h"

using namespace dravik;

namespace {

// Only builds the path inside the compile-time folder KELB_BIN_DIR; it does not look whether the
// file is there. Side hands the path to TestDatabase, and the tests change that copy, not the
// shipped file.
QString shippedMaster() {
    return QDir(QStringLiteral(KELB_BIN_DIR)).filePath(QStringLiteral("KELB7_Master.FDB"));
}

// ---------------------------------------------------------------------------------------------
// A dump of a database's rows and generators, each value in a form that tells any change.

struct TableDump {
    // Names in the order of the SELECT, so the index of a name here is the index of its value in
    // each row; projected() depends on that.
    QStringList columns;
    QList<QStringList> rows; // values in the order of columns
};

// QMap keeps its keys sorted, so the table lists of two dumps can be compared directly whatever
// order the tables were read in.
struct DatabaseDump {
    QMap<QString, TableDump> tables;
    QMap<QString, qint64> generators;
};

// The forms cannot be mistaken for each other within a column: NULL gives "<null>", which holds
// characters no hex text has, an empty text gives an empty string, and an empty blob gives a text
// starting with "0:". A NULL turned into an empty value therefore shows up as a difference.
QString valueText(const plat::db::Statement& st, int i) {
    if (st.isNull(i))
        return QStringLiteral("<null>");
    switch (st.fieldInfo(i).type) {
    case plat::db::FieldType::SmallInt:
    case plat::db::FieldType::Integer:
    case plat::db::FieldType::BigInt:
        // Whole numbers print without going through a double. The text does not depend on the
        // width of the type, so 32767 reads the same from a SMALLINT as from the INTEGER the
        // column was widened to.
        if (st.fieldInfo(i).scale == 0)
            return QString::number(st.asInt64(i));
        // A scaled integer takes the same path as a double, so a column that changed between
        // NUMERIC and DOUBLE PRECISION is compared by its value and not by the way it is stored.
        [[fallthrough]];
    case plat::db::FieldType::Float:
    case plat::db::FieldType::Double:
    case plat::db::FieldType::Numeric:
        // 17 digits tell every double apart.
        return QString::number(st.asDouble(i), 'g', 17);
    case plat::db::FieldType::Timestamp:
    case plat::db::FieldType::Date:
    case plat::db::FieldType::Time:
        return st.value(i).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    case plat::db::FieldType::Blob:
    case plat::db::FieldType::TextBlob: {
        // Size and SHA-256 stand for the content, which keeps dumps and failure messages short:
        // the 70000-byte map of addBlobs() becomes "70000:" and 64 hex digits, and one changed
        // byte gives another text.
        const QByteArray bytes = st.value(i).toByteArray();
        return QString::number(bytes.size()) + u':' +
               QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    // The hex is of the UTF-8 form: "A" becomes 41, a blank 20 and "ä" c3a4. A letter damaged on
    // its way through WIN1252 or a lost blank at the end of a text thus changes the result.
    default:
        // Text as the characters it holds; the codes show what a terminal would hide.
        return QString::fromLatin1(st.asString(i).toUtf8().toHex());
    }
}

// RDB$ names come out of the system tables padded with blanks, and without trimming they would
// neither match as map keys nor fit into the statements built from them. A query without rows
// gives an empty list.
QStringList firstColumn(plat::db::Transaction& t, const QString& sql) {
    plat::db::Statement st(&t, sql);
    QStringList r;
    for (st.open(); !st.eof(); st.next())
        r << st.asString(0).trimmed();
    return r;
}

// Works through an attachment of its own, so it sees only what others have committed. The path may
// also be a server's database name; then aParams has to carry the login and the character set.
DatabaseDump dumpDatabase(const QString& path,
                          const QStringList& params = kelb::test::TestDatabase::params()) {
    DatabaseDump dump;
    plat::db::Database db(path, params);
    db.connect();
    {
        // One transaction serves all the reads. It lives in an inner block so that it and its
        // statements are gone before the disconnect below.
        plat::db::Transaction t(&db);
        // The system flag may be 0 or NULL for user tables, hence the COALESCE. Views are left out
        // because their rows belong to the tables beneath them and would be compared twice.
        const QStringList tables = firstColumn(
            t, QStringLiteral(
                   "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                   "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
        for (const QString& table : tables) {
            // Looking the table up creates its entry even if no row follows, so an empty table
            // that disappears in the update is still noticed by expectSameRows().
            TableDump& td = dump.tables[table];
            // A computed column holds no values: its definition may change them all.
            const QStringList stored = firstColumn(
                t, QStringLiteral("SELECT R.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON "
                                  "F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = '") +
                       table +
                       QStringLiteral("' AND F.RDB$COMPUTED_BLR IS NULL ORDER BY R.RDB$FIELD_POSITION"));
            // The columns are named one by one because SELECT * would bring the computed ones
            // back. Table and column names go in unquoted, so they have to be ordinary identifiers
            // that Firebird folds to upper case.
            plat::db::Statement st(&t, QStringLiteral("SELECT ") + stored.join(QStringLiteral(", ")) +
                                           QStringLiteral(" FROM ") + table);
            st.open();
            // The names are taken from the opened statement itself, which ties them to the field
            // index that valueText() uses for the values below.
            for (int i = 0; i < st.fieldCount(); ++i)
                td.columns << st.fieldInfo(i).name;
            for (; !st.eof(); st.next()) {
                QStringList row;
                for (int i = 0; i < st.fieldCount(); ++i)
                    row << valueText(st, i);
                td.rows << row;
            }
        }
        const QStringList generators = firstColumn(
            t,
            QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) "
                           "= 0 ORDER BY 1"));
        for (const QString& g : generators) {
            // A step of 0 returns the current value without moving the generator, so taking a dump
            // does not disturb what it measures. RDB$DATABASE holds exactly one row, which makes
            // it the usual table for asking a single value.
            plat::db::Statement st(&t, QStringLiteral("SELECT GEN_ID(") + g +
                                           QStringLiteral(", 0) FROM RDB$DATABASE"));
            st.open();
            dump.generators.insert(g, st.asInt64(0));
        }
        t.commit();
    }
    db.disconnect();
    return dump;
}

// The rows of a table as sorted texts of the given columns.
QStringList projected(const TableDump& aTable, const QStringList& aColumns) {
    // With the columns PR_ID and PR_CODE the row (2, '') becomes "PR_ID=2|PR_CODE=". The order
    // comes from aColumns and not from the table, so a column moved to another position does not
    // count as a change. Columns the table lacks would give empty values; the caller passes only
    // names that both dumps hold.
    QStringList rows;
    for (const QStringList& row : aTable.rows) {
        QStringList values;
        for (const QString& c : aColumns)
            values << c + u'=' + row.value(aTable.columns.indexOf(c));
        rows << values.join(u'|');
    }
    // The dump reads without ORDER BY, and an update or a restore may return the rows in another
    // order. Sorted texts can be compared pair by pair; one changed row may shift its neighbours
    // and so show up as several failures.
    rows.sort();
    return rows;
}

// Every value of every column that both dumps hold is the same, in the same rows; tables of the
// old dump that the new one lacks are listed in aDropped.
void expectSameRows(const DatabaseDump& aBefore, const DatabaseDump& aAfter,
                    const QStringList& aDropped = {}) {
    // Walks the tables of the old dump only: tables that the update created are not looked at
    // here, and neither are new columns. Whether the schema itself is right is left to the fresh
    // comparison the tests run afterwards.
    for (auto it = aBefore.tables.cbegin(); it != aBefore.tables.cend(); ++it) {
        if (!aAfter.tables.contains(it.key())) {
            // aDropped permits a table to be missing but does not demand it; a listed table that
            // is still there is compared like the others.
            EXPECT_TRUE(aDropped.contains(it.key())) << "table " << it.key().toStdString() << " is gone";
            continue;
        }
        const TableDump& after = aAfter.tables[it.key()];
        QStringList common;
        // Matched by name, in the old order. A column that exists on one side only is passed over,
        // since there is nothing to hold its values against.
        for (const QString& c : it->columns)
            if (after.columns.contains(c))
                common << c;
        // Checked apart from the values, because the loop below stops at the shorter list and
        // would not notice rows that are missing or added at its end.
        EXPECT_EQ(after.rows.size(), it->rows.size()) << it.key().toStdString();
        const QStringList was = projected(*it, common);
        const QStringList is = projected(after, common);
        for (int i = 0; i < std::min(was.size(), is.size()); ++i)
            EXPECT_EQ(is[i].toStdString(), was[i].toStdString()) << it.key().toStdString();
    }
    // A generator may rise, but it must not fall: a lower value would hand out keys that rows
    // already use. One that the new database lacks is skipped.
    for (auto it = aBefore.generators.cbegin(); it != aBefore.generators.cend(); ++it) {
        if (aAfter.generators.contains(it.key())) {
            EXPECT_GE(aAfter.generators[it.key()], it.value()) << "generator " << it.key().toStdString();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// One database of an update and what the comparer reads it through.

struct Side {
    // Owns the temporary copy and stays empty when the Side was opened on an existing path.
    // Declared before database, it is destroyed after it, so the file outlives the connection
    // object that uses it.
    std::unique_ptr<kelb::test::TestDatabase> file;
    std::unique_ptr<plat::db::Database> database;
    TDBCConnectionIBX connection;
    TDBStructure structure;
    TIBDBExtract extractor;
    QStringList errors;

    /// The file at aPath as it is.
    explicit Side(const QString& aPath, const QStringList& aParams = kelb::test::TestDatabase::params()) {
        // file stays empty here: the database belongs to the caller and is not removed along with
        // the Side.
        attach(aPath, aParams);
    }
    /// A copy of the shipped master with the statements run on it.
    explicit Side(const QStringList& aStatements) {
        // The statements run through the TestDatabase's own connection, in the order given, so a
        // later one can build on an earlier one, such as an INSERT into a table just created.
        file = std::make_unique<kelb::test::TestDatabase>(shippedMaster());
        for (const QString& s : aStatements) {
            try {
                file->exec(s);
            } catch (const plat::Error& e) {
                // Only the first 300 characters are printed because the filled rows carry texts of
                // up to 10000. The rethrow ends the constructor, so no test goes on with a schema
                // that is half changed.
                ADD_FAILURE() << e.message().toStdString() << "\n  in: " << s.left(300).toStdString();
                throw;
            }
        }
        // The connection that built the schema is given up before the comparer's own database
        // object is set on the same file.
        file->disconnect();
        attach(file->path());
    }
    // Sets everything up but does not connect. Helpers such as addBlobs() and dumpDatabase() can
    // therefore still work on the path through their own attachments before the update starts.
    void attach(const QString& aPath, const QStringList& aParams = kelb::test::TestDatabase::params()) {
        mPath = aPath;
        database = std::make_unique<plat::db::Database>(aPath, aParams);
        connection.setDatabase(database.get());
        // The handlers keep the address of this Side. That holds because the struct can be neither
        // copied, having unique_ptr members, nor moved, having a declared destructor; keep it so
        // when changing the members.
        connection.OnErrorMessage = [this](QObject*, const QString& t) { errors << t; };
        structure.setDatabaseType(dbInterBase);
        extractor.setDBCConnection(&connection);
        extractor.setDBStructure(&structure);
        extractor.setOnErrorMessage([this](QObject*, const QString& t) { errors << t; });
    }
    // An exception leaving a destructor would end the whole test program, so a failed disconnect
    // is swallowed. database may be null by now, because some tests reset it before they copy the
    // file.
    ~Side() {
        try {
            if (database && database->connected())
                database->disconnect();
        } catch (const plat::Error&) {
            // Dropped all the same.
        }
        // The connection only borrows the pointer that attach() took from the unique_ptr, so it is
        // made to let go before the members are destroyed.
        connection.setDatabase(nullptr);
    }
    QString path() const { return mPath; }

private:
    // Kept apart from file, because a Side on a given path or a server's database name has no
    // TestDatabase to ask.
    QString mPath;
};

// Holds one complete update, wired as a whole. The order of the members matters: run is declared
// last and so destroyed first, while the comparer and the two extractors it was built from still
// exist.
struct FieldUpdate {
    Side master;
    Side target;
    TIBSQLExec exec;
    TDBComparer comparer;
    QStringList errors;
    std::unique_ptr<TSchemaUpdateRun> run;

    // The argument types choose the Side constructor: a QString opens that database as it is, a
    // QStringList makes a copy of the shipped master and runs the statements on it. Master and
    // target may differ in this.
    template <class M, class T>
    FieldUpdate(const M& aMaster, const T& aTarget) : master(aMaster), target(aTarget) {
        wire();
    }
    // For databases that need other connection parameters than the local test files, such as those
    // on a server; both sides get the same ones.
    FieldUpdate(const QString& aMaster, const QString& aTarget, const QStringList& aParams)
        : master(aMaster, aParams), target(aTarget, aParams) {
        wire();
    }
    void wire() {
        // The script is executed on the target's connection. Giving it the master's here would
        // turn the update round and change the master.
        exec.setDBCConnection(&target.connection);
        exec.OnErrorMessage = [this](QObject*, const QString& t) { errors << t; };
        comparer.OnErrorMessage = [this](QObject*, const QString& t) { errors << t; };
        comparer.setDBStructureMaster(&master.structure);
        comparer.setDBStructureTarget(&target.structure);
        comparer.setSQLExec(&exec);
        // Built only after the comparer knows both structures and its executor. The target's
        // extractor comes before the master's; both have the same type, so the compiler would not
        // notice them swapped.
        run = std::make_unique<TSchemaUpdateRun>(comparer, target.extractor, master.extractor);
    }
    // The tests fetch this text before compareAgain(), since afterwards they read the same exec
    // for what is still left to do.
    QString script() {
        QStringList lines;
        exec.GetScript(lines, false);
        return lines.join(u'\n');
    }
    // Only the four kinds of entry listed here are taken; other entries of the script are passed
    // over. It serves the failure messages, where it shows what a comparison still wanted to
    // change.
    QString updates() const {
        QStringList r;
        for (int i = 0; i < exec.StatementsCount(); ++i) {
            const TStatement* st = exec.GetStatement(i);
            if (st->Typ == stStatement || st->Typ == stProcedure || st->Typ == stTrigger ||
                st->Typ == stDescription)
                r << st->Text.join(u'\n');
        }
        return r.join(u'\n');
    }
    // Each part reports to its own list: the executor and the comparer to errors, the connections
    // and extractors to those of their Sides. A failed run may have left its reason in any of
    // them.
    std::string allErrors() const {
        return (errors + master.errors + target.errors).join(u'\n').toStdString();
    }
    // A comparison from scratch: both databases read again.
    bool compareAgain() { return run->ExtractTarget() && run->ExtractMaster() && run->Compare(); }
};

// Restores a gbak backup into a new file through gbak, as the user would.
bool restoreBackup(const QString& aBackup, const QString& aFile, QString& aOutput) {
    QProcess gbak;
    QProcessEnvironment env = plat::db::childProcessEnvironment();
    // gbak takes the login from these variables when its command line names none, so the arguments
    // below need no user and no password.
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    gbak.setProcessEnvironment(env);
    // Messages and errors arrive in one stream, so aOutput shows the failure in its place among
    // gbak's other lines.
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    // The option -c creates a database and refuses an existing file, so aFile must be a path not
    // used yet.
    gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), aBackup, aFile});
    // Two minutes at most. A gbak that does not start ends here as well; in both cases aOutput
    // stays as the caller passed it.
    if (!gbak.waitForFinished(120000))
        return false;
    aOutput = QString::fromLocal8Bit(gbak.readAll());
    // Both tests are needed, because the exit code means nothing when the process crashed.
    return gbak.exitStatus() == QProcess::NormalExit && gbak.exitCode() == 0;
}

// ---------------------------------------------------------------------------------------------
// The rows every old project database of these cases holds: the longest texts the columns take,
// WIN1252 letters and signs, NULLs, the extreme integers and doubles, a binary blob.

QString repeatedTo(const QString& aText, int aLength) {
    // Appends whole copies until the text is long enough and then cuts it. kWin1252 has 27
    // characters, so a length of 30 takes two copies, 54 characters, and keeps one whole copy and
    // "Zec". aText must not be empty, or the loop would not end.
    QString r;
    while (r.size() < aLength)
        r += aText;
    return r.left(aLength);
}

// The euro, per mille and en dash signs exist in WIN1252 but not in Latin-1, so a connection that
// mixes the two up is found out. Each character takes one byte in WIN1252, so 30 of them fill a
// column of 30.
const QString kWin1252 =
    QStringLiteral("Zeche K\u00f6nigsgrube \u00c6\u00d8\u00c5 \u20ac\u2030\u2013\u00df\u00a7");

// Rows that others refer to come first: project 1 before its scenarios, region 101 before state
// 101. Callers append their schema changes to the returned list, so the rows go in while the
// columns they name still exist.
QStringList filledRows() {
    const QString code30 = repeatedTo(kWin1252, 30);
    // The quotes are doubled only after the cut to 100. The pattern has 21 characters, so the cut
    // text holds four whole copies and "Flöz »Anna« 'quo", nine apostrophes in all: the literal in
    // the statement has 109 characters, the stored value 100.
    const QString descr100 = repeatedTo(QStringLiteral("Fl\u00f6z \u00bbAnna\u00ab 'quoted' "), 100);
    const QString comment =
        repeatedTo(QStringLiteral("Messung \u00fcber Tage \u2013 Senkung \u00b1 2 mm; "), 10000);
    // Some values sit where a careless conversion would show: 1.0000000000000002 is the next
    // double after 1 and needs all 17 digits, and ' lead and trail  ' has blanks at both ends. The
    // master ships rows of its own in REGIONS and STATE_PARAMS, so new keys there must not meet
    // them; these start at 101.
    return {
        QStringLiteral(
            "INSERT INTO PROJECTS (PR_ID, PR_CODE, PR_DESCR, PR_DATE, PR_COMMENT, PR_ACTIVE_OPT, "
            "PR_LATITUDE, PR_LONGITUDE, PR_ELEVATION, PR_UNITS, PR_TANB, PR_HARDROCK, PR_DATE_CREATED) "
            "VALUES (1, '%1', '%2', '2026-03-08 12:34:56', '%3', -2147483648, -89.99999999999999, "
            "179.99999999999997, 1.0e308, 32767, 0.1, 1.2345678901234567e-30, '1900-01-01 00:00:00')")
            .arg(code30, QString(descr100).replace(u'\'', QStringLiteral("''")), comment),
        QStringLiteral(
            "INSERT INTO PROJECTS (PR_ID, PR_CODE, PR_UNITS, PR_HARDROCK, PR_DATE_CREATED, "
            "PR_DATE_MODIFIED_LAST, PR_ACTIVE_OPT) VALUES (2, '', -32768, -0.0, NULL, NULL, NULL)"),
        QStringLiteral(
            "INSERT INTO PROJECTS (PR_ID, PR_CODE, PR_DESCR, PR_TANB, PR_DATE_CREATED, "
            "PR_DATE_MODIFIED_LAST) VALUES (2147483647, ' lead and trail  ', 'x', 2.2250738585072014e-30, "
            "'2026-12-31 23:59:59', '2026-12-31 23:59:59')"),
        QStringLiteral(
            "INSERT INTO SCENARIOS (SC_ID, SC_PR_ID, SC_CODE, SC_MAP_FILE_STATUS, SC_SB_SMAX_MIN, "
            "SC_SB_SMAX_MAX, SC_MAP_FILE_NAME, SC_DATE_CREATED) VALUES (1, 1, '%1', 32767, -2147483648, "
            "123456789012345.67, '%2', '2026-03-08 12:34:56')")
            .arg(code30, repeatedTo(QStringLiteral("/home/\u00e5se/Gruben\u00fcbersicht.dxf"), 255)),
        QStringLiteral(
            "INSERT INTO SCENARIOS (SC_ID, SC_PR_ID, SC_MAP_FILE_STATUS, SC_ACTIVE_OPT, SC_DATE_CREATED) "
            "VALUES (2, 1, -32768, NULL, NULL)"),
        QStringLiteral(
            "INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) VALUES (101, 0, 1, '%1')")
            .arg(repeatedTo(kWin1252, 20)),
        QStringLiteral("INSERT INTO REGIONS (RG_ID, RG_PR_REG_GROUP_ID, RG_ORDER, RG_REGION) VALUES (102, 0, "
                       "NULL, NULL)"),
        QStringLiteral(
            "INSERT INTO STATE_PARAMS (ST_ID, ST_RG_ID, ST_STATE, ST_TANB) VALUES (101, 101, '%1', "
            "1.0000000000000002)")
            .arg(repeatedTo(kWin1252, 20)),
        QStringLiteral("INSERT INTO DRILLHOLE_DATA (DD_ID, DD_DH_ID, DD_PR_ID, DD_START_DEPTH, DD_THICKNESS, "
                       "DD_DESCRIPTION) VALUES (1, NULL, 1, 400.25, 2.5, '%1')")
            .arg(repeatedTo(kWin1252, 20)),
        QStringLiteral(
            "INSERT INTO VERSION_DB (VS_COMMENT, VS_VERSION_APP, VS_VERSION_DB) VALUES ('%1', '7.0.1', 41)")
            .arg(repeatedTo(kWin1252, 255)),
        QStringLiteral("SET GENERATOR GEN_projects_ID TO 2147483647"),
        QStringLiteral("SET GENERATOR GEN_scenarios_ID TO 1000"),
        QStringLiteral("SET GENERATOR GEN_REGIONS_ID TO 77"),
    };
}

// A binary map of every byte value, longer than one blob segment, and an empty one.
void addBlobs(const QString& aPath) {
    // Has to follow the statements of filledRows(), because both maps refer to scenario 1.
    // Parameters are used since such bytes cannot be written into the SQL text as the other values
    // are.
    plat::db::Database db(aPath, kelb::test::TestDatabase::params());
    db.connect();
    {
        plat::db::Transaction t(&db);
        plat::db::Statement st(
            &t, QStringLiteral(
                    "INSERT INTO SCENARIO_MAPS (SM_ID, SM_SC_ID, SM_DATA, SM_FLAG) VALUES (?, 1, ?, ?)"));
        QByteArray bytes;
        // As 7 is odd, each run of 256 bytes holds all 256 values once, and i / 256 makes the next
        // run start one higher: byte 0 is 0, byte 1 is 7, byte 256 is 1. Blocks that were swapped
        // or lost therefore change the hash.
        for (int i = 0; i < 70000; ++i)
            bytes.append(char((i * 7 + i / 256) & 0xff));
        st.setInt64(0, 1);
        st.setValue(1, bytes);
        st.setInt64(2, -1);
        st.execute();
        st.setInt64(0, 2);
        // QByteArray("") is empty but not null, unlike a default-constructed one. The second row
        // thus stands for an empty blob, which the dump tells apart from NULL.
        st.setValue(1, QByteArray(""));
        st.setNull(2);
        st.execute();
        t.commit();
    }
    db.disconnect();
}

// ---------------------------------------------------------------------------------------------

struct OldSchemaCase {
    // Becomes the name of the test through the lambdas at the end of both lists, so it must be
    // unique within its suite and consist of letters and digits only.
    const char* name;
    /// What the master gained since the old version (run on the copy that plays the master).
    QStringList masterChanges;
    /// The old schema and its own rows (run on the filled copy that plays the project database).
    QStringList targetChanges;
    /// Texts the update script holds.
    QStringList inScript;
    /// Tables of the old database that the update drops.
    QStringList dropped = {};
    /// Differences the update cannot make: texts of what the run reports as not updated.
    QStringList notUpdated = {};
};

// googletest finds this overload by the argument's namespace and prints the case by its name;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const OldSchemaCase& c, std::ostream* os) {
    *os << c.name;
}

/// The filled old database of a case with its own changes, its rows read before anything runs.
class OldSchemaRun : public ::testing::TestWithParam<OldSchemaCase> {
protected:
    void SetUp() override {
        const OldSchemaCase& c = GetParam();
        QStringList target = filledRows();
        // The changes of the case follow the common rows because they may take away what those
        // rows name: RG_ORDER, for one, is filled first and dropped afterwards.
        target += c.targetChanges;
        update = std::make_unique<FieldUpdate>(c.masterChanges, target);
        addBlobs(update->target.path());
        // Read after the case's own statements and the blobs, and before the comparer touches the
        // file, so it is the state that both the updated database and the restored backup are held
        // against.
        before = dumpDatabase(update->target.path());
        // Guards against a test that passes because there was nothing to compare. Cases may add
        // projects, so three is a minimum; the maps come from addBlobs() alone. A failure here
        // keeps the test body from running.
        ASSERT_GE(before.tables.value(QStringLiteral("PROJECTS")).rows.size(), 3);
        ASSERT_EQ(before.tables.value(QStringLiteral("SCENARIO_MAPS")).rows.size(), 2);
    }

    /// Runs the update with the old database backed up first, as the tool does.
    bool runWithBackup() {
        // The callback answers whether the backup succeeded and leaves its details in the member
        // backup. If Run() does not call it, backup keeps its initial state, so it may be looked
        // at only after a run that had something to update.
        return update->run->Run([&] {
            backup = BackupTargetDatabase(QStringLiteral("gbak"), update->target.path(), backups.path(),
                                          QDateTime::currentDateTime(), QStringLiteral("SYSDBA"),
                                          QStringLiteral("masterkey"));
            return backup.succeeded;
        });
    }

    /// The backup, restored, holds the old database as it was.
    void expectBackupRestoresTheOldDatabase() {
        // An ASSERT in this helper leaves only the helper and not the test that called it, so the
        // calls stand at the end of their tests.
        ASSERT_TRUE(backup.succeeded) << backup.failure.toStdString();
        QString output;
        const QString restored = backups.filePath(QStringLiteral("restored.fdb"));
        ASSERT_TRUE(restoreBackup(backup.file, restored, output)) << output.toStdString();
        const DatabaseDump back = dumpDatabase(restored);
        // expectSameRows() walks the old tables only and would overlook one that is extra in the
        // restored file; comparing the key lists covers both directions.
        EXPECT_EQ(back.tables.keys(), before.tables.keys());
        expectSameRows(before, back);
    }

    std::unique_ptr<FieldUpdate> update;
    DatabaseDump before;
    QTemporaryDir backups;
    TargetBackup backup;
};

// googletest binds a list of cases to a fixture class. The two derived classes share the setup and
// still keep the cases that must succeed apart from those that must fail.
class OldSchemaUpdate : public OldSchemaRun {};

TEST_P(OldSchemaUpdate, ReachesTheMasterAndKeepsEveryValue) {
    const OldSchemaCase& c = GetParam();
    FieldUpdate& u = *update;
    const bool ran = runWithBackup();
    // Script, NeedsUpdate() and NotUpdated() are all read before compareAgain(), because the
    // second comparison works on the same run and executor.
    const QString script = u.script();
    ASSERT_TRUE(ran) << u.run->ErrorText().toStdString() << "\n"
                     << u.allErrors() << "\n"
                     << script.toStdString();
    for (const QString& s : c.inScript)
        EXPECT_TRUE(script.contains(s)) << s.toStdString() << "\nin:\n" << script.toStdString();
    const bool updated = u.run->NeedsUpdate();
    // An empty inScript says that the case needs no update at all, so a case with a real change
    // must name at least one text. A case whose only difference cannot be made leaves it empty and
    // fills notUpdated instead.
    EXPECT_EQ(updated, !c.inScript.isEmpty()) << u.updates().toStdString();
    // What the script only comments on is reported as not updated, and nothing else is.
    const QString notUpdated = u.run->NotUpdated().join(u'\n');
    EXPECT_EQ(notUpdated.isEmpty(), c.notUpdated.isEmpty()) << notUpdated.toStdString();
    for (const QString& s : c.notUpdated)
        EXPECT_TRUE(notUpdated.contains(s)) << s.toStdString() << "\nin:\n" << notUpdated.toStdString();

    // Read through a separate attachment, so the values count only if the update has committed
    // them.
    expectSameRows(before, dumpDatabase(u.target.path()), c.dropped);

    ASSERT_TRUE(u.compareAgain()) << u.run->ErrorText().toStdString() << "\n" << u.allErrors();
    // This holds for the cases with notUpdated texts too: a difference that is only reported must
    // not make the script count as an update, or each later run would start one again.
    EXPECT_FALSE(u.exec.IsUpdateScript()) << "left to do:\n" << u.updates().toStdString();

    // Without an update there is no backup to restore.
    if (!updated)
        return;
    expectBackupRestoresTheOldDatabase();
}

// A case reads: name, master changes, old database's changes, script texts, dropped tables,
// differences not made. Statements run in order, and Firebird refuses to drop what another object
// still uses, so CHART_OPTS_BI goes before GEN_CHART_OPTS_ID. In GeneratorAheadOfTheMaster the
// master stands at 10 and the old database at 2147483647: the script stays empty and the generator
// must not fall. In NumericBecameDouble one column is converted and the other only reported, so
// both lists are filled.
INSTANTIATE_TEST_SUITE_P(
    Cases, OldSchemaUpdate,
    ::testing::Values(
        OldSchemaCase{"TheShippedSchemaNeedsNothing", {}, {}, {}},
        OldSchemaCase{"WiderTextAndIntegerColumns",
                      {"ALTER TABLE PROJECTS ALTER PR_CODE TYPE VARCHAR(60)",
                       "ALTER TABLE SCENARIOS ALTER SC_MAP_FILE_STATUS TYPE INTEGER",
                       "ALTER TABLE PROJECTS ALTER PR_UNITS TYPE INTEGER",
                       "ALTER TABLE REGIONS ALTER RG_REGION TYPE VARCHAR(40)"},
                      {},
                      {"ALTER TABLE PROJECTS ALTER COLUMN PR_CODE TYPE VARCHAR(60)",
                       "ALTER TABLE SCENARIOS ALTER COLUMN SC_MAP_FILE_STATUS TYPE INTEGER"}},
        OldSchemaCase{
            "NumericBecameDouble",
            {"ALTER TABLE DRILLHOLE_DATA ADD DD_DIP DOUBLE PRECISION",
             "ALTER TABLE DRILLHOLE_DATA ADD DD_AZIMUTH DOUBLE PRECISION"},
            {"ALTER TABLE DRILLHOLE_DATA ADD DD_DIP NUMERIC(9,2)",
             "ALTER TABLE DRILLHOLE_DATA ADD DD_AZIMUTH NUMERIC(15,4)",
             "INSERT INTO DRILLHOLE_DATA (DD_ID, DD_DIP, DD_AZIMUTH) VALUES (2, 21474836.47, "
             "12345678901.2345)",
             "INSERT INTO DRILLHOLE_DATA (DD_ID, DD_DIP, DD_AZIMUTH) VALUES (3, -21474836.48, -0.0001)",
             "INSERT INTO DRILLHOLE_DATA (DD_ID, DD_DIP, DD_AZIMUTH) VALUES (4, 0.01, NULL)"},
            {"DD_AZIMUTH"},
            {},
            {"Cannot perform safe conversion of DRILLHOLE_DATA.DD_DIP datatype from NUMERIC(9,2) to DOUBLE "
             "PRECISION"}},
        OldSchemaCase{"ColumnsAndTablesMissing",
                      {},
                      {"ALTER TABLE CHART_OPTS DROP CT_F20", "ALTER TABLE REGIONS DROP RG_ORDER",
                       "ALTER PROCEDURE RUN_AUTO_EXEC AS BEGIN EXIT; END", "DROP TRIGGER STATE_PARAMS_BI",
                       "DROP TABLE STATE_PARAMS"},
                      {"CREATE TABLE STATE_PARAMS", "ALTER TABLE REGIONS ADD RG_ORDER INTEGER"}},
        OldSchemaCase{"ProcedureAndTriggerBodiesChanged",
                      {},
                      {"ALTER PROCEDURE DELETE_PROF_PANEL (PF_ID INTEGER) AS BEGIN EXIT; END",
                       "ALTER TRIGGER REGIONS_BI AS BEGIN IF (NEW.RG_ID IS NULL) THEN NEW.RG_ID = "
                       "GEN_ID(GEN_REGIONS_ID, 2); END"},
                      {"ALTER PROCEDURE DELETE_PROF_PANEL", "REGIONS_BI"}},
        OldSchemaCase{"GeneratorAndItsTriggerMissing",
                      {},
                      {"ALTER PROCEDURE RUN_AUTO_EXEC AS BEGIN EXIT; END", "DROP TRIGGER CHART_OPTS_BI",
                       "DROP GENERATOR GEN_CHART_OPTS_ID",
                       "INSERT INTO CHART_OPTS (CT_ID, CT_CODE) VALUES (500, 'C500')"},
                      {"CREATE GENERATOR GEN_CHART_OPTS_ID"}},
        OldSchemaCase{"GeneratorAheadOfTheMaster", {"SET GENERATOR GEN_projects_ID TO 10"}, {}, {}},
        OldSchemaCase{"AnExtraUserIndex",
                      {},
                      {"CREATE INDEX IX_USER_PR_CODE ON PROJECTS (PR_CODE)"},
                      {"DROP INDEX IX_USER_PR_CODE"}},
        OldSchemaCase{
            "ViewsChecksKeysAndDescriptionsTheMasterGained",
            {"CREATE VIEW V_PROJECT_SCENARIOS (PR_CODE, SC_CODE) AS SELECT P.PR_CODE, S.SC_CODE FROM "
             "PROJECTS P JOIN SCENARIOS S ON S.SC_PR_ID = P.PR_ID",
             "ALTER TABLE SCENARIOS ADD CONSTRAINT FK_SC_PR FOREIGN KEY (SC_PR_ID) REFERENCES PROJECTS "
             "(PR_ID) ON DELETE CASCADE",
             "ALTER TABLE REGIONS ADD CONSTRAINT CK_RG_ORDER CHECK (RG_ORDER IS NULL OR RG_ORDER >= 0)",
             "COMMENT ON TABLE PROJECTS IS 'Projekte \u2013 Gruben\u00fcbersicht'",
             "COMMENT ON COLUMN PROJECTS.PR_CODE IS 'Kurzname \u00bbCode\u00ab'"},
            {"CREATE VIEW V_PROJECT_SCENARIOS (PR_CODE, SC_CODE) AS SELECT P.PR_CODE, S.SC_PR_ID FROM "
             "PROJECTS P JOIN SCENARIOS S ON S.SC_PR_ID = P.PR_ID",
             "INSERT INTO REGIONS (RG_ID, RG_ORDER) VALUES (103, -1)"},
            {"FK_SC_PR", "CK_RG_ORDER", "COMMENT ON"}},
        OldSchemaCase{"DefaultsChanged",
                      {"ALTER TABLE PROJECTS ALTER PR_ACTIVE_OPT SET DEFAULT 0",
                       "ALTER TABLE SCENARIOS ALTER SC_MAP_FILE_DESCR SET DEFAULT 'none'"},
                      {},
                      {"ALTER TABLE PROJECTS ALTER COLUMN PR_ACTIVE_OPT SET DEFAULT 0"}},
        OldSchemaCase{"AnExtraUserTableIsDropped",
                      {},
                      {"CREATE TABLE USER_NOTES (UN_ID INTEGER NOT NULL PRIMARY KEY, UN_TEXT VARCHAR(200))",
                       "INSERT INTO USER_NOTES VALUES (1, 'my own notes')"},
                      {"DROP TABLE USER_NOTES"},
                      {"USER_NOTES"}},
        OldSchemaCase{"KeyAndIndexedColumnsWidened",
                      {"CREATE TABLE LOOKUP (L_CODE VARCHAR(20) NOT NULL PRIMARY KEY, L_TEXT VARCHAR(50))",
                       "CREATE TABLE LOOKUP_USE (LU_ID INTEGER NOT NULL PRIMARY KEY, LU_CODE VARCHAR(20) "
                       "REFERENCES LOOKUP (L_CODE), LU_LEVEL INTEGER)",
                       "CREATE INDEX IX_LU_LEVEL ON LOOKUP_USE (LU_LEVEL)"},
                      {"CREATE TABLE LOOKUP (L_CODE VARCHAR(10) NOT NULL PRIMARY KEY, L_TEXT VARCHAR(50))",
                       "CREATE TABLE LOOKUP_USE (LU_ID INTEGER NOT NULL PRIMARY KEY, LU_CODE VARCHAR(10) "
                       "REFERENCES LOOKUP (L_CODE), LU_LEVEL SMALLINT)",
                       "CREATE INDEX IX_LU_LEVEL ON LOOKUP_USE (LU_LEVEL)",
                       "INSERT INTO LOOKUP VALUES ('ÄÖÜ-12345', '€')",
                       "INSERT INTO LOOKUP VALUES ('A', NULL)",
                       "INSERT INTO LOOKUP_USE VALUES (1, 'ÄÖÜ-12345', -32768)",
                       "INSERT INTO LOOKUP_USE VALUES (2, NULL, 32767)"},
                      {"TYPE VARCHAR(20)", "TYPE INTEGER"}},
        OldSchemaCase{"WidenedColumnsUnderAViewAndAProcedure",
                      {"ALTER TABLE REGIONS ALTER RG_REGION TYPE VARCHAR(50)",
                       "CREATE VIEW V_REGIONS (RG_ID, RG_REGION) AS SELECT RG_ID, RG_REGION FROM REGIONS",
                       "CREATE PROCEDURE P_REGION (ID INTEGER) RETURNS (R VARCHAR(50)) AS BEGIN SELECT "
                       "RG_REGION FROM V_REGIONS WHERE RG_ID = :ID INTO :R; SUSPEND; END"},
                      {"CREATE VIEW V_REGIONS (RG_ID, RG_REGION) AS SELECT RG_ID, RG_REGION FROM REGIONS",
                       "CREATE PROCEDURE P_REGION (ID INTEGER) RETURNS (R VARCHAR(20)) AS BEGIN SELECT "
                       "RG_REGION FROM V_REGIONS WHERE RG_ID = :ID INTO :R; SUSPEND; END"},
                      {"TYPE VARCHAR(50)"}},
        OldSchemaCase{
            "DescriptionsExceptionsAndChecksWithQuotesAndWin1252",
            {"COMMENT ON PROCEDURE DELETE_PROJECT IS 'L\u00f6scht ein Projekt \u2013 ''alles'' darunter'",
             "COMMENT ON PARAMETER DELETE_PROJECT.PR_ID IS 'Schl\u00fcssel \u00bbPR_ID\u00ab'",
             "COMMENT ON TRIGGER PROJECTS_BI IS 'Vergibt den Schl\u00fcssel'",
             "COMMENT ON INDEX IX_PR_RG_ID IS 'Region'",
             "COMMENT ON SEQUENCE GEN_projects_ID IS 'Z\u00e4hler'",
             "CREATE EXCEPTION E_NO_PROJECT 'Projekt ''%s'' fehlt \u2013 \u00e4ndern?'",
             "ALTER TABLE REGIONS ADD CONSTRAINT CK_RG_REGION CHECK (RG_REGION IS NULL OR RG_REGION <> "
             "'\u00e4''')"},
            {"COMMENT ON TABLE REGIONS IS 'eine alte Beschreibung'",
             "CREATE EXCEPTION E_NO_PROJECT 'old text'",
             "ALTER TABLE REGIONS ADD CONSTRAINT CK_RG_REGION CHECK (RG_REGION <> 'x')"},
            {"COMMENT ON", "E_NO_PROJECT", "CK_RG_REGION"}},
        OldSchemaCase{"TextInABlobWhereTheMasterHasAVarchar",
                      {"ALTER TABLE DRILLHOLE_DATA ADD DD_NOTE VARCHAR(2000)"},
                      {"ALTER TABLE DRILLHOLE_DATA ADD DD_NOTE BLOB SUB_TYPE 1",
                       "UPDATE DRILLHOLE_DATA SET DD_NOTE = 'Notiz \u00fcber den Abbau' WHERE DD_ID = 1"},
                      {},
                      {},
                      {"Cannot perform safe conversion of DRILLHOLE_DATA.DD_NOTE datatype from BLOB SUB_TYPE "
                       "1 to VARCHAR(2000)"}},
        OldSchemaCase{"ColumnsOnDomainsInTheOldDatabase",
                      {},
                      {"CREATE DOMAIN D_CODE AS VARCHAR(30)",
                       "ALTER TABLE PROJECTS ALTER PR_CODE TYPE D_CODE",
                       "CREATE DOMAIN D_UNITS AS SMALLINT DEFAULT 1 CHECK (VALUE >= -32768)",
                       "ALTER TABLE PROJECTS ALTER PR_UNITS TYPE D_UNITS"},
                      {"PR_CODE"}},
        OldSchemaCase{"ColumnsOnDomainsInTheMaster",
                      {"CREATE DOMAIN D_REGION AS VARCHAR(40)",
                       "ALTER TABLE REGIONS ALTER RG_REGION TYPE D_REGION",
                       "CREATE DOMAIN D_ORDER AS INTEGER", "ALTER TABLE REGIONS ALTER RG_ORDER TYPE D_ORDER"},
                      {},
                      {"D_REGION"}},
        OldSchemaCase{
            "ATableTheMasterNoLongerHasWithRoutinesAndATriggerOnIt",
            {},
            {"CREATE TABLE OLD_AUDIT (OA_ID INTEGER NOT NULL PRIMARY KEY, OA_PR_ID INTEGER, OA_TEXT "
             "VARCHAR(100))",
             "INSERT INTO OLD_AUDIT VALUES (1, 1, 'alt')", "CREATE GENERATOR GEN_OLD_AUDIT_ID",
             "CREATE PROCEDURE P_OLD_AUDIT (PR INTEGER) AS BEGIN INSERT INTO OLD_AUDIT VALUES "
             "(GEN_ID(GEN_OLD_AUDIT_ID, 1), :PR, 'x'); END",
             "CREATE TRIGGER PROJECTS_AUDIT FOR PROJECTS AFTER UPDATE AS BEGIN EXECUTE PROCEDURE "
             "P_OLD_AUDIT(NEW.PR_ID); END",
             "ALTER PROCEDURE DELETE_PROF_PANEL (PF_ID INTEGER) AS BEGIN DELETE FROM OLD_AUDIT WHERE "
             "OA_PR_ID = :PF_ID; END"},
            {"DROP TABLE OLD_AUDIT", "DROP PROCEDURE P_OLD_AUDIT", "DROP TRIGGER PROJECTS_AUDIT"},
            {"OLD_AUDIT"}},
        OldSchemaCase{"ColumnsAddedNotNullToFilledTables",
                      {"ALTER TABLE REGIONS ADD RG_LEVEL INTEGER DEFAULT 5 NOT NULL",
                       "ALTER TABLE REGIONS ADD RG_NAME_LONG VARCHAR(80) DEFAULT 'unbenannt' NOT NULL"},
                      {},
                      {"RG_LEVEL", "RG_NAME_LONG"}},
        OldSchemaCase{"ColumnOrderChanged",
                      {"ALTER TABLE DRILLHOLE_DATA ALTER DD_DESCRIPTION POSITION 2",
                       "ALTER TABLE REGIONS ALTER RG_REGION POSITION 1"},
                      {},
                      {"POSITION"}},
        OldSchemaCase{
            "RoutineSignaturesAndATriggerStateChanged",
            {"CREATE PROCEDURE P_SCENARIO_COUNT (PR INTEGER) RETURNS (N INTEGER) AS BEGIN SELECT "
             "COUNT(*) FROM SCENARIOS WHERE SC_PR_ID = :PR INTO :N; SUSPEND; END",
             "CREATE PROCEDURE P_USE (PR INTEGER) RETURNS (N INTEGER) AS BEGIN SELECT N FROM "
             "P_SCENARIO_COUNT(:PR) INTO :N; SUSPEND; END",
             "CREATE TRIGGER REGIONS_AU FOR REGIONS ACTIVE AFTER UPDATE POSITION 5 AS BEGIN END"},
            {"CREATE PROCEDURE P_SCENARIO_COUNT (PR SMALLINT, X INTEGER) RETURNS (N SMALLINT) AS BEGIN "
             "N = 0; SUSPEND; END",
             "CREATE PROCEDURE P_USE (PR INTEGER) RETURNS (N INTEGER) AS BEGIN SELECT N FROM "
             "P_SCENARIO_COUNT(:PR, 1) INTO :N; SUSPEND; END",
             "CREATE TRIGGER REGIONS_AU FOR REGIONS INACTIVE AFTER UPDATE POSITION 1 AS BEGIN END"},
            {"P_SCENARIO_COUNT", "REGIONS_AU"}},
        OldSchemaCase{
            "ComputedColumnChanged",
            {"ALTER TABLE DRILLHOLE_DATA ADD DD_END_DEPTH COMPUTED BY (DD_START_DEPTH + DD_THICKNESS)"},
            {"ALTER TABLE DRILLHOLE_DATA ADD DD_END_DEPTH COMPUTED BY (DD_START_DEPTH)"},
            {"DD_END_DEPTH"}},
        OldSchemaCase{
            "DoubleValuesTooLargeForTheMastersNumeric",
            {"ALTER TABLE DRILLHOLE_DATA ADD DD_DIP NUMERIC(9,2)"},
            {"ALTER TABLE DRILLHOLE_DATA ADD DD_DIP DOUBLE PRECISION",
             "INSERT INTO DRILLHOLE_DATA (DD_ID, DD_DIP) VALUES (2, 12345678901.5)"},
            {},
            {},
            {"Cannot perform safe conversion of DRILLHOLE_DATA.DD_DIP datatype from DOUBLE PRECISION to "
             "NUMERIC(9,2)"}},
        OldSchemaCase{
            "TextAndIntegerWiderThanTheMasters",
            {},
            {"ALTER TABLE PROJECTS ALTER PR_CODE TYPE VARCHAR(60)",
             "ALTER TABLE PROJECTS ALTER PR_UNITS TYPE INTEGER",
             "INSERT INTO PROJECTS (PR_ID, PR_CODE, PR_UNITS) VALUES (5, 'Abbaufeld Nord-Ost ÄÖÜ Flöz 7 "
             "Sohle 3 Revier 12 Streb € – en', 100000)"},
            {},
            {},
            {"String-length truncation not supported: ALTER TABLE PROJECTS ALTER COLUMN PR_CODE TYPE "
             "VARCHAR(30)",
             "Cannot perform safe conversion of PROJECTS.PR_UNITS datatype from INTEGER to SMALLINT"}}),
    [](const ::testing::TestParamInfo<OldSchemaCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Old databases whose rows the master's schema refuses: the update fails and says so, stops at
// the first failing statement, keeps every row, and the backup restores the database as it was.

class RefusedUpdate : public OldSchemaRun {};

TEST_P(RefusedUpdate, FailsTruthfullyAndTheBackupRestoresTheOldDatabase) {
    const OldSchemaCase& c = GetParam();
    FieldUpdate& u = *update;
    const bool ran = runWithBackup();
    const QString script = u.script();
    EXPECT_FALSE(ran) << script.toStdString();
    // The prefix tells a failure of the script from one before it, such as an extraction or a
    // backup that went wrong; those would not prove that the server refused a statement.
    EXPECT_TRUE(u.run->ErrorText().startsWith(QStringLiteral("The update script failed")))
        << u.run->ErrorText().toStdString();
    // The run stopped at its first failure.
    EXPECT_EQ(u.exec.Errors(), 1);
    for (const QString& s : c.inScript)
        EXPECT_TRUE(script.contains(s)) << s.toStdString() << "\nin:\n" << script.toStdString();
    // What ran before the failure lost nothing either.
    expectSameRows(before, dumpDatabase(u.target.path()), c.dropped);

    // The backup was made before the script ran, so it must hold the old state although the update
    // broke off half way.
    expectBackupRestoresTheOldDatabase();
}

// Each case pairs a new rule with rows that break it. Region 102 has a NULL name where NOT NULL is
// wanted, scenario 3 points to project 99 while only 1, 2 and 2147483647 exist, and projects 3 and
// 4 share the code 'x' under a UNIQUE key. When filledRows() changes, region 102 must keep its
// NULL.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedUpdate,
    ::testing::Values(
        OldSchemaCase{
            "NotNullOverNulls", {"ALTER TABLE REGIONS ALTER RG_REGION SET NOT NULL"}, {}, {"RG_REGION"}},
        OldSchemaCase{
            "ForeignKeyOverOrphans",
            {"ALTER TABLE SCENARIOS ADD CONSTRAINT FK_SC_PR FOREIGN KEY (SC_PR_ID) REFERENCES PROJECTS "
             "(PR_ID)"},
            {"INSERT INTO SCENARIOS (SC_ID, SC_PR_ID) VALUES (3, 99)"},
            {"FK_SC_PR"}},
        // The master's shipped presets go first: the server adds no NOT NULL column to a
        // filled table, the master's own included.
        OldSchemaCase{"NotNullColumnWithoutDefaultAddedToAFilledTable",
                      {"DELETE FROM STATE_PARAMS", "DELETE FROM REGIONS",
                       "ALTER TABLE REGIONS ADD RG_KIND INTEGER NOT NULL"},
                      {},
                      {"RG_KIND"}},
        OldSchemaCase{
            "ForeignKeyOverOrphansWhileARoutineColumnWidens",
            {"ALTER TABLE PROJECTS ALTER PR_CODE TYPE VARCHAR(60)",
             "ALTER TABLE SCENARIOS ADD CONSTRAINT FK_SC_PR FOREIGN KEY (SC_PR_ID) REFERENCES PROJECTS "
             "(PR_ID)"},
            {"INSERT INTO SCENARIOS (SC_ID, SC_PR_ID) VALUES (3, 99)"},
            {"FK_SC_PR"}},
        OldSchemaCase{"UniqueOverDuplicates",
                      {"ALTER TABLE PROJECTS ADD CONSTRAINT UQ_PR_CODE UNIQUE (PR_CODE)"},
                      {"INSERT INTO PROJECTS (PR_ID, PR_CODE) VALUES (3, 'x')",
                       "INSERT INTO PROJECTS (PR_ID, PR_CODE) VALUES (4, 'x')"},
                      {"UQ_PR_CODE"}}),
    [](const ::testing::TestParamInfo<OldSchemaCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The program as built, as kelb7 starts it: its INI file names a master that gained a view, a
// key, a check and descriptions, and a filled old project database.

TEST(OldSchemaProgram, TheDravikProgramUpdatesAFilledOldDatabaseAndKeepsEveryValue) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The program looks for its files under the home folder, which is replaced by a temporary one
    // below; so its log, backup and databases all land here and vanish with the test.
    const QString folder = home.path() + "/Documents/MyKELB7";
    QDir().mkpath(folder);
    const QString masterFile = folder + "/KELB7_MASTER5.FDB";
    const QString targetFile = folder + "/KELB7.FDB";
    {
        Side master(QStringList{
            "ALTER TABLE PROJECTS ALTER PR_CODE TYPE VARCHAR(60)",
            "CREATE VIEW V_PROJECT_SCENARIOS (PR_CODE, SC_CODE) AS SELECT P.PR_CODE, S.SC_CODE FROM PROJECTS "
            "P "
            "JOIN SCENARIOS S ON S.SC_PR_ID = P.PR_ID",
            "ALTER TABLE SCENARIOS ADD CONSTRAINT FK_SC_PR FOREIGN KEY (SC_PR_ID) REFERENCES PROJECTS "
            "(PR_ID)",
            "ALTER TABLE REGIONS ADD CONSTRAINT CK_RG_ORDER CHECK (RG_ORDER IS NULL OR RG_ORDER >= 0)",
            "COMMENT ON TABLE PROJECTS IS 'Projekte \u2013 Gruben\u00fcbersicht'"});
        // The rows go in first and the schema is aged afterwards, as in SetUp(). RUN_AUTO_EXEC is
        // emptied and the trigger dropped before the table STATE_PARAMS, so that nothing that may
        // use it stands in the way of the drop.
        QStringList old = filledRows();
        old += QStringList{"ALTER TABLE CHART_OPTS DROP CT_F20",
                           "ALTER TABLE REGIONS DROP RG_ORDER",
                           "ALTER PROCEDURE RUN_AUTO_EXEC AS BEGIN EXIT; END",
                           "DROP TRIGGER STATE_PARAMS_BI",
                           "DROP TABLE STATE_PARAMS",
                           "CREATE INDEX IX_USER_PR_CODE ON PROJECTS (PR_CODE)"};
        Side target(old);
        addBlobs(target.path());
        // The database objects are closed before the files are copied, so no connection of this
        // test holds them meanwhile. The copies are needed because the temporary files belong to
        // the two Sides and end with this block.
        target.database.reset();
        master.database.reset();
        ASSERT_TRUE(QFile::copy(master.path(), masterFile));
        ASSERT_TRUE(QFile::copy(target.path(), targetFile));
    }
    const DatabaseDump before = dumpDatabase(targetFile);
    const QString ini = folder + "/temp/KELB7Comp.Ini";
    kelb::WriteComparerIni(ini, masterFile, targetFile);

    QProcessEnvironment env = plat::db::childProcessEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    // A documents folder set in the tester's own environment would take precedence over the one
    // below HOME and lead the program away from the test folder.
    env.remove("XDG_DOCUMENTS_DIR");
    // Lets the Qt program run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess dravik;
    dravik.setProcessEnvironment(env);
    dravik.start(QStringLiteral(KELB_BIN_DIR "/dravik"), kelb::ComparerArguments(ini));
    ASSERT_TRUE(dravik.waitForStarted());
    const QString dayFile = folder + "/logs/KELB7_Log" + QDate::currentDate().toString("yy_MM_dd") + ".txt";
    QByteArray text;
    // Waits up to 1200 times 100 ms, two minutes, for the beginning of the closing message only,
    // so another ending than "completed" stops the wait as well. The full text is checked further
    // down, which also catches a wait that ran out.
    for (int i = 0; i < 1200 && !text.contains("; MsgComp: The program database "); ++i) {
        // A program that has ended by itself will write no more, so the test fails at once and
        // shows its error output instead of waiting out the time.
        ASSERT_EQ(dravik.state(), QProcess::Running) << dravik.readAllStandardError().constData();
        QThread::msleep(100);
        text = kelb::test::readFileOrMissing(dayFile);
    }
    // The program is still running after its message, so the test ends it and waits, and opens the
    // database only then.
    dravik.terminate();
    EXPECT_TRUE(dravik.waitForFinished(10000));
    EXPECT_TRUE(text.contains("; MsgComp: The program database update was completed.\r\n"))
        << text.constData();

    expectSameRows(before, dumpDatabase(targetFile), {"STATE_PARAMS"});
    // A comparison made by the test itself on the two files, independent of what the program wrote
    // in its log.
    FieldUpdate again(masterFile, targetFile);
    ASSERT_TRUE(again.compareAgain()) << again.run->ErrorText().toStdString();
    EXPECT_FALSE(again.exec.IsUpdateScript()) << "left to do:\n" << again.updates().toStdString();
    EXPECT_TRUE(again.run->NotUpdated().isEmpty());

    const QStringList backups = QDir(folder + "/backup").entryList({"*.gbak"}, QDir::Files);
    // Exactly one: none would mean an update without a backup, and more than one would leave open
    // which of them holds the old state.
    ASSERT_EQ(backups.size(), 1);
    QString output;
    const QString restored = home.path() + "/restored.fdb";
    ASSERT_TRUE(restoreBackup(folder + "/backup/" + backups[0], restored, output)) << output.toStdString();
    expectSameRows(before, dumpDatabase(restored));
}

// ---------------------------------------------------------------------------------------------
// The same road through a Firebird server on 127.0.0.1: extraction, script and gbak's backup all
// reach the database by the server's name and its SYSDBA password.

TEST(OldSchemaServer, AFilledOldDatabaseOnAServerIsBackedUpAndUpdatedWithEveryValue) {
    REQUIRE_TEST_SERVER(server);
    // The process number keeps the files of test programs running side by side apart in the
    // server's shared data folder.
    const QString tag = QString::number(QCoreApplication::applicationPid());
    const QString masterLocal = server.dataDir + "/dravik_old_master_" + tag + ".fdb";
    const QString targetLocal = server.dataDir + "/dravik_old_target_" + tag + ".fdb";
    {
        Side master(QStringList{"ALTER TABLE PROJECTS ALTER PR_CODE TYPE VARCHAR(60)",
                                "ALTER TABLE SCENARIOS ALTER SC_MAP_FILE_STATUS TYPE INTEGER",
                                "COMMENT ON COLUMN PROJECTS.PR_CODE IS 'Kurzname \u00bbCode\u00ab'"});
        QStringList old = filledRows();
        old += QStringList{"ALTER TABLE REGIONS DROP RG_ORDER",
                           "CREATE INDEX IX_USER_PR_CODE ON PROJECTS (PR_CODE)",
                           "ALTER PROCEDURE DELETE_PROF_PANEL (PF_ID INTEGER) AS BEGIN EXIT; END"};
        Side target(old);
        addBlobs(target.path());
        target.database.reset();
        master.database.reset();
        // QFile::copy() does not overwrite, and process numbers come round again, so a file left
        // by an earlier run would make the copy fail.
        QFile::remove(masterLocal);
        QFile::remove(targetLocal);
        ASSERT_TRUE(QFile::copy(master.path(), masterLocal));
        ASSERT_TRUE(QFile::copy(target.path(), targetLocal));
    }
    // The server's parameters replace the defaults of the local test files, so dialect and
    // character set have to be added; without WIN1252 the umlauts and signs could not be compared.
    const QStringList params = server.params() + QStringList{"sql_dialect=1", "lc_ctype=WIN1252"};
    // From here on the database is addressed by the server's name for it; the local path serves
    // only to copy and to remove the file.
    const QString targetName = server.databaseName(QFileInfo(targetLocal).fileName());
    const DatabaseDump before = dumpDatabase(targetName, params);
    {
        // An inner block, so that the connections of u are closed before the files are removed at
        // the end.
        FieldUpdate u(server.databaseName(QFileInfo(masterLocal).fileName()), targetName, params);
        QTemporaryDir backups;
        TargetBackup backup;
        const bool ran = u.run->Run([&] {
            backup =
                BackupTargetDatabase(QStringLiteral("gbak"), targetName, backups.path(),
                                     QDateTime::currentDateTime(), QStringLiteral("SYSDBA"), server.password);
            return backup.succeeded;
        });
        ASSERT_TRUE(ran) << u.run->ErrorText().toStdString() << "\n"
                         << u.allErrors() << "\n"
                         << backup.failure.toStdString() << "\n"
                         << u.script().toStdString();
        // The script shows the password nowhere.
        EXPECT_FALSE(u.script().contains(server.password));
        expectSameRows(before, dumpDatabase(targetName, params));
        ASSERT_TRUE(u.compareAgain()) << u.run->ErrorText().toStdString();
        EXPECT_FALSE(u.exec.IsUpdateScript()) << "left to do:\n" << u.updates().toStdString();

        ASSERT_TRUE(backup.succeeded) << backup.failure.toStdString();
        QString output;
        const QString restored = backups.filePath(QStringLiteral("restored.fdb"));
        ASSERT_TRUE(restoreBackup(backup.file, restored, output)) << output.toStdString();
        // gbak created the restored database as a local file, so it is read with the default
        // parameters and not with those of the server.
        expectSameRows(before, dumpDatabase(restored));
    }
    QFile::remove(masterLocal);
    QFile::remove(targetLocal);
}

// ---------------------------------------------------------------------------------------------
// Another program still works in the old database while it is updated: whatever the server
// refuses is a failure, and what is reported as done is done.

TEST(OldSchemaInUse, AnUpdateWhileAnotherAttachmentReadsTheTablesIsDoneOrFailsTruthfully) {
    FieldUpdate u(QStringList{"ALTER TABLE PROJECTS ALTER PR_CODE TYPE VARCHAR(60)",
                              "ALTER TABLE REGIONS ADD RG_LEVEL INTEGER DEFAULT 5 NOT NULL"},
                  filledRows());
    const DatabaseDump before = dumpDatabase(u.target.path());
    // A second attachment, independent of the update's own, stands in for the other program.
    plat::db::Database other(u.target.path(), kelb::test::TestDatabase::params());
    other.connect();
    bool ran = false;
    {
        // Stays open across the whole update: the commit comes after Run(), so the open query and
        // the called procedure are still in use while the script changes PROJECTS.
        plat::db::Transaction t(&other);
        plat::db::Statement reading(&t, QStringLiteral("SELECT PR_CODE FROM PROJECTS"));
        reading.open();
        // The dump was taken before this call, so the call must not delete any row that the dump
        // holds; otherwise the comparison of rows would blame the update for it.
        plat::db::Statement calling(&t, QStringLiteral("EXECUTE PROCEDURE DELETE_PROF_PANEL 0"));
        calling.execute();
        // No callback is passed, so this run makes no backup; the test looks only at the update
        // itself.
        ran = u.run->Run();
        t.commit();
    }
    other.disconnect();
    const QString script = u.script();
    // Both endings are accepted, since it is up to the server whether it lets the change through.
    // A refusal has to be named as a failure of the script.
    if (!ran) {
        EXPECT_TRUE(u.run->ErrorText().startsWith(QStringLiteral("The update script failed")))
            << u.run->ErrorText().toStdString();
    }
    // Holds for either ending: a refused update must not have lost values in the statements that
    // ran before the refusal.
    expectSameRows(before, dumpDatabase(u.target.path()));
    // Runs after the other attachment is gone, and it must succeed even if the update failed: a
    // broken-off script must leave a database that can still be read and compared.
    ASSERT_TRUE(u.compareAgain()) << u.run->ErrorText().toStdString();
    // Reported as done, nothing is left to do.
    if (ran) {
        EXPECT_FALSE(u.exec.IsUpdateScript()) << "left to do:\n"
                                              << u.updates().toStdString() << "\nafter:\n"
                                              << script.toStdString();
    }
}

} // namespace

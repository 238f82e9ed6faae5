// Fixture of the exchange-file tests: a project database with scenarios holding every kind of row and
// value the exchange file carries, and helpers that compare files and database contents.
#pragma once

#include "scenarios/exchange/krel_exchange_core.h"
#include "tests/calc/final_run_fixture.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <map>

namespace kelb::test {

class KrelTest : public FinalRunTest {
protected:
    /// Bytes of a map drawing: every byte value, line ends and a NUL among them.
    static QByteArray mapBytes(int seed) {
        QByteArray b = "0\r\nSECTION\r\n";
        for (int i = 0; i < 600; ++i)
            b += char((i * 7 + seed) % 256);
        b += QByteArray("\0\x1A\r\nEOF", 8);
        return b;
    }

    /// A scenario of the options with rows in every table the options use: rectangles (plan 0) or
    /// parcels with vertices (plan 1); a grid with nodes (points 0 and 2) and scattered points with
    /// dynamic measurements (points 1 and 2); two maps, one without data. Its texts hold
    /// Windows-1252 characters, ";", quotes, backslashes, line breaks, "Start", "End", "Null" and
    /// empty texts; its dates have and lack a time of day.
    int addRichScenario(const QString& code, int minePlan, int predPoints) {
        const int sc = addScenario(code, minePlan, predPoints);
        plat::db::Transaction t(&db());
        plat::db::Statement u(
            &t, QStringLiteral("update SCENARIOS set SC_DESCR = :D, SC_COMMENT = :C, SC_UNITS = 1, "
                               "SC_DATE_CREATED = :T1, SC_DATE_MODIFIED_LAST = :T2, "
                               "SC_MAP_FILE_NAME = :F, SC_TOOLS_PANEL_WIDTH = :W, "
                               "SC_TOOLS_PANEL_DEPTH = null, SC_SB_DEDGE_OPT = null where SC_ID = :ID"));
        u.param("D").setString(QStringLiteral("Café – Nord; Süd € ‰"));
        u.param("C").setString(QStringLiteral("first line\r\nsecond line\nthird \"line\" \\ end"));
        u.param("T1").setDateTime(QDateTime(QDate(2024, 7, 4), QTime(14, 5, 9)));
        u.param("T2").setDateTime(QDateTime(QDate(2023, 1, 31), QTime(0, 0)));
        u.param("F").setString(QStringLiteral("C:\\maps\\base.dxf"));
        u.param("W").setDouble(1.0 / 3.0);
        u.param("ID").setInteger(sc);
        u.execute();
        plat::db::Statement map(
            &t, QStringLiteral("insert into SCENARIO_MAPS (SM_SC_ID, SM_DATA, SM_FLAG) values "
                               "(:S, :D, :F)"));
        map.param("S").setInteger(sc);
        map.param("D").setBytes(mapBytes(sc));
        map.param("F").setInteger(1);
        map.execute();
        map.param("D").setNull();
        map.param("F").setInteger(0);
        map.execute();
        t.commit();

        if (minePlan == 0) {
            addRect(sc, "Start", 0, 250, 0, 1500, {{"RP_DESCR", ""}, {"RP_DYNAMIC_RATE", 3.25}});
            addRect(sc, "End", 400, 650, 0, 1500, {{"RP_DESCR", "Null"}, {"RP_WEST_BOUNDARY_EDGE", 12.5}});
        } else {
            addParcel(sc, "End", {{0, 0, 0}, {300, 0, 0}, {300, 200, 0}, {0, 200, 0}},
                      {{"PP_DESCR", "\"quoted\" parcel"}});
            addParcel(sc, "P;2", {{500, 0, 10}, {800, 50, 12.75}, {650, 300, 11}},
                      {{"PP_DESCR", QVariant()}});
        }
        if (predPoints != 0) {
            for (int i = 0; i < 4; ++i) {
                const int sp =
                    addPoint(sc, i == 0 ? QStringLiteral("Start") : QStringLiteral("SP%1").arg(i), i * 25.5,
                             -100 + i * 0.1, i == 3 ? std::optional<double>() : 400.0 + i, i + 1,
                             {{"SP_SU_MEASURED", -0.123456789012345 * i},
                              {"SP_DATE_MEASURED", QDateTime(QDate(2022, 3, 1 + i), QTime(9, 30))},
                              {"SP_DESCR", i == 1 ? QStringLiteral("End") : QStringLiteral("Ü-Punkt")},
                              {"SP_EXG", 1.5},
                              {"SP_TX_ROTATED", 2.5}});
                if (i == 1)
                    for (int k = 0; k < 3; ++k)
                        insert("SCAT_POINTS_DYNAMIC", "SPD_ID",
                               {{"SPD_SC_ID", sc},
                                {"SPD_SP_ID", sp},
                                {"SPD_ACTIVE_OPT", 1},
                                {"SPD_DATE", QDateTime(QDate(2021, 5, 10 + k), QTime(k == 0 ? 0 : 16, 0))},
                                {"SPD_DIST_TO_FACE", -50.0 * k},
                                {"SPD_SU", -0.01 * k}});
            }
        }
        if (predPoints != 1) {
            const int g1 = addGrid(sc, "G1", 3, 2, 1000, 2000, 10, 400.25);
            addGrid(sc, "G0", 2, 2, -5, -5, 0.5, 399.75, {{"GP_DESCR", "End"}});
            exec(QStringLiteral(
                     "update GRID_POINT_DETAILS set GPD_SU = -0.5 * GPD_COL, GPD_EXG = 1, GPD_Z_CORR = 2 "
                     "where GPD_GP_ID = %1")
                     .arg(g1));
        }
        return sc;
    }

    /// Row counts of every table of the project database.
    std::map<QString, qint64> rowCounts() {
        std::map<QString, qint64> out;
        for (const schema::Table& t : schema::kTables) {
            const QString name = QString::fromLatin1(t.name.data(), qsizetype(t.name.size()));
            out[name] = scalar(QStringLiteral("select count(*) from %1").arg(name));
        }
        return out;
    }

    /// The lines of a file (CR LF ends dropped).
    static QList<QByteArray> fileLines(const QString& path) {
        QList<QByteArray> lines = readFile(path).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        for (QByteArray& l : lines)
            if (l.endsWith('\r'))
                l.chop(1);
        return lines;
    }

    /// The lines with the values of keys and parent links blanked: what must equal between the
    /// export of a scenario and the export of its imported copy.
    static QList<QByteArray> withoutKeys(const QList<QByteArray>& lines) {
        static const QSet<QByteArray> keys{
            "PR_ID",     "SC_ID",  "SC_PR_ID",  "SM_ID",     "SM_SC_ID",  "RP_ID",    "RP_SC_ID", "PP_ID",
            "PP_SC_ID",  "PPP_ID", "PPP_PP_ID", "PPP_SC_ID", "SP_ID",     "SP_SC_ID", "SPD_ID",   "SPD_SP_ID",
            "SPD_SC_ID", "GP_ID",  "GP_SC_ID",  "GPD_ID",    "GPD_GP_ID", "GPD_SC_ID"};
        QList<QByteArray> out;
        for (const QByteArray& l : lines) {
            const QList<QByteArray> parts = l.split(';');
            out << (parts.size() >= 3 && keys.contains(parts[1]) ? parts[0] + ';' + parts[1] + ";#" : l);
        }
        return out;
    }

    /// The first line in which two files differ ("" when they are equal), for failure messages.
    static std::string firstDifference(const QList<QByteArray>& a, const QList<QByteArray>& b) {
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                return QStringLiteral("line %1: '%2' against '%3'")
                    .arg(i)
                    .arg(QString::fromLatin1(a.value(i)), QString::fromLatin1(b.value(i)))
                    .toStdString();
        return {};
    }

    /// The rows of a table below a scenario, every column but keys and links in full precision,
    /// sorted: equal for a scenario and its imported copy.
    QStringList contents(const char* table, const char* scenarioColumn, int sc,
                         const QStringList& skip = {}) {
        QStringList out;
        plat::db::Transaction t(&db(), {QStringLiteral("read_committed"), QStringLiteral("rec_version")});
        plat::db::Statement q(
            &t, QStringLiteral("select * from %1 where %2 = %3").arg(table, scenarioColumn).arg(sc));
        static const QRegularExpression link(
            QStringLiteral("^(PR|SC|SM|RP|PP|PPP|SP|SPD|GP|GPD)_(ID|PR_ID|SC_ID|PP_ID|SP_ID|GP_ID)$"));
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const QString name = q.fieldInfo(i).name;
                if (link.match(name).hasMatch() || skip.contains(name))
                    continue;
                QString v;
                if (q.isNull(i))
                    v = QStringLiteral("<null>");
                else if (q.fieldInfo(i).type == plat::db::FieldType::Double)
                    v = QString::number(q.asDouble(i), 'g', 17);
                else if (q.fieldInfo(i).type == plat::db::FieldType::Blob)
                    v = QString::fromLatin1(q.field(i).asBytes().toHex());
                else
                    v = q.value(i).toString();
                cells << name + '=' + v;
            }
            out << cells.join('|');
        }
        q.close();
        t.commit();
        out.sort();
        return out;
    }

    /// Every row below scenario \p sc; \p projectFile leaves out the columns the project file
    /// does not carry.
    QString scenarioContents(int sc, bool projectFile = false) {
        QString out;
        out += contents("SCENARIOS", "SC_ID", sc, {"SC_SB_DEDGE_OPT"}).join('\n') + '\n';
        out += contents("SCENARIO_MAPS", "SM_SC_ID", sc).join('\n') + '\n';
        out += contents("RECT_PANELS", "RP_SC_ID", sc).join('\n') + '\n';
        out += contents("POLY_PANELS", "PP_SC_ID", sc).join('\n') + '\n';
        out += contents("POLY_PANEL_POINTS", "PPP_SC_ID", sc).join('\n') + '\n';
        QStringList spSkip, gpdSkip;
        if (projectFile) {
            spSkip = QStringList{"SP_EXG",        "SP_EYG",        "SP_GXYG",      "SP_TX_ROTATED",
                                 "SP_TY_ROTATED", "SP_VX_ROTATED", "SP_VY_ROTATED"};
            gpdSkip = QStringList{"GPD_CORR_FLG", "GPD_EXG", "GPD_EYG", "GPD_GXYG", "GPD_Z_CORR"};
        }
        out += contents("SCAT_POINTS", "SP_SC_ID", sc, spSkip).join('\n') + '\n';
        out += contents("SCAT_POINTS_DYNAMIC", "SPD_SC_ID", sc).join('\n') + '\n';
        out += contents("GRID_POINTS", "GP_SC_ID", sc).join('\n') + '\n';
        out += contents("GRID_POINT_DETAILS", "GPD_SC_ID", sc, gpdSkip).join('\n') + '\n';
        return out;
    }

    /// Deletes the map rows without data of scenario \p sc: what an import leaves out.
    void dropEmptyMaps(int sc) {
        exec(QStringLiteral("delete from SCENARIO_MAPS where SM_SC_ID = %1 and SM_DATA is null").arg(sc));
    }

    QTemporaryDir files;
};

} // namespace kelb::test

// Scenario and project exchange files against a real database: round trips of every kind of row and value,
// and damaged files that must leave the database exactly as it was.
#include "scenarios/exchange/krel_exchange_core.h"

#include "tests/scenarios/exchange/krel_fixture.h"

#include <QFile>
#include <functional>

#include "platform/feedback/feedback.h"
#include "tests/support/peer_process.h"

using namespace kelb::krel;

namespace {

// Exports scenarios and projects from a real database to files in the test's folder, imports them
// again and compares the copies with their source, both as table contents and as a second export.
// The refusal tests take a good file, spoil one thing in it, and compare message, line number and
// row counts, so a partly stored import would show. Database, project and folder come from the
// fixture and are shared by all the steps of a test. asTheFileCarriesIt() rewrites the source
// scenario itself, so it belongs after the export under test and before the comparison.
class KrelExchangeTest : public kelb::test::KrelTest {
protected:
    QString path(const QString& name) { return files.filePath(name); }

    /// Applies to the original what the format itself changes, so it compares with its copy.
    void asTheFileCarriesIt(int sc) {
        // An export leaves out map rows without data, so the source must lose them too before its
        // rows can equal the copy's.
        dropEmptyMaps(sc);
        // The semicolon separates the parts of a line, so the file carries '-' in its place:
        // "Mine; north" arrives as "Mine- north".
        exec(QStringLiteral("update SCENARIOS set SC_DESCR = replace(SC_DESCR, ';', '-') where SC_ID = %1")
                 .arg(sc));
        exec(QStringLiteral("update POLY_PANELS set PP_CODE = replace(PP_CODE, ';', '-') where PP_SC_ID = %1")
                 .arg(sc));
    }

    // Units of 1 agree with the fixture's scenarios, so imports into this project are accepted; 0
    // makes a project that refuses them.
    int secondProject(int units = 1) { return addProject(QStringLiteral("P2"), 1, units); }
};

} // namespace

TEST_F(KrelExchangeTest, EveryOptionCombinationRoundTripsThroughAScenarioFile) {
    const int target = secondProject();
    for (int minePlan : {0, 1})
        for (int predPoints : {0, 1, 2}) {
            SCOPED_TRACE(QStringLiteral("plan %1 points %2").arg(minePlan).arg(predPoints).toStdString());
            const int sc =
                addRichScenario(QStringLiteral("S%1.%2").arg(minePlan).arg(predPoints), minePlan, predPoints);
            // Both exports are called S.kelb and need a folder each. The map file takes its name
            // from the exchange file and is named inside it, so two different names would make the
            // Blob lines differ.
            QDir().mkpath(path("a"));
            QDir().mkpath(path("b"));
            const ExportOutcome first = exportScenarioFile(db(), sc, path("a/S.kelb"));
            // The scenario has two map rows, but only the one with data gets a file beside the
            // export.
            EXPECT_EQ(first.sideFiles, 1);
            EXPECT_EQ(kelb::test::readFile(path("a/S_1.map")), mapBytes(sc));

            const ImportOutcome in = importScenarioFile(db(), target, path("a/S.kelb"));
            ASSERT_TRUE(in.imported) << in.failure.toStdString();
            // After a full import the line count equals the number of lines in the file, which
            // shows that the reader went through to the end.
            EXPECT_EQ(in.lines, fileLines(path("a/S.kelb")).size());
            ASSERT_EQ(in.scenarioIds.size(), 1u);
            const int copy = in.scenarioIds[0];
            EXPECT_EQ(scalar(QStringLiteral("select SC_PR_ID from SCENARIOS where SC_ID = %1").arg(copy)),
                      target);

            // The map row without data is left out.
            EXPECT_EQ(
                scalar(QStringLiteral("select count(*) from SCENARIO_MAPS where SM_SC_ID = %1").arg(copy)),
                1);

            // The source is changed only now, when its first export has been imported. Done
            // earlier, the replaced semicolons and dropped map rows would no longer be the work of
            // the format, and the round trip would prove less.
            asTheFileCarriesIt(sc);
            EXPECT_EQ(scenarioContents(copy).toStdString(), scenarioContents(sc).toStdString());
            // Written again because the source has just changed; the file from the first export
            // still has the old state.
            exportScenarioFile(db(), sc, path("a/S.kelb"));
            exportScenarioFile(db(), copy, path("b/S.kelb"));
            // The copy has new ids, so key values are taken out of both files before comparing. An
            // empty result means that no line differs.
            EXPECT_EQ(firstDifference(withoutKeys(fileLines(path("b/S.kelb"))),
                                      withoutKeys(fileLines(path("a/S.kelb")))),
                      "");
            EXPECT_EQ(kelb::test::readFile(path("b/S_1.map")), mapBytes(sc));
        }
}

TEST_F(KrelExchangeTest, TheFileHoldsTheFormatsLinesInWindows1252WithCrLf) {
    const int sc = addRichScenario("S1", 0, 2);
    exportScenarioFile(db(), sc, path("s.kelb"));
    const QByteArray bytes = kelb::test::readFile(path("s.kelb"));
    // A block opens with the table's name and record count, a record with its table, its number
    // from 1 and Start. Each column then takes one line of type, name and value.
    EXPECT_TRUE(bytes.startsWith("Table;Scenarios;1\r\nScenarios;1;Start\r\nInteger;SC_ID;"));
    // Equal counts mean that every LF has its CR. This also covers line breaks within texts, which
    // have to be written as escapes and not as raw bytes.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    const QList<QByteArray> lines = fileLines(path("s.kelb"));
    auto has = [&](const QByteArray& l) { return lines.contains(l); };
    // The literal is split before the "d" because a hex escape takes in all the hex digits that
    // follow: "\xFCd" would be read as one escape. In Windows-1252 the bytes 96, 80 and 89 are the
    // en dash, the euro sign and the per mille sign.
    EXPECT_TRUE(has("WideString;SC_DESCR;Caf\xE9 \x96 Nord- S\xFC"
                    "d \x80 \x89"));
    // A text with line breaks or quotes is put in quotes: CR and LF become \r and \n, an inner
    // quote is doubled and so is a backslash. The value thus stays on one line and can be read
    // back exactly.
    EXPECT_TRUE(has("WideString;SC_COMMENT;\"first line\\r\\nsecond line\\nthird \"\"line\"\" \\\\ end\""));
    EXPECT_TRUE(has("WideString;SC_MAP_FILE_NAME;C:\\maps\\base.dxf"));
    // Dates are written month first with a 12-hour clock, so 14:05:09 becomes 2:05:09 PM; the next
    // value has no time part at all.
    EXPECT_TRUE(has("DateTime;SC_DATE_CREATED;7/4/2024 2:05:09 PM"));
    EXPECT_TRUE(has("DateTime;SC_DATE_MODIFIED_LAST;1/31/2023"));
    EXPECT_TRUE(has("Float;SC_TOOLS_PANEL_WIDTH;0.3333333333333333"));
    // A bare Null stands for a column without a value, whatever the column's type.
    EXPECT_TRUE(has("Float;SC_TOOLS_PANEL_DEPTH;Null"));
    EXPECT_TRUE(has("Blob;SM_DATA;s_1.map"));
    EXPECT_TRUE(has("Blob;SM_DATA;Null"));
    // This code has the same spelling as the marker that opens a record. It stays an ordinary
    // value because it is the third part of a column line.
    EXPECT_TRUE(has("WideString;RP_CODE;Start"));
    EXPECT_TRUE(has("WideString;RP_DESCR;"));
    // The quotes keep the text "Null" apart from a column without a value, and the empty third
    // part above is an empty text. All three must survive a round trip as different things.
    EXPECT_TRUE(has("WideString;RP_DESCR;\"Null\""));
    EXPECT_TRUE(has("Float;RP_DYNAMIC_RATE;3.25"));
    EXPECT_FALSE(bytes.contains("SC_SB_DEDGE_OPT"));
    // Blocks in the scenario file's order, each child block after its parent's record.
    QStringList headers;
    for (const QByteArray& l : lines)
        if (l.startsWith("Table;"))
            headers << QString::fromLatin1(l);
    // A child table gets one block for each parent record, even when it is empty. The four points
    // therefore bring four dynamic blocks with 0, 3, 0 and 0 records, and the two grids bring
    // detail blocks of 4 and 6. A reader relies on this order to know the parent.
    EXPECT_EQ(headers,
              (QStringList{"Table;Scenarios;1", "Table;Scenario_Maps;2", "Table;Rect_Panels;2",
                           "Table;Poly_Panels;0", "Table;Scat_Points;4", "Table;Scat_Points_Dynamic;0",
                           "Table;Scat_Points_Dynamic;3", "Table;Scat_Points_Dynamic;0",
                           "Table;Scat_Points_Dynamic;0", "Table;Grid_Points;2", "Table;Grid_Point_Details;4",
                           "Table;Grid_Point_Details;6"}));
    // The rectangles by code, the grids by code, the nodes by row and column.
    EXPECT_LT(lines.indexOf("WideString;RP_CODE;End"), lines.indexOf("WideString;RP_CODE;Start"));
    EXPECT_LT(lines.indexOf("WideString;GP_CODE;G0"), lines.indexOf("WideString;GP_CODE;G1"));
}

TEST_F(KrelExchangeTest, AnEmptyScenarioIsItsRecordAndFiveEmptyBlocks) {
    const int sc = addScenario("EMPTY", 0, 0);
    exportScenarioFile(db(), sc, path("e.kelb"));
    const QList<QByteArray> lines = fileLines(path("e.kelb"));
    ASSERT_GT(lines.size(), 7);
    // Tables directly under the scenario keep their header with a count of 0. No dynamic or detail
    // header appears, since there is no point or grid for it to belong to.
    EXPECT_EQ(lines.mid(lines.size() - 6),
              (QList<QByteArray>{"Scenarios;1;End", "Table;Scenario_Maps;0", "Table;Rect_Panels;0",
                                 "Table;Poly_Panels;0", "Table;Scat_Points;0", "Table;Grid_Points;0"}));
    // Every column but SC_SB_DEDGE_OPT, between the record's start and end lines.
    EXPECT_EQ(lines.size(), 1 + 1 + 68 + 1 + 5);
}

TEST_F(KrelExchangeTest, ImportingTwiceGivesTwoScenariosWithTheSameCode) {
    const int sc = addRichScenario("TWICE", 0, 0);
    exportScenarioFile(db(), sc, path("t.kelb"));
    const ImportOutcome a = importScenarioFile(db(), projectId, path("t.kelb"));
    const ImportOutcome b = importScenarioFile(db(), projectId, path("t.kelb"));
    ASSERT_TRUE(a.imported && b.imported);
    EXPECT_NE(a.scenarioIds[0], b.scenarioIds[0]);
    // The source and its two copies make three: a scenario's code need not be unique within a
    // project, and an import does not overwrite one that has the same code.
    EXPECT_EQ(scalar("select count(*) from SCENARIOS where SC_CODE = 'TWICE'"), 3);
    // The 4 and 6 nodes of the two grids, stored under the second copy's own id. Rows attached to
    // the wrong scenario would change this number.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GRID_POINT_DETAILS where GPD_SC_ID = %1")
                         .arg(b.scenarioIds[0])),
              10);
}

TEST_F(KrelExchangeTest, AProjectRoundTripsWithAllItsScenarios) {
    // The file carries times to the second.
    exec(
        QStringLiteral("update PROJECTS set PR_DATE_CREATED = '2024-01-01 10:00:00', PR_DATE_MODIFIED_LAST = "
                       "'2024-02-01' where PR_ID = %1")
            .arg(projectId));
    // The description holds a semicolon and the comment a line break, the two things in a text
    // that the line format cannot carry as they are.
    exec(QStringLiteral(
             "update PROJECTS set PR_DESCR = 'Mine; north', PR_COMMENT = 'two' || ascii_char(13) || "
             "ascii_char(10) || 'lines', PR_TANB = 2.2, PR_DATE = '2020-02-29 08:15:00' where PR_ID = %1")
             .arg(projectId));
    const int a = addRichScenario("B-SCEN", 1, 2);
    const int b = addRichScenario("A-SCEN", 0, 0);
    QDir().mkpath(path("a"));
    QDir().mkpath(path("b"));
    const ExportOutcome out = exportProjectFile(db(), projectId, path("a/P.kelb"));
    // Each scenario has one map with data. The files are numbered through the whole project,
    // P_1.map and P_2.map, so the scenarios do not overwrite each other's maps.
    EXPECT_EQ(out.sideFiles, 2);
    const QList<QByteArray> lines = fileLines(path("a/P.kelb"));
    EXPECT_EQ(lines.value(0), "Table;Projects;1");
    EXPECT_TRUE(lines.contains("Table;Scenarios;2"));
    EXPECT_TRUE(lines.contains("WideString;PR_DESCR;Mine- north"));
    EXPECT_TRUE(lines.contains("WideString;PR_COMMENT;\"two\\r\\nlines\""));
    // Project files do without the SP_EXG and GPD_Z_CORR columns, so an import cannot bring their
    // values back.
    EXPECT_FALSE(fileLines(path("a/P.kelb")).join('\n').contains("SP_EXG"));
    EXPECT_FALSE(fileLines(path("a/P.kelb")).join('\n').contains("GPD_Z_CORR"));
    // Scenarios by code.
    EXPECT_LT(lines.indexOf("WideString;SC_CODE;A-SCEN"), lines.indexOf("WideString;SC_CODE;B-SCEN"));

    const ImportOutcome in = importProjectFile(db(), path("a/P.kelb"));
    ASSERT_TRUE(in.imported) << in.failure.toStdString();
    // Map rows without data are left out of the new project; those of other projects stay.
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from SCENARIO_MAPS where SM_DATA is null and SM_SC_ID in "
                              "(%1, %2)")
                   .arg(a)
                   .arg(b)),
        2);
    // The whole table still has only the two rows counted above for the source scenarios, so the
    // new project added none.
    EXPECT_EQ(scalar("select count(*) from SCENARIO_MAPS where SM_DATA is null"), 2);
    ASSERT_NE(in.projectId, projectId);
    ASSERT_EQ(in.scenarioIds.size(), 2u);
    EXPECT_EQ(text(QStringLiteral("select PR_CODE from PROJECTS where PR_ID = %1").arg(in.projectId)), "P1");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SCENARIOS where SC_PR_ID = %1").arg(in.projectId)),
              2);
    asTheFileCarriesIt(a);
    asTheFileCarriesIt(b);
    // Gives the source project the description its file carried, as was done for the scenarios, so
    // that both the files and the PROJECTS rows can be equal.
    exec(QStringLiteral("update PROJECTS set PR_DESCR = 'Mine- north' where PR_ID = %1").arg(projectId));
    exportProjectFile(db(), projectId, path("a/P.kelb"));
    exportProjectFile(db(), in.projectId, path("b/P.kelb"));
    EXPECT_EQ(
        firstDifference(withoutKeys(fileLines(path("b/P.kelb"))), withoutKeys(fileLines(path("a/P.kelb")))),
        "");
    // Number 2 belongs to the second scenario by code, B-SCEN, so this also checks that maps keep
    // to their scenario when there are several.
    EXPECT_EQ(kelb::test::readFile(path("b/P_2.map")), kelb::test::readFile(path("a/P_2.map")));

    // The ids come in file order, which is by code and not by creation: index 0 is A-SCEN, held in
    // b, and index 1 is B-SCEN, held in a.
    EXPECT_EQ(scenarioContents(in.scenarioIds[0], true), scenarioContents(b, true));
    EXPECT_EQ(scenarioContents(in.scenarioIds[1], true), scenarioContents(a, true));
    EXPECT_EQ(contents("PROJECTS", "PR_ID", in.projectId), contents("PROJECTS", "PR_ID", projectId));
}

TEST_F(KrelExchangeTest, AnExportKeepsTheEarlierFilesUntilItIsComplete) {
    const int sc = addRichScenario("KEEP", 0, 0);
    kelb::test::writeFile(path("k.kelb"), "earlier file");
    kelb::test::writeFile(path("k_1.map"), "earlier map");
    // A scenario that does not exist fails the export before anything is replaced.
    EXPECT_THROW(exportScenarioFile(db(), sc + 1000, path("k.kelb")), plat::Error);
    EXPECT_EQ(kelb::test::readFile(path("k.kelb")), "earlier file");
    EXPECT_EQ(kelb::test::readFile(path("k_1.map")), "earlier map");
    // A folder that does not exist cannot take the file.
    EXPECT_THROW(exportScenarioFile(db(), sc, path("missing/k.kelb")), OutputFileError);
    exportScenarioFile(db(), sc, path("k.kelb"));
    EXPECT_EQ(kelb::test::readFile(path("k_1.map")), mapBytes(sc));
    // Exactly the two finished files remain: neither the failed exports nor the completed one
    // leave a working file behind.
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), (QStringList{"k.kelb", "k_1.map"}));
}

TEST_F(KrelExchangeTest, ScenarioUnitsThatDifferFromTheProjectsAreRefused) {
    const int sc = addRichScenario("METRIC", 0, 1);
    exportScenarioFile(db(), sc, path("m.kelb"));
    // This project has units 0 while the exported scenario has units 1.
    const int english = secondProject(0);
    const auto before = rowCounts();
    const ImportOutcome in = importScenarioFile(db(), english, path("m.kelb"));
    EXPECT_FALSE(in.imported);
    // Different units are reported by a flag of their own with an empty failure text. A caller
    // that looks only at the text would miss the refusal, so it must test the flag as well.
    EXPECT_TRUE(in.unitsMismatch);
    EXPECT_TRUE(in.failure.isEmpty());
    // The line count is that of the whole file, not of the line where the units stand.
    EXPECT_EQ(in.lines, fileLines(path("m.kelb")).size());
    EXPECT_EQ(rowCounts(), before);
}

TEST_F(KrelExchangeTest, DamagedFilesLeaveTheDatabaseAsItWas) {
    const int sc = addRichScenario("DMG", 0, 2);
    exportScenarioFile(db(), sc, path("good.kelb"));
    const QList<QByteArray> good = fileLines(path("good.kelb"));
    // Gives the index of a line in the good file, counted from 0. The reader numbers lines the
    // same way, so the index is also the number expected in a message. A lambda that returns a
    // value cannot use ASSERT_GE, so a line that is not found is reported while the test goes on
    // with -1.
    auto at = [&](const QByteArray& line) {
        const int i = int(good.indexOf(line));
        EXPECT_GE(i, 0) << line.toStdString();
        return i;
    };
    const int rectHeader = at("Table;Rect_Panels;2");
    const int polyHeader = at("Table;Poly_Panels;0");
    const int secondRect = at("Rect_Panels;2;Start");
    const int west = int(good.indexOf("Float;RP_WEST_BOUNDARY;0"));
    // The index of the last line, so a line added after the end of the good file is reported at
    // last + 1.
    const int last = int(good.size()) - 1;
    const QString aborted = QString::fromLatin1(kMsgAborted);
    const QString around = QString::fromLatin1(kMsgAroundLine);

    auto crlf = [](const QList<QByteArray>& lines) {
        QByteArray out;
        for (const QByteArray& l : lines)
            out += l + "\r\n";
        return out;
    };
    // Works on a copy, so each case starts from the good file. The edits replace lines and do not
    // insert or remove them, which keeps every index from at() valid.
    auto edited = [&](const std::function<void(QList<QByteArray>&)>& edit) {
        QList<QByteArray> lines = good;
        edit(lines);
        return crlf(lines);
    };
    // One spoiled file with the exact failure text and the line number that the import must
    // report; the name appears in the test output when the case fails.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
        int line;
    };
    QByteArray utf8 = edited(
        [&](auto& l) { l[at("WideString;SP_DESCR;\xDC-Punkt")] = "WideString;SP_DESCR;\xC3\x9C-Punkt"; });
    // The order matters: the euro byte 80 must go before 96 and 89, whose UTF-8 forms E2 80 93 and
    // E2 80 B0 contain a byte 80 themselves. Replaced later, that byte would be changed a second
    // time and the text would no longer be UTF-8.
    utf8.replace("\xE9", "\xC3\xA9")
        .replace("\xFC", "\xC3\xBC")
        .replace("\x80", "\xE2\x82\xAC")
        .replace("\x96", "\xE2\x80\x93")
        .replace("\x89", "\xE2\x80\xB0")
        .replace("\xDC", "\xC3\x9C");
    const QString wide = QStringLiteral("\uFEFFTable;Scenarios;1\r\nScenarios;1;Start\r\n");
    const auto utf16 = [&](bool littleEndian, bool mark) {
        QByteArray bytes;
        // Without a mark the leading U+FEFF is skipped. Each character then gives two bytes: 'T',
        // which is 0054, becomes 54 00 in little-endian and 00 54 in big-endian order.
        for (const QChar c : wide.mid(mark ? 0 : 1))
            littleEndian ? bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8))
                         : bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        return bytes;
    };
    const auto utf16Refused = [&](const char* encoding) {
        return aborted + "The file is a " + encoding +
               " text; exchange files are written in the Windows-1252 code page" + around + "0";
    };
    const std::vector<Case> cases{
        {"truncated inside a record", crlf(good.mid(0, secondRect + 3)),
         aborted + "The file ends inside record 2 of Rect_Panels" + around + QString::number(secondRect + 2),
         secondRect + 2},
        {"truncated between blocks", crlf(good.mid(0, polyHeader)),
         aborted + "The file ends before the table Poly_Panels of record 1 of Scenarios" + around +
             QString::number(polyHeader - 1),
         polyHeader - 1},
        {"a count too high", edited([&](auto& l) { l[rectHeader] = "Table;Rect_Panels;3"; }),
         aborted + "The table Rect_Panels announces 3 records but holds 2" + around +
             QString::number(polyHeader),
         polyHeader},
        {"a count too low", edited([&](auto& l) { l[rectHeader] = "Table;Rect_Panels;1"; }),
         aborted + "The table Rect_Panels announces 1 records but holds more" + around +
             QString::number(secondRect),
         secondRect},
        {"an unknown table", edited([&](auto& l) { l[polyHeader] = "Table;Poly_Panelz;0"; }),
         aborted + "Unknown table 'Poly_Panelz'" + around + QString::number(polyHeader), polyHeader},
        {"an unknown column", edited([&](auto& l) { l[west] = "Float;RP_WEST_EDGE;0"; }),
         aborted + "RP_WEST_EDGE is not a column of the table RECT_PANELS" + around + QString::number(west),
         west},
        {"a bad number", edited([&](auto& l) { l[west] = "Float;RP_WEST_BOUNDARY;12,5"; }),
         aborted + "'12,5' is not a valid floating point value" + around + QString::number(west), west},
        // The file's control characters show as escapes in the message, a zero byte included.
        {"a number holding a zero byte",
         edited([&](auto& l) { l[west] = QByteArray("Float;RP_WEST_BOUNDARY;399\0.75", 30); }),
         aborted + "'399\\0.75' is not a valid floating point value" + around + QString::number(west), west},
        {"an unknown table holding a tab", edited([&](auto& l) { l[polyHeader] = "Table;Poly\tPanels;0"; }),
         aborted + "Unknown table 'Poly\\tPanels'" + around + QString::number(polyHeader), polyHeader},
        {"an unknown column holding a bell", edited([&](auto& l) { l[west] = "Float;RP_WEST\x07;0"; }),
         aborted + "RP_WEST\\x07 is not a column of the table RECT_PANELS" + around + QString::number(west),
         west},
        {"a map file name holding a zero byte", edited([&](auto& l) {
             // The length is given because a plain literal would end at the zero byte: 17 bytes up
             // to "good", the zero and the 4 of ".map" make 22.
             l[at("Blob;SM_DATA;good_1.map")] = QByteArray("Blob;SM_DATA;good\0.map", 22);
         }),
         aborted + "The map file name 'good\\0.map' is not a plain file name" + around +
             QString::number(at("Blob;SM_DATA;good_1.map")),
         at("Blob;SM_DATA;good_1.map")},
        {"an infinite number", edited([&](auto& l) { l[west] = "Float;RP_WEST_BOUNDARY;1E999"; }),
         aborted + "'1E999' is not a valid floating point value" + around + QString::number(west), west},
        {"a bad date", edited([&](auto& l) {
             // The format puts the month first, so 31/1/2023 asks for month 31 and must be
             // refused, not read with day and month swapped.
             l[at("DateTime;SC_DATE_MODIFIED_LAST;1/31/2023")] = "DateTime;SC_DATE_MODIFIED_LAST;31/1/2023";
         }),
         aborted + "'31/1/2023' is not a valid date and time" + around +
             QString::number(at("DateTime;SC_DATE_MODIFIED_LAST;1/31/2023")),
         at("DateTime;SC_DATE_MODIFIED_LAST;1/31/2023")},
        {"a text too long", edited([&](auto& l) {
             // One character more than the column holds. The import has to refuse the text and not
             // cut it to 20.
             l[at("WideString;RP_CODE;Start")] = "WideString;RP_CODE;" + QByteArray(21, 'x');
         }),
         aborted + "The text of RP_CODE has 21 characters; the column holds 20" + around +
             QString::number(at("WideString;RP_CODE;Start")),
         at("WideString;RP_CODE;Start")},
        {"a missing map file",
         edited([&](auto& l) { l[at("Blob;SM_DATA;good_1.map")] = "Blob;SM_DATA;gone_1.map"; }),
         aborted + "The map file gone_1.map is not in the folder of the exchange file" + around +
             QString::number(at("Blob;SM_DATA;good_1.map")),
         at("Blob;SM_DATA;good_1.map")},
        {"a map file outside the folder",
         edited([&](auto& l) { l[at("Blob;SM_DATA;good_1.map")] = "Blob;SM_DATA;../good_1.map"; }),
         aborted + "The map file name '../good_1.map' is not a plain file name" + around +
             QString::number(at("Blob;SM_DATA;good_1.map")),
         at("Blob;SM_DATA;good_1.map")},
        {"a line of two parts", edited([&](auto& l) { l[west] = "Float;RP_WEST_BOUNDARY"; }),
         aborted + "The line has fewer than three parts" + around + QString::number(west), west},
        {"records out of order", edited([&](auto& l) { l[secondRect] = "Rect_Panels;3;Start"; }),
         aborted + "Record 3 of Rect_Panels follows record 1" + around + QString::number(secondRect),
         secondRect},
        {"an empty last line", crlf(good) + "\r\n",
         QString::fromLatin1(kMsgScenarioBreak) + QString::number(last + 1), last + 1},
        {"an empty line inside", edited([&](auto& l) { l[west] = "   "; }),
         QString::fromLatin1(kMsgScenarioBreak) + QString::number(west), west},
        {"lines ending in LF only", crlf(good).replace("\r\n", "\n"),
         aborted + "The line ends in LF without CR; exchange files end their lines in CR LF" + around + "0",
         0},
        {"one line ending in LF", crlf(good.mid(0, west)) + good[west] + "\n" + crlf(good.mid(west + 1)),
         aborted + "The line ends in LF without CR; exchange files end their lines in CR LF" + around +
             QString::number(west),
         west},
        {"a project file", QByteArray("Table;Projects;1\r\nProjects;1;Start\r\n"),
         QString::fromLatin1(kMsgNotScenarioFile), 0},
        {"a text file", QByteArray("Dear engineer,\r\nthe scenarios are attached.\r\n"),
         QString::fromLatin1(kMsgNotScenarioFile), 0},
        {"a binary file", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(3, '\0') + "\rIHDR Scenarios",
         QString::fromLatin1(kMsgNotScenarioFile), 0},
        {"an empty file", QByteArray(), QString::fromLatin1(kMsgNotScenarioFile), 0},
        {"UTF-16 with its mark", utf16(true, true), utf16Refused("UTF-16 little-endian"), 0},
        {"UTF-16 big-endian with its mark", utf16(false, true), utf16Refused("UTF-16 big-endian"), 0},
        {"UTF-16 without a mark", utf16(true, false), utf16Refused("UTF-16 little-endian"), 0},
        {"UTF-16 big-endian without a mark", utf16(false, false), utf16Refused("UTF-16 big-endian"), 0},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + crlf(good),
         aborted +
             "The file starts with a UTF-8 byte-order mark; exchange files are written in the Windows-1252 "
             "code page" +
             around + "0",
         0},
        {"UTF-8 texts", utf8,
         aborted +
             "The texts of the file are UTF-8; exchange files are written in the Windows-1252 code page" +
             around +
             QString::number(at("WideString;SC_DESCR;Caf\xE9 \x96 Nord- S\xFC"
                                "d \x80 \x89")),
         at("WideString;SC_DESCR;Caf\xE9 \x96 Nord- S\xFC"
            "d \x80 \x89")},
        {"a line after the end", crlf(good) + "Table;Scenarios;1\r\n",
         aborted + "The table Scenarios is out of place" + around + QString::number(last + 1), last + 1},
        {"a big file without line breaks", QByteArray(8 << 20, 'S'), QString::fromLatin1(kMsgNotScenarioFile),
         0},
        {"a very long line",
         edited([&](auto& l) { l[west] = "WideString;RP_DESCR;" + QByteArray(70000, 'x'); }),
         aborted + "The line is longer than 65536 characters" + around + QString::number(west), west},
    };
    // Taken once for all the cases. That is enough because a refused import adds nothing; if one
    // did, the cases after it would fail as well.
    const auto before = rowCounts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lies in the same folder as good_1.map, which the unedited Blob line names. The map is
        // therefore found, and the edit remains the only reason for a refusal.
        kelb::test::writeFile(path("damaged.kelb"), c.bytes);
        const ImportOutcome in = importScenarioFile(db(), projectId, path("damaged.kelb"));
        EXPECT_FALSE(in.imported);
        EXPECT_FALSE(in.unitsMismatch);
        EXPECT_EQ(in.failure.toStdString(), c.message.toStdString());
        EXPECT_EQ(in.lines, c.line);
        EXPECT_EQ(rowCounts(), before);
    }
    // The good file does import.
    EXPECT_TRUE(importScenarioFile(db(), projectId, path("good.kelb")).imported);
}

TEST_F(KrelExchangeTest, AProjectFileIsRefusedAsAScenarioAndTheOtherWayRound) {
    const int sc = addRichScenario("X", 0, 0);
    exportScenarioFile(db(), sc, path("s.kelb"));
    exportProjectFile(db(), projectId, path("p.kelb"));
    const auto before = rowCounts();
    // The first table decides: Projects is turned away here and Scenarios by the project import,
    // before anything is stored.
    EXPECT_EQ(importScenarioFile(db(), projectId, path("p.kelb")).failure, kMsgNotScenarioFile);
    EXPECT_EQ(importProjectFile(db(), path("s.kelb")).failure, kMsgNotProjectFile);
    // Only the 29 characters of the fixed beginning are compared, since the reason for a file that
    // cannot be opened follows them.
    EXPECT_EQ(importProjectFile(db(), path("missing.kelb")).failure.left(29),
              "Import aborted due to error: ");
    EXPECT_EQ(rowCounts(), before);
    // A project import with a damaged line names the project's own break text.
    QByteArray bytes = kelb::test::readFile(path("p.kelb"));
    // Puts an empty line after each empty polygon block. The scenario was made without polygons,
    // so such a block exists; otherwise the file would stay whole and the import would succeed.
    bytes.replace("Table;Poly_Panels;0\r\n", "Table;Poly_Panels;0\r\n\r\n");
    kelb::test::writeFile(path("p2.kelb"), bytes);
    const ImportOutcome broken = importProjectFile(db(), path("p2.kelb"));
    EXPECT_TRUE(broken.failure.startsWith(kMsgProjectBreak)) << broken.failure.toStdString();
    EXPECT_EQ(rowCounts(), before);
}

TEST_F(KrelExchangeTest, ProgressCountsTheLinesAndAMissingProjectTakesNothing) {
    // Collects the progress texts in the order in which they arrive, so the tests can check both
    // wording and step.
    struct Texts : plat::Feedback {
        QStringList texts;
        void onProgressText(const QString& text) override { texts << text; }
    };
    const int sc = addRichScenario("P", 0, 0);
    Texts exported;
    exportScenarioFile(db(), sc, path("s.kelb"), &exported);
    // Progress comes every 100 lines. value() gives an empty string when there are too few texts,
    // so a silent export fails the comparison and does not stop the program.
    EXPECT_EQ(exported.texts.value(0), "100");
    EXPECT_EQ(exported.texts.value(1), "200");

    Texts imported;
    ASSERT_TRUE(importScenarioFile(db(), projectId, path("s.kelb"), &imported).imported);
    // Scenario and project imports word their progress differently: "Imported Lines: 100" here,
    // "Importing Line: 100" for the project below.
    EXPECT_TRUE(imported.texts.contains("Imported Lines: 100"));
    EXPECT_TRUE(imported.texts.contains("Imported Lines: 200"));
    exportProjectFile(db(), projectId, path("p.kelb"));
    Texts project;
    ASSERT_TRUE(importProjectFile(db(), path("p.kelb"), &project).imported);
    EXPECT_TRUE(project.texts.contains("Importing Line: 100"));

    const auto before = rowCounts();
    // No project has this id. The import answers with a failure text and does not throw, so
    // callers need only look at the outcome.
    const ImportOutcome nowhere = importScenarioFile(db(), 987654, path("s.kelb"));
    EXPECT_FALSE(nowhere.imported);
    EXPECT_EQ(nowhere.failure, "The project to import into does not exist. Nothing was imported.");
    EXPECT_EQ(rowCounts(), before);
}

TEST_F(KrelExchangeTest, AScenarioImportIntoAProjectAnotherUserIsChangingIsALostRaceThatStoresNothing) {
    const int sc = addRichScenario("P", 1, 2);
    exportScenarioFile(db(), sc, path("s.kelb"));
    const auto before = rowCounts();
    // The other user's pending change (or delete) of the project the scenario would go into.
    kelb::test::IsqlSession other(dbPath);
    other.send(QStringLiteral("update PROJECTS set PR_DESCR = 'theirs' where PR_ID = %1;").arg(projectId));
    // The update runs in another process, so the test waits until the row is really locked.
    // Without the wait the import could run first, succeed, and make the result depend on timing.
    ASSERT_TRUE(other.waitForLock("PROJECTS", QStringLiteral("PR_ID = %1").arg(projectId)));
    const ImportOutcome outcome = importScenarioFile(db(), projectId, path("s.kelb"));
    // The other session is ended before the checks, so its open transaction does not outlast the
    // import under test.
    other.finish();
    EXPECT_FALSE(outcome.imported);
    // The message names the project by its code and ends its own part with a line break; what
    // follows is not compared.
    EXPECT_TRUE(outcome.failure.startsWith("The scenario file could not be imported into project P1 because "
                                           "another user changed it at the same time. Nothing was stored.\n"))
        << outcome.failure.toStdString();
    EXPECT_EQ(rowCounts(), before);
}

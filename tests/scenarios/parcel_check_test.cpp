// The parcel checks driven through the real editor: Check Parcel on clockwise and
// counter-clockwise, open and closed outlines, repeated vertices, the elevation dialog, the edge
// effect by option, a repeated check that adds nothing, refusals that change nothing, Check All
// Parcels without boxes, Calculate Edge Effect, Rotate Parcel Points and Reverse Order.
#include "scenarios/parcel_check.h"

#include "app/dataset_list.h"
#include "app/kelb_utils.h"
#include "scenarios/parcel_check_core.h"
#include "tests/scenarios/scenario_editor_fixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using kelb::test::ScenarioEditorTest;
namespace pc = kelb::parcel_check;

// Turns a message constant into the QString form of the shown texts, so that it can stand in an
// expected QStringList.
QString msg(const char* text) {
    return QString::fromLatin1(text);
}

// Reads vertices straight from the table instead of the editor's grids, so the assertions see what
// a check stored and not just what the form displays.
class ParcelCheckTest : public ScenarioEditorTest {
protected:
    /// (x, y) of the parcel's vertices in reading order.
    std::vector<std::array<double, 2>> outline(int pp) {
        std::vector<std::array<double, 2>> out;
        // PPP_ID settles the order of two vertices with the same PPP_ORDER, which keeps the
        // sequence the same on every read.
        for (const QVariantList& r : rows(QStringLiteral("select PPP_X, PPP_Y from POLY_PANEL_POINTS where "
                                                         "PPP_PP_ID = %1 order by PPP_ORDER, PPP_ID")
                                              .arg(pp)))
            out.push_back({r[0].toDouble(), r[1].toDouble()});
        return out;
    }
    /// (x edge, y edge) in reading order; NaN for NULL.
    std::vector<std::array<double, 2>> edges(int pp) {
        std::vector<std::array<double, 2>> out;
        // NaN equals nothing, itself included. A comparison of this result with EXPECT_EQ
        // therefore fails as soon as one vertex has a NULL edge, so the tests need no separate
        // check for missing edges.
        for (const QVariantList& r :
             rows(QStringLiteral("select PPP_X_EDGE, PPP_Y_EDGE from POLY_PANEL_POINTS "
                                 "where PPP_PP_ID = %1 order by PPP_ORDER, PPP_ID")
                      .arg(pp)))
            out.push_back(
                {r[0].isNull() ? qQNaN() : r[0].toDouble(), r[1].isNull() ? qQNaN() : r[1].toDouble()});
        return out;
    }
    QString memo(TfrmScenarios& form) { return form.memProgressPoly->toPlainText(); }
};

// An open outline first gets a copy of its first vertex at the end, then a clockwise one is
// reversed. ClockwiseOpen shows both steps: (0,0) (0,10) (10,10) becomes (0,0) (0,10) (10,10)
// (0,0), and turned round (0,0) (10,10) (0,10) (0,0). Because the outline is closed before it is
// turned, the same vertex stays first.
TEST_F(ParcelCheckTest, OrientationAndClosingOfOpenAndClosedOutlines) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> stored;
        // True when the last stored vertex does not repeat the first.
        bool asksToClose;
        const char* orientation;
        std::vector<std::array<double, 2>> after;
    } cases[] = {
        {"ClockwiseClosed",
         {{0, 0, 100}, {0, 10, 100}, {10, 10, 100}, {10, 0, 100}, {0, 0, 100}},
         false,
         pc::kMsgClockwise,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"CounterClockwiseClosed",
         {{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}, {0, 0, 100}},
         false,
         pc::kMsgCounterClockwise,
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"ClockwiseOpen",
         {{0, 0, 100}, {0, 10, 100}, {10, 10, 100}},
         true,
         pc::kMsgClockwise,
         {{0, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"CounterClockwiseOpenTriangle",
         {{0, 0, 100}, {10, 0, 100}, {10, 10, 100}},
         true,
         pc::kMsgCounterClockwise,
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
    };
    // The scenarios of earlier cases stay in the database, so every case has its own name and
    // picks its row by that name after opening a new editor.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int sc = addScenario(c.name, 1, 1);
        // The parcel elevation equals the Z of the vertices, so the ratio is 0 and no elevation
        // dialog gets between the expected messages.
        const int pp = addParcel(sc, "P1", c.stored, {{"PP_ELEVATION", 100.0}});
        auto form = openEditor();
        choose(form->cxGrid1, c.name);
        if (c.asksToClose)
            dialogs.queueYes();
        // The click runs the whole check, questions included, before it returns. An answer has to
        // be queued ahead of it.
        form->btnCheckParcel->click();
        QStringList expected;
        if (c.asksToClose)
            expected << msg(pc::kMsgCloseQuestion);
        // The notice about the edge option comes last because these parcels are stored without one
        // of the edge effect options.
        expected << msg(c.orientation) << msg(pc::kMsgNoEdgeOption);
        EXPECT_EQ(takeShown(), expected);
        // An answer left in the queue would mean that the closing question never came.
        EXPECT_EQ(dialogs.unusedAnswers(), 0);
        EXPECT_EQ(outline(pp), c.after);
        EXPECT_TRUE(memo(*form).startsWith("Panel Check started: P1"));
        // The rotation is logged for clockwise outlines and for no others. The QString makes this
        // a comparison of texts; two plain character pointers would compare addresses.
        EXPECT_EQ(memo(*form).contains(msg(pc::kMsgRotateStarted)),
                  QString(c.orientation) == pc::kMsgClockwise);
        // The vertex list shows the outline as stored.
        EXPECT_EQ(form->QPPD->recordCount(), int(c.after.size()));
    }
}

TEST_F(ParcelCheckTest, ARepeatedCheckAddsNothing) {
    // A first vertex with more decimals than the closing vertex of the old format kept, far from the origin.
    const int sc = addScenario("S1", 1, 1);
    // The three vertices run counter-clockwise, so the check does not reorder them and the added
    // vertex is the last one read.
    const int pp = addParcel(sc, "P1",
                             {{500000.123456, 5000000.98765, 80.125},
                              {500400.5, 5000000.98765, 80.125},
                              {500400.5, 5000300.25, 80.125}},
                             {{"PP_ELEVATION", 80.125}});
    auto form = openEditor();
    dialogs.queueYes();
    form->btnCheckParcel->click();
    // Stops the test here if the closing vertex was not stored, before back() is compared.
    ASSERT_EQ(outline(pp).size(), 4u);
    // The comparison is exact, without a tolerance. A closing vertex rounded on its way to the
    // database would no longer equal the first, and the next check would find the outline open
    // again.
    EXPECT_EQ(outline(pp).back(), (std::array<double, 2>{500000.123456, 5000000.98765}));
    // Forgets the messages of the first check, so that the list below belongs to the second one
    // alone.
    takeShown();
    const QString before = dump();
    form->btnCheckParcel->click();
    // No question: the outline is closed on the first vertex exactly.
    EXPECT_EQ(takeShown(), (QStringList{msg(pc::kMsgCounterClockwise), msg(pc::kMsgNoEdgeOption)}));
    EXPECT_EQ(dump(), before);
}

// The ratio is the difference over the vertex average: (1120 - 1000) / 1000 = 0.12, enough for the
// dialog. The six Z values add up to 6000, the repeated vertex included.
TEST_F(ParcelCheckTest, RepeatedVerticesAreDeletedAndTheElevationDialogDecides) {
    const int sc = addScenario("S1", 1, 1);
    // Vertex 3 repeats vertex 2 in X and Y with another Z; the vertices average 1000, the parcel 1120.
    const int pp = addParcel(
        sc, "P1", {{0, 0, 1000}, {10, 0, 990}, {10, 0, 1010}, {10, 10, 1000}, {0, 10, 1000}, {0, 0, 1000}},
        {{"PP_ELEVATION", 1120.0}});
    const QString start = dump();
    {
        // Cancel ends the check: nothing changes.
        auto form = openEditor();
        // Cancel must end the check before the later steps. The dialog is then the only text
        // shown, and the repeated vertex is still stored, as the equal dumps prove.
        dialogs.queueButton(plat::ui::DialogButton::Cancel);
        form->btnCheckParcel->click();
        EXPECT_EQ(takeShown(), QStringList{msg(pc::kMsgElevationDialog)});
        EXPECT_EQ(dump(), start);
        // The log keeps the line about the differing elevations even though the user cancelled.
        EXPECT_TRUE(memo(*form).contains(msg(pc::kMsgElevationsDiffer)));
    }
    {
        // A second editor starts from the same stored data, since the cancelled check left it
        // alone.
        auto form = openEditor();
        dialogs.queueButton(plat::ui::DialogButton::Yes); // "Change"
        form->btnCheckParcel->click();
        // Title and captions are read before takeShown(), which clears the list that holds the
        // box.
        const auto& box = dialogs.shown().front();
        EXPECT_EQ(box.title, msg(pc::kTitleVertexElevations));
        EXPECT_EQ(box.captions, (QStringList{"Change", "Do not Change", "Cancel"}));
        // The order of the texts is the order of the steps: elevations, repeated vertices,
        // orientation, edge option. The extra spaces before 1120.00 belong to the message.
        EXPECT_EQ(takeShown(), (QStringList{msg(pc::kMsgElevationDialog), "Elevations updated to    1120.00",
                                            "Duplicate polygonal points deleted: 1",
                                            msg(pc::kMsgCounterClockwise), msg(pc::kMsgNoEdgeOption)}));
        // Six rows less one repeat leave five. The closing vertex also lies on an earlier vertex,
        // but it is not taken for a duplicate.
        EXPECT_EQ(
            scalar(QStringLiteral("select count(*) from POLY_PANEL_POINTS where PPP_PP_ID = %1").arg(pp)), 5);
        // The same count as above, now limited to the new elevation, so no remaining vertex kept
        // its old Z.
        EXPECT_EQ(
            scalar(QStringLiteral("select count(*) from POLY_PANEL_POINTS where PPP_PP_ID = %1 and PPP_Z = "
                                  "1120")
                       .arg(pp)),
            5);
    }
}

// The ratio works on magnitudes. Against an average of 1000, 1080 gives 0.08 and no dialog, 1120
// gives 0.12 and the dialog; the negative pairs must give the same answers, although their signed
// quotients would be below zero.
TEST_F(ParcelCheckTest, ElevationsWithinTenPercentOrBelowTheDatum) {
    struct Case {
        double vertices, parcel;
        bool dialog;
    } cases[] = {{1000, 1080, false}, {1000, 1120, true}, {-1000, -1120, true}, {-1000, -1080, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parcel);
        // The parcel elevation doubles as the scenario's name. It differs in every case, so
        // choose() finds the right row.
        const int sc = addScenario(QString::number(c.parcel), 1, 1);
        addParcel(sc, "P1",
                  {{0, 0, c.vertices}, {10, 0, c.vertices}, {10, 10, c.vertices}, {0, 0, c.vertices}},
                  {{"PP_ELEVATION", c.parcel}});
        auto form = openEditor();
        choose(form->cxGrid1, QString::number(c.parcel));
        if (c.dialog)
            dialogs.queueButton(plat::ui::DialogButton::No); // "Do not Change"
        form->btnCheckParcel->click();
        // Looks for the dialog's text only, because the check goes on after "Do not Change" and
        // shows further messages.
        EXPECT_EQ(takeShown().contains(msg(pc::kMsgElevationDialog)), c.dialog);
        EXPECT_EQ(dialogs.unusedAnswers(), 0);
    }
}

// A refusal is the only text shown: it comes before the closing, elevation and edge questions, and
// it leaves the database as it was.
TEST_F(ParcelCheckTest, UnusableParcelsGetAMessageAndStayAsTheyWere) {
    // The vertex count goes by distinct points, so three rows on two points are refused like two
    // rows. In Bowtie the edge from (0,0) to (10,10) meets the edge from (10,0) to (0,10) at
    // (5,5); vertices are numbered from 1 in the message.
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> vertices;
        QVariant elevation;
        const char* message;
    } cases[] = {
        {"TwoVertices",
         {{0, 0, 5}, {10, 0, 5}},
         5.0,
         "A polygonal parcel should be defined with 3 or more vertices"},
        {"ThreeRowsTwoPoints",
         {{0, 0, 5}, {10, 0, 5}, {10, 0, 5}},
         5.0,
         "A polygonal parcel should be defined with 3 or more vertices"},
        {"OnOneLine",
         {{0, 0, 5}, {5, 5, 5}, {10, 10, 5}, {0, 0, 5}},
         5.0,
         "The vertices of parcel P1 enclose no area: they lie on one line."},
        {"Bowtie",
         {{0, 0, 5}, {10, 10, 5}, {10, 0, 5}, {0, 10, 5}, {0, 0, 5}},
         5.0,
         "The outline of parcel P1 crosses itself: the edge from vertex 1 to vertex 2 meets the edge from "
         "vertex 3 "
         "to vertex 4."},
        {"NoElevation",
         {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}, {0, 0, 5}},
         QVariant(),
         "Parcel P1 has no average parcel elevation: enter it (or use \"Calculate Avg Elev.\") before the "
         "check."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int sc = addScenario(c.name, 1, 1);
        // Edge option 1 makes a check that got past the refusal go on to the edge effect and its
        // question, which would break the comparison with a single message.
        addParcel(sc, "P1", c.vertices, {{"PP_ELEVATION", c.elevation}, {"PP_EDGE_EFFECT_OPT", 1}});
        auto form = openEditor();
        choose(form->cxGrid1, c.name);
        // Taken once the editor is open and the scenario chosen, so the comparison covers the
        // click alone.
        const QString before = dump();
        form->btnCheckParcel->click();
        EXPECT_EQ(takeShown(), QStringList{c.message});
        EXPECT_EQ(dump(), before);
        EXPECT_TRUE(memo(*form).contains(c.message));
    }
    // A vertex added but never given its coordinates.
    const int sc = addScenario("NoCoordinates", 1, 1);
    const int pp = addParcel(sc, "P1", {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}}, {{"PP_ELEVATION", 5.0}});
    // The insert names neither PPP_X nor PPP_Y. PPP_ORDER 4 puts the row behind three usable
    // vertices, which is why the message speaks of vertex 4.
    exec(QStringLiteral(
             "insert into POLY_PANEL_POINTS (PPP_SC_ID, PPP_PP_ID, PPP_ORDER, PPP_ACTIVE_OPT) values "
             "(%1, %2, 4, 1)")
             .arg(sc)
             .arg(pp));
    auto form = openEditor();
    choose(form->cxGrid1, "NoCoordinates");
    const QString before = dump();
    form->btnCheckParcel->click();
    // The missing coordinates are reported without first asking to close the outline.
    EXPECT_EQ(takeShown(), QStringList{"Vertex 4 of parcel P1 has no X or Y coordinate."});
    EXPECT_EQ(dump(), before);
}

TEST_F(ParcelCheckTest, EdgeEffectByTheParcelsOption) {
    const int sc = addScenario("S1", 1, 1);
    // Option 1: the average offset, asked first; clockwise, so turned round before it is offset.
    const int average = addParcel(sc, "P1", {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}, {0, 0, 0}},
                                  {{"PP_EDGE_EFFECT_OPT", 1}, {"PP_EDGE_EFFECT_AVERAGE", 10.0}});
    // Option 2: typed edges are kept, missing ones take the vertex.
    const int manual =
        addParcel(sc, "P2", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 0, 0}}, {{"PP_EDGE_EFFECT_OPT", 2}});
    // Only vertex 2 gets typed edges; the other vertices keep theirs empty.
    exec(QStringLiteral(
             "update POLY_PANEL_POINTS set PPP_X_EDGE = 95, PPP_Y_EDGE = 7 where PPP_PP_ID = %1 and "
             "PPP_ORDER = 2")
             .arg(manual));
    auto form = openEditor();
    // Ticked before the check because the xi and yi values are looked for in the log below.
    form->chkdebug->setChecked(true);
    choose(form->cxGrid8, "P1");
    dialogs.queueYes();
    form->btnCheckParcel->click();
    // The edge question comes before the orientation notice, so the user decides on the offset
    // before anything is reported.
    EXPECT_EQ(takeShown(), (QStringList{msg(pc::kMsgEdgeQuestion), msg(pc::kMsgClockwise)}));
    // Turned round, the square runs (0,0) (100,0) (100,100) (0,100) (0,0). Moving each side
    // inwards by 10 gives the corners listed here, and the closing vertex gets the same edge as
    // the first.
    EXPECT_EQ(edges(average),
              (std::vector<std::array<double, 2>>{{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}}));
    EXPECT_TRUE(memo(*form).contains("xi = 90\nyi = 10"));
    EXPECT_TRUE(memo(*form).contains(msg(pc::kMsgEdgeEnded)));

    choose(form->cxGrid8, "P2");
    form->btnCheckParcel->click();
    // Option 2 needs no answer, and since the parcel has an option the notice about a missing one
    // does not appear either.
    EXPECT_EQ(takeShown(), QStringList{msg(pc::kMsgCounterClockwise)});
    // Vertex 2 keeps its typed (95, 7), while the empty edges take the coordinates of their own
    // vertex.
    EXPECT_EQ(edges(manual), (std::vector<std::array<double, 2>>{{0, 0}, {95, 7}, {100, 100}, {0, 0}}));
}

TEST_F(ParcelCheckTest, CalculateEdgeEffectWritesEveryVertexAndRefusesWhatCannotBe) {
    const int sc = addScenario("S1", 1, 1);
    // A closed quadrilateral of 5 stored vertices.
    const int pp = addParcel(sc, "P1", {{0, 0, 0}, {200, 0, 0}, {200, 100, 0}, {0, 100, 0}, {0, 0, 0}},
                             {{"PP_EDGE_EFFECT_OPT", 0}, {"PP_EDGE_EFFECT_AVERAGE", 20.0}});
    auto form = openEditor();
    // With option 0 the button only tells the user to select the average offset. It neither asks
    // nor calculates.
    form->btnCalculateEdgeEffect->click();
    EXPECT_EQ(takeShown(), QStringList{msg(pc::kMsgSelectAverage)});

    exec(QStringLiteral("update POLY_PANELS set PP_EDGE_EFFECT_OPT = 1 where PP_ID = %1").arg(pp));
    // The option was changed by SQL behind the editor's back; without reopening, the form would
    // still work with the record it read earlier.
    form->ReopenDatasets();
    dialogs.queueNo();
    const QString before = dump();
    form->btnCalculateEdgeEffect->click();
    EXPECT_EQ(takeShown(), QStringList{msg(pc::kMsgEdgeQuestion)});
    EXPECT_EQ(dump(), before);

    dialogs.queueYes();
    form->btnCalculateEdgeEffect->click();
    // An offset of 20 turns the 200 by 100 rectangle into x from 20 to 180 and y from 20 to 80.
    // The fifth, closing vertex must be written too.
    EXPECT_EQ(edges(pp),
              (std::vector<std::array<double, 2>>{{20, 20}, {180, 20}, {180, 80}, {20, 80}, {20, 20}}));
    EXPECT_TRUE(memo(*form).contains(msg(pc::kMsgEdgeStarted)));
    EXPECT_TRUE(memo(*form).endsWith(msg(pc::kMsgEdgeEnded)));

    // An offset wider than half the parcel would turn the edge outline inside out.
    exec(QStringLiteral("update POLY_PANELS set PP_EDGE_EFFECT_AVERAGE = 60 where PP_ID = %1").arg(pp));
    // With 60 on a height of 100, the lower side would move up to y = 60 and the upper side down
    // to y = 40, past each other.
    form->ReopenDatasets();
    takeShown();
    dialogs.queueYes();
    // Holds the edges from the offset of 20, so the refusal must also preserve an earlier result
    // and not clear it.
    const QString edged = dump();
    form->btnCalculateEdgeEffect->click();
    EXPECT_EQ(takeShown(),
              (QStringList{msg(pc::kMsgEdgeQuestion),
                           "The edge effect offset of 60.00 is too large for parcel P1: the offset "
                           "outline would cross itself. The parcel was not changed."}));
    EXPECT_EQ(dump(), edged);
}

// One batch over an open clockwise parcel, one with too few vertices and a finished one. The
// refusal of P2 must not keep P3 from being checked.
TEST_F(ParcelCheckTest, CheckAllParcelsShowsNoBoxesAndLogsEveryParcel) {
    const int sc = addScenario("S1", 1, 1);
    const int open = addParcel(sc, "P1", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}});
    addParcel(sc, "P2", {{0, 0, 0}, {10, 10, 0}});
    const int good = addParcel(sc, "P3", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
    auto form = openEditor();
    // A single answer, for the confirmation. A closing question for P1 would appear as an extra
    // text below.
    dialogs.queueYes();
    form->btnCheckAllParcels->click();
    // Only the confirmation: the notices of a batch go to the log, the closing vertex is added without
    // asking.
    EXPECT_EQ(takeShown(), QStringList{msg(pc::kMsgCheckAllQuestion)});
    // The flag must be down once the batch is over.
    EXPECT_FALSE(form->UpdateAllParcelsActive);
    EXPECT_EQ(form->PageControl5->currentWidget(), form->tsPolyProgress);
    // P1 was closed and turned round, as in a single check of the same outline.
    EXPECT_EQ(outline(open), (std::vector<std::array<double, 2>>{{0, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_EQ(outline(good).size(), 4u);
    const QString log = memo(*form);
    for (const char* line :
         {"Panel Check started: P1", "Rotate Parcel Started", "Panel Check started: P2",
          "A polygonal parcel should be defined with 3 or more vertices", "Panel Check started: P3"})
        EXPECT_TRUE(log.contains(line)) << line;
    // The refusal has to stand below the start line of its own parcel. indexOf() gives -1 for a
    // missing text, which would satisfy this comparison for P2, so the loop above first proves
    // that both are there.
    EXPECT_LT(log.indexOf("Panel Check started: P2"), log.indexOf("3 or more vertices"));
}

// Both commands reverse a sequence on request. Rotate Parcel Points also turns an outline that is
// already counter-clockwise, as here, and the first vertex stays first because the closed outline
// begins and ends on it.
TEST_F(ParcelCheckTest, RotateParcelPointsAndReverseOrderTurnTheSequenceRound) {
    const int sc = addScenario("S1", 1, 1);
    const int pp = addParcel(sc, "P1", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}});
    for (int i = 1; i <= 3; ++i)
        addPoint(sc, QStringLiteral("SP%1").arg(i), i, 0, 1.0, i);
    // Set before the editor opens, so that the form loads it. Reverse Order is enabled only for a
    // point distribution that has an order.
    exec("update SCENARIOS set SC_SP_SCAT_PROFILE_OPT = 1");
    auto form = openEditor();
    EXPECT_EQ(form->btnRotateParcel->toolTip(), "This process will rotate points CCW");
    form->btnRotateParcel->click();
    EXPECT_EQ(outline(pp), (std::vector<std::array<double, 2>>{{0, 0}, {10, 10}, {10, 0}, {0, 0}}));
    EXPECT_TRUE(memo(*form).endsWith("Rotate Parcel Started\nRotate Parcel Ended"));
    EXPECT_TRUE(takeShown().isEmpty());

    ASSERT_TRUE(form->btnReverseOrder->isEnabled());
    const QString start = dump();
    dialogs.queueYes();
    form->btnReverseOrder->click();
    EXPECT_EQ(takeShown(), QStringList{msg(pc::kMsgReverseQuestion)});
    // The grid shows the new order without the datasets being reopened by the test.
    EXPECT_EQ(column(form->cxGrid4QSP_Grid), (QStringList{"SP3", "SP2", "SP1"}));
    dialogs.queueYes();
    form->btnReverseOrder->click();
    // Reversing twice restores the order. The equal dumps also show that nothing else about the
    // points changed on the way.
    EXPECT_EQ(dump(), start);
}

TEST_F(ParcelCheckTest, TheCommandsOfChecksElevationsEstimatesAndViewsAreAvailable) {
    addScenario("S1", 1, 2);
    auto form = openEditor();
    // The standard "not available" tool tip serves as the sign of a button without a command. The
    // object name in the failure tells which button it was.
    for (QPushButton* b :
         {form->btnCheckParcel, form->btnCheckAllParcels, form->btnCalculateEdgeEffect, form->btnRotateParcel,
          form->btnCalcAvgParcElev, form->btnCalcAvgElevAll, form->btnCalcSlopeGrid, form->btnCalcSlopeScat,
          form->btnCalcSlopeAll, form->btnAssignElevScat, form->btnChartScatPoints, form->btnChartDynamicMeas,
          form->btnCalcSSF, form->btnCalcEdge, form->btnReverseOrder})
        EXPECT_NE(b->toolTip(), kelb::notAvailableText()) << b->objectName().toStdString();
    EXPECT_TRUE(form->btnCheckParcel->isEnabled());
    // "Reverse Order" follows the point distribution: randomly distributed points have no order to reverse.
    EXPECT_FALSE(form->btnReverseOrder->isEnabled());
}

// The argument says whether the vertex may be added without asking, and the result says whether
// the outline is closed afterwards. Callers must stop on false: the user declined and the outline
// is still open.
TEST_F(ParcelCheckTest, TheClosingVertexForTheToolsThatNeedAClosedOutline) {
    const int sc = addScenario("S1", 1, 1);
    const int pp = addParcel(sc, "P1", {{0, 0, 7.125}, {10, 0, 7}, {10, 10, 7}});
    auto form = openEditor();
    // The checks object is found by its type among the form's children and works on the editor's
    // current parcel, so no parcel is passed to it.
    kelb::ParcelChecks* checks = form->findChild<kelb::ParcelChecks*>();
    ASSERT_TRUE(checks);
    dialogs.queueNo();
    EXPECT_FALSE(checks->SetLastVertexEqualToFirst(false));
    EXPECT_EQ(takeShown(), QStringList{msg(pc::kMsgCloseQuestion)});
    EXPECT_EQ(outline(pp).size(), 3u);
    EXPECT_TRUE(checks->SetLastVertexEqualToFirst(true));
    EXPECT_TRUE(takeShown().isEmpty());
    // The new vertex copies the Z of the first one as well. 7.125 differs from the 7 of the
    // others, so a copy of the wrong vertex would show. Its order is 4, one after the last.
    EXPECT_EQ(
        rows(QStringLiteral("select PPP_X, PPP_Y, PPP_Z, PPP_ORDER from POLY_PANEL_POINTS where PPP_PP_ID = "
                            "%1 order by PPP_ORDER")
                 .arg(pp))
            .back(),
        (QVariantList{0.0, 0.0, 7.125, 4}));
    // Closed now: nothing asked, nothing added.
    EXPECT_TRUE(checks->SetLastVertexEqualToFirst(false));
    EXPECT_TRUE(takeShown().isEmpty());
    // Still four vertices: a closed outline answers true without gaining another copy.
    EXPECT_EQ(outline(pp).size(), 4u);
}

} // namespace

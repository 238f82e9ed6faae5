// Tests of the widget helpers: grid widths, the form boundary, the chart layout.
#include "app/kelb_utils_forms.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/kelb_context.h"
#include "platform/error.h"
#include "platform/ui/handler_boundary.h"
#include "tests/support/scripted_dialogs.h"

// The grid is not shown here, so the sum must rest on the width that resize() sets and not on a
// laid-out viewport. The hidden fourth column counts neither in the 300 nor in the divisor. The
// division drops the fraction: 200 / 3 gives 66, so three columns of 166 fill 498 of the 500 and
// the last 2 pixels stay free.
TEST(KelbUtilsForms, FitGridColumnsSpreadsTheDifference) {
    QStandardItemModel model(2, 4);
    QTableView grid;
    grid.setModel(&model);
    grid.resize(525, 200);
    for (int c = 0; c < 4; ++c)
        grid.horizontalHeader()->resizeSection(c, 100);
    grid.setColumnHidden(3, true);
    kelb::FitGridColumns(&grid); // (525 - 25 - 300) / 3 = 66 each
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 166);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(2), 166);
    grid.resize(225, 200);
    // The start widths are now the 166 left by the first call, hence 498. A negative difference
    // shrinks the columns, and the division rounds toward zero: -298 / 3 is -99, and 166 - 99
    // leaves 67.
    kelb::FitGridColumns(&grid); // (225 - 25 - 498) / 3 = -99 each (integer division)
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 67);
}

// The column keeps a width of its own, and the spare viewport width is laid on top of it. Each
// step below changes one input (grid width, another column's width, the chosen column) and checks
// that the own widths survive.
TEST(KelbUtilsForms, AColumnGivenTheRoomTakesWhatTheGridLeavesAndKeepsItsOwnWidthOtherwise) {
    QStandardItemModel model(2, 3);
    QTableView grid;
    grid.setModel(&model);
    // With the row header gone, the viewport is the grid's width less its frame, so the room
    // depends on the three columns alone.
    grid.verticalHeader()->hide();
    for (int c = 0; c < 3; ++c)
        grid.horizontalHeader()->resizeSection(c, 100);
    grid.resize(500, 200);
    grid.show();
    // Showing the grid lays it out, and the viewport width is read only after those events have
    // run.
    QApplication::processEvents();
    kelb::GiveRoomToColumn(&grid, 1);
    QApplication::processEvents();
    // The 300 is the sum of the three own widths. The viewport is read anew at each call, because
    // the frame takes a few pixels that depend on the style and the grid is resized in between.
    const auto room = [&] { return grid.viewport()->width() - 300; };
    EXPECT_EQ(grid.columnWidth(1), 100 + room());
    // The sections end exactly at the viewport's edge: one pixel more would bring a horizontal
    // scroll bar, one less would leave a gap.
    EXPECT_EQ(grid.horizontalHeader()->length(), grid.viewport()->width());
    // A narrower grid leaves no room: the column has its own width again, the others theirs.
    grid.resize(250, 200);
    QApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(1), 100);
    EXPECT_EQ(grid.columnWidth(2), 100);
    // A width the code gives it (or a user's drag) becomes its own; the room comes on top.
    grid.resize(500, 200);
    QApplication::processEvents();
    grid.setColumnWidth(0, 150);
    // The own widths now sum to 350, so the room is 50 less than the lambda's figure. No events
    // are processed in between: the new share must be in place by the time setColumnWidth returns.
    EXPECT_EQ(grid.columnWidth(1), 100 + room() - 50);
    // The room goes to another column when asked.
    kelb::GiveRoomToColumn(&grid, 2);
    QApplication::processEvents();
    // Moving the room takes it from the old column first. It falls back to its own 100, while
    // column 2 gets its own 100 plus the whole remainder.
    EXPECT_EQ(grid.columnWidth(1), 100);
    EXPECT_EQ(grid.columnWidth(2), 100 + room() - 50);
}

// Qt's header already widens its last section to the viewport's edge. If the helper added room to
// the same section, the two would work against each other and the header could grow past the
// viewport.
TEST(KelbUtilsForms, ALastSectionTheHeaderStretchesIsLeftToTheHeader) {
    QStandardItemModel model(2, 1);
    model.setHorizontalHeaderLabels({"Scenario Code"});
    QTableView grid;
    grid.setModel(&model);
    grid.horizontalHeader()->setStretchLastSection(true);
    grid.resize(220, 200);
    grid.show();
    kelb::GiveRoomToColumn(&grid, 0);
    QApplication::processEvents();
    EXPECT_EQ(grid.horizontalHeader()->length(), grid.viewport()->width());
    // An offset of 0 means that the header has not been scrolled sideways, which a section wider
    // than the viewport would allow.
    EXPECT_EQ(grid.horizontalHeader()->offset(), 0);
}

namespace {

// A one-row grid \p width wide of three columns 40 wide under \p captions, \p text in the second,
// shown with its columns fitted to their texts.
struct FittedGrid {
    QStandardItemModel model{1, 3};
    // Declared after the model, so it is destroyed first and does not outlive the model it shows.
    QTableView view;
    FittedGrid(const QStringList& captions, const QString& text, int width) {
        model.setHorizontalHeaderLabels(captions);
        // The model takes ownership of the item. The other two cells stay empty, so those columns
        // have only their captions to fit.
        model.setItem(0, 1, new QStandardItem(text));
        view.setModel(&model);
        // 40 is the width each column starts with. A column whose caption needs less is expected
        // to keep it.
        for (int c = 0; c < 3; ++c)
            view.horizontalHeader()->resizeSection(c, 40);
        view.resize(width, 200);
        view.show();
        // The fit runs on a view that is already shown, and the pending events are delivered
        // before the constructor returns, so the tests read settled widths.
        kelb::FitColumnsToTexts(&view);
        QApplication::processEvents();
    }
};

} // namespace

TEST(KelbUtilsForms, ColumnsFitTheirCaptionsAndTheirTextsWhereTheRoomAllows) {
    const QString text = "Longwall 101, 2.5 m seam, retreating east";
    const FittedGrid fitted({"Slope Aspect Angle", "Description", "X"}, text, 600);
    const QTableView& grid = fitted.view;
    QHeaderView* header = grid.horizontalHeader();
    EXPECT_GE(header->sectionSize(0), header->sectionSizeHint(0));
    // Strictly greater, because a cell draws its text with a margin; a column exactly as wide as
    // the text would cut it short.
    EXPECT_GT(header->sectionSize(1), grid.fontMetrics().horizontalAdvance(text));
    // The caption "X" normally needs less than 40, so the start width stands. The max() covers a
    // style or font whose header hint is larger.
    EXPECT_EQ(header->sectionSize(2), std::max(40, header->sectionSizeHint(2)));
    // A grid too narrow for the text gives the column only the room it has, never a scroll bar.
    const FittedGrid parcels({"Code", "Description", "X"}, text, 250);
    const QTableView& narrow = parcels.view;
    EXPECT_LE(narrow.horizontalHeader()->length(), narrow.viewport()->width());
    EXPECT_LT(narrow.horizontalHeader()->sectionSize(1), grid.horizontalHeader()->sectionSize(1));
}

namespace {

// A splitter whose handle a test moves as the user drags it.
class DraggedSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;
    // moveSplitter is protected in QSplitter, hence the subclass. It emits splitterMoved as a
    // mouse drag does, which setSizes does not, so code listening for the user's move hears it.
    // Handle 1 is the one between the first and the second pane.
    void drag(int position) { moveSplitter(position, 1); }
};

// Handling a resize can post further layout events, so one round may stop halfway; several rounds
// let the sizes come to rest.
void settle() {
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

} // namespace

TEST(KelbUtilsForms, AListInASplitterTakesTheWidthItsTextsNeedUpToAThirdUntilTheUserMovesTheHandle) {
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({"Code", "Description"});
    model.setItem(0, 0, new QStandardItem("P1"));
    model.setItem(0, 1, new QStandardItem("Longwall 101, 2.5 m seam, retreating east under the ridge"));
    DraggedSplitter split(Qt::Horizontal);
    // A widget created with the splitter as its parent becomes a pane of it, so the list is pane 0
    // and the plain widget added below is pane 1.
    auto* list = new QTableView(&split);
    list->setModel(&model);
    list->horizontalHeader()->setStretchLastSection(true);
    split.addWidget(new QWidget(&split));
    // The second pane takes the extra width when the splitter grows, so a list that widens does so
    // through the helper and not through the splitter's own sharing.
    split.setStretchFactor(1, 1);
    // Set before GiveListItsRoom is called: these 150 pixels are the lower bound that the list
    // returns to further down.
    split.setSizes({150, 650});
    kelb::GiveListItsRoom(&split, list);
    split.resize(800, 300);
    split.show();
    settle();
    // The description needs more than a third of 800 px: the list takes the third.
    EXPECT_EQ(split.sizes()[0], (800 - split.handleWidth()) / 3);
    split.resize(2400, 300);
    settle();
    // A third of 2400 is close to 800, more than the texts need, so this width comes from the
    // texts and not from the limit. The two bounds that follow pin it between the old third and
    // the new one.
    const int needs = split.sizes()[0];
    EXPECT_GT(needs, (800 - split.handleWidth()) / 3);
    EXPECT_LT(needs, (2400 - split.handleWidth()) / 3);
    // QTableView makes sizeHintForColumn protected while QAbstractItemView has it public, hence
    // the cast.
    EXPECT_GE(list->horizontalHeader()->sectionSize(1),
              static_cast<QAbstractItemView*>(list)->sizeHintForColumn(1));
    // Never narrower than the splitter first made it.
    split.resize(400, 300);
    settle();
    // A third of 400 is at most 133, below the 150 the list started with, so the lower bound wins
    // over the third.
    EXPECT_EQ(split.sizes()[0], 150);
    // The user's width stands.
    split.drag(300);
    settle();
    // The same resize gave the list its text width before. After a drag the helper must leave the
    // handle alone, so 300 stays.
    split.resize(2400, 300);
    settle();
    EXPECT_EQ(split.sizes()[0], 300);
}

// The widest text is in the second row, so a fit that measured only the first would fail. The
// width is the text's advance in the grid's own font plus a fixed 10 pixels.
TEST(KelbUtilsForms, AutoSizeGridColumnFitsTheWidestText) {
    QTableWidget grid(2, 1);
    grid.setItem(0, 0, new QTableWidgetItem("a"));
    grid.setItem(1, 0, new QTableWidgetItem("a much longer text"));
    kelb::AutoSizeGridColumn(&grid, 0);
    EXPECT_EQ(grid.columnWidth(0), QFontMetrics(grid.font()).horizontalAdvance("a much longer text") + 10);
}

// An exception thrown inside run() must not leave it: run() returns false, and the message appears
// once in a dialog and once in the log, both with the same "Error: " prefix.
TEST(KelbUtilsForms, BoundaryLogsAndShows) {
    kelb::test::ScriptedDialogs dialogs;
    kelb::AppContext context(dialogs);
    QTemporaryDir dir;
    // Set before anything is logged, with the closing slash, as the other tests also write their
    // folder settings.
    context.globals.LogsDir = dir.path() + "/";
    const plat::ui::HandlerBoundary boundary = kelb::MakeHandlerBoundary(context);
    EXPECT_FALSE(boundary.run([] { throw plat::DbError("attempt to store duplicate value"); }));
    EXPECT_EQ(dialogs.texts(), QStringList({"Error: attempt to store duplicate value"}));
    // ASSERT and not EXPECT, because the next line reads element 0.
    ASSERT_EQ(context.log.LogLines().size(), 1);
    EXPECT_TRUE(context.log.LogLines()[0].endsWith("; Msg: Error: attempt to store duplicate value"));
}

TEST(KelbUtilsForms, LogMemoOnAPlainTextEdit) {
    kelb::test::ScriptedDialogs dialogs;
    kelb::AppContext context(dialogs);
    QTemporaryDir dir;
    context.globals.LogsDir = dir.path() + "/";
    QPlainTextEdit aLogMemo;
    kelb::PlainTextLogMemo memo(&aLogMemo);
    // An empty QPlainTextEdit still has one text block, so the adapter cannot pass on the block
    // count as it stands; it has to report 0 here.
    EXPECT_EQ(memo.lineCount(), 0);
    context.log.setMemo(&memo);
    // The count is tested before a line is added: the 601st line still joins the 600 already
    // there, and only the next write finds more than 600 and clears the memo.
    for (int i = 0; i < 601; ++i)
        context.log.WriteDebugLog(QString::number(i));
    EXPECT_EQ(memo.lineCount(), 601);
    context.log.WriteDebugLog("next");
    // The marker line and "next" are what remains after the clearing.
    EXPECT_EQ(memo.lineCount(), 2);
    EXPECT_TRUE(aLogMemo.toPlainText().startsWith("******************clear log***********\n"));
    // The memo and its edit are declared after the context and so are destroyed before it.
    // Detaching them keeps the log from holding a pointer to a dead memo.
    context.log.setMemo(nullptr);
}

TEST(KelbUtilsForms, SetHelpLinesJoinsThePartsLineByLine) {
    // A part's blank last line is the one blank line before the next part, and the bytes are
    // Latin-1.
    const char* const notes[] = {"Notes:", ""};
    const char* const format[] = {"Line 1 is the lower left Y coordinate"};
    // A lone 0xb0 byte is the degree sign in Latin-1 but malformed in UTF-8, so decoding it as
    // UTF-8 would lose the sign. The empty first line shows that a leading blank counts just like
    // the trailing one in the notes.
    const char* const degrees[] = {"", "angle in \xb0"};
    QPlainTextEdit memo;
    kelb::SetHelpLines(&memo, {notes, format, degrees});
    EXPECT_EQ(memo.toPlainText(),
              QStringLiteral("Notes:\n\nLine 1 is the lower left Y coordinate\n\nangle in ") + QChar(0xb0));
    // No parts at all still replace the old text, leaving the memo empty.
    kelb::SetHelpLines(&memo, {});
    EXPECT_TRUE(memo.toPlainText().isEmpty());
}

// A line edit passes Return on to its dialog, which clicks its default button. Qt makes a push
// button inside a dialog auto-default, so a single plain button is pressed by Return; the other
// maker has to switch that off.
TEST(KelbUtilsForms, EnterInAnEditPressesAPlainButtonButNeverANonDefaultOne) {
    using Maker = QPushButton* (*)(const QString&, const QString&, QWidget*);
    const struct {
        const char* maker;
        Maker make;
        int presses;
    } cases[] = {{"newButton", &kelb::newButton, 1}, {"newNonDefaultButton", &kelb::newNonDefaultButton, 0}};
    for (const auto& c : cases) {
        // A new dialog for each case, so the button of one case cannot be the default in the
        // other.
        QDialog dialog;
        QLineEdit* edit = kelb::newEdit("edtName", &dialog);
        QPushButton* button = c.make("btnGo", "Go", &dialog);
        EXPECT_EQ(button->objectName(), "btnGo") << c.maker;
        EXPECT_EQ(button->text(), "Go") << c.maker;
        int presses = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++presses; });
        dialog.show();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(presses, c.presses) << c.maker;
    }
}

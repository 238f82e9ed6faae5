// The form gallery: checks of a form's controls at one size, and the run through the sizes.
#include "tests/support/form_gallery.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/qt_dialog_service.h"
#include "tests/support/accelerator_check.h"
#include "tests/support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFocusFrame>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScreen>
#include <QScrollArea>
#include <QSizeGrip>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QValueAxis>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

namespace kelb::test {

namespace {

/// What a window manager keeps of a title bar for its icon and buttons, beside the title.
constexpr int kTitleBarControls = 150;
/// How long one resize may take to settle before the form counts as hung.
constexpr auto kSettleLimit = std::chrono::seconds(120);

// Names a widget by its way down from \p top, such as "form/QFrame/okButton": the object name
// where there is one, else the class name. If \p top is not above the widget, the path runs up to
// the outermost parent.
QString pathOf(const QWidget* w, const QWidget* top) {
    QStringList parts;
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        parts.prepend(at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className())
                                                 : at->objectName());
        if (at == top)
            break;
    }
    return parts.join(QLatin1Char('/'));
}

QString sizeText(QSize s) {
    return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height());
}

// Gives the caption as it is drawn. A doubled ampersand is a real one, so it is parked as a
// control character while the single ones go: "Save && &Close" becomes "Save & Close".
QString withoutMnemonic(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

/// The widest line of \p text in \p fm.
int textWidth(const QFontMetrics& fm, const QString& text) {
    // horizontalAdvance() would add up the lines of a text with breaks as if they stood side by
    // side, so each line is measured by itself. An empty text gives 0.
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

/// Controls whose children are their own parts, looked at as one control.
bool isCompound(const QWidget* w) {
    // QScrollArea derives from QAbstractScrollArea but holds controls of the form, so it has to be
    // ruled out before the test below; otherwise nothing inside a scroll area would be visited.
    if (qobject_cast<const QScrollArea*>(w))
        return false;
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QCalendarWidget*>(w) ||
           qobject_cast<const QMenuBar*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           w->inherits("QWebEngineView") || w->inherits("QQuickWidget");
}

/// Containers that place their children themselves, without a layout of ours.
bool placesChildren(const QWidget* w) {
    // Children of these are set by the container's own code and are missing from any layout that
    // inLayout() could search. Without this exception each tab page or splitter pane would be
    // reported as not in a layout.
    return qobject_cast<const QMainWindow*>(w) || qobject_cast<const QTabWidget*>(w) ||
           qobject_cast<const QStackedWidget*>(w) || qobject_cast<const QSplitter*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QToolBox*>(w) ||
           qobject_cast<const QDockWidget*>(w) || qobject_cast<const QToolBar*>(w) ||
           qobject_cast<const QStatusBar*>(w) || qobject_cast<const QMdiArea*>(w);
}

/// Helpers Qt puts over or beside controls, never controls of the form.
bool isDecoration(const QWidget* w) {
    // These can lie across their neighbours by design, so shownChildren() leaves them out before
    // positions and overlaps are compared.
    return qobject_cast<const QFocusFrame*>(w) || qobject_cast<const QRubberBand*>(w) ||
           qobject_cast<const QSizeGrip*>(w) || qobject_cast<const QMenu*>(w) ||
           qobject_cast<const QSplitterHandle*>(w);
}

// Searches the layout and, by recursion, the layouts nested in it. A missing layout holds nothing,
// so every child of a parent without one counts as outside.
bool inLayout(const QLayout* layout, const QWidget* w) {
    if (!layout)
        return false;
    // A menu bar given to setMenuBar() is no item of the layout, so the loop below would not find
    // it.
    if (layout->menuBar() == w)
        return true;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        if (item->layout() && inLayout(item->layout(), w))
            return true;
    }
    return false;
}

// Walks the visible controls of a form from the top down and collects what is cut, misplaced or
// overlapping. Paths in the findings start at the form. run() and runLists() move the findings
// out, so one Checker serves one call; checkForm() makes a new one each time.
class Checker {
public:
    explicit Checker(QWidget& form) : mForm(form) {}

    std::vector<FormFinding> run() {
        checkTitle();
        visit(&mForm, false);
        return std::move(mFindings);
    }

    /// The lists under \p root that cut a caption or a text in view, whatever room they have.
    std::vector<FormFinding> runLists(QWidget& root) {
        // findChildren() gives only descendants, so a root that is itself a list is handled
        // separately below.
        for (QTableView* list : root.findChildren<QTableView*>())
            if (list->isVisible())
                checkList(list, true);
        if (auto* list = qobject_cast<QTableView*>(&root); list && list->isVisible())
            checkList(list, true);
        return std::move(mFindings);
    }

private:
    void add(FormFinding::Kind kind, const QWidget* w, const QString& detail) {
        mFindings.push_back({kind, pathOf(w, &mForm), detail, QString()});
    }

    void checkTitle() {
        const QString title = mForm.windowTitle();
        if (title.isEmpty() || (mForm.windowFlags() & Qt::FramelessWindowHint))
            return;
        // The title bar is drawn by the window manager and cannot be measured, so a bold title
        // font and a fixed allowance stand in for it. A title 200 px wide needs 200 + 150 = 350
        // px, and a window of 340 px is reported.
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        const int needed = QFontMetrics(font).horizontalAdvance(title) + kTitleBarControls;
        if (mForm.width() < needed)
            add(FormFinding::Kind::TitleCut, &mForm,
                QStringLiteral("title \"%1\" needs %2 px, window is %3 px wide")
                    .arg(title)
                    .arg(needed)
                    .arg(mForm.width()));
    }

    // Direct children that take part in the form's picture. Child windows such as dialogs are left
    // out because they have a place of their own on the screen, and hidden children because their
    // geometry may be out of date. Pages of a tab widget that are not in front are hidden too, so
    // only the current page is checked.
    static std::vector<QWidget*> shownChildren(QWidget* parent) {
        std::vector<QWidget*> out;
        for (QObject* o : parent->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            if (c && !c->isWindow() && c->isVisible() && !isDecoration(c))
                out.push_back(c);
        }
        return out;
    }

    // Checks each child's place in its parent, then the child itself, then goes into it unless it
    // is a compound control. \p inScrollArea stays set for everything below a scroll area's
    // content.
    void visit(QWidget* parent, bool inScrollArea) {
        // The viewport and scroll bars are skipped and the walk goes on with the content. Content
        // may be larger than the view without being lost, so from here on a position outside the
        // parent is no finding.
        if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
            if (scroll->widget() && scroll->widget()->isVisible()) {
                checkControl(scroll->widget());
                visit(scroll->widget(), true);
            }
            return;
        }
        const std::vector<QWidget*> children = shownChildren(parent);
        // A panel without a layout that holds one control places it itself (a map kept at its
        // data's aspect); several controls without a layout sit at fixed positions.
        const bool plain = !placesChildren(parent) && (parent->layout() || children.size() > 1);
        for (QWidget* c : children) {
            // The parent's rect() starts at 0,0, the same coordinates a child's geometry() uses. A
            // child 100 px wide at x = 350 in a parent of 400 px reaches beyond it and is
            // reported.
            if (!inScrollArea && !parent->rect().contains(c->geometry()))
                add(FormFinding::Kind::Outside, c,
                    QStringLiteral("at %1,%2 %3 in a parent of %4")
                        .arg(c->x())
                        .arg(c->y())
                        .arg(sizeText(c->size()), sizeText(parent->size())));
            // Without a layout, inLayout() is false for all of the children, so a panel with two
            // or more loose controls gives one finding for each.
            if (plain && !inLayout(parent->layout(), c))
                add(FormFinding::Kind::NotInLayout, c, QStringLiteral("not in its parent's layout"));
            checkControl(c);
            if (!isCompound(c))
                visit(c, inScrollArea);
        }
        // Overlaps count only among children that a layout should keep apart. Containers with
        // their own placing may stack children on purpose.
        if (plain)
            checkOverlaps(children);
    }

    void checkOverlaps(const std::vector<QWidget*>& siblings) {
        // The inner loop starts after the outer index, so each pair is compared once and the
        // finding names the earlier sibling first.
        for (size_t i = 0; i < siblings.size(); ++i)
            for (size_t j = i + 1; j < siblings.size(); ++j) {
                // Controls that only touch share no pixel: one covering x 0 to 99 and the next
                // starting at 100 have an empty intersection.
                const QRect both = siblings[i]->geometry().intersected(siblings[j]->geometry());
                if (both.width() > 0 && both.height() > 0)
                    add(FormFinding::Kind::Overlap, siblings[i],
                        QStringLiteral("overlaps %1 by %2")
                            .arg(pathOf(siblings[j], &mForm), sizeText(both.size())));
            }
    }

    void cut(const QWidget* w, const QString& text, int needed, int has) {
        add(FormFinding::Kind::TextCut, w,
            QStringLiteral("\"%1\" needs %2 px, has %3 px").arg(text).arg(needed).arg(has));
    }

    void checkControl(QWidget* w) {
        // The first matching type decides, so a control gets one check at most. Line edits are not
        // among them; checkEditsShowTheirText() looks at those when a test asks for it.
        if (auto* label = qobject_cast<QLabel*>(w))
            checkLabel(label);
        else if (auto* button = qobject_cast<QPushButton*>(w))
            checkPushButton(button);
        else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
                 qobject_cast<QToolButton*>(w))
            checkSizedButton(static_cast<QAbstractButton*>(w));
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            checkGroup(group);
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            checkTabs(tabs);
        else if (auto* chart = qobject_cast<QChartView*>(w))
            checkChart(chart);
        else if (auto* list = qobject_cast<QTableView*>(w))
            checkList(list);
    }

    void checkLabel(QLabel* label) {
        // A label that shows a picture or a movie has no text to cut.
        if (label->text().isEmpty() || !label->pixmap().isNull() || label->movie())
            return;
        const QRect room = label->contentsRect();
        // A wrapped text can always be made narrower by more lines, so its width tells nothing.
        // The height it takes at the present width is compared instead.
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height())
                add(FormFinding::Kind::TextCut, label,
                    QStringLiteral("\"%1\" needs %2 px high, has %3 px")
                        .arg(label->text())
                        .arg(needed)
                        .arg(label->height()));
            return;
        }
        // For a text without wrapping the width is tested first and, if short, is the only
        // finding. A height below the hint counts only when the contents cannot hold even one line
        // of the font, since a hint may include space that can be lost without cutting letters.
        const QSize needed = label->minimumSizeHint();
        if (needed.width() > label->width())
            cut(label, label->text(), needed.width(), label->width());
        else if (needed.height() > label->height() && room.height() < label->fontMetrics().height())
            add(FormFinding::Kind::TextCut, label,
                QStringLiteral("\"%1\" needs %2 px high, has %3 px")
                    .arg(label->text())
                    .arg(needed.height())
                    .arg(label->height()));
    }

    void checkPushButton(QPushButton* b) {
        if (b->text().isEmpty())
            return;
        // The text and the style's margins; not the style's least button width, which is no cut.
        const QStyle* s = b->style();
        QStyleOptionButton opt;
        opt.initFrom(b);
        // Adds up what has to fit side by side. With a text of 60 px, a button margin of 6 and a
        // frame of 2, the need is 60 + 6 + 2 * 2 = 70 px; an icon of 16 px adds 16 + 4 and makes
        // it 90.
        int needed = textWidth(b->fontMetrics(), withoutMnemonic(b->text())) +
                     s->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) +
                     2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        if (!b->icon().isNull())
            needed += b->iconSize().width() + 4;
        if (b->menu())
            needed += s->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, b);
        if (needed > b->width())
            cut(b, b->text(), needed, b->width());
    }

    void checkSizedButton(QAbstractButton* b) {
        if (b->text().isEmpty())
            return;
        // For check boxes, radio buttons and tool buttons the size hint already includes the
        // indicator or icon and the gaps of the style, and no generous least width as with push
        // buttons, so it can be used as the need.
        const int needed = b->sizeHint().width();
        if (needed > b->width())
            cut(b, b->text(), needed, b->width());
    }

    void checkGroup(QGroupBox* group) {
        if (group->title().isEmpty())
            return;
        // The title is measured in bold whatever the group's own font is, so the result also holds
        // for a style that draws group titles bold. The extra blank and a margin on each side keep
        // it clear of the frame's corners.
        QFont bold = group->font();
        bold.setBold(true);
        int needed =
            QFontMetrics(bold).horizontalAdvance(withoutMnemonic(group->title()) + QLatin1Char(' ')) +
            2 * group->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, group);
        // A checkable group draws its box in the title line, which takes the indicator's width and
        // the gap after it from the title.
        if (group->isCheckable())
            needed += group->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, group) +
                      group->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, group);
        if (needed > group->width())
            cut(group, group->title(), needed, group->width());
    }

    void checkTabs(QTabBar* tabs) {
        const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            // A hidden tab keeps its index but takes no room in the bar, so it is passed over
            // rather than measured.
            if (!tabs->isTabVisible(i))
                continue;
            const QRect r = tabs->tabRect(i);
            const QString text = withoutMnemonic(tabs->tabText(i));
            const int needed = textWidth(tabs->fontMetrics(), text) + space;
            // A tab that does not fit in the bar can be reached only by scrolling. That is
            // reported first, and such a tab is not measured for its text as well.
            if (!tabs->rect().contains(r))
                add(FormFinding::Kind::TextCut, tabs,
                    QStringLiteral("tab \"%1\" lies beyond the tab bar (%2 px wide)")
                        .arg(text)
                        .arg(tabs->width()));
            else if (tabs->elideMode() != Qt::ElideNone && r.width() < needed)
                cut(tabs, text, needed, r.width());
        }
    }

    /// A list whose caption or cell text is cut while the list has the room to show it: room
    /// empty right of its last column, or room its other columns do not use (wider than their
    /// captions and the texts they show); with \p whateverRoom, one that cuts one at all. Cells
    /// are looked at in the rows in view.
    void checkList(QTableView* view, bool whateverRoom = false) {
        // Works in four steps: where the last shown column ends, which rows are in view, what each
        // column has and needs, and whether the list has room to spare for a cut one. Without a
        // model, columns or header sections there is nothing to look at.
        QAbstractItemModel* model = view->model();
        QHeaderView* header = view->horizontalHeader();
        if (!model || model->columnCount() == 0 || header->count() == 0)
            return;
        // Sections can be moved, so the last column on screen is found by visual position and then
        // turned into the logical index that the size and position calls expect. Hidden and
        // zero-width sections are passed over.
        int right = 0;
        for (int visual = header->count() - 1; visual >= 0; --visual) {
            const int column = header->logicalIndex(visual);
            if (!header->isSectionHidden(column) && header->sectionSize(column) > 0) {
                right = header->sectionViewportPosition(column) + header->sectionSize(column);
                break;
            }
        }
        // An item view draws its text between margins of the focus frame's width and a pixel.
        const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        const int headerMargins = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // rowAt() gives -1 where no row lies. At the bottom this means that the rows end above the
        // viewport's edge, so the model's last row is taken. An empty model gives first 0 and last
        // -1: no cell is read, but the captions are still checked.
        int first = view->rowAt(0);
        int last = view->rowAt(view->viewport()->height() - 1);
        if (first < 0)
            first = 0;
        if (last < 0)
            last = model->rowCount() - 1;
        // What each shown column has and needs, and the first text it cuts.
        struct Column {
            // "needs" is the widest of the caption and the texts in view and tells how much the
            // column could give up. "cutNeeds" belongs to the first text found cut, the one the
            // message quotes, and can be smaller than "needs".
            int index, has, needs;
            QString caption, cut;
            int cutNeeds = 0;
        };
        std::vector<Column> columns;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (header->isSectionHidden(column) || header->sectionSize(column) <= 0)
                continue;
            Column c{column, header->sectionSize(column), 0,
                     model->headerData(column, Qt::Horizontal).toString(), QString()};
            // The caption comes before the cells, so when both are cut the finding names the
            // caption.
            if (header->isVisible() && !c.caption.isEmpty()) {
                c.needs = textWidth(header->fontMetrics(), c.caption) + headerMargins;
                if (c.needs > c.has) {
                    c.cut = QStringLiteral("its caption");
                    c.cutNeeds = c.needs;
                }
            }
            for (int row = first; row <= last; ++row) {
                const QModelIndex index = model->index(row, column);
                // The text as the view's delegate shows it: a number in its display format, in
                // the view's locale without group separators, as an item view draws it.
                const QVariant value = index.data(Qt::DisplayRole);
                // Only a styled delegate can say how it writes a value; for another kind of
                // delegate the value's plain text is measured.
                auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(index));
                QLocale locale = view->locale();
                locale.setNumberOptions(QLocale::OmitGroupSeparator);
                const QString text = delegate ? delegate->displayText(value, locale) : value.toString();
                // A cell may carry its own font, such as bold for a total, and would be measured
                // too narrow in the view's font.
                const QVariant font = index.data(Qt::FontRole);
                const QFontMetrics metrics(font.canConvert<QFont>() ? font.value<QFont>() : view->font());
                int needed = text.isEmpty() ? 0 : textWidth(metrics, text) + margins;
                // A check box or an icon stands beside the text and takes its own width and
                // margins. They count even in a cell without text, so a column of check boxes is
                // not taken for unused room.
                if (index.data(Qt::CheckStateRole).isValid())
                    needed += view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + margins;
                if (!index.data(Qt::DecorationRole).isNull())
                    needed += view->iconSize().width() + margins;
                c.needs = std::max(c.needs, needed);
                if (!text.isEmpty() && needed > c.has && c.cut.isEmpty()) {
                    c.cut = QStringLiteral("\"%1\"").arg(text);
                    c.cutNeeds = needed;
                }
            }
            columns.push_back(std::move(c));
        }
        // Room right of the last column. Columns wider than the viewport would make this negative,
        // which would wrongly reduce the room found in other columns, so it stops at 0.
        const int empty = std::max(0, view->viewport()->width() - right);
        for (const Column& c : columns) {
            if (c.cut.isEmpty())
                continue;
            // What the other columns could give up. Each adds only its surplus: one with 80 px
            // that needs 50 adds 30, and one that is itself too narrow adds 0 and takes nothing
            // away from the rest.
            int unused = 0;
            for (const Column& other : columns)
                if (other.index != c.index)
                    unused += std::max(0, other.has - other.needs);
            if (whateverRoom) {
                add(FormFinding::Kind::TextCut, view,
                    QStringLiteral("column \"%1\" cuts %2 (needs %3 px, has %4 px)")
                        .arg(c.caption, c.cut)
                        .arg(c.cutNeeds)
                        .arg(c.has));
                continue;
            }
            // A cut is excused when the list could not avoid it. A column with 50 px whose text
            // needs 70 is 20 short: with 0 px empty and 15 unused it is passed over, with 25
            // unused it is reported.
            if (c.cutNeeds - c.has > empty + unused)
                continue;
            add(FormFinding::Kind::TextCut, view,
                QStringLiteral("column \"%1\" cuts %2 (needs %3 px, has %4 px) while %5 px of the list "
                               "stand empty and %6 px of its other columns are unused")
                    .arg(c.caption, c.cut)
                    .arg(c.cutNeeds)
                    .arg(c.has)
                    .arg(empty)
                    .arg(unused));
        }
    }

    // Finds shortened axis titles by comparing the texts in the scene with the titles the axes
    // were given, so a cut shows whatever the reason for it.
    void checkChart(QChartView* view) {
        QChart* chart = view->chart();
        if (!chart || !view->scene())
            return;
        QStringList titles;
        // An axis title may hold markup while the scene's text is read as plain text, so the
        // markup is taken off before the two are compared.
        for (QAbstractAxis* axis : chart->axes())
            if (axis->isVisible() && axis->isTitleVisible() && !axis->titleText().isEmpty())
                titles << QTextDocumentFragment::fromHtml(axis->titleText()).toPlainText();
        for (QGraphicsItem* item : view->scene()->items()) {
            auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            if (!text || !text->isVisible())
                continue;
            // Takes the dots off and looks for a title that begins with the rest: "Subsiden..."
            // leaves "Subsiden", the start of "Subsidence". Three points and the single ellipsis
            // character have different lengths, hence the two counts.
            QString shown = text->toPlainText();
            if (!shown.endsWith(QLatin1String("...")) && !shown.endsWith(QChar(0x2026)))
                continue;
            shown.chop(shown.endsWith(QChar(0x2026)) ? 1 : 3);
            // A shortened text that begins no title, such as an axis label, gives no finding. A
            // title that equals the remaining text is not a cut one.
            for (const QString& title : titles)
                if (title != shown && title.startsWith(shown))
                    add(FormFinding::Kind::TextCut, view,
                        QStringLiteral("axis title \"%1\" shown as \"%2...\"").arg(title, shown));
        }
    }

    QWidget& mForm;
    std::vector<FormFinding> mFindings;
};

/// Ends the program with a message when a resize does not settle in time: a hung form would
/// otherwise hold the whole test program until its time-out, without saying which form it was.
class Watchdog {
public:
    // The text is made in the calling thread before the watching thread starts, so watch() reads a
    // finished string that nobody changes.
    Watchdog(const QString& name, const QString& size)
        : mWhat(QStringLiteral("%1 at %2").arg(name, size).toStdString()), mThread([this] { watch(); }) {}
    ~Watchdog() {
        {
            // The flag is set under the lock so that the change cannot fall between the watcher's
            // test and its sleep and be missed. The lock must be gone before join(), because the
            // watcher needs it to wake and leave.
            std::lock_guard lock(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        mThread.join();
    }

private:
    void watch() {
        std::unique_lock lock(mMutex);
        // The condition is tested before the first sleep and after each wake, so neither an early
        // end nor a stray wake-up does harm. The wait is false only when the time has run out and
        // the work is still not done.
        if (!mWake.wait_for(lock, kSettleLimit, [this] { return mDone; })) {
            std::fprintf(stderr, "form gallery: %s did not settle within %lld s\n", mWhat.c_str(),
                         static_cast<long long>(kSettleLimit.count()));
            // abort() does not promise to write out buffered output, so the message is flushed
            // first.
            std::fflush(stderr);
            std::abort();
        }
    }

    std::string mWhat;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    // Declared last because members are made in this order: the thread starts at once and uses the
    // text, the mutex, the condition and the flag above.
    std::thread mThread;
};

void settle() {
    // One event often posts the next: a resize asks for a new layout, which resizes children,
    // which repaint. A single pass would leave the form half way, so several rounds are run. The
    // 20 ms limit each call to processEvents(), so a form that keeps posting events cannot hold it
    // for long.
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::sendPostedEvents();
        // Replaced chart items go by deferred deletion, which the program's event loop runs
        // between events but a nested processEvents() never does.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Tells whether the window and its layout followed a resize. The window may rightly refuse part of
// it, so the request is first put within the form's limits: 1366 x 728 asked of a form at least
// 1400 wide should give 1400 x 728.
std::vector<FormFinding> checkTaken(QWidget& form, QSize requested) {
    std::vector<FormFinding> out;
    const QSize expected = requested.expandedTo(form.minimumSize()).boundedTo(form.maximumSize());
    if (form.size() != expected)
        out.push_back(
            {FormFinding::Kind::SizeNotTaken, pathOf(&form, &form),
             QStringLiteral("asked for %1, window is %2").arg(sizeText(requested), sizeText(form.size())),
             QString()});
    // The window can have the right size while its layout still holds the old one, so the two are
    // compared as well. Only sizes count here, not positions.
    if (QLayout* layout = form.layout()) {
        // A layout's menu bar sits above the room the layout lays out.
        QRect room = form.contentsRect();
        // bottom() of a QRect is its last row of pixels, so the room starts one below. A bar of 22
        // px at the top ends at row 21 and the room begins at 22. Setting the top also makes the
        // rectangle lower.
        if (const QWidget* bar = layout->menuBar(); bar && bar->isVisible())
            room.setTop(bar->geometry().bottom() + 1);
        if (layout->geometry().size() != room.size())
            out.push_back({FormFinding::Kind::SizeNotTaken, pathOf(&form, &form),
                           QStringLiteral("layout is %1 in a window of %2")
                               .arg(sizeText(layout->geometry().size()), sizeText(room.size())),
                           QString()});
    }
    return out;
}

/// The program gives a window its accelerators each time it shows (plat::ui::installAcceleratorManager).
/// The gallery looks at a form as the program shows it, then gives the captions it changed back,
/// so the test goes on with the captions it knows.
class AcceleratorsGiven {
public:
    // The captions are noted before the accelerators are given, and only those that changed are
    // kept. Guarded pointers are used because a button or an action may be deleted while the
    // gallery runs.
    explicit AcceleratorsGiven(QWidget& form) {
        std::vector<std::pair<QPointer<QObject>, QString>> before;
        for (QAbstractButton* b : form.findChildren<QAbstractButton*>())
            before.emplace_back(b, b->text());
        for (QAction* a : form.findChildren<QAction*>())
            before.emplace_back(a, a->text());
        plat::ui::assignAccelerators(&form);
        for (auto& [object, text] : before) {
            // textOf() gives an empty text for an object that is gone, so the object is tested as
            // well before the difference counts as a change.
            const QString now = textOf(object);
            if (object && now != text)
                mChanged.push_back({object, text, now});
        }
    }
    ~AcceleratorsGiven() {
        for (const Changed& c : mChanged) {
            // A caption that is no longer the one given was changed by the form itself in the
            // meantime. Putting the old text back would undo that, so it is left alone.
            if (!c.object || textOf(c.object) != c.given)
                continue;
            if (auto* b = qobject_cast<QAbstractButton*>(c.object))
                b->setText(c.before);
            else if (auto* a = qobject_cast<QAction*>(c.object))
                a->setText(c.before);
        }
    }
    AcceleratorsGiven(const AcceleratorsGiven&) = delete;
    AcceleratorsGiven& operator=(const AcceleratorsGiven&) = delete;

private:
    struct Changed {
        QPointer<QObject> object;
        QString before;
        QString given;
    };
    // Buttons and actions share no base class with a text, so each is tried in turn.
    static QString textOf(const QObject* o) {
        if (const auto* b = qobject_cast<const QAbstractButton*>(o))
            return b->text();
        if (const auto* a = qobject_cast<const QAction*>(o))
            return a->text();
        return {};
    }
    std::vector<Changed> mChanged;
};

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3").arg(r.x()).arg(r.y()).arg(sizeText(r.size()));
}

/// Windows that come and go with a click and are placed by Qt beside what they belong to.
bool isTransient(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || qobject_cast<const QMenu*>(w);
}

} // namespace

// Makes two independent tests, and one window can fail both: whether it stands within the free
// area of its screen, and whether it could fit there at all once a desktop's frame is around it. A
// hidden window or one without a screen gives no findings.
std::vector<FormFinding> checkOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen || !window.isVisible())
        return {};
    const QRect room = screen->availableGeometry();
    std::vector<FormFinding> out;
    const QRect frame = window.frameGeometry();
    if (!room.contains(frame))
        out.push_back(
            {FormFinding::Kind::OffScreen, pathOf(&window, &window),
             QStringLiteral("its frame at %1 lies outside the area %2 that screen %3 leaves windows")
                 .arg(rectText(frame), rectText(room), screen->name()),
             QString()});
    // The platform the tests run on may draw no frame, in which case frameGeometry() is no larger
    // than the window. The frame is therefore added by hand, so a window that just fills the
    // screen here is still reported.
    const QSize framed = window.size().grownBy(kWindowFrame);
    if (framed.width() > room.width() || framed.height() > room.height())
        out.push_back(
            {FormFinding::Kind::OffScreen, pathOf(&window, &window),
             QStringLiteral(
                 "%1 in a desktop's frame and title bar is %2, more than the %3 screen %4 leaves windows")
                 .arg(sizeText(window.size()), sizeText(framed), sizeText(room.size()), screen->name()),
             QString()});
    return out;
}

// Presses Alt with each accelerator shown, which needs the window to be active. The captions are
// taken as they are, so accelerators have to be given before, as runFormGallery() does.
std::vector<FormFinding> checkAccelerators(QWidget& window) {
    std::vector<FormFinding> out;
    for (const QString& problem : deadAcceleratorsShown(&window))
        out.push_back({FormFinding::Kind::DeadAccelerator, pathOf(&window, &window), problem, QString()});
    return out;
}

// Recognises the screen by its full size, not by the free area, which a panel may reduce. The
// result is null when the platform offers no such screen, and callers must allow for that.
QScreen* laptopScreen() {
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry().size() == QSize(1366, 768))
            return s;
    return nullptr;
}

// The window's frame is taken off the free area, so window and frame together fill it and pass
// checkOnScreen(). Without a laptop screen the window is still shown, at the place and size Qt
// chooses.
std::unique_ptr<QMainWindow> mainWindowOnLaptop() {
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName(QStringLiteral("mainWindowOnLaptop"));
    window->setWindowTitle(QStringLiteral("KELB7"));
    if (QScreen* screen = laptopScreen()) {
        window->setScreen(screen);
        window->setGeometry(screen->availableGeometry().marginsRemoved(kWindowFrame));
    }
    window->show();
    settle();
    return window;
}

void placeOnLaptop(QWidget& window) {
    QScreen* screen = laptopScreen();
    if (!screen)
        return;
    window.setScreen(screen);
    // Puts centre on centre. On a free area of 1366 x 768 at 0,0 the centre is 682,383; a window
    // of 400 x 300 has its own at 199,149, so it moves to 483,234.
    window.move(screen->availableGeometry().center() - window.rect().center());
}

// Sees the events of the whole program through a filter on the application, so dialogs opened deep
// inside the code under test are checked without the test holding a pointer to them. Filtering
// starts and ends with this object's life.
class ScreenWatch::Filter : public QObject {
public:
    Filter() { qApp->installEventFilter(this); }
    ~Filter() override { qApp->removeEventFilter(this); }

    void look(QWidget* window) {
        if (!window)
            return;
        // Windows are listed once by object name, in the order they first showed. Windows without
        // a name share one empty entry.
        if (!mShown.contains(window->objectName()))
            mShown << window->objectName();
        // A window is looked at twice for each showing, so a finding already known by its widget
        // and text is dropped. If the window moved in between, the text has other numbers and both
        // findings stay.
        for (FormFinding& f : checkOnScreen(*window))
            if (mSeen.insert({f.widget, f.detail}).second)
                mFindings.push_back(std::move(f));
    }

    std::vector<FormFinding> mFindings;
    std::set<std::pair<QString, QString>> mSeen;
    QStringList mShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Sent once the window is shown and placed (a dialog places itself in its show event).
        if (event->type() != QEvent::ShowToParent || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // Child widgets get this event too, so anything that is not a window is let through.
        if (!w->isWindow() || isTransient(w))
            return false;
        // As it opens, and again once the events it posted as it showed have run.
        look(w);
        // A form can resize or move itself in events posted while it opens. The timer has this
        // filter as its context and so does not fire after the filter is gone; the guarded pointer
        // becomes null if the window was deleted first, which look() accepts.
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(w)] { look(window); });
        return false;
    }
};

ScreenWatch::ScreenWatch() : mFilter(std::make_unique<Filter>()) {}

// Defaulted here, after Filter is defined, because destroying the filter needs the complete type.
ScreenWatch::~ScreenWatch() = default;

std::vector<FormFinding> ScreenWatch::findings() const {
    // The second looks wait on zero timers, so events are run before the findings are read;
    // otherwise those of the window shown last could be missing. The call therefore lets other
    // pending events run too, although it is const.
    settle();
    return mFilter->mFindings;
}

QStringList ScreenWatch::windowsShown() const {
    return mFilter->mShown;
}

// runFormGallery() picks these by index, so the order matters: the opening size first, then
// growing. The names also go into the findings and the picture files.
std::vector<GallerySize> gallerySizes(QSize opening) {
    return {{QStringLiteral("opening"), opening},
            {QStringLiteral("1366x728"), QSize(1366, 728)},
            {QStringLiteral("1920x1080"), QSize(1920, 1080)}};
}

QString kindName(FormFinding::Kind kind) {
    // There is no default branch, so a compiler that checks switches can point out a kind added
    // without a name. A value outside the kinds gives an empty text.
    switch (kind) {
    case FormFinding::Kind::Outside:
        return QStringLiteral("outside");
    case FormFinding::Kind::TextCut:
        return QStringLiteral("text cut");
    case FormFinding::Kind::Overlap:
        return QStringLiteral("overlap");
    case FormFinding::Kind::NotInLayout:
        return QStringLiteral("not in a layout");
    case FormFinding::Kind::SizeNotTaken:
        return QStringLiteral("size not taken");
    case FormFinding::Kind::TitleCut:
        return QStringLiteral("title cut");
    case FormFinding::Kind::MinimumTooLarge:
        return QStringLiteral("minimum too large");
    case FormFinding::Kind::DeadAccelerator:
        return QStringLiteral("dead accelerator");
    case FormFinding::Kind::OffScreen:
        return QStringLiteral("off the screen");
    }
    return QString();
}

QString describe(const std::vector<FormFinding>& findings) {
    QStringList lines;
    // One line for each finding, such as "[opening] title cut: form: ..."; the bracket is left out
    // for a finding that belongs to no size. The four parts go in with a single arg() call, so a
    // "%1" within a caption is not taken for a place to fill.
    for (const FormFinding& f : findings)
        lines << QStringLiteral("%1%2: %3: %4")
                     .arg(f.size.isEmpty() ? QString() : QStringLiteral("[%1] ").arg(f.size),
                          kindName(f.kind), f.widget, f.detail);
    return lines.join(QLatin1Char('\n'));
}

std::vector<FormFinding> checkForm(QWidget& form) {
    return Checker(form).run();
}

std::vector<FormFinding> checkEditsShowTheirText(QWidget& root,
                                                 const std::vector<const QLineEdit*>& mayScroll) {
    std::vector<FormFinding> out;
    for (const QLineEdit* edit : root.findChildren<QLineEdit*>()) {
        // Edits named in \p mayScroll are expected to hold more than they show, such as a long
        // path, and are passed over.
        if (!edit->isVisible() || edit->text().isEmpty() ||
            std::find(mayScroll.begin(), mayScroll.end(), edit) != mayScroll.end())
            continue;
        // initFrom() fills in only what all widgets share. The style also needs the frame's width
        // to work out the contents, and an edit without a frame has 0.
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.lineWidth =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        // The room the edit draws its text in: its contents less its text margins and the two
        // pixels a line edit keeps beside the text on each side.
        const QRect room = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &opt, edit)
                               .marginsRemoved(edit->textMargins());
        const int has = room.width() - 2 * 2;
        // The text is measured as it is drawn, which for a password is the row of mask characters,
        // while the finding quotes the edit's own text. With contents of 100 px there are 96 for
        // the text, so one of 97 is reported.
        const int needed = edit->fontMetrics().horizontalAdvance(edit->displayText());
        if (needed > has)
            out.push_back(
                {FormFinding::Kind::TextCut, pathOf(edit, root.window()),
                 QStringLiteral("\"%1\" needs %2 px, has %3 px").arg(edit->text()).arg(needed).arg(has),
                 QString()});
    }
    return out;
}

std::vector<FormFinding> checkListsShowTheirTexts(QWidget& root) {
    // Only lists in \p root are checked, but the paths start at its window, so findings read the
    // same way as those of checkForm().
    return Checker(*root.window()).runLists(root);
}

std::vector<FormFinding> checkMinimumSize(QWidget& form) {
    // A minimum set on the form wins, side by side. Where it is 0 the layout's hint applies: a set
    // minimum of 800 x 0 with a hint of 640 x 500 gives 800 x 500.
    QSize least = form.minimumSize();
    // Without a layout the hint is QSize(), which is -1 on both sides; the std::max below turns
    // that into 0, so such a form passes unless it sets a minimum itself.
    const QSize hint = form.layout() ? form.minimumSizeHint() : QSize();
    if (least.width() == 0)
        least.setWidth(std::max(0, hint.width()));
    if (least.height() == 0)
        least.setHeight(std::max(0, hint.height()));
    if (least.width() <= kLargestMinimumWidth && least.height() <= kLargestMinimumHeight)
        return {};
    return {{FormFinding::Kind::MinimumTooLarge, pathOf(&form, &form),
             QStringLiteral("minimum %1 is larger than %2")
                 .arg(sizeText(least), sizeText(QSize(kLargestMinimumWidth, kLargestMinimumHeight))),
             QString()}};
}

// The scripted dialogs answer without showing a box, so the boxes are built again here from what
// was recorded and put through the gallery one by one. Other kinds of dialogs are passed over and
// do not count in the numbering.
std::vector<FormFinding> runFormGalleryOnBoxesShown(const ScriptedDialogs& dialogs, const QString& name) {
    using Kind = ScriptedDialogs::Shown::Kind;
    std::vector<FormFinding> out;
    int n = 0;
    for (const ScriptedDialogs::Shown& shown : dialogs.shown()) {
        if (shown.kind != Kind::Message && shown.kind != Kind::Error && shown.kind != Kind::Dialog)
            continue;
        // Only a recorded dialog carries a type of its own; an error gets the error type and a
        // plain message the custom one. A record without buttons gets OK.
        const plat::ui::MessageType type = shown.kind == Kind::Error    ? plat::ui::MessageType::Error
                                           : shown.kind == Kind::Dialog ? shown.type
                                                                        : plat::ui::MessageType::Custom;
        const auto box = plat::ui::makeMessageBox(
            shown.text, type, shown.buttons ? shown.buttons : int(plat::ui::DialogButton::OK), shown.captions,
            shown.title, nullptr);
        const QString boxName = QStringLiteral("%1-message-%2").arg(name).arg(++n);
        for (FormFinding& f : runFormGallery(*box, boxName)) {
            // The box's name is put before the size so that the findings of several boxes can be
            // told apart in one list.
            f.size = boxName + QLatin1Char(' ') + f.size;
            out.push_back(std::move(f));
        }
    }
    return out;
}

QString galleryFolder() {
    const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/forms");
    QDir().mkpath(folder);
    return folder;
}

// Takes a form through the sizes and back, checking it at each step and saving a picture of each
// size once. The form is shown if it was hidden and stays shown; a form that takes its sizes ends
// at the opening size again.
std::vector<FormFinding> runFormGallery(QWidget& form, const QString& name) {
    if (!form.isVisible()) {
        Watchdog watch(name, QStringLiteral("opening"));
        form.show();
        settle();
    }
    // Lives until the function returns, so every check and picture below sees the captions with
    // their accelerators, and the old captions come back on every way out.
    const AcceleratorsGiven accelerators(form);
    const QSize opening = form.size();
    const std::vector<GallerySize> sizes = gallerySizes(opening);
    // Equal limits mean the form cannot be resized, so the larger sizes would only give findings
    // about a size not taken.
    const bool fixed = form.minimumSize() == form.maximumSize();
    std::vector<GallerySize> route;
    if (fixed)
        route = {sizes[0]};
    else
        route = {sizes[0], sizes[1], sizes[2], sizes[1], sizes[0]};

    std::vector<FormFinding> out;
    std::set<std::tuple<int, QString, QString, QString>> seen;
    std::set<QString> pictured;
    // The second visit to a size repeats the findings of the first. Since the size is part of the
    // key, only new ones are added on the way back, while the same fault at another size is kept.
    const auto keep = [&](std::vector<FormFinding> found, const QString& size) {
        for (FormFinding& f : found) {
            f.size = size;
            if (seen.insert({int(f.kind), f.widget, f.detail, f.size}).second)
                out.push_back(std::move(f));
        }
    };
    // These do not depend on the route and are made once, before the first resize, while the form
    // still stands as it opened. The least size belongs to no size of the route, hence the empty
    // name.
    keep(checkMinimumSize(form), QString());
    keep(checkOnScreen(form), sizes[0].name);
    keep(checkAccelerators(form), sizes[0].name);
    for (const GallerySize& step : route) {
        {
            // The block ends the watch before the checks start, so only the resize and its events
            // count against the limit.
            Watchdog watch(name, step.name);
            form.resize(step.size);
            settle();
        }
        keep(checkTaken(form, step.size), step.name);
        keep(checkForm(form), step.name);
        // insert() tells whether the name is new, so the picture shows the first visit and the way
        // back does not overwrite it.
        if (pictured.insert(step.name).second) {
            const QString path =
                QDir(galleryFolder()).filePath(QStringLiteral("%1-%2.png").arg(name, step.name));
            if (!form.grab().save(path))
                out.push_back({FormFinding::Kind::SizeNotTaken, pathOf(&form, &form),
                               QStringLiteral("picture not saved: ") + path, step.name});
        }
    }
    return out;
}

// Runs the whole gallery once for each innermost tab page, since checkForm() sees only pages in
// front. A form without tab widgets gets a single plain run.
std::vector<FormFinding> runFormGalleryOnEveryPage(QWidget& form, const QString& name) {
    const QList<QTabWidget*> controls = form.findChildren<QTabWidget*>();
    if (controls.isEmpty())
        return runFormGallery(form, name);
    // The form has to be shown before the pages are gone through, because a page of a hidden form
    // is never visible and would be skipped below.
    if (!form.isVisible()) {
        Watchdog watch(name, QStringLiteral("opening"));
        form.show();
        settle();
    }
    std::vector<std::pair<QTabWidget*, int>> before;
    for (QTabWidget* t : controls)
        before.emplace_back(t, t->currentIndex());
    std::vector<FormFinding> out;
    for (QTabWidget* control : controls)
        for (int i = 0; i < control->count(); ++i) {
            QWidget* page = control->widget(i);
            // A page that holds tab widgets is not run by itself: the pages inside it each get a
            // run, with this one in view around them. Hidden and disabled tabs cannot be reached
            // by a user and are left out.
            if (!control->isTabVisible(i) || !control->isTabEnabled(i) ||
                !page->findChildren<QTabWidget*>().isEmpty())
                continue;
            // Bring up the page and every page around it.
            control->setCurrentIndex(i);
            // A tab widget keeps its pages in a stacked widget, so a page's grandparent is the tab
            // widget. The walk goes up from the control, and indexOf() confirms that the widget is
            // a page before it is brought to the front.
            for (QWidget* w = control; w && w != &form; w = w->parentWidget()) {
                QWidget* stack = w->parentWidget();
                auto* around = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr);
                if (around && around->indexOf(w) >= 0)
                    around->setCurrentWidget(w);
            }
            // Bringing up the tabs is not enough when something else around them is hidden, such
            // as a panel or the tab widget itself. A run would then check another page under this
            // one's name.
            if (!page->isVisible())
                continue;
            // The page's name goes into the picture's file name. Without an object name the
            // caption serves, with blanks replaced: "Cut && Fill" gives "Cut_&_Fill".
            QString pageName = page->objectName();
            if (pageName.isEmpty())
                pageName = withoutMnemonic(control->tabText(i))
                               .simplified()
                               .replace(QLatin1Char(' '), QLatin1Char('_'));
            for (FormFinding& f : runFormGallery(form, name + QLatin1Char('-') + pageName)) {
                f.size = f.size.isEmpty() ? pageName : pageName + QLatin1Char(' ') + f.size;
                out.push_back(std::move(f));
            }
        }
    // Each run leaves other pages in front, so the pages noted at the start are put back for the
    // test that goes on with the form.
    for (const auto& [t, index] : before)
        t->setCurrentIndex(index);
    return out;
}

} // namespace kelb::test

// The shared helpers that work on widgets: grid column widths, the iso-aspect chart layout,
// keeping the window alive in loops, opening a written document.
#include "app/kelb_utils_forms.h"

#include <QAbstractProxyModel>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QLocale>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "app/datamod.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/ui/handler_boundary.h"

namespace kelb {

int PlainTextLogMemo::lineCount() const {
    // An empty memo still holds one empty block.
    if (!mMemo || mMemo->document()->isEmpty())
        return 0;
    return mMemo->document()->blockCount();
}

void PlainTextLogMemo::clear() {
    if (mMemo)
        mMemo->clear();
}

void PlainTextLogMemo::appendLine(const QString& line) {
    if (mMemo)
        mMemo->appendPlainText(line);
}

plat::ui::HandlerBoundary MakeHandlerBoundary(AppContext& context) {
    return plat::ui::HandlerBoundary(context.dialogs, context.log.logger());
}

bool RunReshowingList(AppContext& context, const plat::db::Query& list, const std::function<void()>& body,
                      const std::function<void()>& reshow) {
    const plat::ui::HandlerBoundary boundary = MakeHandlerBoundary(context);
    if (boundary.run(body))
        return true;
    // A connection that went away under the body has been told of: the list waits for the next
    // command, which connects again.
    plat::db::Database& db = context.DMMain->RIDEVI;
    if (!list.active() && db.connected() && !db.connectionLost())
        boundary.run(reshow);
    return false;
}

void FollowMasters(QObject* owner, std::initializer_list<MasterDetails> tree, std::function<bool()> quiet,
                   std::function<void(const std::function<void()>&)> run) {
    for (const auto& [master, details] : tree) {
        QObject::connect(master, &plat::db::Query::reset, owner,
                         [master = master, list = details, quiet, run] {
                             if (!master->active() || quiet())
                                 return;
                             run([&] {
                                 for (plat::db::Query* q : list)
                                     if (!q->active())
                                         q->open();
                             });
                         });
    }
}

void EditBrowsedRecord(plat::db::Query& dataset) {
    if (dataset.active() && !dataset.isEmpty() && dataset.state() == plat::db::DataSetState::Browse)
        dataset.edit();
}

void PostPendingEdit(plat::db::Query& dataset) {
    if (dataset.state() == plat::db::DataSetState::Edit)
        dataset.post();
}

void CancelPendingEdit(plat::db::Query& dataset) {
    if (dataset.state() == plat::db::DataSetState::Edit)
        dataset.cancel();
}

bool ScenarioReadyForRun(AppContext& context, plat::db::Query& list, plat::db::Query& scenario) {
    if (!list.active() || list.isEmpty() || !scenario.active() || scenario.isEmpty()) {
        ShowStandardMessage(context.dialogs, 4, QStringLiteral("Scenario"));
        return false;
    }
    PostPendingEdit(scenario);
    return true;
}

void ReportDatasetErrors(AppContext& context, QObject* owner,
                         std::initializer_list<plat::db::Query*> datasets) {
    for (plat::db::Query* q : datasets)
        QObject::connect(q, &plat::db::Query::error, owner, [&context](const QString& message) {
            MakeHandlerBoundary(context).report(message);
        });
}

void FitGridColumns(QTableView* grid) {
    if (!grid || !grid->model())
        return;
    QHeaderView* header = grid->horizontalHeader();
    const int columns = grid->model()->columnCount();
    int visible = 0;
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        ++visible;
        total += header->sectionSize(c);
    }
    if (visible == 0)
        return;
    const int delta = (grid->width() - 25 - total) / visible;
    for (int c = 0; c < columns; ++c)
        if (!grid->isColumnHidden(c))
            header->resizeSection(c, std::max(0, header->sectionSize(c) + delta));
}

namespace {

// Runs \p work once the events queued now are handled, while \p owner lives; calls made before it
// runs add nothing (\p pending, a member of \p owner, says that one is queued).
void RunOnceLater(QObject* owner, bool& pending, std::function<void()> work) {
    if (pending)
        return;
    pending = true;
    QMetaObject::invokeMethod(
        owner,
        [&pending, work = std::move(work)] {
            pending = false;
            work();
        },
        Qt::QueuedConnection);
}

// The helper of type \p Helper among the children of \p owner, null when it has none. The helpers
// below have no meta-object of their own, so findChild() cannot tell them from other children.
template <class Helper> Helper* HelperOf(const QObject* owner) {
    for (QObject* child : owner->children())
        if (auto* helper = dynamic_cast<Helper*>(child))
            return helper;
    return nullptr;
}

// Keeps one column of a grid as wide as its own width plus the room the view has beside the
// columns. A child of the grid; its own resizes are told apart from the user's and the code's.
class ColumnRoom : public QObject {
public:
    ColumnRoom(QTableView* grid, int column) : QObject(grid), mGrid(grid), mColumn(column), mWanted(column) {
        QHeaderView* header = grid->horizontalHeader();
        connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (mFitting)
                return;
            if (logical == mColumn)
                mOwnWidth = size;
            fit();
        });
        // Sections come back at their default width when the rows are read again: the column's
        // own width is taken anew.
        connect(header, &QHeaderView::sectionCountChanged, this, [this] {
            mOwnWidth = -1;
            fitLater();
        });
        grid->viewport()->installEventFilter(this);
    }

    /// Moves the room to \p column (-1: to none) once the view is laid out.
    void setColumn(int column) {
        mWanted = column;
        fitLater();
    }
    /// The column that takes the room, and its own width (-1 while not known).
    int column() const { return mColumn; }
    int ownWidth() const { return mOwnWidth; }

private:
    void fit() {
        QHeaderView* header = mGrid->horizontalHeader();
        if (mColumn < 0 || mColumn >= header->count() || header->isSectionHidden(mColumn))
            return;
        // A header that stretches its last section gives that one the room itself.
        if (header->stretchLastSection() && mColumn == header->logicalIndex(header->count() - 1))
            return;
        if (mOwnWidth < 0)
            mOwnWidth = header->sectionSize(mColumn);
        const int others = header->length() - header->sectionSize(mColumn);
        const int room = mGrid->viewport()->width() - others - mOwnWidth;
        resize(mOwnWidth + std::max(0, room));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == mGrid->viewport())
            fitLater();
        return QObject::eventFilter(watched, event);
    }

private:
    // Sections resized while the view lays itself out (its resize, a reset of its rows) would
    // make it put off fetching the rows it shows: the column follows once that is done.
    void fitLater() {
        RunOnceLater(this, mFitPending, [this] {
            if (mWanted != mColumn) {
                restore();
                mColumn = mWanted;
                mOwnWidth = -1;
            }
            fit();
        });
    }
    void restore() {
        QHeaderView* header = mGrid->horizontalHeader();
        if (mOwnWidth >= 0 && mColumn >= 0 && mColumn < header->count())
            resize(mOwnWidth);
    }
    void resize(int width) {
        QHeaderView* header = mGrid->horizontalHeader();
        if (header->sectionSize(mColumn) == width)
            return;
        mFitting = true;
        header->resizeSection(mColumn, width);
        mFitting = false;
    }

    QTableView* mGrid;
    int mColumn;
    int mWanted;
    int mOwnWidth = -1;
    bool mFitting = false;
    bool mFitPending = false;
};

} // namespace

void GiveRoomToColumn(QTableView* grid, int column) {
    if (!grid)
        return;
    if (ColumnRoom* room = HelperOf<ColumnRoom>(grid))
        room->setColumn(column);
    else if (column >= 0)
        (new ColumnRoom(grid, column))->setColumn(column);
}

namespace {

// A view's model can be replaced under the helpers that follow it: \p watcher drops what it
// connected to the model it followed and follows \p current. Returns \p current when the caller
// has to connect to it, null when nothing changed or the view has no model.
QAbstractItemModel* FollowNewModel(QObject* watcher, QPointer<QAbstractItemModel>& followed,
                                   QAbstractItemModel* current) {
    if (current == followed)
        return nullptr;
    if (followed)
        QObject::disconnect(followed, nullptr, watcher, nullptr);
    followed = current;
    return current;
}

// Widens the columns of a grid to their captions and the texts of the rows it has read.
class ColumnTexts : public QObject {
public:
    explicit ColumnTexts(QTableView* grid) : QObject(grid), mGrid(grid) {
        connect(grid->horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this] { fitLater(); });
        // A grid on a page not shown has no width of its own yet: it is fitted once shown.
        grid->installEventFilter(this);
        watch();
    }

    void watch() {
        QAbstractItemModel* model = FollowNewModel(this, mModel, mGrid->model());
        if (!model)
            return;
        connect(model, &QAbstractItemModel::modelReset, this, [this] { fitLater(); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first) {
            if (first < kRowsMeasured)
                fitLater();
        });
        fitLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == mGrid && event->type() == QEvent::Show && mUnfitted)
            fitLater();
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int kRowsMeasured = 200;

    void fitLater() {
        RunOnceLater(this, mPending, [this] { fit(); });
    }

    void fit() {
        QAbstractItemModel* model = mGrid->model();
        QHeaderView* header = mGrid->horizontalHeader();
        if (!model)
            return;
        mUnfitted = !mGrid->isVisible();
        if (mUnfitted)
            return;
        const int margins =
            2 * (mGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, mGrid) + 1);
        QLocale locale = mGrid->locale();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        const QFontMetrics metrics(mGrid->font());
        const int rows = std::min(model->rowCount(), kRowsMeasured);
        const int stretched = header->stretchLastSection() ? header->logicalIndex(header->count() - 1) : -1;
        const ColumnRoom* takesRoom = HelperOf<ColumnRoom>(mGrid);
        for (int column = 0; column < model->columnCount() && column < header->count(); ++column) {
            if (header->isSectionHidden(column) || column == stretched)
                continue;
            const int has = header->sectionSize(column);
            if (!header->isHidden() && header->sectionSizeHint(column) > has)
                header->resizeSection(column, header->sectionSizeHint(column));
            int texts = 0;
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = model->index(row, column);
                const QVariant value = index.data(Qt::DisplayRole);
                if (value.isNull() || index.data(Qt::CheckStateRole).isValid())
                    continue;
                auto* delegate = qobject_cast<QStyledItemDelegate*>(mGrid->itemDelegateForIndex(index));
                const QString text = delegate ? delegate->displayText(value, locale) : value.toString();
                texts = std::max(texts, metrics.horizontalAdvance(text) + margins + 2);
            }
            int width = header->sectionSize(column);
            int length = header->length();
            // The column that takes the room beside the others is measured at its own width, so
            // that its texts widen it however the view's room has stretched it or left it.
            if (takesRoom && takesRoom->column() == column && takesRoom->ownWidth() >= 0) {
                length += takesRoom->ownWidth() - width;
                width = takesRoom->ownWidth();
            }
            if (texts <= width)
                continue;
            const int view = mGrid->viewport()->width();
            const bool scrolls = length > view;
            const int room = view - length;
            if (scrolls || texts - width <= room)
                header->resizeSection(column, texts);
            else if (room > 0)
                header->resizeSection(column, width + room);
        }
    }

    QTableView* mGrid;
    QPointer<QAbstractItemModel> mModel;
    bool mPending = false;
    bool mUnfitted = false;
};

} // namespace

void FitColumnsToTexts(QTableView* grid) {
    if (!grid)
        return;
    if (ColumnTexts* texts = HelperOf<ColumnTexts>(grid))
        texts->watch();
    else
        new ColumnTexts(grid);
}

namespace {

// Sizes the panes of a splitter whose first pane holds a list: see GiveListItsRoom. A child of the
// splitter.
class ListRoom : public QObject {
public:
    ListRoom(QSplitter* split, QTableView* list) : QObject(split), mSplit(split), mList(list) {
        split->installEventFilter(this);
        // The user's width stands once the handle has been moved.
        connect(split, &QSplitter::splitterMoved, this, [this] { mUserWidth = true; });
        watch();
    }

    void watch() {
        QAbstractItemModel* model = FollowNewModel(this, mModel, mList->model());
        if (!model)
            return;
        connect(model, &QAbstractItemModel::modelReset, this, [this] { fitLater(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { fitLater(); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { fitLater(); });
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { fitLater(); });
        fitLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == mSplit && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            fitLater();
        return QObject::eventFilter(watched, event);
    }

private:
    void fitLater() {
        if (!mUserWidth)
            RunOnceLater(this, mPending, [this] { fit(); });
    }

    // The width the list's columns need for their captions and the texts of the rows in view, with
    // what the first pane has beside the list.
    int listNeeds() const {
        QHeaderView* header = mList->horizontalHeader();
        // The view measures the rows it shows (QTableView keeps the measure to itself).
        const QAbstractItemView* rows = mList;
        const ColumnRoom* room = HelperOf<ColumnRoom>(mList);
        int last = -1;
        for (int visual = header->count() - 1; visual >= 0 && last < 0; --visual)
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                last = header->logicalIndex(visual);
        int columns = 0;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            // A column's own width: a section that takes the list's room has none beyond its caption.
            int own = header->sectionSize(c);
            if (header->stretchLastSection() && c == last)
                own = header->isHidden() ? 0 : header->sectionSizeHint(c);
            else if (room && room->column() == c && room->ownWidth() >= 0)
                own = room->ownWidth();
            columns += std::max(own, rows->sizeHintForColumn(c));
        }
        const int vertical = mList->verticalHeader()->isVisible() ? mList->verticalHeader()->width() : 0;
        // The vertical bar's room wherever the rows are more than the view holds, also while a new
        // reading of the rows (a posted edit) has hidden the bar for a moment.
        const QScrollBar* rowsBar = mList->verticalScrollBar();
        const Qt::ScrollBarPolicy policy = mList->verticalScrollBarPolicy();
        const bool barShown =
            policy == Qt::ScrollBarAlwaysOn ||
            (policy != Qt::ScrollBarAlwaysOff &&
             (rowsBar->isVisible() || mList->verticalHeader()->length() > mList->viewport()->height()));
        const int bar = !barShown ? 0
                        : rowsBar->isVisible()
                            ? rowsBar->width()
                            : mList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, rowsBar);
        const int beside = mSplit->widget(0)->width() - mList->width();
        return columns + vertical + bar + 2 * mList->frameWidth() + beside;
    }

    // The width the second pane asks for: its own size hint, and each page of its scroll areas at
    // its size hint with what the pane has around that area's view (measured while it is shown).
    int paneNeeds() {
        QWidget* pane = mSplit->widget(1);
        int needs = pane->sizeHint().width();
        for (QScrollArea* area : pane->findChildren<QScrollArea*>()) {
            if (!area->widget())
                continue;
            if (area->isVisible()) {
                const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
                mAround[area] = pane->width() - area->width() + 2 * area->frameWidth() + bar;
            }
            if (const auto around = mAround.find(area); around != mAround.end())
                needs = std::max(needs, area->widget()->sizeHint().width() + around->second);
        }
        return needs;
    }

    // A page brought up may ask for more room: its page controls are followed (the pane's pages
    // are filled after it is made).
    void followPages() {
        QWidget* pane = mSplit->widget(1);
        QList<QTabWidget*> controls = pane->findChildren<QTabWidget*>();
        if (auto* own = qobject_cast<QTabWidget*>(pane))
            controls << own;
        for (QTabWidget* pages : controls)
            if (mFollowed.insert(pages).second)
                connect(pages, &QTabWidget::currentChanged, this, [this] { fitLater(); });
    }

    void fit() {
        if (mUserWidth || !mSplit->isVisible() || mSplit->count() != 2)
            return;
        followPages();
        const QList<int> sizes = mSplit->sizes();
        if (mLeast < 0)
            mLeast = sizes[0];
        const int total = sizes[0] + sizes[1];
        const int room = total - paneNeeds();
        const int width = std::max(
            {mLeast, std::min({listNeeds(), room, total / 3}), mSplit->widget(0)->minimumSizeHint().width()});
        if (width != sizes[0] && width < total)
            mSplit->setSizes({width, total - width});
    }

    QSplitter* mSplit;
    QTableView* mList;
    QPointer<QAbstractItemModel> mModel;
    std::map<const QScrollArea*, int> mAround;
    std::set<const QTabWidget*> mFollowed;
    int mLeast = -1;
    bool mPending = false;
    bool mUserWidth = false;
};

} // namespace

void GiveListItsRoom(QSplitter* split, QTableView* list) {
    if (!split || !list || split->count() != 2)
        return;
    if (ListRoom* room = HelperOf<ListRoom>(split))
        room->watch();
    else
        new ListRoom(split, list);
}

void AutoSizeGridColumn(QTableView* grid, int column, plat::Feedback* feedback) {
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model || column < 0 || column >= model->columnCount())
        return;
    const QFontMetrics metrics(grid->font());
    const int rows = model->rowCount();
    // Measuring every text of a sheet of 100,000 rows takes seconds: the texts are first sized by
    // the sum of their characters' advances (kept per character), and only the widest so sized are
    // measured as a whole, which kerning changes by a pixel or two at most. The texts are not kept
    // meanwhile: a model may make them only when asked, and a column of a million would not fit.
    std::vector<int> sums(static_cast<std::size_t>(rows));
    QHash<QChar, int> advances;
    for (int r = 0; r < rows; ++r) {
        if (feedback && r % 8192 == 0) {
            if (feedback->isCanceled())
                throw plat::Abort();
            feedback->setProgress(100.0 * r / rows);
        }
        int sum = 0;
        for (const QChar c : model->index(r, column).data().toString()) {
            auto it = advances.constFind(c);
            if (it == advances.constEnd())
                it = advances.insert(c, metrics.horizontalAdvance(c));
            sum += *it;
        }
        sums[std::size_t(r)] = sum;
    }
    std::vector<int> order(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        order[std::size_t(r)] = r;
    const std::size_t measured = std::min<std::size_t>(order.size(), 256);
    std::nth_element(order.begin(), order.begin() + std::ptrdiff_t(measured) - (measured > 0 ? 1 : 0),
                     order.end(), [&](int a, int b) { return sums[std::size_t(a)] > sums[std::size_t(b)]; });
    int widest = 0;
    for (std::size_t k = 0; k < measured; ++k)
        widest =
            std::max(widest, metrics.horizontalAdvance(model->index(order[k], column).data().toString()));
    grid->setColumnWidth(column, widest + 10);
}

ExportTable TableOfView(QTableView* view) {
    ExportTable table;
    QAbstractItemModel* model = view->model();
    if (!model)
        return table;
    // Values as stored come from the dataset model below the view's display proxies; its rows are
    // fetched there, where a fetch that fails ends the export (a list's proxy shows the failure of
    // a fetch a scroll asks for and goes on).
    QAbstractItemModel* source = model;
    std::vector<const QAbstractProxyModel*> proxies;
    while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(source)) {
        proxies.push_back(proxy);
        source = proxy->sourceModel();
    }
    while (source->canFetchMore(QModelIndex()))
        source->fetchMore(QModelIndex());
    std::vector<int> columns;
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        const int logical =
            view->horizontalHeader() ? view->horizontalHeader()->logicalIndex(visual) : visual;
        if (logical < 0 || view->isColumnHidden(logical))
            continue;
        columns.push_back(logical);
        table.header << model->headerData(logical, Qt::Horizontal).toString();
    }
    const int rows = model->rowCount();
    table.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVariantList row;
        for (int c : columns) {
            QModelIndex index = model->index(r, c);
            for (const QAbstractProxyModel* proxy : proxies)
                index = proxy->mapToSource(index);
            row << source->data(index, Qt::EditRole);
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

QString ChooseExportFile(plat::ui::DialogService& dialogs, const QString& title, const QString& filter,
                         const QString& extension, const QString& proposed, const QStringList& kept) {
    const QString chosen = dialogs.saveFileName(title, proposed, filter);
    if (chosen.isEmpty())
        return {};
    for (const QString& ending : kept)
        if (chosen.endsWith(ending, Qt::CaseInsensitive))
            return chosen;
    const QString target = ReplaceFinalExtension(chosen, extension);
    // The file dialog asked about the name the user typed; a different final name is asked about here.
    if (target != chosen && QFileInfo::exists(target) &&
        !AskYesNo(dialogs, QStringLiteral("These files already exist and will be replaced:\r\n") + target +
                               QStringLiteral("\r\nContinue?")))
        return {};
    return target;
}

void ShowSelectedFile(QLabel* label, const QWidget* page, const QString& path) {
    if (!label)
        return;
    const QString prefix = QStringLiteral("Selected File: ");
    const QFontMetrics metrics(label->font());
    const int room = (page ? page->width() : label->width()) - 20;
    const int full = metrics.horizontalAdvance(prefix + path);
    QString shown = path;
    if (full > room) {
        const int excess = full - room;
        const int width = metrics.horizontalAdvance(path);
        if (width > 0)
            shown = ShortenText(path, int(std::trunc(double(width - excess) / width * path.size())), 3);
    }
    label->setText(prefix + shown);
}

void SetIsoMapAspect(QChartView* chart, QWidget* front, QWidget* back, double minX, double minY, double maxX,
                     double maxY, const KelbGlobals& g, DebugLog* log) {
    if (!chart || !front || !back)
        return;
    IsoMapGeometry geo;
    const QRect client = back->contentsRect();
    geo.backClientWidth = client.width();
    geo.backClientHeight = client.height();
    geo.backWidth = back->width();
    geo.backHeight = back->height();
    geo.chartWidth = chart->width();
    geo.chartHeight = chart->height();
    if (chart->chart()) {
        const QRectF plot = chart->chart()->plotArea();
        geo.chartPlotWidth = int(plot.width());
        geo.chartPlotHeight = int(plot.height());
    }
    geo.frontWidth = front->width();
    geo.frontHeight = front->height();
    // The rounding of the aspect may ask a pixel more than the back panel has; the map stays
    // inside it.
    if (kelb::SetIsoMapAspect(geo, minX, minY, maxX, maxY, g, log))
        front->resize(std::min(geo.frontWidth, client.width()), std::min(geo.frontHeight, client.height()));
}

void OpenDocument(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SetHelpLines(QPlainTextEdit* memo, std::initializer_list<std::span<const char* const>> parts) {
    QStringList lines;
    for (const std::span<const char* const> part : parts)
        for (const char* line : part)
            lines << QString::fromLatin1(line);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
}

void PostPendingEditThen(plat::db::Query& record, const std::function<void()>& after) {
    if (record.state() != plat::db::DataSetState::Edit)
        return;
    record.post();
    after();
}

void CancelPendingEditThen(plat::db::Query& record, const std::function<void()>& after) {
    if (record.state() != plat::db::DataSetState::Edit)
        return;
    record.cancel();
    after();
}

QPushButton* newButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QPushButton* newNonDefaultButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = newButton(name, caption, parent);
    button->setAutoDefault(false);
    return button;
}

QCheckBox* newCheck(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QLabel* newLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QLineEdit* newEdit(const QString& name, QWidget* parent) {
    return newNamed<QLineEdit>(name, parent);
}

} // namespace kelb

// Help routing of kelb7: help requests open pages of the shipped help folder in the help window.
#include "SPHTMLHelp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <memory>

#include "app/kelb_context.h"

namespace kelb {

namespace {

// Turns help requests into pages of a help folder, shown in one reusable browser window. F1
// reaches an application-wide event filter, where one hook takes the key; the widget's parent
// chain is searched for a context number, and the viewer looks that number up in the folder's
// table. Requests by topic, by keyword or for the contents join the same path: resolve the folder,
// pick a page, then let showPage check it and load it. The hooks share a static list in order of
// creation, which decides who answers for a window without a hook. A hook calls its viewer when it
// ends, so the viewer must outlive it.
constexpr char kHelpWindowCaption[] = "KELB7 Help";

// Compares the whole window type instead of testing bits: Qt::Popup and Qt::ToolTip both contain
// the Qt::Window bit, so a bit test would also match ordinary windows.
bool isPopup(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type == Qt::Popup || type == Qt::ToolTip;
}

/// The window whose help F1 on \a w asks for: pop-ups belong to the widget that opened them.
const QWidget* ownerWindow(const QWidget* w) {
    while (w) {
        if (w->isWindow() && !isPopup(w))
            return w;
        w = w->parentWidget();
    }
    // Reached for a null widget or for a pop-up that has no parent; answers() then leaves the key
    // alone.
    return nullptr;
}

/// Splits "page.html#anchor" into the page and the anchor.
std::pair<QString, QString> splitAnchor(const QString& pageAndAnchor) {
    // Only the first "#" splits: "a.html#b#c" gives the page "a.html" and the anchor "b#c". Text
    // that starts with "#" gives an empty page, which pageInFolder refuses.
    const qsizetype hash = pageAndAnchor.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return {pageAndAnchor, QString()};
    return {pageAndAnchor.left(hash), pageAndAnchor.mid(hash + 1)};
}

/// The absolute path of \a page inside \a folder; empty when the name would leave the folder.
QString pageInFolder(const QString& folder, const QString& page) {
    if (page.isEmpty() || QDir::isAbsolutePath(page))
        return QString();
    // cleanPath folds ".." away before the comparison. With the root "/app/help", the page
    // "../x.html" becomes "/app/x.html" and no longer starts with the root.
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + page);
    // The slash belongs to the test: without it "../help2/x.html" would pass, because
    // "/app/help2/x.html" also starts with "/app/help".
    if (!path.startsWith(root + QLatin1Char('/')))
        return QString();
    return path;
}

// What ShowHelp searches for one page. The page is a bare file name relative to the folder, as
// showPage expects; title and keywords stay empty when the page has none.
struct PageIndexEntry {
    QString page;
    QString title;
    QStringList keywords;
};

/// Titles and keywords of the folder's pages, in file-name order. The pages are small and few, so
/// they are read on each keyword request rather than cached.
QList<PageIndexEntry> readPageIndex(const QString& folder) {
    static const QRegularExpression titleRe(QStringLiteral("<title>(.*?)</title>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    // Matches only when name comes before content and both values stand in double quotes; a page
    // that writes the tag differently gets no keywords but is still indexed by its title.
    static const QRegularExpression keywordsRe(
        QStringLiteral("<meta\\s+name\\s*=\\s*\"keywords\"\\s+content\\s*=\\s*\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);

    QList<PageIndexEntry> index;
    // The listing does not descend into subfolders, so pages there are not found by keyword,
    // though a topic or the context table can still name them. The name order decides which page
    // wins when several match equally well.
    const QStringList pages =
        QDir(folder).entryList({QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
    for (const QString& page : pages) {
        QFile file(QDir(folder).filePath(page));
        // A page that cannot be read is left out; the others stay searchable.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        PageIndexEntry entry;
        entry.page = page;
        if (const auto m = titleRe.match(html); m.hasMatch())
            entry.title = m.captured(1).simplified();
        if (const auto m = keywordsRe.match(html); m.hasMatch()) {
            // "backup, , restore  db" gives "backup" and "restore db". SkipEmptyParts drops only
            // parts of zero length, so a part made of blanks has to be caught after simplified().
            for (const QString& k : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (const QString t = k.simplified(); !t.isEmpty())
                    entry.keywords << t;
        }
        index << entry;
    }
    return index;
}

} // namespace

void setHelpContext(QObject* target, int context) {
    if (!target)
        return;
    // Setting an invalid QVariant removes a dynamic property. A context of 0 or less therefore
    // leaves no number behind, and resolveHelpContext goes on to the parents.
    target->setProperty(kHelpContextProperty, context > 0 ? QVariant(context) : QVariant());
}

int helpContext(const QObject* target) {
    if (!target)
        return 0;
    bool ok = false;
    // A missing property or one that is not a number fails the conversion and counts as 0, so
    // callers need to test only for "greater than 0".
    const int value = target->property(kHelpContextProperty).toInt(&ok);
    return ok && value > 0 ? value : 0;
}

// Climbs from the widget to its window and returns the first number found. At each level the more
// specific source, such as a highlighted action or the visible tab page, is asked before the
// widget itself.
int resolveHelpContext(const QWidget* from) {
    for (const QWidget* w = from; w; w = w->parentWidget()) {
        if (const auto* menu = qobject_cast<const QMenu*>(w)) {
            if (const int c = helpContext(menu->activeAction()))
                return c;
            // The entry that opens this menu: a number set on it covers the menu's items that
            // carry none of their own.
            if (const int c = helpContext(menu->menuAction()))
                return c;
        } else if (const auto* bar = qobject_cast<const QMenuBar*>(w)) {
            if (const int c = helpContext(bar->activeAction()))
                return c;
        } else if (qobject_cast<const QTabBar*>(w)) {
            // On the tabs of a page control, the page on show is what the user asks about.
            if (const auto* tabs = qobject_cast<const QTabWidget*>(w->parentWidget()))
                if (const int c = helpContext(tabs->currentWidget()))
                    return c;
        }
        if (const int c = helpContext(w))
            return c;
        // Stops at the first real window, so a dialog without a number does not take over the
        // number of the form that owns it. Menus and drop-down lists are windows too, but the
        // search passes through them.
        if (w->isWindow() && !isPopup(w))
            break;
    }
    return 0;
}

// The controls must exist before wireEvents connects them. The window flags set here matter later
// as well, since ensureWindow hands them back when it changes the parent.
HelpWindow::HelpWindow(AppContext& context, QWidget* parent)
    : FormDialog(context, plat::ui::ShowRule::FirstShow, parent) {
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("HelpWindow"));
    setModal(false);
    setWindowTitle(QString::fromLatin1(kHelpWindowCaption));
    resize(760, 580);
    createControls();
    wireEvents();
}

void HelpWindow::createControls() {
    btnContents = new QPushButton(tr("Contents"), this);
    btnBack = new QPushButton(tr("Back"), this);
    btnForward = new QPushButton(tr("Forward"), this);
    btnClose = new QPushButton(tr("Close"), this);
    browser = new QTextBrowser(this);
    // Links to outside addresses open in the desktop's browser instead of replacing the help page.
    browser->setOpenExternalLinks(true);
    // The browser reports its history only through signals, so Back and Forward start disabled
    // until one arrives; Contents waits for setContentsUrl.
    btnBack->setEnabled(false);
    btnForward->setEnabled(false);
    btnContents->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnContents);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnForward);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser, 1);
}

void HelpWindow::wireEvents() {
    connect(btnContents, &QPushButton::clicked, this, [this] { btnContentsClick(); });
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    connect(btnForward, &QPushButton::clicked, this, [this] { btnForwardClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    connect(browser, &QTextBrowser::backwardAvailable, btnBack, &QPushButton::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, btnForward, &QPushButton::setEnabled);
    // Following a link, Back and Forward change the source too, so the caption keeps up with
    // navigation that does not pass through showPage.
    connect(browser, &QTextBrowser::sourceChanged, this, [this] { updateCaption(); });
}

void HelpWindow::btnContentsClick() {
    guarded([&] {
        if (!mContentsUrl.isEmpty())
            browser->setSource(mContentsUrl);
    });
}

void HelpWindow::btnBackClick() {
    guarded([&] { browser->backward(); });
}

void HelpWindow::btnForwardClick() {
    guarded([&] { browser->forward(); });
}

void HelpWindow::btnCloseClick() {
    guarded([&] { close(); });
}

// Called by showPage for each page it shows, because the folder can differ from one request to the
// next. An empty URL disables the button.
void HelpWindow::setContentsUrl(const QUrl& url) {
    mContentsUrl = url;
    btnContents->setEnabled(!url.isEmpty());
}

void HelpWindow::updateCaption() {
    // The title "Backup" gives "KELB7 Help - Backup"; a page without a title leaves the plain
    // caption. simplified() also removes line breaks inside the title.
    const QString title = browser->documentTitle().simplified();
    setWindowTitle(title.isEmpty() ? QString::fromLatin1(kHelpWindowCaption)
                                   : QString::fromLatin1(kHelpWindowCaption) + QStringLiteral(" - ") + title);
}

// Creates the viewer on the first call and stores it in the context, so later calls return the
// same object. There is no locking; calls belong on the GUI thread.
TSPHelpViewer& applicationHelpViewer(AppContext& context) {
    if (!context.helpViewer)
        context.helpViewer = std::make_shared<TSPHelpViewer>(context);
    return *context.helpViewer;
}

} // namespace kelb

// ---------------------------------------------------------------------------------------------
// TSPHelpViewer

TSPHelpViewer::TSPHelpViewer(kelb::AppContext& context) : mContext(context) {}

// mWindow is a QPointer and owns nothing, so a help window without a parent has to be destroyed
// here.
TSPHelpViewer::~TSPHelpViewer() {
    // A viewer that ends after the application object can no longer destroy a widget, and the
    // process is ending anyway.
    if (QCoreApplication::instance())
        ShutDown();
}

QString TSPHelpViewer::GetViewerName() const {
    return QStringLiteral("HtmlHelp");
}

// Can accept any keyword because ShowHelp falls back to the contents page when nothing matches.
int TSPHelpViewer::UnderstandsKeyword(const QString&) const {
    return 1;
}

QStringList TSPHelpViewer::GetHelpStrings(const QString& keyword) const {
    return {GetViewerName() + QStringLiteral(": ") + keyword};
}

bool TSPHelpViewer::ShowTableOfContents(const QString& helpFile) {
    const QString folder = ResolveHelpFile(helpFile);
    if (folder.isEmpty())
        return false;
    return showPage(folder, QString::fromLatin1(kelb::kHelpContentsPage));
}

// Searches one index in three passes, from the strictest match to the loosest. For "backup", a
// page with the keyword "Backup" wins over an earlier page whose keyword is "backup folder".
bool TSPHelpViewer::ShowHelp(const QString& keyword, const QString& helpFile) {
    const QString folder = ResolveHelpFile(helpFile);
    if (folder.isEmpty())
        return false;
    const QString wanted = keyword.simplified();
    // An empty search text is contained in every title and would pick the first page, so it goes
    // straight to the contents.
    if (!wanted.isEmpty()) {
        const QList<kelb::PageIndexEntry> index = kelb::readPageIndex(folder);
        // An exact keyword wins over a title that mentions the word, which wins over a keyword
        // that merely contains it.
        for (const auto& entry : index)
            for (const QString& k : entry.keywords)
                if (k.compare(wanted, Qt::CaseInsensitive) == 0)
                    return showPage(folder, entry.page);
        for (const auto& entry : index)
            if (entry.title.contains(wanted, Qt::CaseInsensitive))
                return showPage(folder, entry.page);
        for (const auto& entry : index)
            for (const QString& k : entry.keywords)
                if (k.contains(wanted, Qt::CaseInsensitive))
                    return showPage(folder, entry.page);
    }
    return showPage(folder, QString::fromLatin1(kelb::kHelpContentsPage));
}

void TSPHelpViewer::SoftShutDown() {
    if (mWindow)
        mWindow->close();
}

// Deleting the window clears the QPointer, so a second call does nothing and the next request
// builds a new window.
void TSPHelpViewer::ShutDown() {
    SoftShutDown();
    delete mWindow.data();
}

bool TSPHelpViewer::UnderstandsTopic(const QString&) const {
    return true;
}

// Unlike the keyword and context requests, this has no fallback: an unknown page returns false and
// leaves an open help window as it was.
bool TSPHelpViewer::DisplayTopic(const QString& topic, const QString& helpFile) {
    const QString folder = ResolveHelpFile(helpFile);
    if (folder.isEmpty())
        return false;
    QString page = topic.trimmed();
    // Without this, "/page.html" would count as an absolute path and pageInFolder would refuse it.
    while (page.startsWith(QLatin1Char('/')))
        page.remove(0, 1);
    return showPage(folder, page);
}

bool TSPHelpViewer::UnderstandsContext(int, const QString&) const {
    return true;
}

bool TSPHelpViewer::DisplayHelpByContext(int contextId, const QString& helpFile) {
    const QString folder = ResolveHelpFile(helpFile);
    if (folder.isEmpty())
        return false;
    const QString page = pageForContext(folder, contextId);
    // The contents page replaces only a number that is not listed. If the table names a page whose
    // file is missing, showPage returns false.
    return showPage(folder, page.isEmpty() ? QString::fromLatin1(kelb::kHelpContentsPage) : page);
}

// The first non-empty choice is final: when that folder does not exist the result is empty, and
// the next choice is not tried.
QString TSPHelpViewer::ResolveHelpFile(const QString& requested) const {
    QString folder = requested;
    if (folder.isEmpty())
        folder = mHelpFile;
    if (folder.isEmpty())
        folder = applicationHelpFile();
    const QFileInfo info(folder);
    return info.isDir() ? info.absoluteFilePath() : QString();
}

QString TSPHelpViewer::applicationHelpFile() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
           QString::fromLatin1(kelb::kHelpFolderName);
}

// Reads the table anew on each request and stops at the first line with the number, so a later
// duplicate has no effect.
QString TSPHelpViewer::pageForContext(const QString& folder, int contextId) {
    if (contextId <= 0)
        return QString();
    QFile file(QDir(folder).filePath(QString::fromLatin1(kelb::kHelpContextsFile)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // "5200 backup.html#start" gives 5200 and "backup.html#start". A page name containing a blank
    // does not match, and its line is skipped.
    static const QRegularExpression lineRe(QStringLiteral("^\\s*(\\d+)\\s+(\\S+)\\s*$"));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const auto m = lineRe.match(line);
        if (m.hasMatch() && m.captured(1).toInt() == contextId)
            return m.captured(2);
    }
    return QString();
}

// The last step of every request. The page is checked before the window is touched, so a failed
// request neither creates a window nor changes the page on show.
bool TSPHelpViewer::showPage(const QString& folder, const QString& pageAndAnchor) {
    const auto [page, anchor] = kelb::splitAnchor(pageAndAnchor);
    const QString path = kelb::pageInFolder(folder, page);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;

    kelb::HelpWindow* w = ensureWindow();
    const QString contents = kelb::pageInFolder(folder, QString::fromLatin1(kelb::kHelpContentsPage));
    w->setContentsUrl(QFileInfo(contents).isFile() ? QUrl::fromLocalFile(contents) : QUrl());
    // fromLocalFile would take "#" as part of the file name, which is why the anchor is split off
    // first and added as a fragment.
    QUrl url = QUrl::fromLocalFile(path);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    // Shown before the page is set, so that the jump to an anchor uses the final layout.
    w->show();
    w->raise();
    w->activateWindow();
    w->browser->setSource(url);
    // The browser is also the timer's context object, so the delayed jump is dropped if the
    // browser is destroyed before it runs.
    if (!anchor.isEmpty()) {
        // The browser lays a long page out in steps; the jump is repeated once the window has
        // settled so that it lands on the anchor.
        w->browser->scrollToAnchor(anchor);
        // A copy by name: clang does not capture a structured binding.
        QTimer::singleShot(0, w->browser,
                           [browser = w->browser, target = anchor] { browser->scrollToAnchor(target); });
    }
    return true;
}

kelb::HelpWindow* TSPHelpViewer::ensureWindow() {
    // A window outside an open modal form would be blocked by it, so the help window belongs to
    // the modal form while one is open (and goes with it), and stands alone otherwise.
    QWidget* owner = QApplication::activeModalWidget();
    // The help window cannot become its own parent; if it is the active modal widget, it keeps the
    // parent it has.
    if (mWindow && owner == mWindow.data())
        owner = mWindow->parentWidget();
    // The pointer is also null when a former modal owner was destroyed and took the window with
    // it.
    if (!mWindow) {
        mWindow = new kelb::HelpWindow(mContext, owner);
    } else if (mWindow->parentWidget() != owner) {
        // Passing the flags keeps it a separate window; setParent with the parent alone would turn
        // it into an embedded child. Changing the parent hides the window, and showPage shows it
        // again.
        mWindow->setParent(owner, mWindow->windowFlags());
    }
    return mWindow.data();
}

// ---------------------------------------------------------------------------------------------
// THookHelpSystem

QList<THookHelpSystem*> THookHelpSystem::sHooks;

THookHelpSystem::THookHelpSystem(QWidget* form, TSPHelpViewer* viewer)
    : QObject(form), mForm(form), mViewer(viewer) {
    Q_ASSERT(viewer);
    // Appending keeps the newest hook last, which is what answers() relies on.
    sHooks.append(this);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

// Ending any hook closes the shared help window, even while other hooked forms remain. The viewer
// is used here, so it must still exist.
THookHelpSystem::~THookHelpSystem() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    sHooks.removeOne(this);
    mViewer->SoftShutDown();
}

bool THookHelpSystem::helpRequested(const QWidget* widget) {
    const int context = kelb::resolveHelpContext(widget);
    return context > 0 ? mViewer->DisplayHelpByContext(context) : mViewer->ShowTableOfContents();
}

// With several hooks installed, each may be offered the same key, and this test decides which one
// takes it. The help window itself gets no answer, so F1 there does not replace the page being
// read.
bool THookHelpSystem::answers(const QWidget* widget) const {
    const QWidget* owner = kelb::ownerWindow(widget);
    if (!owner || !mForm || dynamic_cast<const kelb::HelpWindow*>(owner))
        return false;
    if (owner == mForm->window())
        return true;
    // A window without a hook of its own is answered by the newest hook.
    for (const THookHelpSystem* hook : sHooks)
        if (hook->mForm && hook->mForm->window() == owner)
            return false;
    // If form A was hooked before form B, F1 in a dialog without a hook goes to B, and to A once
    // B's hook has ended.
    return !sHooks.isEmpty() && sHooks.constLast() == this;
}

bool THookHelpSystem::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is ignored, but any other modifier disqualifies the key, so Shift+F1 passes
    // through untouched.
    if ((key->key() != Qt::Key_F1 && key->key() != Qt::Key_Help) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Qt also delivers key events to window objects that are not widgets; those pass, and the
    // request is taken at the widget.
    if (!watched->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(watched);
    if (!answers(widget))
        return false;
    // Taking the override keeps an F1 shortcut elsewhere in the window from swallowing the key.
    event->accept();
    // One press arrives as ShortcutOverride and then as KeyPress; opening help only on the second
    // shows it once. A held key is consumed without asking again.
    if (type == QEvent::KeyPress && !key->isAutoRepeat())
        helpRequested(widget);
    // Consuming the event stops it from travelling on to the parent widgets, which would ask for
    // help a second time.
    return true;
}

// The main form of kelb7: title, status bars, log memo, the Toggle button and the menu every other form is
// opened from.
#include "app/infl_main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <clocale>
#include <cmath>

#include "app/SPHTMLHelp.h"
#include "app/backupDB.h"
#include "app/datamod.h"
#include "app/disclaimer.h"
#include "app/download_updates.h"
#include "app/infl_main_core.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/kelb_version.h"
#include "app/proj_select.h"
#include "app/projects.h"
#include "app/reports.h"
#include "app/resources.h"
#include "app/settings.h"
#include "platform/db/update_record.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/error.h"
#include "platform/feedback/feedback.h"
#include "platform/process/process_end_watch.h"
#include "platform/ui/run_host.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/handler_boundary.h"
#include "platform/ui/wait_cursor.h"

namespace {

/// The program's title picture, 600 x 309 pixels.
QPixmap titlePicture() {
    QPixmap picture(600, 309);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, 309);
    sky.setColorAt(0.0, QColor(28, 58, 94));
    sky.setColorAt(1.0, QColor(120, 150, 170));
    p.fillRect(picture.rect(), sky);
    // A subsidence trough over a worked panel.
    QPainterPath ground;
    ground.moveTo(0, 200);
    // The curve is a bell centred on x = 300, and y grows downwards, so adding to 200 makes a dip.
    // At x = 300 the ground is at 245, at x = 190 or 410 (u = -1 or 1) at about 216.6, and at both
    // edges it is practically back at 200.
    for (int x = 0; x <= 600; x += 5) {
        const double u = (x - 300) / 110.0;
        ground.lineTo(x, 200 + 45 * std::exp(-u * u));
    }
    // Leads the outline along the picture's bottom edge, so that the fill covers everything below
    // the curve and not just the dip.
    ground.lineTo(600, 309);
    ground.lineTo(0, 309);
    ground.closeSubpath();
    p.fillPath(ground, QColor(122, 96, 62));
    // The strip runs from x = 210 to 390, centred under the trough, and lies below the trough's
    // deepest point at 245.
    p.fillRect(QRect(210, 285, 180, 10), QColor(30, 30, 30));
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Sans Serif"), 44, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(0, 30, 600, 70), Qt::AlignCenter, QStringLiteral("KELB7"));
    QFont subtitle(QStringLiteral("Sans Serif"), 15);
    p.setFont(subtitle);
    p.drawText(QRect(0, 100, 600, 40), Qt::AlignCenter, QStringLiteral("Influence Function Module"));
    return picture;
}

/// A label that keeps its whole text and shows as much of it as its width holds: a text too long
/// is shortened by the elide mode, with the whole text as the tooltip. It asks for the whole
/// text's width but can shrink to its minimum width, so a long text never widens the window.
class ShorteningLabel : public QLabel {
public:
    ShorteningLabel(const QString& text, Qt::TextElideMode mode, int minimumWidth, QWidget* parent)
        : QLabel(parent), mMode(mode), mMinimumWidth(minimumWidth) {
        // Preferred lets a layout go below sizeHint() down to minimumSizeHint(), which is what
        // makes the shortening possible.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setWholeText(text);
    }
    const QString& wholeText() const { return mWhole; }
    // The size hint depends on the whole text, so the layout must be told of a change. The text is
    // also shortened at once, because no resize event comes when the layout leaves the width as it
    // was.
    void setWholeText(const QString& text) {
        mWhole = text;
        updateGeometry();
        shorten();
    }
    // Measures the whole text, not the shown one. With the shown text an already shortened label
    // would ask only for its shortened width and would not grow back when room appears. For a
    // minimum of 50 and a frame of 4, a text 30 wide gives 50 and a text 200 wide gives 204.
    QSize sizeHint() const override {
        QSize hint = QLabel::sizeHint();
        hint.setWidth(std::max(mMinimumWidth, fontMetrics().horizontalAdvance(mWhole) + chrome()));
        return hint;
    }
    // QLabel's own minimum would be the width of the shown text, which would keep the label from
    // shrinking any further.
    QSize minimumSizeHint() const override {
        QSize hint = QLabel::minimumSizeHint();
        hint.setWidth(mMinimumWidth);
        return hint;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        shorten();
    }

private:
    // The width that the frame and margins take from the text; sizeHint() adds it back so that the
    // whole text really fits.
    int chrome() const { return width() - contentsRect().width(); }
    void shorten() {
        const QString shown = fontMetrics().elidedText(mWhole, mMode, contentsRect().width());
        // setText() can cause a new layout and with it another resizeEvent() that comes back here;
        // setting the text only when it differs ends that circle.
        if (shown != text())
            setText(shown);
        setToolTip(shown == mWhole ? QString() : mWhole);
    }

    QString mWhole;
    Qt::TextElideMode mMode;
    int mMinimumWidth;
};

} // namespace

// --- status bar of panels

TPanelStatusBar::TPanelStatusBar(const QStringList& texts, const QList<int>& widths, QWidget* parent)
    : QStatusBar(parent) {
    setSizeGripEnabled(false);
    for (int i = 0; i < texts.size(); ++i) {
        // A missing width counts as 50. Eliding in the middle keeps both the start and the end of
        // a long text, such as a database path, readable.
        auto* label = new ShorteningLabel(texts[i], Qt::ElideMiddle, widths.value(i, 50), this);
        label->setObjectName(QStringLiteral("panel%1").arg(i));
        label->setFrameShape(QFrame::StyledPanel);
        // Only the last panel gets a stretch factor, so it takes the width the others leave. With
        // the widths {120, 50} the first panel keeps to its hint and the second fills the rest.
        addWidget(label, i + 1 == texts.size() ? 1 : 0);
        mPanels << label;
    }
}

// Gives the whole text even while the panel shows a shortened one. value() returns null for an
// index out of range, which yields an empty string. The cast holds because the constructor puts
// only ShorteningLabel objects into mPanels.
QString TPanelStatusBar::panelText(int index) const {
    const auto* label = static_cast<const ShorteningLabel*>(mPanels.value(index));
    return label ? label->wholeText() : QString();
}

// An index out of range changes nothing. The notice is fitted again because a panel's wish for
// width follows its text and so changes the room left over.
void TPanelStatusBar::setPanelText(int index, const QString& text) {
    if (auto* label = static_cast<ShorteningLabel*>(mPanels.value(index)))
        label->setWholeText(text);
    fitNotice();
}

void TPanelStatusBar::resizeEvent(QResizeEvent* event) {
    // The room for the notice depends on the bar's width, so its limit is worked out anew at every
    // resize.
    fitNotice();
    QStatusBar::resizeEvent(event);
}

// Limits the notice to the room left when every panel shows its whole text, but grants it at least
// a third of the bar. For a bar 900 wide without margins, spacing 6 and panels asking for 120 and
// 300, the room is 900 - 126 - 306 - 12 = 456. If the second panel asks for 600, only 156 would
// remain and the notice gets 300.
void TPanelStatusBar::fitNotice() {
    if (!mNotice)
        return;
    // A layout may report a negative spacing, which would add room instead of taking it away; it
    // counts as 0.
    const int spacing = layout() ? std::max(0, layout()->spacing()) : 0;
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    int room = contentsRect().width() - margins.left() - margins.right();
    for (const QLabel* panel : mPanels)
        room -= panel->sizeHint().width() + spacing;
    // The bar's own gap between its panels and its permanent part.
    room -= 2 * spacing;
    mNotice->setMaximumWidth(std::max(contentsRect().width() / 3, room));
}

void TPanelStatusBar::setNotice(const QString& text) {
    // The label is made with the first notice. Until then mNotice is null, which fitNotice() and
    // notice() both allow for.
    if (!mNotice) {
        mNotice = new ShorteningLabel(QString(), Qt::ElideRight, 50, this);
        mNotice->setObjectName(QStringLiteral("notice"));
        addPermanentWidget(mNotice);
    }
    static_cast<ShorteningLabel*>(mNotice)->setWholeText(text);
    // An empty notice hides the label, so that no empty field takes width from the panels.
    mNotice->setVisible(!text.isEmpty());
    fitNotice();
}

QString TPanelStatusBar::notice() const {
    return mNotice ? static_cast<const ShorteningLabel*>(mNotice)->wholeText() : QString();
}

// --- the form

TfrmMain::TfrmMain(kelb::AppContext& context, QWidget* parent) : QMainWindow(parent), mContext(context) {
    setObjectName(QStringLiteral("frmMain"));
    // The default hands the address to the desktop. It is a replaceable function object, and its
    // false result is what makes reeSpecUsersManual1Click() report that nothing opened.
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // The controls must exist before FormCreate(), which ties the log to aLogMemo.
    createControls();
    createMenu();
    FormCreate();
}

TfrmMain::~TfrmMain() {
    FormDestroy();
}

// Whatever a handler's body throws reaches this boundary before it could reach the Qt event loop.
// btnToggleClick() counts on that when it throws plat::Error to end a failed switch.
void TfrmMain::guarded(const std::function<void()>& body) {
    kelb::MakeHandlerBoundary(mContext).run(body);
}

// CheckForUpdates() starts its run on this host and closeEvent() asks the same host whether a run
// is still going on.
plat::ui::RunHost& TfrmMain::runs() {
    return plat::ui::RunHost::of(this);
}

void TfrmMain::log(const QString& line) {
    mContext.log.WriteDebugLog(line);
}

void TfrmMain::createControls() {
    setWindowTitle(QStringLiteral("KELB Software (KELB) - Influence Function Module"));
    // A fixed single border with system menu and minimise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(65);
    btnToggle = new QPushButton(QStringLiteral("Toggle"), Panel1);
    btnToggle->setObjectName(QStringLiteral("btnToggle"));
    {
        auto* l = new QHBoxLayout(Panel1);
        l->addStretch();
        l->addWidget(btnToggle, 0, Qt::AlignTop | Qt::AlignRight);
    }
    Image1 = new QLabel(central);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(titlePicture());
    Image1->setFixedSize(600, 309);
    aLogMemo = new QPlainTextEdit(central);
    aLogMemo->setObjectName(QStringLiteral("aLogMemo"));
    aLogMemo->setReadOnly(true);
    aLogMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    aLogMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    aLogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addWidget(aLogMemo, 1);
    // While the memo is visible its stretch factor of 1 takes the spare height. Once FormShow()
    // hides it, this stretch takes that height and keeps StatusBar2 at the bottom.
    layout->addStretch();

    // Two stacked status bars: the version and database first, the current project below.
    StatusBar2 =
        new TPanelStatusBar({QStringLiteral("Current Project -->"), QStringLiteral("-")}, {120, 50}, central);
    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    layout->addWidget(StatusBar2);
    StatusBar1 = new TPanelStatusBar({QStringLiteral("Version"), QStringLiteral("DB")}, {120, 50}, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // StatusBar1 is the window's own status bar and lies under the central widget, while
    // StatusBar2 is the last row inside that widget's layout.
    setStatusBar(StatusBar1);

    connect(btnToggle, &QPushButton::clicked, this, &TfrmMain::btnToggleClick);
}

void TfrmMain::createMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Ties the item names of kMainMenu to their handlers. Every name in that table needs an entry
    // here: value() gives a null member pointer for an unknown name, and choosing such an item
    // would call through it.
    const QHash<QString, void (TfrmMain::*)()> handlers{
        {QStringLiteral("mnuDefineProject"), &TfrmMain::mnuDefineProjectClick},
        {QStringLiteral("mnuScenarios"), &TfrmMain::mnuScenariosClick},
        {QStringLiteral("mnuSelectProject"), &TfrmMain::mnuSelectProjectClick},
        {QStringLiteral("ExitProgram1"), &TfrmMain::ExitProgram1Click},
        {QStringLiteral("Calculate1"), &TfrmMain::Calculate1Click},
        {QStringLiteral("Calibration1"), &TfrmMain::Calibration1Click},
        {QStringLiteral("mnuRegional"), &TfrmMain::mnuRegionalClick},
        {QStringLiteral("mnuProfileFunctionMethod"), &TfrmMain::mnuProfileFunctionMethodClick},
        {QStringLiteral("mnuSSF"), &TfrmMain::mnuSSFClick},
        {QStringLiteral("mnuEdgeEffect"), &TfrmMain::mnuEdgeEffectClick},
        {QStringLiteral("mnuHardrock"), &TfrmMain::mnuHardrockClick},
        {QStringLiteral("mnuInflFuncReports"), &TfrmMain::mnuInflFuncReportsClick},
        {QStringLiteral("Settings1"), &TfrmMain::Settings1Click},
        {QStringLiteral("BackupRestoreDatabase1"), &TfrmMain::BackupRestoreDatabase1Click},
        {QStringLiteral("ContextSensitiveHelppressF11"), &TfrmMain::ContextSensitiveHelppressF11Click},
        {QStringLiteral("reeSpecUsersManual1"), &TfrmMain::reeSpecUsersManual1Click},
        {QStringLiteral("ResourceFiles1"), &TfrmMain::ResourceFiles1Click},
        {QStringLiteral("N9"), &TfrmMain::N9Click},
        {QStringLiteral("Disclaimer1"), &TfrmMain::Disclaimer1Click},
        {QStringLiteral("About1"), &TfrmMain::About1Click},
    };
    QMenu* menu = nullptr;
    QString menuName;
    for (const kelb::MenuItemDef& item : kelb::kMainMenu) {
        // A new menu begins whenever the menu name differs from the previous item's, so the items
        // of one menu must stand together in the table; a name that came back later would make a
        // second menu with the same title. A separator asked for by a menu's first item is not
        // added.
        if (menu == nullptr || menuName != QLatin1String(item.menu)) {
            menuName = QLatin1String(item.menu);
            menu = MainMenu1->addMenu(menuName);
            menu->setObjectName(QStringLiteral("mnu") + menuName);
        } else if (item.separatorBefore) {
            menu->addSeparator();
        }
        QAction* action = menu->addAction(QLatin1String(item.caption));
        action->setObjectName(QLatin1String(item.name));
        // A help context of 0 means that the item has none of its own.
        if (item.helpContext != 0)
            kelb::setHelpContext(action, item.helpContext);
        menuItems.insert(action->objectName(), action);
        const auto handler = handlers.value(action->objectName());
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }
}

void TfrmMain::FormCreate() {
    mHelpHook = new THookHelpSystem(this, &kelb::applicationHelpViewer(mContext));
    kelb::setHelpContext(this, kelb::kMainHelpContext);
    // Numbers and dates follow en-US while the main form lives; the user's formats come back on close.
    UserFormatSettings = QLocale();
    // With a null argument setlocale() only reports the current setting. The name is stored before
    // the call below, because the C library may reuse its string. If the query fails,
    // mUserNumericLocale stays empty and FormClose() leaves the C locale alone.
    if (const char* numeric = std::setlocale(LC_NUMERIC, nullptr))
        mUserNumericLocale = numeric;
    // Both settings are needed: QLocale's default governs Qt's locale-aware formatting, LC_NUMERIC
    // governs C functions such as strtod() and printf(), which then use a point as the decimal
    // sign.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::setlocale(LC_NUMERIC, "C");
    mMemoSink = std::make_unique<kelb::PlainTextLogMemo>(aLogMemo);
    // Set before the first log line below, so that the memo is in place from the start-up message
    // on. The log keeps a plain pointer, which FormDestroy() takes back.
    mContext.log.setMemo(mMemoSink.get());
    setFixedSize(932, 585);
    // Works only after the size is fixed, since rect() supplies half the window's size. On an
    // available area of 1920 x 1040 at the origin the centres are (959, 519) and (465, 292), so
    // the window moves to (494, 227).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    log(QStringLiteral("*** KELB7 Starting up - Locale set to US."));
    AfterShowDone = false;
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (mShowRule.due(event))
        FormShow();
}

// Owns the form itself, so that the form still exists after the dialog has ended and declined()
// can be read. execModal, when set, takes the place of the normal modal loop.
bool TfrmMain::showDisclaimer() {
    std::unique_ptr<TfrmDisclaimer> form(new TfrmDisclaimer(mContext, this));
    if (execModal)
        execModal(*form);
    else
        kelb::execModalDialog(*form);
    return !form->declined();
}

void TfrmMain::FormShow() {
    guarded([&] {
        kelb::KelbGlobals& g = mContext.globals;
        // Tells the disclaimer form that it is shown at program start; Disclaimer1Click() sets the
        // flag to false for the same form opened from the menu.
        g.DisclaimerAtStart = true;
        // Must come before InitializeDB(), which records this text in the database; the About box
        // shows it too.
        VersionText = kelb::versionTextFrom(kelb::programVersion());
        // Option 0 asks for the disclaimer at each start; with any other value the form is
        // skipped.
        if (g.CfgDisclaimerOption == 0) {
            if (!showDisclaimer()) {
                // The user declined: the program ends before it writes anything.
                mTerminate = true;
                // This still runs inside the show event, so the close is left to the event loop.
                // mTerminate makes FormClose() leave out its shutdown line.
                QTimer::singleShot(0, this, [this] { close(); });
                return;
            }
        }
        StatusBar1->setPanelText(0, VersionText);
        StatusBar1->setPanelText(1, mContext.DMMain && mContext.DMMain->RIDEVI.connected()
                                        ? g.CfgDatabase
                                        : QString(kelb::kNotConnectedText));
        aLogMemo->hide();
        setFixedSize(932, 600);
        btnToggle->setVisible(g.CfgShowToggle);
        // -1 stands for no current project, so the first command that needs one opens the project
        // chooser.
        g.CurrentProjectID = -1;
        log(QStringLiteral("*** KELB7 Main Form Initialized."));
        log(QStringLiteral("*** KELB7 Application Started."));
        log(QStringLiteral("*** KELB7 Application Version: ") + VersionText);
        InitializeDB();
        // Only a connection that is really open is reported as one.
        if (mContext.DMMain && mContext.DMMain->RIDEVI.connected()) {
            log(QStringLiteral("*** KELB7 Application Connected to ") + g.CfgDatabase);
            CheckInterruptedUpdate();
        } else if (g.CfgDatabase.isEmpty())
            log(QStringLiteral("*** KELB7 Application not connected: no database is set"));
        else
            log(QStringLiteral("*** KELB7 Application not connected to ") + g.CfgDatabase);
        // Queued, so that the update check begins only after this handler has returned to the
        // event loop. Once WmAfterShow() has run, a later FormShow() does not queue it again.
        if (!AfterShowDone)
            QMetaObject::invokeMethod(this, &TfrmMain::WmAfterShow, Qt::QueuedConnection);
    });
}

// Runs at start and again whenever the settings form reports a new connection, so each database
// opened that way gets the program version recorded.
void TfrmMain::InitializeDB() {
    if (!mContext.DMMain) {
        log(QStringLiteral(
            "Initialize DB: Database not connected - version not recorded, AutoExec not run."));
        return;
    }
    kelb::TDMMain& dm = *mContext.DMMain;
    const auto outcome = kelb::recordProgramVersion(dm.RIDEVI, mContext.globals.CfgDatabase, dm.IBTransMain,
                                                    VersionText, [this](const QString& line) { log(line); });
    // AutoExec runs only after the version was recorded completely; any other outcome ends here,
    // without the two completion lines in the log.
    if (outcome != kelb::InitializeDbOutcome::Done)
        return;
    RunAutoExec();
    log(QStringLiteral("Initialize DB: AutoExec Completed."));
    log(QStringLiteral("Initialize DB: Process Completed."));
}

// Needs a data module, which InitializeDB() has checked. It works on IBTransAC2, apart from the
// IBTransMain that recorded the version. The wait cursor lasts until the function is left, also by
// an exception.
void TfrmMain::RunAutoExec() {
    const plat::ui::WaitCursor cursor;
    kelb::runAutoExec(mContext.DMMain->IBTransAC2);
}

// Checks the current project against the database, because its row may be gone since it was
// chosen. If it is, the number, the code and the status panel are reset together, so that none of
// them still names the lost project. Needs a data module.
bool TfrmMain::CheckCurrentProject() {
    if (!kelb::projectExists(mContext.DMMain->IBTransMain, mContext.globals.CurrentProjectID)) {
        mContext.dialogs.showMessage(QLatin1String(kelb::kMsgProjectNotValid));
        mContext.globals.CurrentProjectID = -1;
        mContext.globals.CurrentProjectCode.clear();
        StatusBar2->setPanelText(1, QString());
        return false;
    }
    return true;
}

void TfrmMain::CheckInterruptedUpdate() {
    if (!mContext.DMMain || !mContext.DMMain->RIDEVI.connected())
        return;
    const QString database = mContext.DMMain->RIDEVI.databaseName();
    // The record is looked up by database name in the user's backup folder; without one there is
    // nothing to ask and the start goes on.
    const std::optional<plat::db::UpdateRecord> record =
        plat::db::findInterruptedUpdate(mContext.globals.UserBackupDir, database);
    if (!record)
        return;
    const QString text = plat::db::interruptedUpdateMessage(*record);
    log(text);
    const plat::ui::DialogButton answer = mContext.dialogs.messageDialog(
        text, plat::ui::MessageType::Warning, plat::ui::DialogButton::Yes | plat::ui::DialogButton::No,
        {QStringLiteral("Run the update again"), QStringLiteral("Restore the backup")});
    // The answers Yes and No carry the captions given above. Only No leads to the restore; every
    // other answer goes on to run the update again.
    if (answer == plat::ui::DialogButton::No) {
        log(QStringLiteral("Interrupted update: the backup is to be restored from ") + record->backup);
        kelb::OpenModalForm<TfrmBackup>(execModal, [&] {
            auto* form = new TfrmBackup(mContext, this);
            form->presetRestore(record->backup);
            return form;
        });
        return;
    }
    log(QStringLiteral("Interrupted update: the update is to be run again on ") + database);
    // The user answered here: the database update utility runs it without asking again.
    plat::db::chooseRunAgain(*record);
    kelb::OpenModalForm<TfrmSettings>(execModal, [&] {
        auto* form = new TfrmSettings(mContext, this);
        // Connected before the form is shown, so that a disconnect or handover during the dialog
        // already reaches the status bars.
        watchSettings(*form);
        form->presetUpdateDatabase(database);
        return form;
    });
    // The settings form may have changed whether the Toggle button is to be shown.
    btnToggle->setVisible(mContext.globals.CfgShowToggle);
}

void TfrmMain::WmAfterShow() {
    guarded([&] {
        log(QStringLiteral("WmAfterShow: ") + QString::number(AfterShowDone ? 1 : 0));
        log(QStringLiteral("Updates (AfterShow): Checking for updates"));
        // Option 0 asks for the check at each start; with any other value no server is contacted
        // here.
        if (mContext.globals.CfgUpdatesOption == 0) {
            if (CheckForUpdates()) {
                log(QStringLiteral("Updates (AfterShow): Updates are available"));
                if (kelb::AskYesNo(mContext.dialogs, QLatin1String(kelb::kMsgUpdatesAvailable))) {
                    log(QStringLiteral("Updates (AfterShow): User Selected to download Updates"));
                    ShowDownloadUpdates();
                }
            } else {
                log(QStringLiteral("Updates (AfterShow): Updates are not available"));
            }
        }
    });
    // Stands outside the guarded body, so a failed check that the boundary has dealt with still
    // counts as done and is not tried again at the next show.
    AfterShowDone = true;
}

// Shows a notice while the version check runs, then lets RecordVersionCheck() store the result and
// decide whether updates are available.
bool TfrmMain::CheckForUpdates() {
    kelb::VersionCheckResult result;
    {
        // The inner block ends the notice before the result is recorded, and the guard clears it
        // also when the check throws.
        const auto done = qScopeGuard([this] { StatusBar2->setNotice(QString()); });
        StatusBar2->setNotice(QStringLiteral("Checking for updates..."));
        // The window's commands are off meanwhile, so no menu command can start under the check.
        runs().run({.keepEnabled = {StatusBar1, StatusBar2}}, [&](plat::ui::GuiFeedback& check) {
            // The result is declared outside the block because it is needed after the run. The
            // run's feedback goes to the check, which links the check to the host that
            // closeEvent() asks.
            result = kelb::CheckServerVersion(mContext.globals.CfgUpdateHost, kelb::LocalVersionText(),
                                              updateConnection, QDateTime::currentDateTime(), &check);
        });
    }
    return kelb::RecordVersionCheck(result, mContext.globals, mContext.log, mContext.dialogs);
}

bool TfrmMain::ShowDownloadUpdates() {
    // The download form reports through this global. It is reset first, so that an earlier
    // completed download cannot be taken for this one.
    mContext.globals.DownloadCompleted = false;
    kelb::OpenModalForm<TfrmDownloadUpdates>(execModal, [this] {
        auto* form = new TfrmDownloadUpdates(mContext, this);
        form->updateConnection = updateConnection;
        return form;
    });
    return mContext.globals.DownloadCompleted;
}

// Switches between the two configured databases. With AltDatabaseActive at 0 the target is
// CfgDatabaseAlt and success sets it to 1; the next click goes back to CfgDatabase and 0. A failed
// switch leaves the flag unchanged, so the next click tries the same target again.
void TfrmMain::btnToggleClick() {
    guarded([&] {
        kelb::KelbGlobals& g = mContext.globals;
        const bool toPrimary = g.AltDatabaseActive == 1;
        const QString target = toPrimary ? g.CfgDatabase : g.CfgDatabaseAlt;
        const kelb::ToggleOutcome outcome = kelb::switchDatabase(mContext.DMMain->RIDEVI, target);
        // Shows what is connected after the attempt, whether or not it succeeded; an empty name
        // means that no database is open.
        StatusBar1->setPanelText(1, outcome.connectedName.isEmpty() ? QString(kelb::kNotConnectedText)
                                                                    : outcome.connectedName);
        if (!outcome.switched) {
            log(QStringLiteral("Toggle: could not connect to ") + target + QStringLiteral(": ") +
                outcome.error);
            // If a database is still connected after the failure, the current project stays valid.
            // It is dropped only when no connection is left.
            if (outcome.connectedName.isEmpty()) {
                g.CurrentProjectID = -1;
                g.CurrentProjectCode.clear();
                StatusBar2->setPanelText(1, QString());
            }
            // Thrown last, after the panels and the project match the real connection; the lines
            // below run only after a successful switch.
            throw plat::Error(outcome.error);
        }
        g.AltDatabaseActive = toPrimary ? 0 : 1;
        // A notice of a database handed to the update utility no longer applies.
        StatusBar1->setNotice(QString());
        // A project number has meaning only within its own database, so it must not be carried
        // over to the other one.
        g.CurrentProjectID = -1;
        g.CurrentProjectCode.clear();
        StatusBar2->setPanelText(1, QString());
        log(QStringLiteral("Toggle: connected to ") + target);
    });
}

void TfrmMain::watchUpdateUtility(qint64 pid, const QString& databaseName, int projectId) {
    auto* watch = new plat::process::ProcessEndWatch(pid, this);
    // The name and project number are captured by value, because the signal comes long after this
    // function has returned. With the window as context, the connection ends when the window does.
    connect(watch, &plat::process::ProcessEndWatch::ended, this, [this, watch, databaseName, projectId] {
        // The watch is the sender of the signal being handled, so it must not be deleted before
        // the handler has returned.
        watch->deleteLater();
        plat::db::Database* db = mContext.DMMain ? &mContext.DMMain->RIDEVI : nullptr;
        // Toggle may have connected in the meantime; that connection stays.
        if (db == nullptr || db->connected()) {
            log(QStringLiteral("Update Database: the database update utility has ended."));
            return;
        }
        QString notice;
        try {
            // Uses the name handed over when the utility started, not the configured one, which
            // may have changed since.
            db->setDatabaseName(databaseName);
            db->connect();
            notice = QStringLiteral("Connected again to ") + databaseName +
                     QStringLiteral(": the database update utility has ended.");
            StatusBar1->setPanelText(1, databaseName);
            // Needs the connection opened just above, because the project is looked up in the
            // database.
            resumeProject(projectId);
        } catch (const plat::Error& e) {
            notice = QStringLiteral("The database update utility has ended; ") + databaseName +
                     QStringLiteral(" could not be connected again: ") + e.message();
        }
        // Reached after success and failure alike, so the notice about the running utility is
        // replaced either way.
        StatusBar1->setNotice(notice);
        log(QStringLiteral("Update Database: ") + notice);
    });
}

void TfrmMain::resumeProject(int projectId) {
    kelb::KelbGlobals& g = mContext.globals;
    // A project chosen in the meantime stays the current one.
    if (projectId == -1 || g.CurrentProjectID != -1)
        return;
    plat::db::Transaction& transaction = mContext.DMMain->IBTransMain;
    // The update may have changed the data, so the remembered number is not taken on trust.
    if (!kelb::projectExists(transaction, projectId)) {
        log(QStringLiteral("Update Database: the project that was current is no longer in the database."));
        return;
    }
    const QString code = kelb::projectCode(transaction, projectId).trimmed();
    // Ends the transaction that the two lookups used, so that it does not stay open while the user
    // works.
    kelb::CommitIfActive(transaction);
    // Set only after the lookups and the commit have succeeded. If one of them throws,
    // CurrentProjectID stays -1 and no half-set project remains.
    g.CurrentProjectID = projectId;
    g.CurrentProjectCode = code;
    showCurrentProjectCode(code);
}

// Must be called before the form is shown. It keeps the status bars in step with what the form
// does to the connection and, after a handover, starts the watch that reconnects later.
void TfrmMain::watchSettings(TfrmSettings& form) {
    connect(&form, &TfrmSettings::connectionChanged, this, [this] {
        const bool connected = mContext.DMMain && mContext.DMMain->RIDEVI.connected();
        StatusBar1->setPanelText(1,
                                 connected ? mContext.globals.CfgDatabase : QString(kelb::kNotConnectedText));
        StatusBar1->setNotice(QString());
        StatusBar2->setPanelText(1, QString());
    });
    // A database connected from the settings gets the same preparation as the one opened at start.
    connect(&form, &TfrmSettings::databaseConnected, this, [this] { InitializeDB(); });
    connect(&form, &TfrmSettings::databaseHandedOver, this, [this](const QString& target) {
        StatusBar1->setPanelText(1, QLatin1String(kelb::kNotConnectedText));
        StatusBar1->setNotice(QStringLiteral("Disconnected while the database update utility updates ") +
                              target);
        StatusBar2->setPanelText(1, QString());
    });
    connect(&form, &TfrmSettings::updateUtilityStarted, this, &TfrmMain::watchUpdateUtility);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // A run on the stack of one of the window's handlers (the update check) would go on with a
    // window that is gone: the window closes once it has ended.
    if (runs().running()) {
        event->ignore();
        return;
    }
    // Runs before the base class handles the event, so the locale is restored as part of closing
    // and not only when the window is destroyed.
    FormClose();
    QMainWindow::closeEvent(event);
}

void TfrmMain::FormClose() {
    // Both closeEvent() and FormDestroy() come here. The flag keeps the second call from restoring
    // the locale and logging the shutdown again.
    if (mClosed)
        return;
    mClosed = true;
    QLocale::setDefault(UserFormatSettings);
    if (!mUserNumericLocale.isEmpty())
        std::setlocale(LC_NUMERIC, mUserNumericLocale.constData());
    if (!mTerminate)
        log(QStringLiteral("*** KELB7 Shutting down - Locale Restored."));
}

void TfrmMain::FormDestroy() {
    // Covers a window destroyed without a close event. It comes before the memo is detached, so
    // that the shutdown line can still reach it.
    FormClose();
    // The log would otherwise keep a pointer to mMemoSink, which is destroyed with this form while
    // the log belongs to the context.
    mContext.log.setMemo(nullptr);
    // The help hook is a child of the form; its end closes every help window.
    mHelpHook = nullptr;
}

// --- preconditions and form opening

bool TfrmMain::EnsureCurrentProject(bool needProject) {
    if (!kelb::databaseAvailable(mContext.globals.CfgDatabase)) {
        mContext.log.LogAndShowMessage(QLatin1String(kelb::kMsgDatabaseNotAvailable));
        return false;
    }
    if (!needProject)
        return true;
    // The chooser opens only when no project is set. The check below follows in both cases, so a
    // project chosen earlier is also verified before a form relies on it.
    if (mContext.globals.CurrentProjectID == -1)
        openProjectChooser();
    return CheckCurrentProject();
}

void TfrmMain::showCurrentProjectCode(const QString& code) {
    StatusBar2->setPanelText(1, code);
}

void TfrmMain::openProjectChooser() {
    kelb::OpenModalForm<TfrmProjSelect>(execModal, [this] {
        return new TfrmProjSelect(
            mContext, [this](const QString& code) { showCurrentProjectCode(code); }, this);
    });
}

// The variable is filled while the form is being made, before the dialog runs, so other code can
// reach the form while it is open. A null pointer means that nobody needs it.
int TfrmMain::openFormByName(const QString& formClassName, QPointer<QDialog>* globalVariable) {
    return kelb::OpenModalForm<QDialog>(execModal, [&] {
        QDialog* form = kelb::createFormByName(formClassName, mContext, this);
        if (globalVariable)
            *globalVariable = form;
        return form;
    });
}

void TfrmMain::openMenuForm(kelb::MenuPrecondition need, const QString& formClassName,
                            QPointer<QDialog>* globalVariable) {
    guarded([&] {
        // None opens the form without any check, DatabaseFile passes false and so asks only for
        // the database, and CurrentProject passes true and also needs a valid project.
        if (need == kelb::MenuPrecondition::None ||
            EnsureCurrentProject(need == kelb::MenuPrecondition::CurrentProject))
            openFormByName(formClassName, globalVariable);
    });
    // The form is gone once the command ends, whatever happened to it.
    if (globalVariable)
        *globalVariable = nullptr;
}

// --- menu handlers

void TfrmMain::mnuDefineProjectClick() {
    guarded([&] {
        // Asks only for the database: projects are defined here, so requiring a current one would
        // shut out a user who has none yet.
        if (!EnsureCurrentProject(false))
            return;
        kelb::OpenModalForm<TfrmProjects>(execModal, [this] {
            return new TfrmProjects(
                mContext, [this](const QString& code) { showCurrentProjectCode(code); }, this);
        });
    });
}

void TfrmMain::mnuScenariosClick() {
    openMenuForm(kelb::MenuPrecondition::CurrentProject, QStringLiteral("TfrmScenarios"), &frmScenarios);
}

void TfrmMain::mnuSelectProjectClick() {
    guarded([&] {
        if (EnsureCurrentProject(false))
            openProjectChooser();
    });
}

void TfrmMain::ExitProgram1Click() {
    // Goes through closeEvent(), so the command has no effect while a run is still going on.
    close();
}

void TfrmMain::Calculate1Click() {
    openMenuForm(kelb::MenuPrecondition::CurrentProject, QStringLiteral("TfrmCalculate"));
}

void TfrmMain::Calibration1Click() {
    openMenuForm(kelb::MenuPrecondition::CurrentProject, QStringLiteral("TfrmCalibrate"));
}

void TfrmMain::mnuRegionalClick() {
    openMenuForm(kelb::MenuPrecondition::DatabaseFile, QStringLiteral("TfrmRegional"));
}

void TfrmMain::mnuProfileFunctionMethodClick() {
    openMenuForm(kelb::MenuPrecondition::CurrentProject, QStringLiteral("TfrmProfileFunc"));
}

void TfrmMain::mnuSSFClick() {
    openMenuForm(kelb::MenuPrecondition::CurrentProject, QStringLiteral("TfrmSSF"));
}

void TfrmMain::mnuEdgeEffectClick() {
    openMenuForm(kelb::MenuPrecondition::CurrentProject, QStringLiteral("TfrmEdgeEffect"));
}

void TfrmMain::mnuHardrockClick() {
    openMenuForm(kelb::MenuPrecondition::CurrentProject, QStringLiteral("TfrmHardRock"), &frmHardRock);
}

void TfrmMain::mnuInflFuncReportsClick() {
    guarded([&] {
        if (EnsureCurrentProject())
            kelb::OpenModalForm<TfrmReports>(execModal, [this] { return new TfrmReports(mContext, this); });
    });
}

void TfrmMain::Settings1Click() {
    guarded([&] {
        kelb::OpenModalForm<TfrmSettings>(execModal, [this] {
            auto* form = new TfrmSettings(mContext, this);
            watchSettings(*form);
            return form;
        });
        btnToggle->setVisible(mContext.globals.CfgShowToggle);
    });
}

void TfrmMain::BackupRestoreDatabase1Click() {
    guarded([&] {
        // No check for a database comes first, so the form opens even when none is available, as
        // when a backup has to be restored.
        kelb::OpenModalForm<TfrmBackup>(execModal, [this] { return new TfrmBackup(mContext, this); });
    });
}

void TfrmMain::ContextSensitiveHelppressF11Click() {
    guarded([&] { kelb::applicationHelpViewer(mContext).DisplayHelpByContext(kelb::kMainHelpContext); });
}

void TfrmMain::reeSpecUsersManual1Click() {
    guarded([&] {
        const QString path = QDir(mContext.programFolder).filePath(QLatin1String(kelb::kManualFileName));
        // isFile() is false for a missing path and also for a folder of that name.
        if (!QFileInfo(path).isFile()) {
            mContext.log.LogAndShowMessage(QStringLiteral("The users manual was not found: ") + path);
            return;
        }
        // As a report that no application takes: the user is told, not left with nothing.
        if (!openUrl(QUrl::fromLocalFile(path))) {
            log(QStringLiteral("Help: no application could be started to open the users manual ") + path);
            mContext.dialogs.showMessage(QLatin1String(kelb::kMsgManualNotOpened) + path);
        }
    });
}

void TfrmMain::ResourceFiles1Click() {
    guarded([&] {
        kelb::OpenModalForm<TfrmResources>(execModal, [this] { return new TfrmResources(mContext, this); });
    });
}

void TfrmMain::N9Click() {
    guarded(
        [&] { kelb::applicationHelpViewer(mContext).DisplayHelpByContext(kelb::kLatestUpdatesHelpContext); });
}

void TfrmMain::Disclaimer1Click() {
    guarded([&] {
        // Set before the form is made, so that the form can tell this call from the one at start.
        // Its answer is not read here, so declining does not end the program.
        mContext.globals.DisclaimerAtStart = false;
        kelb::OpenModalForm<TfrmDisclaimer>(execModal, [this] { return new TfrmDisclaimer(mContext, this); });
    });
}

void TfrmMain::About1Click() {
    guarded([&] {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        // The release date shown is the day the program file was last changed, in UTC. A file
        // changed at 00:30 in a zone two hours ahead of UTC therefore shows the day before.
        const QString released = program.lastModified().toUTC().toString(QStringLiteral("yyyy-MM-dd"));
        mContext.dialogs.showMessage(kelb::aboutText(VersionText, released));
    });
}

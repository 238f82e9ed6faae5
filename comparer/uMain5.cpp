// Dravik's main window: reads its command line and INI file, then updates the target database's schema to the
// master's unattended and reports the outcome.
#include "comparer/uMain5.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "comparer/DataModCompare5.h"
#include "comparer/compare_utils.h"
#include "comparer/mb.h"
#include "platform/db/update_record.h"
#include "platform/error.h"
#include "platform/process/process_runner.h"
#include "platform/ui/run_host.h"
#include "platform/ui/gui_feedback.h"
#include "src/common/dbcCompObj.h"
#include "src/common/dbcDBComparer.h"
#include "src/common/dbcDBStructure.h"
#include "src/common/dbcIBDatabaseExtract.h"
#include "src/common/dbcIBScriptExtract.h"
#include "src/common/dbcIBSQLExec.h"
#include "src/common/dbcTableDataComparer.h"

namespace dravik {

namespace {

// Each entry between double semicolons is one choice in the file dialog. Both letter cases of an
// extension are listed so that a dialog that tells case apart still offers SALES.GDB as well as
// sales.gdb.
const QString kDatabaseFilter =
    QStringLiteral("InterBase Databases (*.GDB *.gdb);;Firebird Databases (*.FDB *.fdb);;All Files (*)");
const QString kScriptFilter =
    QStringLiteral("SQL Script (*.SQL *.sql);;SQL Script (*.DDL *.ddl);;All Files (*)");

/// Shows '#' for each character of a password edit.
class HashPasswordStyle : public QProxyStyle {
public:
    // QLineEdit asks its style for the masking character as a number, so '#' goes back as its
    // character code, 35. Every other hint must go on to the base class, or the edits would lose
    // the look and behaviour of the application's style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

/// Why a run that was stopped before its script changed anything did not update the database.
const QString kAskedToEnd = QStringLiteral("the program was asked to end before its update ran.");

// A plat::Error carries its text as a QString, which is taken as it is; any other exception offers
// bytes from what(), decoded with the local 8-bit encoding. The cast is done on a pointer because
// a failed pointer cast gives null, where a failed reference cast would throw.
QString errorText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const plat::Error*>(&e))
        return error->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TPanelBar

TPanelBar::TPanelBar(const QList<int>& widths, QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    // The last panel is the one that grows: it gets stretch 1 and its width is a minimum, while
    // the others are fixed. With widths {100, 200}, Panel0 stays at 100 pixels and Panel1 starts
    // at 200 and takes the rest of the bar. With an empty list the loop does not run and the bar
    // has no panels.
    for (int i = 0; i < widths.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        if (i + 1 < widths.size())
            panel->setFixedWidth(widths[i]);
        else
            panel->setMinimumWidth(widths[i]);
        addWidget(panel, i + 1 == widths.size() ? 1 : 0);
        mPanels << panel;
    }
}

// An index outside the panels gives an empty text instead of an out-of-range access, so callers
// need not check it.
QString TPanelBar::panelText(int index) const {
    return index >= 0 && index < mPanels.size() ? mPanels[index]->text() : QString();
}

// Text for a panel that does not exist is dropped without notice, the counterpart of the empty
// answer in panelText.
void TPanelBar::setPanelText(int index, const QString& text) {
    if (index >= 0 && index < mPanels.size())
        mPanels[index]->setText(text);
}

// ---------------------------------------------------------------------------------------------
// TfrmMain

class TfrmMain::EngineFeedback : public plat::Feedback {
public:
    // The window creates this object in its initializer list, before it has any controls, so the
    // constructor may store the reference but must not call the window. Debug lines are asked for
    // here because onDebug passes them on to the memo and the day log.
    explicit EngineFeedback(TfrmMain& window) : mWindow(window) { setWantsDebug(true); }

protected:
    void onKeepAlive() override { mWindow.keepAlive(); }
    // An error from the engine is shown in a box whether it is fatal or not, and the box masks the
    // passwords. It is not logged on this path; the OnErrorMessage handlers set in wireComponents
    // do that.
    void onError(const QString& text, bool /*fatal*/) override { mWindow.box(text); }
    void onDebug(const QString& line) override { mWindow.TraceToDebugLog(line); }

private:
    TfrmMain& mWindow;
};

// The controls are created before the components are wired, because the component callbacks write
// into MemoExtract and the gauges. The feedback object has to exist by then too, since
// wireComponents hands its address to every component.
TfrmMain::TfrmMain(TDataMod5& dataMod, const QStringList& arguments, const QString& exeDir, QWidget* parent)
    : QMainWindow(parent), mDataMod(dataMod), mEngineFeedback(std::make_unique<EngineFeedback>(*this)),
      mCommandLine(ParseCommandLine(arguments)), mLog(QLatin1String(plat::log::kComparerTag)) {
    setObjectName(QStringLiteral("frmMain"));
    // Paths are later built by plain concatenation, as in ExeDir + kCompIniFileName, so the folder
    // must end with exactly one slash: "/opt/app" becomes "/opt/app/", and "/opt/app/" stays as it
    // is.
    globals.ExeDir = exeDir.endsWith(QLatin1Char('/')) ? exeDir : exeDir + QLatin1Char('/');
    // The file choice goes through a replaceable function, so BtnSelFileClick can be driven
    // without a real dialog. A replacement has to answer an empty string for a cancelled choice,
    // as QFileDialog does.
    chooseFile = [this](const QString& filter) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(), filter);
    };
    createControls();
    wireComponents();
}

TfrmMain::~TfrmMain() {
    // The data module outlives the window: its connections must not report to the window once it
    // is gone.
    for (TDBCConnectionIBX* c : {&mDataMod.DBCConnection1, &mDataMod.DBCConnection2}) {
        c->OnLogNextLine = {};
        c->OnErrorMessage = {};
        c->setFeedback(nullptr);
    }
    // The run was built on references to the comparer and to two of the extractors. Releasing it
    // here, before any member is destroyed, makes the order in which those members are declared
    // irrelevant.
    mUpdateRun.reset();
}

// The flag comes first, so that code which resumes after the cancel already sees it. Two feedbacks
// have to be told: the engine components hold mEngineFeedback, while the backup is given the run
// host's own. The work is not broken off here; it returns by its own checks, and runBusy then
// closes the window.
void TfrmMain::cancelRun() {
    mStopRequested = true;
    mEngineFeedback->cancel();
    runs().cancel();
}

// The pages are added in the order Compare Log, Input, Debug Log, and FormShow opens the first by
// its index. Signals are connected at the very end, so the initial setChecked, addItems and
// setText calls do not set off handlers that use controls not created yet.
void TfrmMain::createControls() {
    setWindowTitle(QLatin1String(kDravikCaption));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);

    // --- "Compare Log"
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    MemoLog = new QPlainTextEdit(TabSheet1);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    StatusBar2 = new TPanelBar({100, 200}, TabSheet1);
    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    StatusBar1 = new TPanelBar({100, 200}, TabSheet1);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    {
        auto* layout = new QVBoxLayout(TabSheet1);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(MemoLog, 1);
        layout->addWidget(StatusBar2);
        layout->addWidget(StatusBar1);
    }
    PageControl1->addTab(TabSheet1, QStringLiteral("Compare Log"));

    // --- "Input"
    tabInput = new QWidget(PageControl1);
    tabInput->setObjectName(QStringLiteral("tabInput"));
    auto* databases = new QGroupBox(QStringLiteral("Databases..."), tabInput);
    const auto makeEdit = [](const QString& name, QWidget* parent) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(name);
        return edit;
    };
    const auto makeTool = [](const QString& name, const QString& hint, QWidget* parent) {
        auto* button = new QToolButton(parent);
        button->setObjectName(name);
        button->setText(QStringLiteral("..."));
        button->setToolTip(hint);
        return button;
    };
    const auto makeButton = [](const QString& name, const QString& caption, QWidget* parent) {
        auto* button = new QPushButton(caption, parent);
        button->setObjectName(name);
        button->setAutoDefault(false);
        return button;
    };
    rbMasterFromDatabase = new QRadioButton(QStringLiteral("Database"), databases);
    rbMasterFromDatabase->setObjectName(QStringLiteral("rbMasterFromDatabase"));
    rbMasterFromScript = new QRadioButton(QStringLiteral("Script"), databases);
    rbMasterFromScript->setObjectName(QStringLiteral("rbMasterFromScript"));
    rbTargetFromDatabase = new QRadioButton(QStringLiteral("Database"), databases);
    rbTargetFromDatabase->setObjectName(QStringLiteral("rbTargetFromDatabase"));
    rbTargetFromScript = new QRadioButton(QStringLiteral("Script"), databases);
    rbTargetFromScript->setObjectName(QStringLiteral("rbTargetFromScript"));
    // The two sides' radio buttons are exclusive per side.
    auto* masterSide = new QWidget(databases);
    auto* targetSide = new QWidget(databases);
    // Radio buttons exclude each other among the children of one parent. With all four under the
    // group box, checking rbTargetFromDatabase would clear rbMasterFromDatabase, so the buttons
    // have to move to their side's widget before the setChecked calls.
    rbMasterFromDatabase->setParent(masterSide);
    rbMasterFromScript->setParent(masterSide);
    rbTargetFromDatabase->setParent(targetSide);
    rbTargetFromScript->setParent(targetSide);
    rbMasterFromDatabase->setChecked(true);
    rbTargetFromDatabase->setChecked(true);
    fnDatabaseMaster = makeEdit(QStringLiteral("fnDatabaseMaster"), masterSide);
    fnScriptMaster = makeEdit(QStringLiteral("fnScriptMaster"), masterSide);
    fnDatabaseTarget = makeEdit(QStringLiteral("fnDatabaseTarget"), targetSide);
    fnScriptTarget = makeEdit(QStringLiteral("fnScriptTarget"), targetSide);
    BtnSelDatabaseMaster = makeTool(QStringLiteral("BtnSelDatabaseMaster"),
                                    QStringLiteral("Select Master Database"), masterSide);
    BtnSelScriptMaster =
        makeTool(QStringLiteral("BtnSelScriptMaster"), QStringLiteral("Select Master Database"), masterSide);
    BtnSelDatabaseTarget = makeTool(QStringLiteral("BtnSelDatabaseTarget"),
                                    QStringLiteral("Select Target Database"), targetSide);
    BtnSelScriptTarget =
        makeTool(QStringLiteral("BtnSelScriptTarget"), QStringLiteral("Select Target Database"), targetSide);
    LabelMUser = new QLabel(QStringLiteral("User"), masterSide);
    LabelMPswd = new QLabel(QStringLiteral("Password"), masterSide);
    LabelTUser = new QLabel(QStringLiteral("User"), targetSide);
    LabelTPswd = new QLabel(QStringLiteral("Password"), targetSide);
    EditMUser = makeEdit(QStringLiteral("EditMUser"), masterSide);
    EditTUser = makeEdit(QStringLiteral("EditTUser"), targetSide);
    EditMPswd = makeEdit(QStringLiteral("EditMPswd"), masterSide);
    EditTPswd = makeEdit(QStringLiteral("EditTPswd"), targetSide);
    // These user names are neither read from nor written to the settings file; LoadFormSettings
    // fills in only the passwords. SYSDBA, the servers' administrator account, therefore holds
    // until somebody types another name.
    EditMUser->setText(QStringLiteral("SYSDBA"));
    EditTUser->setText(QStringLiteral("SYSDBA"));
    // QWidget::setStyle does not take ownership, so the style is made a child of the window, which
    // deletes it. One instance serves both password edits.
    auto* passwordStyle = new HashPasswordStyle;
    passwordStyle->setParent(this);
    for (QLineEdit* edit : {EditMPswd, EditTPswd}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyle(passwordStyle);
    }
    // Both sides share this grid, so a control added for one side has to be passed for the other
    // too. The caption spans all three columns; the rows below hold the database, the script, the
    // user and the password, with the file buttons in the third column.
    const auto sideLayout = [](QWidget* side, const QString& caption, QRadioButton* fromDb, QLineEdit* db,
                               QToolButton* dbButton, QRadioButton* fromScript, QLineEdit* script,
                               QToolButton* scriptButton, QLabel* userLabel, QLineEdit* user,
                               QLabel* pswdLabel, QLineEdit* pswd) {
        auto* grid = new QGridLayout(side);
        grid->addWidget(new QLabel(caption, side), 0, 0, 1, 3);
        grid->addWidget(fromDb, 1, 0);
        grid->addWidget(db, 1, 1);
        grid->addWidget(dbButton, 1, 2);
        grid->addWidget(fromScript, 2, 0);
        grid->addWidget(script, 2, 1);
        grid->addWidget(scriptButton, 2, 2);
        grid->addWidget(userLabel, 3, 0);
        grid->addWidget(user, 3, 1);
        grid->addWidget(pswdLabel, 4, 0);
        grid->addWidget(pswd, 4, 1);
    };
    sideLayout(masterSide, QStringLiteral("Master..."), rbMasterFromDatabase, fnDatabaseMaster,
               BtnSelDatabaseMaster, rbMasterFromScript, fnScriptMaster, BtnSelScriptMaster, LabelMUser,
               EditMUser, LabelMPswd, EditMPswd);
    sideLayout(targetSide, QStringLiteral("Target..."), rbTargetFromDatabase, fnDatabaseTarget,
               BtnSelDatabaseTarget, rbTargetFromScript, fnScriptTarget, BtnSelScriptTarget, LabelTUser,
               EditTUser, LabelTPswd, EditTPswd);
    BtnExtract = makeButton(QStringLiteral("BtnExtract"), QStringLiteral("Extract"), databases);
    BtnCompare = makeButton(QStringLiteral("BtnCompare"), QStringLiteral("Compare"), databases);
    BtnUpdate = makeButton(QStringLiteral("BtnUpdate"), QStringLiteral("Update"), databases);
    Gauge1 = new QProgressBar(databases);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge2 = new QProgressBar(databases);
    Gauge2->setObjectName(QStringLiteral("Gauge2"));
    {
        auto* sides = new QHBoxLayout;
        sides->addWidget(masterSide);
        sides->addWidget(targetSide);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(new QLabel(QStringLiteral("Metadata compare:"), databases));
        buttons->addWidget(BtnExtract);
        buttons->addWidget(BtnCompare);
        buttons->addWidget(BtnUpdate);
        buttons->addWidget(Gauge1, 1);
        buttons->addWidget(Gauge2, 1);
        auto* layout = new QVBoxLayout(databases);
        layout->addLayout(sides);
        layout->addLayout(buttons);
    }
    auto* tableData = new QGroupBox(QStringLiteral("Table data comparer..."), tabInput);
    EditTableM = makeEdit(QStringLiteral("EditTableM"), tableData);
    EditTableT = makeEdit(QStringLiteral("EditTableT"), tableData);
    cbCompareMode = new QComboBox(tableData);
    cbCompareMode->setObjectName(QStringLiteral("cbCompareMode"));
    // The order of these items is part of the settings: SaveFormSettings stores the index, not the
    // text. cbCompareModeChange also relies on "Custom fields" being index 3, so a new mode
    // belongs at the end.
    cbCompareMode->addItems({QStringLiteral("All fields"), QStringLiteral("Primary key"),
                             QStringLiteral("Unique"), QStringLiteral("Custom fields"),
                             QStringLiteral("Auto")});
    LabelCustomFlds = new QLabel(QStringLiteral("Custom key fields:"), tableData);
    LabelCustomFlds->setObjectName(QStringLiteral("LabelCustomFlds"));
    EditCustomFlds = makeEdit(QStringLiteral("EditCustomFlds"), tableData);
    EditExclFlds = makeEdit(QStringLiteral("EditExclFlds"), tableData);
    BtnDataCompare = makeButton(QStringLiteral("BtnDataCompare"), QStringLiteral("Compare"), tableData);
    BitBtn2 = makeButton(QStringLiteral("BitBtn2"), QStringLiteral("Update"), tableData);
    {
        auto* grid = new QGridLayout(tableData);
        grid->addWidget(new QLabel(QStringLiteral("Master table-name:"), tableData), 0, 0);
        grid->addWidget(EditTableM, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Target table-name:"), tableData), 1, 0);
        grid->addWidget(EditTableT, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Data compare mode:"), tableData), 2, 0);
        grid->addWidget(cbCompareMode, 2, 1);
        grid->addWidget(LabelCustomFlds, 3, 0);
        grid->addWidget(EditCustomFlds, 3, 1);
        grid->addWidget(new QLabel(QStringLiteral("Exclude data fields:"), tableData), 4, 0);
        grid->addWidget(EditExclFlds, 4, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(new QLabel(QStringLiteral("Data:"), tableData));
        buttons->addWidget(BtnDataCompare);
        buttons->addWidget(BitBtn2);
        buttons->addStretch(1);
        grid->addLayout(buttons, 5, 0, 1, 2);
    }
    {
        auto* layout = new QVBoxLayout(tabInput);
        layout->addWidget(databases);
        layout->addWidget(tableData);
        layout->addStretch(1);
    }
    PageControl1->addTab(tabInput, QStringLiteral("Input"));

    // --- "Debug Log"
    tabDebug = new QWidget(PageControl1);
    tabDebug->setObjectName(QStringLiteral("tabDebug"));
    auto* extractGroup = new QGroupBox(QStringLiteral("DB Extraction Log"), tabDebug);
    MemoExtract = new QTextEdit(extractGroup);
    MemoExtract->setObjectName(QStringLiteral("MemoExtract"));
    MemoExtract->setReadOnly(true);
    MemoExtract->setLineWrapMode(QTextEdit::NoWrap);
    MemoExtract->setAcceptRichText(false);
    (new QVBoxLayout(extractGroup))->addWidget(MemoExtract);
    auto* resultGroup = new QGroupBox(QStringLiteral("DB Update Script"), tabDebug);
    // This memo can be edited, but it is a display: backupAndExecute runs what the executor and
    // the update run hold, so text changed here does not reach the database.
    MemoResult = new QPlainTextEdit(resultGroup);
    MemoResult->setObjectName(QStringLiteral("MemoResult"));
    MemoResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    (new QVBoxLayout(resultGroup))->addWidget(MemoResult);
    {
        auto* layout = new QHBoxLayout(tabDebug);
        layout->addWidget(extractGroup);
        layout->addWidget(resultGroup);
    }
    PageControl1->addTab(tabDebug, QStringLiteral("Debug Log"));

    // FormShow starts this timer once the settings are loaded. The second of delay returns control
    // to the event loop, so the window can paint before RunAutoUpdate begins.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);

    resize(788, 410);
    // There may be no screen at all, in which case the window stays where it is. Otherwise the two
    // centres are subtracted: an available area of 1920 by 1040 has its centre at (959, 519) and
    // the window at (393, 204), which puts the top left corner at (566, 315).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Short handlers are wrapped in guarded, longer work in runBusy. The timer's handler has to be
    // in the first group because it calls runBusy itself: inside a run that inner call would
    // return at once and the automatic update would not start.
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
    // Listening to one button of each pair is enough. Whichever of the two is clicked, the
    // Database button changes its state, so rbFromClick is called once per change instead of
    // twice.
    connect(rbMasterFromDatabase, &QRadioButton::toggled, this,
            [this] { guarded([this] { rbFromClick(); }); });
    connect(rbTargetFromDatabase, &QRadioButton::toggled, this,
            [this] { guarded([this] { rbFromClick(); }); });
    connect(cbCompareMode, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { cbCompareModeChange(); }); });
    connect(EditTableM, &QLineEdit::textChanged, this, [this] { guarded([this] { EditTableMChange(); }); });
    for (QToolButton* button :
         {BtnSelDatabaseMaster, BtnSelScriptMaster, BtnSelDatabaseTarget, BtnSelScriptTarget})
        connect(button, &QToolButton::clicked, this,
                [this, button] { guarded([this, button] { BtnSelFileClick(button); }); });
    connect(BtnExtract, &QPushButton::clicked, this, [this] { runBusy([this] { BtnExtractClick(); }); });
    connect(BtnCompare, &QPushButton::clicked, this, [this] { runBusy([this] { BtnCompareClick(); }); });
    connect(BtnUpdate, &QPushButton::clicked, this, [this] { runBusy([this] { BtnUpdateClick(); }); });
    // Both Update buttons lead to the same handler. What it runs depends on mExecutorScript, that
    // is on which comparison filled the executor last, and not on the button pressed.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { runBusy([this] { BtnUpdateClick(); }); });
    connect(BtnDataCompare, &QPushButton::clicked, this,
            [this] { runBusy([this] { BtnDataCompareClick(); }); });
}

// Number 1 stands for the master and 2 for the target. The database and the script extractor of a
// side are given the same structure, so the comparer finds the schema there whichever source was
// chosen. The comparer and the table data comparer both hand their statements to the one
// IBSQLExec, which is why mExecutorScript has to track whose script it holds.
void TfrmMain::wireComponents() {
    DBStructure1 = std::make_unique<TDBStructure>();
    DBStructure1->setObjectName(QStringLiteral("DBStructure1"));
    DBStructure2 = std::make_unique<TDBStructure>();
    DBStructure2->setObjectName(QStringLiteral("DBStructure2"));
    for (TDBStructure* s : {DBStructure1.get(), DBStructure2.get()})
        s->setDatabaseType(dbInterBase);
    IBDBExtract1 = std::make_unique<TIBDBExtract>();
    IBDBExtract1->setObjectName(QStringLiteral("IBDBExtract1"));
    IBDBExtract2 = std::make_unique<TIBDBExtract>();
    IBDBExtract2->setObjectName(QStringLiteral("IBDBExtract2"));
    IBScriptExtract1 = std::make_unique<TIBScriptExtract>();
    IBScriptExtract1->setObjectName(QStringLiteral("IBScriptExtract1"));
    IBScriptExtract2 = std::make_unique<TIBScriptExtract>();
    IBScriptExtract2->setObjectName(QStringLiteral("IBScriptExtract2"));
    IBSQLExec = std::make_unique<TIBSQLExec>();
    IBSQLExec->setObjectName(QStringLiteral("IBSQLExec"));
    DBComparer1 = std::make_unique<TDBComparer>();
    DBComparer1->setObjectName(QStringLiteral("DBComparer1"));
    TableDataComparer = std::make_unique<TTableDataComparer>();
    TableDataComparer->setObjectName(QStringLiteral("TableDataComparer"));

    const auto logLine = [this](QObject*, const QString& line) { LogNextLine(line); };
    // Errors reach the day log too: without the debug page they would be seen nowhere.
    const auto errorLine = [this](QObject*, const QString& line) {
        LogNextLine(line);
        WriteDebugLog(line);
    };
    // The extractors, the executor and the schema comparer all report on Gauge1, since they work
    // one after another. The table data comparer has separate handlers below because it reports on
    // two tables.
    const auto progress = [this](QObject*, int value, int maximum) { ProgressUpdate(value, maximum); };
    IBDBExtract1->setDBCConnection(&mDataMod.DBCConnection1);
    IBDBExtract1->setDBStructure(DBStructure1.get());
    IBDBExtract2->setDBCConnection(&mDataMod.DBCConnection2);
    IBDBExtract2->setDBStructure(DBStructure2.get());
    IBScriptExtract1->setDBStructure(DBStructure1.get());
    IBScriptExtract2->setDBStructure(DBStructure2.get());
    plat::Feedback* const feedback = mEngineFeedback.get();
    // The element type is spelled out because the pointers are of two different classes, from
    // which the compiler could not deduce a common list type.
    for (TCustomExtract* e : std::initializer_list<TCustomExtract*>{
             IBDBExtract1.get(), IBDBExtract2.get(), IBScriptExtract1.get(), IBScriptExtract2.get()}) {
        e->setOnLogNextLine(logLine);
        e->setOnErrorMessage(errorLine);
        e->setOnProgressUpdate(progress);
        e->setFeedback(feedback);
    }
    // The executor is tied to the target's connection, so both kinds of update script are run
    // against the target.
    IBSQLExec->setDBCConnection(&mDataMod.DBCConnection2);
    IBSQLExec->OnLogNextLine = logLine;
    IBSQLExec->OnErrorMessage = errorLine;
    IBSQLExec->OnProgressUpdate = progress;
    IBSQLExec->setFeedback(feedback);
    DBComparer1->setDBStructureMaster(DBStructure1.get());
    DBComparer1->setDBStructureTarget(DBStructure2.get());
    DBComparer1->setSQLExec(IBSQLExec.get());
    DBComparer1->OnLogNextLine = logLine;
    DBComparer1->OnErrorMessage = errorLine;
    DBComparer1->OnProgressUpdate = progress;
    DBComparer1->setFeedback(feedback);
    for (TDBCConnectionIBX* c : {&mDataMod.DBCConnection1, &mDataMod.DBCConnection2}) {
        c->OnLogNextLine = logLine;
        c->OnErrorMessage = errorLine;
        c->setFeedback(feedback);
    }
    TableDataComparer->setDBCConnectionMaster(&mDataMod.DBCConnection1);
    TableDataComparer->setDBCConnectionTarget(&mDataMod.DBCConnection2);
    TableDataComparer->setSQLExec(IBSQLExec.get());
    TableDataComparer->setFeedback(feedback);
    TableDataComparer->OnLogNextLine = logLine;
    // Besides being logged, the lines are collected so that BtnDataCompareClick can show them
    // together in one box. It empties the list before each comparison. The shared handler is
    // captured by value because it is a local variable of this method.
    TableDataComparer->OnErrorMessage = [this, errorLine](QObject* sender, const QString& line) {
        mDataCompareErrors << line;
        errorLine(sender, line);
    };
    TableDataComparer->OnProgressUpdateMaster = [this](QObject*, int value, int maximum) {
        TableDataComparerProgressUpdateMaster(value, maximum);
    };
    TableDataComparer->OnProgressUpdateTarget = [this](QObject*, int value, int maximum) {
        TableDataComparerProgressUpdateTarget(value, maximum);
    };
    // This first run reads both sides from databases; BtnExtractClick replaces it with one that
    // matches the radio buttons. It has to exist from the start because finalMessage asks it for
    // NotUpdated even when no extraction took place. The arguments are the comparer, the target's
    // extractor and then the master's.
    mUpdateRun = std::make_unique<TSchemaUpdateRun>(*DBComparer1, *IBDBExtract2, *IBDBExtract1);

    // The login is read from the edits at each call, not copied now, so a path or password that is
    // filled in or changed later is used by the next connection.
    mDataMod.masterLogin = [this] {
        return ConnectionLogin{fnDatabaseMaster->text(), EditMUser->text(), EditMPswd->text()};
    };
    mDataMod.targetLogin = [this] {
        return ConnectionLogin{fnDatabaseTarget->text(), EditTUser->text(), EditTPswd->text()};
    };
}

// Replaces both sides' passwords, as they stand in the edits at this moment, wherever they occur
// in the text. An empty edit is passed over because there is nothing to hide. Server errors and
// scripts can quote a login, so the log, the boxes and the extraction memo send their text through
// here.
QString TfrmMain::mask(QString text) const {
    for (const QLineEdit* edit : {EditMPswd, EditTPswd}) {
        if (!edit->text().isEmpty())
            text = plat::process::maskSecret(text, edit->text());
    }
    return text;
}

void TfrmMain::WriteDebugLog(const QString& text) {
    mLog.write(mask(text));
}

// Unlike LogNextLine and WriteDebugLog, this writes the line as it is given. A caller whose text
// comes from an error has to mask it first, as BtnCompareClick does.
void TfrmMain::memo(const QString& line) {
    MemoLog->appendPlainText(line);
}

void TfrmMain::box(const QString& text) {
    ShowMsgBox(mask(text), QLatin1String(kDravikCaption));
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends a show event more than once in a window's life, for example when a minimised window
    // is restored. FormShow loads the settings and starts the update timer, so it runs only when
    // mShowRule says it is due.
    if (mShowRule.due(event))
        guarded([this] { FormShow(); });
}

void TfrmMain::FormShow() {
    setWindowTitle(QLatin1String(kDravikCaption));
    PageControl1->setCurrentIndex(0);
    PageControl1->setTabVisible(PageControl1->indexOf(tabDebug), mCommandLine.debug);
    PageControl1->setTabVisible(PageControl1->indexOf(tabInput), mCommandLine.showInput);
    // A settings file named on the command line takes the place of the one in the program folder.
    // The path is kept because closeEvent writes the settings back to the same file.
    CompIniFileName = mCommandLine.iniFile.isEmpty() ? globals.ExeDir + QLatin1String(kCompIniFileName)
                                                     : mCommandLine.iniFile;
    // The settings are loaded before the timer starts, because RunAutoUpdate takes its database
    // paths from the edits filled here.
    runBusy([this] { LoadFormSettings(); });
    Timer1->start();
}

// The order matters. The work folders come first because the log, the backups and the result
// script take their paths from globals afterwards, and the log gets its folder before the first
// line is written to it.
void TfrmMain::LoadFormSettings() {
    CreateWorkFolders(globals, globals.ExeDir);
    mLog.setFolder(globals.LogsDir);
    // A backup killed while gbak wrote leaves its temporary file, which no later backup needs to
    // come and remove.
    RemoveStaleBackupParts(globals.BackupDir);
    // The program folder of an installed program is not writable; the user's temp folder is.
    TableDataComparer->setScriptFileName(globals.TempDir + QStringLiteral("Result.SQL"));
    for (QLineEdit* edit : {fnDatabaseMaster, fnScriptMaster, fnDatabaseTarget, fnScriptTarget})
        edit->clear();
    MemoExtract->clear();
    MemoResult->clear();
    // The passwords are put into the edits before the notes of the settings file are logged, since
    // mask can hide only what the edits already hold.
    const QString password = ComparerAdminPassword();
    EditMPswd->setText(password);
    EditTPswd->setText(password);
    const CompareFormSettings s = ReadCompareSettings(CompIniFileName);
    for (const QString& note : s.notes)
        WriteDebugLog(note);
    fnDatabaseMaster->setText(s.MasterDB);
    fnDatabaseTarget->setText(s.TargetDB);
    fnScriptMaster->setText(s.MasterScript);
    fnScriptTarget->setText(s.TargetScript);
    (s.MasterFromDatabase ? rbMasterFromDatabase : rbMasterFromScript)->setChecked(true);
    (s.TargetFromDatabase ? rbTargetFromDatabase : rbTargetFromScript)->setChecked(true);
    // The master's name must be set first: its change signal copies it into the target edit
    // through EditTableMChange. In the opposite order a different target name from the settings
    // would be overwritten.
    EditTableM->setText(s.TableNameMaster);
    EditTableT->setText(s.TableNameTarget);
    // An index outside the list falls back to 0, "All fields". With the five modes, 4 is accepted,
    // while -1 and 5 both become 0.
    cbCompareMode->setCurrentIndex(
        s.DataCompareMode >= 0 && s.DataCompareMode < cbCompareMode->count() ? s.DataCompareMode : 0);
    // Called directly because setCurrentIndex sends no signal when the index does not change, and
    // the custom field edit would then keep a state that was never set.
    cbCompareModeChange();
    EditCustomFlds->setText(s.CustomKeyFields);
    EditExclFlds->setText(s.ExcludeDataFields);
    // The same holds for the radio buttons: checking one that is already checked sends no toggled
    // signal, so the edits are brought into line here.
    rbFromClick();
}

// The users and passwords are left out of the file on purpose of the settings type, which is
// filled here with paths, choices and table data fields. The default paths RunAutoUpdate puts into
// empty edits are saved with the rest, so the next start finds them as ordinary settings.
void TfrmMain::SaveFormSettings() {
    CompareFormSettings s;
    s.MasterDB = fnDatabaseMaster->text();
    s.TargetDB = fnDatabaseTarget->text();
    s.MasterScript = fnScriptMaster->text();
    s.TargetScript = fnScriptTarget->text();
    s.MasterFromDatabase = rbMasterFromDatabase->isChecked();
    s.TargetFromDatabase = rbTargetFromDatabase->isChecked();
    s.TableNameMaster = EditTableM->text();
    s.TableNameTarget = EditTableT->text();
    s.DataCompareMode = cbCompareMode->currentIndex();
    s.CustomKeyFields = EditCustomFlds->text();
    s.ExcludeDataFields = EditExclFlds->text();
    WriteCompareSettings(CompIniFileName, s);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // A run still on the stack would go on with a window that is gone.
    if (running()) {
        // The refused close is not repeated here. When the run was cancelled, runBusy calls close
        // again after the work has returned; otherwise the window simply stays open.
        event->ignore();
        return;
    }
    // A settings file that cannot be written must not keep the program from ending, so the failure
    // goes to the log and the close is accepted all the same.
    try {
        SaveFormSettings();
    } catch (const std::exception& e) {
        WriteDebugLog(QStringLiteral("The settings could not be written to ") + CompIniFileName +
                      QStringLiteral(": ") + errorText(e));
    }
    event->accept();
}

plat::ui::RunHost& TfrmMain::runs() const {
    return plat::ui::RunHost::of(this);
}

bool TfrmMain::running() const {
    return runs().running();
}

// Exceptions must not leave a Qt slot, so each handler's body runs in here. An Abort ends the work
// silently, and any other standard exception is logged and shown. The caller cannot tell from the
// return that something failed; Timer1Timer uses a flag of its own for that.
void TfrmMain::guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const plat::Abort&) {
        // Shown already.
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("Error: ") + errorText(e);
        WriteDebugLog(text);
        box(text);
    }
}

void TfrmMain::runBusy(const std::function<void()>& body) {
    // The event pumping inside a run can deliver a click or a timer event while work is on the
    // stack. Such a second request is dropped, not queued, so two jobs cannot share the executor
    // and the connections.
    if (running())
        return;
    // Every call of the work's event pumping shows at once what it wrote. The error box of a
    // failed work shows while the window is still out of use, before the run gives it back.
    runs().run({.keepEnabled = {MemoLog, MemoExtract, MemoResult}, .pumpIntervalMs = 0},
               [&](plat::ui::GuiFeedback&) { guarded(body); });
    // The close refused while the work ran is done now: a stopped program ends in order.
    if (mStopRequested)
        close();
}

// Outside a run there is no feedback object and nothing is done. Within one, this lets waiting
// events through, so a memo line written just before a long step becomes visible. The engine's own
// keep-alive calls arrive here as well.
void TfrmMain::keepAlive() {
    if (plat::ui::GuiFeedback* view = runs().feedback())
        view->keepAlive();
}

void TfrmMain::Timer1Timer() {
    Timer1->stop();
    // Set as the last act of the work, this stays false when RunAutoUpdate threw, which guarded
    // has reported and swallowed, or when runBusy refused to start.
    bool finished = false;
    runBusy([&] {
        RunAutoUpdate();
        finished = true;
    });
    // A stopped run has closed the window already. One that ended before its checks (no documents
    // folder) leaves it open, as after any error the user should read.
    if (!finished || mStopRequested)
        return;
    // In debug mode the window stays open so that the logs can be read. In any other mode the
    // program closes by itself after the outcome box, as an unattended update needs.
    if (mCommandLine.debug) {
        box(QStringLiteral("Debug Mode: Please end application manually."));
        return;
    }
    close();
}

// Runs the whole update in order: find both files, settle an earlier interrupted update, extract,
// compare, update, report. The steps do not throw on an ordinary failure; they leave their flag
// false and a reason in mStopReason. A failed extraction thus skips the comparison and the update,
// and finalMessage tells why.
void TfrmMain::RunAutoUpdate() {
    // Everything finalMessage reads is reset first, so that nothing left from earlier work can
    // colour this outcome.
    mOutcome.clear();
    mInterruptedUpdate.reset();
    mStopReason.clear();
    mBackupFile.clear();
    mExtracted = mCompared = mExecuted = mUpdateAttempted = false;
    // An empty path gets its default in the edit itself, not in a local variable, because the
    // extraction and the backup read the edits again. The paths are copied to master and target
    // after that.
    if (fnDatabaseMaster->text().isEmpty())
        fnDatabaseMaster->setText(DefaultMasterDatabase(globals.ExeDir));
    if (fnDatabaseTarget->text().isEmpty())
        fnDatabaseTarget->setText(DefaultTargetDatabase(GetMyDocumentsPath()));
    const QString master = fnDatabaseMaster->text();
    const QString target = fnDatabaseTarget->text();
    StatusBar1->setPanelText(
        0, GetFileVersionString(QCoreApplication::applicationFilePath(), QStringLiteral("%d.%d.%d.%d")));
    StatusBar1->setPanelText(1, QStringLiteral("Source: ") + master);
    StatusBar2->setPanelText(1, QStringLiteral("Target: ") + target);

    memo(QStringLiteral("Checking for source DB: ") + master);
    keepAlive();
    // The target is looked for only when the master exists. targetFound therefore starts false,
    // and with a missing master the messages say nothing about the target.
    const bool masterFound = DatabaseFileExists(master);
    bool targetFound = false;
    if (masterFound) {
        memo(QStringLiteral("Source DB found..."));
        WriteDebugLog(QStringLiteral("Source DB found..."));
        memo(QStringLiteral("Checking for target DB: ") + target);
        keepAlive();
        targetFound = DatabaseFileExists(target);
        if (targetFound) {
            memo(QStringLiteral("Target DB found..."));
            WriteDebugLog(QStringLiteral("Target DB found..."));
        } else {
            memo(QStringLiteral("Target DB does not exist. Check installation script!"));
            WriteDebugLog(QStringLiteral("Target DB does not exist. Check installation script!"));
            box(QStringLiteral("Target DB does not exist. Check installation script."));
        }
    } else {
        const QString text = QStringLiteral("Source DB does not exist. Check installation script!");
        memo(text);
        WriteDebugLog(text);
        box(text);
    }
    // A missing file ends the procedure before any step, so mOutcome stays empty. The user sees
    // two boxes: the one naming the missing database and this closing one.
    if (!masterFound || !targetFound) {
        memo(QStringLiteral("One or more DBs not found. Procedure terminated!"));
        WriteDebugLog(QStringLiteral("One or more DBs not found. Procedure terminated!"));
        box(QStringLiteral("One or more DBs not found. Procedure terminated."));
        return;
    }

    // A step begins only while the program is not asked to end.
    if (!mStopRequested && runAgainAfterInterruptedUpdate(target)) {
        memo(QStringLiteral("Extracting Databases..."));
        keepAlive();
        BtnExtractClick();
    }
    if (mExtracted && !mStopRequested) {
        memo(QStringLiteral("Comparing Databases..."));
        keepAlive();
        BtnCompareClick();
    }
    if (mExtracted && mCompared && !mStopRequested) {
        memo(QStringLiteral("Updating Target Database..."));
        keepAlive();
        BtnUpdateClick();
    }
    memo(QStringLiteral("Done..."));
    // The outcome is worked out after all steps, whether they ran or were skipped, so there is one
    // closing message for success, failure and stop alike.
    mOutcome = finalMessage();
    WriteDebugLog(mOutcome);
    box(mOutcome);
}

// Answers whether the update may go on. False comes either with mStopReason set, when the user
// wants the backup restored, or without it, when the program was asked to end; finalMessage
// handles the second case through mStopRequested.
bool TfrmMain::runAgainAfterInterruptedUpdate(const QString& target) {
    mInterruptedUpdate = plat::db::findInterruptedUpdate(globals.BackupDir, target);
    const std::optional<plat::db::UpdateRecord>& record = mInterruptedUpdate;
    if (!record)
        return true;
    const QString text = plat::db::interruptedUpdateMessage(*record);
    memo(text);
    WriteDebugLog(text);
    // kelb7 told of it at its start and the user chose there to run the update again: asked once.
    if (record->runAgainChosen) {
        WriteDebugLog(QStringLiteral("The update is run again, as chosen in kelb7."));
        return true;
    }
    // Running the update again is the default: the comparison starts from the target as it is, so
    // a half-updated target is brought to the master all the same.
    const int answer =
        BuildMsgBox(mask(text), QLatin1String(kDravikCaption), QString(), 0, {},
                    {QStringLiteral("Run the update again"), QStringLiteral("Restore the backup")});
    // A box closed by the request to end answers nothing.
    if (mStopRequested)
        return false;
    // Only the explicit choice of the second button stops the update. Any other answer, including
    // the 0 of a box that could not be shown, runs the update again.
    if (answer != 12) {
        WriteDebugLog(QStringLiteral("The update is run again."));
        return true;
    }
    // The restore itself is not done here. The reason is kept for the closing message, and since
    // nothing is extracted after this, the target stays as it was found.
    mStopReason =
        QStringLiteral("the backup %1 is to be restored instead; restore it with kelb7's \"Backup and "
                       "Restore Database\" (page \"Restore\").")
            .arg(record->backup);
    WriteDebugLog(mStopReason);
    return false;
}

// The order of the tests carries the meaning: a stop before the script, a known reason, nothing to
// run, success, and at last a script that was stopped or failed. Each later branch relies on the
// earlier ones being ruled out, so "did not need any updates" is reached only without a stop and
// without a reason.
QString TfrmMain::finalMessage() const {
    // Asked to end before its script ran, the program changed nothing, whatever the step it was in
    // made of the stop.
    if (mStopRequested && !mUpdateAttempted)
        return QStringLiteral("The program database was not updated: ") + kAskedToEnd +
               QStringLiteral(" Nothing was changed in the database.");
    if (!mStopReason.isEmpty())
        return QStringLiteral("The program database was not updated: ") + mStopReason +
               QStringLiteral(" Nothing was changed in the database.");
    // Differences the script could only comment on remain after any successful run; saying the
    // database is up to date would hide them.
    const QStringList notUpdated = mUpdateRun->NotUpdated();
    // For the differences "a" and "b" this gives "a; b." as the end of a sentence. With no
    // differences it is a lone full stop, which the branches below do not use.
    const QString remaining = notUpdated.join(QStringLiteral("; ")) + QStringLiteral(".");
    if (!mUpdateAttempted)
        return notUpdated.isEmpty()
                   ? QStringLiteral("The program database did not need any updates.")
                   : QStringLiteral("The program database was not changed, but its schema still differs from "
                                    "the master where the server cannot make the change safely: ") +
                         remaining;
    if (mExecuted)
        return notUpdated.isEmpty()
                   ? QStringLiteral("The program database update was completed.")
                   : QStringLiteral("The program database update was completed. Its schema still differs "
                                    "from the master where the server cannot make the change safely: ") +
                         remaining;
    // What the script left committed tells whether the database changed: a stop or a failure rolls
    // back what was not committed yet.
    const int committed = IBSQLExec->CommittedStatements();
    // This is the second half of a sentence: both users of it end their own part with "so ". The
    // two paths are filled in by one arg call, which replaces both places in a single pass, so a
    // percent sign within the first path is not taken for a placeholder.
    const QString partly =
        QStringLiteral("the database is left partly updated (routine bodies, keys or indices the script "
                       "removes before it changes a table may be missing) and should not be used as it is. "
                       "The database as it was before the update is saved in %1: restore it from there. The "
                       "log file %2 holds the details.")
            .arg(mBackupFile, mLog.fileName());
    // Stopped and failed scripts are told apart first, then by what was committed. A stop after 12
    // committed statements says that 12 were stored and the database is partly updated; a stop
    // with 0 says that nothing was changed.
    if (IBSQLExec->Stopped())
        return committed == 0
                   ? QStringLiteral("The program database update was stopped before its end because the "
                                    "program was asked to end. Nothing was changed in the database.")
                   : QStringLiteral(
                         "The program database update was stopped before its end because the "
                         "program was asked to end, after %1 of its statements had been stored, so ")
                             .arg(committed) +
                         partly;
    // Failed statements alone do not mean a damaged database. With 1 error and 0 commits nothing
    // was stored and no restore is needed; with 1 error and 3 commits the text below sends the
    // user to the backup.
    if (committed == 0)
        return QStringLiteral("The program database update failed: %1 of its statements failed, and none of "
                              "its changes were stored. Nothing was changed in the database. The log file %2 "
                              "holds the details.")
            .arg(IBSQLExec->Errors())
            .arg(mLog.fileName());
    return QStringLiteral(
               "The program database update failed: %1 of its statements failed and the statements "
               "after the first failure were not run, so ")
               .arg(IBSQLExec->Errors()) +
           partly;
}

void TfrmMain::BtnExtractClick() {
    BtnExtract->setEnabled(false);
    // Each side is read by the extractor its radio button chooses; the run keeps them until the
    // next extraction, and its first failure with them.
    mTargetFromScript = !rbTargetFromDatabase->isChecked();
    TCustomExtract& targetExtractor =
        mTargetFromScript ? static_cast<TCustomExtract&>(*IBScriptExtract2) : *IBDBExtract2;
    TCustomExtract& masterExtractor =
        rbMasterFromDatabase->isChecked() ? static_cast<TCustomExtract&>(*IBDBExtract1) : *IBScriptExtract1;
    // A new run for each extraction drops the earlier run's result and error text. It holds
    // references to the chosen extractors, which are members of the window and stay in place.
    mUpdateRun = std::make_unique<TSchemaUpdateRun>(*DBComparer1, targetExtractor, masterExtractor);
    const bool target = rbTargetFromDatabase->isChecked() ? ExtractTargetDatabase() : ExtractTargetScript();
    // The master is read also after a failed target, as the window always did (the run stops
    // anyway), unless the program is asked to end.
    const bool master = !mStopRequested &&
                        (rbMasterFromDatabase->isChecked() ? ExtractMasterDatabase() : ExtractMasterScript());
    // Both sides are needed for a comparison. An earlier comparison no longer matches the
    // structures just read, so it is withdrawn together with this, and Update refuses until
    // Compare has run again.
    mExtracted = target && master;
    mCompared = false;
    BtnExtract->setEnabled(true);
    LogNextLine(QStringLiteral("< DB Extraction finished. >"));
    WriteDebugLog(QStringLiteral("< DB Extraction finished. >"));
}

bool TfrmMain::ExtractTargetDatabase() {
    if (mUpdateRun->ExtractTarget()) {
        const QString line =
            QStringLiteral("Database: ") + mDataMod.IBDatabase2.databaseName() + QStringLiteral(" open.");
        LogNextLine(line);
        WriteDebugLog(line);
        return true;
    }
    const QString text = QStringLiteral("Error: ") + mUpdateRun->ErrorText();
    // The first reason is kept. When both sides fail, the closing message names the target, which
    // is read first, while the master's error still appears in its own box and in the log.
    if (mStopReason.isEmpty())
        mStopReason = QStringLiteral("the target database could not be read (") +
                      mask(mUpdateRun->ErrorText()) + QStringLiteral(").");
    box(text);
    LogNextLine(text);
    WriteDebugLog(text);
    // After a failed read the connection is closed, so the next extraction does not start from a
    // half-finished one. The failure has been reported by now, and an error while closing adds
    // nothing to it.
    try {
        mDataMod.DBCConnection2.setConnected(false);
    } catch (const plat::Error&) {
        // Dropped all the same.
    }
    return false;
}

bool TfrmMain::ExtractMasterDatabase() {
    if (mUpdateRun->ExtractMaster()) {
        const QString line =
            QStringLiteral("Database: ") + mDataMod.IBDatabase1.databaseName() + QStringLiteral(" open.");
        LogNextLine(line);
        WriteDebugLog(line);
        return true;
    }
    const QString text = QStringLiteral("Error: ") + mUpdateRun->ErrorText();
    if (mStopReason.isEmpty())
        mStopReason = QStringLiteral("the master database could not be read (") +
                      mask(mUpdateRun->ErrorText()) + QStringLiteral(").");
    LogNextLine(text);
    WriteDebugLog(text);
    QString answer;
    // The input box serves here to show the error text; what the user types is not used.
    ShowInputBox(mask(text), QLatin1String(kDravikInputCaption), QString(), answer);
    try {
        mDataMod.DBCConnection1.setConnected(false);
    } catch (const plat::Error&) {
        // Dropped all the same.
    }
    return false;
}

bool TfrmMain::ExtractTargetScript() {
    return extractScript(false);
}

bool TfrmMain::ExtractMasterScript() {
    return extractScript(true);
}

// Serves both sides; the flag picks the extractor, the edit and the wording. The file name has to
// be set before ScriptFileNames is asked, since that list is what the name resolved to and may
// hold several files.
bool TfrmMain::extractScript(bool master) {
    TIBScriptExtract& extractor = master ? *IBScriptExtract1 : *IBScriptExtract2;
    const QString files = (master ? fnScriptMaster : fnScriptTarget)->text();
    extractor.setScriptFileName(files);
    QString failure;
    // Without a file the extraction is not begun, and the message names the text that was entered
    // instead of an error from the reader.
    if (extractor.ScriptFileNames().isEmpty())
        failure = QStringLiteral("no script file ") + files + QStringLiteral(" was found.");
    else if (!(master ? mUpdateRun->ExtractMaster() : mUpdateRun->ExtractTarget()))
        failure = mUpdateRun->ErrorText();
    if (failure.isEmpty()) {
        const QString line = QStringLiteral("Script: ") +
                             extractor.ScriptFileNames().join(QStringLiteral(", ")) +
                             QStringLiteral(" read.");
        LogNextLine(line);
        WriteDebugLog(line);
        return true;
    }
    const QString text = QStringLiteral("Error: ") + failure;
    if (mStopReason.isEmpty())
        mStopReason = (master ? QStringLiteral("the master script could not be read (")
                              : QStringLiteral("the target script could not be read (")) +
                      mask(failure) + QStringLiteral(").");
    LogNextLine(text);
    WriteDebugLog(text);
    box(text);
    return false;
}

void TfrmMain::BtnCompareClick() {
    MemoResult->clear();
    BtnCompare->setEnabled(false);
    // Compare is not called unless both schemas were read, so the run is not asked to compare
    // structures that are empty or incomplete.
    mCompared = mExtracted && mUpdateRun->Compare();
    // A failed comparison also marks the executor as holding no script, which takes back an
    // earlier table data script: BtnUpdateClick then finds nothing it may run.
    mExecutorScript = mCompared ? ExecutorScript::Schema : ExecutorScript::None;
    if (mCompared) {
        QStringList lines;
        IBSQLExec->GetScript(lines, true);
        MemoResult->setPlainText(mask(lines.join(QLatin1Char('\n'))));
        // The update statements' own lines: the header's number depends on the character set.
        UpdatedLineCount = IBSQLExec->UpdateLineCount();
        memo(QString::number(UpdatedLineCount) + QStringLiteral(" lines of code were updated."));
    } else {
        // The run has an error text only when it was really asked to compare. If the extraction is
        // missing, the reason is given here and tells the user what to do first.
        const QString reason = mExtracted
                                   ? mUpdateRun->ErrorText()
                                   : QStringLiteral("the schemas were not both read; extract them first.");
        const QString text = QStringLiteral("Error: ") + reason;
        if (mStopReason.isEmpty())
            mStopReason = QStringLiteral("the comparison failed (") + mask(reason) + QStringLiteral(").");
        box(text);
        MemoResult->appendPlainText(mask(text));
        memo(mask(text));
        WriteDebugLog(text);
    }
    LogNextLine(QStringLiteral("< DB Compare finished. >"));
    WriteDebugLog(QStringLiteral("< DB Compare finished. >"));
    BtnCompare->setEnabled(true);
}

void TfrmMain::BtnUpdateClick() {
    // A table data script is recognised by what the executor holds and goes its own way, because
    // it needs neither mCompared nor an extraction and reports its own outcome.
    if (mExecutorScript == ExecutorScript::TableData) {
        updateTableData();
        return;
    }
    if (!mCompared) {
        box(QStringLiteral("Error: there is no comparison to update from; compare the databases first."));
        return;
    }
    mExecuted = backupAndExecute();
    // A schema is compared once after it was read: a further update needs a new extraction.
    mCompared = false;
    mExtracted = false;
}

// Shared by the schema and the table data update: checks that there is something to run, makes a
// backup, writes the record for a schema update, runs the script and logs the result. True also
// means that nothing had to be run. Callers tell the cases apart by mUpdateAttempted, which stays
// true only if the script was started.
bool TfrmMain::backupAndExecute() {
    const bool tableData = mExecutorScript == ExecutorScript::TableData;
    // The backup and the record are skipped for a script that changes nothing, so a start with an
    // up-to-date database does not add another backup file.
    if (tableData ? !IBSQLExec->IsUpdateScript() : !mUpdateRun->NeedsUpdate()) {
        WriteDebugLog(QStringLiteral("The update script changes nothing; it is not run."));
        // An interrupted update whose last commit was made has ended all the same.
        if (!tableData && mInterruptedUpdate)
            plat::db::endUpdateRecord(*mInterruptedUpdate);
        return true;
    }
    if (!tableData && mTargetFromScript) {
        // The script was made against the schema of a script file; run on the database it would
        // change objects whose state it never saw.
        mStopReason = QStringLiteral("the target schema was read from a script file, so its update "
                                     "script does not describe the target database.");
        const QString text = QStringLiteral("Error: ") + mStopReason;
        LogNextLine(text);
        WriteDebugLog(text);
        box(text);
        return false;
    }
    mUpdateAttempted = true;
    const QString target = fnDatabaseTarget->text();
    memo(QStringLiteral("Backing up Target Database..."));
    keepAlive();
    // The backup is given the run host's feedback, so the runs().cancel() in cancelRun reaches it
    // while it works. It uses the target's login and a time stamp taken now.
    const TargetBackup backup = BackupTargetDatabase(
        gbakProgram, target, globals.BackupDir, QDateTime::currentDateTime(), EditTUser->text(),
        EditTPswd->text(), [this](const QString& line) { LogNextLine(line); }, runs().feedback());
    if (!backup.succeeded) {
        // The script did not start, so the attempt is taken back; otherwise finalMessage would
        // speak of failed statements. After a request to end, the reason is that request and not
        // the backup's own failure text, which would only describe the broken-off backup.
        mUpdateAttempted = false;
        mStopReason = mStopRequested
                          ? kAskedToEnd
                          : QStringLiteral("the target database could not be backed up before the update (") +
                                mask(backup.failure) + QStringLiteral(").");
        const QString text =
            QStringLiteral("Error: the backup of ") + target + QStringLiteral(" failed: ") + backup.failure;
        LogNextLine(text);
        WriteDebugLog(text);
        return false;
    }
    mBackupFile = backup.file;
    const QString saved = QStringLiteral("Target database backed up to ") + backup.file;
    memo(saved);
    WriteDebugLog(saved);
    // The schema statements commit one by one: a kill among them leaves the target half updated,
    // which the next start can tell only from this record. A table data script is one transaction.
    plat::db::UpdateRecord record;
    if (!tableData) {
        // The record must exist before the first statement runs. If it cannot be written the
        // update is given up, since an interruption could then not be recognised later; at this
        // point the database is still unchanged.
        try {
            record = plat::db::beginUpdateRecord(target, backup.file, QDateTime::currentDateTime());
        } catch (const plat::Error& e) {
            mUpdateAttempted = false;
            mStopReason =
                QStringLiteral("the record of the update could not be written beside its backup (") +
                e.message() + QStringLiteral(").");
            LogNextLine(QStringLiteral("Error: ") + mStopReason);
            WriteDebugLog(QStringLiteral("Error: ") + mStopReason);
            return false;
        }
        // The closing message should name the same backup as the record does, so the path is taken
        // from there.
        mBackupFile = record.backup;
    }
    const bool ok = tableData ? ExecuteTableDataScript(*IBSQLExec) : mUpdateRun->Execute();
    // Decides whether the record is ended. It stays only after a stop that left something
    // committed: stopped after 12 commits, the next start finds the record and asks. Success, a
    // plain failure, which is reported to the user at once, and a stop with 0 commits all end it.
    const int committed = IBSQLExec->CommittedStatements();
    // A program asked to end shows no outcome: when its stop left part of the update stored, the
    // next start tells of it from the record.
    if (ok || !IBSQLExec->Stopped() || committed == 0)
        plat::db::endUpdateRecord(record);
    // For table data the text can promise a complete rollback because the script is one
    // transaction. A schema failure takes its text from the run. On success neither is shown.
    const QString failure =
        tableData ? QString::number(IBSQLExec->Errors()) +
                        QStringLiteral(" statement(s) failed; every row the script wrote was rolled back.")
                  : mUpdateRun->ErrorText();
    const QString stopped = committed == 0
                                ? QStringLiteral("nothing it ran was committed.")
                                : QStringLiteral("%1 of its statements had been committed.").arg(committed);
    // Success is tested first, then a stop, so a script that was cut short by the request to end
    // is not logged as a failure.
    const QString result = ok ? QStringLiteral("Update script executed: every statement ran.")
                           : IBSQLExec->Stopped()
                               ? QStringLiteral("Update script stopped before its end: ") + stopped
                               : QStringLiteral("Update script failed: ") + failure;
    memo(mask(result));
    WriteDebugLog(result);
    return ok;
}

void TfrmMain::BtnDataCompareClick() {
    // Table data can be read only from databases. The choice is corrected for the user, but the
    // comparison is not started: the newly enabled paths should be looked at first, and a second
    // click begins it.
    if (!rbMasterFromDatabase->isChecked() || !rbTargetFromDatabase->isChecked()) {
        box(QStringLiteral("The table data comparer will find differences only in database tables"));
        rbMasterFromDatabase->setChecked(true);
        rbTargetFromDatabase->setChecked(true);
        rbFromClick();
        return;
    }
    TTableDataComparer& comparer = *TableDataComparer;
    comparer.setTableNameMaster(EditTableM->text());
    comparer.setTableNameTarget(EditTableT->text());
    DecodeFields(EditCustomFlds->text(), comparer.CustomKeyFields);
    DecodeFields(EditExclFlds->text(), comparer.ExcludeDataFields);
    // The executor is shared, so a schema script still waiting in it is discarded here. That is
    // why mCompared is withdrawn below: an Update after a failed comparison answers that there is
    // nothing to update from.
    IBSQLExec->Clear();
    MemoResult->clear();
    // Whatever the executor held is gone: an Update now runs nothing until this comparison is done.
    mExecutorScript = ExecutorScript::None;
    mCompared = false;
    mDataCompareErrors.clear();
    Gauge1->setValue(0);
    Gauge2->setValue(0);
    memo(QStringLiteral("Comparing table data: ") + EditTableM->text() + QStringLiteral(" -> ") +
         EditTableT->text());
    keepAlive();
    const bool ok = comparer.CompareData();
    // Both tests are needed: CompareData may come to its end although single errors were counted
    // on the way. Only a comparison without errors marks its script as ready to run.
    if (ok && comparer.Errors() == 0) {
        QStringList lines;
        IBSQLExec->GetScript(lines, true);
        MemoResult->setPlainText(mask(lines.join(QLatin1Char('\n'))));
        mExecutorScript = ExecutorScript::TableData;
        // The sum counts each compared record once under its outcome: 90 equal, 5 inserted, 3
        // updated and 2 deleted give "All: 100".
        const int all =
            comparer.RecEqual() + comparer.RecInserted() + comparer.RecUpdated() + comparer.RecDeleted();
        memo(QStringLiteral("Equal: %1, Inserted: %2, Updated: %3, Deleted: %4, All: %5.")
                 .arg(comparer.RecEqual())
                 .arg(comparer.RecInserted())
                 .arg(comparer.RecUpdated())
                 .arg(comparer.RecDeleted())
                 .arg(all));
        WriteDebugLog(QStringLiteral("Table data compared: ") + comparer.TableNameMaster() +
                      QStringLiteral(" -> ") + comparer.TableNameTarget());
        return;
    }
    // Statements made before an error describe only part of the table: they must not be run.
    IBSQLExec->Clear();
    // The collected lines explain the failure. An empty list means that the comparer gave up
    // without reporting an error, and the text then says that it could not start.
    const QString text = QStringLiteral("The table data comparison failed: ") +
                         (mDataCompareErrors.isEmpty() ? QStringLiteral("it could not start.")
                                                       : mDataCompareErrors.join(QLatin1Char('\n')));
    memo(mask(text));
    WriteDebugLog(text);
    box(text);
}

void TfrmMain::updateTableData() {
    memo(QStringLiteral("Updating target table ") + TableDataComparer->TableNameTarget() +
         QStringLiteral("..."));
    keepAlive();
    // An earlier schema run may have left a reason or a backup path. Both are cleared so that the
    // message below speaks of this update alone.
    mStopReason.clear();
    mBackupFile.clear();
    // Asked before the script runs, because the executor is cleared further down and could no
    // longer tell whether there was anything to change.
    const bool changes = IBSQLExec->IsUpdateScript();
    mUpdateAttempted = false;
    const bool ok = backupAndExecute();
    // Only a script that ran was stopped, or left statements committed.
    const bool stopped = mUpdateAttempted && IBSQLExec->Stopped();
    // If the backup failed, the script did not run and the executor's counters say nothing about
    // this update, so 0 is used in their place.
    const int committed = mUpdateAttempted ? IBSQLExec->CommittedStatements() : 0;
    // A script runs once: its rows are the target's now, or it failed and wants a new comparison.
    mExecutorScript = ExecutorScript::None;
    IBSQLExec->Clear();
    // The order of the cases matters. A script without changes also comes back as ok, so it is
    // tested before success. A stop during the backup counts as not attempted, passes both stop
    // cases and is told through mStopReason: "the program was asked to end before its update ran."
    QString text;
    if (!changes)
        text = QStringLiteral("The target table did not need any updates.");
    else if (ok)
        text = QStringLiteral("The table data update was completed. The database as it was before the "
                              "update is saved in %1.")
                   .arg(mBackupFile);
    else if (stopped && committed == 0)
        text =
            QStringLiteral("The table data update was stopped before its end because the program was asked "
                           "to end: no row of the target was changed.");
    else if (stopped)
        text =
            QStringLiteral("The table data update was stopped before its end because the program was asked "
                           "to end, after %1 of its statements had been stored. The database as it was "
                           "before the update is saved in %2. The log file %3 holds the details.")
                .arg(committed)
                .arg(mBackupFile, mLog.fileName());
    else if (!mStopReason.isEmpty())
        text = QStringLiteral("The table data was not updated: ") + mStopReason +
               QStringLiteral(" Nothing was changed in the database.");
    else
        text = QStringLiteral("The table data update failed and was rolled back: no row of the target "
                              "was changed. The log file %1 holds the details.")
                   .arg(mLog.fileName());
    WriteDebugLog(text);
    box(text);
}

void TfrmMain::rbFromClick() {
    // Enables the controls of the chosen source and disables those of the other. The login goes
    // with the database, because a script file is read without one.
    const auto side = [this](bool fromDatabase, QLineEdit* db, QToolButton* dbButton, QLineEdit* script,
                             QToolButton* scriptButton, std::initializer_list<QWidget*> login) {
        db->setEnabled(fromDatabase);
        dbButton->setEnabled(fromDatabase);
        script->setEnabled(!fromDatabase);
        scriptButton->setEnabled(!fromDatabase);
        for (QWidget* w : login)
            w->setEnabled(fromDatabase);
        const QColor window = palette().color(QPalette::Base);
        const QColor face = palette().color(QPalette::Button);
        // From the choice, not from isEnabled(): inside a run every edit is out of use for now.
        for (QLineEdit* edit : {db, script}) {
            QPalette p = edit->palette();
            // The comparison is true for the edit in use. With the database chosen, db gives true
            // == true and gets the window colour, while script gives false == true and gets the
            // button colour; with the script chosen the two swap.
            p.setColor(QPalette::Base, (edit == db) == fromDatabase ? window : face);
            edit->setPalette(p);
        }
    };
    side(rbMasterFromDatabase->isChecked(), fnDatabaseMaster, BtnSelDatabaseMaster, fnScriptMaster,
         BtnSelScriptMaster, {EditMUser, EditMPswd, LabelMUser, LabelMPswd});
    side(rbTargetFromDatabase->isChecked(), fnDatabaseTarget, BtnSelDatabaseTarget, fnScriptTarget,
         BtnSelScriptTarget, {EditTUser, EditTPswd, LabelTUser, LabelTPswd});
}

void TfrmMain::cbCompareModeChange() {
    // Index 3 is "Custom fields" in the list filled by createControls, the one mode that needs the
    // user to name the key fields.
    const bool custom = cbCompareMode->currentIndex() == 3;
    EditCustomFlds->setEnabled(custom);
    LabelCustomFlds->setEnabled(custom);
}

// The copy goes one way: typing a master table name overwrites the target's, while a target name
// typed afterwards stays until the master's changes again.
void TfrmMain::EditTableMChange() {
    EditTableT->setText(EditTableM->text());
}

void TfrmMain::BtnSelFileClick(QToolButton* button) {
    const bool database = button == BtnSelDatabaseMaster || button == BtnSelDatabaseTarget;
    const QString chosen = chooseFile(database ? kDatabaseFilter : kScriptFilter);
    // A cancelled dialog gives an empty name and leaves the path already in the edit untouched.
    if (chosen.isEmpty())
        return;
    QLineEdit* edit = button == BtnSelDatabaseMaster   ? fnDatabaseMaster
                      : button == BtnSelScriptMaster   ? fnScriptMaster
                      : button == BtnSelDatabaseTarget ? fnDatabaseTarget
                                                       : fnScriptTarget;
    edit->setText(chosen);
}

// Masks the line itself, so callers pass the raw text. Moving the scroll bar to its end after each
// line keeps the newest one in view during a long extraction.
void TfrmMain::LogNextLine(const QString& line) {
    MemoExtract->append(mask(line));
    MemoExtract->verticalScrollBar()->setValue(MemoExtract->verticalScrollBar()->maximum());
}

void TfrmMain::ProgressUpdate(int value, int maximum) {
    // The maximum is set before the value because QProgressBar ignores a value outside its range.
    // A negative maximum becomes 0, which also keeps the limits of std::clamp in order: 120 of 100
    // shows 100, and 5 of -1 shows 0.
    Gauge1->setMaximum(std::max(0, maximum));
    Gauge1->setValue(std::clamp(value, 0, std::max(0, maximum)));
}

// The master table's progress takes the gauge that the schema steps use as well;
// BtnDataCompareClick sets both gauges to 0 before a comparison.
void TfrmMain::TableDataComparerProgressUpdateMaster(int value, int maximum) {
    Gauge1->setMaximum(std::max(0, maximum));
    Gauge1->setValue(std::clamp(value, 0, std::max(0, maximum)));
}

// The target table has the second gauge to itself, so the progress of both tables can be seen side
// by side.
void TfrmMain::TableDataComparerProgressUpdateTarget(int value, int maximum) {
    Gauge2->setMaximum(std::max(0, maximum));
    Gauge2->setValue(std::clamp(value, 0, std::max(0, maximum)));
}

// Debug lines go to the memo and to the day log, since the memo's page is hidden unless the
// program was started in debug mode. Both calls mask the line on their own.
void TfrmMain::TraceToDebugLog(const QString& line) {
    LogNextLine(line);
    WriteDebugLog(line);
}

} // namespace dravik

// The reports form: the report templates of the current project and the reports made from them.
#include "app/reports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/SPHTMLHelp.h"
#include "app/datamod.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/radio_group.h"
#include "app/reports_core.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/error.h"
#include "platform/ui/wait_cursor.h"

namespace {

namespace RE = kelb::schema::REPORTS;
namespace PR = kelb::schema::PROJECTS;
namespace SC = kelb::schema::SCENARIOS;
namespace PF = kelb::schema::PROF_FUNCTION;

// Turns a column or table name of the schema into the QString that the dataset and binding calls
// take.
QString n(const char* name) {
    return QLatin1String(name);
}

/// Holds the "Generate Report" button down and disabled, with the hourglass cursor, and lets it go
/// however the report ends.
class PressedButton {
public:
    explicit PressedButton(QPushButton* button) : mButton(button) {
        mButton->setDown(true);
        mButton->setEnabled(false);
    }
    ~PressedButton() {
        mButton->setDown(false);
        mButton->setEnabled(true);
    }
    // A copy would release the button when it is destroyed, while the report is still running.
    PressedButton(const PressedButton&) = delete;
    PressedButton& operator=(const PressedButton&) = delete;

private:
    QPushButton* mButton;
    // As a member it is in place before the constructor's body presses the button, and goes only
    // after the destructor's body has released it.
    plat::ui::WaitCursor mCursor;
};

} // namespace

TfrmReports::TfrmReports(kelb::AppContext& context, QWidget* parent) : kelb::RecordListForm(context, parent) {
    setObjectName(QStringLiteral("frmReports"));
    setWindowTitle(QStringLiteral("Report Templates"));
    // Held in a member so that another way of opening files can be put in its place;
    // openReportFile() also copes with an empty one.
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // The order matters: the controls take QDD_Grid and QRE for the list, the navigator and the
    // bindings, the events need the buttons and mBindings, and the help numbers are set on the
    // finished pages.
    createDatasets();
    createControls();
    wireEvents();
    FormCreate();
}

TfrmReports::~TfrmReports() {
    // The destructor's body runs before the form's children are deleted, so QRE still exists when
    // its update object is taken from it.
    FormDestroy();
}

// Makes the datasets without opening them. ReopenReportDatasets() opens the list, the lookups and
// the project, and openTemplate() opens the template, its scenario and QRP, each after setting its
// parameters.
void TfrmReports::createDatasets() {
    QPR = browseQuery(QStringLiteral("QPR"), kelb::ReportsSql::QPR());
    // Starts with the unfiltered text; ReopenReportDatasets() sets the SQL again on each reading,
    // according to the search box.
    QDD_Grid = browseQuery(QStringLiteral("QDD_Grid"), kelb::ReportsSql::QDD_Grid(false));
    QRE = browseQuery(QStringLiteral("QRE"), kelb::ReportsSql::QRE());
    QSC_Lookup = browseQuery(QStringLiteral("QSC_Lookup"), kelb::ReportsSql::QSC_Lookup());
    QPF_Lookup = browseQuery(QStringLiteral("QPF_Lookup"), kelb::ReportsSql::QPF_Lookup());
    QSC = browseQuery(QStringLiteral("QSC"), kelb::ReportsSql::QSC());
    QRP = browseQuery(QStringLiteral("QRP"), kelb::ReportsSql::QRP());
    // Needs QRE to exist, and hooks QREBeforePost() into each post of a template.
    IBURE = newRecordUpdate(QRE, kelb::setReportUpdateSql, [this] { QREBeforePost(); });
}

void TfrmReports::createControls() {
    // --- list and search on the left, the template's navigator above the pages
    createRecordList({QDD_Grid, QRE,
                      kelb::listColumn(RE::RE_CODE, "Report Code", kelb::ListColumn::Kind::Text),
                      kelb::DataSetNavigator::Delete});
    // This button exists because Delete was passed above as an extra button. Its handler is set in
    // wireEvents(), as createRecordList() wires just Edit, Post and Cancel.
    btnNavDelete = DBNavigator2->button(kelb::DataSetNavigator::Delete);

    // --- pages
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    tsGeneral = new QWidget(PageControl1);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto edit = [&](const QString& name, bool readOnly = false) {
        auto* e = new QLineEdit(tsGeneral);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        return e;
    };
    auto check = [](QWidget* parent, const QString& name, const QString& caption) {
        auto* c = new QCheckBox(caption, parent);
        c->setObjectName(name);
        return c;
    };
    dbRE_CODE = edit(QStringLiteral("dbRE_CODE"));
    dbRE_ID = edit(QStringLiteral("dbRE_ID"), true);
    dbRE_DESCR = edit(QStringLiteral("dbRE_DESCR"));
    dbRE_COMMENT = edit(QStringLiteral("dbRE_COMMENT"));
    dbRE_ACTIVE_OPT = check(tsGeneral, QStringLiteral("dbRE_ACTIVE_OPT"), QStringLiteral("Active"));
    cmbSC_CODE = new QComboBox(tsGeneral);
    cmbSC_CODE->setObjectName(QStringLiteral("cmbSC_CODE"));
    cmbPF_CODE = new QComboBox(tsGeneral);
    cmbPF_CODE->setObjectName(QStringLiteral("cmbPF_CODE"));

    // The order of the captions fixes the button ids, 0 for influence and 1 for profile, and the
    // group with these ids is bound to RE_TYPE below. Reordering the captions would change what a
    // stored type shows.
    dbRGType = new kelb::RadioGroup(
        QStringLiteral("dbRGType"), QStringLiteral("Report Type"),
        {QStringLiteral("Influence Function"), QStringLiteral("Profile Function")}, tsGeneral);
    rbTypeInfluence = dbRGType->item(0);
    rbTypeProfile = dbRGType->item(1);

    grpOutputOptions = new QGroupBox(QStringLiteral("Report Output Options"), tsGeneral);
    grpOutputOptions->setObjectName(QStringLiteral("grpOutputOptions"));
    dbRE_PR_DATA =
        check(grpOutputOptions, QStringLiteral("dbRE_PR_DATA"), QStringLiteral("Print Project Data"));
    dbRE_SC_DATA =
        check(grpOutputOptions, QStringLiteral("dbRE_SC_DATA"), QStringLiteral("Print Scenario Data"));
    {
        auto* l = new QVBoxLayout(grpOutputOptions);
        l->addWidget(dbRE_PR_DATA);
        l->addWidget(dbRE_SC_DATA);
    }

    dbRGUnits =
        new kelb::RadioGroup(QStringLiteral("dbRGUnits"), QStringLiteral("Report Units"),
                             {QStringLiteral("English (ft)"), QStringLiteral("Metric (m)")}, tsGeneral);
    // loadControls() selects these by the number in PR_UNITS: 0 shows English, 1 shows Metric, and
    // a number without a button shows neither.
    rbUnitsEnglish = dbRGUnits->item(0);
    rbUnitsMetric = dbRGUnits->item(1);
    // The project's units, shown only: a report cannot change them.
    dbRGUnits->setEnabled(false);

    // The choices in the order of kelb::ReportFormatOption.
    RGFormat = new kelb::RadioGroup(
        QStringLiteral("RGFormat"), QStringLiteral("Report Format Options"),
        {QStringLiteral("Document File"), QStringLiteral("Notepad File"), QStringLiteral("Spreadsheet File")},
        tsGeneral);
    // The buttons are fetched by the enumeration's values, and btnPrintClick() turns the item
    // index back into the same enumeration, so the captions and kelb::ReportFormatOption must
    // change together.
    rbFormatDocument = RGFormat->item(int(kelb::ReportFormatOption::Document));
    rbFormatNotepad = RGFormat->item(int(kelb::ReportFormatOption::Notepad));
    rbFormatSpreadsheet = RGFormat->item(int(kelb::ReportFormatOption::Spreadsheet));
    // The format is not a column of the template and has no binding, so it gets its starting
    // choice here and keeps the user's choice when another template is shown.
    rbFormatDocument->setChecked(true);
    {
        auto* f = new QFormLayout;
        f->addRow(QStringLiteral("Report Code"), dbRE_CODE);
        f->addRow(QStringLiteral("RE_ID"), dbRE_ID);
        f->addRow(QStringLiteral("Description"), dbRE_DESCR);
        f->addRow(QStringLiteral("Comment"), dbRE_COMMENT);
        f->addRow(QString(), dbRE_ACTIVE_OPT);
        f->addRow(QStringLiteral("Influence Function Scenario used in Report"), cmbSC_CODE);
        f->addRow(QStringLiteral("Profile Function Scenario used in Report"), cmbPF_CODE);
        auto* right = new QVBoxLayout;
        right->addWidget(dbRGType);
        right->addWidget(grpOutputOptions);
        right->addWidget(dbRGUnits);
        right->addWidget(RGFormat);
        right->addStretch();
        // Option groups keep the height of their buttons.
        for (QGroupBox* box : std::initializer_list<QGroupBox*>{dbRGType, dbRGUnits, RGFormat})
            box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto* g = new QHBoxLayout(tsGeneral);
        g->addLayout(f, 3);
        g->addLayout(right, 2);
    }
    PageControl1->addTab(tsGeneral, QStringLiteral("General"));

    tsScenarioOptions = new QWidget(PageControl1);
    tsScenarioOptions->setObjectName(QStringLiteral("tsScenarioOptions"));
    grpMinePlanOptions = new QGroupBox(QStringLiteral("Mine Plan Options"), tsScenarioOptions);
    grpMinePlanOptions->setObjectName(QStringLiteral("grpMinePlanOptions"));
    dbRE_SC_MP_DATA =
        check(grpMinePlanOptions, QStringLiteral("dbRE_SC_MP_DATA"), QStringLiteral("Print Project Data"));
    {
        auto* l = new QVBoxLayout(grpMinePlanOptions);
        l->addWidget(dbRE_SC_MP_DATA);
    }
    dbRE_SC_PP_DATA = check(tsScenarioOptions, QStringLiteral("dbRE_SC_PP_DATA"),
                            QStringLiteral("Print Prediction Points"));
    dbRE_SC_PP_FINAL_MEAS = check(tsScenarioOptions, QStringLiteral("dbRE_SC_PP_FINAL_MEAS"),
                                  QStringLiteral("Print Final Measurements"));
    dbRE_SC_PP_DYNAM_MEAS = check(tsScenarioOptions, QStringLiteral("dbRE_SC_PP_DYNAM_MEAS"),
                                  QStringLiteral("Print Dynamic Measurements"));
    dbRE_SC_RESULT_FINAL = check(tsScenarioOptions, QStringLiteral("dbRE_SC_RESULT_FINAL"),
                                 QStringLiteral("Print Scenario Final Results"));
    dbRE_SC_RESULT_DYNAM = check(tsScenarioOptions, QStringLiteral("dbRE_SC_RESULT_DYNAM"),
                                 QStringLiteral("Print Scenario Dynamic Results"));
    {
        auto* l = new QVBoxLayout(tsScenarioOptions);
        l->addWidget(grpMinePlanOptions);
        for (QCheckBox* c : {dbRE_SC_PP_DATA, dbRE_SC_PP_FINAL_MEAS, dbRE_SC_PP_DYNAM_MEAS,
                             dbRE_SC_RESULT_FINAL, dbRE_SC_RESULT_DYNAM})
            l->addWidget(c);
        l->addStretch();
    }
    PageControl1->addTab(tsScenarioOptions, QStringLiteral("Print Scenario Options"));

    tsOutput = new QWidget(PageControl1);
    tsOutput->setObjectName(QStringLiteral("tsOutput"));
    memOutput = new QPlainTextEdit(tsOutput);
    memOutput->setObjectName(QStringLiteral("memOutput"));
    memOutput->setReadOnly(true);
    // Unwrapped lines in a fixed-width font keep the columns of a text report under each other.
    memOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    memOutput->setFont(QFont(QStringLiteral("Monospace")));
    {
        auto* l = new QVBoxLayout(tsOutput);
        l->addWidget(memOutput);
    }
    PageControl1->addTab(tsOutput, QStringLiteral("Output"));

    // --- buttons
    btnNewRecord =
        kelb::newButton(QStringLiteral("btnNewRecord"), QStringLiteral("New Report Template"), this);
    // From here on Edit1Change() switches this button with the search text.
    setNewCommand(btnNewRecord);
    btnPrint = kelb::newButton(QStringLiteral("btnPrint"), QStringLiteral("Generate Report"), this);
    btnClose = kelb::newButton(QStringLiteral("btnClose"), QStringLiteral("Close"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(btnNewRecord);
    top->addWidget(DBNavigator2);
    top->addStretch();
    top->addWidget(btnPrint);
    top->addWidget(btnClose);
    layOutBesideList(top, PageControl1);
    resize(1000, 560);

    // The bindings tie each control to one column of QRE. Nothing is loaded here: loadControls()
    // fills the controls whenever a template has been opened.
    mBindings = new kelb::FieldBindings(QRE, this);
    kelb::FieldBindings& b = *mBindings;
    b.addDisplay(dbRE_ID, n(RE::RE_ID), -1);
    b.addText(dbRE_CODE, n(RE::RE_CODE));
    b.addText(dbRE_DESCR, n(RE::RE_DESCR));
    b.addText(dbRE_COMMENT, n(RE::RE_COMMENT));
    b.addCheck(dbRE_ACTIVE_OPT, n(RE::RE_ACTIVE_OPT));
    // Both lookups are bound to id columns. The ids are the data that loadLookups() gives the
    // items of the boxes, while the user sees the codes.
    b.addLookup(cmbSC_CODE, n(RE::RE_SC_ID));
    b.addLookup(cmbPF_CODE, n(RE::RE_PF_ID));
    b.addCheck(dbRE_PR_DATA, n(RE::RE_PR_DATA));
    b.addCheck(dbRE_SC_DATA, n(RE::RE_SC_DATA));
    b.addCheck(dbRE_SC_MP_DATA, n(RE::RE_SC_MP_DATA));
    b.addCheck(dbRE_SC_PP_DATA, n(RE::RE_SC_PP_DATA));
    b.addCheck(dbRE_SC_PP_FINAL_MEAS, n(RE::RE_SC_PP_FINAL_MEAS));
    b.addCheck(dbRE_SC_PP_DYNAM_MEAS, n(RE::RE_SC_PP_DYNAM_MEAS));
    b.addCheck(dbRE_SC_RESULT_FINAL, n(RE::RE_SC_RESULT_FINAL));
    b.addCheck(dbRE_SC_RESULT_DYNAM, n(RE::RE_SC_RESULT_DYNAM));
    b.addChoice(dbRGType->buttonGroup(), n(RE::RE_TYPE));
    b.limitTextLengths(RE::kColumns);
}

void TfrmReports::wireEvents() {
    connect(btnNewRecord, &QPushButton::clicked, this, &TfrmReports::btnNewRecordClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmReports::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmReports::btnCloseClick);
    DBNavigator2->setHandler(kelb::DataSetNavigator::Delete, [this] { btnNavDeleteClick(); });
    // Data-aware controls: a user's change puts the template into edit state and writes its column.
    bindRecord(*mBindings);
}

void TfrmReports::FormCreate() {
    kelb::setHelpContext(this, 51000);
    kelb::setHelpContext(tsGeneral, 51010);
    kelb::setHelpContext(tsScenarioOptions, 51030);
    installHelp();
}

void TfrmReports::FormDestroy() {
    // The hook is a child of the form and closes the help windows as it goes.
    mHelpHook = nullptr;
    // Undoes newRecordUpdate() from createDatasets(); the form owns this object, which is not one
    // of its child objects.
    releaseRecordUpdate(IBURE);
}

// Runs for every show of the form, as the base class asks for with EveryShow, so a change of the
// current project between two shows is picked up here.
void TfrmReports::FormShow() {
    guarded([&] {
        // The Output page stays hidden until a Notepad report has something to put on it.
        PageControl1->setTabVisible(PageControl1->indexOf(tsOutput), false);
        // The id is copied once per show, so the list, the lookups and new templates all use the
        // same project while the form is open.
        ReportProjectId = mContext.globals.CurrentProjectID;
        // Comes before the caption is made, because this opens QPR, from which the project's code
        // is read. Without a project row the caption ends after "for Project: ".
        showAgain(-2);
        const QString code = QPR->isEmpty() ? QString() : QPR->field(n(PR::PR_CODE)).asString().trimmed();
        setWindowTitle(QStringLiteral("Report Templates") + QStringLiteral(" for Project: ") + code);
        PageControl1->setCurrentIndex(0);
        kelb::FitGridColumns(cxGridTV1);
    });
}

// Guards the commands that need a template. The list and QRE must both be open with a row;
// otherwise the user gets the message and the caller has to stop.
bool TfrmReports::templateListed() {
    if (QDD_Grid->active() && !QDD_Grid->isEmpty() && QRE->active() && !QRE->isEmpty())
        return true;
    kelb::ShowStandardMessage(mContext.dialogs, 4, QLatin1String(kelb::kSubjectReport));
    return false;
}

bool TfrmReports::FormClose() {
    return notEditing();
}

void TfrmReports::btnCloseClick() {
    close();
}

// Opens the list, the lookups and the project, but leaves QRE, QSC and QRP closed. It must be
// followed by locateRecord(), as showAgain() does, since those three depend on the row the list
// ends on.
void TfrmReports::ReopenReportDatasets() {
    for (plat::db::Query* q : {QPR, QRE, QRP, QSC, QSC_Lookup, QPF_Lookup, QDD_Grid})
        q->close();
    const QString search = Edit1->text();
    // The SQL is set before its parameters, and the search value is bound only to the text that
    // was made for a search. With an empty box the project id is the one parameter set; with "AB"
    // in it bindReportSearch() adds the search.
    QDD_Grid->setSql(kelb::ReportsSql::QDD_Grid(!search.isEmpty()));
    QDD_Grid->param(n(RE::RE_PR_ID)).setInteger(ReportProjectId);
    if (!search.isEmpty())
        kelb::bindReportSearch(*QDD_Grid, search);
    QDD_Grid->open();
    QDD_Grid->fetchAll();
    for (plat::db::Query* lookup : {QSC_Lookup, QPF_Lookup}) {
        // Both lookups are limited to the form's project, so a template is offered only scenarios
        // and profile functions read for that project.
        lookup->param(n(PR::PR_ID)).setInteger(ReportProjectId);
        lookup->open();
        lookup->fetchAll();
    }
    QPR->param(n(PR::PR_ID)).setInteger(ReportProjectId);
    QPR->open();
}

/// Moves the list to \p reportId (-2: stay on the list's current row) and opens that template.
void TfrmReports::locateRecord(int reportId) {
    // The list moves first, because openTemplate() takes the template's id from the list's current
    // row.
    moveListTo(reportId);
    openTemplate();
}

// Opens a chain in which each dataset supplies the next one's parameter: the list row gives QRE,
// its RE_SC_ID gives QSC, and the SC_ID found there gives QRP. All three are closed first, so none
// still shows rows of the template before.
void TfrmReports::openTemplate() {
    for (plat::db::Query* q : {QRP, QSC, QRE})
        q->close();
    openListedRecord(RE::RE_ID);
    // No template and a template without a scenario both end as -1 in the parameter. With RE_SC_ID
    // 12, QSC is opened for 12 and, if that scenario is found, QRP for 12 as well; if it is not
    // found, QRP gets -1.
    const QVariant scenario = QRE->isEmpty() ? QVariant() : QRE->field(n(RE::RE_SC_ID)).value();
    QSC->param(n(RE::RE_SC_ID)).setValue(scenario.isNull() ? QVariant(-1) : scenario);
    QSC->open();
    QRP->param(n(SC::SC_ID)).setInteger(QSC->isEmpty() ? -1 : QSC->field(n(SC::SC_ID)).asInteger());
    QRP->open();
    // The boxes are filled before the controls are loaded, because a box can only show a stored id
    // that is already among its items.
    loadLookups();
    loadControls();
}

void TfrmReports::loadLookups() {
    // The flag is put back to what it was, not simply cleared, so a caller that is itself loading
    // stays marked. Emptying and filling the boxes changes their current item, and that must not
    // count as a user's edit.
    const bool loading = mLoading;
    mLoading = true;
    fillLookup(cmbSC_CODE, *QSC_Lookup, SC::SC_ID, SC::SC_CODE);
    fillLookup(cmbPF_CODE, *QPF_Lookup, PF::PF_ID, PF::PF_CODE);
    mLoading = loading;
}

void TfrmReports::loadControls() {
    // Setting the controls makes them report changes. With the flag up, beginEdit() can tell these
    // from the user's typing and the template does not go into edit state merely by being shown.
    mLoading = true;
    mBindings->load();
    // Without an open project row the index is -1, which leaves both unit buttons unchecked.
    dbRGUnits->setItemIndex(QPR->active() && !QPR->isEmpty() ? QPR->field(n(PR::PR_UNITS)).asInteger() : -1);
    mLoading = false;
}

void TfrmReports::QREBeforeInsert() {
    // Templates are made only by "New Report Template"; typing into an empty form makes none.
    kelb::ShowStandardMessage(mContext.dialogs, 4, QLatin1String(kelb::kSubjectReport));
    // Loads the controls again from the dataset, so the text just typed does not stay on a form
    // that has no template.
    loadControls();
}

void TfrmReports::btnNavDeleteClick() {
    guarded([&] {
        // The checks come before the question, so the user is asked to confirm only a delete that
        // can go ahead.
        if (!templateListed() || !notEditing())
            return;
        if (!kelb::AskYesNo(mContext.dialogs, QStringLiteral("Delete record?")))
            return;
        // Noted while QRE still holds the row. After deleting template 7 the list is read again
        // and searched for 7, which is gone, so it lands on the first row.
        LastReportID = QRE->field(n(RE::RE_ID)).asInteger();
        // If another user's program got there first, the error leaves this block and
        // QREAfterDelete() is not reached; runListCommand() has by then read the list again.
        runListCommand([&] { kelb::deleteReportTemplate(*QRE); });
        QREAfterDelete();
    });
}

// Notes the row to return to once the datasets are read again after the post. The list's row is
// preferred, and the id in QRE serves when the list is empty.
void TfrmReports::QREBeforePost() {
    LastReportID = QDD_Grid->isEmpty() ? QRE->field(n(RE::RE_ID)).asInteger()
                                       : QDD_Grid->field(n(RE::RE_ID)).asInteger();
}

void TfrmReports::QREAfterDelete() {
    refreshAfterCommit([&] { showAgain(LastReportID); });
}

void TfrmReports::btnNewRecordClick() {
    guarded([&] {
        // A new template moves the list to another row, which would take the form away from
        // unsaved changes.
        if (!notEditing())
            return;
        // The result is kept as the id to show, so the list read afterwards stands on the new
        // template. The button is disabled while there is a search text, so no filter can hide the
        // new row.
        LastReportID = kelb::InsertUnderNextCode(
            *mContext.DMMain,
            {n(RE::kTable), n(RE::RE_CODE), QStringLiteral("Report"), n(RE::RE_PR_ID), ReportProjectId},
            [&](plat::db::Transaction& transaction, const QString& code) {
                // Inserts in the transaction handed in, under the code found for it, so that
                // finding the code and storing the template belong to one piece of work.
                return kelb::insertNewReport(transaction, code, ReportProjectId);
            });
        refreshAfterCommit([&] { showAgain(LastReportID); });
    });
}

void TfrmReports::btnPrintClick() {
    guarded([&] {
        // Unsaved changes stop the report, because it is made from the open datasets and would
        // otherwise mix edited and stored values.
        if (!templateListed() || !notEditing())
            return;
        // No choice gives -1, which is raised to 0, the first item, "Document File".
        ReportFormat = std::max(RGFormat->itemIndex(), 0);
        if (ReportFormat == int(kelb::ReportFormatOption::Document))
            mContext.dialogs.showMessage(QLatin1String(kelb::kMsgWordWarning));
        else if (ReportFormat == int(kelb::ReportFormatOption::Spreadsheet))
            mContext.dialogs.showMessage(QLatin1String(kelb::kMsgExcelWarning));
        // The Office version is of interest only for the two formats that make Office files, so a
        // Notepad report does not look it up.
        if (ReportFormat != int(kelb::ReportFormatOption::Notepad))
            mContext.log.WriteDebugLog(QStringLiteral("Report: OfficeVersion: ") +
                                       kelb::officeVersionFromRegistry());
        // Lives until the end of this block, so the button stays down through the report and its
        // closing message, and comes up again when generate() throws.
        const PressedButton pressed(btnPrint);
        generate();
    });
}

// Each format follows the same path: a target object collects the report, run() fills it from the
// datasets, and only then is a file written or the text shown. A failure while collecting
// therefore ends before this method writes a file.
void TfrmReports::generate() {
    kelb::KelbGlobals& g = mContext.globals;
    kelb::DebugLog& log = mContext.log;
    auto run = [&](kelb::ReportTarget& target) {
        // The run reads the datasets as they are open now, so the report covers the template and
        // scenario shown on the form.
        kelb::ReportRun report({*QRE, *QPR, *QSC, *QRP}, target, mContext.dialogs, log,
                               QCoreApplication::applicationFilePath());
        report.GenerateOutputDoc();
        // Copied out because the run object ends with this call, while the file name and the
        // document's details still need the time and the scenario code.
        ReportTime = report.ReportTime;
        BasicScenarioCode = report.BasicScenarioCode;
    };
    // Call this only after run(): the file name contains ReportTime, which before that is still
    // the time of the previous report.
    auto target = [&](const char* extension) {
        // Without a configured folder the system's temporary one is used; the folder is created if
        // needed before a path in it is handed out.
        const QString folder = g.TempDir.isEmpty() ? QDir::tempPath() : g.TempDir;
        kelb::ForceDirectoriesFromPath(folder);
        return kelb::reportFilePath(folder, QRE->field(n(RE::RE_CODE)).asString(), ReportTime,
                                    QLatin1String(extension));
    };
    const QString projectCode = kelb::FieldToText(*QPR, n(PR::PR_CODE), 3, {});
    switch (kelb::ReportFormatOption(ReportFormat)) {
    case kelb::ReportFormatOption::Document: {
        kelb::DocumentReportTarget document;
        log.WriteDebugLog(QStringLiteral("Report: Started GenerateOutputDoc - Word"));
        run(document);
        LastReportFile = target("docx");
        // The file is complete on disk before openReportFile() passes it to another program.
        kelb::writeReportDocument(LastReportFile, document, projectCode, BasicScenarioCode, ReportTime);
        log.WriteDebugLog(QStringLiteral("Report: Ended GenerateOutputDoc - Word"));
        openReportFile(LastReportFile);
        // Shown even when the file could not be opened, since the report itself was made;
        // openReportFile() has then already told the user where it is.
        mContext.dialogs.showMessage(QLatin1String(kelb::kMsgWordCompleted));
        break;
    }
    case kelb::ReportFormatOption::Notepad: {
        PageControl1->setTabVisible(PageControl1->indexOf(tsOutput), true);
        // Cleared before the run, so a report that fails leaves an empty page and not the text of
        // the one before.
        memOutput->clear();
        ReportText.clear();
        kelb::NotepadReportTarget notepad;
        log.WriteDebugLog(QStringLiteral("Report: Started GenerateOutputDoc - Notepad"));
        run(notepad);
        // This format stays in memory: no file is written and LastReportFile keeps the path of the
        // last document or workbook.
        ReportText = notepad.memoText();
        memOutput->setPlainText(ReportText);
        log.WriteDebugLog(QStringLiteral("Report: Ended GenerateOutputDoc - Notepad"));
        mContext.dialogs.showMessage(QLatin1String(kelb::kMsgNotepadCompleted));
        // The page comes to the front only after the message is closed, with its text already in
        // place.
        PageControl1->setCurrentWidget(tsOutput);
        break;
    }
    case kelb::ReportFormatOption::Spreadsheet: {
        kelb::WorkbookReportTarget workbook;
        // Row and column are counted from 1. They are reset before the run and take the workbook's
        // final position after it, so a failed run leaves them at 1, 1.
        ExcelRow = 1;
        ExcelColumn = 1;
        log.WriteDebugLog(QStringLiteral("Report: Started GenerateOutputDoc - Excel"));
        run(workbook);
        ExcelRow = workbook.ExcelRow;
        ExcelColumn = workbook.ExcelColumn;
        LastReportFile = target("xlsx");
        kelb::writeReportWorkbook(LastReportFile, workbook);
        log.WriteDebugLog(QStringLiteral("Report: Ended GenerateOutputDoc - Excel"));
        openReportFile(LastReportFile);
        mContext.dialogs.showMessage(QLatin1String(kelb::kMsgExcelCompleted));
        break;
    }
    }
}

void TfrmReports::openReportFile(const QString& path) {
    // Logged before the attempt to open, so the log names the file even when no program can show
    // it.
    mContext.log.WriteDebugLog(QStringLiteral("Report: Saved as ") + path);
    // fromLocalFile() makes a proper file URL from a path with spaces or a drive letter, which
    // plain text would not give. A missing opener is treated like one that failed: the path goes
    // into the message, so the user can open the file by hand.
    if (!openUrl || !openUrl(QUrl::fromLocalFile(path)))
        mContext.dialogs.showMessage(QLatin1String(kelb::kMsgReportNotOpened) + path);
}

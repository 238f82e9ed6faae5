// The case-list form the single-panel tools share: list, search, add, clone, delete, common fields,
// summary and export.
#include "calibration/case_list_form.h"

#include "app/SPHTMLHelp.h"
#include "app/datamod.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/grid_models.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/projects_core.h"
#include "app/radio_group.h"
#include "calc/result_exports_core.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/error.h"
#include "platform/ui/handler_boundary.h"
#include "platform/ui/window_size.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelb {

namespace {

// The code of the case a command works on (the detail's, else the list's current row), for its messages.
QString currentCaseCode(plat::db::Query& detail, plat::db::Query& list, const QString& column) {
    // The detail wins because commands act on the case it shows. The list's row steps in when the
    // detail is closed or empty, and with neither open the messages get an empty code.
    plat::db::Query& q = detail.active() && !detail.isEmpty() ? detail : list;
    return q.active() && !q.isEmpty() ? q.field(column).asString().trimmed() : QString();
}

// The brush of a selected list row (12572888, $BFD8D8 in BGR order).
const QColor kSelectedRow{216, 216, 191};
const QColor kActiveGreen{0, 128, 0};
const QColor kInactiveRed{255, 0, 0};

/// Sets a flag for the lifetime of the scope and puts its old value back.
struct FlagScope {
    bool& flag;
    bool old;
    // The old value is saved before the flag goes up, so nested scopes leave it raised until the
    // outermost one ends. The destructor also restores it when an exception leaves the block.
    explicit FlagScope(bool& f) : flag(f), old(f) { flag = true; }
    ~FlagScope() { flag = old; }
};

} // namespace

// The datasets must exist before the controls, because both lists are built on QDD_Grid and the
// bindings on QDetail. The form is usable only after the derived constructor has called
// completeForm(), which does the wiring.
CaseListForm::CaseListForm(AppContext& context, const CaseListDefinition& definition, QWidget* parent)
    : ToolDialog(context, parent), mDefinition(definition) {
    setWindowTitle(definition.caption);
    createDatasets();
    createControls();
}

CaseListForm::~CaseListForm() {
    // Runs while the form's members still exist; the queries are children of the form and are
    // deleted later, by the base class.
    FormDestroy();
}

// ---------------------------------------------------------------------------------------------
// Construction

void CaseListForm::createDatasets() {
    // All queries of the form share this one transaction.
    plat::db::Transaction* ac1 = &mContext.DMMain->IBTransAC1;
    auto make = [this, ac1](const QString& name, const QString& sql) {
        auto* q = new plat::db::Query(ac1, this);
        q->setObjectName(name);
        q->setSql(sql);
        return q;
    };
    QPR = make(QStringLiteral("QPR"), CaseListSql::QPR());
    QDD_Grid = make(QStringLiteral("QDD_Grid"), CaseListSql::QDD_Grid(mDefinition, false));
    QDetail = make(mDefinition.detailName, CaseListSql::detail(mDefinition));
    // This link makes the case follow the list's current row, so moving the list is enough to
    // change the case shown.
    QDetail->setMasterSource(QDD_Grid);
    // It gets no parent here, so FormDestroy() deletes it. Its statements stay unset until
    // completeForm() knows which fields are bound.
    IBUDetail = new plat::db::UpdateSql;
    QDetail->setUpdateObject(IBUDetail);
    // The hook runs before the case is written and can stop the post by throwing.
    QDetail->setBeforePost([this](plat::db::Query&) { DetailBeforePost(); });
    setEditedDataset(QDetail);
}

void CaseListForm::createControls() {
    const CaseListDefinition& d = mDefinition;
    // wireEvents() gives Edit and Post handlers of the form's own; Cancel gets none there.
    QVBoxLayout* top = createToolbar(d.addCaption, DataSetNavigator::Edit | DataSetNavigator::Post |
                                                       DataSetNavigator::Cancel);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    top->addWidget(splitter, 1);

    // --- the case list; its hidden column carries the active flag the colours read
    cxGrid1 = new DataSetList(QDD_Grid, QStringLiteral("cxGridTV1"), splitter);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGridTV1 = cxGrid1->view();
    ListColumn code;
    code.field = d.column(QStringLiteral("CODE"));
    code.caption = d.listCaption;
    ListColumn active;
    active.field = d.column(QStringLiteral("ACTIVE_OPT"));
    active.caption = QStringLiteral("Active");
    // The order matters: the code must be column 0, which the colour rule tests, and the active
    // flag column 1, which is hidden next.
    cxGrid1->setColumns({code, active});
    cxGridTV1->setColumnHidden(1, true);
    cxGridTV1->horizontalHeader()->setStretchLastSection(true);
    Edit1 = cxGrid1->addSearch(QStringLiteral("Edit1"));
    lblCount = cxGrid1->addCountLabel(d.countLabelName);
    cxGrid1->addFirstLast(QStringLiteral("btnNavFirst"), QStringLiteral("btnNavLast"));
    btnNavFirst = cxGrid1->firstButton();
    btnNavLast = cxGrid1->lastButton();
    cxGrid1->setGridMode(false);
    // The rule reads the flag from the dataset by field, not from the cell being painted, so the
    // code cell can be coloured by a column that is hidden.
    cxGrid1->setColourRule([this](const QModelIndex& index, bool selected) {
        CellColours c;
        const int activeColumn = QDD_Grid->fieldIndex(mDefinition.column(QStringLiteral("ACTIVE_OPT")));
        const QVariant value = activeColumn < 0 ? QVariant() : QDD_Grid->valueAt(index.row(), activeColumn);
        // Only a stored 0 turns the text red. A null flag or a field missing from the list stays
        // black.
        c.text = !value.isNull() && value.toInt() == 0 ? kInactiveRed : QColor(Qt::black);
        if (selected) {
            c.background = kSelectedRow;
            // The code cell of the selected row overrides both colours set above, so an inactive
            // case shows black on green, not red, while it is selected.
            if (index.column() == 0) {
                c.background = kMoneyGreen;
                c.text = QColor(Qt::black);
            }
        }
        return c;
    });

    // --- pages
    PageControl1 = new QTabWidget(splitter);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The pages take the extra width when the window grows; the list keeps its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 900});
    // A wider window lets the list show long codes whole once the pages have their room.
    GiveListItsRoom(splitter, cxGridTV1);

    tsGeneral = new QWidget(PageControl1);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    dbCode = newEdit(QStringLiteral("dbCode"), tsGeneral);
    dbID = newEdit(QStringLiteral("dbID"), tsGeneral);
    dbDescr = newEdit(QStringLiteral("dbDescr"), tsGeneral);
    dbComment = new QPlainTextEdit(tsGeneral);
    dbComment->setObjectName(QStringLiteral("dbComment"));
    dbComment->setMaximumHeight(90);
    dbActive = newCheck(QStringLiteral("dbActive"), d.activeCaption, tsGeneral);
    dbRGUnits = new RadioGroup(QStringLiteral("dbRGUnits"), QStringLiteral("Units"),
                               {QStringLiteral("English Units"), QStringLiteral("Metric Units")}, tsGeneral);
    // A case keeps the unit system of the project it was made in.
    dbRGUnits->setEnabled(false);
    dbDateCreated = newEdit(QStringLiteral("dbDateCreated"), tsGeneral);
    dbDateModified = newEdit(QStringLiteral("dbDateModified"), tsGeneral);
    btnCopy = newButton(d.copyButtonName, d.copyCaption, tsGeneral);
    btnDelete = newButton(d.deleteButtonName, d.deleteCaption, tsGeneral);
    {
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Code"), dbCode);
        form->addRow(QStringLiteral("ID"), dbID);
        form->addRow(QStringLiteral("Description"), dbDescr);
        form->addRow(QStringLiteral("Comment"), dbComment);
        form->addRow(QString(), dbActive);
        form->addRow(dbRGUnits);
        form->addRow(QStringLiteral("Date Created"), dbDateCreated);
        form->addRow(QStringLiteral("Date Last Modified"), dbDateModified);
        auto* commands = new QGroupBox(tsGeneral);
        commands->setObjectName(QStringLiteral("pnlCaseCommands"));
        auto* c = new QVBoxLayout(commands);
        c->addWidget(btnCopy);
        c->addWidget(btnDelete);
        form->addRow(commands);
        auto* left = new QVBoxLayout;
        left->addLayout(form);
        left->addStretch();
        // Stays empty until the tool adds its inputs; completeForm() tests that to decide how the
        // page is shared.
        mGeneralTool = new QVBoxLayout;
        mGeneralPage = new QHBoxLayout(tsGeneral);
        // The case's description and comment share the page evenly with the tool's inputs: on a
        // desktop screen a description as long as its column holds shows whole.
        mGeneralPage->addLayout(left, 1);
        mGeneralPage->addLayout(mGeneralTool, 1);
        dbRGUnits->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
    PageControl1->addTab(tsGeneral, QStringLiteral("General"));

    tsSummary = new QWidget(PageControl1);
    tsSummary->setObjectName(QStringLiteral("tsSummary"));
    // Both grids show the same dataset and so share its current row: moving in the summary also
    // changes the case on the other pages.
    cxGrid2 = new DataSetList(QDD_Grid, QStringLiteral("cxGrid2_QDD_Grid"), tsSummary);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2_QDD_Grid = cxGrid2->view();
    cxGrid2->setGridMode(false);
    cxGrid2->setColourRule([this](const QModelIndex& index, bool) {
        CellColours c;
        const QString activeField = mDefinition.column(QStringLiteral("ACTIVE_OPT"));
        // The position is looked up on each call because the tool chooses the summary columns and
        // their order.
        if (index.column() == cxGrid2->columnOf(activeField)) {
            const int column = QDD_Grid->fieldIndex(activeField);
            const QVariant value = column < 0 ? QVariant() : QDD_Grid->valueAt(index.row(), column);
            // Only 1 is green; 0, null and any other number are red. This differs from the case
            // list, where a null flag is painted like an active case.
            c.background = !value.isNull() && value.toInt() == 1 ? kActiveGreen : kInactiveRed;
        }
        return c;
    });
    (new QVBoxLayout(tsSummary))->addWidget(cxGrid2);
    PageControl1->addTab(tsSummary, d.summaryCaption);

    // --- the common fields of the case
    mBindings = new FieldBindings(QDetail, this);
    // These bindings do double duty: they fill the controls from the case, and completeForm()
    // derives the update statement from their writable fields.
    mBindings->addText(dbCode, d.column(QStringLiteral("CODE")));
    mBindings->addDisplay(dbID, d.key(), -1);
    mBindings->addText(dbDescr, d.column(QStringLiteral("DESCR")));
    mBindings->addMemo(dbComment, d.column(QStringLiteral("COMMENT")));
    mBindings->addCheck(dbActive, d.column(QStringLiteral("ACTIVE_OPT")));
    mBindings->addChoice(dbRGUnits->buttonGroup(), d.column(QStringLiteral("UNITS")));
    mBindings->addDate(dbDateCreated, d.column(QStringLiteral("DATE_CREATED")));
    mBindings->addDate(dbDateModified, d.column(QStringLiteral("DATE_MODIFIED_LAST")));
}

void CaseListForm::insertPage(QWidget* page, const QString& caption) {
    // Inserting at the summary's own index keeps the summary last and the tool's pages in call
    // order. With General at 0 and Summary at 1, the first page gets 1 and pushes Summary to 2;
    // the next gets 2.
    PageControl1->insertTab(PageControl1->indexOf(tsSummary), page, caption);
}

void CaseListForm::setSummaryColumns(const std::vector<ListColumn>& columns) {
    // The copy is kept for btnExportClick(), which writes the same columns to the workbook.
    mSummaryColumns = columns;
    cxGrid2->setColumns(columns);
}

void CaseListForm::addDetailDataset(plat::db::Query* dataset) {
    // Add a parent before the datasets below it: reloading opens them in this order and closes
    // them in reverse. Each must still exist when FormDestroy() runs, since it closes them too,
    // and must be added before completeForm(), which connects their error signals.
    mDetails.push_back(dataset);
}

void CaseListForm::addLengthLabel(QLabel* label) {
    // The label must carry its plain caption by the time the form shows; AddUnitSuffixes() appends
    // the unit to that text.
    mLengthLabels << label;
}

// Call it once, as the last step of the tool's constructor. Bindings added later would be missing
// from the update statement, and a second call would connect every signal twice.
void CaseListForm::completeForm() {
    // A tool whose inputs are all on pages of their own leaves the General page to the case.
    if (mGeneralTool->isEmpty())
        mGeneralPage->setStretchFactor(mGeneralTool, 0);
    QStringList writable = mBindings->writableFields();
    // The unit system only shows; it is the project's.
    writable.removeAll(mDefinition.column(QStringLiteral("UNITS")));
    // Only the fields left in this list go into the case's update statement, so a control bound to
    // any other field can show a value but not store it.
    setCaseUpdateSql(*IBUDetail, mDefinition, writable);
    wireEvents();
    FormCreate();
}

void CaseListForm::wireEvents() {
    // Clone and delete are wired by each tool to its own handlers.
    connect(cxGrid1, &DataSetList::searchChanged, this, [this] { Edit1Change(); });

    const auto runner = [this](const std::function<void()>& body) { guarded(body); };
    // While the case is being edited the list stays where it is: moving would take the edit away.
    const auto stay = [this] { return notEditing(); };
    // Both lists need the guard, because either of them can move the shared current row.
    for (DataSetList* list : {cxGrid1, cxGrid2}) {
        list->setRunner(runner);
        list->setMoveGuard(stay);
    }
    mBindings->setRunner(runner);
    // A false answer refuses the user's first change, which is how typing into a form without a
    // case is stopped.
    mBindings->setEditStarter([this] { return DetailBeforeInsert(); });

    // The count label is refreshed whenever the list opens, during a reload as well; unlike the
    // case handler below, this one does not look at mReloading.
    connect(QDD_Grid, &plat::db::Query::reset, this, [this] {
        if (QDD_Grid->active())
            guarded([&] { QDD_GridAfterOpen(); });
    });
    connect(QDetail, &plat::db::Query::reset, this, [this] {
        // During a reload the case opens before its deeper datasets, so caseOpened() would find
        // them closed. ReloadCaseDatasets() calls it itself once all are open.
        if (QDetail->active() && !mReloading)
            guarded([&] { caseOpened(); });
    });
    for (plat::db::Query* q : mDetails)
        connect(q, &plat::db::Query::error, this, [this](const QString& message) { reportError(message); });
    connect(QDetail, &plat::db::Query::error, this, [this](const QString& message) { reportError(message); });

    DBNavigator2->setHandler(DataSetNavigator::Edit, [this] {
        guarded([&] {
            // Without a case, or with an edit already running, the button does nothing.
            if (QDetail->active() && !QDetail->isEmpty() && !editing())
                QDetail->edit();
        });
    });
    // Posting goes through postPendingEdit(), not straight to the dataset, so that the list is
    // read again afterwards.
    DBNavigator2->setHandler(DataSetNavigator::Post, [this] { guarded([&] { postPendingEdit(); }); });
}

// ---------------------------------------------------------------------------------------------
// Showing, reloading, closing

void CaseListForm::FormCreate() {
    installHelp(mDefinition.helpContext);
    plat::ui::openAtDesignSize(*this, QSize(1200, 760));
}

void CaseListForm::FormDestroy() {
    // The hook is a child of the form and closes the help windows as it goes. The datasets close
    // (dropping an unposted edit) before their update object goes.
    mHelpHook = nullptr;
    // Reversed, so the deepest dataset comes first; the case, the list and the project follow,
    // each closed before the one it depends on.
    std::vector<plat::db::Query*> all(mDetails.rbegin(), mDetails.rend());
    all.insert(all.end(), {QDetail, QDD_Grid, QPR});
    for (plat::db::Query* q : all) {
        if (!q)
            continue;
        // With signals blocked, closing cannot call the reset and error handlers of a form that is
        // being destroyed.
        q->blockSignals(true);
        q->close();
        // The query must let go of the update object before it is deleted below, or it would keep
        // a dangling pointer.
        q->setUpdateObject(nullptr);
    }
    delete IBUDetail;
    // Cleared so that a second call deletes nothing.
    IBUDetail = nullptr;
}

void CaseListForm::FormShow() {
    namespace PR = schema::PROJECTS;
    PageControl1->setCurrentIndex(0);
    // The project is read anew on each showing, since the current project may have changed since
    // the form was built.
    QPR->close();
    QPR->param(QStringLiteral("PR_ID")).setInteger(mContext.globals.CurrentProjectID);
    QPR->open();
    // The value -1 marks a missing project row. It is kept for the unit suffix and for the cases
    // btnNewClick() adds.
    PR_UNITS = QPR->isEmpty() ? -1 : QPR->field(QLatin1String(PR::PR_UNITS)).asInteger();
    PR_CODE = QPR->isEmpty() ? QString() : QPR->field(QLatin1String(PR::PR_CODE)).asString().trimmed();
    setWindowTitle(mDefinition.caption + QStringLiteral(" for project: ") + PR_CODE);
    // The cases are loaded before formShown(), so a tool's override can rely on open datasets.
    ReloadCaseDatasets();
    formShown();
    AddUnitSuffixes();
}

void CaseListForm::AddUnitSuffixes() {
    // The suffix is worked out before any label is touched: if the unit system is refused, the
    // exception leaves all captions as they were.
    const QString suffix = CaseLengthSuffix(mContext.globals, PR_UNITS);
    for (QLabel* label : mLengthLabels)
        label->setText(label->text() + suffix);
}

void CaseListForm::ReloadCaseDatasets() {
    {
        // Holds back the reset handler of the case until the block ends, even if one of the opens
        // throws.
        const FlagScope reloading(mReloading);
        for (auto it = mDetails.rbegin(); it != mDetails.rend(); ++it)
            (*it)->close();
        QDetail->close();
        QDD_Grid->close();
        const bool filtered = !Edit1->text().isEmpty();
        // The statement depends on the search text: only the filtered one has a PATTERN parameter,
        // which is why that parameter is set under the same condition.
        QDD_Grid->setSql(CaseListSql::QDD_Grid(mDefinition, filtered));
        QDD_Grid->param(QStringLiteral("PR_ID")).setInteger(mContext.globals.CurrentProjectID);
        if (filtered)
            QDD_Grid->param(QStringLiteral("PATTERN")).setString(caseSearchPattern(Edit1->text()));
        QDD_Grid->open();
        // Opening the list may already have opened the case through the master link, so it is
        // opened here only if still closed. The same test covers the deeper datasets.
        if (!QDetail->active())
            QDetail->open();
        for (plat::db::Query* q : mDetails)
            if (!q->active())
                q->open();
    }
    // Called once, after the flag is down and everything is open, and also when the list came back
    // empty, so overrides must cope with no case. If an open throws, it is not reached.
    caseOpened();
}

void CaseListForm::QDD_GridAfterOpen() {
    // All rows are fetched first so that the count covers the whole list and not just the rows
    // read so far.
    QDD_Grid->fetchAll();
    lblCount->setText(QString::number(QDD_Grid->recordCount()));
}

// ---------------------------------------------------------------------------------------------
// Guards and positions

bool CaseListForm::casesListed() {
    // A search without a match counts as no cases too, because only the filtered list is looked
    // at.
    if (QDD_Grid->active() && !QDD_Grid->isEmpty())
        return true;
    ShowStandardMessage(mContext.dialogs, 4, mDefinition.subject);
    return false;
}

// Keys must be taken before a reload, which closes both datasets; callers read the key first and
// hand it to locateCase() afterwards.
int CaseListForm::currentCaseKey() const {
    if (QDetail->active() && !QDetail->isEmpty())
        return QDetail->field(mDefinition.key()).asInteger();
    if (QDD_Grid->active() && !QDD_Grid->isEmpty())
        return QDD_Grid->field(mDefinition.key()).asInteger();
    return 0;
}

void CaseListForm::locateCase(int key) {
    if (!QDD_Grid->active() || QDD_Grid->isEmpty())
        return;
    // The key can be missing because the search filters it out. Falling back to the first row
    // keeps a case on show whenever the list has one.
    if (!QDD_Grid->locate(mDefinition.key(), key))
        QDD_Grid->first();
    // Both grids scroll, since they share the row but each has its own view.
    cxGrid1->showCurrent();
    cxGrid2->showCurrent();
}

// Despite its name it guards edits: the bindings call it as their edit starter, and true lets the
// change go ahead.
bool CaseListForm::DetailBeforeInsert() {
    if (QDetail->active() && !QDetail->isEmpty())
        return true;
    ShowStandardMessage(mContext.dialogs, 1);
    return false;
}

void CaseListForm::DetailBeforePost() {
    // A number edit holding text that is no number refuses the post, naming the text.
    if (const auto bad = mBindings->invalidText()) {
        bad->control->setFocus();
        mContext.log.LogAndShowMessage(bad->message);
        // The exception stops the post before anything is written, so the typed text stays in the
        // control for correction.
        throw plat::Abort();
    }
    // Remembered before the post, because the reload in DetailAfterPost() closes the datasets it
    // is read from. The detail's own key serves only when the list is empty.
    LastCaseID = QDD_Grid->isEmpty() ? QDetail->field(mDefinition.key()).asInteger()
                                     : QDD_Grid->field(mDefinition.key()).asInteger();
}

void CaseListForm::DetailAfterPost() {
    // The post was committed in its own write transaction; reading again shows it everywhere.
    refreshAfterCommit([&] {
        ReloadCaseDatasets();
        locateCase(LastCaseID);
    });
}

bool CaseListForm::postPendingEdit() {
    if (!editing())
        return true;
    // An exception from here skips DetailAfterPost() and leaves through the caller, so a command
    // such as Clone ends before it touches the database.
    QDetail->post();
    DetailAfterPost();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Commands

void CaseListForm::btnNewClick() {
    guarded([&] {
        // A reload would drop unsaved changes, so Add refuses to run during an edit; it does not
        // post the edit as Clone does.
        if (!notEditing())
            return;
        const int project = mContext.globals.CurrentProjectID;
        // The helper picks the next code from the prefix and the project and passes it to the
        // callback with the transaction to insert in. The key the callback returns is used to find
        // the new row.
        const int key = InsertUnderNextCode(
            *mContext.DMMain,
            {mDefinition.table, mDefinition.column(QStringLiteral("CODE")), mDefinition.codePrefix,
             mDefinition.column(QStringLiteral("PR_ID")), project},
            [&](plat::db::Transaction& transaction, const QString& code) {
                // The new case takes the unit system read by FormShow(), which the form afterwards
                // shows but does not let the user change.
                return insertNewCase(transaction, mDefinition, code, project, PR_UNITS);
            });
        ReloadCaseDatasets();
        locateCase(key);
    });
}

void CaseListForm::CloneCurrentCase() {
    guarded([&] {
        if (!casesListed())
            return;
        // Reading the list again would drop an unposted edit; it is stored first, so the copy has it.
        postPendingEdit();
        // Read only after the post, which reloads the list and may have changed the current row.
        const int key = currentCaseKey();
        cloneCase(mContext.DMMain->RIDEVI, mDefinition, key,
                  currentCaseCode(*QDetail, *QDD_Grid, mDefinition.column(QStringLiteral("CODE"))));
        ReloadCaseDatasets();
        // The key is that of the source case, so the list returns there and not to the copy.
        locateCase(key);
        if (mDefinition.copiedLogged)
            mContext.log.LogAndShowMessage(mDefinition.copiedMessage);
        else
            mContext.dialogs.showMessage(mDefinition.copiedMessage);
    });
}

void CaseListForm::DeleteCurrentCase() {
    guarded([&] {
        if (!casesListed())
            return;
        // Asked before anything changes. A pending edit is not posted here; it goes away with the
        // case when the list is reloaded.
        if (!AskYesNo(mContext.dialogs, mDefinition.deleteQuestion))
            return;
        const int key = currentCaseKey();
        deleteCase(mContext.DMMain->RIDEVI, mDefinition, key,
                   currentCaseCode(*QDetail, *QDD_Grid, mDefinition.column(QStringLiteral("CODE"))));
        // No locateCase() follows, as the deleted key can no longer be found.
        ReloadCaseDatasets();
        if (mDefinition.deletedLogged)
            mContext.log.LogAndShowMessage(mDefinition.deletedMessage);
        else
            mContext.dialogs.showMessage(mDefinition.deletedMessage);
    });
}

void CaseListForm::Edit1Change() {
    // The list cannot move away from a case with unsaved changes.
    if (editing()) {
        ShowStandardMessage(mContext.dialogs, 3);
        // Putting the old text back would otherwise count as another search change and bring the
        // message up again.
        const QSignalBlocker block(Edit1);
        Edit1->setText(mSearchText);
        return;
    }
    // The last accepted text is what a refused search returns to, so it is stored only past the
    // edit check.
    mSearchText = Edit1->text();
    // Add is off during a search: a new case might not match the pattern, and locateCase() would
    // then land on the first match instead of the new case.
    btnNew->setEnabled(mSearchText.isEmpty());
    guarded([&] {
        // The search keeps the user's case if it still matches. With case 42 shown, a pattern that
        // excludes it moves the list to the first match; one that includes it stays on 42.
        const int key = currentCaseKey();
        ReloadCaseDatasets();
        locateCase(key);
    });
}

void CaseListForm::btnExportClick() {
    guarded([&] {
        if (casesListed())
            exportDataset(*QDD_Grid, exportColumns(mSummaryColumns));
    });
}

std::vector<ExportColumn> CaseListForm::exportColumns(const std::vector<ListColumn>& columns) {
    std::vector<ExportColumn> out;
    for (const ListColumn& c : columns)
        out.push_back({c.field, c.caption});
    return out;
}

void CaseListForm::exportDataset(plat::db::Query& dataset, const std::vector<ExportColumn>& columns) {
    const QString target = chooseExportFile(caseExportFileName);
    // An empty name means no file was chosen, and nothing is written.
    if (target.isEmpty())
        return;
    WriteExportTable(target, datasetTable(dataset, columns), false);
}

// ---------------------------------------------------------------------------------------------
// Single-panel calculations

PanelCalculationForm::PanelCalculationForm(AppContext& context, const CaseListDefinition& definition,
                                           QWidget* parent)
    : CaseListForm(context, definition, parent) {
    // These are second names for objects the base constructor has already created, not new
    // controls.
    lblCountSF = lblCount;
    btnCopyCase = btnCopy;
    btnDelCase = btnDelete;
    connect(btnCopyCase, &QPushButton::clicked, this, &PanelCalculationForm::btnCopyCaseClick);
    connect(btnDelCase, &QPushButton::clicked, this, &PanelCalculationForm::btnDelCaseClick);
    lblPanelWidth = newLabel("lblPanelWidth", "Panel Width");
    lblPanelDepth = newLabel("lblPanelDepth", "Panel Depth");
    // Registering the labels here spares the tools from doing it; each gets the project's length
    // unit when the form shows.
    addLengthLabel(lblPanelWidth);
    addLengthLabel(lblPanelDepth);
}

QLabel* PanelCalculationForm::newLabel(const char* name, const char* caption) {
    return kelb::newLabel(QString::fromLatin1(name), QString::fromLatin1(caption), tsGeneral);
}

QLineEdit* PanelCalculationForm::newInput(const char* name) {
    return newEdit(QString::fromLatin1(name), tsGeneral);
}

void PanelCalculationForm::createPanelInputs() {
    DBEdit11 = newInput("DBEdit11");
    DBEdit12 = newInput("DBEdit12");
}

// The result edit and the choice are only created here. The tool places them in its own rows and
// binds them, as neither newPanelForm() nor bindPanel() deals with them.
void PanelCalculationForm::createCalculation(const QString& choiceCaption, const QStringList& choices) {
    QWidget* p = tsGeneral;
    DBEdit3 = newInput("DBEdit3");
    DBRadioGroup5 = new RadioGroup(QStringLiteral("DBRadioGroup5"), choiceCaption, choices, p);
    DBRadioGroup5->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    btnCalculate = newButton(QStringLiteral("btnCalculate"), QStringLiteral("Calculate"), p);
    memProgress = new QPlainTextEdit(p);
    memProgress->setObjectName(QStringLiteral("memProgress"));
    memProgress->setReadOnly(true);
    // Unwrapped lines in a fixed-width font keep the columns of a report aligned.
    memProgress->setLineWrapMode(QPlainTextEdit::NoWrap);
    memProgress->setFont(QFont(QStringLiteral("Monospace")));
    // The lambda calls the virtual handler at click time, so it reaches the tool's implementation
    // although this class has none.
    connect(btnCalculate, &QPushButton::clicked, this, [this] { btnCalculateClick(); });
}

QFormLayout* PanelCalculationForm::newPanelForm() {
    auto* form = new QFormLayout;
    // Needs createPanelInputs() first; until then both edits are null.
    form->addRow(lblPanelWidth, DBEdit11);
    form->addRow(lblPanelDepth, DBEdit12);
    return form;
}

void PanelCalculationForm::finishPanelForm(QFormLayout* form) {
    form->addRow(btnCalculate);
    // This fills the tool column, so it must happen before completeForm(), which would otherwise
    // take the column for unused and give it no share of the page.
    generalToolLayout()->addLayout(form);
    generalToolLayout()->addWidget(new QLabel(QStringLiteral("Progress Log"), tsGeneral));
    // The stretch lets the report take the height that the input rows leave over.
    generalToolLayout()->addWidget(memProgress, 1);
}

void PanelCalculationForm::bindPanel(const char* width, const char* depth) {
    // Bind before completeForm(), or the width and depth would not be part of the case's update
    // statement.
    bindings()->addNumber(DBEdit11, QString::fromLatin1(width), 2);
    bindings()->addNumber(DBEdit12, QString::fromLatin1(depth), 2);
}

void PanelCalculationForm::formShown() {
    // Removes the report of an earlier showing. createCalculation() must have made the control by
    // then.
    memProgress->clear();
}

void PanelCalculationForm::calculateCase(const std::function<std::optional<QStringList>(int key)>& run) {
    guarded([&] {
        if (!casesListed())
            return;
        postPendingEdit();
        // Taken after the post, because posting reads the list again; the same key then brings the
        // list back after the calculation.
        const int key = currentCaseKey();
        const std::optional<QStringList> report = run(key);
        // On a refusal the earlier report stays on show and nothing is read again.
        if (!report)
            return;
        memProgress->clear();
        for (const QString& line : *report)
            memProgress->appendPlainText(line);
        // The calculation stored its result with the case.
        refreshAfterCommit([&] {
            ReloadCaseDatasets();
            locateCase(key);
        });
    });
}

} // namespace kelb

// The percent-hardrock tool: drillhole fields, layers, new layers, import, calculation and report.
#include "calibration/hardrock.h"

#include "app/datamod.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "calibration/import_drillhole_data.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/error.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace DH = kelb::schema::DRILLHOLES;
namespace DD = kelb::schema::DRILLHOLE_DATA;
using kelb::newButton;
using kelb::newEdit;

namespace {

QString n(const char* name) {
    return QString::fromLatin1(name);
}

// The layer grid's description editor takes no more characters than the column holds, so a long
// text is never refused only after it was typed.
class LayerCellDelegate : public kelb::ListCellDelegate {
public:
    // descriptionColumn is the column's position in the grid, not a field number.
    LayerCellDelegate(int descriptionColumn, QObject* parent)
        : kelb::ListCellDelegate(parent), mDescriptionColumn(descriptionColumn) {}

    // Leaves the choice of editor to the base delegate and then narrows it. The cast gives null
    // for a missing editor or one that is not a line edit, so those pass through unchanged.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = kelb::ListCellDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && index.column() == mDescriptionColumn)
            edit->setMaxLength(20);
        return editor;
    }

private:
    int mDescriptionColumn;
};

} // namespace

// The context holds the registered form; the answer is null when none is registered, so callers
// have to test it.
TfrmHardRock* kelb::frmHardRock(AppContext& context) {
    return dynamic_cast<TfrmHardRock*>(context.frmHardRock.data());
}

// Sets up the layers as a detail of the drillhole list, builds the two pages, and connects events
// last. The aliases at the top name components the base form already holds.
TfrmHardRock::TfrmHardRock(kelb::AppContext& context, QWidget* parent)
    : kelb::CaseListForm(context, kelb::DrillholeCases(), parent) {
    setObjectName(QStringLiteral("frmHardRock"));
    QDH = QDetail;
    IBUDH = IBUDetail;
    lblCountSF = lblCount;
    btnCopyDrillhole = btnCopy;
    btnDelDrillhole = btnDelete;
    connect(btnCopyDrillhole, &QPushButton::clicked, this, &TfrmHardRock::btnCopyDrillholeClick);
    connect(btnDelDrillhole, &QPushButton::clicked, this, &TfrmHardRock::btnDelDrillholeClick);

    // A child of the form, so it outlives this class's destructor body; the destructor has to
    // close it and detach its update object by hand.
    QDD = new plat::db::Query(&context.DMMain->IBTransAC1, this);
    QDD->setObjectName(QStringLiteral("QDD"));
    // Starts with the unfiltered statement. Edit2Change swaps in the one with a PATTERN parameter
    // while the search box holds text.
    QDD->setSql(kelb::DrillholeLayersSql::QDD(false));
    // The layers follow the row chosen in the drillhole list, not the detail dataset QDH.
    QDD->setMasterSource(QDD_Grid);
    // Has no parent, so this form owns it and deletes it in the destructor.
    IBUDD = new plat::db::UpdateSql;
    kelb::setLayerUpdateSql(*IBUDD);
    QDD->setUpdateObject(IBUDD);
    addDetailDataset(QDD);

    createToolControls();
    createLayerPage();

    using K = kelb::ListColumn::Kind;
    setSummaryColumns({kelb::listColumn(DH::DH_CODE, "Code", K::Text),
                       kelb::listColumn(DH::DH_DESCR, "Description", K::Text),
                       kelb::listColumn(DH::DH_DATE_CREATED, "Date Created", K::Date),
                       kelb::listColumn(DH::DH_DATE_MODIFIED_LAST, "Date Last Modified", K::Date),
                       kelb::listColumn(DH::DH_ACTIVE_OPT, "Active", K::Check),
                       kelb::listColumn(DH::DH_HR, "Hardrock", K::Number)});
    completeForm();
    // Has to follow createToolControls and createLayerPage, because it dereferences the navigator
    // and grid they create.
    wireToolEvents();
    // Registered at the very end, so kelb::frmHardRock does not hand out a half-built form.
    context.frmHardRock = this;
}

TfrmHardRock::~TfrmHardRock() {
    // Clears the registration only while it still points here; a form registered later keeps its
    // place.
    if (context().frmHardRock == this)
        context().frmHardRock = nullptr;
    // The layers close before their update object goes.
    QDD->blockSignals(true);
    // Signals are blocked by now, so closing does not reach lists and handlers of a form that is
    // being taken down.
    QDD->close();
    // QDD lives on until the QObject base deletes its children, and without this it would hold a
    // pointer to a deleted object.
    QDD->setUpdateObject(nullptr);
    delete IBUDD;
    IBUDD = nullptr;
}

// Fills the general page with the hole's fields, the Calculate button and the log, then binds the
// fields to the detail dataset's columns.
void TfrmHardRock::createToolControls() {
    QWidget* p = tsGeneral;
    cxDBDateEdit1 = newEdit("cxDBDateEdit1", p);
    DBEdit4 = newEdit("DBEdit4", p);
    DBEdit5 = newEdit("DBEdit5", p);
    DBEdit6 = newEdit("DBEdit6", p);
    DBEdit3 = newEdit("DBEdit3", p);
    btnCalculate = newButton("btnCalculate", "Calculate", p);
    memProgress = new QPlainTextEdit(p);
    memProgress->setObjectName(QStringLiteral("memProgress"));
    memProgress->setReadOnly(true);
    // No wrapping and a fixed-pitch font keep the report's lines in the shape they were formatted
    // in.
    memProgress->setLineWrapMode(QPlainTextEdit::NoWrap);
    memProgress->setFont(QFont(QStringLiteral("Monospace")));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Date Drilled"), cxDBDateEdit1);
    form->addRow(QStringLiteral("Collar X"), DBEdit4);
    form->addRow(QStringLiteral("Collar Y"), DBEdit5);
    form->addRow(QStringLiteral("Collar Elevation"), DBEdit6);
    form->addRow(QStringLiteral("Hardrock (%)"), DBEdit3);
    form->addRow(btnCalculate);
    generalToolLayout()->addLayout(form);
    generalToolLayout()->addWidget(new QLabel(QStringLiteral("Progress Log"), p));
    generalToolLayout()->addWidget(memProgress, 1);

    kelb::FieldBindings* b = bindings();
    b->addDateInput(cxDBDateEdit1, n(DH::DH_DATE_DRILLED));
    b->addNumber(DBEdit4, n(DH::DH_X), 2);
    b->addNumber(DBEdit5, n(DH::DH_Y), 2);
    b->addNumber(DBEdit6, n(DH::DH_ELEVATION), 2);
    // Display only: the percent is the result of RunPercentHardrock, while the fields above are
    // inputs.
    b->addDisplay(DBEdit3, n(DH::DH_HR), 2);
}

// Builds the page for the layers: navigator and buttons on top, the box for a new layer below
// them, then the grid, which takes the remaining height.
void TfrmHardRock::createLayerPage() {
    tsDrillholeData = new QWidget(PageControl1);
    tsDrillholeData->setObjectName(QStringLiteral("tsDrillholeData"));
    QWidget* p = tsDrillholeData;

    cxGrid3 = new kelb::DataSetList(QDD, QStringLiteral("cxGrid3DrillHoleData"), p);
    cxGrid3->setObjectName(QStringLiteral("cxGrid3"));
    cxGrid3DrillHoleData = cxGrid3->view();
    using K = kelb::ListColumn::Kind;
    // Kept as a member because the export uses the same columns as the grid. Their order matters
    // to the delegate below.
    mLayerColumns = {kelb::listColumn(DD::DD_START_DEPTH, "Start Depth", K::Number),
                     kelb::listColumn(DD::DD_THICKNESS, "Thickness", K::Number),
                     kelb::listColumn(DD::DD_DESCRIPTION, "Description", K::Text, 2, true),
                     kelb::listColumn(DD::DD_HR_OPT, "Sum as HR", K::Check, 2, true)};
    cxGrid3->setColumns(mLayerColumns);
    cxGrid3->setGridMode(false);
    // 2 is the position of Description, after Start Depth 0 and Thickness 1. A column put in front
    // of it needs a new number here, or the length limit lands on the wrong column. The view does
    // not take ownership of a delegate, hence cxGrid3 as parent.
    auto* delegate = new LayerCellDelegate(2, cxGrid3);
    cxGrid3DrillHoleData->setItemDelegate(delegate);
    Edit2 = cxGrid3->addSearch(QStringLiteral("Edit2"), QStringLiteral("Filter"));

    // Offers no insert or delete: new layers come through Add Record or the import.
    DBNavigator3 = new kelb::DataSetNavigator(
        QDD, kelb::DataSetNavigator::Edit | kelb::DataSetNavigator::Post | kelb::DataSetNavigator::Cancel,
        QStringLiteral("DBNavigator3"), p);
    DBNavigator3->setObjectName(QStringLiteral("DBNavigator3"));
    btnExportHole = newButton("btnExportHole", "Export Data", p);
    btnImportHole = newButton("btnImportHole", "Import Data", p);
    btnAddRecord = newButton("btnAddRecord", "Add Record", p);

    grpHoleInfo = new QGroupBox(QStringLiteral("Enter Info for New Record"), p);
    grpHoleInfo->setObjectName(QStringLiteral("grpHoleInfo"));
    edtThickness = newEdit("edtThickness", grpHoleInfo);
    edtDescr = newEdit("edtDescr", grpHoleInfo);
    // The same limit the grid's own description editor has, so both ways of entering a layer
    // agree.
    edtDescr->setMaxLength(20);
    btnOK = newButton("btnOK", "OK", grpHoleInfo);
    btnCancel = newButton("btnCancel", "Cancel", grpHoleInfo);
    {
        auto* g = new QFormLayout(grpHoleInfo);
        g->addRow(QStringLiteral("Thickness"), edtThickness);
        g->addRow(QStringLiteral("Description"), edtDescr);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(btnOK);
        buttons->addWidget(btnCancel);
        buttons->addStretch();
        g->addRow(buttons);
    }

    auto* bar = new QHBoxLayout;
    bar->addWidget(DBNavigator3);
    bar->addWidget(btnAddRecord);
    bar->addWidget(btnImportHole);
    bar->addWidget(btnExportHole);
    bar->addStretch();
    auto* page = new QVBoxLayout(p);
    page->addLayout(bar);
    page->addWidget(grpHoleInfo);
    page->addWidget(cxGrid3, 1);
    insertPage(tsDrillholeData, QStringLiteral("Drillhole Data"));
}

// Button handlers are connected through lambdas that call the public click methods, and the
// navigator's three commands get handlers that check the dataset's state first.
void TfrmHardRock::wireToolEvents() {
    connect(btnCalculate, &QPushButton::clicked, this, [this] { btnCalculateClick(); });
    connect(btnAddRecord, &QPushButton::clicked, this, [this] { btnAddRecordClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnExportHole, &QPushButton::clicked, this, [this] { btnExportHoleClick(); });
    connect(btnImportHole, &QPushButton::clicked, this, [this] { btnImportHoleClick(); });
    connect(cxGrid3, &kelb::DataSetList::searchChanged, this, [this] { Edit2Change(); });
    // Whatever the grid runs on its own goes through guarded as well, like the button commands.
    cxGrid3->setRunner([this](const std::function<void()>& body) { guarded(body); });
    // A layer typed into the grid that could not be stored (another user deleted it) says why.
    connect(cxGrid3->model(), &plat::db::DataSetModel::postFailed, this, [this](const QString& message) {
        // An abort is a deliberate silent stop, so its message is recognised and not shown.
        if (message != plat::Abort().message())
            reportError(message);
    });

    DBNavigator3->setHandler(kelb::DataSetNavigator::Edit, [this] {
        guarded([&] {
            // Editing starts from Browse on an existing row; a second press during an edit does
            // nothing instead of restarting it.
            if (QDD->active() && !QDD->isEmpty() && QDD->state() == plat::db::DataSetState::Browse)
                QDD->edit();
        });
    });
    DBNavigator3->setHandler(kelb::DataSetNavigator::Post, [this] {
        guarded([&] {
            // Without an open edit there is nothing to store, and the press has no effect.
            if (QDD->state() == plat::db::DataSetState::Edit)
                QDD->post();
        });
    });
    DBNavigator3->setHandler(kelb::DataSetNavigator::Cancel, [this] {
        guarded([&] {
            if (QDD->state() == plat::db::DataSetState::Edit)
                QDD->cancel();
        });
    });
}

// Clears what an earlier showing left behind: the last report and a box for a new layer that was
// never confirmed.
void TfrmHardRock::formShown() {
    memProgress->clear();
    grpHoleInfo->setVisible(false);
}

// Takes a copy of the current hole's identity, so it stays valid when the datasets are closed or
// move. Without a current hole the default reference comes back; btnOKClick turns away an id of 0
// or less.
kelb::DrillholeRef TfrmHardRock::currentDrillhole() const {
    kelb::DrillholeRef hole;
    if (!QDH->active() || QDH->isEmpty())
        return hole;
    hole.id = QDH->field(n(DH::DH_ID)).asInteger();
    hole.projectId = QDH->field(n(DH::DH_PR_ID)).asInteger();
    hole.code = QDH->field(n(DH::DH_CODE)).asString().trimmed();
    return hole;
}

// ---------------------------------------------------------------------------------------------
// Calculation

void TfrmHardRock::btnCalculateClick() {
    // The order is: post the pending edit, calculate and store, show the report, then read the
    // datasets again so that the new percent appears.
    guarded([&] {
        if (!casesListed())
            return;
        // The percent is stored with the hole as the user left it.
        postPendingEdit();
        // Remembered because reading the datasets again can lose the current row; locateCase
        // returns to it below.
        const int key = currentCaseKey();
        const kelb::PercentHardrockRun run = kelb::RunPercentHardrock(context().DMMain->RIDEVI, key);
        // Cleared after the run has succeeded, so an error leaves the previous report standing.
        memProgress->clear();
        for (const QString& line : kelb::PercentHardrockReport(run.result))
            memProgress->appendPlainText(line);
        ReloadCaseDatasets();
        locateCase(key);
        // An undefined percent still gets its report; the message comes last, once the list is
        // back on the hole.
        if (!run.result.defined)
            context().log.LogAndShowMessage(kelb::PercentHardrockUndefinedMessage(run.code));
    });
}

// ---------------------------------------------------------------------------------------------
// Layers

void TfrmHardRock::btnAddRecordClick() {
    guarded([&] {
        // An open edit blocks the box, because confirming it reads the datasets again.
        if (!casesListed() || !notEditing())
            return;
        // The hole is fixed when the box opens. If the user moves to another hole before pressing
        // OK, the layer still goes to this one.
        mAddRecordHole = currentDrillhole();
        edtThickness->clear();
        edtDescr->clear();
        grpHoleInfo->setVisible(true);
        edtThickness->setFocus();
    });
}

// Just hides the box. The typed text and the remembered hole may stay, since Add Record sets both
// afresh.
void TfrmHardRock::btnCancelClick() {
    grpHoleInfo->setVisible(false);
}

void TfrmHardRock::btnOKClick() {
    guarded([&] {
        // Reading the datasets again would drop the hole's unsaved changes.
        if (!notEditing())
            return;
        // Hidden before the input is checked, so a refused thickness also closes the box and the
        // user starts again from Add Record with empty fields.
        grpHoleInfo->setVisible(false);
        // Empty when the text is not a number, which is kept apart from a negative number so each
        // gets its own message.
        const std::optional<double> thickness = kelb::LayerThickness(edtThickness->text());
        if (!thickness) {
            context().dialogs.showMessage(QString::fromLatin1(kelb::kMsgThicknessNotNumber));
            return;
        }
        // A thickness of 0 is accepted; -0.5 is refused.
        if (*thickness < 0.0) {
            context().dialogs.showMessage(QString::fromLatin1(kelb::kMsgThicknessNegative));
            return;
        }
        if (mAddRecordHole.id <= 0)
            return;
        kelb::AddDrillholeLayer(context().DMMain->RIDEVI, mAddRecordHole, *thickness, edtDescr->text());
        ReloadCaseDatasets();
        // Goes to the hole that received the layer, which need not be the one selected when OK was
        // pressed.
        locateCase(mAddRecordHole.id);
    });
}

// Swaps the layer statement as the search text changes; an empty box brings back the unfiltered
// one.
void TfrmHardRock::Edit2Change() {
    guarded([&] {
        const QString text = Edit2->text();
        // Closed first, since the statement is about to be replaced under it.
        QDD->close();
        QDD->setSql(kelb::DrillholeLayersSql::QDD(!text.isEmpty()));
        // The parameter is set after setSql and just for the filtered statement, as the new text
        // decides which parameters exist.
        if (!text.isEmpty())
            QDD->param(QStringLiteral("PATTERN")).setString(kelb::layerFilterPattern(text));
        // The layers depend on the drillhole list as master, so they stay closed while it is
        // closed; the new statement then waits for the next opening.
        if (QDD_Grid->active())
            QDD->open();
    });
}

void TfrmHardRock::btnExportHoleClick() {
    guarded([&] {
        if (casesListed())
            exportDataset(*QDD, exportColumns(mLayerColumns));
    });
}

void TfrmHardRock::btnImportHoleClick() {
    guarded([&] {
        // Checked before the reload below, which would drop an unsaved edit.
        if (!casesListed() || !notEditing())
            return;
        const int key = currentCaseKey();
        // The import reads the hole as it is stored now.
        ReloadCaseDatasets();
        // The reload may leave another row current, and currentDrillhole is asked for the import's
        // target when the dialog is created.
        locateCase(key);
        // Taken before the dialog opens, so commits made while it is open can be told from earlier
        // ones.
        const quint64 commits = plat::db::Transaction::commitsMade();
        kelb::OpenModalForm<TfrmImportDrillholeData>(
            execModal, [this] { return new TfrmImportDrillholeData(context(), currentDrillhole(), this); });
        refreshAfterCommands(commits, [&] {
            // Closing and opening runs the layer query again, which brings in the imported rows.
            QDD->close();
            QDD->open();
        });
    });
}

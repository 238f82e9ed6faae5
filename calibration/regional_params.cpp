// The regional parameter presets: the editable preset grid, new presets under a region, export.
#include "calibration/regional_params.h"

#include "app/SPHTMLHelp.h"
#include "app/datamod.h"
#include "app/db_names.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/projects_core.h"
#include "calibration/regional_params_core.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/error.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace RG = kelb::schema::REGIONS;
namespace ST = kelb::schema::STATE_PARAMS;

namespace {

QString n(const char* name) {
    return QString::fromLatin1(name);
}

// The preset grid's editors: none in a Pre-Loaded row, and the state's no longer than its column.
// The order takes whole numbers only.
class PresetCellDelegate : public kelb::ListCellDelegate {
public:
    // The column positions are fixed when the delegate is made, so the grid's columns must be set
    // before it and not rearranged after.
    PresetCellDelegate(TfrmRegional* form, int stateColumn, int orderColumn, QObject* parent)
        : kelb::ListCellDelegate(parent), mForm(form), mStateColumn(stateColumn), mOrderColumn(orderColumn) {}

    // Returning no widget is how Qt is told that a cell cannot be edited, so a locked row never
    // opens an editor. For the other rows the base class makes the editor and this method only
    // narrows what it accepts.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (!mForm->cxGrid1QSTEditing(index))
            return nullptr;
        QWidget* editor = kelb::ListCellDelegate::createEditor(parent, option, index);
        // The cast gives null when the base class made no editor or one that is not a line edit;
        // the two limits below are then skipped.
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (edit && index.column() == mStateColumn)
            edit->setMaxLength(20);
        if (edit && index.column() == mOrderColumn) {
            // A line edit does not take ownership of its validator, so the validator is made its
            // child and goes with it. The C locale keeps the accepted digits and signs independent
            // of the user's settings.
            auto* whole = new QIntValidator(edit);
            whole->setLocale(QLocale::c());
            edit->setValidator(whole);
        }
        return editor;
    }

    // Qt sends clicks and keys on a cell through here without asking for an editor, which is how a
    // check box is toggled. The lock has to be tested here as well as in createEditor.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (!mForm->cxGrid1QSTEditing(index))
            return false;
        return kelb::ListCellDelegate::editorEvent(event, model, option, index);
    }

private:
    TfrmRegional* mForm;
    int mStateColumn;
    int mOrderColumn;
};

} // namespace

TfrmRegional::TfrmRegional(kelb::AppContext& context, QWidget* parent) : kelb::ToolDialog(context, parent) {
    setObjectName(QStringLiteral("frmRegional"));
    setWindowTitle(QStringLiteral("Regional Parameters"));
    // The order matters: the lists are built on the queries, and the events are connected to the
    // buttons and lists.
    createDatasets();
    createControls();
    wireEvents();
    FormCreate();
}

TfrmRegional::~TfrmRegional() {
    // The queries must be closed and detached here, while the form's members still exist; the
    // form's child objects are destroyed only later, by the base class.
    FormDestroy();
}

// ---------------------------------------------------------------------------------------------
// Construction

void TfrmRegional::createDatasets() {
    plat::db::Transaction* ac1 = &mContext.DMMain->IBTransAC1;
    QST = new plat::db::Query(ac1, this);
    QST->setObjectName(QStringLiteral("QST"));
    QST->setSql(kelb::RegionalParamsSql::QST());
    // The update object is given no parent, so the form owns it and FormDestroy deletes it.
    IBUST = new plat::db::UpdateSql;
    kelb::setPresetUpdateSql(*IBUST);
    QST->setUpdateObject(IBUST);
    // These two hooks belong to the query and not to a button, so they also cover a post or delete
    // that starts in the grid. Both stop the operation by throwing.
    QST->setBeforePost([this](plat::db::Query&) { QSTBeforePost(); });
    QST->setBeforeDelete([this](plat::db::Query&) { QSTBeforeDelete(); });
    setEditedDataset(QST);
    QRG = new plat::db::Query(ac1, this);
    QRG->setObjectName(QStringLiteral("QRG"));
    QRG->setSql(kelb::RegionalParamsSql::QRG());
}

void TfrmRegional::createControls() {
    resize(1100, 600);
    QVBoxLayout* top = createToolbar(QStringLiteral("Add Record"),
                                     kelb::DataSetNavigator::Delete | kelb::DataSetNavigator::Edit |
                                         kelb::DataSetNavigator::Post | kelb::DataSetNavigator::Cancel);

    auto* body = new QHBoxLayout;
    cxGrid1 = new kelb::DataSetList(QST, QStringLiteral("cxGrid1QST"), this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1QST = cxGrid1->view();
    using K = kelb::ListColumn::Kind;
    // Angle is not a value of its own: QSTBeforePost works it out from Tanb at each post, so the
    // two agree in the stored row.
    cxGrid1->setColumns({kelb::listColumn(RG::RG_REGION, "Region", K::Text),
                         kelb::listColumn(ST::ST_STATE, "State", K::Text, 2, true),
                         kelb::listColumn(ST::ST_ORDER, "Order", K::Text, 2, true),
                         kelb::listColumn(ST::ST_TANB, "Tanb", K::Number, 3, true),
                         kelb::listColumn(ST::ST_ANGLE, "Angle", K::Number, 2),
                         kelb::listColumn(ST::ST_HARDROCK, "Hardrock", K::Number, 1, true),
                         kelb::listColumn(ST::ST_BS, "Bs", K::Number, 3, true),
                         kelb::listColumn(ST::ST_SLOPE_COEFF, "Slope Coeff", K::Number, 2, true),
                         kelb::listColumn(ST::ST_TIME_FACTOR, "Time Factor", K::Number, 3, true),
                         kelb::listColumn(ST::ST_PRELOADED_OPT, "Pre-Loaded", K::Check)});
    cxGrid1->setGridMode(false);
    // The delegate looks up its columns by name, which works only after setColumns has run.
    cxGrid1QST->setItemDelegate(new PresetCellDelegate(this, cxGrid1->columnOf(n(ST::ST_STATE)),
                                                       cxGrid1->columnOf(n(ST::ST_ORDER)), cxGrid1));
    body->addWidget(cxGrid1, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    static_cast<QFrame*>(Panel1)->setFrameShape(QFrame::StyledPanel);
    cxGrid2 = new kelb::DataSetList(QRG, QStringLiteral("cxGrid2QRG"), Panel1);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2QRG = cxGrid2->view();
    cxGrid2->setColumns({kelb::listColumn(RG::RG_REGION, "Region", K::Text)});
    cxGrid2->setGridMode(false);
    cxGrid2->setMultiSelect(true);
    btnSelect = new QPushButton(QStringLiteral("Select Region and Add"), Panel1);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnClosePanel = new QPushButton(QStringLiteral("X"), Panel1);
    btnClosePanel->setObjectName(QStringLiteral("btnClosePanel"));
    {
        auto* l = new QVBoxLayout(Panel1);
        auto* head = new QHBoxLayout;
        head->addStretch();
        head->addWidget(btnClosePanel);
        l->addLayout(head);
        l->addWidget(cxGrid2, 1);
        l->addWidget(btnSelect);
    }
    Panel1->setMinimumWidth(240);
    body->addWidget(Panel1);
    top->addLayout(body, 1);
}

void TfrmRegional::wireEvents() {
    connect(btnClosePanel, &QPushButton::clicked, this, [this] { btnClosePanelClick(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });

    // The lists run their own actions through guarded, as the button handlers do, so errors are
    // dealt with in one place. The lambda holds the form's pointer, which is sound because the
    // lists do not outlive the form.
    const auto runner = [this](const std::function<void()>& body) { guarded(body); };
    cxGrid1->setRunner(runner);
    cxGrid2->setRunner(runner);
    // While a preset is being edited the grid stays on it: moving would take the edit away.
    cxGrid1->setMoveGuard([this] { return notEditing(); });
    // A value typed into the grid that could not be stored (another user deleted the preset) says
    // why; a refusal whose message was shown already says nothing more.
    connect(cxGrid1->model(), &plat::db::DataSetModel::postFailed, this, [this](const QString& message) {
        // The signal carries only text, so a silent stop is recognised by the message of
        // plat::Abort. QSTBeforePost throws that after showing its own message, and reporting it
        // again would show two.
        if (message != plat::Abort().message())
            reportError(message);
    });

    // The navigator's Delete and Edit are routed through the form so that the pre-loaded test
    // comes before the dataset is touched.
    DBNavigator2->setHandler(kelb::DataSetNavigator::Delete,
                             [this] { guarded([&] { deleteCurrentPreset(); }); });
    DBNavigator2->setHandler(kelb::DataSetNavigator::Edit, [this] { guarded([&] { editCurrentPreset(); }); });
    DBNavigator2->setHandler(kelb::DataSetNavigator::Post, [this] {
        guarded([&] {
            // Without an edit in progress there is nothing to post. The checks on the values are
            // not made here but in QSTBeforePost, which the post runs.
            if (editing())
                QST->post();
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void TfrmRegional::FormCreate() {
    installHelp(4500);
}

void TfrmRegional::FormDestroy() {
    // The hook is a child of the form and goes with it. The presets close (dropping an unposted
    // edit) before their update object goes.
    mHelpHook = nullptr;
    for (plat::db::Query* q : {QST, QRG}) {
        // Signals are blocked first so that the grids' models do not react to the closing while
        // the form is being taken down.
        q->blockSignals(true);
        q->close();
    }
    // The query must let go of the update object before the delete, or it would keep a pointer to
    // freed memory.
    QST->setUpdateObject(nullptr);
    delete IBUST;
    IBUST = nullptr;
}

void TfrmRegional::FormShow() {
    QST->open();
    QRG->open();
    // -1 stands for no region chosen. The region panel stays hidden until btnNewClick shows it.
    SelectedRegionID = -1;
    Panel1->setVisible(false);
}

// ---------------------------------------------------------------------------------------------
// Pre-loaded presets

bool TfrmRegional::preloaded(int row) const {
    // A closed query or a row outside it counts as not pre-loaded, so callers may pass any row,
    // including the current one of an empty list.
    if (!QST->active() || row < 0 || row >= QST->recordCount())
        return false;
    // The flag is read by row number and not from the current record, so the grid can ask about
    // any row without moving the dataset.
    const QVariant value = QST->valueAt(row, QST->fieldIndex(n(ST::ST_PRELOADED_OPT)));
    // Only a flag of 1 locks a preset; a null flag or another value leaves it editable.
    return !value.isNull() && value.toInt() == 1;
}

bool TfrmRegional::cxGrid1QSTEditing(const QModelIndex& index) const {
    // The grid's row number is used directly as the record number in QST, so the two must keep the
    // same order.
    return index.isValid() && !preloaded(index.row());
}

void TfrmRegional::QSTBeforePost() {
    // Whatever way a change arrives, a preset that came with the database keeps its values.
    const plat::db::Field flag = QST->field(n(ST::ST_PRELOADED_OPT));
    if (!flag.isNull() && flag.asInteger() == 1) {
        mContext.log.LogAndShowMessage(QString::fromLatin1(kelb::kMsgPresetPreloadedEdit));
        // Throwing is what keeps the post from going through. The user has just been told why, so
        // the exception carries nothing more to show.
        throw plat::Abort();
    }
    // A missing Tanb is passed on as no value and not as 0, which would be taken for a real
    // tangent.
    const plat::db::Field tanb = QST->field(n(ST::ST_TANB));
    const std::optional<double> angle =
        kelb::PresetAngleOf(tanb.isNull() ? std::nullopt : std::optional<double>(tanb.asDouble()));
    plat::db::Field stored = QST->field(n(ST::ST_ANGLE));
    // When there is no angle the field is set to null, so an angle from an earlier Tanb does not
    // stay in the row.
    if (angle)
        stored.setDouble(*angle);
    else
        stored.setNull();
}

void TfrmRegional::QSTBeforeDelete() {
    // deleteCurrentPreset already refuses such a preset; this test holds for a delete that reaches
    // the query by another way.
    if (preloaded(QST->recNo())) {
        mContext.log.LogAndShowMessage(QString::fromLatin1(kelb::kMsgPresetPreloadedDelete));
        throw plat::Abort();
    }
}

void TfrmRegional::editCurrentPreset() {
    // Pressing Edit during an edit does nothing, so the pending values are kept.
    if (!QST->active() || QST->isEmpty() || editing())
        return;
    // Refusing here spares the user from typing changes that QSTBeforePost would then reject.
    if (preloaded(QST->recNo())) {
        mContext.log.LogAndShowMessage(QString::fromLatin1(kelb::kMsgPresetPreloadedEdit));
        return;
    }
    QST->edit();
}

void TfrmRegional::deleteCurrentPreset() {
    if (!QST->active() || QST->isEmpty() || !notEditing())
        return;
    // Refused before the question: a pre-loaded preset is never offered for deletion.
    if (preloaded(QST->recNo())) {
        mContext.log.LogAndShowMessage(QString::fromLatin1(kelb::kMsgPresetPreloadedDelete));
        return;
    }
    if (!kelb::AskYesNo(mContext.dialogs, QString::fromLatin1(kelb::kMsgPresetDelete)))
        return;
    // The preset deleted is the query's current record, the same one tested above, so nothing may
    // move the query in between.
    kelb::deletePreset(*QST);
}

// ---------------------------------------------------------------------------------------------
// New presets, export

void TfrmRegional::btnNewClick() {
    guarded([&] {
        // This only opens the choice of region. The preset is inserted by btnSelectClick, so
        // closing the panel leaves the database as it was.
        if (notEditing())
            Panel1->setVisible(true);
    });
}

void TfrmRegional::btnClosePanelClick() {
    Panel1->setVisible(false);
}

void TfrmRegional::btnSelectClick() {
    guarded([&] {
        // Asked again although btnNewClick asked before: the panel does not block the grid, so an
        // edit may have begun since it was opened.
        if (!notEditing())
            return;
        // Both lists come from the same selection, so their last entries belong to the same
        // region.
        const QVariantList ids = cxGrid2->selectedValues(n(RG::RG_ID));
        const QVariantList names = cxGrid2->selectedValues(n(RG::RG_REGION));
        Panel1->setVisible(false);
        // With several regions selected the last one counts: keys 3 and 7 give 7. An empty
        // selection or a null key gives -1, which is refused below.
        SelectedRegionID = ids.isEmpty() || ids.last().isNull() ? -1 : ids.last().toInt();
        // A preset without a region would belong nowhere and never be listed.
        if (SelectedRegionID < 0) {
            mContext.log.LogAndShowMessage(QString::fromLatin1(kelb::kMsgPresetNoRegion));
            return;
        }
        const int key = kelb::insertPreset(mContext.DMMain->RIDEVI, SelectedRegionID,
                                           names.isEmpty() ? QString() : names.last().toString().trimmed());
        SelectedRegionID = -1;
        // The choice is cleared first, then the list is read anew with the key of the new preset,
        // so that the grid ends up on it.
        refreshAfterCommit([&] { reopenPresets(key); });
    });
}

void TfrmRegional::reopenPresets(int key) {
    // The open query does not hold a row inserted outside it, so it has to be closed and run
    // again.
    QST->close();
    QST->open();
    // If the preset is not found, for instance because it was deleted meanwhile, the list falls
    // back to its first row. An empty list is left alone.
    if (!QST->isEmpty() && !QST->locate(n(ST::ST_ID), key))
        QST->first();
    cxGrid1->showCurrent();
}

void TfrmRegional::btnExportClick() {
    guarded([&] {
        // Writing the rows moves through them, which would take a pending edit away.
        if (!notEditing())
            return;
        const QString target = chooseExportFile(kelb::presetExportFileName);
        // An empty name means that no file was chosen, and the export ends without a message.
        if (target.isEmpty())
            return;
        // The key is remembered because the export leaves the query on another row. The 0 for an
        // empty list is not looked up, since the search below is skipped then.
        const int key = QST->isEmpty() ? 0 : QST->field(n(ST::ST_ID)).asInteger();
        kelb::ExportQueryToExcel(*QST, target, mContext.dialogs);
        if (!QST->isEmpty() && !QST->locate(n(ST::ST_ID), key))
            QST->first();
        cxGrid1->showCurrent();
    });
}

// The scenario editor's event wiring and its commands on scenarios, parcels, vertices, points,
// measurements and grids.
#include "scenarios/scenarios.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/ErrorH.h"
#include "app/datamod.h"
#include "app/dataset_list.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "app/kelb_utils_forms.h"
#include "scenarios/scenarios_core.h"

namespace sc = kelb::schema;
namespace ed = kelb::scenario_editor;

namespace {

// Connects the scenario editor's widgets and datasets to their handlers, and carries out the
// buttons that add, copy, delete, toggle and recalculate records. A command first checks that the
// rows it needs are listed and that no record holds unposted edits, then asks for confirmation
// where data would be lost or overwritten. It names its target with RecordRefs read from the
// current rows of the list queries, leaves the database work to the scenario_editor functions, and
// ends in RefreshAfterChange so the lists show the stored result. Button commands run inside
// runCommand, so a handler may simply throw when something fails.
QString n(const char* name) {
    return QString::fromLatin1(name);
}

// Returns the key of the query's current row, or 0 when there is none, so callers can treat 0 as
// "no record".
int keyOf(plat::db::Query* q) {
    // The order matters: an inactive or empty query, or one with no current row, is turned away
    // before a field is read.
    if (!q->active() || q->isEmpty() || q->recNo() < 0 || q->fieldCount() == 0)
        return 0;
    // The key is taken by position, so these queries must select their key as the first column.
    // Putting another column in front would make commands act on the wrong record.
    return q->field(0).asInteger();
}

// Builds the id and code pair that the scenario_editor functions take. With no current row it
// stays at id 0 and the code is not filled in.
ed::RecordRef refOf(plat::db::Query* q, const char* codeField) {
    ed::RecordRef r;
    r.id = keyOf(q);
    // The column is looked up first, so a query that does not select codeField still yields a
    // usable id, only without the code. Blanks around the code are trimmed off.
    if (r.id != 0 && q->fieldIndex(n(codeField)) >= 0)
        r.code = q->field(n(codeField)).asString().trimmed();
    return r;
}

// The hourglass while a command that may take long works.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair
    // to a scope keeps them matched, even when the command leaves by an exception.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Runs at the end of the enclosing block, which is why commands open a block of their own: the
    // normal cursor is back before any message is shown.
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Makes the connections that are not plain command buttons: edit boxes, check boxes, grids, row
// changes, navigators and bound controls. It is meant to run once, since a second call would
// connect the same lambdas again and run the handlers twice.
void TfrmScenarios::wireEvents() {
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    // textChanged also fires when code sets the text, so Edit1Change runs for those changes too,
    // unlike the handler of DBEdit33 below.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { guarded([&] { Edit1Change(); }); });
    connect(edtScat, &QLineEdit::textChanged, this, [this] { guarded([&] { edtScatChange(); }); });
    connect(btnLog, &QPushButton::clicked, this, [this] { btnLogClick(); });
    connect(btnClearLogScat, &QPushButton::clicked, this, [this] { btnClearLogScatClick(); });
    connect(btnClearLog, &QPushButton::clicked, this, [this] { btnClearLogClick(); });
    // clicked comes from the user only. Code that calls setChecked must call the handler itself,
    // as btnAssignAvgElevGridClick does.
    connect(chkShowGridPoints, &QCheckBox::clicked, this,
            [this] { guarded([&] { chkShowGridPointsClick(); }); });
    connect(chkShowRP, &QCheckBox::clicked, this, [this] { guarded([&] { chkShowRPClick(); }); });
    connect(chkShowPP, &QCheckBox::clicked, this, [this] { guarded([&] { chkShowPPClick(); }); });
    connect(chkShowSP, &QCheckBox::clicked, this, [this] { guarded([&] { chkShowSPClick(); }); });
    connect(chkShowGP, &QCheckBox::clicked, this, [this] { guarded([&] { chkShowGPClick(); }); });
    // textEdited fires for typing but not for setText, so filling the box from a record does not
    // count as a change by the user.
    connect(DBEdit33, &QLineEdit::textEdited, this, [this] { guarded([&] { DBEdit33Change(); }); });

    // An edit typed into a grid cell that could not be stored (a check refused it, another user
    // deleted the row) says why; a refusal whose message was shown already says nothing more.
    for (kelb::DataSetList* list : {cxGrid6, cxGrid9, cxGrid14})
        connect(list->model(), &plat::db::DataSetModel::postFailed, this, [this](const QString& message) {
            // The signal carries only text, so a silent refusal is recognised by comparing it with
            // the message of a default Abort. An Abort given wording of its own would be reported
            // like any other error.
            if (message != plat::Abort().message())
                reportError(message);
        });

    // "After scroll": the dataset's current row changed.
    connect(QDD_Grid, &plat::db::Query::currentChanged, this, [this] { QDD_GridAfterScroll(); });
    // While the form is being destroyed a row change is ignored, so the handler does not work on a
    // form that is partly gone.
    connect(QSP_grid, &plat::db::Query::currentChanged, this, [this] {
        if (!mDestroying)
            QSP_gridAfterScroll();
    });
    connect(QGP_Grid, &plat::db::Query::currentChanged, this, [this] {
        if (!mDestroying)
            QGP_GridAfterScroll();
    });

    // The navigators: Edit, Post and Cancel on each editable record.
    struct Nav {
        // Pairs a navigator with the query it drives, so that one loop can give them all the same
        // three handlers.
        kelb::DataSetNavigator* nav;
        plat::db::Query* dataset;
    };
    // A new editable record gets its Edit, Post and Cancel buttons by adding its pair here. It
    // also belongs in the list of noRecordEdited, or a refresh could reload it while it holds
    // typed changes.
    for (const Nav& nav : {Nav{navQSC, QSC}, Nav{navQRP, QRP}, Nav{navQPP, QPP}, Nav{navQPPD, QPPD},
                           Nav{navQSP, QSP}, Nav{navQSPD_Grid, QSPD_Grid}, Nav{navQGP, QGP}}) {
        // The lambdas below outlive this loop, so they capture the query pointer by value rather
        // than a reference to the loop's pair.
        plat::db::Query* q = nav.dataset;
        // Edit does nothing without a row, and nothing when the record is already being edited, so
        // a second press does not start the edit again.
        nav.nav->setHandler(kelb::DataSetNavigator::Edit, [this, q] {
            guarded([&] {
                if (q->active() && !q->isEmpty() && !editing(q))
                    q->edit();
            });
        });
        nav.nav->setHandler(kelb::DataSetNavigator::Post, [this, q] { postRecord(q); });
        nav.nav->setHandler(kelb::DataSetNavigator::Cancel, [this, q] { cancelRecord(q); });
    }
    // Measurements get a Delete handler on their navigator; scenarios, parcels, points and grids
    // are deleted through buttons connected in wireCommands.
    navQSPD_Grid->setHandler(kelb::DataSetNavigator::Delete, [this] {
        guarded([&] {
            // Checked before the question, so the user is not asked to confirm deleting a row that
            // does not exist.
            if (!QSPD_Grid->active() || QSPD_Grid->isEmpty())
                return;
            if (!kelb::AskYesNo(mContext.dialogs, QStringLiteral("Delete record?")))
                return;
            // Unlike the other deletions this one is given the query itself instead of the
            // connection, together with the point that owns the measurement.
            ed::deleteMeasurement(*QSPD_Grid, refOf(QSP_grid, sc::SCAT_POINTS::SP_CODE));
        });
    });

    // Bound controls: a user's change may change the layout, and estimates may follow it.
    struct Bound {
        // Pairs a set of bound controls with the query whose current record they edit.
        kelb::FieldBindings* bindings;
        plat::db::Query* dataset;
    };
    for (const Bound& b :
         {Bound{mScenarioBindings, QSC}, Bound{mRectBindings, QRP}, Bound{mPolyBindings, QPP},
          Bound{mPointBindings, QSP}, Bound{mGridBindings, QGP}}) {
        // Copied out for the same reason as in the navigator loop: the callbacks are called long
        // after the pair is gone.
        plat::db::Query* q = b.dataset;
        // Decides whether typing in a bound control may begin an edit. Without a current row it
        // shows a standard message and returns false, so the change is refused.
        b.bindings->setEditStarter([this, q] {
            if (q->active() && !q->isEmpty() && q->recNo() >= 0)
                return true;
            kelb::ShowStandardMessage(mContext.dialogs, 1);
            return false;
        });
        // Called with the field a bound control changed and its new value. Three fields are not
        // options themselves but affect the layout of one, so the layout is worked out from that
        // option's current value instead.
        b.bindings->setChanged([this, q](const QString& field, const QVariant& value) {
            namespace R = sc::RECT_PANELS;
            namespace P = sc::POLY_PANELS;
            // Field names are compared without regard to case, so the match does not depend on how
            // the query spells its columns.
            const auto is = [&](const char* name) {
                return field.compare(n(name), Qt::CaseInsensitive) == 0;
            };
            // For example, a change of RP_PERCENT_HARDROCK applies the layout of
            // RP_SUBS_FACTOR_OPT with the value QRP holds for it, not with the percentage just
            // typed. A field outside these cases is passed on with its own value.
            if (is(R::RP_DYNAMIC_FACE_PLOT_OPT))
                ApplyOptionLayout(n(R::RP_DYNAMIC_OPT), QRP->field(n(R::RP_DYNAMIC_OPT)).value());
            else if (is(R::RP_PERCENT_HARDROCK))
                ApplyOptionLayout(n(R::RP_SUBS_FACTOR_OPT), QRP->field(n(R::RP_SUBS_FACTOR_OPT)).value());
            else if (is(P::PP_PERCENT_HARDROCK))
                ApplyOptionLayout(n(P::PP_SUBS_FACTOR_OPT), QPP->field(n(P::PP_SUBS_FACTOR_OPT)).value());
            else
                ApplyOptionLayout(field, value);
            // Sent after the layout has been applied, and with the field that really changed
            // rather than the option it was mapped to, so listeners see the true source.
            emit fieldEdited(q, field);
        });
    }
}

// Connects the command buttons to their handlers, all by way of runCommand. A new command belongs
// here rather than on a direct connect, or its failures would bypass that shared handling.
void TfrmScenarios::wireCommands() {
    // A command that failed (another user's change, an engine error) stored nothing; the lists are
    // read again so they show what the database holds now (see runCommand()).
    const auto on = [this](QAbstractButton* button, void (TfrmScenarios::*handler)()) {
        // The outer lambda copies the handler pointer because on() has returned long before the
        // first click. The inner one may capture by reference because it is used within that
        // click.
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { runCommand([&] { (this->*handler)(); }); });
    };
    on(btnNew, &TfrmScenarios::btnNewClick);
    on(btnCopyScenario, &TfrmScenarios::btnCopyScenarioClick);
    on(btnDelScenario, &TfrmScenarios::btnDelScenarioClick);
    on(btnNewRectPanel, &TfrmScenarios::btnNewRectPanelClick);
    on(btnNewPolyPanel, &TfrmScenarios::btnNewPolyPanelClick);
    on(btnNewPolyPoint, &TfrmScenarios::btnNewPolyPointClick);
    on(btnDelRectPanel, &TfrmScenarios::btnDelRectPanelClick);
    on(btnDelAllRectPanels, &TfrmScenarios::btnDelAllRectPanelsClick);
    on(btnDelPolyPanel, &TfrmScenarios::btnDelPolyPanelClick);
    on(btnDelAllPolyPanels, &TfrmScenarios::btnDelAllPolyPanelsClick);
    on(btnDeleteAllPoints, &TfrmScenarios::btnDeleteAllPointsClick);
    on(btnToggleActivePP, &TfrmScenarios::btnToggleActivePPClick);
    on(btnPPSFAll, &TfrmScenarios::btnPPSFAllClick);
    on(btnPPTanBAll, &TfrmScenarios::btnPPTanBAllClick);
    on(btnPPBsAll, &TfrmScenarios::btnPPBsAllClick);
    on(btnPPeeoAll, &TfrmScenarios::btnPPeeoAllClick);
    on(btnAddScatPoint, &TfrmScenarios::btnAddScatPointClick);
    on(btnDelScatPoint, &TfrmScenarios::btnDelScatPointClick);
    on(btnDelSelectedPoints, &TfrmScenarios::btnDelSelectedPointsClick);
    on(btnDelAllScatPoints, &TfrmScenarios::btnDelAllScatPointsClick);
    on(btnToggleActive, &TfrmScenarios::btnToggleActiveClick);
    on(btnAddDynamic, &TfrmScenarios::btnAddDynamicClick);
    on(btnDeleteAllDynamic, &TfrmScenarios::btnDeleteAllDynamicClick);
    on(btnAddGridPoints, &TfrmScenarios::btnAddGridPointsClick);
    on(btnDeleteGridPoints, &TfrmScenarios::btnDeleteGridPointsClick);
    on(btnAssignAvgElevGrid, &TfrmScenarios::btnAssignAvgElevGridClick);
    on(btnCalcAvgElevation, &TfrmScenarios::btnCalcAvgElevationClick);
}

// ---------------------------------------------------------------------------------------------
// Guards shared by the commands

bool TfrmScenarios::noRecordEdited() {
    // A command's refresh reloads every record: none may be left holding typed changes.
    return notEditing({QSC, QRP, QPP, QPPD, QSP, QSPD_Grid, QGP, QGPD_Grid});
}

// ---------------------------------------------------------------------------------------------
// Scenarios

void TfrmScenarios::btnNewClick() {
    // The checks run left to right and stop at the first that fails, so later ones are not
    // reached. The same pattern opens the other commands.
    if (!notEditing({QSC}) || !noRecordEdited())
        return;
    // Only unit codes 0 and 1 are accepted. With ProjectId 0, or with ProjectUnits 2, the user
    // gets the standard message about the project and no scenario is created.
    if (ProjectId <= 0 || (ProjectUnits != 0 && ProjectUnits != 1)) {
        kelb::ShowStandardMessage(mContext.dialogs, 4, QStringLiteral("Project"));
        return;
    }
    // The project reference comes from the form's own fields, not from a list row, so a scenario
    // can be added while the project has none yet.
    const int id = ed::addScenario(mContext.DMMain->RIDEVI, {ProjectId, ProjectCode}, ProjectUnits);
    // A new scenario is a scenario change: the drawings of the old one go.
    emit scenarioScrolled();
    // No list is named, because the change is to the scenarios themselves; the new id goes in the
    // third argument instead. Copying passes the source's id there, and deleting passes 0.
    RefreshAfterChange(nullptr, -1, id);
}

// Copies the selected scenario within its project. Unposted edits block it, since a copy made from
// the database would miss them.
void TfrmScenarios::btnCopyScenarioClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(
            mContext.dialogs,
            QStringLiteral("This procedure will copy the currently selected scenario and all associated "
                           "information to a new scenario under the same project.\r\nContinue?")))
        return;
    // Both values are read before the copy and kept in locals, because the refresh below reloads
    // the list they come from.
    const ed::RecordRef scenario = refOf(QDD_Grid, sc::SCENARIOS::SC_CODE);
    const int projectId = QDD_Grid->field(n(sc::SCENARIOS::SC_PR_ID)).asInteger();
    {
        // The block ends the hourglass before the refresh and the closing message.
        WaitCursor wait;
        ed::copyScenario(mContext.DMMain->RIDEVI, scenario, projectId);
    }
    // This is the id of the scenario copied from, not of the copy.
    RefreshAfterChange(nullptr, -1, scenario.id);
    mContext.log.LogAndShowMessage(QStringLiteral("Scenario copied"));
}

// Deletes the selected scenario after a confirmation. The reference is read from the list row at
// the moment of deletion and is not needed afterwards.
void TfrmScenarios::btnDelScenarioClick() {
    if (!scenarioListed() || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(mContext.dialogs,
                        QStringLiteral("This procedure will delete the current scenario with all "
                                       "associated information. \r\nThis action can not be "
                                       "undone. Continue?")))
        return;
    {
        WaitCursor wait;
        ed::deleteScenario(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE));
    }
    // The deleted id no longer names anything, so 0 is passed instead of a scenario to return to.
    RefreshAfterChange(nullptr, -1, 0);
    mContext.dialogs.showMessage(QStringLiteral("Scenario deleted"));
}

// ---------------------------------------------------------------------------------------------
// Parcels and vertices

void TfrmScenarios::btnNewRectPanelClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !notEditing({QRP}) || !noRecordEdited())
        return;
    // The parcel is filed under the current scenario and the project id held in the globals,
    // whereas btnNewClick uses the form's ProjectId.
    const int id = ed::addRectParcel(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE),
                                     mContext.globals.CurrentProjectID);
    // The list and the new key go together: the id belongs to the query passed beside it. The
    // deletions name the list without a key, as the old one is gone.
    RefreshAfterChange(QRP_Grid, id);
}

void TfrmScenarios::btnNewPolyPanelClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !notEditing({QPP}) || !noRecordEdited())
        return;
    // Works as btnNewRectPanelClick does, with the polygonal list taking the new id.
    const int id = ed::addPolyParcel(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE),
                                     mContext.globals.CurrentProjectID);
    RefreshAfterChange(QPP_Grid, id);
}

// A vertex needs a parcel to belong to, so a polygonal parcel must be listed as well as a
// scenario, and neither the parcel nor its vertices may be in edit.
void TfrmScenarios::btnNewPolyPointClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !listed(QPP_Grid, QStringLiteral("Polygonal Parcel")) ||
        !notEditing({QPP, QPPD}) || !noRecordEdited())
        return;
    // Written before the database call, so the line stands in the progress box even if adding the
    // vertex fails.
    memProgressPoly->appendPlainText(QStringLiteral("Add Vertex"));
    const int id = ed::addVertex(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE),
                                 refOf(QPP_Grid, sc::POLY_PANELS::PP_CODE));
    // Here the id is a vertex key, so the vertex query QPPD is named rather than the parcel list.
    RefreshAfterChange(QPPD, id);
}

// Deletes the one parcel that is current in QRP_Grid. The listed check comes before the question,
// so an empty list ends the command early.
void TfrmScenarios::btnDelRectPanelClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !listed(QRP_Grid, QStringLiteral("Rectangular Parcel")) ||
        !notEditing({QRP}) || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(
            mContext.dialogs,
            QStringLiteral("This procedure will delete the selected rectangular parcel and all associated "
                           "information. \r\nThis action can not be undone. Continue?")))
        return;
    ed::deleteRectParcel(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE),
                         refOf(QRP_Grid, sc::RECT_PANELS::RP_CODE));
    RefreshAfterChange(QRP_Grid);
    mContext.dialogs.showMessage(QStringLiteral("Selected Rectangular Parcel for current scenario deleted"));
}

// Only a scenario is required here, not a listed parcel, because the deletion is by scenario and
// does not depend on the current row.
void TfrmScenarios::btnDelAllRectPanelsClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(
            mContext.dialogs,
            QStringLiteral("This procedure will delete ALL rectangular parcels in the current scenario "
                           "with all associated information. \r\nThis action can not be undone. "
                           "Continue?")))
        return;
    // The scenario reference alone sets the extent: parcels of other scenarios are outside this
    // call.
    ed::deleteAllRectParcels(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE));
    RefreshAfterChange(QRP_Grid);
    mContext.dialogs.showMessage(QStringLiteral("ALL Rectangular Parcels for current scenario deleted"));
}

void TfrmScenarios::btnDelPolyPanelClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !listed(QPP_Grid, QStringLiteral("Polygonal Parcel")) ||
        !notEditing({QPP}) || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(
            mContext.dialogs,
            QStringLiteral("This procedure will delete the selected polygonal parcel and all associated "
                           "information. \r\nThis action can not be undone. Continue?")))
        return;
    // Both references are passed, so the parcel is identified together with the scenario it is
    // expected in.
    ed::deletePolyParcel(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE),
                         refOf(QPP_Grid, sc::POLY_PANELS::PP_CODE));
    RefreshAfterChange(QPP_Grid);
    mContext.dialogs.showMessage(QStringLiteral("Selected Polygonal Parcel for current scenario deleted"));
}

void TfrmScenarios::btnDelAllPolyPanelsClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(
            mContext.dialogs,
            QStringLiteral("This procedure will delete ALL polygonal parcels in the current scenario with "
                           "all associated information. \r\n\r\nThis action can not be undone. "
                           "Continue?")))
        return;
    // As with the rectangular parcels, the scenario alone selects what goes, whatever row is
    // current.
    ed::deleteAllPolyParcels(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE));
    RefreshAfterChange(QPP_Grid);
    mContext.dialogs.showMessage(QStringLiteral("ALL Polygonal Parcels for current scenario deleted"));
}

// Clears the vertices of the parcel that is current in QPP_Grid. Vertex edits are checked on their
// own, since those rows are about to disappear.
void TfrmScenarios::btnDeleteAllPointsClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !listed(QPP_Grid, QStringLiteral("Polygonal Parcel")) ||
        !notEditing({QPPD}) || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(
            mContext.dialogs,
            QStringLiteral("This action will delete all vertices for the selected parcel. Continue?")))
        return;
    ed::deleteAllVertices(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE),
                          refOf(QPP_Grid, sc::POLY_PANELS::PP_CODE));
    // The parcel list is named, not QPPD as when one vertex is added, and no key is given because
    // no vertex is left to select.
    RefreshAfterChange(QPP_Grid);
    // Held in a variable so that the message and the progress box show the same text.
    const QString done = QStringLiteral("ALL polygonal points for selected parcel deleted");
    mContext.dialogs.showMessage(done);
    memProgressPoly->appendPlainText(done);
}

// Acts on the rows selected in cxGrid12, which may be several, and not just on the current row of
// QPP_Grid that the listed check looks at.
void TfrmScenarios::btnToggleActivePPClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !listed(QPP_Grid, QStringLiteral("Polygonal Parcels")) ||
        !noRecordEdited())
        return;
    if (!kelb::AskYesNo(mContext.dialogs,
                        QStringLiteral("This procedure will toggle the active flag of the selected "
                                       "polygonal parcels. \r\nContinue?")))
        return;
    std::vector<ed::ToggleRow> rows;
    // The keys and flags are fetched as two lists and joined by index, so both must come from the
    // same selection with nothing changing it in between.
    const QVariantList keys = cxGrid12->selectedValues(n(sc::POLY_PANELS::PP_ID));
    const QVariantList shown = cxGrid12->selectedValues(n(sc::POLY_PANELS::PP_ACTIVE_OPT));
    // Keys 7 and 9 with shown flags 1 and 0 become the rows {7, 1} and {9, 0}. Should the second
    // list be shorter, value(i) gives an invalid QVariant instead of reading past its end.
    for (int i = 0; i < keys.size(); ++i)
        rows.push_back({keys[i].toInt(), shown.value(i)});
    const int saved = RefreshAfterPost;
    RefreshAfterPost = 0;
    ed::togglePolyParcelsActive(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE), rows);
    RefreshAfterPost = saved;
    RefreshAfterChange(QPP_Grid);
    mContext.dialogs.showMessage(QStringLiteral("Active flag toggle for selected polygonal panels"));
}

// Copies one parameter of the selected parcel to all parcels of the scenario. The kind runs from 1
// to 4 and chooses both the wording of the question and the value copied.
void TfrmScenarios::AssignParcelParameterToAll(int kind) {
    // The parcel's typed, unposted value would not be the one copied: it is posted or cancelled first.
    if (!scenarioListed() || !notEditing({QSC}) || !listed(QPP_Grid, QStringLiteral("Polygonal Parcel")) ||
        !notEditing({QPPD}) || !noRecordEdited())
        return;
    // The order must follow the kind numbers, since the name is picked by position. A mismatch
    // would have the user confirm one parameter while another is overwritten.
    static const char* const names[] = {"Supercritical Subsidence Factor", "Tangent Beta", "Strain Factor",
                                        "Average Edge Effect"};
    // Must stay ahead of the lookup below: kind 2 reads names[1], "Tangent Beta", while 0 or 5
    // would index outside the array. Such a kind ends the command without a message.
    if (kind < 1 || kind > 4)
        return;
    if (!kelb::AskYesNo(mContext.dialogs,
                        QStringLiteral("This procedure will assign the ") +
                            QString::fromLatin1(names[kind - 1]) +
                            QStringLiteral(" value of the selected parcel to all parcels. ") +
                            QStringLiteral("This operation can not be undone.") + QStringLiteral("\r\n") +
                            QStringLiteral("Continue?")))
        return;
    // The selected parcel is the source of the value, and the scenario bounds the parcels that
    // receive it.
    ed::assignParcelParameterToAll(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE),
                                   refOf(QPP_Grid, sc::POLY_PANELS::PP_CODE), kind);
    RefreshAfterChange(QPP_Grid);
}

// ---------------------------------------------------------------------------------------------
// Scattered points and dynamic measurements

void TfrmScenarios::btnAddScatPointClick() {
    // Needs a scenario but no existing point, so the first point of a scenario can be added this
    // way.
    if (!scenarioListed() || !notEditing({QSC, QSP}) || !noRecordEdited())
        return;
    const int id = ed::addScatPoint(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE));
    RefreshAfterChange(QSP_grid, id);
}

// Deletes the current point of QSP_grid only; the grid's multiple selection is handled by
// btnDelSelectedPointsClick.
void TfrmScenarios::btnDelScatPointClick() {
    if (!scenarioListed() || !notEditing({QSC}) ||
        !listed(QSP_grid, QStringLiteral("Scattered Prediction Points")) || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(
            mContext.dialogs,
            QStringLiteral("This procedure will delete the selected scattered prediction point along with "
                           "all associated information. \r\nThis action can not be undone. Continue?")))
        return;
    ed::deleteScatPoint(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE),
                        refOf(QSP_grid, sc::SCAT_POINTS::SP_CODE));
    RefreshAfterChange(QSP_grid);
}

// Deletes the points selected in cxGrid5. No listed check is made, because the selection and not
// the current row decides what goes.
void TfrmScenarios::btnDelSelectedPointsClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(
            mContext.dialogs,
            QStringLiteral("This procedure will delete the selected scattered prediction points in the "
                           "current scenario with all associated information. \r\nThis action can not be "
                           "undone. Continue?")))
        return;
    std::vector<int> keys;
    for (const QVariant& key : cxGrid5->selectedValues(n(sc::SCAT_POINTS::SP_ID)))
        keys.push_back(key.toInt());
    // An empty selection ends here, after the question, with neither a deletion nor a refresh.
    if (keys.empty())
        return;
    {
        WaitCursor wait;
        ed::deleteScatPoints(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE), keys);
    }
    RefreshAfterChange(QSP_grid);
}

// Deletes by scenario, so the selection in the grid plays no part. At least one point must be
// listed before the question is asked.
void TfrmScenarios::btnDelAllScatPointsClick() {
    if (!scenarioListed() || !notEditing({QSC}) ||
        !listed(QSP_grid, QStringLiteral("Scattered Prediction Points")) || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(
            mContext.dialogs,
            QStringLiteral("This procedure will delete all scattered prediction points in the current "
                           "scenario with all associated information. \r\nThis action can not be undone. "
                           "Continue?")))
        return;
    {
        WaitCursor wait;
        ed::deleteAllScatPoints(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE));
    }
    RefreshAfterChange(QSP_grid);
    mContext.dialogs.showMessage(QStringLiteral("ALL Scattered Points for current scenario deleted"));
}

// The counterpart of btnToggleActivePPClick for scattered points, working on the selection of
// cxGrid5.
void TfrmScenarios::btnToggleActiveClick() {
    if (!scenarioListed() || !notEditing({QSC}) ||
        !listed(QSP_grid, QStringLiteral("Scattered Prediction Points")) || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(mContext.dialogs,
                        QStringLiteral("This procedure will toggle the active flag of the selected "
                                       "scattered points. \r\nContinue?")))
        return;
    std::vector<ed::ToggleRow> rows;
    const QVariantList keys = cxGrid5->selectedValues(n(sc::SCAT_POINTS::SP_ID));
    const QVariantList shown = cxGrid5->selectedValues(n(sc::SCAT_POINTS::SP_ACTIVE_OPT));
    // Pairs each key with the flag shown in the same row; an empty selection gives an empty list.
    for (int i = 0; i < keys.size(); ++i)
        rows.push_back({keys[i].toInt(), shown.value(i)});
    const int saved = RefreshAfterPost;
    RefreshAfterPost = 0;
    ed::toggleScatPointsActive(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE), rows);
    RefreshAfterPost = saved;
    RefreshAfterChange(QSP_grid);
    mContext.dialogs.showMessage(QStringLiteral("Active flag toggle for selected scattered points"));
}

// The measurement is attached to the current point, so a point must be listed, and neither it nor
// its measurements may be in edit.
void TfrmScenarios::btnAddDynamicClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !listed(QSP_grid, QStringLiteral("Point")) ||
        !notEditing({QSP, QSPD_Grid}) || !noRecordEdited())
        return;
    const int id = ed::addDynamicMeasurement(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE),
                                             refOf(QSP_grid, sc::SCAT_POINTS::SP_CODE));
    // The new id is a measurement key, so the measurement query is the one named, not the point
    // list.
    RefreshAfterChange(QSPD_Grid, id);
}

// Clears the measurements of the current point. Whether there is a point is decided after the
// question, through keyOf.
void TfrmScenarios::btnDeleteAllDynamicClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(
            mContext.dialogs,
            QStringLiteral("This procedure will delete all dynamic measurements for the selected "
                           "prediction point in the current scenario. \r\nThis action can not be undone. "
                           "Continue?")))
        return;
    // Without a point there is nothing to delete.
    if (keyOf(QSP_grid) != 0)
        ed::deleteAllMeasurements(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE),
                                  refOf(QSP_grid, sc::SCAT_POINTS::SP_CODE));
    RefreshAfterChange(QSP_grid);
    mContext.dialogs.showMessage(
        QStringLiteral("ALL dynamic measurements for the selected prediction point were deleted"));
}

// Recalculates for the whole scenario and without a confirmation. Only the scenario's key is
// needed, so keyOf is used instead of a full reference.
void TfrmScenarios::btnCalcAvgElevationClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !listed(QSP_grid, QStringLiteral("Prediction Points")) ||
        !noRecordEdited())
        return;
    CalcAverageElevation(keyOf(QDD_Grid));
    RefreshAfterChange(QSP_grid);
    mContext.log.LogAndShowMessage(QStringLiteral("Average Point Elevation calculated"));
}

// ---------------------------------------------------------------------------------------------
// Grids

void TfrmScenarios::btnAddGridPointsClick() {
    // An open grid record blocks the command, but no grid has to exist, so the first one can be
    // added.
    if (!scenarioListed() || !notEditing({QSC, QGP}) || !noRecordEdited())
        return;
    const int id = ed::addGrid(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE));
    // Set only once the grid has been added, so a failed command leaves no request behind, and
    // before the refresh, so it is already in place while the lists reload.
    GridPageRequest.gridAdded = true;
    RefreshAfterChange(QGP_Grid, id);
}

// Deletes the current grid dataset of QGP_Grid, under an hourglass because removing its points may
// take long.
void TfrmScenarios::btnDeleteGridPointsClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !listed(QGP_Grid, QStringLiteral("Grid point dataset")) ||
        !notEditing({QGP}) || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(
            mContext.dialogs,
            QStringLiteral("This procedure will delete the selected grid point dataset with all "
                           "associated information. \r\nThis action can not be undone. Continue?")))
        return;
    {
        WaitCursor wait;
        ed::deleteGrid(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE),
                       refOf(QGP_Grid, sc::GRID_POINTS::GP_CODE));
    }
    // Follows the same order as gridAdded: after the deletion has succeeded and before the
    // refresh.
    GridPageRequest.gridDeleted = true;
    RefreshAfterChange(QGP_Grid);
    mContext.dialogs.showMessage(QStringLiteral("ALL grid points for current grid point dataset Deleted"));
}

// Recomputes the nodes of the selected grid. Unlike the other commands it can end in two ways
// besides an exception: done, or refused with a reason.
void TfrmScenarios::btnAssignAvgElevGridClick() {
    if (!scenarioListed() || !notEditing({QSC}) || !listed(QGP_Grid, QStringLiteral("Grid Point Dataset")) ||
        !notEditing({QGP}) || !noRecordEdited())
        return;
    if (!kelb::AskYesNo(
            mContext.dialogs,
            QStringLiteral("This procedure will update the individual grid point coordinates and their "
                           "elevations for the selected grid point dataset. \r\nPrevious values will be "
                           "overwritten. This action can not be undone. \r\nThis may take a few minutes, "
                           "depending on the grid size. Continue?")))
        return;
    // Empty means the work was done; otherwise it holds the text to show. It is declared outside
    // the block so that it can be read after the hourglass has gone.
    std::optional<QString> refusal;
    {
        WaitCursor wait;
        refusal = ed::assignAverageElevation(mContext.DMMain->RIDEVI, refOf(QDD_Grid, sc::SCENARIOS::SC_CODE),
                                             refOf(QGP_Grid, sc::GRID_POINTS::GP_CODE));
    }
    // A refusal is logged and shown, and the command stops without a refresh, so the lists and any
    // drawn nodes stay as they were.
    if (refusal) {
        mContext.log.LogAndShowMessage(*refusal);
        return;
    }
    // Read before the refresh, which may clear the box; afterwards the user's choice could no
    // longer be told.
    const bool showNodes = chkShowGridPoints->isChecked();
    RefreshAfterChange(QGP_Grid);
    // The nodes the user was looking at are shown again, now the new ones.
    if (showNodes) {
        // setChecked does not emit clicked, so ticking the box alone would draw nothing. The
        // handler is called by hand, after the box is ticked so that it finds the new state.
        chkShowGridPoints->setChecked(true);
        chkShowGridPointsClick();
    }
}

// The Map page's layer tools and CAD-layer imports.
#include "scenarios/cad/cad_layers.h"

#include "app/ErrorH.h"
#include "app/datamod.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "app/kelb_utils_forms.h"
#include "app/radio_group.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "platform/ui/cad_view.h"
#include "platform/ui/gui_feedback.h"
#include "platform/ui/wait_cursor.h"
#include "scenarios/cad/base_map.h"
#include "scenarios/cad/cad_layers_core.h"
#include "scenarios/scenarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelb {

namespace cl = kelb::cad_layers;

namespace {

// Builds the layer controls beside the base map and turns clicks on them into changes of the
// displayed drawing or into database imports. Handlers ask the map page for its drawing at the
// moment of use and test it, since there may be none. Listing the layers fills the check list and
// the three import combo boxes. An import takes its layer name from one of those boxes, collects
// the geometry through the core functions and passes it on to be stored. While mFilling is set,
// changes of the check list come from code and are not taken for the user's ticks.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

// The Map page has to exist before this object: its pointer is dereferenced here to bind mMap, and
// createControls() puts the widgets into that page's layout.
CadLayerTools::CadLayerTools(TfrmScenarios& form)
    : QObject(&form), mForm(form), mMap(*BaseMapPage::of(form)) {
    setObjectName(QStringLiteral("CadLayerTools"));
    createControls();
    // The button pointers are null until createControls() has run, so commands can be attached
    // only after it.
    form.enableCommand(btnLayers, [this] { btnLayersClick(); });
    form.enableCommand(btnEntities, [this] { btnEntitiesClick(); });
    form.enableCommand(btnImportMinePlanEntities, [this] { btnImportMinePlanEntitiesClick(); });
    form.enableCommand(btnImportContourEntities, [this] { btnImportContourEntitiesClick(); });
    form.enableCommand(btnImportPointEntities, [this] { btnImportPointEntitiesClick(); });
    RGLayerSelect->onClick = [this](int) { mForm.guarded([this] { RGLayerSelectClick(); }); };
    // itemChanged also fires when code changes an item, not just on a user's click. Without the
    // mFilling test, filling the list would run the click handler for each row and write the
    // states back into the drawing.
    connect(cxCheckListBox1, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!mFilling)
            mForm.guarded([this, item] { cxCheckListBox1ClickCheck(item); });
    });
    // A newly shown drawing is listed at once, so names and ticks belong to the map on display.
    // When the map is cleared the lists are emptied too, which leaves no layer of the former
    // drawing to choose for an import.
    connect(&mMap, &BaseMapPage::mapShown, this, [this] { mForm.guarded([this] { btnLayersClick(); }); });
    connect(&mMap, &BaseMapPage::mapCleared, this, [this] { clearLists(); });
}

void CadLayerTools::createControls() {
    QVBoxLayout* tools = mMap.toolsLayout();
    QWidget* host = mMap.pnlMapTools;

    auto* entities = new QGroupBox(s("Map Entities"), host);
    entities->setObjectName(s("grpMapEntities"));
    auto* el = new QVBoxLayout(entities);
    btnLayers = kelb::newButton(s("btnLayers"), s("List Map Layers"), entities);
    btnEntities = kelb::newButton(s("btnEntities"), s("Identify Open Polylines"), entities);
    el->addWidget(btnLayers);
    el->addWidget(btnEntities);
    tools->addWidget(entities);

    auto* management = new QGroupBox(s("Layer Management"), host);
    management->setObjectName(s("grpLayerManagement"));
    auto* ml = new QVBoxLayout(management);
    // The order of these captions is a contract with RGLayerSelectClick(), which switches on the
    // item index 0, 1 or 2.
    RGLayerSelect = new RadioGroup(
        s("RGLayerSelect"), s("Options"),
        {s("Show Layers As in CAD file"), s("Show All Layers"), s("Show only Layer 0")}, management);
    // The constructor assigns onClick only after the controls are built, so this first choice
    // cannot run the handler.
    RGLayerSelect->setItemIndex(0);
    ml->addWidget(RGLayerSelect);
    cxCheckListBox1 = new QListWidget(management);
    cxCheckListBox1->setObjectName(s("cxCheckListBox1"));
    ml->addWidget(cxCheckListBox1, 1);
    tools->addWidget(management, 1);

    pgcImports = new QTabWidget(host);
    pgcImports->setObjectName(s("pgcImports"));
    tabImportMinePlan = new QWidget(pgcImports);
    tabImportMinePlan->setObjectName(s("tabImportMinePlan"));
    auto* mp = new QVBoxLayout(tabImportMinePlan);
    cmbMinePlanPoly = kelb::newNamed<QComboBox>(s("cmbMinePlanPoly"), tabImportMinePlan);
    btnImportMinePlanEntities =
        kelb::newButton(s("btnImportMinePlanEntities"),
                        s("Import Mine Plan Entities (Polylines) in Selected Layer"), tabImportMinePlan);
    chkOverwriteMinePlan = kelb::newCheck(s("chkOverwriteMinePlan"),
                                          s("Overwrite Existing Mine Plan Entities"), tabImportMinePlan);
    mp->addWidget(cmbMinePlanPoly);
    mp->addWidget(btnImportMinePlanEntities);
    mp->addWidget(chkOverwriteMinePlan);
    mp->addStretch();
    pgcImports->addTab(tabImportMinePlan, s("Import MinePlan"));

    tabImportPredPoints = new QWidget(pgcImports);
    tabImportPredPoints->setObjectName(s("tabImportPredPoints"));
    auto* pp = new QVBoxLayout(tabImportPredPoints);
    cmbPredPointPoints = kelb::newNamed<QComboBox>(s("cmbPredPointPoints"), tabImportPredPoints);
    btnImportPointEntities =
        kelb::newButton(s("btnImportPointEntities"),
                        s("Import Pred Point Entities (Points) in Selected Layer"), tabImportPredPoints);
    cmbPredPointContours = kelb::newNamed<QComboBox>(s("cmbPredPointContours"), tabImportPredPoints);
    btnImportContourEntities = kelb::newButton(
        s("btnImportContourEntities"),
        s("Import Pred Point Entities (Points from Contours) in Selected Layer"), tabImportPredPoints);
    chkOverwritePredPoints = kelb::newCheck(s("chkOverwritePredPoints"),
                                            s("Overwrite Existing Prediction Points"), tabImportPredPoints);
    for (QWidget* w :
         std::initializer_list<QWidget*>{cmbPredPointPoints, btnImportPointEntities, cmbPredPointContours,
                                         btnImportContourEntities, chkOverwritePredPoints})
        pp->addWidget(w);
    pp->addStretch();
    pgcImports->addTab(tabImportPredPoints, s("Import Prediction Points"));

    tabProgressLog = new QWidget(pgcImports);
    tabProgressLog->setObjectName(s("tabProgressLog"));
    auto* pl = new QVBoxLayout(tabProgressLog);
    memProgress = new QPlainTextEdit(tabProgressLog);
    memProgress->setObjectName(s("memProgress"));
    memProgress->setReadOnly(true);
    pl->addWidget(memProgress);
    pgcImports->addTab(tabProgressLog, s("Progress Log"));
    tools->addWidget(pgcImports, 1);
}

void CadLayerTools::log(const QString& line) {
    memProgress->appendPlainText(line);
}

// mFilling is a plain flag, not a counter: it is false again on return. A caller that goes on to
// fill the lists has to set it once more, as btnLayersClick() does.
void CadLayerTools::clearLists() {
    mFilling = true;
    for (QComboBox* c : {cmbMinePlanPoly, cmbPredPointPoints, cmbPredPointContours})
        c->clear();
    cxCheckListBox1->clear();
    mFilling = false;
}

// Rebuilds all lists from the current drawing; without one they stay empty. It runs on the button,
// after each map shown and after the open polylines were moved, and each run drops the layers
// chosen for import.
void CadLayerTools::btnLayersClick() {
    clearLists();
    if (const auto drawing = mMap.CADImageInputMap()) {
        log(QStringLiteral("Layers: %1").arg(drawing->layerCount()));
        mFilling = true;
        for (int i = 0; i < drawing->layerCount(); ++i) {
            const plat::cad::Layer& layer = drawing->layer(i);
            log(layer.name);
            for (QComboBox* c : {cmbMinePlanPoly, cmbPredPointPoints, cmbPredPointContours})
                c->addItem(layer.name);
            // Giving the list as parent appends the item immediately, so the flag and tick set
            // next already raise itemChanged. This is why mFilling is set around the loop.
            auto* item = new QListWidgetItem(layer.name, cxCheckListBox1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(layer.frozen ? Qt::Unchecked : Qt::Checked);
        }
        mFilling = false;
        // The combo boxes start with no choice, so an import names its layer on purpose.
        for (QComboBox* c : {cmbMinePlanPoly, cmbPredPointPoints, cmbPredPointContours})
            c->setCurrentIndex(-1);
    }
    pgcImports->setCurrentWidget(tabProgressLog);
}

void CadLayerTools::syncTicks() {
    const auto drawing = mMap.CADImageInputMap();
    if (!drawing)
        return;
    mFilling = true;
    for (int i = 0; i < cxCheckListBox1->count(); ++i) {
        QListWidgetItem* item = cxCheckListBox1->item(i);
        // Rows are matched to layers by name, not by position. A name the drawing does not know
        // gives a negative index, and that row keeps its tick.
        const int layer = drawing->findLayer(item->text());
        if (layer >= 0)
            item->setCheckState(drawing->layer(layer).isShown() ? Qt::Checked : Qt::Unchecked);
    }
    mFilling = false;
}

// Changes the drawing held in memory and writes nothing to the database. Since the same drawing is
// on display, the view has to be refreshed afterwards.
void CadLayerTools::cxCheckListBox1ClickCheck(QListWidgetItem* item) {
    const auto drawing = mMap.CADImageInputMap();
    if (!drawing || !item)
        return;
    drawing->setLayerShown(drawing->layerByName(item->text()), item->checkState() == Qt::Checked);
    mMap.DNInputMap->refresh();
}

void CadLayerTools::RGLayerSelectClick() {
    if (!mForm.scenarioListed())
        return;
    switch (RGLayerSelect->itemIndex()) {
    case 0:
        // The stored drawing again, with its own layer states (the preview lists the layers).
        mMap.btnPreviewMapClick();
        // Leaves without syncTicks(): that call serves the options which change the displayed
        // drawing in place, while here the preview fills the lists anew.
        return;
    case 1:
        if (const auto drawing = mMap.CADImageInputMap())
            cl::showAllLayers(*drawing);
        break;
    case 2:
        if (const auto drawing = mMap.CADImageInputMap())
            cl::showOnlyLayer0(*drawing);
        break;
    default:
        break;
    }
    // The options change layers without touching the check list, so the new states are copied back
    // into it here. syncTicks() and the refresh both allow for a missing drawing.
    syncTicks();
    if (mMap.CADImageInputMap())
        mMap.DNInputMap->refresh();
}

void CadLayerTools::btnEntitiesClick() {
    AppContext& c = mForm.context();
    if (!AskYesNo(c.dialogs, s(cl::kMsgOpenPolylines)))
        return;
    const auto drawing = mMap.CADImageInputMap();
    if (!drawing)
        return;
    // Created after the question, so the user answers it with the normal cursor; the wait cursor
    // lasts until the handler returns.
    plat::ui::WaitCursor wait;
    mForm.run({.memo = memProgress},
              [&](plat::ui::GuiFeedback& feedback) { cl::MoveOpenPolylines(*drawing, &feedback); });
    // The entities now sit on other layers, so the lists are built again from the changed drawing.
    // This also clears any layer already chosen in the import boxes.
    btnLayersClick();
    mMap.DNInputMap->refresh();
}

void CadLayerTools::btnImportMinePlanEntitiesClick() {
    runImport(Import::MinePlan);
}

void CadLayerTools::btnImportContourEntitiesClick() {
    runImport(Import::Contours);
}

void CadLayerTools::btnImportPointEntitiesClick() {
    runImport(Import::Points);
}

// Common path of the three imports. The checks for a drawing, a listed scenario, open edits, the
// user's consent and a chosen layer all come first, and each ends the import before anything is
// written.
void CadLayerTools::runImport(Import kind) {
    AppContext& c = mForm.context();
    const auto drawing = mMap.CADImageInputMap();
    if (!drawing) {
        c.dialogs.showMessage(s(cl::kMsgNoMap));
        return;
    }
    // The import changes this scenario's rows and the editor is read again at the end, so it does
    // not start while a record is being edited.
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}) || !mForm.noRecordEdited())
        return;
    if (!AskYesNo(c.dialogs, s(cl::kMsgImportAsk)))
        return;
    // The box and the message below are picked by the same kind and have to stay paired; a new
    // kind needs a branch in both, in the switch and in the choice of grid at the end.
    QComboBox* layerBox = kind == Import::MinePlan   ? cmbMinePlanPoly
                          : kind == Import::Contours ? cmbPredPointContours
                                                     : cmbPredPointPoints;
    const char* choose = kind == Import::MinePlan   ? cl::kMsgChooseMinePlanLayer
                         : kind == Import::Contours ? cl::kMsgChooseContourLayer
                                                    : cl::kMsgChoosePointLayer;
    // Index -1 is the normal state after each listing, so this is what stops an import for which
    // nobody picked a layer. A layer with an empty name is refused as well.
    if (layerBox->currentIndex() < 0 || layerBox->currentText().isEmpty()) {
        c.dialogs.showMessage(s(choose));
        return;
    }
    const QString layer = layerBox->currentText();
    plat::ui::WaitCursor wait;
    pgcImports->setCurrentWidget(tabProgressLog);
    log(QStringLiteral("Processing %1 AutoCAD entities").arg(drawing->entityCount()));
    if (c.globals.CfgDebug)
        for (int i = 0; i < drawing->entityCount(); ++i) {
            const plat::cad::Entity& e = drawing->entity(i);
            // The index is padded to five digits: entity 42 is logged as "i=00042".
            c.log.WriteDebugLog(QStringLiteral("i=") + plat::format::format(u"%.*d", {5LL, (long long)i}) +
                                QStringLiteral(";Type=") + e.typeName() + QStringLiteral(";Layer=") +
                                drawing->layer(e.layer).name);
        }
    // The scenario is noted once before the run, so the lock, the inserts and the error text all
    // refer to the same id and code.
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    const scenario_editor::RecordRef scenario{current.SC_ID, current.SC_Code};
    const auto say = [this](const QString& line) { log(line); };
    cl::ImportResult result;
    // A layer without anything to import: the message says so and nothing was written.
    if (!mForm.runShowingRefusal(
            {.memo = memProgress, .pumpIntervalMs = plat::ui::GuiFeedback::kNoPump},
            [&](plat::ui::GuiFeedback& lines) {
                switch (kind) {
                case Import::MinePlan:
                    // The outlines are an argument, so they are collected completely before
                    // importParcels() opens its transaction. Notes on skipped entities and the
                    // progress lines both go to the memo.
                    result = cl::importParcels(c.DMMain->RIDEVI, scenario,
                                               cl::parcelOutlines(*drawing, layer, say, say),
                                               chkOverwriteMinePlan->isChecked(), &lines);
                    break;
                case Import::Contours:
                    // The vertex count of each polyline goes to the debug log only, whereas the
                    // progress lines go to the memo.
                    result = cl::importPoints(
                        c.DMMain->RIDEVI, scenario,
                        cl::contourPoints(
                            *drawing, layer, [&](const QString& line) { c.log.WriteDebugLog(line); }, say),
                        chkOverwritePredPoints->isChecked(), &lines);
                    break;
                case Import::Points:
                    result =
                        cl::importPoints(c.DMMain->RIDEVI, scenario, cl::pointEntities(*drawing, layer, say),
                                         chkOverwritePredPoints->isChecked(), &lines);
                    break;
                }
            }))
        return;
    // Reached only after a successful import. The lines come from storing the parcel elevations;
    // importPoints() adds none, so the loop is idle for both point imports.
    for (const QString& line : result.skipped) {
        c.log.WriteDebugLog(line);
        log(line);
    }
    mForm.RefreshAfterChange(kind == Import::MinePlan ? mForm.QPP_Grid : mForm.QSP_grid);
}

} // namespace kelb

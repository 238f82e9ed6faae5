// The "Map" page: loading, showing, saving, previewing, deleting and exporting the base map.
#include "scenarios/cad/base_map.h"

#include "app/ErrorH.h"
#include "app/datamod.h"
#include "app/dataset_list.h"
#include "app/db_names.h"
#include "app/field_bindings.h"
#include "app/kelb_context.h"
#include "app/kelb_utils.h"
#include "platform/cad/cad_file.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/error.h"
#include "platform/format/delphi_format.h"
#include "platform/ui/cad_view.h"
#include "platform/ui/wait_cursor.h"
#include "scenarios/cad/base_map_core.h"
#include "scenarios/form_layout.h"
#include "scenarios/cad/drawing_views.h"
#include "scenarios/cad/scenario_drawing_core.h"
#include "scenarios/cad/scenario_plot.h"
#include "scenarios/scenarios.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace kelb {

namespace bm = kelb::base_map;
namespace sc = kelb::schema;

namespace {

QString s(const char* text) {
    return QString::fromLatin1(text);
}

QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(s(caption), parent);
    b->setObjectName(s(name));
    return b;
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(s(name));
    e->setReadOnly(true);
    return e;
}

// Takes the controls named here out of use while a command works, and gives them back as they were
// however it ends.
struct Disabled {
    std::vector<std::pair<QWidget*, bool>> widgets;
    explicit Disabled(std::initializer_list<QWidget*> list) {
        for (QWidget* x : list) {
            widgets.emplace_back(x, x->isEnabled());
            x->setEnabled(false);
        }
    }
    ~Disabled() {
        for (const auto& [x, enabled] : widgets)
            x->setEnabled(enabled);
    }
};

// The database work of a map command runs off the GUI thread on an attachment of its own (an
// attachment belongs to one thread), so storing or reading tens of megabytes leaves the editor
// painted; the editor's datasets see the result after their refresh.
template <class Work> auto onOwnAttachment(const plat::db::Database& db, Work&& work) {
    plat::db::Database own(db.databaseName(), db.params());
    own.connect();
    return work(own);
}

} // namespace

BaseMapPage::BaseMapPage(TfrmScenarios& form) : QObject(&form), mForm(form) {
    setObjectName(QStringLiteral("BaseMapPage"));
    createControls();
    connect(DNInputMap, &plat::ui::CadView::drawingChanged, this, [this] { DNInputMapPictureChange(); });
    connect(DNInputMap, &plat::ui::CadView::cursorMoved, this,
            [this](double x, double y, double z) { DNInputMapMouseMove(x, y, z); });
    // Another scenario shows nothing of the previous one's map.
    connect(&form, &TfrmScenarios::scenarioScrolled, this, [this] { clearView(); });
    connect(form.QSC, &plat::db::Query::reset, this, [this] { showMetadata(); });
    connect(form.QSC, &plat::db::Query::stateChanged, this, [this] { showMetadata(); });
    connect(form.QSC, &plat::db::Query::rowChanged, this, [this] { showMetadata(); });
    connect(form.QSC, &plat::db::Query::currentChanged, this, [this] { showMetadata(); });

    form.enableCommand(btnLoadMapFromFile, [this] { btnLoadMapFromFileClick(); });
    form.enableCommand(btnSaveMapToFile, [this] { btnSaveMapToFileClick(); });
    form.enableCommand(btnDeleteMap, [this] { btnDeleteMapClick(); });
    form.enableCommand(btnClearMap, [this] { btnClearMapClick(); });
    form.enableCommand(btnPreviewMap, [this] { btnPreviewMapClick(); });
    form.enableCommand(btnExportInputMap, [this] { btnExportInputMapClick(); });
}

BaseMapPage* BaseMapPage::of(TfrmScenarios& form) {
    return form.findChild<BaseMapPage*>(QStringLiteral("BaseMapPage"), Qt::FindDirectChildrenOnly);
}

void BaseMapPage::createControls() {
    QWidget* page = mForm.tsMap;
    QVBoxLayout* layout = mForm.pageLayout(page);

    // The file's description and the commands, above the view.
    auto* top = new QWidget(page);
    top->setObjectName(QStringLiteral("pnlMapFile"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    auto* file = new QGroupBox(QStringLiteral("Map File"), top);
    file->setObjectName(QStringLiteral("grpMapFile"));
    auto* grid = new QGridLayout(file);
    dbSC_MAP_FILE_DESCR = new QLineEdit(file);
    dbSC_MAP_FILE_DESCR->setObjectName(QStringLiteral("dbSC_MAP_FILE_DESCR"));
    dbSC_MAP_FILE_NAME = readOnlyEdit(file, "dbSC_MAP_FILE_NAME");
    dbSC_MAP_FILE_EXT = readOnlyEdit(file, "dbSC_MAP_FILE_EXT");
    dbSC_MAP_FILE_SIZE = readOnlyEdit(file, "dbSC_MAP_FILE_SIZE");
    dbSC_MAP_FILE_DATE_LOADED = readOnlyEdit(file, "dbSC_MAP_FILE_DATE_LOADED");
    const std::pair<const char*, QLineEdit*> rows[] = {{"Map File Description", dbSC_MAP_FILE_DESCR},
                                                       {"Map File Name", dbSC_MAP_FILE_NAME},
                                                       {"Map File Extension", dbSC_MAP_FILE_EXT},
                                                       {"Map File Size", dbSC_MAP_FILE_SIZE},
                                                       {"Map File Date Loaded", dbSC_MAP_FILE_DATE_LOADED}};
    int r = 0;
    for (const auto& [caption, edit] : rows) {
        grid->addWidget(new QLabel(s(caption), file), r / 2, (r % 2) * 2);
        grid->addWidget(edit, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    row->addWidget(file, 1);
    auto* commands = new QGridLayout;
    btnLoadMapFromFile = button(top, "btnLoadMapFromFile", "Load Map from File");
    btnSaveMapToFile = button(top, "btnSaveMapToFile", "Save Map to File");
    btnDeleteMap = button(top, "btnDeleteMap", "Delete Map from Scenario");
    btnClearMap = button(top, "btnClearMap", "Clear Map");
    btnPreviewMap = button(top, "btnPreviewMap", "Preview Map");
    btnExportInputMap = button(top, "btnExportInputMap", "Export Map");
    commands->addWidget(btnLoadMapFromFile, 0, 0);
    commands->addWidget(btnSaveMapToFile, 1, 0);
    commands->addWidget(btnDeleteMap, 2, 0);
    commands->addWidget(btnPreviewMap, 0, 1);
    commands->addWidget(btnClearMap, 1, 1);
    commands->addWidget(btnExportInputMap, 2, 1);
    // "Re-Download" belongs with the preview it forces.
    layout->removeWidget(mForm.chkForceDownload);
    mForm.chkForceDownload->setParent(top);
    commands->addWidget(mForm.chkForceDownload, 3, 1);
    row->addLayout(commands);
    layout->insertWidget(0, top);

    // The view fills the page's scroll box, with the tools column beside it.
    const int at = layout->indexOf(mForm.ScrollBox1);
    layout->removeWidget(mForm.ScrollBox1);
    auto* body = new QHBoxLayout;
    body->addWidget(mForm.ScrollBox1, 1);
    pnlMapTools = new QWidget(page);
    pnlMapTools->setObjectName(QStringLiteral("pnlMapTools"));
    auto* tools = new QVBoxLayout(pnlMapTools);
    tools->setContentsMargins(0, 0, 0, 0);
    // The layer tools are taller than a laptop screen leaves the page: they scroll beside the view.
    body->addWidget(new ColumnScrollArea(pnlMapTools, page));
    layout->insertLayout(at, body, 1);
    DNInputMap = createDrawingView(mForm.ScrollBox1, QStringLiteral("DNInputMap"),
                                   QStringLiteral("StatusBar1"), StatusBar1);

    // The description is typed by the user and stored with the scenario; the rest is the load's.
    mForm.bindingsOf(mForm.QSC)->addText(dbSC_MAP_FILE_DESCR, s(sc::SCENARIOS::SC_MAP_FILE_DESCR));
}

QVBoxLayout* BaseMapPage::toolsLayout() const {
    return qobject_cast<QVBoxLayout*>(pnlMapTools->layout());
}

void BaseMapPage::showMetadata() {
    const bm::MapMetadata m = bm::mapMetadata(*mForm.QSC);
    const bool any = mForm.QSC->active() && !mForm.QSC->isEmpty();
    dbSC_MAP_FILE_NAME->setText(m.fileName);
    dbSC_MAP_FILE_EXT->setText(m.extension);
    dbSC_MAP_FILE_SIZE->setText(any && m.size != 0 ? QString::number(m.size) : QString());
    dbSC_MAP_FILE_DATE_LOADED->setText(plat::format::formatDateTime(u"yyyy-mm-dd hh:nn:ss", m.loaded));
}

bool BaseMapPage::guardsPass() {
    TfrmScenarios& f = mForm;
    // The refresh after a change reloads every record, so none may hold typed changes.
    return f.scenarioListed() && f.notEditing({f.QSC}) &&
           f.notEditing({f.QRP, f.QPP, f.QPPD, f.QSP, f.QSPD_Grid, f.QGP, f.QGPD_Grid});
}

void BaseMapPage::showDrawing(std::shared_ptr<plat::cad::Drawing> drawing) {
    DNInputMap->setDrawing(std::move(drawing));
    emit mapShown();
}

void BaseMapPage::tellLeftOut(const QStringList& warnings) {
    if (warnings.isEmpty())
        return;
    // Block references, dimensions and the like are not drawn here: the user is told what is missing.
    for (const QString& w : warnings)
        mForm.context().log.WriteDebugLog(w);
    mForm.context().dialogs.showMessage(s(bm::kMsgLeftOut) + QStringLiteral("\r\n") +
                                        warnings.join(QStringLiteral("\r\n")));
}

void BaseMapPage::clearView() {
    DNInputMap->clearDrawing();
    emit mapCleared();
}

void BaseMapPage::btnLoadMapFromFileClick() {
    if (!guardsPass())
        return;
    AppContext& c = mForm.context();
    const QString fileName =
        c.dialogs.openFileName(s(bm::kLoadTitle), c.globals.UserDir, s(bm::kMapFileFilter));
    if (fileName.isEmpty())
        return;
    if (bm::mapMetadata(*mForm.QSC).size != 0 && !AskYesNo(c.dialogs, s(bm::kMsgOverwrite)))
        return;
    const plat::ui::WaitCursor wait;
    const qint64 size = GetFileSize64(fileName);
    if (size > bm::kMaxMapSize) {
        c.log.LogAndShowMessage(s(bm::kMsgImportError) + s(bm::kMsgRangeCheck));
        return;
    }
    if (size == 0)
        return;

    // The file is read whole once: what is shown is what is stored. A drawing the reader would
    // refuse for its size is refused before its bytes are read. The map is stored before it is
    // shown, and its bytes are let go in between: the view's index of a large drawing takes about
    // as much again as the drawing, which beside the bytes would pass what a load of the file may
    // hold (three times its size and 100 MB).
    QByteArray bytes;
    std::optional<plat::cad::DxfReadResult> read;
    const bool dxf = bm::isDxfName(fileName);
    try {
        bm::checkMapFileSize(fileName, size);
        runOffGuiThread(&mForm, StatusBar1, QStringLiteral("Reading %1").arg(QFileInfo(fileName).fileName()),
                        [&](plat::Feedback& feedback) {
                            bytes = LoadFileBytes(fileName);
                            if (dxf && !bytes.isEmpty())
                                read = bm::readMapDrawing(bytes, fileName, &feedback);
                        });
    } catch (const plat::Error& e) {
        c.log.LogAndShowMessage(s(bm::kMsgImportError) + e.message());
        return;
    }
    if (bytes.isEmpty())
        return;

    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    const QDateTime loaded = QDateTime::currentDateTime();
    const QString suffix = QFileInfo(fileName).suffix();
    const QString cache = bm::previewFileName(c.globals.TempDir, loaded, bytes.size(), current.SC_ID,
                                              suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
    QString cacheFailure;
    try {
        runOffGuiThread(&mForm, StatusBar1, QStringLiteral("Storing %1").arg(QFileInfo(fileName).fileName()),
                        [&](plat::Feedback&) {
                            onOwnAttachment(c.DMMain->RIDEVI, [&](plat::db::Database& db) {
                                bm::storeMap(db, {current.SC_ID, current.SC_Code}, bytes, fileName, loaded);
                            });
                            // The preview cache of the new map holds its bytes from the start; a
                            // cache file of the same name left by an earlier map (loaded in the
                            // same second, of the same size) is replaced.
                            try {
                                SaveBytesToFile(bytes, cache);
                            } catch (const plat::IoError& e) {
                                cacheFailure = e.message();
                            }
                        });
    } catch (const plat::Error& e) {
        // Nothing was stored, and the view shows what it showed before.
        c.log.LogAndShowMessage(s(bm::kMsgImportError) + e.message());
        mForm.RefreshAfterChange();
        return;
    }
    bytes = QByteArray();
    if (!cacheFailure.isEmpty())
        c.log.WriteDebugLog(cacheFailure);
    if (read)
        showDrawing(std::make_shared<plat::cad::Drawing>(std::move(read->drawing)));
    mForm.RefreshAfterChange();
    if (!dxf) {
        // The view shows no earlier map in place of the one just stored.
        if (CADImageInputMap())
            clearView();
        c.dialogs.showMessage(plat::cad::dwgReadNotSupportedMessage());
    } else if (read)
        tellLeftOut(read->warnings);
}

void BaseMapPage::btnPreviewMapClick() {
    AppContext& c = mForm.context();
    const plat::ui::WaitCursor wait;
    const Disabled disabled({btnPreviewMap, mForm.cxGrid1});
    try {
        const bm::MapMetadata m = bm::mapMetadata(*mForm.QSC);
        const int scenarioId = mForm.currentRecords().SC_ID;
        const QString path =
            bm::previewFileName(c.globals.TempDir, m.loaded, m.size, scenarioId, m.extension);
        // A cache file that is not the stored map's size is not the stored map: it is written again.
        const bool fetch =
            !QFile::exists(path) || mForm.chkForceDownload->isChecked() || GetFileSize64(path) != m.size;
        std::optional<plat::cad::DxfReadResult> read;
        runOffGuiThread(
            &mForm, StatusBar1, QStringLiteral("Reading %1").arg(m.fileName), [&](plat::Feedback& feedback) {
                if (fetch) {
                    const std::optional<QByteArray> bytes =
                        scenarioId > 0 ? onOwnAttachment(c.DMMain->RIDEVI,
                                                         [&](plat::db::Database& db) {
                                                             return bm::readStoredMap(db, scenarioId);
                                                         })
                                       : std::nullopt;
                    if (!bytes || bytes->isEmpty()) {
                        QFile::remove(path);
                        return;
                    }
                    SaveBytesToFile(*bytes, path);
                }
                if (GetFileSize64(path) > 0)
                    read = bm::readMapDrawingFile(path, &feedback);
            });
        if (!read) {
            c.dialogs.showMessage(s(bm::kMsgZeroSize));
            QFile::remove(path);
            return;
        }
        showDrawing(std::make_shared<plat::cad::Drawing>(std::move(read->drawing)));
        tellLeftOut(read->warnings);
    } catch (const plat::Error& e) {
        c.dialogs.showError(s(bm::kMsgLoadError) + e.message());
    }
}

void BaseMapPage::btnSaveMapToFileClick() {
    if (!mForm.scenarioListed() || !mForm.notEditing({mForm.QSC}))
        return;
    AppContext& c = mForm.context();
    const bm::MapMetadata m = bm::mapMetadata(*mForm.QSC);
    QString fileName = c.dialogs.saveFileName(
        s(bm::kSaveTitle), c.globals.UserDir + bm::safeFileName(m.fileName), s(bm::kMapFileFilter));
    if (fileName.isEmpty())
        return;
    const QString defaultExtension = bm::safeExtension(m.extension).remove(u'.');
    if (QFileInfo(fileName).suffix().isEmpty() && !defaultExtension.isEmpty()) {
        fileName += QStringLiteral(".") + defaultExtension;
        // The dialog asked about the name as typed; the name with its extension is asked about here.
        if (QFile::exists(fileName) &&
            !AskYesNo(c.dialogs,
                      QStringLiteral("The file %1 already exists and will be replaced.\r\nContinue?")
                          .arg(QFileInfo(fileName).fileName())))
            return;
    }
    const int scenarioId = mForm.currentRecords().SC_ID;
    bool stored = false;
    runOffGuiThread(&mForm, StatusBar1, QStringLiteral("Saving %1").arg(QFileInfo(fileName).fileName()),
                    [&](plat::Feedback&) {
                        const std::optional<QByteArray> bytes =
                            onOwnAttachment(c.DMMain->RIDEVI, [&](plat::db::Database& db) {
                                return bm::readStoredMap(db, scenarioId);
                            });
                        stored = bytes.has_value();
                        // Written through a temporary file: an existing file is replaced only by
                        // the complete map.
                        if (stored)
                            SaveBytesToFile(*bytes, fileName);
                    });
    if (!stored)
        c.dialogs.showMessage(s(bm::kMsgNoStoredMap));
}

void BaseMapPage::btnDeleteMapClick() {
    if (!guardsPass())
        return;
    AppContext& c = mForm.context();
    if (!AskYesNo(c.dialogs, s(bm::kMsgDelete)))
        return;
    const TfrmScenarios::CurrentRecords current = mForm.currentRecords();
    bm::deleteMap(c.DMMain->RIDEVI, {current.SC_ID, current.SC_Code});
    clearView();
    if (ScenarioPlotPage* plot = ScenarioPlotPage::of(mForm))
        plot->clearPlot();
    mForm.RefreshAfterChange();
}

void BaseMapPage::btnClearMapClick() {
    clearView();
}

void BaseMapPage::btnExportInputMapClick() {
    exportDrawing(mForm.context(), &mForm, StatusBar1, CADImageInputMap());
}

void BaseMapPage::DNInputMapPictureChange() {
    if (DNInputMap->drawing() == mCADImageInputMap)
        return;
    mCADImageInputMap = DNInputMap->drawing();
}

void BaseMapPage::DNInputMapMouseMove(double x, double y, double z) {
    StatusBar1->showMessage(scenario_drawing::cursorReadout(x, y, z));
}

} // namespace kelb

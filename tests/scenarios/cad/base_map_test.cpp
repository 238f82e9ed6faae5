// The editor's "Map" page driven headless: a base map written by ezdxf loaded, shown (its picture
// saved), stored with its description and saved and exported back; files that cannot be read;
// DWG bytes kept though they cannot be shown; the overwrite question, the preview cache, deletion,
// clearing, the cursor read-out and the scenario change.
#include "scenarios/cad/base_map.h"

#include "app/kelb_utils.h"
#include "platform/cad/cad_file.h"
#include "platform/cad/dxf_reader.h"
#include "platform/cad/dxf_writer.h"
#include "platform/ui/cad_view.h"
#include "scenarios/cad/base_map_core.h"
#include "scenarios/cad/cad_layers.h"
#include "scenarios/cad/scenario_drawing_core.h"
#include "scenarios/cad/scenario_plot.h"
#include "tests/platform/cad/ezdxf_fixture.h"
#include "tests/scenarios/scenario_editor_fixture.h"
#include "tests/support/peer_process.h"
#include "tests/support/test_files.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

namespace bm = kelb::base_map;
using kelb::test::readFile;
using kelb::test::ScriptedDialogs;
using kelb::test::writeFile;

QString s(const char* text) {
    return QString::fromLatin1(text);
}

class BaseMapPageTest : public kelb::test::ScenarioEditorTest {
protected:
    void SetUp() override {
        ScenarioEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(files.isValid());
        sc = addScenario("S1", 0, 1);
    }

    kelb::BaseMapPage* page(TfrmScenarios& form) {
        kelb::BaseMapPage* p = kelb::BaseMapPage::of(form);
        EXPECT_NE(p, nullptr);
        return p;
    }

    /// Loads `path` through "Load Map from File" (`answers` queued after the file name).
    void load(kelb::BaseMapPage* p, const QString& path) {
        dialogs.queuePath(path);
        p->btnLoadMapFromFile->click();
        QApplication::processEvents();
    }

    /// The messages, errors and questions shown since the last call (not the file pickers).
    QStringList boxes() {
        QStringList out;
        for (const ScriptedDialogs::Shown& shown : dialogs.shown())
            if (shown.kind == ScriptedDialogs::Shown::Kind::Message ||
                shown.kind == ScriptedDialogs::Shown::Kind::Error ||
                shown.kind == ScriptedDialogs::Shown::Kind::Dialog)
                out << shown.text;
        dialogs.clearShown();
        return out;
    }

    QByteArray storedBytes(int scenario) {
        const auto r =
            rows(QStringLiteral("select SM_DATA from SCENARIO_MAPS where SM_SC_ID = %1").arg(scenario));
        return r.empty() || r[0][0].isNull() ? QByteArray("<none>") : r[0][0].toByteArray();
    }

    QVariantList mapColumns(int scenario) {
        return rows(
            QStringLiteral("select SC_MAP_FILE_SIZE, SC_MAP_FILE_NAME, SC_MAP_FILE_EXT, SC_MAP_FILE_STATUS, "
                           "SC_MAP_FILE_DATE_LOADED from SCENARIOS where SC_ID = %1")
                .arg(scenario))[0];
    }

    QString fixture(const char* name) {
        if (!kelb::test::cad::ezdxfAvailable())
            return {};
        return kelb::test::cad::makeEzdxfFixture(s(name), files.path());
    }

    static void savePicture(QWidget* widget, const QString& name) {
        QApplication::processEvents();
        const QString folder = QStringLiteral(KELB_TEST_OUTPUT_DIR "/scenarios");
        QDir().mkpath(folder);
        EXPECT_TRUE(widget->grab().save(QDir(folder).filePath(name))) << name.toStdString();
    }

    QTemporaryDir files;
    int sc = 0;
};

TEST_F(BaseMapPageTest, AMapIsReadShownStoredWithItsDescriptionAndWrittenBackByteForByte) {
    const QString path = fixture("base_map");
    if (path.isEmpty())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const QByteArray original = readFile(path);
    auto form = openEditor();
    kelb::BaseMapPage* p = page(*form);
    form->PageControl1->setCurrentWidget(form->tsMap);
    load(p, path);
    EXPECT_EQ(boxes(), QStringList());

    // Shown: the whole drawing, layer states as in the file.
    const auto shown = p->CADImageInputMap();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(p->DNInputMap->drawing(), shown);
    EXPECT_EQ(shown->entityCount(), 68);
    EXPECT_FALSE(shown->layer(shown->findLayer("Boreholes")).visible);
    EXPECT_TRUE(shown->layer(shown->findLayer("Old workings")).frozen);
    savePicture(form->tsMap, "base_map_page.png");

    // Stored: the file's bytes and their description, committed together.
    EXPECT_EQ(storedBytes(sc), original);
    const QVariantList m = mapColumns(sc);
    EXPECT_EQ(m[0].toLongLong(), original.size());
    EXPECT_EQ(m[1].toString(), "base_map.dxf");
    EXPECT_EQ(m[2].toString(), ".dxf");
    EXPECT_EQ(m[3].toInt(), 1);
    EXPECT_LE(std::abs(m[4].toDateTime().secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(p->dbSC_MAP_FILE_NAME->text(), "base_map.dxf");
    EXPECT_EQ(p->dbSC_MAP_FILE_EXT->text(), ".dxf");
    EXPECT_EQ(p->dbSC_MAP_FILE_SIZE->text(), QString::number(original.size()));
    // The preview cache holds the new map from the start.
    EXPECT_EQ(readFile(bm::previewFileName(g().TempDir, m[4].toDateTime(), original.size(), sc, ".dxf")),
              original);

    // Saved back: a name typed without extension gets the map's.
    const QString saved = files.filePath("copy");
    dialogs.queuePath(saved);
    p->btnSaveMapToFile->click();
    EXPECT_TRUE(dialogs.shown().back().text.endsWith("base_map.dxf"))
        << dialogs.shown().back().text.toStdString();
    EXPECT_EQ(readFile(saved + ".dxf"), original);
    EXPECT_EQ(boxes(), QStringList());

    // Exported: the displayed drawing as a new DXF, the same entities and layer states.
    const QString exported = files.filePath("exported.dxf");
    dialogs.queuePath(exported);
    p->btnExportInputMap->click();
    const plat::cad::Drawing back = plat::cad::readDxfFile(exported).drawing;
    EXPECT_EQ(back.entityCount(), shown->entityCount());
    EXPECT_FALSE(back.layer(back.findLayer("Boreholes")).visible);
    EXPECT_TRUE(back.layer(back.findLayer("Old workings")).frozen);

    // The cursor read-out shows the drawing coordinates under the mouse.
    const QPoint at(200, 150);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), p->DNInputMap->viewport()->mapToGlobal(QPointF(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(p->DNInputMap->viewport(), &move);
    const QPointF under = p->DNInputMap->mapToDrawing(QPointF(at));
    EXPECT_EQ(p->StatusBar1->currentMessage(),
              kelb::scenario_drawing::cursorReadout(under.x(), under.y(), 0));
    EXPECT_TRUE(p->StatusBar1->currentMessage().startsWith("X:"))
        << p->StatusBar1->currentMessage().toStdString();
}

TEST_F(BaseMapPageTest, AFileThatCannotBeReadStoresNothingAndKeepsTheMapThere) {
    auto form = openEditor();
    kelb::BaseMapPage* p = page(*form);
    const QString good = files.filePath("good.dxf");
    writeFile(good, "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nSurvey\n10\n1\n20\n2\n30\n0\n0\nENDSEC\n0\nEOF\n");
    load(p, good);
    ASSERT_EQ(storedBytes(sc), readFile(good));
    const QVariantList before = mapColumns(sc);

    const QString broken = files.filePath("broken.dxf");
    writeFile(broken, "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n");
    dialogs.queueYes(); // overwrite the existing map
    load(p, broken);
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], s(bm::kMsgOverwrite));
    EXPECT_TRUE(shown[1].startsWith(s(bm::kMsgImportError))) << shown[1].toStdString();
    EXPECT_EQ(storedBytes(sc), readFile(good));
    EXPECT_EQ(mapColumns(sc), before);
    EXPECT_TRUE(logged(shown[1]));

    // A file too large for the size column is refused before it is read; nothing is stored.
    const QString huge = files.filePath("huge.dxf");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(bm::kMaxMapSize + 1)); // sparse: no disk space taken
    }
    dialogs.queueYes();
    load(p, huge);
    EXPECT_EQ(boxes(), (QStringList{s(bm::kMsgOverwrite), s(bm::kMsgImportError) + "Range check error"}));
    EXPECT_EQ(storedBytes(sc), readFile(good));

    // An empty file ends the command without a word.
    const QString empty = files.filePath("empty.dxf");
    writeFile(empty, "");
    dialogs.queueYes();
    load(p, empty);
    EXPECT_EQ(boxes(), QStringList{s(bm::kMsgOverwrite)});
    EXPECT_EQ(storedBytes(sc), readFile(good));

    // Answering No to the overwrite question leaves map, description and view as they were.
    const auto view = p->CADImageInputMap();
    dialogs.queueNo();
    load(p, broken);
    EXPECT_EQ(boxes(), QStringList{s(bm::kMsgOverwrite)});
    EXPECT_EQ(p->CADImageInputMap(), view);
    EXPECT_EQ(mapColumns(sc), before);
    EXPECT_EQ(dialogs.unusedAnswers(), 0);
}

TEST_F(BaseMapPageTest, ADrawingLargerThanTheReaderTakesIsRefusedByItsSizeBeforeItIsRead) {
    auto form = openEditor();
    kelb::BaseMapPage* p = page(*form);
    const QString big = files.filePath("big.dxf");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(plat::cad::kMaxDxfBytes + 1)); // sparse: no disk space taken
    }
    // The page says in its status bar when it reads a file.
    QStringList status;
    QObject::connect(p->StatusBar1, &QStatusBar::messageChanged, [&](const QString& text) {
        if (!text.isEmpty())
            status << text;
    });
    load(p, big);
    const QString refusal =
        QStringLiteral(
            "Drawing big.dxf is not read: it holds %1 MB, more than the %2 MB a DXF drawing may hold "
            "to be read. Remove what is not needed from it (layers, blocks) and save it again.")
            .arg((plat::cad::kMaxDxfBytes >> 20) + 1)
            .arg(plat::cad::kMaxDxfBytes >> 20);
    EXPECT_EQ(boxes(), QStringList{s(bm::kMsgImportError) + refusal});
    EXPECT_TRUE(status.filter("Reading").isEmpty()) << status.join('\n').toStdString();
    EXPECT_EQ(storedBytes(sc), "<none>");
    EXPECT_EQ(p->CADImageInputMap(), nullptr);
}

TEST_F(BaseMapPageTest, DwgBytesAreKeptAndSavedBackButShowingThemSaysDwgIsNotSupported) {
    auto form = openEditor();
    kelb::BaseMapPage* p = page(*form);
    // A DXF map first: the DWG that replaces it leaves no earlier drawing on view.
    const QString first = files.filePath("first.dxf");
    writeFile(first, "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nA\n10\n1\n20\n2\n30\n0\n0\nENDSEC\n0\nEOF\n");
    load(p, first);
    ASSERT_NE(p->CADImageInputMap(), nullptr);
    dialogs.queueYes();
    QByteArray dwg("AC1032");
    for (int i = 0; i < 70000; ++i)
        dwg += char((i * 37) & 0xff);
    const QString path = files.filePath("Site.DWG");
    writeFile(path, dwg);
    load(p, path);
    EXPECT_EQ(boxes(), (QStringList{s(bm::kMsgOverwrite), plat::cad::dwgReadNotSupportedMessage()}));
    EXPECT_EQ(p->CADImageInputMap(), nullptr);
    EXPECT_EQ(storedBytes(sc), dwg);
    EXPECT_EQ(mapColumns(sc)[2].toString(), ".DWG");

    // Saved back unchanged; the dialog proposes the file's name, and a name without extension
    // gets the map's own (in its case).
    dialogs.queuePath(files.filePath("back"));
    p->btnSaveMapToFile->click();
    EXPECT_TRUE(dialogs.shown().back().text.endsWith("Site.DWG"))
        << dialogs.shown().back().text.toStdString();
    EXPECT_EQ(readFile(files.filePath("back.DWG")), dwg);

    // The preview says it cannot be shown; nothing is displayed, so nothing can be exported.
    p->btnPreviewMapClick();
    EXPECT_EQ(boxes(), (QStringList{s(bm::kMsgLoadError) + plat::cad::dwgReadNotSupportedMessage()}));
    p->btnExportInputMap->click();
    EXPECT_EQ(boxes(), QStringList{s(kelb::scenario_drawing::kMsgNoImage)});
    EXPECT_EQ(dialogs.unusedAnswers(), 0);
}

TEST_F(BaseMapPageTest, ThePreviewReusesItsCacheUntilReDownloadOrANewLoad) {
    g().CfgDebug = true;
    auto form = openEditor();
    kelb::BaseMapPage* p = page(*form);
    EXPECT_FALSE(form->chkForceDownload->isHidden());
    const QByteArray one(
        "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nOne\n10\n1\n20\n2\n30\n0\n0\nENDSEC\n0\nEOF\n");
    const QString path = files.filePath("one.dxf");
    writeFile(path, one);
    load(p, path);
    const QVariantList m = mapColumns(sc);
    const QString cache = bm::previewFileName(g().TempDir, m[4].toDateTime(), one.size(), sc, ".dxf");
    ASSERT_EQ(readFile(cache), one);

    // A cache file of the stored map's size is taken as it is: a second preview shows it.
    QByteArray other = one;
    other.replace("One", "Two");
    writeFile(cache, other);
    p->btnClearMap->click();
    EXPECT_EQ(p->CADImageInputMap(), nullptr);
    p->btnPreviewMap->click();
    ASSERT_NE(p->CADImageInputMap(), nullptr);
    EXPECT_GE(p->CADImageInputMap()->findLayer("Two"), 0);
    EXPECT_TRUE(p->btnPreviewMap->isEnabled());
    EXPECT_TRUE(form->cxGrid1->isEnabled());

    // "Re-Download" writes it again from the database.
    form->chkForceDownload->setChecked(true);
    p->btnPreviewMap->click();
    EXPECT_GE(p->CADImageInputMap()->findLayer("One"), 0);
    EXPECT_EQ(readFile(cache), one);
    form->chkForceDownload->setChecked(false);

    // A cache file that is not the stored map's size is written again.
    writeFile(cache, "0\nEOF\n");
    p->btnPreviewMap->click();
    EXPECT_EQ(readFile(cache), one);

    // A new load names a new cache file.
    QTest::qWait(1100);
    dialogs.queueYes();
    load(p, path);
    const QString next =
        bm::previewFileName(g().TempDir, mapColumns(sc)[4].toDateTime(), one.size(), sc, ".dxf");
    EXPECT_NE(next, cache);
    EXPECT_EQ(readFile(next), one);
    EXPECT_EQ(boxes(), QStringList{s(bm::kMsgOverwrite)});
}

TEST_F(BaseMapPageTest, DeletingClearsBothViewsAndLeavesTheRowWithoutData) {
    auto form = openEditor();
    kelb::BaseMapPage* p = page(*form);
    const QString path = files.filePath("site.dxf");
    writeFile(path,
              "0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\nA\n10\n1\n20\n2\n30\n0\n40\n5\n0\nENDSEC\n0\nEOF\n");
    load(p, path);
    kelb::ScenarioPlotPage* plot = kelb::ScenarioPlotPage::of(*form);
    ASSERT_NE(plot, nullptr);
    form->btnPlotScenario->click();
    ASSERT_NE(plot->CADImageScenarioMap(), nullptr);

    // Refused while the scenario is being edited.
    type(p->dbSC_MAP_FILE_DESCR, "North pit");
    ASSERT_TRUE(editing(form->QSC));
    p->btnDeleteMap->click();
    EXPECT_EQ(boxes(), QStringList{kelb::StandardMessageText(3).value()});
    ASSERT_TRUE(form->postRecord(form->QSC));
    EXPECT_EQ(text(QStringLiteral("select SC_MAP_FILE_DESCR from SCENARIOS where SC_ID = %1").arg(sc)),
              "North pit");

    dialogs.queueYes();
    p->btnDeleteMap->click();
    EXPECT_EQ(boxes(), QStringList{s(bm::kMsgDelete)});
    EXPECT_EQ(p->CADImageInputMap(), nullptr);
    EXPECT_EQ(plot->CADImageScenarioMap(), nullptr);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SCENARIO_MAPS where SM_SC_ID = %1").arg(sc)), 1);
    EXPECT_EQ(storedBytes(sc), QByteArray("<none>"));
    const QVariantList m = mapColumns(sc);
    EXPECT_TRUE(m[0].isNull() && m[1].isNull() && m[2].isNull() && m[4].isNull());
    EXPECT_EQ(m[3].toInt(), 0);
    EXPECT_TRUE(p->dbSC_MAP_FILE_DESCR->text().isEmpty());
    EXPECT_TRUE(p->dbSC_MAP_FILE_NAME->text().isEmpty());

    // With nothing stored, saving writes no file and says why; a preview finds nothing to show.
    dialogs.queuePath(files.filePath("nothing.dxf"));
    p->btnSaveMapToFile->click();
    EXPECT_EQ(boxes(), QStringList{s(bm::kMsgNoStoredMap)});
    EXPECT_FALSE(QFile::exists(files.filePath("nothing.dxf")));
    p->btnPreviewMap->click();
    EXPECT_EQ(boxes(), QStringList{s(bm::kMsgZeroSize)});
}

TEST_F(BaseMapPageTest, ADeleteThatLosesARaceNamesTheScenarioAndKeepsTheMap) {
    const QByteArray bytes("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    bm::storeMap(db(), {sc, "S1"}, bytes, "site.dxf", QDateTime::currentDateTime());
    auto form = openEditor();
    kelb::BaseMapPage* p = page(*form);
    // Another user's program edits the scenario, or stores a map of its own, and has not committed yet.
    const struct {
        const char* table;
        const char* update;
        QString where;
    } cases[] = {
        {"SCENARIOS", "SC_DESCR = 'theirs'", QStringLiteral("SC_ID = %1").arg(sc)},
        {"SCENARIO_MAPS", "SM_DATA = null", QStringLiteral("SM_SC_ID = %1").arg(sc)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        kelb::test::IsqlSession other(dbPath);
        other.send(QStringLiteral("update %1 set %2 where %3;").arg(c.table, c.update, c.where));
        ASSERT_TRUE(other.waitForLock(c.table, c.where));
        boxes();
        dialogs.queueYes();
        p->btnDeleteMap->click();
        const QStringList shown = boxes();
        ASSERT_EQ(shown.size(), 2) << shown.join("|").toStdString();
        EXPECT_TRUE(kelb::test::showsLostRace(shown[1], "The map of scenario S1 could not be deleted",
                                              "concurrent transaction number"));
        other.finish();
        EXPECT_EQ(storedBytes(sc), bytes);
        EXPECT_EQ(mapColumns(sc)[3].toInt(), 1);
        EXPECT_EQ(p->dbSC_MAP_FILE_NAME->text(), "site.dxf");
    }
}

TEST_F(BaseMapPageTest, AnotherScenarioClearsTheViewAndTheEditorsOwnRefreshesDoNot) {
    addScenario("S2", 0, 1);
    auto form = openEditor();
    kelb::BaseMapPage* p = page(*form);
    const QString path = files.filePath("site.dxf");
    writeFile(path, "0\nSECTION\n2\nENTITIES\n0\nPOINT\n8\nA\n10\n1\n20\n2\n30\n0\n0\nENDSEC\n0\nEOF\n");
    int cleared = 0;
    QObject::connect(p, &kelb::BaseMapPage::mapCleared, [&] { ++cleared; });
    load(p, path);
    ASSERT_NE(p->CADImageInputMap(), nullptr);
    form->RefreshAfterChange();
    EXPECT_NE(p->CADImageInputMap(), nullptr);
    EXPECT_EQ(cleared, 0);
    choose(form->cxGrid1, "S2");
    EXPECT_EQ(p->CADImageInputMap(), nullptr);
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(p->dbSC_MAP_FILE_NAME->text().isEmpty());
    choose(form->cxGrid1, "S1");
    EXPECT_EQ(p->dbSC_MAP_FILE_NAME->text(), "site.dxf");
    // In a project without scenarios nothing is loaded.
    form.reset();
    g().CurrentProjectID = addProject("EMPTY");
    auto empty = openEditor();
    page(*empty)->btnLoadMapFromFile->click();
    page(*empty)->btnSaveMapToFile->click();
    page(*empty)->btnDeleteMap->click();
    const QString none = kelb::StandardMessageText(4, "Scenario").value();
    EXPECT_EQ(boxes(), (QStringList{none, none, none}));
}

TEST_F(BaseMapPageTest, WhatTheViewCannotShowIsNamedAfterTheMapIsShown) {
    const QString path = fixture("kinds_r2000");
    if (path.isEmpty())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    auto form = openEditor();
    kelb::BaseMapPage* p = page(*form);
    load(p, path);
    const QStringList shown = boxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(s(bm::kMsgLeftOut))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("INSERT")) << shown[0].toStdString();
    EXPECT_NE(p->CADImageInputMap(), nullptr);
    EXPECT_EQ(storedBytes(sc), readFile(path));
}

TEST_F(BaseMapPageTest, AnExportTheProgramCouldNotReadBackIsRefusedWithItsReasonBeforeItIsWritten) {
    // One open outline of identical vertices, each written in the same bytes: as many as keep
    // the drawing's file just under the largest DXF file read.
    const auto drawing = [](qint64 vertices) {
        auto d = std::make_shared<plat::cad::Drawing>();
        plat::cad::Polyline p;
        p.type = plat::cad::Polyline::Type::LwPolyline;
        p.vertices.assign(std::size_t(vertices),
                          plat::cad::Vertex{2512345.678901234, 7012345.678901234, 0, 0.1234567890123456,
                                            0.2512345678901234, 0.7512345678901234});
        d->add("Plan", std::move(p));
        return d;
    };
    const qint64 one = plat::cad::writtenDxfSize(*drawing(1));
    const qint64 each = plat::cad::writtenDxfSize(*drawing(2)) - one;
    const auto map = drawing((plat::cad::kMaxDxfBytes - one) / each + 1);
    const qint64 before = plat::cad::writtenDxfSize(*map);
    ASSERT_LE(before, plat::cad::kMaxDxfBytes);
    ASSERT_GT(before, plat::cad::kMaxDxfBytes - each);

    auto form = openEditor();
    kelb::BaseMapPage* p = page(*form);
    form->PageControl1->setCurrentWidget(form->tsMap);
    p->DNInputMap->setDrawing(map);
    ASSERT_EQ(p->CADImageInputMap(), map);
    // "Identify Open Polylines" moves the outline to a layer of its own, which the file must list.
    auto* tools = form->findChild<kelb::CadLayerTools*>(QStringLiteral("CadLayerTools"));
    ASSERT_NE(tools, nullptr);
    dialogs.queueYes();
    tools->btnEntities->click();
    QApplication::processEvents();
    const qint64 written = plat::cad::writtenDxfSize(*map);
    ASSERT_GT(written, plat::cad::kMaxDxfBytes);
    dialogs.clearShown();

    const QString target = files.filePath("export.dxf");
    dialogs.queuePath(target);
    p->btnExportInputMap->click();
    QApplication::processEvents();
    EXPECT_EQ(
        boxes(),
        QStringList{QStringLiteral("Error: Drawing export.dxf is not written: as a DXF file it would take %1 "
                                   "bytes, %2 more than the 256 MB (268435456 bytes) a DXF drawing may hold "
                                   "to be read again. Remove what is not needed from it (layers, entities) "
                                   "and write it again.")
                        .arg(written)
                        .arg(written - plat::cad::kMaxDxfBytes)});
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList()) << "no temporary file is left";
}

} // namespace

// The location map loaded offscreen in the real web engine: marker, title, zoom, background and bad codes.
#include "app/project_location.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

#include "app/kelb_context.h"
#include "app/project_location_core.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/user_folders.h"
#include "tests/support/form_gallery.h"
#include "tests/support/scripted_dialogs.h"

namespace {

/// Answers every request with one PNG tile and keeps the request lines.
class TileServer : public QTcpServer {
public:
    // Encodes the tile once into mPng; each request is then answered from those bytes, whatever
    // tile it asks for.
    TileServer() {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(70, 110, 70));
        QBuffer buffer(&mPng);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // Keeps the text before the first line break, such as "GET
                    // /9/141/192.png?key=k HTTP/1.1"; the tile test looks for the encoded key
                    // there.
                    requests << QString::fromLatin1(request.left(request.indexOf("\r\n")));
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(mPng.size()) + "\r\n\r\n" + mPng);
                    // Closes only after the bytes still waiting have been written, so the tile is
                    // not cut short.
                    socket->disconnectFromHost();
                });
                // Deleted later, not at once, because the socket is still emitting this signal
                // when the slot runs.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QStringList requests;

private:
    QByteArray mPng;
};

// Gives each test its own config folder and application context, with tile settings that lead
// nowhere unless the test writes others. openMap() passes the location through the globals and
// waits for the plot; ask() then reads the state of the live page back as JSON, and the tests
// compare that with what they put in.
class ProjectLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its own folder.
        ASSERT_TRUE(config.isValid());
        // Comes before writeSettings(), which asks MapSettingsFileName() where to write.
        plat::paths::setConfigFolderOverride(config.path());
        context = std::make_unique<kelb::AppContext>(dialogs);
        // A tile server nobody answers on: the machine may have no network at all.
        writeSettings("http://127.0.0.1:9/{z}/{x}/{y}.png?key={key}", "offline-key");
    }
    void TearDown() override {
        // The context goes first, while the config folder it was built with is still in force.
        context.reset();
        plat::paths::clearConfigFolderOverride();
    }

    void writeSettings(const QString& url, const QString& key) {
        // Loads before writing, so a second call in the same test replaces these two entries in
        // the existing file. The mode 0600 leaves it readable by its owner alone.
        plat::ini::IniFile ini = plat::ini::IniFile::load(kelb::MapSettingsFileName());
        ini.writeString("Map", "TileServerUrl", url);
        ini.writeString("Map", "ApiKey", key);
        ini.save(kelb::MapSettingsFileName(), 0600);
    }

    /// A map of project \p code at (\p latitude, \p longitude), shown and plotted.
    std::unique_ptr<TfrmProjLocation> openMap(const QString& code, double latitude, double longitude) {
        // The form's constructor is given only the context, so the location has to be in the
        // globals before the form is built.
        context->globals.MapProjectCode = code;
        context->globals.MapLatitude = latitude;
        context->globals.MapLongitude = longitude;
        auto form = std::make_unique<TfrmProjLocation>(*context);
        form->show();
        // Waits up to a minute, as the web engine has to start first. The failure is not fatal
        // because gtest's ASSERT macros need a function that returns void; the form is returned
        // either way.
        const bool plotted = QTest::qWaitFor([&] { return form->isPlotted(); }, 60000);
        EXPECT_TRUE(plotted) << "the map was not plotted";
        return form;
    }

    /// The page's answer to \p script (which evaluates to a JSON text).
    QJsonObject ask(TfrmProjLocation& form, const QString& script) {
        // The page answers from the event loop, after runJavaScript has returned, so the callback
        // fills these locals while qWaitFor keeps events running. Without an answer the result is
        // an empty object, whose fields read as 0, false or an empty string.
        QVariant result;
        bool done = false;
        form.TMSFNCGoogleMaps1->page()->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 30000)) << "no answer from the page";
        return QJsonDocument::fromJson(result.toString().toUtf8()).object();
    }

    QJsonObject markerState(TfrmProjLocation& form) {
        // Collects in one call what the tests compare. near and far are the smallest and largest
        // distance from the marker to a circle point, so both lying close to the radius proves it
        // for every point. The title is read twice, from the marker's options and from the icon
        // element, since the second is what the user sees. boldElements counts b elements and
        // images other than tiles, markers and shadows, which would appear if a project code were
        // taken as markup.
        return ask(form, R"(JSON.stringify((function () {
            var m = kelb.map, c = kelb.circle.getLatLngs(), b = kelb.circle.getBounds(), v = m.getBounds();
            var far = 0, near = 1e9;
            c.forEach(function (p) { var d = m.distance(kelb.marker.getLatLng(), p);
                                     far = Math.max(far, d); near = Math.min(near, d); });
            // Within the window, give or take the pixel Leaflet rounds the view's origin to.
            var size = m.getSize(), holds = c.every(function (p) {
                var q = m.latLngToContainerPoint(p);
                return q.x >= -1 && q.y >= -1 && q.x <= size.x + 1 && q.y <= size.y + 1; });
            var icons = document.querySelectorAll('.leaflet-marker-icon:not(.kelb-grid-label)');
            return { lat: kelb.marker.getLatLng().lat, lng: kelb.marker.getLatLng().lng,
                     title: kelb.marker.options.title, iconTitle: icons.length ? icons[0].getAttribute('title') : null,
                     markers: icons.length, circlePoints: c.length, near: near, far: far,
                     viewHoldsCircle: holds, dbg: [v.toBBoxString(), b.toBBoxString(), m.getSize().x, m.getSize().y].join(' '), zoom: m.getZoom(), fitZoom: m.getBoundsZoom(b),
                     gridLayers: kelb.grid.getLayers().length, injected: window.kelbInjected === undefined ? 0 : 1,
                     boldElements: document.querySelectorAll('b, img:not(.leaflet-tile):not(.leaflet-marker-icon)'
                                                             + ':not(.leaflet-marker-shadow)').length };
        })()))");
    }

    /// Saves what the map window shows, for a reviewer to look at.
    void savePicture(TfrmProjLocation& form, const QString& name) {
        // Gives the page half a second to paint, since it draws apart from the widget that is
        // grabbed.
        QTest::qWait(500);
        QDir().mkpath(KELB_TEST_OUTPUT_DIR "/map");
        const QString path = QDir(KELB_TEST_OUTPUT_DIR "/map").filePath(name);
        EXPECT_TRUE(form.grab().save(path)) << path.toStdString();
    }

    QTemporaryDir config;
    kelb::test::ScriptedDialogs dialogs;
    // Declared after dialogs, which it is built on: members are destroyed in reverse order, so the
    // dialogs outlast it.
    std::unique_ptr<kelb::AppContext> context;
};

TEST_F(ProjectLocationTest, MarkerTitledWithTheCodeAtTheLocationZoomedToTheCircleEvenOffline) {
    auto form = openMap("Alpha", 40.5, -80.25);
    const QJsonObject s = markerState(*form);
    EXPECT_DOUBLE_EQ(s["lat"].toDouble(), 40.5);
    EXPECT_DOUBLE_EQ(s["lng"].toDouble(), -80.25);
    EXPECT_EQ(s["title"].toString(), "Alpha");
    EXPECT_EQ(s["iconTitle"].toString(), "Alpha");
    EXPECT_EQ(s["markers"].toInt(), 1);
    EXPECT_EQ(s["circlePoints"].toInt(), kelb::kLocationCirclePoints);
    // Measured by Leaflet's own distance function, with one metre allowed for differences in
    // arithmetic.
    EXPECT_NEAR(s["near"].toDouble(), kelb::kLocationCircleRadiusMetres, 1.0);
    EXPECT_NEAR(s["far"].toDouble(), kelb::kLocationCircleRadiusMetres, 1.0);
    // Zoomed as closely as the whole circle allows.
    EXPECT_TRUE(s["viewHoldsCircle"].toBool());
    // getBoundsZoom gives the largest zoom at which the circle's bounds fit, so equality rules out
    // a view that holds the circle but is needlessly far out.
    EXPECT_EQ(s["zoom"].toInt(), s["fitZoom"].toInt());
    // The coordinate grid is drawn by the page itself and so must be there without any tiles.
    EXPECT_GT(s["gridLayers"].toInt(), 0);
    // No tiles without a tile server: the form says so, the rest of the map is there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->backgroundUnavailable(); }, 30000));
    EXPECT_EQ(form->lblMapStatus->text(), TfrmProjLocation::backgroundUnavailableText());
    bool plottedLogged = false;
    // Only the end of the line is compared, which leaves out whatever stands before the message.
    for (const QString& line : context->log.LogLines())
        plottedLogged |= line.endsWith("; Msg: Map plotted");
    EXPECT_TRUE(plottedLogged);
    savePicture(*form, "project_location_offline.png");
}

TEST_F(ProjectLocationTest, TheMapWindowAtEverySize) {
    auto form = openMap("Alpha", 40.5, -80.25);
    // Waits for the status text first, so that it does not change the layout halfway through the
    // gallery.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->backgroundUnavailable(); }, 30000));
    // Taken before the gallery runs, so the sizes below start from the size the form opened at.
    const QSize opening = form->size();
    const auto findings = kelb::test::runFormGallery(*form, QStringLiteral("frmProjLocation"));
    EXPECT_TRUE(findings.empty()) << kelb::test::describe(findings).toStdString();
    // The page draws in its own process and catches up with a new size a moment later: at each
    // size the map takes the whole view, and the gallery's picture is taken again once it has.
    for (const kelb::test::GallerySize& size : kelb::test::gallerySizes(opening)) {
        SCOPED_TRACE(size.name.toStdString());
        form->resize(size.size);
        const QSize view = form->TMSFNCGoogleMaps1->size();
        // Asks the page anew on each poll. ask() itself waits on the event loop, so the page can
        // go on handling the resize between polls.
        const auto mapSize = [&] {
            const QJsonObject s =
                ask(*form, "JSON.stringify({w: kelb.map.getSize().x, h: kelb.map.getSize().y})");
            return QSize(s["w"].toInt(), s["h"].toInt());
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return mapSize() == view; }, 30000))
            << "map " << mapSize().width() << " x " << mapSize().height() << ", view " << view.width()
            << " x " << view.height();
        QTest::qWait(1000);
        const QString path =
            QDir(kelb::test::galleryFolder()).filePath("frmProjLocation-" + size.name + ".png");
        EXPECT_TRUE(form->grab().save(path)) << path.toStdString();
    }
}

TEST_F(ProjectLocationTest, NoCoordinateLabelLiesUnderTheZoomButtonsAtAnySize) {
    auto form = openMap("Alpha", 40.5, -80.25);
    for (const kelb::test::GallerySize& size : kelb::test::gallerySizes(form->size())) {
        SCOPED_TRACE(size.name.toStdString());
        form->resize(size.size);
        const QSize view = form->TMSFNCGoogleMaps1->size();
        // Fatal, because labels measured before the map has its new size would be at the old
        // positions.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QJsonObject s =
                    ask(*form, "JSON.stringify({w: kelb.map.getSize().x, h: kelb.map.getSize().y})");
                return QSize(s["w"].toInt(), s["h"].toInt()) == view;
            },
            30000));
        // The map's size can be right a moment before the grid labels have moved to their new
        // places.
        QTest::qWait(300);
        // Compares each label's rectangle with the zoom and attribution controls. Two rectangles
        // overlap only if they do so both across and down; the strict comparisons let edges touch,
        // so a label starting at x = 40 beside a control ending at 40 is not reported.
        const QJsonObject s = ask(*form, R"(JSON.stringify((function () {
            var controls = Array.prototype.slice.call(
                document.querySelectorAll('.leaflet-control-zoom, .leaflet-control-attribution'));
            var labels = document.querySelectorAll('.kelb-grid-label');
            var under = [];
            labels.forEach(function (l) {
                var a = l.getBoundingClientRect();
                controls.forEach(function (c) {
                    var b = c.getBoundingClientRect();
                    if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                        under.push(l.textContent + ' under ' + c.className);
                });
            });
            return { labels: labels.length, zoom: document.querySelectorAll('.leaflet-control-zoom').length,
                     under: under.join('; ') };
        })()))");
        // With no labels or no zoom control the overlap list would be empty as well, so both are
        // checked to exist.
        EXPECT_GT(s["labels"].toInt(), 2);
        EXPECT_EQ(s["zoom"].toInt(), 1);
        EXPECT_EQ(s["under"].toString(), "");
    }
}

TEST_F(ProjectLocationTest, EscapeClosesTheMapWindow) {
    auto form = openMap("Alpha", 40.5, -80.25);
    // Where the user clicked last: the map itself has the keyboard.
    QWidget* map = form->TMSFNCGoogleMaps1->focusProxy() ? form->TMSFNCGoogleMaps1->focusProxy()
                                                         : form->TMSFNCGoogleMaps1;
    // The key goes to the widget that really receives typing, the view's focus proxy if it has
    // one. A key sent to the form would not show that Escape works while the map has the focus.
    map->setFocus();
    ASSERT_TRUE(form->isVisible());
    QTest::keyClick(map, Qt::Key_Escape);
    // Waited for, as the window may close only after further events have run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 5000)) << "Escape left the window open";
}

TEST_F(ProjectLocationTest, EveryOpeningShowsOneMarkerTitledWithItsCodeAsText) {
    struct Case {
        QString code;
        double latitude, longitude;
    };
    // Each code would do harm at a different point if it were pasted in unescaped: a closing
    // script tag ends the page's script, the img runs its error handler, and the quote and bracket
    // end a JavaScript string and call. The places lie in all four hemispheres and at 0, 0, where
    // a zero must not pass for a missing value.
    const Case cases[] = {
        {"Origin", 0.0, 0.0},
        {"It's \"quoted\"", -33.86, 151.2},
        {"<b>bold</b> & <i>more</i>", 64.1, -21.9},
        {"</script><script>window.kelbInjected = 1;</script>", 51.5, -0.12},
        {"<img src=x onerror=\"window.kelbInjected = 1\">", 35.7, 139.7},
        {"'); window.kelbInjected = 1; ('", -1.28, 36.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // The form is destroyed at the end of each round, so every case loads a fresh page on the
        // same context, and one marker means that none was carried over.
        auto form = openMap(c.code, c.latitude, c.longitude);
        const QJsonObject s = markerState(*form);
        EXPECT_DOUBLE_EQ(s["lat"].toDouble(), c.latitude);
        EXPECT_DOUBLE_EQ(s["lng"].toDouble(), c.longitude);
        EXPECT_EQ(s["title"].toString(), c.code);
        EXPECT_EQ(s["iconTitle"].toString(), c.code);
        EXPECT_EQ(s["markers"].toInt(), 1);
        EXPECT_TRUE(s["viewHoldsCircle"].toBool()) << s["dbg"].toString().toStdString();
        // The codes that carry script all set window.kelbInjected, so one flag shows whether any
        // of them ran.
        EXPECT_EQ(s["injected"].toInt(), 0);
        EXPECT_EQ(s["boldElements"].toInt(), 0);
        // Only the Origin case has latitude 0, so the picture is saved once.
        if (c.latitude == 0.0)
            savePicture(*form, "project_location_origin.png");
    }
}

TEST_F(ProjectLocationTest, BackgroundTilesComeFromTheTileServerWithTheKeyThatIsNeverLogged) {
    TileServer server;
    // No port is named, so the system picks a free one; the URL can be written only after this
    // call.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The characters &, + and / all change in the encoding, so the plain and the encoded key
    // differ: k&y+1/secret becomes k%26y%2B1%2Fsecret.
    const QString key = "k&y+1/secret";
    writeSettings(QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png?key={key}").arg(server.serverPort()),
                  key);
    context->globals.CfgDebug = true; // page console lines go to the log too
    auto form = openMap("Alpha", 40.5, -80.25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server.requests.isEmpty(); }, 30000));
    // Leaves time for a late tile failure to show before the background is checked.
    QTest::qWait(1000);
    EXPECT_FALSE(form->backgroundUnavailable());
    EXPECT_TRUE(form->lblMapStatus->text().isEmpty());
    ASSERT_FALSE(server.requests.isEmpty());
    // The blank after the key is the one before the HTTP version, so the match also proves that
    // nothing follows the key.
    EXPECT_TRUE(server.requests[0].contains("?key=k%26y%2B1%2Fsecret ")) << server.requests[0].toStdString();
    for (const QString& line : context->log.LogLines()) {
        // "secret" is part of both the plain and the encoded key, so this catches either; the next
        // check looks for the encoded beginning too.
        EXPECT_FALSE(line.contains("secret")) << line.toStdString();
        EXPECT_FALSE(line.contains("k%26y")) << line.toStdString();
    }
    savePicture(*form, "project_location_tiles.png");
}

TEST_F(ProjectLocationTest, OpeningTheMapAsRootNeverEndsTheProgram) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the web engine refuses its sandbox only to the root user";
    // A program of its own, started as the root user with nothing set up for the web engine's
    // sandbox: the map is plotted there and the program ends by itself, as a test run.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit what this process has set. Its own main then fills in the
    // Chromium flags again, as they are empty.
    environment.remove("QTWEBENGINE_DISABLE_SANDBOX");
    environment.remove("QTWEBENGINE_CHROMIUM_FLAGS");
    QProcess child;
    child.setProcessEnvironment(environment);
    // Puts the error output into the same text, so a failure message shows what the web engine
    // wrote.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter names one other test, so the child does not reach this one and start itself
    // again.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ProjectLocationTest."
                 "MarkerTitledWithTheCodeAtTheLocationZoomedToTheCircleEvenOffline"});
    // Longer than the child's own waits, which are 60, 30 and 30 seconds at most. Fatal, as there
    // is no exit status to check before the child has ended.
    ASSERT_TRUE(child.waitForFinished(180000));
    const QString out = QString::fromLocal8Bit(child.readAll());
    // Checked before the exit code, which means something only if the child did not crash.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // A filter that matches nothing can also end with exit code 0, so the output has to show that
    // one test ran.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

} // namespace

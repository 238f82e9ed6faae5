// The project location map: where the project lies, on a tile map with a coordinate grid.
#include "app/project_location.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <unistd.h>

#include "app/SPHTMLHelp.h"
#include "app/kelb_context.h"
#include "app/kelb_utils_forms.h"
#include "app/placeholder_form.h"
#include "app/project_location_core.h"

namespace {

/// Where Debian installs the Leaflet library (libjs-leaflet).
constexpr char kLeafletFolder[] = "/usr/share/javascript/leaflet/";

/// The map's page: console lines go to the log (with the map key taken out) only when debugging.
class MapPage : public QWebEnginePage {
public:
    MapPage(QWebEngineProfile* profile, kelb::AppContext& context, const QString& key, QObject* parent)
        : QWebEnginePage(profile, parent), mContext(context), mKey(key) {}

protected:
    // The map is the only page: a click on a link (the tile server's credit) never replaces it.
    bool acceptNavigationRequest(const QUrl&, NavigationType type, bool) override {
        return type != NavigationTypeLinkClicked;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                  const QString&) override {
        if (mContext.globals.CfgDebug)
            mContext.log.WriteDebugLog(QStringLiteral("Map page (line %1): ").arg(line) +
                                       kelb::withoutKey(message, mKey));
    }

private:
    kelb::AppContext& mContext;
    QString mKey;
};

/// The web engine's browser runs inside this program and refuses to start its sandbox for the
/// root user by ending the whole program. As root it starts without the sandbox, so the map can
/// show; every other user keeps it. Must run before the engine's first profile is made.
void allowWebEngineForRoot() {
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QString readResource(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

// The page is compiled into this static library; its resource must be registered by a call, made
// from the global namespace.
static void initMapResources() {
    Q_INIT_RESOURCE(project_location);
}

// --- bridge

ProjectLocationBridge::ProjectLocationBridge(TfrmProjLocation& form, const QString& tileUrl,
                                             const QString& attribution)
    : QObject(&form), mForm(form), mTileUrl(tileUrl), mAttribution(attribution) {
    setObjectName(QStringLiteral("bridge"));
}

double ProjectLocationBridge::defaultLatitude() const {
    return kelb::kDefaultMapLatitude;
}

double ProjectLocationBridge::defaultLongitude() const {
    return kelb::kDefaultMapLongitude;
}

double ProjectLocationBridge::defaultZoom() const {
    return kelb::kDefaultMapZoom;
}

void ProjectLocationBridge::mapInitialized() {
    mForm.TMSFNCGoogleMaps1MapInitialized();
}

void ProjectLocationBridge::plotted() {
    mForm.onPlotted();
}

void ProjectLocationBridge::tilesFailed() {
    mForm.onTilesFailed();
}

void ProjectLocationBridge::tileLoaded() {
    mForm.onTileLoaded();
}

// --- form

TfrmProjLocation::TfrmProjLocation(kelb::AppContext& context, QWidget* parent)
    : kelb::FormDialog(context, plat::ui::ShowRule::EveryShow, parent) {
    setObjectName(QStringLiteral("frmProjLocation"));
    setWindowTitle(QStringLiteral("Project Location"));
    allowWebEngineForRoot();
    // An off-the-record profile: no tiles, cookies or history are kept on disk.
    mProfile = new QWebEngineProfile(this);
    TMSFNCGoogleMaps1 = new QWebEngineView(this);
    TMSFNCGoogleMaps1->setObjectName(QStringLiteral("TMSFNCGoogleMaps1"));
    lblMapStatus = new QLabel(this);
    lblMapStatus->setObjectName(QStringLiteral("lblMapStatus"));
    lblMapStatus->setWordWrap(true);
    lblMapStatus->setTextFormat(Qt::PlainText);
    lblMapStatus->setContentsMargins(6, 3, 6, 3);
    // The status line keeps its height when its text comes and goes, so the map never shrinks
    // under the zoom it was fitted to.
    lblMapStatus->setFixedHeight(2 * lblMapStatus->fontMetrics().lineSpacing() + 8);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TMSFNCGoogleMaps1, 1);
    layout->addWidget(lblMapStatus);
    resize(835, 519);
    // The map's page takes the keys it is given, Escape too: the window closes on it all the same,
    // as every other window does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QDialog::reject);
    FormCreate();
}

TfrmProjLocation::~TfrmProjLocation() {
    FormDestroy();
}

QString TfrmProjLocation::backgroundUnavailableText() {
    return QStringLiteral("The background map is unavailable: the tile server could not be reached. "
                          "The project's marker, the 16 km circle and the coordinate grid are shown.");
}

void TfrmProjLocation::FormCreate() {
    installHelp(1140);
    guarded([&] {
        const kelb::MapSettings settings = kelb::ReadMapSettings();
        mKey = settings.ApiKey;
        auto* page = new MapPage(mProfile, mContext, mKey, TMSFNCGoogleMaps1);
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        TMSFNCGoogleMaps1->setPage(page);
        mBridge = new ProjectLocationBridge(
            *this, kelb::tileUrlWithKey(settings.TileServerUrl, settings.ApiKey), settings.TileAttribution);
        mChannel = new QWebChannel(this);
        mChannel->registerObject(QStringLiteral("bridge"), mBridge);
        page->setWebChannel(mChannel);
        // The page's own process may end (it crashed, or was refused its start): the form says so
        // instead of showing an empty map.
        connect(page, &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                    if (status == QWebEnginePage::NormalTerminationStatus)
                        return;
                    const QString text =
                        QStringLiteral("The map cannot be shown: its web engine process ended (code %1).")
                            .arg(code);
                    lblMapStatus->setText(text);
                    mContext.log.WriteDebugLog(QStringLiteral("Map: ") + text);
                });
        connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            if (!ok) {
                mContext.log.WriteDebugLog(QStringLiteral("Map: the map page could not be loaded"));
                emit pageFailed();
            }
        });
        loadPage();
    });
}

void TfrmProjLocation::loadPage() {
    initMapResources();
    const QString leaflet = QLatin1String(kLeafletFolder) + QStringLiteral("leaflet.js");
    const QString channelScript = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    const QString html = readResource(QStringLiteral(":/kelb/map/project_location.html"));
    if (!QFileInfo::exists(leaflet) || channelScript.isEmpty() || html.isEmpty()) {
        const QString text = QStringLiteral("The map cannot be shown: the map library is not installed (%1).")
                                 .arg(QFileInfo::exists(leaflet) ? QStringLiteral("Qt WebChannel") : leaflet);
        lblMapStatus->setText(text);
        mContext.log.WriteDebugLog(QStringLiteral("Map: ") + text);
        return;
    }
    // The channel's script runs before the page's own, which connects to the form through it.
    QWebEngineScript script;
    script.setName(QStringLiteral("qwebchannel"));
    script.setSourceCode(channelScript);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    TMSFNCGoogleMaps1->page()->scripts().insert(script);
    // Relative to Leaflet's folder, so the page finds its script, style sheet and marker pictures.
    TMSFNCGoogleMaps1->page()->setHtml(html, QUrl::fromLocalFile(QLatin1String(kLeafletFolder)));
}

void TfrmProjLocation::FormDestroy() {
    // The page goes before its profile.
    if (TMSFNCGoogleMaps1 && TMSFNCGoogleMaps1->page()) {
        QWebEnginePage* page = TMSFNCGoogleMaps1->page();
        TMSFNCGoogleMaps1->setPage(nullptr);
        delete page;
    }
}

void TfrmProjLocation::TMSFNCGoogleMaps1MapInitialized() {
    guarded([&] { PlotProjectLocation(); });
}

void TfrmProjLocation::PlotProjectLocation() {
    const kelb::KelbGlobals& g = mContext.globals;
    QVariantList circle;
    for (const kelb::GeoPoint& p :
         kelb::circleCoordinates(g.MapLatitude, g.MapLongitude, kelb::kLocationCircleRadiusMetres))
        circle << QVariant(QVariantList{p.latitude, p.longitude});
    // The page adds the marker, centres on it, draws the circle and zooms to its bounds in one go.
    emit mBridge->plotLocation(g.MapLatitude, g.MapLongitude, g.MapProjectCode, circle);
}

void TfrmProjLocation::onPlotted() {
    mPlotted = true;
    mContext.log.WriteDebugLog(QStringLiteral("Map plotted"));
    emit locationPlotted();
}

void TfrmProjLocation::onTilesFailed() {
    if (mBackgroundUnavailable)
        return;
    mBackgroundUnavailable = true;
    lblMapStatus->setText(backgroundUnavailableText());
    mContext.log.WriteDebugLog(QStringLiteral("Map: background map unavailable"));
}

void TfrmProjLocation::onTileLoaded() {
    mBackgroundUnavailable = false;
    lblMapStatus->clear();
}

void kelb::registerProjectLocationForm() {
    registerFormFactory(QStringLiteral("TfrmProjLocation"), [](AppContext& context, QWidget* parent) {
        return new TfrmProjLocation(context, parent);
    });
}

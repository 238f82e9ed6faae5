// The project location map: where the project lies, on a tile map with a coordinate grid.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/form_dialog.h"

class QLabel;
class QWebEngineView;
class QWebEngineProfile;
class QWebChannel;

namespace kelb {
struct AppContext;
/// Registers TfrmProjLocation with the form factory, so the projects form opens it by name.
void registerProjectLocationForm();
} // namespace kelb

class TfrmProjLocation;

/// What the map page and the form tell each other. The page reads the properties and connects to
/// plotLocation; values travel as data over the web channel, never as script text.
class ProjectLocationBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString tileUrl READ tileUrl CONSTANT)
    Q_PROPERTY(QString attribution READ attribution CONSTANT)
    Q_PROPERTY(double defaultLatitude READ defaultLatitude CONSTANT)
    Q_PROPERTY(double defaultLongitude READ defaultLongitude CONSTANT)
    Q_PROPERTY(double defaultZoom READ defaultZoom CONSTANT)
public:
    ProjectLocationBridge(TfrmProjLocation& form, const QString& tileUrl, const QString& attribution);

    QString tileUrl() const { return mTileUrl; }
    QString attribution() const { return mAttribution; }
    double defaultLatitude() const;
    double defaultLongitude() const;
    double defaultZoom() const;

    /// The page's map exists.
    Q_INVOKABLE void mapInitialized();
    /// The page has put the marker, the circle and the zoom in place.
    Q_INVOKABLE void plotted();
    /// A background tile could not be loaded (before any had been), or there is no tile server.
    Q_INVOKABLE void tilesFailed();
    /// A background tile was loaded.
    Q_INVOKABLE void tileLoaded();

signals:
    /// Asks the page to put a marker titled \p title at (\p latitude, \p longitude), draw the circle
    /// \p circle ([latitude, longitude] pairs) and zoom to its bounds.
    void plotLocation(double latitude, double longitude, const QString& title, const QVariantList& circle);

private:
    TfrmProjLocation& mForm;
    QString mTileUrl;
    QString mAttribution;
};

/// "Project Location": a map with a marker at the project's latitude and longitude (MapLatitude,
/// MapLongitude of the global state), titled with MapProjectCode, zoomed to the bounds of a 16,090 m
/// circle around it. The page uses the Leaflet library installed on the system; background tiles come
/// from the tile server of the map settings. Without them the marker, the circle and a coordinate grid
/// still show, and lblMapStatus says that the background map is unavailable.
class TfrmProjLocation : public kelb::FormDialog {
    Q_OBJECT
public:
    explicit TfrmProjLocation(kelb::AppContext& context, QWidget* parent = nullptr);
    ~TfrmProjLocation() override;

    QWebEngineView* TMSFNCGoogleMaps1 = nullptr;
    QLabel* lblMapStatus = nullptr;

    void FormCreate();
    void FormDestroy();
    void FormShow() override {}
    void FormActivate() {}
    void TMSFNCGoogleMaps1MapInitialized();

    /// Whether the page reported the plot done.
    bool isPlotted() const { return mPlotted; }
    /// Whether the page reported that background tiles could not be loaded.
    bool backgroundUnavailable() const { return mBackgroundUnavailable; }

    /// The text lblMapStatus shows while no background map is available.
    static QString backgroundUnavailableText();

signals:
    /// The marker, circle and zoom are in place (after "Map plotted" is logged).
    void locationPlotted();
    /// The page failed to load (the Leaflet library is missing, for example).
    void pageFailed();

private:
    friend class ProjectLocationBridge;
    void PlotProjectLocation();
    void onPlotted();
    void onTilesFailed();
    void onTileLoaded();
    void loadPage();

    QWebEngineProfile* mProfile = nullptr;
    QWebChannel* mChannel = nullptr;
    ProjectLocationBridge* mBridge = nullptr;
    QString mKey;
    bool mPlotted = false;
    bool mBackgroundUnavailable = false;
};

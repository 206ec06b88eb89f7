#pragma once

#include "app/PreviewImages.h"
#include "reallife/LocalWeather.h"
#include "reallife/RealScenery.h"
#include "ride/RideWeather.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pm {
class RealTrack;
}

// "--snapshots", "--traffic-previews" and "--real-previews": still images of the application in
// staged states. A preview-only ride session is driven through a fixed script; after each step
// the scene and the ride overlay are rendered offscreen, composed and written as a PNG file.
namespace pm::app {

enum class SnapshotSeries { main, traffic, realLife };

// The series of a command-line switch; none for any other text.
std::optional<SnapshotSeries> snapshotSeries(const QString &previewSwitch);

// Every image of a series, in order, with its ".png" suffix.
QStringList snapshotFiles(SnapshotSeries series);

inline constexpr QSize snapshotSize{1440, 850};
inline constexpr QSize compactSize{940, 632};

// Live weather around the sample route, as the Real Life series waits for it (the scenery is
// the controller's own). This base has none; the series' own sources are the controller's live
// weather.
class RealLifeSources
{
public:
    virtual ~RealLifeSources() = default;
    // Asks for weather around `position` metres along the route.
    virtual void update(const std::shared_ptr<const pm::RealTrack> &route, double position)
    {
        Q_UNUSED(route) Q_UNUSED(position)
    }
    virtual std::optional<pm::RideWeather> weather() const { return std::nullopt; }
    virtual QString weatherStatus() const { return QStringLiteral("Weather off"); }
};

struct SnapshotOptions
{
    SceneRender renderScene = renderSceneView;
    PreviewWaits waits = PreviewWaits::real();
    // Starts loading the sample route and reports the route, or a null route and the error,
    // later from the event loop. Empty: the application's "Hamburg.gpx".
    using RouteDone = std::function<void(std::shared_ptr<const pm::RealTrack> route, const QString &error)>;
    std::function<void(RouteDone done)> loadRoute;
    // Empty: the controller's live weather (`Game.conditions`).
    std::shared_ptr<RealLifeSources> realLife;
    // Where the controllers' live weather asks; absent: it asks nobody, so no weather arrives.
    std::optional<pm::WeatherSettings> weather;
    // How the controllers' scenery builds; empty: the tile client with the hosts of the settings.
    pm::RealScenery::MakeBuild sceneryBuild;
    // How long the sample route and the live sources may take, in seconds.
    double deadline = 35;
};

// What a run did.
struct SnapshotRun
{
    QStringList written; // files, in order
    QStringList skipped; // images of screens this application does not have
    QString line;        // the line for standard output (Real Life series), else empty
    QStringList warnings; // QML warnings of the overlay
};

// Renders the series into the folder (created when missing). Throws PreviewError on the first
// failure; the images written before it stay. Images of screens that do not exist here are
// skipped (their state changes still apply).
SnapshotRun renderSnapshots(SnapshotSeries series, const QString &folder, const SnapshotOptions &options = {});

// A number in its shortest form that reads back to the same value.
QString shortestNumber(double value);

} // namespace pm::app

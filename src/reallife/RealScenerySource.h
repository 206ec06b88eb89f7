#pragma once

#include "reallife/RealHeightTile.h"
#include "reallife/RealMapFeature.h"
#include "reallife/RealScenerySnapshot.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QSettings;

namespace pm {

class RealTrack;

// A map tile address in the Web Mercator scheme: x west to east, y north to south.
struct RealTileID {
    int z = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const RealTileID &, const RealTileID &) = default;
    friend auto operator<=>(const RealTileID &, const RealTileID &) = default;

    // Fractional tile coordinates (x, y) of a position at a zoom level.
    static std::pair<double, double> mercator(int zoom, double latitude, double longitude);
    // The tiles within a radius (metres, at most 0.499 tile widths) of a position, the tile
    // under the position first; rows beyond the poles are left out, columns wrap.
    static std::vector<RealTileID> cover(int zoom, double latitude, double longitude, double radius);
};

// Where the scenery's tiles come from. The origins are settings ("scenery/vectorTileOrigin",
// "scenery/terrainTileOrigin"); tests point them at fakes on 127.0.0.1.
struct SceneryHosts {
    QUrl vectorOrigin = QUrl(QStringLiteral("https://tiles.openfreemap.org"));
    QUrl terrainOrigin = QUrl(QStringLiteral("https://s3.amazonaws.com"));
    int requestTimeoutMs = 7000;   // idle time without bytes
    int resourceTimeoutMs = 10000; // whole request

    static SceneryHosts fromSettings(const QSettings &settings);
    // The TileJSON document's URL: the vector origin + "/planet".
    QUrl tileJSON() const;
    QUrl terrainTile(int z, int x, int y) const;
};

// The network side of the scenery: fetches the TileJSON document, vector map tiles and
// terrarium height tiles, one request at a time at least 0.35 s apart, backs off from hosts
// that refuse service, caps every reply while it arrives and keeps decoded tiles in memory.
// Lives on the scenery's worker thread; its calls block that thread (a local event loop).
// Failures throw RealTileException; cancellation throws TrackCancelledException.
class RealScenerySource {
public:
    static constexpr qint64 tileJSONLimit = 512000;
    static constexpr qint64 vectorTileLimit = 6000000;
    static constexpr qint64 terrainTileLimit = 1000000;
    static constexpr double requestSpacing = 0.35;
    static constexpr double longestWait = 2;
    static constexpr double templateLifetime = 86400;
    static constexpr const char *userAgent = "pedalmoor/0.1.0 Linux GPX scenery";

    // Wall time in seconds, and a wait of some seconds that ends early once cancelled.
    using Now = std::function<double()>;
    using Sleep = std::function<void(double seconds, const std::atomic<bool> *cancelled)>;

    explicit RealScenerySource(SceneryHosts hosts = {}, Now now = {}, Sleep sleep = {});
    ~RealScenerySource();

    QByteArray fetch(const QUrl &url, qint64 limit, const std::atomic<bool> *cancelled = nullptr);
    QString tileTemplate(const std::atomic<bool> *cancelled = nullptr);
    std::vector<RealMapFeature> vectorFeatures(int z, int x, int y, const RealTrack &track,
                                               const std::atomic<bool> *cancelled = nullptr);
    RealHeightTile heightTile(int z, int x, int y, const std::atomic<bool> *cancelled = nullptr);

    // One scenery build around the rider: fetches the map and terrain tiles around a point 90 m
    // ahead one at a time, skips tiles that failed in the last 40 s, keeps the caches to the 10
    // most recent tiles and meshes what it obtained. Nothing when cancelled, when the centre is
    // beyond the Web Mercator latitudes or when no tile was obtained. Never throws.
    static constexpr double vectorRadius = 495;
    static constexpr double terrainRadius = 770;
    static constexpr double unavailableFor = 40;
    static constexpr size_t recentTiles = 10;
    std::optional<RealScenerySnapshot> build(const RealTrack &track, int revision, double distance,
                                             const std::atomic<bool> *cancelled = nullptr);

    const SceneryHosts &hosts() const { return m_hosts; }
    double now() const { return m_now(); }

    // State the scenery build maintains (cache eviction, unavailable tiles, the cached frame).
    std::optional<QString> mapID;
    std::map<RealTileID, std::vector<RealMapFeature>> vectors;
    std::map<RealTileID, RealHeightTile> elevations;
    std::vector<RealTileID> recent;
    std::map<RealTileID, double> unavailable;
    // Visible for tests.
    double nextRequest = -1e300;
    std::map<QString, double> hostRetry;
    std::optional<QString> cachedTemplate;
    double templateDate = -1e300;

private:
    SceneryHosts m_hosts;
    Now m_now;
    Sleep m_sleep;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace pm

/*
 * Downloads map and height tiles over HTTP, decodes them and keeps the results in memory. A tile
 * request first looks in its cache, then goes through fetch, which spaces requests and avoids
 * hosts that recently failed, and then through boundedGet, which runs the transfer in a local
 * event loop. Vector tiles also need an address template, itself fetched and kept for a day. A
 * result is stored only after it has been decoded, so a failed or cancelled call adds no tile.
 * Failures and cancellation leave as exceptions.
 */
#include "reallife/RealScenerySource.h"

#include "reallife/RealTrack.h"
#include "reallife/RealTrackError.h"
#include "reallife/TileReader.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace pm {

namespace {

[[noreturn]] void unavailableTile() { throw RealTileException(RealTileError::unavailable); }

// A null flag means that the call can't be cancelled.
void checkCancel(const std::atomic<bool> *cancelled)
{
    if (cancelled && cancelled->load())
        throw TrackCancelledException();
}

double wallNow() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// Sleeps in slices of at most 20 ms, so cancellation is noticed soon. The flag is tested before
// the time, so even a wait of zero throws once cancelled.
void cancellableSleep(double seconds, const std::atomic<bool> *cancelled)
{
    const qint64 end = QDateTime::currentMSecsSinceEpoch() + qint64(std::ceil(seconds * 1000));
    for (;;) {
        checkCancel(cancelled);
        const qint64 left = end - QDateTime::currentMSecsSinceEpoch();
        if (left <= 0)
            return;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 20)));
    }
}

// "Retry-After" as a decimal number of seconds in the C locale; an HTTP date is no number.
std::optional<double> retryAfter(const QByteArray &header)
{
    const QByteArray text = header.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text.constData(), text.constData() + text.size(), value);
    // "120" is read whole; "120s" leaves a rest and is refused, as is "inf".
    if (result.ec != std::errc() || result.ptr != text.constData() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// One GET whose body is capped while it arrives: refused early on a larger Content-Length,
// aborted once the running count passes the cap. Redirects are not followed.
struct Reply {
    enum Outcome { done, tooLarge, failed, cancelled } outcome = done;
    // Empty when no HTTP status arrived. The body is complete only when the outcome is done.
    std::optional<int> status;
    QByteArray retryAfter;
    QByteArray body;
};

Reply boundedGet(QNetworkAccessManager &manager, const QUrl &url, qint64 limit, const SceneryHosts &hosts,
                 const std::atomic<bool> *cancelled)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(hosts.requestTimeoutMs);
    request.setRawHeader("User-Agent", RealScenerySource::userAgent);
    // A redirect comes back as its own 3xx status, which fetch turns into a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    Reply out;
    QEventLoop loop;
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    bool stopped = false;
    // The first reason wins. The flag is set before abort(), because abort() emits signals at once
    // and their handlers must already see the transfer as stopped.
    auto stop = [&](Reply::Outcome why) {
        if (stopped)
            return;
        stopped = true;
        out.outcome = why;
        reply->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        // A reply may come without this header, so the running count below is still needed.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            stop(Reply::tooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (stopped)
            return;
        // Reads at most one byte past the limit, enough to prove the excess: with a limit of 1000
        // and 900 bytes held, up to 101 more.
        const QByteArray chunk = reply->read(limit + 1 - out.body.size());
        out.body += chunk;
        if (out.body.size() > limit)
            stop(Reply::tooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The transfer timeout only measures idle time, so a slow trickle could go on forever; this
    // timer bounds the whole request.
    QTimer resource;
    resource.setSingleShot(true);
    QObject::connect(&resource, &QTimer::timeout, &loop, [&] { stop(Reply::failed); });
    resource.start(hosts.resourceTimeoutMs);
    QTimer watch;
    // Setting the atomic flag wakes no event loop, so it is polled every 20 ms.
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (cancelled && cancelled->load())
            stop(Reply::cancelled);
    });
    watch.start(20);
    // A reply that has already finished won't emit the signal that ends the loop.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    resource.stop();
    watch.stop();

    // Read before the early return, so that fetch still sees a 429 whose body was too large.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        out.status = status.toInt();
    out.retryAfter = reply->rawHeader("Retry-After");
    if (stopped)
        return out;
    // Picks up bytes that no readyRead delivered, under the same cap.
    if (reply->isOpen()) {
        out.body += reply->read(limit + 1 - out.body.size());
        if (out.body.size() > limit) {
            out.outcome = Reply::tooLarge;
            return out;
        }
    }
    // A transport failure or time-out, also one after a 200 status line.
    if (reply->error() != QNetworkReply::NoError && (!out.status || *out.status == 200))
        out.outcome = Reply::failed;
    return out;
}

} // namespace

// The world is n = 2^zoom tiles wide. At zoom 2, latitude 0 and longitude 90 give x = 270 / 360 *
// 4 = 3 and y = 2. Latitudes are clamped to the edge of the square map, since the projection grows
// without bound towards the poles. A zoom outside 0 to 63 yields (0, 0).
std::pair<double, double> RealTileID::mercator(int zoom, double latitude, double longitude)
{
    const double n = zoom >= 64 || zoom < 0 ? 0.0 : std::ldexp(1.0, zoom);
    const double phi = std::clamp(latitude, -85.051128, 85.051128) * std::numbers::pi / 180;
    return {(longitude + 180) / 360 * n, (1 - std::asinh(std::tan(phi)) / std::numbers::pi) * 0.5 * n};
}

// A missing key keeps the built-in origin; the timeouts are not read from the settings.
SceneryHosts SceneryHosts::fromSettings(const QSettings &settings)
{
    SceneryHosts hosts;
    hosts.vectorOrigin = QUrl(settings.value(QStringLiteral("scenery/vectorTileOrigin"), hosts.vectorOrigin.toString()).toString());
    hosts.terrainOrigin = QUrl(settings.value(QStringLiteral("scenery/terrainTileOrigin"), hosts.terrainOrigin.toString()).toString());
    return hosts;
}

QUrl SceneryHosts::tileJSON() const { return QUrl(vectorOrigin.toString() + QStringLiteral("/planet")); }

QUrl SceneryHosts::terrainTile(int z, int x, int y) const
{
    return QUrl(terrainOrigin.toString() + QStringLiteral("/elevation-tiles-prod/terrarium/%1/%2/%3.png").arg(z).arg(x).arg(y));
}

// An empty clock or sleep function is replaced by the real one, so both can be called without a
// check.
RealScenerySource::RealScenerySource(SceneryHosts hosts, Now now, Sleep sleep)
    : m_hosts(std::move(hosts))
    , m_now(now ? std::move(now) : Now(wallNow))
    , m_sleep(sleep ? std::move(sleep) : Sleep(cancellableSleep))
{
}

RealScenerySource::~RealScenerySource() = default;

// Returns a body only for a complete reply with status 200; everything else throws.
QByteArray RealScenerySource::fetch(const QUrl &url, qint64 limit, const std::atomic<bool> *cancelled)
{
    const QString host = url.host();
    if (host.isEmpty())
        unavailableTile();
    // Tested before the wait, so a blocked host costs neither time nor a request slot.
    if (auto blocked = hostRetry.find(host); blocked != hostRetry.end() && m_now() < blocked->second)
        unavailableTile();
    // If the next slot is at 10.35 and it is 10.10, this sleeps 0.25 s. The cap keeps a wall clock
    // that was set back from causing a long wait.
    const double wait = nextRequest - m_now();
    if (wait > 0)
        m_sleep(std::min(wait, longestWait), cancelled);
    checkCancel(cancelled);
    // Set before the transfer, so the spacing runs from start to start and failed requests count
    // too.
    nextRequest = m_now() + requestSpacing;
    if (!m_manager) // made on first use, in the thread that uses it
        m_manager = std::make_unique<QNetworkAccessManager>();
    const Reply reply = boundedGet(*m_manager, url, limit, m_hosts, cancelled);
    // Cancellation can arrive after the last poll, so the flag is read again. It goes first so
    // that a cancelled transfer doesn't block the host.
    if (reply.outcome == Reply::cancelled || (cancelled && cancelled->load()))
        throw TrackCancelledException();
    if (reply.outcome == Reply::failed) {
        hostRetry[host] = m_now() + 40;
        unavailableTile();
    }
    if (reply.status) {
        const int status = *reply.status;
        if (status == 429 || status >= 500) {
            // The pause is held between 40 s and a day: "5" becomes 40, "120" stays 120 and
            // "200000" becomes 86400. Other statuses, such as 404, fail this request without
            // blocking the host.
            const double s = retryAfter(reply.retryAfter).value_or(40);
            hostRetry[host] = m_now() + std::clamp(s, 40.0, 86400.0);
        } else if (status == 200 && reply.outcome == Reply::done) {
            return reply.body;
        }
    }
    unavailableTile();
}

// If a refresh fails, the old template and its date stay as they are, so the next call tries
// again.
QString RealScenerySource::tileTemplate(const std::atomic<bool> *cancelled)
{
    if (cachedTemplate && m_now() - templateDate < templateLifetime)
        return *cachedTemplate;
    const QUrl tileJSON = m_hosts.tileJSON();
    const QByteArray data = fetch(tileJSON, tileJSONLimit, cancelled);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        unavailableTile();
    const QJsonValue tiles = document.object().value(QStringLiteral("tiles"));
    if (!tiles.isArray())
        unavailableTile();
    const QJsonArray list = tiles.toArray();
    if (list.isEmpty() || !list.first().isString())
        unavailableTile();
    const QString first = list.first().toString();
    // The template must lie below the TileJSON address, so the server's answer can't send tile
    // requests elsewhere. For an origin plus "/planet", the same address plus
    // "/v1/{z}/{x}/{y}.pbf" passes.
    if (!first.startsWith(tileJSON.toString() + QLatin1Char('/')) || !first.endsWith(QStringLiteral("/{z}/{x}/{y}.pbf")))
        unavailableTile();
    cachedTemplate = first;
    templateDate = m_now();
    return first;
}

// The cache key is z, x and y without the track, so a hit returns features decoded with the track
// of the earlier call. The cache must be cleared before another track is used.
std::vector<RealMapFeature> RealScenerySource::vectorFeatures(int z, int x, int y, const RealTrack &track,
                                                               const std::atomic<bool> *cancelled)
{
    const RealTileID id{z, x, y};
    if (auto cached = vectors.find(id); cached != vectors.end())
        return cached->second;
    QString address = tileTemplate(cancelled);
    address.replace(QStringLiteral("{z}"), QString::number(z));
    address.replace(QStringLiteral("{x}"), QString::number(x));
    address.replace(QStringLiteral("{y}"), QString::number(y));
    const QUrl url(address, QUrl::StrictMode);
    // The template was checked as text; this compares the host as the URL parser reads it.
    if (!url.isValid() || url.host() != m_hosts.vectorOrigin.host())
        unavailableTile();
    const QByteArray data = fetch(url, vectorTileLimit, cancelled);
    // Spares the decoding when cancellation came in after the download.
    checkCancel(cancelled);
    auto features = TileReader::features(data, z, x, y, track, cancelled);
    vectors[id] = features;
    return features;
}

// Works like vectorFeatures but needs no template and no track, so its cached tiles hold for every
// route.
RealHeightTile RealScenerySource::heightTile(int z, int x, int y, const std::atomic<bool> *cancelled)
{
    const RealTileID id{z, x, y};
    if (auto cached = elevations.find(id); cached != elevations.end())
        return cached->second;
    const QUrl url = m_hosts.terrainTile(z, x, y);
    if (!url.isValid())
        unavailableTile();
    const QByteArray data = fetch(url, terrainTileLimit, cancelled);
    checkCancel(cancelled);
    // Decoding comes before the cache entry is made, so an exception here leaves no entry behind.
    RealHeightTile tile = RealHeightTile::terrarium(data);
    elevations[id] = tile;
    return tile;
}

} // namespace pm

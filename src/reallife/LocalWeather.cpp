/*
 * Polls a forecast service for the weather along a route and holds on to the last good reading.
 * Each update first drops a stale or distant reading, then decides from the time stamp, the
 * failure flag and the distance moved whether to start a request. A request ends in finish, which
 * stores the reading with its position or marks a failure. The reply pointer ties these steps
 * together: while it is set no second request starts, and a reply that no longer matches it is
 * ignored.
 */
#include "reallife/LocalWeather.h"

#include "reallife/RealTrack.h"
#include "reallife/WeatherRules.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

#include <cmath>

namespace pm {

namespace {

constexpr double maxAge = 3600;      // s: an older reading is dropped
constexpr double maxAway = 15000;    // m from `at`: the reading is dropped
constexpr double refresh = 900;      // s between requests in place
constexpr double movedWait = 60;     // s between requests once the rider moved on
// m from the place of the last good reading; from here on the wait falls from 900 s to 60 s.
constexpr double movedDistance = 5000;
constexpr double failedWait = 120;   // s after a failed request

} // namespace

WeatherSettings WeatherSettings::fromSettings(const QSettings &settings)
{
    WeatherSettings out;
    out.origin = QUrl(settings.value(QStringLiteral("weather/origin"), out.origin.toString()).toString());
    return out;
}

LocalWeather::LocalWeather(QNetworkAccessManager *network, WeatherSettings settings, Now now, QObject *parent)
    : QObject(parent), m_network(network), m_settings(std::move(settings)), m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTimeUtc(); };
}

LocalWeather::~LocalWeather()
{
    if (m_request) {
        QNetworkReply *reply = std::exchange(m_request, nullptr);
        // abort emits finished, so the connections are cut first; otherwise finish would run on an
        // object that is being destroyed.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void LocalWeather::update(const RealTrack &route, double position)
{
    if (!m_trackID || *m_trackID != route.id()) {
        reset();
        m_trackID = route.id();
    }
    const QDateTime now = m_now();
    // This comes before the check for a running request, so an outdated reading disappears even
    // while its replacement is still under way.
    if (m_current) {
        const double age = double(m_current->time.msecsTo(now)) / 1000;
        if (age > maxAge || std::abs(position - m_at) > maxAway)
            setCurrent(std::nullopt);
    }
    if (m_request)
        return;
    // An invalid stamp counts as infinitely long ago, which makes the first request on a route due
    // at once.
    const double elapsed = m_stamp.isValid() ? double(m_stamp.msecsTo(now)) / 1000 : INFINITY;
    // With a good reading 70 s after the last start, a rider 6000 m away gets a new request, while
    // one 4000 m away waits for the full 900 s. After a failure only the 120 s count, whatever the
    // distance.
    const bool due = m_failed ? elapsed >= failedWait
                              : elapsed >= refresh || (elapsed >= movedWait && std::abs(position - m_at) >= movedDistance);
    if (due)
        start(route, position, now);
}

void LocalWeather::start(const RealTrack &route, double position, const QDateTime &now)
{
    // Stamped at the start, so the waits run from one start to the next, however long the reply
    // takes.
    m_stamp = now;
    const RealTrack::Pose pose = route.pose(position);
    // Scene z grows to the south, so it is negated to get the north coordinate of the map plane.
    const GeoPoint where = route.map().geoPoint({pose.position.x, -pose.position.z}, pose.position.y);
    setStatus(updating);
    // The manager is not owned and may be gone; this then counts as a failed request and is tried
    // again after 120 s.
    if (!m_network) {
        finish(nullptr, position);
        return;
    }
    QNetworkRequest request(weather::forecastURL(m_settings.origin, where.latitude, where.longitude));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // A redirect is a reply other than 200: it fails rather than sending the rider's location on.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_settings.timeoutMs);
    QNetworkReply *reply = m_network->get(request);
    m_request = reply;
    m_received = 0;
    // The cap holds while bytes arrive: an announced or running size at the cap ends the reply.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply] {
        // A reply without a length header reads as 0 here and is left to the running count below.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() >= WeatherSettings::maxBody)
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        m_received = received;
        if (received >= WeatherSettings::maxBody)
            reply->abort();
    });
    // The captured position is the one the forecast was asked for, not where the rider is when the
    // reply arrives.
    connect(reply, &QNetworkReply::finished, this, [this, reply, position] { finish(reply, position); });
}

void LocalWeather::finish(QNetworkReply *reply, double position)
{
    if (reply && reply != m_request)
        return; // cancelled
    std::optional<RideWeather> reading;
    if (reply) {
        const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reply->error() == QNetworkReply::NoError && status.isValid() && status.toInt() == 200
            && body.size() < WeatherSettings::maxBody)
            reading = weather::decode(body, m_now());
        // Cleared before any signal goes out, so that a slot sees requesting() as false and a
        // later update can start again.
        m_request = nullptr;
        reply->deleteLater();
    }
    if (reading) {
        m_at = position;
        m_failed = false;
        setCurrent(reading);
        setStatus(source);
    } else {
        // The old reading and its place stay; update drops them once they are too old or too far
        // away.
        m_failed = true;
        setStatus(m_current ? lastUpdate : unavailable);
    }
}

void LocalWeather::reset()
{
    if (m_request) {
        QNetworkReply *reply = std::exchange(m_request, nullptr);
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_trackID.reset();
    setCurrent(std::nullopt);
    setStatus(off);
    // With the stamp invalid the next request is due before the distance is looked at, so the old
    // m_at does no harm.
    m_stamp = QDateTime();
    m_failed = false;
}

void LocalWeather::setCurrent(std::optional<RideWeather> reading)
{
    m_current = std::move(reading);
    emit currentChanged();
}

void LocalWeather::setStatus(const QString &status)
{
    m_status = status;
    emit statusChanged();
}

} // namespace pm

#pragma once

#include "ride/RideWeather.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSettings;

namespace pm {

class RealTrack;

// Where the forecast service is and how long a request may take. The host is a setting; tests
// point it at a fake on 127.0.0.1.
struct WeatherSettings {
    QUrl origin = QUrl(QStringLiteral("https://api.open-meteo.com"));
    int timeoutMs = 12000;
    static constexpr qint64 maxBody = 65536; // a body of this many bytes or more fails

    // The origin of the setting "weather/origin", the public service without it.
    static WeatherSettings fromSettings(const QSettings &settings);
};

// The live weather of a route ride: decides when to ask the forecast service for the weather
// at the rider's approximate location and keeps the last good reading. Main thread only.
class LocalWeather : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool hasReading READ hasReading NOTIFY currentChanged)

public:
    using Now = std::function<QDateTime()>;

    static inline const QString off = QStringLiteral("Weather off");
    static inline const QString updating = QStringLiteral("Updating weather…");
    static inline const QString source = QStringLiteral("Open-Meteo");
    static inline const QString unavailable = QStringLiteral("Weather unavailable · calm");
    static inline const QString lastUpdate = QStringLiteral("Last weather update");

    // `network` carries the requests (not owned); `now` is the wall clock.
    LocalWeather(QNetworkAccessManager *network, WeatherSettings settings = {}, Now now = {},
                 QObject *parent = nullptr);
    ~LocalWeather() override;

    const std::optional<RideWeather> &current() const { return m_current; }
    bool hasReading() const { return m_current.has_value(); }
    const QString &status() const { return m_status; }
    bool requesting() const { return m_request != nullptr; }
    double at() const { return m_at; }

    // Called on every ride tick with the route and the rider's position on it (m).
    void update(const RealTrack &route, double position);
    // Drops the route, the reading and any running request; `at` keeps its value.
    void reset();

signals:
    void currentChanged();
    void statusChanged();

private:
    void start(const RealTrack &route, double position, const QDateTime &now);
    void finish(QNetworkReply *reply, double position);
    void setCurrent(std::optional<RideWeather> reading);
    void setStatus(const QString &status);

    QPointer<QNetworkAccessManager> m_network;
    WeatherSettings m_settings;
    Now m_now;
    std::optional<RideWeather> m_current;
    QString m_status = off;
    std::optional<QString> m_trackID;
    QDateTime m_stamp; // invalid: the distant past
    double m_at = 0;
    bool m_failed = false;
    QNetworkReply *m_request = nullptr;
    qint64 m_received = 0;
};

} // namespace pm

#pragma once

#include "earth/EarthChips.h"
#include "earth/EarthRiders.h"
#include "earth/EarthSession.h"
#include "earth/TrackMapView.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pm::earth {

// The chips and weather particles of a ride on a route, for QML: refreshed whenever the session
// announces a change.
class EarthRide : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::earth::EarthSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool reading READ reading NOTIFY changed)
    Q_PROPERTY(bool showStatus READ showStatus NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString temperature READ temperature NOTIFY changed)
    Q_PROPERTY(QString wind READ wind NOTIFY changed)
    Q_PROPERTY(double windRotation READ windRotation NOTIFY changed)
    Q_PROPERTY(QString windWord READ windWord NOTIFY changed)
    Q_PROPERTY(QString clock READ clock NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString elevation READ elevation NOTIFY changed)
    Q_PROPERTY(QString area READ area NOTIFY changed)
    Q_PROPERTY(QString sceneryStatus READ sceneryStatus NOTIFY changed)
    Q_PROPERTY(QColor sceneryDot READ sceneryDot NOTIFY changed)
    Q_PROPERTY(bool particles READ particles NOTIFY changed)
    Q_PROPERTY(double precipitation READ precipitation NOTIFY changed)
    Q_PROPERTY(double windSpeed READ windSpeed NOTIFY changed)
    Q_PROPERTY(double windFrom READ windFrom NOTIFY changed)
    Q_PROPERTY(int code READ code NOTIFY changed)
    Q_PROPERTY(double heading READ heading NOTIFY changed)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY changed)
    Q_PROPERTY(bool expandedMap READ expandedMap NOTIFY changed)
    Q_PROPERTY(QVariant route READ route NOTIFY changed)
    Q_PROPERTY(double position READ position NOTIFY changed)
    Q_PROPERTY(QString routeName READ routeName NOTIFY changed)
    Q_PROPERTY(QString routeStats READ routeStats NOTIFY changed)
    Q_PROPERTY(bool preview READ preview NOTIFY changed)
    Q_PROPERTY(QString remaining READ remaining NOTIFY changed)
    Q_PROPERTY(bool canShare READ canShare NOTIFY changed)
    Q_PROPERTY(bool shareLocation READ shareLocation WRITE setShareLocation NOTIFY changed)
    Q_PROPERTY(QString roomHeading READ roomHeading NOTIFY changed)
    Q_PROPERTY(QString shareCaption READ shareCaption NOTIFY changed)
    Q_PROPERTY(QString shareLabel READ shareLabel NOTIFY changed)
    Q_PROPERTY(QVariant streets READ streets NOTIFY changed)
    Q_PROPERTY(QVariant others READ others NOTIFY changed)
    Q_PROPERTY(bool showRiders READ showRiders NOTIFY changed)
    Q_PROPERTY(QString riders READ riders NOTIFY changed)
    Q_PROPERTY(QVariant markers READ markers NOTIFY changed)
    Q_PROPERTY(pm::earth::EarthRiders *riderRows READ riderRows CONSTANT)

public:
    using QObject::QObject;

    EarthSession *session() const { return m_session; }
    void setSession(EarthSession *session);

    bool reading() const { return m_texts.reading; }
    bool showStatus() const { return m_texts.showStatus; }
    QString symbol() const { return m_texts.symbol; }
    QString temperature() const { return m_texts.temperature; }
    QString wind() const { return m_texts.wind; }
    double windRotation() const { return m_texts.windRotation; }
    QString windWord() const { return m_texts.windWord; }
    QString clock() const { return m_texts.clock; }
    QString status() const { return m_texts.status; }
    QString elevation() const { return m_texts.elevation; }
    QString area() const { return m_texts.area; }
    QString sceneryStatus() const { return m_texts.sceneryStatus; }
    // Mint while a scenery snapshot exists, else the warm yellow.
    QColor sceneryDot() const;
    double heading() const { return m_texts.heading; }
    // Rain or snow streaks: a reading with precipitation while the ride is live.
    bool particles() const { return m_particles; }
    double precipitation() const { return m_weather ? m_weather->precipitation : 0; }
    double windSpeed() const { return m_weather ? m_weather->wind : 0; }
    double windFrom() const { return m_weather ? m_weather->from : 0; }
    int code() const { return m_weather ? m_weather->code : 0; }
    double elapsed() const { return m_elapsed; }
    bool expandedMap() const { return m_session && m_session->expandedMap(); }
    QVariant route() const { return QVariant::fromValue(m_route); }
    double position() const { return m_position; }
    QString routeName() const;
    // Length, climb: "5.34 km  ·  ↑ 9 m".
    QString routeStats() const;
    bool preview() const { return m_session && m_session->preview(); }
    // The rider's place on the globe (degrees).
    double latitude() const { return m_latitude; }
    double longitude() const { return m_longitude; }
    // "%.2f km left  ·  %d W".
    QString remaining() const { return m_remaining; }

    // The sharing switch is offered in a room other than the public one of a session that can
    // ride online.
    bool canShare() const;
    bool shareLocation() const { return m_session && m_session->shareLocation(); }
    void setShareLocation(bool on);
    // "ROOM  ·  " and the room's label while sharing, else "PRIVATE VIEW".
    QString roomHeading() const;
    // The caption under the switch, or the hint where there is no switch.
    QString shareCaption() const;
    // The settings' switch: "Share virtual position in " and the room's label.
    QString shareLabel() const;

    // The scenery snapshot's streets for the maps (none before the first snapshot) and the other
    // riders' shared positions.
    QVariant streets() const { return QVariant::fromValue(m_streets); }
    QVariant others() const { return QVariant::fromValue(m_others); }
    // The riders chip: shown while the rider shares their position, with the riders sharing.
    bool showRiders() const { return m_texts.sharing; }
    QString riders() const { return m_texts.riders; }
    // The world map's markers: the rider ("me", "You") first, then the others; and the same as
    // the live map sheet's rows.
    QVariant markers() const { return QVariant::fromValue(m_rows.markers()); }
    EarthRiders *riderRows() { return &m_rows; }

    // The map chip: opens or closes the live map sheet.
    Q_INVOKABLE void toggleMap();

signals:
    void sessionChanged();
    void changed();

private:
    void refresh();

    QPointer<EarthSession> m_session;
    EarthChipTexts m_texts;
    std::optional<RideWeather> m_weather;
    bool m_particles = false;
    double m_elapsed = 0;
    std::shared_ptr<const RealTrack> m_route;
    double m_position = 0;
    double m_latitude = 0;
    double m_longitude = 0;
    QString m_remaining;
    std::shared_ptr<const MapStreets> m_streets;
    QList<RealLocation> m_others;
    EarthRiders m_rows;
};

} // namespace pm::earth

/*
 * Caches what QML shows of a session's ride and draws the precipitation streaks. Each change
 * signal of the session runs refresh, which copies ride, weather, scenery and riders into members
 * and then emits changed once. Sharing, room and map getters ask the session directly, and the
 * setters pass their value on to it. The particle item holds no ride: it paints from its own input
 * properties.
 */
#include "earth/EarthRide.h"
#include "earth/WeatherParticles.h"
#include "earth/RealLifePane.h"
#include "earth/RealLifeTexts.h"
#include "reallife/RealScenerySnapshot.h"
#include "reallife/RealTrack.h"

#include "reallife/WeatherRules.h"
#include "ride/FixedText.h"
#include "ride/Ride.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace pm::earth {

void EarthRide::setSession(EarthSession *session)
{
    if (session == m_session)
        return;
    // The old session must be disconnected first, or its changes would go on triggering refresh
    // for the new one.
    if (m_session)
        m_session->disconnect(this);
    m_session = session;
    if (m_session)
        connect(m_session, &EarthSession::changed, this, &EarthRide::refresh);
    emit sessionChanged();
    refresh();
}

void EarthRide::refresh()
{
    // Without a session the cached values stay as they were.
    if (!m_session)
        return;
    const pm::Ride &ride = m_session->ride();
    const auto snapshot = m_session->scenerySnapshot();
    // Fetched before the chip texts, which need the number of other riders.
    m_others = m_session->locations();
    m_texts = chipTexts(ride, m_session->liveEarth(), m_session->weatherStatus(),
                        {m_session->sceneryStatus(), snapshot.get()}, {m_session->shareLocation(), m_others.size()});
    // This pointer aims at the streets but shares ownership of the whole snapshot, so a map
    // holding it keeps the snapshot alive after the session moves on to another.
    m_streets = snapshot ? std::shared_ptr<const MapStreets>(snapshot, &snapshot->mapRoads) : nullptr;
    m_weather = ride.weather;
    m_particles = ride.weather && ride.weather->precipitation > 0 && m_session->rideIsLive();
    m_elapsed = ride.elapsed;
    m_route = ride.world.track();
    m_position = ride.coursePosition();
    if (m_route) {
        const RealTrack::Pose pose = m_route->pose(m_position);
        // The map plane counts north as positive while the world's z runs south, hence the sign
        // change. Without a route, position on the globe and remaining text keep their last
        // values.
        const GeoPoint at = m_route->map().geoPoint({pose.position.x, -pose.position.z}, pose.position.y);
        m_latitude = at.latitude;
        m_longitude = at.longitude;
        m_remaining = fixedText((m_route->length() - m_position) / 1000, 2) + QStringLiteral(" km left  ·  ")
            + QString::number(ride.watts) + QStringLiteral(" W");
    }
    QList<RealLocation> markers;
    markers.reserve(m_others.size() + 1);
    // The rider goes first under the reserved id, which the world map uses to pick the accent
    // colour.
    markers.append({texts::meID, texts::you, m_latitude, m_longitude, m_route ? m_route->id() : QString()});
    markers.append(m_others);
    m_rows.setMarkers(markers, m_route ? m_route->id() : QString(), routeName());
    emit changed();
}

QColor EarthRide::sceneryDot() const { return m_texts.sceneryReady ? pm::ui::Palette::mint() : pm::ui::Palette::gold(); }

QString EarthRide::routeName() const { return m_route ? m_route->name() : QString(); }

QString EarthRide::routeStats() const { return m_route ? RealLifePane::subtitle(m_route) : QString(); }


bool EarthRide::canShare() const { return m_session && m_session->canRideOnline() && !m_session->room().isEmpty(); }

void EarthRide::setShareLocation(bool on)
{
    // Writing the current value is dropped here, so a switch bound to the property does not call
    // the session again.
    if (m_session && on != m_session->shareLocation())
        m_session->setShareLocation(on);
}

QString EarthRide::roomHeading() const
{
    return shareLocation() ? texts::roomHeading + m_session->roomLabel() : texts::privateView;
}

QString EarthRide::shareCaption() const
{
    // Checked before the sharing state: where no switch is offered, the hint shows even if sharing
    // is on.
    if (!canShare())
        return texts::sharingHint;
    return shareLocation() ? texts::sharingOn : texts::sharingOff;
}

QString EarthRide::shareLabel() const { return m_session ? texts::shareIn + m_session->roomLabel() : QString(); }

void EarthRide::toggleMap()
{
    if (m_session)
        m_session->setExpandedMap(!m_session->expandedMap());
}

WeatherParticles::WeatherParticles(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Lets clicks and hovering pass through to the items beneath the streaks.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    connect(this, &WeatherParticles::inputChanged, this, [this] { update(); });
}

void WeatherParticles::paint(QPainter *painter)
{
    // Rebuilds just the reading's fields that the streaks and the snow test are given here; the
    // others keep their defaults.
    RideWeather w;
    w.precipitation = m_precipitation;
    w.wind = m_wind;
    w.from = m_from;
    w.code = m_code;
    const auto streaks = weather::streaks(w, m_heading, m_time, width(), height());
    if (streaks.empty())
        return;
    QPainterPath path;
    for (const auto &s : streaks) {
        path.moveTo(s.x1, s.y1);
        path.lineTo(s.x2, s.y2);
    }
    const bool snow = weather::snows(w);
    // Snow gets a pen 2 wide at 70 % white, rain 1 wide at 32 %.
    QPen pen(QColor::fromRgbF(1, 1, 1, snow ? 0.70f : 0.32f), snow ? 2 : 1, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->drawPath(path);
}

} // namespace pm::earth

/*
 * Recomputes the cards' readouts from one ride and session snapshot and emits changed() last, so
 * bindings woken by it read one consistent set. The constructor runs the same update on the
 * default ride, which gives the getters computed values before the first real update.
 */
#include "hud/HudModel.h"

#include "hud/HudTexts.h"
#include "ui/Palette.h"

#include <algorithm>

namespace pm::hud {

HudModel::HudModel(QObject *parent) : QObject(parent), m_tags(new RiderTags(this))
{
    update(m_ride, m_session);
}

void HudModel::update(const Ride &ride, const HudSession &session)
{
    // The constructor passes m_ride itself, which needs no copy.
    if (&ride != &m_ride)
        m_ride = ride;
    m_session = session;
    // The caller's ghost pointer is not kept past this call; the copy in m_ghost takes its place.
    m_session.ghost = nullptr;
    m_session.tags.clear();
    m_tags->update(session.tags);
    // A ghost without marks counts as no ghost.
    if (session.ghost && !session.ghost->marks().empty()) {
        if (!m_ghost || !(*m_ghost == *session.ghost))
            m_ghost = *session.ghost;
    } else {
        m_ghost.reset();
    }

    m_power = powerReadout(m_ride);
    m_stats = statsReadout(m_ride);
    m_title = m_ride.world.name();
    m_progress = progressText(m_ride);
    m_grade = gradeBadge(m_ride.world.grade(profilePosition(m_ride)).grade);
    if (m_ghost) {
        m_ghostLapTime = hud::ghostLapTime(*m_ghost);
        m_gap = hud::ghostGap(ghostGapSeconds(*m_ghost, m_ride));
    }
    m_canShift = hud::canShift(session.spinningUp, m_ride);
    m_target = m_ride.currentTargetWatts();
    m_workout = workoutReadout(m_ride);
    m_sprint = sprintReadout(m_ride, SprintFlags{session.drafting, session.onlineRiding, session.sprintBeatsRecord});
    m_lap = lapToast(m_ride);
    emit changed();
}

double HudModel::canvasScale(double width, double height)
{
    // A 2340 × 1430 window would fit a factor of 2 but gets 1.3; a 585 × 715 one gets 0.5.
    return std::min({width / 1170, height / 715, 1.3});
}

QString HudModel::pauseSymbol() const
{
    return m_session.paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
}

QColor HudModel::zoneColor() const { return ui::Palette::zones().at(m_power.zone); }

QString HudModel::ergText() const
{
    return m_target ? QString::number(*m_target) + QStringLiteral(" W") : QString();
}

QString HudModel::intensity() const
{
    return m_target && m_canShift ? intensityText(m_ride.bias) : QString();
}

QString HudModel::wattsLabel() const { return QString::number(m_ride.watts) + texts::watts; }

} // namespace pm::hud

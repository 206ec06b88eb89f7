#include "app/Game.h"

#include "career/CareerCards.h"
#include "career/CareerSession.h"
#include "career/RideCareerCards.h"

namespace pm::app {

// The career sheet reads the library, the active rider and the session flags through a
// CareerSession, and its actions come back here as the session's requests: rider edits are
// saved, sheets open and close, the ride finishes, and "New ride" starts the session's new ride.
pm::career::CareerSession *Game::career()
{
    if (m_career)
        return m_career;
    using pm::career::CareerSession;
    m_career = new CareerSession(this);
    const auto refresh = [this] {
        if (m_sheets->panel() == Sheet::Career)
            syncCareer();
    };
    connect(this, &Game::changed, m_career, refresh);
    connect(m_sheets.get(), &GameSheets::panelChanged, m_career, refresh);
    connect(m_career, &CareerSession::riderSaved, this, [this](const pm::Rider &rider) { saveRider(rider); });
    connect(m_career, &CareerSession::openPanelRequested, this, [this](Sheet panel) { m_sheets->openPanel(panel); });
    connect(m_career, &CareerSession::closeRequested, this, [this] { m_sheets->closePanel(); });
    connect(m_career, &CareerSession::finishRequested, this, [this] { finishRide(); });
    connect(m_career, &CareerSession::newRideRequested, this, &Game::newRide);

    syncCareer();
    return m_career;
}

void Game::syncCareer()
{
    m_career->setWorld(m_state.preview ? m_world : m_ride.world);
    m_career->setData(m_library.riders, m_library.active, m_library.history, libraryNow());
    m_career->setFlags(m_result.has_value(), m_state.preview, m_state.usesControl);
}

// The cards read the cached progression, the running ride's figures, the tracked mission with
// the ride added, the badge toast of the ride's milestones and the saved ride's rewards,
// refreshed whenever the session announces a change. Their buttons open the career sheet on the
// tab they name.
pm::career::RideCareerCards *Game::careerCards()
{
    if (m_careerCards)
        return m_careerCards;
    using pm::career::RideCareerCards;
    m_careerCards = new RideCareerCards(m_services.settings.get(), this);
    const auto sync = [this] {
        const pm::Progression &p = progress();
        const pm::Rider &active = activeRider();
        m_careerCards->setProgress(p, p.featuredBadge(active));
        const bool bluetooth = m_ride.source == pm::RideInput::bluetooth;
        m_careerCards->setRide({m_ride.rider.name, m_ride.rider.ftp, !bluetooth, pm::career::liveXP(m_ride), controlLabel()});
        m_careerCards->setMission(bluetooth ? p.liveTrackedMission(active, &m_ride) : std::nullopt);
        m_careerCards->setMilestone(m_milestones.current);
        m_careerCards->setRewards(m_rewards, m_result);
    };
    connect(this, &Game::changed, m_careerCards, sync);
    connect(m_careerCards, &RideCareerCards::openCareerRequested, m_sheets.get(), &GameSheets::openCareer);
    sync();
    return m_careerCards;
}

} // namespace pm::app

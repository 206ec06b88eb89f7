#include "app/Game.h"
#include "app/RideScene.h"

// The session operations only the preview renderers use.
namespace pm::app {

void Game::loadPreviewRide(const pm::Ride &ride)
{
    if (!m_previewOnly)
        return;
    m_ride = ride;
    m_rideScene->resetPedals();
    m_milestones = pm::RideMilestones{};
    m_state.preview = false;
    m_result.reset();
    m_sheets->setPanel(std::nullopt);
    m_rewards.reset();
    m_controls->setPaused(false);
    announce();
}

} // namespace pm::app

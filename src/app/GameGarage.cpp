/*
 * Runs the garage inside the ride session: it creates a garage object when the career panel shows
 * its garage tab, stops it when that ends or the rider changes, and answers the garage's requests
 * by forwarding them to the game. Signals from the sheets and the game lead into follow(), which
 * compares what is shown with m_live and m_rider and acts on the difference. The garage's draft
 * then flows out to the live scene view, to the studio stills and to the freehub audition, whose
 * edits come back into the draft.
 */
#include "app/GameGarage.h"

#include "app/Game.h"
#include "coach/DesignerPort.h"
#include "garage/Garage.h"
#include "garage/KitDraftModel.h"
#include "scene/gl/RideSceneView.h"
#include "screens/KitStudio.h"
#include "sound/BikeAudio.h"

#include <algorithm>

namespace pm::app {

GameGarage *Game::garage()
{
    if (!m_garage)
        m_garage = new GameGarage(*this);
    return m_garage;
}

GameGarage::GameGarage(Game &game) : QObject(&game), m_game(game), m_audition(this)
{
    // The freehub audition plays through the session's bike audio and edits the draft like
    // every other editor of the garage.
    m_audition.setAudio(&game.bikeAudio());
    // The audition can outlast a garage or exist before the first one, so an edit without a garage
    // is dropped.
    connect(&m_audition, &pm::sound::HubAudition::kitEdited, this, [this](const pm::RiderKit &kit) {
        if (m_screen)
            m_screen->kit()->setDraft(kit);
    });
    connect(&game.sheets(), &GameSheets::panelChanged, this, &GameGarage::follow);
    connect(&game.sheets(), &GameSheets::careerTabChanged, this, &GameGarage::follow);
    // Asking for the bikes while the garage shows turns it to the bike section.
    connect(&game.sheets(), &GameSheets::showBikesChanged, this, [this] {
        // m_live is tested instead of m_screen because a stopped garage stays in m_screen after it
        // has left the screen.
        if (m_live && m_game.sheets().showBikes())
            m_screen->selectSection(pm::DesignSection::bike);
    });
    connect(&game, &Game::changed, this, [this] {
        // follow() comes first so that a change of rider has replaced the garage before the
        // refresh reaches it.
        follow();
        if (m_live)
            m_screen->refresh();
    });
    // The signals report later changes only; this call covers a garage tab that is already open
    // when the object is made.
    follow();
}

GameGarage::~GameGarage()
{
    // The garage is a child object, deleted by the QObject base destructor when this class's host
    // methods are already gone, so its session is stopped here while they still work.
    if (m_live)
        m_screen->stopSession();
}

bool GameGarage::shown() const
{
    return m_game.sheets().panel() == Sheet::Career && m_game.sheets().careerTab() == CareerTab::Garage;
}

void GameGarage::follow()
{
    // A garage that left the screen stops its session at once; the object stays until the next
    // showing replaces it, so the screen's bindings never see it vanish.
    const bool show = shown();
    // If rider A gives way to B while the garage shows, A's session stops, m_live turns false and
    // the code below builds B's garage in the same call. With nothing changed, the next check
    // returns, so repeated signals are harmless.
    if (m_live && (!show || m_rider != activeRider().id)) {
        m_screen->stopSession();
        m_live = false;
    }
    if (!show || m_live)
        return;
    QPointer<pm::Garage> old = m_screen;
    m_rider = activeRider().id;
    m_screen = new pm::Garage(*this, std::make_unique<pm::coach::DesignerPort>(), pm::GarageOptions{m_game.sheets().showBikes(), std::nullopt, std::nullopt}, this);
    connect(m_screen, &pm::Garage::changed, this, &GameGarage::dressViews);
    // The replaced garage lives on until the event loop deletes it and may still signal; comparing
    // with m_screen keeps its draft out of the audition.
    connect(m_screen, &pm::Garage::changed, this, [this, screen = m_screen.data()] {
        if (screen == m_screen)
            m_audition.setKit(screen->draft());
    });
    m_audition.setKit(m_screen->draft());
    m_screen->startSession();
    m_live = true;
    emit screenChanged();
    // Deleted after screenChanged, and deferred, so bindings have moved to the new garage before
    // the old one goes.
    if (old)
        old->deleteLater();
    dressViews();
}

void GameGarage::dress(QQuickItem *view)
{
    // The view may arrive before or after the garage: dressViews() does nothing until both exist,
    // and follow() calls it again after making one.
    m_view = view;
    dressViews();
}

void GameGarage::dressViews()
{
    auto *view = qobject_cast<pm::RideSceneView *>(m_view.data());
    if (!view || !m_screen)
        return;
    view->equip(m_screen->draft(), m_screen->previewBody(), m_screen->bikeOnly());
}

bool GameGarage::live() const { return !m_game.previewOnly(); }

QImage GameGarage::stillFor(QSizeF size)
{
    if (!m_screen || size.isEmpty())
        return {};
    // A height below 1 counts as 1, which keeps the division from blowing up. The ratio is then
    // limited: 800 by 400 gives 2.0, while 300 by 1000 gives 0.3 and is raised to 0.45.
    const double ratio = size.height() < 1 ? size.width() : size.width() / size.height();
    if (!m_studio)
        m_studio = std::make_unique<pm::KitStudio>();
    return m_studio->render(m_screen->draft(), m_screen->previewBody(), m_screen->bikeOnly(), m_screen->focus(),
                            m_screen->angle(), std::clamp(ratio, 0.45, 2.4));
}

const pm::Rider &GameGarage::activeRider() const { return m_game.activeRider(); }

int GameGarage::careerLevel() const { return m_game.progress().level; }

bool GameGarage::previewOnly() const { return m_game.previewOnly(); }

bool GameGarage::showsGarage(const QUuid &rider) const { return shown() && m_game.library().active == rider; }

bool GameGarage::equipKit(const pm::RiderKit &kit, const std::optional<pm::Rider> &bodySource)
{
    return m_game.equipKit(kit, bodySource);
}

bool GameGarage::setShareDesign(bool share) { return m_game.setShareDesign(share); }

void GameGarage::backToCareer() { m_game.sheets().setCareerTab(CareerTab::Overview); }

void GameGarage::closeGarage() { m_game.sheets().closePanel(); }

double GameGarage::soundPreviewRPS() const { return m_game.bikeAudio().previewRPS(); }

double GameGarage::soundPreviewKmh() const { return m_game.bikeAudio().kmh(); }

void GameGarage::stopSound() { m_game.bikeAudio().stop(); }

std::optional<QByteArray> GameGarage::still(const pm::RiderKit &kit, const QString &view, const pm::RiderBody &body)
{
    if (!m_studio)
        m_studio = std::make_unique<pm::KitStudio>();
    return m_studio->still(kit, view, body);
}

bool GameGarage::saveLooks(const pm::lookshelf::Looks &looks)
{
    // An empty set of looks is stored as no value, so a rider without looks has one representation
    // and not two.
    return m_game.saveKit([&looks](pm::Rider &rider) {
        rider.looks = looks.isEmpty() ? std::nullopt : std::optional<pm::lookshelf::Looks>(looks);
    });
}

void GameGarage::removeLook(const QString &name) { m_game.deleteLook(name); }

} // namespace pm::app

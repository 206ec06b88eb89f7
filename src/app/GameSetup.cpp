#include "app/GameSetup.h"

#include "app/Game.h"
#include "devices/BikeDevices.h"
#include "screens/ScreenSlots.h"
#include "screens/SetupModel.h"

#include <QUrl>

namespace pm::app {

using pm::screens::SetupScreen;

static_assert(int(Panel::RealLife) == int(SetupScreen::realLife) && int(Panel::Career) == int(SetupScreen::career),
              "the panel's screens and the session's sheets are in the same order");

namespace {
Panel toPanel(SetupScreen screen) { return Panel(int(screen)); }
} // namespace

GameSetup::GameSetup(Game &game) : m_game(game)
{
    registerScreens();
    m_model = std::make_unique<pm::screens::SetupModel>(this, &game);
    for (auto signal : {&Game::changed, &Game::panelChanged, &Game::sourceChanged, &Game::modeChanged,
                        &Game::strengthChanged, &Game::startOnDesktopChanged})
        QObject::connect(&game, signal, m_model.get(), [this] { refresh(); });
    for (auto signal : {&pm::devices::BikeDevices::trainerNameChanged, &pm::devices::BikeDevices::canControlChanged})
        QObject::connect(game.devicesObject(), signal, m_model.get(), [this] { refresh(); });
}

GameSetup::~GameSetup() = default;

void GameSetup::registerScreens()
{
    using pm::screens::ScreenSlots;
    ScreenSlots::add(rawValue(Panel::Devices), QUrl(QStringLiteral("qrc:/Pedalmoor/App/DevicesSheet.qml")));
    ScreenSlots::add(rawValue(Panel::Coach), QUrl(QStringLiteral("qrc:/Pedalmoor/Coach/TrainerPane.qml")),
                     {{QStringLiteral("coach"), QStringLiteral("coach")}});
    ScreenSlots::add(rawValue(Panel::History), QUrl(QStringLiteral("qrc:/Pedalmoor/Library/History.qml")),
                     {{QStringLiteral("history"), QStringLiteral("screens.history")}});
    ScreenSlots::add(rawValue(Panel::Riders), QUrl(QStringLiteral("qrc:/Pedalmoor/Library/Profiles.qml")),
                     {{QStringLiteral("profiles"), QStringLiteral("screens.profiles")}});
    ScreenSlots::add(rawValue(Panel::Worlds), QUrl(QStringLiteral("qrc:/Pedalmoor/Screens/WorldPickerScreen.qml")),
                     {{QStringLiteral("picker"), QStringLiteral("screens.worlds")}});
    ScreenSlots::add(rawValue(Panel::Speed), QUrl(QStringLiteral("qrc:/Pedalmoor/App/SpeedModelSlot.qml")));
    ScreenSlots::add(rawValue(Panel::Online), QUrl(QStringLiteral("qrc:/Pedalmoor/App/OnlineSlot.qml")));
    ScreenSlots::add(rawValue(Panel::Friends), QUrl(QStringLiteral("qrc:/Pedalmoor/App/FriendsSlot.qml")));
    ScreenSlots::add(QStringLiteral("OnlineButton"), QUrl(QStringLiteral("qrc:/Pedalmoor/App/OnlineButton.qml")));
    ScreenSlots::add(QStringLiteral("FriendsBadge"), QUrl(QStringLiteral("qrc:/Pedalmoor/SocialUi/FriendsBadge.qml")),
                     {{QStringLiteral("online"), QStringLiteral("online")}});
    ScreenSlots::add(QStringLiteral("RankShield"), QUrl(QStringLiteral("qrc:/Pedalmoor/App/RankShieldSlot.qml")));
    ScreenSlots::add(QStringLiteral("BikeSoundButton"), QUrl(QStringLiteral("qrc:/Pedalmoor/App/BikeSoundSlot.qml")));
    ScreenSlots::add(QStringLiteral("TrafficControls"), QUrl(QStringLiteral("qrc:/Pedalmoor/Screens/TrafficControls.qml")),
                     {{QStringLiteral("traffic"), QStringLiteral("screens.traffic")}});
    ScreenSlots::add(rawValue(Panel::RealLife), QUrl(QStringLiteral("qrc:/Pedalmoor/Earth/RealLifeScreen.qml")),
                     {{QStringLiteral("session"), QStringLiteral("earth")}});
    ScreenSlots::add(QStringLiteral("EarthSettings"), QUrl(QStringLiteral("qrc:/Pedalmoor/Earth/EarthSettings.qml")),
                     {{QStringLiteral("session"), QStringLiteral("earth")}});
}

void GameSetup::refresh() { m_model->refresh(); }

const pm::Library &GameSetup::library() const { return m_game.library(); }

void GameSetup::saveWorkout(const pm::Workout &workout) { m_game.saveWorkout(workout); }

std::optional<SetupScreen> GameSetup::screen() const
{
    const auto panel = m_game.panel();
    if (!panel)
        return std::nullopt;
    return SetupScreen(int(*panel));
}

QString GameSetup::title(SetupScreen screen) const { return rawValue(toPanel(screen)); }

QString GameSetup::symbol(SetupScreen screen) const { return pm::app::symbol(toPanel(screen)); }

void GameSetup::showScreen(SetupScreen screen) { m_game.setPanel(toPanel(screen)); }

void GameSetup::openScreen(SetupScreen screen) { m_game.openPanel(toPanel(screen)); }

void GameSetup::closeScreen() { m_game.closePanel(); }

void GameSetup::openCareer(bool bikes)
{
    m_game.setShowBikes(bikes);
    m_game.setCareerTab(bikes ? CareerTab::Garage : CareerTab::Overview);
    m_game.openPanel(Panel::Career);
}

bool GameSetup::preview() const { return m_game.preview(); }
bool GameSetup::usesControl() const { return m_game.usesControl(); }
bool GameSetup::canStart() const { return m_game.canStart(); }
void GameSetup::startRide() { m_game.startRide(); }
void GameSetup::finishRide() { m_game.finishRide(); }
bool GameSetup::startOnDesktop() const { return m_game.startOnDesktop(); }
void GameSetup::setStartOnDesktop(bool on) { m_game.setStartOnDesktop(on); }
int GameSetup::careerLevel() const { return int(m_game.progress().level); }
std::optional<QString> GameSetup::trainerName() const { return m_game.devices().trainerName(); }

const pm::RideWorld &GameSetup::world() const { return m_game.world(); }
pm::Mode GameSetup::mode() const { return m_game.mode(); }
void GameSetup::setMode(pm::Mode mode) { m_game.setMode(mode); }
pm::RideInput GameSetup::source() const { return m_game.source(); }
void GameSetup::setSource(pm::RideInput input) { m_game.setSource(input); }
const pm::Workout &GameSetup::selected() const { return m_game.selected(); }

void GameSetup::setSelected(const pm::Workout &workout)
{
    m_game.setSelected(workout);
    refresh();
}

double GameSetup::strength() const { return m_game.strength(); }
void GameSetup::setStrength(double strength) { m_game.setStrength(strength); }
void GameSetup::saveRider(const pm::Rider &rider) { m_game.saveRider(rider); }

// ---------------------------------------------------------------- the session's side

pm::screens::SetupModel *Game::setupModel() const
{
    if (!m_setup)
        m_setup = std::make_unique<GameSetup>(const_cast<Game &>(*this));
    return m_setup->model();
}

} // namespace pm::app

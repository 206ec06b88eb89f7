/*
 * Joins the setup panel to the ride session: the panel's reads and operations are passed on to
 * `Game` or its sheets, and nothing read from them is cached here. Changes travel the other way,
 * as signals of the session, its sheets and its devices that each end in refresh() on the panel's
 * model. It also fills the panel's slots, pairing a key with a QML file and, where the screen
 * needs one, a function that finds its object in the Game. Game::setupModel() builds the whole on
 * first use.
 */
#include "app/GameSetup.h"

#include "app/Game.h"
#include "app/GameScreens.h"
#include "coach/Trainer.h"
#include "devices/BikeDevices.h"
#include "earth/EarthSession.h"
#include "screens/ScreenSlots.h"
#include "screens/SetupModel.h"
#include "social/Multiplayer.h"

#include <QUrl>
#include <QVariantMap>

namespace pm::app {

// Keeps a reference to `game`, so the Game must outlive this object. The model is made before the
// connections because it is their context object: they end when it is destroyed, and no lambda can
// then reach a missing m_model.
GameSetup::GameSetup(Game &game) : m_game(game)
{
    registerScreens();
    m_model = std::make_unique<pm::screens::SetupModel>(this, &game);
    // The braced list deduces one element type, so it takes only signals of the same class and
    // signature; that is why the sheets and the devices are connected separately.
    for (auto signal : {&Game::changed, &Game::sourceChanged, &Game::modeChanged, &Game::strengthChanged,
                        &Game::startOnDesktopChanged})
        QObject::connect(&game, signal, m_model.get(), [this] { refresh(); });
    QObject::connect(&game.sheets(), &GameSheets::panelChanged, m_model.get(), [this] { refresh(); });
    for (auto signal : {&pm::devices::BikeDevices::trainerNameChanged, &pm::devices::BikeDevices::canControlChanged})
        QObject::connect(game.devicesObject(), signal, m_model.get(), [this] { refresh(); });
}

// Defaulted here because the header only forward-declares SetupModel, and deleting it through the
// unique_ptr needs the complete type.
GameSetup::~GameSetup() = default;

namespace {
// A slot's item property `name`, the object `read` returns of the Game the panel shows the slot
// for; none while the panel has no Game or the Game lacks the object.
template<typename Read>
pm::screens::ScreenSlots::Properties fromGame(const char *name, Read read)
{
    // `read` runs each time the returned function is called, not at registration, so it finds the
    // Game's object of that moment. Only the pointer `name` is captured, so pass a string literal.
    // With "coach" and a live trainer the result is one entry, "coach" to that object; a null
    // session or one of another class gives an empty map.
    return [name, read](QObject *session) {
        const auto *game = qobject_cast<const Game *>(session);
        auto *object = game ? read(*game) : nullptr;
        return object ? QVariantMap{{QLatin1String(name), QVariant::fromValue(object)}} : QVariantMap();
    };
}
// The same for an object of the Game's screens (none until the application made them).
template<typename Read>
pm::screens::ScreenSlots::Properties fromScreens(const char *name, Read read)
{
    // Null screens become a null object, which fromGame() turns into an empty map.
    return fromGame(name, [read](const Game &game) { return game.screens() ? read(*game.screens()) : nullptr; });
}
} // namespace

// Needs no Game: the functions get the session later, as an argument. Sheets are keyed by their
// `Sheet` value, the smaller parts of the panel by a string.
void GameSetup::registerScreens()
{
    using pm::screens::ScreenSlots;
    ScreenSlots::add(Sheet::Devices, QUrl(QStringLiteral("qrc:/Pedalmoor/App/DevicesSheet.qml")));
    ScreenSlots::add(Sheet::Coach, QUrl(QStringLiteral("qrc:/Pedalmoor/Coach/TrainerPane.qml")),
                     fromGame("coach", [](const Game &game) { return game.coachObject(); }));
    ScreenSlots::add(Sheet::History, QUrl(QStringLiteral("qrc:/Pedalmoor/Library/History.qml")),
                     fromScreens("history", [](GameScreens &screens) { return screens.history(); }));
    ScreenSlots::add(Sheet::Riders, QUrl(QStringLiteral("qrc:/Pedalmoor/Library/Profiles.qml")),
                     fromScreens("profiles", [](GameScreens &screens) { return screens.profiles(); }));
    ScreenSlots::add(Sheet::Worlds, QUrl(QStringLiteral("qrc:/Pedalmoor/Screens/WorldPickerScreen.qml")),
                     fromScreens("picker", [](GameScreens &screens) { return screens.worlds(); }));
    ScreenSlots::add(Sheet::Speed, QUrl(QStringLiteral("qrc:/Pedalmoor/App/SpeedModelSlot.qml")));
    ScreenSlots::add(Sheet::Online, QUrl(QStringLiteral("qrc:/Pedalmoor/App/OnlineSlot.qml")));
    ScreenSlots::add(Sheet::Friends, QUrl(QStringLiteral("qrc:/Pedalmoor/App/FriendsSlot.qml")));
    ScreenSlots::add(QStringLiteral("OnlineButton"), QUrl(QStringLiteral("qrc:/Pedalmoor/App/OnlineButton.qml")));
    ScreenSlots::add(QStringLiteral("FriendsBadge"), QUrl(QStringLiteral("qrc:/Pedalmoor/SocialUi/FriendsBadge.qml")),
                     fromGame("online", [](const Game &game) { return game.onlineObject(); }));
    ScreenSlots::add(QStringLiteral("RankShield"), QUrl(QStringLiteral("qrc:/Pedalmoor/App/RankShieldSlot.qml")));
    ScreenSlots::add(QStringLiteral("BikeSoundButton"), QUrl(QStringLiteral("qrc:/Pedalmoor/App/BikeSoundSlot.qml")));
    ScreenSlots::add(QStringLiteral("TrafficControls"), QUrl(QStringLiteral("qrc:/Pedalmoor/Screens/TrafficControls.qml")),
                     fromScreens("traffic", [](GameScreens &screens) { return screens.traffic(); }));
    ScreenSlots::add(Sheet::RealLife, QUrl(QStringLiteral("qrc:/Pedalmoor/Earth/RealLifeScreen.qml")),
                     fromGame("session", [](const Game &game) { return game.earth(); }));
    ScreenSlots::add(QStringLiteral("EarthSettings"), QUrl(QStringLiteral("qrc:/Pedalmoor/Earth/EarthSettings.qml")),
                     fromGame("session", [](const Game &game) { return game.earth(); }));
}

void GameSetup::refresh() { m_model->refresh(); }

const pm::Library &GameSetup::library() const { return m_game.library(); }

void GameSetup::saveWorkout(const pm::Workout &workout) { m_game.saveWorkout(workout); }

std::optional<Sheet> GameSetup::screen() const { return m_game.sheets().panel(); }

// Assigns the sheet without the sheetOpening() call that openScreen() causes, so the session gets
// only the change notice.
void GameSetup::showScreen(Sheet screen) { m_game.sheets().setPanel(screen); }

void GameSetup::openScreen(Sheet screen) { m_game.sheets().openPanel(screen); }

void GameSetup::closeScreen() { m_game.sheets().closePanel(); }

void GameSetup::openCareer(bool bikes)
{
    // The flag and the tab are set before the sheet opens, so it never shows the earlier ones.
    // GameSheets::openCareer() can't serve here, since it clears the bikes flag: openCareer(true)
    // must end with the flag set and the Garage tab.
    m_game.sheets().setShowBikes(bikes);
    m_game.sheets().setCareerTab(bikes ? CareerTab::Garage : CareerTab::Overview);
    m_game.sheets().openPanel(Sheet::Career);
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
    // The refresh comes after the assignment, so the model reads the new workout, whichever
    // signals the Game emits for it.
    m_game.setSelected(workout);
    refresh();
}

double GameSetup::strength() const { return m_game.strength(); }
void GameSetup::setStrength(double strength) { m_game.setStrength(strength); }
void GameSetup::saveRider(const pm::Rider &rider) { m_game.saveRider(rider); }

// ---------------------------------------------------------------- the session's side

pm::screens::SetupModel *Game::setupModel() const
{
    // Built on the first call, which also registers the screens; later calls return the same
    // model, still owned by the GameSetup. The const_cast is needed because the setup also changes
    // the session, and holds only while no Game is itself declared const.
    if (!m_setup)
        m_setup = std::make_unique<GameSetup>(const_cast<Game &>(*this));
    return m_setup->model();
}

} // namespace pm::app

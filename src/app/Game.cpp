#include "app/Game.h"

#include "app/Texts.h"

namespace pm::app {

Game::Game(GameServices services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    if (!m_services.clock)
        m_services.clock = std::make_shared<pm::devices::SystemUptimeClock>();
    if (!m_services.bikeAudio)
        m_services.bikeAudio = std::make_unique<BikeSoundStandIn>();
    if (!m_services.coach)
        m_services.coach = std::make_unique<CoachStandIn>();
    if (!m_services.online)
        m_services.online = std::make_unique<OnlineStandIn>();
    if (!m_services.horn)
        m_services.horn = std::make_unique<HornStandIn>();
    if (!m_services.liveEarth)
        m_services.liveEarth = std::make_unique<LiveEarthStandIn>();
    if (!m_services.desktop)
        m_services.desktop = std::make_unique<DesktopServices>();

    pm::devices::BikeDevices::Platform platform = pm::devices::BikeDevices::qtPlatform();
    if (m_services.makeCentral)
        platform.makeCentral = m_services.makeCentral;
    platform.clock = m_services.clock.get();
    platform.runTimer = m_services.runDeviceTimer;
    m_devices = std::make_unique<pm::devices::BikeDevices>(platform);
    m_devicesPane = std::make_unique<DevicesPane>(*this, *m_devices);
    for (auto signal : {&pm::devices::BikeDevices::trainerNameChanged, &pm::devices::BikeDevices::canControlChanged})
        connect(m_devices.get(), signal, this, &Game::announce);
    QPointer<Game> self(this);
    m_devices->onShift = [self](int delta) {
        if (self)
            self->clickShifted(delta);
    };
}

Game::~Game() = default;

// ---------------------------------------------------------------- sheets

void Game::setPanel(std::optional<Panel> panel)
{
    const std::optional<Panel> previous = m_panel;
    if (previous == panel)
        return;
    m_panel = panel;
    emit panelChanged();
    // A sheet was opened, closed or replaced: silence the bike and the coach.
    m_services.bikeAudio->stop();
    m_services.coach->stopSpeaking();
}

void Game::openPanel(Panel panel)
{
    if (!m_panel) {
        m_services.horn->stop();
        m_services.coach->pause();
        m_wasPaused = m_paused;
    }
    setPanel(panel);
}

void Game::openPanel(const QString &raw)
{
    if (const auto p = panelFromRaw(raw))
        openPanel(*p);
}

void Game::closePanel()
{
    if (m_hasResult) {
        setPanel(std::nullopt);
        return;
    }
    setPaused(m_wasPaused);
    setPanel(std::nullopt);
    m_lastTick = 0;
}

void Game::setCareerTab(CareerTab tab)
{
    if (tab == m_careerTab)
        return;
    m_careerTab = tab;
    emit careerTabChanged();
}

void Game::setShowBikes(bool on)
{
    if (on == m_showBikes)
        return;
    m_showBikes = on;
    emit showBikesChanged();
}

// ---------------------------------------------------------------- controls

void Game::setPaused(bool on)
{
    if (on == m_paused)
        return;
    m_paused = on;
    emit pausedChanged();
}

void Game::togglePause()
{
    if (m_panel || m_hasResult)
        return;
    setPaused(!m_paused);
    if (m_paused) {
        m_services.horn->stop();
        m_services.bikeAudio->stop();
        m_services.coach->pause();
    }
    m_lastTick = 0;
}

void Game::cycleCamera()
{
    m_camera = texts::nextCamera(m_camera);
    emit cameraChanged();
    setFeedback(texts::cameraLabel(m_camera));
}

void Game::setMinimal(bool on)
{
    if (on == m_minimal)
        return;
    m_minimal = on;
    emit minimalChanged();
}

double Game::showFeedback(const QString &text)
{
    if (m_feedback && *m_feedback == text)
        return 0;
    setFeedback(text);
    return m_clearFeedback;
}

void Game::setFeedback(const QString &text)
{
    m_clearFeedback = now() + feedbackLife;
    if (m_feedback && *m_feedback == text)
        return;
    m_feedback = text;
    emit feedbackChanged();
}

void Game::setProblem(std::optional<QString> text)
{
    if (text == m_problem)
        return;
    m_problem = std::move(text);
    emit problemChanged();
}

void Game::setClickStatus(const QString &text)
{
    if (text == m_clickStatus)
        return;
    m_clickStatus = text;
    emit clickStatusChanged();
}

void Game::clickShifted(int delta)
{
    setClickStatus(delta >= 1 ? texts::clickHarder() : texts::clickEasier());
}

// ---------------------------------------------------------------- ride start and finish

void Game::startRide()
{
    if (!m_preview || m_hasResult)
        return;
    m_preview = false;
    m_lastTick = 0;
    setPanel(std::nullopt);
    setPaused(false);
    setMinimal(false);
    announce();
}

void Game::finishRide()
{
    if (m_hasResult)
        return;
    m_services.horn->stop();
    m_services.bikeAudio->stop();
    setExpandedMap(false);
    m_services.coach->setEnabled(false);
    m_usesControl = false;
    m_hasResult = true;
    setPanel(std::nullopt);
    setPaused(true);
    announce();
}

void Game::resetToPreview()
{
    m_preview = true;
    m_wasPaused = false;
    m_hasResult = false;
    m_usesControl = false;
    announce();
}

void Game::newRide()
{
    resetToPreview();
    openPanel(Panel::setup);
    m_wasPaused = false;
}

void Game::shift(int steps) { Q_UNUSED(steps) }

void Game::adjustEffort(int delta) { Q_UNUSED(delta) }

void Game::skipBlock() {}

bool Game::trafficEnabled() const { return false; }

void Game::setTraffic(bool on) { Q_UNUSED(on) }

void Game::reportTraffic(int passId) { Q_UNUSED(passId) }

// ---------------------------------------------------------------- choices and readouts

bool Game::canStart() const
{
    if (!m_bluetooth)
        return true;
    return m_devices->trainerName() && m_devices->canControl();
}

QString Game::sourceRaw() const { return m_bluetooth ? QStringLiteral("Bluetooth") : QStringLiteral("Demo"); }

void Game::setSourceRaw(const QString &raw)
{
    const bool bt = raw == QLatin1String("Bluetooth");
    if (!bt && raw != QLatin1String("Demo"))
        return;
    if (bt == m_bluetooth)
        return;
    m_bluetooth = bt;
    emit sourceChanged();
    announce();
}

QString Game::modeRaw() const { return m_mode; }

void Game::setModeRaw(const QString &raw)
{
    if (!modes().contains(raw) || raw == m_mode)
        return;
    m_mode = raw;
    emit modeChanged();
}

QStringList Game::modes() const { return {"Free ride", "ERG workout", "Ramp test", "20 min test"}; }

QString Game::rideTitle() const { return m_mode; }
QString Game::worldName() const { return QStringLiteral("Vuraz Coast"); }
QString Game::elapsedText() const { return QStringLiteral("00:00"); }
QString Game::distanceText() const { return QStringLiteral("0.00"); }
QString Game::speedText() const { return QStringLiteral("0.0"); }
QString Game::wattsText() const { return QStringLiteral("–"); }
QString Game::cadenceText() const { return QStringLiteral("–"); }
QString Game::heartText() const { return QStringLiteral("–"); }
QString Game::gearText() const { return QStringLiteral("12"); }
QString Game::resultTitle() const { return m_mode; }
QString Game::resultDetail() const { return {}; }

// ---------------------------------------------------------------- switches

void Game::setDesktopActive(bool on)
{
    if (on != m_desktopActive) {
        m_desktopActive = on;
        emit desktopActiveChanged();
    }
    if (on)
        m_services.horn->stop();
}

void Game::setStartOnDesktop(bool on)
{
    if (on == m_startOnDesktop)
        return;
    m_startOnDesktop = on;
    emit startOnDesktopChanged();
}

void Game::setLiveEarth(bool on)
{
    if (on != m_liveEarth) {
        m_liveEarth = on;
        emit liveEarthChanged();
    }
    if (!on)
        leaveLiveEarth();
}

void Game::setExpandedMap(bool on)
{
    if (on == m_expandedMap)
        return;
    m_expandedMap = on;
    emit expandedMapChanged();
}

void Game::leaveLiveEarth()
{
    m_services.liveEarth->reset();
    setExpandedMap(false);
}

// ---------------------------------------------------------------- loop

void Game::announce() { emit changed(); }

void Game::startTimer()
{
    if (m_timer)
        return;
    m_timer = std::make_unique<QTimer>();
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(int(tickInterval * 1000)); // 16 ms; the clock, not the timer, measures time
    connect(m_timer.get(), &QTimer::timeout, this, &Game::tick);
    m_timer->start();
}

void Game::tick()
{
    const double t = now();
    m_lastTick = t;
    if (m_feedback && m_clearFeedback < t) {
        m_feedback.reset();
        emit feedbackChanged();
    }
    if (t - m_lastHUD >= 0.125) {
        m_lastHUD = t;
        announce();
    }
}

void Game::shutdown()
{
    leaveLiveEarth();
    m_services.horn->stop();
    m_services.bikeAudio->stop();
    m_services.online->restoreLobby();
    m_services.coach->resetForShutdown();
    if (m_timer)
        m_timer->stop();
}

} // namespace pm::app

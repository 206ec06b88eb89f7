/*
 * Manages the Bluetooth trainer, heart-rate strap and click controller: scanning, connecting,
 * reading values and steering the trainer. Discovered peripherals are sorted into roles and
 * listed; connect selects one per role, and the peripheral signals then lead from services to
 * characteristics to notifications and values. Trainer commands go through the shared controller
 * state: callers change it, and pushControl sends what it yields and publishes the result.
 * clearRole is the common teardown, and a 50 ms tick handles deadlines, stale readings and the
 * controller's timing. releaseOrDisconnect gives up control of a trainer before dropping it.
 */
#include "devices/BikeDevices.h"

#include "devices/DeviceTexts.h"
#include "devices/QtBleCentral.h"

#include <cmath>

namespace pm::devices {

namespace {

constexpr double kTickInterval = 0.05;
constexpr double kScanDuration = 30.0;
constexpr double kConnectDeadline = 15.0;
constexpr double kStaleAfter = 4.0;
constexpr double kHeartStaleAfter = 6.0;
// Seconds for which a value from the trainer's own bike data outranks the same value from its
// power or cadence service.
constexpr double kTrainerPriority = 2.0;
constexpr int kHeartMin = 1;
constexpr int kHeartMax = 254;
constexpr int kNoRSSI = 127;

const QList<QBluetoothUuid> &trainerServiceList()
{
    static const QList<QBluetoothUuid> list{BleUuid::fitnessMachine, BleUuid::cyclingPower,
                                            BleUuid::cyclingSpeedCadence, BleUuid::heartRate};
    return list;
}

const QList<QBluetoothUuid> &retrievalList()
{
    // discover gives a peripheral found here the single service it was found by, so order matters:
    // a trainer that also offers heart rate meets fitnessMachine first and is filed as a trainer.
    static const QList<QBluetoothUuid> list{BleUuid::fitnessMachine, BleUuid::cyclingPower, BleUuid::heartRate,
                                            BleUuid::clickService, BleUuid::clickShortService};
    return list;
}

// Characteristics asked for per service on the trainer and the heart-rate strap.
QList<QBluetoothUuid> characteristicsFor(const QBluetoothUuid &service)
{
    if (service == BleUuid::fitnessMachine)
        return {BleUuid::indoorBikeData, BleUuid::controlPoint, BleUuid::machineStatus};
    if (service == BleUuid::cyclingSpeedCadence)
        return {BleUuid::cscMeasurement};
    if (service == BleUuid::cyclingPower)
        return {BleUuid::powerMeasurement};
    if (service == BleUuid::heartRate)
        return {BleUuid::heartRateMeasurement};
    // An empty list makes didDiscoverServices skip the service.
    return {};
}

Bytes bytesOf(const QByteArray &value)
{
    // char may be signed; the parsers need bytes from 0 to 255, where 0xFF would otherwise read as
    // -1.
    return Bytes(reinterpret_cast<const std::uint8_t *>(value.constData()), std::size_t(value.size()));
}

QString stateText(BleState state)
{
    // applyCentralState returns early for unknown and handles poweredOn itself, so the default
    // covers the states that remain.
    switch (state) {
    case BleState::resetting: return text::restarting;
    case BleState::unauthorized: return text::unauthorized;
    case BleState::poweredOff: return text::poweredOff;
    default: return text::unavailable;
    }
}

// Whole milliseconds, truncated toward zero; a non-finite or huge span reads as 0 or the limit.
int wholeMilliseconds(double seconds)
{
    // The limits are tested before the cast because converting an out-of-range double to int is
    // undefined. 0.2345 s gives 234.
    const double ms = seconds * 1000.0;
    if (!std::isfinite(ms))
        return 0;
    if (ms >= 2147483647.0)
        return 2147483647;
    if (ms <= -2147483648.0)
        return -2147483647 - 1;
    return int(std::trunc(ms));
}

} // namespace

QString roleRawValue(DeviceRole role)
{
    switch (role) {
    case DeviceRole::trainer: return QStringLiteral("trainer");
    case DeviceRole::heart: return QStringLiteral("heart");
    case DeviceRole::click: return QStringLiteral("click");
    }
    return {};
}

std::optional<DeviceRole> roleFromRawValue(const QString &raw)
{
    // Searches through roleRawValue so that the spelling lives in one place; unknown text gives no
    // role.
    for (DeviceRole r : {DeviceRole::trainer, DeviceRole::heart, DeviceRole::click})
        if (roleRawValue(r) == raw)
            return r;
    return std::nullopt;
}

QString roleDisplayWord(DeviceRole role)
{
    const QString raw = roleRawValue(role);
    return raw.left(1).toUpper() + raw.mid(1);
}

BikeDevices::Platform BikeDevices::qtPlatform()
{
    Platform p;
    // Nothing is created yet: the first startScan calls this, so an object that has not scanned
    // holds no central.
    p.makeCentral = [](QObject *parent) -> BleCentral * { return new QtBleCentral(parent); };
    p.clock = &SystemUptimeClock::instance();
    return p;
}

BikeDevices::BikeDevices(QObject *parent) : BikeDevices(qtPlatform(), parent) {}

// m_platform is moved in first and m_clock then reads it, so the members must keep that
// declaration order.
BikeDevices::BikeDevices(Platform platform, QObject *parent)
    : QObject(parent), m_platform(std::move(platform)),
      m_clock(m_platform.clock ? m_platform.clock : &SystemUptimeClock::instance()), m_status(text::scanPrompt),
      m_controlStatus(text::readOnly)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(int(kTickInterval * 1000));
    QObject::connect(&m_timer, &QTimer::timeout, this, &BikeDevices::tick);
}

BikeDevices::~BikeDevices()
{
    // The session holds callbacks into this object, so it is stopped while the object is still
    // whole.
    if (m_click)
        m_click->stop();
}

bool BikeDevices::poweredOn() const
{
    return m_central && m_central->state() == BleState::poweredOn;
}

std::optional<BikeDevice> BikeDevices::selectedDevice(DeviceRole role) const
{
    if (!m_selected.contains(role))
        return std::nullopt;
    return m_selected.value(role);
}

// ---- Publishing ---------------------------------------------------------------------------

void BikeDevices::setStatus(const QString &text)
{
    // Notifies even when the text is unchanged, unlike setControlStatus.
    m_status = text;
    emit statusChanged();
}

void BikeDevices::setScanning(bool value)
{
    if (m_scanning != value) {
        m_scanning = value;
        emit scanningChanged();
    }
}

void BikeDevices::setCanControl(bool value)
{
    if (m_canControl != value) {
        m_canControl = value;
        emit canControlChanged();
    }
}

void BikeDevices::setControlling(bool value)
{
    if (m_controlling != value) {
        m_controlling = value;
        emit controllingChanged();
    }
}

void BikeDevices::setRequestingControl(bool value)
{
    if (m_requestingControl != value) {
        m_requestingControl = value;
        emit requestingControlChanged();
    }
}

void BikeDevices::setControlStatus(const QString &text)
{
    if (m_controlStatus != text) {
        m_controlStatus = text;
        emit controlStatusChanged();
    }
}

template <typename T>
void BikeDevices::publish(std::optional<T> &field, const std::optional<T> &value, void (BikeDevices::*signal)())
{
    // Callers pass a typed empty optional rather than nullopt because T is deduced from both
    // arguments.
    if (field != value) {
        field = value;
        emit(this->*signal)();
    }
}

QStringList BikeDevices::connectingVariant() const
{
    QStringList ids;
    // A set has no fixed order; sorting keeps the published list steady.
    for (const QUuid &id : m_connecting)
        ids << id.toString(QUuid::WithoutBraces).toUpper();
    ids.sort();
    return ids;
}

// ---- Central side -------------------------------------------------------------------------

void BikeDevices::startTimer()
{
    if (m_timerRunning)
        return;
    // The flag is set even when runTimer is off, in which case no tick comes from m_timer.
    m_timerRunning = true;
    if (m_platform.runTimer)
        m_timer.start();
}

void BikeDevices::startScan()
{
    if (m_scanning)
        return;
    // The flag must be up before applyCentralState, which begins a scan only while it is set. The
    // 30 seconds run from here, time spent waiting for the radio included.
    setScanning(true);
    m_stopScanningAt = now() + kScanDuration;
    startTimer();
    if (m_central) {
        applyCentralState();
        return;
    }
    // On the first scan nothing is searched for yet: the new central's stateChanged leads to
    // applyCentralState and from there to beginScan.
    setStatus(text::waitingPermission);
    m_central = m_platform.makeCentral(this);
    QObject::connect(m_central, &BleCentral::stateChanged, this, &BikeDevices::applyCentralState);
    QObject::connect(m_central, &BleCentral::discovered, this,
                     [this](BlePeripheral *p, const BleAdvertisement &adv, int rssi) {
                         // Results that arrive after the scan has ended are dropped.
                         if (m_scanning)
                             discover(p, adv, adv.services, rssi);
                     });
    QObject::connect(m_central, &BleCentral::scanFailed, this, [this](const QString &error) {
        if (!m_scanning)
            return;
        setScanning(false);
        setStatus(error);
    });
    QObject::connect(m_central, &BleCentral::peripheralConnected, this, &BikeDevices::didConnect);
    QObject::connect(m_central, &BleCentral::peripheralFailedToConnect, this, &BikeDevices::didFailToConnect);
    QObject::connect(m_central, &BleCentral::peripheralDisconnected, this,
                     [this](BlePeripheral *p, const QString &) { didDisconnect(p); });
}

void BikeDevices::applyCentralState()
{
    if (!m_central)
        return;
    const BleState state = m_central->state();
    // Not yet known is no failure: the scan stays pending until a later state change or its
    // deadline.
    if (state == BleState::unknown)
        return;
    if (state == BleState::poweredOn) {
        if (m_scanning)
            beginScan();
        return;
    }
    // With the radio gone there is no connection to cancel, so the roles are cleared directly and
    // the lists emptied, which also drops any control held. When power returns, nothing resumes
    // until startScan is called again.
    setStatus(stateText(state));
    setScanning(false);
    clearRole(DeviceRole::trainer);
    clearRole(DeviceRole::heart);
    clearRole(DeviceRole::click);
    if (!m_found.isEmpty()) {
        m_found.clear();
        emit foundChanged();
    }
    m_peripherals.clear();
    m_models.clear();
}

void BikeDevices::beginScan()
{
    // Selected devices survive a new scan together with their peripherals and models, because
    // later steps such as disconnect look them up there.
    QSet<QUuid> keep;
    for (const BikeDevice &d : std::as_const(m_selected))
        keep.insert(d.id);
    const qsizetype before = m_found.size();
    m_found.removeIf([&](const BikeDevice &d) { return !keep.contains(d.id); });
    if (m_found.size() != before)
        emit foundChanged();
    for (auto it = m_peripherals.begin(); it != m_peripherals.end();)
        it = keep.contains(it.key()) ? std::next(it) : m_peripherals.erase(it);
    for (auto it = m_models.begin(); it != m_models.end();)
        it = keep.contains(it.key()) ? std::next(it) : m_models.erase(it);
    setStatus(text::searching);
    // A peripheral already connected to the system may not advertise, so it is fetched by service.
    // One filed under an earlier service is not filed again.
    for (const QBluetoothUuid &service : retrievalList()) {
        const QList<BlePeripheral *> connected = m_central->retrieveConnected(service);
        for (BlePeripheral *p : connected) {
            if (m_peripherals.contains(p->identifier()))
                continue;
            discover(p, BleAdvertisement{}, {service}, 0);
        }
    }
    // No service is passed as a filter, since discover also accepts some devices by name alone.
    m_central->scan({});
}

void BikeDevices::wire(BlePeripheral *p)
{
    // A peripheral may be reported many times, and wiring it twice would run each handler twice.
    // Forgetting it on destruction lets a new object at the same address be wired.
    if (m_wired.contains(p))
        return;
    m_wired.insert(p);
    QObject::connect(p, &QObject::destroyed, this, [this, p] { m_wired.remove(p); });
    QObject::connect(p, &BlePeripheral::servicesDiscovered, this,
                     [this, p](const QString &error) { didDiscoverServices(p, error); });
    QObject::connect(p, &BlePeripheral::characteristicsDiscovered, this,
                     [this, p](const QBluetoothUuid &, const QList<BleCharacteristic> &list, const QString &error) {
                         didDiscoverCharacteristics(p, list, error);
                     });
    QObject::connect(p, &BlePeripheral::notificationStateChanged, this,
                     [this, p](const BleCharacteristic &c, bool on, const QString &error) {
                         didUpdateNotificationState(p, c, on, error);
                     });
    QObject::connect(p, &BlePeripheral::characteristicWritten, this,
                     [this, p](const BleCharacteristic &c, const QString &error) { didWrite(p, c, error); });
    QObject::connect(p, &BlePeripheral::valueUpdated, this,
                     [this, p](const BleCharacteristic &c, const QByteArray &v, bool has, const QString &error) {
                         didUpdateValue(p, c, v, has, error);
                     });
    QObject::connect(p, &BlePeripheral::readyToSendWriteWithoutResponse, this, [this, p] { readyToWrite(p); });
}

// Files a peripheral under a role, updates the list and keeps the object for connect. The tests
// run in order, so a device with both fitnessMachine and heartRate counts as a trainer. Anything
// unrecognised is ignored, and a device in use keeps its list entry as it is.
void BikeDevices::discover(BlePeripheral *p, const BleAdvertisement &adv, const QList<QBluetoothUuid> &services,
                           int rssi)
{
    const QUuid id = p->identifier();
    const QString raw = !adv.localName.isEmpty() ? adv.localName : p->name();
    const QString lower = raw.toLower();
    DeviceRole role;
    if (services.contains(BleUuid::fitnessMachine)) {
        role = DeviceRole::trainer;
    } else if (services.contains(BleUuid::cyclingPower) || lower.contains(QLatin1String("kickr"))) {
        role = DeviceRole::trainer;
    } else if (isClickController(raw, services, adv)) {
        role = DeviceRole::click;
        const ClickModel model = detectClickModel(adv.manufacturerData, raw);
        // An unknown result does not erase a model learnt from an earlier advertisement.
        if (model != ClickModel::unknown)
            m_models.insert(id, model);
    } else if (services.contains(BleUuid::heartRate) || lower.startsWith(QLatin1String("h613"))
               || lower.contains(QLatin1String("tickr"))) {
        role = DeviceRole::heart;
    } else {
        return;
    }
    for (const BikeDevice &d : std::as_const(m_selected))
        if (d.id == id)
            return;

    QString name = raw;
    if (name.isEmpty()) {
        QString word = roleDisplayWord(role);
        if (role == DeviceRole::click) {
            switch (m_models.value(id, ClickModel::unknown)) {
            case ClickModel::v1: word = QStringLiteral("Click v1"); break;
            case ClickModel::left: word = QStringLiteral("Click v2 L"); break;
            case ClickModel::right: word = QStringLiteral("Click v2 R"); break;
            default: word = QStringLiteral("Click"); break;
            }
        }
        // A nameless strap whose id starts with 3fa8 is listed as Heart 3FA8.
        name = word + QLatin1Char(' ') + id.toString(QUuid::WithoutBraces).toUpper().left(4);
    }
    if (role == DeviceRole::click && m_models.contains(id)) {
        const ClickModel model = m_models.value(id);
        if (model == ClickModel::left)
            name += QStringLiteral(" · Click v2 L");
        else if (model == ClickModel::right)
            name += QStringLiteral(" · Click v2 R");
    }
    // An RSSI of 127 means no reading and is stored as 0.
    const BikeDevice device{id, name, role, rssi == kNoRSSI ? 0 : rssi};
    m_peripherals.insert(id, p);
    wire(p);
    for (qsizetype i = 0; i < m_found.size(); ++i) {
        if (m_found[i].id != id)
            continue;
        // An advertisement can carry fewer services than an earlier one; a device once filed as a
        // trainer is not downgraded.
        if (m_found[i].role == DeviceRole::trainer && role != DeviceRole::trainer)
            return;
        if (m_found[i] != device) {
            m_found[i] = device;
            emit foundChanged();
        }
        return;
    }
    m_found.append(device);
    emit foundChanged();
}

void BikeDevices::stopScan()
{
    if (!m_scanning)
        return;
    if (poweredOn())
        m_central->stopScan();
    setScanning(false);
    // Only a status left from the scan itself is replaced; a connection message set meanwhile
    // stays. The match is on the first words of the text.
    if (m_status.startsWith(QLatin1String("Searching")) || m_status.startsWith(QLatin1String("Waiting")))
        setStatus(m_found.isEmpty() ? text::noDevices : text::scanComplete);
}

bool BikeDevices::isSelected(const BikeDevice &device) const
{
    return m_selected.contains(device.role) && m_selected.value(device.role).id == device.id;
}

// Selects a device for its role and starts connecting. It does nothing when the radio is off, the
// device is not known from a scan or it is already selected. A strap or click controller in the
// same role is dropped at once, and so is a trainer that is not under control.
void BikeDevices::connect(const BikeDevice &device)
{
    if (!poweredOn() || !m_peripherals.contains(device.id))
        return;
    for (const BikeDevice &d : std::as_const(m_selected))
        if (d.id == device.id)
            return;
    if (m_selected.contains(device.role)) {
        if (device.role != DeviceRole::trainer) {
            releaseOrDisconnect(device.role);
        } else if (controller.state != TrainerControl::State::idle) {
            // A trainer under control must be released first, which may take time; the newcomer
            // waits here until pushControl sees the controller idle.
            m_nextTrainer = device;
            releaseOrDisconnect(DeviceRole::trainer);
            return;
        } else {
            releaseOrDisconnect(DeviceRole::trainer);
        }
    }
    BlePeripheral *p = m_peripherals.value(device.id);
    if (!p)
        return;
    if (device.role == DeviceRole::trainer && controller.state == TrainerControl::State::idle) {
        // A new trainer starts read only: the last trainer's control error is no longer news.
        controller = TrainerControl();
        setControlStatus(controller.message);
    }
    m_selected.insert(device.role, device);
    m_connecting.insert(device.id);
    emit connectingChanged();
    // Entered at 100 s, the attempt is given up by the first tick at or after 115 s.
    m_connectionDeadlines.insert(device.role, now() + kConnectDeadline);
    startTimer();
    setStatus(text::connectingTo.arg(device.name));
    m_central->connectPeripheral(p);
}

void BikeDevices::releasePath()
{
    // The flag goes up before pushControl, which disconnects as soon as the controller is idle,
    // possibly within this very call.
    m_disconnectAfterRelease = true;
    shiftSent.reset();
    controller.release(text::readOnly);
    pushControl();
}

void BikeDevices::releaseOrDisconnect(DeviceRole role)
{
    if (role != DeviceRole::trainer || controller.state == TrainerControl::State::idle)
        disconnect(role);
    else
        releasePath();
}

void BikeDevices::disconnect(DeviceRole role)
{
    if (!m_selected.contains(role))
        return;
    // The device and peripheral are read before clearRole forgets the selection. Clearing before
    // cancelling means the disconnect signal that follows finds no role, so didDisconnect does not
    // report a lost connection.
    const BikeDevice device = m_selected.value(role);
    BlePeripheral *p = m_peripherals.value(device.id);
    clearRole(role);
    if (p && poweredOn())
        m_central->cancelConnection(p);
    setStatus(text::disconnected.arg(device.name));
}

void BikeDevices::clearRole(DeviceRole role)
{
    if (!m_selected.contains(role))
        return;
    // Taken out first, so that nested calls through pushControl or signal handlers find the role
    // already empty.
    const BikeDevice device = m_selected.take(role);
    m_connectionDeadlines.remove(role);
    if (m_connecting.remove(device.id))
        emit connectingChanged();
    switch (role) {
    case DeviceRole::click:
        if (m_click)
            m_click->stop();
        m_click.reset();
        publish(m_clickName, std::optional<QString>(), &BikeDevices::clickNameChanged);
        break;
    case DeviceRole::heart:
        publish(m_heartName, std::optional<QString>(), &BikeDevices::heartNameChanged);
        publish(m_heartRate, std::optional<int>(), &BikeDevices::heartRateChanged);
        break;
    case DeviceRole::trainer:
        // These go before pushControl below; left set with an idle controller, they would make it
        // run the deferred disconnect and connect the waiting trainer.
        m_disconnectAfterRelease = false;
        m_nextTrainer.reset();
        shiftSent.reset();
        publish(m_trainerName, std::optional<QString>(), &BikeDevices::trainerNameChanged);
        m_controlPoint.reset();
        m_controlPointPeripheral.clear();
        m_bikeDataReady = false;
        controller = TrainerControl();
        pushControl();
        publish(m_watts, std::optional<int>(), &BikeDevices::wattsChanged);
        publish(m_cadence, std::optional<int>(), &BikeDevices::cadenceChanged);
        m_animationRPM.reset();
        publish(m_speedKPH, std::optional<double>(), &BikeDevices::speedKPHChanged);
        m_powerAt = m_cadenceAt = m_bikePowerAt = m_bikeCadenceAt = TrainerControl::kNever;
        // Crank counts from this trainer must not be paired with those of the next one.
        m_powerCrank.last.reset();
        m_cscCrank.last.reset();
        // Without a strap the heart rate came from the trainer; a strap's value stays.
        if (!m_heartName)
            publish(m_heartRate, std::optional<int>(), &BikeDevices::heartRateChanged);
        break;
    }
}

void BikeDevices::disconnectAll()
{
    stopScan();
    // Otherwise pushControl would connect the waiting trainer once the release is done.
    m_nextTrainer.reset();
    for (DeviceRole role : {DeviceRole::trainer, DeviceRole::heart, DeviceRole::click}) {
        if (role == DeviceRole::trainer && controller.state != TrainerControl::State::idle)
            releasePath();
        else
            disconnect(role);
    }
}

void BikeDevices::didConnect(BlePeripheral *p)
{
    const auto role = roleOf(p);
    if (!role) {
        // The connection finished after the device had lost its role, so nothing here wants it any
        // more.
        if (m_central)
            m_central->cancelConnection(p);
        return;
    }
    const BikeDevice device = m_selected.value(*role);
    if (m_connecting.remove(device.id))
        emit connectingChanged();
    m_connectionDeadlines.remove(*role);
    setStatus(text::connectedTo.arg(device.name));
    switch (*role) {
    case DeviceRole::trainer:
        publish(m_trainerName, std::optional<QString>(device.name), &BikeDevices::trainerNameChanged);
        p->discoverServices(trainerServiceList());
        break;
    case DeviceRole::heart:
        // Drops a rate taken from the trainer; once m_heartName is set, applyBikeData and the
        // trainer's heart service no longer supply one.
        publish(m_heartRate, std::optional<int>(), &BikeDevices::heartRateChanged);
        publish(m_heartName, std::optional<QString>(device.name), &BikeDevices::heartNameChanged);
        p->discoverServices({BleUuid::heartRate});
        break;
    case DeviceRole::click:
        publish(m_clickName, std::optional<QString>(device.name), &BikeDevices::clickNameChanged);
        p->discoverServices({});
        break;
    }
}

void BikeDevices::didFailToConnect(BlePeripheral *p, const QString &error)
{
    const auto role = roleOf(p);
    if (!role)
        return;
    clearRole(*role);
    setStatus(error.isEmpty() ? text::connectionFailed : error);
}

void BikeDevices::didDisconnect(BlePeripheral *p)
{
    const auto role = roleOf(p);
    if (!role)
        return;
    // The name and the control state are read now because clearRole removes the selection and
    // resets the controller.
    const QString name = m_selected.value(*role).name;
    const bool hadControl = *role == DeviceRole::trainer && controller.state != TrainerControl::State::idle;
    clearRole(*role);
    setStatus(text::lost.arg(name));
    if (hadControl) {
        // clearRole has published the fresh controller's message, so the loss is put in its place
        // as the reason.
        controller = TrainerControl::fresh(TrainerControl::State::idle, text::lost.arg(name));
        setControlStatus(controller.message);
    }
}

std::optional<DeviceRole> BikeDevices::roleOf(const BlePeripheral *p) const
{
    if (!p)
        return std::nullopt;
    // Matched by identifier. A peripheral that holds no role yields nothing, and that is how the
    // handlers ignore its late events.
    const QUuid id = p->identifier();
    for (auto it = m_selected.cbegin(); it != m_selected.cend(); ++it)
        if (it.value().id == id)
            return it.key();
    return std::nullopt;
}

// ---- Control ------------------------------------------------------------------------------

void BikeDevices::pushControl()
{
    // This is where commands leave for the trainer. Called after controller changes and on each
    // tick, it takes at most one command, sends it, then deals with a finished release or a wanted
    // disconnect, and otherwise publishes the control flags.
    const double t = now();
    const bool powerFresh = t - m_powerAt <= kStaleAfter;
    if (const auto command = controller.nextCommand(powerFresh, t)) {
        BlePeripheral *p = m_controlPointPeripheral;
        if (m_controlPoint && p && p->state() == BlePeripheral::State::connected)
            p->write(*m_controlPoint, TrainerControl::packet(*command), true);
        else
            controller = TrainerControl::fresh(TrainerControl::State::disconnect, text::connectionUnavailable);
    }
    if (controller.state == TrainerControl::State::idle && m_disconnectAfterRelease) {
        // Copied because disconnect ends in clearRole, which empties m_nextTrainer. That also
        // publishes the cleared flags, so returning here is enough.
        const std::optional<BikeDevice> next = m_nextTrainer;
        disconnect(DeviceRole::trainer);
        if (next)
            connect(*next);
        return;
    }
    if (controller.state == TrainerControl::State::disconnect) {
        // Saved first, as disconnect replaces the controller and its message.
        const QString message = controller.message;
        disconnect(DeviceRole::trainer);
        // The reason stays the control status until control is asked for again or another
        // trainer is connected, so the ride can tell the rider why control was lost.
        controller = TrainerControl::fresh(TrainerControl::State::idle, message);
        setStatus(message);
        setControlStatus(message);
        return;
    }
    const bool cpNotifying = m_controlPoint && m_controlPointPeripheral
                             && m_controlPointPeripheral->isNotifying(*m_controlPoint);
    // Control is on offer only while bike data and the control point both notify, power is at most
    // 4 s old and no release is under way.
    setCanControl(m_bikeDataReady && m_controlPoint && cpNotifying && powerFresh
                  && controller.state != TrainerControl::State::releasing);
    setControlling(controller.state == TrainerControl::State::ready);
    setRequestingControl(controller.state == TrainerControl::State::requesting);
    setControlStatus(controller.message);
}

void BikeDevices::requestControl()
{
    // m_canControl dates from the last pushControl, so the age of the power reading is checked
    // again.
    if (!m_canControl || now() - m_powerAt > kStaleAfter)
        return;
    if (controller.state == TrainerControl::State::idle)
        controller = TrainerControl::fresh(TrainerControl::State::requesting, text::requestingControl);
    pushControl();
}

void BikeDevices::clearTarget()
{
    // Drops the target without releasing control; a shift still waiting for its answer is no
    // longer timed.
    shiftSent.reset();
    controller.target.reset();
    controller.manualShift = false;
    pushControl();
}

void BikeDevices::releaseControl()
{
    // Unlike releasePath, this does not ask for a disconnect, so the trainer can stay connected.
    shiftSent.reset();
    controller.release(text::readOnly);
    pushControl();
}

void BikeDevices::holdUnloaded(double now)
{
    shiftSent.reset();
    // The target is a grade here, while setErgTarget passes watts; the second argument tells them
    // apart.
    controller.setTarget(TrainerControl::kUnloadGrade, true, false, now);
    pushControl();
}

void BikeDevices::setErgTarget(int watts, double now)
{
    controller.setTarget(watts, false, false, now);
    pushControl();
}

void BikeDevices::setGearTarget(int gear, double roadGrade, bool shifted, double now)
{
    // Turns gear and road grade into one grade target. A shift is remembered with its time and
    // target so that didUpdateValue can measure how long the trainer took; the time passed in must
    // therefore come from the same clock this object reads.
    const TrainerControl::Target target = TrainerControl::virtualGearGrade(gear, roadGrade, shiftStrength);
    if (shifted)
        shiftSent = ShiftSent{now, target};
    controller.setTarget(target.value, true, shifted, now);
    pushControl();
}

bool BikeDevices::unloaded() const
{
    const TrainerControl &c = controller;
    // True once the unload target is both wanted and applied, with nothing pending.
    return c.state == TrainerControl::State::ready && c.run == TrainerControl::Run::active && c.target
        && c.target->isUnload() && c.applied && c.applied->isUnload() && !c.pending;
}

void BikeDevices::applyBikeData(const BikeReading &reading, bool fromTrainer)
{
    // Each value is handled on its own, so a packet without cadence leaves cadence alone.
    // Bike-data power at 10 s blocks a reading from the power service at 11.5 s but not one at
    // 12.5 s, when more than 2 s have passed.
    const double t = now();
    if (reading.watts) {
        if (fromTrainer)
            m_bikePowerAt = t;
        if (fromTrainer || t - m_bikePowerAt > kTrainerPriority) {
            m_powerAt = t;
            publish(m_watts, reading.watts, &BikeDevices::wattsChanged);
        }
    }
    if (reading.cadence) {
        if (fromTrainer)
            m_bikeCadenceAt = t;
        if (fromTrainer || t - m_bikeCadenceAt > kTrainerPriority) {
            m_cadenceAt = t;
            m_animationRPM = reading.rpm;
            publish(m_cadence, reading.cadence, &BikeDevices::cadenceChanged);
        }
    }
    if (reading.speedKPH) {
        m_speedAt = t;
        publish(m_speedKPH, reading.speedKPH, &BikeDevices::speedKPHChanged);
    }
    if (reading.heartRate && !m_heartName)
        applyHeartRate(reading.heartRate);
}

void BikeDevices::applyHeartRate(std::optional<int> bpm)
{
    // A rate outside 1 to 254 clears the value at once instead of waiting for it to go stale.
    if (!bpm || *bpm < kHeartMin || *bpm > kHeartMax) {
        publish(m_heartRate, std::optional<int>(), &BikeDevices::heartRateChanged);
        return;
    }
    m_heartAt = now();
    publish(m_heartRate, bpm, &BikeDevices::heartRateChanged);
}

void BikeDevices::tick()
{
    const double t = now();
    if (m_scanning && t >= m_stopScanningAt)
        stopScan();
    // A copy, because disconnect removes entries from the map during the loop.
    const auto deadlines = m_connectionDeadlines;
    for (auto it = deadlines.cbegin(); it != deadlines.cend(); ++it) {
        if (it.value() > t)
            continue;
        if (it.key() == DeviceRole::trainer && controller.state != TrainerControl::State::idle)
            releasePath();
        else
            disconnect(it.key());
        // Set last, to replace the text that disconnect leaves.
        setStatus(text::connectionTimedOut);
    }
    // Readings expire when no packet has renewed them: bike values after 4 s, heart rate after 6
    // s.
    if (m_watts && t - m_powerAt > kStaleAfter)
        publish(m_watts, std::optional<int>(), &BikeDevices::wattsChanged);
    if (m_cadence && t - m_cadenceAt > kStaleAfter) {
        publish(m_cadence, std::optional<int>(), &BikeDevices::cadenceChanged);
        m_animationRPM.reset();
    }
    if (m_speedKPH && t - m_speedAt > kStaleAfter)
        publish(m_speedKPH, std::optional<double>(), &BikeDevices::speedKPHChanged);
    if (m_heartRate && t - m_heartAt > kHeartStaleAfter)
        publish(m_heartRate, std::optional<int>(), &BikeDevices::heartRateChanged);
    // Runs even without news, so that nextCommand sees time pass and canControl falls when power
    // turns stale.
    pushControl();
    // Nothing is left to time; startScan and connect start the timer again.
    if (!m_scanning && m_selected.isEmpty()) {
        m_timer.stop();
        m_timerRunning = false;
    }
}

// ---- Peripheral side ----------------------------------------------------------------------

void BikeDevices::didDiscoverServices(BlePeripheral *p, const QString &error)
{
    const auto role = roleOf(p);
    if (!role)
        return;
    if (!error.isEmpty()) {
        // The reason is set after the disconnect, whose own text would otherwise replace it.
        releaseOrDisconnect(*role);
        setStatus(error);
        return;
    }
    const QList<QBluetoothUuid> services = p->services();
    if (services.isEmpty()) {
        releaseOrDisconnect(*role);
        setStatus(text::noCompatibleServices);
        return;
    }
    const bool trainerService = advertisesTrainerService(services);
    if (*role == DeviceRole::trainer && !trainerService) {
        releaseOrDisconnect(*role);
        setStatus(text::noTrainingService);
        return;
    }
    if (*role == DeviceRole::click) {
        bool hasClick = false;
        for (const QBluetoothUuid &s : services)
            hasClick = hasClick || isClickService(s);
        if (trainerService || !hasClick) {
            releaseOrDisconnect(*role);
            setStatus(text::noClickService);
            return;
        }
        // The session's callbacks could be run after this object is gone; a QPointer turns null
        // when it is destroyed.
        QPointer<BikeDevices> self(this);
        m_click = std::make_unique<ClickSession>(
            p, m_models.value(p->identifier(), ClickModel::unknown),
            [self](int step) {
                if (self && self->onShift)
                    self->onShift(step);
            },
            [self](const QString &text) {
                if (self)
                    self->setStatus(text);
            });
    }
    for (const QBluetoothUuid &s : services) {
        if (*role == DeviceRole::click) {
            if (isClickService(s))
                p->discoverCharacteristics(s, {});
            continue;
        }
        const QList<QBluetoothUuid> wanted = characteristicsFor(s);
        if (!wanted.isEmpty())
            p->discoverCharacteristics(s, wanted);
    }
}

void BikeDevices::didDiscoverCharacteristics(BlePeripheral *p, const QList<BleCharacteristic> &characteristics,
                                             const QString &error)
{
    const auto role = roleOf(p);
    if (!role)
        return;
    if (!error.isEmpty()) {
        setStatus(error);
        return;
    }
    if (*role == DeviceRole::click) {
        if (m_click)
            m_click->didDiscoverCharacteristics(characteristics);
        return;
    }
    for (const BleCharacteristic &c : characteristics) {
        if (!c.offersNotifications())
            continue;
        if (c.uuid != BleUuid::controlPoint) {
            p->setNotify(c, true);
        } else if (*role == DeviceRole::trainer && (c.properties & BleProperty::write)) {
            // Kept for pushControl, which writes to it. canControl waits until its notifications
            // are confirmed on.
            m_controlPoint = c;
            m_controlPointPeripheral = p;
            p->setNotify(c, true);
        }
    }
}

void BikeDevices::didUpdateNotificationState(BlePeripheral *p, const BleCharacteristic &c, bool notifying,
                                             const QString &error)
{
    const auto role = roleOf(p);
    if (!role)
        return;
    if (!error.isEmpty())
        setStatus(error);
    if (*role == DeviceRole::heart)
        return;
    if (*role == DeviceRole::trainer) {
        if (c.uuid == BleUuid::indoorBikeData)
            m_bikeDataReady = notifying;
        if (c.uuid == BleUuid::controlPoint && (!error.isEmpty() || !notifying)) {
            // Without its notifications the trainer's answers are lost, so a controller in use
            // moves to disconnect and pushControl drops the trainer. An idle one just loses the
            // option of control, and the trainer stays connected read only.
            if (controller.state != TrainerControl::State::idle)
                controller = TrainerControl::fresh(TrainerControl::State::disconnect, text::controlInterrupted);
            m_controlPoint.reset();
            m_controlPointPeripheral.clear();
        }
        pushControl();
        return;
    }
    // Starts once the subscription is confirmed; readyToWrite calls start too, so one session can
    // see it several times.
    if (error.isEmpty() && m_click && m_click->isSubscription(c))
        m_click->start();
}

void BikeDevices::readyToWrite(BlePeripheral *p)
{
    if (roleOf(p) == DeviceRole::click && m_click)
        m_click->start();
}

void BikeDevices::didWrite(BlePeripheral *p, const BleCharacteristic &c, const QString &error)
{
    // Success needs nothing here, since the trainer's reply arrives as a value on the control
    // point.
    if (error.isEmpty())
        return;
    const auto role = roleOf(p);
    if (!role)
        return;
    setStatus(error);
    if (*role == DeviceRole::trainer && c.uuid == BleUuid::controlPoint) {
        controller = TrainerControl::fresh(TrainerControl::State::disconnect, text::writeFailed);
        pushControl();
    }
}

void BikeDevices::didUpdateValue(BlePeripheral *p, const BleCharacteristic &c, const QByteArray &value,
                                 bool hasValue, const QString &error)
{
    const auto role = roleOf(p);
    if (!role)
        return;
    if (!error.isEmpty()) {
        setStatus(error);
        return;
    }
    if (!hasValue)
        return;
    switch (*role) {
    case DeviceRole::trainer:
        if (c.uuid == BleUuid::indoorBikeData) {
            if (const auto r = parseIndoorBikeData(bytesOf(value)))
                applyBikeData(*r, true);
        } else if (c.uuid == BleUuid::powerMeasurement) {
            // The crank state carries over between packets, and each service keeps its own because
            // their counts are separate.
            if (const auto r = parseCrankData(bytesOf(value), true, m_powerCrank))
                applyBikeData(*r, false);
        } else if (c.uuid == BleUuid::cscMeasurement) {
            if (const auto r = parseCrankData(bytesOf(value), false, m_cscCrank))
                applyBikeData(*r, false);
        } else if (c.uuid == BleUuid::heartRateMeasurement) {
            if (!m_heartName)
                applyHeartRate(parseHeartRate(bytesOf(value)));
        } else if (c.uuid == BleUuid::controlPoint) {
            // The reply updates the controller first; if the applied target is then the one from
            // the last shift, the delay is reported once. A shift at 12 s answered at 12.25 s
            // reports 250.
            controller.handleResponse(value);
            if (shiftSent && controller.applied && *controller.applied == shiftSent->target) {
                if (onGearResponse)
                    onGearResponse(wholeMilliseconds(now() - shiftSent->when));
                shiftSent.reset();
            }
            // The reply may have cleared the way for the next command.
            pushControl();
        } else if (c.uuid == BleUuid::machineStatus) {
            if (!value.isEmpty()) {
                controller.handleStatus(quint8(value[0]));
                pushControl();
            }
        }
        break;
    case DeviceRole::heart:
        if (c.uuid == BleUuid::heartRateMeasurement)
            applyHeartRate(parseHeartRate(bytesOf(value)));
        break;
    case DeviceRole::click:
        if (m_click)
            m_click->receive(c, value);
        break;
    }
}

// ---- Screen helpers -----------------------------------------------------------------------

bool BikeDevices::isSelectedId(const QString &id) const
{
    const QUuid uuid(id);
    // beginScan keeps selected devices in m_found, so searching there finds them.
    for (const BikeDevice &d : m_found)
        if (d.id == uuid)
            return isSelected(d);
    return false;
}

void BikeDevices::connectId(const QString &id)
{
    const QUuid uuid(id);
    for (const BikeDevice &d : std::as_const(m_found)) {
        if (d.id == uuid) {
            // connect works by reference and emits signals; a handler that changed m_found could
            // leave a reference into the list dangling.
            const BikeDevice copy = d;
            connect(copy);
            return;
        }
    }
}

void BikeDevices::releaseOrDisconnectRole(const QString &role)
{
    // Text that names no role is ignored.
    if (const auto r = roleFromRawValue(role))
        releaseOrDisconnect(*r);
}

} // namespace pm::devices

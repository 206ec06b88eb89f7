/*
 * Turns Qt's Bluetooth LE controllers, services and scan agent into the signals of BleCentral and
 * BlePeripheral. A scan or a D-Bus query yields a device, peripheralFor maps its address to one
 * lasting peripheral, and that object connects, finds services, finds characteristics and then
 * subscribes or writes, in that order, because each step needs the Qt objects of the one before.
 * Requests wait in lists per service until a Qt signal settles them. Failures known before Qt is
 * asked are reported through the event loop, so a caller does not get the answer inside its own
 * call.
 */
#include "devices/QtBleCentral.h"

#include "devices/DeviceTexts.h"

#include <QBluetoothAddress>
#include <QBluetoothLocalDevice>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QLowEnergyDescriptor>
#include <QTimer>

namespace pm::devices {

namespace {

// Compared with the company ids of an advertisement in deviceSeen, which writes it low byte first,
// as 4A 09.
constexpr quint16 kClickCompany = 0x094A;
// Changing this value changes each id that idForAddress makes, so ids kept from an earlier run
// would match no device.
const QUuid kAddressNamespace(QStringLiteral("b6a3c1f2-5d7e-4c38-9a0b-7e21d4f85c63"));

} // namespace

// Codes without a definite cause break out to connectionFailed. connectToDevice compares against
// that text to give a service discovery failure its own wording, so a named case that returned it
// would be reworded there too.
QString describeError(QLowEnergyController::Error error)
{
    switch (error) {
    case QLowEnergyController::UnknownRemoteDeviceError: return text::deviceNotFound;
    case QLowEnergyController::NetworkError: return text::linkFailed;
    case QLowEnergyController::InvalidBluetoothAdapterError: return text::unavailable;
    case QLowEnergyController::ConnectionError: return text::connectionRefused;
    case QLowEnergyController::RemoteHostClosedError: return text::remoteClosed;
    case QLowEnergyController::AuthorizationError: return text::accessRefused;
    case QLowEnergyController::MissingPermissionsError: return text::unauthorized;
    case QLowEnergyController::NoError:
    case QLowEnergyController::UnknownError:
    case QLowEnergyController::AdvertisingError: break;
    }
    return text::connectionFailed;
}

// Three different adapter troubles read the same here, as unavailable. Codes without a definite
// cause end in scanFailed.
QString describeError(QBluetoothDeviceDiscoveryAgent::Error error)
{
    switch (error) {
    case QBluetoothDeviceDiscoveryAgent::PoweredOffError: return text::poweredOff;
    case QBluetoothDeviceDiscoveryAgent::InputOutputError: return text::scanStalled;
    case QBluetoothDeviceDiscoveryAgent::InvalidBluetoothAdapterError:
    case QBluetoothDeviceDiscoveryAgent::UnsupportedPlatformError:
    case QBluetoothDeviceDiscoveryAgent::LocationServiceTurnedOffError: return text::unavailable;
    case QBluetoothDeviceDiscoveryAgent::UnsupportedDiscoveryMethod: return text::scanUnsupported;
    case QBluetoothDeviceDiscoveryAgent::MissingPermissionsError: return text::unauthorized;
    case QBluetoothDeviceDiscoveryAgent::NoError:
    case QBluetoothDeviceDiscoveryAgent::UnknownError: break;
    }
    return text::scanFailed;
}

// The watchService error handler uses this for writes and subscriptions; a failed characteristic
// discovery gets a fixed text there instead.
QString describeError(QLowEnergyService::ServiceError error)
{
    switch (error) {
    case QLowEnergyService::OperationError: return text::deviceNotReady;
    case QLowEnergyService::CharacteristicWriteError: return text::deviceWriteRefused;
    case QLowEnergyService::DescriptorWriteError: return text::notificationsFailed;
    case QLowEnergyService::CharacteristicReadError:
    case QLowEnergyService::DescriptorReadError: return text::valuesUnreadable;
    case QLowEnergyService::NoError:
    case QLowEnergyService::UnknownError: break;
    }
    return text::deviceError;
}

// ---- Peripheral ---------------------------------------------------------------------------

QtBlePeripheral::QtBlePeripheral(QtBleCentral *central, const QBluetoothDeviceInfo &info, const QUuid &id)
    : BlePeripheral(central), m_central(central), m_info(info), m_id(id)
{
}

// Cuts the controller's signals before the members go. The controller is a child of this object,
// so it is deleted with it and does not get the grace period that dropController otherwise allows.
QtBlePeripheral::~QtBlePeripheral()
{
    dropController();
}

// An empty result means the device has no name of its own; deviceSeen passes it on as it is.
QString QtBlePeripheral::name() const
{
    const QString n = m_info.name();
    // BlueZ names a device without a name by its address with dashes.
    if (n.isEmpty() || n == m_info.address().toString().replace(QLatin1Char(':'), QLatin1Char('-')))
        return {};
    return n;
}

// Runs the report on a later pass of the event loop, so the caller has returned before the signal
// arrives. Reports capture a bare `this`; the timer's context object and the QPointer keep them
// from running once the peripheral is gone.
void QtBlePeripheral::later(std::function<void()> report)
{
    QPointer<QtBlePeripheral> self(this);
    QTimer::singleShot(0, this, [self, report = std::move(report)] {
        if (self)
            report();
    });
}

// Forgets all that belongs to the current connection and lets the controller go. m_state is left
// alone, so the caller must set it: cancel does so before the call, connectToDevice after it.
void QtBlePeripheral::dropController()
{
    m_serviceStates.clear();
    m_notifying.clear();
    m_services.clear();
    m_discoveringServices = false;
    if (!m_controller)
        return;
    QLowEnergyController *old = m_controller;
    m_controller = nullptr;
    // Must come before disconnectFromDevice: a late `disconnected` from the old link would
    // otherwise set m_state and be taken for the end of a newer connection.
    QObject::disconnect(old, nullptr, this, nullptr);
    // With no link up, no `disconnected` will follow, so deletion is scheduled now. It is deferred
    // because this can run inside one of the controller's own signals.
    if (old->state() == QLowEnergyController::UnconnectedState) {
        old->deleteLater();
        return;
    }
    // Let the link go down before the controller goes; a controller that never reports it is
    // deleted after a few seconds anyway.
    QObject::connect(old, &QLowEnergyController::disconnected, old, &QObject::deleteLater);
    // The controller is the timer's context, so the timer does nothing if `disconnected` has
    // already led to the deletion.
    QTimer::singleShot(5000, old, &QObject::deleteLater);
    old->disconnectFromDevice();
}

// Starts afresh with a new controller on each call, even if one is connected. The handlers are
// guarded by m_state, so that one failed attempt is not reported twice when Qt raises both an
// error and a disconnect.
void QtBlePeripheral::connectToDevice()
{
    dropController();
    m_controller = QLowEnergyController::createCentral(m_info, this);
    QLowEnergyController *controller = m_controller;
    connect(controller, &QLowEnergyController::connected, this, [this] {
        if (m_state != State::connecting)
            return;
        m_state = State::connected;
        emit m_central->peripheralConnected(this);
    });
    connect(controller, &QLowEnergyController::errorOccurred, this, [this](QLowEnergyController::Error error) {
        const QString text = describeError(error);
        // The state changes before the signal goes out, so a `disconnected` that follows finds
        // State::disconnected and stays silent. An error on a connected link with no service
        // discovery running is not reported here; losing the link shows through `disconnected`.
        if (m_state == State::connecting) {
            m_state = State::disconnected;
            emit m_central->peripheralFailedToConnect(this, text);
        } else if (m_discoveringServices) {
            m_discoveringServices = false;
            // The generic text speaks of connecting, which has already succeeded at this point, so
            // it is swapped for one about services.
            emit servicesDiscovered(text == text::connectionFailed ? text::servicesUnreadable : text);
        }
    });
    connect(controller, &QLowEnergyController::disconnected, this, [this] {
        // The old state decides which signal is due: a failed attempt while connecting, a lost
        // link while connected, none if the end was already reported. It is saved because m_state
        // must already read disconnected when the slots run.
        const State before = m_state;
        m_state = State::disconnected;
        m_notifying.clear();
        if (before == State::connecting)
            emit m_central->peripheralFailedToConnect(this, {});
        else if (before != State::disconnected)
            emit m_central->peripheralDisconnected(this, {});
    });
    connect(controller, &QLowEnergyController::discoveryFinished, this, [this] { finishServiceDiscovery(); });
    // Set before the call, since the handlers above ignore a connect or a connection error in any
    // other state, even one raised inside connectToDevice.
    m_state = State::connecting;
    controller->connectToDevice();
}

// Emits nothing, so a caller must not wait for peripheralDisconnected after it.
void QtBlePeripheral::cancel()
{
    // The platform's later report is of no interest: the role was let go before the cancel.
    m_state = State::disconnected;
    dropController();
}

// Answers through servicesDiscovered, where an empty text means success. A repeated call before
// the answer replaces the filter.
void QtBlePeripheral::discoverServices(const QList<QBluetoothUuid> &filter)
{
    if (!m_controller || m_state != State::connected) {
        later([this] { emit servicesDiscovered(text::notConnected); });
        return;
    }
    m_serviceFilter = filter;
    m_discoveringServices = true;
    // Qt starts a discovery only from the plain connected state. Once it is done the controller
    // keeps its list, so the answer comes from there; asking Qt again would bring no
    // discoveryFinished.
    if (m_controller->state() == QLowEnergyController::DiscoveredState)
        later([this] { finishServiceDiscovery(); });
    else
        m_controller->discoverServices();
}

// Reached from Qt's signal and from the shortcut in discoverServices; the flag makes one request
// give one report. An empty filter lets each service through, and finding none still counts as
// success.
void QtBlePeripheral::finishServiceDiscovery()
{
    if (!m_discoveringServices || !m_controller)
        return;
    m_discoveringServices = false;
    m_services.clear();
    for (const QBluetoothUuid &s : m_controller->services())
        if (m_serviceFilter.isEmpty() || m_serviceFilter.contains(s))
            m_services << s;
    emit servicesDiscovered({});
}

// Null for a service not asked about on this connection and for one whose Qt object has been
// deleted. The pointer leads into m_serviceStates and dies when dropController clears it, so look
// it up again in a deferred call.
QtBlePeripheral::ServiceState *QtBlePeripheral::stateFor(const QBluetoothUuid &service)
{
    auto it = m_serviceStates.find(service);
    return it == m_serviceStates.end() || !it->service ? nullptr : &*it;
}

// The properties are Qt's flag bits as a number, so Write (0x08) with Notify (0x10) becomes 24.
BleCharacteristic QtBlePeripheral::toBle(const QBluetoothUuid &service, const QLowEnergyCharacteristic &c) const
{
    return BleCharacteristic{service, c.uuid(), int(c.properties())};
}

// Joins both UUIDs, so the same characteristic UUID under two services stays apart. The properties
// are left out and do not affect the lookup in m_notifying.
QString QtBlePeripheral::key(const BleCharacteristic &c)
{
    return c.service.toString() + c.uuid.toString();
}

// Answers an outstanding discovery once. The filter is copied and cleared before the signal, so a
// slot may ask for characteristics again at once without its new filter being wiped.
void QtBlePeripheral::reportCharacteristics(const QBluetoothUuid &uuid, ServiceState &state)
{
    if (!state.discoveryFilter || !state.service)
        return;
    const QList<QBluetoothUuid> filter = *state.discoveryFilter;
    state.discoveryFilter.reset();
    QList<BleCharacteristic> list;
    for (const QLowEnergyCharacteristic &c : state.service->characteristics())
        if (filter.isEmpty() || filter.contains(c.uuid()))
            list << toBle(uuid, c);
    emit characteristicsDiscovered(uuid, list, {});
}

// The handlers capture the UUID, not the ServiceState, because a dropped controller and its
// services can live on for a while after the map is cleared. stateFor then returns null and the
// bookkeeping is not touched.
void QtBlePeripheral::watchService(const QBluetoothUuid &uuid, QLowEnergyService *service)
{
    connect(service, &QLowEnergyService::stateChanged, this, [this, uuid](QLowEnergyService::ServiceState s) {
        if (s != QLowEnergyService::RemoteServiceDiscovered)
            return;
        if (ServiceState *state = stateFor(uuid))
            reportCharacteristics(uuid, *state);
    });
    connect(service, &QLowEnergyService::errorOccurred, this, [this, uuid](QLowEnergyService::ServiceError error) {
        ServiceState *state = stateFor(uuid);
        if (!state)
            return;
        // The error names the kind of operation, not which one: the oldest of that kind failed.
        // An error of no particular kind fails whatever is waiting, so nothing waits for ever.
        const bool anyKind = error == QLowEnergyService::OperationError || error == QLowEnergyService::UnknownError;
        // One error settles one request, tried in the order write, subscription, characteristic
        // discovery. With a write and a subscription waiting, an OperationError fails the write
        // and a DescriptorWriteError fails the subscription.
        if ((error == QLowEnergyService::CharacteristicWriteError || anyKind) && !state->pendingWrites.isEmpty()) {
            emit characteristicWritten(state->pendingWrites.takeFirst(), describeError(error));
        } else if ((error == QLowEnergyService::DescriptorWriteError || anyKind)
                   && !state->pendingSubscriptions.isEmpty()) {
            const BleCharacteristic c = state->pendingSubscriptions.takeFirst();
            // A refused CCCD write leaves the earlier setting in force, so the state reported is
            // the last confirmed one, not simply false.
            emit notificationStateChanged(c, m_notifying.contains(key(c)), describeError(error));
        } else if (state->discoveryFilter && state->service->state() != QLowEnergyService::RemoteServiceDiscovered) {
            // Reached only while the details are not yet there; for a discovered service the
            // answer is already queued by discoverCharacteristics.
            state->discoveryFilter.reset();
            emit characteristicsDiscovered(uuid, {}, text::characteristicsUnreadable);
        }
    });
    connect(service, &QLowEnergyService::characteristicWritten, this,
            [this, uuid](const QLowEnergyCharacteristic &c, const QByteArray &) {
                ServiceState *state = stateFor(uuid);
                if (!state)
                    return;
                const BleCharacteristic ble = toBle(uuid, c);
                // Finds the oldest waiting write to this characteristic, so two writes to it are
                // settled in the order they were sent.
                const qsizetype i = state->pendingWrites.indexOf(ble);
                if (i < 0)
                    return;   // a write without response
                state->pendingWrites.removeAt(i);
                emit characteristicWritten(ble, {});
            });
    connect(service, &QLowEnergyService::descriptorWritten, this,
            [this, uuid](const QLowEnergyDescriptor &d, const QByteArray &value) {
                ServiceState *state = stateFor(uuid);
                if (!state || d.uuid() != BleUuid::clientConfiguration)
                    return;
                // Qt hands over the descriptor alone, without its characteristic, so each waiting
                // subscription's own CCCD is looked up and compared.
                for (qsizetype i = 0; i < state->pendingSubscriptions.size(); ++i) {
                    const BleCharacteristic c = state->pendingSubscriptions[i];
                    const QLowEnergyCharacteristic qc = state->service->characteristic(c.uuid);
                    if (!(qc.clientCharacteristicConfiguration() == d))
                        continue;
                    state->pendingSubscriptions.removeAt(i);
                    // Bit 0 is notify and bit 1 is indicate: 01 00 and 02 00 read as on, 00 00 and
                    // an empty value as off.
                    const bool on = value.size() >= 1 && (quint8(value[0]) & 0x03);
                    if (on)
                        m_notifying.insert(key(c));
                    else
                        m_notifying.remove(key(c));
                    emit notificationStateChanged(c, on, {});
                    // Leaves at once: removeAt has shifted the list, and a slot may have dropped
                    // the state that the loop still points to.
                    return;
                }
            });
    connect(service, &QLowEnergyService::characteristicChanged, this,
            [this, uuid](const QLowEnergyCharacteristic &c, const QByteArray &value) {
                emit valueUpdated(toBle(uuid, c), value, true, {});
            });
}

// Makes the Qt service object on first use, keeps it for the rest of the connection and answers
// through characteristicsDiscovered.
void QtBlePeripheral::discoverCharacteristics(const QBluetoothUuid &uuid, const QList<QBluetoothUuid> &filter)
{
    if (!m_controller || m_state != State::connected) {
        later([this, uuid] { emit characteristicsDiscovered(uuid, {}, text::notConnected); });
        return;
    }
    ServiceState *state = stateFor(uuid);
    if (!state) {
        // Owned by the controller, so it goes with the connection; the QPointer in ServiceState
        // then turns null.
        QLowEnergyService *service = m_controller->createServiceObject(uuid, m_controller);
        if (!service) {
            later([this, uuid] { emit characteristicsDiscovered(uuid, {}, text::characteristicsUnreadable); });
            return;
        }
        m_serviceStates[uuid] = ServiceState{service, std::nullopt, {}, {}};
        state = &m_serviceStates[uuid];
        watchService(uuid, service);
    }
    // A set filter marks the request as open, so it must be in place before discoverDetails can
    // raise a state change or an error.
    state->discoveryFilter = filter;
    // Known details are reported from the Qt object without asking the device. If a discovery is
    // already running neither branch applies, and its end answers with the filter just stored.
    if (state->service->state() == QLowEnergyService::RemoteServiceDiscovered)
        later([this, uuid] {
            if (ServiceState *s = stateFor(uuid))
                reportCharacteristics(uuid, *s);
        });
    else if (state->service->state() == QLowEnergyService::RemoteService)
        state->service->discoverDetails();
}

// An unknown service, an unknown characteristic and one without a CCCD all end as an invalid
// descriptor, so the single check below covers the three.
void QtBlePeripheral::setNotify(const BleCharacteristic &c, bool enabled)
{
    ServiceState *state = stateFor(c.service);
    const QLowEnergyCharacteristic qc = state ? state->service->characteristic(c.uuid) : QLowEnergyCharacteristic();
    const QLowEnergyDescriptor cccd = qc.isValid() ? qc.clientCharacteristicConfiguration() : QLowEnergyDescriptor();
    if (!cccd.isValid()) {
        later([this, c] { emit notificationStateChanged(c, false, text::notificationsUnavailable); });
        return;
    }
    // Notify when the characteristic offers it, else indicate (the control point needs that).
    QByteArray value(2, '\0');
    // The value is two bytes, low byte first: 01 00 for notify, 02 00 for indicate, 00 00 for off.
    // A characteristic that offers both gets notify.
    if (enabled)
        value[0] = (qc.properties() & QLowEnergyCharacteristic::Notify) ? 0x01 : 0x02;
    // Queued before the write, because Qt can raise an error inside writeDescriptor and the
    // handler needs the entry to report it.
    state->pendingSubscriptions << c;
    state->service->writeDescriptor(cccd, value);
}

// Tells what the device has confirmed, not what was asked for: a setNotify still waiting does not
// show yet.
bool QtBlePeripheral::isNotifying(const BleCharacteristic &c) const
{
    return m_notifying.contains(key(c));
}

// Only a write with response is answered with characteristicWritten. One without response to an
// unknown characteristic is dropped without a report.
void QtBlePeripheral::write(const BleCharacteristic &c, const QByteArray &value, bool withResponse)
{
    ServiceState *state = stateFor(c.service);
    const QLowEnergyCharacteristic qc = state ? state->service->characteristic(c.uuid) : QLowEnergyCharacteristic();
    if (!qc.isValid()) {
        if (withResponse)
            later([this, c] { emit characteristicWritten(c, text::deviceWriteRefused); });
        return;
    }
    // Queued before the write for the same reason as in setNotify.
    if (withResponse)
        state->pendingWrites << c;
    state->service->writeCharacteristic(qc, value,
                                        withResponse ? QLowEnergyService::WriteWithResponse
                                                     : QLowEnergyService::WriteWithoutResponse);
}

// ---- Central ------------------------------------------------------------------------------

QtBleCentral::QtBleCentral(QObject *parent) : BleCentral(parent)
{
    m_local = new QBluetoothLocalDevice(this);
    connect(m_local, &QBluetoothLocalDevice::hostModeStateChanged, this, [this](QBluetoothLocalDevice::HostMode mode) {
        // The agent is dropped with the adapter's power, so the first scan after switching on
        // builds a new one.
        if (mode == QBluetoothLocalDevice::HostPoweredOff)
            dropAgent();
        emit stateChanged();
    });
    connect(m_local, &QBluetoothLocalDevice::errorOccurred, this, [this](QBluetoothLocalDevice::Error error) {
        if (error == QBluetoothLocalDevice::MissingPermissionsError)
            m_unauthorized = true;
        emit stateChanged();
    });
    // The first state report comes later, as the platform's does.
    QTimer::singleShot(0, this, [this] { emit stateChanged(); });
}

QtBleCentral::~QtBleCentral() = default;

// A version 5 UUID is a hash of namespace and name, so an address gives the same id in each run.
// Upper-casing keeps the spelling of the address from changing it.
QUuid QtBleCentral::idForAddress(const QString &address)
{
    return QUuid::createUuidV5(kAddressNamespace, address.toUpper());
}

// The order matters: missing permission hides what the adapter would say, and the host mode means
// something only for a valid adapter.
BleState QtBleCentral::state() const
{
    if (m_unauthorized)
        return BleState::unauthorized;
    if (!m_local->isValid())
        return BleState::unsupported;
    if (m_local->hostMode() == QBluetoothLocalDevice::HostPoweredOff)
        return BleState::poweredOff;
    return BleState::poweredOn;
}

// The filter is applied in deviceSeen, not by the agent, so a call during a running scan changes
// what is reported without a restart.
void QtBleCentral::scan(const QList<QBluetoothUuid> &serviceFilter)
{
    m_filter = serviceFilter;
    if (!m_agent) {
        m_agent = new QBluetoothDeviceDiscoveryAgent(this);
        m_agent->setLowEnergyDiscoveryTimeout(0);   // the caller ends the scan
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this, &QtBleCentral::deviceSeen);
        // Later changes, such as a new signal strength, take the same path, so `discovered` can
        // come many times for one device.
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                [this](const QBluetoothDeviceInfo &info, QBluetoothDeviceInfo::Fields) { deviceSeen(info); });
        connect(m_agent, &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                [this](QBluetoothDeviceDiscoveryAgent::Error error) {
                    if (error == QBluetoothDeviceDiscoveryAgent::MissingPermissionsError)
                        m_unauthorized = true;
                    // A stopped agent does not always find devices again; the next scan makes a new one.
                    dropAgent();
                    // Sent after the agent is dropped, so a slot that calls scan again from here
                    // gets a new agent.
                    emit scanFailed(describeError(error));
                    emit stateChanged();
                });
    }
    if (!m_agent->isActive())
        m_agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

// Signals are cut before the stop, so nothing from the old agent arrives afterwards. Deletion is
// deferred because this also runs inside the agent's own errorOccurred.
void QtBleCentral::dropAgent()
{
    if (!m_agent)
        return;
    QObject::disconnect(m_agent, nullptr, this, nullptr);
    if (m_agent->isActive())
        m_agent->stop();
    m_agent->deleteLater();
    m_agent = nullptr;
}

// Keeps the agent for the next scan, unlike dropAgent.
void QtBleCentral::stopScan()
{
    if (m_agent && m_agent->isActive())
        m_agent->stop();
}

// Gives one object per address, so pointers handed out earlier stay the right ones when a device
// is seen again.
QtBlePeripheral *QtBleCentral::peripheralFor(const QBluetoothDeviceInfo &info)
{
    const QUuid id = idForAddress(info.address().toString());
    QtBlePeripheral *p = m_peripherals.value(id);
    if (!p) {
        p = new QtBlePeripheral(this, info, id);
        m_peripherals.insert(id, p);
    } else if (p->state() == BlePeripheral::State::disconnected) {
        // Fresh details are taken only while disconnected; a peripheral that is connecting or
        // connected keeps those its controller was made from.
        p->setInfo(info);
    }
    return p;
}

// Both checks come before peripheralFor, so devices that fail them do not enter m_peripherals. One
// shared service is enough to match, and an empty filter accepts any LE device.
void QtBleCentral::deviceSeen(const QBluetoothDeviceInfo &info)
{
    if (!(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration))
        return;
    const QList<QBluetoothUuid> services = info.serviceUuids();
    if (!m_filter.isEmpty()) {
        bool match = false;
        for (const QBluetoothUuid &s : services)
            match = match || m_filter.contains(s);
        if (!match)
            return;
    }
    QtBlePeripheral *p = peripheralFor(info);
    BleAdvertisement adv;
    adv.localName = p->name();
    adv.services = services;
    // Qt keys manufacturer data by company id and strips it; put it back in front. The Click's
    // company wins; otherwise the lowest id.
    const QList<quint16> ids = info.manufacturerIds();
    if (!ids.isEmpty()) {
        // The choice is fixed because the order of the ids should not decide it. Ids 0x0100 and
        // 0x0020 give 0x0020, written as 20 00 ahead of the data; min_element needs the check for
        // an empty list above.
        quint16 company = ids.contains(kClickCompany) ? kClickCompany : *std::min_element(ids.begin(), ids.end());
        adv.manufacturerData.append(char(company & 0xFF)).append(char(company >> 8));
        adv.manufacturerData.append(info.manufacturerData(company));
    }
    emit discovered(p, adv, int(info.rssi()));
}

// Blocks the calling thread for up to 1000 ms while it asks BlueZ. The result is kept for a
// second, so calls for several services in a row share one query. The reference shows new content
// after the next refresh.
const QList<QtBleCentral::ConnectedDevice> &QtBleCentral::connectedDevices()
{
    if (m_connectedCacheAge.isValid() && m_connectedCacheAge.elapsed() < 1000)
        return m_connectedCache;
    // The clock starts and the list is emptied before the call, so a failure is also remembered
    // for a second and does not block each caller again.
    m_connectedCacheAge.start();
    m_connectedCache.clear();
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                       QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return m_connectedCache;
    const QDBusArgument arg = reply.arguments().at(0).value<QDBusArgument>();
    // The nested reads below fit just this shape: object path, then interface name, then property
    // name and value. Any other reply gives an empty list.
    if (arg.currentSignature() != QLatin1String("a{oa{sa{sv}}}"))
        return m_connectedCache;
    arg.beginMap();
    while (!arg.atEnd()) {
        QDBusObjectPath path;
        arg.beginMapEntry();
        arg >> path;
        arg.beginMap();
        while (!arg.atEnd()) {
            QString interface;
            QVariantMap props;
            arg.beginMapEntry();
            arg >> interface >> props;
            // Closed before the filter, so the `continue` below leaves the reader at the next
            // interface.
            arg.endMapEntry();
            if (interface != QLatin1String("org.bluez.Device1") || !props.value(QStringLiteral("Connected")).toBool())
                continue;
            QStringList uuids = props.value(QStringLiteral("UUIDs")).toStringList();
            // The list can still be wrapped in a QDBusArgument, which toStringList turns into an
            // empty list, so it is then unpacked by hand.
            if (uuids.isEmpty() && props.value(QStringLiteral("UUIDs")).canConvert<QDBusArgument>())
                props.value(QStringLiteral("UUIDs")).value<QDBusArgument>() >> uuids;
            m_connectedCache << ConnectedDevice{props.value(QStringLiteral("Address")).toString(),
                                                props.value(QStringLiteral("Name")).toString(), uuids};
        }
        arg.endMap();
        arg.endMapEntry();
    }
    arg.endMap();
    return m_connectedCache;
}

// Finds devices the system already holds a link to; these need not advertise, so a scan may miss
// them.
QList<BlePeripheral *> QtBleCentral::retrieveConnected(const QBluetoothUuid &service)
{
    QList<BlePeripheral *> out;
    for (const ConnectedDevice &d : connectedDevices()) {
        bool offers = false;
        for (const QString &u : d.uuids)
            offers = offers || QBluetoothUuid(u) == service;
        if (!offers)
            continue;
        QBluetoothDeviceInfo info(QBluetoothAddress(d.address), d.name, 0);
        // An info built by hand carries no core configuration, so it is marked as LE here, as
        // deviceSeen demands of scanned devices.
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        out << peripheralFor(info);
    }
    return out;
}

// The cast is unchecked: the pointer must be a QtBlePeripheral, such as those from `discovered` or
// retrieveConnected.
void QtBleCentral::connectPeripheral(BlePeripheral *peripheral)
{
    static_cast<QtBlePeripheral *>(peripheral)->connectToDevice();
}

// Needs the same kind of pointer as connectPeripheral and gives no signal back.
void QtBleCentral::cancelConnection(BlePeripheral *peripheral)
{
    static_cast<QtBlePeripheral *>(peripheral)->cancel();
}

} // namespace pm::devices

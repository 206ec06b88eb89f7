/*
 * Simulates a Bluetooth LE central and its peripherals in memory, for tests that control when
 * answers arrive. Requests and simulated radio events are posted as closures, and flush() runs the
 * queue and so emits the signals. Closures look at link, scan and subscription state when they
 * run, not when they were posted, so the order of calls before a flush decides the outcome. The
 * factory functions at the end build peers with their service tables and register them with the
 * central.
 */
#include "FakeBle.h"

#include <QPointer>

namespace pm::devices::test {

// A version 5 UUID is a hash of namespace and seed, so a seed gives the same id on every run and
// two peers with one name share an id.
QUuid idFor(const QString &seed)
{
    return QUuid::createUuidV5(QUuid("6f0c7c2e-8d0b-4a59-9d3e-2f6a1b7c9e10"), seed);
}

FakePeer::FakePeer(FakeCentral *central, const QUuid &id, const QString &name)
    : BlePeripheral(central), peerName(name), m_central(central), m_id(id)
{
}

BleCharacteristic FakePeer::characteristic(const QBluetoothUuid &uuid) const
{
    for (const BleCharacteristic &c : gattCharacteristics)
        if (c.uuid == uuid)
            return c;
    // An unknown uuid yields a default-constructed characteristic, not an error.
    return {};
}

void FakePeer::notify(const QBluetoothUuid &uuid, const QByteArray &value)
{
    const BleCharacteristic c = characteristic(uuid);
    // The pointer turns null if the peer is deleted before the queue runs, so the closure never
    // touches a dead object.
    QPointer<FakePeer> self(this);
    m_central->post([self, c, value] {
        // Tested at delivery: setNotify() followed by notify() without a flush between them still
        // delivers, because the subscription runs first.
        if (self && self->m_state == State::connected && self->m_notifying.contains(c.uuid))
            emit self->valueUpdated(c, value, true, {});
    });
}

void FakePeer::dropLink()
{
    QPointer<FakePeer> self(this);
    m_central->post([self] {
        // A second drop emits nothing. Dropping a peer that is still connecting does report a
        // disconnect, and its pending connect then lapses.
        if (!self || self->m_state == State::disconnected)
            return;
        self->m_state = State::disconnected;
        emit self->m_central->peripheralDisconnected(self, {});
    });
}

void FakePeer::stopIndications(const QBluetoothUuid &uuid)
{
    const BleCharacteristic c = characteristic(uuid);
    QPointer<FakePeer> self(this);
    m_central->post([self, c] {
        if (!self)
            return;
        // The peripheral ends the subscription itself, so listeners see the state go off with no
        // error and without having asked.
        self->m_notifying.remove(c.uuid);
        emit self->notificationStateChanged(c, false, {});
    });
}

void FakePeer::discoverServices(const QList<QBluetoothUuid> &filter)
{
    QPointer<FakePeer> self(this);
    m_central->post([self, filter] {
        if (!self || self->m_state != State::connected)
            return;
        // This error stays set and fails each later discovery too, unlike connectError, which is
        // used up by one attempt.
        if (!self->serviceError.isEmpty()) {
            emit self->servicesDiscovered(self->serviceError);
            return;
        }
        self->m_discovered.clear();
        // An empty filter accepts all services.
        for (const QBluetoothUuid &s : std::as_const(self->gattServices))
            if (filter.isEmpty() || filter.contains(s))
                self->m_discovered << s;
        emit self->servicesDiscovered({});
    });
}

void FakePeer::discoverCharacteristics(const QBluetoothUuid &service, const QList<QBluetoothUuid> &filter)
{
    QPointer<FakePeer> self(this);
    m_central->post([self, service, filter] {
        if (!self || self->m_state != State::connected)
            return;
        QList<BleCharacteristic> found;
        for (const BleCharacteristic &c : std::as_const(self->gattCharacteristics))
            if (c.service == service && (filter.isEmpty() || filter.contains(c.uuid)))
                found << c;
        // With an error set, the list is sent empty even if characteristics matched.
        emit self->characteristicsDiscovered(service, self->characteristicError.isEmpty() ? found : QList<BleCharacteristic>{},
                                             self->characteristicError);
    });
}

void FakePeer::setNotify(const BleCharacteristic &c, bool enabled)
{
    QPointer<FakePeer> self(this);
    m_central->post([self, c, enabled] {
        if (!self || self->m_state != State::connected)
            return;
        if (!self->notifyError.isEmpty()) {
            // A failed request leaves the subscription as it was and reports that unchanged state
            // with the error.
            emit self->notificationStateChanged(c, self->m_notifying.contains(c.uuid), self->notifyError);
            return;
        }
        // A refused characteristic completes without an error but stays off, so callers have to
        // look at the reported state as well as the error.
        if (enabled && !self->refuseNotify.contains(c.uuid))
            self->m_notifying.insert(c.uuid);
        else
            self->m_notifying.remove(c.uuid);
        emit self->notificationStateChanged(c, self->m_notifying.contains(c.uuid), {});
    });
}

bool FakePeer::isNotifying(const BleCharacteristic &c) const
{
    return m_notifying.contains(c.uuid);
}

void FakePeer::write(const BleCharacteristic &c, const QByteArray &value, bool withResponse)
{
    // Recorded at once and whatever the link state; the two lists grow together, so equal indexes
    // describe the same write.
    writes << qMakePair(c.uuid, value);
    writesWithResponse << withResponse;
    if (c.uuid != BleUuid::controlPoint) {
        if (withResponse) {
            QPointer<FakePeer> self(this);
            m_central->post([self, c] { if (self) emit self->characteristicWritten(c, {}); });
        }
        return;
    }
    controlPointWrites << value;
    QPointer<FakePeer> self(this);
    // Copied now, so changing the field before the flush does not alter the outcome of this write.
    const QString error = controlPointWriteError;
    m_central->post([self, c, error] { if (self) emit self->characteristicWritten(c, error); });
    if (!error.isEmpty() || value.isEmpty())
        return;
    const quint8 op = quint8(value[0]);
    // An op code with no entry in responses is answered with 0x01; kSilent leaves the write
    // acknowledged but sends no indication.
    const int result = responses.value(op, 0x01);
    if (result == kSilent)
        return;
    QByteArray indication;
    // Writing 05 10 with no entry for 05 is answered by 80 05 01. It is posted after the write's
    // acknowledgement, so it arrives second, and only if the control point is subscribed.
    indication.append(char(0x80)).append(char(op)).append(char(quint8(result)));
    notify(BleUuid::controlPoint, indication);
}

FakeCentral::FakeCentral(BleState initial) : m_state(initial) {}

int FakeCentral::flush()
{
    int count = 0;
    // Events may post further events, which run in the same call; the cap ends a chain that keeps
    // posting to itself. Each event leaves the queue before it runs, so it can add to the queue
    // freely.
    while (!m_queue.isEmpty() && count < 100000) {
        auto event = m_queue.takeFirst();
        event();
        ++count;
    }
    return count;
}

void FakeCentral::setState(BleState state)
{
    post([this, state] {
        m_state = state;
        // Peers lose their link without a peripheralDisconnected signal; stateChanged is the only
        // notice. Powering on again does not resume the scan.
        if (state != BleState::poweredOn) {
            m_scanning = false;
            for (FakePeer *p : std::as_const(m_peers))
                p->m_state = BlePeripheral::State::disconnected;
        }
        emit stateChanged();
    });
}

FakePeer *FakeCentral::addPeer(FakePeer *peer)
{
    m_peers << peer;
    return peer;
}

void FakeCentral::advertise(FakePeer *peer)
{
    QPointer<FakePeer> p(peer);
    post([this, p] {
        // scan() takes effect immediately, so a peer advertised just before it is still discovered
        // if the flush comes later.
        if (p && m_scanning)
            emit discovered(p, p->advertisement, p->rssi);
    });
}

void FakeCentral::advertiseAll()
{
    for (FakePeer *p : std::as_const(m_peers))
        advertise(p);
}

void FakeCentral::failScan(const QString &error)
{
    post([this, error] {
        m_scanning = false;
        emit scanFailed(error);
    });
}

// The service filter is ignored, so advertisements from peers without the wanted services are
// reported too.
void FakeCentral::scan(const QList<QBluetoothUuid> &)
{
    m_scanning = true;
    ++scanCount;
}

QList<BlePeripheral *> FakeCentral::retrieveConnected(const QBluetoothUuid &service)
{
    QList<BlePeripheral *> out;
    // Membership of alreadyConnected decides, not the peer's link state; a listed peer still has
    // to go through connectPeripheral().
    for (FakePeer *p : std::as_const(alreadyConnected))
        if (p->gattServices.contains(service))
            out << p;
    return out;
}

void FakeCentral::connectPeripheral(BlePeripheral *peripheral)
{
    auto *peer = static_cast<FakePeer *>(peripheral);
    ++peer->connectCount;
    peer->m_state = BlePeripheral::State::connecting;
    // The peer stays in connecting with no signal, which lets a test exercise the caller's own
    // timeout.
    if (peer->neverConnects)
        return;
    QPointer<FakePeer> p(peer);
    post([this, p] {
        // A cancel or power-off before the flush has already left the connecting state, so the
        // attempt ends here.
        if (!p || p->m_state != BlePeripheral::State::connecting)
            return;
        // Both failure settings are cleared on use, so the next attempt succeeds unless the test
        // sets them again.
        if (!p->connectError.isEmpty() || p->failConnectWithoutError) {
            const QString error = p->connectError;
            p->connectError.clear();
            p->failConnectWithoutError = false;
            p->m_state = BlePeripheral::State::disconnected;
            emit peripheralFailedToConnect(p, error);
            return;
        }
        p->m_state = BlePeripheral::State::connected;
        emit peripheralConnected(p);
    });
}

void FakeCentral::cancelConnection(BlePeripheral *peripheral)
{
    auto *peer = static_cast<FakePeer *>(peripheral);
    ++peer->cancelCount;
    // The state changes at once but the signal waits for the flush. Cancelling a peer that is
    // already disconnected is counted and emits nothing.
    const bool wasUp = peer->m_state != BlePeripheral::State::disconnected;
    peer->m_state = BlePeripheral::State::disconnected;
    peer->m_notifying.clear();
    if (!wasUp)
        return;
    QPointer<FakePeer> p(peer);
    post([this, p] { if (p) emit peripheralDisconnected(p, {}); });
}

namespace {

BleCharacteristic ch(const QBluetoothUuid &service, const QBluetoothUuid &uuid, int properties)
{
    return BleCharacteristic{service, uuid, properties};
}

// Sets only what is advertised; callers fill the service table separately, so the two can differ.
FakePeer *make(FakeCentral *central, const QString &name, const QList<QBluetoothUuid> &advertised)
{
    auto *peer = new FakePeer(central, idFor(name), name);
    peer->advertisement.localName = name;
    peer->advertisement.services = advertised;
    return central->addPeer(peer);
}

void addHeart(FakePeer *peer)
{
    peer->gattServices << BleUuid::heartRate;
    peer->gattCharacteristics << ch(BleUuid::heartRate, BleUuid::heartRateMeasurement, BleProperty::notify)
                              << ch(BleUuid::heartRate, BleUuid::of(0x2A38), BleProperty::read);
}

void addPower(FakePeer *peer)
{
    peer->gattServices << BleUuid::cyclingPower;
    peer->gattCharacteristics << ch(BleUuid::cyclingPower, BleUuid::powerMeasurement, BleProperty::notify)
                              << ch(BleUuid::cyclingPower, BleUuid::of(0x2A65), BleProperty::read);
}

} // namespace

FakePeer *makeTrainer(FakeCentral *central, const QString &name, bool withPower)
{
    auto *peer = make(central, name, {BleUuid::fitnessMachine});
    peer->gattServices << BleUuid::fitnessMachine;
    const auto &f = BleUuid::fitnessMachine;
    peer->gattCharacteristics << ch(f, BleUuid::of(0x2ACC), BleProperty::read)
                              << ch(f, BleUuid::indoorBikeData, BleProperty::notify)
                              << ch(f, BleUuid::controlPoint, BleProperty::write | BleProperty::indicate)
                              << ch(f, BleUuid::machineStatus, BleProperty::notify);
    // The power service is added to the table but not to the advertisement, so it is found only by
    // discovery after connecting.
    if (withPower)
        addPower(peer);
    return peer;
}

FakePeer *makePowerMeter(FakeCentral *central, const QString &name)
{
    auto *peer = make(central, name, {BleUuid::cyclingPower});
    addPower(peer);
    return peer;
}

FakePeer *makeSpeedCadence(FakeCentral *central, const QString &name)
{
    auto *peer = make(central, name, {BleUuid::cyclingSpeedCadence});
    peer->gattServices << BleUuid::cyclingSpeedCadence;
    peer->gattCharacteristics << ch(BleUuid::cyclingSpeedCadence, BleUuid::cscMeasurement, BleProperty::notify);
    return peer;
}

FakePeer *makeHeartStrap(FakeCentral *central, const QString &name)
{
    auto *peer = make(central, name, {BleUuid::heartRate});
    addHeart(peer);
    return peer;
}

FakePeer *makeClick(FakeCentral *central, ClickModel model, const QString &name)
{
    // A nameless peer takes its id from the model number, which keeps different models apart while
    // the advertised name stays empty.
    const QString seed = name.isEmpty() ? QStringLiteral("click-%1").arg(int(model)) : name;
    auto *peer = new FakePeer(central, idFor(seed), name);
    central->addPeer(peer);
    peer->advertisement.localName = name;
    // The model is told by the third byte: ClickModel::right gives 4A 09 0A 01 02. No services are
    // advertised, so a scanner has only this data and the name to go by.
    const char modelByte = model == ClickModel::v1 ? 0x09 : model == ClickModel::left ? 0x0B : model == ClickModel::right ? 0x0A : 0x07;
    peer->advertisement.manufacturerData = QByteArray("\x4A\x09", 2) + modelByte + QByteArray("\x01\x02", 2);
    const auto &s = BleUuid::clickService;
    peer->gattServices << s << BleUuid::of(0x180A);
    peer->gattCharacteristics << ch(s, BleUuid::click(2), BleProperty::notify)
                              << ch(s, BleUuid::click(3), BleProperty::writeWithoutResponse)
                              << ch(s, BleUuid::click(4), BleProperty::indicate)
                              << ch(BleUuid::of(0x180A), BleUuid::of(0x2A29), BleProperty::read);
    return peer;
}

} // namespace pm::devices::test

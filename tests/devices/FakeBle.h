#pragma once

// An in-process Bluetooth LE central and scripted peers: an FTMS trainer, a power meter, a
// speed-and-cadence sensor, a heart-rate strap and the Click of each model. Every report is queued
// and delivered by flush(), as the platform delivers them later on the main thread.

#include "devices/BleCentral.h"
#include "devices/ClickSession.h"

#include <QMap>
#include <QSet>

#include <functional>

namespace pm::devices::test {

class FakeCentral;

class FakePeer : public BlePeripheral {
    Q_OBJECT
public:
    FakePeer(FakeCentral *central, const QUuid &id, const QString &name);

    // What the peer is.
    QString peerName;
    BleAdvertisement advertisement;
    int rssi = -60;
    QList<QBluetoothUuid> gattServices;
    QList<BleCharacteristic> gattCharacteristics;

    // How it behaves.
    QMap<quint8, int> responses;         // control-point op → result; kSilent never answers
    static constexpr int kSilent = -1;
    QString connectError;                // non-empty: the next connection fails with it
    bool failConnectWithoutError = false;
    bool neverConnects = false;          // the connection stays pending
    QString serviceError;
    QString characteristicError;
    QString notifyError;                 // subscribing fails with it
    QSet<QBluetoothUuid> refuseNotify;   // subscribing these answers "not notifying"
    QString controlPointWriteError;

    // What the central did.
    QList<QByteArray> controlPointWrites;
    QList<QPair<QBluetoothUuid, QByteArray>> writes;
    QList<bool> writesWithResponse;
    int connectCount = 0;
    int cancelCount = 0;

    // Peer actions.
    void notify(const QBluetoothUuid &characteristic, const QByteArray &value);
    void sendStatus(const QByteArray &value) { notify(BleUuid::machineStatus, value); }
    void dropLink();
    void stopIndications(const QBluetoothUuid &characteristic);

    BleCharacteristic characteristic(const QBluetoothUuid &uuid) const;

    // BlePeripheral
    QUuid identifier() const override { return m_id; }
    QString name() const override { return peerName; }
    State state() const override { return m_state; }
    void discoverServices(const QList<QBluetoothUuid> &filter) override;
    QList<QBluetoothUuid> services() const override { return m_discovered; }
    void discoverCharacteristics(const QBluetoothUuid &service, const QList<QBluetoothUuid> &filter) override;
    void setNotify(const BleCharacteristic &characteristic, bool enabled) override;
    bool isNotifying(const BleCharacteristic &characteristic) const override;
    void write(const BleCharacteristic &characteristic, const QByteArray &value, bool withResponse) override;
    bool canSendWriteWithoutResponse() const override { return true; }

private:
    friend class FakeCentral;
    FakeCentral *m_central;
    QUuid m_id;
    State m_state = State::disconnected;
    QList<QBluetoothUuid> m_discovered;
    QSet<QBluetoothUuid> m_notifying;
};

class FakeCentral : public BleCentral {
    Q_OBJECT
public:
    explicit FakeCentral(BleState initial = BleState::poweredOn);

    void post(std::function<void()> event) { m_queue.append(std::move(event)); }
    // Delivers every queued report, including those the deliveries queue; returns how many ran.
    int flush();
    void setState(BleState state);   // reports the change (queued)

    FakePeer *addPeer(FakePeer *peer);
    void advertise(FakePeer *peer);  // one advertisement (queued)
    void advertiseAll();
    void failScan(const QString &error);   // the scan stops with that failure (queued)
    QList<FakePeer *> alreadyConnected;   // what retrieveConnected offers

    bool isScanning() const { return m_scanning; }
    int scanCount = 0;

    BleState state() const override { return m_state; }
    void scan(const QList<QBluetoothUuid> &serviceFilter) override;
    void stopScan() override { m_scanning = false; }
    QList<BlePeripheral *> retrieveConnected(const QBluetoothUuid &service) override;
    void connectPeripheral(BlePeripheral *peripheral) override;
    void cancelConnection(BlePeripheral *peripheral) override;

private:
    BleState m_state;
    bool m_scanning = false;
    QList<FakePeer *> m_peers;
    QList<std::function<void()>> m_queue;
};

// Scripted peers.
FakePeer *makeTrainer(FakeCentral *central, const QString &name, bool withPower = true);
FakePeer *makePowerMeter(FakeCentral *central, const QString &name);
FakePeer *makeSpeedCadence(FakeCentral *central, const QString &name);
FakePeer *makeHeartStrap(FakeCentral *central, const QString &name);
FakePeer *makeClick(FakeCentral *central, ClickModel model, const QString &name = {});

QUuid idFor(const QString &seed);

} // namespace pm::devices::test

/*
 * Puts the app's Bluetooth interfaces on top of Qt. The central finds devices and keeps one
 * peripheral per address; the peripheral owns the controller of its current connection and emits
 * connection results through the central, but service and characteristic results itself. What is
 * stored per service lasts for one controller, while the peripheral and its id outlast
 * connections.
 */
#pragma once

// BleCentral on Qt Bluetooth LE (BlueZ over D-Bus on Linux).

#include "devices/BleCentral.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QElapsedTimer>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QMap>
#include <QPointer>
#include <QSet>

class QBluetoothLocalDevice;

namespace pm::devices {

// What each failure of the Qt Bluetooth stack reads as (DeviceTexts.h). Qt's own descriptions
// are never shown: they are generic ("Unknown Error") and not translated.
QString describeError(QLowEnergyController::Error error);
// Used for the text of scanFailed.
QString describeError(QBluetoothDeviceDiscoveryAgent::Error error);
// Used for failed writes and subscriptions.
QString describeError(QLowEnergyService::ServiceError error);

class QtBleCentral;

// Reused over many connections: connectToDevice replaces the controller and clears what was learnt
// through the old one.
class QtBlePeripheral : public BlePeripheral {
    Q_OBJECT
public:
    QtBlePeripheral(QtBleCentral *central, const QBluetoothDeviceInfo &info, const QUuid &id);
    ~QtBlePeripheral() override;

    // Takes effect at the next connectToDevice, since a controller is made from the info held at
    // that moment.
    void setInfo(const QBluetoothDeviceInfo &info) { m_info = info; }
    void connectToDevice();
    void cancel();

    QUuid identifier() const override { return m_id; }
    QString name() const override;
    State state() const override { return m_state; }
    void discoverServices(const QList<QBluetoothUuid> &filter) override;
    QList<QBluetoothUuid> services() const override { return m_services; }
    void discoverCharacteristics(const QBluetoothUuid &service, const QList<QBluetoothUuid> &filter) override;
    void setNotify(const BleCharacteristic &characteristic, bool enabled) override;
    bool isNotifying(const BleCharacteristic &characteristic) const override;
    void write(const BleCharacteristic &characteristic, const QByteArray &value, bool withResponse) override;
    // Callers get no sign to hold back, so pacing such writes is up to them.
    bool canSendWriteWithoutResponse() const override { return true; }

private:
    // Exists from the first discoverCharacteristics for a service until the controller is dropped.
    // The QPointer is needed because the controller owns the service object.
    struct ServiceState {
        QPointer<QLowEnergyService> service;
        std::optional<QList<QBluetoothUuid>> discoveryFilter;   // set while characteristics are asked for
        QList<BleCharacteristic> pendingWrites;                 // writes with response, oldest first
        QList<BleCharacteristic> pendingSubscriptions;          // CCCD writes, oldest first
    };

    void dropController();
    void finishServiceDiscovery();
    ServiceState *stateFor(const QBluetoothUuid &service);
    void watchService(const QBluetoothUuid &uuid, QLowEnergyService *service);
    void reportCharacteristics(const QBluetoothUuid &uuid, ServiceState &state);
    BleCharacteristic toBle(const QBluetoothUuid &service, const QLowEnergyCharacteristic &c) const;
    static QString key(const BleCharacteristic &c);
    void later(std::function<void()> report);

    // Used to emit connection signals, so the central must outlive each use.
    QtBleCentral *m_central;
    QBluetoothDeviceInfo m_info;
    QUuid m_id;
    // Null before the first connect and after cancel; a replaced controller may live on for a few
    // seconds without being reachable here.
    QLowEnergyController *m_controller = nullptr;
    State m_state = State::disconnected;
    bool m_discoveringServices = false;
    QList<QBluetoothUuid> m_serviceFilter;
    // The services that passed the last filter, not all that the device has.
    QList<QBluetoothUuid> m_services;
    QMap<QBluetoothUuid, ServiceState> m_serviceStates;
    // Holds the strings made by key() for subscriptions the device has confirmed.
    QSet<QString> m_notifying;
};

class QtBleCentral : public BleCentral {
    Q_OBJECT
public:
    explicit QtBleCentral(QObject *parent = nullptr);
    ~QtBleCentral() override;

    // The stable id of a device: a name-based UUID of its address.
    static QUuid idForAddress(const QString &address);

    BleState state() const override;
    void scan(const QList<QBluetoothUuid> &serviceFilter) override;
    void stopScan() override;
    QList<BlePeripheral *> retrieveConnected(const QBluetoothUuid &service) override;
    void connectPeripheral(BlePeripheral *peripheral) override;
    void cancelConnection(BlePeripheral *peripheral) override;

private:
    struct ConnectedDevice {
        QString address;
        QString name;
        QStringList uuids;
    };
    QtBlePeripheral *peripheralFor(const QBluetoothDeviceInfo &info);
    void deviceSeen(const QBluetoothDeviceInfo &info);
    void dropAgent();
    const QList<ConnectedDevice> &connectedDevices();

    QBluetoothLocalDevice *m_local = nullptr;
    QBluetoothDeviceDiscoveryAgent *m_agent = nullptr;
    // Once set it stays set, and state() then reports unauthorized whatever the adapter says.
    bool m_unauthorized = false;
    bool m_reportedOff = false;
    QList<QBluetoothUuid> m_filter;
    // Keyed by idForAddress; entries are added but not removed, which keeps pointers handed out
    // earlier in use.
    QMap<QUuid, QtBlePeripheral *> m_peripherals;
    QList<ConnectedDevice> m_connectedCache;
    // Invalid until the first query, which forces that query to be made.
    QElapsedTimer m_connectedCacheAge;
};

} // namespace pm::devices

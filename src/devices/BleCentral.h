#pragma once

// The Bluetooth LE central and peripheral as the device code uses them. The Qt implementation
// (QtBleCentral) absorbs the platform's differences: device ids are stable UUIDs, manufacturer
// data carry their company id in front, "can send without response" is always true, and turning
// notifications on picks notify or indicate from the characteristic's properties.

#include <QBluetoothUuid>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

namespace pm::devices {

enum class BleState { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };

// Characteristic property bits.
namespace BleProperty {
inline constexpr int read = 0x02;
inline constexpr int writeWithoutResponse = 0x04;
inline constexpr int write = 0x08;
inline constexpr int notify = 0x10;
inline constexpr int indicate = 0x20;
} // namespace BleProperty

struct BleCharacteristic {
    QBluetoothUuid service;
    QBluetoothUuid uuid;
    int properties = 0;

    bool offersNotifications() const { return properties & (BleProperty::notify | BleProperty::indicate); }
    // Identity is the pair of service and characteristic UUIDs.
    bool operator==(const BleCharacteristic &o) const { return service == o.service && uuid == o.uuid; }
};

struct BleAdvertisement {
    QString localName;                 // empty when none was advertised
    QList<QBluetoothUuid> services;    // advertised service UUIDs
    QByteArray manufacturerData;       // company id (little-endian) followed by its bytes; empty when none
};

class BlePeripheral : public QObject {
    Q_OBJECT
public:
    enum class State { disconnected, connecting, connected, disconnecting };

    using QObject::QObject;
    ~BlePeripheral() override = default;

    virtual QUuid identifier() const = 0;
    virtual QString name() const = 0;          // empty when unknown
    virtual State state() const = 0;

    // Empty filter: every service. Answers with servicesDiscovered.
    virtual void discoverServices(const QList<QBluetoothUuid> &filter) = 0;
    virtual QList<QBluetoothUuid> services() const = 0;
    // Empty filter: every characteristic. Answers with characteristicsDiscovered.
    virtual void discoverCharacteristics(const QBluetoothUuid &service, const QList<QBluetoothUuid> &filter) = 0;
    virtual void setNotify(const BleCharacteristic &characteristic, bool enabled) = 0;
    virtual bool isNotifying(const BleCharacteristic &characteristic) const = 0;
    // With response: answered by characteristicWritten. Without: nothing follows.
    virtual void write(const BleCharacteristic &characteristic, const QByteArray &value, bool withResponse) = 0;
    virtual bool canSendWriteWithoutResponse() const = 0;

signals:
    void servicesDiscovered(const QString &error);
    void characteristicsDiscovered(const QBluetoothUuid &service, const QList<BleCharacteristic> &characteristics,
                                   const QString &error);
    void notificationStateChanged(const BleCharacteristic &characteristic, bool notifying, const QString &error);
    void characteristicWritten(const BleCharacteristic &characteristic, const QString &error);
    // `hasValue` false stands for a report without a value.
    void valueUpdated(const BleCharacteristic &characteristic, const QByteArray &value, bool hasValue,
                      const QString &error);
    void readyToSendWriteWithoutResponse();
};

class BleCentral : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~BleCentral() override = default;

    virtual BleState state() const = 0;
    // Empty filter: every advertising device.
    virtual void scan(const QList<QBluetoothUuid> &serviceFilter) = 0;
    virtual void stopScan() = 0;
    // Devices already connected to this computer that offer the service.
    virtual QList<BlePeripheral *> retrieveConnected(const QBluetoothUuid &service) = 0;
    virtual void connectPeripheral(BlePeripheral *peripheral) = 0;
    virtual void cancelConnection(BlePeripheral *peripheral) = 0;

signals:
    void stateChanged();
    // rssi 127: no reading.
    void discovered(pm::devices::BlePeripheral *peripheral, const pm::devices::BleAdvertisement &advertisement,
                    int rssi);
    void peripheralConnected(pm::devices::BlePeripheral *peripheral);
    void peripheralFailedToConnect(pm::devices::BlePeripheral *peripheral, const QString &error);
    void peripheralDisconnected(pm::devices::BlePeripheral *peripheral, const QString &error);
    // The scan stopped on a failure; `error` is for the rider.
    void scanFailed(const QString &error);
};

// Well-known identifiers.
namespace BleUuid {
inline QBluetoothUuid of(quint16 shortId) { return QBluetoothUuid(shortId); }
inline const QBluetoothUuid fitnessMachine = of(0x1826);
inline const QBluetoothUuid cyclingPower = of(0x1818);
inline const QBluetoothUuid cyclingSpeedCadence = of(0x1816);
inline const QBluetoothUuid heartRate = of(0x180D);
inline const QBluetoothUuid indoorBikeData = of(0x2AD2);
inline const QBluetoothUuid controlPoint = of(0x2AD9);
inline const QBluetoothUuid machineStatus = of(0x2ADA);
inline const QBluetoothUuid powerMeasurement = of(0x2A63);
inline const QBluetoothUuid cscMeasurement = of(0x2A5B);
inline const QBluetoothUuid heartRateMeasurement = of(0x2A37);
inline const QBluetoothUuid clientConfiguration = of(0x2902);
// The Click protocol: 0000000N-19CA-4651-86E5-FA29DCDD09D1.
inline QBluetoothUuid click(int n)
{
    return QBluetoothUuid(QStringLiteral("0000000%1-19CA-4651-86E5-FA29DCDD09D1").arg(n));
}
inline const QBluetoothUuid clickService = click(1);
inline const QBluetoothUuid clickShortService = of(0xFC82);
} // namespace BleUuid

} // namespace pm::devices

Q_DECLARE_METATYPE(pm::devices::BleCharacteristic)
Q_DECLARE_METATYPE(pm::devices::BleAdvertisement)

#pragma once

// The app's one Bluetooth LE central: scans, classifies devices into roles, connects at most one
// device per role, publishes live readings and drives the trainer's control point.

#include "devices/BleCentral.h"
#include "devices/ClickSession.h"
#include "devices/Measurements.h"
#include "devices/TrainerControl.h"
#include "devices/UptimeClock.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace pm::devices {

enum class DeviceRole { trainer, heart, click };

QString roleRawValue(DeviceRole role);
std::optional<DeviceRole> roleFromRawValue(const QString &raw);
QString roleDisplayWord(DeviceRole role);

struct BikeDevice {
    QUuid id;
    QString name;
    DeviceRole role = DeviceRole::trainer;
    int rssi = 0;

    bool operator==(const BikeDevice &) const = default;
    QString idText() const { return id.toString(QUuid::WithoutBraces).toUpper(); }
};

class BikeDevices : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)
    Q_PROPERTY(QStringList connecting READ connectingVariant NOTIFY connectingChanged)
    Q_PROPERTY(QVariant trainerName READ trainerNameVariant NOTIFY trainerNameChanged)
    Q_PROPERTY(QVariant heartName READ heartNameVariant NOTIFY heartNameChanged)
    Q_PROPERTY(QVariant clickName READ clickNameVariant NOTIFY clickNameChanged)
    Q_PROPERTY(QVariant watts READ wattsVariant NOTIFY wattsChanged)
    Q_PROPERTY(QVariant cadence READ cadenceVariant NOTIFY cadenceChanged)
    Q_PROPERTY(QVariant heartRate READ heartRateVariant NOTIFY heartRateChanged)
    Q_PROPERTY(QVariant speedKPH READ speedKPHVariant NOTIFY speedKPHChanged)
    Q_PROPERTY(bool canControl READ canControl NOTIFY canControlChanged)
    Q_PROPERTY(bool controlling READ controlling NOTIFY controllingChanged)
    Q_PROPERTY(bool requestingControl READ requestingControl NOTIFY requestingControlChanged)
    Q_PROPERTY(QString controlStatus READ controlStatus NOTIFY controlStatusChanged)

public:
    struct ShiftSent {
        double when = 0;
        TrainerControl::Target target;
    };

    // What the object needs of the platform; the default is Qt Bluetooth and CLOCK_BOOTTIME.
    struct Platform {
        std::function<BleCentral *(QObject *parent)> makeCentral;
        const UptimeClock *clock = nullptr;
        bool runTimer = true;   // false: the owner calls tick() itself
    };
    static Platform qtPlatform();

    explicit BikeDevices(QObject *parent = nullptr);
    explicit BikeDevices(Platform platform, QObject *parent = nullptr);
    ~BikeDevices() override;

    // Published state.
    QString status() const { return m_status; }
    bool scanning() const { return m_scanning; }
    const QList<BikeDevice> &found() const { return m_found; }
    const QSet<QUuid> &connecting() const { return m_connecting; }
    std::optional<QString> trainerName() const { return m_trainerName; }
    std::optional<QString> heartName() const { return m_heartName; }
    std::optional<QString> clickName() const { return m_clickName; }
    std::optional<int> watts() const { return m_watts; }
    std::optional<int> cadence() const { return m_cadence; }
    std::optional<int> heartRate() const { return m_heartRate; }
    std::optional<double> speedKPH() const { return m_speedKPH; }
    bool canControl() const { return m_canControl; }
    bool controlling() const { return m_controlling; }
    bool requestingControl() const { return m_requestingControl; }
    QString controlStatus() const { return m_controlStatus; }

    // The published state in the form the screens read.
    QStringList connectingVariant() const;
    QVariant trainerNameVariant() const { return m_trainerName ? QVariant(*m_trainerName) : QVariant(); }
    QVariant heartNameVariant() const { return m_heartName ? QVariant(*m_heartName) : QVariant(); }
    QVariant clickNameVariant() const { return m_clickName ? QVariant(*m_clickName) : QVariant(); }
    QVariant wattsVariant() const { return m_watts ? QVariant(*m_watts) : QVariant(); }
    QVariant cadenceVariant() const { return m_cadence ? QVariant(*m_cadence) : QVariant(); }
    QVariant heartRateVariant() const { return m_heartRate ? QVariant(*m_heartRate) : QVariant(); }
    QVariant speedKPHVariant() const { return m_speedKPH ? QVariant(*m_speedKPH) : QVariant(); }


    // Fields the ride session reads and writes directly.
    double shiftStrength = 1.0;
    std::function<void(int)> onGearResponse;
    std::optional<ShiftSent> shiftSent;
    std::function<void(int)> onShift;
    TrainerControl controller;

    double cadenceAt() const { return m_cadenceAt; }
    double powerAt() const { return m_powerAt; }
    std::optional<double> animationRPM() const { return m_animationRPM; }
    bool timerRunning() const { return m_timerRunning; }
    std::optional<BikeDevice> selectedDevice(DeviceRole role) const;
    const ClickSession *clickSession() const { return m_click.get(); }

    // Operations.
    Q_INVOKABLE void startScan();
    Q_INVOKABLE void stopScan();
    bool isSelected(const BikeDevice &device) const;
    void connect(const BikeDevice &device);
    void releaseOrDisconnect(DeviceRole role);
    Q_INVOKABLE void disconnectAll();
    Q_INVOKABLE void requestControl();
    void pushControl();
    // The ride's trainer commands; each is sent at once (pushControl).
    // Drops the target and any shift in flight: the trainer waits, unloaded, for the ride.
    void clearTarget();
    // Gives the trainer back at the end of a ride (the read-only message).
    void releaseControl();
    // Holds the trainer at the unload grade while the start gate waits for the cadence.
    void holdUnloaded(double now);
    // An ERG target in watts.
    void setErgTarget(int watts, double now);
    // The virtual gear's grade on a road of `roadGrade` at the shift strength. A rider's shift
    // (`shifted`) is remembered in shiftSent until the trainer answers.
    void setGearTarget(int gear, double roadGrade, bool shifted, double now);
    // The trainer runs, under control, with the unload grade applied and nothing pending.
    bool unloaded() const;
    void applyBikeData(const BikeReading &reading, bool fromTrainer);
    void applyHeartRate(std::optional<int> bpm);
    std::optional<DeviceRole> roleOf(const BlePeripheral *peripheral) const;
    // The housekeeping step; the timer calls it every 0.05 s.
    void tick();

    // The same operations by id and raw role, for the screens.
    Q_INVOKABLE bool isSelectedId(const QString &id) const;
    Q_INVOKABLE void connectId(const QString &id);
    Q_INVOKABLE void releaseOrDisconnectRole(const QString &role);

signals:
    void statusChanged();
    void scanningChanged();
    void foundChanged();
    void connectingChanged();
    void trainerNameChanged();
    void heartNameChanged();
    void clickNameChanged();
    void wattsChanged();
    void cadenceChanged();
    void heartRateChanged();
    void speedKPHChanged();
    void canControlChanged();
    void controllingChanged();
    void requestingControlChanged();
    void controlStatusChanged();

private:
    double now() const { return m_clock->now(); }
    bool poweredOn() const;
    void startTimer();
    void applyCentralState();
    void beginScan();
    void discover(BlePeripheral *peripheral, const BleAdvertisement &advertisement,
                  const QList<QBluetoothUuid> &services, int rssi);
    void disconnect(DeviceRole role);
    void clearRole(DeviceRole role);
    void releasePath();
    void wire(BlePeripheral *peripheral);

    // Central reports.
    void didConnect(BlePeripheral *peripheral);
    void didFailToConnect(BlePeripheral *peripheral, const QString &error);
    void didDisconnect(BlePeripheral *peripheral);
    // Peripheral reports.
    void didDiscoverServices(BlePeripheral *peripheral, const QString &error);
    void didDiscoverCharacteristics(BlePeripheral *peripheral, const QList<BleCharacteristic> &characteristics,
                                    const QString &error);
    void didUpdateNotificationState(BlePeripheral *peripheral, const BleCharacteristic &characteristic,
                                    bool notifying, const QString &error);
    void didWrite(BlePeripheral *peripheral, const BleCharacteristic &characteristic, const QString &error);
    void didUpdateValue(BlePeripheral *peripheral, const BleCharacteristic &characteristic, const QByteArray &value,
                        bool hasValue, const QString &error);
    void readyToWrite(BlePeripheral *peripheral);

    void setStatus(const QString &text);
    void setScanning(bool value);
    void setCanControl(bool value);
    void setControlling(bool value);
    void setRequestingControl(bool value);
    void setControlStatus(const QString &text);
    template <typename T>
    void publish(std::optional<T> &field, const std::optional<T> &value, void (BikeDevices::*signal)());

    Platform m_platform;
    const UptimeClock *m_clock;
    QString m_status;
    bool m_scanning = false;
    QList<BikeDevice> m_found;
    QSet<QUuid> m_connecting;
    std::optional<QString> m_trainerName, m_heartName, m_clickName;
    std::optional<int> m_watts, m_cadence, m_heartRate;
    std::optional<double> m_speedKPH;
    bool m_canControl = false;
    bool m_controlling = false;
    bool m_requestingControl = false;
    QString m_controlStatus;

    BleCentral *m_central = nullptr;
    QMap<QUuid, QPointer<BlePeripheral>> m_peripherals;
    QSet<BlePeripheral *> m_wired;
    QMap<DeviceRole, BikeDevice> m_selected;
    QMap<DeviceRole, double> m_connectionDeadlines;
    QMap<QUuid, ClickModel> m_models;
    std::unique_ptr<ClickSession> m_click;
    QTimer m_timer;
    bool m_timerRunning = false;
    double m_stopScanningAt = 0;
    std::optional<BleCharacteristic> m_controlPoint;
    QPointer<BlePeripheral> m_controlPointPeripheral;
    bool m_bikeDataReady = false;
    bool m_disconnectAfterRelease = false;
    std::optional<BikeDevice> m_nextTrainer;
    CrankCounter m_powerCrank, m_cscCrank;
    double m_powerAt = TrainerControl::kNever;
    double m_cadenceAt = TrainerControl::kNever;
    std::optional<double> m_animationRPM;
    double m_bikePowerAt = TrainerControl::kNever;
    double m_bikeCadenceAt = TrainerControl::kNever;
    double m_speedAt = TrainerControl::kNever;
    double m_heartAt = TrainerControl::kNever;
};

} // namespace pm::devices

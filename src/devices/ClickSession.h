#pragma once

// The Click handlebar controller: recognition from its advertisement, its handshake and the
// decoding of its button messages into gear steps.

#include "devices/BleCentral.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace pm::devices {

enum class ClickModel { unknown, v1, left, right };

struct ClickButtons {
    ClickModel model = ClickModel::unknown;
    bool plus = false;    // held
    bool minus = false;   // held
};

// Click service UUIDs: the 128-bit service and the 16-bit FC82.
const QList<QBluetoothUuid> &clickServiceList();
bool isClickService(const QBluetoothUuid &uuid);

ClickModel detectClickModel(const QByteArray &manufacturerData, const QString &name);
bool advertisesTrainerService(const QList<QBluetoothUuid> &services);
bool isClickController(const QString &name, const QList<QBluetoothUuid> &services,
                       const BleAdvertisement &advertisement);

// Base-128 varint of at most five bytes; nullopt when it runs out or is too long.
std::optional<quint32> readVarint(const QByteArray &bytes, qsizetype &pos);
// Protocol-buffer fields up to `highest` (wire type 0 only); others are skipped.
std::optional<QMap<quint32, quint32>> readClickFields(const QByteArray &bytes, qsizetype from, quint32 highest);

class ClickSession {
public:
    ClickSession(BlePeripheral *peripheral, ClickModel model, std::function<void(int)> onShift,
                 std::function<void(const QString &)> onStatus);

    static QByteArray writeHandshake(ClickModel model);
    // A gear step (+1, −1 or 0) from one message, updating the held buttons; nullopt when the
    // message is not a button message of this model.
    static std::optional<int> decode(const QByteArray &value, ClickButtons &buttons);

    void didDiscoverCharacteristics(const QList<BleCharacteristic> &characteristics);
    void start();
    void receive(const BleCharacteristic &characteristic, const QByteArray &value);
    void stop();

    const QList<BleCharacteristic> &subscriptions() const { return m_subscriptions; }
    bool isSubscription(const BleCharacteristic &c) const { return m_subscriptions.contains(c); }
    bool started() const { return m_started; }
    bool receiving() const { return m_receiving; }
    bool stopped() const { return m_stopped; }
    const ClickButtons &buttons() const { return m_buttons; }

private:
    QPointer<BlePeripheral> m_peripheral;
    std::function<void(int)> m_onShift;
    std::function<void(const QString &)> m_onStatus;
    ClickButtons m_buttons;
    std::optional<BleCharacteristic> m_writer;
    QList<BleCharacteristic> m_subscriptions;
    bool m_started = false;
    bool m_receiving = false;
    bool m_stopped = false;
};

} // namespace pm::devices

/*
 * Picks out Click controllers among advertising devices and turns their button messages into gear
 * steps of +1 or −1. The free functions judge model and device from manufacturer data, name and
 * services. A session then finds one writer and two notifying characteristics, subscribes, sends
 * its handshake once both subscriptions are on, and only after that accepts messages. start() may
 * return without doing anything, so it has to be called again when a notification turns on or the
 * peripheral can send. Steps and status texts leave through the two callbacks.
 */
#include "devices/ClickSession.h"

#include "devices/DeviceTexts.h"

namespace pm::devices {

namespace {

constexpr quint8 kCompanyLow = 0x4A;
constexpr quint8 kCompanyHigh = 0x09;
constexpr quint8 kV1Message = 0x37;
constexpr quint8 kPodMessage = 0x23;
constexpr quint32 kPlusMask = 0x1000;
constexpr quint32 kMinusMask = 0x100;
constexpr quint32 kAltMinusMask = 0x20;

// Compares the characteristic UUID alone, not the service; `out` is written only on a match.
bool hasCharacteristic(const QList<BleCharacteristic> &list, const QBluetoothUuid &uuid, BleCharacteristic *out)
{
    for (const BleCharacteristic &c : list) {
        if (c.uuid == uuid) {
            *out = c;
            return true;
        }
    }
    return false;
}

} // namespace

const QList<QBluetoothUuid> &clickServiceList()
{
    static const QList<QBluetoothUuid> list{BleUuid::clickService, BleUuid::clickShortService};
    return list;
}

bool isClickService(const QBluetoothUuid &uuid)
{
    return clickServiceList().contains(uuid);
}

ClickModel detectClickModel(const QByteArray &manufacturerData, const QString &name)
{
    // The manufacturer data win over the name: bytes 4A 09 0B give left, whatever the device is
    // called. An unlisted third byte falls through to the name, which can tell left or right but
    // not v1.
    if (manufacturerData.size() >= 3 && quint8(manufacturerData[0]) == kCompanyLow
        && quint8(manufacturerData[1]) == kCompanyHigh) {
        switch (quint8(manufacturerData[2])) {
        case 0x09: return ClickModel::v1;
        case 0x0B: return ClickModel::left;
        case 0x0A: return ClickModel::right;
        default: break;
        }
    }
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("ardix")) && lower.contains(QLatin1String("click"))) {
        if (lower.contains(QLatin1String("left")))
            return ClickModel::left;
        if (lower.contains(QLatin1String("right")))
            return ClickModel::right;
    }
    return ClickModel::unknown;
}

bool advertisesTrainerService(const QList<QBluetoothUuid> &services)
{
    return services.contains(BleUuid::fitnessMachine) || services.contains(BleUuid::cyclingPower);
}

bool isClickController(const QString &name, const QList<QBluetoothUuid> &services,
                       const BleAdvertisement &advertisement)
{
    // Trainer services are tested first, so a trainer that also carries Click data or a Click name
    // is still turned down.
    if (advertisesTrainerService(services))
        return false;
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("kickr")) || lower.contains(QLatin1String("wahoo"))
        || lower.contains(QLatin1String("ardix hub")))
        return false;
    if (detectClickModel(advertisement.manufacturerData, name) != ClickModel::unknown)
        return true;
    if (lower.contains(QLatin1String("click"))) {
        // Reached with an unknown model, for example "Ardix Click" without a side. A name with
        // "click" alone also needs a Click service.
        if (lower.contains(QLatin1String("ardix")))
            return true;
        for (const QBluetoothUuid &s : services)
            if (isClickService(s))
                return true;
    }
    return false;
}

std::optional<quint32> readVarint(const QByteArray &bytes, qsizetype &pos)
{
    quint32 value = 0;
    for (int i = 0; i < 5; ++i) {
        if (pos >= bytes.size())
            return std::nullopt;
        const quint8 b = quint8(bytes[pos++]);
        // Four bytes carry 28 bits, so the fifth may add only four more; above 0x0F the value
        // would overflow 32 bits or continue into a sixth byte. As a shorter example, AC 02 gives
        // 0x2C + (2 << 7) = 300.
        if (i == 4) {
            if (b > 0x0F)
                return std::nullopt;
            return value | (quint32(b) << 28);
        }
        value |= quint32(b & 0x7F) << (7 * i);
        if (!(b & 0x80))
            return value;
    }
    return std::nullopt;
}

// One malformed field discards the whole message. With `from` 1, the bytes 37 08 00 10 01 give
// field 1 = 0 and field 2 = 1; when nothing follows `from`, the map is empty, not nullopt.
std::optional<QMap<quint32, quint32>> readClickFields(const QByteArray &bytes, qsizetype from, quint32 highest)
{
    QMap<quint32, quint32> fields;
    qsizetype pos = from;
    auto skip = [&](quint64 count) {
        // Compared with the bytes left before `pos` moves, so a huge length can neither overflow
        // the position nor push it past the end.
        if (count > quint64(bytes.size() - pos))
            return false;
        pos += qsizetype(count);
        return true;
    };
    while (pos < bytes.size()) {
        const auto key = readVarint(bytes, pos);
        // A key below 8 means field number 0, which protocol buffers do not allow.
        if (!key || *key < 8)
            return std::nullopt;
        const quint32 field = *key >> 3;
        const quint32 wire = *key & 7;
        if (field <= highest && wire != 0)
            return std::nullopt;
        switch (wire) {
        case 0: {
            const auto value = readVarint(bytes, pos);
            if (!value)
                return std::nullopt;
            if (field > highest)
                break;
            if (fields.contains(field))
                return std::nullopt;
            fields.insert(field, *value);
            break;
        }
        case 1:
            if (!skip(8))
                return std::nullopt;
            break;
        case 2: {
            const auto length = readVarint(bytes, pos);
            if (!length || !skip(*length))
                return std::nullopt;
            break;
        }
        case 5:
            if (!skip(4))
                return std::nullopt;
            break;
        default:
            return std::nullopt;
        }
    }
    return fields;
}

ClickSession::ClickSession(BlePeripheral *peripheral, ClickModel model, std::function<void(int)> onShift,
                           std::function<void(const QString &)> onStatus)
    : m_peripheral(peripheral), m_onShift(std::move(onShift)), m_onStatus(std::move(onStatus))
{
    m_buttons.model = model;
}

QByteArray ClickSession::writeHandshake(ClickModel model)
{
    QByteArray bytes("RideOn");
    if (model == ClickModel::left)
        bytes.append(char(0x02)).append(char(0x03));
    return bytes;
}

// Every nullopt return comes before `buttons` is changed, so a rejected message leaves the held
// state as it was.
std::optional<int> ClickSession::decode(const QByteArray &value, ClickButtons &buttons)
{
    if (value.isEmpty())
        return std::nullopt;
    const quint8 type = quint8(value[0]);
    bool plusDown = false;
    bool minusDown = false;
    if (type == kV1Message) {
        const auto fields = readClickFields(value, 1, 2);
        if (!fields)
            return std::nullopt;
        if (buttons.model == ClickModel::left || buttons.model == ClickModel::right || fields->isEmpty())
            return std::nullopt;
        const bool has1 = fields->contains(1);
        const bool has2 = fields->contains(2);
        if (!has1 && !has2)
            return std::nullopt;
        if ((has1 && fields->value(1) > 1) || (has2 && fields->value(2) > 1))
            return std::nullopt;
        // 0 means pressed, and an absent field counts as 0. Thus 37 10 01, with field 2 alone set
        // to 1, reads as plus down and minus up.
        plusDown = fields->value(1, 0) == 0;
        minusDown = fields->value(2, 0) == 0;
    } else if (type == kPodMessage) {
        const auto fields = readClickFields(value, 1, 1);
        if (!fields)
            return std::nullopt;
        if (buttons.model == ClickModel::v1 || !fields->contains(1))
            return std::nullopt;
        const quint32 mask = fields->value(1);
        // A cleared bit means pressed: mask 0xFFFFEFFF is plus alone, 0xFFFFFFFF is nothing held.
        // The alternative minus bit is ignored for the left model.
        plusDown = !(mask & kPlusMask);
        minusDown = !(mask & kMinusMask) || (buttons.model != ClickModel::left && !(mask & kAltMinusMask));
    } else {
        return std::nullopt;
    }
    // Both or neither held gives no step, yet is remembered: letting go of one button after
    // holding both does not shift.
    if (plusDown == minusDown) {
        buttons.plus = plusDown;
        buttons.minus = minusDown;
        return 0;
    }
    if (plusDown) {
        // Only the change from up to down steps, so repeated messages during a long press give 0.
        const int result = buttons.plus ? 0 : 1;
        buttons.plus = true;
        buttons.minus = false;
        return result;
    }
    const int result = buttons.minus ? 0 : -1;
    buttons.plus = false;
    buttons.minus = true;
    return result;
}

void ClickSession::didDiscoverCharacteristics(const QList<BleCharacteristic> &characteristics)
{
    // A set writer means an earlier call already chose the channels. A service that fails the
    // checks below leaves it empty, so a later one can still be used.
    if (m_stopped || m_writer || characteristics.isEmpty() || !m_peripheral)
        return;
    if (!isClickService(characteristics.first().service))
        return;
    if (advertisesTrainerService(m_peripheral->services())) {
        m_onStatus(text::clickThroughTrainer);
        return;
    }
    BleCharacteristic writer, first, second;
    const bool ok = hasCharacteristic(characteristics, BleUuid::click(3), &writer)
                    && (writer.properties & (BleProperty::writeWithoutResponse | BleProperty::write))
                    && hasCharacteristic(characteristics, BleUuid::click(2), &first)
                    && hasCharacteristic(characteristics, BleUuid::click(4), &second)
                    && first.offersNotifications() && second.offersNotifications();
    if (!ok) {
        m_onStatus(text::clickChannelsUnavailable);
        return;
    }
    // Stored before notifications are requested, because start() and receive() depend on both
    // members.
    m_writer = writer;
    m_subscriptions = {first, second};
    for (const BleCharacteristic &c : std::as_const(m_subscriptions))
        if (!m_peripheral->isNotifying(c))
            m_peripheral->setNotify(c, true);
    start();
}

void ClickSession::start()
{
    if (m_stopped || m_started || !m_writer || !m_peripheral
        || m_peripheral->state() != BlePeripheral::State::connected)
        return;
    // The handshake waits until both subscriptions are on.
    for (const BleCharacteristic &c : std::as_const(m_subscriptions))
        if (!m_peripheral->isNotifying(c))
            return;
    const bool withoutResponse = m_writer->properties & BleProperty::writeWithoutResponse;
    if (withoutResponse && !m_peripheral->canSendWriteWithoutResponse())
        return;
    // Set before the write, so a nested or later call cannot send the handshake twice.
    m_started = true;
    m_peripheral->write(*m_writer, writeHandshake(m_buttons.model), !withoutResponse);
    m_onStatus(text::clickPressToTest);
}

void ClickSession::receive(const BleCharacteristic &characteristic, const QByteArray &value)
{
    if (!m_started || m_stopped || !m_subscriptions.contains(characteristic))
        return;
    // Clearing `m_receiving` makes the next valid button message announce readiness again.
    if (value.size() >= 2 && quint8(value[0]) == 0xFF && quint8(value[1]) == 0x05) {
        m_receiving = false;
        m_onStatus(text::clickPaused);
        return;
    }
    // Once buttons have been received, this message goes on to decode(), which rejects its type,
    // so no hint appears.
    if (value.size() >= 2 && quint8(value[0]) == 0xFF && quint8(value[1]) == 0x03 && !m_receiving) {
        m_onStatus(text::clickActivate);
        return;
    }
    const auto step = decode(value, m_buttons);
    if (!step)
        return;
    // The first decodable message proves the link even when its step is 0, such as a release.
    if (!m_receiving) {
        m_receiving = true;
        const bool bText = m_buttons.model == ClickModel::right
                           || (m_buttons.model == ClickModel::unknown && quint8(value[0]) == kPodMessage);
        m_onStatus(bText ? text::clickReadyB : text::clickReadyMinus);
    }
    if (*step != 0)
        m_onShift(*step);
}

// Final for this session, as nothing clears `m_stopped`. The peripheral itself is not touched:
// notifications stay on and the connection stays open.
void ClickSession::stop()
{
    m_stopped = true;
    m_writer.reset();
    m_subscriptions.clear();
}

} // namespace pm::devices

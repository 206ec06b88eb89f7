#include "app/DevicesPane.h"

#include "app/Game.h"
#include "app/RideMessages.h"
#include "base/RowListModel.h"
#include "devices/BikeDevices.h"

#include <QVariantMap>

namespace pm::app {

using pm::devices::BikeDevice;
using pm::devices::BikeDevices;
using pm::devices::DeviceRole;

namespace {
const QString dash = QStringLiteral("–");
QString orDash(const std::optional<int> &v, const char *unit)
{
    return v ? QString::number(*v) + QLatin1String(unit) : dash;
}
} // namespace

DevicesPane::DevicesPane(Game &game, BikeDevices &devices, QObject *parent)
    : QObject(parent), m_game(game), m_devices(devices),
      m_cards(std::make_unique<pm::RowListModel>(QList<QByteArray>{"title", "symbol", "name", "detail", "active"})),
      m_rows(std::make_unique<pm::RowListModel>(
          QList<QByteArray>{"deviceId", "role", "name", "rssi", "button", "accent", "selected"}, "deviceId"))
{
    for (auto signal : {&BikeDevices::statusChanged, &BikeDevices::scanningChanged, &BikeDevices::foundChanged,
                        &BikeDevices::connectingChanged, &BikeDevices::trainerNameChanged, &BikeDevices::heartNameChanged,
                        &BikeDevices::clickNameChanged, &BikeDevices::wattsChanged, &BikeDevices::cadenceChanged,
                        &BikeDevices::heartRateChanged, &BikeDevices::canControlChanged, &BikeDevices::controllingChanged,
                        &BikeDevices::controlStatusChanged})
        connect(&m_devices, signal, this, &DevicesPane::changed);
    connect(&m_game.messages(), &RideMessages::clickStatusChanged, this, &DevicesPane::changed);
    connect(this, &DevicesPane::changed, this, &DevicesPane::refresh);
    refresh();
}

DevicesPane::~DevicesPane() = default;

bool DevicesPane::scanning() const { return m_devices.scanning(); }

QString DevicesPane::scanLabel() const
{
    return m_devices.scanning() ? QStringLiteral("Stop scan") : QStringLiteral("Scan Bluetooth");
}

QString DevicesPane::status() const { return m_devices.status(); }

QString DevicesPane::controlText() const
{
    if (m_devices.canControl() && !m_devices.controlling())
        return QStringLiteral("FTMS ready");
    return m_devices.controlStatus();
}

void DevicesPane::refresh()
{
    auto card = [](const QString &title, const char *symbol, const std::optional<QString> &name, const QString &detail) {
        return QVariantMap{{"title", title.toUpper()},
                           {"symbol", QString::fromLatin1(symbol)},
                           {"name", name.value_or(QStringLiteral("Not connected"))},
                           {"detail", name ? detail : dash},
                           {"active", name.has_value()}};
    };
    const QString trainerDetail = orDash(m_devices.watts(), " W") + QStringLiteral("   ") + orDash(m_devices.cadence(), " rpm");
    m_cards->setRows({card(QStringLiteral("Trainer"), "bicycle", m_devices.trainerName(), trainerDetail),
            card(QStringLiteral("Heart rate"), "heart.fill", m_devices.heartName(), orDash(m_devices.heartRate(), " bpm")),
            card(QStringLiteral("Shifter"), "plus.forwardslash.minus", m_devices.clickName(), m_game.messages().clickStatus())});

    QList<QVariantMap> rows;
    for (const BikeDevice &d : m_devices.found()) {
        const bool selected = m_devices.isSelected(d);
        const bool connecting = m_devices.connecting().contains(d.id);
        rows << QVariantMap{{"deviceId", d.idText()},
                           {"role", pm::devices::roleRawValue(d.role).toUpper()},
                           {"name", d.name},
                           {"rssi", d.rssi != 0 ? QString::number(d.rssi) + QStringLiteral(" dBm") : QString()},
                           {"button", connecting ? QStringLiteral("Cancel")
                                      : selected ? QStringLiteral("Disconnect") : QStringLiteral("Connect")},
                           {"accent", !selected},
                           {"selected", selected}};
    }
    m_rows->setRows(rows);
}

void DevicesPane::toggleScan()
{
    if (m_devices.scanning())
        m_devices.stopScan();
    else
        m_devices.startScan();
}

void DevicesPane::pressRow(const QString &id)
{
    for (const BikeDevice &d : m_devices.found()) {
        if (d.idText() != id)
            continue;
        if (m_devices.isSelected(d)) {
            m_devices.releaseOrDisconnect(d.role);
            return;
        }
        if (d.role == DeviceRole::trainer)
            m_game.setSource(pm::RideInput::bluetooth);
        m_devices.connect(d);
        return;
    }
}

} // namespace pm::app

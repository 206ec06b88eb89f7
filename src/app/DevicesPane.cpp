/*
 * Turns the state of the Bluetooth devices into ready-made words for cards and rows, and turns
 * presses back into calls on those devices. The devices' signals and the click status feed the
 * changed signal, which notifies the properties and also runs refresh. That rebuilds both value
 * lists and hands them to the models. The actions leave the lists alone; these follow when a
 * signal reports the effect.
 */
#include "app/DevicesPane.h"

#include "app/Game.h"
#include "app/RideMessages.h"
#include "app/Texts.h"
#include "base/RowListModel.h"
#include "devices/BikeDevices.h"
#include "earth/RealLifeTexts.h"
#include "library/LibraryTexts.h"
#include "strava/StravaTexts.h"

#include <QMetaProperty>
#include <QVariantMap>

namespace pm::app {

using pm::devices::BikeDevice;
using pm::devices::BikeDevices;
using pm::devices::DeviceRole;

namespace {

QString orDash(const std::optional<int> &v, const QString &suffix)
{
    // A missing reading shows the placeholder without a suffix, while a reading of 0 is still a
    // number and keeps its suffix.
    return v ? QString::number(*v) + suffix : pm::library::texts::missingValue;
}

QString roleName(DeviceRole role)
{
    // There is no default label, so a compiler can warn when a new role has no case here.
    switch (role) {
    case DeviceRole::trainer: return texts::trainerRole;
    case DeviceRole::heart: return texts::heartRow;
    case DeviceRole::click: return texts::clickRow;
    }
    return {};
}

// A row model whose roles are the value type's properties, and the rows it is given as values:
// a row and its model cannot disagree on a role's name.
template <typename Value>
QList<QByteArray> rolesOf()
{
    // The roles come in the order of the Q_PROPERTY lines, starting at the type's own first
    // property.
    QList<QByteArray> roles;
    const QMetaObject &meta = Value::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        roles << QByteArray(meta.property(i).name());
    return roles;
}

// Walks the same properties as rolesOf and uses their names as keys, so a property added to the
// value type reaches both the roles and the rows without a change here.
template <typename Value>
QList<QVariantMap> rowsOf(const QList<Value> &values)
{
    const QMetaObject &meta = Value::staticMetaObject;
    QList<QVariantMap> rows;
    for (const Value &v : values) {
        QVariantMap row;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            row.insert(QString::fromLatin1(meta.property(i).name()), meta.property(i).readOnGadget(&v));
        rows << row;
    }
    return rows;
}

} // namespace

// The key "deviceId" has to be the name of a DeviceRow property; renaming that property means
// changing this string as well.
DevicesPane::DevicesPane(Game &game, BikeDevices &devices, QObject *parent)
    : QObject(parent), m_game(game), m_devices(devices),
      m_cards(std::make_unique<pm::RowListModel>(rolesOf<DeviceCard>())),
      m_rows(std::make_unique<pm::RowListModel>(rolesOf<DeviceRow>(), "deviceId"))
{
    // The pointers share one type, so only signals with the same parameters can join this list.
    for (auto signal : {&BikeDevices::statusChanged, &BikeDevices::scanningChanged, &BikeDevices::foundChanged,
                        &BikeDevices::connectingChanged, &BikeDevices::trainerNameChanged, &BikeDevices::heartNameChanged,
                        &BikeDevices::clickNameChanged, &BikeDevices::wattsChanged, &BikeDevices::cadenceChanged,
                        &BikeDevices::heartRateChanged, &BikeDevices::canControlChanged, &BikeDevices::controllingChanged,
                        &BikeDevices::controlStatusChanged})
        connect(&m_devices, signal, this, &DevicesPane::changed);
    connect(&m_game.messages(), &RideMessages::clickStatusChanged, this, &DevicesPane::changed);
    // Connected before any outside listener can be, so refresh runs first and later listeners read
    // fresh values. refresh must not emit changed itself, or it would call itself without end.
    connect(this, &DevicesPane::changed, this, &DevicesPane::refresh);
    refresh();
}

// Defined here because the header only declares RowListModel, and the unique_ptr members need the
// whole type to delete it.
DevicesPane::~DevicesPane() = default;

bool DevicesPane::scanning() const { return m_devices.scanning(); }

QString DevicesPane::scanLabel() const { return m_devices.scanning() ? texts::stopScan : texts::scanBluetooth; }

QString DevicesPane::status() const { return m_devices.status(); }

QString DevicesPane::controlText() const
{
    // A trainer that can be controlled but is not yet under control gets the ready text; otherwise
    // the devices' own control status is shown.
    if (m_devices.canControl() && !m_devices.controlling())
        return texts::ftmsReady;
    return m_devices.controlStatus();
}

void DevicesPane::refresh()
{
    // The name decides the whole card: without one, the detail gives way to the placeholder and
    // the card is inactive, even if a reading is still there.
    auto card = [](const QString &title, const char *symbol, const std::optional<QString> &name, const QString &detail) {
        return DeviceCard{title, QString::fromLatin1(symbol), name.value_or(texts::notConnected),
                          name ? detail : pm::library::texts::missingValue, name.has_value()};
    };
    // Each half stands for itself: power without cadence shows the watts and then a placeholder.
    const QString trainerDetail = orDash(m_devices.watts(), pm::library::texts::wattsSuffix) + texts::readingsGap
                                  + orDash(m_devices.cadence(), texts::rpmSuffix);
    m_cardValues = {card(texts::trainerRole, "bicycle", m_devices.trainerName(), trainerDetail),
                    card(texts::heartRateCard, "heart.fill", m_devices.heartName(), orDash(m_devices.heartRate(), texts::bpmSuffix)),
                    card(texts::shifterCard, "plus.forwardslash.minus", m_devices.clickName(), m_game.messages().clickStatus())};
    m_cards->setRows(rowsOf(m_cardValues));

    m_rowValues.clear();
    for (const BikeDevice &d : m_devices.found()) {
        const bool selected = m_devices.isSelected(d);
        const bool connecting = m_devices.connecting().contains(d.id);
        // Connecting outranks selected for the button's word, while accent and selected follow the
        // selection alone.
        m_rowValues << DeviceRow{d.idText(),
                                 roleName(d.role),
                                 d.name,
                                 d.rssi != 0 ? QString::number(d.rssi) + texts::signalSuffix : QString(),
                                 connecting ? pm::earth::texts::cancel
                                 : selected ? texts::disconnect
                                            : pm::strava::texts::connect,
                                 !selected,
                                 selected};
    }
    m_rows->setRows(rowsOf(m_rowValues));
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
    // The id is looked up in the present list, so a press on a row whose device has gone does
    // nothing.
    for (const BikeDevice &d : m_devices.found()) {
        if (d.idText() != id)
            continue;
        if (m_devices.isSelected(d)) {
            m_devices.releaseOrDisconnect(d.role);
            return;
        }
        // Choosing a trainer also makes Bluetooth the input of the next ride, before the
        // connection starts; a heart-rate sensor or a shifter leaves the input as it is.
        if (d.role == DeviceRole::trainer)
            m_game.setSource(pm::RideInput::bluetooth);
        m_devices.connect(d);
        return;
    }
}

} // namespace pm::app

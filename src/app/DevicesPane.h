#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QAbstractItemModel;
namespace pm {
class RowListModel;
}
namespace pm::devices {
class BikeDevices;
}

namespace pm::app {

class Game;

// One role card of the devices pane: the role's title, its symbol, the connected device's name
// ("Not connected" without one), its live readings ("–" without a device) and whether a device
// holds the role.
struct DeviceCard
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(bool active MEMBER active)

public:
    QString title, symbol, name, detail;
    bool active = false;
    friend bool operator==(const DeviceCard &, const DeviceCard &) = default;
};

// One found device's row: its id, its role's name, its name, its signal strength ("" when
// unknown), the button's word (Connect, Cancel while connecting, Disconnect once it holds its
// role), whether the button is accented (not yet selected) and whether it is selected.
struct DeviceRow
{
    Q_GADGET
    Q_PROPERTY(QString deviceId MEMBER deviceId)
    Q_PROPERTY(QString role MEMBER role)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString rssi MEMBER rssi)
    Q_PROPERTY(QString button MEMBER button)
    Q_PROPERTY(bool accent MEMBER accent)
    Q_PROPERTY(bool selected MEMBER selected)

public:
    QString deviceId, role, name, rssi, button;
    bool accent = false, selected = false;
    friend bool operator==(const DeviceRow &, const DeviceRow &) = default;
};

// The devices pane's content, derived from the Bluetooth central and the ride session: the
// scan button, the three role cards, the status line and the rows of found devices. The QML
// view only lays these out; every action calls the central or sets the ride session's input.
class DevicesPane : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the ride session")
    Q_MOC_INCLUDE("base/RowListModel.h")
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(QString scanLabel READ scanLabel NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString controlText READ controlText NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *cards READ cards CONSTANT)
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)

public:
    DevicesPane(Game &game, pm::devices::BikeDevices &devices, QObject *parent = nullptr);
    ~DevicesPane() override;

    bool scanning() const;
    QString scanLabel() const;
    QString status() const;
    QString controlText() const;
    // The trainer, heart-rate and shifter cards, by place; a DeviceCard's properties are the roles.
    pm::RowListModel *cards() const { return m_cards.get(); }
    // The found devices, by deviceId; a DeviceRow's properties are the roles.
    pm::RowListModel *rows() const { return m_rows.get(); }
    // The same as values.
    const QList<DeviceCard> &cardValues() const { return m_cardValues; }
    const QList<DeviceRow> &rowValues() const { return m_rowValues; }

    Q_INVOKABLE void toggleScan();
    Q_INVOKABLE void pressRow(const QString &id);

signals:
    void changed();

private:
    void refresh();

    Game &m_game;
    pm::devices::BikeDevices &m_devices;
    std::unique_ptr<pm::RowListModel> m_cards, m_rows;
    QList<DeviceCard> m_cardValues;
    QList<DeviceRow> m_rowValues;
};

} // namespace pm::app

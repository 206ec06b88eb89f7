#pragma once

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
    // Each card: title (upper case), symbol, name, detail, active (name present); by place.
    pm::RowListModel *cards() const { return m_cards.get(); }
    // Each row: deviceId, role (upper case), name, rssi ("" when unknown), button, accent, selected; by deviceId.
    pm::RowListModel *rows() const { return m_rows.get(); }

    Q_INVOKABLE void toggleScan();
    Q_INVOKABLE void pressRow(const QString &id);

signals:
    void changed();

private:
    void refresh();

    Game &m_game;
    pm::devices::BikeDevices &m_devices;
    std::unique_ptr<pm::RowListModel> m_cards, m_rows;
};

} // namespace pm::app

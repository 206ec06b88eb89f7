#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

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
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(QString scanLabel READ scanLabel NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString controlText READ controlText NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    DevicesPane(Game &game, pm::devices::BikeDevices &devices, QObject *parent = nullptr);

    bool scanning() const;
    QString scanLabel() const;
    QString status() const;
    QString controlText() const;
    // Each card: title (upper case), symbol, name, detail, active (name present).
    QVariantList cards() const;
    // Each row: id, role (upper case), name, rssi ("" when unknown), button, accent, selected.
    QVariantList rows() const;

    Q_INVOKABLE void toggleScan();
    Q_INVOKABLE void pressRow(const QString &id);

signals:
    void changed();

private:
    Game &m_game;
    pm::devices::BikeDevices &m_devices;
};

} // namespace pm::app

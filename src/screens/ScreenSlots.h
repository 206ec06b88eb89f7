#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// Where the setup panel finds the screens and controls that other folders provide. A slot is
// keyed by its name (a screen's title such as "History", or a control's name such as
// "TrafficControls"); the folder that builds it registers its QML file once at start-up, and
// the panel shows it in place. A slot nobody registered shows the panel's placeholder.
class ScreenSlots : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ScreenSlots(QObject *parent = nullptr);

    // Registers (or replaces) the slot `key`. `properties` names the item's initial properties
    // and, for each, the property of the session object it takes (empty: the session object
    // itself; "a.b": property b of the object in the session's property a). The default hands the session object to the item's `game`.
    static void add(const QString &key, const QUrl &url,
                     const QMap<QString, QString> &properties = {{QStringLiteral("game"), QString()}});
    static void remove(const QString &key);

    // The file of slot `key`; empty when nothing is registered.
    Q_INVOKABLE static QUrl url(const QString &key);
    Q_INVOKABLE static bool filled(const QString &key);
    // The initial properties of slot `key`, taken from `session`.
    Q_INVOKABLE static QVariantMap initialProperties(const QString &key, QObject *session);
};

} // namespace pm::screens

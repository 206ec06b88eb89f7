#pragma once

#include "library/Sheet.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// Where the setup panel finds the screens and controls that other folders provide. A sheet's
// screen is keyed by its Sheet value, a control by its name (such as "TrafficControls"); the
// folder that builds it registers its QML file once at start-up, and the panel shows it in place.
// A slot nobody registered shows the panel's placeholder.
class ScreenSlots : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ScreenSlots(QObject *parent = nullptr);

    // Registers (or replaces) the slot of a sheet or a control. `properties` names the item's
    // initial properties and, for each, the property of the session object it takes (empty: the
    // session object itself; "a.b": property b of the object in the session's property a). The
    // default hands the session object to the item's `game`.
    static void add(Sheet sheet, const QUrl &url,
                    const QMap<QString, QString> &properties = {{QStringLiteral("game"), QString()}});
    static void add(const QString &control, const QUrl &url,
                    const QMap<QString, QString> &properties = {{QStringLiteral("game"), QString()}});
    static void remove(Sheet sheet);
    static void remove(const QString &control);
    static bool filled(Sheet sheet);

    // The file of a sheet's slot; empty when nothing is registered.
    Q_INVOKABLE static QUrl sheetUrl(pm::sheets::Sheet sheet);
    Q_INVOKABLE static bool sheetFilled(pm::sheets::Sheet sheet) { return filled(sheet); }
    // The initial properties of a sheet's slot, taken from `session`.
    Q_INVOKABLE static QVariantMap sheetProperties(pm::sheets::Sheet sheet, QObject *session);
    // The same for the control `key`.
    Q_INVOKABLE static QUrl url(const QString &key);
    Q_INVOKABLE static bool filled(const QString &key);
    Q_INVOKABLE static QVariantMap initialProperties(const QString &key, QObject *session);
};

} // namespace pm::screens

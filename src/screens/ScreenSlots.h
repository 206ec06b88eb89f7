#pragma once

#include "library/Sheet.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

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
    // The initial properties of a slot's item, made from the session object the panel shows it
    // for (the ride session; none while it has none). The registering folder knows the
    // session's type and reads each value through it, so a wrong read does not compile.
    using Properties = std::function<QVariantMap(QObject *session)>;
    // The default: the session object itself, as the item's `game`.
    static QVariantMap sessionAsGame(QObject *session);

    explicit ScreenSlots(QObject *parent = nullptr);

    // Registers (or replaces) the slot of a sheet or a control.
    static void add(Sheet sheet, const QUrl &url, Properties properties = sessionAsGame);
    static void add(const QString &control, const QUrl &url, Properties properties = sessionAsGame);
    static void remove(Sheet sheet);
    static void remove(const QString &control);
    static bool filled(Sheet sheet);
    // The names of the registered controls.
    static QStringList controls();

    // The file of a sheet's slot; empty when nothing is registered. These three, called from
    // QML, refuse None with a warning in the log.
    Q_INVOKABLE static QUrl sheetUrl(pm::sheets::Sheet sheet);
    Q_INVOKABLE static bool sheetFilled(pm::sheets::Sheet sheet);
    // The initial properties of a sheet's slot, taken from `session`.
    Q_INVOKABLE static QVariantMap sheetProperties(pm::sheets::Sheet sheet, QObject *session);
    // The same for the control `key`.
    Q_INVOKABLE static QUrl url(const QString &key);
    Q_INVOKABLE static bool filled(const QString &key);
    Q_INVOKABLE static QVariantMap initialProperties(const QString &key, QObject *session);
};

} // namespace pm::screens

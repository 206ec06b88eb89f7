#pragma once

#include "screens/SheetSession.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// A control of the setup sheet that leads to another sheet.
struct Shortcut
{
    QString control; // the key the screens name it by
    QString text;
    QString symbol;
    QString tooltip;
    bool previewOnly = false; // enabled only while no ride is in progress
    bool open = false;        // true: the full way of opening (Game.openPanel); false: set the sheet
    Sheet panel;              // the target sheet
};

// The six shortcuts of the ride setup screen.
const QList<Shortcut> &setupShortcuts();

// The setup sheet's shortcuts for QML: enabled rule and action by control key ("realLife",
// "worldCard", "worlds", "devices", "speed", "newWorkout"), and the sheet list's buttons.
class SetupShortcuts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the host with its session")
    Q_PROPERTY(bool preview READ preview NOTIFY changed)

public:
    explicit SetupShortcuts(SheetSession *session, QObject *parent = nullptr);
    bool preview() const { return m_session && m_session->preview(); }

    Q_INVOKABLE bool enabled(const QString &control) const;
    Q_INVOKABLE QString text(const QString &control) const;
    Q_INVOKABLE QString symbol(const QString &control) const;
    Q_INVOKABLE QString tooltip(const QString &control) const;
    Q_INVOKABLE void trigger(const QString &control);

signals:
    void changed();

private:
    const Shortcut *find(const QString &control) const;
    QPointer<SheetSession> m_session;
};

} // namespace pm::screens

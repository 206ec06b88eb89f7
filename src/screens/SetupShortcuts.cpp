/*
 * Answers QML's questions about the ride setup screen's links to other sheets and carries out a
 * click on one. A fixed table holds the texts, target sheet and two flags of each link, and the
 * lookups reach it through find by control key. The enabled rule joins a table flag with the
 * session's preview state, and trigger applies that rule again before it acts on the session.
 */
#include "screens/SetupShortcuts.h"

#include "screens/BuilderTexts.h"
#include "screens/SetupTexts.h"

namespace pm::screens {

const QList<Shortcut> &setupShortcuts()
{
    // Built on the first call and then kept, so the pointers find returns stay valid. The two
    // flags stand side by side, previewOnly before open: "devices" has false, true, so it works
    // during a ride and goes through openPanel.
    static const QList<Shortcut> list{
        {QStringLiteral("realLife"), sheetTitle(Sheet::RealLife), QStringLiteral("map.fill"), setuptext::realLifeHelp,
         true, true, Sheet::RealLife},
        {QStringLiteral("worldCard"), QString(), QStringLiteral("globe.americas.fill"), setuptext::worldHelp, true,
         true, Sheet::Worlds},
        {QStringLiteral("worlds"), sheetTitle(Sheet::Worlds), QString(), QString(), true, true, Sheet::Worlds},
        {QStringLiteral("devices"), setuptext::manageDevices, QString(), QString(), false, true, Sheet::Devices},
        {QStringLiteral("speed"), sheetTitle(Sheet::Speed), QStringLiteral("speedometer"), setuptext::speedModelHelp,
         false, false, Sheet::Speed},
        {QStringLiteral("newWorkout"), buildertext::newWorkout, QString(), QString(), false, false, Sheet::Workouts},
    };
    return list;
}

SetupShortcuts::SetupShortcuts(SheetSession *session, QObject *parent) : QObject(parent), m_session(session)
{
    if (session)
        connect(session, &SheetSession::changed, this, &SetupShortcuts::changed);
}

const Shortcut *SetupShortcuts::find(const QString &control) const
{
    for (const Shortcut &s : setupShortcuts()) {
        if (s.control == control)
            return &s;
    }
    return nullptr;
}

bool SetupShortcuts::enabled(const QString &control) const
{
    const Shortcut *s = find(control);
    // The QPointer turns null when the session is destroyed; from then on every control reads as
    // disabled.
    return s && m_session && (!s->previewOnly || m_session->preview());
}

QString SetupShortcuts::text(const QString &control) const
{
    // An unknown key gives the same empty string as a control without a text, such as "worldCard".
    const Shortcut *s = find(control);
    return s ? s->text : QString();
}

QString SetupShortcuts::symbol(const QString &control) const
{
    const Shortcut *s = find(control);
    return s ? s->symbol : QString();
}

QString SetupShortcuts::tooltip(const QString &control) const
{
    const Shortcut *s = find(control);
    return s ? s->tooltip : QString();
}

void SetupShortcuts::trigger(const QString &control)
{
    const Shortcut *s = find(control);
    // Passing enabled also guarantees a live session for the calls below.
    if (!s || !enabled(control))
        return;
    if (s->open)
        m_session->openPanel(s->panel);
    else
        m_session->setPanel(s->panel);
}

} // namespace pm::screens

// Every folder's text list reaches QML whole: the folder's singleton has one property per entry
// of the list (and of a list it shares with another folder) and no other, each holding the C++
// constant byte for byte. (moc reads the list through the singleton header's include; a list it
// did not see leaves the singleton empty.)

#include "app/AppText.h"
#include "career/CareerText.h"
#include "coach/CoachText.h"
#include "desktop/DesktopText.h"
#include "earth/EarthText.h"
#include "garage/GarageText.h"
#include "hud/HudText.h"
#include "library/LibraryText.h"
#include "screens/BuilderText.h"
#include "screens/SetupText.h"
#include "screens/SheetText.h"
#include "socialui/SocialUiText.h"
#include "sound/SoundText.h"
#include "strava/StravaText.h"

#include <QMetaProperty>
#include <QTest>

namespace {

struct Entry {
    const char *name;
    QString text;
};

// The names whose property differs from the constant, or "count" when the singleton has other
// properties than the list's.
template <typename Singleton>
QStringList mismatches(const QList<Entry> &entries)
{
    const Singleton singleton;
    QStringList out;
    for (const Entry &e : entries) {
        const QMetaProperty p = singleton.metaObject()->property(singleton.metaObject()->indexOfProperty(e.name));
        if (!p.isConstant() || singleton.property(e.name).toString() != e.text)
            out << QString::fromLatin1(e.name);
    }
    const QMetaObject *meta = singleton.metaObject();
    if (meta->propertyCount() - meta->propertyOffset() != entries.size())
        out << QStringLiteral("count");
    return out;
}

} // namespace

#define PM_ENTRY(name, text) Entry{#name, T::name},
#define PM_SHARED_ENTRY(name, text) Entry{#name, S::name},
#define PM_CHECK_LIST(singleton, list, constants) \
    { \
        namespace T = constants; \
        QCOMPARE(mismatches<singleton>({list(PM_ENTRY)}), QStringList()); \
    }
// A singleton that also expands a list another folder's singleton shares.
#define PM_CHECK_LISTS(singleton, list, constants, shared, sharedConstants) \
    { \
        namespace T = constants; \
        namespace S = sharedConstants; \
        QCOMPARE(mismatches<singleton>({list(PM_ENTRY) shared(PM_SHARED_ENTRY)}), QStringList()); \
    }

class TestTextLists : public QObject
{
    Q_OBJECT

private slots:
    void everyTextIsAProperty()
    {
        PM_CHECK_LIST(pm::app::AppText, PM_APP_TEXTS, pm::app::texts)
        PM_CHECK_LIST(pm::career::CareerText, PM_CAREER_TEXTS, pm::career)
        PM_CHECK_LIST(pm::coach::CoachText, PM_COACH_TEXTS, pm::coach::coachText)
        PM_CHECK_LIST(pm::desktop::DesktopText, PM_DESKTOP_TEXTS, pm::desktop::texts)
        PM_CHECK_LIST(pm::earth::EarthText, PM_EARTH_TEXTS, pm::earth::texts)
        PM_CHECK_LISTS(pm::GarageText, PM_GARAGE_TEXTS, pm::garagetext, PM_BODY_FIELD_TEXTS, pm::library::bodyfieldtext)
        PM_CHECK_LIST(pm::hud::HudText, PM_HUD_TEXTS, pm::hud::texts)
        PM_CHECK_LISTS(pm::library::LibraryText, PM_LIBRARY_TEXTS, pm::library::texts, PM_BODY_FIELD_TEXTS,
                       pm::library::bodyfieldtext)
        PM_CHECK_LIST(pm::screens::BuilderText, PM_BUILDER_TEXTS, pm::screens::buildertext)
        PM_CHECK_LIST(pm::screens::SetupText, PM_SETUP_TEXTS, pm::screens::setuptext)
        PM_CHECK_LIST(pm::screens::SheetText, PM_SHEET_TEXTS, pm::screens::sheettext)
        PM_CHECK_LIST(pm::SocialUiText, PM_SOCIALUI_TEXTS, pm::socialuitext)
        PM_CHECK_LIST(pm::sound::SoundText, PM_SOUND_TEXTS, pm::sound::texts)
        PM_CHECK_LIST(pm::strava::StravaText, PM_STRAVA_TEXTS, pm::strava::texts)
    }
};

QTEST_GUILESS_MAIN(TestTextLists)
#include "tst_text_lists.moc"

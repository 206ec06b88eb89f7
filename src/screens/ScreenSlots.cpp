/*
 * Keeps two tables for the whole process, one keyed by sheet and one by control name, each giving
 * a QML file and a function that makes its initial properties. The static methods work on these
 * tables, so every ScreenSlots instance sees the same slots. Sheet lookups called from QML first
 * pass through ui::refused(), and a refused or unregistered key yields an empty result.
 */
#include "screens/ScreenSlots.h"

#include "ui/QmlArguments.h"

#include <QMap>
#include <QVariant>

namespace pm::screens {

namespace {
struct Slot
{
    QUrl url;
    ScreenSlots::Properties properties;
};
// Being local to the function, the table is built on first use, so add() works even during static
// initialisation.
QMap<Sheet, Slot> &sheetSlots()
{
    static QMap<Sheet, Slot> table;
    return table;
}
QMap<QString, Slot> &controlSlots()
{
    static QMap<QString, Slot> table;
    return table;
}

// Gives an empty map for an unknown key and also for a slot with an empty function, as calling
// that would throw.
template<typename Key>
QVariantMap slotProperties(const QMap<Key, Slot> &table, const Key &key, QObject *session)
{
    const auto it = table.constFind(key);
    return it != table.constEnd() && it->properties ? it->properties(session) : QVariantMap();
}
} // namespace

QVariantMap ScreenSlots::sessionAsGame(QObject *session)
{
    return {{QStringLiteral("game"), QVariant::fromValue(session)}};
}

ScreenSlots::ScreenSlots(QObject *parent) : QObject(parent) {}

void ScreenSlots::add(Sheet sheet, const QUrl &url, Properties properties)
{
    sheetSlots().insert(sheet, Slot{url, std::move(properties)});
}

void ScreenSlots::add(const QString &control, const QUrl &url, Properties properties)
{
    controlSlots().insert(control, Slot{url, std::move(properties)});
}

void ScreenSlots::remove(Sheet sheet) { sheetSlots().remove(sheet); }

void ScreenSlots::remove(const QString &control) { controlSlots().remove(control); }

bool ScreenSlots::filled(Sheet sheet) { return sheetSlots().contains(sheet); }

QStringList ScreenSlots::controls() { return controlSlots().keys(); }

QUrl ScreenSlots::sheetUrl(Sheet sheet)
{
    return ui::refused(sheet, Q_FUNC_INFO, nullptr) ? QUrl() : sheetSlots().value(sheet).url;
}

// The plain filled() for a sheet has no such check, so C++ callers get no refusal.
bool ScreenSlots::sheetFilled(Sheet sheet) { return !ui::refused(sheet, Q_FUNC_INFO, nullptr) && filled(sheet); }

QVariantMap ScreenSlots::sheetProperties(Sheet sheet, QObject *session)
{
    return ui::refused(sheet, Q_FUNC_INFO, nullptr) ? QVariantMap() : slotProperties(sheetSlots(), sheet, session);
}

QUrl ScreenSlots::url(const QString &key) { return controlSlots().value(key).url; }

bool ScreenSlots::filled(const QString &key) { return controlSlots().contains(key); }

QVariantMap ScreenSlots::initialProperties(const QString &key, QObject *session)
{
    return slotProperties(controlSlots(), key, session);
}

} // namespace pm::screens

/*
 * Holds a session's HUD preferences, changes them on request and supplies the controls with texts,
 * cards and checklists. Most setters copy the current preferences, alter the copy and pass it to
 * setPreferences, the one path that assigns, announces and saves. The announcement also rebuilds
 * the checklists, so they follow the current preset's effective set. The shortcut flags take a
 * path of their own and are not stored.
 */
#include "desktop/DesktopSettings.h"

#include "desktop/DesktopTexts.h"
#include "ui/QmlArguments.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <cmath>

namespace pm::desktop {

DesktopSettings::DesktopSettings(QSettings *store, QObject *parent) : QObject(parent), m_store(store)
{
    if (m_store) {
        // A missing, unreadable or incomplete entry leaves the default preferences in place, since
        // decode gives either a full set or none.
        const QVariant value = m_store->value(key);
        if (value.isValid() && value.canConvert<QByteArray>())
            if (const auto decoded = DesktopPreferences::decode(value.toByteArray()))
                m_preferences = *decoded;
    }
    // decode does not limit the numbers, so a stored scale of 3 is brought down to 1.6 here.
    m_preferences.clamp();
    QList<QVariantMap> presets;
    for (DesktopPreset p : allPresets())
        presets << QVariantMap{{"preset", int(p)}, {"key", rawValue(p)}, {"title", presetTitle(p)}};
    m_presetCards.setRows(presets);
    QList<QVariantMap> corners;
    for (DesktopCorner c : allCorners())
        corners << QVariantMap{
            {"corner", int(c)}, {"key", rawValue(c)}, {"title", cornerTitle(c)}, {"symbol", cornerSymbol(c)}};
    m_cornerCards.setRows(corners);
    updateChecklists();
    // Connected inside the constructor, ahead of outside listeners. Qt calls direct connections in
    // the order they were made, so those listeners find the checklists already rebuilt.
    connect(this, &DesktopSettings::preferencesChanged, this, &DesktopSettings::updateChecklists);
}

namespace {

QList<QVariantMap> checklist(const QList<DesktopItem> &items, const ItemSet &active)
{
    QList<QVariantMap> out;
    for (DesktopItem item : items)
        out << QVariantMap{{"item", int(item)},
                           {"key", rawValue(item)},
                           {"title", itemTitle(item)},
                           {"shown", active.contains(item)}};
    return out;
}

} // namespace

void DesktopSettings::updateChecklists()
{
    const ItemSet active = activeItems();
    m_numberChecklist.setRows(checklist(numberItems(), active));
    m_graphChecklist.setRows(checklist(graphItems(), active));
}

void DesktopSettings::setPreferences(const DesktopPreferences &preferences)
{
    // The value is assigned before the signal, so listeners read the new state. There is no
    // comparison with the old value: an equal one is announced and saved again. Nothing is clamped
    // here, so callers limit scale and opacity first.
    m_preferences = preferences;
    emit preferencesChanged();
    save();
}

void DesktopSettings::save() const
{
    if (!m_store)
        return;
    m_store->setValue(key, m_preferences.encode());
}

QList<DesktopItem> DesktopSettings::primaryNumbers() const
{
    const ItemSet active = activeItems();
    QList<DesktopItem> out;
    for (DesktopItem item : groupItems(ItemGroup::mainNumber))
        if (active.contains(item))
            out << item;
    return out;
}

void DesktopSettings::setShortcuts(bool returnKey, bool endKey)
{
    // Unchanged flags send no signal.
    if (returnKey == m_returnShortcut && endKey == m_endShortcut)
        return;
    m_returnShortcut = returnKey;
    m_endShortcut = endKey;
    emit shortcutsChanged();
}

QString DesktopSettings::scaleText() const
{
    // Rounds to the nearest whole percent: 1.256 reads as 126.
    return QString::number(std::llround(m_preferences.scale * 100)) + texts::percentUnit;
}

QString DesktopSettings::opacityText() const
{
    return QString::number(std::llround(m_preferences.opacity * 100)) + texts::percentUnit;
}

QVariant DesktopSettings::displayIDValue() const
{
    // An invalid QVariant arrives in QML as undefined, which stands for the game's display.
    return m_preferences.displayID ? QVariant(qulonglong(*m_preferences.displayID)) : QVariant();
}

QString DesktopSettings::countText() const
{
    return QString::number(activeItems().size()) + texts::elementsSelectedSuffix;
}

QString DesktopSettings::resetItemsTitle() const { return presetResetTitle(m_preferences.preset); }

QList<DesktopDisplayChoice> DesktopSettings::displayChoices()
{
    QList<DesktopDisplayChoice> out{{texts::gameDisplay, QVariant()}};
    // The id is worked out from name and serial number, not from the position in the list, so a
    // stored choice still matches when the screens' order changes.
    for (QScreen *screen : QGuiApplication::screens())
        out << DesktopDisplayChoice{screen->name(), qulonglong(displayID(screen->name(), screen->serialNumber()))};
    return out;
}

void DesktopSettings::toggle(DesktopItem item)
{
    if (ui::refused(item, Q_FUNC_INFO, this))
        return;
    // The flip applies to the current preset only; the sets of the other presets stay as they are.
    DesktopPreferences p = m_preferences;
    p.toggle(item);
    setPreferences(p);
}

void DesktopSettings::setPreset(DesktopPreset preset)
{
    if (ui::refused(preset, Q_FUNC_INFO, this))
        return;
    // Only the preset changes. The stored sets remain, so switching back brings a preset's own
    // items again.
    DesktopPreferences p = m_preferences;
    p.preset = preset;
    setPreferences(p);
}

void DesktopSettings::setCorner(DesktopCorner corner)
{
    if (ui::refused(corner, Q_FUNC_INFO, this))
        return;
    DesktopPreferences p = m_preferences;
    p.corner = corner;
    setPreferences(p);
}

void DesktopSettings::setScale(double value)
{
    // Not-a-number and infinite values are turned away before clamp, which would turn NaN into the
    // upper bound. An unchanged value skips the signal and the save.
    if (!std::isfinite(value) || value == m_preferences.scale)
        return;
    DesktopPreferences p = m_preferences;
    p.scale = value;
    p.clamp();
    setPreferences(p);
}

void DesktopSettings::setOpacity(double value)
{
    if (!std::isfinite(value) || value == m_preferences.opacity)
        return;
    DesktopPreferences p = m_preferences;
    p.opacity = value;
    p.clamp();
    setPreferences(p);
}

void DesktopSettings::setDisplay(const QVariant &id)
{
    DesktopPreferences p = m_preferences;
    bool ok = false;
    const qulonglong v = id.toULongLong(&ok);
    // Undefined, null, non-numeric and too large values all select the game's display. The range
    // check must come before the cast, which would wrap 4294967297 to 1.
    if (id.isValid() && !id.isNull() && ok && v <= 0xFFFFFFFFull)
        p.displayID = std::uint32_t(v);
    else
        p.displayID.reset();
    setPreferences(p);
}

void DesktopSettings::resetLayout()
{
    // Four assignments, each saved.
    DesktopPreferences p = m_preferences;
    // The same copy goes through all four steps, so each saved state keeps the earlier resets. The
    // preset and the item sets are left alone.
    p.scale = DesktopPreferences::defaultScale;
    setPreferences(p);
    p.opacity = DesktopPreferences::defaultOpacity;
    setPreferences(p);
    p.corner = DesktopCorner::topLeft;
    setPreferences(p);
    p.displayID.reset();
    setPreferences(p);
}

void DesktopSettings::resetItems()
{
    DesktopPreferences p = m_preferences;
    // Removing the stored set is enough, because activeItems falls back to the preset's default
    // set when there is none.
    p.selections.remove(rawValue(m_preferences.preset));
    setPreferences(p);
}

} // namespace pm::desktop

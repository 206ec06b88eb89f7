#include "desktop/DesktopSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include <cmath>

namespace pm::desktop {

DesktopSettings::DesktopSettings(QSettings *store, QObject *parent) : QObject(parent), m_store(store)
{
    if (m_store) {
        const QVariant value = m_store->value(key);
        if (value.isValid() && value.canConvert<QByteArray>())
            if (const auto decoded = DesktopPreferences::decode(value.toByteArray()))
                m_preferences = *decoded;
    }
    m_preferences.clamp();
}

void DesktopSettings::setPreferences(const DesktopPreferences &preferences)
{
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
    for (DesktopItem item : numberItems().mid(0, 8))
        if (active.contains(item))
            out << item;
    return out;
}

void DesktopSettings::setShortcuts(bool returnKey, bool endKey)
{
    if (returnKey == m_returnShortcut && endKey == m_endShortcut)
        return;
    m_returnShortcut = returnKey;
    m_endShortcut = endKey;
    emit shortcutsChanged();
}

QString DesktopSettings::scaleText() const
{
    return QString::number(std::llround(m_preferences.scale * 100)) + QLatin1Char('%');
}

QString DesktopSettings::opacityText() const
{
    return QString::number(std::llround(m_preferences.opacity * 100)) + QLatin1Char('%');
}

QVariant DesktopSettings::displayIDValue() const
{
    return m_preferences.displayID ? QVariant(qulonglong(*m_preferences.displayID)) : QVariant();
}

QStringList DesktopSettings::activeTitles() const
{
    const ItemSet active = activeItems();
    QStringList out;
    for (DesktopItem item : allItems())
        if (active.contains(item))
            out << rawValue(item);
    return out;
}

QString DesktopSettings::countText() const
{
    return QString::number(activeItems().size()) + QStringLiteral(" elements selected");
}

QString DesktopSettings::resetItemsTitle() const { return QStringLiteral("Reset ") + presetRaw(); }

namespace {

QStringList titles(const QList<DesktopItem> &items)
{
    QStringList out;
    for (DesktopItem item : items)
        out << rawValue(item);
    return out;
}

} // namespace

QStringList DesktopSettings::numberTitles() { return titles(numberItems()); }
QStringList DesktopSettings::graphTitles() { return titles(graphItems()); }

QVariantList DesktopSettings::displayChoices()
{
    QVariantList out{QVariantMap{{"title", QStringLiteral("Game display")}, {"id", QVariant()}}};
    for (QScreen *screen : QGuiApplication::screens())
        out << QVariantMap{{"title", screen->name()},
                           {"id", qulonglong(displayID(screen->name(), screen->serialNumber()))}};
    return out;
}

void DesktopSettings::toggle(DesktopItem item)
{
    DesktopPreferences p = m_preferences;
    p.toggle(item);
    setPreferences(p);
}

void DesktopSettings::toggleTitle(const QString &title)
{
    if (const auto item = itemFromRaw(title))
        toggle(*item);
}

void DesktopSettings::setPresetRaw(const QString &raw)
{
    const auto preset = presetFromRaw(raw);
    if (!preset)
        return;
    DesktopPreferences p = m_preferences;
    p.preset = *preset;
    setPreferences(p);
}

void DesktopSettings::setCornerRaw(const QString &raw)
{
    const auto corner = cornerFromRaw(raw);
    if (!corner)
        return;
    DesktopPreferences p = m_preferences;
    p.corner = *corner;
    setPreferences(p);
}

void DesktopSettings::setScale(double value)
{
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
    p.selections.remove(presetRaw());
    setPreferences(p);
}

} // namespace pm::desktop

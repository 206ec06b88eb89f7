#pragma once

#include "desktop/DesktopPreferences.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QSettings;

namespace pm::desktop {

// The one observable set of HUD preferences of a ride session, with the hot-key flags. Every
// assignment of the preferences is saved at once under "DesktopHUD.preferences.v1"; without a
// store (a preview session) it works in memory only.
class DesktopSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DesktopSettings belongs to the ride session")
    Q_PROPERTY(QString preset READ presetRaw NOTIFY preferencesChanged)
    Q_PROPERTY(QString corner READ cornerRaw NOTIFY preferencesChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY preferencesChanged)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY preferencesChanged)
    Q_PROPERTY(QString scaleText READ scaleText NOTIFY preferencesChanged)
    Q_PROPERTY(QString opacityText READ opacityText NOTIFY preferencesChanged)
    // The chosen display's id, or undefined for the game's display.
    Q_PROPERTY(QVariant displayID READ displayIDValue NOTIFY preferencesChanged)
    Q_PROPERTY(QStringList activeTitles READ activeTitles NOTIFY preferencesChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY preferencesChanged)
    Q_PROPERTY(QString resetItemsTitle READ resetItemsTitle NOTIFY preferencesChanged)
    Q_PROPERTY(QStringList numberTitles READ numberTitles CONSTANT)
    Q_PROPERTY(QStringList graphTitles READ graphTitles CONSTANT)
    Q_PROPERTY(bool returnShortcut READ returnShortcut NOTIFY shortcutsChanged)
    Q_PROPERTY(bool endShortcut READ endShortcut NOTIFY shortcutsChanged)

public:
    static inline const QString key = QStringLiteral("DesktopHUD.preferences.v1");

    // Loads from the store, or takes the defaults; the initial value is not saved.
    explicit DesktopSettings(QSettings *store, QObject *parent = nullptr);

    const DesktopPreferences &preferences() const { return m_preferences; }
    // Assigns, announces and saves.
    void setPreferences(const DesktopPreferences &preferences);
    void save() const;
    ItemSet activeItems() const { return m_preferences.activeItems(); }
    // The primary numbers (power … grade) of the active set, in that order.
    QList<DesktopItem> primaryNumbers() const;

    bool returnShortcut() const { return m_returnShortcut; }
    bool endShortcut() const { return m_endShortcut; }
    void setShortcuts(bool returnKey, bool endKey);

    QString presetRaw() const { return rawValue(m_preferences.preset); }
    QString cornerRaw() const { return rawValue(m_preferences.corner); }
    double scale() const { return m_preferences.scale; }
    double opacity() const { return m_preferences.opacity; }
    QString scaleText() const;
    QString opacityText() const;
    QVariant displayIDValue() const;
    QStringList activeTitles() const;
    QString countText() const;
    QString resetItemsTitle() const;

    static QStringList numberTitles();
    static QStringList graphTitles();
    // "Game display" (id undefined), then each connected screen with its id.
    Q_INVOKABLE static QVariantList displayChoices();

    void toggle(DesktopItem item);
    Q_INVOKABLE void toggleTitle(const QString &title);
    Q_INVOKABLE void setPresetRaw(const QString &raw);
    Q_INVOKABLE void setCornerRaw(const QString &raw);
    void setScale(double value);
    void setOpacity(double value);
    Q_INVOKABLE void setDisplay(const QVariant &id);
    Q_INVOKABLE void resetLayout();
    Q_INVOKABLE void resetItems();

signals:
    void preferencesChanged();
    void shortcutsChanged();

private:
    QSettings *m_store = nullptr;
    DesktopPreferences m_preferences;
    bool m_returnShortcut = false;
    bool m_endShortcut = false;
};

} // namespace pm::desktop

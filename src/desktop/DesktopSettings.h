#pragma once

#include "base/RowListModel.h"
#include "desktop/DesktopPreferences.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QSettings;

namespace pm::desktop {

// One entry of the display picker: a screen's name and id, or the game's display (no id).
struct DesktopDisplayChoice
{
    Q_GADGET
    QML_VALUE_TYPE(desktopDisplayChoice)
    Q_PROPERTY(QString title MEMBER title)
    // The display's id, or undefined for the game's display.
    Q_PROPERTY(QVariant id MEMBER id)

public:
    QString title;
    QVariant id;
    bool operator==(const DesktopDisplayChoice &) const = default;
};

// The one observable set of HUD preferences of a ride session, with the hot-key flags. Every
// assignment of the preferences is saved at once under "DesktopHUD.preferences.v1"; without a
// store (a preview session) it works in memory only.
class DesktopSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DesktopSettings belongs to the ride session")
    // The items', presets' and corners' values: QML has them from the rows below.
    QML_EXTENDED_NAMESPACE(pm::desktop::layout)
    Q_PROPERTY(pm::desktop::layout::DesktopPreset preset READ preset NOTIFY preferencesChanged)
    Q_PROPERTY(pm::desktop::layout::DesktopCorner corner READ corner NOTIFY preferencesChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY preferencesChanged)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity NOTIFY preferencesChanged)
    Q_PROPERTY(QString scaleText READ scaleText NOTIFY preferencesChanged)
    Q_PROPERTY(QString opacityText READ opacityText NOTIFY preferencesChanged)
    // The chosen display's id, or undefined for the game's display.
    Q_PROPERTY(QVariant displayID READ displayIDValue NOTIFY preferencesChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY preferencesChanged)
    Q_PROPERTY(QString resetItemsTitle READ resetItemsTitle NOTIFY preferencesChanged)
    // The presets' cards, by key: preset, key, title.
    Q_PROPERTY(QAbstractItemModel *presetCards READ presetCards CONSTANT)
    // The corners' cards, by key: corner, key, title, symbol.
    Q_PROPERTY(QAbstractItemModel *cornerCards READ cornerCards CONSTANT)
    // The checklists of the Numbers and the Graphs & extras pages, by key: item, key, title,
    // shown (in the current preset's set).
    Q_PROPERTY(QAbstractItemModel *numberChecklist READ numberChecklist CONSTANT)
    Q_PROPERTY(QAbstractItemModel *graphChecklist READ graphChecklist CONSTANT)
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
    // The main numbers of the active set, in their group's order.
    QList<DesktopItem> primaryNumbers() const;

    bool returnShortcut() const { return m_returnShortcut; }
    bool endShortcut() const { return m_endShortcut; }
    void setShortcuts(bool returnKey, bool endKey);

    DesktopPreset preset() const { return m_preferences.preset; }
    DesktopCorner corner() const { return m_preferences.corner; }
    double scale() const { return m_preferences.scale; }
    double opacity() const { return m_preferences.opacity; }
    QString scaleText() const;
    QString opacityText() const;
    QVariant displayIDValue() const;
    QString countText() const;
    QString resetItemsTitle() const;
    RowListModel *presetCards() { return &m_presetCards; }
    RowListModel *cornerCards() { return &m_cornerCards; }
    RowListModel *numberChecklist() { return &m_numberChecklist; }
    RowListModel *graphChecklist() { return &m_graphChecklist; }

    // The game's display (id undefined), then each connected screen with its id.
    Q_INVOKABLE static QList<pm::desktop::DesktopDisplayChoice> displayChoices();

    // None and values outside their enumeration change nothing but warn.
    Q_INVOKABLE void toggle(pm::desktop::layout::DesktopItem item);
    Q_INVOKABLE void setPreset(pm::desktop::layout::DesktopPreset preset);
    Q_INVOKABLE void setCorner(pm::desktop::layout::DesktopCorner corner);
    void setScale(double value);
    void setOpacity(double value);
    Q_INVOKABLE void setDisplay(const QVariant &id);
    Q_INVOKABLE void resetLayout();
    Q_INVOKABLE void resetItems();

signals:
    void preferencesChanged();
    void shortcutsChanged();

private:
    void updateChecklists();

    QSettings *m_store = nullptr;
    DesktopPreferences m_preferences;
    RowListModel m_presetCards{{"preset", "key", "title"}, "key"};
    RowListModel m_cornerCards{{"corner", "key", "title", "symbol"}, "key"};
    RowListModel m_numberChecklist{{"item", "key", "title", "shown"}, "key"};
    RowListModel m_graphChecklist{{"item", "key", "title", "shown"}, "key"};
    bool m_returnShortcut = false;
    bool m_endShortcut = false;
};

} // namespace pm::desktop

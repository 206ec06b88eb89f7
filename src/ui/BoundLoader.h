#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlComponent;

namespace pm::ui {

// A Loader for the components of files with `pragma ComponentBehavior: Bound`, whose components
// read the ids of their file. Qt 6.4's Loader creates its item in a context of its own, under
// the component's, and a bound component refuses every context but the one it was written in
// ("Cannot instantiate bound component outside its creation context"); this item creates it in
// that one, as Qt 6.5's Loader does for a bound component. It is a Loader otherwise: a focus
// scope that holds its item while `active` and a `sourceComponent` are set, gives the item its
// size when it has one of its own (set, bound, anchored or laid out) and takes the item's size
// when not. An item it lets go of leaves the window at once and is deleted at the next turn of
// the event loop (its Component.onDestruction runs then), since what made it go may be running
// in it; meanwhile its items' signals are stopped, where Qt's Loader stops the bindings in it.
// As a Loader, it refuses a component whose required properties are not all set (it warns and
// holds no item), ends as the last change asked when the item's completion changes it, unloads
// when `sourceComponent` is reset (given undefined), and tells of a change of item once.
class BoundLoader : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlComponent *sourceComponent READ sourceComponent WRITE setSourceComponent RESET resetSourceComponent NOTIFY sourceComponentChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QObject *item READ item NOTIFY itemChanged)

public:
    explicit BoundLoader(QQuickItem *parent = nullptr);
    ~BoundLoader() override;

    QQmlComponent *sourceComponent() const { return m_component; }
    void setSourceComponent(QQmlComponent *component);
    void resetSourceComponent() { setSourceComponent(nullptr); }
    bool active() const { return m_active; }
    void setActive(bool active);
    QObject *item() const { return m_item; }

signals:
    void sourceComponentChanged();
    void activeChanged();
    void itemChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // Makes the item when one is due; true when it made one and told of it.
    bool load();
    // Lets go of the item and of one still in its completion; tells of it when `announce` is
    // set. True when there was an item to let go of.
    bool letGo(bool announce);
    // Takes `item` out of the window and deletes it at the next turn of the event loop.
    void release(QQuickItem *item);
    // Gives the item this item's size where it has one of its own (after a change of this item's
    // geometry), and takes the item's size as this item's implicit size.
    void updateSize(bool ownGeometryChanged);

    QPointer<QQmlComponent> m_component;
    bool m_active = true;
    QPointer<QQuickItem> m_item;
    // The item being made, until its completion ends; what its completion does may let go of it.
    QPointer<QQuickItem> m_making;
    // Where an item let go of waits for its deletion: out of the window, with a parent to read.
    QQuickItem m_released;
    // Set when the item this loader is in goes: it makes no item again.
    bool m_retired = false;
    bool m_updatingSize = false;
};

} // namespace pm::ui

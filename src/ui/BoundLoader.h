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
class BoundLoader : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlComponent *sourceComponent READ sourceComponent WRITE setSourceComponent NOTIFY sourceComponentChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QObject *item READ item NOTIFY itemChanged)

public:
    explicit BoundLoader(QQuickItem *parent = nullptr);
    ~BoundLoader() override;

    QQmlComponent *sourceComponent() const { return m_component; }
    void setSourceComponent(QQmlComponent *component);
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
    void load();
    void letGo();
    // Gives the item this item's size where it has one of its own (after a change of this item's
    // geometry), and takes the item's size as this item's implicit size.
    void updateSize(bool ownGeometryChanged);

    QPointer<QQmlComponent> m_component;
    bool m_active = true;
    QPointer<QQuickItem> m_item;
    // Where an item let go of waits for its deletion: out of the window, with a parent to read.
    QQuickItem m_released;
    // Set when the item this loader is in goes: it makes no item again.
    bool m_retired = false;
    bool m_updatingSize = false;
};

} // namespace pm::ui

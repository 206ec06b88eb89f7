#include "ui/BoundLoader.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlInfo>

namespace pm::ui {

namespace {

// Stops the signals of `item` and of the items in it.
void silence(QQuickItem *item)
{
    item->blockSignals(true);
    for (QQuickItem *child : item->childItems())
        silence(child);
}

// The loaders of bound components in `item`.
void findLoaders(QQuickItem *item, QList<BoundLoader *> &out)
{
    for (QQuickItem *child : item->childItems()) {
        if (auto *loader = qobject_cast<BoundLoader *>(child))
            out << loader;
        findLoaders(child, out);
    }
}

} // namespace

BoundLoader::BoundLoader(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope);
}

BoundLoader::~BoundLoader()
{
    // The item goes with this item, its signals stopped before this item's destruction takes
    // its parent away under its bindings.
    if (m_item)
        silence(m_item);
}

void BoundLoader::setSourceComponent(QQmlComponent *component)
{
    if (component == m_component)
        return;
    m_component = component;
    emit sourceComponentChanged();
    letGo();
    load();
}

void BoundLoader::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    if (active)
        load();
    else
        letGo();
}

void BoundLoader::componentComplete()
{
    QQuickItem::componentComplete();
    load();
}

void BoundLoader::load()
{
    if (!isComponentComplete() || m_retired || m_item || !m_active || !m_component)
        return;
    QQmlContext *context = m_component->creationContext();
    if (!context)
        context = qmlContext(this);
    QObject *object = m_component->beginCreate(context);
    if (!object) {
        qmlWarning(this, m_component->errors());
        return;
    }
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        m_component->completeCreate();
        delete object;
        qmlWarning(this) << "BoundLoader loads items only";
        return;
    }
    // The size and the parent come before the bindings run, so that they run once with both.
    if (widthValid())
        item->setWidth(width());
    if (heightValid())
        item->setHeight(height());
    item->setParentItem(this);
    item->setParent(this);
    m_component->completeCreate();
    m_item = item;
    for (auto signal : {&QQuickItem::widthChanged, &QQuickItem::heightChanged,
                        &QQuickItem::implicitWidthChanged, &QQuickItem::implicitHeightChanged})
        connect(item, signal, this, [this] { updateSize(false); });
    updateSize(true);
    emit itemChanged();
}

void BoundLoader::letGo()
{
    if (!m_item)
        return;
    QQuickItem *item = m_item;
    m_item = nullptr;
    disconnect(item, nullptr, this, nullptr);
    // The loaders in the item load nothing more.
    QList<BoundLoader *> inner;
    findLoaders(item, inner);
    for (BoundLoader *loader : std::as_const(inner))
        loader->m_retired = true;
    // Out of the window, with a parent still to read (the popups in it close as it leaves);
    // then its signals stop, so that what its bindings read of it, its parent among them, no
    // longer runs them while it waits to be deleted and as it is taken apart.
    item->setParentItem(&m_released);
    silence(item);
    item->deleteLater();
    emit itemChanged();
}

void BoundLoader::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry != oldGeometry)
        updateSize(true);
}

void BoundLoader::updateSize(bool ownGeometryChanged)
{
    if (!m_item)
        return;
    if (ownGeometryChanged && widthValid())
        m_item->setWidth(width());
    if (ownGeometryChanged && heightValid())
        m_item->setHeight(height());
    if (m_updatingSize)
        return;
    m_updatingSize = true;
    setImplicitSize(widthValid() ? m_item->implicitWidth() : m_item->width(),
                    heightValid() ? m_item->implicitHeight() : m_item->height());
    m_updatingSize = false;
}

} // namespace pm::ui

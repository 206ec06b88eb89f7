#include "ui/BoundLoader.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlIncubator>
#include <QQmlInfo>

#include <functional>
#include <utility>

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

// Makes an object at once, and hands it over before its bindings run and its completion.
class Incubator : public QQmlIncubator
{
public:
    explicit Incubator(std::function<void(QObject *)> initialise)
        : QQmlIncubator(Synchronous)
        , m_initialise(std::move(initialise))
    {
    }

protected:
    void setInitialState(QObject *object) override { m_initialise(object); }

private:
    std::function<void(QObject *)> m_initialise;
};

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
    for (QQuickItem *item : {m_item.data(), m_making.data()})
        if (item)
            silence(item);
}

void BoundLoader::setSourceComponent(QQmlComponent *component)
{
    if (component == m_component)
        return;
    m_component = component;
    emit sourceComponentChanged();
    // One change of item, one signal: the new item, or null when none comes.
    const bool hadItem = letGo(false);
    if (!load() && hadItem)
        emit itemChanged();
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
        letGo(true);
}

void BoundLoader::componentComplete()
{
    QQuickItem::componentComplete();
    load();
}

bool BoundLoader::load()
{
    if (!isComponentComplete() || m_retired || m_item || m_making || !m_active || !m_component)
        return false;
    QQmlContext *context = m_component->creationContext();
    if (!context)
        context = qmlContext(this);
    // An incubator rather than beginCreate() and completeCreate(): it finds the required
    // properties left unset before the item's bindings run on them and before its completion,
    // as Qt's Loader does, where completeCreate() reports them only after both.
    QPointer<QQuickItem> made;
    bool notAnItem = false;
    Incubator incubator([&](QObject *object) {
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!item) {
            notAnItem = true;
            return;
        }
        // The size and the parent come before the bindings run, so that they run once with both.
        if (widthValid())
            item->setWidth(width());
        if (heightValid())
            item->setHeight(height());
        item->setParentItem(this);
        item->setParent(this);
        made = item;
        m_making = item;
    });
    m_component->create(incubator, context);
    if (incubator.isLoading())
        incubator.forceCompletion();
    // Still this loader's unless what ran in its completion let go of it (it turned this loader
    // inactive or gave it another component); what let go of it told of it.
    const bool kept = made && m_making == made;
    if (kept)
        m_making = nullptr;
    if (incubator.isError()) {
        // Each told at this loader: a warning given with the errors alone reaches the log but
        // not the engine's `warnings`.
        for (const QQmlError &error : incubator.errors())
            qmlWarning(this).noquote() << error.toString();
        if (kept)
            release(made);
        return false;
    }
    if (notAnItem) {
        delete incubator.object();
        qmlWarning(this) << "BoundLoader loads items only";
        return false;
    }
    if (!kept || !incubator.isReady())
        return false;
    m_item = made;
    for (auto signal : {&QQuickItem::widthChanged, &QQuickItem::heightChanged,
                        &QQuickItem::implicitWidthChanged, &QQuickItem::implicitHeightChanged})
        connect(m_item, signal, this, [this] { updateSize(false); });
    updateSize(true);
    emit itemChanged();
    return true;
}

bool BoundLoader::letGo(bool announce)
{
    if (QQuickItem *making = std::exchange(m_making, nullptr))
        release(making);
    if (!m_item)
        return false;
    release(std::exchange(m_item, nullptr));
    if (announce)
        emit itemChanged();
    return true;
}

void BoundLoader::release(QQuickItem *item)
{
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

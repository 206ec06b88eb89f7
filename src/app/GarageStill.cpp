/*
 * Paints the garage's still. Changes of the source, its screen, the garage or the item's size lead
 * to schedule(), which folds a burst of them into one refresh() from the event loop; that fetches
 * the image and asks for a paint.
 */
#include "app/GarageStill.h"

#include "app/GameGarage.h"
#include "garage/Garage.h"

#include <QPainter>
#include <QTimer>

namespace pm::app {

GarageStill::GarageStill(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void GarageStill::setSource(GameGarage *source)
{
    if (source == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        // Runs again for each new screen; the unique connection keeps a screen already followed
        // from being connected twice.
        const auto follow = [this] {
            if (m_source->screen())
                connect(m_source->screen(), &pm::Garage::changed, this, &GarageStill::schedule, Qt::UniqueConnection);
            schedule();
        };
        connect(m_source, &GameGarage::screenChanged, this, follow);
        follow();
    }
    emit sourceChanged();
}

void GarageStill::geometryChange(const QRectF &next, const QRectF &previous)
{
    QQuickPaintedItem::geometryChange(next, previous);
    if (next.size() != previous.size())
        schedule();
}

void GarageStill::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &GarageStill::refresh);
}

void GarageStill::refresh()
{
    m_scheduled = false;
    // The source may have been destroyed since the refresh was scheduled, which clears the
    // QPointer.
    if (!m_source)
        return;
    m_image = m_source->stillFor(size());
    update();
}

void GarageStill::paint(QPainter *painter)
{
    if (!m_image.isNull())
        painter->drawImage(boundingRect(), m_image);
}

} // namespace pm::app

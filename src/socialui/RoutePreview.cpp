/*
 * Turns a course into what the preview page shows: its title, figures, thumbnail kind and
 * elevation profile. The free functions hold the rules and the two QML types apply them to a
 * stored optional world. Both setters unpack the variant through worldOf and compare with
 * sameDrawing before they store and signal.
 */
#include "socialui/RoutePreview.h"

#include "earth/RouteCanvas.h"
#include "reallife/RealTrack.h"
#include "ride/ProfileLine.h"
#include "screens/WorldPicker.h"
#include "socialui/SocialUiTexts.h"
#include "ui/ProfileDrawing.h"

#include <QPainter>

namespace pm {

namespace routepreview {

QString title(const RideWorld &world)
{
    return world.name();
}

QString figures(const RideWorld &world)
{
    return world.lengthText() + socialuitext::figuresSeparator + QString::number(world.ascent()) + QStringLiteral(" m");
}

PreviewThumbnail thumbnail(const RideWorld &world, const QString &picture)
{
    // The route test comes first, so a route gets the map whatever the picture argument holds.
    if (world.isRoute())
        return PreviewThumbnail::map;
    return picture.isEmpty() ? PreviewThumbnail::none : PreviewThumbnail::picture;
}

std::optional<RideWorld> worldOf(const QVariant &value)
{
    // Only an exact type match counts, so a variant that is empty or holds another type clears the
    // course instead of yielding a default one.
    if (value.metaType() != QMetaType::fromType<RideWorld>())
        return std::nullopt;
    return value.value<RideWorld>();
}

bool sameDrawing(const std::optional<RideWorld> &a, const std::optional<RideWorld> &b)
{
    // Two empty values are equal, and the !a test then keeps the tracks from being read through an
    // empty optional.
    return a == b && (!a || a->track() == b->track());
}

} // namespace routepreview

void RoutePreview::setWorld(const QVariant &value)
{
    const std::optional<RideWorld> world = routepreview::worldOf(value);
    if (routepreview::sameDrawing(world, m_world))
        return;
    m_world = world;
    emit changed();
}

QString RoutePreview::title() const
{
    return m_world ? routepreview::title(*m_world) : QString();
}

QString RoutePreview::figures() const
{
    return m_world ? routepreview::figures(*m_world) : QString();
}

PreviewThumbnail RoutePreview::thumbnail() const
{
    return m_world ? routepreview::thumbnail(*m_world, picture()) : PreviewThumbnail::none;
}

QString RoutePreview::picture() const
{
    // Routes skip the picture table, so their picture is empty.
    return m_world && !m_world->isRoute() ? screens::worldPicture(*m_world) : QString();
}

QVariant RoutePreview::route() const
{
    if (!m_world || !m_world->isRoute())
        return {};
    return QVariant::fromValue(m_world->track());
}

CourseProfileView::CourseProfileView(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void CourseProfileView::setWorld(const QVariant &value)
{
    const std::optional<RideWorld> world = routepreview::worldOf(value);
    if (routepreview::sameDrawing(world, m_world))
        return;
    m_world = world;
    emit worldChanged();
    // A painted item does not redraw by itself when a property changes, so the repaint is
    // requested here.
    update();
}

void CourseProfileView::paint(QPainter *painter)
{
    if (!m_world)
        return;
    const ProfileLine line = ProfileLine::of(*m_world, false, 0);
    // The item's current size is read at each paint, so the profile fills whatever space the
    // layout gives.
    ui::drawProfile(*painter, width(), height(), line.levels, QColor::fromRgb(line.rgb), line.segment, line.marker);
}

} // namespace pm

/*
 * Draws the profile of the source's ride, working out the line anew on each paint from the model's
 * current copy.
 */
#include "hud/ProfileGraph.h"

#include "hud/CardRules.h"
#include "hud/HudModel.h"
#include "ride/ProfileLine.h"
#include "ui/ProfileDrawing.h"

namespace pm::hud {

ProfileGraph::ProfileGraph(QQuickItem *parent) : HudCanvas(parent) {}

void ProfileGraph::setMarker(bool marker)
{
    if (m_marker == marker)
        return;
    m_marker = marker;
    emit markerChanged();
    update();
}

void ProfileGraph::paint(QPainter *painter)
{
    // No source is set at first, and the guarded pointer turns null when the model is destroyed.
    if (!source())
        return;
    const Ride &ride = source()->ride();
    const ProfileLine line = ProfileLine::of(ride.world, m_marker, profilePosition(ride));
    ui::drawProfile(*painter, width(), height(), line.levels, QColor::fromRgb(line.rgb), line.segment, line.marker);
}

} // namespace pm::hud

/*
 * Paints the course profile of the setup model's world and repaints when that model signals a
 * change. setSetup moves the subscription from one model to the next, and paint reads the world
 * afresh.
 */
#include "screens/CourseProfile.h"

#include "ride/ProfileLine.h"
#include "screens/SetupModel.h"
#include "ui/ProfileDrawing.h"

namespace pm::screens {

CourseProfile::CourseProfile(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void CourseProfile::setSetup(SetupModel *setup)
{
    if (setup == m_setup)
        return;
    // Otherwise the replaced model would go on triggering repaints here.
    if (m_setup)
        disconnect(m_setup, nullptr, this, nullptr);
    m_setup = setup;
    if (m_setup)
        connect(m_setup, &SetupModel::changed, this, [this] { update(); });
    emit setupChanged();
    update();
}

void CourseProfile::paint(QPainter *painter)
{
    if (!m_setup)
        return;
    const ProfileLine line = ProfileLine::of(m_setup->world(), true, 0);
    ui::drawProfile(*painter, width(), height(), line.levels, QColor::fromRgb(line.rgb), line.segment, line.marker);
}

} // namespace pm::screens

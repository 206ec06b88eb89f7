#include "screens/CourseProfile.h"

#include "hud/HudModel.h"
#include "hud/ProfileGraph.h"
#include "screens/SetupModel.h"

namespace pm::screens {

CourseProfile::CourseProfile(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void CourseProfile::setSetup(SetupModel *setup)
{
    if (setup == m_setup)
        return;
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
    if (m_setup)
        hud::ProfileGraph::render(*painter, width(), height(), m_setup->world(), true, 0);
}

} // namespace pm::screens

#pragma once

#include "career/CareerTab.h"

#include <QList>
#include <QString>
#include <optional>

// The sheets that can be shown over the ride, keyed by their labels.
namespace pm::app {

enum class Panel { setup, devices, workouts, riders, friends, history, coach, speed, career, worlds, online, realLife };

const QList<Panel> &allPanels();
QString rawValue(Panel panel);
// The symbol shown beside the label on the sheet's selector button (a key of the icon map).
QString symbol(Panel panel);
// The case whose label equals `raw` exactly; none for any other text.
std::optional<Panel> panelFromRaw(const QString &raw);

// The tabs of the career sheet.
using pm::CareerTab;
using pm::rawValue;

} // namespace pm::app

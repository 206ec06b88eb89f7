#pragma once

#include "career/CareerTab.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The sheets that can be shown over the ride. QML reaches the values through Game
// (`Game.Online`); the labels are only shown.
namespace pm::app {

namespace sheets {
Q_NAMESPACE
enum class Panel { Setup, Devices, Workouts, Riders, Friends, History, Coach, Speed, Career, Worlds, Online, RealLife };
Q_ENUM_NS(Panel)
} // namespace sheets
using sheets::Panel;

const QList<Panel> &allPanels();
QString rawValue(Panel panel);
// The symbol shown beside the label on the sheet's selector button (a key of the icon map).
QString symbol(Panel panel);
// The case whose label equals `raw` exactly; none for any other text (the command line's
// names).
std::optional<Panel> panelFromRaw(const QString &raw);

// The tabs of the career sheet.
using pm::CareerTab;
using pm::rawValue;

} // namespace pm::app

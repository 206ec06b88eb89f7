#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

namespace pm {

namespace careertabs {
Q_NAMESPACE
// The tabs of the career screen, in order. QML reaches the values through CareerSession
// (`CareerSession.Missions`); the labels are only shown.
enum class CareerTab { Overview, Badges, Missions, Stats, Garage };
Q_ENUM_NS(CareerTab)
} // namespace careertabs
using careertabs::CareerTab;

// "Overview", "Badges", "Missions", "Stats", "Garage".
QString rawValue(CareerTab tab);
// Exactly one of the five texts (case-sensitive), else absent.
std::optional<CareerTab> careerTabFromRawValue(QStringView text);
QList<CareerTab> allCareerTabs();

} // namespace pm

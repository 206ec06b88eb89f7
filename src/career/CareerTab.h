#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace pm {

// The tabs of the career screen, in order.
enum class CareerTab { overview, badges, missions, stats, garage };

// "Overview", "Badges", "Missions", "Stats", "Garage".
QString rawValue(CareerTab tab);
// Exactly one of the five texts (case-sensitive), else absent.
std::optional<CareerTab> careerTabFromRawValue(QStringView text);
QList<CareerTab> allCareerTabs();

} // namespace pm

#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

namespace pm {

namespace careerpanel {
Q_NAMESPACE
// The tabs of the career screen, in order. QML reaches the values through CareerSession
// (`CareerSession.Missions`); the labels are only shown. None is no tab: what a misspelt name
// in QML arrives as, which the calls that take a tab refuse.
enum class CareerTab { None, Overview, Badges, Missions, Stats, Garage };
Q_ENUM_NS(CareerTab)
// What the buttons of the career screen's action row do; CareerSession::trigger() carries each
// out, and QML passes the value (`session.trigger(CareerSession.BackToRide)`), never a name.
// None does nothing: trigger() refuses it.
enum class Action { None, Riders, History, Setup, Finish, BackToRide, BackToResults, NewRide };
Q_ENUM_NS(Action)
} // namespace careerpanel
using careerpanel::CareerTab;
namespace career {
using careerpanel::Action;
}

// "Overview", "Badges", "Missions", "Stats", "Garage"; empty for None.
QString rawValue(CareerTab tab);
// The symbol beside the tab's label (a key of the icon map).
QString careerTabSymbol(CareerTab tab);
// Exactly one of the five texts (case-sensitive), else absent.
std::optional<CareerTab> careerTabFromRawValue(QStringView text);
// The tabs, None left out.
QList<CareerTab> allCareerTabs();

} // namespace pm

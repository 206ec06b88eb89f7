#include "career/CareerTab.h"

namespace pm {

QString rawValue(CareerTab tab)
{
    switch (tab) {
    case CareerTab::Overview: return QStringLiteral("Overview");
    case CareerTab::Badges: return QStringLiteral("Badges");
    case CareerTab::Missions: return QStringLiteral("Missions");
    case CareerTab::Stats: return QStringLiteral("Stats");
    case CareerTab::Garage: return QStringLiteral("Garage");
    case CareerTab::None: break;
    }
    return {};
}

QString careerTabSymbol(CareerTab tab)
{
    switch (tab) {
    case CareerTab::Overview: return QStringLiteral("person.crop.circle.fill");
    case CareerTab::Badges: return QStringLiteral("medal.fill");
    case CareerTab::Missions: return QStringLiteral("scope");
    case CareerTab::Stats: return QStringLiteral("chart.bar.fill");
    case CareerTab::Garage: return QStringLiteral("tshirt.fill");
    case CareerTab::None: break;
    }
    return {};
}

QList<CareerTab> allCareerTabs()
{
    return {CareerTab::Overview, CareerTab::Badges, CareerTab::Missions, CareerTab::Stats, CareerTab::Garage};
}

std::optional<CareerTab> careerTabFromRawValue(QStringView text)
{
    for (CareerTab t : allCareerTabs())
        if (text == rawValue(t))
            return t;
    return std::nullopt;
}

} // namespace pm

#include "career/CareerTab.h"

namespace pm {

QString rawValue(CareerTab tab)
{
    switch (tab) {
    case CareerTab::overview: return QStringLiteral("Overview");
    case CareerTab::badges: return QStringLiteral("Badges");
    case CareerTab::missions: return QStringLiteral("Missions");
    case CareerTab::stats: return QStringLiteral("Stats");
    case CareerTab::garage: return QStringLiteral("Garage");
    }
    return {};
}

QList<CareerTab> allCareerTabs()
{
    return {CareerTab::overview, CareerTab::badges, CareerTab::missions, CareerTab::stats, CareerTab::garage};
}

std::optional<CareerTab> careerTabFromRawValue(QStringView text)
{
    for (CareerTab t : allCareerTabs())
        if (text == rawValue(t))
            return t;
    return std::nullopt;
}

} // namespace pm

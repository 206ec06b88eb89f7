#include "career/CareerTab.h"

#include "base/EnumTable.h"

namespace pm {

namespace {

// One row of the tab table: every tab but None has exactly one.
struct CareerTabRow
{
    CareerTab tab;
    const char *raw;    // its name, which its button shows
    const char *symbol; // beside its label (a key of the icon map)
};

// The row of every tab. The switch names each tab, without a default: a tab added to the
// enumeration does not build until it has its row here (base/EnumTable.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr std::optional<CareerTabRow> careerTabRowOf(CareerTab tab)
{
    switch (tab) {
    case CareerTab::None: break;
    case CareerTab::Overview: return CareerTabRow{tab, "Overview", "person.crop.circle.fill"};
    case CareerTab::Badges: return CareerTabRow{tab, "Badges", "medal.fill"};
    case CareerTab::Missions: return CareerTabRow{tab, "Missions", "scope"};
    case CareerTab::Stats: return CareerTabRow{tab, "Stats", "chart.bar.fill"};
    case CareerTab::Garage: return CareerTabRow{tab, "Garage", "tshirt.fill"};
    }
    return std::nullopt;
}
#pragma GCC diagnostic pop

// In the order of the enumeration, which is the tabs' order.
constexpr auto careerTabRows = tableRows<CareerTab, careerTabRowOf>();

const CareerTabRow *careerTabRow(CareerTab tab) { return tableRow(careerTabRows, &CareerTabRow::tab, tab); }

} // namespace

QString rawValue(CareerTab tab)
{
    const CareerTabRow *row = careerTabRow(tab);
    return row ? QString::fromLatin1(row->raw) : QString();
}

QString careerTabSymbol(CareerTab tab)
{
    const CareerTabRow *row = careerTabRow(tab);
    return row ? QString::fromLatin1(row->symbol) : QString();
}

QList<CareerTab> allCareerTabs()
{
    QList<CareerTab> out;
    for (const CareerTabRow &row : careerTabRows)
        out.append(row.tab);
    return out;
}

std::optional<CareerTab> careerTabFromRawValue(QStringView text)
{
    for (const CareerTabRow &row : careerTabRows)
        if (text == QLatin1StringView(row.raw))
            return row.tab;
    return std::nullopt;
}

} // namespace pm

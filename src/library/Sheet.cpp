#include "library/Sheet.h"

#include "library/LibraryTexts.h"

#include <algorithm>
#include <iterator>

namespace pm {

namespace {

namespace t = library::texts;

constexpr SheetRow sheetRows[] = {
    {Sheet::Setup, &t::setupSheet, "bicycle", false, 0},
    {Sheet::Devices, &t::devicesSheet, "antenna.radiowaves.left.and.right", true, 1},
    {Sheet::Workouts, &t::workoutsSheet, "slider.horizontal.3", false, 2},
    {Sheet::Riders, &t::ridersSheet, "person.2.fill", true, 3},
    {Sheet::Friends, &t::friendsSheet, "person.2.wave.2.fill", true, 4},
    {Sheet::History, &t::historySheet, "clock.arrow.circlepath", true, 5},
    {Sheet::Coach, &t::coachSheet, "waveform", true, 6},
    {Sheet::Speed, &t::speedSheet, "speedometer", true, -1},
    {Sheet::Career, &t::careerSheet, "trophy.fill", false, -1},
    {Sheet::Worlds, &t::worldsSheet, "globe.americas.fill", true, -1},
    {Sheet::Online, &t::onlineSheet, "person.2.fill", true, -1},
    {Sheet::RealLife, &t::realLifeSheet, "map.fill", true, -1},
};

// The rows follow the enumeration after None, so a sheet's row is at its value less one.
constexpr bool rowsFollowTheEnumeration()
{
    for (std::size_t i = 0; i < std::size(sheetRows); ++i)
        if (sheetRows[i].sheet != Sheet(i + 1))
            return false;
    return true;
}
static_assert(rowsFollowTheEnumeration(), "one row per sheet, in the order of the enumeration");

} // namespace

const QList<Sheet> &allSheets()
{
    static const QList<Sheet> list = [] {
        QList<Sheet> out;
        for (const SheetRow &r : sheetRows)
            out.append(r.sheet);
        return out;
    }();
    return list;
}

const SheetRow *sheetRow(Sheet sheet)
{
    const auto i = std::size_t(sheet) - 1; // None wraps round to the largest value
    return i < std::size(sheetRows) ? &sheetRows[i] : nullptr;
}

QString sheetTitle(Sheet sheet)
{
    const SheetRow *r = sheetRow(sheet);
    return r ? *r->title : QString();
}

QString sheetSymbol(Sheet sheet)
{
    const SheetRow *r = sheetRow(sheet);
    return r ? QString::fromLatin1(r->symbol) : QString();
}

QList<Sheet> sectionSheets()
{
    QList<const SheetRow *> rows;
    for (const SheetRow &r : sheetRows)
        if (r.order >= 0)
            rows.append(&r);
    std::sort(rows.begin(), rows.end(), [](const SheetRow *a, const SheetRow *b) { return a->order < b->order; });
    QList<Sheet> out;
    for (const SheetRow *r : rows)
        out.append(r->sheet);
    return out;
}

} // namespace pm

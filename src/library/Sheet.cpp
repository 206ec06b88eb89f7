/*
 * Keeps one constant table with a row for each sheet and answers every question about sheets from
 * it. sheetRowOf supplies the rows, tableRows gathers them at compile time, and the lookups for
 * title and symbol go through sheetRow. The two list functions walk the same table, one in table
 * order and one sorted by button place. Nothing changes after start-up except the list that
 * allSheets builds once.
 */
#include "library/Sheet.h"

#include "base/EnumTable.h"
#include "library/LibraryTexts.h"

#include <algorithm>
#include <optional>

namespace pm {

namespace {

namespace t = library::texts;

// The row of every sheet. The switch names each sheet, without a default: a sheet added to the
// enumeration does not build until it has its row here (base/EnumTable.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr std::optional<SheetRow> sheetRowOf(Sheet sheet)
{
    // None leaves the switch and gets no row. The places 0 to 6 are distinct, which sectionSheets
    // relies on for a definite order; -1 keeps a sheet out of it.
    switch (sheet) {
    case Sheet::None: break;
    case Sheet::Setup: return SheetRow{sheet, &t::setupSheet, "bicycle", false, 0};
    case Sheet::Devices: return SheetRow{sheet, &t::devicesSheet, "antenna.radiowaves.left.and.right", true, 1};
    case Sheet::Workouts: return SheetRow{sheet, &t::workoutsSheet, "slider.horizontal.3", false, 2};
    case Sheet::Riders: return SheetRow{sheet, &t::ridersSheet, "person.2.fill", true, 3};
    case Sheet::Friends: return SheetRow{sheet, &t::friendsSheet, "person.2.wave.2.fill", true, 4};
    case Sheet::History: return SheetRow{sheet, &t::historySheet, "clock.arrow.circlepath", true, 5};
    case Sheet::Coach: return SheetRow{sheet, &t::coachSheet, "waveform", true, 6};
    case Sheet::Speed: return SheetRow{sheet, &t::speedSheet, "speedometer", true, -1};
    case Sheet::Career: return SheetRow{sheet, &t::careerSheet, "trophy.fill", false, -1};
    case Sheet::Worlds: return SheetRow{sheet, &t::worldsSheet, "globe.americas.fill", true, -1};
    case Sheet::Online: return SheetRow{sheet, &t::onlineSheet, "person.2.fill", true, -1};
    case Sheet::RealLife: return SheetRow{sheet, &t::realLifeSheet, "map.fill", true, -1};
    }
    return std::nullopt;
}
#pragma GCC diagnostic pop

// In the order of the enumeration.
constexpr auto sheetRows = tableRows<Sheet, sheetRowOf>();

} // namespace

const QList<Sheet> &allSheets()
{
    // Built on the first call and then shared, so the returned reference stays valid.
    static const QList<Sheet> list = [] {
        QList<Sheet> out;
        for (const SheetRow &r : sheetRows)
            out.append(r.sheet);
        return out;
    }();
    return list;
}

// The pointer leads into the constant table, so callers may keep it; it is null when no row
// matches.
const SheetRow *sheetRow(Sheet sheet) { return tableRow(sheetRows, &SheetRow::sheet, sheet); }

QString sheetTitle(Sheet sheet)
{
    const SheetRow *r = sheetRow(sheet);
    // The table holds only the address of the text, which is read at each call. No row gives an
    // empty string.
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
    // std::sort does not keep the order of equal elements, so two sheets with the same place could
    // come out either way.
    std::sort(rows.begin(), rows.end(), [](const SheetRow *a, const SheetRow *b) { return a->order < b->order; });
    QList<Sheet> out;
    for (const SheetRow *r : rows)
        out.append(r->sheet);
    return out;
}

} // namespace pm

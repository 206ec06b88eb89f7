#pragma once

#include <array>
#include <cstddef>
#include <optional>

// A table with one row for each value of an enumeration (the sheets, the desktop HUD's items),
// written as one switch:
//
//     #pragma GCC diagnostic push
//     #pragma GCC diagnostic error "-Wswitch"
//     constexpr std::optional<SheetRow> sheetRowOf(Sheet sheet)
//     {
//         switch (sheet) {
//         case Sheet::Setup: return SheetRow{sheet, &t::setupSheet, "bicycle", false, 0};
//         ...
//         }
//         return std::nullopt;
//     }
//     #pragma GCC diagnostic pop
//     constexpr auto sheetRows = pm::tableRows<Sheet, sheetRowOf>();
//
// The switch has no default, and the pragma makes a value it leaves out an error in every build,
// with warnings as errors or without: a value added to the enumeration does not compile until it
// has its row ("enumeration value 'X' not handled in switch"). A value that stands for nothing (a
// `None` that QML may pass) has its case too, without a row: `case Sheet::None: break;`.
namespace pm {

// The values looked at: an enumeration's values count up from 0, far below this.
inline constexpr int tableValueLimit = 256;

// The rows `row` gives, in the order of the values; the values without a row are left out.
template <typename E, auto row>
constexpr auto tableRows()
{
    using Row = typename decltype(row(E{}))::value_type;
    constexpr std::size_t count = [] {
        std::size_t n = 0;
        for (int v = 0; v < tableValueLimit; ++v)
            n += row(E(v)).has_value() ? 1 : 0;
        return n;
    }();
    std::array<Row, count> rows{};
    std::size_t i = 0;
    for (int v = 0; v < tableValueLimit; ++v)
        if (const std::optional<Row> r = row(E(v)))
            rows[i++] = *r;
    return rows;
}

// The row of `value` among `rows`, found by the row's member `key`; none for a value without one.
template <typename Row, std::size_t N, typename E>
constexpr const Row *tableRow(const std::array<Row, N> &rows, E Row::*key, E value)
{
    for (const Row &r : rows)
        if (r.*key == value)
            return &r;
    return nullptr;
}

} // namespace pm

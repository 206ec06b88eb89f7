/*
 * Ties each panel to its label and symbol name through one table, which the list, both lookups and
 * the reverse search by label all read.
 */
#include "app/Panel.h"

namespace pm::app {

namespace {
struct Row
{
    Panel panel;
    const char16_t *raw;
    const char *symbol;
};
// The order must match the enum, since rawValue and symbol use the panel's number as the index:
// Career is 8 and so has to be the ninth row.
constexpr Row rows[] = {
    {Panel::Setup, u"Ride setup", "bicycle"},
    {Panel::Devices, u"Devices", "antenna.radiowaves.left.and.right"},
    {Panel::Workouts, u"Builder", "slider.horizontal.3"},
    {Panel::Riders, u"Riders", "person.2.fill"},
    {Panel::Friends, u"Friends", "person.2.wave.2.fill"},
    {Panel::History, u"History", "clock.arrow.circlepath"},
    {Panel::Coach, u"AI Trainer", "waveform"},
    {Panel::Speed, u"Speed model", "speedometer"},
    {Panel::Career, u"Career", "trophy.fill"},
    {Panel::Worlds, u"Worlds", "globe.americas.fill"},
    {Panel::Online, u"Online", "person.2.fill"},
    {Panel::RealLife, u"Real Life", "map.fill"},
};
} // namespace

const QList<Panel> &allPanels()
{
    static const QList<Panel> list = [] {
        QList<Panel> out;
        for (const Row &r : rows)
            out.append(r.panel);
        return out;
    }();
    return list;
}

QString rawValue(Panel panel) { return QString::fromUtf16(rows[int(panel)].raw); }

QString symbol(Panel panel) { return QString::fromLatin1(rows[int(panel)].symbol); }

// The search goes by label, not by enum name: "Builder" gives Workouts, while "Workouts" finds
// nothing.
std::optional<Panel> panelFromRaw(const QString &raw)
{
    for (const Row &r : rows) {
        if (raw == QString::fromUtf16(r.raw))
            return r.panel;
    }
    return std::nullopt;
}

} // namespace pm::app

#include "app/Panel.h"

namespace pm::app {

namespace {
struct Row
{
    Panel panel;
    const char16_t *raw;
    const char *symbol;
};
constexpr Row rows[] = {
    {Panel::setup, u"Ride setup", "bicycle"},
    {Panel::devices, u"Devices", "antenna.radiowaves.left.and.right"},
    {Panel::workouts, u"Builder", "slider.horizontal.3"},
    {Panel::riders, u"Riders", "person.2.fill"},
    {Panel::friends, u"Friends", "person.2.wave.2.fill"},
    {Panel::history, u"History", "clock.arrow.circlepath"},
    {Panel::coach, u"AI Trainer", "waveform"},
    {Panel::speed, u"Speed model", "speedometer"},
    {Panel::career, u"Career", "trophy.fill"},
    {Panel::worlds, u"Worlds", "globe.americas.fill"},
    {Panel::online, u"Online", "person.2.fill"},
    {Panel::realLife, u"Real Life", "map.fill"},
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

std::optional<Panel> panelFromRaw(const QString &raw)
{
    for (const Row &r : rows) {
        if (raw == QString::fromUtf16(r.raw))
            return r.panel;
    }
    return std::nullopt;
}

} // namespace pm::app

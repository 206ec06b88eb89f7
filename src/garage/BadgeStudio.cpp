/*
 * Edits a grid of 1024 cells, stored row by row, and turns it back into a logo text. `m_work`
 * holds the cells and `m_selected` the text they came from; painting, inverting, clearing or
 * importing empties the text, which tells `finish()` to encode the cells instead. Strokes run
 * through `m_last`, from the first `paint()` to `endStroke()`.
 */
#include "garage/BadgeStudio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pm {

const QStringList &BadgeStudio::logoKeys()
{
    static const QStringList keys{QStringLiteral("frameLogo"), QStringLiteral("jerseyLogo"), QStringLiteral("sleeveLogo"),
                                  QStringLiteral("helmetLogo")};
    return keys;
}

QStringList BadgeStudio::reusable(const RiderKit &kit)
{
    QStringList out;
    if (!kit.design)
        return out;
    for (const QString &key : logoKeys()) {
        const auto it = kit.design->constFind(key);
        if (it != kit.design->cend() && KitDecal::parse(*it) && !out.contains(*it))
            out << *it;
    }
    std::sort(out.begin(), out.end());
    return out;
}

BadgeStudio::BadgeStudio(const QString &current, const RiderKit &kit)
    : m_existing(reusable(kit))
    , m_work(KitDecal::fromText(current).pixels)
    , m_selected(current)
{
}

bool BadgeStudio::hasInk() const { return std::find(m_work.begin(), m_work.end(), true) != m_work.end(); }

void BadgeStudio::choose(const QString &text)
{
    m_selected = text;
    m_work = KitDecal::fromText(text).pixels;
}

void BadgeStudio::paint(double x, double y)
{
    m_selected.clear();
    auto index = [](double v) {
        // With 7 points per cell, 20 falls in cell 2, -3 in cell 0 and 500 in cell 31. The clamp
        // works on the double, as converting one outside the range of `int` is undefined.
        const double t = std::isfinite(v) ? std::trunc(v / cell) : 0.0;
        return int(std::clamp(t, 0.0, 31.0));
    };
    const int cx = index(x), cy = index(y);
    // The first step of a stroke has no predecessor and starts at its own cell.
    const auto [sx, sy] = m_last.value_or(std::pair{cx, cy});
    const int dx = cx - sx, dy = cy - sy;
    // Stepping along the longer axis leaves no holes when the pointer moves fast: (2,3) to (6,5)
    // takes 4 steps through (3,3), (4,4) and (5,4). The minimum of 1 avoids dividing by zero.
    const int steps = std::max({std::abs(dx), std::abs(dy), 1});
    for (int i = 0; i <= steps; ++i) {
        const int c = sx + dx * i / steps, r = sy + dy * i / steps;
        m_work[std::size_t(r * 32 + c)] = !m_erasing;
    }
    m_last = std::pair{cx, cy};
}

void BadgeStudio::invert()
{
    m_selected.clear();
    m_work.flip();
}

void BadgeStudio::clear()
{
    m_selected.clear();
    m_work.assign(1024, false);
}

void BadgeStudio::imported(const std::optional<KitDecal> &decal)
{
    // Cleared first, so that a failure here shows the general hint and not an earlier file's
    // reason.
    m_unreadable.clear();
    // `paint()` indexes up to 1023, so only a full 32-wide grid is taken. A refused picture leaves
    // cells and selection as they were.
    if (!decal || decal->width != 32 || decal->pixels.size() != 1024) {
        m_failed = true;
        return;
    }
    m_work = decal->pixels;
    m_selected.clear();
    m_failed = false;
}

void BadgeStudio::unreadable(const QString &why)
{
    m_failed = true;
    m_unreadable = why;
}

QString BadgeStudio::finish() const
{
    // Tested before the selection, so a chosen text without ink also ends as the empty text that
    // removes the logo.
    if (!hasInk())
        return {};
    // An unedited choice is returned as it stands, so a preset name stays a name and doesn't
    // become a mask.
    if (!m_selected.isEmpty())
        return m_selected;
    KitDecal decal;
    decal.pixels = m_work;
    return decal.maskText().value_or(QString());
}

} // namespace pm

#pragma once

// The logo studio's state: the 32 × 32 grid being edited, the text it came from, the tool, the
// running stroke and the import failure, with the operations of its controls. Qt Core only; the
// picture import itself is the caller's (KitDecal::importImage) and comes in as cells.

#include "garage/GarageTexts.h"
#include "kit/KitDecal.h"
#include "kit/RiderKit.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace pm {

class BadgeStudio
{
public:
    static constexpr int cell = 7; // points from one cell to the next on the grid

    // The logo keys read for reuse, in order.
    static const QStringList &logoKeys();
    // The mask texts the kit carries on its logo fields: parsed masks only, once each, sorted.
    static QStringList reusable(const RiderKit &kit);

    BadgeStudio(const QString &current, const RiderKit &kit);

    const QStringList &existing() const { return m_existing; }
    const std::vector<bool> &work() const { return m_work; }
    const QString &selected() const { return m_selected; }
    bool erasing() const { return m_erasing; }
    bool failed() const { return m_failed; }
    bool hasInk() const;

    void choose(const QString &text);
    // One step of a stroke at (x, y) in the grid's points.
    void paint(double x, double y);
    void endStroke() { m_last.reset(); }
    void setErasing(bool on) { m_erasing = on; }
    void invert();
    void clear();
    // The outcome of a picture import: the cells, or absent when the picture can't make a logo.
    void imported(const std::optional<KitDecal> &decal);
    // The import failed because the file can't be read: the hint says so in `why` instead of
    // telling what pictures make a logo.
    void unreadable(const QString &why);
    // The text "Use logo"/"Remove logo" hands to the host.
    QString finish() const;
    const QString &hint() const
    {
        return !m_failed ? garagetext::badgeHint : m_unreadable.isEmpty() ? garagetext::badgeFailedHint : m_unreadable;
    }
    const QString &finishLabel() const { return hasInk() ? garagetext::useLogo : garagetext::removeLogo; }

private:
    QStringList m_existing;
    std::vector<bool> m_work;
    QString m_selected;
    bool m_erasing = false;
    bool m_failed = false;
    QString m_unreadable; // why the failed import's file can't be read; empty for a picture that makes no logo
    std::optional<std::pair<int, int>> m_last;
};

} // namespace pm

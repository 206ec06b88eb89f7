/*
 * Paints a logo as 32 rows of 32 squares, from cell bytes if a full set is given and otherwise
 * from the text. The setters go through `assign`, which emits `changed` only for a new value, and
 * that signal schedules the repaint.
 */
#include "garage/BadgeMark.h"

#include "kit/KitDecal.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pm {

BadgeMark::BadgeMark(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    connect(this, &BadgeMark::changed, this, [this] { update(); });
}

void BadgeMark::setText(const QString &text) { assign(m_text, text); }

void BadgeMark::setCells(const QByteArray &cells) { assign(m_cells, cells); }

void BadgeMark::setColor(const QColor &c) { assign(m_color, c); }

void BadgeMark::setClearColor(const QColor &c) { assign(m_clear, c); }

void BadgeMark::setGap(double gap) { assign(m_gap, gap); }

void BadgeMark::paint(QPainter *painter)
{
    std::vector<bool> ink;
    // Only exactly 1024 bytes count as cells; with any other size, empty included, the text
    // decides.
    if (m_cells.size() == 1024) {
        ink.resize(1024);
        for (int i = 0; i < 1024; ++i)
            ink[std::size_t(i)] = m_cells[i] != 0;
    } else {
        ink = KitDecal::fromText(m_text).pixels;
    }
    // A square fitted into the item, 32 cells a side.
    const double side = std::min(width(), height());
    const double step = side / 32.0;
    // A 320 × 200 item with gap 1 has side 200, step 6.25 and squares of 5.25, starting at x 60. A
    // gap wider than the step gives size 0, not a negative one.
    const double size = std::max(0.0, step - m_gap);
    const double x0 = (width() - side) / 2, y0 = (height() - side) / 2;
    QPainterPath inked, clear;
    for (int i = 0; i < int(ink.size()) && i < 1024; ++i) {
        // Cells run row by row: index 33 is column 1 of row 1.
        const QRectF r(x0 + (i % 32) * step, y0 + (i / 32) * step, size, size);
        (ink[std::size_t(i)] ? inked : clear).addRect(r);
    }
    painter->setPen(Qt::NoPen);
    if (m_clear.alpha() > 0)
        painter->fillPath(clear, m_clear);
    // Without a gap, neighbouring squares share edges; merging them into one outline keeps seams
    // from showing inside the ink.
    painter->fillPath(inked.simplified(), m_color);
}

} // namespace pm

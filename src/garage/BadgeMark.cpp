#include "garage/BadgeMark.h"

#include "garage/KitDecal.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pm {

BadgeMark::BadgeMark(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    connect(this, &BadgeMark::changed, this, [this] { update(); });
}

void BadgeMark::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit changed();
}

void BadgeMark::setCells(const QByteArray &cells)
{
    if (cells == m_cells)
        return;
    m_cells = cells;
    emit changed();
}

void BadgeMark::setColor(const QColor &c)
{
    if (c == m_color)
        return;
    m_color = c;
    emit changed();
}

void BadgeMark::setClearColor(const QColor &c)
{
    if (c == m_clear)
        return;
    m_clear = c;
    emit changed();
}

void BadgeMark::setGap(double gap)
{
    if (gap == m_gap)
        return;
    m_gap = gap;
    emit changed();
}

void BadgeMark::paint(QPainter *painter)
{
    std::vector<bool> ink;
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
    const double size = std::max(0.0, step - m_gap);
    const double x0 = (width() - side) / 2, y0 = (height() - side) / 2;
    QPainterPath inked, clear;
    for (int i = 0; i < int(ink.size()) && i < 1024; ++i) {
        const QRectF r(x0 + (i % 32) * step, y0 + (i / 32) * step, size, size);
        (ink[std::size_t(i)] ? inked : clear).addRect(r);
    }
    painter->setPen(Qt::NoPen);
    if (m_clear.alpha() > 0)
        painter->fillPath(clear, m_clear);
    painter->fillPath(inked.simplified(), m_color);
}

} // namespace pm

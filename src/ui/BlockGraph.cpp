/*
 * Draws a workout as a row of bars, one per block, with width following duration and height
 * following target power, plus a dashed line at FTP. Layout is computed apart from painting:
 * layoutBlockGraph turns blocks and a canvas size into rectangles, and paintBlockGraph only draws
 * them. The item's setters store a value and emit changed only when it differs, which schedules a
 * repaint. Each paint computes the layout afresh from the current size, so no cached geometry can
 * go stale.
 */
#include "ui/BlockGraph.h"

#include "ui/Palette.h"
#include "ui/PowerZone.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pm::ui {

// With an FTP of 250, a 75 percent block gives 187.5 and so 188 W; an absolute block of 20 is
// raised to 30 W.
int graphTargetWatts(const GraphBlock &block, int ftp)
{
    const double base = block.absolute ? double(block.percent) : double(ftp) * double(block.percent) / 100.0;
    const double rounded = std::round(base); // bias 0: base × 100 / 100
    if (!std::isfinite(rounded))
        return 30;
    return int(std::clamp(rounded, 30.0, 800.0));
}

BlockGraphLayout layoutBlockGraph(const QList<GraphBlock> &blocks, int ftp, std::optional<int> index,
                                  double blockElapsed, double width, double height)
{
    BlockGraphLayout out;
    long long sum = 0;
    int largest = 0;
    bool any = false;
    for (const GraphBlock &b : blocks) {
        sum += b.seconds;
        largest = any ? std::max(largest, graphTargetWatts(b, ftp)) : graphTargetWatts(b, ftp);
        any = true;
    }
    // At least 1, so an empty list or blocks of zero length don't divide by zero.
    const double total = double(std::max<long long>(sum, 1));
    // The scale's top is the larger of FTP and the highest target, so both fit. With FTP 200, a
    // highest target of 300 and height 62, the line lies at y 21 and the tallest bar is 60 high.
    const double top = any ? double(std::max(ftp, largest)) : std::max(double(ftp), 1.0);
    const double usable = height - 2;
    out.ftpY = usable * (1.0 - double(ftp) / top) + 1.0;

    double x = 0;
    for (int i = 0; i < blocks.size(); ++i) {
        const GraphBlock &b = blocks[i];
        const double w = double(b.seconds) * width / total;
        // A block of 0 percent is drawn at FTP height, not at the 30 W minimum.
        const double watts = b.percent == 0 ? double(ftp) : double(graphTargetWatts(b, ftp));
        BlockGraphLayout::Bar bar;
        bar.zone = powerZone(watts / double(ftp));
        const double h = usable * watts / top;
        // The bar gives up 2 units as a gap but keeps a width of at least 1; x still advances by
        // the full share, so later bars stay in place.
        bar.rect = QRectF(x, height - h, std::max(w - 2.0, 1.0), h);
        bar.opacity = (index && i < *index) ? 0.28 : 0.9;
        out.bars.append(bar);
        if (index && *index == i)
            out.marker = QRectF(x + w * blockElapsed / double(std::max(b.seconds, 1)), 0, 2, height);
        x += w;
    }
    return out;
}

void paintBlockGraph(QPainter &p, const BlockGraphLayout &layout, double width)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen dash(QColor::fromRgbF(1, 1, 1, 0.4f), 1.0, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dash.setMiterLimit(10);
    dash.setDashPattern({4, 3}); // in pen widths; the width is 1
    dash.setDashOffset(0);
    p.setPen(dash);
    p.drawLine(QPointF(0, layout.ftpY), QPointF(width, layout.ftpY));
    p.setPen(Qt::NoPen);
    // Bars come after the dashed line, so they cover it where they reach above FTP.
    for (const auto &bar : layout.bars) {
        QPainterPath path;
        path.addRoundedRect(bar.rect, 2, 2);
        p.fillPath(path, Palette::tint(Palette::zones().at(bar.zone), bar.opacity));
    }
    if (layout.marker)
        p.fillRect(*layout.marker, Qt::white);
    p.restore();
}

BlockGraph::BlockGraph(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setOpaquePainting(false);
    setAntialiasing(true);
    connect(this, &BlockGraph::changed, this, [this] { update(); });
}

void BlockGraph::setBlocks(const QList<GraphBlock> &blocks)
{
    if (blocks == m_blocks)
        return;
    m_blocks = blocks;
    emit changed();
}

void BlockGraph::setFtp(int ftp)
{
    if (ftp == m_ftp)
        return;
    m_ftp = ftp;
    emit changed();
}

void BlockGraph::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    emit changed();
}

void BlockGraph::setBlockElapsed(double seconds)
{
    // NaN never equals itself, so without the finite check every NaN would count as a change and
    // reach the marker's position.
    if (!std::isfinite(seconds) || seconds == m_elapsed)
        return;
    m_elapsed = seconds;
    emit changed();
}

void BlockGraph::paint(QPainter *painter)
{
    const auto idx = m_index >= 0 ? std::optional<int>(m_index) : std::nullopt;
    paintBlockGraph(*painter, layoutBlockGraph(m_blocks, m_ftp, idx, m_elapsed, width(), height()), width());
}

} // namespace pm::ui

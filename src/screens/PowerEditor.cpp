/*
 * Lays out, paints and edits a bar chart of the builder's draft, with bar width standing for time
 * and bar height for watts. Painting turns the draft into a PowerEditorLayout and draws that,
 * keeping no layout between calls. A press finds its bar from x alone and opens an Edit; moves
 * then write new percentages to the builder, whose changed signal brings the next repaint. Layout
 * and hit test share the same margins and clamped durations, and must keep doing so for a press to
 * land on the bar that is drawn there.
 */
#include "screens/PowerEditor.h"

#include "ride/Numeric.h"
#include "screens/Builder.h"
#include "screens/BuilderTexts.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PowerZone.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pm::screens {

namespace {
// The plot's left edge. Widths take off 64 in all, which leaves 8 free on the right.
constexpr double left = 56;

// Keeps a block between 5 seconds and 3 hours, so that a list with blocks never has a total of
// zero to divide by.
std::int64_t clampedSeconds(const Interval &b) { return std::clamp<std::int64_t>(b.seconds, 5, 10800); }

std::int64_t totalSeconds(const QList<Interval> &blocks)
{
    std::int64_t total = 0;
    for (const Interval &b : blocks)
        total += clampedSeconds(b);
    return total;
}
} // namespace

std::int64_t editorWatts(const Interval &interval, std::int64_t ftp)
{
    return interval.isValid() ? interval.targetWatts(ftp, 0) : 0;
}

// With an FTP of 200 and a highest target of 210, 262.5 / 25 = 10.5 goes up to 11, giving 275. An
// FTP of 700 would give 875 and is held at 850, so bars above that run past the top.
double editorCeiling(const QList<Interval> &blocks, std::int64_t ftp)
{
    std::int64_t highest = 0;
    for (const Interval &b : blocks)
        highest = std::max(highest, editorWatts(b, ftp));
    const double top = static_cast<double>(std::max(ftp, highest));
    return std::min(std::ceil(top * 1.25 / 25.0) * 25.0, 850.0);
}

// For a width of 664 the plot is 600 wide; blocks of 60 s and 120 s get slots of 200 and 400, so
// their bars start at 56 and 256 and are 198 and 398 wide.
PowerEditorLayout layoutPowerEditor(const QList<Interval> &blocks, std::int64_t ftp, const IntervalSet &selection,
                                    double ceiling, double width, double height)
{
    PowerEditorLayout out;
    out.plotWidth = width - 64;
    out.plotHeight = height - 18;
    out.baseline = out.plotHeight + 9;
    out.ceiling = ceiling;
    const double W = out.plotWidth;
    const double H = out.plotHeight;
    const auto total = static_cast<double>(totalSeconds(blocks));
    double x = left;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const Interval &b = blocks.at(i);
        PowerEditorLayout::Bar bar;
        bar.watts = editorWatts(b, ftp);
        const double slot = static_cast<double>(clampedSeconds(b)) * W / total;
        // At least 4 high, so an interval of 0 W can still be seen.
        const double barHeight = std::max(static_cast<double>(bar.watts) * H / ceiling, 4.0);
        // Two units of each slot are the gap to the next bar; x moves on by the whole slot, so the
        // minimum width of 1 does not shift later bars.
        bar.rect = QRectF(x, out.baseline - barHeight, std::max(slot - 2, 1.0), barHeight);
        bar.zone = ui::powerZone(static_cast<double>(bar.watts) / static_cast<double>(ftp));
        // The selection counts intervals from 1 and includes both ends, while i counts from 0.
        bar.selected = selection.first <= i + 1 && i + 1 <= selection.last;
        bar.labelled = bar.rect.width() >= 65 && bar.rect.height() >= 20;
        out.bars << bar;
        x += slot;
    }
    out.ftpY = out.baseline - static_cast<double>(ftp) * H / ceiling;
    // The zero caption is left out when the FTP line is within 18 of the baseline, where the two
    // captions would run into each other.
    out.showZero = out.ftpY < out.baseline - 18;
    return out;
}

std::optional<int> editorBarAt(const QList<Interval> &blocks, double x, double width, double height)
{
    const double W = width - 64;
    if (W <= 0 || height - 18 <= 0)
        return std::nullopt;
    const double f = (x - left) / W;
    // Written as a negation so that a NaN is turned away too.
    if (!(f >= 0 && f <= 1))
        return std::nullopt;
    const std::int64_t total = totalSeconds(blocks);
    // With the 60 s and 120 s blocks at width 664, x = 300 gives 244 / 600 of 180 s, cut to 73;
    // less the first 60 that leaves 13, inside the second block, so the result is 1. At the right
    // end t equals the total and no block takes it.
    std::int64_t t = numeric::truncated(f * static_cast<double>(total));
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const std::int64_t s = clampedSeconds(blocks.at(i));
        if (t < s)
            return static_cast<int>(i);
        t -= s;
    }
    return std::nullopt;
}

void paintPowerEditor(QPainter &p, const PowerEditorLayout &layout, double width, double height)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0, 0, width, height), 9, 9);
    p.fillPath(frame, ui::Palette::tint(ui::Palette::background(), 0.7));

    QFont label(ui::Fonts::system());
    label.setPixelSize(13);
    label.setWeight(QFont::Black);
    for (const auto &bar : layout.bars) {
        QPainterPath shape;
        shape.addRoundedRect(bar.rect, 3, 3);
        const QColor fill = bar.watts < 1 ? ui::Palette::rose() : ui::Palette::zones().at(bar.zone);
        p.fillPath(shape, ui::Palette::tint(fill, bar.selected ? 1.0 : 0.73));
        if (bar.selected)
            p.strokePath(shape, QPen(Qt::white, 1.5));
        if (bar.labelled) {
            p.setFont(label);
            p.setPen(bar.zone == 0 || bar.zone == 6 ? QColor(Qt::white) : ui::Palette::background());
            p.drawText(bar.rect, Qt::AlignCenter, QString::number(bar.watts) + QStringLiteral(" W"));
        }
    }

    QPen dash(QColor::fromRgbF(1, 1, 1, 0.55f), 1.0, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dash.setMiterLimit(10);
    dash.setDashPattern({4, 3}); // in pen widths; the width is 1
    dash.setDashOffset(0);
    p.setPen(dash);
    p.drawLine(QPointF(54, layout.ftpY), QPointF(layout.plotWidth + 56, layout.ftpY));

    QFont caption(ui::Fonts::system());
    caption.setPixelSize(11);
    caption.setBold(true);
    p.setFont(caption);
    p.setPen(ui::Palette::muted());
    p.drawText(QRectF(0, layout.ftpY - 10, 56, 20), Qt::AlignCenter, buildertext::ftp);
    if (layout.showZero) {
        caption.setBold(false);
        p.setFont(caption);
        p.drawText(QRectF(0, layout.baseline - 13, 56, 20), Qt::AlignCenter, buildertext::zeroWatts);
    }
    p.restore();
}

PowerEditor::PowerEditor(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setOpaquePainting(false);
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

void PowerEditor::setBuilder(Builder *builder)
{
    if (m_builder == builder)
        return;
    // The old builder must no longer trigger repaints here, and a drag begun on it holds one of
    // its intervals, so that is ended below as well.
    disconnect(m_connection);
    m_builder = builder;
    if (builder)
        m_connection = connect(builder, &Builder::changed, this, [this] { update(); });
    endDrag();
    emit builderChanged();
    update();
}

// During a drag the top stays as it was at the start; otherwise a rising target would rescale the
// chart under the pointer.
double PowerEditor::ceiling() const
{
    if (m_edit)
        return m_edit->ceiling;
    return m_builder ? editorCeiling(m_builder->draft().blocks, m_builder->ftp()) : 0;
}

void PowerEditor::paint(QPainter *painter)
{
    if (!m_builder)
        return;
    const PowerEditorLayout layout = layoutPowerEditor(m_builder->draft().blocks, m_builder->ftp(),
                                                       m_builder->selection(), ceiling(), width(), height());
    paintPowerEditor(*painter, layout, width(), height());
}

void PowerEditor::mousePressEvent(QMouseEvent *event)
{
    // A press counts as the drag's first change: the drag has no minimum distance.
    m_pressed = true;
    m_start = event->position();
    // Stops a parent item, such as a Flickable, from taking over the vertical drag.
    setKeepMouseGrab(true);
    event->accept();
    dragChanged(m_start);
}

void PowerEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    dragChanged(event->position());
}

void PowerEditor::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    setKeepMouseGrab(false);
    endDrag();
}

// The grab can be lost without a release, so the drag is closed here too. The target set so far
// stays.
void PowerEditor::mouseUngrabEvent()
{
    m_pressed = false;
    endDrag();
}

void PowerEditor::dragChanged(QPointF position)
{
    if (!m_builder)
        return;
    const double W = width() - 64;
    const double H = height() - 18;
    if (W <= 0 || H <= 0)
        return;
    if (!m_edit) {
        // Looks under the press point, not the current position, so a drag that began in a margin
        // does not pick up a bar on its way.
        const std::optional<int> bar = editorBarAt(m_builder->draft().blocks, m_start.x(), width(), height());
        if (!bar)
            return;
        const double top = ceiling();
        m_builder->select(*bar + 1);
        // Keeps a copy of the interval, so each move is worked out from the original and rounding
        // does not add up over the drag.
        m_edit = Edit{m_builder->draft().blocks.at(*bar), top};
        emit draggingChanged();
    }
    // y grows downwards, hence the minus sign below: 50 up on a plot 200 high with a top of 400
    // asks for 100 W more than the original.
    const double dy = position.y() - m_start.y();
    m_builder->setPercent(m_edit->original.id,
                          draggedPercent(m_edit->original, m_builder->ftp(), -dy * m_edit->ceiling / H));
}

// May be called twice for one drag, by release and by ungrab; the check lets only the first emit.
// The edit is cleared before the signal, so readers of ceiling get the live value again.
void PowerEditor::endDrag()
{
    if (!m_edit)
        return;
    m_edit.reset();
    emit draggingChanged();
    update();
}

} // namespace pm::screens

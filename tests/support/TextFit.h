#pragma once

// Whether every text shown stays inside its frame, the rule the text-fit walk holds each screen
// to (tests/app/tst_app_textfit.cpp) and its own table test (tst_text_fit.cpp); and what a box
// drawn above a screen lies on (coveredBy), which the walk looks at for the problem banner.
//
// A shown text is a visible Qt Quick Text (Label, symbols and every other type built on Text;
// not a field the rider types into, whose text scrolls) with something other than white space to
// show, in a box of some size, on a branch of the tree drawn with some opacity. It fits when both
// hold:
//
//  1. It stays in its own box. What it paints (its laid-out lines where its alignment and
//     padding put them, at the size a shrinking font mode drew them) lies within its width. A
//     text Qt elided (elide set, and truncated) has given way to its box and fits it. A text that
//     is a control's content may use the control's padding: its box is the control's.
//
//  2. It stays in its frame. The painted rectangle, mapped up the tree, lies inside the text's
//     frame: its nearest ancestor that clips, that draws itself (a Rectangle with a fill or a
//     border, a shape, an image, any other item with content of its own) or that has a
//     background: a child off the text's branch that covers it and draws, or whose own covering
//     child draws (a card's face, a control's background). Without such an ancestor the window
//     is the frame. Inside a frame that draws means clear of the edge it draws, where a glyph
//     would touch it: 3 px in from it, and from the inner side of a Rectangle's border. A frame
//     that only clips, and the window, are left at their edge, and so is a symbol of the icon
//     face, whose glyph box holds a margin of its own. A view that scrolls between the text and
//     its frame lets it pass the frame on the axes it scrolls on.
//
// A text of one line is held across only: its line box stands above and below its glyphs by the
// font's own spacing, which large and rounded faces make wide. A text of several lines is held
// down as well, where its last line may stand past an edge by the font's descent, the empty foot
// of a line. A pixel is rounding: layouts give their items whole pixels. The outline of an
// outlined text (a heavy title) counts in its frame, not in its own box, which Qt sizes to the
// text without it.

#include <QDebug>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace pm::test {

namespace textfit {

// What the rule lets pass as rounding, and how far a text keeps in from a drawn edge.
inline constexpr qreal rounding = 1;
inline constexpr qreal clearance = 3;
// The family of the symbols (ui/Fonts.cpp).
inline const QString iconFace = QStringLiteral("Material Icons");

inline bool isFlickable(const QQuickItem *item) { return item->inherits("QQuickFlickable"); }

// How an item is named in a report: its class without Qt's prefix, its id or object name, and the
// QML file it was written in.
inline QString itemName(const QQuickItem *item)
{
    QString out = QString::fromLatin1(item->metaObject()->className());
    if (const qsizetype cut = out.indexOf(QLatin1String("_QML")); cut > 0)
        out.truncate(cut);
    if (out.startsWith(QLatin1String("QQuick")))
        out = out.mid(6);
    QString name = item->objectName();
    QString file;
    if (const QQmlContext *context = qmlContext(item)) {
        if (name.isEmpty())
            name = context->nameForObject(const_cast<QQuickItem *>(item));
        file = context->baseUrl().fileName();
    }
    if (!name.isEmpty())
        out += QLatin1Char(' ') + name;
    if (!file.isEmpty())
        out += QStringLiteral(" in ") + file;
    return out;
}

// The object names on the way from the window to the item, outermost first.
inline QString namedPath(const QQuickItem *item)
{
    QStringList names;
    for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem())
        if (!at->objectName().isEmpty())
            names.prepend(at->objectName());
    return names.join(QStringLiteral(" › "));
}

// The width of the border a Rectangle draws, 0 without one. A Rectangle whose border was never
// set answers with a pen of 1 px in black that it does not draw: a border of exactly that is
// taken as none.
inline qreal borderWidth(const QQuickItem *item)
{
    if (!item->inherits("QQuickRectangle"))
        return 0;
    const QObject *pen = item->property("border").value<QObject *>();
    if (!pen)
        return 0;
    const qreal width = pen->property("width").toReal();
    const QColor colour = pen->property("color").value<QColor>();
    if (colour.alpha() == 0 || width <= 0 || (width == 1 && colour == QColor(Qt::black)))
        return 0;
    return width;
}

// Whether the item draws anything of its own.
inline bool draws(const QQuickItem *item)
{
    if (!item->isVisible() || item->opacity() <= 0.01 || !(item->flags() & QQuickItem::ItemHasContents))
        return false;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return false;
    if (item->inherits("QQuickRectangle"))
        return item->property("color").value<QColor>().alpha() > 0 || borderWidth(item) > 0;
    return true;
}

inline bool covers(const QQuickItem *child, const QQuickItem *area)
{
    const QRectF rect = child->mapRectToItem(area, QRectF(0, 0, child->width(), child->height()));
    return rect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(QRectF(0, 0, area->width(), area->height()));
}

// How far in from a drawn item's edge a text keeps: the clearance, inside the border of a
// Rectangle.
inline qreal drawnInset(const QQuickItem *item) { return borderWidth(item) + clearance; }

// Whether `item` is a frame for what `branch` (its child on the way to the text) holds, and then
// how far in from its edges a text keeps.
inline std::optional<qreal> frameInset(const QQuickItem *item, const QQuickItem *branch)
{
    if (draws(item))
        return drawnInset(item);
    if (item->width() > 0 && item->height() > 0) {
        for (const QQuickItem *child : item->childItems()) {
            if (child == branch || !child->isVisible() || child->opacity() <= 0.01 || !covers(child, item))
                continue;
            if (draws(child))
                return drawnInset(child);
            for (const QQuickItem *inner : child->childItems())
                if (draws(inner) && covers(inner, child))
                    return drawnInset(inner);
        }
    }
    if (item->clip() || !item->parentItem())
        return 0.0;
    return std::nullopt;
}

// The rectangle the text paints, in its own coordinates, with its outline or without.
inline QRectF paintedRect(const QQuickItem *text, bool outline)
{
    QRectF rect = text->boundingRect();
    // Qt widens the text's rectangle by the outline, raised or sunken style it draws.
    if (!outline && text->property("style").toInt() != 0)
        rect.adjust(1, 0, -1, -2);
    return rect;
}

inline bool isSymbol(const QQuickItem *text) { return text->property("font").value<QFont>().family() == iconFace; }

inline qreal lineFoot(const QQuickItem *text)
{
    return std::max(rounding, QFontMetricsF(text->property("font").value<QFont>()).descent());
}

// How far `rect` stands past the inside of `box`, `inset` in from each of its edges (its size on
// each axis counting only when it has one), as "its right edge 12.0 px past"; empty when it
// stands inside.
inline QString pastEdges(const QRectF &rect, const QSizeF &box, qreal inset, bool horizontal, bool vertical, qreal down)
{
    QStringList out;
    const auto past = [&](const char *edge, qreal by, qreal allowed) {
        if (by > allowed)
            out << QStringLiteral("its %1 edge %2 px past").arg(QLatin1String(edge)).arg(by, 0, 'f', 1);
    };
    if (horizontal && box.width() > 0) {
        past("left", inset - rect.left(), rounding);
        past("right", rect.right() - (box.width() - inset), rounding);
    }
    if (vertical && box.height() > 0) {
        past("top", inset - rect.top(), down);
        past("bottom", rect.bottom() - (box.height() - inset), down);
    }
    return out.join(QStringLiteral(", "));
}

} // namespace textfit

// Calls `visit` for every shown text under `root` (root included), with where it stands in the
// tree whatever it says: the object names, or else the classes, from `root` to it. Two texts of
// one key are the same text in another state.
inline void forEachShownText(QQuickItem *root, const std::function<void(QQuickItem *, const QString &)> &visit,
                             qreal opacity = 1, const QString &above = {})
{
    if (!root->isVisible())
        return;
    opacity *= root->opacity();
    if (opacity <= 0.01)
        return;
    if (root->inherits("QQuickTextInput") || root->inherits("QQuickTextEdit"))
        return;
    const QString key = above + QLatin1Char('/')
        + (root->objectName().isEmpty() ? QString::fromLatin1(root->metaObject()->className()) : root->objectName());
    if (root->inherits("QQuickText") && !root->property("text").toString().trimmed().isEmpty()
        && root->width() > 0 && root->height() > 0)
        visit(root, key);
    for (QQuickItem *child : root->childItems())
        forEachShownText(child, visit, opacity, key);
}

// The frames found in one look at a tree, by the ancestor and its child on the text's branch:
// the texts of one container share them.
using FrameCache = QHash<std::pair<const QQuickItem *, const QQuickItem *>, std::optional<qreal>>;

// Why a shown text does not fit (see the rule above), empty when it does: the text, the item and
// where it stands, and the edge it passes.
inline QString textMisfit(QQuickItem *text, FrameCache *frames = nullptr)
{
    using namespace textfit;
    const QRectF painted = paintedRect(text, true);
    const bool lines = text->property("lineCount").toInt() > 1;
    const qreal down = lines ? lineFoot(text) : rounding;
    const QString shown = text->property("text").toString();
    const auto report = [&](const QString &edges, const QString &of) {
        QString where = namedPath(text);
        return QStringLiteral("\"%1\" (%2%3): %4 %5")
            .arg(shown.left(60), itemName(text), where.isEmpty() ? QString() : QStringLiteral(" at ") + where, edges, of);
    };
    const bool elided = text->property("elide").toInt() != 0 && text->property("truncated").toBool();
    QQuickItem *box = text;
    if (QQuickItem *control = text->parentItem();
        control && control->inherits("QQuickControl") && control->property("contentItem").value<QQuickItem *>() == text)
        box = control;
    if (!elided) {
        const QRectF inBox = text->mapRectToItem(box, paintedRect(text, false));
        if (const QString edges = pastEdges(inBox, box->size(), 0, true, lines, down); !edges.isEmpty())
            return report(edges, QStringLiteral("its own box (%1 × %2 px, the text %3 × %4 px)")
                                     .arg(box->width(), 0, 'f', 1).arg(box->height(), 0, 'f', 1)
                                     .arg(painted.width(), 0, 'f', 1).arg(painted.height(), 0, 'f', 1));
    }
    // A text that clips shows nothing past its box.
    const QRectF shownRect = text->clip() ? painted.intersected(QRectF(QPointF(0, 0), text->size())) : painted;
    bool horizontal = true, vertical = lines;
    const QQuickItem *branch = text;
    for (QQuickItem *at = text->parentItem(); at; branch = at, at = at->parentItem()) {
        if (isFlickable(at)) {
            if (at->property("contentWidth").toReal() > at->width() + 0.5)
                horizontal = false;
            if (at->property("contentHeight").toReal() > at->height() + 0.5)
                vertical = false;
        }
        std::optional<qreal> inset;
        if (!frames)
            inset = frameInset(at, branch);
        else if (const auto found = frames->constFind({at, branch}); found != frames->cend())
            inset = *found;
        else
            inset = *frames->insert({at, branch}, frameInset(at, branch));
        if (inset) {
            const QRectF rect = text->mapRectToItem(at, shownRect);
            const qreal keep = isSymbol(text) ? 0 : *inset;
            if (const QString edges = pastEdges(rect, at->size(), keep, horizontal, vertical, down); !edges.isEmpty())
                return report(edges, QStringLiteral("the inside of its frame, the %1 (%2 × %3 px, %4 px in from its edge)")
                                         .arg(itemName(at)).arg(at->width(), 0, 'f', 1).arg(at->height(), 0, 'f', 1)
                                         .arg(keep, 0, 'f', 1));
            break;
        }
    }
    return {};
}

// Every shown text under `root` that does not fit, each as textMisfit says.
inline QStringList misfitTexts(QQuickItem *root)
{
    QStringList out;
    FrameCache frames;
    forEachShownText(root, [&](QQuickItem *text, const QString &) {
        if (const QString why = textMisfit(text, &frames); !why.isEmpty())
            out << why;
    });
    return out;
}

// Whether a rider works the item: an enabled button, choice box, slider, spin box, field or mouse
// area.
inline bool isControl(const QQuickItem *item)
{
    if (!item->isEnabled())
        return false;
    for (const char *type : {"QQuickAbstractButton", "QQuickComboBox", "QQuickSlider", "QQuickSpinBox",
                             "QQuickTextInput", "QQuickTextEdit", "QQuickMouseArea"})
        if (item->inherits(type))
            return true;
    return false;
}

// What a box drawn above `root` (`cover`, in the window) lies on: every shown text (as
// forEachShownText says) and every control a rider works (isControl) under `root` that is drawn
// where the box is: visible, with some opacity, inside what clips it. Each as where it stands in
// the tree (as forEachShownText gives it) and why: the item and the two rectangles.
inline QList<std::pair<QString, QString>> coveredBy(const QRectF &cover, QQuickItem *root)
{
    QList<std::pair<QString, QString>> out;
    const std::function<void(QQuickItem *, qreal, const QRectF &, const QString &)> visit =
        [&](QQuickItem *item, qreal opacity, const QRectF &clip, const QString &above) {
            if (!item->isVisible())
                return;
            opacity *= item->opacity();
            if (opacity <= 0.01 || item->width() <= 0 || item->height() <= 0)
                return;
            const QString key = above + QLatin1Char('/')
                + (item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName());
            const bool text = item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty();
            if (text || isControl(item)) {
                const QRectF own = text ? textfit::paintedRect(item, true) : QRectF(QPointF(0, 0), item->size());
                const QRectF drawn = item->mapRectToScene(own).intersected(clip);
                if (!drawn.isEmpty() && drawn.intersects(cover))
                    out.append({key, QStringLiteral("%1 at %2, drawn at %3")
                                         .arg(textfit::itemName(item), textfit::namedPath(item), QDebug::toString(drawn))});
            }
            const QRectF inside = item->clip() ? clip.intersected(item->mapRectToScene(QRectF(QPointF(0, 0), item->size()))) : clip;
            for (QQuickItem *child : item->childItems())
                visit(child, opacity, inside, key);
        };
    visit(root, 1, QRectF(-1e9, -1e9, 2e9, 2e9), {});
    return out;
}

} // namespace pm::test

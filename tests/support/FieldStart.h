#pragma once

// Whether a single-line entry field shows the start of its text, for the forms' tests of long
// names: the names that put a field to the test, and the check of where its first character is
// drawn.

#include <QList>
#include <QMetaObject>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QTest>

#include <cmath>

namespace pm::test {

// Names of `length` characters, the longest a rule takes, that a field shows differently:
// wide capitals, narrow letters, and wide capitals with a space near the end.
struct LongName
{
    const char *tag;
    QString name;
    bool wide; // of wide capitals, which most of the forms' fields cannot show whole
};
inline QList<LongName> longNames(int length)
{
    QString wide = QStringLiteral("WMWMWMWMWMWM");
    while (wide.size() < length)
        wide += QStringLiteral(" WMWMWMWM");
    wide.truncate(length);
    if (wide.endsWith(QLatin1Char(' ')))
        wide[length - 1] = QLatin1Char('W');
    QString spaced = QString(length, QLatin1Char('W'));
    spaced[length - 2] = QLatin1Char(' ');
    return {{"wide capitals", wide, true},
            {"narrow letters", QString(length, QLatin1Char('i')), false},
            {"a space near the end", spaced, true}};
}
// The rows of a table of the columns `name` (QString) and `wide` (bool).
inline void addLongNames(int length)
{
    for (const LongName &n : longNames(length))
        QTest::newRow(n.tag) << n.name << n.wide;
}

// Where the field draws the first character of its text, in the field's own coordinates (the
// text input places its rectangles inside its padding, scrolled).
inline qreal firstCharacterX(QQuickItem *field)
{
    QRectF first;
    QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, first), Q_ARG(int, 0));
    return field->property("leftPadding").toReal() + first.x();
}

// Whether the field's text is wider than the room inside its padding.
inline bool overflows(QQuickItem *field)
{
    return field->property("contentWidth").toReal()
           > field->width() - field->property("leftPadding").toReal() - field->property("rightPadding").toReal();
}

// Empty when the field draws its first character at its left padding (within half a point: the
// layout places glyphs at fractional positions); else where it draws it.
inline QString startDrawn(QQuickItem *field)
{
    const qreal x = firstCharacterX(field);
    const qreal padding = field->property("leftPadding").toReal();
    if (std::abs(x - padding) > 0.5)
        return QStringLiteral("%1 draws \"%2\" from x %3, its left padding is %4")
            .arg(field->objectName(), field->property("text").toString())
            .arg(x)
            .arg(padding);
    return {};
}

// The same for a field that is not being edited.
inline QString startShown(QQuickItem *field)
{
    if (field->hasActiveFocus())
        return QStringLiteral("%1 still has the keyboard focus").arg(field->objectName());
    return startDrawn(field);
}

// Leaves the field as a rider does who goes on elsewhere in the window: the field lets the
// keyboard focus go.
inline void leave(QQuickItem *field)
{
    field->setFocus(false, Qt::TabFocusReason);
}

} // namespace pm::test

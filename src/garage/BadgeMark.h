#pragma once

#include <QByteArray>
#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace pm {

// A 32 × 32 kit logo drawn as filled cells: from a logo text (a mask text or a preset glyph
// name) or, for the studio's live grid and preview, from 1024 cell bytes (non-zero = ink).
// With `gap` the cells are drawn apart and clear cells in `clearColor` (the drawing grid).
class BadgeMark : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QByteArray cells READ cells WRITE setCells NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor clearColor READ clearColor WRITE setClearColor NOTIFY changed)
    Q_PROPERTY(double gap READ gap WRITE setGap NOTIFY changed)

public:
    explicit BadgeMark(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    QByteArray cells() const { return m_cells; }
    void setCells(const QByteArray &cells);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    QColor clearColor() const { return m_clear; }
    void setClearColor(const QColor &c);
    double gap() const { return m_gap; }
    void setGap(double gap);

signals:
    void changed();

private:
    template <class T> void assign(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        emit changed();
    }

    QString m_text;
    QByteArray m_cells;
    QColor m_color = Qt::white;
    QColor m_clear = Qt::transparent;
    double m_gap = 0;
};

} // namespace pm

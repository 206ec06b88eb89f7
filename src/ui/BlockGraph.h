#pragma once

#include <QList>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QPainter;

namespace pm::ui {

// One block of a workout as the mini chart reads it.
struct GraphBlock
{
    Q_GADGET
    QML_VALUE_TYPE(graphBlock)
    Q_PROPERTY(int seconds MEMBER seconds)
    Q_PROPERTY(int percent MEMBER percent)
    Q_PROPERTY(bool absolute MEMBER absolute)

public:
    int seconds = 0;
    int percent = 0; // percent of FTP, or watts when absolute
    bool absolute = false;
    friend bool operator==(const GraphBlock &, const GraphBlock &) = default;
};

// Where the mini chart puts its line, bars and marker on a canvas of a given size.
struct BlockGraphLayout
{
    struct Bar
    {
        QRectF rect;
        int zone = 0;
        double opacity = 0.9;
    };
    double ftpY = 0;
    QList<Bar> bars;
    std::optional<QRectF> marker;
};

// The block target in watts with no bias: percent (absolute) or ftp × percent / 100, rounded
// with halves away from zero, clamped to 30…800 W.
int graphTargetWatts(const GraphBlock &block, int ftp);

BlockGraphLayout layoutBlockGraph(const QList<GraphBlock> &blocks, int ftp, std::optional<int> index,
                                  double blockElapsed, double width, double height);

void paintBlockGraph(QPainter &painter, const BlockGraphLayout &layout, double width);

// The workout mini chart as a QML item; `index` below 0 means no current block.
class BlockGraph : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<pm::ui::GraphBlock> blocks READ blocks WRITE setBlocks NOTIFY changed)
    Q_PROPERTY(int ftp READ ftp WRITE setFtp NOTIFY changed)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY changed)
    Q_PROPERTY(double blockElapsed READ blockElapsed WRITE setBlockElapsed NOTIFY changed)

public:
    explicit BlockGraph(QQuickItem *parent = nullptr);

    QList<GraphBlock> blocks() const { return m_blocks; }
    void setBlocks(const QList<GraphBlock> &blocks);
    int ftp() const { return m_ftp; }
    void setFtp(int ftp);
    int index() const { return m_index; }
    void setIndex(int index);
    double blockElapsed() const { return m_elapsed; }
    void setBlockElapsed(double seconds);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QList<GraphBlock> m_blocks;
    int m_ftp = 0;
    int m_index = -1;
    double m_elapsed = 0;
};

} // namespace pm::ui

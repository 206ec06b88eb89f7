#pragma once

#include <QColor>
#include <QList>
#include "hud/HudCanvas.h"

#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace pm {
struct Ride;
}

namespace pm::hud {

// The power chart of a structured ride: target blocks, the measured power, the present moment,
// the FTP line, a watt scale and a progress bar. Computed afresh from a ride copy on every draw.
class WorkoutGraph : public pm::hud::HudCanvas
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString scale READ scaleRaw WRITE setScaleRaw NOTIFY scaleChanged)

public:
    // The time window, keyed by its label.
    enum class Scale { minute, five, all };

    struct Target
    {
        double from = 0;
        double to = 0;
        std::optional<std::int64_t> watts; // absent: an open block
        bool operator==(const Target &) const = default;
    };
    struct TracePoint
    {
        double second = 0;
        std::int64_t watts = 0;
        bool operator==(const TracePoint &) const = default;
    };
    struct Timeline
    {
        double start = 0;
        double end = 1;
        double now = 0;
        double completion = 0;
        std::int64_t ftp = 0;
        std::vector<Target> blocks;
        std::vector<TracePoint> trace;
        std::int64_t ceiling = 50;
    };
    // Where one target block is drawn.
    struct Bar
    {
        QRectF rect;       // from the level down to the plot's bottom
        QColor color;
        double opacity = 0; // at the top; 0.4 of it at the bottom
        bool open = false;
        bool openLabel = false; // "OPEN" written on it
    };

    static QString rawValue(Scale scale);
    static std::optional<Scale> scaleFromRawValue(const QString &text);
    static QList<Scale> allScales() { return {Scale::minute, Scale::five, Scale::all}; }

    static Timeline timeline(const Ride &ride, Scale scale, int columns);
    // The same, reusing the storage of `out` (the ride loop calls it every refresh).
    static void timeline(const Ride &ride, Scale scale, int columns, Timeline &out);
    static std::vector<Bar> bars(const Timeline &timeline, double width, double height);
    static void chart(QPainter &painter, double width, double height, const Timeline &timeline);

    explicit WorkoutGraph(QQuickItem *parent = nullptr);

    QString scaleRaw() const { return rawValue(m_scale); }
    void setScaleRaw(const QString &raw);

    void paint(QPainter *painter) override;

signals:
    void scaleChanged();

private:
    Scale m_scale = Scale::all;
    Timeline m_timeline;
};

} // namespace pm::hud

/*
 * Paints a world map in layers: background, grid, land, then the markers with the selected one
 * last. The land is parsed from JSON on first use and shared by the whole process, while markers
 * and selection belong to the item. A change to either emits changed, which schedules a repaint.
 * One linear projection in paint places all layers, so they line up.
 */
#include "earth/EarthMap.h"

#include "base/FileRead.h"
#include "earth/MapLabel.h"
#include "earth/RealLifeTexts.h"

#include "reallife/GPXTrackLoading.h"
#include "ui/Palette.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pm::earth {

EarthMap::EarthMap(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // The generated setter of the selected property emits changed too, so this one connection
    // covers both properties.
    connect(this, &EarthMap::changed, this, [this] { update(); });
}

std::vector<EarthMap::Polygon> EarthMap::decodeLand(const QByteArray &json)
{
    // Three nested arrays of numbers, or nothing at all: any other value anywhere refuses the file.
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isArray())
        return {};
    std::vector<Polygon> out;
    for (const QJsonValue &polygon : doc.array()) {
        // Returning an empty list instead of the polygons read so far keeps a damaged file from
        // showing as half a world.
        if (!polygon.isArray())
            return {};
        Polygon p;
        for (const QJsonValue &point : polygon.toArray()) {
            if (!point.isArray())
                return {};
            const QJsonArray numbers = point.toArray();
            for (const QJsonValue &number : numbers)
                if (!number.isDouble())
                    return {};
            // Only [longitude, latitude] pairs are drawn.
            if (numbers.size() == 2)
                p.emplace_back(numbers[0].toDouble(), numbers[1].toDouble());
        }
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<EarthMap::Polygon> EarthMap::loadLand(const QString &path)
{
    // The shipped outline is 72 kB; a file many times that, or a pipe, is no land.
    const FileRead read = readFile(path, 4 * 1024 * 1024);
    return read.ok() ? decodeLand(read.bytes) : std::vector<Polygon>{};
}

QString EarthMap::landPath()
{
    // QFile opens resources by ":/path", not by "qrc:/path", so a resource URL is rewritten and
    // any other becomes a local file path.
    const QUrl url = resourceURL(QStringLiteral("Land.json"));
    return url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile();
}

const std::vector<EarthMap::Polygon> &EarthMap::land()
{
    // A failed load is kept as well: the list then stays empty until the process ends, and the
    // file is not tried again.
    static const std::vector<Polygon> polygons = loadLand(landPath());
    return polygons;
}

void EarthMap::paint(QPainter *painter)
{
    const double W = width(), H = height();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, W, H), 12, 12);
    painter->setClipPath(clip);
    painter->fillRect(QRectF(0, 0, W, H), QColor::fromRgbF(0.035f, 0.094f, 0.16f));
    // M is the width of 360 degrees, with latitude 10 at mid-height. At 2.35 H the height spans
    // about 153 degrees, roughly -67 to 87; a narrow item is limited by W instead. For 360 by 200,
    // M is 360, so longitude 90, latitude 70 lands at (270, 40).
    const double M = std::min(2.35 * H, W);
    const auto place = [&](double lon, double lat) { return QPointF(W / 2 + M * lon / 360, H / 2 - M * (lat - 10) / 360); };

    QPainterPath grid;
    for (int lon = -180; lon <= 180; lon += 30) {
        grid.moveTo(place(lon, -66));
        grid.lineTo(place(lon, 86));
    }
    for (int lat = -60; lat <= 90; lat += 30) {
        grid.moveTo(place(-180, lat));
        grid.lineTo(place(180, lat));
    }
    QColor muted = pm::ui::Palette::muted();
    muted.setAlphaF(0.10f);
    painter->setPen(QPen(muted, 0.7));
    painter->drawPath(grid);

    QColor edge = pm::ui::Palette::mint();
    edge.setAlphaF(0.40f);
    for (const Polygon &polygon : land()) {
        if (polygon.empty())
            continue;
        QPainterPath path;
        path.moveTo(place(polygon.front().first, polygon.front().second));
        for (std::size_t i = 1; i < polygon.size(); ++i)
            path.lineTo(place(polygon[i].first, polygon[i].second));
        path.closeSubpath();
        painter->fillPath(path, QColor::fromRgbF(0.13f, 0.32f, 0.39f));
        painter->setPen(QPen(edge, 0.7));
        painter->drawPath(path);
    }

    QFont font = painter->font();
    font.setPixelSize(13);
    font.setBold(true);
    painter->setFont(font);
    for (const RealLocation &marker : drawOrder(m_markers, m_selected)) {
        const QPointF at = place(marker.longitude, marker.latitude);
        const QColor colour = marker.id == texts::meID ? pm::ui::Palette::accent() : pm::ui::Palette::mint();
        // A pen 10 wide on a circle of radius 5 covers radii 0 to 10, so the halo reaches 5 beyond
        // the disc painted over it.
        QColor halo = colour;
        halo.setAlphaF(0.25f);
        painter->setPen(QPen(halo, 10));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(at, 5, 5);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawEllipse(at, 5, 5);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(Qt::white, 1.4));
        painter->drawEllipse(at, 5, 5);
        if (m_selected.isEmpty() || marker.id != m_selected)
            continue;
        // The text takes the white pen left by the ring above. As selected markers come last, no
        // unselected marker can cover the label.
        const QPointF c = labelCentre(at, W);
        painter->drawText(QRectF(c.x() - 100, c.y() - 10, 200, 20), Qt::AlignCenter, mapLabel(marker.name, 22));
    }
}

void EarthMap::setMarkers(const QVariant &markers)
{
    // A variant that holds no such list yields an empty one, which clears the markers.
    m_markers = markers.value<QList<RealLocation>>();
    emit changed();
}

QList<RealLocation> EarthMap::drawOrder(const QList<RealLocation> &markers, const QString &selected)
{
    QList<RealLocation> out = markers;
    // The partition is stable so that unselected markers keep their overlap: a, b, c with a
    // selected becomes b, c, a.
    if (!selected.isEmpty())
        std::stable_partition(out.begin(), out.end(), [&](const RealLocation &m) { return m.id != selected; });
    return out;
}

QPointF EarthMap::labelCentre(QPointF marker, double width)
{
    // At width 400, x = 20 moves to 57 and x = 390 to 343. Below width 114 the limits cross and
    // the right one wins. y = 10 puts the label at 28, y = 24 at 6.
    return {std::min(std::max(marker.x(), 57.0), width - 57), marker.y() < 24 ? marker.y() + 18 : marker.y() - 18};
}

} // namespace pm::earth

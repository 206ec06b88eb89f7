#include "earth/EarthMap.h"

#include "reallife/GPXTrackLoading.h"
#include "ui/Palette.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pm::earth {

EarthMap::EarthMap(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    connect(this, &EarthMap::changed, this, [this] { update(); });
}

std::vector<EarthMap::Polygon> EarthMap::decodeLand(const QByteArray &json)
{
    std::vector<Polygon> out;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isArray())
        return out;
    for (const QJsonValue &polygon : doc.array()) {
        Polygon p;
        for (const QJsonValue &point : polygon.toArray()) {
            const QJsonArray pair = point.toArray();
            if (pair.size() == 2 && pair[0].isDouble() && pair[1].isDouble())
                p.emplace_back(pair[0].toDouble(), pair[1].toDouble());
        }
        out.push_back(std::move(p));
    }
    return out;
}

const std::vector<EarthMap::Polygon> &EarthMap::land()
{
    static const std::vector<Polygon> polygons = [] {
        QString path = resourceURL(QStringLiteral("Land.json")).toString();
        path = path.startsWith(QStringLiteral("qrc:")) ? path.mid(3) : resourceURL(QStringLiteral("Land.json")).toLocalFile();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? decodeLand(f.readAll()) : std::vector<Polygon>{};
    }();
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

    if (!m_marker)
        return;
    const QPointF at = place(m_longitude, m_latitude);
    QColor halo = pm::ui::Palette::accent();
    halo.setAlphaF(0.25f);
    painter->setPen(QPen(halo, 10));
    painter->setBrush(pm::ui::Palette::accent());
    painter->drawEllipse(at, 5, 5);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::white, 1.4));
    painter->drawEllipse(at, 5, 5);
    if (m_label.isEmpty())
        return;
    QFont font = painter->font();
    font.setPixelSize(13);
    font.setBold(true);
    painter->setFont(font);
    const double x = std::min(std::max(at.x(), 57.0), W - 57);
    const double y = at.y() < 24 ? at.y() + 18 : at.y() - 18;
    painter->drawText(QRectF(x - 100, y - 10, 200, 20), Qt::AlignCenter, m_label.left(22));
}

} // namespace pm::earth

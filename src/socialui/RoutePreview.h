#pragma once

#include "ride/RideWorld.h"

#include <QObject>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace pm {

// What stands in a route preview's thumbnail.
enum class PreviewThumbnail { map, picture, none };

namespace routepreview {
// The course title: a built-in world's display name, a GPX route's own name.
QString title(const RideWorld &world);
// The length text, "  ·  ↑ ", the climb in whole metres and " m".
QString figures(const RideWorld &world);
// A GPX route always gets its map; a built-in world its picture (`picture` is the world picture
// table's entry, empty when the table has none), else nothing.
PreviewThumbnail thumbnail(const RideWorld &world, const QString &picture);
// The course as the screens hand it on: a RideWorld in a QVariant; anything else is none.
std::optional<RideWorld> worldOf(const QVariant &value);
// The same course drawn the same way: equal ids and, for a route, the same route record (a
// route under another file name keeps its id but not its name).
bool sameDrawing(const std::optional<RideWorld> &a, const std::optional<RideWorld> &b);
} // namespace routepreview

// The rules of SocialRoutePreview for one course: title, figures and what the thumbnail shows.
class RoutePreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The course (a pm::RideWorld in a QVariant, as RidePlanner.courseWorld hands it on).
    Q_PROPERTY(QVariant world READ world WRITE setWorld NOTIFY changed)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString figures READ figures NOTIFY changed)
    Q_PROPERTY(bool showsMap READ showsMap NOTIFY changed)
    Q_PROPERTY(bool showsPicture READ showsPicture NOTIFY changed)
    Q_PROPERTY(bool showsThumbnail READ showsThumbnail NOTIFY changed)
    Q_PROPERTY(QString picture READ picture NOTIFY changed)
    // The GPX route for the map (a std::shared_ptr<const RealTrack>); empty for a built-in world.
    Q_PROPERTY(QVariant route READ route NOTIFY changed)

public:
    using QObject::QObject;

    QVariant world() const { return m_world ? QVariant::fromValue(*m_world) : QVariant(); }
    void setWorld(const QVariant &value);
    bool valid() const { return m_world.has_value(); }
    QString title() const;
    QString figures() const;
    PreviewThumbnail thumbnail() const;
    bool showsMap() const { return thumbnail() == PreviewThumbnail::map; }
    bool showsPicture() const { return thumbnail() == PreviewThumbnail::picture; }
    bool showsThumbnail() const { return thumbnail() != PreviewThumbnail::none; }
    QString picture() const;
    QVariant route() const;

signals:
    void changed();

private:
    std::optional<RideWorld> m_world;
};

// The elevation profile of a course from its start, drawn as the ride's profile graph draws it,
// without the position marker.
class CourseProfileView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant world READ world WRITE setWorld NOTIFY worldChanged)

public:
    explicit CourseProfileView(QQuickItem *parent = nullptr);

    QVariant world() const { return m_world ? QVariant::fromValue(*m_world) : QVariant(); }
    void setWorld(const QVariant &value);
    void paint(QPainter *painter) override;

signals:
    void worldChanged();

private:
    std::optional<RideWorld> m_world;
};

} // namespace pm

Q_DECLARE_METATYPE(pm::RideWorld)

#include "app/PreviewWorlds.h"

#include "app/Game.h"
#include "app/SceneDressing.h"
#include "online/RiderPack.h"
#include "ride/RideWorld.h"
#include "scene/gl/RideSceneView.h"
#include "scene/gl/SceneRiders.h"
#include "ui/Palette.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pm::app {

namespace {

constexpr int imageWidth = 1280;
constexpr int imageHeight = 720;
constexpr int cardWidth = 480;
constexpr int cardHeight = 216;
constexpr int cardQuality = 91;
constexpr double packDistance = 216;

struct WorldStop
{
    const char *id;
    double distance;
};
constexpr WorldStop stops[] = {
    {"vuraz", 24}, {"dunes", 540}, {"fjord", 300}, {"alpine", 840},
    {"blossom", 130}, {"canyon", 640}, {"ember", 120}, {"midnight", 530},
};

// The seven riders of the pack image, 1.3 to 15 m ahead of the viewer at 216 m.
struct PackRider
{
    const char *bike;
    std::uint32_t color;
    double distance;
};
constexpr PackRider packRiders[] = {
    {"brff", 0x1D7EFF, 219.1}, {"intec", 0xE83982, 217.3}, {"backroadAL", 0xFEBB26, 221.3},
    {"falkner", 0x8855EC, 223.0}, {"ajcpt3", 0xF4F8FF, 226.0}, {"retro", 0xEFBD23, 225.0},
    {"muellrad", 0x6EEDDD, 231.0},
};

} // namespace

std::vector<pm::PackPose> worldPreviewPack(const pm::RideWorld &world, double viewer)
{
    // The riders as the room would report them, placed by the rider pack on its first update.
    QList<pm::OnlineRider> riders;
    for (int i = 0; i < int(std::size(packRiders)); ++i) {
        const PackRider &p = packRiders[i];
        pm::OnlineRider rider;
        rider.id = QString::number(i);
        rider.name = QStringLiteral("Rider ") + QString::number(i);
        rider.distance = p.distance;
        rider.speed = 8;
        rider.watts = 210;
        rider.rpm = 88;
        rider.bike = QString::fromLatin1(p.bike);
        rider.color = p.color;
        rider.green = i == 0;
        riders.append(rider);
    }
    pm::RiderPack pack;
    return pack.update(riders, world, viewer, 0);
}

namespace {

// Sets the frame for an image at `distance` moving at `speed`. The scene advances its
// animation clock by the time since the previous image (at most 0.1 s).
void placeRider(pm::RideSceneView &view, double distance, float speed)
{
    const double grade = view.frameState().world.grade(distance).grade;
    view.advanceRide(distance, 0.92f, 0.5f, speed, 88.0f, grade);
}

// Renders the view's current frame; a failed or empty render ends the run.
QImage renderWorldImage(pm::RideSceneView &view, const WorldPreviewOptions &options, const QString &name)
{
    const QImage scene = options.renderScene(view, imageWidth, imageHeight);
    if (scene.isNull() || scene.size() != QSize(imageWidth, imageHeight) || isBlankImage(scene))
        throw PreviewError(QStringLiteral("The scene of “%1” could not be rendered.").arg(name));
    return scene;
}

// Writes the image as a full PNG, or as its JPEG card.
void writeWorldImage(const QImage &scene, const QString &name, bool card, const QDir &folder)
{
    if (card)
        writePreviewImage(worldCard(scene), folder.filePath(name + QStringLiteral(".jpg")), "JPG", cardQuality);
    else
        writePreviewImage(scene, folder.filePath(name + QStringLiteral(".png")), "PNG");
}

} // namespace

SceneOutfit worldPreviewOutfit()
{
    SceneOutfit outfit = sceneOutfit(pm::Rider::makeDefault());
    outfit.kit = previewKit(pm::RiderKit::Finish::ember, pm::RiderKit::Pattern::ascent, pm::RiderKit::Finish::ember,
                            pm::RiderKit::Shell::vented, pm::RiderKit::Wheels::light, pm::ClubBike::terraRace);
    return outfit;
}

QStringList worldPreviewFiles()
{
    QStringList out;
    for (const WorldStop &stop : stops) {
        out.append(QString::fromLatin1(stop.id) + QStringLiteral(".png"));
        out.append(QString::fromLatin1(stop.id) + QStringLiteral(".jpg"));
    }
    out << QStringLiteral("Pack.png") << QStringLiteral("Green.png");
    return out;
}

double worldPreviewDistance(const QString &worldId)
{
    for (const WorldStop &stop : stops)
        if (worldId == QLatin1String(stop.id))
            return stop.distance;
    return 0;
}

QImage worldCard(const QImage &scene)
{
    QImage card(cardWidth, cardHeight, QImage::Format_RGB32);
    card.fill(pm::ui::Palette::background());
    QPainter painter(&card);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect band(0, 42, 1280, 576); // leaves out 42 px at the top and 102 at the bottom
    painter.drawImage(QRect(0, 0, cardWidth, cardHeight), scene, band);
    painter.end();
    return card;
}

void renderWorldPreviews(const QString &folder, const WorldPreviewOptions &options)
{
    makePreviewFolder(folder);
    const QDir dir(folder);
    pm::RideSceneView view;
    view.setSize(QSizeF(imageWidth, imageHeight));
    if (options.dress)
        options.dress(view, worldPreviewOutfit());
    else
        dressSceneView(view, worldPreviewOutfit());

    for (const WorldStop &stop : stops) {
        const QString id = QString::fromLatin1(stop.id);
        view.setWorld(id);
        view.setCameraMode(0);
        placeRider(view, stop.distance, 9.0f);
        // The card is cut from the same frame.
        const QImage scene = renderWorldImage(view, options, id);
        writeWorldImage(scene, id, false, dir);
        writeWorldImage(scene, id, true, dir);
    }

    // The pack: the first world a little further on, at the pace of the group.
    view.setWorld(QStringLiteral("vuraz"));
    view.setPack(worldPreviewPack(view.frameState().world, packDistance));
    placeRider(view, packDistance, 8.0f);
    writeWorldImage(renderWorldImage(view, options, QStringLiteral("Pack")), QStringLiteral("Pack"), false, dir);

    // The green jersey of a sprint record, from the side.
    view.setPack({});
    view.setGreen(true);
    view.setCameraMode(4);
    writeWorldImage(renderWorldImage(view, options, QStringLiteral("Green")), QStringLiteral("Green"), false, dir);
}

} // namespace pm::app

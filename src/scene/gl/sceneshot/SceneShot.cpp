// pm_sceneshot: renders one frame of the 3D scene offscreen and writes it as a PNG.
// Needs an OpenGL 3.3 context: on a machine without a display run it under
//   xvfb-run -a -s "-screen 0 1600x1000x24" pm_sceneshot ...
#include "base/AtomicFile.h"
#include "base/FileRead.h"
#include "kit/ClubBike.h"
#include "kit/RiderKit.h"
#include "reallife/RealTrackStore.h"
#include "rider/RiderBody.h"
#include "ride/TrafficPass.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideCamera.h"
#include "scene/gl/SceneRiders.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace pm;

namespace {

// worldNames and worldKinds are read side by side: entry i of one belongs to entry i of the other,
// so "azure" gives Kind::vuraz. The loop in main runs over a fixed 8, which has to change along
// with both tables.
const char *const worldNames[] = {"azure", "dunes", "fjord", "alpine", "blossom", "canyon", "ember", "midnight"};
const RideWorld::Kind worldKinds[] = {RideWorld::Kind::vuraz, RideWorld::Kind::dunes, RideWorld::Kind::fjord,
                                      RideWorld::Kind::alpine, RideWorld::Kind::blossom, RideWorld::Kind::canyon,
                                      RideWorld::Kind::ember, RideWorld::Kind::midnight};
// The position of a name here becomes camera.mode, so "chase" is 0 and "side" is 4. Reordering the
// list changes which view a name selects.
const char *const cameraNames[] = {"chase", "far", "eye", "studio", "side"};

// Appended to the --help text as Latin-1. It describes what preset() sets, so the two change
// together.
const char *const presetHelp =
    "default  ember jersey, mint road bike, deep wheels (the scene's starting look)\n"
    "stock    the look of online riders without a design (light wheels, club frame paint)\n"
    "summit   cobalt summit jersey, pearl aero helmet, crimson blade frame, disc wheels\n"
    "checkers lemon checkers jersey, raspberry helmet, violet classic frame, tri wheels\n"
    "night    ink solid jersey, lime stripe helmet, glacier chrono frame, fair skin";

// An unknown name is no error here: the empty result tells readKit to treat the value as JSON
// instead.
std::optional<RiderKit> preset(const QString &name)
{
    using K = RiderKit;
    if (name == u"default")
        return SceneRiders::defaultKit();
    if (name == u"stock")
        return SceneRiders::stockKit(ClubBike::terraRace);
    // The three presets below overwrite only some fields of the default kit. Whatever they don't
    // name, such as the socks in "summit", keeps its default.
    RiderKit kit = SceneRiders::defaultKit();
    if (name == u"summit") {
        kit.jersey = K::Finish::cobalt, kit.pattern = K::Pattern::summit, kit.helmet = K::Finish::pearl;
        kit.shell = K::Shell::aero, kit.frame = K::Finish::crimson, kit.bike = K::Frame::blade;
        kit.wheels = K::Wheels::disc, kit.skin = K::Skin::bronze;
        return kit;
    }
    if (name == u"checkers") {
        kit.jersey = K::Finish::lemon, kit.pattern = K::Pattern::checkers, kit.helmet = K::Finish::raspberry;
        kit.frame = K::Finish::violet, kit.bike = K::Frame::classic, kit.wheels = K::Wheels::tri;
        kit.skin = K::Skin::umber, kit.socks = K::Finish::lemon;
        return kit;
    }
    if (name == u"night") {
        kit.jersey = K::Finish::ink, kit.pattern = K::Pattern::solid, kit.helmet = K::Finish::lime;
        kit.shell = K::Shell::stripe, kit.frame = K::Finish::glacier, kit.bike = K::Frame::chrono;
        kit.skin = K::Skin::fair, kit.build = K::Build::lean;
        return kit;
    }
    return std::nullopt;
}

// A preset name, a JSON object, or @file with a JSON object.
std::optional<RiderKit> readKit(const QString &value, QString *error)
{
    // Presets come first, so a file that happens to be called summit is only reached as @summit.
    if (auto kit = preset(value))
        return kit;
    QByteArray text = value.toUtf8();
    if (value.startsWith(u'@')) {
        // A kit is a few hundred bytes of JSON; 1 MiB leaves room for a whole rider profile.
        FileRead read = readFile(value.mid(1), 1024 * 1024);
        if (!read.ok()) {
            *error = QStringLiteral("cannot read %1: %2").arg(value.mid(1), read.reason);
            return std::nullopt;
        }
        text = std::move(read.bytes);
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    // This refuses broken JSON and also sound JSON of another shape, such as an array, since a kit
    // is looked up by its keys.
    if (!doc.isObject()) {
        *error = QStringLiteral("--kit is neither a preset nor a JSON object (%1)").arg(parse.errorString());
        return std::nullopt;
    }
    // A kit stored in a rider profile may sit under "kit".
    QJsonObject object = doc.object();
    // A "kit" member that isn't an object is ignored, and the outer object is then read as the kit
    // itself.
    if (object.value(u"kit").isObject())
        object = object.value(u"kit").toObject();
    auto kit = RiderKit::fromJson(object);
    if (!kit)
        *error = QStringLiteral("--kit: the JSON is not a valid kit (every option key is required)");
    return kit;
}

// Reads an optional numeric option. If it wasn't given, *out keeps the caller's default and the
// result is still true; on a bad value *out is left alone and *error is filled.
bool number(const QCommandLineParser &p, const QString &name, double *out, QString *error)
{
    if (!p.isSet(name))
        return true;
    bool ok = false;
    const double v = p.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        *error = QStringLiteral("--%1 needs a number").arg(name);
        return false;
    }
    *out = v;
    return true;
}

// Returns the exit code, so main can report and leave in one statement. Messages go to stderr,
// which keeps stdout for the path of the finished picture.
int fail(const QString &text)
{
    std::fprintf(stderr, "pm_sceneshot: %s\n", qPrintable(text));
    return 1;
}

} // namespace

// Works in three stages: options are checked and gathered into a RideCamera and a RiderKit, the
// frame is rendered offscreen, and the PNG is encoded and written. Bad options end the run before
// a GL context is created, and the output file is touched only once a complete PNG is in memory.
int main(int argc, char **argv)
{
    setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pm_sceneshot"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Renders one frame of the 3D scene offscreen into a PNG.\n"
        "Needs OpenGL 3.3; headless: xvfb-run -a -s \"-screen 0 1600x1000x24\" pm_sceneshot ...\n"
        "Examples:\n"
        "  pm_sceneshot -o a.png --world fjord --distance 2400\n"
        "  pm_sceneshot -o face.png --camera side --kit summit --time 1.36\n"
        "  pm_sceneshot -o bike.png --camera studio --bike-only --club kubikes --azimuth 1.57\n"
        "  pm_sceneshot -o mine.png --kit @kit.json --height 192 --weight 88\n"
        "  pm_sceneshot -o pass.png --traffic 2.5   |   --ghost 9   |   --world midnight --night\n\n"
        "Kit presets:\n") + QString::fromLatin1(presetHelp));
    p.addHelpOption();
    const QList<QCommandLineOption> options = {
        {{"o", "out"}, "PNG file to write (required).", "file"},
        {"world", "azure (vuraz), dunes, fjord, alpine, blossom, canyon, ember or midnight. Default azure.", "name"},
        {"distance", "Metres ridden (the lap distance is taken from it). Default 300 (250 puts the sprint gantry beside the rider).", "m"},
        {"camera", "chase, far (far chase, the app's \"Wide\"), eye (rider's eye), side or studio. Default chase.", "mode"},
        {"size", "Image size in pixels. Default 800x500.", "WxH"},
        {"kit", "Kit: a preset name, a RiderKit JSON object, or @file.json (an object with a \"kit\" "
                "member is also read). Default: default.", "kit"},
        {"club", "Club frame key (terraRace, stahlmaschine, brff, backroadAL, retro, falkner, lavender, muellrad, "
                 "ajcpt3, vanyon, huso, kubikes, ardixRide, intec): sets the kit's clubBike.", "key"},
        {"bike-only", "Draw the bike without its rider."},
        {"height", "Rider's height in cm (body). Default 178.", "cm"},
        {"weight", "Rider's weight in kg (body). Default 75.", "kg"},
        {"fat", "Body-fat percent (body). Default none.", "percent"},
        {"traffic", "A car passing, this many seconds into its pass.", "s"},
        {"ghost", "The lap ghost, this many metres ahead of the rider (-7...100).", "m"},
        {"pack", "This many online riders on stock bikes ahead of the rider.", "n"},
        {"night", "Night sky with lamps and lit windows (midnight keeps its own sky and turns its lamps on)."},
        {"green", "The sprint (green) jersey."},
        {"speed", "Speed in m/s (lean in bends, car motion). Default 9.", "m/s"},
        {"cadence", "Cadence in rpm. Default 88.", "rpm"},
        {"phase", "Crank angle in radians. Default 0.92.", "rad"},
        {"effort", "Effort 0...2 (watts / FTP). Default 0.5.", "x"},
        {"time", "Animation clock in seconds (blinks: 1.36 is half closed). Default 0.", "s"},
        {"azimuth", "Studio: turn of the bike in radians. Default 1.16.", "rad"},
        {"no-shadows", "Leave both shadow maps empty."},
        {"software", "Draw as a window on a software rasteriser does: the light detail with one sample "
                     "into a target of 2/3 of the size, scaled up."},
        {"slow", "With --software: the target of a window whose frames come slowly, 1/2 of the size."},
    };
    p.addOptions(options);
    // process() ends the program itself for --help and for unknown options, so the code below only
    // sees options from the list.
    p.process(app);

    const QString out = p.value("out");
    if (out.isEmpty())
        return fail(QStringLiteral("-o/--out is required (see --help)"));

    RideCamera camera;
    QString error;
    if (p.isSet("world")) {
        const QString name = p.value("world");
        std::optional<RideWorld> world;
        // Built-in names are matched first; the store of saved routes is opened only for a name
        // the table lacks.
        for (int i = 0; i < 8; ++i)
            if (name == QLatin1String(worldNames[i]))
                world = RideWorld(worldKinds[i]);
        if (!world) {
            // A "gpx-" id names a route saved in Real Life.
            const RealTrackStore store(RealTrackStore::applicationDirectory());
            world = RideWorld::initRawValue(name, [&store](const QString &id) { return store.load(id); });
        }
        if (!world)
            return fail(QStringLiteral("unknown world %1").arg(name));
        camera.world = *world;
    }
    camera.mode = 0;
    if (p.isSet("camera")) {
        // -1 stands for "no match yet" and is what the check after the loop looks for.
        camera.mode = -1;
        for (int i = 0; i < 5; ++i)
            if (p.value("camera") == QLatin1String(cameraNames[i]))
                camera.mode = i;
        if (camera.mode < 0)
            return fail(QStringLiteral("unknown camera %1 (chase, far, eye, side, studio)").arg(p.value("camera")));
    }
    int width = 800, height = 500;
    if (p.isSet("size")) {
        const QStringList parts = p.value("size").split(u'x');
        bool okW = false, okH = false;
        // Unless the text splits into exactly two parts at a small x, both flags stay false and
        // the size is refused: "800x500" passes, "800" and "800X500" don't.
        if (parts.size() == 2) {
            width = parts[0].toInt(&okW);
            height = parts[1].toInt(&okH);
        }
        if (!okW || !okH || width < 1 || height < 1 || width > 8192 || height > 8192)
            return fail(QStringLiteral("--size needs WxH, e.g. 800x500"));
    }

    double distance = 300, speed = 9, cadence = 88, phase = 0.92, effort = 0.5, time = 0, azimuth = 1.16;
    // NAN marks body fat, traffic and ghost as not given; each is tested with isfinite further
    // down. packCount is a double only because number() writes doubles.
    double heightCm = 178, weightKg = 75, fat = NAN, trafficAge = NAN, ghostAhead = NAN, packCount = 0;
    // Pairs each numeric option with the variable that holds its default. The first value that
    // can't be read ends the run.
    for (auto [name, value] : {std::pair{"distance", &distance}, {"speed", &speed}, {"cadence", &cadence},
                               {"phase", &phase}, {"effort", &effort}, {"time", &time}, {"azimuth", &azimuth},
                               {"height", &heightCm}, {"weight", &weightKg}, {"fat", &fat},
                               {"traffic", &trafficAge}, {"ghost", &ghostAhead}, {"pack", &packCount}}) {
        if (!number(p, QString::fromLatin1(name), value, &error))
            return fail(error);
    }
    camera.distance = distance;
    camera.speed = float(speed);
    camera.cadence = float(cadence);
    camera.phase = float(phase);
    camera.effort = float(std::clamp(effort, 0.0, 2.0));
    camera.time = float(time);
    camera.azimuth = float(azimuth);
    {
        // Slope is rise over horizontal run: a tangent of (0.8, 0.06, 0.6) has a run of 1 and
        // gives 0.06. The floor of 0.001 keeps a vertical tangent from dividing by zero. World and
        // distance must already be set, as the pose depends on both.
        const RideWorld::Pose pose = camera.world.pose(camera.lapDistance());
        const float run = std::max(std::hypot(pose.tangent.x, pose.tangent.z), 0.001f);
        camera.slope = pose.tangent.y / run;
    }

    RiderKit kit = SceneRiders::defaultKit();
    if (p.isSet("kit")) {
        const auto read = readKit(p.value("kit"), &error);
        if (!read)
            return fail(error);
        kit = *read;
    }
    // Comes after --kit, so --club replaces just the club frame of whichever kit was chosen and
    // leaves its other fields as they are.
    if (p.isSet("club")) {
        const auto club = ClubBike::fromKey(p.value("club"));
        if (!club)
            return fail(QStringLiteral("unknown club frame %1").arg(p.value("club")));
        kit.clubBike = *club;
    }
    const RiderBody body = RiderBody::make(heightCm, weightKg, std::isfinite(fat) ? std::optional<double>(fat) : std::nullopt);
    // Read only after --kit and --club have both been applied, so that the camera's model agrees
    // with the kit handed to prepareCyclist.
    camera.model = kit.clubBikeOrDefault();
    camera.body = body;
    camera.bikeOnly = p.isSet("bike-only");
    camera.green = p.isSet("green");

    if (std::isfinite(trafficAge)) {
        TrafficPass pass;
        pass.age = trafficAge;
        camera.traffic = pass;
    }
    // The ghost shares the rider's speed and cadence, but its crank is 1.3 rad further round, so
    // the two don't pedal in step.
    if (std::isfinite(ghostAhead))
        camera.ghost = GhostPose{camera.distance + ghostAhead, camera.speed, camera.cadence, camera.phase + 1.3f};
    // Clamped while still a double, so a huge value can't overflow the conversion to int.
    // Fractions are cut off: 2.7 gives 2 riders, and 40 gives 12.
    const int riders = int(std::clamp(packCount, 0.0, 12.0));
    const std::uint32_t colours[] = {0x3FA9F5, 0xF5C03F, 0xE0457B, 0x7BD15A, 0xB07CF0, 0xF08A3C};
    for (int i = 0; i < riders; ++i) {
        PackPose rider;
        rider.id = QStringLiteral("rider-%1").arg(i);
        rider.name = QStringLiteral("Rider %1").arg(i + 1);
        // Steps through the frames five at a time, so neighbours in the pack look different. With
        // 14 frames the first four riders take entries 0, 5, 10 and 1.
        rider.model = ClubBike::allCases()[std::size_t(i * 5) % ClubBike::count];
        rider.color = colours[i % 6];
        // Riders are 3.5 apart, starting at 4: gaps of 4, 7.5, 11 and so on up to 42.5 for the
        // twelfth. The lanes alternate, so the pack forms two staggered files.
        rider.gap = 4.0f + 3.5f * float(i);
        rider.lane = (i % 2 == 0) ? 0.5f : 2.3f;
        camera.pack.push_back(rider);
    }

    const bool software = p.isSet("software");
    // --software passes a software renderer's name to screenQuality, whatever driver is really in
    // use. Samples, detail and scale then all come from its answer.
    const ScreenQuality quality = screenQuality(software ? "llvmpipe" : "", 4);
    auto scene = OffscreenScene::create(&error, quality.samples, {}, quality.detail);
    if (!scene)
        return fail(error.isEmpty() ? QStringLiteral("no OpenGL context") : error);
    // The renderer issues GL calls, which need this context to be current on the thread, so this
    // precedes any work with it.
    scene->makeCurrent();
    RideRenderer &renderer = scene->renderer();
    renderer.prepareCyclist(kit, body, camera.bikeOnly);
    renderer.setShadowPasses(!p.isSet("no-shadows"));
    if (p.isSet("night")) {
        const bool midnight = camera.world.kind() == RideWorld::Kind::midnight;
        // The hook runs later, during render(), when this block has been left; midnight is
        // therefore captured by value.
        renderer.setFrameHook([midnight](SceneFrame &frame) {
            if (frame.eye.w == 0)
                return; // the studio has no sky
            if (!midnight) {
                frame.horizon = {0.24f, 0.30f, 0.46f, 1};
                frame.zenith = {0.025f, 0.06f, 0.14f, 0};
            }
            // Set for the midnight world too: only the sky colours above are skipped there.
            frame.atmosphere.y = 1;
        });
    }
    // --slow counts only together with --software. At a scale of 2/3, 800x500 is rendered as
    // 533x333; the lower bound of 1 keeps a tiny size from rounding to an empty target.
    const double scale = software && p.isSet("slow") ? quality.minScale : quality.scale;
    QImage image = scene->render(camera, std::max(1, int(std::lround(width * scale))),
                                 std::max(1, int(std::lround(height * scale))));
    // Brings the smaller picture back to the requested size, so the PNG measures what --size says.
    // The aspect ratio is ignored because rounding may have shifted it slightly.
    if (software && !image.isNull())
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull())
        return fail(QStringLiteral("the frame could not be rendered"));
    // Encoding into memory first means that a failure here leaves an existing picture on disk
    // untouched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly); // a QBuffer over a byte array always opens
    if (!image.save(&buffer, "PNG"))
        return fail(QStringLiteral("cannot encode %1").arg(out));
    // No lock guards the picture's folder: what a killed run left of this picture goes just
    // before it is written again.
    pm::AtomicFile::removeLeftovers(out);
    // write() returns a reason only on failure, so an empty result means the file is written.
    if (const auto failure = pm::AtomicFile::write(out, png))
        return fail(QStringLiteral("cannot write %1: %2").arg(out, *failure));
    // Printed only on success, so a script can take the path from stdout.
    std::printf("%s\n", qPrintable(out));
    return 0;
}

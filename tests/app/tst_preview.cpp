#include "../reallife/FakeElevationServer.h"
#include "app/Game.h"
#include "app/PreviewImages.h"
#include "app/PreviewRun.h"
#include "app/PreviewSnapshots.h"
#include "app/PreviewWorlds.h"
#include "app/SceneDressing.h"
#include "devices/UptimeClock.h"
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealScenery.h"
#include "reallife/RealTrack.h"
#include "ride/RideWorld.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideSceneView.h"
#include "scene/gl/SceneRiders.h"
#include "screens/ScreenSlots.h"
#include "support/BesideFiles.h"
#include "support/FileSizeLimit.h"
#include "support/QuickItems.h"
#include "support/QuickWarnings.h"
#include "ui/Fonts.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

using namespace pm::app;

namespace {

// Waits that pass at once: each slice processes events and moves a manual clock on. Work of
// other threads the preview waits for holds the clock: while `awaited` names something that has
// not come yet, a slice waits for it before the clock moves, up to the tests' wait limit
// (`missed` then names it, and the clock runs on unheld). However slowly that work comes on a
// loaded machine, no preview time passes for it.
struct FakeTime
{
    double t = 1000;
    std::function<QString()> awaited; // what has not come yet, empty when nothing
    QString missed;
    PreviewWaits waits()
    {
        PreviewWaits w;
        w.now = [this] { return t; };
        w.runFor = [this](double s) {
            QCoreApplication::processEvents();
            if (awaited && missed.isEmpty() && !pm::test::waitFor([this] { return awaited().isEmpty(); }))
                missed = awaited();
            t += std::max(s, 0.0);
        };
        return w;
    }
};

// What the Real Life series waits for from other threads, seen as it reaches the main thread:
// the scenery build's outcome, which comes back as a queued call on the object of the scenery's
// worker thread (that object lives here), and the forecast service's reply finishing, which hands
// the weather to the controller. The series asks for both before its first image; nothing is
// awaited before that.
class Arrivals : public QObject
{
public:
    // `forecast`: where the controller's live weather asks; none when the weather comes otherwise.
    explicit Arrivals(std::optional<QUrl> forecast = std::nullopt) : m_forecast(std::move(forecast))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    // The scenery build, watched: the thread it runs on.
    pm::RealScenery::MakeBuild scenery(pm::RealScenery::MakeBuild make)
    {
        return [this, make] {
            m_sceneryThread.store(QThread::currentThread());
            return make();
        };
    }
    // The render, watched: the first image.
    SceneRender render(SceneRender render)
    {
        return [this, render](pm::RideSceneView &view, int w, int h) {
            m_asked = true;
            return render(view, w, h);
        };
    }
    // What the series has asked for and not got yet.
    QString awaited() const
    {
        QStringList out;
        if (m_asked && !m_scenery)
            out << QStringLiteral("the scenery");
        if (m_asked && m_forecast && !(m_replySeen && (!m_reply || m_reply->isFinished())))
            out << QStringLiteral("the forecast");
        return out.join(QStringLiteral(", "));
    }
    // Holds the clock of `time` while something asked for has not come.
    void hold(FakeTime &time)
    {
        time.awaited = [this] { return awaited(); };
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall) {
            if (watched == m_sceneryThread.load())
                m_scenery = true; // delivered once this event has been
            auto *reply = qobject_cast<QNetworkReply *>(watched);
            if (reply && m_forecast && m_forecast->isParentOf(reply->url()) && !m_replySeen) {
                m_reply = reply;
                m_replySeen = true;
            }
        }
        return false;
    }

private:
    std::optional<QUrl> m_forecast;
    std::atomic<QObject *> m_sceneryThread = nullptr;
    bool m_asked = false;
    bool m_scenery = false;
    bool m_replySeen = false;
    QPointer<QNetworkReply> m_reply; // finished, then deleted by the controller
};

// Scenery builds that never finish until they are cancelled (the controller going away).
pm::RealScenery::MakeBuild endlessScenery()
{
    return [] {
        return [](const pm::RealTrack &, int, double, const std::atomic<bool> *cancelled) {
            while (!cancelled->load())
                QThread::msleep(5);
            return std::optional<pm::RealScenerySnapshot>();
        };
    };
}

// Scenery builds that deliver a snapshot with 312 buildings and 47 road lines at once.
pm::RealScenery::MakeBuild cannedScenery(std::shared_ptr<std::atomic<int>> asked)
{
    return [asked] {
        return [asked](const pm::RealTrack &track, int revision, double distance, const std::atomic<bool> *) {
            asked->store(int(distance));
            pm::RealScenerySnapshot s;
            s.trackID = track.id();
            s.revision = revision;
            s.description = QStringLiteral("Map + terrain");
            s.buildingCount = 312;
            s.mapRoads.resize(47, {{0, 0}, {1, 1}});
            return std::optional<pm::RealScenerySnapshot>(std::move(s));
        };
    };
}

// A quick stand-in for the 3D render: a picture that depends on what the view shows, so
// consecutive frames differ and nothing is blank.
QImage drawnScene(pm::RideSceneView &view, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const auto &state = view.frameState();
    const int hue = int(std::fmod(state.distance * 7.0, 360.0) + 360) % 360;
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 240));
    sky.setColorAt(1, QColor::fromHsv((hue + 90) % 360, 200, 90 + 40 * state.mode));
    QPainter p(&image);
    p.fillRect(image.rect(), sky);
    p.fillRect(QRect(width / 3, height / 2, width / 3, height / 2), QColor(60, 60, 64));
    return image;
}

// The real render for the first `real` frames, the drawn stand-in after that; with `failAt`
// the frame of that number (0-based) comes back null.
struct SceneCounter
{
    int calls = 0;
    int real = 0;
    int failAt = -1;
    SceneRender render()
    {
        return [this](pm::RideSceneView &view, int w, int h) {
            const int n = calls++;
            if (n == failAt)
                return QImage();
            return n < real ? renderSceneView(view, w, h) : drawnScene(view, w, h);
        };
    }
};

// Standard deviation of the grey values: a blank or flat picture has (almost) none.
double spread(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0, squares = 0;
    const double n = double(grey.width()) * grey.height();
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            sum += line[x];
            squares += double(line[x]) * line[x];
        }
    }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

QStringList filesIn(const QString &folder)
{
    QStringList out = QDir(folder).entryList(QDir::Files, QDir::Name);
    return out;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

std::shared_ptr<const pm::RealTrack> sampleRoute()
{
    return pm::loadGPXTrack(pm::resourceURL(pm::RealTrackSample::fileName), false);
}

// Live sources that deliver weather after a few slices of the event loop.
class ArrivingSources : public RealLifeSources
{
public:
    explicit ArrivingSources(FakeTime &time, double after) : m_time(time), m_after(after) {}
    void update(const std::shared_ptr<const pm::RealTrack> &, double position) override
    {
        asked = position;
        m_from = m_time.t;
    }
    bool ready() const { return asked > 0 && m_time.t >= m_from + m_after; }
    std::optional<pm::RideWeather> weather() const override
    {
        if (!ready())
            return std::nullopt;
        pm::RideWeather w;
        w.temperature = 11.5;
        w.wind = 4.25;
        w.from = 250;
        return w;
    }
    QString weatherStatus() const override { return ready() ? QStringLiteral("Live weather") : QStringLiteral("Loading"); }
    double asked = 0;

private:
    FakeTime &m_time;
    double m_after;
    double m_from = 0;
};


// Slows the main thread's event loop as a machine whose cores are all busy does: whenever the
// loop is about to wait for events or has woken up, the thread is away for `ms` first.
class SlowEventLoop
{
public:
    explicit SlowEventLoop(int ms)
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        auto away = [ms] { QThread::msleep(ms); };
        m_connections = {QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, away),
                         QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, away)};
    }
    ~SlowEventLoop()
    {
        for (const QMetaObject::Connection &c : m_connections)
            QObject::disconnect(c);
    }

private:
    QList<QMetaObject::Connection> m_connections;
};

// Where the rider card's rank shield lies in the overlay of a fresh preview session at the
// snapshot size, and whether an image shows it there: its gold rim and brown face are warm
// colours over the card's navy (without the shield only its small star is).
QRect rankShieldRect(QString *error)
{
    GameServices services;
    services.previewOnly = true;
    services.runDeviceTimer = false;
    Game game(std::move(services));
    OverlayRenderer renderer;
    if (renderer.render(game, snapshotSize, error).isNull())
        return {};
    QQuickItem *card = pm::test::findItem(renderer.overlay(), "riderCard", true);
    QList<QQuickItem *> items = card ? card->childItems() : QList<QQuickItem *>();
    for (int i = 0; i < items.size(); ++i) {
        QQuickItem *item = items[i];
        if (item->inherits("QQuickCanvasItem"))
            return item->mapRectToItem(renderer.overlay(), QRectF(0, 0, item->width(), item->height()))
                .toAlignedRect()
                .adjusted(2, 2, -2, -2);
        items += item->childItems();
    }
    *error = QStringLiteral("The rider card has no shield.");
    return {};
}

// The largest difference of a colour or alpha channel between two images of one size.
int channelsApart(const QImage &a, const QImage &b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            most = std::max({most, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                             std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
    }
    return most;
}

double warmShare(const QImage &image, const QRect &rect)
{
    int warm = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            warm += qRed(p) - qBlue(p) > 40;
        }
    return double(warm) / (rect.width() * rect.height());
}

} // namespace

// The preview modes under Xvfb: the files each writes, their sizes and content, and failures.
class TestPreview : public QObject
{
    Q_OBJECT

    pm::test::QuickWarnings m_logged;
    std::optional<pm::test::QuickWarnings::LogCapture> m_capture;

    void checkPng(const QString &path, QSize size)
    {
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
        QVERIFY2(spread(image) > 8, qPrintable(path + QStringLiteral(" looks blank")));
    }

private slots:
    void initTestCase() { pm::ui::Fonts::load(); }
    // The renderers' engines live and die inside the calls a function makes, after the run has
    // handed over its warnings: one their destruction prints is in the log alone, and fails the
    // function all the same.
    void init() { m_capture.emplace(m_logged); }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_capture.reset();
        m_logged.verify(__FILE__, __LINE__);
    }

    void worldFiles()
    {
        QCOMPARE(worldPreviewFiles().size(), 18);
        QCOMPARE(worldPreviewFiles().mid(0, 4), (QStringList{"vuraz.png", "vuraz.jpg", "dunes.png", "dunes.jpg"}));
        QCOMPARE(worldPreviewFiles().mid(14), (QStringList{"midnight.png", "midnight.jpg", "Pack.png", "Green.png"}));
        QCOMPARE(snapshotFiles(SnapshotSeries::main).size(), 30);
        QCOMPARE(snapshotFiles(SnapshotSeries::main).first(), QStringLiteral("free.png"));
        QCOMPARE(snapshotFiles(SnapshotSeries::main).last(), QStringLiteral("small-setup.png"));
        QCOMPARE(snapshotFiles(SnapshotSeries::traffic),
                 (QStringList{"Setup.png", "Traffic.png", "Cockpit.png", "Cutin.png", "Reported.png", "Traffic-Rewards.png"}));
        QCOMPARE(snapshotFiles(SnapshotSeries::realLife),
                 (QStringList{"Real-Routes.png", "Real-Setup.png", "Real-Ride.png", "Real-Map.png", "Real-Cockpit.png"}));
        QCOMPARE(snapshotSeries("--snapshots"), std::optional(SnapshotSeries::main));
        QCOMPARE(snapshotSeries("--real-previews"), std::optional(SnapshotSeries::realLife));
        QVERIFY(!snapshotSeries("--world-previews"));
        QVERIFY(!snapshotSeries("--Snapshots"));
    }

    // Eighteen files into a folder whose parents do not exist yet; the first world through the
    // real renderer, the rest drawn. Cards are opaque and show the band of their world image.
    void worldPreviews()
    {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("nested/worlds");
        SceneCounter scene;
        scene.real = 1;
        WorldPreviewOptions options;
        options.renderScene = scene.render();
        QList<SceneOutfit> dressed;
        options.dress = [&dressed](pm::RideSceneView &, const SceneOutfit &outfit) { dressed.append(outfit); };
        renderWorldPreviews(folder, options);
        QCOMPARE(filesIn(folder), sorted(worldPreviewFiles()));
        QCOMPARE(dressed.size(), 1);
        QCOMPARE(dressed[0].kit.wheels, pm::RiderKit::Wheels::light);
        QCOMPARE(dressed[0].kit.clubBikeOrDefault(), pm::ClubBike::terraRace);
        QVERIFY(!dressed[0].bikeOnly);
        QCOMPARE(scene.calls, 10); // one frame per world, then Pack and Green

        for (const QString &name : worldPreviewFiles()) {
            const QString path = QDir(folder).filePath(name);
            if (name.endsWith(".png")) {
                checkPng(path, QSize(1280, 720));
                continue;
            }
            QImageReader reader(path);
            QCOMPARE(reader.format(), QByteArray("jpeg"));
            const QImage card = reader.read();
            QCOMPARE(card.size(), QSize(480, 216));
            QVERIFY(!card.hasAlphaChannel());
            QVERIFY2(spread(card) > 8, qPrintable(name));
        }

        // The card is the band y 42 ... 618 of its image, scaled to 480 x 216.
        const QImage full(QDir(folder).filePath("vuraz.png"));
        const QImage card(QDir(folder).filePath("vuraz.jpg"));
        const QImage band = full.copy(0, 42, 1280, 576).scaled(480, 216, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double diff = 0;
        for (int y = 0; y < 216; y += 4)
            for (int x = 0; x < 480; x += 4) {
                const QColor a = band.pixelColor(x, y), b = card.pixelColor(x, y);
                diff += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            }
        QVERIFY2(diff / (120 * 54 * 3) < 12, qPrintable(QString::number(diff / (120 * 54 * 3))));
        // Against the whole image squeezed, the band is clearly different.
        const QImage squeezed = full.scaled(480, 216, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double other = 0;
        for (int y = 0; y < 216; y += 4)
            for (int x = 0; x < 480; x += 4) {
                const QColor a = squeezed.pixelColor(x, y), b = card.pixelColor(x, y);
                other += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            }
        QVERIFY(other > diff * 2);

        // A second run replaces every file: none is left as it was before.
        for (const QString &name : worldPreviewFiles()) {
            QFile stale(QDir(folder).filePath(name));
            QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(stale.write("stale"), 5);
        }
        scene.real = 0;
        renderWorldPreviews(folder, options);
        QCOMPARE(filesIn(folder), sorted(worldPreviewFiles()));
        for (const QString &name : worldPreviewFiles())
            QVERIFY2(!QImage(QDir(folder).filePath(name)).isNull(), qPrintable(name));
    }

    // The pack of the "Pack" image: seven riders ahead, lanes from the lane table with the
    // clashes resolved, the first in green.
    void pack()
    {
        const auto poses = worldPreviewPack(pm::RideWorld(pm::RideWorld::Kind::vuraz), 216);
        QCOMPARE(int(poses.size()), 7);
        const float gaps[] = {3.1f, 1.3f, 5.3f, 7.0f, 10.0f, 9.0f, 15.0f};
        const float lanes[] = {0.42f, -0.65f, 2.52f, -1.70f, -2.68f, 0.42f, -0.65f};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(poses[i].id, QString::number(i));
            QCOMPARE(poses[i].name, QStringLiteral("Rider %1").arg(i));
            QVERIFY(std::abs(poses[i].gap - gaps[i]) < 1e-3f);
            QCOMPARE(poses[i].lane, lanes[i]);
            QCOMPARE(poses[i].green, i == 0);
        }
        QCOMPARE(poses[0].color, 0x11DF63u);
        QCOMPARE(poses[1].color, 0xE83982u);
        QCOMPARE(poses[2].model, pm::ClubBike(pm::ClubBike::backroadAL));
        // Far from the viewer nobody is drawn.
        QVERIFY(worldPreviewPack(pm::RideWorld(pm::RideWorld::Kind::vuraz), 2000).empty());
    }

    // The card alone: the interface background behind a transparent band stays opaque.
    void cardIsOpaque()
    {
        QImage clear(1280, 720, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        const QImage card = worldCard(clear);
        QCOMPARE(card.size(), QSize(480, 216));
        QCOMPARE(card.pixelColor(240, 100).alpha(), 255);
        QCOMPARE(card.pixel(240, 100), QColor::fromRgbF(0.045f, 0.085f, 0.15f).rgb());
    }

    // The overlay over the scene, pixel by pixel: its colour plus what its alpha leaves of the
    // scene. That holds for the colour subpixel text leaves beside a glyph with an alpha of 0 on
    // the overlay's transparent background, which QPainter composed one way or the other
    // depending on how its thread pool split the picture: the same overlay came out 50 levels
    // apart at a few glyph edges of the map's credits from one run to the next.
    void composeAddsTheOverlay_data()
    {
        QTest::addColumn<QRgb>("over");
        QTest::addColumn<QRgb>("under");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("text fringe") << qRgba(0, 4, 50, 0) << qRgb(107, 114, 120) << qRgb(107, 118, 170);
        QTest::newRow("half") << qRgba(64, 32, 0, 128) << qRgb(200, 100, 50) << qRgb(164, 82, 25);
        QTest::newRow("opaque") << qRgb(10, 20, 30) << qRgb(200, 100, 50) << qRgb(10, 20, 30);
        QTest::newRow("nothing") << qRgba(0, 0, 0, 0) << qRgb(200, 100, 50) << qRgb(200, 100, 50);
        QTest::newRow("bright fringe") << qRgba(0, 0, 90, 0) << qRgb(10, 20, 200) << qRgb(10, 20, 255);
    }
    void composeAddsTheOverlay()
    {
        QFETCH(QRgb, over);
        QFETCH(QRgb, under);
        QFETCH(QRgb, expected);
        const QSize size(640, 64);
        QImage scene(size, QImage::Format_ARGB32_Premultiplied);
        scene.fill(under);
        QImage overlay(size, QImage::Format_ARGB32_Premultiplied);
        overlay.fill(over);
        const QImage out = composePreview(scene, overlay, size);
        for (const QPoint p : {QPoint(0, 0), QPoint(7, 3), QPoint(333, 31), QPoint(639, 63)})
            QCOMPARE(QColor(out.pixel(p)), QColor::fromRgba(expected));
    }

    // A render that fails ends the run: the files before it stay, no file is written for it or
    // after it.
    void failedRender_data()
    {
        QTest::addColumn<int>("failAt");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first") << 0 << QStringList{};
        QTest::newRow("third world") << 2 << QStringList{"vuraz.png", "vuraz.jpg", "dunes.png", "dunes.jpg"};
        QTest::newRow("green") << 9 << worldPreviewFiles().mid(0, 17);
    }
    void failedRender()
    {
        QFETCH(int, failAt);
        QFETCH(QStringList, expected);
        QTemporaryDir tmp;
        SceneCounter scene;
        scene.failAt = failAt;
        WorldPreviewOptions options;
        options.renderScene = scene.render();
        QVERIFY_THROWS_EXCEPTION(PreviewError, renderWorldPreviews(tmp.path(), options));
        QCOMPARE(filesIn(tmp.path()), sorted(expected));
    }

    // An image that cannot be written whole (a full disk; here a file size limit of 2 KiB) is
    // reported and the old file stays byte for byte; small (below the 16 KiB a buffered device
    // holds back until it is closed) and large images.
    void fullDiskKeepsTheOldImage_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("minBytes");
        QTest::addColumn<int>("maxBytes");
        QTest::newRow("small") << 40 << 2048 << 16384;
        QTest::newRow("large") << 400 << 16384 << 100000000;
    }
    void fullDiskKeepsTheOldImage()
    {
        QFETCH(int, side);
        QFETCH(int, minBytes);
        QFETCH(int, maxBytes);
        QImage image(side, side, QImage::Format_ARGB32);
        quint32 noise = 1;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.setPixel(x, y, (noise = noise * 1664525u + 1013904223u) | 0xff000000u);
        QTemporaryDir tmp;
        const QString path = tmp.filePath("vuraz.png");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old image");
        old.close();

        const QByteArray said = pm::test::underFileSizeLimit(2048, [&]() -> QByteArray {
            try {
                writePreviewImage(image, path, "png");
                return "written";
            } catch (const PreviewError &e) {
                return e.text().toUtf8();
            }
        });
        QCOMPARE(said, ("The file “" + path + "” could not be written: File too large").toUtf8());
        QCOMPARE(filesIn(tmp.path()), QStringList{"vuraz.png"});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the old image"));
        old.close();

        writePreviewImage(image, path, "png"); // without the limit
        QVERIFY(QFileInfo(path).size() > minBytes);
        QVERIFY(QFileInfo(path).size() < maxBytes);
    }

    // A preview run takes no lock: what a killed run left of an image goes as the image is
    // written again, and nothing else in the rider's folder changes.
    void killedRunLeavesNothingOfItsImage()
    {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        QTemporaryDir tmp;
        const QString path = tmp.filePath("vuraz.png");
        const pm::test::BesideFiles beside(
            tmp.path(), [&] { return pm::test::killedAtFileSizeLimit(64, [&] { writePreviewImage(image, path, "PNG"); }); },
            QStringLiteral("vuraz.png"));
        QVERIFY2(beside.failure().isEmpty(), qPrintable(beside.failure()));

        writePreviewImage(image, path, "PNG");
        const QStringList wrong = beside.wrong({QStringLiteral("vuraz.png")});
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
        QCOMPARE(QImage(path).size(), image.size());
    }

    void blankRenderFails()
    {
        QTemporaryDir tmp;
        WorldPreviewOptions options;
        options.renderScene = [](pm::RideSceneView &, int w, int h) {
            QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            return image;
        };
        try {
            renderWorldPreviews(tmp.path(), options);
            QFAIL("no error");
        } catch (const PreviewError &e) {
            QVERIFY2(e.text().contains("vuraz"), e.what());
        }
        QVERIFY(filesIn(tmp.path()).isEmpty());
    }

    void folderCannotBeMade()
    {
        QTemporaryDir tmp;
        QFile file(tmp.filePath("plain"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        WorldPreviewOptions options;
        options.renderScene = SceneCounter().render();
        QVERIFY_THROWS_EXCEPTION(PreviewError, renderWorldPreviews(tmp.filePath("plain/sub"), options));
        SnapshotOptions snap;
        snap.renderScene = drawnScene;
        QVERIFY_THROWS_EXCEPTION(PreviewError, renderSnapshots(SnapshotSeries::traffic, tmp.filePath("plain/sub"), snap));
        QCOMPARE(filesIn(tmp.path()), QStringList{"plain"});
    }

    // Each series writes its images in order; the screens this application does not have are
    // skipped, everything else is written at its size.
    void series_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<QStringList>("skipped");
        QTest::newRow("main") << int(SnapshotSeries::main) << QStringList{"online", "friends-login"};
        QTest::newRow("traffic") << int(SnapshotSeries::traffic) << QStringList{};
        QTest::newRow("real life") << int(SnapshotSeries::realLife) << QStringList{};
    }
    void series()
    {
        QFETCH(int, series);
        QFETCH(QStringList, skipped);
        for (QString &s : skipped)
            s += ".png";
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("a/b");
        FakeTime time;
        SceneCounter scene;
        scene.real = 1;
        SnapshotOptions options;
        options.renderScene = scene.render();
        options.waits = time.waits();
        options.sceneryBuild = endlessScenery();
        const SnapshotRun run = renderSnapshots(SnapshotSeries(series), folder, options);
        QVERIFY2(run.warnings.isEmpty(), qPrintable(run.warnings.join('\n')));
        // Only the online screens may still be missing, and only while no folder provides them.
        const QList<pm::Sheet> panels{pm::Sheet::Online, pm::Sheet::Friends};
        for (int k = int(skipped.size()) - 1; k >= 0; --k)
            if (k < panels.size() && pm::screens::ScreenSlots::filled(panels.at(k)))
                skipped.removeAt(k);
        QCOMPARE(run.skipped, skipped);
        QStringList expected = snapshotFiles(SnapshotSeries(series));
        for (const QString &s : skipped)
            expected.removeOne(s);
        QCOMPARE(run.written, expected);
        QCOMPARE(filesIn(folder), sorted(expected));
        for (const QString &name : expected) {
            const bool compact = name.startsWith("small-");
            const QString path = QDir(folder).filePath(name);
            checkPng(path, compact ? compactSize : snapshotSize);
            // The overlay's dark cards lie over the bright scene: the HUD's power card at the top
            // left, the result card in the middle, or the setup panel. The power card's point is taken on
            // the HUD's canvas; the image holds the window's content only.
            const QImage image(path);
            const double s = std::min({image.width() / 1170.0, image.height() / 715.0, 1.3});
            const int hudCard = qGray(image.pixel(qRound(100 * s), qRound(40 * s)));
            const int middle = qGray(image.pixel(image.width() / 2, image.height() / 2));
            // The setup panel's card is 828 wide and centred; its own padding at mid-height is
            // card, whatever the open screen draws in the middle.
            const int panelEdge = qGray(image.pixel(image.width() / 2 - 404, image.height() / 2));
            QVERIFY2(std::min({hudCard, middle, panelEdge}) < 90, qPrintable(name));
            QVERIFY2(qGray(image.pixel(image.width() / 2, image.height() - 4)) > 30, qPrintable(name));
        }
        if (SnapshotSeries(series) == SnapshotSeries::realLife) {
            // Nothing arrives: the series waited out its deadline and reports no scenery or weather.
            QVERIFY(time.t >= 1000 + 35);
            QCOMPARE(run.line, QString::fromUtf8("Hamburg %1 m Loading scenery\u2026 buildings 0 roads 0 Weather unavailable \u00b7 calm 0 m/s")
                                   .arg(shortestNumber(sampleRoute()->length())));
        } else {
            QVERIFY(run.line.isEmpty());
        }
    }

    // A series made twice, the second time with the event loop slowed down: every image is the
    // same. The overlay is taken when it has settled (every Canvas painted, the animations
    // played on a clock of its own), not after some time. The ride view "free", the overlay's
    // first picture, shows the rider card's rank shield.
    //
    // Same means: no channel of a pixel more than 4 levels apart. Qt Quick's distance-field text
    // comes out up to 3 levels off at some glyph edges depending on what the process drew
    // before (the first series of a process against the next one, and now and then under load;
    // with natively rendered text the two series are byte-equal). Each preview run is a process
    // of its own and writes the same bytes every time. A missing Canvas or an animation caught
    // half-way is tens of levels off.
    //
    // Each series is a test function of its own: Qt Test gives a function 300 s for all its rows.
    void mainImagesDoNotDependOnTheLoad() { imagesDoNotDependOnTheLoad(SnapshotSeries::main); }
    void trafficImagesDoNotDependOnTheLoad() { imagesDoNotDependOnTheLoad(SnapshotSeries::traffic); }
    void realLifeImagesDoNotDependOnTheLoad() { imagesDoNotDependOnTheLoad(SnapshotSeries::realLife); }

private:
    void imagesDoNotDependOnTheLoad(SnapshotSeries series)
    {
        QTemporaryDir tmp;
        auto make = [&](const QString &name, QString *missed) {
            SnapshotOptions options;
            options.renderScene = drawnScene;
            options.sceneryBuild = endlessScenery();
            // The Real Life series rides once its scenery and weather are in.
            Arrivals arrivals;
            FakeTime time;
            if (series == SnapshotSeries::realLife) {
                options.waits = time.waits();
                options.realLife = std::make_shared<ArrivingSources>(time, 2.0);
                options.sceneryBuild = arrivals.scenery(cannedScenery(std::make_shared<std::atomic<int>>(0)));
                options.renderScene = arrivals.render(drawnScene);
                arrivals.hold(time);
            }
            const QStringList written = renderSnapshots(series, tmp.filePath(name), options).written;
            *missed = time.missed;
            return written;
        };
        QString missed;
        const QStringList calm = make(QStringLiteral("calm"), &missed);
        QVERIFY2(missed.isEmpty(), qPrintable("Never came: " + missed));
        QStringList busy;
        {
            SlowEventLoop slow(70);
            busy = make(QStringLiteral("busy"), &missed);
        }
        QVERIFY2(missed.isEmpty(), qPrintable("Never came under load: " + missed));
        QCOMPARE(busy, calm);
        QStringList differ;
        for (const QString &name : calm) {
            const QImage a = QImage(tmp.filePath("calm/" + name)).convertToFormat(QImage::Format_ARGB32);
            const QImage b = QImage(tmp.filePath("busy/" + name)).convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(!a.isNull() && a.size() == b.size(), qPrintable(name));
            const int apart = channelsApart(a, b);
            if (apart > 4)
                differ << QStringLiteral("%1 (%2 levels)").arg(name).arg(apart);
        }
        QVERIFY2(differ.isEmpty(), qPrintable("Different under load: " + differ.join(", ")));

        if (series == SnapshotSeries::main) {
            QString error;
            const QRect shield = rankShieldRect(&error);
            QVERIFY2(!shield.isEmpty(), qPrintable(error));
            for (const char *run : {"calm", "busy"}) {
                const QImage ride(tmp.filePath(QString::fromLatin1(run) + "/free.png"));
                QVERIFY2(warmShare(ride, shield) > 0.1, run);
            }
        }
    }

private slots:
    // With sources that deliver, the Real Life series stops waiting when both have arrived and
    // reports what they hold.
    void realLifeLine()
    {
        QTemporaryDir tmp;
        Arrivals arrivals;
        FakeTime time;
        arrivals.hold(time);
        SnapshotOptions options;
        options.renderScene = arrivals.render(drawnScene);
        options.waits = time.waits();
        auto sources = std::make_shared<ArrivingSources>(time, 2.0);
        options.realLife = sources;
        auto sceneryAsked = std::make_shared<std::atomic<int>>(0);
        options.sceneryBuild = arrivals.scenery(cannedScenery(sceneryAsked));
        const SnapshotRun live = renderSnapshots(SnapshotSeries::realLife, tmp.path(), options);
        QVERIFY2(time.missed.isEmpty(), qPrintable("Never came: " + time.missed));
        QCOMPARE(sources->asked, 1790.0);
        QCOMPARE(sceneryAsked->load(), 1790);
        QVERIFY(time.t >= 1000 + 2);
        QVERIFY(time.t < 1000 + 35);
        QCOMPARE(live.line, QStringLiteral("Hamburg %1 m Map + terrain buildings 312 roads 47 Live weather 4.25 m/s")
                                .arg(shortestNumber(sampleRoute()->length())));
    }

    // A preview-only session's clock stands still, so that a picture never shows how long the
    // ones before it took: the crank turned between two pictures taken within 0.25 s of each
    // other (the traffic series' "Reported" on an idle machine), and a message would go away
    // after its seconds.
    void previewClockStandsStill()
    {
        GameServices services;
        services.previewOnly = true;
        services.runDeviceTimer = false;
        Game game(std::move(services));
        const double start = game.now();
        // Until the system's uptime clock, the one a session otherwise runs on, has moved on.
        const pm::devices::SystemUptimeClock &uptime = pm::devices::SystemUptimeClock::instance();
        const double then = uptime.now();
        QVERIFY(pm::test::waitFor([&] { return uptime.now() > then; }));
        QCOMPARE_EQ(game.now(), start); // exactly: a tick is a few microseconds of a large uptime
    }

    // The "workout" image: the demo ERG ride stepped 685 s in shows its own time and power in the
    // HUD, as drawn.
    void workoutImageShowsTheRide()
    {
        GameServices services;
        services.previewOnly = true;
        services.runDeviceTimer = false;
        Game game(std::move(services));
        game.setMode(pm::Mode::workout);
        game.startRide();
        game.stepDemo(685);
        OverlayRenderer renderer;
        QString error;
        QVERIFY2(!renderer.render(game, snapshotSize, &error).isNull(), qPrintable(error));
        QQuickItem *tile = pm::test::findItem(renderer.overlay(), "timeTile", true);
        QVERIFY(tile);
        QCOMPARE(tile->property("value").toString(), QStringLiteral("11:25"));
        QQuickItem *watts = pm::test::findItem(renderer.overlay(), "watts", true);
        QVERIFY(watts);
        QCOMPARE(watts->property("text").toString(), QString::number(game.ride().watts));
        QVERIFY(game.ride().watts > 0);
    }

    // "--real-previews" with the controller's own live weather against a forecast service on
    // 127.0.0.1: the series stops waiting once scenery and weather are in, the ride carries the
    // weather, and the line reports it.
    void realLifeLiveWeather()
    {
        FakeElevationServer forecast([](const FakeElevationServer::Request &, int) {
            const QByteArray now = QByteArray::number(QDateTime::currentSecsSinceEpoch());
            return FakeElevationServer::ok("{\"latitude\":53.5,\"current_units\":{},\"current\":{\"time\":" + now
                                           + ",\"interval\":900,\"temperature_2m\":11.5,\"surface_pressure\":1008.2,"
                                             "\"precipitation\":1.8,\"cloud_cover\":88,\"wind_speed_10m\":4.5,"
                                             "\"wind_direction_10m\":250,\"weather_code\":63,\"is_day\":1}}");
        });
        QTemporaryDir tmp;
        Arrivals arrivals(forecast.origin());
        FakeTime time;
        arrivals.hold(time);
        SnapshotOptions options;
        options.renderScene = arrivals.render(drawnScene);
        options.waits = time.waits();
        pm::WeatherSettings weather;
        weather.origin = forecast.origin();
        weather.timeoutMs = pm::test::waitLimitMs; // the answer may be slow in coming on a loaded machine
        options.weather = weather;
        options.sceneryBuild = arrivals.scenery(cannedScenery(std::make_shared<std::atomic<int>>(0)));
        const SnapshotRun run = renderSnapshots(SnapshotSeries::realLife, tmp.path(), options);
        QVERIFY2(run.warnings.isEmpty(), qPrintable(run.warnings.join('\n')));
        QVERIFY2(time.missed.isEmpty(), qPrintable("Never came: " + time.missed));
        QCOMPARE(forecast.requests().size(), 1);
        QVERIFY(forecast.requests().first().target.startsWith("/v1/forecast?latitude=53."));
        QVERIFY2(time.t < 1000 + 35, qPrintable(QString::number(time.t)));
        QCOMPARE(run.line, QStringLiteral("Hamburg %1 m Map + terrain buildings 312 roads 47 Open-Meteo 4.5 m/s")
                               .arg(shortestNumber(sampleRoute()->length())));
        const QString shots = qEnvironmentVariable("PM_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QFile::remove(QDir(shots).filePath("Real-Ride-weather.png"));
            QFile::copy(QDir(tmp.path()).filePath("Real-Ride.png"), QDir(shots).filePath("Real-Ride-weather.png"));
        }
    }

    // A sample route that fails or never arrives: the error, and no image at all.
    void realLifeRouteFails_data()
    {
        QTest::addColumn<bool>("never");
        QTest::addColumn<QString>("message");
        QTest::newRow("invalid") << false << "The sample route could not be loaded";
        QTest::newRow("timed out") << true << "The request timed out.";
    }
    void realLifeRouteFails()
    {
        QFETCH(bool, never);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        FakeTime time;
        SnapshotOptions options;
        options.renderScene = drawnScene;
        options.waits = time.waits();
        options.loadRoute = [never](SnapshotOptions::RouteDone done) {
            if (never)
                return; // the load never comes back
            QTimer::singleShot(0, [done] {
                try {
                    done(pm::loadGPXTrack(QUrl::fromLocalFile("/nonexistent/x.gpx"), false), {});
                } catch (const std::exception &e) {
                    done(nullptr, QString::fromUtf8(e.what()));
                }
            });
        };
        try {
            renderSnapshots(SnapshotSeries::realLife, tmp.path(), options);
            QFAIL("no error");
        } catch (const PreviewError &e) {
            QVERIFY2(e.text().startsWith(message), e.what());
        }
        QVERIFY(filesIn(tmp.path()).isEmpty());
    }

    void shortestNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 5000.0 << "5000";
        QTest::newRow("fraction") << 7421.356 << "7421.356";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("exponent") << 100000.0 << "1e+05";
    }
    void shortestNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(shortestNumber(value), text);
    }

    // The desktop previews write their five images into a new folder; a folder that cannot be
    // made ends the run with 1 and writes nothing.
    void desktopPreviews()
    {
        QTemporaryDir tmp;
        const QSettings settings(tmp.filePath("settings.ini"), QSettings::IniFormat);
        QCOMPARE(runPreview("--desktop-previews", tmp.filePath("out/desktop"), settings), 0);
        QCOMPARE(filesIn(tmp.filePath("out/desktop")).size(), 5);
        QFile blocker(tmp.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(runPreview("--desktop-previews", tmp.filePath("file/sub"), settings), 1);
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pm::setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    TestPreview test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preview.moc"

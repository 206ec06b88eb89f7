#include "earth/EarthSession.h"
#include "earth/RealLifePane.h"
#include "earth/RealLifeTexts.h"
#include "earth/EarthMap.h"
#include "earth/TrackMapView.h"
#include "earth/EarthChips.h"
#include "earth/EarthRide.h"
#include "earth/EarthRiders.h"
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealScenerySnapshot.h"
#include "reallife/RealTrack.h"
#include "reallife/RealTrackError.h"
#include "reallife/RealTrackStore.h"
#include "reallife/TrackMap.h"
#include "ride/Ride.h"
#include "ride/Rider.h"
#include "ride/Workout.h"
#include "support/FifoFeed.h"
#include "support/FileDialogs.h"
#include "support/FolderContents.h"
#include "support/ModelTesters.h"
#include "support/QuickHarness.h"
#include "support/QuickItems.h"
#include "support/TestSupport.h"
#include "ui/FakeFilePicker.h"
#include "ui/FileFolders.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainterPath>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <sys/stat.h>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_EarthPlugin)

using namespace pm;
using namespace pm::earth;

namespace {

// The session as the pane sees it, recording what the pane asks of it.
class FakeEarthSession : public EarthSession
{
public:
    RideWorld current = RideWorld(RideWorld::Kind::alpine);
    bool live = false;
    QStringList removed;
    QStringList selected;
    int worldsShown = 0;

    RideWorld world() const override { return current; }
    bool preview() const override { return inPreview; }
    bool inPreview = true;
    bool liveEarth() const override { return live; }
    void setLiveEarth(bool on) override
    {
        live = on;
        emit changed();
    }
    void selectWorld(const RideWorld &world) override { selected.append(world.rawValue()); }
    void routeRemoved(const RealTrack &route) override { removed.append(route.id()); }
    std::shared_ptr<const RealTrackStore> routeStore() const override { return routes; }
    std::shared_ptr<const RealTrackStore> routes; // the case's own folder
    void showWorlds() override { ++worldsShown; }
    void openRoutes() override { opened.append(QStringLiteral("Real Life")); }
    void openOnline() override { opened.append(QStringLiteral("Online")); }
    QStringList opened;
    const Ride &ride() const override { return theRide; }
    QString weatherStatus() const override { return status; }
    QString sceneryStatus() const override { return scenery; }
    std::shared_ptr<const RealScenerySnapshot> scenerySnapshot() const override { return snapshot; }
    bool canRideOnline() const override { return online; }
    QString room() const override { return roomCode; }
    QString roomLabel() const override { return roomCode.toUpper(); }
    bool shareLocation() const override { return sharing; }
    void setShareLocation(bool on) override
    {
        sharing = on;
        emit changed();
    }
    QList<RealLocation> locations() const override { return others; }
    QList<RealLocation> others;
    bool online = false;
    QString roomCode;
    bool sharing = false;
    bool rideIsLive() const override { return true; }
    bool expandedMap() const override { return map; }
    void setExpandedMap(bool on) override { map = on; emit changed(); }
    Ride theRide;
    QString status = QStringLiteral("Weather off");
    QString scenery = QStringLiteral("GPX only");
    std::shared_ptr<const RealScenerySnapshot> snapshot;
    bool map = false;
};

const QByteArray source = R"(
import QtQuick
import QtQuick.Window
import Pedalmoor.Ui as Ui
import Pedalmoor.Earth
Window {
    id: window
    width: 940; height: 600
    color: "#0b1626"
    required property EarthSession session
    property url nextFile
    property int chosen: 0
    RealLifeScreen {
        id: screen
        objectName: "screen"
        anchors.fill: parent
        anchors.margins: 16
        session: window.session
        chooser: Ui.FileChooser { onAsked: { window.chosen += 1; screen.pane.importFile(window.nextFile) } }
    }
}
)";

// The sample route's bytes, copied out of the program.
QByteArray sampleBytes()
{
    QString path = resourceURL(RealTrackSample::fileName).toString();
    if (path.startsWith(QStringLiteral("qrc:")))
        path.replace(0, 3, QString());
    else
        path = resourceURL(RealTrackSample::fileName).toLocalFile();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A ride on the sample route, `distance` metres in.
Ride sampleRide(double distance)
{
    Rider rider;
    Ride ride = Ride::make(rider, RideWorld::route(loadGPXTrack(resourceURL(RealTrackSample::fileName), false)), 0,
                           RideInput::demo, Mode::free, Workout{}, 1);
    ride.distance = distance;
    return ride;
}

// A made-up street grid around the rider, `distance` metres along the route: lines every 70 m
// east and north within 500 m, and one diagonal.
RealScenerySnapshot streetsAround(const RealTrack &track, double distance)
{
    const RealTrack::Pose pose = track.pose(distance);
    const double e0 = pose.position.x, n0 = -pose.position.z;
    RealScenerySnapshot snapshot;
    snapshot.areaLabel = QStringLiteral("St. Georg");
    for (double d = -490; d <= 490; d += 70) {
        snapshot.mapRoads.push_back({{e0 + d, n0 - 500}, {e0 + d + 20, n0}, {e0 + d, n0 + 500}});
        snapshot.mapRoads.push_back({{e0 - 500, n0 + d}, {e0 + 500, n0 + d + 15}});
    }
    snapshot.mapRoads.push_back({{e0 - 400, n0 - 300}, {e0 + 400, n0 + 300}});
    snapshot.mapRoads.push_back({{e0, n0}}); // a lone point draws nothing
    return snapshot;
}

// Riders sharing their position at these distances along the route.
QList<RealLocation> ridersAlong(const std::shared_ptr<const RealTrack> &track, const QList<double> &distances)
{
    static const QStringList names{QStringLiteral("Mara Lindqvist"), QStringLiteral("Jonas Oberhollenzer-Brandt"),
                                   QStringLiteral("Ada")};
    QList<RealLocation> out;
    for (int i = 0; i < distances.size(); ++i) {
        const RealTrack::Pose pose = track->pose(distances[i]);
        const GeoPoint at = track->map().geoPoint({pose.position.x, -pose.position.z}, 0);
        out.append({QStringLiteral("r%1").arg(i), names[i % names.size()], at.latitude, at.longitude, track->id()});
    }
    return out;
}

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

} // namespace

class TestRealLifeScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::QuickHarness> ui;
    std::unique_ptr<FakeEarthSession> session;
    std::unique_ptr<QTemporaryDir> routesFolder;
    QTemporaryDir files;

    RealLifePane *pane() { return ui->item(QStringLiteral("screen"))->property("pane").value<RealLifePane *>(); }
    void waitIdle() { QTRY_VERIFY(!pane()->busy()); }
    void shot(const QString &name) { QVERIFY(test::screenshot(ui->window.get(), name + QStringLiteral(".png"))); }
    qreal top(const char *name) { return ui->item(QString::fromLatin1(name))->mapToScene({0, 0}).y(); }
    qreal bottom(const char *name)
    {
        QQuickItem *item = ui->item(QString::fromLatin1(name));
        return item->mapToScene({0, item->height()}).y();
    }
    // Whether a tip or label showing `text` is on screen, popups included.
    bool showsText(const QString &text)
    {
        QQuickItem *root = ui->window->contentItem();
        while (root->parentItem())
            root = root->parentItem();
        std::function<bool(QQuickItem *)> shows = [&](QQuickItem *i) {
            if (!i->isVisible())
                return false;
            if (i->property("text").toString() == text)
                return true;
            const auto children = i->childItems();
            return std::any_of(children.begin(), children.end(), shows);
        };
        return shows(root);
    }
    // Whether the named item shows a drawing: more than one colour inside its bounds.
    bool drawn(const char *name)
    {
        QQuickItem *item = ui->item(QString::fromLatin1(name));
        if (!item || !item->isVisible() || item->width() < 2 || item->height() < 2)
            return false;
        const QImage frame = ui->window->grabWindow();
        const qreal dpr = frame.devicePixelRatio();
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QRect pixels = QRectF(box.topLeft() * dpr, box.size() * dpr).toRect() & frame.rect();
        QSet<QRgb> colours;
        for (int y = pixels.top(); y <= pixels.bottom(); y += 2)
            for (int x = pixels.left(); x <= pixels.right(); x += 2)
                colours.insert(frame.pixel(x, y));
        return colours.size() > 1;
    }
    void drop(const QList<QUrl> &urls, bool release = true)
    {
        auto *mime = new QMimeData;
        mime->setUrls(urls);
        const QPointF at(470, 300);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, {});
        QGuiApplication::sendEvent(ui->window.get(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, {});
        QGuiApplication::sendEvent(ui->window.get(), &move);
        if (release) {
            QDropEvent dropped(at, Qt::CopyAction, mime, Qt::LeftButton, {});
            QGuiApplication::sendEvent(ui->window.get(), &dropped);
        }
        m_mimes.emplace_back(mime);
    }
    std::vector<std::unique_ptr<QMimeData>> m_mimes;
    // The window's colour at the centre of the n-th other rider on a route map.
    QColor markColour(const char *name, int n)
    {
        auto *map = qobject_cast<TrackMapView *>(ui->item(QString::fromLatin1(name)));
        const auto track = map->property("route").value<std::shared_ptr<const RealTrack>>();
        const TrackMapView::Frame f = TrackMapView::frame(map->width(), map->height(), *track,
                                                          map->property("distance").toDouble(),
                                                          map->property("overview").toBool());
        const auto marks = TrackMapView::riderMarks(session->others, track->map(), f);
        const QImage frame = ui->window->grabWindow();
        const QPointF at = map->mapToScene(marks[std::size_t(n)].at) * frame.devicePixelRatio();
        return frame.pixelColor(at.toPoint());
    }
    // The sheet's view of the ride.
    EarthRide *ride()
    {
        return ui->window->findChild<EarthRide *>();
    }
    // The window's colour on the world map at a longitude and latitude.
    QColor worldColour(double longitude, double latitude)
    {
        QQuickItem *map = ui->item(QStringLiteral("atlasWorldMap"));
        const double W = map->width(), H = map->height(), M = std::min(2.35 * H, W);
        const QPointF at(W / 2 + M * longitude / 360, H / 2 - M * (latitude - 10) / 360);
        const QImage frame = ui->window->grabWindow();
        return frame.pixelColor((map->mapToScene(at) * frame.devicePixelRatio()).toPoint());
    }

private slots:
    void initTestCase()
    {
        ui::Fonts::load();
        QVERIFY(files.isValid());
    }
    void init()
    {
        ui = std::make_unique<test::QuickHarness>();
        session = std::make_unique<FakeEarthSession>();
        routesFolder = std::make_unique<QTemporaryDir>();
        session->routes = std::make_shared<RealTrackStore>(routesFolder->filePath(QStringLiteral("Tracks")));
    }
    void cleanup()
    {
        // The harness fails the function on a QML warning, one at its teardown too.
        ui.reset();
        m_mimes.clear();
        session.reset();
    }

    // A new rider: the empty pane, the sample route, a file through the dialog, a bad file, a
    // drop of three files, then the removal of the selected route.
    void newRiderPath()
    {
        QVERIFY(ui->open(source, {{"session", QVariant::fromValue(static_cast<EarthSession *>(session.get()))}}));
        test::ModelTesters models;
        models.watch(pane(), "routes");
        QVERIFY(ui->shown("emptyHint"));
        QVERIFY(ui->shown("emptyState"));
        QVERIFY(drawn("emptyWorldMap"));
        QVERIFY(ui->shown("footerCredits"));
        QVERIFY(!ui->shown("footerMessage"));
        shot(QStringLiteral("reallife-empty"));

        // "Try Hamburg": the sample route from the program's resources, stored and selected.
        ui->click("trySampleButton");
        QVERIFY(pane()->busy());
        QVERIFY(!ui->item("importButton")->isEnabled());
        QVERIFY(!pane()->handleDrop({QUrl::fromLocalFile(files.filePath("x.gpx"))})); // refused while busy
        waitIdle();
        QVERIFY2(!pane()->hasMessage(), qPrintable(pane()->message()));
        QCOMPARE(pane()->selectedName(), RealTrackSample::routeName);
        QCOMPARE(pane()->routes()->rowCount(), 1);
        QCOMPARE(int(session->routes->list().size()), 1);
        QVERIFY(ui->shown("routeDetail"));
        QVERIFY(!ui->shown("emptyHint"));
        QVERIFY(ui->text("selectedStats").contains(QStringLiteral("   ↑ ")));
        const QString hamburg = pane()->selected()->id();
        QVERIFY(drawn("routeProfile"));
        // Top to bottom: the map, the length and climb beside the height note, the profile.
        QVERIFY(ui->shown("selectedNote"));
        QCOMPARE_LE(bottom("routeMap"), top("selectedStats"));
        QCOMPARE_LE(bottom("selectedStats"), top("routeProfile"));
        QCOMPARE_LE(bottom("selectedNote"), top("routeProfile"));
        shot(QStringLiteral("reallife-hamburg"));

        // The file dialog path: the same route under another file name stays one entry.
        const QByteArray gpx = sampleBytes();
        QVERIFY(!gpx.isEmpty());
        ui->window->setProperty("nextFile", QUrl::fromLocalFile(write(files, "Evening loop.GPX", gpx)));
        ui->click("importButton");
        QCOMPARE(ui->window->property("chosen").toInt(), 1);
        waitIdle();
        QCOMPARE(pane()->routes()->rowCount(), 1);
        QCOMPARE(pane()->selectedName(), QStringLiteral("Evening loop"));
        QCOMPARE(pane()->selected()->id(), hamburg);

        // Bad files: their messages replace the credits; the selection stays.
        ui->window->setProperty("nextFile", QUrl::fromLocalFile(write(files, "notes.txt", "hello")));
        ui->click("importButton");
        waitIdle();
        QCOMPARE(ui->text("footerMessage"), realTrackErrorMessage(RealTrackError::format));
        QVERIFY(ui->shown("footerMessage"));
        QVERIFY(!ui->shown("footerCredits"));
        QCOMPARE(pane()->selected()->id(), hamburg);
        shot(QStringLiteral("reallife-bad-file"));
        QDir(files.path()).mkdir(QStringLiteral("folder.gpx"));
        ui->window->setProperty("nextFile", QUrl::fromLocalFile(files.filePath("folder.gpx")));
        ui->click("importButton");
        waitIdle();
        QCOMPARE(ui->text("footerMessage"), realTrackErrorMessage(RealTrackError::limits));
        ui->window->setProperty("nextFile", QUrl(QStringLiteral("https://example.com/route.gpx")));
        ui->click("importButton");
        waitIdle();
        QCOMPARE(ui->text("footerMessage"), realTrackErrorMessage(RealTrackError::format));
        QTRY_VERIFY(pm::test::findItem(ui->window->contentItem(), "route_0")); // rows are made again as the routes come back
        ui->click("route_0"); // a row clears the message
        QVERIFY(!pane()->hasMessage());
        QVERIFY(ui->shown("footerCredits"));

        // A drop: the outline shows while a drag is over the pane; only the first file is used.
        drop({QUrl::fromLocalFile(files.filePath("notes.txt"))}, false);
        QVERIFY(pane()->targeted());
        shot(QStringLiteral("reallife-drop-target"));
        drop({QUrl::fromLocalFile(write(files, "Loop.gpx", gpx)), QUrl::fromLocalFile(files.filePath("notes.txt")),
              QUrl::fromLocalFile(files.filePath("folder.gpx"))});
        QVERIFY(!pane()->targeted());
        waitIdle();
        QVERIFY2(!pane()->hasMessage(), qPrintable(pane()->message()));
        QCOMPARE(pane()->selectedName(), QStringLiteral("Loop"));

        // "Reverse" adds the other direction at the front.
        ui->click("reverseButton");
        waitIdle();
        QCOMPARE(pane()->routes()->rowCount(), 2);
        QVERIFY(pane()->selected()->id() != hamburg);
        QCOMPARE(pane()->routes()->data(pane()->routes()->index(0), RealLifeRoutes::CurrentRole).toBool(), true);

        // "Use route" hands the route to the session.
        ui->click("useRouteButton");
        QCOMPARE(session->selected, QStringList{QStringLiteral("gpx-") + pane()->selected()->id()});

        // Remove, with the alert.
        const QString gone = pane()->selected()->id();
        ui->click("removeButton");
        QVERIFY(pane()->confirm());
        QTRY_VERIFY(pm::test::findItem(ui->root(), QStringLiteral("removeConfirm"), true));
        shot(QStringLiteral("reallife-remove-alert"));
        ui->click(ui->popupItem(QStringLiteral("removeCancel")));
        QVERIFY(!pane()->confirm());
        QCOMPARE(pane()->routes()->rowCount(), 2);
        ui->click("removeButton");
        QTRY_VERIFY(ui->popupItem(QStringLiteral("removeConfirm"))->isVisible());
        ui->click(ui->popupItem(QStringLiteral("removeConfirm")));
        QCOMPARE(session->removed, QStringList{gone});
        QCOMPARE(pane()->routes()->rowCount(), 1);
        QCOMPARE(pane()->selected()->id(), hamburg);
        QCOMPARE(int(session->routes->list().size()), 1);

        // The live switch writes the session's flag; "Worlds" goes to the world picker.
        ui->click("liveSwitch");
        QVERIFY(session->live);
        ui->click("worldsButton");
        QCOMPARE(session->worldsShown, 1);
    }

    // A second opening lists the stored routes; the current route is selected.
    void reopensWithStoredRoutes()
    {
        session->routes->save(*loadGPXTrack(resourceURL(RealTrackSample::fileName), false));
        const auto stored = session->routes->list();
        QCOMPARE(int(stored.size()), 1);
        session->current = RideWorld::route(stored.front());
        QVERIFY(ui->open(source, {{"session", QVariant::fromValue(static_cast<EarthSession *>(session.get()))}}));
        QCOMPARE(pane()->selected()->id(), stored.front()->id());
        QTRY_COMPARE(pane()->routes()->rowCount(), 1);
        // Removing the last route shows the empty state again.
        ui->click("removeButton");
        QTRY_VERIFY(ui->popupItem(QStringLiteral("removeConfirm"))->isVisible());
        ui->click(ui->popupItem(QStringLiteral("removeConfirm")));
        QVERIFY(!pane()->hasSelection());
        QVERIFY(ui->shown("emptyState"));
        QVERIFY(ui->shown("emptyHint"));
    }

    // "Import GPX" through the desktop's file dialog (Qt's widget dialog here), as a rider uses
    // it: it opens over the sheet titled "Import GPX" with "Import route", for GPX files in any
    // letter case, in the home folder and not in the folder the program was started from. Escape
    // and Cancel change nothing. A typed path imports its file; a name with markup is listed and
    // named as typed. The next time, also in a new screen, it opens in that file's folder, where
    // a double click on ride.GPX imports it. A folder handed back (as GTK's dialog does for a
    // typed folder) is never read, nor a pipe: the footer says what they are, and names a file
    // that can't be read with why.
    void importThroughTheFileDialog()
    {
        const QByteArray plain = R"(
import QtQuick
import QtQuick.Window
import Pedalmoor.Earth
Window {
    id: window
    width: 940; height: 600
    color: "#0b1626"
    required property EarthSession session
    RealLifeScreen { objectName: "screen"; anchors.fill: parent; anchors.margins: 16; session: window.session }
}
)";
        const QVariantMap properties{{"session", QVariant::fromValue(static_cast<EarthSession *>(session.get()))}};
        QVERIFY(ui->open(plain, properties));
        // The dialog keeps its last folder in this case's own settings.
        QTemporaryDir settingsFolder;
        QSettings settings(settingsFolder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        pm::ui::FileFolders::of(ui->engine)->setSettings(&settings);
        QVERIFY(QDir::currentPath() != QDir::homePath());
        QTemporaryDir routes;
        const QString marked = QStringLiteral("<b>bold &amp; loop.gpx");
        const QString file = write(routes, marked, sampleBytes());
        write(routes, QStringLiteral("ride.GPX"), sampleBytes());
        write(routes, QStringLiteral("notes.txt"), "notes");
        const auto open = [this] {
            ui->click("importButton");
            return pm::test::waitForFileDialog();
        };

        QFileDialog *shown = open();
        QVERIFY(shown);
        QCOMPARE(shown->windowHandle()->transientParent(), static_cast<QWindow *>(ui->window.get()));
        QCOMPARE(test::shownFolder(shown), QDir::homePath());
        QCOMPARE(shown->windowTitle(), QStringLiteral("Import GPX"));
        QCOMPARE(test::acceptButton(shown)->text(), QStringLiteral("Import route"));
        QCOMPARE(test::shownFilter(shown), QStringLiteral("GPX files"));
        QVERIFY2(pm::test::pressKey(shown, Qt::Key_Escape), qPrintable(pm::test::shownFileDialogState()));
        QVERIFY2(test::waitForFileDialogClosed(), qPrintable(test::shownFileDialogState()));
        QVERIFY(shown = open());
        QTest::mouseClick(test::dialogButton(shown, QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY2(test::waitForFileDialogClosed(), qPrintable(test::shownFileDialogState()));
        QVERIFY(!pane()->busy());
        QVERIFY(!pane()->hasMessage());
        QVERIFY(pane()->isEmpty());

        // The rider types the file's path into the dialog's name field.
        QVERIFY(shown = open());
        QVERIFY2(pm::test::typeAndEnter(shown, file), qPrintable(pm::test::shownFileDialogState()));
        QVERIFY2(test::waitForFileDialogClosed(), qPrintable(test::shownFileDialogState()));
        waitIdle();
        QVERIFY2(!pane()->hasMessage(), qPrintable(pane()->message()));
        QCOMPARE(pane()->selectedName(), QStringLiteral("<b>bold &amp; loop"));
        QTRY_VERIFY(ui->shown("route_0"));
        // The row shows the name as plain text.
        std::function<QQuickItem *(QQuickItem *)> label = [&](QQuickItem *i) -> QQuickItem * {
            if (i->inherits("QQuickText") && i->property("text").toString() == QStringLiteral("<b>bold &amp; loop"))
                return i;
            for (QQuickItem *child : i->childItems())
                if (QQuickItem *found = label(child))
                    return found;
            return nullptr;
        };
        QQuickItem *name = label(ui->item("route_0"));
        QVERIFY(name);
        QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));
        shot(QStringLiteral("reallife-markup-name"));

        QVERIFY(shown = open());
        QCOMPARE(test::shownFolder(shown), QDir::cleanPath(routes.path()));
        QTRY_COMPARE(test::listedNames(shown), (QStringList{marked, QStringLiteral("ride.GPX")}));
        QVERIFY(test::listedPlain(shown, marked));
        QVERIFY(test::saveScreenShot(ui->window.get(), QStringLiteral("reallife-shots"), QStringLiteral("reallife-file-dialog")));
        QVERIFY(test::doubleClickEntry(shown, QStringLiteral("ride.GPX")));
        QVERIFY2(test::waitForFileDialogClosed(), qPrintable(test::shownFileDialogState()));
        waitIdle();
        QVERIFY2(!pane()->hasMessage(), qPrintable(pane()->message()));
        QCOMPARE(pane()->selectedName(), QStringLiteral("ride"));

        // A new screen, as after a restart, starts there as well.
        QVERIFY(ui->open(plain, properties));
        QVERIFY(shown = open());
        QCOMPARE(test::shownFolder(shown), QDir::cleanPath(routes.path()));
        QVERIFY2(pm::test::pressKey(shown, Qt::Key_Escape), qPrintable(pm::test::shownFileDialogState()));
        QVERIFY2(test::waitForFileDialogClosed(), qPrintable(test::shownFileDialogState()));

        pm::ui::FakeFilePicker picker;
        pm::ui::FileFolders::of(ui->engine)->setPicker(&picker);
        const QDir folder(routes.path());
        QVERIFY(folder.mkdir(QStringLiteral("Rides.gpx")));
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("pipe.gpx"))).constData(), 0600), 0);
        // Others may look into the folder: the file without read permission is refused as it is
        // to a rider.
        QVERIFY(QFile::setPermissions(routes.path(), QFile::permissions(routes.path()) | QFile::ReadOther | QFile::ExeOther));
        {
            QFile locked(folder.filePath(QStringLiteral("locked.gpx")));
            QVERIFY(locked.open(QIODevice::WriteOnly) && locked.write("<gpx/>") > 0);
            QVERIFY(locked.setPermissions({}));
        }
        // What the desktop's dialogs hand back as typed: the folder, and files named with why
        // they can't be read; an address that is no local file has no reason to give.
        const std::pair<QString, QString> refusals[] = {
            {QStringLiteral("Rides.gpx"), texts::chosenFolder},
            {QStringLiteral("pipe.gpx"), QStringLiteral("“pipe.gpx” can’t be read: Not a regular file. Choose a GPX file.")},
            {QStringLiteral("gone.gpx"), QStringLiteral("“gone.gpx” can’t be read: No such file or directory. Choose a GPX file.")},
            {QStringLiteral("locked.gpx"), QStringLiteral("“locked.gpx” can’t be read: Permission denied. Choose a GPX file.")},
            {QStringLiteral("sftp://host/ride.gpx"), texts::chosenUnreadable}};
        for (const auto &[name, message] : refusals) {
            ui->click("importButton");
            QVERIFY(picker.showing());
            {
                // Root reads a file of mode 000: that file is opened as another user.
                const std::optional<pm::test::NotRoot> otherUser =
                    name == QStringLiteral("locked.gpx") ? std::make_optional<pm::test::NotRoot>() : std::nullopt;
                picker.choose(name.contains(u':') ? QUrl(name) : QUrl::fromLocalFile(folder.filePath(name)));
            }
            QVERIFY(!pane()->busy());
            QCOMPARE(ui->text("footerMessage"), message);
            QCOMPARE(pane()->selectedName(), QStringLiteral("ride"));
        }
        pm::ui::FileFolders::of(ui->engine)->setPicker(nullptr);
    }

    // A ride on the sample route in rain: the chips with the reading, and the streaks.
    void chipsInRain()
    {
        session->theRide = sampleRide(1790);
        session->theRide.elapsed = 412.5;
        RideWeather w;
        w.time = QDateTime::currentDateTimeUtc();
        w.temperature = 7.6;
        w.pressure = 1004;
        w.precipitation = 1.2;
        w.clouds = 96;
        w.wind = 6.5;
        w.from = 245;
        w.code = 63;
        session->theRide.weather = w;
        const QByteArray rain = R"(
import QtQuick
import QtQuick.Window
import Pedalmoor.Earth
Window {
    id: window
    width: 900; height: 560
    color: "#31475a"
    required property EarthSession session
    EarthWeather { anchors.fill: parent; session: window.session }
    EarthHUD { objectName: "chips"; x: 16; y: 16; session: window.session }
    EarthCredits { objectName: "credits"; width: 520; anchors.horizontalCenter: parent.horizontalCenter; anchors.bottom: parent.bottom; anchors.bottomMargin: 4 }
}
)";
        QVERIFY(ui->open(rain, {{"session", QVariant::fromValue(static_cast<EarthSession *>(session.get()))}}));
        QVERIFY(ui->shown("weatherParticles"));
        QCOMPARE(ui->text("temperature"), QStringLiteral("8°"));
        QCOMPARE(ui->text("windChip"), QStringLiteral("23 km/h SW"));
        QVERIFY(ui->item("weatherSymbol")->property("name").toString() == QStringLiteral("cloud.rain.fill"));
        QVERIFY(!ui->shown("weatherStatus"));
        // The scenery line follows the scenery: still loading, no snapshot yet.
        session->scenery = QString::fromUtf8("Loading scenery\u2026");
        emit session->changed();
        QCOMPARE(ui->text("sceneryStatus"), QString::fromUtf8("Loading scenery\u2026"));
        QCOMPARE(ui->item("sceneryDot")->property("color").value<QColor>(), ui::Palette::gold());
        QCOMPARE(ui->text("areaLabel"), QStringLiteral("Real Life"));
        shot(QStringLiteral("ride-rain-chips-loading"));
        // A snapshot in place: the area's name and the mint dot.
        RealScenerySnapshot built;
        built.areaLabel = QStringLiteral("Altona");
        session->snapshot = std::make_shared<const RealScenerySnapshot>(built);
        session->scenery = QStringLiteral("Altona \u00b7 42 buildings");
        emit session->changed();
        QCOMPARE(ui->text("sceneryStatus"), session->scenery);
        QCOMPARE(ui->item("sceneryDot")->property("color").value<QColor>(), ui::Palette::mint());
        QCOMPARE(ui->text("areaLabel"), QStringLiteral("Altona"));
        QVERIFY(!ui->shown("ridersChip"));
        shot(QStringLiteral("ride-rain-chips"));
        // Sharing in a room with two others: the riders chip counts three; the mini map shows the
        // streets and the riders, without names.
        RealScenerySnapshot streets = streetsAround(*session->theRide.world.track(), 1790);
        streets.areaLabel = QStringLiteral("Altona");
        session->snapshot = std::make_shared<const RealScenerySnapshot>(streets);
        session->others = ridersAlong(session->theRide.world.track(), {1700, 1900});
        session->sharing = true;
        emit session->changed();
        QVERIFY(ui->shown("ridersChip"));
        QCOMPARE(ui->text("ridersCount"), QStringLiteral("3"));
        QCOMPARE(markColour("miniMap", 0), QColor::fromRgb(191, 90, 242));
        shot(QStringLiteral("ride-rain-chips-riders"));
        session->sharing = false;
        session->others.clear();
        emit session->changed();
        QVERIFY(!ui->shown("ridersChip"));
        // The map button, header and small map alike, toggles the live map sheet; resting the
        // pointer on it shows its help.
        ui->click("mapChip");
        QVERIFY(session->map);
        ui->click("miniMap");
        QVERIFY(!session->map);
        QVERIFY(!showsText(texts::mapHelp));
        QQuickItem *button = ui->item("mapButton");
        QVERIFY(button);
        QTest::mouseMove(ui->window.get(), button->mapToScene({button->width() / 2, 10}).toPoint());
        QTRY_VERIFY(showsText(texts::mapHelp));
        shot(QStringLiteral("ride-rain-chips-map-help"));
        QTest::mouseMove(ui->window.get(), QPoint(ui->window->width() - 5, ui->window->height() - 5));
        // Without a reading, live scenery on: the weather status.
        session->theRide.weather.reset();
        session->live = true;
        session->status = QStringLiteral("Updating weather…");
        emit session->changed();
        QVERIFY(ui->shown("weatherStatus"));
        QCOMPARE(ui->text("weatherStatus"), QStringLiteral("Updating weather…"));
        QVERIFY(!ui->shown("weatherParticles"));
    }

    // The route card of the ride setup: the route, the live switch, the way to a private room.
    void scenerySettings()
    {
        session->theRide = sampleRide(0);
        const auto route = session->theRide.world.track();
        const QByteArray settings = R"(
import QtQuick
import QtQuick.Window
import Pedalmoor.Earth
Window {
    id: window
    width: 420; height: 300
    color: "#0b1626"
    required property EarthSession session
    EarthSettings { objectName: "settings"; x: 16; y: 16; width: 388; session: window.session }
}
)";
        QVERIFY(ui->open(settings, {{"session", QVariant::fromValue(static_cast<EarthSession *>(session.get()))}}));
        QCOMPARE(ui->text("settingsRouteName"), RealTrackSample::routeName);
        QCOMPARE(ui->text("settingsStats"), RealLifePane::subtitle(route));
        QVERIFY(ui->shown("routesButton"));
        QVERIFY(drawn("settingsProfile"));
        shot(QStringLiteral("scenery-settings"));
        ui->click("routesButton");
        ui->click("joinRoomButton");
        QCOMPARE(session->opened, (QStringList{QStringLiteral("Real Life"), QStringLiteral("Online")}));
        ui->click("settingsLiveSwitch");
        QVERIFY(session->live);
        // During a ride: no "Routes", the join button greyed out; the switch stays usable.
        session->inPreview = false;
        emit session->changed();
        QVERIFY(!ui->shown("routesButton"));
        QVERIFY(!ui->item("joinRoomButton")->isEnabled());
        ui->click("settingsLiveSwitch");
        QVERIFY(!session->live);
        QVERIFY(!ui->shown("settingsShareSwitch"));
        shot(QStringLiteral("scenery-settings-riding"));
        // In a private room the join button gives way to the sharing switch.
        session->online = true;
        session->roomCode = QStringLiteral("ab12");
        emit session->changed();
        QVERIFY(!ui->shown("joinRoomButton"));
        QCOMPARE(ui->text("settingsShareLabel"), QStringLiteral("Share virtual position in AB12"));
        ui->click("settingsShareSwitch");
        QVERIFY(session->sharing);
        shot(QStringLiteral("scenery-settings-sharing"));
        ui->click("settingsShareSwitch");
        QVERIFY(!session->sharing);
    }

    // The live map sheet: three tabs, the rider's row, what is left, and the close button.
    void liveMapSheet()
    {
        session->theRide = sampleRide(1790);
        const auto route = session->theRide.world.track();
        session->theRide.watts = 212;
        session->map = true;
        const QByteArray sheet = R"(
import QtQuick
import QtQuick.Window
import Pedalmoor.Earth
Window {
    id: window
    width: 900; height: 520
    color: "#31475a"
    required property EarthSession session
    RideAtlas { anchors.fill: parent; session: window.session }
}
)";
        QVERIFY(ui->open(sheet, {{"session", QVariant::fromValue(static_cast<EarthSession *>(session.get()))}}));
        test::ModelTesters models;
        models.watch(ride(), "riderRows");
        QVERIFY(ui->shown("liveMapSheet"));
        QVERIFY(ui->shown("atlasRouteMap"));
        QCOMPARE(ui->text("atlasHeading"), texts::privateView);
        // The public room: no switch, only the hint.
        QVERIFY(!ui->shown("shareSwitch"));
        QCOMPARE(ui->text("shareCaption"), texts::sharingHint);
        QCOMPARE(ui->text("atlasRemaining"),
                 QString::number((route->length() - 1790) / 1000, 'f', 2) + QStringLiteral(" km left  ·  212 W"));
        QVERIFY(ui->text("riderCoordinates").contains(QStringLiteral("°, ")));
        QCOMPARE(ui->item("atlasProfile")->property("distance").toDouble(), 1790.0);
        QVERIFY(ui->item("atlasProfile")->property("marker").toBool());
        QVERIFY(drawn("atlasProfile"));
        // No snapshot and nobody sharing yet: no streets, no other riders.
        QVERIFY(!ui->item("atlasRouteMap")->property("streets").value<std::shared_ptr<const MapStreets>>());
        QVERIFY(ui->item("atlasRouteMap")->property("others").value<QList<RealLocation>>().isEmpty());
        shot(QStringLiteral("live-map-nearby-plain"));
        // The scenery's streets and two riders sharing in the room.
        session->snapshot = std::make_shared<const RealScenerySnapshot>(streetsAround(*route, 1790));
        session->others = ridersAlong(route, {1700, 1890});
        emit session->changed();
        const auto streets = ui->item("atlasRouteMap")->property("streets").value<std::shared_ptr<const MapStreets>>();
        QVERIFY(streets && streets->size() == session->snapshot->mapRoads.size());
        QCOMPARE(ui->item("atlasRouteMap")->property("others").value<QList<RealLocation>>(), session->others);
        shot(QStringLiteral("live-map-nearby"));
        QCOMPARE(markColour("atlasRouteMap", 0), QColor::fromRgb(191, 90, 242));
        QCOMPARE(markColour("atlasRouteMap", 1), QColor::fromRgb(191, 90, 242));
        ui->click("tab_1");
        QVERIFY(ui->item("atlasRouteMap")->property("overview").toBool());
        shot(QStringLiteral("live-map-route"));
        ui->click("tab_2");
        QVERIFY(ui->shown("atlasWorldMap"));
        QVERIFY(!ui->shown("atlasRouteMap"));
        // The land outline is drawn: its fill shows over Africa (5° N, 20° E).
        QCOMPARE(worldColour(20, 5).rgb(), QColor::fromRgbF(0.13f, 0.32f, 0.39f).rgb());
        QCOMPARE(worldColour(-25, 5).rgb(), QColor::fromRgbF(0.035f, 0.094f, 0.16f).rgb()); // the Atlantic
        shot(QStringLiteral("live-map-world"));
        ui->click("tab_0");
        ui->click("riderMe"); // a rider row opens the world map
        QVERIFY(ui->shown("atlasWorldMap"));
        // In a private room the switch shares the rider's position.
        ui->click("tab_0");
        session->online = true;
        session->roomCode = QStringLiteral("ab12");
        emit session->changed();
        QVERIFY(ui->shown("shareSwitch"));
        QCOMPARE(ui->text("shareCaption"), QStringLiteral("Share to see friends in this room."));
        ui->click("shareSwitch");
        QVERIFY(session->sharing);
        QCOMPARE(ui->text("atlasHeading"), QStringLiteral("ROOM  ·  AB12"));
        QCOMPARE(ui->text("shareCaption"), QStringLiteral("Visible to riders sharing in this room."));
        // Riders sharing in the room: a row each after "You"; one of them rides another route.
        session->others.last().trackID = QStringLiteral("0123456789abcdef0123456789abcdef");
        emit session->changed();
        QVERIFY(ui->shown("rider_r0"));
        QVERIFY(ui->shown("rider_r1"));
        QCOMPARE(ui->text("riderRoute"), RealTrackSample::routeName);
        QCOMPARE(ride()->riderRows()->data(ride()->riderRows()->index(2), EarthRiders::RouteRole).toString(),
                 QStringLiteral("Another GPX route"));
        // The switch sits above its caption.
        QVERIFY(ui->item("shareSwitch")->mapToScene(QPointF(0, ui->item("shareSwitch")->height())).y()
                <= ui->item("shareCaption")->mapToScene(QPointF()).y());
        shot(QStringLiteral("live-map-sharing"));
        // A rider's row opens the world map with that rider labelled.
        ui->click("rider_r0");
        QVERIFY(ui->shown("atlasWorldMap"));
        QCOMPARE(ui->item("atlasWorldMap")->property("selected").toString(), QStringLiteral("r0"));
        QCOMPARE(ui->item("atlasWorldMap")->property("markers").value<QList<RealLocation>>().size(), 3);
        shot(QStringLiteral("live-map-world-rider"));
        ui->click("tab_0");
        // Sharing stopped elsewhere: the switch follows.
        session->setShareLocation(false);
        QVERIFY(!ui->item("shareSwitch")->property("checked").toBool());
        ui->click("shareSwitch");
        QVERIFY(session->sharing);
        ui->click("shareSwitch");
        QVERIFY(!session->sharing);
        QCOMPARE(ui->text("atlasHeading"), texts::privateView);
        ui->click("closeMap");
        QVERIFY(!session->map);
        QVERIFY(!ui->shown("liveMapSheet"));
        // Reopened, the sheet starts again on "Nearby".
        session->setExpandedMap(true);
        QVERIFY(ui->shown("atlasRouteMap"));
        QVERIFY(!ui->item("atlasRouteMap")->property("overview").toBool());
    }

    void segments_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<int>("segments");
        QTest::newRow("shorter than 32 m") << 20.0 << 8;
        QTest::newRow("36 m") << 36.0 << 9;
        QTest::newRow("1700 m") << 1700.0 << 425;
        QTest::newRow("long route") << 50000.0 << 1800;
    }
    void segments()
    {
        QFETCH(double, span);
        QTEST(TrackMapView::segments(span), "segments");
    }

    // The land outline's decoding: three nested arrays of numbers, or nothing.
    void land_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<int>>("points"); // kept points per polygon
        QTest::newRow("pairs") << QByteArray("[[[10,50],[11.5,51.25],[12,50]]]") << QList<int>{3};
        QTest::newRow("points without exactly two numbers are skipped")
            << QByteArray("[[[10,50],[11,51,3],[12],[],[12,50]]]") << QList<int>{2};
        QTest::newRow("a polygon left without points") << QByteArray("[[[1]],[[0,0],[1,1]]]") << QList<int>{0, 2};
        QTest::newRow("empty polygon list") << QByteArray("[]") << QList<int>{};
        QTest::newRow("a string among the numbers refuses the file")
            << QByteArray("[[[10,50]],[[\"x\",1]]]") << QList<int>{};
        QTest::newRow("null refuses the file") << QByteArray("[[[10,null]]]") << QList<int>{};
        QTest::newRow("a bare number as a point") << QByteArray("[[10,50]]") << QList<int>{};
        QTest::newRow("a point object") << QByteArray("[[{\"lon\":10,\"lat\":50}]]") << QList<int>{};
        QTest::newRow("not an array") << QByteArray("{}") << QList<int>{};
        QTest::newRow("truncated") << QByteArray("[[[10,50],[11,") << QList<int>{};
        QTest::newRow("empty file") << QByteArray() << QList<int>{};
    }
    void land()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<int>, points);
        const auto polygons = EarthMap::decodeLand(json);
        QList<int> kept;
        for (const auto &p : polygons)
            kept.append(int(p.size()));
        QCOMPARE(kept, points);
    }

    // The outline the program ships: found through its resources, whole-world, in range.
    void landFile()
    {
        const auto shipped = EarthMap::loadLand(EarthMap::landPath());
        QVERIFY(shipped.size() > 100);
        QCOMPARE(int(EarthMap::land().size()), int(shipped.size()));
        double west = 0, east = 0, south = 0, north = 0;
        for (const auto &polygon : shipped) {
            QVERIFY(polygon.size() >= 3);
            for (const auto &[lon, lat] : polygon) {
                QVERIFY(lon >= -180 && lon <= 180 && lat >= -90 && lat <= 90);
                west = std::min(west, lon);
                east = std::max(east, lon);
                south = std::min(south, lat);
                north = std::max(north, lat);
            }
        }
        QVERIFY(west == -180 && east == 180 && south < -80 && north > 80);
        // Not from the current directory, and a missing file is simply no land.
        QVERIFY(!EarthMap::landPath().startsWith(QDir::currentPath()));
        QVERIFY(EarthMap::loadLand(files.filePath(QStringLiteral("Land.json"))).empty());
        QVERIFY(EarthMap::loadLand(write(files, QStringLiteral("bad.json"), "[[[1,2]],[[\"x\"]]]")).empty());
        // A pipe is no land either, and is not waited on: fed the shipped outline, a reader that
        // waited would load it.
        QFile outline(EarthMap::landPath());
        QVERIFY(outline.open(QIODevice::ReadOnly));
        const test::FifoFeed pipe(files.filePath(QStringLiteral("pipe.json")), outline.readAll());
        QVERIFY(pipe.made());
        QVERIFY(EarthMap::loadLand(files.filePath(QStringLiteral("pipe.json"))).empty());
        QVERIFY(QFile::remove(files.filePath(QStringLiteral("pipe.json"))));
    }

    // The shipped outline is what the converter makes of Natural Earth's land polygons.
    void landFileIsTheConvertersOutput()
    {
        if (test::nodeModules().isEmpty())
            QSKIP("the npm test peers are not installed");
        const QString made = files.filePath(QStringLiteral("Land-made.json"));
        QByteArray err;
        QCOMPARE(test::runNode(test::sourcePath(QStringLiteral("tools/land/make-land.mjs")), {made}, nullptr, &err), 0);
        QFile shipped(EarthMap::landPath());
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QFile fresh(made);
        QVERIFY(fresh.open(QIODevice::ReadOnly));
        QVERIFY2(fresh.readAll() == shipped.readAll(), "src/reallife/Land.json differs from the converter's output");
    }

    // The stored routes are read off the interface thread: while the store is blocked the
    // event loop keeps turning, and the routes join the list once the store answers.
    void routeListOffMainThread()
    {
        const auto sample = loadGPXTrack(resourceURL(RealTrackSample::fileName), false);
        const auto reversed = sample->reversed();
        QSemaphore answer;
        std::atomic<bool> timedOut = false;
        std::atomic<QThread *> reader = nullptr;
        session->current = RideWorld::route(reversed);
        RealLifePane pane;
        pane.setSession(session.get());
        test::ModelTesters models;
        models.watch(&pane, "routes");
        pane.storedRoutes = [&](const JobCancel &) {
            reader = QThread::currentThread();
            // A store that answers only when the test lets it (or gives up long after).
            if (!answer.tryAcquire(1, pm::test::waitLimitMs))
                timedOut = true;
            return std::vector<std::shared_ptr<const RealTrack>>{sample, reversed};
        };
        QSignalSpy listed(&pane, &RealLifePane::listChanged);
        pane.loadRoutes();
        // The current route is selected at once; the list waits for the store.
        QCOMPARE(pane.selected()->id(), reversed->id());
        QCOMPARE(pane.routes()->rowCount(), 0);
        int turns = 0;
        QTimer tick;
        tick.setInterval(0);
        connect(&tick, &QTimer::timeout, &tick, [&] { ++turns; });
        tick.start();
        // Once the store is reading (and blocked), count the event loop's turns from there.
        QTRY_VERIFY(reader.load() != nullptr);
        QVERIFY(reader.load() != QThread::currentThread());
        turns = 0;
        QTRY_VERIFY(turns >= 50);
        QCOMPARE(pane.routes()->rowCount(), 0);
        QCOMPARE(listed.count(), 0);
        answer.release();
        QTRY_COMPARE(listed.count(), 1);
        QVERIFY(!timedOut);
        // The store's order, with the current route where the store has it; still selected.
        QCOMPARE(pane.routes()->rowCount(), 2);
        QCOMPARE(pane.routes()->tracks()[0]->id(), sample->id());
        QCOMPARE(pane.selected()->id(), reversed->id());
        QVERIFY(pane.routes()->data(pane.routes()->index(1), RealLifeRoutes::CurrentRole).toBool());

    }

    // The pane goes (the sheet closes, the application quits) while its job runs: the job is
    // cancelled, the pane waits for it to return (the thread is joined, nothing of it outlives
    // the pane and the route store), and nothing is delivered to the gone pane.
    void paneGoneWhileAJobRuns_data()
    {
        QTest::addColumn<bool>("import");
        QTest::newRow("reading the stored routes") << false;
        QTest::newRow("importing a route") << true;
    }
    void paneGoneWhileAJobRuns()
    {
        QFETCH(bool, import);
        const auto sample = loadGPXTrack(resourceURL(RealTrackSample::fileName), false);
        QSemaphore started;
        std::atomic<bool> ended = false;
        const auto untilCancelled = [&](const JobCancel &cancel) {
            started.release();
            while (!cancel.isCancelled())
                QThread::yieldCurrentThread();
            ended = true;
        };
        auto *pane = new RealLifePane;
        pane->setSession(session.get());
        int delivered = 0;
        connect(pane, &RealLifePane::listChanged, this, [&] { ++delivered; });
        connect(pane, &RealLifePane::jobFinished, this, [&] { ++delivered; });
        pane->storedRoutes = [&](const JobCancel &cancel) {
            untilCancelled(cancel);
            return std::vector<std::shared_ptr<const RealTrack>>{sample};
        };
        if (import) {
            pane->run([&](const ImportCancel &cancel) {
                untilCancelled(cancel);
                return sample;
            });
        } else {
            pane->loadRoutes();
        }
        started.acquire();
        delete pane;
        QVERIFY(ended);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(delivered, 0);
    }

    // A job that throws something other than a standard exception fails the job with a message;
    // the pane takes its next job.
    void jobThatThrowsFails()
    {
        RealLifePane pane;
        pane.setSession(session.get());
        QSignalSpy finished(&pane, &RealLifePane::jobFinished);
        pane.run([](const ImportCancel &) -> std::shared_ptr<const RealTrack> { throw 42; });
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(pane.hasMessage());
        QCOMPARE(pane.message(), realTrackErrorMessage(RealTrackError::storage));
        QVERIFY(!pane.busy());
        const auto sample = loadGPXTrack(resourceURL(RealTrackSample::fileName), false);
        pane.run([&](const ImportCancel &) { return sample; });
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY(!pane.hasMessage());
        QCOMPARE(pane.selected()->id(), sample->id());
    }

    // Streets on the route map: one path, each line from its first point; a one-point line only
    // moves, an empty one adds nothing.
    void streetPath_data()
    {
        QTest::addColumn<QList<int>>("lines"); // points per line
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("segments");
        QTest::newRow("no streets") << QList<int>{} << 0 << 0;
        QTest::newRow("one street") << QList<int>{3} << 1 << 2;
        QTest::newRow("a one-point line only moves") << QList<int>{1} << 1 << 0;
        QTest::newRow("between two streets") << QList<int>{2, 1, 2} << 2 << 2;
        QTest::newRow("an empty line adds nothing") << QList<int>{0, 4, 0} << 1 << 3;
    }
    void streetPath()
    {
        QFETCH(QList<int>, lines);
        const auto track = loadGPXTrack(resourceURL(RealTrackSample::fileName), false);
        const TrackMapView::Frame f = TrackMapView::frame(460, 255, *track, 900, false);
        MapStreets streets;
        for (int n : lines) {
            std::vector<Double2> line;
            for (int i = 0; i < n; ++i)
                line.push_back({f.rider.x() + 10 * i, f.rider.y() - 5 * i});
            streets.push_back(line);
        }
        const QPainterPath path = TrackMapView::streetPath(streets, f);
        int moves = 0, segments = 0;
        for (int i = 0; i < path.elementCount(); ++i)
            (path.elementAt(i).isMoveTo() ? moves : segments) += 1;
        QTEST(moves, "moves");
        QTEST(segments, "segments");
        if (moves > 0) {
            // Metres to points at 1 point per metre on this canvas, north up: the first line
            // starts on the rider, centred.
            QCOMPARE(QPointF(path.elementAt(0)), QPointF(230, 127.5));
        }
    }

    // Other riders on the route map: placed by the route's projection, in order, none left out;
    // named (first 15 characters) only on maps wider than 330 points.
    void riderMarks_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("sheet map") << 560.0 << QStringLiteral("Ana") << QStringLiteral("Ana");
        QTest::newRow("cut to 15 characters")
            << 560.0 << QStringLiteral("Bartholomew Cubbins") << QStringLiteral("Bartholomew Cub");
        QTest::newRow("characters, not code units")
            << 560.0 << QString::fromUtf8("e\u0301").repeated(16) << QString::fromUtf8("e\u0301").repeated(15);
        QTest::newRow("331 points wide") << 331.0 << QStringLiteral("Ana") << QStringLiteral("Ana");
        QTest::newRow("330 points: no names") << 330.0 << QStringLiteral("Ana") << QString();
        QTest::newRow("chips mini map") << 236.0 << QStringLiteral("Ana") << QString();
    }
    void riderMarks()
    {
        QFETCH(double, width);
        QFETCH(QString, name);
        const auto track = loadGPXTrack(resourceURL(RealTrackSample::fileName), false);
        const TrackMapView::Frame f = TrackMapView::frame(width, 255, *track, 900, false);
        const GeoPoint here = track->map().geoPoint({f.rider.x(), f.rider.y()}, 0);
        const GeoPoint east = track->map().geoPoint({f.rider.x() + 100, f.rider.y()}, 0);
        const GeoPoint far = track->map().geoPoint({f.rider.x(), f.rider.y() + 50000}, 0);
        const QList<RealLocation> others{{QStringLiteral("a"), name, here.latitude, here.longitude, track->id()},
                                         {QStringLiteral("b"), name, east.latitude, east.longitude, track->id()},
                                         {QStringLiteral("c"), name, far.latitude, far.longitude, QStringLiteral("x")}};
        const auto marks = TrackMapView::riderMarks(others, track->map(), f);
        QCOMPARE(int(marks.size()), 3);
        const QPointF rider = f.place(f.rider.x(), f.rider.y());
        QVERIFY(std::abs(marks[0].at.x() - rider.x()) < 1e-3 && std::abs(marks[0].at.y() - rider.y()) < 1e-3);
        QVERIFY(std::abs(marks[1].at.x() - (rider.x() + 100 * f.scale)) < 1e-3);
        QVERIFY(marks[2].at.y() < -1000); // far north, outside the canvas, still drawn
        for (const auto &mark : marks)
            QTEST(mark.label, "label");
    }

    // World map markers: the selected ones on top (each group keeps its order); no selection or an
    // id that is not there keeps the order.
    void worldMarkers_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("order");
        const QStringList ids{QStringLiteral("me"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")};
        QTest::newRow("no selection") << ids << QString() << ids;
        QTest::newRow("the rider") << ids << QStringLiteral("me") << QStringList{"a", "b", "a", "me"};
        QTest::newRow("an id listed twice") << ids << QStringLiteral("a") << QStringList{"me", "b", "a", "a"};
        QTest::newRow("an id that is gone") << ids << QStringLiteral("z") << ids;
        QTest::newRow("no markers") << QStringList{} << QStringLiteral("me") << QStringList{};
    }
    void worldMarkers()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, selected);
        QList<RealLocation> markers;
        for (int i = 0; i < ids.size(); ++i)
            markers.append({ids[i], QString::number(i), 0, 0, {}});
        QStringList order;
        QStringList names;
        for (const RealLocation &m : EarthMap::drawOrder(markers, selected)) {
            order.append(m.id);
            names.append(m.name);
        }
        QTEST(order, "order");
        // Markers with the same id keep their own order.
        if (selected == QStringLiteral("a"))
            QCOMPARE(names.mid(2), (QStringList{"1", "3"}));
    }

    // The label of the selected marker: above it, below it near the top edge, kept 57 points
    // from the sides.
    void worldLabel_data()
    {
        QTest::addColumn<QPointF>("marker");
        QTest::addColumn<QPointF>("centre");
        QTest::newRow("open sea") << QPointF(300, 100) << QPointF(300, 82);
        QTest::newRow("y 24: above") << QPointF(300, 24) << QPointF(300, 6);
        QTest::newRow("near the top: below") << QPointF(300, 23.9) << QPointF(300, 41.9);
        QTest::newRow("near the left edge") << QPointF(10, 100) << QPointF(57, 82);
        QTest::newRow("near the right edge") << QPointF(590, 100) << QPointF(543, 82);
    }
    void worldLabel()
    {
        QFETCH(QPointF, marker);
        QTEST(EarthMap::labelCentre(marker, 600), "centre");
    }

    // A rider row's last line: the route's name for a rider on this route.
    void riderRows()
    {
        const RealLocation here{QStringLiteral("r1"), QStringLiteral("Ana"), 53.57231, -9.99849, QStringLiteral("abc")};
        QCOMPARE(EarthRiders::coordinates(here), QStringLiteral("53.5723°, -9.9985°"));
        QCOMPARE(EarthRiders::routeText(here, QStringLiteral("abc"), QStringLiteral("Alster")), QStringLiteral("Alster"));
        QCOMPARE(EarthRiders::routeText(here, QStringLiteral("abd"), QStringLiteral("Alster")),
                 QStringLiteral("Another GPX route"));
        // Rows keep their place while the same riders move; a new rider starts the list anew.
        EarthRiders rows;
        test::ModelTesters models;
        models.watch(&rows);
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        rows.setMarkers({here}, QStringLiteral("abc"), QStringLiteral("Alster"));
        RealLocation moved = here;
        moved.latitude += 0.001;
        rows.setMarkers({moved}, QStringLiteral("abc"), QStringLiteral("Alster"));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(changed.count(), 1);
        rows.setMarkers({moved}, QStringLiteral("abc"), QStringLiteral("Alster"));
        QCOMPARE(changed.count(), 1);
        rows.setMarkers({moved, here}, QStringLiteral("abc"), QStringLiteral("Alster"));
        QCOMPARE(reset.count(), 2);
        QCOMPARE(rows.rowCount(), 2);
    }

    // The riders chip: while sharing, the room's sharing riders and the rider.
    void ridersChip_data()
    {
        QTest::addColumn<bool>("sharing");
        QTest::addColumn<int>("others");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("count");
        QTest::newRow("not sharing") << false << 0 << false << QString();
        QTest::newRow("not sharing, others listed") << false << 3 << false << QString();
        QTest::newRow("sharing alone") << true << 0 << true << QStringLiteral("1");
        QTest::newRow("sharing with two") << true << 2 << true << QStringLiteral("3");
        QTest::newRow("a large room") << true << 1234 << true << QStringLiteral("1235");
    }
    void ridersChip()
    {
        QFETCH(bool, sharing);
        QFETCH(int, others);
        const EarthChipTexts t = chipTexts(sampleRide(900), false, QString(), {}, {sharing, others});
        QTEST(t.sharing, "shown");
        QTEST(t.riders, "count");
    }

    // The scenery line and the map chip's title, by what the scenery has built.
    void sceneryChips_data()
    {
        QTest::addColumn<bool>("built");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("area");
        QTest::newRow("nothing built") << false << QString() << false << QStringLiteral("Real Life");
        QTest::newRow("built, no area name") << true << QString() << true << QStringLiteral("Real Life");
        QTest::newRow("built in a named area") << true << QStringLiteral("Altona") << true << QStringLiteral("Altona");
    }
    void sceneryChips()
    {
        QFETCH(bool, built);
        QFETCH(QString, label);
        RealScenerySnapshot snapshot;
        if (!label.isEmpty())
            snapshot.areaLabel = label;
        const QString status = QStringLiteral("Scenery paused");
        const EarthChipTexts t = chipTexts(sampleRide(900), true, QStringLiteral("Live weather"),
                                           {status, built ? &snapshot : nullptr});
        QTEST(t.sceneryReady, "ready");
        QTEST(t.area, "area");
        QCOMPARE(t.sceneryStatus, status);
    }

    void texts()
    {
        QCOMPARE(RealLifePane::subtitle(loadGPXTrack(resourceURL(RealTrackSample::fileName), false)).contains(QStringLiteral("  ·  ↑ ")), true);
        QCOMPARE(texts::routesHeading, QStringLiteral("ROUTES ON THIS COMPUTER"));
    }
};

QTEST_MAIN(TestRealLifeScreen)
#include "tst_reallife_screen.moc"

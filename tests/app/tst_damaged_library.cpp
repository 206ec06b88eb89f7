// The real window started on a library file that can't be used: empty, cut short, without
// riders, a folder in its place, or one the rider may not read. Each start shows the ride with the
// problem banner clear of the HUD's cards from the first frame, saves nothing, and leaves the file
// as it was, byte for byte; on the same file whole, the rider's edit is saved.
#include "app/Clock.h"
#include "app/Game.h"
#include "app/RideApp.h"
#include "app/RideMessages.h"
#include "app/Texts.h"
#include "devices/FakeBle.h"
#include "library/Library.h"
#include "library/LibraryError.h"
#include "library/LibraryTestData.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideSceneView.h"
#include "support/FolderContents.h"
#include "support/QuickItems.h"
#include "ui/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace pm::app;
using Code = pm::LibraryError::Code;

namespace {

// What stands where the library file goes.
enum class Damage { none, empty, cutAt4096, cutBeforeEnd, noRiders, folder, unreadable };

// A rider's library after a season: twenty rides, well over 4 kB.
QByteArray seasonLibrary()
{
    pm::Library library = pm::Library::makeDefault();
    library.riders.first().name = QStringLiteral("Ana");
    for (int day = 0; day < 20; ++day)
        library.history.prepend(pm::test::summaryFor(pm::test::steadySamples(1800 + 60 * day, 8.5), library.active,
                                                     787000000 + day * 86400.0));
    return library.encode();
}

// The library's bytes with no riders in it.
QByteArray withoutRiders(const QByteArray &bytes)
{
    QJsonObject root = QJsonDocument::fromJson(bytes).object();
    root.insert(QStringLiteral("riders"), QJsonArray());
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The error the library's load of `folder` throws, or none when it loads.
std::optional<pm::LibraryError> loadError(const QString &folder)
{
    try {
        (void)pm::Library::load(folder);
    } catch (const pm::LibraryError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class TestDamagedLibrary : public QObject
{
    Q_OBJECT

    QStringList warnings;

private slots:
    void initTestCase() { pm::ui::Fonts::load(); }
    void init() { warnings.clear(); }

    void startsOnTheDefaultLibrary_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<std::optional<Code>>("error");
        // The same file whole: it loads, and the rider's edit is saved.
        QTest::newRow("whole library") << Damage::none << std::optional<Code>();
        QTest::newRow("empty file") << Damage::empty << std::optional(Code::decodeFailed);
        QTest::newRow("cut to 4096 bytes") << Damage::cutAt4096 << std::optional(Code::decodeFailed);
        QTest::newRow("cut 300 bytes before its end") << Damage::cutBeforeEnd << std::optional(Code::decodeFailed);
        QTest::newRow("no riders") << Damage::noRiders << std::optional(Code::corruptFile);
        QTest::newRow("a folder in its place") << Damage::folder << std::optional(Code::readFailed);
        QTest::newRow("mode 000") << Damage::unreadable << std::optional(Code::readFailed);
    }
    void startsOnTheDefaultLibrary()
    {
        QFETCH(Damage, damage);
        QFETCH(std::optional<Code>, error);
        const QByteArray season = seasonLibrary();
        QVERIFY(season.size() > 4096 + 300);

        // The rider's data folder with the file as the row has it.
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QVERIFY(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                       | QFile::ExeOther));
        const QString path = pm::Library::fileURL(data.path());
        if (damage == Damage::folder) {
            QVERIFY(QDir().mkdir(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray bytes = damage == Damage::empty          ? QByteArray()
                                     : damage == Damage::cutAt4096    ? season.left(4096)
                                     : damage == Damage::cutBeforeEnd ? season.chopped(300)
                                     : damage == Damage::noRiders     ? withoutRiders(season)
                                                                      : season;
            QCOMPARE(file.write(bytes), bytes.size());
            file.close();
            if (damage == Damage::unreadable)
                QVERIFY(file.setPermissions({}));
        }
        const QMap<QString, QByteArray> before = pm::test::folderContents(data.path());

        std::optional<pm::LibraryError> expected;
        {
            const std::optional<pm::test::NotRoot> other = damage == Damage::unreadable ? std::make_optional<pm::test::NotRoot>() : std::nullopt;
            expected = loadError(data.path());
            if (damage == Damage::unreadable && !expected)
                QSKIP("this process reads a file of mode 000 and can't open files as another user");
        }
        QCOMPARE(expected ? std::optional(expected->code()) : std::nullopt, error);

        {
            GameServices services;
            services.clock = std::make_shared<ManualClock>();
            services.runDeviceTimer = false;
            services.libraryFolder = data.path();
            services.makeCentral = [](QObject *parent) -> pm::devices::BleCentral * {
                auto *central = new pm::devices::test::FakeCentral();
                central->setParent(parent);
                return central;
            };
            std::unique_ptr<RideApp> app;
            {
                // The session reads the library as it is made.
                const std::optional<pm::test::NotRoot> other = damage == Damage::unreadable ? std::make_optional<pm::test::NotRoot>() : std::nullopt;
                app = std::make_unique<RideApp>(std::move(services));
            }
            connect(app.get(), &RideApp::qmlWarning, this, [this](const QString &w) { warnings << w; });
            QVERIFY(app->launch(false));
            QQuickWindow *window = app->window();
            QQuickItem *overlay = window->findChild<QQuickItem *>(QStringLiteral("overlay"));
            QVERIFY(overlay);
            const auto item = [overlay](const char *name) { return overlay->findChild<QQuickItem *>(name); };

            // The first frame: the banner over the ride, clear of every card along the top and of
            // the cadence, inside the window, a quarter of the window above the middle where that
            // meets none of them.
            std::optional<QRectF> bannerAtFirst;
            QList<QPair<QString, QRectF>> keptAtFirst;
            QRectF areaAtFirst;
            const QMetaObject::Connection first = connect(window, &QQuickWindow::afterAnimating, this, [&] {
                if (bannerAtFirst)
                    return;
                QQuickItem *banner = item("problemBanner");
                bannerAtFirst = banner->isVisible() ? pm::test::drawnRect(banner) : QRectF();
                areaAtFirst = overlay->mapRectToScene(QRectF(QPointF(0, 0), overlay->size()));
                keptAtFirst = {{"cadence", pm::test::drawnRect(item("cadence"))}};
                for (const char *column : {"leftColumn", "centerColumn", "rightColumn"})
                    for (QQuickItem *card : item(column)->childItems())
                        if (card->isVisible() && card->height() > 0
                            && !(card->inherits("QQuickLoader") && !card->property("item").value<QQuickItem *>()))
                            keptAtFirst.append({QString(column) + "/" + card->objectName(), pm::test::drawnRect(card)});
            });
            const auto stopWatching = qScopeGuard([first] { disconnect(first); });
            QVERIFY(pm::test::waitForExposed(window));
            QVERIFY(pm::test::waitFor([&] { return bannerAtFirst.has_value(); }));

            // The ride.
            Game &game = app->game();
            QVERIFY(game.preview());
            QVERIFY(item("hud")->isVisible());
            QVERIFY(window->findChild<pm::RideSceneView *>());
            QVERIFY(item("rideStats")->isVisible());

            if (!expected) {
                QVERIFY(game.canWrite());
                QVERIFY(!item("problemBanner")->isVisible());
                QVERIFY(bannerAtFirst->isNull());
            } else {
                // Saving is off, and the banner says why.
                QVERIFY(!game.canWrite());
                QVERIFY(item("problemBanner")->isVisible());
                QCOMPARE(pm::test::itemText(window, QStringLiteral("problemText")),
                         texts::libraryUnavailable() + expected->message());
                QVERIFY(!bannerAtFirst->isNull());
                for (const char *card : {"leftColumn/powerCard", "centerColumn/rideStats", "rightColumn/elevationCard"})
                    QVERIFY2(std::any_of(keptAtFirst.begin(), keptAtFirst.end(), [card](const auto &k) { return k.first == card; }),
                             card);
                QVERIFY2(areaAtFirst.contains(*bannerAtFirst), qPrintable(QDebug::toString(*bannerAtFirst)));
                for (const auto &[name, rect] : keptAtFirst)
                    QVERIFY2(!bannerAtFirst->intersects(rect),
                             qPrintable(QDebug::toString(*bannerAtFirst) + " over the " + name + QDebug::toString(rect)));
                const double quarter = areaAtFirst.top() + 0.25 * areaAtFirst.height();
                const QRectF atQuarter = bannerAtFirst->translated(0, quarter - bannerAtFirst->center().y());
                if (std::none_of(keptAtFirst.begin(), keptAtFirst.end(), [&](const auto &k) { return atQuarter.intersects(k.second); }))
                    QCOMPARE(bannerAtFirst->center().y(), quarter);
                const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
                QVERIFY(pm::test::screenshot(window, QStringLiteral("damaged-library-%1.png").arg(tag)));
            }

            // An edit the rider makes: saved on a whole library, kept in memory only otherwise.
            pm::Rider rider = game.activeRider();
            rider.ftp += 5;
            game.saveRider(rider);
            QCOMPARE(game.activeRider().ftp, rider.ftp);
            QCOMPARE(pm::test::folderContents(data.path()) == before, expected.has_value());
            app.reset();
        }
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));

        // The file as it was once the app has gone.
        if (expected)
            QCOMPARE(pm::test::folderContents(data.path()), before);
        if (damage == Damage::unreadable) {
            struct stat status = {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
            QCOMPARE(status.st_mode & 07777, 0u);
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), season);
        }
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pm::setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    TestDamagedLibrary test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_damaged_library.moc"

// The real window started on a library folder whose lock can't be taken: where the lock file goes
// stands a folder, a symbolic link (to a file, to nothing, to itself) or a file the rider may not
// open; or on a library folder that can't be made (a file where a folder above it goes, a folder
// above it the rider may not write). The start reads the rider's library (or, without a folder,
// none) and shows the ride with the problem banner from the first frame, saying what stands there
// or what failed and why; saving is off, so an edit stays in memory and the folder is left as it
// was, byte for byte. The same library with its lock taken saves the edit. Here the test hands
// the session the claim's failure as the entry point does; that the real start hands it on is
// held by tst_app_walk ("Preview, library folder can't be made").
#include "AppTeardown.h"
#include "app/Clock.h"
#include "app/Game.h"
#include "app/RideApp.h"
#include "app/RideMessages.h"
#include "app/SingleInstance.h"
#include "app/Texts.h"
#include "devices/FakeBle.h"
#include "library/Library.h"
#include "scene/gl/OffscreenScene.h"
#include "support/FolderContents.h"
#include "support/QuickItems.h"
#include "ui/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <unistd.h>

using namespace pm::app;

class TestUnlockedLibrary : public QObject
{
    Q_OBJECT

    QStringList warnings;

private slots:
    void initTestCase() { pm::ui::Fonts::load(); }
    void init() { warnings.clear(); }

    void runsWithSavesOff_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason"); // after the lock file's or the folder's words; empty: the lock is taken
        QTest::newRow("nothing: the lock is taken") << "none" << "";
        QTest::newRow("a folder") << "folder" << " is a folder";
        QTest::newRow("a symbolic link to a file") << "link" << " is a symbolic link";
        QTest::newRow("a dangling symbolic link") << "dangling" << " is a symbolic link";
        QTest::newRow("a symbolic link to itself") << "loop" << " is a symbolic link";
        QTest::newRow("a file the rider may not open") << "mode 000" << " can’t be opened: Permission denied";
        // The library folder itself can't be made.
        QTest::newRow("a file where a folder above the library goes") << "file above" << "Not a directory";
        QTest::newRow("a folder above the library the rider may not write") << "read-only above" << "Permission denied";
    }
    void runsWithSavesOff()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        const bool noFolder = obstacle.endsWith(" above");
        QTemporaryDir data;
        QTemporaryDir runtime;
        QVERIFY(data.isValid() && runtime.isValid());
        // Others may enter the folder, so that a file's own mode decides who opens it.
        QVERIFY(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                       | QFile::ExeOther));
        // The library folder: the temporary folder, or one to be made inside it, below `above`.
        const QString above = QDir(data.path()).filePath(QStringLiteral("share"));
        const QString folder = noFolder ? QDir(above).filePath(QStringLiteral("Rolvanter")) : data.path();
        pm::Library library = pm::Library::makeDefault();
        if (!noFolder) {
            library.riders.first().name = QStringLiteral("Ana");
            library.save(folder);
        }
        const QString lock = QDir(folder).filePath(SingleInstance::lockFileName());
        if (obstacle == "folder") {
            QVERIFY(QDir().mkdir(lock));
        } else if (obstacle == "link") {
            QVERIFY(QFile::link(QFileInfo(pm::Library::fileURL(folder)).fileName(), lock));
        } else if (obstacle == "dangling") {
            QVERIFY(QFile::link("nothing-here", lock));
        } else if (obstacle == "loop") {
            QVERIFY(QFile::link(SingleInstance::lockFileName(), lock));
        } else if (obstacle == "mode 000") {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(file.setPermissions({}));
        } else if (obstacle == "file above") {
            QFile file(above);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (obstacle == "read-only above") {
            QVERIFY(QDir().mkdir(above));
            QVERIFY(QFile::setPermissions(above, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        }
        const QMap<QString, QByteArray> before = pm::test::folderContents(data.path());
        const auto libraryFile = [&folder] {
            QFile file(pm::Library::fileURL(folder));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray saved = libraryFile();
        const bool othersDenied = obstacle == "mode 000" || obstacle == "read-only above";

        {
            // The start's claim, as the entry point makes it.
            SingleInstance instance(folder, runtime.path());
            SingleInstance::Role role;
            {
                const std::optional<pm::test::NotRoot> other = othersDenied ? std::make_optional<pm::test::NotRoot>() : std::nullopt;
                role = instance.claim({});
            }
            if (othersDenied && role == SingleInstance::Role::first)
                QSKIP("this process passes a file's or folder's mode and can't act as another user");
            const QString failure = noFolder ? QStringLiteral("The folder “%1” couldn’t be created: %2").arg(folder, reason)
                                             : reason.isEmpty() ? QString() : lock + reason;
            QCOMPARE(role, reason.isEmpty() ? SingleInstance::Role::first
                           : noFolder       ? SingleInstance::Role::noFolder
                                            : SingleInstance::Role::unguarded);
            QCOMPARE(instance.failure(), failure);

            GameServices services;
            services.clock = std::make_shared<ManualClock>();
            services.runDeviceTimer = false;
            services.libraryFolder = folder;
            (noFolder ? services.libraryFolderFailed : services.libraryNotLocked) = failure;
            services.makeCentral = [](QObject *parent) -> pm::devices::BleCentral * {
                auto *central = new pm::devices::test::FakeCentral();
                central->setParent(parent);
                return central;
            };
            auto app = std::make_unique<RideApp>(std::move(services));
            connect(app.get(), &RideApp::qmlWarning, this, [this](const QString &w) { warnings << w; });
            QVERIFY(app->launch(false));
            QQuickWindow *window = app->window();
            QQuickItem *overlay = window->findChild<QQuickItem *>(QStringLiteral("overlay"));
            QVERIFY(overlay);
            QQuickItem *banner = overlay->findChild<QQuickItem *>("problemBanner");
            QVERIFY(banner);
            // The banner as the first frame shows it.
            std::optional<bool> bannerAtFirst;
            const QMetaObject::Connection first = connect(window, &QQuickWindow::afterAnimating, this, [&] {
                if (!bannerAtFirst)
                    bannerAtFirst = banner->isVisible();
            });
            const auto stopWatching = qScopeGuard([first] { disconnect(first); });
            QVERIFY(pm::test::waitForExposed(window));
            QVERIFY(pm::test::waitFor([&] { return bannerAtFirst.has_value(); }));

            // The ride on the rider's own library, or on the default one without a folder.
            Game &game = app->game();
            QVERIFY(game.preview());
            QVERIFY(overlay->findChild<QQuickItem *>("hud")->isVisible());
            QCOMPARE(game.activeRider().name, library.riders.first().name);
            QCOMPARE(game.canWrite(), reason.isEmpty());
            QCOMPARE(*bannerAtFirst, !reason.isEmpty());
            QCOMPARE(banner->isVisible(), !reason.isEmpty());
            if (!reason.isEmpty()) {
                // What failed, in the words of the library's other failures.
                QCOMPARE(pm::test::itemText(window, QStringLiteral("problemText")),
                         noFolder ? texts::libraryUnavailable() + failure : texts::libraryNotLocked() + failure + u'.');
                const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
                QVERIFY(pm::test::screenshot(window, QStringLiteral("unlocked-library-%1.png").arg(tag)));
            }

            // An edit the rider makes: kept in memory, saved only under the lock.
            pm::Rider rider = game.activeRider();
            rider.ftp += 5;
            game.saveRider(rider);
            QCOMPARE(game.activeRider().ftp, rider.ftp);
            QCOMPARE(libraryFile() == saved, !reason.isEmpty());
            PM_DESTROY_APP(app);
        }
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        if (!reason.isEmpty())
            QCOMPARE(pm::test::folderContents(data.path()), before);
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pm::setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    TestUnlockedLibrary test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_unlocked_library.moc"

// The real window started on a library folder whose lock can't be taken: where the lock file goes
// stands a folder, a symbolic link (to a file, to nothing, to itself) or a file the rider may not
// open. The start reads the rider's library and shows the ride with the problem banner from the
// first frame, saying what stands there; saving is off, so an edit stays in memory and the folder
// is left as it was, byte for byte. The same library with its lock taken saves the edit.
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
        QTest::addColumn<QString>("reason"); // after the lock file's path; empty: the lock is taken
        QTest::newRow("nothing: the lock is taken") << "none" << "";
        QTest::newRow("a folder") << "folder" << " is a folder";
        QTest::newRow("a symbolic link to a file") << "link" << " is a symbolic link";
        QTest::newRow("a dangling symbolic link") << "dangling" << " is a symbolic link";
        QTest::newRow("a symbolic link to itself") << "loop" << " is a symbolic link";
        QTest::newRow("a file the rider may not open") << "mode 000" << " can’t be opened: Permission denied";
    }
    void runsWithSavesOff()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        QTemporaryDir data;
        QTemporaryDir runtime;
        QVERIFY(data.isValid() && runtime.isValid());
        // Others may enter the folder, so that a file's own mode decides who opens it.
        QVERIFY(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                       | QFile::ExeOther));
        pm::Library library = pm::Library::makeDefault();
        library.riders.first().name = QStringLiteral("Ana");
        library.save(data.path());
        const QString lock = QDir(data.path()).filePath(SingleInstance::lockFileName());
        if (obstacle == "folder") {
            QVERIFY(QDir().mkdir(lock));
        } else if (obstacle == "link") {
            QVERIFY(QFile::link(QFileInfo(pm::Library::fileURL(data.path())).fileName(), lock));
        } else if (obstacle == "dangling") {
            QVERIFY(QFile::link("nothing-here", lock));
        } else if (obstacle == "loop") {
            QVERIFY(QFile::link(SingleInstance::lockFileName(), lock));
        } else if (obstacle == "mode 000") {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(file.setPermissions({}));
        }
        const QMap<QString, QByteArray> before = pm::test::folderContents(data.path());
        const auto libraryFile = [&data] {
            QFile file(pm::Library::fileURL(data.path()));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray saved = libraryFile();

        {
            // The start's claim, as the entry point makes it.
            SingleInstance instance(data.path(), runtime.path());
            SingleInstance::Role role;
            {
                const std::optional<pm::test::NotRoot> other = obstacle == "mode 000" ? std::make_optional<pm::test::NotRoot>() : std::nullopt;
                role = instance.claim({});
            }
            if (obstacle == "mode 000" && role == SingleInstance::Role::first)
                QSKIP("this process opens a file of mode 000 and can't open files as another user");
            QCOMPARE(role, reason.isEmpty() ? SingleInstance::Role::first : SingleInstance::Role::unguarded);
            QCOMPARE(instance.failure(), reason.isEmpty() ? QString() : lock + reason);

            GameServices services;
            services.clock = std::make_shared<ManualClock>();
            services.runDeviceTimer = false;
            services.libraryFolder = data.path();
            services.libraryNotLocked = reason.isEmpty() ? QString() : instance.failure();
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

            // The ride on the rider's own library.
            Game &game = app->game();
            QVERIFY(game.preview());
            QVERIFY(overlay->findChild<QQuickItem *>("hud")->isVisible());
            QCOMPARE(game.activeRider().name, QStringLiteral("Ana"));
            QCOMPARE(game.canWrite(), reason.isEmpty());
            QCOMPARE(*bannerAtFirst, !reason.isEmpty());
            QCOMPARE(banner->isVisible(), !reason.isEmpty());
            if (!reason.isEmpty()) {
                QCOMPARE(pm::test::itemText(window, QStringLiteral("problemText")),
                         texts::libraryNotLocked() + lock + reason + u'.');
                const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
                QVERIFY(pm::test::screenshot(window, QStringLiteral("unlocked-library-%1.png").arg(tag)));
            }

            // An edit the rider makes: kept in memory, saved only under the lock.
            pm::Rider rider = game.activeRider();
            rider.ftp += 5;
            game.saveRider(rider);
            QCOMPARE(game.activeRider().ftp, rider.ftp);
            QCOMPARE(libraryFile() == saved, !reason.isEmpty());
            app.reset();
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

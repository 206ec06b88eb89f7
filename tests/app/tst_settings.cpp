// Where the application keeps its settings: ~/.config/Rolvanter/pedalmoor.conf, with settings
// that an earlier version left under "Unknown Organization" moved there once.

#include "app/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestSettings : public QObject
{
    Q_OBJECT

public:
    explicit TestSettings(const QString &config) : m_config(config) {}

private:
    QString m_config;
    QString oldFile() const { return m_config + QStringLiteral("/Unknown Organization/pedalmoor.conf"); }
    QString newFile() const { return m_config + QStringLiteral("/Rolvanter/pedalmoor.conf"); }
    void writeOld(const QVariantMap &values) const
    {
        QSettings old(oldFile(), QSettings::NativeFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            old.setValue(it.key(), it.value());
        old.sync();
        QCOMPARE(old.status(), QSettings::NoError);
    }

private slots:
    // The first start of this version moves the rider's settings, dotted keys and groups
    // included; later starts never move them again.
    void settingsMoveOnce()
    {
        writeOld({{"reduceMotion", true}, {"DesktopHUD.preferences.v1", "{\"preset\":\"Full\"}"},
                  {"audio.bikeMix", "{\"wind\":0.25}"}, {"scenery/vectorTileOrigin", "http://127.0.0.1:9"}});
        QVERIFY(QFile::exists(oldFile()));
        QVERIFY(!QFile::exists(newFile()));

        pm::app::useSettingsFolder();
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Rolvanter"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("pedalmoor"));
        QSettings settings;
        QCOMPARE(QDir::cleanPath(settings.fileName()), QDir::cleanPath(newFile()));
        QVERIFY(QFile::exists(newFile()));
        QVERIFY(!QFile::exists(oldFile()));
        QCOMPARE(settings.value("reduceMotion").toBool(), true);
        QCOMPARE(settings.value("DesktopHUD.preferences.v1").toString(), QStringLiteral("{\"preset\":\"Full\"}"));
        QCOMPARE(settings.value("audio.bikeMix").toString(), QStringLiteral("{\"wind\":0.25}"));
        QCOMPARE(settings.value("scenery/vectorTileOrigin").toString(), QStringLiteral("http://127.0.0.1:9"));

        // An old file that turns up again later is left alone: the rider's settings stay.
        settings.setValue("reduceMotion", false);
        settings.sync();
        writeOld({{"reduceMotion", true}});
        pm::app::useSettingsFolder();
        QCOMPARE(QSettings().value("reduceMotion").toBool(), false);
        QVERIFY(QFile::exists(oldFile()));
    }

    // Settings that do not reach the file are found by the check, whether a lasting settings
    // object wrote them (checked as soon as its write ran) or one made only for the write
    // (checked on the next check); the failure is announced once.
    void unwritableSettingsAreAnnouncedOnce()
    {
        pm::app::useSettingsFolder();
        pm::app::SettingsCheck check;
        QSignalSpy failed(&check, &pm::app::SettingsCheck::failed);
        QSettings store;
        store.setValue("reduceMotion", true);
        QVERIFY(check.check());
        QCOMPARE(QSettings(newFile(), QSettings::NativeFormat).value("reduceMotion").toBool(), true);

        // The settings folder turns into a file: the lasting object's next write fails, and
        // the check that follows its write says so.
        const QString folder = QFileInfo(newFile()).absolutePath();
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        store.setValue("reduceMotion", false);
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), newFile());
        // A setting written through a short-lived object fails as well; nothing is said again.
        QSettings().setValue("audio.bikeMix", "{\"wind\":0.5}");
        QVERIFY(!check.check());
        QCOMPARE(failed.count(), 1);

        // Once the folder can be written again, the settings set meanwhile are written.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
        QSettings().sync();
        const QSettings written(newFile(), QSettings::NativeFormat);
        QCOMPARE(written.value("audio.bikeMix").toString(), QStringLiteral("{\"wind\":0.5}"));
        QCOMPARE(written.value("reduceMotion").toBool(), false);
    }

    // A settings file that is not a regular file, here a pipe, is neither read nor written (a
    // plain open of a pipe waits for a writer for good): the run's settings stay in memory, the
    // check says so once, and the pipe stays. The test holds the pipe open for writing, so that a
    // start that opened it anyway would go on and fail here rather than hang.
    void settingsFileThatIsNotAFile()
    {
        QVERIFY(QDir().mkpath(QFileInfo(newFile()).absolutePath()));
        QFile::remove(newFile());
        const QByteArray pipe = QFile::encodeName(newFile());
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        const int writer = ::open(pipe.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(writer >= 0);
        const auto closeWriter = qScopeGuard([writer] { ::close(writer); });
        {
            pm::app::useSettingsFolder();
            QSettings settings;
            QVERIFY(QDir::cleanPath(settings.fileName()) != QDir::cleanPath(newFile()));
            settings.setValue("audio.bikeMix", "{\"wind\":0.75}");
            pm::app::SettingsCheck check;
            QSignalSpy failed(&check, &pm::app::SettingsCheck::failed);
            QVERIFY(check.check());
            QTRY_COMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toString(), newFile());
            QCOMPARE(QSettings().value("audio.bikeMix").toString(), QStringLiteral("{\"wind\":0.75}"));
            struct stat status {};
            QCOMPARE(::lstat(pipe.constData(), &status), 0);
            QVERIFY(S_ISFIFO(status.st_mode));
        }
        // Once the file can be used again, the next start uses it.
        QVERIFY(QFile::remove(newFile()));
        pm::app::useSettingsFolder();
        QCOMPARE(QDir::cleanPath(QSettings().fileName()), QDir::cleanPath(newFile()));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QCoreApplication app(argc, argv);
    TestSettings test(home.filePath(QStringLiteral("config")));
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"

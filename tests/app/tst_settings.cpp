// Where the application keeps its settings: ~/.config/Rolvanter/pedalmoor.conf, with settings
// that an earlier version left under "Unknown Organization" moved there once.

#include "app/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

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

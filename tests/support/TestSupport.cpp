#include "support/TestSupport.h"

#include "support/Waits.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

namespace pm::test {

QString sourcePath(const QString &relative)
{
    return QDir(qEnvironmentVariable("PM_SOURCE_DIR")).filePath(relative);
}

QString sharedPath(const QString &relative)
{
    const QString root = qEnvironmentVariable("PM_SHARED_DIR");
    // An empty root must be refused first: QDir takes an empty path as the current directory.
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return {};
    const QString path = QDir(root).filePath(relative);
    return QFileInfo::exists(path) ? path : QString();
}

QString nodeModules()
{
    const QString dir = qEnvironmentVariable("PM_NODE_MODULES");
    return !dir.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
}

int runNode(const QString &script, const QStringList &arguments, QByteArray *out, QByteArray *err)
{
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", nodeModules());
    node.setProcessEnvironment(env);
    node.start("node", QStringList{script} + arguments);
    if (!node.waitForStarted(-1))
        return -1;
    // Ends the script's standard input, so a script that reads it sees end of file instead of
    // waiting forever.
    node.closeWriteChannel();
    node.waitForFinished(-1);
    if (out)
        *out = node.readAllStandardOutput();
    if (err)
        *err = node.readAllStandardError();
    return node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1;
}

QString fakeBluezMissing()
{
    if (sharedPath("tools/fake-bluez/run-bus").isEmpty() || sharedPath("tools/fake-bluez/trainer-hr.json").isEmpty())
        return QStringLiteral("fake-bluez is not available: no tools/fake-bluez in PM_SHARED_DIR");
    return {};
}

QString startFakeBluez(QProcess &bus, const QString &log, const QString &scenario, QProcessEnvironment *environment)
{
    if (const QString missing = fakeBluezMissing(); !missing.isEmpty())
        return missing;
    const QString tool = sharedPath("tools/fake-bluez/run-bus");
    // Keeps error output apart from the NAME=value lines parsed below.
    bus.setProcessChannelMode(QProcess::SeparateChannels);
    bus.start("bash", {tool, "--log", log, scenario});
    if (!bus.waitForStarted())
        return QStringLiteral("run-bus did not start");
    QMap<QString, QString> vars;
    // RUN_BUS_PID ends the reading, so the bus address has to arrive before it or in the same
    // batch of lines.
    while (!vars.contains("RUN_BUS_PID")) {
        if (!bus.waitForReadyRead(pm::test::waitLimitMs))
            return QString::fromUtf8(bus.readAllStandardError());
        while (bus.canReadLine()) {
            const QString line = QString::fromUtf8(bus.readLine()).trimmed();
            // Splits at the first '=' only: A=unix:path=/x gives the name A and the value
            // unix:path=/x.
            vars.insert(line.section('=', 0, 0), line.section('=', 1));
        }
    }
    if (environment) {
        environment->insert("DBUS_SYSTEM_BUS_ADDRESS", vars["DBUS_SYSTEM_BUS_ADDRESS"]);
        environment->insert("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");
        return {};
    }
    // Before anything touches the system bus or Qt Bluetooth.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", vars["DBUS_SYSTEM_BUS_ADDRESS"].toUtf8());
    qputenv("BLUETOOTH_FORCE_DBUS_LE_VERSION", "5.66");
    return {};
}

} // namespace pm::test

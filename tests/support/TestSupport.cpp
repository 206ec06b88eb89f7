#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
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

int runNode(const QString &script, const QStringList &arguments, QByteArray *out, QByteArray *err,
            int timeoutMs)
{
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", nodeModules());
    node.setProcessEnvironment(env);
    node.start("node", QStringList{script} + arguments);
    if (!node.waitForStarted())
        return -1;
    node.closeWriteChannel();
    if (!node.waitForFinished(timeoutMs)) {
        node.kill();
        node.waitForFinished();
        return -1;
    }
    if (out)
        *out = node.readAllStandardOutput();
    if (err)
        *err = node.readAllStandardError();
    return node.exitStatus() == QProcess::NormalExit ? node.exitCode() : -1;
}

} // namespace pm::test

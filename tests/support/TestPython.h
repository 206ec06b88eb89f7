#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

// Debian's own interpreter when present, else whatever python3 is on the path.
inline QString testPython()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo(system).isExecutable() ? system : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Runs a Python script (the source text) with `args` and with `input` on its standard input, and
// returns what it printed; absent, with the reason in `error`, when it could not run or failed.
inline std::optional<QByteArray> runPythonScript(const QString &script, const QByteArray &input, QString *error,
                                                 const QStringList &args = {})
{
    QProcess p;
    p.start(testPython(), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForStarted()) {
        *error = QStringLiteral("python3 did not start: ") + p.errorString();
        return std::nullopt;
    }
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError());
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

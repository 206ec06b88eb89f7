#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>

namespace pm::sound::test {

// Starts a private PulseAudio server with one null sink "pmtest" (48 kHz float) on this test's
// own runtime folder, giving the server `limitMs` to start and to open its socket. Returns an
// empty string on success, otherwise why it could not.
inline QString startPulse(QProcess &daemon, int limitMs)
{
    const QString pulse = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (pulse.isEmpty())
        return QStringLiteral("pulseaudio is not installed (Debian packages pulseaudio, pulseaudio-utils)");
    const QString run = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (run.isEmpty() || !QDir().mkpath(run))
        return QStringLiteral("no runtime folder for the PulseAudio socket");
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    daemon.start(pulse, {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
                         QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm"),
                         QStringLiteral("--load=module-null-sink sink_name=pmtest rate=48000 format=float32le"),
                         QStringLiteral("--load=module-native-protocol-unix")});
    if (!daemon.waitForStarted(limitMs))
        return QStringLiteral("pulseaudio did not start");
    const QString socket = run + QStringLiteral("/pulse/native");
    for (const QDeadlineTimer limit(limitMs); !QFile::exists(socket) && !limit.hasExpired();)
        QThread::msleep(50);
    if (!QFile::exists(socket))
        return QStringLiteral("pulseaudio opened no socket: ") + QString::fromUtf8(daemon.readAll());
    return {};
}

} // namespace pm::sound::test

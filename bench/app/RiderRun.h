#pragma once

// What a rider's run has and a test run leaves out, for the application's benchmarks: the bike
// sound plays (into a private PulseAudio server whose only sink is a null sink), the coach is
// not in test mode, and settings, caches and the library live in a private home that lasts as
// long as the object (so a second start finds its caches filled).
#include "sound/PulseServer.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdarg>
#include <cstdio>

namespace pm::bench {

// A line to the parent process, on standard output as it is written.
__attribute__((format(printf, 1, 2))) inline void say(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

class RiderRun
{
public:
    // Made before the application object exists (it sets the environment); startSound once
    // the application object exists.
    RiderRun()
    {
        // Test and CI runs silence the sound and keep the coach to local cues.
        qunsetenv("PEDALMOOR_TEST");
        qunsetenv("CI");
        const QString home = m_home.path();
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toUtf8());
        qunsetenv("PULSE_SERVER");
    }
    void startSound()
    {
        m_soundProblem = pm::sound::test::startPulse(m_pulse, 5000);
        if (!m_soundProblem.isEmpty())
            qWarning("No sound in this run: %s", qPrintable(m_soundProblem));
    }
    ~RiderRun()
    {
        m_pulse.kill();
        m_pulse.waitForFinished(5000);
    }
    RiderRun(const RiderRun &) = delete;
    RiderRun &operator=(const RiderRun &) = delete;

    bool sound() const { return m_soundProblem.isEmpty(); }
    QString home() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    QProcess m_pulse;
    QString m_soundProblem = QStringLiteral("not started");
};

} // namespace pm::bench

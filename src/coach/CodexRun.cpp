/*
 * Runs the Codex tool once in a fresh folder and hands its answer to a callback. start() makes the
 * folder, launches the process and feeds it the input; from then on the object is driven by the
 * process's finished signal and by a watchdog timer. The timer leads through terminate() to
 * kill(), and the end of the process leads to processEnded(), which reads the answer, removes the
 * folder, schedules the object's deletion and calls back last.
 */
#include "coach/CodexRun.h"

#include "base/FileRead.h"
#include "coach/CoachFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace pm::coach {

// start() writes only the input it is given, so the caller has to put this text in front of the
// ride data itself.
const QByteArray coachPrompt = QByteArrayLiteral(
    "Return one cycling cue of at most 140 characters as plain English text. No tools, links or formatting.\n"
    "Use only these numeric indoor cycling metrics. Recent samples are averages, oldest first. Mention\n"
    "one relevant observation (target vs actual, cadence, pacing, next interval) and one practical cue.\n"
    "Never prescribe higher load, diagnose conditions, urge pushing through, or claim to operate equipment.\n"
    "If stopped or struggling encourage rest. Avoid heart-rate prescriptions. Never ask a question.\n");

const QStringList &codexLocations()
{
    static const QStringList paths{
        QStringLiteral("/Applications/ChatGPT.app/Contents/Resources/codex-cli/CodexCLI.app/Contents/MacOS/codex"),
        QStringLiteral("/Applications/Codex.app/Contents/Resources/codex"),
        QStringLiteral("/opt/homebrew/bin/codex"),
        QStringLiteral("/usr/local/bin/codex"),
    };
    return paths;
}

namespace {

int toMs(double seconds)
{
    // The cap of one day keeps the conversion to int in range. The default watchdog of 45 s gives
    // 45000; zero or a negative time gives 0, which fires on the next pass of the event loop.
    return seconds <= 0 ? 0 : int(std::min(seconds * 1000.0, 86'400'000.0));
}

} // namespace

QStringList CodexRun::arguments(const QString &runFolder, const QString &answerFile)
{
    // The final "-" makes the tool read its prompt from standard input, and -o names the file that
    // processEnded() reads.
    return {QStringLiteral("exec"), QStringLiteral("--ephemeral"), QStringLiteral("--ignore-user-config"),
            QStringLiteral("--skip-git-repo-check"), QStringLiteral("--sandbox"), QStringLiteral("read-only"),
            QStringLiteral("-C"), runFolder, QStringLiteral("-o"), answerFile, QStringLiteral("-")};
}

CodexRun *CodexRun::start(const QString &executable, const QByteArray &input, Timing timing, Ended ended,
                          QObject *parent)
{
    const QString folder = QDir::tempPath() + QLatin1Char('/') + uuidText(QUuid::createUuid());
    const QString answer = folder + QStringLiteral("/hint.txt");

    auto *process = new QProcess;
    process->setProgram(executable);
    process->setArguments(arguments(folder, answer));
    process->setWorkingDirectory(folder);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Its own process group, so that stopping it also stops whatever it started.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });

    // mkdir fails if the path already exists, so a folder that was made here is new and open to
    // this user only. It has to exist before the start, because it is the process's working
    // directory.
    const bool made = ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0;
    if (made) {
        process->start(QIODevice::WriteOnly);
        // The run is built only after the start has succeeded, since its constructor stores the
        // process id. When start() returns null, the callback is not called.
        if (process->waitForStarted(5000)) {
            auto *run = new CodexRun(process, folder, timing, std::move(ended), parent);
            process->write(input);
            // The channel closes once the queued input has been written; the tool then sees the
            // end of its prompt.
            process->closeWriteChannel();
            return run;
        }
    }
    delete process; // never started: nothing to wait for
    if (made)
        QDir(folder).removeRecursively();
    return nullptr;
}

CodexRun::CodexRun(QProcess *process, const QString &folder, Timing timing, Ended ended, QObject *parent)
    : QObject(parent), m_process(process), m_folder(folder), m_timing(timing), m_ended(std::move(ended)),
      m_pid(process->processId())
{
    process->setParent(this);
    connect(process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // A tool ended by a signal counts as a crash exit and so is not clean.
        processEnded(status == QProcess::NormalExit && code == 0);
    });
    QPointer<CodexRun> self(this);
    QTimer::singleShot(toMs(m_timing.watchdog), this, [self] {
        if (self && self->isRunning())
            self->terminate();
    });
}

CodexRun::~CodexRun()
{
    // Deleted with its owner while the tool still runs: end it at once, so that QProcess's own
    // clean-up does not wait for it.
    if (isRunning()) {
        // waitForFinished() can emit finished, which would otherwise call processEnded() on an
        // object that is being destroyed.
        disconnect(m_process, nullptr, this, nullptr);
        m_ended = nullptr;
        kill();
        m_process->waitForFinished(1000);
    }
}

bool CodexRun::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 CodexRun::processId() const
{
    return m_pid;
}

void CodexRun::signalGroup(int signal)
{
    // Once the process has ended its id may belong to another process, so nothing is sent then.
    if (!isRunning() || m_pid <= 0)
        return;
    // A negative id addresses the whole process group; if there is no such group, the process
    // alone is signalled.
    if (::kill(pid_t(-m_pid), signal) != 0 && errno == ESRCH)
        ::kill(pid_t(m_pid), signal);
}

void CodexRun::terminate()
{
    // A second call changes nothing, so it cannot postpone the SIGKILL that is already scheduled.
    if (!isRunning() || m_terminating)
        return;
    m_terminating = true;
    signalGroup(SIGTERM);
    QPointer<CodexRun> self(this);
    QTimer::singleShot(toMs(m_timing.killGrace), this, [self] {
        if (self)
            self->kill();
    });
}

void CodexRun::kill()
{
    signalGroup(SIGKILL);
}

void CodexRun::processEnded(bool cleanExit)
{
    // The tool's answer: a hint of at most 160 characters, perhaps with blank lines around it.
    // Anything past 64 KiB, or a pipe or a device in the file's place, is no answer.
    std::optional<QString> answer;
    // The file is read whatever the exit status was, so an unclean run can still deliver an
    // answer; the callback gets both facts.
    const FileRead read = readFile(m_folder + QStringLiteral("/hint.txt"), 64 * 1024);
    if (read.ok())
        answer = QString::fromUtf8(read.bytes).trimmed();
    QDir(m_folder).removeRecursively();
    m_process->deleteLater();
    m_process = nullptr;
    // The callback is moved out first and deletion is only scheduled, so the run pointer it
    // receives is still valid during the call.
    const Ended ended = std::move(m_ended);
    deleteLater();
    if (ended)
        ended(this, cleanExit, answer);
}

} // namespace pm::coach

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QProcess;

namespace pm::coach {

// The instruction text handed to the Codex tool before the ride snapshot (498 bytes).
extern const QByteArray coachPrompt;

// Where the Codex tool is looked for, in order.
const QStringList &codexLocations();

// One run of the Codex command-line tool: a private run folder under the temporary directory,
// the tool started in its own process group with the prompt on its standard input, a watchdog,
// and the answer read from hint.txt when the tool ends. The run deletes itself after it ended.
class CodexRun : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        double watchdog = 45;   // s before the tool is stopped
        double killGrace = 2;   // s between SIGTERM and SIGKILL
    };
    // `cleanExit`: the tool exited by itself with status 0. `answer`: hint.txt trimmed, or none
    // when it could not be read.
    using Ended = std::function<void(CodexRun *run, bool cleanExit, const std::optional<QString> &answer)>;

    // Starts the tool; null when the run folder could not be made or the tool did not start
    // (the folder is removed again). `ended` runs on the main thread once the tool has ended and
    // its run folder is gone.
    static CodexRun *start(const QString &executable, const QByteArray &input, Timing timing, Ended ended,
                           QObject *parent = nullptr);
    ~CodexRun() override;

    // The eleven arguments the tool is started with.
    static QStringList arguments(const QString &runFolder, const QString &answerFile);

    bool isRunning() const;
    qint64 processId() const;
    QString runFolder() const { return m_folder; }
    // Stops the tool: SIGTERM to its process group, SIGKILL after the grace time.
    void terminate();
    // SIGKILL to the process group at once.
    void kill();

private:
    CodexRun(QProcess *process, const QString &folder, Timing timing, Ended ended, QObject *parent);
    void processEnded(bool cleanExit);
    void signalGroup(int signal);

    QProcess *m_process;
    QString m_folder;
    Timing m_timing;
    Ended m_ended;
    qint64 m_pid = 0;
    bool m_terminating = false;
};

} // namespace pm::coach

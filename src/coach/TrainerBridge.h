#pragma once

#include "coach/CoachFrame.h"
#include "coach/DesignerBridge.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace pm::coach {

// Texts of the tool server.
namespace trainerText {
inline const QString invalidRequest = QStringLiteral("Invalid JSON-RPC request");
inline const QString methodNotFound = QStringLiteral("Method not found");
inline const QString unknownTool = QStringLiteral("Unknown tool");
inline const QString noRide = QStringLiteral("No active ride with AI Trainer enabled.");
inline const QString metricsUnavailable = QStringLiteral("Metrics unavailable.");
inline const QString rideChanged = QStringLiteral("Ride changed. Read ride_stats again.");
inline const QString badMessage = QStringLiteral("Use 1\u2013160 characters on one line.");
inline const QString queued = QStringLiteral("Queued for the current HUD.");
inline const QString writeFailed = QStringLiteral("Could not write hint.");
inline const QString expectedDesignArguments = QStringLiteral("Expected a design arguments object.");
} // namespace trainerText

// Knows the coach exchange folder (<user caches>/Rolvanter/Trainer): writes the ride snapshot
// ("now.json"), takes queued cues ("cue.json"), and runs the `--mcp` tool server over them.
class TrainerBridge
{
public:
    enum class WriteError { none, folder, encoding, write };

    static constexpr double snapshotMaxAge = 8.0;   // s, tool server
    static constexpr double cueMaxAge = 10.0;       // s, application
    static constexpr int maxMessageGraphemes = 160;
    // Longest request line the server reads; a longer line is answered as invalid and skipped.
    static constexpr qsizetype maxLineBytes = 4 * 1024 * 1024;

    TrainerBridge();                                // the standard folders
    TrainerBridge(const QString &directory, const DesignerBridge &designer);

    QString directory;
    DesignerBridge designer;
    // Wall clock in seconds since 2001-01-01 UTC, read by the tool server; tests replace it.
    std::function<double()> now;
    // Called by take() once the cue has been moved aside and before it is read (tests use it to
    // write a new cue at that moment).
    std::function<void()> cueMovedAside;

    QString framePath() const;
    QString cuePath() const;

    // Application side.
    WriteError write(const CoachFrame &frame) const;
    // The queued cue for `ride`, if any. Its age is measured on `now` (the wall clock) once the
    // cue has been moved aside: a cue the tool server wrote while this step was under way is
    // never taken for one from the future and lost.
    std::optional<CoachCue> take(const QUuid &ride, const std::function<double()> &now) const;
    void clear() const;

    // Tool server side.
    std::optional<CoachFrame> freshFrame() const;
    bool writeCue(const CoachCue &cue) const;
    std::optional<QByteArray> handle(const QByteArray &line) const;
    // Serves requests read from `inFd`, replies to `outFd`, until end of input.
    void serve(int inFd = 0, int outFd = 1) const;

    static QJsonObject toolList();
};

// Trims leading and trailing Unicode separators, U+000A…U+000D and U+0085.
QString trimHintText(const QString &text);
// True when the trimmed message is acceptable for the in-ride display.
bool isValidHintText(const QString &trimmed);

// The `--mcp` entry: serves stdin/stdout until stdin ends, returns the exit status (0). Creates a
// QCoreApplication when none exists; never needs a display.
int runToolServer(int argc, char **argv);

} // namespace pm::coach

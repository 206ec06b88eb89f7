#pragma once

#include "library/LibrarySession.h"

#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pm::library {

namespace finishlines {
Q_NAMESPACE
// The finish card's release line: hidden, the offline preview's note, or the trainer's release as
// it goes. QML has the values from FinishScreen (`FinishScreen.Acknowledged`).
enum class ReleaseLine { Hidden, Offline, Releasing, Acknowledged, Unconfirmed };
Q_ENUM_NS(ReleaseLine)
// What shows under the tiles: nothing, the demo notice, the FTP estimate, or no estimate.
enum class Outcome { None, DemoNotice, Estimate, NoEstimate };
Q_ENUM_NS(Outcome)
} // namespace finishlines
using finishlines::ReleaseLine;

// What the finish card reads besides the finished summary.
struct FinishInputs
{
    bool saved = false;         // the history holds the ride
    bool bluetooth = false;     // the live ride's source
    bool previewOnly = false;   // an offline preview session
    bool hasRewards = false;
    bool testMode = false;      // the live mode is a test
    bool routeComplete = false;
    QString riderName;          // the live ride's rider
    std::int64_t activeFTP = 0; // the active rider's FTP
};

// The finish card's texts and which of its parts show.
struct FinishCard
{
    enum class Release { none, offlinePreview, label };
    using Outcome = finishlines::Outcome;

    QString input; // BLUETOOTH or DEMO
    QString title;
    QString subtitle;
    QString sprint; // empty: no sprint line
    QStringList tileLabels;
    QStringList tileValues;
    Release release = Release::none;
    Outcome outcome = Outcome::None;
    QString outcomeText;
    bool ftpButton = false;
    QString ftpButtonText;
    bool ftpButtonEnabled = false;
    bool strava = false, csv = false, garmin = false, career = false;

    // The outcome is a muted note under the tiles (the demo notice, no estimate).
    bool outcomeNote() const { return outcome == Outcome::DemoNotice || outcome == Outcome::NoEstimate; }
};

FinishCard finishCard(const RideSummary &result, const FinishInputs &in);
// The trainer release line: its kind (releasing, acknowledged, unconfirmed) and text.
ReleaseLine releaseKind(const ReleaseState &state);
QString releaseText(const ReleaseState &state);
// The line's check mark or warning: once the release has its answer (or none came).
bool releaseSymbol(const ReleaseState &state);
// The finished ride reached its route's end, counted from its starting offset.
bool routeComplete(const Ride &ride);

// The finish screen: the card of `result`, following the session as it changes.
class FinishScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the host with its session")
    // The release line's and the outcome's values: `FinishScreen.Acknowledged`, ...
    QML_EXTENDED_NAMESPACE(pm::library::finishlines)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString input READ input NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString sprint READ sprint NOTIFY changed)
    Q_PROPERTY(QStringList tileLabels READ tileLabels NOTIFY changed)
    Q_PROPERTY(QStringList tileValues READ tileValues NOTIFY changed)
    Q_PROPERTY(pm::library::finishlines::ReleaseLine release READ release NOTIFY changed)
    Q_PROPERTY(QString releaseText READ releaseLine NOTIFY changed)
    Q_PROPERTY(pm::library::finishlines::Outcome outcome READ outcome NOTIFY changed)
    Q_PROPERTY(QString outcomeText READ outcomeText NOTIFY changed)
    Q_PROPERTY(bool showsReleaseSymbol READ showsReleaseSymbol NOTIFY changed)
    Q_PROPERTY(bool showsOutcomeNote READ showsOutcomeNote NOTIFY changed)
    Q_PROPERTY(bool ftpButton READ ftpButton NOTIFY changed)
    Q_PROPERTY(QString ftpButtonText READ ftpButtonText NOTIFY changed)
    Q_PROPERTY(bool ftpButtonEnabled READ ftpButtonEnabled NOTIFY changed)
    Q_PROPERTY(bool strava READ strava NOTIFY changed)
    Q_PROPERTY(bool csv READ csv NOTIFY changed)
    Q_PROPERTY(bool garmin READ garmin NOTIFY changed)
    Q_PROPERTY(bool realLife READ realLife NOTIFY changed)
    Q_PROPERTY(bool career READ career NOTIFY changed)
    // While the library could not be read: that saving is off and where the library lies, then
    // where the ride's files went when they were kept without it; empty otherwise.
    Q_PROPERTY(QString savingOff READ savingOff NOTIFY changed)

public:
    explicit FinishScreen(LibrarySession *session, QObject *parent = nullptr);

    // The finished ride; none takes the card away.
    void setResult(const std::optional<RideSummary> &result);
    bool shown() const { return m_result.has_value(); }
    FinishCard card() const;
    FinishInputs inputs() const;

    QString input() const { return card().input; }
    QString title() const { return card().title; }
    QString subtitle() const { return card().subtitle; }
    QString sprint() const { return card().sprint; }
    QStringList tileLabels() const { return card().tileLabels; }
    QStringList tileValues() const { return card().tileValues; }
    ReleaseLine release() const;
    QString releaseLine() const;
    FinishCard::Outcome outcome() const { return card().outcome; }
    QString outcomeText() const { return card().outcomeText; }
    bool showsReleaseSymbol() const;
    bool showsOutcomeNote() const { return card().outcomeNote(); }
    bool ftpButton() const { return card().ftpButton; }
    QString ftpButtonText() const { return card().ftpButtonText; }
    bool ftpButtonEnabled() const { return card().ftpButtonEnabled; }
    bool strava() const { return card().strava; }
    bool csv() const { return card().csv; }
    bool garmin() const { return card().garmin; }
    bool realLife() const;
    bool career() const { return card().career; }
    QString savingOff() const;

    Q_INVOKABLE void shareToStrava();
    Q_INVOKABLE void revealSampleLog();
    Q_INVOKABLE void exportToGarmin(const QString &kind = QString());
    Q_INVOKABLE void applyEstimatedFTP();
    Q_INVOKABLE void openCareer();
    Q_INVOKABLE void startNewRide();

signals:
    void changed();

private:
    QPointer<LibrarySession> m_session;
    std::optional<RideSummary> m_result;
};

} // namespace pm::library

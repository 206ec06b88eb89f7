#pragma once

#include "kit/RiderKit.h"
#include "sound/BikeMix.h"
#include "sound/BikePlayback.h"
#include "sound/BikeSoundFrame.h"

#include <QObject>
#include <QSettings>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>



namespace pm {
struct Ride;
}

namespace pm::sound {

// The bike sound of the session: builds the synthesiser's frame from each ride tick, hands it to
// its output and keeps the rider's levels. Main thread only.
class BikeAudio : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("BikeAudio is owned by the ride session")
    Q_PROPERTY(double previewRPS READ previewRPS NOTIFY previewRPSChanged)
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY unavailableChanged)
    Q_PROPERTY(double kmh READ kmh WRITE setKmh NOTIFY kmhChanged)
    Q_PROPERTY(bool canPreview READ canPreview NOTIFY mixChanged)
    // The mix's fields for the mixer panel: each write assigns the whole mix again.
    Q_PROPERTY(bool soundOn READ soundOn WRITE setSoundOn NOTIFY mixChanged)
    Q_PROPERTY(bool desktopSound READ desktopSound WRITE setDesktopSound NOTIFY mixChanged)
    Q_PROPERTY(double master READ master WRITE setMaster NOTIFY mixChanged)
    Q_PROPERTY(double hub READ hub WRITE setHub NOTIFY mixChanged)
    Q_PROPERTY(double drivetrain READ drivetrain WRITE setDrivetrain NOTIFY mixChanged)
    Q_PROPERTY(double tyres READ tyres WRITE setTyres NOTIFY mixChanged)
    Q_PROPERTY(double wind READ wind WRITE setWind NOTIFY mixChanged)
    // The speaker symbol of the bike-sound button (bikeSoundIcon).
    Q_PROPERTY(QString icon READ icon NOTIFY iconChanged)

public:
    // The settings key of the stored mix.
    static inline const QString mixKey = QStringLiteral("audio.bikeMix");
    // How long an audition preview plays.
    static constexpr int previewMs = 6000;

    // defaults: where the mix is stored (none for a preview-only session). Without a factory the
    // standard output is used, unless output is not allowed or suppressed for the process.
    BikeAudio(std::unique_ptr<QSettings> defaults, bool outputAllowed, MakeBikeOutput makeOutput = {},
              QObject *parent = nullptr);
    ~BikeAudio() override;

    // True when the process runs under a test harness or a CI run (PEDALMOOR_TEST or CI set).
    static bool outputSuppressed();
    // The platform output (BikeOutput).
    static MakeBikeOutput standardOutput();

    // One ride tick: the live ride, the coach's speaking flag, the desktop HUD flag and the crank
    // cadence of the pedal animation (rpm).
    void update(const pm::Ride &ride, bool speaking, bool desktop, double cadence);
    // After a gear change; harder = the new gear is higher.
    void shift(bool harder);
    // Silences everything (also ends a preview).
    Q_INVOKABLE void stop();
    // Plays the freehub of a kit alone for six seconds.
    void preview(const pm::RiderKit &kit);
    // Rebuilds a running preview's frame without restarting its six seconds.
    void refreshPreview(const pm::RiderKit &kit);
    bool canPreview() const;

    double previewRPS() const { return m_previewRPS; }
    bool unavailable() const { return m_unavailable; }
    double kmh() const { return m_kmh; }
    void setKmh(double kmh);
    const BikeMix &mix() const { return m_mix; }
    // Assigning the mix stores it and applies it at once (see mixDidChange).
    void setMix(const BikeMix &mix);
    // Assigns the default mix in one assignment: on, no desktop sound, the default levels.
    Q_INVOKABLE void restoreDefaults();
    // A level as the mixer shows it ("65%").
    Q_INVOKABLE static QString percent(double level);

    bool soundOn() const { return m_mix.enabled; }
    void setSoundOn(bool on) { editMix(&BikeMix::enabled, on); }
    bool desktopSound() const { return m_mix.desktop; }
    void setDesktopSound(bool on) { editMix(&BikeMix::desktop, on); }
    double master() const { return m_mix.master; }
    void setMaster(double level) { editLevel(&BikeMix::master, level); }
    double hub() const { return m_mix.hub; }
    void setHub(double level) { editLevel(&BikeMix::hub, level); }
    double drivetrain() const { return m_mix.drivetrain; }
    void setDrivetrain(double level) { editLevel(&BikeMix::drivetrain, level); }
    double tyres() const { return m_mix.tyres; }
    void setTyres(double level) { editLevel(&BikeMix::tyres, level); }
    double wind() const { return m_mix.wind; }
    void setWind(double level) { editLevel(&BikeMix::wind, level); }
    QString icon() const;

    // State for tests and the screens.
    bool hasOutput() const { return m_output != nullptr; }
    bool canMakeOutput() const { return bool(m_makeOutput); }
    const BikeSoundFrame &frame() const { return m_frame; }
    bool previewTimeoutRunning() const { return m_previewTimeout.isActive(); }
    // Milliseconds until the preview's time-out; -1 when none runs.
    int previewTimeLeft() const { return m_previewTimeout.remainingTime(); }

signals:
    void previewRPSChanged();
    void unavailableChanged();
    void kmhChanged();
    void mixChanged();
    void iconChanged();

private:
    template <class T>
    void editMix(T BikeMix::*field, T value)
    {
        if (m_mix.*field == value)
            return;
        BikeMix mix = m_mix;
        mix.*field = value;
        setMix(mix);
    }
    // Levels stay within 0 … 1; a value that is not a number is ignored.
    void editLevel(double BikeMix::*field, double level);
    void push();
    void mixDidChange();
    void outputFailed(const std::weak_ptr<BikePlayback> &failed);
    void setPreviewRPS(double rps);
    void setUnavailable(bool on);
    BikeSoundFrame previewFrame(const pm::RiderKit &kit) const;

    std::unique_ptr<QSettings> m_defaults;
    MakeBikeOutput m_makeOutput;
    std::shared_ptr<BikePlayback> m_output;
    QTimer m_previewTimeout;
    BikeSoundFrame m_frame;
    double m_previewRPS = 0;
    bool m_unavailable = false;
    double m_kmh = 30;
    BikeMix m_mix;
};

} // namespace pm::sound

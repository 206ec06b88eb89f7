/*
 * Drives the bike's sound from ride updates, gear shifts and a timed hub preview, all through one
 * playback output that is made when first needed. Ride and preview share m_output and m_frame, and
 * m_previewRPS above zero marks that the preview owns them; update() ends a preview before it
 * sends ride sound. Frames go through push(), which makes and starts the output if there is none,
 * and stop() drops the output and clears the frame. A failed output marks the sound unavailable,
 * which keeps update() quiet until a preview starts or the mix is switched off.
 */
#include "sound/BikeAudio.h"

#include "sound/BikeOutput.h"
#include "sound/BikeSoundControls.h"
#include "sound/BikeSoundRules.h"

#include <QPointer>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm::sound {

// Only the presence of a variable counts, not its value: CI=false or an empty CI suppresses the
// output just as CI=1 does.
bool BikeAudio::outputSuppressed()
{
    return qEnvironmentVariableIsSet("PEDALMOOR_TEST") || qEnvironmentVariableIsSet("CI");
}

// Returns a factory and opens nothing itself; the output is made when push() calls it.
MakeBikeOutput BikeAudio::standardOutput()
{
    return [] { return std::shared_ptr<BikePlayback>(BikeOutput::make()); };
}

// A given makeOutput wins over both outputAllowed and the environment check. If no factory is set,
// update() and preview() stay without effect, while the mix can still be edited and saved.
BikeAudio::BikeAudio(std::unique_ptr<QSettings> defaults, bool outputAllowed, MakeBikeOutput makeOutput, QObject *parent)
    : QObject(parent), m_defaults(std::move(defaults))
{
    if (makeOutput)
        m_makeOutput = std::move(makeOutput);
    else if (outputAllowed && !outputSuppressed())
        m_makeOutput = standardOutput();
    m_previewTimeout.setSingleShot(true);
    m_previewTimeout.setTimerType(Qt::PreciseTimer);
    m_previewTimeout.setInterval(previewMs);
    // The check leaves ride sound alone if the timer fires when no preview is running.
    connect(&m_previewTimeout, &QTimer::timeout, this, [this] {
        if (m_previewRPS > 0)
            stop();
    });
    // icon() is computed from the mix and the unavailable flag, so a change in either must
    // announce the icon too.
    connect(this, &BikeAudio::mixChanged, this, &BikeAudio::iconChanged);
    connect(this, &BikeAudio::unavailableChanged, this, &BikeAudio::iconChanged);
    if (m_defaults) {
        const QVariant stored = m_defaults->value(mixKey);
        // Assigned directly rather than through setMix(), so loading neither emits mixChanged nor
        // writes the value back. With nothing stored, the default mix stays.
        if (stored.isValid())
            m_mix = BikeMix::stored(stored.toByteArray());
    }
}

BikeAudio::~BikeAudio()
{
    // Calls the output directly, because stop() could emit previewRPSChanged from an object that
    // is being destroyed.
    if (m_output)
        m_output->stop();
}

void BikeAudio::update(const pm::Ride &ride, bool speaking, bool desktop, double cadence)
{
    // All conditions must hold before an output is made, so a muted or unavailable bike never
    // opens one. With desktop true, the mix must also allow desktop sound.
    const bool wanted = m_makeOutput && !m_unavailable && m_mix.enabled && m_mix.master > 0
        && m_mix.loudestVoice() > 0 && (!desktop || m_mix.desktop);
    if (!wanted) {
        if (m_output)
            stop();
        return;
    }
    if (m_previewRPS > 0)
        stop();
    BikeSoundFrame f = rideSoundFrame(ride, speaking, m_mix, cadence);
    // The shift count and direction live only in m_frame, and rideSoundFrame is not given them.
    // Without this copy each update would wipe them: after three shifts the count must still be 3,
    // so that the next shift makes it 4.
    f.shiftID = m_frame.shiftID;
    f.harder = m_frame.harder;
    m_frame = f;
    push();
}

void BikeAudio::push()
{
    if (m_output) {
        m_output->send(m_frame);
        return;
    }
    if (!m_makeOutput)
        return;
    m_output = m_makeOutput();
    // A factory may return null; nothing is marked unavailable then, and the next push tries
    // again.
    if (!m_output)
        return;
    // The frame is sent before start(), so the output already has its first frame when it begins.
    m_output->send(m_frame);
    QPointer<BikeAudio> self(this);
    // The callback is handed to the output itself, so a shared pointer in it could keep that
    // output alive for good. The weak one also tells outputFailed() which output the report is
    // about.
    std::weak_ptr<BikePlayback> weak = m_output;
    // The queued call runs from the event loop, so even a failure reported inside start() is
    // handled after push() has returned.
    m_output->start([self, weak] {
        // Any thread: hand the failure to the main thread.
        QMetaObject::invokeMethod(
            self.data(),
            [self, weak] {
                if (self)
                    self->outputFailed(weak);
            },
            Qt::QueuedConnection);
    });
}

void BikeAudio::outputFailed(const std::weak_ptr<BikePlayback> &failed)
{
    const std::shared_ptr<BikePlayback> output = failed.lock();
    // A report can arrive after its output was stopped or replaced. It is ignored then, so an old
    // failure cannot silence a newer output.
    if (!output || output != m_output)
        return;
    stop();
    setUnavailable(true);
}

void BikeAudio::shift(bool harder)
{
    // Without an output the shift is dropped, not saved for later, and a preview has no gears to
    // shift.
    if (m_previewRPS > 0 || !m_output)
        return;
    m_frame.shiftID += 1;
    m_frame.harder = harder;
    m_output->send(m_frame);
}

void BikeAudio::stop()
{
    m_previewTimeout.stop();
    if (m_previewRPS > 0)
        setPreviewRPS(0);
    if (m_output) {
        // m_output is emptied before the output is stopped, so code reached from that call already
        // sees no current output; the local pointer keeps the object alive until the call returns.
        const std::shared_ptr<BikePlayback> output = std::move(m_output);
        m_output.reset();
        output->stop();
    }
    // Also sets the shift count back to its default, so counting starts afresh with the next
    // output.
    m_frame = BikeSoundFrame{};
}

// The preview plays the hub alone, so a hub level of zero rules it out even when other voices are
// up.
bool BikeAudio::canPreview() const { return m_mix.enabled && m_mix.master > 0 && m_mix.hub > 0; }

BikeSoundFrame BikeAudio::previewFrame(const pm::RiderKit &kit) const
{
    BikeSoundFrame f;
    f.teeth = 50;
    f.surface = RoadSurface::paved;
    f.hub = hubVoiceOf(kit.design);
    const double r = wheelRadius(kit.clubBikeOrDefault());
    // Dividing by 3.6 turns km/h into metres per second, and dividing by the wheel's circumference
    // gives turns per second. With a radius of 0.34 m, 36 km/h is 10 m/s over about 2.14 m, or
    // roughly 4.7 turns.
    const double rps = m_kmh / 3.6 / (2 * std::numbers::pi * r);
    // A zero radius or a negative speed ends up as 0 here instead of reaching the output as an
    // infinite or negative rate.
    f.freewheelRPS = std::isfinite(rps) && rps > 0 ? rps : 0;
    f.solo = true;
    f.speaking = false;
    f.mix = m_mix;
    f.shiftID = 0;
    f.harder = false;
    return f;
}

void BikeAudio::preview(const pm::RiderKit &kit)
{
    if (!m_makeOutput || !canPreview())
        return;
    // Asking for a preview clears an earlier failure, which gives the output another try.
    setUnavailable(false);
    // Ends ride sound before the preview takes over. A preview that is already running keeps its
    // output, and only its frame and time limit are renewed.
    if (m_previewRPS <= 0)
        stop();
    m_frame = previewFrame(kit);
    setPreviewRPS(m_frame.freewheelRPS);
    push();
    m_previewTimeout.start();
}

// Applies a changed kit or speed to a running preview. The timer is not restarted, so the preview
// still ends at the time that preview() set.
void BikeAudio::refreshPreview(const pm::RiderKit &kit)
{
    if (m_previewRPS <= 0)
        return;
    m_frame = previewFrame(kit);
    setPreviewRPS(m_frame.freewheelRPS);
    push();
}

void BikeAudio::setKmh(double kmh)
{
    // Rejects NaN and infinity. A new speed is only stored here; a running preview takes it up at
    // the next refreshPreview().
    if (!std::isfinite(kmh) || kmh == m_kmh)
        return;
    m_kmh = kmh;
    emit kmhChanged();
}

void BikeAudio::setMix(const BikeMix &mix)
{
    m_mix = mix;
    // Emitted even when the new mix equals the old one, and before the mix is saved or sent to the
    // output.
    emit mixChanged();
    mixDidChange();
}

void BikeAudio::restoreDefaults() { setMix(BikeMix{}); }

QString BikeAudio::percent(double level) { return levelPercent(level); }

QString BikeAudio::icon() const { return bikeSoundIcon(m_mix, m_unavailable); }

void BikeAudio::editLevel(double BikeMix::*field, double level)
{
    // std::clamp would let NaN through, since comparisons with it are false. Other values are
    // pulled into range: 1.4 becomes 1 and -0.2 becomes 0.
    if (std::isnan(level))
        return;
    editMix(field, std::clamp(level, 0.0, 1.0));
}

void BikeAudio::mixDidChange()
{
    if (m_defaults) {
        // If the mix cannot be turned into JSON, the value stored before stays in place.
        if (const std::optional<QByteArray> json = m_mix.toJson())
            m_defaults->setValue(mixKey, *json);
    }
    // The last condition covers the preview, where only the hub sounds: with hub at 0 and wind at
    // 0.5 a ride plays on, but a preview stops.
    const bool silent = !m_mix.enabled || m_mix.master <= 0
        || (m_mix.hub <= 0 && m_mix.drivetrain <= 0 && m_mix.tyres <= 0 && m_mix.wind <= 0)
        || (m_previewRPS > 0 && m_mix.hub == 0);
    if (silent) {
        stop();
    } else if (m_output) {
        // Only the mix in the current frame is replaced, so a level change is heard without
        // waiting for the next ride update. No output is made here.
        m_frame.mix = m_mix;
        m_output->send(m_frame);
    }
    // Switching the sound off forgets a failure, so switching it on again lets update() try a new
    // output.
    if (!m_mix.enabled)
        setUnavailable(false);
}

void BikeAudio::setPreviewRPS(double rps)
{
    if (rps == m_previewRPS)
        return;
    m_previewRPS = rps;
    emit previewRPSChanged();
}

void BikeAudio::setUnavailable(bool on)
{
    if (on == m_unavailable)
        return;
    m_unavailable = on;
    emit unavailableChanged();
}

} // namespace pm::sound

/*
 * Lets the rider choose a hub for the kit and hear it through the shared bike audio. Whether a
 * preview runs is read from the audio's previewRPS and not stored here, so button, texts and
 * actions follow the same state. A choice goes through the design catalogue into setKit and out by
 * kitEdited; a kit from outside enters by setKit alone.
 */
#include "sound/HubAudition.h"

#include "kit/DesignFieldCatalogue.h"
#include "sound/BikeAudio.h"
#include "sound/BikeSoundControls.h"
#include "sound/BikeSoundRules.h"
#include "sound/SoundTexts.h"

#include <variant>

namespace pm::sound {

HubAudition::HubAudition(QObject *parent) : QObject(parent) {}

HubAudition::~HubAudition() { disappear(); }

HubVoice HubAudition::selectedHub(const pm::RiderKit &kit) { return hubVoiceOf(kit.design); }

QString HubAudition::storedValue(HubVoice hub) { return hub == HubVoice::stock ? QString() : rawValue(hub); }

void HubAudition::setAudio(BikeAudio *audio)
{
    if (audio == m_audio)
        return;
    // Drops the speed handler below as well, since this object is its context; otherwise the
    // former audio would go on driving this panel.
    if (m_audio)
        disconnect(m_audio, nullptr, this, nullptr);
    m_audio = audio;
    if (m_audio) {
        for (auto signal : {&BikeAudio::previewRPSChanged, &BikeAudio::unavailableChanged, &BikeAudio::kmhChanged,
                            &BikeAudio::mixChanged})
            connect(m_audio, signal, this, &HubAudition::audioStateChanged);
        // A new speed retunes a running preview; its six seconds run on.
        connect(m_audio, &BikeAudio::kmhChanged, this, [this] { m_audio->refreshPreview(m_kit); });
    }
    emit audioChanged();
    emit audioStateChanged();
}

void HubAudition::setKit(const pm::RiderKit &kit)
{
    // Ends the round trip: when the owner answers kitEdited with the same kit, nothing is emitted
    // or restarted.
    if (kit == m_kit)
        return;
    // The new kit is in place before kitChanged, so bindings that read it back see the new hub;
    // the old one is kept for the comparisons below.
    const pm::RiderKit old = std::exchange(m_kit, kit);
    emit kitChanged();
    if (!m_audio)
        return;
    if (selectedHub(old) != selectedHub(m_kit) && m_audio->previewRPS() > 0)
        m_audio->preview(m_kit);
    if (old.clubBikeOrDefault() != m_kit.clubBikeOrDefault())
        m_audio->refreshPreview(m_kit);
}

void HubAudition::choose(int hub)
{
    // The index may come straight from QML and is used to index the voice list, so it is checked
    // first.
    if (hub < 0 || hub >= hubVoiceCount)
        return;
    const pm::RiderKit::Design design{{QStringLiteral("hubs"), storedValue(allHubVoices()[hub])}};
    const auto applied = pm::DesignFieldCatalogue::applyDesign(design, m_kit);
    if (const pm::RiderKit *kit = std::get_if<pm::RiderKit>(&applied)) {
        const pm::RiderKit edited = *kit;
        // Stored before kitEdited goes out, so a handler that calls setKit at once meets an equal
        // kit. Choosing the current hub changes nothing here but still emits kitEdited.
        setKit(edited);
        emit kitEdited(edited);
    }
}

void HubAudition::toggleListen()
{
    if (!m_audio)
        return;
    if (m_audio->previewRPS() > 0)
        m_audio->stop();
    else
        m_audio->preview(m_kit);
}

void HubAudition::disappear()
{
    // Stops the audio only while a preview runs, which also makes a second call, such as the
    // destructor's, harmless.
    if (m_audio && m_audio->previewRPS() > 0)
        m_audio->stop();
}

QStringList HubAudition::hubs() const
{
    QStringList names;
    for (HubVoice voice : allHubVoices())
        names << rawValue(voice);
    return names;
}

QString HubAudition::engagementLine() const { return hubEngagementLine(selectedHub(m_kit)); }
QString HubAudition::description() const { return hubDescription(selectedHub(m_kit)); }
QString HubAudition::symbol() const { return hubSymbol(selectedHub(m_kit)); }
bool HubAudition::listening() const { return m_audio && m_audio->previewRPS() > 0; }
QString HubAudition::listenText() const { return listening() ? texts::stopListening : texts::listen; }
QString HubAudition::listenSymbol() const { return listening() ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"); }
bool HubAudition::canListen() const { return m_audio && m_audio->canPreview(); }

QString HubAudition::warning() const
{
    if (!m_audio)
        return {};
    // A failed output takes precedence over the advice to turn the sound up.
    if (m_audio->unavailable())
        return texts::checkOutput;
    if (!m_audio->canPreview())
        return texts::turnUpToListen;
    return {};
}

QString HubAudition::speedText() const { return auditionSpeedText(m_audio ? m_audio->kmh() : 30); }

} // namespace pm::sound

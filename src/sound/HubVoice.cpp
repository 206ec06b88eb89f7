/*
 * Keeps the stored name and the engagement count of each freehub voice. Reading a stored text back
 * walks the voice list and compares with rawValue, so the names stand in one place for both
 * directions.
 */
#include "sound/HubVoice.h"

namespace pm::sound {

const std::array<HubVoice, hubVoiceCount> &allHubVoices()
{
    // A new voice must be added here too: with a larger hubVoiceCount and no new entry the last
    // slot would be a second stock, and the new name could not be read back.
    static const std::array<HubVoice, hubVoiceCount> all{HubVoice::stock, HubVoice::chrisKing, HubVoice::dtSwiss,
                                                         HubVoice::hope,  HubVoice::onyx,      HubVoice::philWood};
    return all;
}

QString rawValue(HubVoice voice)
{
    switch (voice) {
    case HubVoice::stock: return QStringLiteral("Stock");
    case HubVoice::chrisKing: return QStringLiteral("Chris King");
    case HubVoice::dtSwiss: return QStringLiteral("DT Swiss 240");
    case HubVoice::hope: return QStringLiteral("Hope Pro 5");
    case HubVoice::onyx: return QStringLiteral("Onyx Vesper");
    case HubVoice::philWood: return QStringLiteral("Phil Wood");
    }
    return {};
}

std::optional<HubVoice> hubVoiceFromRawValue(const QString &text)
{
    for (HubVoice v : allHubVoices())
        if (rawValue(v) == text)
            return v;
    return std::nullopt;
}

int engagements(HubVoice voice)
{
    switch (voice) {
    case HubVoice::stock: return 24;
    case HubVoice::chrisKing: return 72;
    case HubVoice::dtSwiss: return 36;
    case HubVoice::hope: return 108;
    case HubVoice::onyx: return 0;
    case HubVoice::philWood: return 40;
    }
    return 0;
}

} // namespace pm::sound

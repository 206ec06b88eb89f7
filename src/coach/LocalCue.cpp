/*
 * Picks one sentence from a ride snapshot by testing situations in order and returning at the
 * first match: an interval change within 30 s, a low cadence, a power target to compare with, then
 * a plain power line that needs no optional value, so the result is never empty.
 */
#include "coach/LocalCue.h"

namespace pm::coach {

QString localCue(const CoachFrame &frame)
{
    // The size test guards plan.at(1) below. With 12 s remaining and a next target of 200 W the
    // rider gets "Next interval in 12s at 200 W."
    if (frame.remaining && *frame.remaining <= 30 && frame.plan.size() >= 2) {
        const auto &next = frame.plan.at(1);
        const QString seconds = QString::number(*frame.remaining);
        if (!next.targetW)
            return QStringLiteral("Your self-paced effort starts in ") + seconds
                + QStringLiteral("s. Ease into a rhythm you can sustain.");
        return QStringLiteral("Next interval in ") + seconds + QStringLiteral("s at ")
            + QString::number(*next.targetW) + QStringLiteral(" W. Settle into a smooth rhythm.");
    }
    // A cadence of 0 falls through to the power sentences; 57 still counts as low, 58 does not.
    if (frame.cadence && *frame.cadence >= 1 && *frame.cadence <= 57) {
        if (!frame.gear)
            return QStringLiteral("Ease off if the load feels heavy. You can pause with Space.");
        return QStringLiteral("Cadence is low. Try an easier gear or take a break.");
    }
    if (!frame.recent.isEmpty() && frame.targetW)
        return QStringLiteral("Recent average ") + QString::number(frame.recent.last().watts)
            + QStringLiteral(" W against a ") + QString::number(*frame.targetW)
            + QStringLiteral(" W target. Keep your pedal stroke smooth.");
    const int watts = frame.recent.isEmpty() ? frame.power : frame.recent.last().watts;
    return QStringLiteral("Recent average ") + QString::number(watts)
        + QStringLiteral(" W. Relax your shoulders and keep a light grip.");
}

} // namespace pm::coach

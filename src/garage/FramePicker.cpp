/*
 * Answers the club-frame picker's questions from the draft passed in and keeps no state. choose()
 * edits a copy, so the caller decides when the new draft takes effect.
 */
#include "garage/FramePicker.h"

namespace pm::framepicker {

ClubBike current(const RiderKit &draft) { return draft.clubBikeOrDefault(); }

bool isStock(const RiderKit &draft)
{
    if (!draft.factoryPaint.value_or(false) || !draft.factoryWheels.value_or(false) || draft.bike != RiderKit::Frame::road)
        return false;
    if (draft.design) {
        for (const QString &key : RiderKit::bikePartKeys())
            if (draft.design->contains(key))
                return false;
    }
    return true;
}

QString number(ClubBike frame) { return QStringLiteral("%1").arg(frame.index() + 1, 2, 10, QLatin1Char('0')); }

bool darkNumber(std::uint32_t rgb)
{
    const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // The weights add up to 1000, so a grey of 125 gives 125000 and is not dark, while 126 gives
    // 126000 and is.
    return 299 * r + 587 * g + 114 * b >= 125001;
}

RiderKit choose(const RiderKit &draft, ClubBike frame)
{
    RiderKit next = draft;
    next.chooseClubBike(frame);
    return next;
}

} // namespace pm::framepicker

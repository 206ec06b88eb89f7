#pragma once

// The rules of the club-frame picker: the current frame, the stock test, the cells' numbers and
// number colours, and the change that choosing a frame or restoring stock makes to the draft.

#include "kit/RiderKit.h"

#include <QString>

#include <cstdint>

namespace pm::framepicker {

ClubBike current(const RiderKit &draft);
// Factory paint and wheels (absent counts as false), the road livery and no bike part keys.
bool isStock(const RiderKit &draft);
// "01" … "14" for the frame's place in case order.
QString number(ClubBike frame);
// The number is drawn dark on a light swatch: luma 299 R + 587 G + 114 B of at least 125001.
bool darkNumber(std::uint32_t rgb);
// The draft with the frame and its stock parts and paint.
RiderKit choose(const RiderKit &draft, ClubBike frame);

} // namespace pm::framepicker

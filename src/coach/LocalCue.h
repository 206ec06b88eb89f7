#pragma once

#include "coach/CoachFrame.h"

#include <QString>

namespace pm::coach {

// One short coaching sentence made from a snapshot without outside help.
QString localCue(const CoachFrame &frame);

} // namespace pm::coach

#pragma once

// A Qt Quick test window for the garage's forms (module Pedalmoor.Garage); pictures go to the
// build folder's garage-shots.

#include "support/QuickForm.h"

namespace pm::test {

inline std::unique_ptr<QuickForm> garageForm()
{
    return std::make_unique<QuickForm>("import QtQuick\nimport Pedalmoor.Garage\n", QStringLiteral("garage-shots"));
}

} // namespace pm::test

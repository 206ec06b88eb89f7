#pragma once

#include "base/JobCancel.h"

namespace pm {

// The flag that stops a route import: the background job's own flag.
using ImportCancel = JobCancel;

} // namespace pm

#pragma once

#include "base/TextList.h"

// The texts of the shared style's own controls (the file chooser), byte for byte.
#define PM_UI_TEXTS(X) \
    X(open, "Open") \
    X(cancel, "Cancel") \
    X(parentFolder, "Parent folder") \
    X(pathHint, "Folder or file path")

namespace pm::ui::texts {
PM_UI_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::ui::texts

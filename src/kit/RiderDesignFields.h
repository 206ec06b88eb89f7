#pragma once

#include "kit/DesignField.h"

#include <vector>

namespace pm {

// The design-dictionary fields of the rider: the jersey's (24) and those of body, face, hair,
// helmet, eyewear and the rest of the kit (28). Built once on first use; read-only afterwards.
struct RiderDesignFields
{
    static const std::vector<DesignField> &kitDesignFields();
    static const std::vector<DesignField> &riderDesignFields();
    // The eight preset glyphs offered by logo fields.
    static const QStringList &logoGlyphs();
};

} // namespace pm

/*
 * Converts field kinds to string keys and back. kindFromKey compares against kindKey, so each
 * spelling lives in one place, but a new kind must join both the switch and the loop.
 */
#include "kit/DesignField.h"

namespace pm {

QString DesignField::kindKey(Kind kind)
{
    switch (kind) {
    case Kind::color: return QStringLiteral("color");
    case Kind::choice: return QStringLiteral("choice");
    case Kind::text: return QStringLiteral("text");
    case Kind::logo: return QStringLiteral("logo");
    }
    return {};
}

std::optional<DesignField::Kind> DesignField::kindFromKey(QStringView key)
{
    for (Kind k : {Kind::color, Kind::choice, Kind::text, Kind::logo}) {
        if (key == kindKey(k))
            return k;
    }
    return std::nullopt;
}

} // namespace pm

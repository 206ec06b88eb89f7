/*
 * Reads an account reply into its four fields, and tests in a separate step whether the values are
 * usable. Decoding applies no length or character limit of its own, so callers need isValid before
 * relying on the result.
 */
#include "online/OnlineIdentity.h"

#include "base/TextRules.h"
#include "online/WireJson.h"

#include <algorithm>

namespace pm {

std::optional<OnlineIdentity> OnlineIdentity::decode(const QByteArray &body)
{
    return wirejson::decodeRecord(body, [](JsonIn &in) {
        OnlineIdentity i;
        i.token = in.requiredString(QStringLiteral("token"));
        i.id = in.requiredString(QStringLiteral("id"));
        i.name = in.requiredString(QStringLiteral("name"));
        i.guest = in.requiredBool(QStringLiteral("guest"));
        return i;
    });
}

bool OnlineIdentity::isValid() const
{
    if (id.isEmpty() || name.isEmpty() || textrules::characterCount(name) > 30)
        return false;
    const QByteArray bytes = token.toUtf8();
    if (bytes.isEmpty() || bytes.size() > 1024)
        return false;
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        // Read as unsigned, a UTF-8 byte such as 0xC3 is 195 and fails the upper bound; space (32)
        // and DEL (127) fail too.
        const auto b = static_cast<unsigned char>(c);
        return b >= 33 && b <= 126;
    });
}

} // namespace pm

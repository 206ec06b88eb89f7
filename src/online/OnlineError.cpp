/*
 * Supplies the text for a failed request: an OnlineError shows the text it carries or a fixed one
 * for its kind.
 */
#include "online/OnlineError.h"

#include "online/OnlineTexts.h"

namespace pm {

QString OnlineError::description() const
{
    switch (m_kind) {
    case Kind::message: return m_text;
    case Kind::expired: return onlinetext::expired;
    case Kind::badResponse: return onlinetext::badResponse;
    }
    return onlinetext::badResponse;
}

QString failureText(const OnlineError &error)
{
    return error.description();
}

// The error's own code and text are not shown.
QString failureText(const TransportError &)
{
    return onlinetext::unreachable;
}

} // namespace pm

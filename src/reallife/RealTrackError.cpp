/*
 * Turns failed route work into the text the rider sees and fills the exception types. Each
 * constructor stores its text as UTF-8 too, so what() can return a pointer without building
 * anything. routeFailureMessage chooses by the exception's dynamic type, and the exception_ptr
 * form rethrows its argument to reach that same choice.
 */
#include "reallife/RealTrackError.h"

namespace pm {

QString realTrackErrorMessage(RealTrackError error)
{
    switch (error) {
    case RealTrackError::format:
        return QStringLiteral("Choose a UTF-8 GPX track or route without an XML document type.");
    case RealTrackError::limits:
        return QStringLiteral("Use a GPX file up to 32 MB and 250,000 points.");
    case RealTrackError::coordinates:
        return QStringLiteral("The route contains invalid latitude or longitude values.");
    case RealTrackError::distance:
        return QStringLiteral("Choose a continuous route between 20 m and 500 km.");
    case RealTrackError::missing:
        return QStringLiteral("No connected track or route points found in this GPX.");
    case RealTrackError::storage:
        return QStringLiteral("This saved route could not be read.");
    }
    // Reached by a value that is no enumerator. With no default in the switch, compilers can warn
    // when a new enumerator lacks its text.
    return {};
}

RealTrackException::RealTrackException(RealTrackError error)
    : m_error(error), m_what(realTrackErrorMessage(error).toStdString())
{
}

TrackFileException::TrackFileException(const QString &message)
    : m_message(message), m_what(message.toStdString())
{
}

QString routeFailureMessage(const std::exception &failure)
{
    if (const auto *route = dynamic_cast<const RealTrackException *>(&failure))
        return route->message();
    if (const auto *file = dynamic_cast<const TrackFileException *>(&failure))
        return file->message();
    return QString::fromUtf8(failure.what());
}

QString routeFailureMessage(const std::exception_ptr &failure)
{
    try {
        // Rethrowing is the standard way to reach the object behind the pointer, which must not be
        // null here.
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return routeFailureMessage(e);
    } catch (...) {
        return realTrackErrorMessage(RealTrackError::storage);
    }
}

} // namespace pm

#pragma once

#include <QString>
#include <exception>
#include <string>

namespace pm {

// The failures of importing, reading and storing routes. The message is what the rider sees.
enum class RealTrackError { format, limits, coordinates, distance, missing, storage };

QString realTrackErrorMessage(RealTrackError error);

// Thrown by the route builders and the store.
class RealTrackException : public std::exception {
public:
    explicit RealTrackException(RealTrackError error);
    RealTrackError error() const { return m_error; }
    QString message() const { return realTrackErrorMessage(m_error); }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    RealTrackError m_error;
    std::string m_what;
};

// A file-system failure (missing file, no permission, a failed write); keeps the system's text.
class TrackFileException : public std::exception {
public:
    explicit TrackFileException(const QString &message);
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// The import was cancelled; callers tell it apart from every other failure.
class TrackCancelledException : public std::exception {
public:
    const char *what() const noexcept override { return "cancelled"; }
};

// The rider's text for a failed route job: the route or file message, else the exception's own.
QString routeFailureMessage(const std::exception &failure);
// The same for what a background job threw; anything that is not a standard exception reads as
// the storage error.
QString routeFailureMessage(const std::exception_ptr &failure);

} // namespace pm

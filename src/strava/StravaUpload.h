#pragma once

#include "strava/StravaEndpoint.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace pm::strava {

// Strava's answer about one upload.
struct UploadStatus
{
    qint64 upload = 0;
    std::optional<qint64> activity;
    QString status;
    std::optional<QString> error;
    friend bool operator==(const UploadStatus &, const UploadStatus &) = default;
};

// A reply the client refuses, with its fixed message.
struct UploadFailure
{
    enum class Kind { rateLimited, unavailable, rejected, unauthorized, invalidResponse };
    Kind kind = Kind::invalidResponse;
    std::optional<double> retryAfter; // rateLimited, unavailable
    int status = 0;                   // rejected
    QString message() const;
    friend bool operator==(const UploadFailure &, const UploadFailure &) = default;
};

// How one upload or status request ended: a status, a refused reply, or an error before or
// outside HTTP (the transport's own text, or the empty-file error).
struct UploadOutcome
{
    std::optional<UploadStatus> status;
    std::optional<UploadFailure> failure;
    QString transportError; // the network layer's message; the request never got an HTTP reply
    QString fileError;      // the FIT data was empty; nothing was sent
};
using UploadDone = std::function<void(const UploadOutcome &)>;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

namespace upload {
// Printable ASCII without the space, and not empty.
bool isHeaderSafe(const QString &token);
// The multipart body of an upload, byte for byte.
QByteArray multipartBody(const QByteArray &fit, const QString &name, const QString &externalID, bool realLife,
                         const QString &boundary);
// A fresh "pedalmoor-<UUID>" boundary.
QString newBoundary();
// Decodes a 2xx reply body into a status.
std::optional<UploadStatus> parseEnvelope(const QByteArray &body);
// What an HTTP reply means (the status code decides, then the body or headers).
UploadOutcome classify(int httpStatus, const HeaderList &headers, const QByteArray &body, double now);
// Seconds to wait before retrying, from Retry-After, or for 429 the rate-limit headers.
std::optional<double> retryDelay(int httpStatus, const HeaderList &headers, double now);
// An IMF-fixdate in GMT ("Sun, 06 Nov 1994 08:49:37 GMT") as seconds since 1970 UTC.
std::optional<double> parseHttpDate(const QString &text);
// The signed decimal integers of a comma-separated header value.
QList<qint64> headerIntegers(const QByteArray &value);
} // namespace upload

// Sends a finished ride's FIT file to Strava and reads back its processing state. The client
// keeps nothing between calls; `done` runs on the main thread, never from inside the call.
class StravaUpload : public QObject
{
    Q_OBJECT

public:
    StravaUpload(QNetworkAccessManager *session, StravaEndpoint endpoint = StravaEndpoint::production(),
                 QObject *parent = nullptr);

    void upload(const QByteArray &fit, const QString &name, const QString &externalID, const QString &token,
                bool realLife, UploadDone done);
    void status(qint64 uploadID, const QString &token, UploadDone done);

    QUrl uploadsUrl() const { return m_endpoint.url(QStringLiteral("/api/v3/uploads")); }

private:
    void perform(const QUrl &url, const QString &token, const QByteArray *body, const QString &boundary,
                 std::optional<qint64> expected, UploadDone done);
    void later(UploadDone done, const UploadOutcome &outcome);

    QNetworkAccessManager *m_session;
    StravaEndpoint m_endpoint;
};

} // namespace pm::strava

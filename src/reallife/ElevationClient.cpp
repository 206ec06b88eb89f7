/*
 * Asks the elevation service for the heights of a list of points and blocks until every batch is
 * answered. The list is cut into batches that run one after the other on a shared network manager,
 * and their heights are appended in point order. Each batch turns an asynchronous reply into a
 * blocking call: handlers run inside a local event loop, share the body, the outcome and the
 * failure, and the verdict is drawn once the loop has ended. The first recorded outcome stands,
 * except that cancellation goes before a failure. An error throws, so a partly filled list is not
 * returned.
 */
#include "reallife/ElevationClient.h"

#include "reallife/RealTrackError.h"
#include "ride/FixedText.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>
#include <optional>

namespace pm {

namespace {

// A jar that keeps nothing: the elevation requests carry and store no cookies.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

QString joined(const std::vector<GeoPoint> &batch, bool latitude)
{
    QString text;
    for (size_t i = 0; i < batch.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += fixedText(latitude ? batch[i].latitude : batch[i].longitude, 5);
    }
    return text;
}

// Why a request was stopped early. It leaves none at most once, since each handler tests for none
// before it sets another value.
enum class Outcome { none, failed, cancelled };

std::vector<double> fetchBatch(QNetworkAccessManager &manager, const std::vector<GeoPoint> &batch,
                               const ElevationSettings &settings, const ImportCancel &cancel)
{
    const QUrl url = elevationURL(settings.origin, batch);
    if (!url.isValid() || url.host().isEmpty())
        throw ElevationException(ElevationError::badURL);
    QNetworkRequest request(url);
    // This limit is on idle time and starts again as bytes move, so a slow trickle could go on for
    // long; the resource timer below bounds the whole request.
    request.setTransferTimeout(settings.requestTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    QEventLoop loop;
    // The caller owns a reply from the manager, so the pointer frees it on each way out, including
    // the throws below.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QByteArray body;
    Outcome outcome = Outcome::none;
    std::optional<ElevationException> failure;
    const auto fail = [&](ElevationError error) {
        if (outcome != Outcome::none)
            return;
        // The outcome is set before abort(), because abort() emits signals at once and handlers
        // that run during it must find the matter decided.
        outcome = Outcome::failed;
        failure.emplace(error);
        reply->abort();
    };
    // Three answers: nothing while no HTTP status has come, true for 200, false for another
    // status. Callers must not take the empty answer for a refusal.
    const auto statusOK = [&]() -> std::optional<bool> {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return std::nullopt;
        return status.toInt() == 200;
    };

    // A refused status is recorded; the reply then runs out on its own (its bytes are dropped,
    // still under the cap), which avoids a second error report from the HTTP layer.
    const auto refuse = [&] {
        if (outcome != Outcome::none)
            return;
        outcome = Outcome::failed;
        failure.emplace(ElevationError::badServerResponse);
    };
    qint64 dropped = 0;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        if (const auto ok = statusOK(); ok && !*ok) {
            refuse();
            return;
        }
        // An announced length over the cap ends the request before its body is read. A reply that
        // announces none is caught by the count in readyRead.
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > ElevationLimits::maxBody)
            fail(ElevationError::dataLengthExceedsMaximum);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (outcome != Outcome::none) {
            dropped += reply->skip(reply->bytesAvailable());
            // Dropped bytes have their own count, so a refused reply may run to 16384 bytes before
            // it is cut off.
            if (dropped > ElevationLimits::maxBody && !reply->isFinished())
                reply->abort();
            return;
        }
        if (const auto ok = statusOK(); ok && !*ok) {
            refuse();
            return;
        }
        const QByteArray chunk = reply->readAll();
        // Tested before appending, so the body stays within the cap: with 16000 bytes held, a
        // chunk of 384 still fits and one of 385 fails.
        if (body.size() + chunk.size() > ElevationLimits::maxBody) {
            fail(ElevationError::dataLengthExceedsMaximum);
            return;
        }
        body += chunk;
    });
    // An aborted reply emits finished too, so this one connection ends the loop for success,
    // failure, timeout and cancellation.
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);

    QTimer resource;
    resource.setSingleShot(true);
    QObject::connect(&resource, &QTimer::timeout, &loop, [&] {
        // After a refused status the failure is already recorded; the reply is then only aborted,
        // and the first error is the one thrown.
        if (outcome == Outcome::none)
            fail(ElevationError::timedOut);
        else if (!reply->isFinished())
            reply->abort();
    });
    resource.start(settings.resourceTimeoutMs);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        // The cancel flag is polled every 20 ms while the loop runs. A cancel that follows a
        // failure is not acted on here but is seen by the check after the loop.
        if (outcome == Outcome::none && cancel.isCancelled()) {
            outcome = Outcome::cancelled;
            reply->abort();
        }
    });
    watch.start(20);

    // If the reply has finished already, its signal is past and nothing would be left to quit the
    // loop on completion.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    resource.stop();
    watch.stop();

    if (outcome == Outcome::cancelled || cancel.isCancelled())
        throw TrackCancelledException();
    if (failure)
        throw *failure;
    // Collect what arrived with the last notification.
    const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
    if (body.size() + rest.size() > ElevationLimits::maxBody)
        throw ElevationException(ElevationError::dataLengthExceedsMaximum);
    body += rest;

    const auto ok = statusOK();
    // Without a status there was no usable HTTP answer, so the network error decides which
    // exception the caller gets.
    if (!ok) {
        switch (reply->error()) {
        case QNetworkReply::ProtocolFailure:
        case QNetworkReply::ProtocolUnknownError:
        case QNetworkReply::UnknownContentError:
        case QNetworkReply::RemoteHostClosedError: // answered, but not with HTTP
            throw ElevationException(ElevationError::badServerResponse, reply->errorString());
        case QNetworkReply::TimeoutError:
        // The transfer timeout ends a reply with this error. Cancellation and the aborts made by
        // the handlers have thrown further up, so what remains counts as timed out.
        case QNetworkReply::OperationCanceledError:
            throw ElevationException(ElevationError::timedOut, reply->errorString());
        default:
            throw ElevationException(ElevationError::transport, reply->errorString());
        }
    }
    if (!*ok)
        throw ElevationException(ElevationError::badServerResponse);
    // A status of 200 can still be followed by a broken connection, which may leave the body cut
    // short.
    if (reply->error() != QNetworkReply::NoError)
        throw ElevationException(ElevationError::transport, reply->errorString());

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw ElevationException(ElevationError::decoding);
    const QJsonValue elevation = document.object().value(QLatin1String("elevation"));
    if (!elevation.isArray())
        throw ElevationException(ElevationError::decoding);
    std::vector<double> heights;
    for (const QJsonValue &value : elevation.toArray()) {
        // A JSON null or a string in the list fails the whole batch; no height is made up for it.
        if (!value.isDouble())
            throw ElevationException(ElevationError::decoding);
        heights.push_back(value.toDouble());
    }
    // Heights belong to points by position alone, so one missing entry would shift those after it
    // onto the wrong points.
    if (heights.size() != batch.size())
        throw ElevationException(ElevationError::cannotDecodeContentData);
    return heights;
}

} // namespace

ElevationException::ElevationException(ElevationError error, const QString &detail)
    : m_error(error), m_detail(detail), m_what("elevation request failed")
{
}

// The path and query of the origin are replaced. Both lists follow the batch order, so the nth
// latitude and the nth longitude make one point.
QUrl elevationURL(const QUrl &origin, const std::vector<GeoPoint> &batch)
{
    QUrl url = origin;
    url.setPath(QStringLiteral("/v1/elevation"));
    url.setQuery(QStringLiteral("latitude=") + joined(batch, true) + QStringLiteral("&longitude=") + joined(batch, false));
    return url;
}

std::vector<double> fetchElevations(const std::vector<GeoPoint> &points, const ElevationSettings &settings,
                                    const ImportCancel &cancel)
{
    if (points.empty())
        return {};
    QNetworkAccessManager manager;
    manager.setCookieJar(new NoCookies(&manager));
    manager.setAutoDeleteReplies(false);
    std::vector<double> heights;
    heights.reserve(points.size());
    for (size_t start = 0; start < points.size(); start += ElevationLimits::pointsPerRequest) {
        if (cancel.isCancelled())
            throw TrackCancelledException();
        // The last batch takes what is left: 200 points give the ranges 0 to 80, 80 to 160 and 160
        // to 200.
        const size_t end = std::min(points.size(), start + ElevationLimits::pointsPerRequest);
        const std::vector<GeoPoint> batch(points.begin() + qsizetype(start), points.begin() + qsizetype(end));
        const std::vector<double> got = fetchBatch(manager, batch, settings, cancel);
        heights.insert(heights.end(), got.begin(), got.end());
    }
    return heights;
}

} // namespace pm

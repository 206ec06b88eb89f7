/*
 * Sends a FIT file to Strava as a multipart POST and asks for its processing state with a GET.
 * Both requests go through perform(), which sets the headers and turns the reply into one outcome:
 * a status, a failure or a transport error. The functions in the upload namespace do the work that
 * needs no network: they build the body, parse the answer, and work out the kind of failure and
 * the retry delay. Requests refused locally are answered through later(), so the caller's callback
 * doesn't run inside its own call.
 */
#include "strava/StravaUpload.h"

#include "strava/StravaAccount.h"
#include "strava/StravaTexts.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>

#include <cmath>
#include <limits>

namespace pm::strava {

QString UploadFailure::message() const
{
    switch (kind) {
    case Kind::rateLimited:
        return texts::rateLimited;
    case Kind::unavailable:
        return texts::temporarilyUnavailable;
    case Kind::rejected:
        // Refused permission gets its own advice, to reconnect; other codes are shown as a number.
        if (status == 403)
            return texts::uploadDenied;
        return texts::requestRejected.arg(status);
    case Kind::unauthorized:
        return texts::authorizationExpired;
    case Kind::invalidResponse:
        return texts::unexpectedResponse;
    }
    return {};
}

namespace upload {

namespace {

UploadOutcome failure(UploadFailure::Kind kind, std::optional<double> retry = std::nullopt, int status = 0)
{
    // The HTTP status stays 0 unless it is passed in, which classify() does only for rejected, the
    // one kind whose message reads it.
    return {std::nullopt, UploadFailure{kind, retry, status}, {}, {}};
}

std::optional<QByteArray> header(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        // HTTP header names ignore case. If a header is repeated, the first one counts.
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// A decimal integer with an optional sign ("+" only when `unsignedOnly`), no overflow.
std::optional<qint64> decimal(const QString &text, bool unsignedOnly)
{
    QString digits = text;
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'+' || (!unsignedOnly && digits.front() == u'-'))) {
        negative = digits.front() == u'-';
        digits.remove(0, 1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // Qt's own conversion is more lenient: it would skip spaces and accept the second sign in
    // "+-5".
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    if (unsignedOnly) {
        // Read as unsigned and then capped, so 9223372036854775808, one above the qint64 maximum,
        // is refused instead of turning negative.
        const qulonglong v = digits.toULongLong(&ok);
        if (!ok || v > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(v);
    }
    // The sign goes back on before converting, because the digits of the lowest qint64 would
    // overflow without it.
    const qlonglong v = (negative ? QStringLiteral("-") + digits : digits).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A JSON number that is a whole 64-bit integer.
std::optional<qint64> wholeNumber(const QJsonValue &v, bool *wrongType)
{
    // A missing or null field is merely absent and leaves wrongType alone, which lets optional
    // fields pass.
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    const double d = v.toDouble();
    // 12.0 passes and 12.5 does not. The limit lies just under 2^63, about 9.22e18, so the value
    // fits a qint64.
    if (!v.isDouble() || std::trunc(d) != d || std::abs(d) > 9.2e18) {
        *wrongType = true;
        return std::nullopt;
    }
    // Read again as an integer, because a double is exact only up to 2^53.
    return v.toInteger();
}

} // namespace

bool isHeaderSafe(const QString &token)
{
    const QByteArray bytes = token.toUtf8();
    if (bytes.isEmpty())
        return false;
    for (const char c : bytes) {
        // Only visible ASCII passes. A space, a line break or a non-ASCII byte would break the
        // Authorization line or start another header.
        if (uchar(c) < 33 || uchar(c) > 126)
            return false;
    }
    return true;
}

QString newBoundary()
{
    // A fresh UUID makes it very unlikely that the delimiter occurs inside the FIT bytes.
    return QStringLiteral("pedalmoor-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QByteArray multipartBody(const QByteArray &fit, const QString &name, const QString &externalID, bool realLife,
                         const QString &boundary)
{
    QByteArray body;
    body.reserve(fit.size() + 1024);
    const QByteArray b = boundary.toUtf8();
    // Each part opens with "--" and the boundary, and an empty line separates its header from the
    // value. The boundary must be the one named in the Content-Type header, which is why upload()
    // hands the same string to perform().
    const auto field = [&body, &b](const char *key, const QString &value) {
        body += "--" + b + "\r\n";
        body += "Content-Disposition: form-data; name=\"";
        body += key;
        body += "\"\r\n\r\n";
        body += value.toUtf8();
        body += "\r\n";
    };
    field("data_type", QStringLiteral("fit"));
    // A real-life ride asks for "only me" visibility and carries the fixed description; a virtual
    // one is marked as a trainer ride instead.
    if (realLife) {
        field("visibility", QStringLiteral("only_me"));
        field("description", texts::realLifeDescription);
    } else {
        field("trainer", QStringLiteral("1"));
    }
    field("name", name);
    field("external_id", externalID);
    body += "--" + b + "\r\n";
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"ride.fit\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += fit;
    // The line break before the boundary belongs to the delimiter, not the file, and the closing
    // "--" ends the body.
    body += "\r\n--" + b + "--\r\n";
    return body;
}

std::optional<UploadStatus> parseEnvelope(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    bool wrongType = false;
    const QJsonValue statusValue = o.value(QStringLiteral("status"));
    // The status text is required, unlike the activity and error fields; without it classify()
    // reports an invalid response.
    if (!statusValue.isString())
        return std::nullopt;
    const auto id = wholeNumber(o.value(QStringLiteral("id")), &wrongType);
    const auto activity = wholeNumber(o.value(QStringLiteral("activity_id")), &wrongType);
    const QJsonValue idStr = o.value(QStringLiteral("id_str"));
    const QJsonValue errorValue = o.value(QStringLiteral("error"));
    if (!idStr.isUndefined() && !idStr.isNull() && !idStr.isString())
        wrongType = true;
    if (!errorValue.isUndefined() && !errorValue.isNull() && !errorValue.isString())
        wrongType = true;
    if (wrongType)
        return std::nullopt;

    std::optional<qint64> uploadID = id;
    // id_str is a fallback for a missing or null id only: a null id with id_str "16" gives upload
    // 16, while an id of 0 is refused below even if id_str is valid.
    if (!uploadID && idStr.isString())
        uploadID = decimal(idStr.toString(), false);
    if (!uploadID || *uploadID < 1)
        return std::nullopt;
    if (activity && *activity < 1)
        return std::nullopt;
    UploadStatus status{*uploadID, activity, statusValue.toString(), std::nullopt};
    // A missing, null or blank error counts as no error.
    const QString trimmed = errorValue.toString().trimmed();
    if (!trimmed.isEmpty())
        status.error = trimmed;
    return status;
}

std::optional<double> parseHttpDate(const QString &text)
{
    static const QStringList days{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QStringList parts = text.split(u' ');
    // Accepts one fixed form: "Thu, 01 Jan 1970 00:01:00 GMT" splits into six parts and gives 60.
    // The weekday must be a known name but is not compared with the date.
    if (parts.size() != 6 || parts[0].size() != 4 || !parts[0].endsWith(u',') || !days.contains(parts[0].left(3))
        || parts[1].size() != 2 || parts[3].size() != 4 || parts[4].size() != 8
        || (parts[5] != QStringLiteral("GMT") && parts[5] != QStringLiteral("UTC")))
        return std::nullopt;
    // An unknown month has index -1 and so becomes 0, which the next test refuses.
    const int month = int(months.indexOf(parts[2])) + 1;
    const auto day = decimal(parts[1], true);
    const auto year = decimal(parts[3], true);
    const QStringList clock = parts[4].split(u':');
    if (month < 1 || !day || !year || clock.size() != 3)
        return std::nullopt;
    std::optional<qint64> hms[3];
    for (int i = 0; i < 3; ++i) {
        if (clock[i].size() != 2 || !(hms[i] = decimal(clock[i], true)))
            return std::nullopt;
    }
    const QDate date{int(*year), month, int(*day)};
    const QTime time{int(*hms[0]), int(*hms[1]), int(*hms[2])};
    // Catches fields that are numbers but no real date or time, such as 31 Feb or hour 24.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The fields are UTC whatever the machine's zone is.
    return double(QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch());
}

QList<qint64> headerIntegers(const QByteArray &value)
{
    QList<qint64> out;
    for (const QByteArray &part : value.split(',')) {
        const QString piece = trimSpacesAndTabs(QString::fromLatin1(part));
        if (piece.isEmpty())
            continue;
        // Unreadable pieces are skipped, so "100, x" gives one number and fails the size test in
        // retryDelay().
        if (const auto n = decimal(piece, false))
            out.append(*n);
    }
    return out;
}

std::optional<double> retryDelay(int httpStatus, const HeaderList &headers, double now)
{
    // The server's own Date is preferred, so a wrong local clock doesn't shift the delay.
    double reference = now;
    if (const auto date = header(headers, "Date")) {
        if (const auto parsed = parseHttpDate(QString::fromLatin1(*date)))
            reference = *parsed;
    }
    if (const auto retry = header(headers, "Retry-After")) {
        const QString text = QString::fromLatin1(*retry);
        // Retry-After may be seconds or a date. A date already past gives 0, not a negative delay.
        if (const auto seconds = decimal(text, true))
            return double(*seconds);
        if (const auto when = parseHttpDate(text))
            return std::max(0.0, *when - reference);
    }
    if (httpStatus != 429)
        return std::nullopt;
    qint64 period = 0;
    for (const QByteArray &prefix : {QByteArray("X-RateLimit"), QByteArray("X-ReadRateLimit")}) {
        const QList<qint64> limit = headerIntegers(header(headers, prefix + "-Limit").value_or(QByteArray()));
        const QList<qint64> usage = headerIntegers(header(headers, prefix + "-Usage").value_or(QByteArray()));
        if (limit.size() != 2 || usage.size() != 2)
            continue;
        // The first number of each pair covers 900 s, the second a day. With limit "200,2000",
        // usage "200,1500" gives 900 and "200,2000" gives 86400. The test on period keeps the
        // second header pair from shortening a day already found.
        if (usage[0] >= limit[0] && period <= 900)
            period = 900;
        if (usage[1] >= limit[1])
            period = 86400;
    }
    if (period == 0)
        return std::nullopt;
    // Windows are counted from the epoch, so the rest of the current one is the delay: reference
    // 1000 with period 900 is 100 s in and leaves 800. A reference before 1970 gives a negative
    // remainder, which is moved into the window first.
    const double into = std::fmod(reference, double(period));
    return double(period) - (into < 0 ? into + double(period) : into);
}

UploadOutcome classify(int httpStatus, const HeaderList &headers, const QByteArray &body, double now)
{
    if (httpStatus >= 200 && httpStatus <= 299) {
        const auto status = parseEnvelope(body);
        if (!status)
            return failure(UploadFailure::Kind::invalidResponse);
        return {status, std::nullopt, {}, {}};
    }
    if (httpStatus == 429)
        return failure(UploadFailure::Kind::rateLimited, retryDelay(httpStatus, headers, now));
    // Outside 429, retryDelay() can only answer from Retry-After.
    if (httpStatus == 408 || (httpStatus >= 500 && httpStatus <= 599))
        return failure(UploadFailure::Kind::unavailable, retryDelay(httpStatus, headers, now));
    if (httpStatus == 401)
        return failure(UploadFailure::Kind::unauthorized);
    // Takes the remaining codes, including redirects, which perform() doesn't follow.
    return failure(UploadFailure::Kind::rejected, std::nullopt, httpStatus);
}

} // namespace upload

StravaUpload::StravaUpload(QNetworkAccessManager *session, StravaEndpoint endpoint, QObject *parent)
    : QObject(parent), m_session(session), m_endpoint(std::move(endpoint))
{
}

void StravaUpload::later(UploadDone done, const UploadOutcome &outcome)
{
    // The zero timer fires from the event loop, and with this as its context the callback is
    // dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [done = std::move(done), outcome] { done(outcome); });
}

void StravaUpload::upload(const QByteArray &fit, const QString &name, const QString &externalID,
                          const QString &token, bool realLife, UploadDone done)
{
    if (fit.isEmpty()) {
        later(std::move(done), {std::nullopt, std::nullopt, {}, texts::emptyFit});
        return;
    }
    const QString boundary = upload::newBoundary();
    const QByteArray body = upload::multipartBody(fit, name, externalID, realLife, boundary);
    // No upload number is expected yet, since Strava assigns it in this answer.
    perform(uploadsUrl(), token, &body, boundary, std::nullopt, std::move(done));
}

void StravaUpload::status(qint64 uploadID, const QString &token, UploadDone done)
{
    if (uploadID < 1) {
        later(std::move(done), {std::nullopt, UploadFailure{UploadFailure::Kind::invalidResponse, {}, 0}, {}, {}});
        return;
    }
    QUrl url = uploadsUrl();
    url.setPath(url.path() + u'/' + QString::number(uploadID));
    perform(url, token, nullptr, {}, uploadID, std::move(done));
}

void StravaUpload::perform(const QUrl &url, const QString &token, const QByteArray *body, const QString &boundary,
                           std::optional<qint64> expected, UploadDone done)
{
    // A token that can't go into a header is reported like a refused one, so the pane asks to
    // reconnect.
    if (!upload::isHeaderSafe(token)) {
        later(std::move(done), {std::nullopt, UploadFailure{UploadFailure::Kind::unauthorized, {}, 0}, {}, {}});
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Cache-Control", "no-store");
    if (body)
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // A redirect comes back as its own status, so the bearer token isn't carried on to another
    // address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Ends a transfer that has moved no data for 60 s.
    request.setTransferTimeout(60000);
    m_endpoint.secure(request);

    QNetworkReply *reply = body ? m_session->post(request, *body) : m_session->get(request);
    connect(reply, &QNetworkReply::finished, this, [reply, expected, done] {
        // The reply is still emitting its signal here, so it can't be deleted directly.
        reply->deleteLater();
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status code no HTTP answer arrived, and the error text goes out as a transport
        // error.
        if (!code.isValid()) {
            done({std::nullopt, std::nullopt, reply->errorString(), {}});
            return;
        }
        HeaderList headers;
        for (const auto &pair : reply->rawHeaderPairs())
            headers.append(pair);
        const int status = code.toInt();
        const QByteArray bytes = status >= 200 && status <= 299 ? reply->readAll() : QByteArray();
        UploadOutcome outcome = upload::classify(status, headers, bytes, double(QDateTime::currentSecsSinceEpoch()));
        // An answer about another upload counts as invalid; otherwise the pane would store the
        // wrong number in its receipt.
        if (outcome.status && expected && outcome.status->upload != *expected)
            outcome = {std::nullopt, UploadFailure{UploadFailure::Kind::invalidResponse, {}, 0}, {}, {}};
        done(outcome);
    });
}

} // namespace pm::strava

#pragma once

#include <QString>

#include <variant>

namespace pm {

// The one error of every game-server and social request. Screens show its description unchanged.
class OnlineError
{
public:
    enum class Kind { message, expired, badResponse };

    static OnlineError message(const QString &text) { return OnlineError(Kind::message, text); }
    static OnlineError expired() { return OnlineError(Kind::expired, {}); }
    static OnlineError badResponse() { return OnlineError(Kind::badResponse, {}); }

    Kind kind() const { return m_kind; }
    // The carried text, "Session expired. Please join again." or "Incompatible server response.
    // Check the server address.".
    QString description() const;

    friend bool operator==(const OnlineError &, const OnlineError &) = default;

private:
    OnlineError(Kind kind, const QString &text) : m_kind(kind), m_text(text) {}
    Kind m_kind;
    QString m_text;
};

// A record that the JSON layer could not read: malformed JSON, a missing or mistyped required
// key, an integer out of range. Passed on unchanged, as the JSON layer reports it.
struct DecodingError
{
    QString reason;
    friend bool operator==(const DecodingError &, const DecodingError &) = default;
};

// A failure below HTTP: no connection, a time-out, a cancelled request.
struct TransportError
{
    int code = 0; // QNetworkReply::NetworkError
    QString text;
    friend bool operator==(const TransportError &, const TransportError &) = default;
};

// What a request answers: the decoded reply, an OnlineError, or a transport error passed through.
template <class T>
using OnlineResult = std::variant<T, OnlineError, TransportError>;

// Hands the OnlineError or TransportError that `result` holds to `done`; true when it did.
template <class Result, class Done>
bool passFailure(const Result &result, const Done &done)
{
    if (const auto *e = std::get_if<OnlineError>(&result)) {
        done(*e);
        return true;
    }
    if (const auto *t = std::get_if<TransportError>(&result)) {
        done(*t);
        return true;
    }
    return false;
}

// The text a screen shows for a failed request: the OnlineError's description, or "Can’t reach
// the server. Check the address and your connection." for any other failure.
template <class T>
QString failureText(const OnlineResult<T> &result);
QString failureText(const OnlineError &error);
QString failureText(const TransportError &error);

template <class T>
QString failureText(const OnlineResult<T> &result)
{
    if (const auto *e = std::get_if<OnlineError>(&result))
        return failureText(*e);
    if (const auto *t = std::get_if<TransportError>(&result))
        return failureText(*t);
    return {};
}

} // namespace pm

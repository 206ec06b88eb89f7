#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace pm {

// A validated game-server base address: scheme "https", or "http" for loopback and
// 100.64.0.0/10 hosts only; host as typed; optional port 1–65535; no path, user, password,
// query or fragment. Only `fromAddress` makes one.
class OnlineServer
{
public:
    // The typed address, or absent when it is refused. Never throws.
    static std::optional<OnlineServer> fromAddress(const QString &address);
    // Whether plain "http" is allowed for the lower-cased host.
    static bool allowsHTTP(const QString &host);

    // The base URL (QUrl keeps hosts in lower case; `text` has the host as typed).
    QUrl url() const { return QUrl(m_text); }
    QString text() const { return m_text; }
    // The base URL with its path set to `path` ("/v1/login").
    QUrl url(const QString &path) const;

    friend bool operator==(const OnlineServer &, const OnlineServer &) = default;

private:
    explicit OnlineServer(const QString &text) : m_text(text) {}
    QString m_text;
};

} // namespace pm

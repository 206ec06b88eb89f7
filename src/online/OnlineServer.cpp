/*
 * Turns a typed address into a normalised base URL or refuses it. QUrl parses the text once, and
 * the authority is also cut out by hand, because the typed spelling of the host is needed; both
 * readings must then agree. Plain http passes only if allowsHTTP accepts the host, and the
 * accepted text is rebuilt from the checked pieces.
 */
#include "online/OnlineServer.h"

namespace pm {

namespace {

// One dotted part of an IPv4 address in its canonical form: 0–255, no sign, no leading zero.
std::optional<int> octet(QStringView part)
{
    // At most three digits keeps the running value at 999 or less, so it cannot overflow.
    if (part.isEmpty() || part.size() > 3)
        return std::nullopt;
    int value = 0;
    for (QChar c : part) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    // Writing the number back exposes leading zeros: "064" yields 64, whose text differs.
    if (value > 255 || QString::number(value) != part)
        return std::nullopt;
    return value;
}

} // namespace

bool OnlineServer::allowsHTTP(const QString &host)
{
    // These comparisons are exact, so the caller passes the host in lower case and leaves the
    // brackets on an IPv6 host.
    if (host == QLatin1String("localhost") || host == QLatin1String("[::1]") || host == QLatin1String("127.0.0.1"))
        return true;
    const QList<QStringView> parts = QStringView(host).split(u'.');
    if (parts.size() != 4)
        return false;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        const auto n = octet(parts[i]);
        if (!n)
            return false;
        numbers[i] = *n;
    }
    // A /10 fixes the top two bits of the second part to 01, hence 64 to 127: 100 passes there,
    // 128 does not.
    return numbers[0] == 100 && numbers[1] >= 64 && numbers[1] <= 127;
}

std::optional<OnlineServer> OnlineServer::fromAddress(const QString &address)
{
    const QString text = address.trimmed();
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;

    // The authority as typed: QUrl lower-cases the host and hides an empty user part.
    const qsizetype start = text.indexOf(QLatin1String("://"));
    if (start < 0)
        return std::nullopt;
    qsizetype end = start + 3;
    // Stopping at the first of these characters keeps a colon or @ in a path from being taken for
    // part of the host.
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
        ++end;
    const QString authority = text.mid(start + 3, end - start - 3);
    if (authority.contains(u'@'))
        return std::nullopt;

    // The host as typed, and the port text after it.
    QString host;
    QString portText;
    bool hasPort = false;
    // An IPv6 host contains colons itself, so the closing bracket marks its end and only a port
    // may follow: "[::1]:8080" gives "[::1]" and "8080".
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        host = authority.left(close + 1);
        const QString rest = authority.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                return std::nullopt;
            hasPort = true;
            portText = rest.mid(1);
        }
    } else {
        const qsizetype colon = authority.lastIndexOf(u':');
        host = colon < 0 ? authority : authority.left(colon);
        if (colon >= 0) {
            hasPort = true;
            portText = authority.mid(colon + 1);
        }
    }
    if (host.isEmpty() || url.host().isEmpty())
        return std::nullopt;

    // hasQuery and hasFragment are also true for a bare ? or #, so an empty query or fragment is
    // refused as well.
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        return std::nullopt;
    int port = -1;
    if (hasPort) {
        bool ok = false;
        port = portText.toInt(&ok);
        // A colon with nothing after it leaves an empty port text, which toInt rejects here.
        if (!ok || port < 1 || port > 65535 || url.port() != port)
            return std::nullopt;
    }

    const QString scheme = url.scheme().toLower();
    const bool allowed = scheme == QLatin1String("https")
        || (scheme == QLatin1String("http") && allowsHTTP(host.toLower()));
    if (!allowed)
        return std::nullopt;

    // A typed trailing slash is dropped and the scheme is in lower case, so addresses differing
    // only there compare equal. The case of the host is kept and does count in operator==.
    QString rebuilt = scheme + QStringLiteral("://") + host;
    if (port > 0)
        rebuilt += u':' + QString::number(port);
    if (!QUrl(rebuilt, QUrl::StrictMode).isValid())
        return std::nullopt;
    return OnlineServer(rebuilt);
}

QUrl OnlineServer::url(const QString &path) const
{
    // The path must begin with a slash: QUrl treats a relative path after a host as invalid.
    QUrl u = url();
    u.setPath(path);
    return u;
}

} // namespace pm

#include "strava/UploadReceipt.h"

#include "base/AtomicFile.h"
#include "base/FileRead.h"
#include "strava/StravaTexts.h"

#include <QByteArrayView>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace pm::strava {

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

qsizetype skipSpace(QByteArrayView text, qsizetype at)
{
    while (at < text.size() && isJsonSpace(text[at]))
        ++at;
    return at;
}

// Where the string that opens at `at` ends, past its closing quote.
qsizetype stringEnd(QByteArrayView text, qsizetype at)
{
    for (++at; at < text.size() && text[at] != '"';)
        at += text[at] == '\\' ? 2 : 1;
    return std::min(at + 1, text.size());
}

// Where the value that starts at `at` ends.
qsizetype valueEnd(QByteArrayView text, qsizetype at)
{
    if (at >= text.size())
        return at;
    if (text[at] == '"')
        return stringEnd(text, at);
    if (text[at] == '{' || text[at] == '[') {
        int depth = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '"') {
                at = stringEnd(text, at);
                continue;
            }
            ++at;
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                break;
        }
        return at;
    }
    while (at < text.size() && !isJsonSpace(text[at]) && text[at] != ',' && text[at] != '}' && text[at] != ']')
        ++at;
    return at;
}

// The text of each member's value in `json`, a document already parsed as one JSON object, by
// its key; of a key given twice, the last, as QJsonObject keeps it.
QHash<QString, QByteArrayView> memberTexts(QByteArrayView json)
{
    QHash<QString, QByteArrayView> out;
    // The parser lets a byte order mark stand first.
    const qsizetype start = json.startsWith("\xef\xbb\xbf") ? 3 : 0;
    qsizetype at = skipSpace(json, skipSpace(json, start) + 1);
    while (at < json.size() && json[at] == '"') {
        const qsizetype keyEnd = stringEnd(json, at);
        const QByteArray keyText = "[" + json.sliced(at, keyEnd - at).toByteArray() + "]";
        const QString key = QJsonDocument::fromJson(keyText).array().at(0).toString();
        at = skipSpace(json, skipSpace(json, keyEnd) + 1); // past the colon
        const qsizetype end = valueEnd(json, at);
        out.insert(key, json.sliced(at, end - at));
        at = skipSpace(json, end);
        if (at >= json.size() || json[at] != ',')
            break;
        at = skipSpace(json, at + 1);
    }
    return out;
}

// The integer a JSON number's text stands for, in any of its forms (5, 5.0, 5e0), exactly;
// none for a fraction or for a value outside the signed 64-bit range.
std::optional<qint64> exactInteger(QByteArrayView number)
{
    qsizetype at = 0;
    const bool negative = at < number.size() && number[at] == '-';
    if (negative)
        ++at;
    QByteArray digits;
    qint64 exponent = 0; // the digits are scaled by ten to this power
    bool fraction = false;
    for (; at < number.size() && (isDigit(number[at]) || number[at] == '.'); ++at) {
        if (number[at] == '.') {
            fraction = true;
            continue;
        }
        digits += number[at];
        if (fraction)
            --exponent;
    }
    if (at < number.size() && (number[at] == 'e' || number[at] == 'E')) {
        ++at;
        const bool down = at < number.size() && number[at] == '-';
        if (at < number.size() && (number[at] == '-' || number[at] == '+'))
            ++at;
        qint64 e = 0;
        // Beyond a billion only the sign of the exponent matters: the text is far shorter.
        for (; at < number.size() && isDigit(number[at]); ++at)
            e = std::min<qint64>(e * 10 + (number[at] - '0'), 1'000'000'000);
        exponent += down ? -e : e;
    }
    if (at != number.size() || digits.isEmpty())
        return std::nullopt;
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.remove(0, lead);
    if (digits.isEmpty())
        return 0;
    while (digits.endsWith('0')) {
        digits.chop(1);
        ++exponent;
    }
    if (exponent < 0 || digits.size() + exponent > 19)
        return std::nullopt;
    digits.append(QByteArray(qsizetype(exponent), '0'));
    std::uint64_t magnitude = 0; // 19 digits fit
    for (const char c : std::as_const(digits))
        magnitude = magnitude * 10 + std::uint64_t(c - '0');
    const std::uint64_t most = std::uint64_t(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (magnitude > most)
        return std::nullopt;
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

} // namespace

QString UploadReceipt::filePath(const QString &folder, const QUuid &ride)
{
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(ride.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".strava.json"));
}

QByteArray UploadReceipt::toJson() const
{
    QJsonObject o{{QStringLiteral("upload"), upload}};
    if (activity)
        o.insert(QStringLiteral("activity"), *activity);
    if (kind)
        o.insert(QStringLiteral("kind"), rideexportkind::rawValue(*kind));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<UploadReceipt> UploadReceipt::fromJson(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // The ids are read from their text: a JSON number may stand for any integer, and its value
    // as a double is not exact beyond 2^53.
    const QHash<QString, QByteArrayView> tokens = memberTexts(json);
    const auto integer = [&](const QString &key) -> std::optional<qint64> {
        return o.value(key).isDouble() ? exactInteger(tokens.value(key)) : std::nullopt;
    };
    const auto upload = integer(QStringLiteral("upload"));
    if (!upload)
        return std::nullopt;
    UploadReceipt r{*upload, std::nullopt, std::nullopt};
    const QJsonValue activity = o.value(QStringLiteral("activity"));
    if (!activity.isUndefined() && !activity.isNull()) {
        r.activity = integer(QStringLiteral("activity"));
        if (!r.activity)
            return std::nullopt;
    }
    const QJsonValue kind = o.value(QStringLiteral("kind"));
    if (!kind.isUndefined() && !kind.isNull()) {
        r.kind = kind.isString() ? rideexportkind::fromRawValue(kind.toString()) : std::nullopt;
        if (!r.kind)
            return std::nullopt;
    }
    return r;
}

std::optional<UploadReceipt> UploadReceipt::read(const QString &folder, const QUuid &ride)
{
    const QString path = filePath(folder, ride);
    if (path.isEmpty())
        return std::nullopt;
    // A receipt is under a hundred bytes; anything much larger, or not a file, is no receipt.
    const FileRead read = readFile(path, maxBytes);
    return read.ok() ? fromJson(read.bytes) : std::nullopt;
}

QString UploadReceipt::write(const QString &folder, const QUuid &ride) const
{
    const QString path = filePath(folder, ride);
    if (path.isEmpty())
        return texts::noReceiptFolder;
    return AtomicFile::write(path, toJson()).value_or(QString());
}

RideExportKind uploadKind(const std::optional<UploadReceipt> &receipt, bool includeRoute, const RideSummary &ride)
{
    if (receipt)
        return receipt->kind == RideExportKind::realLife ? RideExportKind::realLife : RideExportKind::virtualRide;
    return includeRoute && ride.routeID && ride.distance > 0 ? RideExportKind::realLife : RideExportKind::virtualRide;
}

} // namespace pm::strava

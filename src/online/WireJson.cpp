/*
 * Parses bytes with Qt's JSON reader and returns either the top-level object or an error text.
 */
#include "online/WireJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace pm::wirejson {

std::variant<QJsonObject, DecodingError> parseObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return DecodingError{error.errorString()};
    // A top-level array parses without error, so it needs its own refusal.
    if (!document.isObject())
        return DecodingError{QStringLiteral("not a JSON object")};
    return document.object();
}

} // namespace pm::wirejson

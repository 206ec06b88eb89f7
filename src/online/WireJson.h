#pragma once

#include "online/OnlineError.h"
#include "ride/JsonFields.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <optional>
#include <utility>
#include <variant>

// Reading the JSON records of the game server: one object per message or reply, required keys
// present with their JSON type, optional keys missing or null as absent, unknown keys ignored.
namespace pm::wirejson {

// The one JSON object of a message or reply, or the JSON layer's error.
std::variant<QJsonObject, DecodingError> parseObject(const QByteArray &bytes);

// One record from a reply's bytes: `read` takes the fields from a JsonIn and returns the record;
// absent when the bytes are not one JSON object or a field fails.
template <class Read>
auto decodeRecord(const QByteArray &bytes, Read read) -> std::optional<decltype(read(std::declval<JsonIn &>()))>
{
    const auto parsed = parseObject(bytes);
    if (!std::holds_alternative<QJsonObject>(parsed))
        return std::nullopt;
    JsonIn in(std::get<QJsonObject>(parsed));
    auto record = read(in);
    if (!in.ok())
        return std::nullopt;
    return record;
}

// An array of records under `key`: every entry must be an object that `decode` reads.
// Required: a missing or null key fails `in`. Optional: a missing or null key gives absent.
template <class T, class Decode>
std::optional<QList<T>> readArray(JsonIn &in, const QString &key, bool required, Decode decode)
{
    if (!in.has(key)) {
        if (required)
            in.fail();
        return std::nullopt;
    }
    const QJsonValue value = in.object().value(key);
    if (!value.isArray()) {
        in.fail();
        return std::nullopt;
    }
    QList<T> out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue &entry : array) {
        if (!entry.isObject()) {
            in.fail();
            return std::nullopt;
        }
        std::optional<T> record = decode(entry.toObject());
        if (!record) {
            in.fail();
            return std::nullopt;
        }
        out.append(std::move(*record));
    }
    return out;
}

} // namespace pm::wirejson

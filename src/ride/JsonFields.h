#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace pm {

// Strict reading and writing of the fields of stored records: required keys must be present
// with the right type, optional keys that are missing or null read as absent, integers must be
// integral and in range, unknown keys are ignored. The first failure clears `ok`; readers check
// it once at the end.
class JsonIn
{
public:
    explicit JsonIn(const QJsonObject &object) : m_object(object) {}

    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    const QJsonObject &object() const { return m_object; }

    // True when the key holds a value other than null.
    bool has(const QString &key) const;

    std::int64_t requiredInt(const QString &key);
    double requiredDouble(const QString &key);
    QString requiredString(const QString &key);
    bool requiredBool(const QString &key);
    QUuid requiredUuid(const QString &key);
    QJsonArray requiredArray(const QString &key);
    QJsonObject requiredObject(const QString &key);

    std::optional<std::int64_t> optionalInt(const QString &key);
    std::optional<double> optionalDouble(const QString &key);
    std::optional<QString> optionalString(const QString &key);
    std::optional<bool> optionalBool(const QString &key);
    std::optional<QJsonObject> optionalObject(const QString &key);

    // Converters usable on any value; absent on a wrong type.
    static std::optional<std::int64_t> toInt(const QJsonValue &value);
    static std::optional<double> toDouble(const QJsonValue &value);
    static std::optional<QUuid> toUuid(const QJsonValue &value);

private:
    QJsonValue value(const QString &key);
    QJsonValue optionalValue(const QString &key);

    const QJsonObject &m_object;
    bool m_ok = true;
};

// Writing: optional values are left out when absent; non-finite numbers are never written.
namespace jsonout {
QString uuidText(const QUuid &id); // upper case, hyphens, no braces
void putDouble(QJsonObject &object, const QString &key, double value); // non-finite → 0
void putOptionalDouble(QJsonObject &object, const QString &key, std::optional<double> value);
void putOptionalInt(QJsonObject &object, const QString &key, std::optional<std::int64_t> value);
void putOptionalBool(QJsonObject &object, const QString &key, std::optional<bool> value);
void putOptionalString(QJsonObject &object, const QString &key, const std::optional<QString> &value);
} // namespace jsonout

// Dates are stored as seconds since 2001-01-01T00:00:00Z (a JSON number, fraction allowed).
namespace referencedate {
constexpr double unixOffset = 978307200.0;
double now();
} // namespace referencedate

} // namespace pm

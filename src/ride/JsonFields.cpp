/*
 * Strict typed access to the fields of a JSON object, plus the matching writers and a clock for
 * the stored date scale. Required readers fetch through value() and optional ones through
 * optionalValue(), then a type check or converter decides. A failed read clears the shared flag
 * m_ok and hands back a harmless placeholder, so reading can run on to the end of a record. The
 * flag is not raised again here, which is why one look at it after the last field is enough.
 */
#include "ride/JsonFields.h"

#include <QDateTime>

#include <cmath>

namespace pm {

// A stored null counts as absent. This only looks: unlike the required readers it leaves m_ok
// alone, so it suits testing for a key that may be missing.
bool JsonIn::has(const QString &key) const
{
    const auto it = m_object.constFind(key);
    return it != m_object.constEnd() && !it->isNull() && !it->isUndefined();
}

// The fallback is a default QJsonValue, which is null. It fails the callers' type checks as well,
// so a missing key and a wrong type end in the same placeholder.
QJsonValue JsonIn::value(const QString &key)
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd() || it->isNull() || it->isUndefined()) {
        m_ok = false;
        return {};
    }
    return *it;
}

// A missing key comes back as null, so the optional readers need a single isNull() test for both
// missing and null. m_ok stays untouched because absence is no error here.
QJsonValue JsonIn::optionalValue(const QString &key)
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd())
        return QJsonValue(QJsonValue::Null);
    return *it;
}

std::optional<std::int64_t> JsonIn::toInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // The JSON reader reads a number written as a plain integer that fits in 64 bits from its
    // text, exactly, and keeps it as an integer; toInteger hands it back as it stands (through a
    // double the top 511 values would round up to 2^63 and be refused). Any other number is a
    // double, which counts when it is integral and in range. Two different defaults tell "no
    // integer" apart from a stored one.
    const qint64 n = value.toInteger(0);
    // For 2.5 the two calls give 0 and 1, which differ, so there is no integer. A stored 0 gives 0
    // twice and a stored 1 gives 1 twice, and both are accepted.
    if (n != value.toInteger(1))
        return std::nullopt;
    return n;
}

std::optional<double> JsonIn::toDouble(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<QUuid> JsonIn::toUuid(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // The stored form is the 36-character hyphenated text without braces.
    if (text.size() != 36)
        return std::nullopt;
    // fromString() answers with the null id for text it cannot parse, so a null id is accepted
    // only when the text itself spells the all-zero id.
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return id;
}

std::int64_t JsonIn::requiredInt(const QString &key)
{
    // For a missing key value() has already cleared m_ok, and the null it returns is refused by
    // toInt(), so the path below covers both failures. The other required readers work the same
    // way.
    const auto n = toInt(value(key));
    if (!n) {
        m_ok = false;
        return 0;
    }
    return *n;
}

double JsonIn::requiredDouble(const QString &key)
{
    const auto d = toDouble(value(key));
    if (!d) {
        m_ok = false;
        return 0;
    }
    return *d;
}

QString JsonIn::requiredString(const QString &key)
{
    const QJsonValue v = value(key);
    if (!v.isString()) {
        m_ok = false;
        return {};
    }
    return v.toString();
}

bool JsonIn::requiredBool(const QString &key)
{
    const QJsonValue v = value(key);
    if (!v.isBool()) {
        m_ok = false;
        return false;
    }
    return v.toBool();
}

QUuid JsonIn::requiredUuid(const QString &key)
{
    const auto id = toUuid(value(key));
    if (!id) {
        m_ok = false;
        return {};
    }
    return *id;
}

QJsonArray JsonIn::requiredArray(const QString &key)
{
    const QJsonValue v = value(key);
    if (!v.isArray()) {
        m_ok = false;
        return {};
    }
    return v.toArray();
}

QJsonObject JsonIn::requiredObject(const QString &key)
{
    const QJsonValue v = value(key);
    if (!v.isObject()) {
        m_ok = false;
        return {};
    }
    return v.toObject();
}

// An absent result has two meanings: with m_ok still set the key was missing or null, while a
// value of the wrong type also clears m_ok. The other optional readers keep the same rule.
std::optional<std::int64_t> JsonIn::optionalInt(const QString &key)
{
    const QJsonValue v = optionalValue(key);
    if (v.isNull())
        return std::nullopt;
    const auto n = toInt(v);
    if (!n)
        m_ok = false;
    return n;
}

std::optional<double> JsonIn::optionalDouble(const QString &key)
{
    const QJsonValue v = optionalValue(key);
    if (v.isNull())
        return std::nullopt;
    const auto d = toDouble(v);
    if (!d)
        m_ok = false;
    return d;
}

std::optional<QString> JsonIn::optionalString(const QString &key)
{
    const QJsonValue v = optionalValue(key);
    if (v.isNull())
        return std::nullopt;
    if (!v.isString()) {
        m_ok = false;
        return std::nullopt;
    }
    return v.toString();
}

std::optional<bool> JsonIn::optionalBool(const QString &key)
{
    const QJsonValue v = optionalValue(key);
    if (v.isNull())
        return std::nullopt;
    if (!v.isBool()) {
        m_ok = false;
        return std::nullopt;
    }
    return v.toBool();
}

std::optional<QJsonObject> JsonIn::optionalObject(const QString &key)
{
    const QJsonValue v = optionalValue(key);
    if (v.isNull())
        return std::nullopt;
    if (!v.isObject()) {
        m_ok = false;
        return std::nullopt;
    }
    return v.toObject();
}

namespace jsonout {

// QUuid writes its hex digits in lower case, hence the conversion. toUuid() reads either case
// back.
QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The key is written even for NaN or infinity, which JSON cannot express, so requiredDouble()
// finds a number when the record is read again.
void putDouble(QJsonObject &object, const QString &key, double value)
{
    object.insert(key, std::isfinite(value) ? value : 0.0);
}

void putOptionalDouble(QJsonObject &object, const QString &key, std::optional<double> value)
{
    // Unlike putDouble(), a non-finite value here leaves the key out, so it reads back as absent
    // and not as 0.
    if (value && std::isfinite(*value))
        object.insert(key, *value);
}

void putOptionalInt(QJsonObject &object, const QString &key, std::optional<std::int64_t> value)
{
    // std::int64_t may be a different type from qint64 on some platforms, and QJsonValue has no
    // constructor for that one; the cast picks the exact 64-bit integer overload.
    if (value)
        object.insert(key, static_cast<qint64>(*value));
}

void putOptionalBool(QJsonObject &object, const QString &key, std::optional<bool> value)
{
    if (value)
        object.insert(key, *value);
}

void putOptionalString(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

} // namespace jsonout

namespace referencedate {
double now()
{
    // Milliseconds since 1970 become seconds since 2001: 978307201500 ms is 978307201.5 s, which
    // gives 1.5.
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - unixOffset;
}
} // namespace referencedate

} // namespace pm

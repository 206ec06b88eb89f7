/*
 * Turns spaced hex text such as "0A 1F" into bytes and wraps byte arrays in the Bytes type for
 * device tests.
 */
#pragma once

#include "devices/Measurements.h"

#include <QByteArray>
#include <QString>

namespace pm::devices::test {

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

inline Bytes span(const QByteArray &bytes)
{
    return Bytes(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
}

} // namespace pm::devices::test

#pragma once

#include <QList>
#include <QMetaEnum>

#include <algorithm>
#include <cstring>
#include <optional>

// The values of a table's enumeration as its meta-object lists them, for the table tests: every
// value there must have its row, whatever the table itself holds.
namespace pm::test {

// The key of a value that stands for nothing (the first value of an enumeration that QML hands
// to C++, so that a misspelt value does nothing): it has no row.
inline constexpr const char noValueKey[] = "None";

// The enumeration's values in their order, but for the one that stands for nothing.
template <typename E>
QList<E> enumValues()
{
    const QMetaEnum e = QMetaEnum::fromType<E>();
    QList<E> out;
    for (int i = 0; i < e.keyCount(); ++i)
        if (std::strcmp(e.key(i), noValueKey) != 0)
            out.append(E(e.value(i)));
    return out;
}

// The value that stands for nothing, where the enumeration has one.
template <typename E>
std::optional<E> noValue()
{
    const QMetaEnum e = QMetaEnum::fromType<E>();
    bool ok = false;
    const int value = e.keyToValue(noValueKey, &ok);
    return ok ? std::optional<E>(E(value)) : std::nullopt;
}

// The value one past the largest, which is not one of the enumeration's.
template <typename E>
E pastTheLast()
{
    const QMetaEnum e = QMetaEnum::fromType<E>();
    int last = 0;
    for (int i = 0; i < e.keyCount(); ++i)
        last = std::max(last, e.value(i));
    return E(last + 1);
}

// The value's key, to name it in a failure.
template <typename E>
const char *enumKey(E value)
{
    const char *key = QMetaEnum::fromType<E>().valueToKey(int(value));
    return key ? key : "(not a value)";
}

} // namespace pm::test

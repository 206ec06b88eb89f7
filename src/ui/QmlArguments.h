#pragma once

#include <QMetaEnum>

class QObject;

// The enumerations QML hands to C++, as an argument of a Q_INVOKABLE or a property it writes.
// QML gives a misspelt or missing name (`CareerSession.BackToRid`, a role a model lacks) as
// undefined, and undefined arrives as 0: so each such enumeration starts with None, a value
// that means nothing, and the call that takes one refuses None, and any number outside the
// enumeration, with a warning instead of acting on it.
namespace pm::ui {

// Reports that `call` (its Q_FUNC_INFO) on `receiver` (none for a static call) refused `value`.
// Called from QML, it throws a TypeError at the QML line that made the call, which the engine
// reports with its warnings (and a test fails on); from C++, it writes a warning to the log.
void refuse(const QObject *receiver, const char *call, const QMetaEnum &enumeration, int value);

template <typename E>
void refuse(E value, const char *call, const QObject *receiver)
{
    static_assert(int(E::None) == 0, "an enumeration QML hands to C++ starts with None");
    refuse(receiver, call, QMetaEnum::fromType<E>(), int(value));
}

// True, with the refusal reported, for None and for a number that is none of E's values.
template <typename E>
bool refused(E value, const char *call, const QObject *receiver)
{
    if (value != E::None && QMetaEnum::fromType<E>().valueToKey(int(value)))
        return false;
    refuse(value, call, receiver);
    return true;
}

} // namespace pm::ui

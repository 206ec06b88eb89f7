#include "ui/QmlArguments.h"

#include <QJSEngine>
#include <QJSValue>
#include <QDebug>
#include <QObject>
#include <QString>

namespace pm::ui {

void refuse(const QObject *receiver, const char *call, const QMetaEnum &enumeration, int value)
{
    const QString given = value == 0 ? QStringLiteral("no %1 given (None, 0: a misspelt or missing name?)")
                                           .arg(QLatin1String(enumeration.name()))
                                     : QStringLiteral("%1 is no %2").arg(value).arg(QLatin1String(enumeration.name()));
    const QString message = QLatin1String(call) + QStringLiteral(": ") + given;
    // An error object made while QML runs names the file of the running code; made from C++
    // alone, it names none, and an error thrown then would wait for the next QML code to run.
    if (QJSEngine *engine = receiver ? qjsEngine(receiver) : nullptr) {
        const QJSValue error = engine->newErrorObject(QJSValue::TypeError, message);
        if (!error.property(QStringLiteral("fileName")).isUndefined()) {
            engine->throwError(error);
            return;
        }
    }
    qWarning().noquote() << message;
}

} // namespace pm::ui

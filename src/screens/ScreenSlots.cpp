#include "screens/ScreenSlots.h"

#include <QVariant>

namespace pm::screens {

namespace {
struct Slot
{
    QUrl url;
    QMap<QString, QString> properties;
};
QMap<Sheet, Slot> &sheetSlots()
{
    static QMap<Sheet, Slot> table;
    return table;
}
QMap<QString, Slot> &controlSlots()
{
    static QMap<QString, Slot> table;
    return table;
}

// A property of the session object, or of an object it holds ("screens.history").
QVariant sessionProperty(QObject *object, const QString &path)
{
    QVariant value;
    for (const QString &name : path.split(u'.')) {
        if (!object)
            return {};
        value = object->property(name.toUtf8().constData());
        object = value.value<QObject *>();
    }
    return value;
}

template<typename Key>
QVariantMap slotProperties(const QMap<Key, Slot> &table, const Key &key, QObject *session)
{
    QVariantMap out;
    const auto it = table.constFind(key);
    if (it == table.constEnd())
        return out;
    for (auto p = it->properties.constBegin(); p != it->properties.constEnd(); ++p) {
        if (p.value().isEmpty())
            out.insert(p.key(), QVariant::fromValue(session));
        else if (session)
            out.insert(p.key(), sessionProperty(session, p.value()));
    }
    return out;
}
} // namespace

ScreenSlots::ScreenSlots(QObject *parent) : QObject(parent) {}

void ScreenSlots::add(Sheet sheet, const QUrl &url, const QMap<QString, QString> &properties)
{
    sheetSlots().insert(sheet, Slot{url, properties});
}

void ScreenSlots::add(const QString &control, const QUrl &url, const QMap<QString, QString> &properties)
{
    controlSlots().insert(control, Slot{url, properties});
}

void ScreenSlots::remove(Sheet sheet) { sheetSlots().remove(sheet); }

void ScreenSlots::remove(const QString &control) { controlSlots().remove(control); }

bool ScreenSlots::filled(Sheet sheet) { return sheetSlots().contains(sheet); }

QUrl ScreenSlots::sheetUrl(Sheet sheet) { return sheetSlots().value(sheet).url; }

QVariantMap ScreenSlots::sheetProperties(Sheet sheet, QObject *session)
{
    return slotProperties(sheetSlots(), sheet, session);
}

QUrl ScreenSlots::url(const QString &key) { return controlSlots().value(key).url; }

bool ScreenSlots::filled(const QString &key) { return controlSlots().contains(key); }

QVariantMap ScreenSlots::initialProperties(const QString &key, QObject *session)
{
    return slotProperties(controlSlots(), key, session);
}

} // namespace pm::screens

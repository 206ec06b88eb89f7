#include "screens/ScreenSlots.h"

#include <QVariant>

namespace pm::screens {

namespace {
struct Slot
{
    QUrl url;
    QMap<QString, QString> properties;
};
QMap<QString, Slot> &slotTable()
{
    static QMap<QString, Slot> table;
    return table;
}
} // namespace

ScreenSlots::ScreenSlots(QObject *parent) : QObject(parent) {}

void ScreenSlots::add(const QString &key, const QUrl &url, const QMap<QString, QString> &properties)
{
    slotTable().insert(key, Slot{url, properties});
}

void ScreenSlots::remove(const QString &key) { slotTable().remove(key); }

QUrl ScreenSlots::url(const QString &key) { return slotTable().value(key).url; }

bool ScreenSlots::filled(const QString &key) { return slotTable().contains(key); }

// A property of the session object, or of an object it holds ("screens.history").
static QVariant sessionProperty(QObject *object, const QString &path)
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

QVariantMap ScreenSlots::initialProperties(const QString &key, QObject *session)
{
    QVariantMap out;
    const auto it = slotTable().constFind(key);
    if (it == slotTable().constEnd())
        return out;
    for (auto p = it->properties.constBegin(); p != it->properties.constEnd(); ++p) {
        if (p.value().isEmpty())
            out.insert(p.key(), QVariant::fromValue(session));
        else if (session)
            out.insert(p.key(), sessionProperty(session, p.value()));
    }
    return out;
}

} // namespace pm::screens

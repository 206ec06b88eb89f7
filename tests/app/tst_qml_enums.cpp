// The enumerations QML hands to C++, found in the types the app's QML modules register: each
// starts with None, the value a misspelt or missing name in QML arrives as (undefined becomes 0),
// and every call and property that takes one, on the objects of a real session, refuses None
// with a warning that names it and does nothing else. An enumeration exposed to QML without its
// None, or a receiver that acts on None, fails here with its name.

#include "GameRig.h"
#include "app/GameGarage.h"
#include "career/CareerSession.h"
#include "garage/Garage.h"
#include "library/Sheet.h"
#include "screens/ScreenSlots.h"
#include "screens/SetupModel.h"
#include "ui/OpenFileDialog.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMetaType>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One call or writable property that takes an enumeration, on one of the app's types.
struct Receiver
{
    const QMetaObject *type = nullptr;
    int method = -1;   // a method's index, or
    int property = -1; // a property's index
    QMetaType enumeration;

    QByteArray name() const
    {
        const QByteArray member = method >= 0 ? type->method(method).name() : QByteArray(type->property(property).name());
        return QByteArray(type->className()) + "::" + member;
    }
};

QMetaEnum metaEnum(QMetaType type)
{
    const QMetaObject *scope = type.metaObject();
    if (!scope)
        return {};
    const QByteArray name = type.name();
    const int index = scope->indexOfEnumerator(name.mid(name.lastIndexOf(':') + 1).constData());
    return index >= 0 ? scope->enumerator(index) : QMetaEnum();
}

bool isEnumeration(QMetaType type) { return type.flags().testFlag(QMetaType::IsEnumeration); }

bool ours(const QMetaObject *type) { return type && QByteArray(type->className()).startsWith("pm::"); }

// Whether the class itself, not a base, is registered with QML.
bool registered(const QMetaObject *type)
{
    for (int i = type->classInfoOffset(); i < type->classInfoCount(); ++i)
        if (QByteArray(type->classInfo(i).name()) == "QML.Element")
            return true;
    return false;
}

// Every type of ours that the app's QML modules register, once they are imported, and the
// objects QML reaches through them (a property's object, a call's result). Their metatypes are
// the registered ones; Qt numbers the registered metatypes one after the other from User + 1.
QList<const QMetaObject *> qmlTypes()
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    const QDir modules(QStringLiteral(":/Pedalmoor"));
    for (const QString &folder : modules.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile qmldir(modules.filePath(folder + QStringLiteral("/qmldir")));
        if (!qmldir.open(QIODevice::ReadOnly))
            continue;
        QByteArray module;
        for (const QByteArray &line : qmldir.readAll().split('\n'))
            if (line.startsWith("module "))
                module = line.mid(7).trimmed();
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport " + module + "\nQtObject {}\n", QUrl(QStringLiteral("qrc:/probe.qml")));
        const std::unique_ptr<QObject> probe(component.create());
        if (!probe)
            qWarning() << module << component.errors();
    }
    QList<const QMetaObject *> found;
    for (int id = QMetaType::User + 1; QMetaType::isRegistered(id); ++id) {
        const QMetaType type(id);
        const QMetaObject *meta = type.metaObject();
        if (type.flags() & (QMetaType::PointerToQObject | QMetaType::IsGadget) && ours(meta) && registered(meta)
            && !found.contains(meta))
            found.append(meta);
    }
    for (qsizetype next = 0; next < found.size(); ++next) {
        const QMetaObject *type = found.at(next);
        QList<QMetaType> reached;
        for (int i = type->propertyOffset(); i < type->propertyCount(); ++i)
            reached << type->property(i).metaType();
        for (int i = type->methodOffset(); i < type->methodCount(); ++i)
            reached << type->method(i).returnMetaType();
        for (QMetaType t : reached)
            if (ours(t.metaObject()) && !isEnumeration(t) && !found.contains(t.metaObject()))
                found.append(t.metaObject());
    }
    return found;
}

// The public calls (slots and invokables) and the writable properties of the types that take
// an enumeration.
QList<Receiver> receiversIn(const QList<const QMetaObject *> &types)
{
    QList<Receiver> out;
    for (const QMetaObject *type : types) {
        for (int i = type->methodOffset(); i < type->methodCount(); ++i) {
            const QMetaMethod m = type->method(i);
            if (m.access() != QMetaMethod::Public || (m.methodType() != QMetaMethod::Slot && m.methodType() != QMetaMethod::Method))
                continue;
            for (int p = 0; p < m.parameterCount(); ++p)
                if (isEnumeration(m.parameterMetaType(p)))
                    out.append({type, i, -1, m.parameterMetaType(p)});
        }
        for (int i = type->propertyOffset(); i < type->propertyCount(); ++i)
            if (type->property(i).isWritable() && isEnumeration(type->property(i).metaType()))
                out.append({type, -1, i, type->property(i).metaType()});
    }
    return out;
}

// The objects of ours reachable from `root` through the properties that hold objects.
void collect(QObject *object, QMap<const QMetaObject *, QObject *> &into)
{
    if (!object || !ours(object->metaObject()) || into.contains(object->metaObject()))
        return;
    into.insert(object->metaObject(), object);
    const QMetaObject *type = object->metaObject();
    for (int i = 0; i < type->propertyCount(); ++i) {
        const QMetaProperty p = type->property(i);
        if (p.metaType().flags() & QMetaType::PointerToQObject)
            collect(p.read(object).value<QObject *>(), into);
    }
}

// A value of each type, as a call's argument or result.
struct Value
{
    QMetaType type;
    void *data;
    explicit Value(QMetaType t) : type(t), data(t.create()) {}
    ~Value() { type.destroy(data); }
    Value(const Value &) = delete;
    Value &operator=(const Value &) = delete;
};

} // namespace

class TestQmlEnums : public QObject
{
    Q_OBJECT

    QList<const QMetaObject *> types;
    QList<Receiver> found;

private slots:
    void initTestCase()
    {
        types = qmlTypes();
        found = receiversIn(types);
        // The walk sees the registered types: the career session's trigger is among the calls.
        QVERIFY(types.contains(&pm::career::CareerSession::staticMetaObject));
        QVERIFY(std::any_of(found.cbegin(), found.cend(), [](const Receiver &r) { return r.name() == "pm::career::CareerSession::trigger"; }));
    }

    // Every enumeration a call or a writable property takes starts with None: the value 0, which
    // undefined becomes, means nothing.
    void everyEnumerationStartsWithNone()
    {
        for (const Receiver &r : found) {
            const QMetaEnum e = metaEnum(r.enumeration);
            QVERIFY2(e.isValid(), (r.name() + " takes " + r.enumeration.name() + ", which QML does not know").constData());
            const QByteArray zero = e.valueToKey(0) ? e.valueToKey(0) : "no value";
            QVERIFY2(zero == "None", (r.name() + " takes " + r.enumeration.name() + ", whose 0 is " + zero + ", not None").constData());
        }
    }

    // Every such call and property of a real session's objects, given None (0), warns with its
    // name and does nothing: no signal of the object, an empty result, the property as it was.
    void everyReceiverRefusesNone()
    {
        pm::app::test::GameRig rig;
        QMap<const QMetaObject *, QObject *> objects;
        collect(rig.game.get(), objects);
        // The builder and the garage live while their screens show; the slots' calls are the
        // table's own.
        rig.game->sheets().openPanel(pm::Sheet::Workouts);
        collect(rig.game->setupModel()->builder(), objects);
        rig.game->sheets().openCareer(pm::CareerTab::Garage);
        collect(rig.game->garage()->screen(), objects);
        pm::screens::ScreenSlots slotTable;
        collect(&slotTable, objects);
        // A file dialog lives in the QML of the import that asks: one of its own.
        pm::ui::OpenFileDialog fileDialog;
        collect(&fileDialog, objects);

        for (const Receiver &r : found) {
            QObject *object = objects.value(r.type);
            QVERIFY2(object, (QByteArray("no object of ") + r.type->className() + " in the session: give this test one").constData());
            const QByteArray enumName = metaEnum(r.enumeration).name();
            // A call's warning names it; a property's, its class (and its setter).
            const QByteArray named = r.method >= 0 ? r.name() : QByteArray(r.type->className()) + "::";
            const QString warning = QRegularExpression::escape(QString::fromLatin1(named)) + QStringLiteral(".*: no ")
                + QString::fromLatin1(enumName) + QStringLiteral(" given");
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            for (int i = 0; i < object->metaObject()->methodCount(); ++i)
                if (object->metaObject()->method(i).methodType() == QMetaMethod::Signal)
                    spies.push_back(std::make_unique<QSignalSpy>(object, object->metaObject()->method(i)));

            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
            if (r.method >= 0) {
                const QMetaMethod m = r.type->method(r.method);
                std::vector<std::unique_ptr<Value>> arguments;
                QGenericArgument given[10];
                for (int p = 0; p < m.parameterCount(); ++p) {
                    arguments.push_back(std::make_unique<Value>(m.parameterMetaType(p))); // 0: None for the enumeration
                    given[p] = QGenericArgument(m.parameterMetaType(p).name(), arguments.back()->data);
                }
                const bool returns = m.returnMetaType().id() != QMetaType::Void;
                Value result(returns ? m.returnMetaType() : QMetaType::fromType<int>());
                const Value empty(result.type);
                QVERIFY2(m.invoke(object, Qt::DirectConnection,
                                  returns ? QGenericReturnArgument(m.returnMetaType().name(), result.data) : QGenericReturnArgument(),
                                  given[0], given[1], given[2], given[3], given[4], given[5], given[6], given[7], given[8], given[9]),
                         r.name().constData());
                QVERIFY2(result.type.equals(result.data, empty.data), (r.name() + " gave a result for None").constData());
            } else {
                const QMetaProperty p = r.type->property(r.property);
                const QVariant before = p.read(object);
                QVERIFY2(p.write(object, QVariant(p.metaType())), r.name().constData());
                QVERIFY2(p.read(object) == before, (r.name() + " took None").constData());
            }
            for (const auto &spy : spies)
                QVERIFY2(spy->isEmpty(), (r.name() + " emitted " + spy->signal() + " for None").constData());
        }
    }
};

QTEST_MAIN(TestQmlEnums)
#include "tst_qml_enums.moc"

#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pm {

// The texts of the online and friends screens for QML, by the name of their constant:
// `Strings.get("privacyNote")`. An unknown name gives the name itself, so a typo shows on screen.
class SocialUiStrings : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Strings)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QString get(const QString &name);
};

} // namespace pm

#include <QColor>

namespace pm {

// The attention colour of the friends screens beside the shared palette.
class FriendsTints : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor amber READ amber CONSTANT)

public:
    using QObject::QObject;
    static QColor amber();
};

} // namespace pm

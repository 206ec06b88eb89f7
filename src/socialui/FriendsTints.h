#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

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

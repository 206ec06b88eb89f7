#pragma once

#include "screens/SetupTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// The setup panel's words for QML, as the singleton `SetupText`.
class SetupText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_SETUP_TEXTS(PM_TEXT_PROPERTY)

public:
    explicit SetupText(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace pm::screens

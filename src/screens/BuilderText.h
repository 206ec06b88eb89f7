#pragma once

#include "screens/BuilderTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// The builder's words for QML, as the singleton `BuilderText`.
class BuilderText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_BUILDER_TEXTS(PM_TEXT_PROPERTY)

public:
    explicit BuilderText(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace pm::screens

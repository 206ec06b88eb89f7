#pragma once

#include "library/LibraryTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::library {

// The library screens' words for QML, as the singleton `LibraryText`, with the body fields.
class LibraryText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_LIBRARY_TEXTS(PM_TEXT_PROPERTY)
    PM_BODY_FIELD_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm::library

#pragma once

#include "sound/SoundTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::sound {

// The sound controls' words for QML, as the singleton `SoundText`.
class SoundText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_SOUND_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm::sound

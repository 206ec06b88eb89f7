#pragma once

#include "socialui/SocialUiTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm {

// The online and friends screens' words for QML, as the singleton `SocialUiText`.
class SocialUiText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_SOCIALUI_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm

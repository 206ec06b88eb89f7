#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pm::ui {

// The faces every screen uses, loaded by file from Debian font packages so that every machine
// renders alike: DejaVu Sans (fonts-dejavu-core) as the interface font, Comfortaa
// (fonts-comfortaa) as the rounded display face of the wordmark, and Material Icons
// (fonts-material-design-icons-iconfont) for symbols.
class Fonts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString system READ system CONSTANT)
    Q_PROPERTY(QString rounded READ rounded CONSTANT)
    Q_PROPERTY(QString icons READ icons CONSTANT)

public:
    explicit Fonts(QObject *parent = nullptr);

    // Adds the font files to the application's font database once; returns the files that could
    // not be loaded (empty when all loaded). Needs a QGuiApplication.
    static QStringList load();

    static QString system();
    static QString rounded();
    static QString icons();
    // The file of the icon face.
    static QString iconFile();
};

} // namespace pm::ui

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pm::ui {

// Symbol names used by the screens mapped once to glyphs of the Material Icons font
// (Debian package fonts-material-design-icons-iconfont). A glyph is the font's ligature name;
// a symbol without an entry maps to a visible fallback glyph.
class Icons : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fallback READ fallback CONSTANT)

public:
    explicit Icons(QObject *parent = nullptr);

    // The ligature of `symbol`, or the fallback glyph.
    Q_INVOKABLE static QString glyph(const QString &symbol);
    // The ligature of the mark drawn over the glyph's top-trailing corner: the warning circle of the
    // ".badge.exclamationmark" symbols, else empty.
    Q_INVOKABLE static QString badge(const QString &symbol);
    // Whether `symbol` has an entry of its own.
    Q_INVOKABLE static bool known(const QString &symbol);
    // Every symbol with an entry, sorted.
    static QStringList symbols();
    static QString fallback();
};

} // namespace pm::ui

#pragma once

#include <QString>

// How a folder hands its user-facing texts to C++ and to QML: one list per folder, an X-macro
//
//     #define PM_HUD_TEXTS(X) \
//         X(power, "POWER") \
//         X(resume, "Resume")
//
// in the folder's texts header (`HudTexts.h`), expanded twice:
// - `namespace pm::hud::texts { PM_HUD_TEXTS(PM_TEXT_CONSTANT) }` gives the C++ constants
//   (`texts::power`) that the folder's code and tests use;
// - `PM_HUD_TEXTS(PM_TEXT_PROPERTY)` inside the folder's QML singleton (`HudText`, a QObject
//   with `QML_ELEMENT` and `QML_SINGLETON` in a header of its own) gives one CONSTANT property
//   per text (`HudText.power` in QML). moc follows the include and expands both macros, so the
//   properties are real ones for moc and the QML type registration.
// A text is written once, as a UTF-8 literal (adjacent literals join, so a shared part can be a
// macro of its own); QML holds no user-facing sentence of its own.
#define PM_TEXT_CONSTANT(name, text) inline const QString name = QStringLiteral(text);

#define PM_TEXT_PROPERTY(name, text) \
    Q_PROPERTY(QString name READ name CONSTANT) \
public: \
    static QString name() { return QStringLiteral(text); } \
\
private:

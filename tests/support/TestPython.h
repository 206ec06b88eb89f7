#pragma once

#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

// Debian's own interpreter when present, else whatever python3 is on the path.
inline QString testPython()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo(system).isExecutable() ? system : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

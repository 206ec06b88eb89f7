// Writes the application icon at every size into <folder>/<size>x<size>/apps/<id>.png, the layout of
// src/app/desktop/icons (run it on that folder after a change of the logo).
#include "ui/BrandLogo.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: pm_appicons <folder>\n", stderr);
        return 64;
    }
    const QDir folder(arguments[1]);
    for (int size : pm::ui::appIconSizes()) {
        const QString dir = QStringLiteral("%1x%1").arg(size);
        const QString file = folder.filePath(dir + QStringLiteral("/apps/org.rolvanter.pedalmoor.png"));
        if (!folder.mkpath(dir + QStringLiteral("/apps")) || !pm::ui::appIconImage(size).save(file, "PNG")) {
            std::fprintf(stderr, "pm_appicons: could not write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

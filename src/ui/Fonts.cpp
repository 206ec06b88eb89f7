/*
 * Registers a fixed list of font files with Qt and names the families that screens ask for. The
 * family names are constants, returned whether or not load() ran or succeeded.
 */
#include "ui/Fonts.h"

#include <QFontDatabase>

namespace pm::ui {

namespace {
const QStringList &files()
{
    static const QStringList list{
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
        "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
        Fonts::iconFile(),
    };
    return list;
}
} // namespace

Fonts::Fonts(QObject *parent) : QObject(parent) {}

QStringList Fonts::load()
{
    // The static initialiser runs on the first call only; later calls return the same list, so a
    // file that failed is not tried again until the program restarts.
    static const QStringList failed = [] {
        QStringList out;
        for (const QString &file : files()) {
            // Qt returns a font id from 0 upwards, or -1 on failure.
            if (QFontDatabase::addApplicationFont(file) < 0)
                out.append(file);
        }
        return out;
    }();
    return failed;
}

QString Fonts::system() { return QStringLiteral("DejaVu Sans"); }
QString Fonts::rounded() { return QStringLiteral("Comfortaa"); }
QString Fonts::icons() { return QStringLiteral("Material Icons"); }
QString Fonts::iconFile()
{
    return QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

} // namespace pm::ui

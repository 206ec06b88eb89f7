/*
 * Sorts the process arguments into a kind of launch and works out whether a display can be
 * reached, from strings and an environment that are passed in. classify and missingDisplay both
 * run the arguments through withoutQtOptions: the first for what is left over, the second for the
 * platform name picked out on the way. Nothing here prints or exits; the caller gets plain values
 * to act on.
 */
#include "app/CommandLine.h"

#include <QProcessEnvironment>

#include <cstring>

namespace pm::app {

namespace {

// QGuiApplication's own options and those of its X11 platform, with or without a value; Qt also
// accepts them with two dashes.
const QStringList &qtOptionsWithValue()
{
    static const QStringList list{"-platform", "-platformpluginpath", "-platformtheme", "-plugin",
                                  "-qwindowgeometry", "-qwindowtitle", "-qwindowicon", "-session",
                                  "-display", "-geometry", "-title", "-icon", "-name"};
    return list;
}
const QStringList &qtFlags()
{
    static const QStringList list{"-reverse", "-nograb", "-dograb", "-sync", "-testability"};
    return list;
}
QString asSingleDash(const QString &arg)
{
    // Takes off one dash, so "--platform" finds the entry "-platform". The result serves only for
    // matching; withoutQtOptions passes the argument on as it was typed.
    return arg.startsWith(QLatin1String("--")) ? arg.mid(1) : arg;
}

// The arguments without Qt's options; argument 0 stays.
QStringList withoutQtOptions(const QStringList &arguments, QString *platform = nullptr)
{
    QStringList out = arguments.mid(0, 1);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString option = asSingleDash(arguments[i]);
        if (qtOptionsWithValue().contains(option)) {
            // The increment comes first in the condition, so the value is skipped even when nobody
            // asked for the platform. An option at the very end has no value and just ends the
            // loop; of two "-platform" options the later one wins.
            if (++i < arguments.size() && platform && option == QLatin1String("-platform"))
                *platform = arguments[i];
        } else if (!qtFlags().contains(option) && !option.startsWith(QLatin1String("-qmljsdebugger="))) {
            out << arguments[i];
        }
    }
    return out;
}

} // namespace

QStringList rawArguments(int argc, char **argv)
{
    QStringList out;
    // A null entry becomes an empty string, which keeps the positions equal to those in argv.
    for (int i = 0; i < argc; ++i)
        out << QString::fromLocal8Bit(argv[i] ? argv[i] : "");
    return out;
}

bool wantsToolServer(int argc, char **argv)
{
    return argc >= 2 && argv[1] && std::strcmp(argv[1], "--mcp") == 0;
}

const QStringList &previewSwitches()
{
    static const QStringList list{"--desktop-previews", "--world-previews", "--design-previews",
                                  "--snapshots", "--traffic-previews", "--real-previews"};
    return list;
}

Launch classify(const QStringList &arguments)
{
    Launch out;
    const QStringList rest = withoutQtOptions(arguments).mid(1);
    if (rest.isEmpty())
        return out;
    if (rest.size() == 1 && rest[0] == QLatin1String("--background")) {
        out.background = true;
        return out;
    }
    // The switch must come first: "--snapshots out" is a preview, while "out --snapshots" is
    // reported as the unknown argument "out".
    if (previewSwitches().contains(rest[0])) {
        if (rest.size() == 2) {
            out.kind = Launch::Preview;
            out.preview = rest[0];
            out.folder = rest[1];
            return out;
        }
        out.kind = Launch::Usage;
        out.error = rest.size() == 1 ? rest[0] + QStringLiteral(" needs an output folder.")
                                     : rest[0] + QStringLiteral(" takes exactly one output folder.");
        return out;
    }
    out.kind = Launch::Usage;
    // Names the first argument that does not fit: "x y" reports "x", and "--background y" reports
    // "y". rest[1] exists in that second case, because "--background" alone has returned above.
    out.error = rest.size() == 1 || rest[0] != QLatin1String("--background")
                    ? QStringLiteral("Unknown argument: ") + rest[0]
                    : QStringLiteral("Unexpected argument: ") + rest[1];
    return out;
}

QString missingDisplay(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QString platform;
    withoutQtOptions(arguments, &platform);
    if (platform.isEmpty())
        platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    // A list such as "wayland;xcb" is tried in order; options follow a colon.
    const QStringList names = platform.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.isEmpty() && (x11 || wayland))
        return {};
    for (const QString &entry : names) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        // One entry that can work is enough. With only DISPLAY set, "wayland;xcb" fails on its
        // first entry and passes on its second; a name that is neither counts as needing no
        // display.
        if (name == QLatin1String("xcb") ? x11 : name.startsWith(QLatin1String("wayland")) ? wayland : true)
            return {};
    }
    return QStringLiteral("no display to open a window on. Set DISPLAY (X11) or WAYLAND_DISPLAY, "
                          "or run it under xvfb-run.");
}

QString usage()
{
    return QStringLiteral(
        "Usage: pedalmoor [--background]\n"
        "       pedalmoor --mcp\n"
        "       pedalmoor --snapshots|--traffic-previews|--real-previews|--desktop-previews|"
        "--world-previews|--design-previews <output folder>\n");
}

} // namespace pm::app

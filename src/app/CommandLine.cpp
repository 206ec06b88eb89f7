#include "app/CommandLine.h"

#include <cstring>

namespace pm::app {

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
    const QStringList rest = arguments.mid(1);
    if (rest.isEmpty())
        return out;
    if (rest.size() == 1 && rest[0] == QLatin1String("--background")) {
        out.background = true;
        return out;
    }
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
    out.error = rest.size() == 1 || rest[0] != QLatin1String("--background")
                    ? QStringLiteral("Unknown argument: ") + rest[0]
                    : QStringLiteral("Unexpected argument: ") + rest[1];
    return out;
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

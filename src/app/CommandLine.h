#pragma once

#include <QString>
#include <QStringList>

// How the process was asked to run. The tool-server switch is tested on the raw argv before any
// application object exists (wantsToolServer); everything else is classified from the
// arguments left after QGuiApplication has taken its own options.
namespace pm::app {

struct Launch
{
    enum Kind { Regular, Preview, Usage };
    Kind kind = Regular;
    bool background = false; // "--background": do not bring the window to the front
    QString preview;         // the preview switch, for Preview
    QString folder;          // the output folder as given, for Preview
    QString error;           // what was wrong, for Usage
};

// argv[1] is exactly "--mcp" (any further arguments are ignored).
bool wantsToolServer(int argc, char **argv);

// The preview switches, in the order they are checked.
const QStringList &previewSwitches();

// Classifies the arguments (argument 0 is the program). No argument or "--background" alone
// starts the application; a preview switch needs exactly one output folder; anything else is a
// usage error.
Launch classify(const QStringList &arguments);

// The usage text printed with a usage error.
QString usage();

} // namespace pm::app

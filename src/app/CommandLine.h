#pragma once

#include <QString>
#include <QStringList>

class QProcessEnvironment;

// How the process was asked to run. Everything is decided on the raw argv before any application
// object exists: the tool server needs no display, a usage error is reported without one, and a
// missing display is an error of its own instead of Qt's abort.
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

// argv as text.
QStringList rawArguments(int argc, char **argv);

// Classifies the arguments (argument 0 is the program), leaving out the options QGuiApplication
// takes for itself (-platform NAME, -reverse, ...). No argument or "--background" alone starts the
// application; a preview switch needs exactly one output folder; anything else is a usage error.
Launch classify(const QStringList &arguments);

// Why the GUI platform the arguments and environment choose (-platform, else QT_QPA_PLATFORM,
// else X11 or Wayland) has no display to connect to; empty when it has one or when the platform
// needs none (offscreen, eglfs, ...).
QString missingDisplay(const QStringList &arguments, const QProcessEnvironment &environment);

// The usage text printed with a usage error.
QString usage();

} // namespace pm::app

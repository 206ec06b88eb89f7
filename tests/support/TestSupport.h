#pragma once

#include <QString>

class QProcess;
class QProcessEnvironment;

// Paths and switches shared by the tests. pm_add_test sets the environment these read.
namespace pm::test {

// A file inside the source tree, e.g. sourcePath("tests/library/fixtures/x.json").
QString sourcePath(const QString &relative);

// A file inside the shared tools folder beside the checkout; empty when that folder is absent.
QString sharedPath(const QString &relative);

// The node_modules folder with the npm peers; empty when the packages are not installed.
QString nodeModules();

// Runs `node` on a script with NODE_PATH pointing at the npm peers and waits for it to end.
// Returns the exit code (-1 when node could not start or crashed) and fills stdout/stderr when
// given. The wait has no limit of its own: a script's run is work that takes as long as the
// machine needs, and a node that hangs is stopped together with its test by ctest's TIMEOUT, the
// test's one budget.
int runNode(const QString &script, const QStringList &arguments, QByteArray *out = nullptr,
            QByteArray *err = nullptr);

// Why the Bluetooth stand-in (fake-bluez: its run-bus and its trainer-and-strap scenario) cannot
// run here; empty when it can. Tests that need it skip with this reason.
QString fakeBluezMissing();

// Starts the Bluetooth stand-in (fake-bluez's run-bus) in `bus` with a scenario, logging every
// byte to `log`, and points this process's system bus and Qt Bluetooth at it (or, given
// `environment`, that environment of a child process). Returns an empty string on success,
// otherwise what went wrong.
QString startFakeBluez(QProcess &bus, const QString &log, const QString &scenario,
                       QProcessEnvironment *environment = nullptr);

} // namespace pm::test

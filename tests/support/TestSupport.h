#pragma once

#include <QString>

// Paths and switches shared by the tests. pm_add_test sets the environment these read.
namespace pm::test {

// A file inside the source tree, e.g. sourcePath("tests/library/fixtures/x.json").
QString sourcePath(const QString &relative);

// A file inside the shared tools folder beside the checkout; empty when that folder is absent.
QString sharedPath(const QString &relative);

// The node_modules folder with the npm peers; empty when the packages are not installed.
QString nodeModules();

// Runs `node` on a script with NODE_PATH pointing at the npm peers. Returns the exit code
// (-1 when node could not start) and fills stdout/stderr when given.
int runNode(const QString &script, const QStringList &arguments, QByteArray *out = nullptr,
            QByteArray *err = nullptr, int timeoutMs = 60000);

} // namespace pm::test

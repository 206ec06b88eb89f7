#include "Walker.h"

#include <QCoreApplication>
#include <QGenericPlugin>
#include <QTimer>

// Loaded by pedalmoor when QT_QPA_GENERIC_PLUGINS names "pmwalk" and QT_PLUGIN_PATH leads here:
// once the event loop runs, the walker visits the places PM_WALK_PLACES names (one a line) of
// the run PM_WALK_RUN (its index in the table) and logs to PM_WALK_LOG.
class WalkPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "walk.json")

public:
    QObject *create(const QString &, const QString &) override
    {
        auto *walker = new pm::walk::Walker(qEnvironmentVariableIntValue("PM_WALK_RUN"),
                                            qEnvironmentVariable("PM_WALK_PLACES").split(QLatin1Char('\n')),
                                            qEnvironmentVariable("PM_WALK_LOG"));
        QTimer::singleShot(0, walker, &pm::walk::Walker::run);
        return walker;
    }
};

#include "WalkPlugin.moc"

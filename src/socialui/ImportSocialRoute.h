#pragma once

#include "base/BackgroundJobs.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace pm {

class RealTrack;
class RealTrackStore;

// The "Import GPX" control of the friends screens: reads the GPX file the rider chose, checks it
// against the ride's route (either direction) when one is expected, saves it to the route store
// when there is one and hands it to `onImport`. A failure shows under "Can’t use this route".
// Reading, checking and saving run off the interface thread; one import at a time.
class ImportSocialRoute : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page that offers the import")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    using Handler = std::function<void(const std::shared_ptr<const RealTrack> &)>;
    // The route to use, or the message of the failure.
    using Match = std::variant<std::shared_ptr<const RealTrack>, QString>;

    // `expectedID`: the ride's course id ("gpx-" + route id) the file must match; none: any route.
    // `routes`: where an accepted route is saved; none (a session that only previews): nowhere.
    ImportSocialRoute(std::optional<QString> expectedID, std::shared_ptr<const RealTrackStore> routes,
                      Handler onImport, QObject *parent = nullptr);
    ~ImportSocialRoute() override;

    bool busy() const { return m_busy; }
    QString label() const;
    bool hasError() const { return m_error.has_value(); }
    QString error() const { return m_error.value_or(QString()); }

    // The route check: the route as loaded when nothing is expected; its reverse when the
    // expected id is its reverse id (tested first); itself when it is its id; else "Different
    // route. Ask for the original GPX and try again.".
    static Match matchRoute(const std::shared_ptr<const RealTrack> &route, const std::optional<QString> &expectedID);

    // Reads a route from a GPX file (tests replace it); called off the interface thread, with the
    // flag that is raised when the control goes.
    using Load = std::function<std::shared_ptr<const RealTrack>(const QUrl &file, const JobCancel &cancel)>;
    Load load;

    // The file chosen in the file dialog; ignored while an import runs or for an empty URL.
    Q_INVOKABLE void importFile(const QUrl &url);
    // What the file dialog handed back is a folder (`folder`) or no file that can be read (why:
    // `reason`): the alert says so, naming the file; ignored while an import runs.
    Q_INVOKABLE void refuseFile(const QUrl &file, bool folder, const QString &reason);
    // The alert was dismissed.
    Q_INVOKABLE void dismissError();

signals:
    void changed();
    // An import ended, accepted or not.
    void finished();

private:
    std::optional<QString> m_expectedID;
    std::shared_ptr<const RealTrackStore> m_routes;
    Handler m_onImport;
    bool m_busy = false;
    std::optional<QString> m_error;
    // Last: the import ends (and is joined) before anything else of the control goes.
    BackgroundJobs m_jobs{QStringLiteral("route import")};
};

} // namespace pm

#pragma once

#include "library/fit/ActivityFiles.h"
#include "ride/RideSummary.h"
#include "strava/StravaLogin.h"
#include "strava/StravaUpload.h"
#include "strava/UploadReceipt.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pm::strava {

// What the share pane needs of its host besides the sign-in and the upload client.
struct PaneServices
{
    pm::ActivityFiles files;                      // the ride's FIT files and the receipt folder
    std::function<void(const QString &)> reveal;  // shows a file in the file manager
    std::function<void(const QUrl &)> openUrl;    // opens a web page in the browser
    int checkIntervalMs = 2000;                   // the pause before each processing check
};

// The "Share to Strava" sheet of one finished ride: its state and rules. The QML view only lays
// out and binds; every text, visibility and enabled rule is a property here.
class StravaPane : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the ride session")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString clientID READ clientID WRITE setClientID NOTIFY changed)
    Q_PROPERTY(QString secret READ secret WRITE setSecret NOTIFY changed)
    Q_PROPERTY(bool includeRoute READ includeRoute WRITE setIncludeRoute NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(Area area READ area NOTIFY changed)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    Q_PROPERTY(bool canUpload READ canUpload NOTIFY changed)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY changed)
    Q_PROPERTY(bool showRouteSwitch READ showRouteSwitch NOTIFY changed)
    Q_PROPERTY(bool titleLocked READ titleLocked NOTIFY changed)
    Q_PROPERTY(QString facts READ facts NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QUrl activityUrl READ activityUrl NOTIFY changed)
    Q_PROPERTY(QUrl apiSettingsUrl READ apiSettingsUrl CONSTANT)
    Q_PROPERTY(QString manualLabel READ manualLabel CONSTANT)

public:
    // What the upload area shows.
    enum class Area { Link, Account, Connect };
    Q_ENUM(Area)

    StravaPane(pm::RideSummary ride, StravaLogin *login, StravaUpload *api, PaneServices services,
               QObject *parent = nullptr);

    const pm::RideSummary &ride() const { return m_ride; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString clientID() const { return m_clientID; }
    void setClientID(const QString &text);
    QString secret() const { return m_secret; }
    void setSecret(const QString &text);
    bool includeRoute() const { return m_includeRoute; }
    void setIncludeRoute(bool on);
    bool connected() const { return m_connected; }
    bool busy() const { return m_busy; }
    bool waiting() const { return m_waiting; }
    QString note() const { return m_note; }
    const std::optional<UploadReceipt> &receipt() const { return m_receipt; }

    Area area() const;
    QString primaryLabel() const;
    bool canUpload() const;
    bool canConnect() const;
    bool showRouteSwitch() const;
    bool titleLocked() const;
    QString facts() const;
    QString explanation() const;
    QUrl activityUrl() const;
    QUrl apiSettingsUrl() const;
    QString manualLabel() const;
    RideExportKind uploadKind() const;

    // Reads the title, the receipt and whether the rider is linked, as the sheet appears.
    Q_INVOKABLE void prepare();
    Q_INVOKABLE void connectAccount();
    Q_INVOKABLE void cancelSignIn();
    Q_INVOKABLE void forgetAccount();
    Q_INVOKABLE void uploadOrCheck();
    Q_INVOKABLE void revealFile(bool openUploadPage);

    // The activity name as sent: its first 200 user-perceived characters.
    static QString uploadName(const QString &title);

signals:
    void changed();

private:
    // How an action ended, for `run`.
    struct ActionEnd
    {
        bool cancelled = false;
        QString message;   // empty: success
        bool unauthorized = false;
        bool transport = false;
    };
    using Finish = std::function<void(const ActionEnd &)>;

    void run(const std::function<void(Finish)> &action);
    void setNote(const QString &note);
    // Takes in the status the upload returned; a write failure is returned as its text.
    QString record(const UploadStatus &status);
    void checks(const QString &token, int count, qint64 upload, const Finish &finish);
    void startUpload(const QString &token, const Finish &finish);
    // Strava's error text, else "Activity uploaded." once there is an activity, else its status.
    static QString statusNote(const UploadStatus &status);
    static ActionEnd fromLogin(const LoginOutcome &outcome);
    static ActionEnd fromUpload(const UploadOutcome &outcome);
    // The ride's FIT file of the current kind, or the error text in `error`.
    QString fitFile(QString *error) const;

    pm::RideSummary m_ride;
    QPointer<StravaLogin> m_login;
    QPointer<StravaUpload> m_api;
    PaneServices m_services;
    QString m_clientID;
    QString m_secret;
    bool m_connected = false;
    bool m_busy = false;
    bool m_waiting = false;
    QString m_note;
    std::optional<UploadReceipt> m_receipt;
    QString m_title;
    bool m_includeRoute = true;
};

} // namespace pm::strava

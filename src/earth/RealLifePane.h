#pragma once

#include "base/BackgroundJobs.h"
#include "earth/EarthSession.h"
#include "earth/TrackMapView.h"
#include "library/Sheet.h"
#include "reallife/GPXTrackLoading.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pm::earth {

// The routes of the Real Life pane's list, in display order.
class RealLifeRoutes : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the Real Life pane")

public:
    enum Role { NameRole = Qt::UserRole + 1, SubtitleRole, RouteIdRole, CurrentRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<std::shared_ptr<const RealTrack>> &tracks() const { return m_tracks; }
    int indexOf(const QString &id) const;
    void append(std::shared_ptr<const RealTrack> track);
    void prepend(std::shared_ptr<const RealTrack> track);
    void removeID(const QString &id);
    void setSelectedID(const QString &id);

private:
    std::vector<std::shared_ptr<const RealTrack>> m_tracks;
    QString m_selectedID;
};

// The Real Life sheet: import a GPX (file dialog, drop or the sample route), list the routes on
// this computer, show, reverse, remove or ride the selected one. The state lives as long as the
// pane is shown; route jobs run off the interface thread and are cancelled with the pane.
class RealLifePane : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::earth::EarthSession *session READ session WRITE setSession NOTIFY sessionChanged)
    // The sheet's heading and its button to the world picker: the two sheets' titles.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString worldsTitle READ worldsTitle CONSTANT)
    Q_PROPERTY(pm::earth::RealLifeRoutes *routes READ routes CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY messageChanged)
    Q_PROPERTY(bool confirm READ confirm NOTIFY confirmChanged)
    Q_PROPERTY(bool targeted READ targeted WRITE setTargeted NOTIFY targetedChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectedChanged)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY selectedChanged)
    Q_PROPERTY(QString selectedStats READ selectedStats NOTIFY selectedChanged)
    Q_PROPERTY(QString selectedNote READ selectedNote NOTIFY selectedChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY listChanged)
    Q_PROPERTY(QVariant selectedRoute READ selectedRoute NOTIFY selectedChanged)

public:
    explicit RealLifePane(QObject *parent = nullptr);
    ~RealLifePane() override;

    EarthSession *session() const { return m_session; }
    void setSession(EarthSession *session);
    static QString title() { return sheetTitle(Sheet::RealLife); }
    static QString worldsTitle() { return sheetTitle(Sheet::Worlds); }
    RealLifeRoutes *routes() { return &m_routes; }
    bool busy() const { return m_busy; }
    QString message() const { return m_message.value_or(QString()); }
    bool hasMessage() const { return m_message.has_value(); }
    bool confirm() const { return m_confirm; }
    bool targeted() const { return m_targeted; }
    void setTargeted(bool on);
    bool hasSelection() const { return m_selected != nullptr; }
    QString selectedName() const;
    QString selectedStats() const;
    QString selectedNote() const;
    bool isEmpty() const { return m_routes.tracks().empty(); }
    QVariant selectedRoute() const { return QVariant::fromValue(m_selected); }
    const std::shared_ptr<const RealTrack> &selected() const { return m_selected; }

    // The texts of a route in the list and in the detail.
    static QString subtitle(const std::shared_ptr<const RealTrack> &track);
    static QString stats(const std::shared_ptr<const RealTrack> &track);

    // Fills the list (called when the pane is shown): the current route is selected at once; the
    // stored routes are read off the interface thread and join the list when they arrive.
    Q_INVOKABLE void loadRoutes();
    // Reads the stored routes (tests replace the store); called off the interface thread, with
    // the flag that is raised when the pane goes.
    using StoredRoutes = std::function<std::vector<std::shared_ptr<const RealTrack>>(const JobCancel &cancel)>;
    StoredRoutes storedRoutes;
    Q_INVOKABLE void trySample();
    // The file the rider chose in the file dialog.
    Q_INVOKABLE void importFile(const QUrl &url);
    // What the file dialog handed back is a folder (`folder`) or no file that can be read (why:
    // `reason`): the footer says so, naming the file; ignored while a job runs.
    Q_INVOKABLE void refuseFile(const QUrl &file, bool folder, const QString &reason);
    // A drop of URLs: false (refused) without URLs or while a job runs.
    Q_INVOKABLE bool handleDrop(const QList<QUrl> &urls);
    Q_INVOKABLE void selectRow(int row);
    Q_INVOKABLE void reverse();
    Q_INVOKABLE void askRemove();
    Q_INVOKABLE void cancelRemove();
    Q_INVOKABLE void removeSelected();
    Q_INVOKABLE void useRoute();
    Q_INVOKABLE void showWorlds();

    // A route job: builds a route off the interface thread; throws on failure.
    using Work = std::function<std::shared_ptr<const RealTrack>(const ImportCancel &cancel)>;
    void run(Work work);
    // Options for imports (tests replace the elevation service).
    TrackImportOptions importOptions;

signals:
    void sessionChanged();
    void busyChanged();
    void messageChanged();
    void confirmChanged();
    void targetedChanged();
    void selectedChanged();
    void listChanged();
    // A route job ended (imported, reversed or failed).
    void jobFinished();

private:
    void load(const QUrl &url);
    void setBusy(bool on);
    void setMessage(std::optional<QString> text);
    void select(std::shared_ptr<const RealTrack> track);
    void finishJob(std::shared_ptr<const RealTrack> track, const QString &error, bool failed);
    void addStored(const std::vector<std::shared_ptr<const RealTrack>> &stored);
    // The session's saved routes; none without a session or for one that only renders previews.
    std::shared_ptr<const RealTrackStore> routeStore() const;

    QPointer<EarthSession> m_session;
    RealLifeRoutes m_routes;
    std::shared_ptr<const RealTrack> m_selected;
    bool m_busy = false;
    std::optional<QString> m_message;
    bool m_confirm = false;
    bool m_targeted = false;
    // Last: the jobs end (and are joined) before anything else of the pane goes.
    BackgroundJobs m_jobs{QStringLiteral("real life routes")};
};

} // namespace pm::earth

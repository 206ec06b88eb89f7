#pragma once

#include "career/CareerScreens.h"
#include "career/CareerTab.h"
#include "career/CareerValues.h"
#include "career/Progression.h"
#include "ride/RideSummary.h"
#include "ride/Rider.h"
#include "ride/RideWorld.h"
#include "screens/TrainingStats.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QAbstractItemModel;

namespace pm {
class RowListModel;
}

namespace pm::career {

// What the career screens read and do, for QML. It holds the riders, the active rider, the
// history and the session flags the host passes in, keeps the active rider's progression, and
// hands every screen its values: one value per card or page, and a row model per list, all
// derived again whenever the data, the flags or the badge shown in the gallery change. Rider
// changes are applied here and announced with riderSaved; the host's other actions are requests
// (signals) it carries out itself.
class CareerSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the host")
    // The tabs' and the actions' values: `CareerSession.Missions`, `CareerSession.NewRide`, ...
    QML_EXTENDED_NAMESPACE(pm::careerpanel)
    Q_MOC_INCLUDE("base/RowListModel.h")
    Q_PROPERTY(pm::career::HeaderValue header READ header NOTIFY changed)
    Q_PROPERTY(pm::career::ActionRowValue actionRow READ actionRow NOTIFY changed)
    // The action row's buttons before and after its note, by actionValue (the Action that
    // trigger() takes): actionValue, key (the action's name), label, symbol, accent.
    Q_PROPERTY(QAbstractItemModel *leadingActions READ leadingActions CONSTANT)
    Q_PROPERTY(QAbstractItemModel *trailingActions READ trailingActions CONSTANT)
    Q_PROPERTY(pm::career::OverviewValue overview READ overview NOTIFY changed)
    // The riders on this computer, by riderId: riderId, place, gold, name, levelText, xpText, active, jersey.
    Q_PROPERTY(QAbstractItemModel *standings READ standings CONSTANT)
    // The badge the gallery shows in its detail; empty for the gallery's own choice.
    Q_PROPERTY(QString selectedBadge READ selectedBadge WRITE selectBadge NOTIFY changed)
    Q_PROPERTY(pm::career::GalleryValue gallery READ gallery NOTIFY changed)
    // The gallery's medals, by badgeId: badgeId, badge (a careerBadge), selected, tooltip.
    Q_PROPERTY(QAbstractItemModel *galleryCells READ galleryCells CONSTANT)
    Q_PROPERTY(pm::career::MissionsValue missions READ missions NOTIFY changed)
    // The mission cards, by missionId: missionId, name, detail, complete, tracked, tint, symbol, heading,
    // personal, reward, tooltip, progressText, fraction, trackLabel, trackSymbol.
    Q_PROPERTY(QAbstractItemModel *missionCards READ missionCards CONSTANT)
    // The tab bar's cards in the order of the tabs, by tabValue (the CareerTab): tabValue, title,
    // symbol.
    Q_PROPERTY(QAbstractItemModel *tabCards READ tabCards CONSTANT)
    Q_PROPERTY(pm::screens::TrainingStats *stats READ stats CONSTANT)

public:
    explicit CareerSession(QObject *parent = nullptr);
    ~CareerSession() override;

    // Replaces the data and rebuilds the progression as of `now` (seconds since 2001).
    void setData(const QList<Rider> &riders, const QUuid &active, const QList<RideSummary> &history, double now);
    void setFlags(bool hasResult, bool preview, bool usesControl);
    // The world whose lap record the statistics page shows.
    void setWorld(const RideWorld &world);
    pm::screens::TrainingStats *stats() const { return m_stats; }
    const QList<Rider> &riders() const { return m_riders; }
    const Progression &progress() const { return m_progress; }

    RowListModel *tabCards() const { return m_tabs.get(); }

    const HeaderValue &header() const { return m_header; }
    const ActionRowValue &actionRow() const { return m_actionRow; }
    RowListModel *leadingActions() const { return m_leading.get(); }
    RowListModel *trailingActions() const { return m_trailing.get(); }
    const OverviewValue &overview() const { return m_overview; }
    RowListModel *standings() const { return m_standings.get(); }
    QString selectedBadge() const { return m_selectedBadge; }
    void selectBadge(const QString &id);
    const GalleryValue &gallery() const { return m_gallery; }
    RowListModel *galleryCells() const { return m_cells.get(); }
    const MissionsValue &missions() const { return m_missions; }
    RowListModel *missionCards() const { return m_cards.get(); }

    Q_INVOKABLE void togglePin(const QString &shownID);
    Q_INVOKABLE void stepGoal(int delta);
    Q_INVOKABLE void toggleTracking(const QString &missionID);
    // Carries out an action of the action row; None or a value outside the enumeration does
    // nothing but warn.
    Q_INVOKABLE void trigger(pm::careerpanel::Action action);

signals:
    void changed();
    void riderSaved(const pm::Rider &rider);
    void openPanelRequested(pm::sheets::Sheet panel);
    void closeRequested();
    void finishRequested();
    // "New ride" after results: the host's own new ride.
    void newRideRequested();

private:
    Rider active() const;
    void save(const Rider &rider);
    void rebuild();
    // Derives every screen's values and rows again, then announces the change.
    void derive();
    void feedStats();

    QList<Rider> m_riders;
    QUuid m_active;
    QList<RideSummary> m_history;
    double m_now = 0;
    Progression m_progress;
    bool m_hasResult = false, m_preview = true, m_usesControl = false;
    QString m_selectedBadge;
    RideWorld m_world;
    pm::screens::TrainingStats *m_stats = nullptr;
    HeaderValue m_header;
    ActionRowValue m_actionRow;
    OverviewValue m_overview;
    GalleryValue m_gallery;
    MissionsValue m_missions;
    std::unique_ptr<RowListModel> m_tabs, m_leading, m_trailing, m_standings, m_cells, m_cards;
};

} // namespace pm::career

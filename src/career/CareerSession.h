#pragma once

#include "career/CareerScreens.h"
#include "career/CareerTab.h"
#include "career/Progression.h"
#include "ride/RideSummary.h"
#include "ride/Rider.h"
#include "ride/RideWorld.h"
#include "screens/TrainingStats.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm::career {

// What the career screens read and do, for QML. It holds the riders, the active rider, the
// history and the session flags the host passes in, keeps the active rider's progression, and
// hands every screen its values as maps. Rider changes are applied here and announced with
// riderSaved; the host's other actions are requests (signals) it carries out itself.
class CareerSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the host")
    // The tabs' values: `CareerSession.Missions`, ...
    QML_EXTENDED_NAMESPACE(pm::careertabs)
    // The tab shown, a CareerTab value.
    Q_PROPERTY(int careerTab READ careerTabValue WRITE setCareerTabValue NOTIFY careerTabChanged)
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(QColor cyan READ cyan CONSTANT)
    Q_PROPERTY(QStringList tabs READ tabs CONSTANT)
    Q_PROPERTY(pm::screens::TrainingStats *stats READ stats CONSTANT)

public:
    explicit CareerSession(QObject *parent = nullptr);

    // Replaces the data and rebuilds the progression as of `now` (seconds since 2001).
    void setData(const QList<Rider> &riders, const QUuid &active, const QList<RideSummary> &history, double now);
    void setFlags(bool hasResult, bool preview, bool usesControl);
    // The world whose lap record the statistics page shows.
    void setWorld(const RideWorld &world);
    pm::screens::TrainingStats *stats() const { return m_stats; }
    const QList<Rider> &riders() const { return m_riders; }
    const Progression &progress() const { return m_progress; }

    CareerTab careerTab() const { return m_tab; }
    void setCareerTab(CareerTab tab);
    int careerTabValue() const { return int(m_tab); }
    // A number that is no tab's value is ignored.
    void setCareerTabValue(int value);
    int revision() const { return m_revision; }
    static QColor cyan();
    static QColor color(Tint tint);
    // The tabs' labels, in the order of their values.
    static QStringList tabs();

    Q_INVOKABLE QVariantMap header() const;
    Q_INVOKABLE QVariantMap actionRow() const;
    Q_INVOKABLE QVariantMap overview() const;
    Q_INVOKABLE QVariantMap gallery(const QString &selectedID) const;
    Q_INVOKABLE QVariantMap missions() const;
    Q_INVOKABLE QVariantMap badge(const QString &id) const; // medal values of one badge
    Q_INVOKABLE QString tabSymbol(const QString &tab) const;

    Q_INVOKABLE void togglePin(const QString &shownID);
    Q_INVOKABLE void stepGoal(int delta);
    Q_INVOKABLE void toggleTracking(const QString &missionID);
    // An action of the action row by its name ("riders", "newRide", …).
    Q_INVOKABLE void trigger(const QString &action);

    static QVariantMap badgeMap(const Progression::Badge &b);

signals:
    void changed();
    void careerTabChanged();
    void riderSaved(const pm::Rider &rider);
    void openPanelRequested(pm::sheets::Sheet panel);
    void closeRequested();
    void finishRequested();
    void resetToPreviewRequested();
    void spinningUpRequested(bool on);
    void wasPausedRequested(bool on);

private:
    Rider active() const;
    void save(const Rider &rider);
    void rebuild();
    void feedStats();

    QList<Rider> m_riders;
    QUuid m_active;
    QList<RideSummary> m_history;
    double m_now = 0;
    Progression m_progress;
    CareerTab m_tab = CareerTab::Overview;
    bool m_hasResult = false, m_preview = true, m_usesControl = false;
    int m_revision = 0;
    RideWorld m_world;
    pm::screens::TrainingStats *m_stats = nullptr;
};

} // namespace pm::career

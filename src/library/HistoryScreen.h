#pragma once

#include "library/LibrarySession.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

namespace pm::library {

// The texts of one history row.
struct HistoryRow
{
    QString id;
    QString title;    // course name for a Real Life ride, otherwise the ride's title
    QString detail;   // date · the other name
    QString duration; // clock text
    QString distance; // "%.2f km"
    QString power;    // "<W> W"
    bool realLife = false;
};

// The active rider's rides, newest first (the library keeps that order).
QList<RideSummary> shownRides(const Library &library);
// "1 ride" or "<n> rides", " · ", the distance sum "%.1f km".
QString historySummary(const QList<RideSummary> &rides);
// The detail line's date is an abbreviated date with the time in hours and minutes, as the
// locale writes them ("Jan 5, 2026, 3:24 PM"), in `zone`.
HistoryRow historyRow(const RideSummary &ride, const QLocale &locale = QLocale(),
                      const QTimeZone &zone = QTimeZone::systemTimeZone());

// The history screen: one row per shown ride, the header summary and the row actions.
class HistoryScreen : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the host with its session")
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // That saving is off because the library could not be read, and where it lies; empty while
    // the library is saved.
    Q_PROPERTY(QString savingOff READ savingOff NOTIFY changed)
    // What the rider can do while there are no rides: finish one to see it here, or, while saving
    // is off, to keep its files in the data folder (where the finish card says they went).
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY changed)

public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, DetailRole, DurationRole, DistanceRole, PowerRole, RealLifeRole };
    explicit HistoryScreen(LibrarySession *session, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString summary() const { return historySummary(m_rides); }
    int count() const { return int(m_rides.size()); }
    QString savingOff() const { return m_session ? m_session->savingOff() : QString(); }
    QString emptyHint() const;

    Q_INVOKABLE void strava(int row);
    // kind "" exports the ride's own kind, "virtual" the virtual file.
    Q_INVOKABLE void garmin(int row, const QString &kind = QString());
    Q_INVOKABLE void csv(int row);

public slots:
    void refresh();

signals:
    void changed();

private:
    const RideSummary *at(int row) const;
    QPointer<LibrarySession> m_session;
    QList<RideSummary> m_rides;
};

} // namespace pm::library

/*
 * Lists the active rider's rides as a model for QML and routes the row actions to the session. The
 * model keeps its own copy of the filtered rides; `refresh` runs at construction and on every
 * session change, and replaces that copy only when it differs. Row texts are formatted on demand
 * from the copy, while the saving-off texts are read from the session each time.
 */
#include "library/HistoryScreen.h"

#include "library/LibraryFiles.h"
#include "library/LibraryTexts.h"
#include "ride/FixedText.h"
#include "ride/LocaleDates.h"

namespace pm::library {

QList<RideSummary> shownRides(const Library &library)
{
    QList<RideSummary> out;
    // Filtering keeps the library's order, so the rows come out in the order in which the history
    // stores them.
    for (const RideSummary &r : library.history) {
        if (r.riderID == library.active)
            out.append(r);
    }
    return out;
}

QString historySummary(const QList<RideSummary> &rides)
{
    double metres = 0;
    for (const RideSummary &r : rides)
        metres += r.distance;
    // Only a count of exactly 1 takes the singular; an empty list uses the plural form with 0.
    const QString count = rides.size() == 1 ? texts::oneRide : texts::rides.arg(rides.size());
    // Metres are summed first and formatted once, so rounding does not build up: rides of 12,340 m
    // and 8,000 m give 20.3 km.
    return count + texts::factSeparator + fixedText(metres / 1000, 1) + texts::kilometresSuffix;
}

HistoryRow historyRow(const RideSummary &ride, const QLocale &locale, const QTimeZone &zone)
{
    HistoryRow row;
    row.id = ride.id.toString(QUuid::WithoutBraces).toUpper();
    row.realLife = rideexportkind::of(ride) == RideExportKind::realLife;
    const QString course = ride.courseName();
    // The two names swap places: a Real Life ride leads with its course and puts its title in the
    // detail line, and other rides do the reverse.
    row.title = row.realLife ? course : ride.title;
    const QString other = row.realLife ? ride.title : course;
    row.detail = formatDate(ride.date, DateStyle::dateTime, zone, locale) + texts::factSeparator + other;
    row.duration = formatClock(ride.duration);
    row.distance = fixedText(ride.distance / 1000, 2) + texts::kilometresSuffix;
    row.power = QString::number(ride.average) + texts::wattsSuffix;
    return row;
}

HistoryScreen::HistoryScreen(LibrarySession *session, QObject *parent)
    : QAbstractListModel(parent), m_session(session)
{
    if (session)
        connect(session, &LibrarySession::changed, this, &HistoryScreen::refresh);
    // The signal only reports later changes, so the list has to be filled once here.
    refresh();
}

void HistoryScreen::refresh()
{
    const QList<RideSummary> rides = m_session ? shownRides(m_session->library()) : QList<RideSummary>{};
    // A reset makes views drop their delegates and scroll position, so it happens only when the
    // rides really changed. The assignment must stay between the begin and end calls.
    if (rides != m_rides) {
        beginResetModel();
        m_rides = rides;
        endResetModel();
    }
    // Emitted even when the rides are unchanged, because `savingOff` and `emptyHint` depend on the
    // session and may have changed on their own.
    emit changed();
}

QString HistoryScreen::emptyHint() const
{
    // Without a session this text is empty, so the code below can rely on `m_session` being set.
    if (savingOff().isEmpty())
        return texts::historyEmptyHint;
    // The folder as the finish card names it.
    return texts::historyEmptyKeptHint.arg(libraryfiles::shownPath(m_session->dataFolder()));
}

int HistoryScreen::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rides.size());
}

QVariant HistoryScreen::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which `at` returns null.
    const RideSummary *ride = at(index.row());
    if (!ride || !index.isValid())
        return {};
    const HistoryRow row = historyRow(*ride);
    switch (role) {
    case IdRole: return row.id;
    case TitleRole: return row.title;
    case DetailRole: return row.detail;
    case DurationRole: return row.duration;
    case DistanceRole: return row.distance;
    case PowerRole: return row.power;
    case RealLifeRole: return row.realLife;
    default: return {};
    }
}

QHash<int, QByteArray> HistoryScreen::roleNames() const
{
    return {{IdRole, "rideId"},         {TitleRole, "title"}, {DetailRole, "detail"},
            {DurationRole, "duration"}, {DistanceRole, "distance"}, {PowerRole, "power"},
            {RealLifeRole, "realLife"}};
}

// The pointer leads into `m_rides` and must not be kept across a refresh, which may replace the
// list. Rows outside the list give null, which turns the row actions into no-ops.
const RideSummary *HistoryScreen::at(int row) const
{
    return row >= 0 && row < m_rides.size() ? &m_rides[row] : nullptr;
}

void HistoryScreen::strava(int row)
{
    if (const RideSummary *ride = at(row); ride && m_session)
        m_session->shareToStrava(*ride);
}

void HistoryScreen::garmin(int row, const QString &kind)
{
    const RideSummary *ride = at(row);
    if (!ride || !m_session)
        return;
    m_session->exportToGarmin(*ride, kind.isEmpty() ? std::nullopt : rideexportkind::fromRawValue(kind));
}

void HistoryScreen::csv(int row)
{
    if (const RideSummary *ride = at(row); ride && m_session)
        m_session->revealFile(Library::samplesURL(ride->id, m_session->dataFolder()));
}

} // namespace pm::library

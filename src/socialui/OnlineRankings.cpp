/*
 * Feeds the rankings card: the functions in rankings choose boards, texts and cell values, and
 * OnlineRankings applies them to the session's leaders and statistics. Loading and showing are
 * separate paths. refresh() asks the account for the world's rankings or notes that a load must
 * wait, and the session's changed() signal leads back to the display. There reload() rebuilds the
 * board rows and ends in update(), which rebuilds the cells and emits changed(). Between
 * classBegin() and componentComplete() the setters update the display but start no load.
 */
#include "socialui/OnlineRankings.h"

#include "ride/FixedText.h"
#include "social/Multiplayer.h"
#include "socialui/OnlinePaneRules.h"
#include "socialui/RoutePreview.h"
#include "socialui/SocialUiTexts.h"

namespace pm {

namespace rankings {

QString label(Board board)
{
    switch (board) {
    case Board::sprint: return socialuitext::sprintBoard;
    case Board::distance: return socialuitext::distanceBoard;
    case Board::profile: return socialuitext::profileBoard;
    }
    return {};
}

QList<Board> offered(bool realLife)
{
    if (realLife)
        return {Board::distance, Board::profile};
    return {Board::sprint, Board::distance, Board::profile};
}

Board shown(Board stored, bool realLife)
{
    // Only the board shown is replaced. The stored choice stays, so the sprint board returns when
    // the world is a built-in one again.
    return stored == Board::sprint && realLife ? Board::distance : stored;
}

QString title(Board board, const QString &worldTitle)
{
    return board == Board::sprint ? worldTitle + socialuitext::sprintTitleSuffix : socialuitext::distanceTitle;
}

QString emptyText(Board board)
{
    return board == Board::sprint ? socialuitext::noSprints : socialuitext::noDistance;
}

QString valueText(Board board, double value)
{
    // Sprint values are seconds and others metres: 12300 reads "12.3 km".
    return board == Board::sprint ? fixedText(value, 2) + QStringLiteral(" s") : fixedText(value / 1000, 1) + QStringLiteral(" km");
}

QList<OnlineLeaders::Entry> entries(Board board, const std::optional<OnlineLeaders> &leaders)
{
    if (!leaders)
        return {};
    // Every board but sprint gets the distance list, profile included; content() shows the
    // statistics there instead.
    const auto &list = board == Board::sprint ? leaders->sprint : leaders->distance;
    // A list can be absent even when the leaders are present, which gives no entries. mid() also
    // accepts fewer than 25.
    return list ? list->mid(0, 25) : QList<OnlineLeaders::Entry>();
}

namespace {
QString rankText(const std::optional<std::int64_t> &rank)
{
    // A missing rank or one below 1 shows as a dash.
    return rank && *rank >= 1 ? QStringLiteral("#%1").arg(*rank) : QStringLiteral("–");
}
} // namespace

QList<Cell> statCells(const OnlineStats &stats, bool realLife)
{
    QList<Cell> cells{{QStringLiteral("DISTANCE"), fixedText(stats.meters / 1000, 1) + QStringLiteral(" km")},
                      {QStringLiteral("ASCENT"), fixedText(stats.ascent, 0) + QStringLiteral(" m")},
                      {QStringLiteral("RIDES"), QString::number(stats.rides)},
                      {QStringLiteral("WINS"), QString::number(stats.wins)},
                      {QStringLiteral("DISTANCE RANK"), rankText(stats.distanceRank)}};
    // The last cell depends on the course, as a route offers no sprint board; 5400 seconds read
    // "1.5 h". Captions must stay distinct, since they are the key of the cells model.
    if (realLife)
        cells.append({QStringLiteral("RIDE TIME"), fixedText(stats.seconds / 3600, 1) + QStringLiteral(" h")});
    else
        cells.append({QStringLiteral("SPRINT RANK"), rankText(stats.sprintRank)});
    return cells;
}

} // namespace rankings

OnlineRankings::OnlineRankings(QObject *parent) : QObject(parent) {}

void OnlineRankings::setOnline(Multiplayer *online)
{
    if (online == m_online)
        return;
    // Without this, the old session's signal would still run the lambda below, which reads
    // m_online and not the sender.
    if (m_online)
        disconnect(m_online, nullptr, this, nullptr);
    m_online = online;
    if (online) {
        // The session changes on every ride tick: the board is rebuilt only when its rows differ.
        connect(online, &Multiplayer::changed, this, [this] {
            // The refresh that blocked an earlier request has ended, so the waiting load starts
            // now.
            if (m_pending && !m_online->account().refreshing())
                refresh();
            // reload() ends in update() itself, so one of the two runs per change and changed() is
            // emitted once by this handler's own display step.
            if (rankings::entries(shownBoard(), m_online->account().leaders()) != m_rows)
                return reload();
            update();
        });
    }
    reload();
    // While QML is still setting properties no load is started, as the world may not have arrived
    // yet; componentComplete() does it.
    if (m_complete)
        refresh();
}

QVariant OnlineRankings::world() const
{
    return QVariant::fromValue(m_world);
}

void OnlineRankings::setWorld(const QVariant &value)
{
    // A value that names no world is ignored and the current course stays.
    if (const auto world = onlinepane::shownWorld(value))
        setCourse(*world);
}

void OnlineRankings::setCourse(const RideWorld &world)
{
    if (world == m_world)
        return;
    m_world = world;
    // Shown at once, before any load answers, because a switch between route and built-in world
    // changes the tabs, the title and possibly the board.
    reload();
    if (m_complete)
        refresh();
}

void OnlineRankings::componentComplete()
{
    m_complete = true;
    reload();
    // Called without a test of its own for m_complete, so callers that can run during setup must
    // check the flag first.
    refresh();
}

QStringList OnlineRankings::tabs() const
{
    QStringList out;
    for (rankings::Board b : rankings::offered(m_world.isRoute()))
        out << rankings::label(b);
    return out;
}

QString OnlineRankings::board() const
{
    return rankings::label(shownBoard());
}

void OnlineRankings::setBoard(const QString &label)
{
    for (rankings::Board b : rankings::offered(m_world.isRoute())) {
        // Matches against the boards on offer, so an unknown label, or the sprint label on a
        // route, changes nothing.
        if (rankings::label(b) == label) {
            m_board = b;
            reload();
        }
    }
}

rankings::Board OnlineRankings::shownBoard() const
{
    return rankings::shown(m_board, m_world.isRoute());
}

OnlineRankings::Content OnlineRankings::content() const
{
    // The order matters: an error hides the progress display and any rows already loaded, and a
    // running refresh hides old results.
    if (!m_online || !m_online->account().errorText().isEmpty())
        return Content::message;
    if (m_online->account().refreshing())
        return Content::progress;
    if (shownBoard() == rankings::Board::profile)
        return m_online->account().stats() ? Content::stats : Content::message;
    // Relies on m_rows being current for the shown board, which is why a change of board or world
    // goes through reload().
    return m_rows.isEmpty() ? Content::message : Content::board;
}

QString OnlineRankings::title() const
{
    return rankings::title(shownBoard(), m_world.name());
}

bool OnlineRankings::sprintTitle() const
{
    return shownBoard() == rankings::Board::sprint;
}

QString OnlineRankings::message() const
{
    if (m_online && !m_online->account().errorText().isEmpty())
        return m_online->account().errorText();
    // Reached without an error text: for the profile board this stands in when there are no
    // statistics.
    if (shownBoard() == rankings::Board::profile)
        return socialuitext::guestUnranked;
    return rankings::emptyText(shownBoard());
}

QString OnlineRankings::messageSymbol() const
{
    if (m_online && !m_online->account().errorText().isEmpty())
        return QStringLiteral("wifi.exclamationmark");
    if (shownBoard() == rankings::Board::profile)
        return QStringLiteral("person.crop.circle");
    return QStringLiteral("flag.checkered");
}

void OnlineRankings::refresh()
{
    if (!m_online)
        return;
    // Written before the request, so a changed() emitted during the call finds no pending load and
    // does not start another. Several calls during one running refresh leave a single load
    // waiting, and it takes the world current at that time.
    m_pending = m_online->account().refreshing();
    if (!m_pending)
        m_online->account().refreshRankings(m_world);
}

void OnlineRankings::reload()
{
    const rankings::Board board = shownBoard();
    // The entries are kept beside the formatted rows so that the session handler can compare them
    // with new ones.
    m_rows = rankings::entries(board, m_online ? m_online->account().leaders() : std::nullopt);
    QList<QVariantMap> rows;
    // The rank is the place in the list counted from 1, so entries with equal values still get
    // different ranks.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        rows << QVariantMap{{QStringLiteral("rank"), QString::number(i + 1)},
                            {QStringLiteral("name"), m_rows.at(i).name},
                            {QStringLiteral("value"), rankings::valueText(board, m_rows.at(i).value)}};
    m_boardRows.setRows(rows);
    update();
}

void OnlineRankings::update()
{
    QList<QVariantMap> cells;
    // Without a session or statistics the list stays empty, which clears the cells of an earlier
    // account.
    if (m_online && m_online->account().stats()) {
        for (const auto &cell : rankings::statCells(*m_online->account().stats(), m_world.isRoute()))
            cells << QVariantMap{{QStringLiteral("caption"), cell.caption}, {QStringLiteral("value"), cell.value}};
    }
    m_cells.setRows(cells);
    emit changed();
}

} // namespace pm

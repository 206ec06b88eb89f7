#pragma once

#include "base/RowListModel.h"
#include "online/OnlineStats.h"
#include "ride/RideWorld.h"
#include "social/Multiplayer.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace pm {


// The rules of the rankings card.
namespace rankings {
enum class Board { sprint, distance, profile };
QString label(Board board); // "Sprint", "Distance", "My stats"
QList<Board> offered(bool realLife);
// `distance` for a stored `sprint` on a Real Life route, else the stored board.
Board shown(Board stored, bool realLife);
// The board's title: the world's title + " · 200 m sprint", or "All worlds · Total distance".
QString title(Board board, const QString &worldTitle);
// The empty-board message.
QString emptyText(Board board);
// An entry's value: "%.2f s" on the sprint board, "%.1f km" from metres on the distance board.
QString valueText(Board board, double value);
// The first 25 entries of the board's list.
QList<OnlineLeaders::Entry> entries(Board board, const std::optional<OnlineLeaders> &leaders);
struct Cell
{
    QString caption;
    QString value;
};
QList<Cell> statCells(const OnlineStats &stats, bool realLife);
} // namespace rankings

// The rankings card of the signed-in pane: the board, what it shows and its rows. It loads the
// boards of its world once it is complete and again whenever the world changes; a load asked for
// while another refresh runs follows when that one ends, so the boards shown are always those of
// the world shown.
class OnlineRankings : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(pm::Multiplayer *online READ online WRITE setOnline NOTIFY changed)
    // A built-in world's id, or any course as a pm::RideWorld in a QVariant.
    Q_PROPERTY(QVariant world READ world WRITE setWorld NOTIFY changed)
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY changed)
    Q_PROPERTY(QString board READ board WRITE setBoard NOTIFY changed)
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool sprintTitle READ sprintTitle NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString messageSymbol READ messageSymbol NOTIFY changed)
    // The board's rows by place: rank ("1", "2", …), name, value.
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    // The rider's statistics: caption, value; by caption.
    Q_PROPERTY(QAbstractItemModel *cells READ cells CONSTANT)

public:
    enum class Content { message, progress, stats, board };
    Q_ENUM(Content)

    explicit OnlineRankings(QObject *parent = nullptr);

    Multiplayer *online() const { return m_online; }
    void setOnline(Multiplayer *online);
    QVariant world() const;
    void setWorld(const QVariant &world);
    void setCourse(const RideWorld &world);
    QStringList tabs() const;
    QString board() const;
    void setBoard(const QString &label);
    Content content() const;
    QString title() const;
    bool sprintTitle() const;
    QString message() const;
    QString messageSymbol() const;
    RowListModel *rows() { return &m_boardRows; }
    RowListModel *cells() { return &m_cells; }

    Q_INVOKABLE void refresh();

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

signals:
    void changed();

private:
    rankings::Board shownBoard() const;
    void reload();
    void update();

    QPointer<Multiplayer> m_online;
    RideWorld m_world;
    rankings::Board m_board = rankings::Board::sprint;
    QList<OnlineLeaders::Entry> m_rows;
    RowListModel m_boardRows{{"rank", "name", "value"}};
    RowListModel m_cells{{"caption", "value"}, "caption"};
    bool m_complete = true; // made from QML: false until all its properties are set
    bool m_pending = false; // a load waits for the running refresh to end
};

} // namespace pm

#pragma once

#include "base/RowListModel.h"
#include "ride/Workout.h"
#include "screens/Builder.h"
#include "screens/SetupSession.h"
#include "ui/BlockGraph.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace pm::screens {

class SetupModel;

// The workouts the ride setup offers in ERG mode: the library's, then the three built-in ones.
class WorkoutRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, DurationRole, BlocksRole, SelectedRole };
    explicit WorkoutRows(SetupModel *owner);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Workout> &workouts() const { return m_workouts; }
    // Takes the offered list and the selected id: the rows are replaced only when the list
    // changed; otherwise only their selected flags are updated.
    void update(const QList<Workout> &workouts, const QUuid &selected);

private:
    QList<Workout> m_workouts;
    QUuid m_selected;
};

// The setup panel's view state, all of it read from the session: the top row, the section
// buttons, the screen shown, the action bar, and the two columns of the ride setup screen. The
// controls act through the session's operations. Main thread only.
class SetupModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the ride session")
    // The sheets' values: `SetupModel.Riders`, ...
    QML_EXTENDED_NAMESPACE(pm::sheets)
    Q_PROPERTY(QObject *game READ game CONSTANT)
    // Top row.
    Q_PROPERTY(QString riderName READ riderName NOTIFY changed)
    Q_PROPERTY(QString ftpText READ ftpText NOTIFY changed)
    Q_PROPERTY(QString bikeTitle READ bikeTitle NOTIFY changed)
    Q_PROPERTY(QColor bikeColor READ bikeColor NOTIFY changed)
    Q_PROPERTY(int careerLevel READ careerLevel NOTIFY changed)
    Q_PROPERTY(QColor careerColor READ careerColor CONSTANT)
    // Sections and the screen area.
    Q_PROPERTY(QAbstractItemModel *sections READ sections CONSTANT)
    Q_PROPERTY(int openIndex READ openScreenIndex NOTIFY changed)
    Q_PROPERTY(pm::sheets::Sheet shownScreen READ shownScreen NOTIFY changed)
    Q_PROPERTY(QString seamTitle READ seamTitle NOTIFY changed)
    Q_PROPERTY(QString shownIdentity READ shownIdentity NOTIFY changed)
    Q_PROPERTY(pm::screens::Builder *builder READ builder NOTIFY builderChanged)
    // Action bar.
    Q_PROPERTY(int actionForm READ actionFormIndex NOTIFY changed)
    Q_PROPERTY(bool startable READ startable NOTIFY changed)
    Q_PROPERTY(QString startTitle READ startTitle NOTIFY changed)
    Q_PROPERTY(QString startSymbol READ startSymbol NOTIFY changed)
    Q_PROPERTY(QString finishTitle READ finishTitle NOTIFY changed)
    Q_PROPERTY(QString middleText READ middleText NOTIFY changed)
    Q_PROPERTY(bool startOnDesktop READ startOnDesktop WRITE setStartOnDesktop NOTIFY changed)
    // Left column.
    Q_PROPERTY(QStringList modes READ modes CONSTANT)
    Q_PROPERTY(QString mode READ modeText WRITE setModeText NOTIFY changed)
    Q_PROPERTY(int modePanel READ modePanelIndex NOTIFY changed)
    Q_PROPERTY(bool courseEnabled READ courseEnabled NOTIFY changed)
    Q_PROPERTY(bool onRoute READ onRoute NOTIFY changed)
    Q_PROPERTY(QString worldTitle READ worldTitle NOTIFY changed)
    Q_PROPERTY(QString worldChipText READ worldChipText NOTIFY changed)
    Q_PROPERTY(QColor worldColor READ worldColor NOTIFY changed)
    Q_PROPERTY(bool hasGhost READ hasGhost NOTIFY changed)
    Q_PROPERTY(QString ghostText READ ghostText NOTIFY changed)
    Q_PROPERTY(bool showGhost READ showGhost WRITE setShowGhost NOTIFY changed)
    Q_PROPERTY(int ftp READ ftp NOTIFY changed)
    Q_PROPERTY(pm::screens::WorkoutRows *workouts READ workouts CONSTANT)
    Q_PROPERTY(QString testTitle READ testTitle NOTIFY changed)
    Q_PROPERTY(QString testDuration READ testDuration NOTIFY changed)
    Q_PROPERTY(QString testDescription READ testDescription NOTIFY changed)
    Q_PROPERTY(QList<pm::ui::GraphBlock> testBlocks READ testBlocks NOTIFY testBlocksChanged)
    // Right column.
    Q_PROPERTY(QString source READ sourceText WRITE setSourceText NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *sourceCards READ sourceCards CONSTANT)
    Q_PROPERTY(bool bluetooth READ bluetooth NOTIFY changed)
    Q_PROPERTY(bool showRouteNote READ showRouteNote NOTIFY changed)
    Q_PROPERTY(QString controlHeading READ controlHeading NOTIFY changed)
    Q_PROPERTY(bool showGearRange READ showGearRange NOTIFY changed)
    Q_PROPERTY(QStringList gearLabels READ gearLabels CONSTANT)
    Q_PROPERTY(int gearIndex READ gearIndex WRITE setGearIndex NOTIFY changed)

public:
    // The action bar: idle with Ride setup open, idle with another screen, a ride under the card.
    enum ActionForm { IdleSetup, IdleOther, Riding };
    Q_ENUM(ActionForm)
    // What the left column shows below the mode buttons.
    enum ModePanel { FreeRideCard, RealLifeSettings, WorkoutList, TestCard };
    Q_ENUM(ModePanel)

    // `game` is the session object the slots take their properties from.
    SetupModel(SetupSession *session, QObject *game, QObject *parent = nullptr);
    ~SetupModel() override;

    // The session published a change: every property is read again.
    void refresh();

    QObject *game() const { return m_game; }
    const RideWorld &world() const { return m_session->world(); }

    const Rider &activeRider() const;
    QString riderName() const;
    QString ftpText() const;
    QString bikeTitle() const;
    QColor bikeColor() const;
    int careerLevel() const;
    static QColor careerColor();

    // The seven section buttons: screen, title, symbol.
    RowListModel *sections() { return &m_sections; }
    // The open sheet's value; -1 with none.
    int openScreenIndex() const;
    // The screen the area shows: Ride setup for setup, career or none.
    Sheet shownScreen() const;
    // What the shown screen is built for: the active rider's id for Friends and Speed model,
    // which start afresh when the active rider changes; empty for the others.
    QString shownIdentity() const;
    // What a screen not built yet shows as its heading.
    static QString seamTitle(Sheet screen);
    QString seamTitle() const { return seamTitle(shownScreen()); }
    // A sheet's title from the sheet table, for the chips and buttons that lead to it.
    Q_INVOKABLE QString sheetTitle(pm::sheets::Sheet sheet) const;
    Builder *builder() const { return m_builder; }

    ActionForm actionForm() const;
    int actionFormIndex() const { return int(actionForm()); }
    bool startable() const;
    QString startTitle() const;
    QString startSymbol() const;
    QString finishTitle() const;
    QString middleText() const;
    bool startOnDesktop() const;
    void setStartOnDesktop(bool on);

    QStringList modes() const;
    QString modeText() const;
    void setModeText(const QString &mode);
    ModePanel modePanel() const;
    int modePanelIndex() const { return int(modePanel()); }
    bool courseEnabled() const;
    bool onRoute() const;
    QString worldTitle() const;
    QString worldChipText() const;
    QColor worldColor() const;
    bool hasGhost() const;
    QString ghostText() const;
    bool showGhost() const;
    void setShowGhost(bool on);
    int ftp() const;
    WorkoutRows *workouts() { return &m_workouts; }
    // The workouts offered in ERG mode.
    QList<Workout> offeredWorkouts() const;
    QString testTitle() const;
    QString testDuration() const;
    QString testDescription() const;
    QList<ui::GraphBlock> testBlocks() const { return m_testBlocks; }

    QString sourceText() const;
    void setSourceText(const QString &source);
    // The two source cards, by source: source, title, symbol, subtitle, chosen.
    RowListModel *sourceCards() { return &m_sourceCards; }
    bool bluetooth() const;
    bool showRouteNote() const;
    QString controlHeading() const;
    bool showGearRange() const;
    static QStringList gearLabels();
    static QList<double> gearValues();
    // The option matching the session's strength; -1 for any other value.
    int gearIndex() const;
    void setGearIndex(int index);

    // The blocks as the block graph reads them.
    static QList<ui::GraphBlock> graphBlocks(const QList<Interval> &blocks);

    // Controls.
    // Section buttons, "Ride setup", "New workout", the speed model chip: the screen directly.
    Q_INVOKABLE void showScreen(pm::sheets::Sheet screen);
    // The course chips, "Worlds", "Manage devices": the session's open operation.
    Q_INVOKABLE void openScreen(pm::sheets::Sheet screen);
    Q_INVOKABLE void close();
    Q_INVOKABLE void start();
    Q_INVOKABLE void finish();
    Q_INVOKABLE void chooseBike();
    Q_INVOKABLE void openCareer();
    Q_INVOKABLE void selectWorkout(int row);

signals:
    void changed();
    void builderChanged();
    void testBlocksChanged();

private:
    void updateBuilder();
    // The lists QML repeats are replaced only when their content changed.
    void updateLists();
    QList<QVariantMap> makeSourceCards() const;
    QList<ui::GraphBlock> makeTestBlocks() const;

    SetupSession *m_session;
    QObject *m_game;
    WorkoutRows m_workouts;
    QPointer<Builder> m_builder;
    RowListModel m_sections{{"screen", "title", "symbol"}, "screen"};
    RowListModel m_sourceCards{{"source", "title", "symbol", "subtitle", "chosen"}, "source"};
    QList<ui::GraphBlock> m_testBlocks;
};

} // namespace pm::screens

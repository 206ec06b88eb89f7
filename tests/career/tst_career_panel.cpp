// The career sheet in Qt Quick: the panel loads with fixture libraries, its tabs switch the
// page, clicks reach the session, and no QML warning appears. Pictures of each tab are written
// to the build folder's career-shots for a look.

#include "CareerFixtures.h"

#include "base/RowListModel.h"
#include "career/CareerSession.h"
#include "support/ModelTesters.h"
#include "support/QuickItems.h"
#include "support/QuickWarnings.h"
#include "support/RowSignals.h"
#include "support/TextFit.h"
#include "ui/Fonts.h"

#include <QFile>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>
#include <QTest>

#include <limits>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_CareerPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_ScreensPlugin)

using namespace pm;
using namespace pm::career;
using namespace pm::careertest;

class TestCareerPanel : public QObject
{
    Q_OBJECT

    QQmlEngine *engine = nullptr;
    pm::test::QuickWarnings warnings;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> panel;
    CareerSession *session = nullptr;
    pm::test::ModelTesters models;
    pm::test::StandIns standIns;
    QTimeZone zone = QTimeZone::systemTimeZone();
    double now = 0;

    // The panel on `tab`; like the ride session, the host here keeps the tab it chooses.
    void load(CareerTab tab = CareerTab::Overview)
    {
        window = std::make_unique<QQuickWindow>();
        QString error;
        panel = pm::test::showItem(engine,
                                   "import QtQuick\nimport Pedalmoor.Career\nCareerPanel { onTabChosen: (tab) => careerTab = tab }",
                                   {{"session", QVariant::fromValue(session)}, {"careerTab", int(tab)}}, window.get(),
                                   QSize(868, 650), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The tab the panel shows.
    CareerTab tab() const { return CareerTab(panel->property("careerTab").toInt()); }

    // The item named `name` in the panel; without one the test fails naming it (StandIns).
    QQuickItem *find(const QString &name) { return standIns.orMissing(pm::test::findItem(panel.get(), name), name); }
    QString text(const QString &name) { return find(name)->property("text").toString(); }

    void click(const QString &name)
    {
        QQuickItem *item = find(name);
        if (!standIns.isStandIn(item))
            pm::test::clickItem(window.get(), item);
    }

    void shot(const QString &name) { QVERIFY(pm::test::saveShot(window.get(), "career-shots", name)); }

    // What the session asks its host for while `act` runs, one line per request.
    QStringList requests(const std::function<void()> &act)
    {
        QStringList out;
        QObject context;
        connect(session, &CareerSession::openPanelRequested, &context, [&](pm::Sheet p) { out << "open " + pm::sheetTitle(p); });
        connect(session, &CareerSession::closeRequested, &context, [&] { out << "close"; });
        connect(session, &CareerSession::finishRequested, &context, [&] { out << "finish"; });
        connect(session, &CareerSession::newRideRequested, &context, [&] { out << "new ride"; });
        act();
        return out;
    }

private slots:
    void initTestCase()
    {
        ui::Fonts::load();
        engine = new QQmlEngine(this);
        engine->addImportPath("qrc:/");
        warnings.watch(engine);
        now = at(zone, 2026, 3, 11, 18);
    }
    void init()
    {
        session = new CareerSession(this);
        for (const char *list : {"tabCards", "leadingActions", "trailingActions", "standings", "galleryCells", "missionCards"})
            models.watch(session, list);
    }
    // A QML warning fails the test, one while its items go too; one while the engine goes
    // fails the program.
    void cleanup()
    {
        warnings.teardown([this] {
            panel.reset();
            window.reset();
            delete session;
            session = nullptr;
        }, __FILE__, __LINE__);
    }
    void cleanupTestCase()
    {
        warnings.teardown([this] { delete std::exchange(engine, nullptr); }, __FILE__, __LINE__);
    }

    // The host gives the tab by its value. The tab cards stand in the order of the values, each
    // with its symbol and selected while its tab shows.
    void tabValues_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");

        QTest::newRow("overview") << int(CareerTab::Overview) << "Overview";
        QTest::newRow("badges") << int(CareerTab::Badges) << "Badges";
        QTest::newRow("missions") << int(CareerTab::Missions) << "Missions";
        QTest::newRow("stats") << int(CareerTab::Stats) << "Stats";
        QTest::newRow("garage") << int(CareerTab::Garage) << "Garage";
    }

    void tabValues()
    {
        QFETCH(int, value);
        QFETCH(QString, shown);

        const Rider solo = rider("Solo");
        session->setData({solo}, solo.id, {}, now);
        load(CareerTab::Badges);
        QVERIFY(panel->setProperty("careerTab", value));
        QCOMPARE(rawValue(tab()), shown);
        for (CareerTab t : allCareerTabs()) {
            QQuickItem *card = find("tab_" + rawValue(t));
            QCOMPARE(card->property("selected").toBool(), rawValue(t) == shown);
            QVERIFY(!card->property("symbol").toString().isEmpty());
        }
    }

    // A rider without rides: level 1, the idle action row, the first badge to earn.
    void noRides()
    {
        const Rider solo = rider("Solo <b>rider</b>");
        session->setData({solo}, solo.id, {}, now);
        load();
        QCOMPARE(text("riderName"), QStringLiteral("Solo <b>rider</b>"));
        QCOMPARE(find("riderName")->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(text("levelLine"), QStringLiteral("LEVEL 1  /  NEW RIDER"));
        QCOMPARE(text("toNextText"), QStringLiteral("100 XP TO LEVEL 2"));
        QVERIFY(!find("featuredSymbol")->isVisible());
        QVERIFY(find("action_Riders") && find("action_Setup") && find("savedNote")->isVisible());
        QCOMPARE(text("weekMinutes"), QStringLiteral("0"));
        QCOMPARE(text("badgeHeading"), QStringLiteral("FIRST BADGE"));
        QCOMPARE(text("unlockText"), QStringLiteral("Level 2  ·  Lime color"));
        shot("empty-overview");

        click("tab_Badges");
        QCOMPARE(tab(), pm::CareerTab::Badges);
        QCOMPARE(text("galleryCount"), QStringLiteral("0 / %1").arg(session->progress().badges.size()));
        QCOMPARE(text("detailHeading"), QStringLiteral("IN PROGRESS"));
        QVERIFY(!find("pinButton")->isVisible());
        QVERIFY(find("lockLabel")->isVisible());
        shot("empty-badges");

        click("tab_Missions");
        QCOMPARE(text("goalText"), QStringLiteral("90 min"));
        QSignalSpy saved(session, &CareerSession::riderSaved);
        click("goalUp");
        QCOMPARE(saved.size(), 1);
        QCOMPARE(qint64(*saved.first().first().value<Rider>().weeklyMinutes), qint64(95));
        QCOMPARE(text("goalText"), QStringLiteral("95 min"));
        shot("empty-missions");

        click("tab_Stats");
        QVERIFY(find("statsPage"));
        QCOMPARE(text("ridesText"), QStringLiteral("0 rides"));
        QCOMPARE(text("emptyTitle"), QStringLiteral("Your first ride starts the chart"));
        QVERIFY(find("period_30")->property("selected").toBool());
        QCOMPARE(text("trendTitle"), QStringLiteral("Distance by day \u00b7 km"));
        shot("empty-stats");

        // The results row's new ride is the host's.
        session->setFlags(true, false, true);
        QTest::qWait(30);
        QVERIFY(!find("savedNote")->isVisible());
        QCOMPARE(requests([&] { click("action_NewRide"); }), QStringList{"new ride"});
    }

    // Each button of the action row, pressed in the panel, asks the host for what it does; the
    // close button is the way back to the ride.
    void actionButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QStringList>("asked");

        QTest::newRow("riders") << "action_Riders" << false << true << QStringList{"open Riders"};
        QTest::newRow("history, idle") << "action_History" << false << true << QStringList{"open History"};
        QTest::newRow("history, riding") << "action_History" << false << false << QStringList{"open History"};
        QTest::newRow("setup") << "action_Setup" << false << true << QStringList{"open Ride setup"};
        QTest::newRow("finish") << "action_Finish" << false << false << QStringList{"finish"};
        QTest::newRow("back to ride") << "action_BackToRide" << false << false << QStringList{"close"};
        QTest::newRow("close") << "closeButton" << false << false << QStringList{"close"};
        QTest::newRow("back to results") << "action_BackToResults" << true << false << QStringList{"close"};
        QTest::newRow("new ride") << "action_NewRide" << true << false
                                  << QStringList{"new ride"};
    }
    void actionButtons()
    {
        QFETCH(QString, button);
        QFETCH(bool, result);
        QFETCH(bool, preview);
        QFETCH(QStringList, asked);

        const Rider solo = rider("Solo");
        session->setData({solo}, solo.id, {}, now);
        session->setFlags(result, preview, true);
        load();
        QCOMPARE(requests([&] { click(button); }), asked);
    }

    // Every action has a labelled button in some state of the row and is carried out; None and
    // a value outside the enumeration ask for nothing and warn.
    void everyActionShowsAndActs()
    {
        QSet<int> shown;
        for (bool result : {false, true})
            for (bool preview : {false, true})
                for (bool control : {false, true}) {
                    const ActionRow row = career::actionRow(result, preview, control);
                    for (const ActionButton &b : row.leading + row.trailing) {
                        QVERIFY(!b.label.isEmpty());
                        shown << int(b.action);
                    }
                }
        const QMetaEnum actions = QMetaEnum::fromType<Action>();
        for (int i = 0; i < actions.keyCount(); ++i) {
            if (Action(actions.value(i)) == Action::None)
                continue;
            QVERIFY2(shown.contains(actions.value(i)), actions.key(i));
            QVERIFY2(!requests([&] { session->trigger(Action(actions.value(i))); }).isEmpty(), actions.key(i));
        }
        QVERIFY(!shown.contains(int(Action::None)));
        for (const Action refused : {Action::None, Action(actions.keyCount())}) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("CareerSession::trigger.* no Action")));
            QVERIFY(requests([&] { session->trigger(refused); }).isEmpty());
        }
    }

    // A misspelt value in the panel's QML, `CareerSession.BackToRid` for the close button's
    // `CareerSession.BackToRide`, reaches trigger() as 0: the button then asks for nothing, where
    // it once opened the Riders sheet, and the engine warns at the QML line that made the call.
    void misspeltActionIsRefused()
    {
        QFile file(QStringLiteral(":/Pedalmoor/Career/CareerPanel.qml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray source = file.readAll();
        const QByteArray right = "panel.session.trigger(CareerSession.BackToRide)";
        QCOMPARE(source.count(right), 1);
        const int line = int(source.left(source.indexOf(right)).count('\n')) + 1;
        source.replace(right, "panel.session.trigger(CareerSession.BackToRid)");

        const Rider solo = rider("Solo");
        session->setData({solo}, solo.id, {}, now);
        session->setFlags(false, false, true);
        window = std::make_unique<QQuickWindow>();
        QString error;
        panel = pm::test::showItem(engine, source, {{"session", QVariant::fromValue(session)}, {"careerTab", int(CareerTab::Overview)}},
                                   window.get(), QSize(868, 650), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(warnings.isEmpty());

        QCOMPARE(requests([&] { click("closeButton"); }), QStringList());
        QCOMPARE(warnings.size(), 1);
        const QQmlError refusal = warnings.takeFirst();
        QCOMPARE(refusal.line(), line);
        QVERIFY2(refusal.description().contains(QStringLiteral("CareerSession::trigger"))
                     && refusal.description().contains(QStringLiteral("no Action")),
                 qPrintable(refusal.toString()));
    }

    // Two riders with several rides: standings, pinning, tracking, a fresh gallery per visit.
    void twoRiders()
    {
        Rider a = rider("Ann");
        Rider b = rider("Rider <b>2</b>");
        QList<RideSummary> history;
        for (int d = 0; d < 14; ++d) {
            const QDate day = QDate(2026, 3, 11).addDays(-d);
            history << ride(a, at(zone, day.year(), day.month(), day.day(), 7), 2700, 22000, 180);
        }
        history << ride(b, at(zone, 2026, 3, 9), 3600, 30000, 400);
        session->setData({a, b}, a.id, history, now);
        session->setFlags(false, false, true);
        load();
        QVERIFY(find("featuredSymbol")->isVisible());
        QCOMPARE(text("badgeHeading"), QStringLiteral("FEATURED BADGE"));
        QVERIFY(find("action_Finish"));
        QCOMPARE(find("action_Finish")->property("text").toString(), QStringLiteral("End & release  ·  Esc"));
        // Standings: the names as plain text, Ann (more XP) first.
        QList<QQuickItem *> names;
        pm::test::findItems(panel.get(), "standingName", names);
        QCOMPARE(names.size(), 2);
        QCOMPARE(names[0]->property("text").toString(), QStringLiteral("Ann"));
        QCOMPARE(names[1]->property("text").toString(), QStringLiteral("Rider <b>2</b>"));
        for (QQuickItem *name : names)
            QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));
        shot("riders-overview");

        click("weeklyCard");
        QCOMPARE(tab(), pm::CareerTab::Missions);
        click("mission_week.time");
        QCOMPARE(*session->riders().first().trackedChallengeID, QStringLiteral("week.time"));
        shot("riders-missions");

        click("tab_Badges");
        QCOMPARE(text("detailHeading"), QStringLiteral("EARNED"));
        QCOMPARE(find("pinButton")->property("text").toString(), QStringLiteral("Pin to profile"));
        click("pinButton");
        QCOMPARE(find("pinButton")->property("text").toString(), QStringLiteral("Unpin badge"));
        const QString pinned = *session->riders().first().featuredBadgeID;
        const QString other = session->progress().badges.last().id;
        click("badgeCell_" + other);
        QCOMPARE(text("detailName"), session->progress().badges.last().name);
        shot("riders-badges");
        click("tab_Stats");
        // Ann's own rides only: 14 days of rides fall in the month, Rider 2's ride does not count.
        QCOMPARE(text("ridesText"), QStringLiteral("14 rides"));
        QCOMPARE(text("activeDaysText"), QStringLiteral("14 active days"));
        QCOMPARE(text("metricValue_Distance"), QStringLiteral("308.0 km"));
        click("period_7");
        QCOMPARE(text("ridesText"), QStringLiteral("7 rides"));
        QCOMPARE(text("trendComparison"), QStringLiteral("+0% vs prior 7d"));
        shot("riders-stats");
        click("tab_Badges");
        QCOMPARE(find("pinButton")->property("text").toString(), QStringLiteral("Unpin badge")); // no selection kept
        QCOMPARE(*session->riders().first().featuredBadgeID, pinned);
    }

    // The lists the panel shows change row by row: tracking a mission changes its card, choosing a
    // badge moves the selection between two cells, a second rider adds a standing, and the
    // results flags swap the action buttons; no list is rebuilt whole.
    void rowsChangeInPlace()
    {
        Rider ann = rider("Ann");
        session->setData({ann}, ann.id, {}, now);
        RowListModel &cards = *session->missionCards();
        RowListModel &cells = *session->galleryCells();
        RowListModel &standings = *session->standings();
        RowListModel &trailing = *session->trailingActions();
        QVERIFY(cards.count() > 1 && cells.count() > 3);
        pm::test::RowSignals cardSignals(cards), cellSignals(cells), standingSignals(standings),
            actionSignals(trailing);

        const QString mission = cards.value(1, "missionId").toString();
        session->toggleTracking(mission);
        QCOMPARE(cardSignals.take(), QStringList{"change 1 tracked,tooltip,trackLabel,trackSymbol"});
        QVERIFY(cards.value(1, "tracked").toBool());
        QCOMPARE(*session->riders().first().trackedChallengeID, mission);
        QVERIFY(cellSignals.take().isEmpty());

        const int shownBefore = int(cellSignals.column("selected").indexOf(true));
        QVERIFY(shownBefore != 3);
        session->selectBadge(cells.value(3, "badgeId").toString());
        QCOMPARE(cellSignals.take(),
                 (QStringList{QStringLiteral("change %1 selected").arg(shownBefore), "change 3 selected"}));
        QCOMPARE(session->gallery().shown.id, cells.value(3, "badgeId").toString());

        Rider bea = rider("Bea");
        session->setData({ann, bea}, ann.id, {}, now);
        QCOMPARE(standingSignals.take(), QStringList{"insert 1"});
        QCOMPARE(standings.value(1, "name").toString(), QStringLiteral("Bea"));

        session->setFlags(true, false, true);
        QCOMPARE(actionSignals.column("actionValue"), QVariantList{int(Action::NewRide)});
        QVERIFY(!actionSignals.take().contains("reset"));
    }

    // The largest career a rider can hold: the XP and the week's time at the 64-bit limit, the
    // week's climb past it, and a second of riding in the weeks before, so the stats compare the
    // most against the least. The header's XP and its way to the next level stand clear of each
    // other, and every text of the panel fits: the week's figures shrink, and a standing's name
    // gives way to its level and XP. On the stats, in every period and for every metric, every
    // text fits too and the trend's comparison stands clear of its title: the cards' figures,
    // the chart's levels and the personal bests shrink and end in an ellipsis, a best's value
    // taking the room its title and date leave it.
    void largestCareer()
    {
        const Rider r = rider("Rider");
        const std::int64_t most = std::numeric_limits<std::int64_t>::max();
        session->setData({r}, r.id,
                         {ride(r, now - 40 * 86400.0, 1, 1, 1), ride(r, now - 10 * 86400.0, 1, 1, 1),
                          ride(r, now - 3600, most, 4e21, 1.8e20)},
                         now);
        QCOMPARE(session->progress().xp, most);
        QCOMPARE(session->overview().ascentText, QStringLiteral("9223372036854775807 m"));
        load();
        QCOMPARE(text("xpText"), QStringLiteral("9223372036854775807 XP"));
        shot("largest-overview");
        QQuickItem *xp = find("xpText");
        QQuickItem *toNext = find("toNextText");
        const QRectF xpRect = xp->mapRectToScene(pm::test::textfit::paintedRect(xp, false));
        const QRectF toNextRect = toNext->mapRectToScene(pm::test::textfit::paintedRect(toNext, false));
        QVERIFY2(!xpRect.intersects(toNextRect),
                 qPrintable(QDebug::toString(xpRect) + " over " + QDebug::toString(toNextRect)));
        const QStringList misfits = pm::test::misfitTexts(panel.get());
        for (const QString &misfit : misfits)
            qInfo().noquote() << misfit;
        QVERIFY(misfits.isEmpty());

        click("tab_Stats");
        QCOMPARE(tab(), CareerTab::Stats);
        QStringList statsMisfits;
        for (const char *period : {"7", "30", "0"}) {
            click(QStringLiteral("period_") + period);
            for (const char *metric : {"Distance", "Ride time", "Climbing", "Avg power", "Work"}) {
                click(QStringLiteral("metric_") + metric);
                QVERIFY(text("trendTitle").startsWith(QLatin1String(metric)));
                const QString where = QStringLiteral("%1 days, %2: ").arg(period, metric);
                for (const QString &misfit : pm::test::misfitTexts(panel.get()))
                    statsMisfits << where + misfit;
                QQuickItem *title = find("trendTitle");
                QQuickItem *comparison = find("trendComparison");
                QCOMPARE(comparison->isVisible(), QByteArray(period) != "0");
                const QRectF titleRect = title->mapRectToScene(pm::test::textfit::paintedRect(title, false));
                const QRectF comparisonRect = comparison->mapRectToScene(pm::test::textfit::paintedRect(comparison, false));
                if (comparison->isVisible() && titleRect.intersects(comparisonRect))
                    statsMisfits << where + QDebug::toString(titleRect) + " under " + QDebug::toString(comparisonRect);
            }
        }
        shot("largest-stats");
        for (const QString &misfit : statsMisfits)
            qInfo().noquote() << misfit;
        QVERIFY(statsMisfits.isEmpty());
    }

    // A rider at level 20: the whole collection is unlocked.
    void levelTwenty()
    {
        Rider veteran = rider("Veteran");
        QList<RideSummary> history;
        for (int d = 1; d < 400; ++d) {
            history << ride(veteran, at(zone, 2026, 3, 11) - d * 86400.0, 1800, 10000, 0);
            if (Progression::build(veteran, history, now, zone).level >= 20)
                break;
        }
        session->setData({veteran}, veteran.id, history, now);
        QCOMPARE(session->progress().level, 20);
        load();
        QCOMPARE(find("rankShield")->property("level").toInt(), 20);
        QCOMPARE(text("unlockText"), QStringLiteral("Full collection unlocked"));
        shot("level20-overview");
        click("tab_Badges");
        shot("level20-badges");
        click("tab_Missions");
        shot("level20-missions");
        click("tab_Stats");
        click("period_0");
        QVERIFY(text("trendTitle").startsWith(QStringLiteral("Distance by ")));
        shot("level20-stats");
    }
};

QTEST_MAIN(TestCareerPanel)
#include "tst_career_panel.moc"

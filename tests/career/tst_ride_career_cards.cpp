// The in-ride career cards and the reward panel in Qt Quick: texts and buttons reach the
// host, reduce motion starts the panel in its final state, and no QML warning appears.
// Pictures go to the build folder's career-shots for a look.

#include "CareerFixtures.h"

#include "career/RideCareerCards.h"
#include "career/RideRewards.h"
#include "support/ModelTesters.h"
#include "support/QuickForm.h"
#include "support/QuickItems.h"
#include "ui/Fonts.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_CareerPlugin)

using namespace pm;
using namespace pm::career;
using namespace pm::careertest;
using namespace pm::test;

class TestRideCareerCards : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuickForm> form;
    // Each case's own settings file.
    std::unique_ptr<QTemporaryDir> settingsFolder;
    std::unique_ptr<QSettings> settings;
    RideCareerCards *cards = nullptr;
    ModelTesters models;
    QTimeZone zone = QTimeZone::systemTimeZone();

    void load(const QByteArray &type, QSize size, bool shown = true)
    {
        QVERIFY(form->load(type + " { x: 20; y: 20; width: implicitWidth; height: implicitHeight }",
                           {{"cards", QVariant::fromValue(cards)}}, size, shown));
    }
    QQuickItem *find(const QString &name) { return form->find(name); }
    void shot(const QString &name) { QVERIFY(form->shot(name, 700)); } // past the entrance

    // The first saved ride of a new rider: 40 min, 16 km, 120 m, 7 reported cars.
    void firstRide()
    {
        const Rider solo = rider("Mara");
        RideSummary first = ride(solo, at(zone, 2026, 3, 11, 18), 2400, 16000, 120);
        first.trafficReports = 7;
        const double now = first.date + 2400;
        const Progression before = Progression::build(solo, {}, now, zone);
        const Progression after = Progression::build(solo, {first}, now, zone);
        cards->setProgress(after, after.featuredBadge(solo));
        cards->setRewards(RideRewards::make(before, after, first, {first}), first);
    }

private slots:
    void initTestCase() { ui::Fonts::load(); }
    void init()
    {
        form = std::make_unique<QuickForm>("import QtQuick\nimport Pedalmoor.Career\n", QStringLiteral("career-shots"));
        settingsFolder = std::make_unique<QTemporaryDir>();
        settings = std::make_unique<QSettings>(settingsFolder->filePath(QStringLiteral("pedalmoor.conf")),
                                               QSettings::IniFormat);
        cards = new RideCareerCards(settings.get(), this);
        models.watch(cards, "rewardRows");
    }
    void cleanup()
    {
        const QList<QQmlError> warnings = form->warnings;
        form.reset();
        delete cards;
        cards = nullptr;
        settings.reset();
        settingsFolder.reset();
        if (!warnings.isEmpty())
            QFAIL(qPrintable(warnings.first().toString()));
    }

    void rewardPanelAfterFirstRide()
    {
        firstRide();
        load("RewardPanel", {344, 532}, false);
        // The entrance starts from the small shield and the empty bar.
        QVERIFY(find("shield")->scale() < 1);
        QVERIFY(form->show());
        QCOMPARE(find("heading")->property("text").toString(), QStringLiteral("LEVEL UP!"));
        const RewardPanelValue p = cards->rewardPanel();
        QCOMPARE(find("total")->property("text").toString(), p.totalText);
        QVERIFY(p.garageAccent); // the first level brings a garage unlock
        // The entrance ends full size with the bar at its fraction, however long it takes here.
        QTRY_COMPARE(find("shield")->scale(), 1.0);
        QTRY_COMPARE(find("levelBar")->property("fraction").toDouble(), p.fraction);
        shot("reward-panel-first-ride");

        QSignalSpy open(cards, &RideCareerCards::openCareerRequested);
        form->click(find("careerButton"));
        form->click(find("garageButton"));
        QCOMPARE(open.size(), 2);
        QCOMPARE(open.at(0).at(0).value<CareerTab>(), CareerTab::Overview);
        QCOMPARE(open.at(1).at(0).value<CareerTab>(), CareerTab::Garage);
    }

    void reduceMotionStartsFinal()
    {
        firstRide();
        cards->setReduceMotion(true);
        load("RewardPanel", {344, 532});
        QCOMPARE(find("shield")->scale(), 1.0);
        QCOMPARE(find("levelBar")->property("fraction").toDouble(), cards->rewardPanel().fraction);
        // The setting is kept in the settings file; cards without one start with it off.
        QVERIFY(RideCareerCards(settings.get()).reduceMotion());
        settings->sync();
        QVERIFY(QSettings(settings->fileName(), QSettings::IniFormat).value(QStringLiteral("reduceMotion")).toBool());
        QVERIFY(!RideCareerCards().reduceMotion());
        cards->setReduceMotion(false);
        QVERIFY(!RideCareerCards(settings.get()).reduceMotion());
    }

    void allBadgesCollected()
    {
        Progression done;
        done.level = 20;
        done.nextXP = 1000;
        Progression::Badge b;
        b.id = "km.100";
        b.name = "Century";
        b.period = "Lifetime";
        b.target = 100;
        b.value = 100;
        done.badges = {b};
        cards->setProgress(done, b);
        RideRewards only;
        only.oldLevel = 20;
        only.rideXP = 9;
        cards->setRewards(only, std::nullopt);
        load("RewardPanel", {344, 532});
        QVERIFY(find("allCollected")->isVisible());
        QCOMPARE(find("heading")->property("text").toString(), QStringLiteral("RIDE REWARDS"));
        QCOMPARE(find("splitCaption0")->property("text").toString(), QStringLiteral("RIDE"));
        shot("reward-panel-all-badges");
    }

    // The rider card keeps its fixed size and the top row stays inside its 14-point padding
    // with the featured badge and either XP text, whatever the name: a name that fits shows
    // whole, a longer one gives way, elided on its one line.
    void riderCardTopRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("demo");
        // 1: shown whole, 0: elided, -1: either, as the face's widths have it.
        QTest::addColumn<int>("whole");
        for (const bool demo : {true, false}) {
            const char *xp = demo ? "Career" : "+1234 XP";
            QTest::addRow("Ana, %s", xp) << QStringLiteral("Ana") << demo << 1;
            QTest::addRow("Sample Rider, %s", xp) << QStringLiteral("Sample Rider") << demo << -1;
            QTest::addRow("Maximilian Alexander, %s", xp) << QStringLiteral("Maximilian Alexander") << demo << 0;
            QTest::addRow("a name of 30 characters, %s", xp) << QStringLiteral("Maximilian Wolfgang Oberhausen") << demo << 0;
        }
    }
    void riderCardTopRow()
    {
        QFETCH(QString, name);
        QFETCH(bool, demo);
        QFETCH(int, whole);
        firstRide();
        cards->setRewards(std::nullopt, std::nullopt);
        cards->setRide({name, 250, demo, 1234, QStringLiteral("ERG control")});
        load("RiderHUD", {302, 105});
        QVERIFY(pm::test::waitForLayout(form->window.get()));
        QQuickItem *card = form->item.get();
        QCOMPARE(card->size(), QSizeF(262, 65));
        QVERIFY(find("featuredBadge")->isVisible());
        QCOMPARE(find("xpText")->property("text").toString(), demo ? QStringLiteral("Career") : QStringLiteral("+1234 XP"));
        for (const char *part : {"riderName", "featuredBadge", "xpText", "chevron"}) {
            const QRectF at = find(part)->mapRectToItem(card, find(part)->boundingRect());
            QVERIFY2(at.left() >= 14 - 0.5 && at.right() <= card->width() - 14 + 0.5,
                     qPrintable(QStringLiteral("%1 stands at %2 to %3").arg(part).arg(at.left()).arg(at.right())));
        }
        QQuickItem *shown = find("riderName");
        if (whole >= 0)
            QCOMPARE(shown->property("truncated").toBool(), whole == 0);
        QCOMPARE(shown->property("lineCount").toInt(), 1);
        if (whole == 0)
            shot(QStringLiteral("rider-card-%1").arg(demo ? "demo" : "live"));
    }

    void riderAndMissionCards()
    {
        firstRide();
        cards->setRewards(std::nullopt, std::nullopt);
        cards->setRide({QStringLiteral("Mara with a very long name indeed"), 250, false, 12, QStringLiteral("ERG control")});
        load("RiderHUD", {302, 105});
        QCOMPARE(find("xpText")->property("text").toString(), QStringLiteral("+12 XP"));
        shot("rider-card");
        QSignalSpy open(cards, &RideCareerCards::openCareerRequested);
        form->click(form->item.get());
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.at(0).at(0).value<CareerTab>(), CareerTab::Overview);

        Progression::Badge goal;
        goal.name = "Ride 90 minutes";
        goal.icon = "clock.fill";
        goal.detail = "Ride 90 minutes this week.";
        goal.period = "Weekly";
        goal.unit = "min";
        goal.target = 90;
        goal.value = 40;
        cards->setMission(goal);
        QVERIFY(cards->showMission());
        load("MissionHUD", {302, 100});
        QCOMPARE(find("missionName")->property("text").toString(), QStringLiteral("Ride 90 minutes"));
        shot("mission-card");
        // A demo ride hides the mission card.
        cards->setRide({QStringLiteral("Mara"), 250, true, 0, QStringLiteral("Free ride")});
        QVERIFY(!cards->showMission());
    }
};

QTEST_MAIN(TestRideCareerCards)
#include "tst_ride_career_cards.moc"

/*
 * Checks how planner start times are chosen, formatted and parsed, and which ride titles may be
 * sent. Instants travel as seconds since the epoch in a double, and the expected texts are
 * wall-clock readings in the zone named by TZ. The cases share no state, so each builds its own
 * instant and they can run in any order.
 */
#include "socialui/PlannerTimes.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

using namespace pm;

// The planner's times in the zone the test runs under (TZ is set by CTest: one run in a zone
// with daylight saving in the north, one in the south).
class TestPlannerTimes : public QObject
{
    Q_OBJECT

    static double local(int y, int mo, int d, int h, int mi, int s)
    {
        // Qt counts in milliseconds; dividing by 1000.0 keeps the fraction and gives the seconds
        // the planner functions take.
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toMSecsSinceEpoch() / 1000.0;
    }

private slots:
    void initTestCase()
    {
        // A failure here stops the remaining tests, so they don't run in whatever zone the machine
        // has.
        QVERIFY2(!qEnvironmentVariableIsEmpty("TZ"), "run with TZ set");
    }

    void startTimes_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("inFive");
        // 30 minutes on is 10:32:10, rounded up to the next five minutes: 10:35. Five minutes on
        // is 10:07:10, rounded up to the whole minute: 10:08.
        QTest::newRow("10:02:10") << QDateTime(QDate(2026, 3, 2), QTime(10, 2, 10)) << "10:35" << "10:08";
        QTest::newRow("10:00:30") << QDateTime(QDate(2026, 3, 2), QTime(10, 0, 30)) << "10:35" << "10:06";
        // Times already on a step aren't pushed to the next one: 10:30 stays 10:30.
        QTest::newRow("on the minute") << QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)) << "10:30" << "10:05";
        QTest::newRow("late evening") << QDateTime(QDate(2026, 7, 20), QTime(23, 58, 10)) << "00:30" << "00:04";
    }
    void startTimes()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, initial);
        QFETCH(QString, inFive);
        const double t = now.toMSecsSinceEpoch() / 1000.0;
        QCOMPARE(plannertimes::localTime(plannertimes::initialStart(t)), initial);
        QCOMPARE(plannertimes::localTime(plannertimes::startInFiveMinutes(t)), inFive);
        QCOMPARE(std::fmod(plannertimes::initialStart(t), 300.0), 0.0);
    }

    void nextDay()
    {
        // 23:58:10 plus five minutes rounds up to 00:04, so the date must move on too.
        const double t = local(2026, 7, 20, 23, 58, 10);
        QCOMPARE(plannertimes::localDate(plannertimes::startInFiveMinutes(t)), QString("2026-07-21"));
    }

    void zoneFollowsTheDate()
    {
        // These dates lie on opposite sides of the clock changes; summer time falls in July in
        // Berlin but in January in Sydney.
        const double january = local(2026, 1, 15, 12, 0, 0);
        const double july = local(2026, 7, 15, 12, 0, 0);
        const QByteArray zone = qgetenv("TZ");
        if (zone == "Europe/Berlin") {
            QCOMPARE(plannertimes::zoneAbbreviation(january), QString("CET"));
            QCOMPARE(plannertimes::zoneAbbreviation(july), QString("CEST"));
        } else if (zone == "Australia/Sydney") {
            QCOMPARE(plannertimes::zoneAbbreviation(january), QString("AEDT"));
            QCOMPARE(plannertimes::zoneAbbreviation(july), QString("AEST"));
        } else {
            QVERIFY(!plannertimes::zoneAbbreviation(january).isEmpty());
        }
    }

    void localRoundTrip()
    {
        // Berlin leaves summer time early that morning, so 9:15 needs the offset after the change.
        // The one-digit hour is accepted and comes back padded.
        const double t = plannertimes::fromLocal("2026-10-25", "9:15");
        QCOMPARE(plannertimes::localTime(t), QString("09:15"));
        QCOMPARE(plannertimes::localDate(t), QString("2026-10-25"));
        // An impossible date gives NaN, which equals nothing, itself included, hence isnan.
        QVERIFY(std::isnan(plannertimes::fromLocal("2026-13-01", "09:00")));
    }

    void calendarTexts()
    {
        const double t = local(2026, 1, 5, 18, 30, 0);
        QCOMPARE(plannertimes::monthAbbreviation(t), QString("JAN"));
        QCOMPARE(plannertimes::dayOfMonth(t), QString("5"));
        // Hours and minutes in the user's format (en_US: 6:30 PM), no seconds.
        QVERIFY2(plannertimes::timeOfDay(t).startsWith("6:30") || plannertimes::timeOfDay(t).startsWith("18:30"),
                 qPrintable(plannertimes::timeOfDay(t)));
        // The minutes are 30, so ":00" could come only from seconds.
        QVERIFY(!plannertimes::timeOfDay(t).contains(":00"));
    }

    void detailHeading()
    {
        const double t = local(2026, 1, 5, 18, 30, 0);
        const QString heading = plannertimes::startHeading(t);
        QVERIFY2(heading.startsWith("Mon Jan 5 "), qPrintable(heading));
        QVERIFY2(heading.endsWith(" " + plannertimes::zoneAbbreviation(t)), qPrintable(heading));
    }

    void sendButtonAndTitle()
    {
        QCOMPARE(plannertimes::sendLabel(0), QString("Schedule"));
        QCOMPARE(plannertimes::sendLabel(3), QString("Schedule & invite 3"));
        const QString sixty(60, QLatin1Char('a'));
        // Outer spaces don't count towards the limit of 60.
        QVERIFY(plannertimes::titleSendable("  " + sixty + "  "));
        QVERIFY(!plannertimes::titleSendable(sixty + "a"));
        QVERIFY(plannertimes::titleTooLong(sixty + "a"));
        QVERIFY(!plannertimes::titleSendable("   "));
        // A blank title can't be sent, yet isn't too long: the two checks aren't opposites.
        QVERIFY(!plannertimes::titleTooLong("   "));
        QString emoji;
        for (int i = 0; i < 60; ++i)
            emoji += QString::fromUcs4(U"\U0001F6B2", 1);
        QVERIFY(plannertimes::titleSendable(emoji));
        QString flags;
        // Each flag is two code points, so 30 flags reach 60 and one more letter is refused. The
        // limit counts neither UTF-16 units (120 here) nor visible characters (30).
        for (int i = 0; i < 30; ++i)
            flags += QString::fromUcs4(U"\U0001F1E9\U0001F1EA", 2);
        QVERIFY(plannertimes::titleSendable(flags));
        QVERIFY(!plannertimes::titleSendable(flags + "x"));
    }
};

QTEST_GUILESS_MAIN(TestPlannerTimes)
#include "tst_planner_times.moc"

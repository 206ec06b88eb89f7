/*
 * Checks how the texts shown during a ride appear, change and go away: short-lived feedback, a
 * standing problem and the status of the last click. Each row gets a fresh RideMessages on a
 * ManualClock, so time moves only when a step sets it and deadlines can be tested to a hundredth
 * of a second. Signal spies count the changes as well, because a call that leaves the text as it
 * was must not announce one.
 */
#include "app/Clock.h"
#include "app/RideMessages.h"
#include "app/Texts.h"

#include <QSignalSpy>
#include <QTest>

using namespace pm::app;

namespace {

// One step of a feedback script: at `at` s, show (s), set (S), clear when showing the text (c),
// clear whatever shows (C) or let the tick expire old feedback (e).
struct Step
{
    double at;
    // A letter outside these five does nothing, as the switch that runs the script has no default.
    char op;
    // Left empty in the steps that don't use it, `C` and `e`.
    QString text;
};

// Stands in for an empty optional, so one string column can hold both outcomes.
const QString none = QStringLiteral("(none)");

} // namespace

// QTest stores column values by their metatype, so the list of steps needs one. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(QList<Step>)

// The ride's messages: the feedback's 2.2 s life, which rule clears which problem, the click status.
class TestRideMessages : public QObject
{
    Q_OBJECT

private slots:
    void feedback_data()
    {
        QTest::addColumn<QList<Step>>("script");
        QTest::addColumn<QString>("shown");    // after the script, `none` without feedback
        // 0 when the script has no `s` step, and also when its last one repeated the text already
        // showing.
        QTest::addColumn<double>("lastShow");  // what the last show returned
        QTest::addColumn<int>("changes");      // feedbackChanged signals

        const QString a = QStringLiteral("Wide"), b = QStringLiteral("Chase");
        // The deadline is 10 + 2.2 = 12.2, and a tick at exactly that time still keeps the text.
        QTest::newRow("shown 2.2 s: still there at 2.2")
            << QList<Step>{{10, 's', a}, {12.2, 'e', {}}} << a << 12.2 << 1;
        QTest::newRow("shown 2.2 s: gone after") << QList<Step>{{10, 's', a}, {12.21, 'e', {}}} << none << 12.2 << 2;
        // The second show at 11 returns 0 and doesn't extend the deadline, so the text goes at
        // 12.21. The two changes are the first show and the expiry.
        QTest::newRow("same text keeps its deadline")
            << QList<Step>{{10, 's', a}, {11, 's', a}, {12.21, 'e', {}}} << none << 0.0 << 2;
        // The new deadline is 11 + 2.2 = 13.2, so the tick at 12.21, past the first text's 12.2,
        // leaves it showing.
        QTest::newRow("another text replaces it with its own deadline")
            << QList<Step>{{10, 's', a}, {11, 's', b}, {12.21, 'e', {}}} << b << 13.2 << 2;
        // Unlike a show, a set moves the deadline, here to 13.2, yet sends no signal because the
        // text is the same. The 12.2 is what the earlier show returned.
        QTest::newRow("set restarts the same text's 2.2 s")
            << QList<Step>{{10, 's', a}, {11, 'S', a}, {12.21, 'e', {}}} << a << 12.2 << 1;
        QTest::newRow("set then expired") << QList<Step>{{10, 'S', a}, {13.21, 'e', {}}} << none << 0.0 << 2;
        QTest::newRow("cleared when it shows the text")
            << QList<Step>{{10, 's', a}, {10.5, 'c', a}} << none << 12.2 << 2;
        QTest::newRow("kept when it shows another text")
            << QList<Step>{{10, 's', a}, {10.5, 'c', b}} << a << 12.2 << 1;
        QTest::newRow("cleared whatever it shows") << QList<Step>{{10, 's', a}, {10.5, 'C', {}}} << none << 12.2 << 2;
        QTest::newRow("nothing to clear or expire") << QList<Step>{{10, 'C', {}}, {20, 'e', {}}} << none << 0.0 << 0;
        // Once expired, the same text counts as new: 12.4 + 2.2 = 14.6. Show, expiry and show make
        // three changes.
        QTest::newRow("shown again after it went")
            << QList<Step>{{10, 's', a}, {12.3, 'e', {}}, {12.4, 's', a}} << a << 14.6 << 3;
    }

    void feedback()
    {
        QFETCH(QList<Step>, script);
        QFETCH(QString, shown);
        QFETCH(double, lastShow);
        QFETCH(int, changes);

        ManualClock clock(0);
        RideMessages messages(clock);
        QSignalSpy changed(&messages, &RideMessages::feedbackChanged);
        double returned = 0;
        for (const Step &step : script) {
            // Must come before the call: showFeedback and setFeedback take no time and go by the
            // clock, while expire is given the time as an argument.
            clock.set(step.at);
            switch (step.op) {
            case 's': returned = messages.showFeedback(step.text); break;
            case 'S': messages.setFeedback(step.text); break;
            case 'c': messages.clearFeedback(step.text); break;
            case 'C': messages.clearFeedback(); break;
            case 'e': messages.expire(step.at); break;
            }
        }
        QCOMPARE(messages.feedback().value_or(none), shown);
        QCOMPARE(messages.feedbackText(), shown == none ? QString() : shown);
        // Compared with a tolerance, since a sum such as 10 + 2.2 need not equal the literal 12.2
        // bit for bit.
        QVERIFY2(qAbs(returned - lastShow) < 1e-9, qPrintable(QString::number(returned)));
        QCOMPARE(changed.count(), changes);
    }

    void problems_data()
    {
        QTest::addColumn<QString>("problem");
        QTest::addColumn<bool>("keptByControl"); // clearControlProblem: control granted again
        QTest::addColumn<bool>("keptByRide");    // clearRideProblem: the next ride starts

        // The fixed text followed by a reason. Together with the row for the bare text, it shows
        // that clearing can't depend on one exact string.
        const QString control = texts::controlUnavailable() + QStringLiteral("Trainer control was not granted.");
        QTest::newRow("control unavailable") << control << false << false;
        QTest::newRow("control unavailable, no reason") << texts::controlUnavailable() << false << false;
        // Control being granted again says nothing about power, so this one stays until the next
        // ride starts.
        QTest::newRow("power lost") << texts::powerLost() << true << false;
        QTest::newRow("library") << texts::libraryUnavailable() + QStringLiteral("x") << true << true;
        QTest::newRow("save failed") << QStringLiteral("Couldn’t save the ride.") << true << true;
    }

    void problems()
    {
        QFETCH(QString, problem);
        QFETCH(bool, keptByControl);
        QFETCH(bool, keptByRide);

        ManualClock clock;
        RideMessages messages(clock);
        QSignalSpy changed(&messages, &RideMessages::problemChanged);
        QVERIFY(!messages.problem());
        messages.setProblem(problem);
        messages.setProblem(problem); // the same problem again: no change
        QCOMPARE(changed.count(), 1);
        QCOMPARE(messages.problemText(), problem);

        messages.clearControlProblem();
        QCOMPARE(messages.problem().has_value(), keptByControl);
        // Puts the problem back where the rule before cleared it, so each rule is tried on a
        // problem that is showing.
        messages.setProblem(problem);
        messages.clearRideProblem();
        QCOMPARE(messages.problem().has_value(), keptByRide);
        messages.setProblem(problem);
        messages.dismissProblem(); // the banner's Dismiss clears any problem
        QVERIFY(!messages.problem());
        QCOMPARE(messages.problemText(), QString());
    }

    void clickStatus_data()
    {
        QTest::addColumn<QList<int>>("presses");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("changes");

        QTest::newRow("none yet") << QList<int>{} << QStringLiteral("Press + or − to test") << 0;
        QTest::newRow("plus") << QList<int>{1} << QStringLiteral("+  Harder") << 1;
        // Only the sign of the press counts, not its size.
        QTest::newRow("plus by two") << QList<int>{2} << QStringLiteral("+  Harder") << 1;
        QTest::newRow("minus") << QList<int>{-1} << QStringLiteral("−  Easier") << 1;
        QTest::newRow("zero reads as minus") << QList<int>{0} << QStringLiteral("−  Easier") << 1;
        // The second press leaves the status as it was, so it sends no signal.
        QTest::newRow("plus twice: one change") << QList<int>{1, 1} << QStringLiteral("+  Harder") << 1;
        QTest::newRow("plus then minus") << QList<int>{1, -1} << QStringLiteral("−  Easier") << 2;
    }

    void clickStatus()
    {
        QFETCH(QList<int>, presses);
        QFETCH(QString, status);
        QFETCH(int, changes);

        ManualClock clock;
        RideMessages messages(clock);
        QSignalSpy changed(&messages, &RideMessages::clickStatusChanged);
        // With no presses the loop does nothing, and the initial prompt is what gets compared.
        for (int delta : presses)
            messages.clickPressed(delta);
        QCOMPARE(messages.clickStatus(), status);
        QCOMPARE(changed.count(), changes);
    }
};

QTEST_GUILESS_MAIN(TestRideMessages)
#include "tst_ride_messages.moc"

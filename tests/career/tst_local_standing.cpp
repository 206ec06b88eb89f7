// The standings' name order under the locale the process runs in. CTest runs this program under
// several system locales (C, POSIX, C.UTF-8, English, German): numbers inside names compare by
// value and letters case-insensitively in every one of them.
#include "CareerFixtures.h"

#include "career/LocalStanding.h"

#include <QLocale>
#include <QTest>

#include <algorithm>

using namespace pm;
using namespace pm::careertest;

class TestLocalStanding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The run must really be in the locale CTest set, or it proves nothing.
        const QByteArray expected = qgetenv("PM_EXPECT_LOCALE");
        if (!expected.isEmpty())
            QCOMPARE(QLocale().name(), QString::fromLatin1(expected));
    }

    void nameOrder_data()
    {
        QTest::addColumn<QStringList>("names"); // in the expected order
        QTest::newRow("numbers by value") << QStringList{"Rider 2", "Rider 10"};
        QTest::newRow("case-insensitive") << QStringList{"anna", "Bert", "carla", "Dora"};
        QTest::newRow("case and numbers") << QStringList{"rider 9", "Rider 10", "RIDER 100"};
        QTest::newRow("leading zeros") << QStringList{"Lap 007", "Lap 8", "Lap 10"};
        QTest::newRow("beyond 64 bits") << QStringList{"Rider 99999999999999999999", "Rider 100000000000000000000"};
        QTest::newRow("several numbers") << QStringList{"Team 2 rider 10", "Team 2 rider 11", "Team 10 rider 1"};
        QTest::newRow("digits before letters") << QStringList{"2 fast", "10 fast", "fast"};
        QTest::newRow("accents with their letter") << QStringList{QString::fromUtf8("\u00C9mile"), "Eva", "Zoe"};
    }
    void nameOrder()
    {
        QFETCH(QStringList, names);
        QStringList input = names;
        std::reverse(input.begin(), input.end());
        for (int turn = 0; turn < names.size(); ++turn) {
            QList<LocalStanding> rows;
            for (const QString &name : input)
                rows.append({rider(name), 1, 0});
            LocalStanding::sort(rows);
            QStringList got;
            for (const LocalStanding &row : rows)
                got << row.rider.name;
            QCOMPARE(got, names);
            input.move(0, input.size() - 1);
        }
    }

    // The standings of the career screen, with the system's locale and time zone.
    void standingsInSystemLocale()
    {
        const Rider ten = rider("Rider 10"), two = rider("Rider 2"), fast = rider("Zed");
        const double now = 800000000;
        const QList<RideSummary> history = {ride(fast, now - 3600, 1800, 15000)};
        const QList<LocalStanding> rows = LocalStanding::standings({ten, two, fast}, history, now);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].rider.name, QStringLiteral("Zed")); // XP first
        QCOMPARE(rows[1].rider.name, QStringLiteral("Rider 2"));
        QCOMPARE(rows[2].rider.name, QStringLiteral("Rider 10"));
    }
};

QTEST_GUILESS_MAIN(TestLocalStanding)
#include "tst_local_standing.moc"

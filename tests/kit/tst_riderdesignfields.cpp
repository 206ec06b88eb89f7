/*
 * Pins down the two catalogues of design fields, one for the jersey and one for the rider. A table
 * gives the expected size and end keys of both lists, and one test walks the chosen list to check
 * that what a field carries agrees with its kind. A second test takes both lists together, since
 * their keys share one namespace, and spot-checks samples and labels.
 */
#include "kit/RiderDesignFields.h"

#include <QSet>

#include <algorithm>
#include <QTest>

using namespace pm;

class TestRiderDesignFields : public QObject
{
    Q_OBJECT
private slots:
    void catalogues_data();
    void catalogues();
    void keysAreUnique();
};

void TestRiderDesignFields::catalogues_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("jersey") << 0 << 24 << "jerseyColor" << "sleeveLogo";
    QTest::newRow("rider") << 1 << 28 << "physique" << "shoeStyle";
}

void TestRiderDesignFields::catalogues()
{
    QFETCH(int, which);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const auto &fields = which == 0 ? RiderDesignFields::kitDesignFields() : RiderDesignFields::riderDesignFields();
    QCOMPARE(int(fields.size()), count);
    QCOMPARE(fields.front().key, first);
    QCOMPARE(fields.back().key, last);
    // Built once: the same object on every call.
    QCOMPARE(&fields, which == 0 ? &RiderDesignFields::kitDesignFields() : &RiderDesignFields::riderDesignFields());
    for (const DesignField &f : fields) {
        // Choice and logo fields are picked from a list, so they need at least two options; the
        // other kinds must have none.
        const bool listed = f.kind == DesignField::Kind::choice || f.kind == DesignField::Kind::logo;
        QVERIFY2(listed ? f.options.size() >= 2 : f.options.isEmpty(), qPrintable(f.key));
        // A sample of 0 means there is no sample, so a color field can't use pure black as its
        // sample.
        QVERIFY2((f.sample != 0) == (f.kind == DesignField::Kind::color), qPrintable(f.key));
        QVERIFY(f.levels.isEmpty());
        // The catalogue entries are descriptions only: they come without levels and with the read
        // and write functions unset.
        QVERIFY(!f.read && !f.write);
        QVERIFY(!f.label.isEmpty() && !f.group.isEmpty());
        if (f.kind == DesignField::Kind::logo)
            QCOMPARE(f.options, RiderDesignFields::logoGlyphs());
    }
}

void TestRiderDesignFields::keysAreUnique()
{
    QSet<QString> keys;
    int total = 0;
    for (const auto *list : {&RiderDesignFields::kitDesignFields(), &RiderDesignFields::riderDesignFields()})
        for (const DesignField &f : *list) {
            keys.insert(f.key);
            ++total;
        }
    // A key repeated within a list or across the two adds to total but not to the set, so the
    // sizes match only when the 24 + 28 keys are all different.
    QCOMPARE(keys.size(), total);
    // Samples are not the drawn defaults: pocket and lens samples are their own.
    const auto &kitFields = RiderDesignFields::kitDesignFields();
    const auto pocket = std::find_if(kitFields.begin(), kitFields.end(),
                                     [](const DesignField &f) { return f.key == u"pocketColor"; });
    QCOMPARE(pocket->sample, 0x152039u);
    QCOMPARE(pocket->label, QStringLiteral("Pocket fabric"));
    const auto &riderFields = RiderDesignFields::riderDesignFields();
    // Fetching by index also fixes the order: inserting a field ahead of these positions makes the
    // checks fail.
    QCOMPARE(riderFields[16].key, QStringLiteral("lensColor"));
    QCOMPARE(riderFields[16].sample, 0x1465A5u);
    QCOMPARE(riderFields[10].label, QStringLiteral("Facial hair color"));
}

QTEST_APPLESS_MAIN(TestRiderDesignFields)
#include "tst_riderdesignfields.moc"

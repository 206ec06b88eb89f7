// The logo studio: its stroke, finishing and reuse rules, and the studio in Qt Quick painting,
// choosing, importing and finishing as a rider would. Pictures go to garage-shots.

#include "GarageForm.h"
#include "support/QuickItems.h"

#include "garage/BadgeStudio.h"
#include "garage/BadgeStudioModel.h"
#include "ui/Fonts.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// Tests the logo grid first on BadgeStudio alone, by painting, choosing and importing and then
// checking ink, selection and finish(), and after that on BadgeStudioModel behind the BadgeEditor
// form. The rule running through both is that a finished logo is a preset's name, a "mask:" text
// made from the 32 by 32 grid, or empty when no cell is inked; editing a preset turns its name
// into a mask. The Quick test is one long session, in which each step starts from the grid and
// hint the step before left.
Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_GaragePlugin)

using namespace pm;
using namespace pm::test;

namespace {

int inkCount(const BadgeStudio &s) { return int(std::count(s.work().begin(), s.work().end(), true)); }

// Gives the mask text of a grid with just these cells inked. Cells count row by row, 32 to a row,
// so 35 is row 1, column 3.
QString maskOf(std::initializer_list<int> cells)
{
    KitDecal d;
    for (int c : cells)
        d.pixels[std::size_t(c)] = true;
    return *d.maskText();
}

} // namespace

class TestBadgeStudio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ui::Fonts::load(); }

    void opening()
    {
        const BadgeStudio empty(QString(), RiderKit{});
        QCOMPARE(inkCount(empty), 0);
        QCOMPARE(empty.finishLabel(), garagetext::removeLogo);
        QCOMPARE(empty.finish(), QString());
        QVERIFY(empty.existing().isEmpty());

        const BadgeStudio bolt("Bolt", RiderKit{});
        QCOMPARE(bolt.selected(), QStringLiteral("Bolt"));
        QVERIFY(inkCount(bolt) > 0);
        QCOMPARE(bolt.finish(), QStringLiteral("Bolt"));

        // Unlike "Bolt", this name opens with no ink, and an empty grid finishes as the empty
        // text, not as the name it was opened with.
        const BadgeStudio other("Star", RiderKit{});
        QCOMPARE(inkCount(other), 0);
        QCOMPARE(other.finish(), QString());
    }

    void reuse()
    {
        const QString a = maskOf({0, 1, 2}), b = maskOf({5});
        RiderKit kit;
        // Mask b is worn in two places but offered once, and "Peak" is a preset's name, not a
        // mask, so just a and b come back, in sorted order.
        kit.design = RiderKit::Design{{"jerseyLogo", b}, {"helmetLogo", b}, {"frameLogo", a}, {"sleeveLogo", "Peak"}};
        QStringList expected{a, b};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(BadgeStudio::reusable(kit), expected);
        RiderKit glyphs;
        glyphs.design = RiderKit::Design{{"jerseyLogo", "Bolt"}};
        QVERIFY(BadgeStudio::reusable(glyphs).isEmpty());
        const BadgeStudio onJersey(b, kit);
        QCOMPARE(onJersey.selected(), b);
        QCOMPARE(onJersey.finish(), b);
    }

    void strokes_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("ink");
        QTest::addColumn<QList<int>>("cells");
        // Points map to cells 7 points wide: 10 / 7 gives column 1 and row 1, and 1 * 32 + 1 = 33.
        QTest::newRow("one press") << QList<QPointF>{{10, 10}} << 1 << QList<int>{33};
        // Two far corners in one step still ink the whole diagonal, one cell in each of the 32
        // rows, from 0 to 31 * 32 + 31 = 1023.
        QTest::newRow("diagonal in one step") << QList<QPointF>{{1, 1}, {223, 223}} << 32 << QList<int>{0, 33, 1023};
        // Points outside are clamped to the nearest cell: x -40 becomes column 0, y 300 becomes
        // row 31. The stroke fills column 0, down to 31 * 32 = 992.
        QTest::newRow("outside keeps the edge") << QList<QPointF>{{-40, -5}, {-40, 300}} << 32 << QList<int>{0, 992};
        // The first leg inks columns 0 to 10 of row 0, 11 cells; the second goes down column 10
        // through rows 1 to 5, 5 more. The corner counts once, hence 16, and the last cell is 5 *
        // 32 + 10 = 170.
        QTest::newRow("fast drag leaves no holes") << QList<QPointF>{{0, 0}, {70, 0}, {70, 35}} << 16 << QList<int>{10, 42, 170};
    }
    void strokes()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(int, ink);
        QFETCH(QList<int>, cells);
        BadgeStudio s("Bolt", RiderKit{});
        // Empties the preset's ink, so that the count below is the stroke's alone.
        s.clear();
        for (const QPointF &p : points)
            s.paint(p.x(), p.y());
        s.endStroke();
        QCOMPARE(inkCount(s), ink);
        for (int c : cells)
            QVERIFY2(s.work()[std::size_t(c)], qPrintable(QString::number(c)));
        QVERIFY(s.selected().isEmpty());
        QVERIFY(s.finish().startsWith("mask:"));
    }

    void editsDropTheSelection()
    {
        BadgeStudio s("Bolt", RiderKit{});
        s.invert();
        QVERIFY(s.selected().isEmpty());
        QVERIFY(s.finish().startsWith("mask:"));
        s.choose("Peak");
        QCOMPARE(s.finish(), QStringLiteral("Peak"));
        // Erasing every ink cell: "Remove logo", the empty text.
        s.clear();
        s.paint(3, 3);
        s.endStroke();
        // The same point hits the same cell, 0, which is the only one inked, so erasing it leaves
        // an empty grid.
        s.setErasing(true);
        s.paint(3, 3);
        QCOMPARE(s.finishLabel(), garagetext::removeLogo);
        QCOMPARE(s.finish(), QString());
        // A failed import keeps the grid and turns the hint; a later success clears it.
        s.choose("Sun");
        const auto before = s.work();
        s.imported(std::nullopt);
        QVERIFY(s.failed());
        QCOMPARE(s.work(), before);
        QCOMPARE(s.hint(), garagetext::badgeFailedHint);
        QCOMPARE(s.selected(), QStringLiteral("Sun"));
        // A file that can't be read says so; a later picture that makes no logo gives the hint.
        s.unreadable(QStringLiteral("“logo.png” can’t be read: Permission denied. Choose a picture."));
        QVERIFY(s.failed());
        QCOMPARE(s.hint(), QStringLiteral("“logo.png” can’t be read: Permission denied. Choose a picture."));
        QCOMPARE(s.work(), before);
        s.imported(std::nullopt);
        QCOMPARE(s.hint(), garagetext::badgeFailedHint);
        // Puts the studio back into the failed state, so that the checks after the import show a
        // success clearing both the flag and the hint.
        s.unreadable(garagetext::badgeChosenFolder);
        KitDecal square;
        square.pixels[0] = true;
        s.imported(square);
        QVERIFY(!s.failed());
        QCOMPARE(s.hint(), garagetext::badgeHint);
        QVERIFY(s.selected().isEmpty());
        QCOMPARE(inkCount(s), 1);
    }

    void studioInQuick()
    {
        BadgeStudioModel model;
        RiderKit kit;
        // One mask in the kit is enough to make the reuse row show; the logo being edited is
        // itself empty, so the button starts as "remove".
        kit.design = RiderKit::Design{{"helmetLogo", maskOf({33, 34, 35, 66, 99})}};
        model.open(QString(), kit);
        // After the models it shows, so that it goes first.
        const auto owned = garageForm();
        QuickForm &form = *owned;
        QVERIFY(form.load("BadgeEditor { x: 10; y: 10 }", {{"model", QVariant::fromValue(&model)}}, {415, 500}));
        QVERIFY(form.find("reuseRow")->isVisible());
        QCOMPARE(form.find("finishButton")->property("text").toString(), garagetext::removeLogo);

        // Start from a preset, then draw a stroke across it.
        form.click("preset_Peak");
        QCOMPARE(model.selected(), QStringLiteral("Peak"));
        QQuickItem *grid = form.find("grid");
        // At 7 points a cell, y 200 falls in row 28 and x runs from column 0 (3 / 7) to column 31
        // (220 / 7), so the drag should ink cells 896 to 927.
        const QPoint a = grid->mapToScene(QPointF(3, 200)).toPoint(), b = grid->mapToScene(QPointF(220, 200)).toPoint();
        QTest::mousePress(form.window.get(), Qt::LeftButton, {}, a);
        // The moves are about 27 points apart, nearly four cells, so the row is complete only if
        // the studio fills in between them.
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(form.window.get(), a + (b - a) * i / 8);
        QTest::mouseRelease(form.window.get(), Qt::LeftButton, {}, b);
        QVERIFY(pm::test::waitForLayout(form.window.get()));
        QVERIFY(model.selected().isEmpty());
        for (int c = 0; c < 32; ++c)
            QVERIFY2(model.studio().work()[std::size_t(28 * 32 + c)], qPrintable(QString::number(c)));
        QCOMPARE(form.find("finishButton")->property("text").toString(), garagetext::useLogo);
        QVERIFY(form.shot("logo-studio"));

        // A picture that is not one: the rose hint, the grid unchanged.
        QTemporaryDir dir;
        // This file exists and opens but holds no image, which leads to the general hint; the
        // missing file further down gets a message with its name. The import is given a file URL
        // here and plain paths later, and takes both.
        QFile bad(dir.filePath("bad.png"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        const QByteArray before = model.work();
        model.importFile(QUrl::fromLocalFile(bad.fileName()).toString());
        QVERIFY(model.failed());
        QCOMPARE(model.work(), before);
        QCOMPARE(model.hint(), garagetext::badgeFailedHint);
        QVERIFY(form.shot("logo-studio-failed-import"));
        // A file that can't be read is named, with why; the grid stays.
        model.importFile(dir.filePath("gone.png"));
        QVERIFY(model.failed());
        QCOMPARE(model.hint(), QStringLiteral("“gone.png” can’t be read: No such file or directory. Choose a picture."));
        QCOMPARE(form.find("hint")->property("text").toString(), model.hint());
        QCOMPARE(model.work(), before);
        // A transparent picture with a square.
        QImage picture(64, 64, QImage::Format_ARGB32);
        // A new QImage's pixels are uninitialised, so the background must be filled before the
        // square is drawn.
        picture.fill(Qt::transparent);
        // The painter is a temporary: it ends with this statement, so the picture is finished
        // before it is saved.
        QPainter(&picture).fillRect(16, 16, 32, 32, Qt::black);
        QVERIFY(picture.save(dir.filePath("mark.png")));
        model.importFile(dir.filePath("mark.png"));
        QVERIFY(!model.failed());

        // Finishing both applies and dismisses, cancelling just dismisses; so after the two clicks
        // applied stays at 1 while dismissed reaches 2.
        QSignalSpy applied(&model, &BadgeStudioModel::applied);
        QSignalSpy dismissed(&model, &BadgeStudioModel::dismissRequested);
        form.click("finishButton");
        QCOMPARE(applied.size(), 1);
        QVERIFY(applied.first().first().toString().startsWith("mask:"));
        QCOMPARE(dismissed.size(), 1);
        form.click("cancelButton");
        QCOMPARE(applied.size(), 1);
        QCOMPARE(dismissed.size(), 2);
        // first() must not be called on an empty list, so the message is picked by the same
        // condition.
        QVERIFY2(form.warnings.isEmpty(), form.warnings.isEmpty() ? "" : qPrintable(form.warnings.first().toString()));
    }
};

QTEST_MAIN(TestBadgeStudio)
#include "tst_badge_studio.moc"

// The ride overlay's layer rules and the HUD's placement rules that depend on the session.
#include "hud/CardRules.h"
#include "hud/RideLayers.h"
#include "ui/Palette.h"

#include <QSignalSpy>
#include <QTest>

using namespace pm::hud;

namespace {

// A state from a list of flags: d desktop, p panel open, c career sheet, g garage tab,
// r result, u uses control, s spinning up, z paused, m minimal, f feedback, x problem.
OverlayState state(const char *flags)
{
    OverlayState s;
    for (const char *c = flags; *c; ++c) {
        switch (*c) {
        case 'd': s.desktopActive = true; break;
        case 'p': s.panelOpen = true; break;
        case 'c': s.panelOpen = s.careerPanel = true; break;
        case 'g': s.garageTab = true; break;
        case 'r': s.result = true; break;
        case 'u': s.usesControl = true; break;
        case 's': s.spinningUp = true; break;
        case 'z': s.paused = true; break;
        case 'm': s.minimal = true; break;
        case 'f': s.feedback = true; break;
        case 'x': s.problem = true; break;
        }
    }
    return s;
}

} // namespace

class TestRideLayers : public QObject
{
    Q_OBJECT

private slots:
    void layers_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("main");
        QTest::addColumn<bool>("dim");
        QTest::addColumn<bool>("gate");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<bool>("feedback");
        QTest::addColumn<bool>("problem");
        const int nothing = int(MainLayer::nothing), hud = int(MainLayer::hud), garage = int(MainLayer::garage),
                  career = int(MainLayer::career), setup = int(MainLayer::setup), finish = int(MainLayer::finish);
        // Desktop mode hides everything, whatever else is set.
        QTest::newRow("desktop") << "d" << nothing << false << false << false << false << false;
        QTest::newRow("desktop hides gate, toast, banner, sheet and result")
            << "dpruszfx" << nothing << false << false << false << false << false;
        QTest::newRow("desktop with the career garage") << "dcgr" << nothing << false << false << false << false << false;
        // The HUD while no sheet and no result.
        QTest::newRow("riding") << "" << hud << false << false << false << false << false;
        QTest::newRow("riding paused in minimal mode") << "zm" << hud << false << false << false << false << false;
        QTest::newRow("feedback and problem over the HUD") << "fx" << hud << false << false << false << true << true;
        // A sheet: the setup panel over the dim colour.
        QTest::newRow("sheet") << "p" << setup << true << false << false << false << false;
        QTest::newRow("garage tab without the career sheet is no garage") << "pg" << setup << true << false << false << false << false;
        // A result beats every sheet but the career.
        QTest::newRow("result") << "r" << finish << true << false << false << false << false;
        QTest::newRow("result beats a sheet") << "pr" << finish << true << false << false << false << false;
        QTest::newRow("career beats a result") << "cr" << career << true << false << false << false << false;
        QTest::newRow("career garage beats a result") << "cgr" << garage << true << false << false << false << false;
        QTest::newRow("career") << "c" << career << true << false << false << false << false;
        QTest::newRow("career garage") << "cg" << garage << true << false << false << false << false;
        // The start gate appears under control with no sheet, even over a result.
        QTest::newRow("under control") << "u" << hud << false << true << false << false << false;
        QTest::newRow("under control spinning up") << "us" << hud << false << true << true << false << false;
        QTest::newRow("spinning up while paused: no hint") << "usz" << hud << false << true << false << false << false;
        QTest::newRow("spinning up without control: no gate") << "s" << hud << false << false << false << false << false;
        QTest::newRow("under control with a result") << "ur" << finish << true << true << false << false << false;
        QTest::newRow("under control with a sheet: no gate") << "up" << setup << true << false << false << false << false;
        QTest::newRow("under control with the career: no gate") << "uc" << career << true << false << false << false << false;
        QTest::newRow("feedback and problem over a sheet") << "pfx" << setup << true << false << false << true << true;
    }
    void layers()
    {
        QFETCH(QString, flags);
        QFETCH(int, main);
        QFETCH(bool, dim);
        QFETCH(bool, gate);
        QFETCH(bool, hint);
        QFETCH(bool, feedback);
        QFETCH(bool, problem);
        const OverlayLayers l = overlayLayers(state(qPrintable(flags)));
        QCOMPARE(int(l.main), main);
        QCOMPARE(l.dim, dim);
        QCOMPARE(l.startGate, gate);
        QCOMPARE(l.spinUpHint, hint);
        QCOMPARE(l.feedback, feedback);
        QCOMPARE(l.problem, problem);
    }

    void gatePadding()
    {
        QCOMPARE(overlayLayers(state("u")).gatePadding, 94.0);
        QCOMPARE(overlayLayers(state("um")).gatePadding, 32.0);
    }

    void trafficPadding_data()
    {
        QTest::addColumn<bool>("usesControl");
        QTest::addColumn<bool>("minimal");
        QTest::addColumn<double>("bottom");
        QTest::newRow("control, minimal") << true << true << 82.0;
        QTest::newRow("control, cards") << true << false << 144.0;
        QTest::newRow("no control, minimal") << false << true << 24.0;
        QTest::newRow("no control, cards") << false << false << 107.0;
    }
    void trafficPadding()
    {
        QFETCH(bool, usesControl);
        QFETCH(bool, minimal);
        QFETCH(double, bottom);
        QCOMPARE(trafficPromptBottom(usesControl, minimal), bottom);
    }

    void garageFrame_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QSizeF>("frame");
        QTest::newRow("small window") << QSizeF(940, 632) << QSizeF(908, 604);
        QTest::newRow("large window") << QSizeF(1600, 1000) << QSizeF(1220, 774);
        QTest::newRow("wide and low") << QSizeF(1600, 700) << QSizeF(1220, 672);
    }
    void garageFrame()
    {
        QFETCH(QSizeF, window);
        QFETCH(QSizeF, frame);
        QCOMPARE(RideLayers::garageFrame(window.width(), window.height()), frame);
    }

    // A banner 400 × 60 in a 1000 × 800 window: centred across it, its centre at 200 unless it
    // would lie on a rectangle to keep clear; then 8 above that where there is room, else 8 below
    // it and below whatever lies there in turn.
    void bannerCentre_data()
    {
        using Rects = QList<QRectF>;
        QTest::addColumn<Rects>("keepClear");
        QTest::addColumn<double>("centre");
        QTest::newRow("nothing to keep clear") << Rects{} << 200.0;
        QTest::newRow("a card beside it") << Rects{{20, 20, 280, 300}} << 200.0;
        QTest::newRow("a card that ends where it begins") << Rects{{250, 20, 500, 150}} << 200.0;
        QTest::newRow("a header with room above") << Rects{{100, 180, 800, 60}} << 142.0;
        QTest::newRow("a header just too high for it") << Rects{{100, 75, 800, 150}} << 263.0;
        QTest::newRow("a card along the top") << Rects{{20, 20, 320, 200}} << 258.0;
        QTest::newRow("below one card, on another, below that")
            << Rects{{20, 20, 320, 200}, {20, 230, 320, 50}} << 318.0;
        QTest::newRow("room above, but taken") << Rects{{100, 180, 800, 60}, {300, 120, 100, 10}} << 278.0;
    }
    void bannerCentre()
    {
        using Rects = QList<QRectF>;
        QFETCH(Rects, keepClear);
        QFETCH(double, centre);
        QCOMPARE(pm::hud::bannerCentre({1000, 800}, {400, 60}, keepClear), centre);
    }

    // The same banner over a dimmed screen whose card lies at `card`: a quarter down where that
    // leaves the card clear, else just above the card, else at the top of the window, with the
    // screen's layout moved under it and shrunk only as far as the card needs to fit between the
    // banner and the window's foot, 8 from each.
    void bannerOverScreen_data()
    {
        QTest::addColumn<QRectF>("card");
        QTest::addColumn<double>("centre");
        QTest::addColumn<QRectF>("frame");
        const QRectF whole(0, 0, 1000, 800);
        QTest::newRow("a small card") << QRectF(300, 300, 400, 300) << 200.0 << whole;
        QTest::newRow("room above the card") << QRectF(86, 95, 828, 610) << 57.0 << whole;
        // Under the banner (8 + 60 + 8 from the top) 716 are left: the card moves down whole.
        QTest::newRow("no room above, the card fits under it")
            << QRectF(86, 20, 828, 600) << 38.0 << QRectF(0, 114, 1000, 800);
        const double s = 716.0 / 720;
        QTest::newRow("no room above, the card shrinks")
            << QRectF(86, 40, 828, 720) << 38.0 << QRectF((1000 - s * 1000) / 2, 76 - s * 40, s * 1000, s * 800);
    }
    void bannerOverScreen()
    {
        QFETCH(QRectF, card);
        QFETCH(double, centre);
        QFETCH(QRectF, frame);
        const pm::hud::ScreenBanner placed = pm::hud::bannerOverScreen({1000, 800}, {400, 60}, card);
        QCOMPARE(placed.centre, centre);
        QCOMPARE(placed.frame, frame);
        // The card as drawn in the frame lies clear of the banner and inside the window.
        const double scale = frame.width() / 1000;
        const QRectF drawn(frame.x() + scale * card.x(), frame.y() + scale * card.y(), scale * card.width(),
                           scale * card.height());
        QVERIFY(drawn.top() >= centre + 30 + 8 - 1e-9);
        QVERIFY(drawn.bottom() <= 800 - 8 + 1e-9);
    }

    // The model announces only real changes; the dim colour is the background at 46 %.
    void modelAnnouncesChanges()
    {
        RideLayers layers;
        QSignalSpy changed(&layers, &RideLayers::changed);
        layers.update(state(""));
        QCOMPARE(changed.count(), 0);
        layers.update(state("pr"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(layers.main(), RideLayers::Finish);
        layers.update(state("pr"));
        QCOMPARE(changed.count(), 1);
        const QColor dim = RideLayers::dimColor();
        QCOMPARE(dim.rgb(), pm::ui::Palette::background().rgb());
        QCOMPARE(qRound(dim.alphaF() * 100), 46);
    }
};

QTEST_GUILESS_MAIN(TestRideLayers)
#include "tst_ridelayers.moc"

// The kit studio's stills rendered off screen under Mesa: sizes, the one-image cache, pictures
// that are not blank, and the blank image without a renderer. The three stills are written to
// the build folder's studio-shots for a look.

#include "screens/KitStudio.h"
#include "scene/gl/OffscreenScene.h"

#include <QDir>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSet>
#include <QTest>

using namespace pm;

namespace {

// A kit that differs from the default one in finish, colours and paint flag, so the cache test can
// switch between the two and see a new render.
RiderKit paintedKit()
{
    RiderKit kit;
    kit.jersey = RiderKit::Finish::violet;
    kit.design = RiderKit::Design{{"jerseyColor", "#4833A9"}, {"frameColor", "#FF5B28"}};
    kit.factoryPaint = false;
    return kit;
}

// Distinct colours among opaque pixels, sampled on a grid.
int colours(const QImage &image)
{
    // A step of 7 takes 150 × 150 points from a 1050 × 1050 image, enough to tell a picture from a
    // blank one without reading every pixel. Transparent pixels are left out, so an empty image
    // gives 0.
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 0)
                seen.insert(p);
        }
    return int(seen.size());
}

} // namespace

class TestKitStudio : public QObject
{
    Q_OBJECT

private slots:
    // The surface format has to be set before the first studio creates its context, so it is done
    // once ahead of all tests.
    void initTestCase() { setSceneSurfaceFormat(); }

    // The width stays at 1050 and the height is 1050 / aspect, rounded: 1050 / 0.45 = 2333.3 gives
    // 2333.
    void sizes_data()
    {
        QTest::addColumn<double>("aspect");
        QTest::addColumn<int>("height");
        QTest::newRow("square") << 1.0 << 1050;
        QTest::newRow("wide") << 2.0 << 525;
        QTest::newRow("tall") << 0.45 << 2333;
    }
    void sizes()
    {
        QFETCH(double, aspect);
        QFETCH(int, height);
        KitStudio studio;
        const QImage image = studio.render(RiderKit{}, RiderBody::standard(), false, StudioFocus::full, 1.52, aspect);
        QCOMPARE(image.size(), QSize(1050, height));
        QVERIFY(colours(image) > 50);
    }

    void cache()
    {
        KitStudio studio;
        const RiderKit kit = paintedKit();
        const QImage first = studio.render(kit, RiderBody::standard(), false, StudioFocus::full, 1.0, 1.0);
        const QImage again = studio.render(kit, RiderBody::standard(), false, StudioFocus::full, 1.0, 1.0);
        // Images with equal cache keys share the same pixel data, so this shows that the stored
        // image was handed out. The render count below confirms that nothing was drawn again.
        QCOMPARE(again.cacheKey(), first.cacheKey());
        QCOMPARE(studio.renderCount(), 1);

        // Any change renders again: the azimuth by the least amount, the focus, the flag, the
        // body, the kit and the size.
        studio.render(kit, RiderBody::standard(), false, StudioFocus::full, std::nextafter(1.0, 2.0), 1.0);
        QCOMPARE(studio.renderCount(), 2);
        studio.render(kit, RiderBody::standard(), false, StudioFocus::bars, std::nextafter(1.0, 2.0), 1.0);
        QCOMPARE(studio.renderCount(), 3);
        studio.render(kit, RiderBody::standard(), true, StudioFocus::bars, std::nextafter(1.0, 2.0), 1.0);
        QCOMPARE(studio.renderCount(), 4);
        RiderBody taller = RiderBody::standard();
        taller.stature *= 1.05f;
        studio.render(kit, taller, true, StudioFocus::bars, std::nextafter(1.0, 2.0), 1.0);
        QCOMPARE(studio.renderCount(), 5);
        studio.render(RiderKit{}, taller, true, StudioFocus::bars, std::nextafter(1.0, 2.0), 1.0);
        QCOMPARE(studio.renderCount(), 6);
        studio.render(RiderKit{}, taller, true, StudioFocus::bars, std::nextafter(1.0, 2.0), 2.0);
        QCOMPARE(studio.renderCount(), 7);
    }

    void stillViews()
    {
        QCOMPARE(KitStudio::stillView("jersey"), (KitStudio::StillView{StudioFocus::jersey, 0.08, false}));
        QCOMPARE(KitStudio::stillView("rider"), (KitStudio::StillView{StudioFocus::head, 2.58, false}));
        QCOMPARE(KitStudio::stillView("bike"), (KitStudio::StillView{StudioFocus::full, 1.52, true}));
        // Names are matched with their case, so "Jersey" is unknown and gets the full view. That
        // differs from "bike" by the last flag.
        QCOMPARE(KitStudio::stillView("Jersey"), (KitStudio::StillView{StudioFocus::full, 1.52, false}));
        QCOMPARE(KitStudio::stillView(""), (KitStudio::StillView{StudioFocus::full, 1.52, false}));
    }

    void stillsAreNotBlank()
    {
        KitStudio studio;
        const QString folder = QDir::currentPath() + "/studio-shots";
        // QFile::open does not create missing folders, so the folder has to exist before the first
        // picture is written.
        QDir().mkpath(folder);
        QList<QImage> images;
        for (const QString view : {"jersey", "rider", "bike"}) {
            const auto png = studio.still(paintedKit(), view, RiderBody::standard());
            QVERIFY(png);
            // These are the first four bytes of the PNG signature. The escape ends before the P,
            // which is not a hex digit.
            QVERIFY(png->startsWith("\x89PNG"));
            QImage image;
            QVERIFY(image.loadFromData(*png, "PNG"));
            // A still takes no aspect and comes out square.
            QCOMPARE(image.size(), QSize(1050, 1050));
            QVERIFY2(colours(image) > 200, qPrintable(view));
            images << image;
            QFile file(folder + "/" + view + ".png");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(*png);
        }
        // Three different framings give three different pictures.
        QVERIFY(images[0] != images[1] && images[1] != images[2] && images[0] != images[2]);
    }

    void withoutRenderer()
    {
        // The factory hands over a null context, which stands for a machine where no OpenGL
        // context can be had.
        KitStudio studio([] { return std::unique_ptr<QOpenGLContext>(); });
        const QImage image = studio.render(RiderKit{}, RiderBody::standard(), false, StudioFocus::full, 1.52, 2.0);
        QCOMPARE(image.size(), QSize(1050, 525));
        // The image keeps the size asked for but has no opaque pixel, so callers can lay it out as
        // usual.
        QCOMPARE(colours(image), 0);
        // A still is delivered without a renderer too, as a valid PNG of the normal size and not
        // as an empty result.
        const auto png = studio.still(RiderKit{}, "bike", RiderBody::standard());
        QVERIFY(png);
        QImage back;
        QVERIFY(back.loadFromData(*png, "PNG"));
        QCOMPARE(back.size(), QSize(1050, 1050));
    }
};

QTEST_MAIN(TestKitStudio)
#include "tst_kitstudio.moc"

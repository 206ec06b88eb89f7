/*
 * Compares the lettering that the bike mesh uses by default with the bitmaps of the kit's text
 * renderer, first text by text and then on a whole bike. The bike is built once with the default
 * source and once with a source wired by hand to the renderer, and the two must match vertex for
 * vertex. A third build with blank text shows that the names really add geometry.
 */
#include "BikeTestKits.h"
#include "bike/BikeMesh.h"
#include "kit/KitDecal.h"

#include <QTest>

using namespace pm;
using namespace bike_test;

namespace {

// Equal width and equal cells also mean an equal number of rows, so the shape needs no check of
// its own.
bool sameCells(const BikeDecal &b, const KitDecal &k)
{
    return b.width == k.width && b.cells == k.pixels;
}

bool sound(const WorldMesh &m)
{
    for (const WorldVertex &v : m.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)
            || (v.normal[0] == 0 && v.normal[1] == 0 && v.normal[2] == 0))
            return false;
    // Vertices form a plain triangle list, so a remainder means that a triangle was cut short.
    return m.vertices.size() % 3 == 0;
}

} // namespace

// With a GUI application, the bike's printed texts (frame and top-tube names, crank and
// derailleur words) come from the garage's lettering renderer.
class TestBikeLettering : public QObject
{
    Q_OBJECT
private slots:
    void standardSourcePrintsWithTheFont_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("frame name") << "Moreau Racing";
        QTest::newRow("groupset word") << "DURA-ACE";
        QTest::newRow("derailleur") << "AXS";
        QTest::newRow("mixed case") << "Di2";
        QTest::newRow("race number") << "42";
        QTest::newRow("empty") << "";
    }

    void standardSourcePrintsWithTheFont()
    {
        QFETCH(QString, text);
        // Checked first, so that a process unable to render text fails here and not in the bitmap
        // comparison.
        QVERIFY(KitDecal::canPrintText());
        const BikeDecal d = BikeMesh::fallbackDecals().printedText(text);
        QVERIFY(sameCells(d, KitDecal::printedText(text)));
        // Not the 7-row block font.
        if (!text.isEmpty())
            QVERIFY(d.rows() > 7);
    }

    void bikeUsesTheLettering()
    {
        const RiderKit kit = kitFor(ClubBike::huso, {{"frameName", "Moreau"}, {"topTubeName", "ANNA"},
                                                     {"groupset", "SRAM RED AXS"}});
        BikeDecalSource font;
        font.printedText = [](const QString &t) {
            const KitDecal k = KitDecal::printedText(t);
            BikeDecal d;
            d.width = k.width;
            d.cells = k.pixels;
            return d;
        };
        // The logo stays the default one, so only printed text could make the two meshes differ.
        font.logo = BikeMesh::fallbackDecals().logo;
        const WorldMesh standard = BikeMesh::buildBike(kit);
        const WorldMesh explicitFont = BikeMesh::buildBike(kit, std::nullopt, &font);
        QVERIFY(standard.vertices == explicitFont.vertices);
        QVERIFY(sound(standard));

        // Without lettering the frame has fewer quads: the names are drawn.
        BikeDecalSource blank = font;
        blank.printedText = [](const QString &) { return BikeDecal{}; };
        const WorldMesh unlettered = BikeMesh::buildBike(kit, std::nullopt, &blank);
        QCOMPARE_GT(standard.size(), unlettered.size());
    }
};

// QTEST_MAIN creates the application object that Qt needs before fonts can be used.
QTEST_MAIN(TestBikeLettering)
#include "tst_bikelettering.moc"

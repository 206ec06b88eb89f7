#include "ui/BlockGraph.h"
#include "ui/BrandLogo.h"
#include "ui/ClockText.h"
#include "ui/FakeFilePicker.h"
#include "ui/FileFolders.h"
#include "ui/FilePicker.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Palette.h"
#include "ui/PowerZone.h"
#include "support/QuickHarness.h"
#include "support/FieldStart.h"
#include "support/FileDialogs.h"
#include "support/FolderContents.h"
#include "support/QuickItems.h"

#include <QDir>
#include <QPointer>
#include <QFile>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QFontInfo>
#include <QRawFont>
#include <QTextLayout>
#include <QtQml/qqmlextensionplugin.h>
#include <QRectF>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <sys/stat.h>
#include <cmath>
#include <limits>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)

using namespace pm::ui;

namespace {

// A window whose QML (`inside`, after the window's own properties on line 3) holds a file dialog:
// its engine's folders kept in settings of their own, its dialogs asked through a fake picker,
// which the folders let go of before it goes.
struct DialogWindow
{
    QTemporaryDir settingsFolder;
    QSettings settings{settingsFolder.filePath("settings.ini"), QSettings::IniFormat};
    pm::test::QuickHarness ui;
    FakeFilePicker picker;

    bool open(const QByteArray &inside)
    {
        if (!ui.open("import QtQuick\nimport Pedalmoor.Ui as Ui\nWindow { width: 400; height: 300; " + inside + " }", {}))
            return false;
        folders()->setSettings(&settings);
        folders()->setPicker(&picker);
        return true;
    }
    FileFolders *folders() { return FileFolders::of(ui.engine); }
    QObject *dialog() const { return ui.window->property("dialog").value<QObject *>(); }
    ~DialogWindow() { folders()->setPicker(nullptr); }
};

} // namespace

class TestUi : public QObject
{
    Q_OBJECT

private:
    QQmlEngine *engine = nullptr;
    pm::test::QuickWarnings warnings;

    // Creates a QML snippet that imports the style module; fails on any QML warning.
    std::unique_ptr<QObject> create(const QByteArray &qml)
    {
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport Pedalmoor.Ui as Ui\n" + qml, QUrl("qrc:/test/Snippet.qml"));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errors();
        return object;
    }

private slots:
    void initTestCase()
    {
        Fonts::load();
        engine = new QQmlEngine(this);
        engine->addImportPath("qrc:/");
        warnings.watch(engine);
    }
    void cleanup() { warnings.verify(__FILE__, __LINE__); }
    // A warning while the engine goes fails the program.
    void cleanupTestCase()
    {
        warnings.teardown([this] { delete std::exchange(engine, nullptr); }, __FILE__, __LINE__);
    }

    // The panel field keeps its 37 height whatever the font, and shows no bezel of its own.
    void panelField()
    {
        auto field = create("Ui.PanelField { font.pixelSize: 30; text: \"Tempo\"; width: 160 }");
        QVERIFY(field);
        auto *item = qobject_cast<QQuickItem *>(field.get());
        QCOMPARE(item->height(), 37.0);
        QCOMPARE(item->property("leftPadding").toDouble(), 12.0);
        QCOMPARE(item->property("rightPadding").toDouble(), 12.0);
        auto *background = item->property("background").value<QQuickItem *>();
        QVERIFY(background);
        QCOMPARE(background->property("radius").toDouble(), 8.0);
        QCOMPARE(background->property("color").value<QColor>(), Palette::tint(Palette::background(), 0.7));
    }

    // A panel field that is not being edited shows the start of its text, whether the text came
    // from its owner or from the rider's typing, and still after the field is narrowed; while
    // typed in, it follows the cursor to the end. A text its owner sets while the rider's cursor
    // is in it shows its start too, and typing on follows the cursor again.
    void panelFieldShowsItsStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wide");
        pm::test::addLongNames(30);
    }
    void panelFieldShowsItsStart()
    {
        QFETCH(QString, name);
        QFETCH(bool, wide);
        pm::test::QuickHarness ui;
        QVERIFY(ui.open("import QtQuick\nimport Pedalmoor.Ui as Ui\n"
                        "Window { id: w; width: 400; height: 140; property string name\n"
                        "  Ui.PanelField { objectName: \"given\"; width: 200; text: w.name }\n"
                        "  Ui.PanelField { objectName: \"typed\"; y: 50; width: 200 } }",
                        {{"name", name}}));
        QQuickItem *given = ui.item("given");
        QQuickItem *typed = ui.item("typed");
        QVERIFY(given && typed);
        QCOMPARE(pm::test::overflows(given), wide);
        QCOMPARE(pm::test::startShown(given), QString());

        ui.type("typed", name);
        QCOMPARE(typed->property("text").toString(), name);
        if (wide) // being edited, it shows the cursor at the end
            QVERIFY2(pm::test::firstCharacterX(typed) < typed->property("leftPadding").toReal(),
                     qPrintable(QStringLiteral("the first character at %1").arg(pm::test::firstCharacterX(typed))));
        pm::test::leave(typed);
        QCOMPARE(pm::test::startShown(typed), QString());

        given->setWidth(120);
        typed->setWidth(120);
        QCOMPARE(pm::test::startShown(given), QString());
        QCOMPARE(pm::test::startShown(typed), QString());

        // The cursor at the end of the owner's text, which then gives another.
        ui.click(given);
        QTest::keyClick(ui.window.get(), Qt::Key_End);
        QVERIFY(given->hasActiveFocus());
        const QList<pm::test::LongName> names = pm::test::longNames(30);
        const QString other = names.at((QTest::currentDataTag() == QByteArray(names.first().tag)) ? 1 : 0).name;
        QVERIFY(other != name);
        ui.window->setProperty("name", other);
        QCOMPARE(given->property("text").toString(), other);
        QVERIFY(given->hasActiveFocus());
        QCOMPARE(pm::test::startDrawn(given), QString());
        QTest::keyClick(ui.window.get(), Qt::Key_End);
        QTest::keyClick(ui.window.get(), 'x');
        QCOMPARE(given->property("text").toString(), other + u'x');
        if (wide)
            QVERIFY2(pm::test::firstCharacterX(given) < given->property("leftPadding").toReal(),
                     qPrintable(QStringLiteral("the first character at %1").arg(pm::test::firstCharacterX(given))));
    }

    // The field being edited stays so while its window is away: the cursor is where the rider
    // left it when the window comes back. Leaving it later shows its start, whatever brought the
    // focus to it.
    void panelFieldKeepsItsCursorWhileTheWindowIsAway()
    {
        const QString name = pm::test::longNames(30).first().name;
        pm::test::QuickHarness ui;
        QVERIFY(ui.open("import QtQuick\nimport Pedalmoor.Ui as Ui\n"
                        "Window { width: 400; height: 140; Ui.PanelField { objectName: \"typed\"; width: 200 } }", {}));
        QQuickItem *typed = ui.item("typed");
        QVERIFY(typed);
        ui.type("typed", name);
        QCOMPARE(typed->property("cursorPosition").toInt(), name.size());

        // The window system's word that the window went to the back, and came back (the test's
        // display has no window manager to move the activation).
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(ui.window.get(), &away);
        QVERIFY(!typed->hasActiveFocus());
        QCOMPARE(typed->property("cursorPosition").toInt(), name.size());
        QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(ui.window.get(), &back);
        QVERIFY(typed->hasActiveFocus());
        QCOMPARE(typed->property("cursorPosition").toInt(), name.size());
        pm::test::leave(typed);
        QCOMPARE(pm::test::startShown(typed), QString());
    }

    // The switch is as wide as its track plus padding, with or without a label, so a switch
    // anchored to a card's right edge keeps its whole track inside the card.
    void toggleHoldsItsTrack_data()
    {
        QTest::addColumn<QByteArray>("props");
        QTest::addColumn<qreal>("track");
        QTest::newRow("bare") << QByteArray() << 40.0;
        QTest::newRow("bare small") << QByteArray("small: true") << 32.0;
        QTest::newRow("labelled") << QByteArray("text: \"Share\"") << 40.0;
    }
    void toggleHoldsItsTrack()
    {
        QFETCH(QByteArray, props);
        QFETCH(qreal, track);
        auto toggle = create("Ui.Toggle { objectName: \"t\"; " + props + " }");
        QVERIFY(toggle);
        auto *item = qobject_cast<QQuickItem *>(toggle.get());
        auto *indicator = item->property("indicator").value<QQuickItem *>();
        QVERIFY(indicator);
        QCOMPARE(indicator->width(), track);
        QVERIFY2(item->width() >= indicator->x() + indicator->width() + item->property("rightPadding").toReal(),
                 qPrintable(QStringLiteral("width %1, track ends at %2").arg(item->width()).arg(indicator->x() + indicator->width())));
    }

    void powerZone_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("zone");
        QTest::newRow("0.5499") << 0.5499 << 0;
        QTest::newRow("0.55 on the threshold") << 0.55 << 1;
        QTest::newRow("0.8999") << 0.8999 << 2;
        QTest::newRow("0.90") << 0.90 << 3;
        QTest::newRow("1.05") << 1.05 << 4;
        QTest::newRow("1.4999") << 1.4999 << 5;
        QTest::newRow("1.50") << 1.50 << 6;
        QTest::newRow("3.0") << 3.0 << 6;
        QTest::newRow("negative") << -0.3 << 0;
        QTest::newRow("+inf (FTP 0)") << std::numeric_limits<double>::infinity() << 6;
        QTest::newRow("NaN (0 W, FTP 0)") << std::nan("") << 6;
    }
    void powerZone()
    {
        QFETCH(double, ratio);
        QFETCH(int, zone);
        QCOMPARE(pm::ui::powerZone(ratio), zone);
        QCOMPARE(Palette::zoneLabel(ratio), QStringLiteral("Z%1").arg(zone + 1));
        QCOMPARE(Palette::zoneColor(ratio), Palette::zones().at(zone));
    }

    // Hours and minutes in the reader's format, never the seconds some short formats carry.
    void hoursAndMinutes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("C") << "C" << "12:29";
        QTest::newRow("en_US") << "en_US" << "12:29\u202fPM";
        QTest::newRow("de_DE") << "de_DE" << "12:29";
        QTest::newRow("fi_FI") << "fi_FI" << "12.29";
    }
    void hoursAndMinutes()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        const QString shown = pm::ui::hoursAndMinutes(QTime(12, 29, 46), QLocale(locale));
        // Some CLDR versions put a narrow no-break space before the day period, others a plain one.
        QCOMPARE(QString(shown).replace(QChar(0x202f), QLatin1Char(' ')), text.replace(QChar(0x202f), QLatin1Char(' ')));
    }

    void palette()
    {
        QCOMPARE(Palette::zones().size(), 7);
        QCOMPARE(Palette::zones().at(2), Palette::mint());
        QCOMPARE(Palette::zones().at(4), Palette::accent());
        for (const QColor &c : Palette::zones())
            QCOMPARE(c.alpha(), 255);
        QCOMPARE(Palette::background(), QColor::fromRgbF(0.045f, 0.085f, 0.15f));
        QCOMPARE(Palette::line().alpha(), qRound(0.13 * 255));
        QCOMPARE(Palette::tint(Palette::accent(), 0.14).alpha(), qRound(0.14 * 255));
        // The singleton reads the same colours in QML (qualified, since QtQuick has a Palette too).
        auto obj = create("QtObject { property color bg: Ui.Palette.background; property int zones: Ui.Palette.zones.length }");
        QVERIFY(obj);
        QCOMPARE(obj->property("bg").value<QColor>(), Palette::background());
        QCOMPARE(obj->property("zones").toInt(), 7);
    }

    // The colour of each role a rule picks, as the screens painted it when the rules chose colours.
    void tones_data()
    {
        QTest::addColumn<int>("tone");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("accent") << int(Tone::accent) << Palette::accent();
        QTest::newRow("mint") << int(Tone::mint) << Palette::mint();
        QTest::newRow("rose") << int(Tone::rose) << Palette::rose();
        QTest::newRow("muted") << int(Tone::muted) << Palette::muted();
        QTest::newRow("gold") << int(Tone::gold) << QColor::fromRgbF(1, 0.79f, 0.3f);
        QTest::newRow("light") << int(Tone::light) << QColor(Qt::white);
        QTest::newRow("lilac") << int(Tone::lilac) << Palette::lilac();
        for (int zone = 0; zone < pm::ui::zoneCount; ++zone)
            QTest::addRow("zone%d", zone + 1) << int(pm::ui::zoneTone(zone)) << Palette::zones().at(zone);
    }
    void tones()
    {
        QFETCH(int, tone);
        QFETCH(QColor, colour);
        QCOMPARE(Palette::colour(Tone(tone)), colour);
        QCOMPARE(Palette::colour(Shade(Tone(tone))), colour);
    }

    void dataShades()
    {
        QCOMPARE(Palette::colour(Shade(0xFF8000u)), QColor(255, 128, 0));
        QCOMPARE(Palette::opaque(0x0000FFu), QColor(0, 0, 255));
        QCOMPARE(Palette::opaque(0xFF123456u).alpha(), 255);
    }

    // The named colours of the controls' window and the coast picture, as the screens read them.
    void namedColours_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::newRow("windowFill") << "#161e2c";
        QTest::newRow("ink") << "#eceff5";
        QTest::newRow("fieldFill") << "#101826";
        QTest::newRow("buttonFill") << "#222c3e";
        QTest::newRow("bevelLight") << "#2a3548";
        QTest::newRow("bevelMid") << "#1a2232";
        QTest::newRow("bevelDark") << "#0e1420";
        QTest::newRow("bevelShadow") << "#000000";
        QTest::newRow("coastSkyTop") << "#418fae";
        QTest::newRow("coastSkyHorizon") << "#ffc270";
        QTest::newRow("coastSun") << "#ffdf85";
        QTest::newRow("coastFarHills") << "#637b98";
        QTest::newRow("coastHeadland") << "#315069";
        QTest::newRow("coastSea") << "#347e90";
        QTest::newRow("coastSeaGlint") << "#80cec3";
        QTest::newRow("coastCliff") << "#1d3f57";
        QTest::newRow("coastShore") << "#102c44";
    }
    void namedColours()
    {
        QFETCH(QString, hex);
        Palette palette;
        const QColor colour = palette.property(QTest::currentDataTag()).value<QColor>();
        QCOMPARE(colour.name(), hex);
        QCOMPARE(colour.alpha(), 255);
    }

    void icons()
    {
        for (const char *name : {"bicycle", "heart.fill", "plus.forwardslash.minus", "antenna.radiowaves.left.and.right",
                                 "slider.horizontal.3", "person.2.fill", "waveform", "trophy.fill", "map.fill"})
            QVERIFY2(Icons::known(name), name);
        QVERIFY(!Icons::known("no.such.symbol"));
        QCOMPARE(Icons::glyph("no.such.symbol"), Icons::fallback());
        QVERIFY(!Icons::fallback().isEmpty());
        QVERIFY2(Fonts::load().isEmpty(), qPrintable(Fonts::load().join(", ")));
    }

    // Every mapped glyph name must be a ligature of the icon face the screens load: shaped with
    // that face alone (no fallback fonts), the name becomes exactly one glyph of it. A name the
    // face lacks comes out as one glyph per letter, and the screen shows the letters or nothing.
    void iconGlyphsExist_data()
    {
        QTest::addColumn<QString>("glyph");
        for (const QString &symbol : Icons::symbols())
            QTest::newRow(qPrintable(symbol + " -> " + Icons::glyph(symbol))) << Icons::glyph(symbol);
        QTest::newRow("fallback") << Icons::fallback();
        QTest::newRow("warning badge") << Icons::badge("speaker.badge.exclamationmark.fill");
    }
    void iconGlyphsExist()
    {
        QFETCH(QString, glyph);
        static const QString family = [] {
            const int id = QFontDatabase::addApplicationFont(Fonts::iconFile());
            return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
        }();
        QCOMPARE(family, Fonts::icons());
        QFont font(family);
        font.setPixelSize(24);
        font.setStyleStrategy(QFont::NoFontMerging);
        QTextLayout layout(glyph, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().rawFont().familyName(), family);
        QCOMPARE(runs.first().glyphIndexes().size(), 1);
        QVERIFY(runs.first().glyphIndexes().first() != 0);
    }

    // A symbol with a warning badge draws it at its top-trailing corner in the accent colour;
    // the other speakers draw no accent at all.
    void warningBadge_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("badge");
        QTest::newRow("output failed") << "speaker.badge.exclamationmark.fill" << true;
        QTest::newRow("muted") << "speaker.slash.fill" << false;
        QTest::newRow("playing") << "speaker.wave.2.fill" << false;
    }
    void warningBadge()
    {
        QFETCH(QString, name);
        QFETCH(bool, badge);
        pm::test::QuickHarness ui;
        QVERIFY(ui.open("import QtQuick\nimport Pedalmoor.Ui as Ui\nWindow { width: 80; height: 80; "
                        "color: Ui.Palette.background; Ui.Symbol { x: 20; y: 20; size: 40; name: \""
                            + name.toUtf8() + "\"; color: Ui.Palette.mint } }",
                        {}));
        const QImage frame = ui.window->grabWindow();
        const QColor accent = Palette::accent();
        int accentPixels = 0, topRight = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QColor c = frame.pixelColor(x, y);
                if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) + std::abs(c.blue() - accent.blue()) < 40) {
                    ++accentPixels;
                    topRight += x >= 40 && y < 40;
                }
            }
        QCOMPARE(accentPixels > 30, badge);
        QCOMPARE(topRight, accentPixels);
        QVERIFY2(ui.warnings.isEmpty(), qPrintable(ui.warnings.value(0).toString()));
    }

    void logo()
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        const QTransform before = p.transform();
        drawLogo(p, 64);
        QCOMPARE(p.transform(), before); // the painter's state is restored
        QCOMPARE(p.pen().style(), Qt::SolidLine);
        QCOMPARE(p.pen().widthF(), 1.0);
        p.end();
        auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
        QCOMPARE(at(38, 40), QColor(Qt::white));           // hub
        QCOMPARE(at(10, 20), QColor(Qt::white));           // upper speed bar
        QCOMPARE(at(8, 29), QColor(Qt::white));            // lower speed bar
        const QColor ring = at(38, 24);                     // the ring, 16 units above the centre
        QCOMPARE(ring.red(), 255);
        QVERIFY(qAbs(ring.green() - 97) <= 1);
        QCOMPARE(qAlpha(image.pixel(31, 44)), 0);          // the ring's hole
        QCOMPARE(qAlpha(image.pixel(3, 3)), 0);            // outside
        QCOMPARE(qAlpha(image.pixel(60, 62)), 0);          // beyond x 58 / y 60
        QCOMPARE(at(30, 10).red(), 255);                    // the bolt

        QImage small(30, 30, QImage::Format_ARGB32_Premultiplied);
        small.fill(Qt::transparent);
        QPainter q(&small);
        drawLogo(q, 30);
        q.end();
        QVERIFY(QColor(small.pixel(qRound(38 * 0.46875), qRound(40 * 0.46875))).blue() >= 250);
    }

    void blockGraphExample()
    {
        // 60 s at 50 % and 120 s at 100 % with FTP 200 on 300 × 40.
        const auto layout = layoutBlockGraph({{60, 50, false}, {120, 100, false}}, 200, std::nullopt, 0, 300, 40);
        QCOMPARE(layout.ftpY, 1.0);
        QCOMPARE(layout.bars.size(), 2);
        QCOMPARE(layout.bars[0].rect, QRectF(0, 21, 98, 19));
        QCOMPARE(layout.bars[0].zone, 0);
        QCOMPARE(layout.bars[1].rect, QRectF(100, 2, 198, 38));
        QCOMPARE(layout.bars[1].zone, 3);
        QCOMPARE(layout.bars[0].opacity, 0.9);
        QVERIFY(!layout.marker);
    }

    void blockGraphEdges_data()
    {
        QTest::addColumn<QList<GraphBlock>>("blocks");
        QTest::addColumn<int>("ftp");
        QTest::addColumn<double>("ftpY");
        QTest::addColumn<int>("firstZone");
        QTest::addColumn<double>("firstHeight");
        const double H = 40;
        QTest::newRow("no blocks, ftp 250") << QList<GraphBlock>{} << 250 << 1.0 << -1 << 0.0;
        QTest::newRow("no blocks, ftp 0") << QList<GraphBlock>{} << 0 << H - 1 << -1 << 0.0;
        QTest::newRow("percent 0 stands at FTP") << QList<GraphBlock>{{60, 0, false}} << 200 << 1.0 << 3 << H - 2;
        QTest::newRow("250 % of 400 clamps to 800") << QList<GraphBlock>{{60, 250, false}} << 400 << (H - 2) * 0.5 + 1 << 6 << H - 2;
        QTest::newRow("relative with ftp 0") << QList<GraphBlock>{{60, 80, false}} << 0 << H - 1 << 6 << H - 2;
        QTest::newRow("percent 0 with ftp 0") << QList<GraphBlock>{{60, 0, false}} << 0 << H - 1 << 6 << 0.0;
        QTest::newRow("absolute 300 W") << QList<GraphBlock>{{60, 300, true}} << 200 << (H - 2) * (1 - 200.0 / 300) + 1 << 6 << H - 2;
    }
    void blockGraphEdges()
    {
        QFETCH(QList<GraphBlock>, blocks);
        QFETCH(int, ftp);
        QFETCH(double, ftpY);
        QFETCH(int, firstZone);
        QFETCH(double, firstHeight);
        const auto layout = layoutBlockGraph(blocks, ftp, std::nullopt, 0, 300, 40);
        QVERIFY(qFuzzyCompare(layout.ftpY + 1, ftpY + 1));
        QCOMPARE(layout.bars.size(), blocks.size());
        if (firstZone >= 0) {
            QCOMPARE(layout.bars[0].zone, firstZone);
            QVERIFY(qFuzzyCompare(layout.bars[0].rect.height() + 1, firstHeight + 1));
        }
    }

    void blockGraphIndexAndMarker()
    {
        const QList<GraphBlock> blocks{{60, 50, false}, {60, 60, false}, {60, 70, false}, {60, 80, false}};
        auto layout = layoutBlockGraph(blocks, 200, 2, 30, 240, 40);
        QCOMPARE(layout.bars[0].opacity, 0.28);
        QCOMPARE(layout.bars[1].opacity, 0.28);
        QCOMPARE(layout.bars[2].opacity, 0.9);
        QCOMPARE(layout.bars[3].opacity, 0.9);
        QVERIFY(layout.marker);
        QCOMPARE(*layout.marker, QRectF(120 + 30, 0, 2, 40));
        // Past the block's end the marker is not clamped.
        layout = layoutBlockGraph(blocks, 200, 2, 90, 240, 40);
        QCOMPARE(layout.marker->x(), 120 + 90.0);
        // Beyond the last block: every bar finished, no marker.
        layout = layoutBlockGraph(blocks, 200, 9, 0, 240, 40);
        for (const auto &bar : layout.bars)
            QCOMPARE(bar.opacity, 0.28);
        QVERIFY(!layout.marker);
        // All blocks of 0 s: T = 1, every bar 1 wide at x 0; a 0-s current block puts the marker at its left edge.
        layout = layoutBlockGraph({{0, 50, false}, {0, 90, false}}, 200, 1, 50, 240, 40);
        QCOMPARE(layout.bars[0].rect.x(), 0.0);
        QCOMPARE(layout.bars[1].rect.x(), 0.0);
        QCOMPARE(layout.bars[1].rect.width(), 1.0);
        QCOMPARE(layout.marker->x(), 0.0);
    }

    void blockGraphPaints()
    {
        QImage image(300, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        const auto layout = layoutBlockGraph({{60, 50, false}, {120, 100, false}}, 200, std::nullopt, 0, 300, 40);
        paintBlockGraph(p, layout, 300);
        p.end();
        image = image.convertToFormat(QImage::Format_ARGB32);
        const QColor gray = QColor(image.pixel(50, 35));
        QCOMPARE(qAlpha(image.pixel(50, 35)), qRound(0.9 * 255));
        QVERIFY(qAbs(gray.red() - Palette::zones()[0].red()) <= 2);
        QCOMPARE(qAlpha(image.pixel(99, 35)), 0); // the 2-point gap after the first block
        const QColor yellow = QColor(image.pixel(200, 20));
        QVERIFY(qAbs(yellow.green() - Palette::zones()[3].green()) <= 2);
    }

    // The heavy rounded titles: the rounded face's Bold, drawn heavier than the bold rounded
    // numbers draw that Bold, at the titles' smallest, middle and largest sizes.
    void heavyText_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("17") << 17;
        QTest::newRow("21") << 21;
        QTest::newRow("28") << 28;
    }
    void heavyText()
    {
        QFETCH(int, size);
        QQuickWindow window;
        window.resize(500, 160);
        window.setColor(Qt::black);
        const QByteArray pixels = QByteArray::number(size);
        auto heavy = create("Ui.HeavyText { x: 10; y: 10; text: 'Ride paused'; font.pixelSize: " + pixels + " }");
        auto bold = create("Ui.PlainText { x: 10; y: 80; text: 'Ride paused'; font.family: Ui.Fonts.rounded; font.bold: true; font.pixelSize: "
                           + pixels + " }");
        QVERIFY(heavy && bold);
        const QFontInfo face(heavy->property("font").value<QFont>());
        QCOMPARE(face.family(), Fonts::rounded());
        QCOMPARE(face.styleName(), QStringLiteral("Bold"));
        QCOMPARE(heavy->property("color").value<QColor>(), QColor(Qt::white));
        for (QObject *text : {heavy.get(), bold.get()})
            qobject_cast<QQuickItem *>(text)->setParentItem(window.contentItem());
        window.show();
        QVERIFY(pm::test::waitForExposed(&window));
        const QImage frame = window.grabWindow();
        // The share of lit pixels in the text's box, widened by the outline's reach.
        auto ink = [&](QObject *object) {
            auto *text = qobject_cast<QQuickItem *>(object);
            const QRect box = text->mapRectToScene(QRectF(-2, -2, text->property("contentWidth").toReal() + 4,
                                                          text->property("contentHeight").toReal() + 4))
                                  .toRect();
            int lit = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    lit += qGray(frame.pixel(x, y)) > 160;
            return double(lit) / (box.width() * box.height());
        };
        const double heavyInk = ink(heavy.get()), boldInk = ink(bold.get());
        QVERIFY2(heavyInk > 1.2 * boldInk, qPrintable(QStringLiteral("%1 against %2").arg(heavyInk).arg(boldInk)));
    }

    void components()
    {
        auto press = create("Ui.Press { text: 'Start'; accent: true; small: true }");
        QVERIFY(press);
        QCOMPARE(press->property("implicitHeight").toReal(), 33.0);
        QCOMPARE(press->property("leftPadding").toReal(), 12.0);
        QCOMPARE(press->property("font").value<QFont>().pixelSize(), 13);
        auto normal = create("Ui.Press { text: 'Start' }");
        QCOMPARE(normal->property("implicitHeight").toReal(), 44.0);
        QCOMPARE(normal->property("rightPadding").toReal(), 17.0);
        auto longer = create("Ui.Press { text: 'Start a much longer ride' }");
        QVERIFY(longer->property("implicitWidth").toReal() > normal->property("implicitWidth").toReal());
        QCOMPARE(longer->property("implicitHeight").toReal(), 44.0);
        auto disabled = create("Ui.Press { text: 'x'; enabled: false }");
        QCOMPARE(disabled->property("opacity").toReal(), 0.38);

        auto card = create("Ui.SelectableCard { width: 100; height: 40 }");
        QVERIFY(card);
        auto *border = qvariant_cast<QObject *>(card->property("border"));
        QCOMPARE(border->property("width").toReal(), 1.0);
        card->setProperty("selected", true);
        QCOMPARE(border->property("width").toReal(), 1.5);
        QCOMPARE(card->property("width").toReal(), 100.0);
        QCOMPARE(card->property("radius").toReal(), 12.0);

        auto icon = create("Ui.IconButton { icon: 'bicycle'; label: 'Ride'; size: 20 }");
        QVERIFY(icon);
        QCOMPARE(icon->property("width").toReal(), 20.0);
        auto *fill = icon->findChildren<QQuickItem *>().value(0);
        QVERIFY(fill);
        QCOMPARE(fill->property("radius").toReal(), 10.0);
        auto big = create("Ui.IconButton { icon: 'bicycle'; label: 'Ride' }");
        QCOMPARE(big->findChildren<QQuickItem *>().value(0)->property("radius").toReal(), 11.0);

        QVERIFY(create("Ui.PanelCard { width: 200; height: 80; radius: 0 }"));
        QVERIFY(create("Ui.PanelCard { width: 0; height: 0 }"));
        QVERIFY(create("Ui.Brand {}"));
        auto graph = create("Ui.BlockGraph { width: 300; height: 40; ftp: 200 }");
        QVERIFY(graph);
        const QList<GraphBlock> blocks{{60, 50, false}, {120, 100, true}};
        QVERIFY(graph->setProperty("blocks", QVariant::fromValue(blocks)));
        QCOMPARE(graph->property("blocks").value<QList<GraphBlock>>(), blocks);
        auto symbol = create("Ui.Symbol { name: 'no.such.symbol' }");
        QCOMPARE(symbol->property("text").toString(), Icons::fallback());
        auto plain = create("Ui.PlainText { text: '<b>x</b>' }");
        QCOMPARE(plain->property("textFormat").toInt(), int(Qt::PlainText));
    }

    // Where the file dialogs open (the screens' tests open them): the folder of the last file
    // chosen for its kind, kept in the settings it is given, while it exists; else home, or the
    // pictures folder for pictures when there is one. Without settings nothing is kept.
    void fileDialogFolders()
    {
        QTemporaryDir files;
        QSettings settings(files.filePath("settings.ini"), QSettings::IniFormat);
        FileFolders folders;
        folders.setSettings(&settings);
        const QUrl home = QUrl::fromLocalFile(QDir::homePath());
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QVERIFY(pictures.startsWith(QDir::homePath() + u'/'));
        QDir(pictures).removeRecursively();
        QCOMPARE(folders.startFolder(FileKind::Routes), home);
        QCOMPARE(folders.startFolder(FileKind::Pictures), home);
        QVERIFY(QDir().mkpath(pictures));
        QCOMPARE(folders.startFolder(FileKind::Pictures), QUrl::fromLocalFile(pictures));
        QCOMPARE(folders.startFolder(FileKind::Routes), home);

        // A chosen file's folder, for its kind only, in these settings only.
        QTemporaryDir chosen;
        folders.remember(FileKind::Routes, QUrl::fromLocalFile(chosen.filePath("Harbour loop.gpx")));
        QCOMPARE(folders.startFolder(FileKind::Routes), QUrl::fromLocalFile(chosen.path()));
        QCOMPARE(folders.startFolder(FileKind::Pictures), QUrl::fromLocalFile(pictures));
        QCOMPARE(settings.value(FileFolders::key(FileKind::Routes)).toString(), chosen.path());
        QSettings otherSettings(files.filePath("other.ini"), QSettings::IniFormat);
        FileFolders other;
        other.setSettings(&otherSettings);
        QCOMPARE(other.startFolder(FileKind::Routes), home);
        FileFolders unkept;
        unkept.remember(FileKind::Routes, QUrl::fromLocalFile(chosen.filePath("Harbour loop.gpx")));
        QCOMPARE(unkept.startFolder(FileKind::Routes), home);

        // Only local files count; a folder that is gone gives way to the default.
        folders.remember(FileKind::Routes, QUrl("https://example.org/route.gpx"));
        QCOMPARE(folders.startFolder(FileKind::Routes), QUrl::fromLocalFile(chosen.path()));
        QVERIFY(chosen.remove());
        QCOMPARE(folders.startFolder(FileKind::Routes), home);
        QDir(pictures).removeRecursively();

        // The keys the rider's settings keep the folders under, as earlier versions kept them.
        QCOMPARE(FileFolders::key(FileKind::Routes), QStringLiteral("fileDialogs.routesFolder"));
        QCOMPARE(FileFolders::key(FileKind::Pictures), QStringLiteral("fileDialogs.picturesFolder"));
        // None, or a number that is no kind, is refused: no folder, nothing kept.
        for (const FileKind none : {FileKind::None, FileKind(7)}) {
            QCOMPARE(FileFolders::key(none), QString());
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("FileFolders::startFolder.*(no FileKind given|7 is no FileKind)"));
            QCOMPARE(folders.startFolder(none), QUrl());
            const QStringList kept = settings.allKeys();
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("FileFolders::remember.*(no FileKind given|7 is no FileKind)"));
            folders.remember(none, QUrl::fromLocalFile(chosen.filePath("Harbour loop.gpx")));
            QCOMPARE(settings.allKeys(), kept);
        }
    }

    // Filters whose patterns match a name in any letter case, for the desktop's dialogs that
    // match patterns as typed (GTK's, the portal's).
    void caselessFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("caseless");
        QTest::newRow("named") << "GPX files (*.gpx)" << "GPX files (*.[gG][pP][xX])";
        QTest::newRow("several") << "Images (*.png *.JPEG)" << "Images (*.[pP][nN][gG] *.[jJ][pP][eE][gG])";
        QTest::newRow("patterns alone") << "*.gpx" << "*.[gG][pP][xX]";
        QTest::newRow("digits and sets kept") << "Clips (*.mp4 *.[gG]px)" << "Clips (*.[mM][pP]4 *.[gG][pP][xX])";
        QTest::newRow("name with brackets") << "Routes (GPX) (*.gpx)" << "Routes (GPX) (*.[gG][pP][xX])";
        QTest::newRow("no letters") << "All (*)" << "All (*)";
    }
    void caselessFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, caseless);
        QCOMPARE(caselessFilter(filter), caseless);
    }

    // Ui.OpenFileDialog asks its engine's picker for one file, over the window of the item that
    // holds it, in the kind's start folder, with the import's title, filters and accept label;
    // one ask at a time. A cancel changes nothing; a chosen file is handed on and its folder is where
    // the next ask starts. A dialog still open when the QML goes answers no one.
    void openFileDialog()
    {
        QTemporaryDir dir;
        DialogWindow shown;
        QVERIFY(shown.open("property alias dialog: dialog; property int picked: 0; property url file; "
                           "Item { anchors.fill: parent; Ui.OpenFileDialog { id: dialog; kind: Ui.OpenFileDialog.Routes; "
                           "title: \"Import GPX\"; acceptLabel: \"Import route\"; nameFilters: [\"GPX files (*.gpx)\"]; "
                           "onChosen: (f) => { picked += 1; file = f } } }"));
        auto &[settingsFolder, settings, ui, picker] = shown;
        QObject *dialog = shown.dialog();
        QVERIFY(dialog);

        QMetaObject::invokeMethod(dialog, "choose");
        QCOMPARE(picker.opened, 1);
        QVERIFY(dialog->property("showing").toBool());
        QCOMPARE(picker.last.title, QString("Import GPX"));
        QCOMPARE(picker.last.acceptLabel, QString("Import route"));
        QCOMPARE(picker.last.nameFilters, QStringList{"GPX files (*.gpx)"});
        QCOMPARE(picker.last.folder, QUrl::fromLocalFile(QDir::homePath()));
        QCOMPARE(picker.over.data(), static_cast<QWindow *>(ui.window.get()));
        QMetaObject::invokeMethod(dialog, "choose");
        QCOMPARE(picker.opened, 1);

        picker.cancel();
        QVERIFY(!dialog->property("showing").toBool());
        QCOMPARE(ui.window->property("picked").toInt(), 0);
        QVERIFY(!settings.contains(FileFolders::key(FileKind::Routes)));

        const QUrl file = QUrl::fromLocalFile(dir.filePath("ride.GPX"));
        QFile ride(file.toLocalFile());
        QVERIFY(ride.open(QIODevice::WriteOnly));
        ride.close();
        QMetaObject::invokeMethod(dialog, "choose");
        QCOMPARE(picker.opened, 2);
        picker.choose(file);
        QVERIFY(!dialog->property("showing").toBool());
        QCOMPARE(ui.window->property("picked").toInt(), 1);
        QCOMPARE(ui.window->property("file").toUrl(), file);
        QMetaObject::invokeMethod(dialog, "choose");
        QCOMPARE(picker.last.folder, QUrl::fromLocalFile(dir.path()));

        ui.window.reset();
        picker.choose(file);
        QVERIFY(!picker.showing());
        QVERIFY2(ui.warnings.isEmpty(), qPrintable(ui.warnings.value(0).toString()));
    }

    // A dialog's kind is a value of the enumeration, never a settings key of its own: a misspelt
    // name (`Ui.OpenFileDialog.Routs`) leaves the dialog without a kind, which the engine reports
    // at the line, and choose() then asks for nothing and is refused at its line, where a
    // misspelt string kept its folder under a new key. Nothing is kept in the settings.
    void misspeltKindIsRefused()
    {
        DialogWindow shown;
        QVERIFY(shown.open("function ask() { dialog.choose() }\n"
                           "Item { anchors.fill: parent; Ui.OpenFileDialog { id: dialog\n kind: Ui.OpenFileDialog.Routs } }"));
        auto &[settingsFolder, settings, ui, picker] = shown;
        QCOMPARE(ui.warnings.size(), 1);
        QCOMPARE(ui.warnings.first().line(), 5);
        ui.warnings.clear();
        QMetaObject::invokeMethod(ui.window.get(), "ask");
        QCOMPARE(picker.opened, 0);
        QCOMPARE(ui.warnings.size(), 1);
        QCOMPARE(ui.warnings.first().line(), 3);
        QVERIFY2(ui.warnings.first().description().contains("TypeError: void pm::ui::OpenFileDialog::choose(): no FileKind given"),
                 qPrintable(ui.warnings.text()));
        ui.warnings.clear();
        QCOMPARE(settings.allKeys(), QStringList());
    }

    // What a dialog hands back reaches the import only as a regular file that opens for reading
    // (a link to one too); anything else is refused, a folder as a folder, and is not remembered.
    // The desktop's dialogs return a folder when its name is typed; the rest comes from a typed
    // path as well.
    void picksThatAreNoFile_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<int>("picked"); // 0 refused, 1 chosen
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("reason"); // why a refused file can't be read
        QTest::newRow("file") << "ride.gpx" << 1 << false << "";
        QTest::newRow("link to a file") << "link.gpx" << 1 << false << "";
        QTest::newRow("folder") << "Routes" << 0 << true << "Is a directory";
        QTest::newRow("folder named as a file") << "folder.gpx" << 0 << true << "Is a directory";
        QTest::newRow("link to a folder") << "folder link.gpx" << 0 << true << "Is a directory";
        QTest::newRow("pipe") << "pipe.gpx" << 0 << false << "Not a regular file";
        QTest::newRow("link to a device") << "zero.gpx" << 0 << false << "Not a regular file";
        QTest::newRow("missing") << "gone.gpx" << 0 << false << "No such file or directory";
        QTest::newRow("no read permission") << "locked.gpx" << 0 << false << "Permission denied";
        QTest::newRow("not a local file") << "https://example.com/ride.gpx" << 0 << false << "";
    }
    void picksThatAreNoFile()
    {
        QFETCH(QString, pick);
        QFETCH(int, picked);
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // Others may look into the folder: the file without read permission is refused as it is
        // to a rider, with this process's files opened as another user when it is root.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const QDir files(dir.path());
        for (const QString &name : {"ride.gpx", "locked.gpx"}) {
            QFile file(files.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("<gpx/>") > 0);
        }
        QVERIFY(QFile::setPermissions(files.filePath("locked.gpx"), {}));
        QVERIFY(files.mkdir("Routes") && files.mkdir("folder.gpx"));
        QVERIFY(QFile::link(files.filePath("ride.gpx"), files.filePath("link.gpx")));
        QVERIFY(QFile::link(files.filePath("Routes"), files.filePath("folder link.gpx")));
        QVERIFY(QFile::link("/dev/zero", files.filePath("zero.gpx")));
        QCOMPARE(::mkfifo(QFile::encodeName(files.filePath("pipe.gpx")).constData(), 0644), 0);

        DialogWindow shown;
        QVERIFY(shown.open("property alias dialog: dialog; property string picks; "
                           "Item { anchors.fill: parent; Ui.OpenFileDialog { id: dialog; kind: Ui.OpenFileDialog.Routes; "
                           "onChosen: (f) => picks += 'chosen ' + f + ';'; "
                           "onRefused: (f, folder, why) => picks += (folder ? 'folder ' : 'refused ') + f + ' (' + why + ');' } }"));
        auto &[settingsFolder, settings, ui, picker] = shown;
        QObject *dialog = shown.dialog();
        const QUrl url = pick.contains(u':') ? QUrl(pick) : QUrl::fromLocalFile(files.filePath(pick));
        QMetaObject::invokeMethod(dialog, "choose");
        {
            const pm::test::NotRoot otherUser;
            picker.choose(url);
        }
        const QString expected = picked ? "chosen " + url.toString() + ';'
                                        : QString(folder ? "folder " : "refused ") + url.toString() + " (" + reason + ");";
        QCOMPARE(ui.window->property("picks").toString(), expected);
        QCOMPARE(settings.contains(FileFolders::key(FileKind::Routes)), bool(picked));
        QVERIFY(!dialog->property("showing").toBool());
        QVERIFY2(ui.warnings.isEmpty(), qPrintable(ui.warnings.value(0).toString()));
    }

    // The desktop's dialog, Qt's widget dialog here: modal over the window, in the start folder,
    // one file that exists, titled and labelled in the import's words; the files of the filter in
    // any letter case, folders, names drawn as typed, every place and column whole on the screen;
    // the panels' colours. A typed path and a double click choose a file; a typed folder is
    // opened, the accept button keeping its words; Cancel and Escape choose none; the window has
    // the keys again once it closes. A dialog left open goes with its QML.
    void desktopDialog()
    {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        const QStringList files{"<b>bold &amp; loop.gpx", "a.gpx", "coast.Gpx", "ride.GPX", "notes.txt", "Rides/inner.gpx"};
        for (const QString &name : files) {
            QVERIFY(folder.mkpath(QFileInfo(folder.filePath(name)).path()));
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QTemporaryDir settingsFolder;
        QSettings settings(settingsFolder.filePath("settings.ini"), QSettings::IniFormat);
        settings.setValue(FileFolders::key(FileKind::Routes), dir.path());
        pm::test::QuickHarness ui;
        QVERIFY(ui.open("import QtQuick\nimport Pedalmoor.Ui as Ui\nWindow { width: 900; height: 640; "
                        "color: Ui.Palette.background; property alias dialog: dialog; property url file; "
                        "Item { anchors.fill: parent; Ui.OpenFileDialog { id: dialog; kind: Ui.OpenFileDialog.Routes; title: \"Import GPX\"; "
                        "acceptLabel: \"Import route\"; nameFilters: [\"GPX files (*.gpx)\"]; onChosen: (f) => file = f } } }",
                        {}));
        FileFolders::of(ui.engine)->setSettings(&settings);
        QObject *dialog = ui.window->property("dialog").value<QObject *>();
        const auto open = [&] {
            QMetaObject::invokeMethod(dialog, "choose");
            return pm::test::waitForFileDialog();
        };
        const auto chosen = [&] { return ui.window->property("file").toUrl(); };

        QFileDialog *shown = open();
        QVERIFY(shown);
        QVERIFY(dialog->property("showing").toBool());
        QCOMPARE(shown->windowModality(), Qt::WindowModal);
        QCOMPARE(shown->windowHandle()->transientParent(), static_cast<QWindow *>(ui.window.get()));
        QCOMPARE(shown->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(pm::test::shownFolder(shown), QDir::cleanPath(dir.path()));
        QCOMPARE(shown->windowTitle(), QString("Import GPX"));
        QCOMPARE(pm::test::acceptButton(shown)->text(), QString("Import route"));
        QCOMPARE(pm::test::shownFilter(shown), QString("GPX files"));
        const QStringList listed{"Rides", "<b>bold &amp; loop.gpx", "a.gpx", "coast.Gpx", "ride.GPX"};
        QTRY_COMPARE(pm::test::listedNames(shown), listed);
        QVERIFY(pm::test::listedPlain(shown, "<b>bold &amp; loop.gpx"));
        QTRY_VERIFY2(pm::test::clippedTexts(shown).isEmpty(), qPrintable(pm::test::clippedTexts(shown).join("; ")));
        const QRect screen = shown->screen()->availableGeometry();
        QVERIFY2(screen.contains(shown->frameGeometry()), qPrintable(QString("%1×%2 at %3, %4").arg(shown->width()).arg(shown->height()).arg(shown->x()).arg(shown->y())));
        QCOMPARE(shown->palette().color(QPalette::Window), Palette::windowFill());
        QCOMPARE(pm::test::fileList(shown)->palette().color(QPalette::Base), Palette::fieldFill());
        QVERIFY(pm::test::saveScreenShot(ui.window.get(), "ui-shots", "file-dialog"));

        // Escape and Cancel: closed, nothing chosen, the start folder kept; the keys go back to
        // the window.
        QVERIFY2(pm::test::pressKey(shown, Qt::Key_Escape), qPrintable(pm::test::shownFileDialogState()));
        QVERIFY2(pm::test::waitForFileDialogClosed(), qPrintable(pm::test::shownFileDialogState()));
        QTRY_VERIFY(!dialog->property("showing").toBool());
        QVERIFY(pm::test::waitForActive(ui.window.get()));
        QVERIFY(shown = open());
        QTest::mouseClick(pm::test::dialogButton(shown, QDialogButtonBox::Cancel), Qt::LeftButton);
        QTRY_VERIFY(!dialog->property("showing").toBool());
        QCOMPARE(chosen(), QUrl());
        QCOMPARE(settings.value(FileFolders::key(FileKind::Routes)).toString(), dir.path());

        // A typed path chooses the file, a double click too; the folder is remembered.
        QVERIFY(shown = open());
        QCOMPARE(shown->focusWidget(), static_cast<QWidget *>(pm::test::fileNameField(shown)));
        QVERIFY2(pm::test::typeAndEnter(shown, folder.filePath("Rides/inner.gpx")), qPrintable(pm::test::shownFileDialogState()));
        QVERIFY2(pm::test::waitForFileDialogClosed(), qPrintable(pm::test::shownFileDialogState()));
        QTRY_COMPARE(chosen(), QUrl::fromLocalFile(folder.filePath("Rides/inner.gpx")));
        QTRY_VERIFY(!dialog->property("showing").toBool());
        QCOMPARE(settings.value(FileFolders::key(FileKind::Routes)).toString(), folder.filePath("Rides"));
        QVERIFY(shown = open());
        QCOMPARE(pm::test::shownFolder(shown), folder.filePath("Rides"));
        QVERIFY2(pm::test::typeInto(shown, dir.path()), qPrintable(pm::test::shownFileDialogState()));
        QTRY_COMPARE(pm::test::acceptButton(shown)->text(), QString("Import route"));
        pm::test::sendKey(shown, Qt::Key_Return);
        QTRY_COMPARE(pm::test::shownFolder(shown), QDir::cleanPath(dir.path()));
        QTRY_COMPARE(pm::test::acceptButton(shown)->text(), QString("Import route"));
        QTRY_VERIFY(pm::test::listedEntry(shown, "ride.GPX").isValid());
        QVERIFY(pm::test::doubleClickEntry(shown, "ride.GPX"));
        QTRY_COMPARE(chosen(), QUrl::fromLocalFile(folder.filePath("ride.GPX")));
        QVERIFY2(pm::test::waitForFileDialogClosed(), qPrintable(pm::test::shownFileDialogState()));

        // Open when its QML goes: the dialog goes too, and nothing is chosen.
        QVERIFY(shown = open());
        const QPointer<QFileDialog> left(shown);
        ui.window.reset();
        QVERIFY(!left);
        QVERIFY(!pm::test::shownFileDialog());
        QVERIFY2(ui.warnings.isEmpty(), qPrintable(ui.warnings.value(0).toString()));
    }
};

QTEST_MAIN(TestUi)
#include "tst_ui.moc"

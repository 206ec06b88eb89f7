// The text-fit rule (support/TextFit.h) on small scenes, each drawn in a window: the texts it
// must let pass (elided, shrunk, scrolled away, on a badge that hangs off its button, in a frame
// that grows with them) and the ones it must name (past a card's edge, a row wider than its
// column, cut by a clipping cell, lines below a fixed box); and what a box above a scene lies on.
#include "support/QuickItems.h"
#include "support/TextFit.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <memory>

// Qt Test runs a function's _data partner first, then the function once for each row of the table
// it filled. A row here is a piece of QML with the outcome expected of it: the test function puts
// imports before it, has showItem build it in the shared window, waits for the layout and hands
// the item to misfitTexts or coveredBy. What comes back is matched by parts of its text, so
// wording around those parts may change but the quoted parts may not. The engine and the window
// serve all rows, while the shown item belongs to its row and is deleted when the function
// returns, also after a failed check.
class TestTextFit : public QObject
{
    Q_OBJECT

    QQmlEngine engine;
    // Declared after the engine, so it is destroyed before it. As a member it is built with the
    // test object, which QTEST_MAIN creates after the application object a window needs.
    QQuickWindow window;

private slots:
    void rule_data()
    {
        // Values are streamed in the order of the columns and must have their types. A bare
        // literal is stored as a QString, so a scene must be a QByteArray: either wrapped in one,
        // or made one by joining it with `wide` or by `card`.
        QTest::addColumn<QByteArray>("scene");
        // The text a report names, as it names it (its type, its name and its file), and what the
        // report says of it (the edge it passes, the frame it leaves); both empty: all fit.
        QTest::addColumn<QString>("item");
        // This column alone picks the branch in rule(): when it is empty the scene must give no
        // report at all, and `item` is not looked at.
        QTest::addColumn<QString>("named");
        // One unbroken run of wide letters: it holds no space to wrap at.
        const QByteArray wide = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
        // Puts the given QML in a filled card of 120 × 40 px. The line break after the colour ends
        // that binding; without it or a semicolon the child that follows would be a syntax error.
        const auto card = [](const QByteArray &inside) {
            return "Rectangle { width: 120; height: 40; color: \"#223\"\n" + inside + "\n}";
        };
        QTest::newRow("a short text in a card") << card("Text { x: 8; text: \"Ana\" }") << QString() << QString();
        // The text is 120 - 16 = 104 px wide from x 8, so it ends at 112 and elides there.
        QTest::newRow("an elided text in a card")
            << card("Text { x: 8; width: parent.width - 16; elide: Text.ElideRight; text: \"" + wide + "\" }") << QString() << QString();
        // HorizontalFit lowers the font from 20 px towards 2 px until the name fits the 104 px.
        QTest::newRow("a text shrunk to its box")
            << card("Text { x: 8; width: parent.width - 16; font.pixelSize: 20; fontSizeMode: Text.HorizontalFit; minimumPixelSize: 2; "
                    "text: \"Frame name\" }")
            << QString() << QString();
        // With no width set the text is as wide as its letters, so from x 8 it leaves the card
        // once it is wider than 112 px.
        QTest::newRow("a text past its card's edge")
            << card("Text { objectName: \"longName\"; x: 8; text: \"" + wide + "\" }") << QStringLiteral("Text longName in Shown.qml")
            << QStringLiteral("\"%1\" (Text longName in Shown.qml): its right edge").arg(QString::fromLatin1(wide));
        // The frame picker's fault: a name that runs onto its cell's border, inside the cell.
        QTest::newRow("a text on its card's border")
            << QByteArray("Rectangle { width: 120; height: 40; color: \"#223\"; border.width: 1; border.color: \"white\"\n"
                          " Text { objectName: \"onBorder\"; x: parent.width - width - 1.5; text: \"Randonneur\" } }")
            << QStringLiteral("Text onBorder in Shown.qml") << QStringLiteral("its right edge 2.5 px past the inside of its frame");
        // The limit itself: this text ends at 120 - 4 = 116. The row above ends at 118.5 and is
        // told it is 2.5 px past, which puts the inside's edge at 116 too: 1 px of border and 3 px
        // more.
        QTest::newRow("a text clear of its card's border")
            << QByteArray("Rectangle { width: 120; height: 40; color: \"#223\"; border.width: 1; border.color: \"white\"\n"
                          " Text { x: parent.width - width - 4; text: \"Randonneur\" } }")
            << QString() << QString();
        // The icon face draws a symbol inside its glyph box with a margin of its own.
        QTest::newRow("a letter tight in its badge")
            << card("Rectangle { x: 8; y: 8; width: 16; height: 16; color: \"red\"\n"
                    " Text { objectName: \"letter\"; anchors.centerIn: parent; font.pixelSize: 14; text: \"W\" } }")
            << QStringLiteral("Text letter in Shown.qml")
            << QStringLiteral("px past the inside of its frame, the Rectangle in Shown.qml (16.0 × 16.0 px, 3.0 px in");
        // The same badge, size and letter as the row above; the font family alone turns the report
        // into a pass.
        QTest::newRow("a symbol in its badge")
            << card("Rectangle { x: 8; y: 8; width: 16; height: 16; color: \"red\"\n"
                    " Text { anchors.centerIn: parent; font.family: \"Material Icons\"; font.pixelSize: 14; text: \"W\" } }")
            << QString() << QString();
        QTest::newRow("an outlined title in its box")
            << card("Text { x: 8; style: Text.Outline; styleColor: \"white\"; font.bold: true; text: \"Garage\" }")
            << QString() << QString();
        // A Rectangle that paints nothing shows no edge to run over, so leaving its 20 px is no
        // misfit.
        QTest::newRow("a see-through Rectangle holding a text")
            << card("Rectangle { x: 8; width: 20; height: 20; color: \"transparent\"; Text { text: \"Ana Oberhaus\" } }")
            << QString() << QString();
        // The text neither wraps nor elides, so it paints on past its 40 px though the Item around
        // it has room. The expected part stops before the height, which depends on the font.
        QTest::newRow("a box narrower than its text")
            << "Item { width: 400; height: 40\n Text { objectName: \"narrow\"; width: 40; text: \"" + wide + "\" } }"
            << QStringLiteral("Text narrow in Shown.qml") << QStringLiteral("its own box (40.0 × ");
        // A clipping Item counts as a frame though it paints nothing, with an inset of 0.0 px
        // where the badge above has 3.0.
        QTest::newRow("a text cut by a clipping cell")
            << "Item { width: 400; height: 40\n Item { width: 60; height: 40; clip: true\n Text { objectName: \"cut\"; text: \"" + wide
                   + "\" } } }"
            << QStringLiteral("Text cut in Shown.qml")
            << QStringLiteral("the inside of its frame, the Item in Shown.qml (60.0 × 40.0 px, 0.0 px in");
        // The rider card's fault in small: a row of fixed items wider than its column runs past
        // the card (the chevron out), though nothing in the row overflows the row.
        QTest::newRow("a row wider than its column")
            << QByteArray("Item { width: 200; height: 50\n"
                          " Rectangle { anchors.fill: parent; color: \"#223\" }\n"
                          " RowLayout { anchors { fill: parent; leftMargin: 10; rightMargin: 10 }\n"
                          "  Rectangle { implicitWidth: 30; implicitHeight: 30 }\n"
                          "  ColumnLayout { Layout.fillWidth: true\n"
                          "   RowLayout { Text { text: \"Maximilian Alexander\"; elide: Text.ElideRight; Layout.maximumWidth: 110 }\n"
                          "    Text { text: \"Career\" } Text { objectName: \"chevron\"; text: \">\" } } } } }")
            << QStringLiteral("Text chevron in Shown.qml") << QStringLiteral("\">\" (Text chevron in Shown.qml): its right edge");
        // The inner row now fills its column, and a minimum width of 0 lets the name shrink and
        // elide. The maximum of implicitWidth keeps it from growing past its own letters, so
        // "Career" stays next to it.
        QTest::newRow("the row's name giving way")
            << QByteArray("Item { width: 200; height: 50\n"
                          " Rectangle { anchors.fill: parent; color: \"#223\" }\n"
                          " RowLayout { anchors { fill: parent; leftMargin: 10; rightMargin: 10 }\n"
                          "  Rectangle { implicitWidth: 30; implicitHeight: 30 }\n"
                          "  ColumnLayout { Layout.fillWidth: true\n"
                          "   RowLayout { Layout.fillWidth: true\n"
                          "    Text { text: \"Maximilian Alexander\"; elide: Text.ElideRight; Layout.fillWidth: true;"
                          "      Layout.minimumWidth: 0; Layout.maximumWidth: implicitWidth }\n"
                          "    Text { text: \"Career\" } Text { text: \">\" } } } } }")
            << QString() << QString();
        // Into the card's margin, not past its edge.
        QTest::newRow("a line wider than its column, in its card")
            << QByteArray("Rectangle { width: 260; height: 50; color: \"#223\"\n"
                          " ColumnLayout { x: 20; width: 120\n"
                          "  Text { text: \"a line wider than its column\" } } }")
            << QString() << QString();
        // A 40 px font needs a line higher than the 20 px box, yet a single line that sticks out
        // is accepted; the wrapped lines of the next row are not.
        QTest::newRow("a large number in a low box")
            << card("Text { x: 8; height: 20; font.pixelSize: 40; text: \"220\" }") << QString() << QString();
        QTest::newRow("lines below a fixed box")
            << card("Text { objectName: \"lines\"; width: parent.width; height: 20; wrapMode: Text.WordWrap; "
                    "text: \"one two three four five six seven eight nine ten eleven\" }")
            << QStringLiteral("Text lines in Shown.qml") << QStringLiteral("its bottom edge");
        // The width follows the label: 8 px before it and 16 - 8 = 8 px after it, however long the
        // text.
        QTest::newRow("a frame that grows with its text")
            << "Rectangle { color: \"#223\"; width: label.implicitWidth + 16; height: 30\n Text { id: label; x: 8; text: \"" + wide + "\" } }"
            << QString() << QString();
        // The badge spans x 110 to 134 on a card that ends at 120, so its text is centred at 122,
        // outside the card. It must be measured against the badge, not the card.
        QTest::newRow("a badge hanging off its button")
            << card("Rectangle { x: parent.width - 10; y: -10; width: 24; height: 20; radius: 10; color: \"red\"\n"
                    " Text { anchors.centerIn: parent; text: \"12\" } }")
            << QString() << QString();
        // Thirty rows of 24 px make 720 px in a 60 px view. The third row starts at 48 and is cut
        // at 60, which scrolling mends, so it is no misfit.
        QTest::newRow("rows scrolled out of a list")
            << QByteArray("ListView { width: 200; height: 60; clip: true; model: 30\n"
                          " delegate: Rectangle { width: 200; height: 24; color: \"#223\"; Text { x: 4; text: \"Row \" + index } } }")
            << QString() << QString();
        // Cut sideways, which scrolling down does not mend. The delegate is a plain Item, so the
        // list's clip is the frame; as the root of Shown.qml the list is reported by the type name
        // Shown.
        QTest::newRow("a row too wide for its list")
            << "ListView { width: 200; height: 60; clip: true; model: 30\n"
               " delegate: Item { width: 200; height: 24; Text { objectName: \"rowText\"; x: 4; text: \"" + wide + "\" } } }"
            << QStringLiteral("Text rowText in Shown.qml")
            << QStringLiteral("the inside of its frame, the Shown in Shown.qml (200.0 × 60.0 px, 0.0 px in");
        // The second text has an opacity of 1 itself; it is unseen because its parent's is 0.
        QTest::newRow("a text hidden or see-through")
            << card("Text { visible: false; text: \"" + wide + "\" }\n Item { opacity: 0; Text { text: \"" + wide + "\" } }")
            << QString() << QString();
        // The padding leaves the content 20 - 2 × 8 = 4 px, less than the letter needs. Centred,
        // it spills evenly into the padding and stays inside the button.
        QTest::newRow("a symbol in its button's padding")
            << card("Button { width: 20; height: 30; padding: 8; background: Item {}\n"
                    " contentItem: Text { horizontalAlignment: Text.AlignHCenter; text: \"W\" } }")
            << QString() << QString();
        QTest::newRow("a field scrolling what was typed")
            << card("TextField { width: parent.width; text: \"" + wide + wide + "\" }") << QString() << QString();
    }

    // Each scene, drawn: a report names the text and what it passes, or none is made.
    void rule()
    {
        QFETCH(QByteArray, scene);
        QFETCH(QString, item);
        QFETCH(QString, named);
        QString error;
        // The scenes carry no imports of their own; Controls gives them Button and TextField,
        // Layouts the rows and columns.
        const std::unique_ptr<QQuickItem> shown = pm::test::showItem(
            &engine, "import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\n" + scene, {}, &window,
            QSize(480, 200), &error);
        QVERIFY2(shown, qPrintable(error));
        // Layouts place their items when the window polishes them, so positions read earlier would
        // not be final.
        QVERIFY(pm::test::waitForLayout(&window));
        const QStringList misfits = pm::test::misfitTexts(shown.get());
        if (named.isEmpty()) {
            QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
        } else {
            const QString reports = misfits.isEmpty() ? QStringLiteral("none") : misfits.join(QLatin1Char('\n'));
            // One report must hold both parts; a match spread over two reports does not count, and
            // further reports do no harm. The bracket before `item` ties it to the start of the
            // description that follows the quoted text.
            QVERIFY2(std::any_of(misfits.begin(), misfits.end(),
                                 [&](const QString &m) { return m.contains(QStringLiteral(" (") + item) && m.contains(named); }),
                     qPrintable(QStringLiteral("no report names %1 with: %2; the reports: %3").arg(item, named, reports)));
        }
    }

    // What a box drawn above a scene lies on: the texts and the controls drawn under it, not
    // those beside it, hidden, see-through or clipped away. The box covers the scene's top left,
    // 100 × 30; `under` names the one item it lies on, none when empty.
    void coveredBy_data()
    {
        QTest::addColumn<QByteArray>("scene");
        // The objectName of the item expected under the box; the bare literals below become
        // QStrings.
        QTest::addColumn<QString>("under");
        QTest::newRow("a text under it") << QByteArray("Text { objectName: \"t\"; x: 80; y: 20; text: \"Ana\" }") << "t";
        // Starts 4 px right of the box's edge at 100; the next row starts 4 px below its edge at
        // 30.
        QTest::newRow("a text beside it") << QByteArray("Text { objectName: \"t\"; x: 104; text: \"Ana\" }") << QString();
        QTest::newRow("a text below it") << QByteArray("Text { objectName: \"t\"; y: 34; text: \"Ana\" }") << QString();
        QTest::newRow("a hidden text") << QByteArray("Text { objectName: \"t\"; visible: false; text: \"Ana\" }") << QString();
        QTest::newRow("a see-through text") << QByteArray("Text { objectName: \"t\"; opacity: 0; text: \"Ana\" }") << QString();
        // Spans x 90 to 130 and y 10 to 50, so a 10 × 20 px corner lies under the box. It draws
        // nothing and still counts.
        QTest::newRow("a mouse area under it") << QByteArray("MouseArea { objectName: \"m\"; x: 90; y: 10; width: 40; height: 40 }") << "m";
        QTest::newRow("a field under it")
            << QByteArray("TextInput { objectName: \"f\"; x: 60; y: 25; width: 80; height: 20 }") << "f";
        // The row's y is 40 - 40 = 0, right under the box, but the clip starts at 40 and leaves
        // none of it there.
        QTest::newRow("a list's row scrolled out of the list's clip")
            << QByteArray("Item { y: 40; width: 200; height: 60; clip: true\n"
                          " MouseArea { objectName: \"m\"; y: -40; width: 200; height: 30 } }")
            << QString();
        // Clip and row both start at y 20, so 10 px of the row show under the box.
        QTest::newRow("a list's row in the list's clip")
            << QByteArray("Item { y: 20; width: 200; height: 60; clip: true\n"
                          " MouseArea { objectName: \"m\"; width: 200; height: 30 } }")
            << "m";
    }
    void coveredBy()
    {
        QFETCH(QByteArray, scene);
        QFETCH(QString, under);
        QString error;
        const std::unique_ptr<QQuickItem> shown = pm::test::showItem(
            &engine, "import QtQuick\nItem { width: 300; height: 200\n" + scene + "\n}", {}, &window, QSize(480, 200), &error);
        QVERIFY2(shown, qPrintable(error));
        QVERIFY(pm::test::waitForLayout(&window));
        // The box is given in the root item's coordinates and mapped to the scene's, so the result
        // does not depend on where the root sits in the window.
        const auto covered = pm::test::coveredBy(shown->mapRectToScene(QRectF(0, 0, 100, 30)), shown.get());
        QStringList keys;
        for (const auto &[key, why] : covered)
            keys << key;
        // A key ends in a slash and the objectName. Comparing with the slash keeps "t" from
        // matching a longer name such as "list", and the size check refuses a second item.
        if (under.isEmpty())
            QVERIFY2(keys.isEmpty(), qPrintable(keys.join(QStringLiteral(", "))));
        else
            QVERIFY2(keys.size() == 1 && keys.first().endsWith(QLatin1Char('/') + under), qPrintable(keys.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestTextFit)
#include "tst_text_fit.moc"

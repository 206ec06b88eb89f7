// Reads the QML of every folder but the shared style's own (src/ui) and fails where a screen
// draws a control or a text style past the shared style: a pop-up choice, a stepper or a tooltip
// of the Controls style, whose grey and pale-yellow look stands out among the panels, or a heavy
// rounded title made by hand instead of `Ui.HeavyText`, which would draw at another weight. And
// reads all the QML, the shared style's too, for colours written past `Ui.Palette`.
#include "support/QmlCode.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

struct QmlFile {
    QString path; // relative to src/
    QByteArray text; // comments (and string contents, unless kept) blanked out, lines kept
};

enum class Style { skipped, included };

QList<QmlFile> qmlFiles(Style style, bool keepStrings)
{
    QList<QmlFile> files;
    const QDir src(pm::test::sourcePath("src"));
    for (QDirIterator it(src.path(), {"*.qml"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = src.relativeFilePath(it.next());
        if (style == Style::skipped && path.startsWith("ui/"))
            continue;
        QFile file(src.filePath(path));
        if (file.open(QIODevice::ReadOnly))
            files.append({path, pm::test::codeOnly(file.readAll(), keepStrings)});
    }
    return files;
}

QList<QmlFile> screensQml() { return qmlFiles(Style::skipped, false); }

int lineOf(const QByteArray &text, qsizetype offset) { return int(text.left(offset).count('\n')) + 1; }

} // namespace

class TestUiUse : public QObject
{
    Q_OBJECT

private slots:
    // Pop-up choices are `Ui.ChoiceBox`, steppers `Ui.Stepper`; the tooltips are the shared one
    // that `ToolTip.text` shows, which `Ui.ToolTipStyle` draws in the panels' look.
    void controlsOfTheSharedStyle()
    {
        const QList<QmlFile> files = screensQml();
        QVERIFY(files.size() > 50);
        static const QRegularExpression control(QStringLiteral(R"((?<![\w.])((?:\w+\.)*)(ComboBox|SpinBox|ToolTip)\s*\{)"));
        QStringList found;
        for (const QmlFile &file : files) {
            const QString text = QString::fromUtf8(file.text);
            for (auto it = control.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                if (m.captured(1) != QLatin1String("Ui."))
                    found << QStringLiteral("%1:%2: %3").arg(file.path).arg(text.left(m.capturedStart()).count('\n') + 1).arg(m.captured(0));
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // A heavy rounded title is a `Ui.HeavyText`: no upright text sets the rounded face together
    // with a weight above Bold, and none draws an outline of its own. (A text whose face and
    // weight both follow a condition pairs the rounded face with Bold and the interface face with
    // Black; the black italic marks, the wordmark and the rank shield's level, are a style of
    // their own.)
    void heavyRoundedTitles()
    {
        static const QRegularExpression rounded(QStringLiteral(R"(font\.family\s*:\s*Ui\.Fonts\.rounded\s*(;|\n|\}))"));
        static const QRegularExpression heavy(QStringLiteral(R"(font\.weight\s*:\s*Font\.(Black|ExtraBold)\s*(;|\n|\}))"));
        static const QRegularExpression outline(QStringLiteral(R"(\bText\.Outline\b)"));
        static const QRegularExpression italic(QStringLiteral(R"(font\.italic\s*:\s*true\b)"));
        QStringList found;
        for (const QmlFile &file : screensQml()) {
            // Each object's own text, without the objects inside it.
            QList<QByteArray> open{QByteArray()};
            QList<qsizetype> starts{0};
            for (qsizetype i = 0; i < file.text.size(); ++i) {
                const char c = file.text[i];
                if (c == '{') {
                    open.append(QByteArray());
                    starts.append(i);
                } else if (c == '}' && open.size() > 1) {
                    const QString own = QString::fromUtf8(open.takeLast());
                    const qsizetype start = starts.takeLast();
                    if (own.contains(rounded) && own.contains(heavy) && !own.contains(italic))
                        found << QStringLiteral("%1:%2: the rounded face at a weight above Bold").arg(file.path).arg(lineOf(file.text, start));
                } else {
                    open.last().append(c);
                }
            }
            const QString text = QString::fromUtf8(file.text);
            if (const auto m = outline.match(text); m.hasMatch())
                found << QStringLiteral("%1:%2: an outlined text").arg(file.path).arg(text.left(m.capturedStart()).count('\n') + 1);
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // Every colour is a `Ui.Palette` one, by its role, or a tint of one: no QML writes a colour
    // by name, as a hex string or from its channels. "transparent", no fill at all, is the one
    // name a file may write.
    void coloursFromThePalette()
    {
        const QList<QmlFile> files = qmlFiles(Style::included, true);
        QVERIFY(files.size() > 50);
        static const QStringList allowed{QStringLiteral("transparent")};
        static const QRegularExpression literal(QStringLiteral("\"([^\"\\\\\n]*)\"|'([^'\\\\\n]*)'"));
        static const QRegularExpression channels(QStringLiteral(R"(\bQt\.(rgba|hsla|hsva)\s*\()"));
        QStringList colourNames;
        for (const QString &name : QColor::colorNames())
            colourNames << name.toLower();
        QStringList found;
        for (const QmlFile &file : files) {
            const QString text = QString::fromUtf8(file.text);
            for (auto it = literal.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                const QString word = m.captured(1) + m.captured(2);
                const bool hex = word.startsWith('#') && QColor::isValidColorName(word);
                if (hex || (colourNames.contains(word.toLower()) && !allowed.contains(word)))
                    found << QStringLiteral("%1:%2: %3").arg(file.path).arg(lineOf(file.text, m.capturedStart())).arg(m.captured(0));
            }
            for (auto it = channels.globalMatch(text); it.hasNext();) {
                const auto m = it.next();
                found << QStringLiteral("%1:%2: %3").arg(file.path).arg(lineOf(file.text, m.capturedStart())).arg(m.captured(0));
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestUiUse)
#include "tst_ui_use.moc"

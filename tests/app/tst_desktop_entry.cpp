// The application as the desktop sees it: its launcher entry, the icons drawn from its logo, what
// `cmake --install` lays out, and the icon the running program gives its window.

#include "support/TestPython.h"
#include "support/TestSupport.h"
#include "ui/BrandLogo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

const QString id = QStringLiteral("org.rolvanter.pedalmoor");

QString entryIn(const QString &folder) { return folder + u'/' + id + QStringLiteral(".desktop"); }

// desktop-file-validate's complaints about an entry (errors and warnings; hints are advice);
// empty when it has none.
QString complaints(const QString &entry)
{
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {QStringLiteral("--no-hints"), entry});
    if (!validate.waitForFinished(-1))
        return QStringLiteral("desktop-file-validate did not finish");
    const QString out = QString::fromUtf8(validate.readAll()).trimmed();
    return validate.exitCode() == 0 && out.isEmpty() ? QString() : out + QStringLiteral(" (exit %1)").arg(validate.exitCode());
}

// The section names of a 64-bit little-endian ELF file; empty when it is not one.
QStringList elfSections(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray elf = file.readAll();
    const auto read = [&elf](qsizetype at, int bytes) {
        quint64 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | quint8(elf.at(at + i));
        return value;
    };
    if (elf.size() < 64 || !elf.startsWith("\x7f" "ELF\x02\x01"))
        return {};
    const quint64 table = read(0x28, 8), entrySize = read(0x3a, 2), count = read(0x3c, 2), names = read(0x3e, 2);
    if (table + count * entrySize > quint64(elf.size()) || names >= count)
        return {};
    const quint64 strings = read(qsizetype(table + names * entrySize + 0x18), 8);
    QStringList out;
    for (quint64 i = 0; i < count; ++i) {
        const quint64 name = strings + read(qsizetype(table + i * entrySize), 4);
        if (name < quint64(elf.size()))
            out << QString::fromLatin1(elf.constData() + name);
    }
    return out;
}

// How far apart two images of one size are, compared premultiplied, as the painter draws them:
// the largest difference of any channel, and in how many pixels any channel differs.
//
// Not in straight alpha: QImage unpremultiplies (to save a PNG, to convert to ARGB32) with an
// approximate reciprocal (SSE4.1's rcpps, refined once) whose last bits differ from one CPU to the
// next, and divides exactly on a CPU without SSE4.1; at an antialiased edge a straight channel then
// comes out one level apart, more where alpha is low. Premultiplied again, two straight values
// one level apart are at most one level apart.
struct Apart
{
    int levels = 0;
    int pixels = 0;
};
Apart apart(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (x.size() != y.size())
        return {256, std::max(x.width() * x.height(), y.width() * y.height())};
    Apart out;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int most = std::max({std::abs(qAlpha(p[col]) - qAlpha(q[col])), std::abs(qRed(p[col]) - qRed(q[col])),
                                       std::abs(qGreen(p[col]) - qGreen(q[col])), std::abs(qBlue(p[col]) - qBlue(q[col]))});
            out.levels = std::max(out.levels, most);
            out.pixels += most > 0;
        }
    }
    return out;
}

// Finds the window of the process `pid` on the X display and prints the sizes in its
// _NET_WM_ICON, then the 32 × 32 icon's pixels (ARGB, hexadecimal).
const char *readWindowIcon = R"(
import sys, time
from Xlib import display, X
d = display.Display()
pid = int(sys.argv[1])
wm_pid = d.intern_atom('_NET_WM_PID')
wm_icon = d.intern_atom('_NET_WM_ICON')
def windows(w):
    try:
        children = w.query_tree().children
    except Exception:
        return  # the window went away while the tree was walked
    for c in children:
        yield c
        yield from windows(c)
end = time.time() + 60
while time.time() < end:
    for w in windows(d.screen().root):
        try:
            p = w.get_full_property(wm_pid, X.AnyPropertyType)
            icon = p and p.value[0] == pid and w.get_full_property(wm_icon, X.AnyPropertyType)
        except Exception:
            continue
        if not icon:
            continue
        v = [x & 0xffffffff for x in icon.value]
        i, sizes, small = 0, [], None
        while i + 2 <= len(v):
            width, height = v[i], v[i + 1]
            sizes.append(width)
            if width == 32 and height == 32:
                small = v[i + 2:i + 2 + 32 * 32]
            i += 2 + width * height
        print(' '.join(str(s) for s in sizes))
        print(' '.join('%08x' % x for x in (small or [])))
        sys.exit(0)
    time.sleep(0.2)
sys.exit(2)
)";

} // namespace

class TestDesktopEntry : public QObject
{
    Q_OBJECT

private slots:
    void entryValidates()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
            QSKIP("needs desktop-file-validate (desktop-file-utils, scripts/deps/test.apt)");
        const QString entry = entryIn(pm::test::sourcePath(QStringLiteral("src/app/desktop")));
        QVERIFY(QFile::exists(entry));
        const QString said = complaints(entry);
        QVERIFY2(said.isEmpty(), qPrintable(said));
    }

    // The committed icons are the logo as the program draws it now (pm_appicons writes them), on
    // whatever CPU they were written and are drawn: premultiplied, no channel more than 2 levels
    // apart (1 for the straight alpha of the PNG, see apart(); 1 of room for the painter, whose
    // SSE2, SSE4.1, AVX2 and AVX-512 paths draw the same pixels) and no more than one pixel in
    // sixteen apart at all. A colour one level off moves most pixels of the square or the logo,
    // a shape a tenth of a unit off moves its edges by several levels.
    void iconsAreTheLogo()
    {
        for (int size : pm::ui::appIconSizes()) {
            const QString file = pm::test::sourcePath(QStringLiteral("src/app/desktop/icons/%1x%1/apps/").arg(size)) + id
                + QStringLiteral(".png");
            const QImage committed(file);
            QVERIFY2(!committed.isNull(), qPrintable(file));
            QCOMPARE(committed.size(), QSize(size, size));
            const Apart off = apart(committed, pm::ui::appIconImage(size));
            QVERIFY2(off.levels <= 2 && off.pixels * 16 <= size * size,
                     qPrintable(file + QStringLiteral(" is not the icon drawn now (%1 levels apart in %2 pixels): run "
                                                      "pm_appicons src/app/desktop/icons")
                                           .arg(off.levels)
                                           .arg(off.pixels)));
        }
    }

    // As the README installs it: from the build folder as it was built, nothing compiled again,
    // stripped.
    void installLaysOutTheFiles()
    {
        QTemporaryDir prefix;
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(PM_CMAKE), {QStringLiteral("--install"), QStringLiteral(PM_BUILD_DIR), QStringLiteral("--strip"),
                                                 QStringLiteral("--prefix"), prefix.path()});
        QVERIFY(install.waitForFinished(-1));
        const QString log = QString::fromUtf8(install.readAll());
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, qPrintable(log));

        const QFileInfo program(prefix.filePath(QStringLiteral("bin/pedalmoor")));
        QVERIFY2(program.isFile() && program.isExecutable(), qPrintable(log));
        // Without symbols and debug information.
        const QStringList sections = elfSections(program.filePath());
        QVERIFY2(sections.contains(QStringLiteral(".text")), qPrintable(sections.join(u' ')));
        for (const QString &section : sections)
            QVERIFY2(section != QStringLiteral(".symtab") && !section.startsWith(QStringLiteral(".debug")), qPrintable(section));
        const QString entry = entryIn(prefix.filePath(QStringLiteral("share/applications")));
        QFile installed(entry);
        QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(log));
        const QByteArray text = installed.readAll();
        QVERIFY(text.contains("\nExec=pedalmoor\n"));
        QVERIFY(text.contains("\nIcon=" + id.toUtf8() + "\n"));
        if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
            QVERIFY2(complaints(entry).isEmpty(), qPrintable(complaints(entry)));
        for (int size : pm::ui::appIconSizes()) {
            const QString icon = prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size)) + id
                + QStringLiteral(".png");
            QCOMPARE(QImage(icon).size(), QSize(size, size));
        }
    }

    // The running program gives its window the icon at every size, the logo's pixels among them.
    void windowShowsTheIcon()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display");
        QString error;
        if (!runPythonScript(QStringLiteral("import Xlib"), {}, &error))
            QSKIP("needs python3-xlib (scripts/deps/test.apt) for Debian's python3");
        QProcess app;
        app.start(QStringLiteral(PEDALMOOR_BIN), {});
        QVERIFY(app.waitForStarted());
        QProcess reader;
        reader.start(testPython(), {QStringLiteral("-c"), QString::fromUtf8(readWindowIcon), QString::number(app.processId())});
        // Each run ends by itself or is stopped by ctest's time-out.
        const bool read = reader.waitForFinished(-1);
        ::kill(pid_t(app.processId()), SIGTERM);
        app.waitForFinished(-1);
        QVERIFY2(read && reader.exitCode() == 0, reader.readAllStandardError().constData());
        const QList<QByteArray> lines = reader.readAllStandardOutput().split('\n');
        QVERIFY(lines.size() >= 2);
        QList<int> sizes;
        for (const QByteArray &size : lines[0].split(' '))
            sizes << size.toInt();
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, pm::ui::appIconSizes());
        const QList<QByteArray> pixels = lines[1].split(' ');
        QCOMPARE(pixels.size(), 32 * 32);
        QImage shown(32, 32, QImage::Format_ARGB32);
        for (int i = 0; i < pixels.size(); ++i)
            shown.setPixel(i % 32, i / 32, pixels[i].toUInt(nullptr, 16));
        const Apart off = apart(shown, pm::ui::appIconImage(32));
        QVERIFY2(off.levels <= 2, qPrintable(QStringLiteral("%1 levels apart").arg(off.levels)));
    }
};

QTEST_MAIN(TestDesktopEntry)
#include "tst_desktop_entry.moc"

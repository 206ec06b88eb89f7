// The preview runs of the executable, as a rider or a script starts them: each writes its images
// and ends, and its log holds no QML warning, from the first picture to the process's exit
// (what the run leaves behind is deleted at the very end, after its last picture).

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace {

// A preview run of the executable with its cache in `cache`; its log, or a failure's. The run may
// hold at most 4 GiB of data (it needs less than 1): a kept file read without end fails it at
// that limit instead of taking the machine's memory.
QString previewRun(const QString &previewSwitch, const QString &folder, const QString &cache, bool *ok)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    run.setProcessEnvironment(environment);
    run.setChildProcessModifier([] {
        const rlimit data{rlim_t(4) << 30, rlim_t(4) << 30};
        ::setrlimit(RLIMIT_DATA, &data);
    });
    run.start(QStringLiteral(PEDALMOOR_BIN), {previewSwitch, folder});
    // A whole run on a loaded machine: ctest's time-out bounds it.
    *ok = run.waitForStarted(pm::test::waitLimitMs) && run.waitForFinished(-1) && run.exitStatus() == QProcess::NormalExit
       && run.exitCode() == 0;
    return run.errorString() + QLatin1Char('\n') + QString::fromUtf8(run.readAllStandardError());
}

// Every entry with a shader's name that the effects keep in a cache folder, by its path under
// the folder, with a digest of its bytes; a link or anything else that is not a regular file
// shows as what it is.
QMap<QString, QByteArray> keptShaders(const QString &cache)
{
    QMap<QString, QByteArray> kept;
    QDirIterator shaders(cache, {QStringLiteral("*.qsb")}, QDir::Files | QDir::System, QDirIterator::Subdirectories);
    while (shaders.hasNext()) {
        const QString path = shaders.next();
        const QFileInfo info(path);
        QByteArray &entry = kept[QDir(cache).relativeFilePath(path)];
        QFile file(path);
        if (info.isSymLink())
            entry = "a link";
        else if (!info.isFile())
            entry = "not a regular file";
        else if (!file.open(QIODevice::ReadOnly))
            entry = "unreadable";
        else
            entry = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
    }
    return kept;
}

// The pixels of `picture` that differ from `reference` by more than 8 of 255 in a channel.
int differingPixels(const QImage &picture, const QImage &reference)
{
    if (picture.size() != reference.size())
        return picture.width() * picture.height() + 1;
    const QImage a = picture.convertToFormat(QImage::Format_RGB32), b = reference.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qRed(rowA[x]) - qRed(rowB[x])) > 8 || std::abs(qGreen(rowA[x]) - qGreen(rowB[x])) > 8
                || std::abs(qBlue(rowA[x]) - qBlue(rowB[x])) > 8)
                ++differing;
    }
    return differing;
}

// How a kept shader is found spoilt at a start.
enum class Spoil {
    Empty,        // a full disk: the builder made the file and could not write it
    Cut,          // a crash or a power cut while it was written
    NotAShader,   // other bytes, compressed whole: the file uncompresses to what it announces
    CutInside,    // a shader cut short inside and then compressed whole
    Fifo,         // a FIFO in its place: a read waits for a writer forever
    EndlessLink,  // a link to a file without end
};

} // namespace

Q_DECLARE_METATYPE(Spoil)

class TestPreviewLog : public QObject
{
    Q_OBJECT

private slots:
    void runLogsNoQmlWarning_data()
    {
        QTest::addColumn<QString>("previewSwitch");
        QTest::addColumn<int>("images");
        QTest::newRow("snapshots") << "--snapshots" << 30;
        QTest::newRow("traffic previews") << "--traffic-previews" << 6;
        QTest::newRow("desktop previews") << "--desktop-previews" << 5;
        QTest::newRow("design previews") << "--design-previews" << 19;
    }
    void runLogsNoQmlWarning()
    {
        QFETCH(QString, previewSwitch);
        QFETCH(int, images);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess run;
        run.start(QStringLiteral(PEDALMOOR_BIN), {previewSwitch, folder.path()});
        QVERIFY2(run.waitForStarted(pm::test::waitLimitMs), qPrintable(run.errorString()));
        // A whole run on a loaded machine: ctest's time-out bounds it.
        QVERIFY(run.waitForFinished(-1));
        const QString log = QString::fromUtf8(run.readAllStandardError());
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(log));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), images);
        // A QML message names its file and line ("qrc:/….qml:282:5: …"), or comes from console.
        static const QRegularExpression qml(QStringLiteral(R"(\.qml:\d+|^qml: |QML )"),
                                            QRegularExpression::MultilineOption);
        QVERIFY2(!qml.match(log).hasMatch(), qPrintable(log));
    }

    // The effects' kept shaders, each spoilt in one way a start can find them (a row). The next
    // run deletes what is not a whole shader, reads nothing without end, bakes the shaders again
    // and logs nothing about them, and draws its effects with them: its pictures are those of the
    // run that baked them, but for at most one pixel in 2,000 (a lost shader changes 0.4 to 2.5 %
    // of a picture).
    void spoiltShadersAreBakedAgain_data()
    {
        QTest::addColumn<Spoil>("spoil");
        QTest::newRow("empty") << Spoil::Empty;
        QTest::newRow("cut short") << Spoil::Cut;
        QTest::newRow("not a shader") << Spoil::NotAShader;
        QTest::newRow("cut inside") << Spoil::CutInside;
        QTest::newRow("FIFO") << Spoil::Fifo;
        QTest::newRow("link to an endless file") << Spoil::EndlessLink;
    }
    void spoiltShadersAreBakedAgain()
    {
        QFETCH(Spoil, spoil);
        const QString previews = QStringLiteral("--traffic-previews");
        bool ok = false;
        if (!m_baked) {
            m_baked.emplace();
            QVERIFY(m_baked->isValid() && QDir().mkpath(m_baked->filePath("cache")));
            const QString log = previewRun(previews, m_baked->path(), m_baked->filePath("cache"), &ok);
            QVERIFY2(ok, qPrintable(log));
        }
        const QMap<QString, QByteArray> baked = keptShaders(m_baked->filePath("cache"));
        QVERIFY2(baked.size() >= 2, "the traffic previews kept no shaders of their effects");

        QTemporaryDir folder, cache;
        QVERIFY(folder.isValid() && cache.isValid());
        for (auto it = baked.constBegin(); it != baked.constEnd(); ++it) {
            const QString path = cache.filePath(it.key());
            QFile whole(QDir(m_baked->filePath("cache")).filePath(it.key()));
            QVERIFY(QDir().mkpath(QFileInfo(path).path()) && whole.open(QIODevice::ReadOnly));
            const QByteArray data = whole.readAll();
            QFile file(path);
            switch (spoil) {
            case Spoil::Empty:
                QVERIFY(file.open(QIODevice::WriteOnly));
                break;
            case Spoil::Cut:
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(data.left(data.size() / 2)) == data.size() / 2);
                break;
            case Spoil::NotAShader: {
                QByteArray other(qUncompress(data).size(), '\0');
                for (qsizetype i = 0; i < other.size(); ++i)
                    other[i] = char((i * 37 + 11) % 251);
                const QByteArray compressed = qCompress(other);
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(compressed) == compressed.size());
                break;
            }
            case Spoil::CutInside: {
                const QByteArray shader = qUncompress(data);
                const QByteArray compressed = qCompress(shader.left(shader.size() / 2));
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write(compressed) == compressed.size());
                break;
            }
            case Spoil::Fifo:
                QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
                break;
            case Spoil::EndlessLink:
                QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
                break;
            }
        }

        const QString log = previewRun(previews, folder.path(), cache.path(), &ok);
        QVERIFY2(ok, qPrintable(log));
        QVERIFY2(!log.contains(QLatin1String("QShader")), qPrintable(log));
        QCOMPARE(keptShaders(cache.path()), baked);
        const QStringList pictures = QDir(m_baked->path()).entryList({QStringLiteral("*.png")}, QDir::Files);
        QVERIFY(!pictures.isEmpty());
        for (const QString &name : pictures) {
            const QImage picture(QDir(folder.path()).filePath(name)), reference(QDir(m_baked->path()).filePath(name));
            QVERIFY2(!reference.isNull(), qPrintable(name));
            const int differing = differingPixels(picture, reference);
            QVERIFY2(differing <= reference.width() * reference.height() / 2000,
                     qPrintable(QStringLiteral("%1: %2 pixels differ").arg(name).arg(differing)));
        }
    }

private:
    // The pictures of a run on a fresh cache, and in its "cache" folder the shaders it baked.
    std::optional<QTemporaryDir> m_baked;
};

QTEST_GUILESS_MAIN(TestPreviewLog)
#include "tst_preview_log.moc"

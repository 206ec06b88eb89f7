// Files replaced through AtomicFile: a write that fails part way (a full disk, here a file size
// limit) says why and leaves the old file byte for byte; owner-only files are 0600 whatever the
// umask or the replaced file's mode. A sync that fails before the rename keeps the old file; one
// of the folder after it says the new file may not last. What killed writes left beside a file
// goes when asked, whatever the length of its name, and nothing else in its folder, whatever its
// name, kind or owner.
#include "base/AtomicFile.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

using pm::AtomicFile;
using Access = AtomicFile::Access;

namespace {

QByteArray payload(int size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; i < size; ++i)
        bytes.append(char('a' + (i * 7 + i / 13) % 26));
    return bytes;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Writes `bytes` directly (not through the class under test) with mode `mode`.
void put(const QString &path, const QByteArray &bytes, mode_t mode)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// What the write said, as the child reports it.
QByteArray outcome(const std::optional<QString> &failure)
{
    return failure ? "failed: " + failure->toUtf8() : QByteArray("written");
}

// The names in `folder`, sorted.
QStringList entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A sync that fails for the file or for its folder with a chosen error, and counts the folder's.
struct SyncFault
{
    static inline bool folder = false;
    static inline int error = 0;
    static inline int folderSyncs = 0;
    static int sync(int fd)
    {
        struct stat st {};
        const bool isFolder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        folderSyncs += isFolder;
        if (isFolder == folder) {
            errno = error;
            return -1;
        }
        return ::fsync(fd);
    }
};

enum class Sweep { ofThePath, ofTheFolder };

// Removes the leftovers of writes of `path` the one way or the other.
void sweep(Sweep how, const QString &path)
{
    const QFileInfo info(path);
    if (how == Sweep::ofThePath)
        AtomicFile::removeLeftovers(path);
    else
        AtomicFile::removeLeftoversIn(info.path(), [stem = AtomicFile::temporaryStem(info.fileName())](QStringView held) {
            return AtomicFile::temporaryStem(held) == stem;
        });
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    // Payloads below and above the 16 KiB a buffered file device holds back until it is closed.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<Access>("access");
        QTest::newRow("small") << 6000 << Access::asCreated;
        QTest::newRow("small, owner only") << 6000 << Access::ownerOnly;
        QTest::newRow("large") << 200000 << Access::asCreated;
        QTest::newRow("large, owner only") << 200000 << Access::ownerOnly;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(int, size);
        QFETCH(Access, access);
        QTemporaryDir dir;
        const QString path = dir.filePath("library.json");
        const QByteArray old = "{\"riders\":[\"the old file\"]}";
        put(path, old, 0644);

        const QByteArray said = pm::test::underFileSizeLimit(4096, [&] {
            return outcome(AtomicFile::write(path, payload(size), access));
        });
        QCOMPARE(said, QByteArray("failed: File too large"));
        QCOMPARE(contents(path), old);
        QCOMPARE(modeOf(path), mode_t(0644));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"library.json"});
    }

    // The same limit with no old file: nothing is left behind.
    void failedWriteLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("new.csv");
        const QByteArray said = pm::test::underFileSizeLimit(4096, [&] {
            return outcome(AtomicFile::write(path, payload(9000)));
        });
        QCOMPARE(said, QByteArray("failed: File too large"));
        QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void writtenFiles_data()
    {
        QTest::addColumn<Access>("access");
        QTest::addColumn<int>("oldMode"); // 0: no old file
        QTest::addColumn<int>("mode");
        QTest::newRow("new") << Access::asCreated << 0 << 0666;
        QTest::newRow("replacing keeps the mode") << Access::asCreated << 0640 << 0640;
        QTest::newRow("new, owner only") << Access::ownerOnly << 0 << 0600;
        QTest::newRow("replacing a shared file, owner only") << Access::ownerOnly << 0644 << 0600;
    }
    void writtenFiles()
    {
        QFETCH(Access, access);
        QFETCH(int, oldMode);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath("ride.fit");
        if (oldMode)
            put(path, "old", mode_t(oldMode));
        const mode_t umask = ::umask(0);
        const auto failure = AtomicFile::write(path, payload(70000), access);
        ::umask(umask);
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QCOMPARE(contents(path), payload(70000));
        QCOMPARE(modeOf(path), mode_t(mode));
        QVERIFY(!AtomicFile::write(path, {}, access));
        QCOMPARE(contents(path), QByteArray());
    }

    void unwritablePlaces()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        // A folder where the file goes stays a folder; a missing folder is not created.
        for (const QString &path : {dir.filePath("folder"), dir.filePath("missing/file.json")}) {
            const auto failure = AtomicFile::write(path, "bytes");
            QVERIFY2(failure && !failure->isEmpty(), qPrintable(path));
        }
        QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
        QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    }

    // A link is followed: the file it names is replaced, and the link stays a link.
    void aLinkIsFollowed()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("elsewhere"));
        const QString file = dir.filePath("elsewhere/ride.fit");
        put(file, "old", 0640);
        const QString path = dir.filePath("ride.fit");
        QVERIFY(QFile::link(file, path));
        QVERIFY(!AtomicFile::write(path, "new"));
        QCOMPARE(QFileInfo(path).symLinkTarget(), file);
        QCOMPARE(contents(file), QByteArray("new"));
        QCOMPARE(modeOf(file), mode_t(0640));
    }

    // A write that a kill stops leaves its temporary file: hidden, named after the target and
    // taken for a leftover; the names around it are not.
    void leftoverNamesAreTheWritersOwn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("library.json");
        put(path, "the old file", 0644);
        QCOMPARE(pm::test::killedAtFileSizeLimit(4096, [&] { (void)AtomicFile::write(path, payload(9000)); }), QByteArray());
        QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QVERIFY(names.removeOne("library.json"));
        QCOMPARE(names.size(), 1);
        const QString leftover = names.first();
        QVERIFY2(leftover.startsWith(".library.json.pedalmoor-unfinished-"), qPrintable(leftover));
        QVERIFY2(AtomicFile::isLeftoverName(leftover, u"library.json"), qPrintable(leftover));
        QCOMPARE(contents(dir.filePath(leftover)), payload(9000).left(4096));
        QCOMPARE(contents(path), QByteArray("the old file"));

        for (const char *name : {"library.json", "library.json.bak", "library.json.QkWzrT", "library.json.backup",
                                 "library.json.pedalmoor-unfinished-QkWzrT", ".library.json.pedalmoor-unfinished-QkWzr1",
                                 ".library.json.pedalmoor-unfinished-QkWzrTx", ".library.json.pedalmoor-unfinished-QkWzr",
                                 ".library.json.pedalmoor-unfinished-", "..library.json.pedalmoor-unfinished-QkWzrT",
                                 ".other.json.pedalmoor-unfinished-QkWzrT", ".Library.json.pedalmoor-unfinished-QkWzrT",
                                 ".library.json.Pedalmoor-unfinished-QkWzrT", ".library.jsonxpedalmoor-unfinished-QkWzrT"})
            QVERIFY2(!AtomicFile::isLeftoverName(QString::fromLatin1(name), u"library.json"), name);
    }

    // A name as long as a file's name can be, in characters of one to four bytes: the temporary
    // file lends as much of it as fits, in whole characters, and is taken for the target's
    // leftover and removed as such, beside the file or beside the file a link names.
    void longNamesLeaveTheirOwnLeftovers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<Sweep>("how");
        const QList<std::pair<const char *, QString>> names{
            {"short", QStringLiteral("library.json")},
            {"250 bytes", QString(246, u'r') + QStringLiteral(".fit")},
            {"255 bytes", QString(251, u'r') + QStringLiteral(".fit")},
            {"250 bytes of two-byte characters", QString(123, QChar(0xe9)) + QStringLiteral(".fit")},
            {"250 bytes of three-byte characters", QString(82, QChar(0x65e5)) + QStringLiteral(".fit")},
            // Cut a character early, the name would end in half of one.
            {"251 bytes of four-byte characters",
             QStringLiteral("abc") + QStringLiteral(u"\U0001F6B2").repeated(61) + QStringLiteral(".fit")},
        };
        for (const auto &[label, name] : names)
            for (const bool linked : {false, true})
                for (const Sweep how : {Sweep::ofThePath, Sweep::ofTheFolder})
                    QTest::addRow("%s%s, %s", label, linked ? ", through a link" : "",
                                  how == Sweep::ofThePath ? "its own" : "the folder's")
                        << name << linked << how;
    }
    void longNamesLeaveTheirOwnLeftovers()
    {
        QFETCH(QString, name);
        QFETCH(bool, linked);
        QFETCH(Sweep, how);
        QVERIFY(QFile::encodeName(name).size() <= NAME_MAX);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("elsewhere"));
        const QString folder = linked ? dir.filePath("elsewhere") : dir.path();
        const QString file = QDir(folder).filePath(name);
        put(file, "the old file", 0644);
        const QString path = linked ? dir.filePath("ride.fit") : file;
        if (linked)
            QVERIFY(QFile::link(file, path));
        const QStringList before = entries(folder);
        QCOMPARE(pm::test::killedAtFileSizeLimit(4096, [&] { (void)AtomicFile::write(path, payload(9000)); }), QByteArray());
        QStringList left = entries(folder);
        for (const QString &entry : before)
            left.removeOne(entry);
        QCOMPARE(left.size(), 1);
        const QString leftover = left.first();
        // Whole characters: the name on disk reads back as the same text.
        QCOMPARE(QFile::decodeName(QFile::encodeName(leftover)), leftover);
        QVERIFY2(!leftover.contains(QChar::ReplacementCharacter) && !leftover.contains(u'?'), qPrintable(leftover));
        QVERIFY2(leftover.startsWith(AtomicFile::temporaryStem(name)), qPrintable(leftover));
        QVERIFY2(AtomicFile::isLeftoverName(leftover, name), qPrintable(leftover));
        QCOMPARE(contents(QDir(folder).filePath(leftover)), payload(9000).left(4096));

        sweep(how, path);
        QCOMPARE(entries(folder), before);
        QCOMPARE(contents(file), QByteArray("the old file"));
        if (linked)
            QCOMPARE(QFileInfo(path).symLinkTarget(), file);
    }

    // Only the app's own regular files go, named as its leftovers: a pipe is neither opened nor
    // removed, another user's file stays, as do a link and a folder.
    void onlyOwnRegularFilesGo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<Sweep>("how");
        for (const Sweep how : {Sweep::ofThePath, Sweep::ofTheFolder}) {
            const char *sweep = how == Sweep::ofThePath ? "its own" : "the folder's";
            QTest::addRow("this user's file, %s", sweep) << "own" << false << how;
            QTest::addRow("a pipe, %s", sweep) << "pipe" << true << how;
            QTest::addRow("another user's file, %s", sweep) << "other user" << true << how;
            QTest::addRow("a link, %s", sweep) << "link" << true << how;
            QTest::addRow("a folder, %s", sweep) << "folder" << true << how;
        }
    }
    void onlyOwnRegularFilesGo()
    {
        QFETCH(QString, kind);
        QFETCH(bool, kept);
        QFETCH(Sweep, how);
        QTemporaryDir dir;
        const QString path = dir.filePath("library.json");
        put(path, "the library", 0644);
        put(dir.filePath("notes.txt"), "the rider's", 0644);
        const QString name = ".library.json.pedalmoor-unfinished-QkWzrT";
        const QString leftover = dir.filePath(name);
        const QByteArray native = QFile::encodeName(leftover);
        if (kind == "own" || kind == "other user")
            put(leftover, "{\"riders\":[", 0600);
        if (kind == "other user") {
            if (::geteuid() != 0)
                QSKIP("Only root can give a file to another user.");
            QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        }
        if (kind == "pipe")
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        if (kind == "link")
            QVERIFY(QFile::link(dir.filePath("notes.txt"), leftover));
        if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir(name));
        const QStringList before = entries(dir.path());

        sweep(how, path);
        QStringList after = before;
        if (!kept)
            after.removeOne(name);
        QCOMPARE(entries(dir.path()), after);
        QCOMPARE(contents(path), QByteArray("the library"));
        QCOMPARE(contents(dir.filePath("notes.txt")), QByteArray("the rider's"));
    }

    // A sync that fails before the rename keeps the old file and removes the temporary one; one
    // that fails for the folder after it reports that the new file may not last. A file system
    // that can't sync counts as synced. Every write that succeeds has synced its folder.
    void syncFailures_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("the file's sync fails") << false << EIO << QByteArray("failed: Input/output error") << QByteArray("old");
        QTest::newRow("the file's sync finds the disk full")
            << false << ENOSPC << QByteArray("failed: No space left on device") << QByteArray("old");
        QTest::newRow("the file can't be synced") << false << EINVAL << QByteArray("written") << QByteArray("new");
        QTest::newRow("the file system is read-only for syncs") << false << EROFS << QByteArray("written") << QByteArray("new");
        // The new file is in place: the write is done, and the log says what a power cut may undo.
        QTest::newRow("the folder's sync fails") << true << EIO << QByteArray("written") << QByteArray("new");
        QTest::newRow("the folder can't be synced") << true << EINVAL << QByteArray("written") << QByteArray("new");
    }
    void syncFailures()
    {
        QFETCH(bool, folder);
        QFETCH(int, error);
        QFETCH(QByteArray, said);
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        const QString path = dir.filePath("library.json");
        put(path, "old", 0644);
        SyncFault::folder = folder;
        SyncFault::error = error;
        SyncFault::folderSyncs = 0;
        if (folder && error == EIO)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("library\\.json replaced, but its folder could not be synced "
                                                                  "\\(Input/output error\\)"));
        QCOMPARE(outcome(AtomicFile::write(path, "new", Access::asCreated, &SyncFault::sync)), said);
        QCOMPARE(contents(path), file);
        QCOMPARE(entries(dir.path()), QStringList{"library.json"});
        QCOMPARE(SyncFault::folderSyncs, file == "new" ? 1 : 0);
    }

    // Leftovers of writes of the file go; a link, a folder and every other name stay as they were.
    void removesOnlyLeftovers()
    {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        const QString path = dir.filePath("library.json");
        put(path, "the library", 0644);
        const QStringList leftovers{".library.json.pedalmoor-unfinished-QkWzrT", ".library.json.pedalmoor-unfinished-abcdef",
                                    ".library.json.pedalmoor-unfinished-ZZZZZZ"};
        for (const QString &name : leftovers)
            put(folder.filePath(name), "{\"riders\":[", 0600);
        const QStringList others{"library.json.bak", "library.json.QkWzrT", "library.json.backup", "library.json.QkWzr1",
                                 ".library.json.pedalmoor-unfinished-QkWzr1", ".other.json.pedalmoor-unfinished-QkWzrT",
                                 "notes.txt"};
        for (const QString &name : others)
            put(folder.filePath(name), "the rider's", 0644);
        put(dir.filePath("elsewhere"), "a file a link points to", 0644);
        QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath(".library.json.pedalmoor-unfinished-LinkTo")));
        QVERIFY(folder.mkdir(".library.json.pedalmoor-unfinished-Folder"));

        const auto entries = [&folder] {
            QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            names.sort();
            return names;
        };
        AtomicFile::removeLeftovers(path);
        QStringList kept = others + QStringList{"library.json", "elsewhere", ".library.json.pedalmoor-unfinished-LinkTo",
                                                ".library.json.pedalmoor-unfinished-Folder"};
        kept.sort();
        QCOMPARE(entries(), kept);
        QCOMPARE(contents(dir.filePath("elsewhere")), QByteArray("a file a link points to"));
        QCOMPARE(contents(path), QByteArray("the library"));
        for (const QString &name : others)
            QCOMPARE(contents(folder.filePath(name)), QByteArray("the rider's"));
        // Nothing to remove: nothing changes.
        AtomicFile::removeLeftovers(path);
        QCOMPARE(entries(), kept);
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"

/*
 * Tests StravaKeychain with a Secret Service and without one, in separate runs told apart by the
 * PM_SECRET_SERVICE variable. Helpers such as saveNow() turn the store's callbacks into return
 * values by waiting for them. secret-tool reads the same items from outside, so what the store
 * reports is compared with what the keyring holds. In the run without a service, file listings
 * taken before and after show that the refused save left nothing on disk.
 */
#include "strava/StravaKeychain.h"
#include "strava/StravaLogin.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using namespace pm::strava;

namespace {

// Runs secret-tool and returns its output; empty with `ok` false when it failed.
QByteArray secretTool(const QStringList &args, bool *ok = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("secret-tool"), args);
    // The exit code has a meaning only after a normal exit, so a crash is ruled out before it is
    // read.
    const bool done = p.waitForFinished(pm::test::waitLimitMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    return p.readAllStandardOutput();
}

// The rider's item as secret-tool sees it: its attributes and secret, or empty without one.
QByteArray item(const QUuid &rider)
{
    return secretTool({"search", "--all", "server", StravaKeychain::service, "user", riderAccount(rider)});
}

// What QtKeychain stored as the item's secret (it keeps binary data as base64 text).
QByteArray storedBytes(const QUuid &rider)
{
    return QByteArray::fromBase64(secretTool({"lookup", "server", StravaKeychain::service, "user", riderAccount(rider)}));
}

// Two optionals are nested here: an empty outer one means no answer yet, an empty inner one means
// success. A timeout returns `busy`, which matches neither the success nor the keychain error the
// tests expect.
StoreResult saveNow(StravaKeychain &store, const QByteArray &data, const QUuid &rider)
{
    std::optional<StoreResult> r;
    store.save(data, rider, [&r](StoreResult x) { r = x; });
    if (!pm::test::waitFor([&r] { return r.has_value(); }))
        return StravaLoginError::busy;
    return *r;
}

StoreResult removeNow(StravaKeychain &store, const QUuid &rider)
{
    std::optional<StoreResult> r;
    store.remove(rider, [&r](StoreResult x) { r = x; });
    if (!pm::test::waitFor([&r] { return r.has_value(); }))
        return StravaLoginError::busy;
    return *r;
}

// A rider without an item gives no error and no data, so "nothing stored" stays distinct from a
// keyring that failed.
std::pair<StoreResult, std::optional<QByteArray>> loadNow(StravaKeychain &store, const QUuid &rider)
{
    std::optional<std::pair<StoreResult, std::optional<QByteArray>>> r;
    store.load(rider, [&r](StoreResult x, std::optional<QByteArray> d) { r = std::make_pair(x, d); });
    if (!pm::test::waitFor([&r] { return r.has_value(); }))
        return {StravaLoginError::busy, std::nullopt};
    return *r;
}

// The callback carries no error, so a failing keyring reads as false here, and so does a missing
// answer.
bool hasNow(StravaKeychain &store, const QUuid &rider)
{
    std::optional<bool> r;
    store.hasAccount(rider, [&r](bool x) { r = x; });
    (void)pm::test::waitFor([&r] { return r.has_value(); });
    return r.value_or(false);
}

// Every file under the test's home and XDG folders, with its size.
QSet<QString> filesOnDisk()
{
    // An entry is path and size: a file that grows from 120 to 150 bytes changes from "x:120" to
    // "x:150" and shows up like a new one. The set also absorbs files met twice when an XDG folder
    // lies inside the home folder.
    QSet<QString> out;
    QStringList roots{QDir::homePath()};
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        if (qEnvironmentVariableIsSet(var))
            roots.append(qEnvironmentVariable(var));
    }
    for (const QString &root : roots) {
        // Without QDir::Hidden the iterator would pass over dot files and would not go down into
        // folders such as .config.
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            out.insert(it.filePath() + u':' + QString::number(it.fileInfo().size()));
        }
    }
    return out;
}

} // namespace

class KeychainTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips every test of the class. A reported setup problem comes
        // first, so its own text is shown instead of the general hint.
        if (qEnvironmentVariableIsSet("PM_SECRET_SERVICE_PROBLEM"))
            QSKIP(qPrintable(qEnvironmentVariable("PM_SECRET_SERVICE_PROBLEM")));
        if (!qEnvironmentVariableIsSet("PM_SECRET_SERVICE"))
            QSKIP("run through with-keyring.sh, which starts the session bus and the keyring");
    }

    // The real Secret Service: items land under our service and the rider's id.
    void secretService()
    {
        if (qEnvironmentVariable("PM_SECRET_SERVICE") != QStringLiteral("up"))
            QSKIP("this run has no Secret Service");
        StravaKeychain store;
        // Fresh ids keep items of earlier runs from matching. The second rider is there to show
        // that saving and removing touch one rider's item alone.
        const QUuid rider = QUuid::createUuid();
        const QUuid other = QUuid::createUuid();
        QVERIFY(!hasNow(store, rider));
        auto [missingError, missing] = loadNow(store, rider);
        QVERIFY(!missingError);
        QVERIFY(!missing);

        const QByteArray first = R"({"clientID":"42","secret":"s","tokens":{"access_token":"a","refresh_token":"r","expires_at":1.5}})";
        QCOMPARE(saveNow(store, first, rider), StoreResult{});
        QCOMPARE(saveNow(store, "other rider", other), StoreResult{});
        QVERIFY(hasNow(store, rider));
        QCOMPARE(loadNow(store, rider).second.value_or(QByteArray()), first);
        // Found by the attributes server = our service and user = the rider's upper-case id.
        const QByteArray found = item(rider);
        QVERIFY2(found.contains("schema = org.qt.keychain"), found);
        // The same search with the id in lower case finds nothing, which shows that the keyring
        // holds the upper-case form.
        QVERIFY(secretTool({"search", "--all", "server", StravaKeychain::service, "user", riderAccount(rider).toLower()}).isEmpty());
        QCOMPARE(riderAccount(rider), riderAccount(rider).toUpper());
        QCOMPARE(storedBytes(rider), first);

        // A second save replaces the item in place: still one item.
        QCOMPARE(saveNow(store, "second", rider), StoreResult{});
        QCOMPARE(storedBytes(rider), QByteArray("second"));
        // secret-tool heads each item with its object path in brackets, so counting "[/" counts
        // the items.
        QCOMPARE(item(rider).count("[/"), 1);

        // Deleting twice succeeds; the other rider's item stays.
        QCOMPARE(removeNow(store, rider), StoreResult{});
        QCOMPARE(removeNow(store, rider), StoreResult{});
        QVERIFY(item(rider).isEmpty());
        QVERIFY(!hasNow(store, rider));
        QCOMPARE(loadNow(store, other).second.value_or(QByteArray()), QByteArray("other rider"));
        QCOMPARE(removeNow(store, other), StoreResult{});
    }

    // No Secret Service: the keyring error, and nothing kept anywhere else.
    void noSecretService()
    {
        if (qEnvironmentVariable("PM_SECRET_SERVICE") != QStringLiteral("none"))
            QSKIP("this run has a Secret Service");
        // Taken before the store exists, so files made by its construction would count too.
        const QSet<QString> before = filesOnDisk();
        StravaKeychain store;
        const QUuid rider = QUuid::createUuid();
        QCOMPARE(saveNow(store, "secret record", rider), StoreResult{StravaLoginError::keychain});
        QCOMPARE(loadNow(store, rider).first, StoreResult{StravaLoginError::keychain});
        QCOMPARE(removeNow(store, rider), StoreResult{StravaLoginError::keychain});
        QVERIFY(!hasNow(store, rider));
        QCOMPARE(message(StravaLoginError::keychain),
                 QStringLiteral("Couldn\u2019t access the keyring. Check your keyring and try again."));
        QCOMPARE(filesOnDisk(), before);
    }
};

QTEST_GUILESS_MAIN(KeychainTest)
#include "tst_strava_keychain.moc"

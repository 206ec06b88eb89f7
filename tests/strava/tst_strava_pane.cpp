/*
 * Drives the Strava sheet in a real window with mouse clicks and key presses, while a fake server
 * on this machine answers the requests. Each test calls open(), which builds a folder with FIT
 * files, an in-memory credential store, the login, the upload client, the pane and finally the
 * window showing it. A test then scripts the server's replies, clicks, waits until the pane is no
 * longer busy, and checks the pane's note, the visible items, the requests the server saw and the
 * receipt on disk. The server is shared by the whole run and is reset before each test, so scripts
 * and request counts start afresh. Whatever depends on the pane has to go before the pane does,
 * and cleanup() keeps that order.
 */
#include "FakeStrava.h"
#include "MemoryStore.h"

#include "strava/StravaPane.h"
#include "strava/StravaTexts.h"
#include "library/LibraryFiles.h"
#include "support/FifoFeed.h"
#include "support/FileSizeLimit.h"
#include "support/QuickHarness.h"
#include "support/QuickItems.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace pm::strava;

namespace {

// The pane is a required property, so the window cannot be created without one. The sheet opens
// itself once it is complete, which is why open() below only has to wait for its items to show.
const QByteArray sheetWindow = R"(
import QtQuick
import Pedalmoor.Strava
Window {
    id: window
    required property StravaPane pane
    width: 640
    height: 720
    color: "#1c1d22"
    StravaSheet { objectName: "sheet"; pane: window.pane; Component.onCompleted: open() }
}
)";

// Makes a ride with fresh ids on each call, so that file names and stored accounts of two tests
// never meet. The figures are fixed because the tests compare the facts line made from them word
// for word.
pm::RideSummary rideOf(bool route)
{
    pm::RideSummary ride;
    ride.id = QUuid::createUuid();
    ride.riderID = QUuid::createUuid();
    ride.title = QStringLiteral("Morning ride");
    ride.duration = 3725;
    ride.distance = 31420;
    ride.average = 212;
    if (route) {
        ride.routeID = QString(32, u'a');
        ride.routeName = QStringLiteral("Col du Test");
    }
    return ride;
}

} // namespace

class PaneTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeStrava> server;
    // Shows the pane through a plain pointer, so it must be reset before the pane.
    std::unique_ptr<pm::test::QuickHarness> ui;
    std::unique_ptr<QTemporaryDir> folder;
    // Owned by login, which receives it in open(). The plain pointer is kept only to look into the
    // store and is valid as long as login lives.
    MemoryStore *store = nullptr;
    std::unique_ptr<StravaLogin> login;
    // The upload client holds a plain pointer to this, so it has to outlive api.
    std::unique_ptr<QNetworkAccessManager> session;
    std::unique_ptr<StravaUpload> api;
    std::unique_ptr<StravaPane> pane;
    QStringList revealed;
    QList<QUrl> opened;
    // Read each time the login opens the browser and not when the login is made, so a test can
    // switch it between two attempts on the same pane.
    bool browserFollows = true; // false: the browser never comes back

    QQuickItem *item(const QString &name) { return ui->popupItem(name); }
    // An item counts as shown only when it and each of its ancestors are visible. A name that is
    // not found gives false, so a check for !shown() also passes when the name is misspelt.
    bool shown(const QString &name)
    {
        QQuickItem *found = pm::test::findItem(ui->root(), name);
        for (QQuickItem *i = found; i; i = i->parentItem()) {
            if (!i->isVisible())
                return false;
        }
        return found != nullptr;
    }
    // A failed check in here leaves click() only. The calling test goes on, with the failure
    // already recorded.
    void click(const QString &name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, qPrintable(name));
        pm::test::clickItem(ui->window.get(), target);
    }
    // The click gives the field the focus that the key presses need. Only Latin-1 text works,
    // because toLatin1() turns other characters into 0.
    void type(const QString &name, const QString &text)
    {
        click(name);
        for (const QChar c : text)
            QTest::keyClick(ui->window.get(), c.toLatin1());
    }
    void shoot(const QString &name) { QVERIFY(pm::test::screenshot(ui->window.get(), name + QStringLiteral(".png"))); }

    // A pane for the ride on a fresh folder; the ride's FIT files hold `fit`.
    void open(const pm::RideSummary &ride, bool linked, int checkMs = 50)
    {
        folder = std::make_unique<QTemporaryDir>();
        // Both export kinds get a file, with contents of different length: 7 bytes for Real Life
        // and 10 for virtual. The size of the uploaded part therefore tells which file the pane
        // picked.
        for (const auto kind : {pm::RideExportKind::virtualRide, pm::RideExportKind::realLife}) {
            QFile f(QDir(folder->path()).filePath(pm::ActivityFiles::fileName(ride.id, kind)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kind == pm::RideExportKind::realLife ? "REALFIT" : "VIRTUALFIT");
        }
        store = new MemoryStore;
        // A shared copy of the counter, taken before the store is handed over, so that the wait
        // further down can see when the store has answered.
        const std::shared_ptr<int> answers = store->accountAnswers;
        if (linked)
            store->items.insert(ride.riderID, account::encode({"42", "s", {"tok", "ref", 4.0e9, std::nullopt}}));
        // The login takes ownership of the store. When the browser is not to follow, the callback
        // still returns true but visits nothing, which leaves the sign-in waiting until it is
        // cancelled.
        login = std::make_unique<StravaLogin>(std::unique_ptr<StravaCredentialStore>(store),
                                              [this](const QUrl &u) { return browserFollows ? followingBrowser()(u) : true; },
                                              server->endpoint());
        session = std::make_unique<QNetworkAccessManager>();
        api = std::make_unique<StravaUpload>(session.get(), server->endpoint());
        // Revealing a file and opening a page are only recorded here, so no file manager or
        // browser starts during a run and the tests can compare what was asked for.
        PaneServices services{pm::ActivityFiles{folder->path(), [](const QString &) { return nullptr; }},
                              [this](const QString &p) { revealed.append(p); },
                              [this](const QUrl &u) { opened.append(u); }, checkMs};
        // Pane, login and api are tied by plain pointers, so login and api must live longer than
        // the pane.
        pane = std::make_unique<StravaPane>(ride, login.get(), api.get(), services);
        ui = std::make_unique<pm::test::QuickHarness>();
        QVERIFY(ui->open(sheetWindow, {{"pane", QVariant::fromValue(pane.get())}}));
        QTRY_VERIFY(shown("stravaFacts"));
        // Without this wait connected() could be compared before the stored account has been
        // looked up, and a linked ride would look unconnected.
        QTRY_VERIFY(*answers > 0); // the keyring's answer to prepare()
        QCOMPARE(pane->connected(), linked);
    }

private slots:
    // If the server cannot start, this check fails and Qt Test skips the tests, so its problem is
    // reported once and not by each of them.
    void initTestCase()
    {
        server = std::make_unique<FakeStrava>();
        QVERIFY2(server->problem().isEmpty(), qPrintable(server->problem()));
    }
    void init()
    {
        server->reset();
        revealed.clear();
        opened.clear();
        browserFollows = true;
    }
    // Tears down from the user inwards: the window shows the pane, and the pane uses api and
    // login. The folder and the session stay until the next open() replaces them. A QML warning
    // during the test counts as a failure.
    void cleanup()
    {
        // There is no ui when a test stopped before open() made it. The inner condition keeps
        // first() away from an empty list, as the message may be evaluated even when the check
        // passes.
        if (ui)
            QVERIFY2(ui->warnings.isEmpty(), qPrintable(ui->warnings.isEmpty() ? QString() : ui->warnings.first().toString()));
        ui.reset();
        pane.reset();
        api.reset();
        login.reset();
    }

    // Connect card → sign-in with Cancel login → cancelled → connected → upload → processing →
    // the activity link; Upload pressed twice quickly sends one upload.
    void connectUploadAndFollow()
    {
        // The checks are 300 ms apart here, where the default is 50, so the processing state lasts
        // long enough to be examined and photographed.
        open(rideOf(false), false, 300);
        QCOMPARE(pane->area(), StravaPane::Area::Connect);
        QCOMPARE(pane->title(), pane->ride().courseName() + QStringLiteral(" \u00B7 Morning ride"));
        // Worked from rideOf(): 3725 s is 3600 + 2 * 60 + 5, so 1:02:05, and 31420 m is 31.42 km.
        QCOMPARE(pane->facts(), QStringLiteral("Virtual cycling  \u00B7  1:02:05  \u00B7  31.42 km  \u00B7  212 W average"));
        QVERIFY(!shown("stravaRoute"));
        QVERIFY(!item("stravaConnect")->isEnabled());
        shoot("strava-connect");

        // The browser never comes back: the rider cancels.
        browserFollows = false;
        type("stravaClientID", "42");
        type("stravaSecret", "secret");
        QVERIFY(item("stravaConnect")->isEnabled());
        click("stravaConnect");
        QTRY_VERIFY(pane->waiting());
        QVERIFY(shown("stravaCancelLogin"));
        QVERIFY(!shown("stravaClose"));
        QVERIFY(shown("stravaBusy"));
        shoot("strava-signing-in");
        click("stravaCancelLogin");
        QTRY_VERIFY(!pane->busy());
        QCOMPARE(pane->note(), QStringLiteral("Connection cancelled."));
        // Cancelling drops the typed secret but keeps the client ID.
        QCOMPARE(pane->secret(), QString());
        QCOMPARE(pane->clientID(), QStringLiteral("42"));
        QVERIFY(!pane->waiting());

        // Now the browser follows the redirect.
        browserFollows = true;
        type("stravaClientID", "42");
        type("stravaSecret", "secret");
        click("stravaConnect");
        QTRY_VERIFY(pane->connected());
        QTRY_VERIFY(!pane->busy());
        // The account is stored under the rider's id, not the ride's, so it is not tied to this
        // one ride.
        QVERIFY(store->items.contains(pane->ride().riderID));
        QVERIFY(shown("stravaAccountActions"));
        QCOMPARE(item("stravaPrimary")->property("text").toString(), QStringLiteral("Upload to Strava"));
        shoot("strava-ready");

        // Strava processes for two checks, then reports the activity.
        server->script("status", {fakeReply(200, QJsonObject{{"id", 42}, {"status", "Your activity is still being processed."}}),
                                  fakeReply(200, QJsonObject{{"id", 42}, {"status", "Your activity is ready."}, {"activity_id", 9001}})});
        // No upload reply is scripted, so the server gives its default one: id 42, still
        // processing. The second click tries the button and the direct call tries the pane itself;
        // the count of one upload request below covers both.
        click("stravaPrimary");
        click("stravaPrimary");
        pane->uploadOrCheck(); // refused while the first upload runs
        QTRY_COMPARE(pane->note(), QStringLiteral("Strava is processing this activity\u2026"));
        QVERIFY(pane->busy());
        // Neither closing the sheet nor editing the title is possible while an upload runs.
        QVERIFY(!item("stravaClose")->isEnabled());
        QVERIFY(!item("stravaTitle")->isEnabled());
        shoot("strava-processing");
        QTRY_VERIFY(!pane->busy());
        QCOMPARE(pane->note(), QStringLiteral("Activity uploaded."));
        QCOMPARE(pane->area(), StravaPane::Area::Link);
        QVERIFY(shown("stravaViewActivity"));
        QVERIFY(!shown("stravaAccountActions"));
        QCOMPARE(pane->activityUrl(), server->endpoint().url("/activities/9001"));
        shoot("strava-uploaded");

        QCOMPARE(server->requests("/api/v3/uploads").size(), 1);
        QCOMPARE(server->requests("/api/v3/uploads/42").size(), 2);
        const QJsonObject multipart = server->requests("/api/v3/uploads").at(0).toObject()["multipart"].toObject();
        // A virtual upload has the parts data_type, trainer, name, external_id and file, so index
        // 3 is the external id and index 4 the file.
        QCOMPARE(multipart["parts"][3]["value"].toString(), pane->ride().id.toString(QUuid::WithoutBraces).toUpper() + ".fit");
        QCOMPARE(multipart["parts"][4]["size"].toInt(), 10); // VIRTUALFIT
        QFile receipt(UploadReceipt::filePath(folder->path(), pane->ride().id));
        QVERIFY(receipt.open(QIODevice::ReadOnly));
        QCOMPARE(UploadReceipt::fromJson(receipt.readAll()),
                 (UploadReceipt{42, 9001, pm::RideExportKind::virtualRide}));
    }

    // A Real Life ride: the route switch decides the kind until a receipt exists.
    void realLifeRoute()
    {
        open(rideOf(true), true);
        QVERIFY(shown("stravaRoute"));
        QVERIFY(pane->facts().startsWith("Road cycling"));
        QCOMPARE(pane->explanation(), texts::realLifeExplanation);
        shoot("strava-real-life");
        click("stravaRoute");
        QVERIFY(!pane->includeRoute());
        QVERIFY(pane->facts().startsWith("Virtual cycling"));
        QCOMPARE(pane->explanation(), texts::virtualExplanation);
        click("stravaRoute");
        QVERIFY(pane->facts().startsWith("Road cycling"));

        // An activity name of spaces disables the upload; 250 characters upload 200.
        pane->setTitle("   ");
        QVERIFY(!item("stravaPrimary")->isEnabled());
        pane->setTitle(QString(250, u'x'));
        // This reply carries an activity id at once, so the pane has nothing left to wait for. The
        // count of 0 status requests for upload 50 below confirms that no check is made.
        server->script("upload", {fakeReply(201, QJsonObject{{"id", 50}, {"status", "done"}, {"activity_id", 51}})});
        click("stravaPrimary");
        QTRY_VERIFY(!pane->busy());
        QCOMPARE(pane->note(), QStringLiteral("Activity uploaded."));
        const QJsonArray parts = server->requests("/api/v3/uploads").at(0).toObject()["multipart"].toObject()["parts"].toArray();
        // A Real Life upload has one part more than a virtual one: index 1 is the visibility, 3
        // the name and 5 the file.
        QCOMPARE(parts[1]["value"].toString(), QStringLiteral("only_me"));
        QCOMPARE(parts[3]["value"].toString(), QString(200, u'x'));
        QCOMPARE(parts[5]["size"].toInt(), 7); // REALFIT
        QCOMPARE(server->requests("/api/v3/uploads/50").size(), 0);
        // With a receipt the kind is settled, so the switch is gone.
        QVERIFY(!shown("stravaRoute"));
        QCOMPARE(UploadReceipt::read(folder->path(), pane->ride().id)->kind, pm::RideExportKind::realLife);
    }

    // Refusals and errors end up in the note.
    void failures()
    {
        open(rideOf(false), true);
        server->script("upload", {fakeReply(401)});
        click("stravaPrimary");
        QTRY_VERIFY(!pane->busy());
        QCOMPARE(pane->note(), QStringLiteral("Strava authorization expired. Reconnect your account."));
        QVERIFY(!pane->connected());
        QVERIFY(shown("stravaConnectForm"));
        // A 401 only disconnects the pane. The stored account stays, which is what lets prepare()
        // connect again below; forgetting is what removes it.
        QVERIFY(store->items.contains(pane->ride().riderID));
        shoot("strava-unauthorized");

        // The next presentation finds the keyring item again; Strava reports an error text.
        pane->prepare();
        QTRY_VERIFY(pane->connected());
        // The upload has an id although it ended in an error. The receipt therefore keeps 60
        // without an activity, and the button offers a check in place of a second upload. The
        // error text is shown trimmed.
        server->script("upload", {fakeReply(201, QJsonObject{{"id", 60}, {"status", "There was an error."}, {"error", " duplicate of activity 5 \n"}})});
        click("stravaPrimary");
        QTRY_VERIFY(!pane->busy());
        QCOMPARE(pane->note(), QStringLiteral("duplicate of activity 5"));
        QCOMPARE(item("stravaPrimary")->property("text").toString(), QStringLiteral("Check processing"));
        QCOMPARE(UploadReceipt::read(folder->path(), pane->ride().id), (UploadReceipt{60, std::nullopt, pm::RideExportKind::virtualRide}));

        // Show FIT file and the manual upload page.
        click("stravaManual");
        QCOMPARE(revealed.size(), 1);
        QVERIFY(revealed.first().endsWith(".fit"));
        QCOMPARE(opened, QList<QUrl>{server->endpoint().url("/upload/select")});
        // The button names the host of the endpoint in use, here the fake server's.
        QCOMPARE(item("stravaManual")->property("text").toString(), QStringLiteral("Upload manually on 127.0.0.1 \u2197"));

        // Forget: the connect card, the receipt stays.
        click("stravaForget");
        QTRY_COMPARE(pane->note(), QStringLiteral("Credentials removed from this computer."));
        QVERIFY(!pane->connected());
        QVERIFY(!store->items.contains(pane->ride().riderID));
        QVERIFY(UploadReceipt::read(folder->path(), pane->ride().id));
    }

    // A ride's FIT file that is a pipe (fed a whole file), a link to /dev/zero or a file past the
    // cap is not uploaded: the note says why at once, and nothing reaches Strava. The link's row
    // runs under a limit of the process's memory, so that a read without end fails quickly.
    void fitFilesThatAreNotReadWhole_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<QString>("note");
        QTest::newRow("a pipe") << "a pipe" << "Not a regular file";
        QTest::newRow("a link to /dev/zero") << "a link to /dev/zero" << "Not a regular file";
        QTest::newRow("a file past the cap") << "a file past the cap" << "Larger than 64 MiB";
    }
    void fitFilesThatAreNotReadWhole()
    {
        QFETCH(QString, thing);
        QFETCH(QString, note);
        open(rideOf(false), true);
        // The ride has no route, so the virtual file is the one that would be sent, and the one to
        // replace.
        const QString path = QDir(folder->path()).filePath(pm::ActivityFiles::fileName(pane->ride().id, pm::RideExportKind::virtualRide));
        // The name must be free first, as neither a pipe nor a link can be made over an existing
        // file.
        QVERIFY(QFile::remove(path));
        // Both helpers are declared outside the branches because the feed and the limit must still
        // be in force when the click below makes the pane read the file.
        std::optional<pm::test::FifoFeed> pipe;
        std::optional<pm::test::MemoryLimit> memory;
        if (thing == "a pipe") {
            pipe.emplace(path, "VIRTUALFIT");
            QVERIFY(pipe->made());
        } else if (thing == "a link to /dev/zero") {
            QVERIFY(QFile::link("/dev/zero", path));
            memory.emplace(qint64(1) << 30);
            QVERIFY(memory->set());
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte past the cap is the smallest size that must be refused. Resizing sets the
            // length without the test having to write 64 MiB itself.
            QVERIFY(file.resize(pm::libraryfiles::maxActivityBytes + 1));
        }
        click("stravaPrimary");
        QTRY_VERIFY(!pane->busy());
        // The limit covers the whole process, so it is lifted as soon as the pane is done and
        // before the remaining checks need memory.
        memory.reset();
        QCOMPARE(pane->note(), note);
        QCOMPARE(server->requests("/api/v3/uploads").size(), 0);
        QVERIFY(!UploadReceipt::read(folder->path(), pane->ride().id));
    }

    // Processing that never ends: exactly 12 checks, then the note says so.
    void stillProcessing()
    {
        // Checks 5 ms apart keep the twelve rounds short.
        open(rideOf(false), true, 5);
        QJsonArray processing;
        for (int i = 0; i < 12; ++i)
            processing.append(fakeReply(200, QJsonObject{{"id", 42}, {"status", "Your activity is still being processed."}}));
        server->script("status", processing);
        click("stravaPrimary");
        QTRY_VERIFY(!pane->busy());
        QCOMPARE(pane->note(), QStringLiteral("Still processing. Check again later from History."));
        // Twelve replies were scripted and twelve requests are expected, so the end comes from the
        // pane's own limit and not from a reply.
        QCOMPARE(server->requests("/api/v3/uploads/42").size(), 12);
        shoot("strava-still-processing");
    }
};

// The window needs an application object with GUI support, which this main creates. The moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(PaneTest)
#include "tst_strava_pane.moc"

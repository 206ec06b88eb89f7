/*
 * Holds the state of sharing one ride and drives it through sign-in, upload and processing checks.
 * Signing in and uploading go through run(), which keeps the pane busy until the action calls its
 * Finish. An upload fetches a token, sends the FIT file, stores a receipt and then polls Strava; a
 * stored receipt turns the next press into a check instead of a second upload. prepare() has to
 * run first, since it loads the title and that receipt. Callbacks hold a QPointer because the pane
 * may be gone when an answer arrives.
 */
#include "strava/StravaPane.h"

#include "base/FileRead.h"
#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "library/LibraryTexts.h"
#include "ride/FixedText.h"
#include "strava/StravaTexts.h"

#include <QTextBoundaryFinder>
#include <QTimer>

namespace pm::strava {

StravaPane::StravaPane(pm::RideSummary ride, StravaLogin *login, StravaUpload *api, PaneServices services,
                       QObject *parent)
    : QObject(parent), m_ride(std::move(ride)), m_login(login), m_api(api), m_services(std::move(services))
{
}

void StravaPane::setTitle(const QString &title)
{
    // Without this check, a text field bound in both directions could keep signalling the same
    // value.
    if (title == m_title)
        return;
    m_title = title;
    emit changed();
}

void StravaPane::setClientID(const QString &text)
{
    if (text == m_clientID)
        return;
    m_clientID = text;
    emit changed();
}

void StravaPane::setSecret(const QString &text)
{
    if (text == m_secret)
        return;
    m_secret = text;
    emit changed();
}

void StravaPane::setIncludeRoute(bool on)
{
    if (on == m_includeRoute)
        return;
    m_includeRoute = on;
    // The old note may be about the other kind of file, such as an error from making it.
    m_note.clear();
    emit changed();
}

void StravaPane::setNote(const QString &note)
{
    m_note = note;
    emit changed();
}

RideExportKind StravaPane::uploadKind() const
{
    // The qualified name reaches the free function; an unqualified call would find this member,
    // which takes no arguments.
    return strava::uploadKind(m_receipt, m_includeRoute, m_ride);
}

StravaPane::Area StravaPane::area() const
{
    // An uploaded activity wins over the account state, so its link stays even after the account
    // is forgotten. A receipt without an activity falls through, because checking it still needs
    // the account.
    if (m_receipt && m_receipt->activity)
        return Area::Link;
    return m_connected ? Area::Account : Area::Connect;
}

QString StravaPane::primaryLabel() const
{
    // Follows the same test as uploadOrCheck(), so the label matches what the press will do.
    return m_receipt ? texts::checkProcessing : texts::uploadToStrava;
}

// The title is trimmed only for this test and is sent as typed. The connection is not tested here:
// a missing account comes back as an error from the token request.
bool StravaPane::canUpload() const { return !m_busy && !m_title.trimmed().isEmpty(); }
bool StravaPane::canConnect() const { return !m_busy && !m_clientID.isEmpty() && !m_secret.isEmpty(); }
bool StravaPane::showRouteSwitch() const { return m_ride.routeID && m_ride.distance > 0 && !m_receipt; }
bool StravaPane::titleLocked() const { return m_busy || m_receipt.has_value(); }

QString StravaPane::facts() const
{
    const bool real = uploadKind() == RideExportKind::realLife;
    // The distance is divided by 1000 for the kilometre suffix, so 12345 reaches fixedText as
    // 12.345.
    return QStringList{real ? texts::roadCycling : texts::virtualCycling, pm::formatClock(m_ride.duration),
                       fixedText(m_ride.distance / 1000.0, 2) + pm::library::texts::kilometresSuffix,
                       QString::number(m_ride.average) + texts::averageSuffix}
        .join(pm::library::texts::spacedSeparator);
}

QString StravaPane::explanation() const
{
    return uploadKind() == RideExportKind::realLife ? texts::realLifeExplanation : texts::virtualExplanation;
}

QUrl StravaPane::activityUrl() const
{
    if (!m_receipt || !m_receipt->activity || !m_login)
        return {};
    return m_login->endpoint().url(QStringLiteral("/activities/") + QString::number(*m_receipt->activity));
}

QUrl StravaPane::apiSettingsUrl() const
{
    return m_login ? m_login->endpoint().url(QStringLiteral("/settings/api")) : QUrl();
}

QString StravaPane::manualLabel() const
{
    const QString domain = m_login ? m_login->endpoint().webDomain() : QString();
    return texts::uploadManuallyOn + domain + texts::externalArrow;
}

QString StravaPane::uploadName(const QString &title)
{
    // Counting graphemes keeps an emoji or a letter with combining accents whole at the cut. The
    // position is a UTF-16 index, which is what left() takes, so 200 emoji of two units each keep
    // 400 units. A shorter title runs out of boundaries and is returned unchanged.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
    int count = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++count == 200)
            return title.left(finder.position());
    }
    return title;
}

void StravaPane::prepare()
{
    m_title = m_ride.courseName() + pm::library::texts::factSeparator + m_ride.title;
    // The receipt on disk is how the pane knows, after a restart, that this ride was already sent.
    m_receipt = UploadReceipt::read(m_services.files.directory, m_ride.id);
    // Shows the local facts at once; the keyring answer arrives later and signals again.
    emit changed();
    if (!m_login)
        return;
    QPointer<StravaPane> self(this);
    m_login->isConnected(m_ride.riderID, [self](bool linked) {
        if (!self)
            return;
        self->m_connected = linked;
        emit self->changed();
    });
}

StravaPane::ActionEnd StravaPane::fromLogin(const LoginOutcome &outcome)
{
    // Tested first because a cancelled outcome carries no error and would otherwise read as
    // success.
    if (outcome.cancelled)
        return {true, {}, false, false};
    return {false, outcome.error ? message(*outcome.error) : QString(), false, false};
}

StravaPane::ActionEnd StravaPane::fromUpload(const UploadOutcome &outcome)
{
    // Only an unauthorized failure sets the third field, which makes run() drop the connected
    // state. A transport error sets the fourth instead, because the request may have reached
    // Strava before the connection broke.
    if (outcome.failure)
        return {false, outcome.failure->message(), outcome.failure->kind == UploadFailure::Kind::unauthorized, false};
    if (!outcome.transportError.isEmpty())
        return {false, outcome.transportError, false, true};
    return {false, outcome.fileError, false, false};
}

void StravaPane::run(const std::function<void(Finish)> &action)
{
    // A second action during a running one is dropped without a note, so two uploads can't overlap
    // in this pane.
    if (m_busy)
        return;
    m_busy = true;
    m_note.clear();
    emit changed();
    QPointer<StravaPane> self(this);
    action([self](const ActionEnd &end) {
        if (!self)
            return;
        self->m_busy = false;
        // An end with neither a cancellation nor a message leaves the note alone, so a text such
        // as "Activity uploaded." set during the action stays visible.
        if (end.cancelled) {
            self->m_note = texts::connectionCancelled;
        } else if (!end.message.isEmpty()) {
            self->m_note = end.message;
            if (end.unauthorized)
                self->m_connected = false;
            if (end.transport)
                self->m_note += texts::checkBeforeRetrying;
        }
        emit self->changed();
    });
}

void StravaPane::connectAccount()
{
    if (!canConnect() || !m_login)
        return;
    // run() calls this lambda before it returns, so it may capture this; the login callback comes
    // later and needs the QPointer.
    run([this](Finish finish) {
        m_waiting = true;
        emit changed();
        QPointer<StravaPane> self(this);
        m_login->connect(m_ride.riderID, m_clientID, m_secret, [self, finish](const LoginOutcome &outcome) {
            if (!self)
                return;
            self->m_waiting = false;
            // The secret is dropped whatever the outcome, so a retry needs it typed again, while
            // the client ID stays.
            self->m_secret.clear();
            if (outcome.ok())
                self->m_connected = true;
            emit self->changed();
            finish(fromLogin(outcome));
        });
    });
}

void StravaPane::cancelSignIn()
{
    // Nothing in the pane changes here. The cancelled outcome comes back through the callback of
    // connectAccount(), which clears m_waiting, and run() then writes the note.
    if (m_login && m_login->signingIn())
        m_login->cancelSignIn();
}

void StravaPane::forgetAccount()
{
    if (m_busy || !m_login)
        return;
    QPointer<StravaPane> self(this);
    m_login->forget(m_ride.riderID, [self](StoreResult result) {
        if (!self)
            return;
        // A StoreResult that holds a value is the failure. The pane then stays connected, since
        // the keyring item may still be there.
        if (result) {
            self->setNote(message(*result));
            return;
        }
        self->m_connected = false;
        self->setNote(texts::credentialsRemoved);
    });
}

QString StravaPane::fitFile(QString *error) const
{
    // The error text is written only on a LibraryError, so callers pass in an empty string and
    // test that, not the path.
    try {
        return m_services.files.activityFile(m_ride, uploadKind());
    } catch (const pm::LibraryError &e) {
        *error = e.message();
    }
    return {};
}

void StravaPane::uploadOrCheck()
{
    if (!canUpload() || !m_login || !m_api)
        return;
    run([this](Finish finish) {
        QPointer<StravaPane> self(this);
        m_login->accessToken(m_ride.riderID, false, [self, finish](const LoginOutcome &outcome) {
            if (!self)
                return;
            if (!outcome.ok()) {
                finish(fromLogin(outcome));
                return;
            }
            // Decided only once the token is there. With a receipt the file is not sent again; its
            // upload number is polled from round 0.
            if (!self->m_receipt)
                self->startUpload(outcome.token, finish);
            else
                self->checks(outcome.token, 0, self->m_receipt->upload, finish);
        });
    });
}

void StravaPane::startUpload(const QString &token, const Finish &finish)
{
    setNote(texts::uploadingFit);
    QString error;
    const QString path = fitFile(&error);
    if (!error.isEmpty()) {
        finish({false, error, false, false});
        return;
    }
    // The size limit applies before the whole file is held in memory for the request.
    FileRead read = readFile(path, libraryfiles::maxActivityBytes);
    if (!read.ok()) {
        finish({false, read.reason, false, false});
        return;
    }
    const QByteArray fit = std::move(read.bytes);
    // Built from the ride's own ID, so sending the same ride again carries the same external ID.
    const QString externalID = m_ride.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".fit");
    QPointer<StravaPane> self(this);
    m_api->upload(fit, uploadName(m_title), externalID, token, uploadKind() == RideExportKind::realLife,
                  [self, token, finish](const UploadOutcome &outcome) {
                      if (!self)
                          return;
                      if (!outcome.status) {
                          finish(fromUpload(outcome));
                          return;
                      }
                      // The receipt is written before any polling, so closing the pane during
                      // processing still leaves the upload number for a later check.
                      const QString failed = self->record(*outcome.status);
                      if (!failed.isEmpty()) {
                          finish({false, failed, false, false});
                          return;
                      }
                      // The first answer may already be final, with an activity or an error;
                      // otherwise polling starts.
                      if (outcome.status->activity || outcome.status->error || !self->m_receipt)
                          finish({});
                      else
                          self->checks(token, 0, self->m_receipt->upload, finish);
                  });
}

QString StravaPane::statusNote(const UploadStatus &status)
{
    if (status.error)
        return *status.error;
    return status.activity ? texts::activityUploaded : status.status;
}

QString StravaPane::record(const UploadStatus &status)
{
    // uploadKind() is evaluated before the assignment, so it still sees the previous receipt.
    // Memory is updated before the disk: if the write fails, this pane still knows the ride was
    // sent.
    m_receipt = UploadReceipt{status.upload, status.activity, uploadKind()};
    m_note = statusNote(status);
    emit changed();
    return m_receipt->write(m_services.files.directory, m_ride.id);
}

void StravaPane::checks(const QString &token, int count, qint64 upload, const Finish &finish)
{
    setNote(texts::processing);
    QPointer<StravaPane> self(this);
    // Each round waits, asks once and starts the next round only from the answer, so requests
    // don't overlap and the call stack doesn't grow.
    QTimer::singleShot(m_services.checkIntervalMs, this, [self, token, count, upload, finish] {
        if (!self || !self->m_api)
            return;
        self->m_api->status(upload, token, [self, token, count, upload, finish](const UploadOutcome &outcome) {
            if (!self)
                return;
            if (!outcome.status) {
                finish(fromUpload(outcome));
                return;
            }
            const UploadStatus &status = *outcome.status;
            // Keeps the kind the file was sent as, whatever the route switch says now; a kind
            // other than realLife is stored as virtualRide.
            const RideExportKind kind = self->m_receipt
                ? (self->m_receipt->kind == RideExportKind::realLife ? RideExportKind::realLife
                                                                     : RideExportKind::virtualRide)
                : self->uploadKind();
            self->m_receipt = UploadReceipt{status.upload, status.activity, kind};
            self->m_note = statusNote(status);
            emit self->changed();
            const QString failed = self->m_receipt->write(self->m_services.files.directory, self->m_ride.id);
            if (!failed.isEmpty()) {
                finish({false, failed, false, false});
                return;
            }
            if (status.activity || status.error) {
                finish({});
                return;
            }
            // count starts at 0, so the twelfth answer arrives with count 11 and ends the polling.
            // At the default 2000 ms that is 24 s of pauses plus the request times. The receipt
            // stays, so the next press begins a new series.
            if (count + 1 == 12) {
                self->setNote(texts::stillProcessing);
                finish({});
                return;
            }
            self->checks(token, count + 1, upload, finish);
        });
    });
}

void StravaPane::revealFile(bool openUploadPage)
{
    if (m_busy)
        return;
    QString error;
    const QString path = fitFile(&error);
    if (!error.isEmpty()) {
        setNote(error);
        return;
    }
    // Both hooks are optional, and calling an empty std::function would throw.
    if (m_services.reveal)
        m_services.reveal(path);
    if (openUploadPage && m_services.openUrl && m_login)
        m_services.openUrl(m_login->endpoint().url(QStringLiteral("/upload/select")));
}

} // namespace pm::strava

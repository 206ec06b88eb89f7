#pragma once

#include "kit/RiderKit.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

class DesignerSession;

// The session's reach to the design tools: a message port named by the nonce and the nonce's
// marker in the bridge folder. The coach's bridge supplies the real one; tests use fakes.
class DesignerLink
{
public:
    virtual ~DesignerLink() = default;
    // Opens the port for `owner` and publishes `nonce`; false (and nothing left open) on failure.
    virtual bool open(DesignerSession &owner, const QUuid &nonce) = 0;
    // Closes the port and withdraws the nonce; harmless when nothing is open.
    virtual void close() = 0;
};

// The live design session of one garage: the draft kit that the garage's editors and the
// outside design tools change together, its revision counter, and the equip that both the
// save bar and the tools use. Main thread only.
class DesignerSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)

public:
    using SaveService = std::function<bool(const RiderKit &)>;
    using PreviewService = std::function<std::optional<QByteArray>(const RiderKit &, const QString &view)>;

    // `link` may be empty: the session then never becomes available.
    DesignerSession(const RiderKit &kit, int level, std::unique_ptr<DesignerLink> link, QObject *parent = nullptr);
    ~DesignerSession() override;

    const RiderKit &draft() const { return m_draft; }
    // Replaces the draft; a kit that differs from the previous draft advances the revision by 1.
    void setDraft(const RiderKit &kit);
    const RiderKit &equipped() const { return m_equipped; }
    int level() const { return m_level; }
    bool available() const { return m_available; }
    qint64 revision() const { return m_revision; }
    const QUuid &sessionID() const { return m_sessionID; }
    // "session_id" as the tools send it: upper-case, hyphens, no braces.
    QString sessionIDText() const;
    const QUuid &nonce() const { return m_nonce; }

    // Stops first, keeps the services, draws a new session id and nonce, sets the revision to
    // 0 and opens the link; a failed link leaves the session unavailable.
    void start(SaveService save, PreviewService preview);
    void stop();
    // Saves and equips the draft (see the class comment of the save bar): false when the
    // session's level is below the draft's required level, the draft's design does not apply to
    // the default kit, no save service is at hand, or the service refuses.
    bool equip(const std::optional<SaveService> &save = std::nullopt);
    // The preview service's still of `kit`; absent without a service or when rendering fails.
    std::optional<QByteArray> preview(const RiderKit &kit, const QString &view) const;

signals:
    void draftChanged(const pm::RiderKit &previous, const pm::RiderKit &next);
    void availableChanged();
    void revisionChanged();

private:
    void setAvailable(bool on);
    void advance();

    RiderKit m_draft;
    RiderKit m_equipped;
    int m_level = 1;
    std::unique_ptr<DesignerLink> m_link;
    bool m_open = false;
    bool m_available = false;
    QUuid m_nonce;
    QUuid m_sessionID;
    qint64 m_revision = 0;
    SaveService m_save;
    PreviewService m_preview;
};

} // namespace pm

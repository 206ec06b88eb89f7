/*
 * Holds the draft kit and counts its changes, so that editors and design tools can tell when their
 * view is out of date. start() opens the link under a fresh identity and keeps the services;
 * stop() closes it and drops them. Editing the draft needs no open link, and equip() can work
 * without one if the caller passes a save service.
 */
#include "garage/DesignerSession.h"

#include "kit/DesignFieldCatalogue.h"

#include <variant>

namespace pm {

DesignerSession::DesignerSession(const RiderKit &kit, int level, std::unique_ptr<DesignerLink> link, QObject *parent)
    : QObject(parent), m_draft(kit), m_equipped(kit), m_level(level), m_link(std::move(link)),
      m_nonce(QUuid::createUuid()), m_sessionID(QUuid::createUuid())
{
}

DesignerSession::~DesignerSession()
{
    if (m_open && m_link)
        m_link->close();
}

QString DesignerSession::sessionIDText() const
{
    return m_sessionID.toString(QUuid::WithoutBraces).toUpper();
}

void DesignerSession::advance()
{
    ++m_revision;
    emit revisionChanged();
}

void DesignerSession::setAvailable(bool on)
{
    if (m_available == on)
        return;
    m_available = on;
    emit availableChanged();
}

void DesignerSession::setDraft(const RiderKit &kit)
{
    if (kit == m_draft)
        return;
    // A copy, because the next line overwrites the draft. Draft and revision are both updated
    // before draftChanged, so its listeners read the new state.
    const RiderKit previous = m_draft;
    m_draft = kit;
    advance();
    emit draftChanged(previous, m_draft);
}

void DesignerSession::start(SaveService save, PreviewService preview)
{
    stop();
    m_save = std::move(save);
    m_preview = std::move(preview);
    m_sessionID = QUuid::createUuid();
    m_nonce = QUuid::createUuid();
    if (m_revision != 0) {
        m_revision = 0;
        emit revisionChanged();
    }
    // With no link or a failed one the session stays unavailable, but the services set above
    // remain, so equip() still works.
    if (!m_link || !m_link->open(*this, m_nonce))
        return;
    m_open = true;
    setAvailable(true);
}

void DesignerSession::stop()
{
    if (m_open && m_link)
        m_link->close();
    m_open = false;
    setAvailable(false);
    m_save = {};
    m_preview = {};
}

bool DesignerSession::equip(const std::optional<SaveService> &save)
{
    if (m_level < m_draft.requiredLevel())
        return false;
    // Serves only as a check; what gets saved is the draft itself.
    const auto normalised = DesignFieldCatalogue::applyDesign(DesignFieldCatalogue::designSnapshot(m_draft), RiderKit{});
    if (!std::holds_alternative<RiderKit>(normalised))
        return false;
    const SaveService &service = save ? *save : m_save;
    if (!service || !service(m_draft))
        return false;
    // Reached only after the service has accepted, so a refused save leaves the equipped kit and
    // the revision alone.
    m_equipped = m_draft;
    advance();
    return true;
}

std::optional<QByteArray> DesignerSession::preview(const RiderKit &kit, const QString &view) const
{
    if (!m_preview)
        return std::nullopt;
    return m_preview(kit, view);
}

} // namespace pm

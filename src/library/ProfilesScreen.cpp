/*
 * Edits one rider as a draft, with the body measurements and the FTP held as typed text beside it.
 * The setters change only this local state and emit changed, from which QML reads the status, its
 * colour and canSave again. The session sees nothing until saveAndUse() hands the draft over. When
 * the session reports a change, refresh() copies its riders anew for the row model and leaves the
 * draft alone, so typing survives it.
 */
#include "library/ProfilesScreen.h"

#include "library/LibraryTexts.h"
#include "ride/DecimalText.h"
#include "ride/FixedText.h"
#include "ui/Palette.h"

#include <cmath>

namespace pm::library {

namespace {

// The rider the editor starts from: the library's active rider, else the first.
std::optional<Rider> activeRider(const Library &library)
{
    for (const Rider &r : library.riders) {
        if (library.isActive(r.id))
            return r;
    }
    if (!library.riders.isEmpty())
        return library.riders.first();
    return std::nullopt;
}

// The amber of the rule message.
const QColor amber = QColor::fromRgbF(1.0f, 0.79f, 0.30f);

} // namespace

Rider newRiderTemplate()
{
    Rider r;
    r.id = QUuid::createUuid();
    r.name.clear();
    r.ftp = 220;
    r.weight = 75;
    return r;
}

ProfileStatus profileStatus(const Rider &draft, const BodyDraft &body, bool preview, const QUuid &active)
{
    // The order decides which text wins: during a ride, a draft other than the active rider gets
    // the switch notice even if it is also invalid. A new rider has a fresh id and so falls under
    // this too.
    if (!preview && draft.id != active)
        return {ProfileStatus::Kind::muted, texts::finishToSwitch};
    if (!draft.isValid())
        return {ProfileStatus::Kind::amber, ridertext::profileRule};
    // The ratio uses the typed weight because draft.weight does not follow the typing. Text that
    // is no number from 25 to 250 shows no status at all, which also keeps zero out of the
    // division. With 220 W and 75 kg the ratio is about 2.93.
    const auto weight = decimaltext::parse(body.weight);
    if (!weight || !std::isfinite(*weight) || *weight < 25 || *weight > 250)
        return {};
    return {ProfileStatus::Kind::ratio, fixedText(double(draft.ftp) / *weight, 2) + QStringLiteral(" W/kg")};
}

bool profileCanSave(const Rider &draft, const BodyDraft &body, bool preview, const QUuid &active)
{
    if (!draft.isValid())
        return false;
    // The status line does not ask for this message, so saving can be disabled while the footer
    // still shows a ratio.
    if (body.validationMessage())
        return false;
    return preview || draft.id == active;
}

RiderRows::RiderRows(ProfilesScreen *screen) : m_screen(screen) {}

int RiderRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_screen->m_riders.size());
}

QVariant RiderRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_screen->m_riders.size())
        return {};
    const Rider &r = m_screen->m_riders[index.row()];
    switch (role) {
    case NameRole: return r.name;
    case JerseyRole: {
        // A rider without a kit gets the jersey colour of a default RiderKit.
        const auto c = r.kit.value_or(RiderKit{}).jerseyDisplayColor();
        return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
    }
    case SelectedRole: return r.id == m_screen->m_draft.id;
    case ActiveRole: return r.id == m_screen->active();
    default: return {};
    }
}

QHash<int, QByteArray> RiderRows::roleNames() const
{
    return {{NameRole, "name"}, {JerseyRole, "jersey"}, {SelectedRole, "selected"}, {ActiveRole, "active"}};
}

// m_rows is built before m_riders, which is fine as long as the RiderRows constructor only stores
// the screen pointer and reads nothing through it.
ProfilesScreen::ProfilesScreen(LibrarySession *session, QObject *parent)
    : QObject(parent), m_session(session), m_rows(this), m_draft(Rider::makeDefault())
{
    m_body = BodyDraft::init(m_draft);
    m_ftpText = QLocale().toString(m_draft.ftp);
    if (session)
        connect(session, &LibrarySession::changed, this, &ProfilesScreen::refresh);
    refresh();
}

// Without a session the screen behaves as in the preview, so no draft is locked, though
// saveAndUse() then does nothing.
bool ProfilesScreen::preview() const
{
    return !m_session || m_session->preview();
}

// Falls back to the first rider as activeRider() does, and gives a null id when there is no
// session or no rider.
QUuid ProfilesScreen::active() const
{
    if (!m_session)
        return {};
    const auto r = activeRider(m_session->library());
    return r ? r->id : QUuid();
}

void ProfilesScreen::refresh()
{
    const QList<Rider> riders = m_session ? m_session->library().riders : QList<Rider>{};
    // The rows read m_riders directly, so it may change only between these two calls. The reset
    // also makes views ask again for the selected and active roles, which is why edit() ends here.
    m_rows.beginResetModel();
    m_riders = riders;
    m_rows.endResetModel();
    emit changed();
}

// The argument may refer to an element of m_riders, as it does from select(), and refresh()
// replaces that list. Everything needed from the rider must therefore be copied before the
// refresh.
void ProfilesScreen::edit(const Rider &rider)
{
    m_draft = rider;
    m_body = BodyDraft::init(rider);
    QLocale locale;
    // Keeps the text plain for editing: 1200 appears as “1200”, without a thousands separator.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    m_ftpText = locale.toString(rider.ftp);
    refresh();
}

void ProfilesScreen::loadActiveRider()
{
    if (m_session) {
        if (const auto r = activeRider(m_session->library()))
            edit(*r);
    }
}

void ProfilesScreen::select(int row)
{
    if (row >= 0 && row < m_riders.size())
        edit(m_riders[row]);
}

void ProfilesScreen::newRider()
{
    edit(newRiderTemplate());
}

void ProfilesScreen::setName(const QString &name)
{
    m_draft.name = name;
    emit m_rows.dataChanged(m_rows.index(0), m_rows.index(int(m_riders.size()) - 1));
    emit changed();
}

void ProfilesScreen::setFtpText(const QString &text)
{
    m_ftpText = text;
    bool ok = false;
    const qlonglong value = QLocale().toLongLong(text.trimmed(), &ok);
    // Text that does not parse stays in the field while the draft keeps its last number: after
    // “250”, typing “250x” leaves 250 in force for the status and for saving.
    if (ok)
        m_draft.ftp = value;
    emit changed();
}

void ProfilesScreen::setHeight(const QString &text)
{
    m_body.height = text;
    emit changed();
}

void ProfilesScreen::setWeight(const QString &text)
{
    m_body.weight = text;
    emit changed();
}

QStringList ProfilesScreen::sources()
{
    QStringList out;
    for (BodyProfile::Source s : BodyProfile::allSources())
        out << BodyProfile::sourceKey(s);
    return out;
}

int ProfilesScreen::source() const { return int(BodyProfile::allSources().indexOf(m_body.source)); }

void ProfilesScreen::setSource(int index)
{
    if (index < 0 || index >= BodyProfile::allSources().size())
        return;
    m_body.source = BodyProfile::allSources().at(index);
    emit changed();
}

void ProfilesScreen::setAge(const QString &text)
{
    m_body.age = text;
    emit changed();
}

void ProfilesScreen::setPercent(const QString &text)
{
    m_body.percent = text;
    emit changed();
}

QStringList ProfilesScreen::sexes()
{
    return {QStringLiteral("Choose"), BodyProfile::sexKey(BodyProfile::Sex::female), BodyProfile::sexKey(BodyProfile::Sex::male)};
}

void ProfilesScreen::setSex(int index)
{
    if (index < 0 || index > 2)
        return;
    // Reverses sex() in the header: 0 clears the value, 1 and 2 become enum values 0 and 1. The
    // enum must therefore keep the order that sexes() lists.
    m_body.sex = index == 0 ? std::nullopt : std::optional<BodyProfile::Sex>(BodyProfile::Sex(index - 1));
    emit changed();
}

ProfileStatus ProfilesScreen::status() const
{
    return profileStatus(m_draft, m_body, preview(), active());
}

QColor ProfilesScreen::statusColor() const
{
    switch (status().kind) {
    case ProfileStatus::Kind::amber: return amber;
    case ProfileStatus::Kind::ratio: return pm::ui::Palette::mint();
    default: return pm::ui::Palette::muted();
    }
}

bool ProfilesScreen::canSave() const
{
    return profileCanSave(m_draft, m_body, preview(), active());
}

void ProfilesScreen::saveAndUse()
{
    if (!canSave() || !m_session)
        return;
    // The typed measurements reach the draft only here, so this has to come before saveRider(); if
    // they cannot be applied, nothing is stored and the sheet stays open.
    if (!m_body.apply(m_draft))
        return;
    m_session->saveRider(m_draft);
    m_session->setPanel(Sheet::Setup);
}

} // namespace pm::library

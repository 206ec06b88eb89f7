/*
 * Joins the kit editor, the body editor and the look shelf to one design session and derives the
 * garage screen's texts and states from them. Kit edits go to the session, whose draftChanged
 * signal records the old kit for undo, updates the editor and emits changed(). Body edits stay in
 * their own draft until save(). Saved values are read from the host on demand, so comparisons with
 * them follow the active rider.
 */
#include "garage/Garage.h"

#include "garage/GarageTexts.h"
#include "kit/DesignFieldCatalogue.h"

#include <QLocale>

#include <cmath>
#include <numbers>
#include <variant>

namespace pm {

namespace {

// The part fields of a section, by its raw value.
const QList<DesignField> &sectionPartFields(DesignSection section)
{
    // The enumeration's raw value is the index, so its order must match the catalogue's lists.
    return DesignFieldCatalogue::partFields()[std::size_t(section)];
}

const QList<DesignField> &sectionEnumerationFields(DesignSection section)
{
    return DesignFieldCatalogue::enumerationFields()[std::size_t(section)];
}

} // namespace

Garage::Garage(GarageHost &host, std::unique_ptr<DesignerLink> link, GarageOptions options, QObject *parent)
    : QObject(parent), m_host(&host)
{
    // The session comes first because the kit editor below is filled from its draft. All of this
    // initial filling happens before the connections are made, so none of it enters the undo
    // history.
    m_session = new DesignerSession(equippedKit(), host.careerLevel(), std::move(link), this);
    m_kit = new KitDraftModel(this);
    m_kit->setLevel(host.careerLevel());
    m_kit->setDraft(m_session->draft());
    m_body = new BodyDraftModel(this);
    m_body->setDraft(BodyDraft::init(host.activeRider()));

    m_looks = new LookShelfModel(this);
    m_looks->setKit(m_kit);
    m_looks->setLooks(host.activeRider().looks);
    m_looks->saveLooks = [this](const lookshelf::Looks &looks) { return m_host->saveLooks(looks); };
    m_looks->removeLook = [this](const QString &name) { m_host->removeLook(name); };
    connect(m_looks, &LookShelfModel::dismissRequested, this, [this] { setShowLooks(false); });

    m_section = options.section.value_or(options.bikes ? DesignSection::bike : DesignSection::jersey);
    m_group = options.group.value_or(groups(m_section).first());
    std::tie(m_focus, m_rotation) = presetView(m_section, m_group);

    // Every editor writes through the session; every draft change, whoever made it, is
    // recorded for undo and shown by the editors.
    connect(m_kit, &KitDraftModel::changed, this, [this] {
        // Ends the round trip: draftChanged writes the draft back into this editor, and if that
        // signals again the two drafts are already equal.
        if (!(m_kit->draft() == m_session->draft()))
            m_session->setDraft(m_kit->draft());
    });
    connect(m_session, &DesignerSession::draftChanged, this, [this](const RiderKit &previous, const RiderKit &next) {
        // Recorded before changed() goes out, so listeners that read the history on that signal
        // find it up to date.
        recordDraftChange(previous);
        m_kit->setDraft(next);
        emit changed();
    });
    connect(m_session, &DesignerSession::availableChanged, this, &Garage::changed);
    connect(m_session, &DesignerSession::revisionChanged, this, &Garage::changed);
    connect(m_body, &BodyDraftModel::changed, this, &Garage::changed);
    // Connected here, ahead of any outside listener. Qt calls slots in connection order, so the
    // focus rows are already rebuilt when others react to changed().
    connect(this, &Garage::changed, this, &Garage::updateFocusChoices);
    updateFocusChoices();
}

Garage::~Garage()
{
    // The session is a child object and is destroyed only after this body. Stopping it here closes
    // the link and drops the services while the garage's members still exist.
    m_session->stop();
}

void Garage::refresh()
{
    // Only the looks are reloaded; the kit and body drafts keep their unsaved edits.
    m_looks->setLooks(m_host->activeRider().looks);
    emit changed();
}

// --- pure rules

std::optional<DesignSection> Garage::sectionFromRaw(int raw)
{
    // Checked before the cast, because the section is later used as an index into the catalogue's
    // lists.
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return DesignSection(raw);
}

QString Garage::sectionTitle(DesignSection section)
{
    switch (section) {
    case DesignSection::jersey: return QStringLiteral("Jersey");
    case DesignSection::rider: return QStringLiteral("Rider");
    case DesignSection::bike: return QStringLiteral("Bike");
    }
    return {};
}

QString Garage::sectionSymbol(DesignSection section)
{
    switch (section) {
    case DesignSection::jersey: return QStringLiteral("tshirt.fill");
    case DesignSection::rider: return QStringLiteral("person.fill");
    case DesignSection::bike: return QStringLiteral("bicycle");
    }
    return {};
}

QStringList Garage::sectionTitles()
{
    return {sectionTitle(DesignSection::jersey), sectionTitle(DesignSection::rider), sectionTitle(DesignSection::bike)};
}

QStringList Garage::sectionSymbols()
{
    return {sectionSymbol(DesignSection::jersey), sectionSymbol(DesignSection::rider),
            sectionSymbol(DesignSection::bike)};
}

// Gives the camera focus and the rotation in radians. Each section ends in a default for groups
// not named, so a new catalogue group still gets a view.
std::pair<StudioFocus, double> Garage::presetView(DesignSection section, const QString &group)
{
    switch (section) {
    case DesignSection::jersey:
        if (group == u"Details")
            return {StudioFocus::jersey, 0.62};
        if (group == u"Print")
            return {StudioFocus::jersey, 0};
        return {StudioFocus::jersey, 0.23};
    case DesignSection::rider:
        if (group == u"Body" || group == u"Kit" || group == u"Originals")
            return {StudioFocus::full, 2.03};
        if (group == u"Hair")
            return {StudioFocus::head, 2.03};
        return {StudioFocus::head, 2.78};
    case DesignSection::bike:
        if (group == u"Hubs")
            return {StudioFocus::hub, 0.62};
        if (group == u"Cockpit")
            return {StudioFocus::bars, 2.04};
        if (group == u"Drive")
            return {StudioFocus::drive, 1.33};
        if (group == u"Frame" || group == u"Decals")
            return {StudioFocus::frame, 1.53};
        return {StudioFocus::full, 1.53};
    }
    return {StudioFocus::full, 0};
}

QStringList Garage::groups(DesignSection section)
{
    QStringList out;
    // The bike section starts with "Frames", so choosing that section opens it first. "Originals"
    // is appended for every section, so the list is never empty and callers may take first().
    if (section == DesignSection::bike)
        out << QStringLiteral("Frames");
    // Groups appear in the order in which the catalogue first mentions them, each once.
    for (const DesignField &f : sectionPartFields(section))
        if (!out.contains(f.group))
            out << f.group;
    out << QStringLiteral("Originals");
    return out;
}

QString Garage::groupTitle(const QString &group)
{
    // "Frames" and "Frame" are different groups. The titles are for display only; comparisons
    // elsewhere use the untranslated group keys.
    if (group == u"Frames")
        return garagetext::bikes;
    if (group == u"Frame")
        return garagetext::paintAndFork;
    return group;
}

QStringList Garage::groupTitles() const
{
    QStringList out;
    for (const QString &g : groupList())
        out << groupTitle(g);
    return out;
}

bool Garage::singleSpeed(ClubBike frame)
{
    return frame == ClubBike::kubikes || frame == ClubBike::ardixRide || frame == ClubBike::muellrad;
}

QList<StudioFocus> Garage::focusChoices(DesignSection section, const QString &group, const RiderKit &kit)
{
    using F = StudioFocus;
    if (section != DesignSection::bike)
        return {F::full, F::jersey, F::head};
    if (group == u"Hubs")
        return {F::full, F::hub, F::rear, F::front, F::drive};
    if (group == u"Drive") {
        // A single-speed frame is not offered the cassette view.
        if (singleSpeed(kit.clubBikeOrDefault()))
            return {F::full, F::drive, F::crank, F::bars};
        return {F::full, F::drive, F::crank, F::cassette, F::bars};
    }
    return {F::full, F::frame, F::drive, F::bars, F::front, F::rear};
}

QStringList Garage::groupFieldKeys(DesignSection section, const QString &group)
{
    QStringList keys;
    if (group == u"Frames")
        return keys;
    if (group == u"Originals") {
        // "hubs" is skipped here and in the part fields below, so no group lists it as an ordinary
        // row. "clubBike" is skipped only here.
        for (const DesignField &f : sectionEnumerationFields(section))
            if (f.key != u"clubBike" && f.key != u"hubs")
                keys << f.key;
        return keys;
    }
    for (const DesignField &f : sectionPartFields(section))
        if (f.group == group && f.key != u"hubs")
            keys << f.key;
    return keys;
}

QString Garage::driveNote(const RiderKit &kit)
{
    return singleSpeed(kit.clubBikeOrDefault()) ? garagetext::singleSpeed : garagetext::groupset;
}

RiderBody Garage::savedBody(const Rider &rider)
{
    BodyProfile profile;
    // A rider without a profile gets a height of 178 with no age or sex, but still keeps their own
    // weight.
    if (rider.bodyProfile)
        profile = *rider.bodyProfile;
    else {
        profile.height = 178;
        profile.source = BodyProfile::Source::Proportions;
        profile.age.reset();
        profile.sex.reset();
    }
    return RiderBody::make(profile.height, rider.weight, profile.bodyFatPercent(rider.weight));
}

RiderBody Garage::previewBody(const BodyDraft &measurements, const Rider &rider)
{
    QString text = measurements.weight.trimmed();
    // A decimal comma is accepted: "72,5" is read as 72.5.
    text.replace(u',', u'.');
    bool numeric = !text.isEmpty();
    for (const QChar c : text)
        numeric = numeric && (c.isDigit() || c == u'.');
    bool ok = false;
    const double weight = numeric ? QLocale::c().toDouble(text, &ok) : 0;
    // Both limits are included. While the weight is out of range or the draft yields no profile,
    // as happens halfway through typing, the preview falls back to the saved body.
    if (ok && std::isfinite(weight) && weight >= 25 && weight <= 250)
        if (const auto profile = measurements.profile())
            return RiderBody::make(profile->height, weight, profile->bodyFatPercent(weight));
    return savedBody(rider);
}

std::optional<RiderKit> Garage::resetSection(const RiderKit &kit, DesignSection section)
{
    // An empty value stands for a field's default, so the design asks for the default of every
    // field in the section. Other sections are not mentioned in it.
    RiderKit::Design design;
    for (const DesignField &f : sectionEnumerationFields(section))
        design.insert(f.key, QString());
    for (const DesignField &f : sectionPartFields(section))
        design.insert(f.key, QString());
    // insert() replaces any empty entry made above for this key, so the reset keeps the chosen
    // frame instead of falling back to the default one.
    if (section == DesignSection::bike)
        design.insert(QStringLiteral("clubBike"), kit.clubBikeOrDefault().key());
    auto applied = DesignFieldCatalogue::applyDesign(design, kit);
    if (const auto *result = std::get_if<RiderKit>(&applied))
        return *result;
    return std::nullopt;
}

const QList<int> &Garage::cadenceOptions()
{
    static const QList<int> options{45, 60, 75, 90, 105, 120};
    return options;
}

QStringList Garage::cadenceTitles()
{
    QStringList out;
    for (int r : cadenceOptions())
        out << garagetext::rpm.arg(r);
    return out;
}

// --- derived values

QString Garage::riderLine() const
{
    return m_host->activeRider().name + garagetext::levelSeparator + QString::number(m_host->careerLevel());
}

void Garage::setFocusKey(const QString &key)
{
    const auto f = StudioFocus::fromKey(key);
    // An unknown key is ignored, and so is the focus already shown. The key is not checked against
    // the choices of the current group.
    if (!f || *f == m_focus)
        return;
    m_focus = *f;
    emit changed();
}

void Garage::updateFocusChoices()
{
    QList<QVariantMap> rows;
    for (const StudioFocus f : focusChoices(m_section, m_group, draft()))
        rows << QVariantMap{{"key", f.key()}, {"title", f.title()}, {"chosen", f == m_focus}};
    m_focusChoices.setRows(rows);
}

void Garage::setRpm(int rpm)
{
    if (rpm == m_rpm)
        return;
    m_rpm = rpm;
    emit changed();
}

QString Garage::rpmTitle() const { return garagetext::rpm.arg(m_rpm); }

QString Garage::studioTitle() const
{
    if (m_section == DesignSection::bike)
        return draft().clubBikeOrDefault().title();
    return sectionTitle(m_section) + garagetext::studio;
}

QString Garage::riderButtonText() const { return m_showRider ? garagetext::bikeOnly : garagetext::showRider; }

QString Garage::riderButtonSymbol() const
{
    return m_showRider ? QStringLiteral("bicycle") : QStringLiteral("figure.outdoor.cycle");
}

QString Garage::pedalText() const
{
    if (m_playing)
        return garagetext::pause;
    return bikeOnly() ? garagetext::spin : garagetext::pedal;
}

QString Garage::pedalSymbol() const { return m_playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"); }

bool Garage::coasting() const { return m_host->soundPreviewRPS() > 0; }

QString Garage::coastingText() const
{
    const double kmh = m_host->soundPreviewKmh();
    // Cuts off the fraction, so 24.9 shows as 24. A non-finite speed shows as 0, since converting
    // it to an integer is undefined.
    return garagetext::coasting.arg(std::isfinite(kmh) ? qint64(std::trunc(kmh)) : 0);
}

QString Garage::previewName() const
{
    return garagetext::previewOf + draft().clubBikeOrDefault().title() + garagetext::andKit;
}

void Garage::setShowLooks(bool on)
{
    if (on == m_showLooks)
        return;
    m_showLooks = on;
    emit changed();
}

void Garage::setShowHelp(bool on)
{
    if (on == m_showHelp)
        return;
    m_showHelp = on;
    emit changed();
}

QString Garage::mcpText() const { return available() ? garagetext::mcpReady : garagetext::mcp; }

QString Garage::helpText() const { return available() ? garagetext::helpReady : garagetext::helpUnavailable; }

// A rider who has no kit yet counts as wearing the default one.
RiderKit Garage::equippedKit() const { return m_host->activeRider().kit.value_or(RiderKit{}); }

// Compares with a draft freshly made from the rider, so typing the old value back makes the body
// count as unedited again.
bool Garage::bodyEdited() const { return !(m_body->draft() == BodyDraft::init(m_host->activeRider())); }

RiderBody Garage::previewBody() const { return previewBody(m_body->draft(), m_host->activeRider()); }

bool Garage::unchanged() const { return draft() == equippedKit() && !bodyEdited(); }

// The first match wins: a level that is too low hides a body problem, and both hide unsaved edits.
// Unsaved is returned exactly when canSave() is true, so a change to one must be made in the
// other.
Garage::Status Garage::status() const
{
    if (m_host->careerLevel() < draft().requiredLevel())
        return LevelRequired;
    if (m_body->draft().validationMessage())
        return CheckBody;
    if (!unchanged())
        return Unsaved;
    return Equipped;
}

QString Garage::statusText() const
{
    switch (status()) {
    case LevelRequired: return garagetext::levelRequired.arg(draft().requiredLevel());
    case CheckBody: return garagetext::checkBody;
    case Unsaved: return garagetext::unsaved;
    case Equipped: return garagetext::equipped;
    }
    return {};
}

QString Garage::resetSectionTitle() const { return garagetext::resetPrefix + sectionTitle(m_section).toLower(); }

bool Garage::canSave() const
{
    return m_host->careerLevel() >= draft().requiredLevel() && !m_body->draft().validationMessage() && !unchanged();
}

QString Garage::saveTitle() const { return bodyEdited() ? garagetext::saveRider : garagetext::saveKit; }

bool Garage::shareDesign() const { return m_host->activeRider().shareDesign.value_or(false); }

void Garage::setShareDesign(bool on)
{
    m_host->setShareDesign(on);
    emit changed();
}

// --- operations

void Garage::selectSection(DesignSection section)
{
    m_section = section;
    // Opens the section's first group. The section has to be set beforehand, because selectGroup()
    // looks up the view by it and is what emits changed().
    selectGroup(groups(section).first());
}

void Garage::selectSection(int raw)
{
    if (const auto s = sectionFromRaw(raw))
        selectSection(*s);
}

void Garage::stopSoundPreview()
{
    if (m_host->soundPreviewRPS() > 0)
        m_host->stopSound();
}

void Garage::selectGroup(const QString &group)
{
    // Changing group ends a running sound preview and replaces the focus and any rotation made by
    // hand with the group's preset view.
    stopSoundPreview();
    m_group = group;
    std::tie(m_focus, m_rotation) = presetView(m_section, group);
    emit changed();
}

void Garage::rotateLeft()
{
    // An eighth of a turn. The angle is never wrapped, so it can grow past a full circle in either
    // direction.
    m_rotation -= std::numbers::pi / 4;
    emit changed();
}

void Garage::rotateRight()
{
    m_rotation += std::numbers::pi / 4;
    emit changed();
}

void Garage::flip()
{
    m_rotation += std::numbers::pi;
    emit changed();
}

void Garage::dragMoved(double dx, double dy)
{
    // Movements below the threshold are ignored until the drag has begun. After that they count,
    // so dragging back towards the start does not make the view stick.
    if (!m_dragging && std::hypot(dx, dy) < dragThreshold)
        return;
    m_dragging = true;
    // Assigned, not added: dx is the whole distance since the press. It stays apart from the
    // rotation until the drag ends.
    m_drag = dx / pointsPerRadian;
    emit changed();
}

void Garage::dragEnded(double dx, double dy)
{
    if (!m_dragging && std::hypot(dx, dy) < dragThreshold)
        return;
    m_dragging = false;
    // Moves the drag's angle into the lasting rotation and clears it in the same step, so that it
    // is not counted twice.
    m_rotation += dx / pointsPerRadian;
    m_drag = 0;
    emit changed();
}

void Garage::togglePlaying()
{
    m_playing = !m_playing;
    emit changed();
}

void Garage::toggleShowRider()
{
    m_showRider = !m_showRider;
    emit changed();
}

void Garage::recordDraftChange(const RiderKit &previous)
{
    // The flag covers a single change, the one undo or redo is making. Recording that change would
    // add it to the history again and clear the redo list.
    if (m_replaying) {
        m_replaying = false;
        return;
    }
    m_undo.append(previous);
    // At the cap the oldest entry is dropped. A new edit also clears the redo list, since those
    // kits followed a draft that has now been left.
    if (m_undo.size() > historyCap)
        m_undo.removeFirst();
    m_redo.clear();
}

void Garage::undoEdit()
{
    if (m_undo.isEmpty())
        return;
    // With draft C and undo list A, B, this makes B the draft, leaves A in the undo list and puts
    // C in the redo list.
    const RiderKit entry = m_undo.takeLast();
    m_redo.append(draft());
    // Must be set before setDraft(), which signals during the call. setDraft() stays silent for an
    // equal kit, and a flag left set would then swallow the next real edit.
    m_replaying = !(entry == draft());
    m_session->setDraft(entry);
    emit changed();
}

void Garage::redoEdit()
{
    if (m_redo.isEmpty())
        return;
    const RiderKit entry = m_redo.takeLast();
    // The mirror of undoEdit(). Each step moves one entry between the lists, so together they
    // never exceed the cap.
    m_undo.append(draft());
    m_replaying = !(entry == draft());
    m_session->setDraft(entry);
    emit changed();
}

void Garage::revertToEquipped()
{
    // The kit goes through the session, so this step can be undone. The body draft has no history,
    // and its edits are gone.
    m_session->setDraft(equippedKit());
    m_body->setDraft(BodyDraft::init(m_host->activeRider()));
    emit changed();
}

void Garage::resetSection()
{
    // A reset the catalogue refuses changes nothing.
    if (const auto kit = resetSection(draft(), m_section))
        m_session->setDraft(*kit);
}

void Garage::factoryDefaults() { m_session->setDraft(RiderKit{}); }

bool Garage::save()
{
    if (!bodyEdited()) {
        // Without body edits only the kit is saved, through the service given to startSession().
        // If no session was started there is no such service, and equip() returns false.
        const bool ok = m_session->equip();
        emit changed();
        return ok;
    }
    // The measurements are applied to a copy. If the draft does not apply, the host's rider is
    // untouched and nothing is saved.
    Rider copy = m_host->activeRider();
    if (!m_body->draft().apply(copy))
        return false;
    GarageHost *host = m_host;
    // This service replaces the stored one for a single call and hands kit and rider to the host
    // together. It therefore also works when no session was started.
    const bool ok = m_session->equip([host, copy](const RiderKit &kit) { return host->equipKit(kit, copy); });
    // Rebuilds the draft from the rider as now stored, so bodyEdited() turns false. After a
    // refusal the typed values stay.
    if (ok)
        m_body->setDraft(BodyDraft::init(m_host->activeRider()));
    emit changed();
    return ok;
}

void Garage::checkBody()
{
    // Set directly rather than by selectSection(), which would first open the section's first
    // group and emit changed() an extra time.
    m_section = DesignSection::rider;
    selectGroup(QStringLiteral("Body"));
}

void Garage::backToCareer() { m_host->backToCareer(); }

void Garage::close() { m_host->closeGarage(); }

void Garage::startSession()
{
    if (m_host->previewOnly())
        return;
    // Remembered so that agentSave() can refuse a kit once the garage no longer shows this rider.
    m_startedRider = m_host->activeRider().id;
    // The session stores these services, so they hold a guarded pointer: it turns null when the
    // garage is destroyed, and the calls then refuse instead of reaching a dead object.
    QPointer<Garage> self(this);
    m_session->start([self](const RiderKit &kit) { return self ? self->agentSave(kit) : false; },
                     [self](const RiderKit &kit, const QString &view) -> std::optional<QByteArray> {
                         if (!self)
                             return std::nullopt;
                         return self->agentPreview(kit, view);
                     });
}

void Garage::stopSession()
{
    stopSoundPreview();
    m_session->stop();
}

bool Garage::agentSave(const RiderKit &kit)
{
    if (!m_startedRider || !m_host->showsGarage(*m_startedRider))
        return false;
    // Passes no rider, so body edits still open in the form are not part of this save.
    const bool ok = m_host->equipKit(kit, std::nullopt);
    emit changed();
    return ok;
}

std::optional<QByteArray> Garage::agentPreview(const RiderKit &kit, const QString &view)
{
    // Drawn with the saved body, not with the measurements being typed.
    return m_host->still(kit, view, savedBody(m_host->activeRider()));
}

} // namespace pm

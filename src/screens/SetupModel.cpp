/*
 * Presents the setup session to QML: texts, colours and choices are read from the session on
 * demand, while the workouts, source cards, test blocks and builder are kept here. Setters and
 * actions pass their change to the session and do not touch the kept parts. Those catch up in
 * refresh(), which has to run after a session change and which emits changed at its end. Modes and
 * sources travel as raw text, and text that names none is ignored.
 */
#include "screens/SetupModel.h"

#include "kit/ClubBike.h"
#include "kit/RiderKit.h"
#include "library/Library.h"
#include "library/LibraryTexts.h"
#include "ride/Mode.h"
#include "ride/Numeric.h"
#include "ride/RideSummary.h"
#include "ride/RideWorld.h"
#include "ride/Rider.h"
#include "screens/Builder.h"
#include "screens/SetupTexts.h"
#include "ui/QmlArguments.h"

#include <QVariantMap>

#include <algorithm>

namespace pm::screens {

namespace {

// Reads red, green and blue from the low 24 bits: 0xFF8000 becomes 255, 128, 0. Higher bits are
// dropped.
QColor rgb(std::uint32_t value)
{
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QVariantMap sectionEntry(Sheet screen)
{
    return {{QStringLiteral("screen"), int(screen)},
            {QStringLiteral("title"), sheetTitle(screen)},
            {QStringLiteral("symbol"), sheetSymbol(screen)}};
}

} // namespace

// ---------------------------------------------------------------- workout rows

WorkoutRows::WorkoutRows(SetupModel *owner) : QAbstractListModel(owner) {}

// A flat list: a valid parent is a row, and rows have no children.
int WorkoutRows::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_workouts.size()); }

QVariant WorkoutRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_workouts.size())
        return {};
    const Workout &w = m_workouts.at(index.row());
    switch (role) {
    case IdRole: return w.id.toString(QUuid::WithoutBraces);
    case NameRole: return w.name;
    case DurationRole: return formatClock(w.totalSeconds());
    case BlocksRole: return QVariant::fromValue(SetupModel::graphBlocks(w.blocks));
    // Compared by id, so the mark does not depend on the selected workout's other fields.
    case SelectedRole: return w.id == m_selected;
    default: return {};
    }
}

QHash<int, QByteArray> WorkoutRows::roleNames() const
{
    return {{IdRole, "workoutId"}, {NameRole, "name"}, {DurationRole, "duration"}, {BlocksRole, "blocks"},
            {SelectedRole, "selected"}};
}

// A changed list resets the model, which makes views rebuild their rows; a change of selection
// alone only announces SelectedRole. Without that split, each click on a workout would rebuild the
// list.
void WorkoutRows::update(const QList<Workout> &workouts, const QUuid &selected)
{
    if (workouts != m_workouts) {
        beginResetModel();
        m_workouts = workouts;
        // Set inside the reset, so views never read the new list with the old selection.
        m_selected = selected;
        endResetModel();
        return;
    }
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The guard is needed because an empty list has no first or last row to report.
    if (!m_workouts.isEmpty())
        emit dataChanged(index(0), index(int(m_workouts.size()) - 1), {SelectedRole});
}

// ---------------------------------------------------------------- the panel

SetupModel::SetupModel(SetupSession *session, QObject *game, QObject *parent)
    : QObject(parent), m_session(session), m_game(game), m_workouts(this)
{
    // Fills the models directly instead of through refresh(), so changed is not emitted during
    // construction. The sections are set only here.
    m_workouts.update(offeredWorkouts(), m_session->selected().id);
    QList<QVariantMap> sections;
    for (Sheet s : sectionSheets())
        sections << sectionEntry(s);
    m_sections.setRows(sections);
    m_sourceCards.setRows(makeSourceCards());
    m_testBlocks = makeTestBlocks();
    updateBuilder();
}

// A builder already given to deleteLater() is no longer held in m_builder, so it is not deleted
// twice.
SetupModel::~SetupModel() { delete m_builder; }

// The kept parts are brought up to date before changed is emitted, so listeners that read them
// then find values that match the session.
void SetupModel::refresh()
{
    m_workouts.update(offeredWorkouts(), m_session->selected().id);
    updateLists();
    updateBuilder();
    // Checked after updateBuilder(), which may just have made or dropped the builder.
    if (m_builder)
        m_builder->libraryChanged();
    emit changed();
}

void SetupModel::updateLists()
{
    m_sourceCards.setRows(makeSourceCards());
    // Signals only on a real difference, so the test graph is not redrawn by refreshes that leave
    // it alone.
    if (QList<ui::GraphBlock> blocks = makeTestBlocks(); blocks != m_testBlocks) {
        m_testBlocks = blocks;
        emit testBlocksChanged();
    }
}

// The builder lives while its screen shows; each showing starts from a new draft. It is
// dropped later, since its own save is what closes it.
void SetupModel::updateBuilder()
{
    const bool wanted = shownScreen() == Sheet::Workouts;
    // Already in the wanted state: a refresh while the Workouts screen shows must keep the
    // builder, or the draft being edited would be lost.
    if (wanted == bool(m_builder))
        return;
    if (wanted) {
        m_builder = new Builder(m_session);
    } else {
        m_builder->deleteLater();
        // Cleared before the signal, so QML lets go of the old builder before the event loop
        // deletes it.
        m_builder = nullptr;
    }
    emit builderChanged();
}

// Falls back to the first rider when none is active, so the library must hold at least one. The
// result is a reference; copy it before changing anything, as setShowGhost() does.
const Rider &SetupModel::activeRider() const
{
    const Library &lib = m_session->library();
    for (const Rider &r : lib.riders) {
        if (lib.isActive(r.id))
            return r;
    }
    return lib.riders.first();
}

QString SetupModel::riderName() const { return activeRider().name; }

QString SetupModel::ftpText() const { return QString::number(activeRider().ftp) + setuptext::ftpSuffix; }

// A rider without a kit gets a default one, and a kit without a club bike shows the first of all
// club bikes.
QString SetupModel::bikeTitle() const
{
    const RiderKit kit = activeRider().kit.value_or(RiderKit{});
    return kit.clubBike.value_or(ClubBike::allCases().front()).title();
}

QColor SetupModel::bikeColor() const { return rgb(activeRider().kit.value_or(RiderKit{}).frameColorRGB()); }

int SetupModel::careerLevel() const { return m_session->careerLevel(); }

QColor SetupModel::careerColor() { return QColor::fromRgbF(1, 0.79f, 0.30f); }

// Gives -1 when no screen is open.
int SetupModel::openScreenIndex() const
{
    const auto s = m_session->screen();
    return s ? int(*s) : -1;
}

// Career counts as Setup here, as does no open screen, so openScreenIndex() can differ from this.
Sheet SetupModel::shownScreen() const
{
    const auto s = m_session->screen();
    if (!s || *s == Sheet::Career)
        return Sheet::Setup;
    return *s;
}

// Varies with the active rider on Friends and Speed only; elsewhere it is empty and stays the same
// when the rider changes.
QString SetupModel::shownIdentity() const
{
    const Sheet s = shownScreen();
    if (s != Sheet::Friends && s != Sheet::Speed)
        return {};
    return m_session->library().active.toString(QUuid::WithoutBraces);
}

// Without a default case, compilers can warn when a new Sheet value has no title here.
QString SetupModel::seamTitle(Sheet screen)
{
    switch (screen) {
    case Sheet::Setup:
    case Sheet::Devices: return pm::sheetTitle(screen);
    case Sheet::Workouts: return setuptext::seamWorkouts;
    case Sheet::Riders: return setuptext::seamRiders;
    case Sheet::Friends: return setuptext::seamFriends;
    case Sheet::History: return setuptext::seamHistory;
    case Sheet::Coach: return setuptext::seamCoach;
    case Sheet::Speed: return setuptext::seamSpeed;
    case Sheet::Career: return setuptext::seamCareer;
    case Sheet::Worlds: return setuptext::seamWorlds;
    case Sheet::Online: return setuptext::seamOnline;
    case Sheet::RealLife: return setuptext::seamRealLife;
    case Sheet::None: break;
    }
    return {};
}

// ---------------------------------------------------------------- action bar

SetupModel::ActionForm SetupModel::actionForm() const
{
    if (!m_session->preview())
        return Riding;
    // With no screen open the comparison is false, so that gives IdleOther.
    return m_session->screen() == Sheet::Setup ? IdleSetup : IdleOther;
}

bool SetupModel::startable() const { return m_session->canStart(); }

// The order matters: a ride that cannot start asks for pairing whatever its source or mode, then
// any source but Bluetooth gives the demo text, and only then does the mode choose.
QString SetupModel::startTitle() const
{
    if (!startable())
        return setuptext::pairDevices;
    if (m_session->source() != RideInput::bluetooth)
        return setuptext::startDemo;
    return m_session->mode() == Mode::free ? setuptext::startFreeShifting : setuptext::startWithErg;
}

QString SetupModel::startSymbol() const
{
    return startable() ? QStringLiteral("play.fill") : QStringLiteral("antenna.radiowaves.left.and.right");
}

QString SetupModel::finishTitle() const
{
    return m_session->usesControl() ? setuptext::endAndRelease : setuptext::finishRide;
}

QString SetupModel::middleText() const
{
    // May hold no screen; that matches neither comparison and ends in the next-ride text.
    const auto s = m_session->screen();
    if (s == Sheet::Setup)
        return {};
    return s == Sheet::Coach ? setuptext::appliesOnResume : setuptext::appliesNextRide;
}

bool SetupModel::startOnDesktop() const { return m_session->startOnDesktop(); }

void SetupModel::setStartOnDesktop(bool on) { m_session->setStartOnDesktop(on); }

// ---------------------------------------------------------------- left column

QStringList SetupModel::modes() const
{
    QStringList out;
    for (Mode m : allModes())
        out << rawValue(m);
    return out;
}

QString SetupModel::modeText() const { return rawValue(m_session->mode()); }

void SetupModel::setModeText(const QString &mode)
{
    if (const auto m = modeFromRawValue(mode))
        m_session->setMode(*m);
}

// A route changes the panel in free mode only. Ramp and twenty share the test card, whose texts
// then tell them apart.
SetupModel::ModePanel SetupModel::modePanel() const
{
    switch (m_session->mode()) {
    case Mode::free: return onRoute() ? RealLifeSettings : FreeRideCard;
    case Mode::workout: return WorkoutList;
    case Mode::ramp:
    case Mode::twenty: break;
    }
    return TestCard;
}

bool SetupModel::courseEnabled() const { return m_session->preview(); }

bool SetupModel::onRoute() const { return m_session->world().isRoute(); }

QString SetupModel::worldTitle() const { return m_session->world().name(); }

// On a route the chip carries the Worlds sheet's title; the name, length and ascent are put
// together for other worlds only.
QString SetupModel::worldChipText() const
{
    const RideWorld &w = m_session->world();
    if (w.isRoute())
        return pm::sheetTitle(Sheet::Worlds);
    return w.name() + library::texts::spacedSeparator + w.lengthText() + setuptext::climbSeparator +
           QString::number(w.ascent()) + library::texts::metresSuffix;
}

QColor SetupModel::worldColor() const { return rgb(m_session->world().tint()); }

bool SetupModel::hasGhost() const { return m_session->library().ghost(m_session->world()).has_value(); }

QString SetupModel::ghostText() const
{
    // The lap time is rounded to whole seconds for the clock, whereas the lap length below is cut:
    // 8400 m reads as 8.
    if (const auto ghost = m_session->library().ghost(m_session->world()))
        return setuptext::ghostBest + formatClock(numeric::rounded(ghost->lapTime()));
    const std::int64_t km = numeric::truncated(m_session->world().lapLength() / 1000);
    return setuptext::saveLapLead + QString::number(km) + setuptext::saveLapTail;
}

bool SetupModel::showGhost() const { return activeRider().showGhost == true; }

void SetupModel::setShowGhost(bool on)
{
    // Works on a copy and saves the whole rider, so the other fields go back as they were.
    Rider rider = activeRider();
    rider.showGhost = on;
    m_session->saveRider(rider);
}

// Limited before the narrowing to int, so a huge stored value cannot wrap and a negative one reads
// as 0.
int SetupModel::ftp() const { return int(std::clamp<std::int64_t>(activeRider().ftp, 0, 100000)); }

// The library's own workouts come before the built-in ones, and this is the row order of the list.
QList<Workout> SetupModel::offeredWorkouts() const { return m_session->library().workouts + Workout::builtIn(); }

QString SetupModel::testTitle() const
{
    return m_session->mode() == Mode::ramp ? setuptext::rampTitle : setuptext::twentyTitle;
}

QString SetupModel::testDuration() const
{
    return m_session->mode() == Mode::ramp ? setuptext::rampDuration : setuptext::twentyDuration;
}

QString SetupModel::testDescription() const
{
    return m_session->mode() == Mode::ramp ? setuptext::rampDescription : setuptext::twentyDescription;
}

// Empty outside the two tests, so leaving a test mode also counts as a change in updateLists().
QList<ui::GraphBlock> SetupModel::makeTestBlocks() const
{
    if (!isTest(m_session->mode()))
        return {};
    return graphBlocks(modeBlocks(m_session->mode(), m_session->selected()));
}

QList<ui::GraphBlock> SetupModel::graphBlocks(const QList<Interval> &blocks)
{
    QList<ui::GraphBlock> out;
    for (const Interval &b : blocks)
        out.append({int(b.seconds), int(b.percent), b.absolute});
    return out;
}

// ---------------------------------------------------------------- right column

QString SetupModel::sourceText() const { return rawValue(m_session->source()); }

void SetupModel::setSourceText(const QString &source)
{
    if (const auto input = rideInputFromRawValue(source))
        m_session->setSource(*input);
}

// The chosen mark and trainer name are fixed when the cards are made, so they follow the session
// only when updateLists() makes them again. Until a trainer has a name, its card shows the pairing
// hint.
QList<QVariantMap> SetupModel::makeSourceCards() const
{
    const auto card = [&](RideInput input, const char *symbol, const QString &subtitle) {
        return QVariantMap{{QStringLiteral("source"), rawValue(input)},
                           {QStringLiteral("title"), rawValue(input)},
                           {QStringLiteral("symbol"), QString::fromLatin1(symbol)},
                           {QStringLiteral("subtitle"), subtitle},
                           {QStringLiteral("chosen"), m_session->source() == input}};
    };
    return {card(RideInput::demo, "play.circle.fill", setuptext::demoSubtitle),
            card(RideInput::bluetooth, "antenna.radiowaves.left.and.right",
                 m_session->trainerName().value_or(setuptext::pairSubtitle))};
}

bool SetupModel::bluetooth() const { return m_session->source() == RideInput::bluetooth; }

// The counterpart of the route settings panel: it covers the modes where modePanel() has no place
// for a route.
bool SetupModel::showRouteNote() const { return onRoute() && m_session->mode() != Mode::free; }

QString SetupModel::controlHeading() const
{
    return m_session->mode() == Mode::free ? setuptext::freeShiftingHeading : setuptext::ergHeading;
}

bool SetupModel::showGearRange() const
{
    return bluetooth() && (m_session->mode() == Mode::free || m_session->mode() == Mode::twenty);
}

QStringList SetupModel::gearLabels() { return {setuptext::gearLight, setuptext::gearStandard, setuptext::gearStrong}; }

// Matched by place with gearLabels(), so both lists must keep the same length and order.
QList<double> SetupModel::gearValues() { return {0.65, 1.0, 1.25}; }

// An exact comparison of doubles: 1.0 gives 1, but 0.8 is not listed and gives -1. A strength set
// through setGearIndex() comes straight from this list, so it is found if the session keeps it
// unaltered.
int SetupModel::gearIndex() const { return int(gearValues().indexOf(m_session->strength())); }

void SetupModel::setGearIndex(int index)
{
    const QList<double> values = gearValues();
    // An index outside the list, including the -1 that gearIndex() can return, leaves the strength
    // alone.
    if (index >= 0 && index < values.size())
        m_session->setStrength(values.at(index));
}

// ---------------------------------------------------------------- controls

QString SetupModel::sheetTitle(Sheet sheet) const
{
    return ui::refused(sheet, Q_FUNC_INFO, this) ? QString() : pm::sheetTitle(sheet);
}

void SetupModel::showScreen(Sheet screen)
{
    if (!ui::refused(screen, Q_FUNC_INFO, this))
        m_session->showScreen(screen);
}

void SetupModel::openScreen(Sheet screen)
{
    if (!ui::refused(screen, Q_FUNC_INFO, this))
        m_session->openScreen(screen);
}

void SetupModel::close() { m_session->closeScreen(); }

// When the ride cannot start, the button leads to Devices instead, in step with the pairing text
// of startTitle().
void SetupModel::start()
{
    if (m_session->canStart())
        m_session->startRide();
    else
        m_session->openScreen(Sheet::Devices);
}

void SetupModel::finish() { m_session->finishRide(); }

void SetupModel::chooseBike() { m_session->openCareer(true); }

void SetupModel::openCareer() { m_session->openCareer(false); }

void SetupModel::selectWorkout(int row)
{
    // Uses the list the model now shows, not a new offeredWorkouts(), so the row means the workout
    // the user sees even if the library has changed since the last refresh.
    const QList<Workout> &list = m_workouts.workouts();
    if (row >= 0 && row < list.size())
        m_session->setSelected(list.at(row));
}

} // namespace pm::screens

/*
 * Edits one workout as a draft, shown through a list model, with a selected run of neighbouring
 * intervals that can be repeated. Row indexes count from 0, while the selection and scroll
 * requests count from 1. An edit changes the draft, notifies the model and emits changed().
 * Opening another workout goes through requestLoad(), which parks it in m_pending while the draft
 * differs from m_baseline, until keepEditing() or discardAndLoad() settles the matter. Numbers
 * typed into a row are stored even if they make the interval invalid; validity shows in the status
 * text and is required by save().
 */
#include "screens/Builder.h"

#include "library/Library.h"
#include "library/LibraryTexts.h"
#include "ride/Numeric.h"
#include "ride/RideSummary.h"
#include "screens/BuilderSession.h"
#include "screens/BuilderTexts.h"
#include "ui/QmlArguments.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace pm::screens {

namespace {

// The draft a new builder starts with: 180 + 300 + 120 seconds, ten minutes in all, under a fresh
// id.
Workout templateWorkout()
{
    return Workout{QUuid::createUuid(), buildertext::newWorkout,
                   {Interval::make(buildertext::warmUp, 180, 55), Interval::make(buildertext::tempo, 300, 85),
                    Interval::make(buildertext::coolDown, 120, 45)}};
}

// Rows, moves and drags find intervals by id: an id that repeats an earlier interval's gets a
// fresh one.
Workout withUniqueIds(Workout workout)
{
    // The first holder of an id keeps it: A, B, A becomes A, B, C. Fresh ids are recorded as well.
    QSet<QUuid> seen;
    for (Interval &b : workout.blocks) {
        if (seen.contains(b.id))
            b.id = QUuid::createUuid();
        seen.insert(b.id);
    }
    return workout;
}

// Text for an editable field: 1800 appears as "1800" rather than "1,800", in the digits of the
// user's locale.
QString wholeNumber(std::int64_t value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<qlonglong>(value));
}

// Reads what the user typed in the default locale. Empty text, fractions and numbers beyond int
// give no value, which the setters take as "leave the interval alone".
std::optional<int> parseWholeNumber(const QString &text)
{
    bool ok = false;
    const int value = QLocale().toInt(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

// Turns a vertical drag of delta watts into a new target. At an FTP of 250, 10 W is 10 * 100 / 250
// = 4, so 85 percent becomes 89. An absolute interval keeps watts in percent, so there delta is
// added directly, within 30 to 800 instead of 20 to 250.
std::int64_t draggedPercent(const Interval &interval, std::int64_t ftp, double delta)
{
    // Without a usable FTP or delta the conversion has no meaning, so the old value is returned
    // unchanged.
    if (!interval.isValid() || ftp < 1 || !std::isfinite(delta))
        return interval.percent;
    const std::int64_t lo = interval.absolute ? 30 : 20;
    const std::int64_t hi = interval.absolute ? 800 : 250;
    const double step = interval.absolute ? delta : delta * 100.0 / static_cast<double>(ftp);
    // The step is clamped before it is added, so a huge drag cannot overflow.
    const std::int64_t rounded = numeric::rounded(step, 0, -1000, 1000);
    return std::clamp(interval.percent + rounded, lo, hi);
}

// --- rows

IntervalRows::IntervalRows(Builder *builder)
    : QAbstractListModel(builder)
    , m_builder(builder)
{
}

// A flat list: rows have no children, so a valid parent has a count of 0.
int IntervalRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_builder->count();
}

QVariant IntervalRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_builder->count())
        return {};
    const int i = index.row();
    const Interval &b = m_builder->draft().blocks.at(i);
    switch (role) {
    case NumberRole:
        return i + 1;
    case IntervalIdRole:
        return b.id.toString(QUuid::WithoutBraces);
    case NameRole:
        return b.name;
    case SecondsRole:
        return wholeNumber(b.seconds);
    case PercentRole:
        return wholeNumber(b.percent);
    case AbsoluteRole:
        return b.absolute;
    case WattsTextRole:
        return b.isValid() ? QString::number(b.targetWatts(m_builder->ftp(), 0)) + library::texts::wattsSuffix
                           : library::texts::missingValue;
    case ValidRole:
        return b.isValid();
    case SelectedRole:
        // Rows count from 0 and the selection from 1: a selection of 2 to 3 marks rows 1 and 2.
        return m_builder->first() <= i + 1 && i + 1 <= m_builder->last();
    default:
        return {};
    }
}

// QML delegates find the roles by these names, so renaming one breaks the delegates that use it.
QHash<int, QByteArray> IntervalRows::roleNames() const
{
    return {{NumberRole, "number"},   {IntervalIdRole, "intervalId"}, {NameRole, "name"},
            {SecondsRole, "seconds"}, {PercentRole, "percent"},       {AbsoluteRole, "absolute"},
            {WattsTextRole, "wattsText"}, {ValidRole, "valid"},      {SelectedRole, "selected"}};
}

// --- builder

Builder::Builder(BuilderSession *session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_draft(templateWorkout())
    , m_rows(this)
{
}

// Setting the same name again emits nothing, so a bound text field that writes its value back
// can't start a loop.
void Builder::setName(const QString &name)
{
    if (m_draft.name == name)
        return;
    m_draft.name = name;
    emit changed();
}

void Builder::setCopies(int copies)
{
    copies = std::clamp(copies, 1, 99);
    if (m_selection.copies == copies)
        return;
    m_selection.copies = copies;
    emit changed();
}

// Uses the active rider, or the first one if the active id matches nobody. Without riders it
// returns 0, at which draggedPercent() leaves the target alone.
int Builder::ftp() const
{
    const Library &library = m_session->library();
    if (library.riders.isEmpty())
        return 0;
    auto it = std::find_if(library.riders.begin(), library.riders.end(),
                           [&](const Rider &r) { return r.id == library.active; });
    const Rider &rider = it != library.riders.end() ? *it : library.riders.first();
    return static_cast<int>(std::clamp<std::int64_t>(rider.ftp, 0, std::numeric_limits<int>::max()));
}

// The first invalid interval is reported, numbered from 1, before anything else. The name rule
// therefore appears only when every interval is valid and the workout as a whole still isn't.
QString Builder::statusText(const Workout &draft)
{
    for (qsizetype i = 0; i < draft.blocks.size(); ++i) {
        if (!draft.blocks.at(i).isValid())
            return buildertext::checkInterval + QString::number(i + 1) + workouttext::blockRule;
    }
    if (draft.isValid())
        return buildertext::dragHint;
    return workouttext::nameRule;
}

QString Builder::statusText() const { return statusText(m_draft); }

QString Builder::totalText() const { return formatClock(m_draft.totalSeconds()); }

QString Builder::countText() const { return QString::number(count()) + buildertext::countSuffix; }

bool Builder::canInsertSelectedSet() const
{
    return canInsertSet(m_draft.blocks, m_selection.first, m_selection.last, m_selection.copies);
}

QString Builder::insertSetText() const
{
    return canInsertSelectedSet() ? buildertext::insertSet : buildertext::over100;
}

// The number in front tells intervals of the same name apart. Entry i stands for interval i, the
// index pick() expects.
QStringList Builder::pickerEntries() const
{
    QStringList entries;
    for (qsizetype i = 0; i < m_draft.blocks.size(); ++i)
        entries << QString::number(i + 1) + QStringLiteral(" · ") + m_draft.blocks.at(i).name;
    return entries;
}

// Keeps the library's order, so a position in this list is the index for requestLoadSaved().
// presetNames() and loadPreset() pair up in the same way.
QStringList Builder::savedNames() const
{
    QStringList names;
    for (const Workout &w : m_session->library().workouts)
        names << w.name;
    return names;
}

QStringList Builder::presetNames() const
{
    QStringList names;
    for (const Workout &w : Workout::builtIn())
        names << w.name;
    return names;
}

QString Builder::discardMessage() const
{
    return m_pending ? buildertext::discardLead + m_pending->name + buildertext::discardTail : QString();
}

// Until a baseline has been set, the draft counts as unsaved.
bool Builder::hasUnsavedEdits() const { return !m_baseline || *m_baseline != m_draft; }

// A workout may hold at most 100 intervals. With 96 of them and a set of 2 there is room for (100
// - 96) / 2 = 2 copies, not 3. Dividing the free room, rather than multiplying length by copies,
// can't overflow however large copies is.
bool Builder::canInsertSet(const QList<Interval> &blocks, int first, int last, int copies)
{
    const auto count = static_cast<int>(blocks.size());
    if (first < 1 || last < first || last > count || copies < 1)
        return false;
    const int length = last - first + 1;
    return (100 - count) / length >= copies;
}

bool Builder::insertSet(QList<Interval> &blocks, int first, int last, int copies)
{
    if (!canInsertSet(blocks, first, last, copies))
        return false;
    // The copies are gathered before blocks changes, because inserting would shift the intervals
    // being read. Each gets its own id, as rows and drags find intervals by id.
    QList<Interval> added;
    for (int c = 0; c < copies; ++c) {
        for (int n = first; n <= last; ++n) {
            Interval copy = blocks.at(n - 1);
            copy.id = QUuid::createUuid();
            added << copy;
        }
    }
    // Opens a gap right behind the set, then fills it. For set 2 to 3 copied twice, four slots
    // open at index 3.
    blocks.insert(last, added.size(), Interval{});
    std::copy(added.begin(), added.end(), blocks.begin() + last);
    return true;
}

// Shrinks the selection to interval n with one copy. All rows are refreshed for SelectedRole,
// since the previously selected ones must lose their mark too.
void Builder::setSelection(int n, bool scrollLater)
{
    m_selection = IntervalSet{n, n, 1};
    if (count() > 0)
        emit m_rows.dataChanged(m_rows.index(0), m_rows.index(count() - 1), {IntervalRows::SelectedRole});
    emit changed();
    if (scrollLater) {
        // Queued, so the request goes out once control is back in the event loop, after the
        // calling edit has finished its model reset.
        QMetaObject::invokeMethod(
            this, [this, n] { emit scrollRequested(n); }, Qt::QueuedConnection);
    }
}

void Builder::select(int n)
{
    if (n < 1 || n > count())
        return;
    setSelection(n, true);
}

void Builder::addInterval()
{
    if (!canAdd())
        return;
    m_rows.beginResetModel();
    m_draft.blocks.append(Interval::make(buildertext::effort, 60, 100));
    m_rows.endResetModel();
    select(count());
}

void Builder::duplicate(int i)
{
    // insertSet() checks the range and the limit of 100, so it may change nothing; the reset has
    // to be opened beforehand either way. Interval i has number i + 1 and its copy i + 2.
    m_rows.beginResetModel();
    const bool inserted = insertSet(m_draft.blocks, i + 1, i + 1, 1);
    m_rows.endResetModel();
    if (inserted)
        select(i + 2);
}

void Builder::remove(int i)
{
    // The last remaining interval can't be removed. Afterwards the one that moved into the gap is
    // selected, or the new last one: of five, removing index 1 selects number 2, and removing
    // index 4 selects number 4.
    const int before = count();
    if (before < 2 || i < 0 || i >= before)
        return;
    m_rows.beginResetModel();
    m_draft.blocks.removeAt(i);
    m_rows.endResetModel();
    select(std::min(before - 1, i + 1));
}

void Builder::moveUp(int i)
{
    if (i < 1 || i >= count())
        return;
    m_rows.beginResetModel();
    m_draft.blocks.swapItemsAt(i, i - 1);
    m_rows.endResetModel();
    // The selection follows the moved interval: it was number i + 1 and is now number i.
    // moveDown() likewise ends on i + 2.
    select(i);
}

void Builder::moveDown(int i)
{
    if (i < 0 || i + 1 >= count())
        return;
    m_rows.beginResetModel();
    m_draft.blocks.swapItemsAt(i, i + 1);
    m_rows.endResetModel();
    select(i + 2);
}

void Builder::insertSelectedSet()
{
    // Kept as a copy, because select() below resets m_selection. The first of the new intervals,
    // just behind the set, ends up selected.
    const IntervalSet run = m_selection;
    m_rows.beginResetModel();
    const bool inserted = insertSet(m_draft.blocks, run.first, run.last, run.copies);
    m_rows.endResetModel();
    if (inserted)
        select(run.last + 1);
}

void Builder::pick(End end, int i)
{
    if (ui::refused(end, Q_FUNC_INFO, this) || i < 0 || i >= count())
        return;
    // The end just picked wins and pulls the other along if they would cross: with 2 to 4
    // selected, picking 6 as the first gives 6 to 6.
    if (end == FirstEnd) {
        m_selection.first = i + 1;
        m_selection.last = std::max(m_selection.first, m_selection.last);
    } else {
        m_selection.last = i + 1;
        m_selection.first = std::min(m_selection.first, m_selection.last);
    }
    emit m_rows.dataChanged(m_rows.index(0), m_rows.index(count() - 1), {IntervalRows::SelectedRole});
    emit changed();
    emit scrollRequested(i + 1);
}

void Builder::requestLoad(const Workout &workout)
{
    // While one workout waits for the user's answer, further requests are dropped, so
    // discardMessage() keeps naming the workout that discardAndLoad() will open.
    if (m_pending)
        return;
    if (!hasUnsavedEdits())
        load(workout);
    else {
        m_pending = workout;
        emit changed();
    }
}

void Builder::load(const Workout &workout)
{
    // Read before the draft is replaced, to tell below whether a different workout has come in.
    const QUuid before = m_draft.id;
    const Workout loaded = withUniqueIds(workout);
    m_rows.beginResetModel();
    m_selection = IntervalSet{1, 1, 1};
    // The baseline is taken after repeated ids have been replaced, so that repair doesn't count as
    // an unsaved edit.
    m_baseline = loaded;
    m_draft = loaded;
    m_rows.endResetModel();
    emit changed();
    // Scrolls to the top only for a different workout, and only once captureBaseline() has marked
    // the builder as shown.
    if (m_shown && loaded.id != before)
        select(1);
}

// The fresh id makes the copy a workout of its own, apart from the one it was made from.
void Builder::loadCopy(const Workout &workout)
{
    requestLoad(Workout{QUuid::createUuid(), workout.name + buildertext::copySuffix, workout.blocks});
}

void Builder::newWorkout()
{
    requestLoad(Workout{QUuid::createUuid(), buildertext::newWorkout, {Interval::make(buildertext::warmUp, 180, 55)}});
}

void Builder::requestLoadSaved(int index)
{
    const QList<Workout> &saved = m_session->library().workouts;
    if (index >= 0 && index < saved.size())
        requestLoad(saved.at(index));
}

void Builder::loadPreset(int index)
{
    const QList<Workout> &presets = Workout::builtIn();
    if (index >= 0 && index < presets.size())
        loadCopy(presets.at(index));
}

void Builder::keepEditing()
{
    if (!m_pending)
        return;
    m_pending.reset();
    emit changed();
}

void Builder::discardAndLoad()
{
    if (!m_pending)
        return;
    // Copied out first: load() takes a reference, and reset() destroys the workout inside
    // m_pending. load() emits changed(), so nothing is emitted here.
    const Workout workout = *m_pending;
    m_pending.reset();
    load(workout);
}

void Builder::save()
{
    if (m_draft.isValid())
        m_session->saveWorkout(m_draft);
}

void Builder::captureBaseline()
{
    m_shown = true;
    // Only the first call sets the baseline. Doing it again later would make edits in progress
    // look saved.
    if (!m_baseline) {
        m_baseline = m_draft;
        emit changed();
    }
}

void Builder::edited()
{
    emit changed();
}

void Builder::setIntervalName(int i, const QString &name)
{
    if (i < 0 || i >= count() || m_draft.blocks.at(i).name == name)
        return;
    m_draft.blocks[i].name = name;
    emit m_rows.dataChanged(m_rows.index(i), m_rows.index(i));
    edited();
}

void Builder::setIntervalSeconds(int i, const QString &text)
{
    const std::optional<int> value = parseWholeNumber(text);
    if (i < 0 || i >= count() || !value || m_draft.blocks.at(i).seconds == *value)
        return;
    // Any number that parses is stored, even one that makes the interval invalid; ValidRole and
    // statusText() then show it.
    m_draft.blocks[i].seconds = *value;
    emit m_rows.dataChanged(m_rows.index(i), m_rows.index(i));
    edited();
}

void Builder::setIntervalPercentText(int i, const QString &text)
{
    const std::optional<int> value = parseWholeNumber(text);
    if (i < 0 || i >= count() || !value)
        return;
    setPercent(m_draft.blocks.at(i).id, *value);
}

void Builder::setIntervalAbsolute(int i, bool absolute)
{
    if (i < 0 || i >= count() || m_draft.blocks.at(i).absolute == absolute)
        return;
    // Only the meaning of the number changes, not the number: 85 percent becomes 85 watts.
    m_draft.blocks[i].absolute = absolute;
    emit m_rows.dataChanged(m_rows.index(i), m_rows.index(i));
    edited();
}

// Finds the interval by id, so the change reaches the right one even if its row has moved. The
// value isn't clamped here; draggedPercent() does that for drags, while typed values arrive as
// they are.
void Builder::setPercent(const QUuid &id, std::int64_t percent)
{
    auto it = std::find_if(m_draft.blocks.begin(), m_draft.blocks.end(),
                           [&](const Interval &b) { return b.id == id; });
    if (it == m_draft.blocks.end() || it->percent == percent)
        return;
    it->percent = percent;
    const auto i = static_cast<int>(it - m_draft.blocks.begin());
    emit m_rows.dataChanged(m_rows.index(i), m_rows.index(i));
    edited();
}

// The watts shown depend on the rider's FTP, which lives in the library, so they are refreshed
// though the draft is the same.
void Builder::libraryChanged()
{
    if (count() > 0)
        emit m_rows.dataChanged(m_rows.index(0), m_rows.index(count() - 1), {IntervalRows::WattsTextRole});
    emit changed();
}

} // namespace pm::screens

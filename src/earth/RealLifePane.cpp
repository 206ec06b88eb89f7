/*
 * Keeps a list of routes and one selected route, and runs the slow work on them as background jobs
 * whose results change the list. Imports and reversals both go through run, which admits one at a
 * time by the busy flag, and end in finishJob. Reading the stored routes leaves that flag alone,
 * so the rider can select or import meanwhile, and addStored merges what arrives by id. Changes of
 * selection pass through select, which keeps the pane and the list's current row in step.
 */
#include "earth/RealLifePane.h"

#include "earth/RealLifeTexts.h"
#include "reallife/RealTrack.h"
#include "reallife/RealTrackError.h"
#include "reallife/RealTrackStore.h"

namespace pm::earth {

// ---------------------------------------------------------------- the list

int RealLifeRoutes::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tracks.size());
}

QVariant RealLifeRoutes::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_tracks.size()))
        return {};
    const std::shared_ptr<const RealTrack> &track = m_tracks[std::size_t(index.row())];
    const RealTrack &t = *track;
    switch (role) {
    case NameRole:
        return t.name();
    case SubtitleRole:
        return RealLifePane::subtitle(track);
    case RouteIdRole:
        return t.id();
    case CurrentRole:
        return t.id() == m_selectedID;
    default:
        return {};
    }
}

QHash<int, QByteArray> RealLifeRoutes::roleNames() const
{
    return {{NameRole, "name"}, {SubtitleRole, "subtitle"}, {RouteIdRole, "routeId"}, {CurrentRole, "current"}};
}

int RealLifeRoutes::indexOf(const QString &id) const
{
    for (std::size_t i = 0; i < m_tracks.size(); ++i)
        if (m_tracks[i]->id() == id)
            return int(i);
    return -1;
}

void RealLifeRoutes::append(std::shared_ptr<const RealTrack> track)
{
    // Views must be told before the vector changes. With three routes the new row is 3, given as
    // both first and last.
    beginInsertRows({}, int(m_tracks.size()), int(m_tracks.size()));
    m_tracks.push_back(std::move(track));
    endInsertRows();
}

void RealLifeRoutes::prepend(std::shared_ptr<const RealTrack> track)
{
    beginInsertRows({}, 0, 0);
    m_tracks.insert(m_tracks.begin(), std::move(track));
    endInsertRows();
}

void RealLifeRoutes::removeID(const QString &id)
{
    // Takes out each row with this id, searching again after every erase because the rows behind
    // it have moved up; an unknown id removes nothing.
    for (int i = indexOf(id); i >= 0; i = indexOf(id)) {
        beginRemoveRows({}, i, i);
        m_tracks.erase(m_tracks.begin() + i);
        endRemoveRows();
    }
}

void RealLifeRoutes::setSelectedID(const QString &id)
{
    // The old row is looked up before the id is overwritten, as both the row losing the mark and
    // the one gaining it must be redrawn. An id that is not listed gives -1 and is skipped.
    const int before = indexOf(m_selectedID);
    m_selectedID = id;
    const int after = indexOf(id);
    for (int row : {before, after})
        if (row >= 0)
            emit dataChanged(index(row), index(row), {CurrentRole});
}

// ---------------------------------------------------------------- the pane

RealLifePane::RealLifePane(QObject *parent) : QObject(parent) {}

RealLifePane::~RealLifePane() = default;

void RealLifePane::setSession(EarthSession *session)
{
    if (session == m_session)
        return;
    // The pane does not own the session. The QPointer turns null when the session is destroyed,
    // which is why its users test it first.
    m_session = session;
    emit sessionChanged();
}

QString RealLifePane::subtitle(const std::shared_ptr<const RealTrack> &track)
{
    return RideWorld::route(track).lengthText() + QStringLiteral("  ·  ↑ ") + QString::number(track->ascent())
        + QStringLiteral(" m");
}

QString RealLifePane::stats(const std::shared_ptr<const RealTrack> &track)
{
    return RideWorld::route(track).lengthText() + QStringLiteral("   ↑ ") + QString::number(track->ascent())
        + QStringLiteral(" m");
}

QString RealLifePane::selectedName() const { return m_selected ? m_selected->name() : QString(); }
QString RealLifePane::selectedStats() const { return m_selected ? stats(m_selected) : QString(); }
QString RealLifePane::selectedNote() const { return m_selected ? m_selected->elevationNote() : QString(); }

void RealLifePane::setTargeted(bool on)
{
    if (on == m_targeted)
        return;
    m_targeted = on;
    emit targetedChanged();
}

void RealLifePane::setBusy(bool on)
{
    if (on == m_busy)
        return;
    m_busy = on;
    emit busyChanged();
}

void RealLifePane::setMessage(std::optional<QString> text)
{
    // No message and an empty message compare as different: only nullopt makes hasMessage false.
    if (text == m_message)
        return;
    m_message = std::move(text);
    emit messageChanged();
}

void RealLifePane::select(std::shared_ptr<const RealTrack> track)
{
    m_selected = std::move(track);
    m_routes.setSelectedID(m_selected ? m_selected->id() : QString());
    emit selectedChanged();
}

void RealLifePane::loadRoutes()
{
    std::shared_ptr<const RealTrack> current;
    if (m_session) {
        const RideWorld world = m_session->world();
        if (world.isRoute())
            current = world.track();
    }
    // Selected before the list has a row for it; addStored later finds or adds that row.
    select(current);
    const std::shared_ptr<const RealTrackStore> store = routeStore();
    if (!store) {
        // Even without a store, this lists the current route and emits listChanged.
        addStored({});
        return;
    }
    // The store reads every route file: the pane's worker reads them, the list takes them on this
    // thread. A pane that is gone by then takes nothing.
    const StoredRoutes list = storedRoutes ? storedRoutes : [store](const JobCancel &) { return store->list(); };
    m_jobs.post(list, [this](JobOutcome<std::vector<std::shared_ptr<const RealTrack>>> stored) {
        // The store leaves unreadable routes out; a list that failed as a whole adds nothing.
        addStored(stored.value.value_or(std::vector<std::shared_ptr<const RealTrack>>{}));
    });
}

std::shared_ptr<const RealTrackStore> RealLifePane::routeStore() const
{
    return m_session ? m_session->routeStore() : nullptr;
}

void RealLifePane::addStored(const std::vector<std::shared_ptr<const RealTrack>> &stored)
{
    // A route already listed keeps its row, so calling loadRoutes again adds no duplicates.
    for (const auto &track : stored)
        if (m_routes.indexOf(track->id()) < 0)
            m_routes.append(track);
    // A selected route that is not stored goes on top: stored A, B with C selected gives C, A, B.
    // A stored one stays in its place.
    if (m_selected && m_routes.indexOf(m_selected->id()) < 0)
        m_routes.prepend(m_selected);
    emit listChanged();
    if (m_selected)
        m_routes.setSelectedID(m_selected->id());
    else if (!m_routes.tracks().empty())
        select(m_routes.tracks().front());
}

void RealLifePane::run(Work work)
{
    if (m_busy)
        return;
    setBusy(true);
    setMessage(std::nullopt);
    // A job cancelled (the pane went) delivers nothing.
    m_jobs.post(
        [work = std::move(work), store = routeStore()](const JobCancel &cancel) {
            // Runs on the worker. The store was fetched on the calling thread when the job was
            // posted, so nothing here touches the pane or its session.
            auto track = work(cancel);
            // Checked between the work and the save, so a job cancelled while it worked stores
            // nothing.
            if (cancel.isCancelled())
                throw TrackCancelledException();
            // Saved before the route is listed: if saving throws, the job fails and the list stays
            // as it was. Without a store the route lives only in memory.
            if (store && track)
                store->save(*track);
            return track;
        },
        [this](JobOutcome<std::shared_ptr<const RealTrack>> outcome) {
            // A null route counts as failed even if nothing was thrown, so finishJob can rely on a
            // track in its success branch.
            const auto track = outcome.value.value_or(nullptr);
            finishJob(track, outcome.error ? routeFailureMessage(outcome.error) : QString(), !track);
        });
}

void RealLifePane::finishJob(std::shared_ptr<const RealTrack> track, const QString &error, bool failed)
{
    if (failed) {
        setMessage(error);
    } else {
        // A route with the same id is replaced and moves to the top: importing B again into A, B,
        // C gives B, A, C.
        m_routes.removeID(track->id());
        m_routes.prepend(track);
        emit listChanged();
        select(std::move(track));
    }
    // Cleared before jobFinished, so a listener may start the next job at once.
    setBusy(false);
    emit jobFinished();
}

void RealLifePane::load(const QUrl &url)
{
    // Read here, on the interface thread, and copied into the job; flipping the switch during an
    // import does not affect it.
    const bool fetchHeights = m_session && m_session->liveEarth();
    TrackImportOptions options = importOptions;
    run([url, fetchHeights, options](const ImportCancel &cancel) {
        // The captured options are const inside the lambda, so the job's cancel flag goes into a
        // copy.
        TrackImportOptions o = options;
        o.cancel = cancel;
        return loadGPXTrack(url, fetchHeights, o);
    });
}

void RealLifePane::trySample() { load(resourceURL(RealTrackSample::fileName)); }

void RealLifePane::importFile(const QUrl &url)
{
    if (!url.isEmpty())
        load(url);
}

void RealLifePane::refuseFile(const QUrl &file, bool folder, const QString &reason)
{
    if (!m_busy)
        setMessage(texts::refusedFile(file.fileName(), folder, reason));
}

bool RealLifePane::handleDrop(const QList<QUrl> &urls)
{
    if (urls.isEmpty() || m_busy)
        return false;
    // Only the first of several dropped files is imported.
    load(urls.first());
    return true;
}

void RealLifePane::selectRow(int row)
{
    // Selecting is allowed while a job runs, but a job that succeeds then selects its own route.
    if (row < 0 || row >= int(m_routes.tracks().size()))
        return;
    select(m_routes.tracks()[std::size_t(row)]);
    setMessage(std::nullopt);
}

void RealLifePane::reverse()
{
    if (m_busy || !m_selected)
        return;
    // The job shares ownership of the route, so it survives being removed or deselected meanwhile.
    // The result is saved and listed like an import.
    run([route = m_selected](const ImportCancel &) { return route->reversed(); });
}

void RealLifePane::askRemove()
{
    m_confirm = true;
    emit confirmChanged();
}

void RealLifePane::cancelRemove()
{
    m_confirm = false;
    emit confirmChanged();
}

void RealLifePane::removeSelected()
{
    m_confirm = false;
    emit confirmChanged();
    if (!m_selected)
        return;
    // Keeps the route alive to the end, after its row and the selection have let go of it.
    const std::shared_ptr<const RealTrack> route = m_selected;
    // The store goes first: if it throws one of these errors, the row, the selection and the
    // session stay unchanged and the message says why.
    if (const auto store = routeStore()) {
        try {
            store->remove(route->id());
        } catch (const RealTrackException &e) {
            setMessage(e.message());
            return;
        } catch (const TrackFileException &e) {
            setMessage(e.message());
            return;
        }
    }
    if (m_session)
        m_session->routeRemoved(*route);
    m_routes.removeID(route->id());
    emit listChanged();
    // The first remaining route takes over the selection, or none when the list is now empty.
    select(m_routes.tracks().empty() ? nullptr : m_routes.tracks().front());
}

void RealLifePane::useRoute()
{
    if (m_busy || !m_selected || !m_session)
        return;
    m_session->selectWorld(RideWorld::route(m_selected));
}

void RealLifePane::showWorlds()
{
    if (m_session)
        m_session->showWorlds();
}

} // namespace pm::earth

/*
 * Draws the scene inside a Qt Quick item and turns changes of ride, rider and studio into frames.
 * The setters of RideSceneView change m_state and ask for a redraw; at the next synchronize,
 * RideSceneRenderer copies that state, and render() draws from the copy through a RideRenderer it
 * makes on first use. Rider and block changes travel as serial numbers, so each renderer rebuilds
 * only when its own number differs from the view's. On the way back, the renderer writes the
 * target size and the reduced flag into the view, and frameShown uses them to decide whether the
 * studio needs another frame. Snapshots go through a separate offscreen renderer that keeps
 * serials of its own.
 */
#include "scene/gl/RideSceneView.h"

#include "scene/gl/FramePacer.h"
#include "scene/gl/FrameScale.h"
#include "scene/gl/MeshPrefetch.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideRenderer.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace pm {

// The render side of the view. Qt calls synchronize() while the GUI thread waits, so that is the
// place where view members may be read and written; render() works only on the copies made there.
class RideSceneRenderer : public QQuickFramebufferObject::Renderer
{
public:
    // The connection has no receiver object that would end it, so it is cut here by hand.
    ~RideSceneRenderer() override { QObject::disconnect(m_frameEnd); }

    // The scene's target: the item's pixels, scaled down on a software rasteriser (the texture
    // is drawn stretched over the item).
    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        // Must come before scaled(), which reads the m_scale set up here.
        chooseQuality();
        return new QOpenGLFramebufferObject(scaled(size), QOpenGLFramebufferObjectFormat());
    }

    void synchronize(QQuickFramebufferObject *item) override
    {
        auto *view = static_cast<RideSceneView *>(item);
        m_camera = view->m_state;
        m_kit = view->m_equipped;
        m_equipSerial = view->m_equipSerial;
        // The builder is copied only when its serial moved, and render() compares the same serial
        // to know when to hand it on.
        if (m_blockSerial != view->m_blockSerial) {
            m_blockBuilder = view->m_blockBuilder;
            m_blockSerial = view->m_blockSerial;
        }
        m_minimumFrameTime = view->m_minimumFrameTime;
        m_stats = view->m_drawStats;
        m_prefetch = view->m_prefetch;
        watchFrameEnd(view);
        chooseQuality();
        // The order matters: the flag is copied before it is cleared for the next request, then
        // decides m_still, which scaled() reads further down.
        m_atOnce = view->m_atOnce;
        view->m_atOnce = false;
        view->m_asked = false;
        // The studio is drawn at the full size unless this frame follows one being drawn (it
        // turns or plays); scaled, it would look coarse for as long as it stands still.
        m_still = m_camera.mode == 3 && !view->m_studioPlaying && !m_atOnce;
        // Item sizes are in logical units, the target in device pixels. An item of 900 x 600 at a
        // ratio of 2 is 1800 x 1200 in full, and at a scale of 2/3 the target becomes 1200 x 800.
        const qreal ratio = view->window() ? view->window()->effectiveDevicePixelRatio() : 1.0;
        const QSize full = QSize(std::max(1, int(view->width())), std::max(1, int(view->height()))) * ratio;
        const QSize target = scaled(full);
        if (framebufferObject() && framebufferObject()->size() != target)
            invalidateFramebufferObject();
        // Tells frameShown() whether the picture on screen is below full size. It is false once
        // the still studio has been drawn in full, which ends the repeated requests.
        view->m_reduced = target != full;
        // Still empty if no OpenGL context has been current yet; the view then keeps its earlier
        // values.
        if (m_quality) {
            view->m_renderSamples = m_quality->samples;
            view->m_targetSize = target;
            // Known before the renderer is made: meshes made from now on come ready for it.
            m_prefetch->setLightDetail(m_quality->detail == RideRenderer::Detail::light);
        }
        // A failure noted by render() reaches the view here. The call is queued so that
        // problemChanged is emitted later from the view's own thread, not in the middle of the
        // synchronisation.
        if (!m_problem.isEmpty()) {
            const QString text = m_problem;
            QMetaObject::invokeMethod(view, [view, text] { view->reportProblem(text); }, Qt::QueuedConnection);
            m_problem.clear();
        }
    }

    void render() override
    {
        if (m_failed)
            return;
        QElapsedTimer frameTime;
        frameTime.start();
        if (m_scale) {
            // A frame at the full size (the studio standing still) is none at the scale: the time
            // from it to the next frame counts no more than a pause.
            using namespace std::chrono;
            if (!m_still)
                m_scale->frameBegins(duration<double>(steady_clock::now().time_since_epoch()).count(), m_atOnce && !m_afterStill);
            m_afterStill = m_still;
        }
        // Taken before the renderer and meshes are made, so their cost counts in the statistics,
        // while the sleep at the end of the function stays outside.
        const qint64 cpuStart = threadCpuNanoseconds();
        if (!m_renderer) {
            QString error;
            chooseQuality();
            const ScreenQuality quality = m_quality.value_or(ScreenQuality{});
            m_renderer = RideRenderer::create(quality.samples, &error, quality.detail);
            if (!m_renderer) {
                // Creation is tried once: later calls return at the top. The update() brings one
                // more synchronize, which delivers the message.
                m_failed = true;
                m_problem = error;
                update();
                QQuickOpenGLUtils::resetOpenGLState();
                return;
            }
            m_renderer->setPrefetch(m_prefetch);
        }
        // Runs on the first frame after equip() and not again until the serial moves. Several
        // equip() calls between two frames lead to one rebuild, with the last kit.
        if (m_preparedSerial != m_equipSerial) {
            m_renderer->prepareCyclist(m_kit, m_camera.body, m_camera.bikeOnly);
            m_preparedSerial = m_equipSerial;
        }
        if (m_builtSerial != m_blockSerial) {
            // An empty builder means the built-in worlds, so clearing a custom one restores
            // worldBlock.
            m_renderer->setBlockBuilder(m_blockBuilder ? m_blockBuilder : BlockBuilder(worldBlock));
            m_builtSerial = m_blockSerial;
        }
        QOpenGLFramebufferObject *fbo = framebufferObject();
        const bool drawn = m_renderer->draw(m_camera, fbo->handle(), fbo->width(), fbo->height());
        // Qt Quick goes on drawing in the same context and expects its default state, which the
        // scene's drawing has changed.
        QQuickOpenGLUtils::resetOpenGLState();
        if (m_stats) {
            m_stats->cpuNanoseconds += threadCpuNanoseconds() - cpuStart;
            if (drawn)
                ++m_stats->frames;
        }
        // Holds the frame to its minimum length in milliseconds by blocking the render thread:
        // with a minimum of 33 and 12 spent, it sleeps 21. A minimum of 0 never sleeps.
        if (const qint64 left = m_minimumFrameTime - frameTime.elapsed(); left > 0)
            QThread::msleep(static_cast<unsigned long>(left));
    }

private:
    static qint64 threadCpuNanoseconds()
    {
        // Counts processor time of the calling thread alone, so waiting and the work of other
        // threads are left out. The seconds are widened to 64 bits before the multiplication,
        // which would overflow 32 bits after two seconds.
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    // How this OpenGL draws the scene in a window (see screenQuality).
    void chooseQuality()
    {
        // The choice is made once and kept for the life of this object. Without a current context
        // nothing is decided, and a later call tries again; hence the calls from several places.
        QOpenGLContext *context = QOpenGLContext::currentContext();
        if (m_quality || !context)
            return;
        QOpenGLFunctions *gl = context->functions();
        int maxSamples = 0;
        gl->glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        const auto *name = reinterpret_cast<const char *>(gl->glGetString(GL_RENDERER));
        m_quality = screenQuality(QByteArray(name ? name : ""), maxSamples);
        m_scale.emplace(m_quality->minScale, m_quality->scale);
    }

    // Marks the view's frame as being drawn until the window's frame ends.
    void watchFrameEnd(RideSceneView *view)
    {
        // Reconnects only when the item has moved to another window. The lambda has no receiver
        // object, so it runs directly in the thread that emits the signal, and it captures the
        // flag, not the view.
        if (m_window != view->window()) {
            QObject::disconnect(m_frameEnd);
            m_window = view->window();
            if (m_window)
                m_frameEnd = QObject::connect(m_window, &QQuickWindow::afterFrameEnd,
                                              [drawing = view->m_drawing] { drawing->store(false); });
        }
        view->m_drawing->store(true);
    }

    // The target's size for an item of `size` pixels; a new scale takes effect at the next
    // synchronize, which remakes the target.
    QSize scaled(QSize size) const
    {
        // Full size applies before the quality is known and for the still studio. Each side is
        // rounded separately and kept at 1 pixel or more, so a tiny item still gets a valid
        // target.
        const double scale = m_scale && !m_still ? m_scale->scale() : 1.0;
        return QSize(std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
    }

    RideCamera m_camera;
    // Set together with m_scale by chooseQuality(); both are empty until then.
    std::optional<ScreenQuality> m_quality;
    std::optional<FrameScale> m_scale;
    bool m_atOnce = false;     // this frame was asked for before the previous one was done
    bool m_still = false;      // this frame is the studio standing still, drawn at the full size
    bool m_afterStill = false; // the previous frame was
    QQuickWindow *m_window = nullptr;
    QMetaObject::Connection m_frameEnd;
    RiderKit m_kit;
    // The serial last seen in the view; m_preparedSerial is the one the renderer's mesh was built
    // for. A difference between them means a rebuild is due.
    int m_equipSerial = 0;
    int m_preparedSerial = 0; // the renderer starts with the default look
    int m_minimumFrameTime = 0;
    BlockBuilder m_blockBuilder;
    int m_blockSerial = 0;
    int m_builtSerial = 0; // the renderer starts with the built-in worlds' blocks
    std::unique_ptr<RideRenderer> m_renderer;
    std::shared_ptr<SceneDrawStats> m_stats;
    std::shared_ptr<MeshPrefetch> m_prefetch;
    bool m_failed = false;
    QString m_problem;
};

RideSceneView::RideSceneView(QQuickItem *parent)
    : QQuickFramebufferObject(parent)
    , m_equipped(SceneRiders::defaultKit())
    , m_prefetch(std::make_shared<MeshPrefetch>())
{
    // OpenGL stores the image's rows from the bottom up, so without this the scene would appear
    // upside down.
    setMirrorVertically(true);
    // The renderer keeps the target's size in step with the item's (scaled on a software
    // rasteriser).
    setTextureFollowsItemSize(false);
    m_clock.start();
    // Made with a parent item the view is already in its window; itemChange paces later ones.
    connectWindow(window());
}

RideSceneView::~RideSceneView() = default;

QQuickFramebufferObject::Renderer *RideSceneView::createRenderer() const
{
    return new RideSceneRenderer;
}

void RideSceneView::requestRedraw()
{
    ++m_requests;
    // Asked for while the view's frame is being drawn, the frame follows it at once. The pacer
    // also sees the end of a grab, which is never swapped.
    askFrame(m_drawing->load() && m_pacer && m_pacer->drawing());
}

// Requests made before the next synchronize merge into one frame. Once one of them asked for the
// frame at once, a later ordinary request does not take that back; synchronize() clears both
// flags.
void RideSceneView::askFrame(bool atOnce)
{
    m_asked = true;
    m_atOnce = m_atOnce || atOnce;
    update();
}

void RideSceneView::reportProblem(const QString &text)
{
    if (m_problem == text)
        return;
    m_problem = text;
    emit problemChanged();
}

// An id that names no world leaves the present world in place.
void RideSceneView::setWorld(const QString &rawId)
{
    if (const auto world = RideWorld::initRawValue(rawId))
        setWorld(*world);
}

void RideSceneView::setWorld(const RideWorld &world)
{
    if (sameWorld(world, m_state.world))
        return;
    m_state.world = world;
    const float L = m_state.lapDistance();
    const RideWorld::Pose pose = world.pose(L);
    // The slope is rise over horizontal run: a tangent of (0.6, 0.08, 0.8) has a run of 1 and
    // gives 0.08, the same unit as grade / 100 in advanceRide(). The lower bound keeps the
    // division finite on a vertical tangent.
    const float run = std::max(std::hypot(pose.tangent.x, pose.tangent.z), 0.001f);
    m_state.slope = pose.tangent.y / run;
    emit worldChanged();
    prefetchAhead(true);
    requestRedraw();
}

// Two meshes count as the same when track and revision agree; their contents are not compared, so
// changed scenery needs a new revision to be shown. The blocks are requested again because the
// scenery decides whether they carry ground.
void RideSceneView::setScenery(std::shared_ptr<const SceneryMesh> scenery)
{
    const auto &old = m_state.scenery;
    const bool same = (!old && !scenery)
        || (old && scenery && old->trackID == scenery->trackID && old->revision == scenery->revision);
    if (same)
        return;
    m_state.scenery = std::move(scenery);
    prefetchAhead(true);
    requestRedraw();
}

void RideSceneView::setCameraMode(int mode)
{
    if (mode == m_state.mode)
        return;
    m_state.mode = mode;
    emit cameraModeChanged();
    requestRedraw();
}

void RideSceneView::setGreen(bool green)
{
    if (green == m_state.green)
        return;
    m_state.green = green;
    emit greenChanged();
    requestRedraw();
}

void RideSceneView::setTraffic(const std::optional<TrafficPass> &pass)
{
    if (pass == m_state.traffic)
        return;
    m_state.traffic = pass;
    requestRedraw();
}

void RideSceneView::setGhost(const std::optional<GhostPose> &ghost)
{
    if (ghost == m_state.ghost)
        return;
    m_state.ghost = ghost;
    requestRedraw();
}

void RideSceneView::setWeather(const std::optional<SkyWeather> &weather)
{
    if (weather == m_state.weather)
        return;
    m_state.weather = weather;
    requestRedraw();
}

void RideSceneView::setGarageAzimuth(double azimuth)
{
    // NaN differs from itself, so it would pass the equality test on every call. The comparison
    // uses the double kept in m_garageAzimuth, since the float copy in m_state would differ from
    // most repeated inputs.
    if (!std::isfinite(azimuth) || azimuth == m_garageAzimuth)
        return;
    m_garageAzimuth = azimuth;
    m_state.azimuth = float(azimuth);
    emit garageAzimuthChanged();
    requestRedraw();
}

void RideSceneView::setStudioFocus(const QString &key)
{
    const std::optional<StudioFocus> focus = StudioFocus::fromKey(key);
    if (focus == m_state.focus)
        return;
    m_state.focus = focus;
    emit studioFocusChanged();
    requestRedraw();
}

// Asks for no redraw: the value is read by advanceStudio(), which runs only while the studio
// plays.
void RideSceneView::setStudioRPM(int rpm)
{
    if (rpm == m_studioRPM)
        return;
    m_studioRPM = rpm;
    emit studioRPMChanged();
}

void RideSceneView::setStudioCoastRPS(double rps)
{
    if (!std::isfinite(rps) || rps == m_studioCoastRPS)
        return;
    m_studioCoastRPS = rps;
    emit studioCoastRPSChanged();
}

void RideSceneView::setStudioPlaying(bool playing)
{
    if (playing == m_studioPlaying)
        return;
    m_studioPlaying = playing;
    // Forgets the last frame's time, so the first frame after a restart advances by 0 seconds and
    // not by the length of the pause.
    m_lastStudioFrame.reset();
    emit studioPlayingChanged();
    requestRedraw();
}

void RideSceneView::connectWindow(QQuickWindow *window)
{
    QObject::disconnect(m_frameSwapped);
    // A window with the scene in it never makes its GUI thread wait for a frame.
    m_pacer = FramePacer::of(window);
    // The signal comes from the render thread under a threaded render loop; the queued connection
    // runs frameShown() in the view's thread, where m_state may be changed.
    if (window)
        m_frameSwapped = connect(window, &QQuickWindow::frameSwapped, this, &RideSceneView::frameShown, Qt::QueuedConnection);
}

void RideSceneView::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickFramebufferObject::itemChange(change, data);
    // The window is null when the item leaves its scene; connectWindow() then only drops the old
    // connection and makes no new one.
    if (change == ItemSceneChange)
        connectWindow(data.window);
}

// Keeps the studio (mode 3) going: a swapped frame leads here, askFrame() leads to the next
// synchronize and render, and that frame's swap leads here again. Other modes wait for requests
// from outside.
void RideSceneView::frameShown()
{
    if (m_state.mode != 3)
        return;
    if (m_studioPlaying) {
        // While playing the studio draws continuously: every finished frame asks for the next.
        const qint64 now = m_clock.nsecsElapsed();
        const double dt = m_lastStudioFrame ? double(now - *m_lastStudioFrame) / 1e9 : 0.0;
        m_lastStudioFrame = now;
        advanceStudio(dt);
        ++m_requests;
        askFrame(true);
    } else if (m_reduced && !m_asked) {
        // The studio stopped moving on a frame drawn at the reduced scale: the same picture again,
        // at the full size.
        askFrame(false);
    }
}

void RideSceneView::advanceStudio(double seconds)
{
    const float twoPi = 6.283185f;
    // A step is held between 0 and 0.1 seconds, so a stall makes the animation continue from where
    // it was instead of jumping.
    const float dt = float(std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, 0.1));
    m_state.time += dt;
    // A positive coasting speed turns coastAngle and leaves the pedalling phase where it stands;
    // otherwise the phase turns. At 90 rpm a step of 0.02 s adds 0.02 * 90 / 60 = 0.03 turns,
    // about 0.188 radians. Wrapping at a full turn keeps the floats small and precise.
    if (m_studioCoastRPS > 0)
        m_state.coastAngle = std::fmod(m_state.coastAngle + dt * float(m_studioCoastRPS) * twoPi, twoPi);
    else
        m_state.studioPhase = std::fmod(m_state.studioPhase + dt * float(m_studioRPM) / 60.0f * twoPi, twoPi);
}

void RideSceneView::setPack(const std::vector<PackPose> &pack)
{
    if (pack == m_state.pack)
        return;
    m_state.pack = pack;
    requestRedraw();
}

// Stores the new look and raises the serial that both the window's and the snapshot's renderer
// compare against. The mesh is requested from the prefetch before the redraw, so work on it can
// begin ahead of the frame.
void RideSceneView::equip(const RiderKit &kit, const RiderBody &body, bool bikeOnly)
{
    if (kit == m_equipped && body == m_state.body && bikeOnly == m_state.bikeOnly)
        return;
    m_equipped = kit;
    m_state.model = kit.clubBikeOrDefault();
    m_state.body = body;
    m_state.bikeOnly = bikeOnly;
    ++m_equipSerial;
    m_prefetch->requestRider(kit, body, bikeOnly);
    requestRedraw();
}

// Finds where to put name tags for riders ahead, in item coordinates, at most four and nearest
// first. Sizes under 620 x 400 get none; 620 is twice the side margin of 310 used below, so a
// narrower item has no permitted x at all.
std::vector<RideSceneView::Tag> RideSceneView::riderTags(bool workoutCard, double width, double height) const
{
    std::vector<Tag> tags;
    if (m_state.pack.empty() || m_state.mode == 4 || width < 620 || height < 400)
        return tags;
    const Float4x4 projection = m_state.sceneFrame(float(width / height)).frame.projection;
    std::vector<const PackPose *> riders;
    for (const PackPose &p : m_state.pack)
        riders.push_back(&p);
    // Nearer riders claim their place first and push out crowded tags behind them. The stable sort
    // keeps the pack's order for equal gaps, so tags do not swap between frames.
    std::stable_sort(riders.begin(), riders.end(), [](const PackPose *a, const PackPose *b) { return a->gap < b->gap; });
    const double top = workoutCard ? 246 : 126;
    const float lap = m_state.lapDistance();
    for (const PackPose *rider : riders) {
        // Written as a negated range so that a NaN gap is skipped too; the tests on clip.w and on
        // x and y follow the same pattern.
        if (!(rider->gap >= 0.5f && rider->gap <= 38.0f))
            continue;
        const RideWorld::Pose pose = m_state.world.pose(lap + rider->gap);
        // The point sits 1.81 above the road position, after moving sideways by the rider's lane
        // along the road's right vector.
        const Float3 head{pose.position.x + rider->lane * pose.right.x, pose.position.y + rider->lane * pose.right.y + 1.81f,
                          pose.position.z + rider->lane * pose.right.z};
        // The perspective division below needs w well above zero; points behind the camera or
        // almost at it are dropped here.
        const Float4 clip = projection * Float4{head.x, head.y, head.z, 1};
        if (!(clip.w > 0.1f))
            continue;
        // Maps -1..1 to pixels, with y turned over because the item counts downwards, and lifts
        // the tag by 12. In 1600 x 900, a point at (0.25, 0.2) lands at x = 1.25 * 800 = 1000 and
        // y = 0.8 * 450 - 12 = 348.
        const double x = (clip.x / clip.w + 1) * width * 0.5;
        const double y = (1 - clip.y / clip.w) * height * 0.5 - 12;
        if (!(x >= 310 && x <= width - 310 && y >= top && y <= 0.68 * height))
            continue;
        // A tag is dropped only when it is close to an accepted one in both directions: 100 across
        // and 20 down is crowded, 100 across and 30 down is not.
        const bool crowded = std::any_of(tags.begin(), tags.end(), [&](const Tag &t) {
            return std::abs(t.point.x() - x) < 130 && std::abs(t.point.y() - y) < 27;
        });
        if (crowded)
            continue;
        tags.push_back({rider->id, rider->name, rider->color & 0xFFFFFFu, QPointF(x, y)});
        if (tags.size() == 4)
            break;
    }
    return tags;
}

void RideSceneView::advanceRide(double distance, float phase, float effort, float speed, float cadence, double grade)
{
    const qint64 now = m_clock.nsecsElapsed();
    if (!std::isfinite(distance) || !std::isfinite(phase) || !std::isfinite(effort) || !std::isfinite(speed)
        || !std::isfinite(cadence) || !std::isfinite(grade)) {
        // Bad input changes nothing in the scene, but the clock still moves on, so the next good
        // call does not count this interval.
        m_lastTime = now;
        return;
    }
    // Standing still with nothing changed asks for no frame. The stored cadence is tested as well,
    // so the call in which pedalling drops to zero still gets through and is drawn.
    if (distance != m_state.distance || speed != 0 || cadence != 0 || m_state.cadence != 0) {
        m_state.phase = phase;
        m_state.effort = std::clamp(effort, 0.0f, 2.0f);
        m_state.distance = distance;
        m_state.speed = speed;
        m_state.cadence = cadence;
        const double dt = m_lastTime ? double(now - *m_lastTime) / 1e9 : 0.0;
        // The scene's clock advances by at most 0.1 s per call, and by nothing on the first call,
        // when there is no earlier time.
        m_state.time += float(std::min(dt, 0.1));
        m_state.slope = float(grade / 100.0);
        prefetchAhead();
        requestRedraw();
    }
    m_lastTime = now;
}

void RideSceneView::setBlockBuilder(BlockBuilder builder)
{
    m_blockBuilder = std::move(builder);
    ++m_blockSerial;
    prefetchAhead(true);
    requestRedraw();
}

// Called on every ride step, but requests meshes only when the rider enters another block. Callers
// pass `renewed` when world, scenery or builder changed, because the same block number then stands
// for different meshes.
void RideSceneView::prefetchAhead(bool renewed)
{
    // Blocks are 100 m long: a lap distance of 250 m lies in block 2.
    const int block = int(std::floor(m_state.lapDistance() / 100.0f));
    if (!renewed && m_prefetchedBlock == block)
        return;
    m_prefetchedBlock = block;
    // Where the scenery fits this world, the blocks are requested without their own ground.
    const bool ground = !sceneryFits(m_state.scenery.get(), m_state.world);
    m_prefetch->requestBackdrop(m_state.world, worldBackdrop);
    m_prefetch->requestBlocks(m_state.world, block, ground, m_blockBuilder ? m_blockBuilder : BlockBuilder(worldBlock));
}

QImage RideSceneView::snapshotImage()
{
    // The snapshot has the item's logical size, without the window's pixel ratio or the reduced
    // scale.
    const int w = int(width()), h = int(height());
    if (w < 1 || h < 1)
        return {};
    if (!m_offscreen) {
        QString error;
        m_offscreen = OffscreenScene::create(&error);
        if (!m_offscreen)
            return {};
        // A fresh renderer starts from the defaults, which serial 0 stands for; any kit or builder
        // set earlier therefore differs and is applied below.
        m_offscreenSerial = 0;
        m_offscreenBlockSerial = 0;
    }
    // The serial is noted only after the context was made current and the mesh rebuilt, so a
    // failed attempt is repeated at the next snapshot.
    if (m_offscreenSerial != m_equipSerial && m_offscreen->makeCurrent()) {
        m_offscreen->renderer().prepareCyclist(m_equipped, m_state.body, m_state.bikeOnly);
        m_offscreenSerial = m_equipSerial;
    }
    if (m_offscreenBlockSerial != m_blockSerial && m_offscreen->makeCurrent()) {
        m_offscreen->renderer().setBlockBuilder(m_blockBuilder ? m_blockBuilder : BlockBuilder(worldBlock));
        m_offscreenBlockSerial = m_blockSerial;
    }
    return m_offscreen->render(m_state, w, h);
}

} // namespace pm

#pragma once

#include "scene/gl/RideCamera.h"
#include "scene/gl/SceneBlocks.h"

#include "kit/RiderKit.h"
#include "rider/RiderBody.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QQuickFramebufferObject>
#include <QSize>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>
#include <optional>

namespace pm {

class FramePacer;
class MeshPrefetch;
class OffscreenScene;

// What a view has drawn in its window, for measurements: the frames and the processor time
// the render thread spent drawing them. Written on the render thread, read from any thread.
struct SceneDrawStats
{
    std::atomic<int> frames{0};
    std::atomic<qint64> cpuNanoseconds{0};
};

// The on-screen scene: an OpenGL item under Qt Quick that draws the ride when its inputs
// change (no frame loop of its own). The window needs the OpenGL graphics API and a 3.3 core
// default surface format (setSceneSurfaceFormat) before the application object exists.
// On a software rasteriser the ride is drawn into a smaller target (ScreenQuality, FrameScale);
// the studio (camera mode 3) is drawn at that scale only while it moves, frames following each
// other at once, and at the full size once its picture stands still.
class RideSceneView : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString world READ world WRITE setWorld NOTIFY worldChanged)
    Q_PROPERTY(int cameraMode READ cameraMode WRITE setCameraMode NOTIFY cameraModeChanged)
    Q_PROPERTY(bool green READ green WRITE setGreen NOTIFY greenChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // Studio (camera mode 3): the bike's turn on its stand and the pedalling animation.
    Q_PROPERTY(double garageAzimuth READ garageAzimuth WRITE setGarageAzimuth NOTIFY garageAzimuthChanged)
    Q_PROPERTY(bool studioPlaying READ studioPlaying WRITE setStudioPlaying NOTIFY studioPlayingChanged)
    Q_PROPERTY(int studioRPM READ studioRPM WRITE setStudioRPM NOTIFY studioRPMChanged)
    Q_PROPERTY(double studioCoastRPS READ studioCoastRPS WRITE setStudioCoastRPS NOTIFY studioCoastRPSChanged)
    // The studio's framing by its key ("Full", "Drive", ...); empty or unknown: the whole bike.
    Q_PROPERTY(QString studioFocus READ studioFocus WRITE setStudioFocus NOTIFY studioFocusChanged)

public:
    explicit RideSceneView(QQuickItem *parent = nullptr);
    ~RideSceneView() override;

    Renderer *createRenderer() const override;

    QString world() const { return m_state.world.rawValue(); }
    void setWorld(const QString &rawId);
    void setWorld(const RideWorld &world);
    int cameraMode() const { return m_state.mode; }
    void setCameraMode(int mode);
    bool green() const { return m_state.green; }
    void setGreen(bool green);
    void setTraffic(const std::optional<TrafficPass> &pass);
    void setGhost(const std::optional<GhostPose> &ghost);
    void setWeather(const std::optional<SkyWeather> &weather);
    // Replaces the real-world scenery drawn around a route; null removes it. Nothing happens
    // when the route id and revision are unchanged.
    void setScenery(std::shared_ptr<const SceneryMesh> scenery);
    const std::shared_ptr<const SceneryMesh> &scenery() const { return m_state.scenery; }
    // Nearby online riders as they are to be drawn.
    void setPack(const std::vector<PackPose> &pack);
    const std::vector<PackPose> &pack() const { return m_state.pack; }

    // How the view's blocks are built (the renderer's default: the built-in worlds' blocks).
    // The builder runs on the render thread; it must only read what it captures.
    void setBlockBuilder(BlockBuilder builder);

    // The rider's look: kit, body and whether the bike stands alone (studio). The rider's
    // mesh is rebuilt only when one of them changes.
    void equip(const RiderKit &kit, const RiderBody &body, bool bikeOnly);
    const RiderKit &equipped() const { return m_equipped; }

    // Where the name tag of a nearby online rider belongs (view coordinates, origin top left,
    // just above the rider's head).
    struct Tag
    {
        QString id;
        QString name;
        std::uint32_t color = 0; // 0xRRGGBB
        QPointF point;

        friend bool operator==(const Tag &, const Tag &) = default;
    };
    // At most four tags for a view of width x height; `workoutCard` when the workout card
    // covers the top of the view.
    std::vector<Tag> riderTags(bool workoutCard, double width, double height) const;
    // The text shown instead of the scene when it cannot be drawn; empty while it draws.
    QString problem() const { return m_problem; }

    double garageAzimuth() const { return m_garageAzimuth; }
    void setGarageAzimuth(double azimuth);
    bool studioPlaying() const { return m_studioPlaying; }
    void setStudioPlaying(bool playing);
    int studioRPM() const { return m_studioRPM; }
    void setStudioRPM(int rpm);
    double studioCoastRPS() const { return m_studioCoastRPS; }
    void setStudioCoastRPS(double rps);
    QString studioFocus() const { return m_state.focus ? m_state.focus->key() : QString(); }
    void setStudioFocus(const QString &key);
    // One step of the studio animation, `seconds` after the previous one (at most 0.1 s
    // counts); the view calls it after every frame while the studio plays.
    void advanceStudio(double seconds);

    // The per-tick ride update; non-finite values are ignored and ask for no redraw.
    Q_INVOKABLE void advanceRide(double distance, float phase, float effort, float speed, float cadence, double grade);
    // The current scene rendered offscreen at the item's size; null when it cannot be rendered.
    QImage snapshotImage();

    const RideCamera &frameState() const { return m_state; }
    // Redraw requests so far (for tests).
    int redrawRequests() const { return m_requests; }
    // Samples per pixel the scene is drawn with in its window; 0 before its first frame.
    int renderSamples() const { return m_renderSamples; }
    // The size in pixels of the target the scene is drawn into in its window (the latest frame),
    // before it is scaled to the item's size; empty before the first frame.
    QSize targetSize() const { return m_targetSize; }
    // Frames drawn in the window so far and the time they took (see SceneDrawStats).
    std::shared_ptr<const SceneDrawStats> drawStats() const { return m_drawStats; }
    // Tests only: every frame in the window takes at least this long, as on a slow renderer.
    void setMinimumFrameTime(int milliseconds) { m_minimumFrameTime = milliseconds; }

signals:
    void worldChanged();
    void cameraModeChanged();
    void greenChanged();
    void problemChanged();
    void garageAzimuthChanged();
    void studioPlayingChanged();
    void studioRPMChanged();
    void studioCoastRPSChanged();
    void studioFocusChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    friend class RideSceneRenderer;
    void requestRedraw();
    void reportProblem(const QString &text);

    // Asks for a frame; `atOnce` when it is to follow the one being drawn without a pause.
    void askFrame(bool atOnce);
    void frameShown();
    void connectWindow(QQuickWindow *window);
    // Asks for the blocks about to be drawn and the world's backdrop: when the rider entered
    // another block, or always when `renewed` (another world, scenery or block builder).
    void prefetchAhead(bool renewed = false);

    RideCamera m_state;
    double m_garageAzimuth = 1.16;
    bool m_studioPlaying = false;
    int m_studioRPM = 90;
    double m_studioCoastRPS = 0;
    std::optional<qint64> m_lastStudioFrame;
    QMetaObject::Connection m_frameSwapped;
    QPointer<FramePacer> m_pacer;
    // A frame of this view is being drawn: from its sync to the end of the window's frame (set
    // and cleared on the render thread).
    std::shared_ptr<std::atomic<bool>> m_drawing = std::make_shared<std::atomic<bool>>(false);
    // Since the last sync: a frame was asked for; one was asked for before the frame being drawn
    // was done (or by the studio's animation), so it follows at once and the time between their
    // beginnings is how long a frame takes (FrameScale).
    bool m_asked = false;
    bool m_atOnce = false;
    // The latest frame was drawn smaller than the item (a studio that stops is drawn again).
    bool m_reduced = false;
    std::optional<qint64> m_lastTime;
    QElapsedTimer m_clock;
    QString m_problem;
    int m_requests = 0;
    int m_renderSamples = 0;
    QSize m_targetSize;
    int m_minimumFrameTime = 0;
    RiderKit m_equipped;
    int m_equipSerial = 0;
    int m_offscreenSerial = 0;
    BlockBuilder m_blockBuilder;
    int m_blockSerial = 0;
    int m_offscreenBlockSerial = 0;
    std::unique_ptr<OffscreenScene> m_offscreen;
    std::shared_ptr<SceneDrawStats> m_drawStats = std::make_shared<SceneDrawStats>();
    // Shared with the renderer, which takes what was made ahead.
    std::shared_ptr<MeshPrefetch> m_prefetch;
    std::optional<int> m_prefetchedBlock;
};

} // namespace pm

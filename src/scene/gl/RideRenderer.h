#pragma once

#include "geometry/WorldVertex.h"
#include "scene/gl/CoarseMesh.h"
#include "scene/gl/SceneBlocks.h"
#include "scene/gl/RideCamera.h"

#include <QByteArray>
#include <QImage>
#include <QOpenGLExtraFunctions>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QOpenGLShaderProgram;

namespace pm {

class MeshPrefetch;

// Everything the scene needs on the GPU: programs, shadow maps and the cached meshes. Lives in
// one OpenGL context (3.3 core or later), which must be current for every call, including the
// destructor.
class RideRenderer : protected QOpenGLExtraFunctions
{
public:
    // How much the scene draws. Light is for software rasterisers, where the one thread that
    // issues the drawing shades every vertex: half-size shadow maps, no shadow casters from the
    // block behind the rider, the riders' meshes coarser (coarseMesh, 16 mm cells; the studio
    // keeps the full rider and bike for its close-ups), the four farthest blocks (each beginning
    // 100 m or more ahead of the rider) coarser (1.6 m cells: mostly hidden behind nearer ground,
    // and hazed, they cost vertices for few pixels), and the world's meshes split into pieces of
    // which the main pass leaves out those outside the view (the picture stays the same).
    enum class Detail { full, light };

    // Creates the renderer in the current context; on failure returns null and the reason
    // (a shader compiler's log, a missing context or version) in `error`.
    static std::unique_ptr<RideRenderer> create(int samples, QString *error, Detail detail = Detail::full);
    ~RideRenderer();

    RideRenderer(const RideRenderer &) = delete;
    RideRenderer &operator=(const RideRenderer &) = delete;

    void setBlockBuilder(BlockBuilder builder);
    void setBackdropBuilder(BackdropBuilder builder);
    // Where meshes made ahead on other threads wait (the blocks, backdrop and rider a view asked
    // for); meshes it does not hold are made here.
    void setPrefetch(std::shared_ptr<MeshPrefetch> prefetch);
    // Rebuilds the rider's mesh: the rider on the kit's bike, or the bike alone.
    void prepareCyclist(const RiderKit &kit, const RiderBody &body, bool bikeOnly);
    // Preview tools only: a last change to every frame's uniform record (after the sky).
    void setFrameHook(std::function<void(SceneFrame &)> hook) { m_frameHook = std::move(hook); }
    // Measurement only: with false both shadow maps stay empty (cleared, nothing drawn).
    void setShadowPasses(bool on) { m_shadowPasses = on; }

    // Draws a frame into the framebuffer `target` (w x h pixels) through the renderer's own
    // multisampled target. False when nothing could be drawn.
    bool draw(const RideCamera &camera, unsigned target, int width, int height);
    // Renders offscreen and reads the pixels back; a null image when the render failed.
    QImage renderImage(const RideCamera &camera, int width, int height);

    // What the caches hold (for tests).
    std::vector<int> cachedBlocks() const;
    // The revision of the scenery mesh in use; none without one.
    std::optional<int> sceneryRevision() const;
    // Online riders' meshes: club frames with a stock mesh, riders with a design mesh.
    std::vector<ClubBike> cachedClubMeshes() const;
    std::vector<QString> cachedDesigns() const;
    int samples() const { return m_samples; }
    Detail detail() const { return m_detail; }
    // Vertices of the rider's mesh as it is drawn.
    int cyclistVertices() const { return m_cyclist ? m_cyclist->count : 0; }
    bool hasClipControl() const { return m_clipControl != nullptr; }

    // Program texts of a failed compile or link, also kept for tests.
    static bool compileProgram(QOpenGLShaderProgram &program, const QByteArray &vertex,
                               const QByteArray &fragment, QString *error);

private:
    struct Batch
    {
        unsigned vbo = 0;
        unsigned vao = 0;
        int count = 0;
        int casterStart = 0;
        bool riderParts = false;       // a vertex on a rider's joint (above 3)
        std::vector<MeshPiece> pieces; // light detail, world meshes: see splitMesh
    };

    RideRenderer() = default;
    bool init(int samples, Detail detail, QString *error);
    std::optional<Batch> uploadRider(const WorldMesh &mesh);
    std::optional<Batch> uploadWorld(ReadyWorldMesh mesh);
    // Runs of a mesh's vertices to draw, neighbours joined into one draw.
    struct Runs
    {
        std::vector<std::pair<int, int>> runs; // first, count
        void add(int first, int count);
    };
    void drawRuns(const Batch &batch, const Runs &runs);
    // A world mesh in the main pass: with the scene program when it has rider parts, else with
    // the landscape program, its pieces beyond the shadows' reach with the distant one.
    void drawLand(const Batch &batch, const SceneFrame &frame, const JointList &joints);
    // A world mesh's shadow casters in the sun's shadow pass, those beside the map left out.
    void drawCasters(const Batch &batch, const SceneFrame &frame, const JointList &joints);
    std::optional<Batch> upload(const std::vector<WorldVertex> &vertices, int casterStart);
    void release(Batch &batch);
    void drawBatch(const Batch &batch, int from);
    void bindFrame(const SceneFrame &frame, const JointList &joints);
    bool ensureTarget(int width, int height);
    static unsigned context_default();
    void updateWorld(const RideCamera &camera);
    void updateScenery(const RideCamera &camera);
    void updateBlocks(int u);
    void clearBlocks();
    void drawPack(const RideCamera &camera, const SceneFrame &frame);

    using GlClipControl = void (*)(unsigned, unsigned);
    GlClipControl m_clipControl = nullptr;
    int m_samples = 1;
    Detail m_detail = Detail::full;
    int m_atlasSize = 0, m_bikeAtlasSize = 0;
    bool m_shadowPasses = true;
    std::unique_ptr<QOpenGLShaderProgram> m_sky, m_studioSky, m_shadow, m_opaque, m_landscape, m_distant, m_ghost;
    unsigned m_frameUbo = 0, m_jointUbo = 0;
    unsigned m_emptyVao = 0;
    unsigned m_atlas = 0, m_bikeAtlas = 0, m_atlasFbo = 0, m_bikeAtlasFbo = 0;
    unsigned m_targetFbo = 0, m_targetColour = 0, m_targetDepth = 0;
    int m_targetWidth = 0, m_targetHeight = 0;

    BlockBuilder m_blockBuilder;
    BackdropBuilder m_backdropBuilder;
    std::shared_ptr<MeshPrefetch> m_prefetch;
    std::optional<RideWorld> m_world; // none before the first frame
    std::optional<Batch> m_backdrop;
    std::optional<std::pair<TrafficCar, Batch>> m_carMesh;
    std::optional<Batch> m_cyclist;
    std::optional<Batch> m_studioCyclist; // light detail: the full mesh for the studio
    std::map<int, Batch> m_clubMeshes; // by club frame index
    std::map<QString, std::pair<RiderKit, Batch>> m_designs; // by online rider id
    std::function<void(SceneFrame &)> m_frameHook;
    std::map<int, Batch> m_terrain;
    std::map<int, Batch> m_farTerrain; // light detail: the coarse copies of the blocks
    std::optional<Batch> m_context;  // the real-world scenery of the route
    std::optional<int> m_revision;   // its revision, also when its mesh is empty
    std::optional<int> m_activeBlock;
};

// How the scene is drawn in a window on an OpenGL whose GL_RENDERER is `glRenderer`. A GPU
// draws the full scene at the window's size with four samples when it offers them. A software
// rasteriser (Mesa's llvmpipe or softpipe, a "software rasterizer") is no GPU: every pixel,
// sample and vertex costs processor time there, so it draws with one sample, the light detail,
// into a target of 2/3 of the window's width and height (4/9 of its pixels), down to 1/2 when
// frames come slowly (FrameScale), that is scaled up to fill the scene's place; the overlay
// above it keeps the window's full resolution. The garage's studio uses that target only while
// it moves and is drawn at its full size once it stands still (RideSceneView).
struct ScreenQuality
{
    int samples = 1;
    double scale = 1;    // of the window's width and height, at first and at most
    double minScale = 1; // the least the scale falls to
    RideRenderer::Detail detail = RideRenderer::Detail::full;

    friend bool operator==(const ScreenQuality &, const ScreenQuality &) = default;
};
ScreenQuality screenQuality(const QByteArray &glRenderer, int maxSamples);

// The built-in worlds' blocks and backdrops (the renderer's defaults).
BlockMesh worldBlock(const RideWorld &world, int index, bool ground = true);
std::vector<WorldVertex> worldBackdrop(const RideWorld &world);

} // namespace pm

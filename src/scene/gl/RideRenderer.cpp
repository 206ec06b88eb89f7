/*
 * Draws the state of a RideCamera with OpenGL 3.3: two shadow maps, then the scene, then, unless
 * it went straight into the caller's framebuffer, a resolve into it. Before drawing a road view,
 * draw brings the cached meshes up to date, first the world, then the scenery, then the blocks,
 * since each step reads what the one before it settled. Frame data and joints reach the shaders
 * through two uniform buffers that bindFrame refills whenever a different figure is drawn. Mesh
 * batches hold raw GL names and have to go through release by hand, with the context current.
 * Depth is reversed throughout, with 0 as the farthest value.
 */
#include "scene/gl/RideRenderer.h"

#include "scene/Landscape.h"
#include "scene/TrafficCarMesh.h"
#include "geometry/WorldMesh.h"
#include "scene/gl/CoarseMesh.h"
#include "scene/gl/MeshPrefetch.h"
#include "scene/gl/SceneRiders.h"

#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QColorSpace>

#include <algorithm>
#include <cmath>

#ifndef GL_LOWER_LEFT
#define GL_LOWER_LEFT 0x8CA1
#endif
#ifndef GL_NEGATIVE_ONE_TO_ONE
#define GL_NEGATIVE_ONE_TO_ONE 0x935E
#endif
#ifndef GL_ZERO_TO_ONE
#define GL_ZERO_TO_ONE 0x935F
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

#include "scene/gl/SceneShaders.h"
#include "scene/gl/SoftwareFrameLock.h"

namespace pm {

namespace {

// Sizes the Joints uniform buffer and caps what bindFrame copies into it, so the shaders' array
// has to agree with it.
constexpr int maxJoints = 64;

} // namespace

// A software rasteriser gets one sample and the light detail. Other renderers get four samples if
// they support that many, else one; a single sample also lets draw skip the resolve.
ScreenQuality screenQuality(const QByteArray &glRenderer, int maxSamples)
{
    if (isSoftwareRasteriser(glRenderer))
        return {1, 2.0 / 3.0, 0.5, RideRenderer::Detail::light};
    return {maxSamples >= 4 ? 4 : 1, 1.0, 1.0, RideRenderer::Detail::full};
}

BlockMesh worldBlock(const RideWorld &world, int index, bool ground)
{
    Q_UNUSED(ground)
    WorldBlock block = Landscape::buildBlock(index, world);
    return {std::move(block.mesh.vertices), block.casterStart};
}

std::vector<WorldVertex> worldBackdrop(const RideWorld &world)
{
    return Landscape::backdrop(world).vertices;
}

bool RideRenderer::compileProgram(QOpenGLShaderProgram &program, const QByteArray &vertex,
                                  const QByteArray &fragment, QString *error)
{
    auto fail = [&](const QString &what) {
        if (error)
            *error = what + QStringLiteral(": ") + program.log().trimmed();
        return false;
    };
    // The linked program is kept in Qt's shader cache, so a later start skips the compiler. A
    // program that does not link is compiled again stage by stage to say which stage failed.
    if (program.addCacheableShaderFromSourceCode(QOpenGLShader::Vertex, vertex)
        && program.addCacheableShaderFromSourceCode(QOpenGLShader::Fragment, fragment) && program.link())
        return true;
    // The failed attempt may have left shaders attached, which would clash with the ones added
    // below. If this second attempt links, the program is used as normal.
    program.removeAllShaders();
    if (!program.addShaderFromSourceCode(QOpenGLShader::Vertex, vertex))
        return fail(QStringLiteral("Vertex shader failed to compile"));
    if (!program.addShaderFromSourceCode(QOpenGLShader::Fragment, fragment))
        return fail(QStringLiteral("Fragment shader failed to compile"));
    if (!program.link())
        return fail(QStringLiteral("Shader program failed to link"));
    return true;
}

// The GL setup can fail, so it sits in init rather than the constructor. On failure the caller
// gets null and, if error was given, the reason in it.
std::unique_ptr<RideRenderer> RideRenderer::create(int samples, QString *error, Detail detail)
{
    std::unique_ptr<RideRenderer> renderer(new RideRenderer);
    if (!renderer->init(samples, detail, error))
        return nullptr;
    return renderer;
}

bool RideRenderer::init(int samples, Detail detail, QString *error)
{
    m_detail = detail;
    m_atlasSize = detail == Detail::light ? 1024 : 2048;
    m_bikeAtlasSize = detail == Detail::light ? 640 : 1280;
    QOpenGLContext *context = QOpenGLContext::currentContext();
    // Checked before initializeOpenGLFunctions, because the function pointers can be looked up
    // only with a context current.
    if (!context || context->isOpenGLES() || context->format().version() < qMakePair(3, 3)) {
        if (error)
            *error = QStringLiteral("OpenGL 3.3 graphics are required.");
        return false;
    }
    initializeOpenGLFunctions();
    m_samples = std::max(1, samples);
    // glClipControl is core from OpenGL 4.5 and an extension before that. Elsewhere the pointer
    // stays null and draw leaves the clip range alone.
    if (context->format().version() >= qMakePair(4, 5) || context->hasExtension("GL_ARB_clip_control"))
        m_clipControl = reinterpret_cast<GlClipControl>(context->getProcAddress("glClipControl"));

    struct Spec
    {
        std::unique_ptr<QOpenGLShaderProgram> *program;
        QByteArray vertex, fragment;
    };
    m_sky = std::make_unique<QOpenGLShaderProgram>();
    m_studioSky = std::make_unique<QOpenGLShaderProgram>();
    m_shadow = std::make_unique<QOpenGLShaderProgram>();
    m_opaque = std::make_unique<QOpenGLShaderProgram>();
    m_landscape = std::make_unique<QOpenGLShaderProgram>();
    m_distant = std::make_unique<QOpenGLShaderProgram>();
    m_ghost = std::make_unique<QOpenGLShaderProgram>();
    // The programs for the rider, the land and the ghost share one vertex shader source. The ghost
    // depends on this: its second pass tests for depth equal to what m_opaque wrote.
    const Spec specs[] = {
        {&m_sky, SceneShaders::skyVertex(), SceneShaders::skyFragment()},
        {&m_studioSky, SceneShaders::skyVertex(), SceneShaders::skyFragment(true)},
        {&m_shadow, SceneShaders::shadowVertex(), SceneShaders::shadowFragment()},
        {&m_opaque, SceneShaders::sceneVertex(), SceneShaders::sceneFragment()},
        {&m_landscape, SceneShaders::sceneVertex(), SceneShaders::landscapeFragment()},
        {&m_distant, SceneShaders::sceneVertex(), SceneShaders::landscapeFragment(true)},
        {&m_ghost, SceneShaders::sceneVertex(), SceneShaders::ghostFragment()},
    };
    for (const Spec &spec : specs) {
        QOpenGLShaderProgram &program = **spec.program;
        if (!compileProgram(program, spec.vertex, spec.fragment, error))
            return false;
        const GLuint id = program.programId();
        // A program that does not use a block reports GL_INVALID_INDEX and is skipped. Binding
        // points 0 and 1 are the ones bindFrame attaches the buffers to.
        const GLuint frameIndex = glGetUniformBlockIndex(id, "Frame");
        if (frameIndex != GL_INVALID_INDEX)
            glUniformBlockBinding(id, frameIndex, 0);
        const GLuint jointIndex = glGetUniformBlockIndex(id, "Joints");
        if (jointIndex != GL_INVALID_INDEX)
            glUniformBlockBinding(id, jointIndex, 1);
        program.bind();
        // Sampler values stay with the program, so setting them once is enough. Units 0 and 1 have
        // to match the textures that draw binds for its third pass.
        const int sunMap = program.uniformLocation("sunMap");
        if (sunMap >= 0)
            program.setUniformValue(sunMap, 0);
        const int riderMap = program.uniformLocation("riderMap");
        if (riderMap >= 0)
            program.setUniformValue(riderMap, 1);
        program.release();
    }

    glGenBuffers(1, &m_frameUbo);
    glBindBuffer(GL_UNIFORM_BUFFER, m_frameUbo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(SceneFrame), nullptr, GL_DYNAMIC_DRAW);
    glGenBuffers(1, &m_jointUbo);
    glBindBuffer(GL_UNIFORM_BUFFER, m_jointUbo);
    glBufferData(GL_UNIFORM_BUFFER, maxJoints * sizeof(Float4x4), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glGenVertexArrays(1, &m_emptyVao);

    // Makes a depth-only texture with its framebuffer. A lookup compares instead of returning the
    // depth: it passes when the reference is greater than or equal to the stored value, meaning at
    // least as near the sun in reversed depth. Flipping the projection without this compare
    // function would swap light and shadow.
    auto shadowMap = [this](unsigned &texture, unsigned &fbo, int size) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_GEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        // With no colour attachment, a framebuffer can count as incomplete unless its draw and
        // read buffers are set to none.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, context_default());
        return complete;
    };
    if (!shadowMap(m_atlas, m_atlasFbo, m_atlasSize) || !shadowMap(m_bikeAtlas, m_bikeAtlasFbo, m_bikeAtlasSize)) {
        if (error)
            *error = QStringLiteral("The shadow maps could not be made.");
        return false;
    }
    // The meshes are made when the first frame needs them: by then the world and the rider's
    // outfit are known, so none is made twice.
    m_blockBuilder = worldBlock;
    m_backdropBuilder = worldBackdrop;
    return true;
}

// Under Qt the default framebuffer need not be 0, for example inside a widget that renders to its
// own, so code that restores it has to ask the context.
unsigned RideRenderer::context_default()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? context->defaultFramebufferObject() : 0;
}

RideRenderer::~RideRenderer()
{
    // GL names can be deleted only while a context is current, so the owner has to make it current
    // before destroying the renderer.
    if (!QOpenGLContext::currentContext())
        return;
    clearBlocks();
    if (m_context)
        release(*m_context);
    if (m_backdrop)
        release(*m_backdrop);
    for (auto *cyclist : {&m_cyclist, &m_studioCyclist})
        if (*cyclist)
            release(**cyclist);
    if (m_carMesh)
        release(m_carMesh->second);
    for (auto &[model, batch] : m_clubMeshes)
        release(batch);
    for (auto &[id, design] : m_designs)
        release(design.second);
    const GLuint buffers[] = {m_frameUbo, m_jointUbo};
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &m_emptyVao);
    const GLuint textures[] = {m_atlas, m_bikeAtlas};
    glDeleteTextures(2, textures);
    const GLuint fbos[] = {m_atlasFbo, m_bikeAtlasFbo, m_targetFbo};
    glDeleteFramebuffers(3, fbos);
    const GLuint rbs[] = {m_targetColour, m_targetDepth};
    glDeleteRenderbuffers(2, rbs);
}

// clearBlocks also forgets the active block. Without that, updateBlocks would return early and
// nothing would be built by the new builder until the rider reached another block.
void RideRenderer::setBlockBuilder(BlockBuilder builder)
{
    m_blockBuilder = std::move(builder);
    clearBlocks();
}

void RideRenderer::setPrefetch(std::shared_ptr<MeshPrefetch> prefetch)
{
    m_prefetch = std::move(prefetch);
    if (m_prefetch)
        m_prefetch->setLightDetail(m_detail == Detail::light);
}

// Rebuilds at once if a world is known; before the first frame there is none, and updateWorld
// makes the backdrop later. An empty builder leaves no backdrop.
void RideRenderer::setBackdropBuilder(BackdropBuilder builder)
{
    m_backdropBuilder = std::move(builder);
    if (m_backdrop)
        release(*m_backdrop);
    m_backdrop.reset();
    if (m_backdropBuilder && m_world)
        m_backdrop = uploadWorld({m_backdropBuilder(*m_world)});
}

// Takes a mesh the prefetch has ready, or builds it here. In light detail the road figure is
// coarse either way: the prefetched coarse copy if there is one, else one that uploadRider makes.
void RideRenderer::prepareCyclist(const RiderKit &kit, const RiderBody &body, bool bikeOnly)
{
    std::optional<MadeRider> made = m_prefetch ? m_prefetch->takeRider(kit, body, bikeOnly) : std::nullopt;
    if (!made)
        made = MadeRider{bikeOnly ? SceneRiders::bikeMesh(kit, body) : SceneRiders::riderMesh(kit, body), std::nullopt};
    const WorldMesh &mesh = made->mesh;
    const auto batch = m_detail == Detail::light && made->coarse ? upload(*made->coarse, 0) : uploadRider(mesh);
    // The old figure is released only once the new one is uploaded, so a failed upload still
    // leaves something to draw.
    if (batch) {
        if (m_cyclist)
            release(*m_cyclist);
        m_cyclist = batch;
    }
    // The studio's close-ups show the full mesh in every detail.
    if (m_detail == Detail::light) {
        // In full detail m_studioCyclist stays empty and draw falls back to m_cyclist, which is
        // the full mesh there already.
        if (m_studioCyclist)
            release(*m_studioCyclist);
        m_studioCyclist = upload(mesh.vertices, 0);
    }
}

std::optional<RideRenderer::Batch> RideRenderer::uploadRider(const WorldMesh &mesh)
{
    return upload(m_detail == Detail::light ? coarseMesh(mesh.vertices, riderCell) : mesh.vertices, 0);
}

// The pieces index the vertices as they stand after the split, so the split has to come before the
// upload. In full detail the batch keeps no pieces and is drawn whole.
std::optional<RideRenderer::Batch> RideRenderer::uploadWorld(ReadyWorldMesh mesh)
{
    if (m_detail != Detail::light)
        return upload(mesh.vertices, mesh.casterStart);
    splitForLightDetail(mesh);
    auto batch = upload(mesh.vertices, mesh.casterStart);
    if (batch)
        batch->pieces = std::move(mesh.pieces);
    return batch;
}

// Joins a range that starts where the last one ends, to save draw calls: (0, 300) and (300, 150)
// become (0, 450), while (600, 30) opens a new run. Ranges in another order still draw correctly,
// in more calls.
void RideRenderer::Runs::add(int first, int count)
{
    if (!runs.empty() && runs.back().first + runs.back().second == first)
        runs.back().second += count;
    else
        runs.emplace_back(first, count);
}

// Draws a world batch with the program that suits it. Pieces outside the view are dropped, and the
// rest are sorted into runs for m_landscape and m_distant so that the program changes at most once
// more.
void RideRenderer::drawLand(const Batch &batch, const SceneFrame &frame, const JointList &joints)
{
    if (batch.riderParts)
        m_opaque->bind();
    else
        m_landscape->bind();
    if (batch.pieces.empty()) {
        drawBatch(batch, 0);
        return;
    }
    Runs near, distant;
    const Float3 eye{frame.eye.x, frame.eye.y, frame.eye.z};
    for (const MeshPiece &piece : batch.pieces) {
        const Float4x4 joint = piece.joint < int(joints.size()) ? joints[std::size_t(piece.joint)] : Float4x4::identity();
        if (!pieceVisible(piece, frame.projection * joint))
            continue;
        // Batches with rider parts keep to m_opaque and never go to the distant runs.
        const bool beyond = !batch.riderParts && pieceBeyondShadows(piece, joint, eye, frame.bike);
        (beyond ? distant : near).add(piece.first, piece.count);
    }
    drawRuns(batch, near);
    if (!distant.runs.empty())
        m_distant->bind();
    drawRuns(batch, distant);
}

// Vertices before casterStart cast no shadow, so a batch without pieces is drawn from there on.
void RideRenderer::drawCasters(const Batch &batch, const SceneFrame &frame, const JointList &joints)
{
    if (batch.pieces.empty()) {
        drawBatch(batch, batch.casterStart);
        return;
    }
    // A piece wholly beside the shadow map would leave no mark in it.
    Runs casters;
    for (const MeshPiece &piece : batch.pieces) {
        // A piece that starts before casterStart is skipped whole, so a piece must not span that
        // border.
        if (piece.first < batch.casterStart)
            continue;
        const Float4x4 joint = piece.joint < int(joints.size()) ? joints[std::size_t(piece.joint)] : Float4x4::identity();
        // Joints above 3 belong to a figure and are tested against the close light box, the others
        // against the wide one.
        if (pieceVisible(piece, (piece.joint > 3 ? frame.bikeLight : frame.light) * joint))
            casters.add(piece.first, piece.count);
    }
    drawRuns(batch, casters);
}

void RideRenderer::drawRuns(const Batch &batch, const Runs &runs)
{
    if (runs.runs.empty())
        return;
    glBindVertexArray(batch.vao);
    for (const auto &[first, count] : runs.runs)
        glDrawArrays(GL_TRIANGLES, first, count);
}

// Copies the vertices into a new buffer and returns nullopt for an empty mesh or a failed
// allocation, so callers have to check before storing it. casterStart is clamped, so a start past
// the end means that nothing casts.
std::optional<RideRenderer::Batch> RideRenderer::upload(const std::vector<WorldVertex> &vertices, int casterStart)
{
    if (vertices.empty())
        return std::nullopt;
    Batch batch;
    batch.count = int(vertices.size());
    batch.casterStart = std::clamp(casterStart, 0, batch.count);
    batch.riderParts = std::any_of(vertices.begin(), vertices.end(), [](const WorldVertex &v) { return v.joint > 3; });
    glGenVertexArrays(1, &batch.vao);
    glGenBuffers(1, &batch.vbo);
    if (!batch.vao || !batch.vbo) {
        release(batch);
        return std::nullopt;
    }
    glBindVertexArray(batch.vao);
    glBindBuffer(GL_ARRAY_BUFFER, batch.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(WorldVertex)), vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribIPointer(1, 1, GL_UNSIGNED_INT, sizeof(WorldVertex), reinterpret_cast<void *>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribIPointer(2, 4, GL_BYTE, sizeof(WorldVertex), reinterpret_cast<void *>(16));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // glBufferData returns nothing, so a lack of memory shows up only as a GL error.
    if (glGetError() == GL_OUT_OF_MEMORY) {
        release(batch);
        return std::nullopt;
    }
    return batch;
}

void RideRenderer::release(Batch &batch)
{
    if (batch.vbo)
        glDeleteBuffers(1, &batch.vbo);
    if (batch.vao)
        glDeleteVertexArrays(1, &batch.vao);
    // Clearing the names makes a second release of the same batch do nothing.
    batch = {};
}

void RideRenderer::drawBatch(const Batch &batch, int from)
{
    // When casterStart equals the count there is nothing to draw, and a start beyond it would give
    // a negative count, which GL rejects.
    if (from >= batch.count)
        return;
    glBindVertexArray(batch.vao);
    glDrawArrays(GL_TRIANGLES, from, batch.count - from);
}

// Copies the frame as raw bytes, so SceneFrame has to keep its std140 layout. Joints past the 64th
// are dropped. A shorter list leaves the rest of the buffer as the previous call filled it, so a
// mesh may use only indices that its own list covers.
void RideRenderer::bindFrame(const SceneFrame &frame, const JointList &joints)
{
    glBindBuffer(GL_UNIFORM_BUFFER, m_frameUbo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(SceneFrame), &frame);
    glBindBuffer(GL_UNIFORM_BUFFER, m_jointUbo);
    const std::size_t count = std::min<std::size_t>(joints.size(), maxJoints);
    if (count)
        glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(count * sizeof(Float4x4)), joints.data());
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_frameUbo);
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, m_jointUbo);
}

bool RideRenderer::ensureTarget(int width, int height)
{
    if (m_targetFbo && width == m_targetWidth && height == m_targetHeight)
        return true;
    if (!m_targetFbo) {
        glGenFramebuffers(1, &m_targetFbo);
        glGenRenderbuffers(1, &m_targetColour);
        glGenRenderbuffers(1, &m_targetDepth);
    }
    // A sample count of 0 asks for plain single-sample storage, which lets the depth buffer also
    // be attached to the caller's framebuffer in draw.
    const int samples = m_samples > 1 ? m_samples : 0;
    glBindRenderbuffer(GL_RENDERBUFFER, m_targetColour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_targetDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT32F, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_targetFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_targetColour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_targetDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // After a failure the size is stored as 0. draw refuses such sizes, so the next call cannot
    // match it and tries again.
    m_targetWidth = complete ? width : 0;
    m_targetHeight = complete ? height : 0;
    return complete;
}

// A changed world drops the blocks, the scenery and its revision together, so that updateScenery
// and updateBlocks start afresh for the new one.
void RideRenderer::updateWorld(const RideCamera &camera)
{
    if (m_world && sameWorld(camera.world, *m_world))
        return;
    m_world = camera.world;
    clearBlocks();
    if (m_context)
        release(*m_context);
    m_context.reset();
    m_revision.reset();
    if (m_backdropBuilder) {
        std::optional<ReadyWorldMesh> made = m_prefetch ? m_prefetch->takeBackdrop(*m_world) : std::nullopt;
        if (auto batch = uploadWorld(made ? std::move(*made) : ReadyWorldMesh{m_backdropBuilder(*m_world)})) {
            if (m_backdrop)
                release(*m_backdrop);
            m_backdrop = batch;
        }
    }
}

void RideRenderer::clearBlocks()
{
    m_activeBlock.reset();
    for (auto *blocks : {&m_terrain, &m_farTerrain}) {
        for (auto &[index, batch] : *blocks)
            release(batch);
        blocks->clear();
    }
}

// Whether m_revision is set also decides who brings the ground: while it is empty, updateBlocks
// asks for blocks with ground. Both changes between the two states therefore clear the blocks,
// while a new revision of present scenery replaces only the scenery mesh. Scenery that does not
// fit the current world is treated as absent.
void RideRenderer::updateScenery(const RideCamera &camera)
{
    const SceneryMesh *scenery = camera.scenery.get();
    if (scenery && !(m_world && sceneryFits(scenery, *m_world)))
        scenery = nullptr;
    if (scenery && m_revision && *m_revision == scenery->revision)
        return;
    if (!scenery) {
        if (!m_revision)
            return;
        if (m_context)
            release(*m_context);
        m_context.reset();
        m_revision.reset();
        clearBlocks(); // the blocks bring their own ground again
        return;
    }
    if (!m_revision)
        clearBlocks(); // the scenery brings the ground
    if (m_context)
        release(*m_context);
    m_context.reset();
    if (scenery->vertices && !scenery->vertices->empty())
        m_context = uploadWorld({*scenery->vertices, scenery->casterStart});
    // Recorded even when no mesh was uploaded, so the same scenery is not tried again on the next
    // frame.
    m_revision = scenery->revision;
}

std::optional<int> RideRenderer::sceneryRevision() const { return m_revision; }

// Keeps the blocks from u - blocksBehind to u + blocksAhead: those outside are released, and
// missing ones are taken from the prefetch or built here. It needs m_world, so updateWorld has to
// run first. While u stays the same it returns at once.
void RideRenderer::updateBlocks(int u)
{
    if (m_activeBlock && *m_activeBlock == u)
        return;
    m_activeBlock = u;
    for (auto *blocks : {&m_terrain, &m_farTerrain}) {
        for (auto it = blocks->begin(); it != blocks->end();) {
            if (it->first < u - blocksBehind || it->first > u + blocksAhead) {
                release(it->second);
                it = blocks->erase(it);
            } else {
                ++it;
            }
        }
    }
    if (!m_blockBuilder)
        return;
    for (int i = u - blocksBehind; i <= u + blocksAhead; ++i) {
        if (m_terrain.count(i))
            continue;
        std::optional<MadeBlock> made = m_prefetch ? m_prefetch->takeBlock(*m_world, i, !m_revision) : std::nullopt;
        if (!made) {
            BlockMesh block = m_blockBuilder(*m_world, i, !m_revision);
            made = MadeBlock{ReadyWorldMesh{std::move(block.vertices), block.casterStart}, std::nullopt};
        }
        // A block enters the range at its far end; its coarse copy serves while it is far.
        const bool far = m_detail == Detail::light && i >= u + firstFarBlock;
        // The coarse copy has to be made before made->main is moved away below.
        if (far && !made->far)
            made->far = farCopy(made->main);
        auto batch = uploadWorld(std::move(made->main));
        if (!batch)
            continue;
        m_terrain.emplace(i, std::move(*batch));
        // The full batch is kept as well, because draw changes to it once the block is nearer than
        // firstFarBlock. A block first made at close range has no coarse copy, and draw uses the
        // full one.
        if (far) {
            if (auto coarse = uploadWorld(std::move(*made->far)))
                m_farTerrain.emplace(i, std::move(*coarse));
        }
    }
}

std::vector<int> RideRenderer::cachedBlocks() const
{
    std::vector<int> out;
    for (const auto &[index, batch] : m_terrain)
        out.push_back(index);
    return out;
}

std::vector<ClubBike> RideRenderer::cachedClubMeshes() const
{
    std::vector<ClubBike> out;
    // The cache is keyed by the model's index, which is turned back into the model here.
    for (const auto &[model, batch] : m_clubMeshes)
        out.push_back(ClubBike::allCases()[std::size_t(model)]);
    return out;
}

std::vector<QString> RideRenderer::cachedDesigns() const
{
    std::vector<QString> out;
    for (const auto &[id, design] : m_designs)
        out.push_back(id);
    return out;
}

void RideRenderer::drawPack(const RideCamera &camera, const SceneFrame &frame)
{
    // Designs of riders who left the pack or changed their kit go first.
    for (auto it = m_designs.begin(); it != m_designs.end();) {
        // A cached design survives only if a rider with the same id still wears an equal kit.
        const bool kept = std::any_of(camera.pack.begin(), camera.pack.end(), [&](const PackPose &p) {
            return p.id == it->first && p.kit && *p.kit == it->second.first;
        });
        if (kept) {
            ++it;
        } else {
            release(it->second.second);
            it = m_designs.erase(it);
        }
    }
    // At most one design is built in a frame, so a group joining at once does not stall it. The
    // riders still waiting appear in the stock mesh of their bike.
    bool designBuilt = false;
    for (const PackPose &rider : camera.pack) {
        if (rider.kit && !m_designs.count(rider.id) && !designBuilt) {
            designBuilt = true;
            if (auto batch = uploadRider(SceneRiders::riderMesh(*rider.kit, RiderBody::standard())))
                m_designs.emplace(rider.id, std::make_pair(*rider.kit, *batch));
        }
        const Batch *mesh = nullptr;
        bool stock = false;
        if (auto it = m_designs.find(rider.id); it != m_designs.end()) {
            mesh = &it->second.second;
        } else {
            stock = true;
            auto club = m_clubMeshes.find(rider.model.index());
            if (club == m_clubMeshes.end()) {
                if (auto batch = uploadRider(SceneRiders::riderMesh(SceneRiders::stockKit(rider.model), RiderBody::standard())))
                    club = m_clubMeshes.emplace(rider.model.index(), *batch).first;
            }
            if (club != m_clubMeshes.end())
                mesh = &club->second;
        }
        if (!mesh)
            continue;
        SceneFrame riderFrame = frame;
        // The top byte 01 marks a jersey colour as set and the low 24 bits hold it: 0xFF3366AA
        // becomes 0x013366AA. A rider in an own kit who is not green gets 0, which leaves the
        // kit's colours alone.
        riderFrame.jersey[0] = (stock || rider.green) ? (0x01000000u | (rider.color & 0xFFFFFFu)) : 0u;
        bindFrame(riderFrame, camera.packJoints(rider));
        drawBatch(*mesh, 0);
    }
}

bool RideRenderer::draw(const RideCamera &camera, unsigned target, int width, int height)
{
    if (width <= 0 || height <= 0 || !std::isfinite(camera.distance))
        return false;
    // Clears errors left by earlier GL code, so that the check at the end speaks for this call.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!m_cyclist)
        prepareCyclist(SceneRiders::defaultKit(), RiderBody::standard(), false);
    if (!m_cyclist)
        return false;
    const int m = camera.mode;
    const float L = camera.lapDistance();
    // Blocks are 100 m long: 250 m is in block 2. floor puts -30 m in block -1, where a plain cast
    // would give 0.
    const int u = int(std::floor(L / 100.0f));
    if (m != 3) {
        updateWorld(camera);
        updateScenery(camera);
        updateBlocks(u);
    }
    if (!ensureTarget(width, height))
        return false;

    RideCamera::Frame built = camera.sceneFrame(float(width) / float(height));
    SceneFrame &frame = built.frame;
    JointList carJoints;
    if (m != 3) {
        frame.applySky(*m_world, camera.weather);
        if (camera.green)
            frame.jersey[0] = 0x0111DF63;
        if (camera.traffic) {
            if (!m_carMesh || !(m_carMesh->first == camera.traffic->car)) {
                if (m_carMesh)
                    release(m_carMesh->second);
                m_carMesh.reset();
                if (auto batch = upload(TrafficCarMesh(camera.traffic->car).mesh().vertices, 0))
                    m_carMesh = std::make_pair(camera.traffic->car, *batch);
            }
            carJoints = camera.carJoints();
        }
    }

    if (m_frameHook)
        m_frameHook(frame);

    if (m_clipControl)
        m_clipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    // The caller may have left other state behind, so what the passes depend on is set here.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // Nearer surfaces have the greater depth, so the buffer is cleared to 0, the farthest value.
    glDepthFunc(GL_GREATER);
    glClearDepthf(0.0f);

    // Pass 1: sun shadow map around the rider (casters only).
    glBindFramebuffer(GL_FRAMEBUFFER, m_atlasFbo);
    glViewport(0, 0, m_atlasSize, m_atlasSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    m_shadow->bind();
    bindFrame(frame, built.joints);
    // In the studio the wide map stays cleared at 0, and a reference depth from 0 up passes its
    // compare, so it casts no shadow there.
    if (m != 3 && m_shadowPasses) {
        if (m_context)
            drawCasters(*m_context, frame, built.joints);
        for (int i = m_detail == Detail::light ? u : u - 1; i <= u + 1; ++i) {
            auto it = m_terrain.find(i);
            if (it != m_terrain.end())
                drawCasters(it->second, frame, built.joints);
        }
        if (!carJoints.empty() && m_carMesh && std::abs(camera.traffic->offset()) < 60.0) {
            // The car's joints start at 4 like a figure's, which would send it through the close
            // light box. Putting the wide matrix in that place draws it into this map.
            SceneFrame carFrame = frame;
            carFrame.bikeLight = frame.light;
            bindFrame(carFrame, carJoints);
            drawBatch(m_carMesh->second, 0);
        }
    }

    // Pass 2: the rider's close shadow map.
    glBindFramebuffer(GL_FRAMEBUFFER, m_bikeAtlasFbo);
    glViewport(0, 0, m_bikeAtlasSize, m_bikeAtlasSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    bindFrame(frame, built.joints);
    const Batch *cyclist = m == 3 && m_studioCyclist ? &*m_studioCyclist : m_cyclist ? &*m_cyclist : nullptr;
    if (cyclist && m_shadowPasses)
        drawBatch(*cyclist, 0);

    // Pass 3: rider, world, car, sky, ghost. With one sample it is drawn straight into the
    // caller's framebuffer, given the target's depth, instead of being copied there after.
    bool direct = false;
    // Attachments can be changed only on a framebuffer object, not on the window's default
    // framebuffer, hence the second condition.
    if (m_samples == 1 && target != context_default()) {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_targetDepth);
        direct = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!direct)
        glBindFramebuffer(GL_FRAMEBUFFER, m_targetFbo);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_atlas);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_bikeAtlas);
    glActiveTexture(GL_TEXTURE0);

    m_opaque->bind();
    // In the rider's eye view the figure is left out of the picture, but it is already in the
    // close shadow map and so still casts its shadow.
    if (m != 2 && cyclist)
        drawBatch(*cyclist, 0);
    if (m != 3) {
        for (int i = u - blocksBehind; i <= u + blocksAhead; ++i) {
            const auto far = i >= u + firstFarBlock ? m_farTerrain.find(i) : m_farTerrain.end();
            const auto near = m_terrain.find(i);
            if (far != m_farTerrain.end())
                drawLand(far->second, frame, built.joints);
            else if (near != m_terrain.end())
                drawLand(near->second, frame, built.joints);
            // A software rasteriser starts on a frame's triangles only when they are flushed:
            // handing over the rider and the near land here lets its threads fill them while
            // this thread still sorts the far land, instead of all of it waiting for the end.
            if (i == u && m_detail == Detail::light)
                glFlush();
        }
        if (m_context)
            drawLand(*m_context, frame, built.joints);
        if (m_backdrop)
            drawLand(*m_backdrop, frame, built.joints);
        // drawLand leaves one of the land programs bound, and the car and the pack need m_opaque
        // again.
        m_opaque->bind();
        if (!carJoints.empty() && m_carMesh) {
            bindFrame(frame, carJoints);
            drawBatch(m_carMesh->second, 0);
            bindFrame(frame, built.joints);
        }
        drawPack(camera, frame);
        // drawPack leaves the joints and jersey of its last rider in the buffers.
        bindFrame(frame, built.joints);
    }
    // The sky fills what no surface covers: at the cleared depth only, so a pixel under the
    // world is never shaded twice (a software rasteriser pays for every shaded pixel).
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_GEQUAL);
    // A depth range of 0 to 0 puts the sky at exactly the cleared depth, so GL_GEQUAL passes only
    // where nothing nearer was drawn. The triangle's corners come from the shader, but a vertex
    // array still has to be bound.
    glDepthRangef(0.0f, 0.0f);
    (m == 3 ? m_studioSky : m_sky)->bind();
    glBindVertexArray(m_emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthRangef(0.0f, 1.0f);
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_TRUE);
    if (const auto ghost = camera.ghostJoints(); ghost && cyclist) {
        m_opaque->bind();
        bindFrame(frame, *ghost);
        // The ghost is drawn twice, after the sky so that it blends over it. The first pass writes
        // depth alone; the second colours only fragments at exactly that depth. Without this, the
        // far arm and leg would show through the near ones.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        drawBatch(*cyclist, 0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthFunc(GL_EQUAL);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        // Alpha uses GL_ONE as its source factor so that the picture stays opaque: a ghost alpha
        // of 0.3 over 1 gives 0.3 + 0.7 = 1, where the colour's factor would give 0.79.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        m_ghost->bind();
        drawBatch(*cyclist, 0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_GREATER);
    }
    glBindVertexArray(0);
    m_ghost->release();

    if (!direct) {
        // Resolve into the caller's framebuffer.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_targetFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    // Puts the clip range, depth test and clear depth back to GL's defaults for whatever the
    // caller draws next.
    if (m_clipControl)
        m_clipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glDepthFunc(GL_LESS);
    glClearDepthf(1.0f);
    return glGetError() == GL_NO_ERROR;
}

// Renders into a temporary framebuffer and reads it back; a null image means that some step
// failed. Depth needs no buffer here, since draw brings its own.
QImage RideRenderer::renderImage(const RideCamera &camera, int width, int height)
{
    if (width < 1 || height < 1)
        return {};
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    QImage image;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && draw(camera, fbo, width, height)) {
        QImage pixels(width, height, QImage::Format_ARGB32_Premultiplied);
        if (!pixels.isNull()) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.bits());
            if (glGetError() == GL_NO_ERROR) {
                // GL returns the bottom row first and QImage starts at the top, so the rows are
                // flipped.
                image = pixels.mirrored();
                image.setColorSpace(QColorSpace::SRgb);
            }
        }
    }
    // Deleting a bound framebuffer would make GL bind 0, which need not be the context's default
    // one.
    glBindFramebuffer(GL_FRAMEBUFFER, context_default());
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    return image;
}

} // namespace pm

#include "app/PreviewImages.h"

#include "app/Game.h"
#include "base/AtomicFile.h"
#include "devices/UptimeClock.h"
#include "scene/gl/RideSceneView.h"

#include <QAnimationDriver>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageWriter>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickGraphicsDevice>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QSurfaceFormat>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pm::app {

PreviewWaits PreviewWaits::real()
{
    PreviewWaits waits;
    waits.now = [] { return pm::devices::SystemUptimeClock::instance().now(); };
    waits.runFor = [](double seconds) {
        if (!(seconds > 0)) {
            QCoreApplication::processEvents();
            return;
        }
        QEventLoop loop;
        QTimer::singleShot(int(std::lround(std::min(seconds, 60.0) * 1000)), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    };
    return waits;
}

QImage renderSceneView(pm::RideSceneView &view, int width, int height)
{
    if (int(view.width()) != width || int(view.height()) != height)
        view.setSize(QSizeF(width, height));
    return view.snapshotImage();
}

pm::RiderKit previewKit(pm::RiderKit::Finish jersey, pm::RiderKit::Pattern pattern, pm::RiderKit::Finish helmet,
                        pm::RiderKit::Shell shell, pm::RiderKit::Wheels wheels, std::optional<pm::ClubBike> club)
{
    pm::RiderKit kit;
    kit.jersey = jersey;
    kit.pattern = pattern;
    kit.helmet = helmet;
    kit.shell = shell;
    kit.frame = pm::RiderKit::Finish::mint;
    kit.bike = pm::RiderKit::Frame::road;
    kit.wheels = wheels;
    kit.skin = pm::RiderKit::Skin::tan;
    kit.build = pm::RiderKit::Build::regular;
    kit.shorts = pm::RiderKit::Finish::ink;
    kit.socks = pm::RiderKit::Finish::pearl;
    kit.design.reset();
    kit.clubBike = club;
    if (club) {
        kit.factoryPaint = true;
        kit.factoryWheels = true;
    } else {
        kit.factoryPaint.reset();
        kit.factoryWheels.reset();
    }
    return kit;
}

void makePreviewFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return;
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw PreviewError(QStringLiteral("The folder “%1” could not be created.").arg(folder));
}

void writePreviewImage(const QImage &image, const QString &path, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly); // a QBuffer over a byte array always opens
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        throw PreviewError(QStringLiteral("The image “%1” could not be encoded: %2").arg(path, writer.errorString()));
    // A preview run takes no lock: the one moment no write of this image can be under way is
    // just before this run writes it (a second run writing the same image into the same folder
    // at the same time would race it anyway). What a killed run left of it goes then.
    AtomicFile::removeLeftovers(path);
    if (const auto failure = AtomicFile::write(path, bytes))
        throw PreviewError(QStringLiteral("The file “%1” could not be written: %2").arg(path, *failure));
}

bool isBlankImage(const QImage &image)
{
    if (image.isNull())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (line[x] != first)
                return false;
    }
    return true;
}

// ---------------------------------------------------------------- stage

namespace {

// A bound that only a scene that never settles reaches: rounds of deferred work before a
// picture.
constexpr int maxSettleRounds = 1000;
// How long the animations started by a new state play before the picture, on the stage's own
// clock: longer than any of the overlay's (the rewards' bars and medals take 0.55 s, a scroll
// bar fades out 0.65 s after it moved). One that never ends stands where that time leaves it.
constexpr int animationFrames = 63;

// Counts the events delivered while it watches the application. Timer events of repeating
// timers are not work the scene waits for; a single shot's are.
class EventCount : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Timer || (watched && watched->inherits("QSingleShotTimer")))
            ++count;
        return false;
    }
};

// Deletes what the scene let go of with deleteLater, as an event loop does once control comes
// back to it: the delegates a view released, the item a Loader replaced. The stage runs no event
// loop. Qt makes a released delegate a child of the application, so that it is deleted at the
// latest with it; but that is after the stage's engine, when the delegate's QML properties are
// gone already (a GaussianBlur in one then warned that it could not find its member data).
void deleteReleased()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void collectItems(QQuickItem *item, QList<QQuickItem *> &out)
{
    out.append(item);
    for (QQuickItem *child : item->childItems())
        collectItems(child, out);
}

} // namespace

// The animations' clock while a stage is up. It stands still between pictures and moves in
// frames of 16 ms only when a stage plays the animations, so an animation is in the same state
// in the same picture however long the picture took to make. The pacer, an animation of nothing
// that runs as long as the clock, keeps the clock driving: with only pauses left (a scroll bar
// waiting to fade) the animation framework would time them on the wall clock instead. One
// clock serves every stage of the thread.
class PreviewStage::Clock : public QAnimationDriver
{
public:
    static constexpr qint64 frameMs = 16;

    static std::shared_ptr<Clock> shared()
    {
        static std::weak_ptr<Clock> current;
        std::shared_ptr<Clock> clock = current.lock();
        if (!clock) {
            clock = std::make_shared<Clock>();
            clock->install();
            clock->m_pacer.setStartValue(0.0);
            clock->m_pacer.setEndValue(1.0);
            clock->m_pacer.setDuration(1000);
            clock->m_pacer.setLoopCount(-1);
            clock->m_pacer.start();
            // The pacer's start is queued; once it runs, a first frame makes the time that took
            // count for nothing.
            for (int i = 0; i < 8 && !clock->isRunning(); ++i)
                QCoreApplication::sendPostedEvents();
            clock->step();
            current = clock;
        }
        return clock;
    }

    ~Clock() override { m_pacer.stop(); }

    qint64 elapsed() const override { return m_now - m_started; }

    void step()
    {
        m_now += frameMs;
        advance();
    }

protected:
    void start() override
    {
        m_started = m_now;
        QAnimationDriver::start();
    }

private:
    qint64 m_now = 0;
    qint64 m_started = 0;
    QVariantAnimation m_pacer;
};

PreviewStage::PreviewStage() = default;

PreviewStage::~PreviewStage()
{
    if (m_context && m_surface)
        m_context->makeCurrent(m_surface.get());
    m_window.reset();
    m_control.reset();
    m_target.reset();
    deleteReleased();
    m_engine.reset();
    if (m_context)
        m_context->doneCurrent();
}

QQmlEngine *PreviewStage::engine(QString *error) { return start(error) ? m_engine.get() : nullptr; }

bool PreviewStage::start(QString *error)
{
    if (m_window)
        return true;
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setAlphaBufferSize(8);
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(format);
    m_surface = std::make_unique<QOffscreenSurface>();
    if (!m_context->create() || (m_surface->setFormat(m_context->format()), m_surface->create(), !m_surface->isValid())
        || !m_context->makeCurrent(m_surface.get())) {
        if (error)
            *error = QStringLiteral("No OpenGL context for the overlay.");
        m_context.reset();
        m_surface.reset();
        return false;
    }
    m_clock = Clock::shared();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(), [this](const QList<QQmlError> &list) {
        for (const QQmlError &e : list)
            m_warnings.append(e.toString());
    });
    m_control = std::make_unique<QQuickRenderControl>();
    m_window = std::make_unique<QQuickWindow>(m_control.get());
    m_window->setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(m_context.get()));
    m_window->setColor(Qt::transparent);
    if (!m_control->initialize()) {
        if (error)
            *error = QStringLiteral("The overlay renderer could not start.");
        m_window.reset();
        m_control.reset();
        return false;
    }
    // A polish asked for, an item changed: the scene is not what was drawn last.
    auto changed = [this] { m_changed = true; };
    QObject::connect(m_control.get(), &QQuickRenderControl::sceneChanged, m_control.get(), changed);
    QObject::connect(m_control.get(), &QQuickRenderControl::renderRequested, m_control.get(), changed);
    return true;
}

QImage PreviewStage::render(QQuickItem *item, QSize size, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return QImage();
    };
    if (!start(error))
        return {};
    if (m_item != item) {
        if (m_item)
            m_item->setParentItem(nullptr);
        m_item = item;
        item->setParentItem(m_window->contentItem());
    }
    if (!m_context->makeCurrent(m_surface.get()))
        return fail(QStringLiteral("The overlay's OpenGL context was lost."));
    if (!m_target || m_target->size() != size) {
        m_target = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::CombinedDepthStencil);
        if (!m_target->isValid())
            return fail(QStringLiteral("No framebuffer for the overlay."));
        m_window->setRenderTarget(QQuickRenderTarget::fromOpenGLTexture(m_target->texture(), size));
    }
    m_window->resize(size);
    m_window->contentItem()->setSize(QSizeF(size));
    item->setSize(QSizeF(size));

    if (!settle(error))
        return {};
    for (int frame = 0; frame < animationFrames; ++frame) {
        m_clock->step();
        QCoreApplication::sendPostedEvents();
        m_control->polishItems();
    }
    if (!settle(error))
        return {};
    if (!m_context->makeCurrent(m_surface.get()))
        return fail(QStringLiteral("The overlay's OpenGL context was lost."));
    QImage image = m_target->toImage();
    if (image.isNull())
        return fail(QStringLiteral("The overlay could not be rendered."));
    return image;
}

void PreviewStage::discard(QQuickItem *item)
{
    if (m_context && m_surface)
        m_context->makeCurrent(m_surface.get());
    delete item;
    deleteReleased();
}

// Rounds of: the events pending (and, while an image loads, the next one to come), then polish.
// A frame is drawn only for a quiet state (a round that delivered no event and found nothing
// loading) that differs from the last frame, or when none was drawn yet; it is done when a
// quiet round finds the scene as last drawn. Passing states are never drawn: what a frame
// leaves behind (the text's glyph atlas) then follows from the settled states alone, not from
// how the events happened to fall between frames.
bool PreviewStage::settle(QString *error)
{
    bool drawn = false;
    for (int round = 0; round < maxSettleRounds; ++round) {
        const bool busy = loading(m_item);
        const int events = deliverPending(busy);
        m_control->polishItems();
        const bool changed = std::exchange(m_changed, false);
        if (events > 0 || busy)
            continue;
        if (drawn && !changed)
            return true;
        if (!drawFrame(error))
            return false;
        drawn = true;
    }
    if (error)
        *error = QStringLiteral("The overlay did not settle.");
    return false;
}

int PreviewStage::deliverPending(bool wait)
{
    EventCount count;
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(&count);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    deleteReleased();
    app->removeEventFilter(&count);
    return count.count;
}

bool PreviewStage::loading(QQuickItem *item) const
{
    if (!item)
        return false;
    QList<QQuickItem *> items;
    collectItems(item, items);
    // QQuickImageBase::Loading
    return std::any_of(items.cbegin(), items.cend(), [](const QQuickItem *i) {
        return i->inherits("QQuickImageBase") && i->property("status").toInt() == 2;
    });
}

bool PreviewStage::drawFrame(QString *error)
{
    if (!m_context->makeCurrent(m_surface.get())) {
        if (error)
            *error = QStringLiteral("The overlay's OpenGL context was lost.");
        return false;
    }
    m_control->polishItems();
    m_control->beginFrame();
    m_control->sync();
    m_control->render();
    m_control->endFrame();
    return true;
}

// ---------------------------------------------------------------- overlay

OverlayRenderer::OverlayRenderer() = default;

OverlayRenderer::~OverlayRenderer() { m_stage.discard(m_overlay); }

QImage OverlayRenderer::render(Game &game, QSize size, QString *error)
{
    QQmlEngine *engine = m_stage.engine(error);
    if (!engine)
        return {};
    if (!m_overlay) {
        QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Pedalmoor/App/RideOverlay.qml")));
        QObject *object = component.isReady()
                              ? component.createWithInitialProperties({{"game", QVariant::fromValue(&game)}})
                              : nullptr;
        m_overlay = qobject_cast<QQuickItem *>(object);
        if (!m_overlay) {
            delete object;
            if (error)
                *error = QStringLiteral("The overlay could not be loaded: ") + component.errorString();
            return {};
        }
    } else if (m_overlay->property("game").value<Game *>() != &game) {
        m_overlay->setProperty("game", QVariant::fromValue(&game));
    }
    return m_stage.render(m_overlay, size, error);
}

void drawOver(QImage &below, const QImage &above)
{
    below.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QImage top = above.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = std::min(below.width(), top.width());
    const int height = std::min(below.height(), top.height());
    // x · a / 255, rounded as QPainter rounds it.
    auto times = [](int x, int a) {
        const int t = x * a;
        return (t + (t >> 8) + 0x80) >> 8;
    };
    for (int y = 0; y < height; ++y) {
        auto *d = reinterpret_cast<QRgb *>(below.scanLine(y));
        const auto *s = reinterpret_cast<const QRgb *>(top.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int rest = 255 - qAlpha(s[x]);
            auto sum = [&](int over, int under) { return std::min(255, over + times(under, rest)); };
            d[x] = qRgba(sum(qRed(s[x]), qRed(d[x])), sum(qGreen(s[x]), qGreen(d[x])), sum(qBlue(s[x]), qBlue(d[x])),
                         sum(qAlpha(s[x]), qAlpha(d[x])));
        }
    }
}

QImage composePreview(const QImage &scene, const QImage &overlay, QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), scene);
    painter.end();
    drawOver(out, overlay.size() == size ? overlay : overlay.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return out;
}

} // namespace pm::app

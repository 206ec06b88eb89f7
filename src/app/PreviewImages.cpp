#include "app/PreviewImages.h"

#include "app/Game.h"
#include "app/SceneDressing.h"
#include "base/AtomicFile.h"
#include "devices/UptimeClock.h"
#include "scene/gl/RideSceneView.h"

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

#include <cmath>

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

// ---------------------------------------------------------------- overlay

OverlayRenderer::OverlayRenderer() = default;

OverlayRenderer::~OverlayRenderer()
{
    if (m_context && m_surface)
        m_context->makeCurrent(m_surface.get());
    delete m_overlay;
    m_overlay = nullptr;
    m_window.reset();
    m_control.reset();
    m_target.reset();
    m_engine.reset();
    if (m_context)
        m_context->doneCurrent();
}

bool OverlayRenderer::load(QString *error)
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
    registerSceneView();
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
    return true;
}

QImage OverlayRenderer::render(Game &game, QSize size, double settle, const PreviewWaits &waits, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return QImage();
    };
    if (!load(error))
        return {};
    if (!m_overlay) {
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/Pedalmoor/App/RideOverlay.qml")));
        QObject *object = component.isReady()
                              ? component.createWithInitialProperties({{"game", QVariant::fromValue(&game)}})
                              : nullptr;
        m_overlay = qobject_cast<QQuickItem *>(object);
        if (!m_overlay) {
            delete object;
            return fail(QStringLiteral("The overlay could not be loaded: ") + component.errorString());
        }
        m_overlay->setParentItem(m_window->contentItem());
    } else if (m_overlay->property("game").value<Game *>() != &game) {
        m_overlay->setProperty("game", QVariant::fromValue(&game));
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
    m_overlay->setSize(QSizeF(size));
    waits.runFor(settle);
    if (!m_context->makeCurrent(m_surface.get()))
        return fail(QStringLiteral("The overlay's OpenGL context was lost."));
    m_control->polishItems();
    m_control->beginFrame();
    m_control->sync();
    m_control->render();
    m_control->endFrame();
    QImage image = m_target->toImage();
    if (image.isNull())
        return fail(QStringLiteral("The overlay could not be rendered."));
    return image;
}

QImage composePreview(const QImage &scene, const QImage &overlay, QSize size)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect all(QPoint(0, 0), size);
    painter.drawImage(all, scene);
    painter.drawImage(all, overlay);
    painter.end();
    return out;
}

} // namespace pm::app

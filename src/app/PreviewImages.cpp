#include "app/PreviewImages.h"

#include "app/Game.h"
#include "devices/UptimeClock.h"
#include "scene/gl/RideSceneView.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw PreviewError(QStringLiteral("The file “%1” could not be written: %2").arg(path, file.errorString()));
    QImageWriter writer(&file, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image)) {
        file.cancelWriting();
        throw PreviewError(QStringLiteral("The image “%1” could not be encoded: %2").arg(path, writer.errorString()));
    }
    if (!file.commit())
        throw PreviewError(QStringLiteral("The file “%1” could not be written: %2").arg(path, file.errorString()));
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
    delete m_overlay;
    m_overlay = nullptr;
    m_window.reset();
    m_engine.reset();
}

void OverlayRenderer::load()
{
    if (m_window)
        return;
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(), [this](const QList<QQmlError> &list) {
        for (const QQmlError &e : list)
            m_warnings.append(e.toString());
    });
    m_window = std::make_unique<QQuickWindow>();
    QSurfaceFormat format = m_window->format();
    format.setAlphaBufferSize(8);
    m_window->setFormat(format);
    m_window->setColor(Qt::transparent);
    m_window->setFlag(Qt::FramelessWindowHint);
}

QImage OverlayRenderer::render(Game &game, QSize size, double settle, const PreviewWaits &waits, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return QImage();
    };
    load();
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
    m_window->resize(size);
    m_window->contentItem()->setSize(QSizeF(size));
    m_overlay->setSize(QSizeF(size));
    waits.runFor(settle);
    QImage image = m_window->grabWindow();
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

#pragma once

#include "kit/RiderKit.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QQmlEngine;
class QQuickItem;
class QQuickRenderControl;
class QQuickWindow;

namespace pm {
class RideSceneView;
}

// What the preview renderers share: the error that ends a run, the waits, the scene and
// overlay layers, the composite and the image files.
namespace pm::app {

class Game;

// A preview run that cannot go on. The entry point prints what() on standard error and ends
// with a failure status; files already written stay.
class PreviewError : public std::runtime_error
{
public:
    explicit PreviewError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// How a run reads the time and lets the event loop work while it waits. Tests replace both so
// that a 35 s wait passes at once.
struct PreviewWaits
{
    std::function<double()> now;        // seconds on a monotonic clock
    std::function<void(double)> runFor; // runs the event loop for about that many seconds

    // The uptime clock and a local event loop.
    static PreviewWaits real();
};

// Renders the scene view's current frame (width x height pixels); a null image when it could
// not be rendered.
using SceneRender = std::function<QImage(pm::RideSceneView &view, int width, int height)>;
// The default: the view's own offscreen render at its size.
QImage renderSceneView(pm::RideSceneView &view, int width, int height);

// Creates the folder with its missing parents; an existing folder is fine.
// The kits the previews stage: mint road frame, tan skin, regular build, ink shorts, pearl socks and
// no design; with a club frame, in its factory paint and wheels.
pm::RiderKit previewKit(pm::RiderKit::Finish jersey, pm::RiderKit::Pattern pattern, pm::RiderKit::Finish helmet,
                        pm::RiderKit::Shell shell, pm::RiderKit::Wheels wheels, std::optional<pm::ClubBike> club);

void makePreviewFolder(const QString &folder);

// Writes an image file atomically; the format is "PNG" or "JPG" (quality 0-100, -1 default).
void writePreviewImage(const QImage &image, const QString &path, const char *format, int quality = -1);

// A picture with nothing in it: every pixel the same colour (a fully transparent or
// single-coloured image). Preview runs never write one.
bool isBlankImage(const QImage &image);

// The heads-up overlay (RideOverlay.qml) rendered without a window on screen: a window driven by
// a render control draws it into a framebuffer of its own OpenGL context, on a transparent
// background.
class OverlayRenderer
{
public:
    OverlayRenderer();
    ~OverlayRenderer();

    // The overlay observing `game`, laid out at `size`, after the event loop ran `settle`
    // seconds (0: events are only processed). A null image when nothing could be rendered;
    // `error` then says why.
    QImage render(Game &game, QSize size, double settle, const PreviewWaits &waits, QString *error);
    // QML warnings seen so far.
    const QStringList &warnings() const { return m_warnings; }
    // The overlay last rendered; null before the first render.
    QQuickItem *overlay() const { return m_overlay; }

private:
    bool load(QString *error);
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_target;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickRenderControl> m_control;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_overlay = nullptr;
    QStringList m_warnings;
};

// The scene below and the overlay above, both scaled to fill `size`.
QImage composePreview(const QImage &scene, const QImage &overlay, QSize size);

} // namespace pm::app

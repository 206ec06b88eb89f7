#pragma once

#include "kit/RiderKit.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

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

// A Qt Quick scene drawn without a window on screen: a window driven by a render control draws
// one item into a framebuffer of its own OpenGL context, on a transparent background.
//
// A picture is taken once the scene has settled, never after a fixed time: the work the scene
// has deferred is done first (queued calls such as a Canvas's first paint request, polish and
// layout, Canvas painting, images still loading, items updated while a frame was drawn, the
// deletion of what it let go of), then
// the animations play for a second of a clock of the stage's own, frame by frame, and the
// scene is drawn again until nothing changes. The same state therefore gives the same picture
// however busy the machine is.
class PreviewStage
{
public:
    PreviewStage();
    ~PreviewStage();
    PreviewStage(const PreviewStage &) = delete;
    PreviewStage &operator=(const PreviewStage &) = delete;

    // The engine to make the stage's items with; null when the stage could not start (`error`
    // then says why).
    QQmlEngine *engine(QString *error);
    // Shows `item` (made with engine()) alone on the stage, sized `size`, and draws it once
    // everything has settled. A null image when nothing could be drawn; `error` then says why.
    // The stage does not own the item.
    QImage render(QQuickItem *item, QSize size, QString *error);
    // Deletes an item made for the stage, and what it let go of, with the stage's OpenGL context
    // current and its engine still there.
    void discard(QQuickItem *item);
    // QML warnings seen so far.
    const QStringList &warnings() const { return m_warnings; }

private:
    class Clock;
    bool start(QString *error);
    bool settle(QString *error);
    int deliverPending(bool wait);
    bool loading(QQuickItem *item) const;
    bool drawFrame(QString *error);

    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_target;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickRenderControl> m_control;
    std::unique_ptr<QQuickWindow> m_window;
    std::shared_ptr<Clock> m_clock;
    QPointer<QQuickItem> m_item;
    bool m_changed = false;
    QStringList m_warnings;
};

// The heads-up overlay (RideOverlay.qml) observing a ride session, drawn on a stage.
class OverlayRenderer
{
public:
    OverlayRenderer();
    ~OverlayRenderer();

    // The overlay observing `game`, laid out at `size`, once it has settled. A null image when
    // nothing could be rendered; `error` then says why.
    QImage render(Game &game, QSize size, QString *error);
    // QML warnings seen so far.
    const QStringList &warnings() const { return m_stage.warnings(); }
    // The overlay last rendered; null before the first render.
    QQuickItem *overlay() const { return m_overlay; }

private:
    PreviewStage m_stage;
    QQuickItem *m_overlay = nullptr;
};

// Draws `above` over `below`, which becomes premultiplied: each pixel's colour above plus what
// its alpha leaves of the pixel below. A stage's picture holds subpixel text on a transparent
// background, which leaves colour beside a glyph with an alpha of 0, as the same text drawn
// straight over the scene in the window does. QPainter's blend routines disagree on such a pixel
// (one adds its colour, another passes over eight pixels of alpha 0 at once), and which of them
// draws a span depends on how its thread pool split the picture: a few pixels of the map's
// credits came out 50 levels apart from one run to the next. This sum is the same every time.
void drawOver(QImage &below, const QImage &above);

// The scene below and the overlay above, both scaled to fill `size`.
QImage composePreview(const QImage &scene, const QImage &overlay, QSize size);

} // namespace pm::app

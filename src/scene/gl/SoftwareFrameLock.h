#pragma once

#include <QByteArray>
#include <QObject>

class QQuickWindow;

namespace pm {

// Whether an OpenGL renderer string names a software rasteriser (Mesa's llvmpipe or softpipe),
// which draws every pixel on the processor.
bool isSoftwareRasteriser(const QByteArray &glRenderer);

// One frame at a time across the app's windows on a software rasteriser. Qt Quick draws each
// window on a render thread of its own, and Mesa's software driver does not survive two threads
// presenting frames at the same moment: it crashes inside the swap. A window given the lock
// draws its frames, from their beginning to the end of their swap, only while no other such
// window is inside a frame. On a GPU nothing is held.
//
// No frame waits for the GUI thread while it holds the lock: a render thread waits on the GUI
// thread only while syncing, and the GUI thread syncs one window at a time, so the window
// holding the lock is never the one the GUI thread waits behind.
class SoftwareFrameLock : public QObject
{
    Q_OBJECT

public:
    // Gives `window` the lock (once; the window owns it).
    static void attach(QQuickWindow *window);
    static bool attached(const QQuickWindow *window);
    // Whether frames are held to one at a time: known once a window has begun its first frame.
    static bool engaged();

private:
    explicit SoftwareFrameLock(QQuickWindow *window);
};

} // namespace pm

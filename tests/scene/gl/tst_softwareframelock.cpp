// Windows given the software frame lock draw their frames one at a time on a software
// rasteriser: two windows asking for frames without pause never are inside a frame together.
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/SoftwareFrameLock.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <atomic>
#include <memory>

using namespace pm;

namespace {

// A window that asks for its next frame as soon as one has been swapped, with something to draw.
struct BusyWindow
{
    std::atomic<int> frames{0}; // before the window, which counts into it until it is gone
    QQuickWindow window;

    BusyWindow(QQmlEngine &engine, int x)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "Rectangle {\n"
                          "    anchors.fill: parent\n"
                          "    gradient: Gradient { GradientStop { position: 0; color: \"navy\" }\n"
                          "                         GradientStop { position: 1; color: \"orange\" } }\n"
                          "    Rectangle { x: 100; y: 100; width: 300; height: 200; radius: 40; color: \"teal\"\n"
                          "                RotationAnimation on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite } }\n"
                          "}",
                          QUrl(QStringLiteral("qrc:/busy.qml")));
        auto *item = qobject_cast<QQuickItem *>(component.create());
        Q_ASSERT(item);
        item->setParent(&window);
        item->setParentItem(window.contentItem());
        window.setGeometry(x, 0, 700, 500);
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { ++frames; }, Qt::DirectConnection);
    }
};

// The name of this machine's OpenGL renderer.
QByteArray machineRenderer()
{
    QOpenGLContext context;
    QOffscreenSurface surface;
    if (!context.create())
        return {};
    surface.setFormat(context.format());
    surface.create();
    if (!context.makeCurrent(&surface))
        return {};
    QByteArray name(reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER)));
    context.doneCurrent();
    return name;
}

} // namespace

class TestSoftwareFrameLock : public QObject
{
    Q_OBJECT

private slots:
    void softwareRasterisers_data()
    {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
        QTest::newRow("softpipe") << QByteArray("softpipe") << true;
        QTest::newRow("classic swrast") << QByteArray("Software Rasterizer") << true;
        QTest::newRow("radeonsi, built with LLVM") << QByteArray("AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)") << false;
        QTest::newRow("intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
        QTest::newRow("nvidia") << QByteArray("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2") << false;
    }
    void softwareRasterisers()
    {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, software);
        QCOMPARE(isSoftwareRasteriser(renderer), software);
    }

    // Two windows that draw without pause, each on its render thread: with the lock, one frame
    // (from its beginning to the end of its swap) never overlaps a frame of the other.
    void framesTakeTurns()
    {
        if (!isSoftwareRasteriser(machineRenderer()))
            QSKIP("the OpenGL here is no software rasteriser: frames are not held");
        // The counters outlive the windows: their render threads still draw while the windows go.
        std::atomic<int> inFrame{0}, overlaps{0};
        QQmlEngine engine;
        BusyWindow left(engine, 0), right(engine, 720);
        // A frame's end is counted before the lock lets the other window go on, and its beginning
        // after the lock was taken: the lock's handlers run between these.
        for (BusyWindow *w : {&left, &right})
            connect(&w->window, &QQuickWindow::afterFrameEnd, this, [&] { --inFrame; }, Qt::DirectConnection);
        for (BusyWindow *w : {&left, &right}) {
            SoftwareFrameLock::attach(&w->window);
            connect(&w->window, &QQuickWindow::beforeFrameBegin, this, [&] {
                if (++inFrame > 1)
                    ++overlaps;
            }, Qt::DirectConnection);
        }
        left.window.show();
        right.window.show();
        QVERIFY(pm::test::waitForExposed(&left.window));
        QVERIFY(pm::test::waitForExposed(&right.window));
        QTRY_VERIFY(left.frames >= 200 && right.frames >= 200);
        // Without the lock, two such windows on llvmpipe overlap in about half of their frames.
        QCOMPARE(overlaps.load(), 0);
        QVERIFY(SoftwareFrameLock::engaged());
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pm::setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    TestSoftwareFrameLock test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_softwareframelock.moc"

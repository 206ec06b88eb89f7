#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideSceneView.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

using namespace pm;

class TestSceneView : public QObject
{
    Q_OBJECT

private slots:
    void redrawOnlyOnChange();
    void rideUpdate();
    void drawsInWindowUpright();
};

void TestSceneView::redrawOnlyOnChange()
{
    RideSceneView view;
    QCOMPARE(view.redrawRequests(), 0);
    view.setWorld(QStringLiteral("vuraz"));
    QCOMPARE(view.redrawRequests(), 0);
    view.setWorld(QStringLiteral("fjord"));
    QCOMPARE(view.redrawRequests(), 1);
    QCOMPARE(view.world(), QStringLiteral("fjord"));
    view.setCameraMode(0);
    view.setGreen(false);
    QCOMPARE(view.redrawRequests(), 1);
    view.setCameraMode(4);
    QCOMPARE(view.redrawRequests(), 2);
    view.setGhost(GhostPose{10, 9, 80, 1});
    view.setGhost(GhostPose{10, 9, 80, 1});
    QCOMPARE(view.redrawRequests(), 3);
}

void TestSceneView::rideUpdate()
{
    RideSceneView view;
    // A standing rider without pedalling does not redraw.
    view.advanceRide(0, 0.5f, 1, 0, 0, 0);
    QCOMPARE(view.redrawRequests(), 0);
    view.advanceRide(12, 0.5f, 3, 8, 85, 4);
    QCOMPARE(view.redrawRequests(), 1);
    QCOMPARE(view.frameState().distance, 12.0);
    QCOMPARE(view.frameState().effort, 2.0f);
    QCOMPARE(view.frameState().slope, 0.04f);
    QVERIFY(view.frameState().time <= 0.1f);
    // Non-finite values keep the previous state and ask for nothing.
    view.advanceRide(NAN, 0.5f, 1, 8, 85, 4);
    view.advanceRide(13, 0.5f, 1, INFINITY, 85, 4);
    QCOMPARE(view.redrawRequests(), 1);
    QCOMPARE(view.frameState().distance, 12.0);
}

void TestSceneView::drawsInWindowUpright()
{
    QQuickWindow window;
    window.resize(320, 200);
    auto *view = new RideSceneView(window.contentItem());
    view->setSize(QSizeF(320, 200));
    view->advanceRide(250, 0.9f, 1, 8, 85, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QImage image;
    QTRY_VERIFY_WITH_TIMEOUT((image = window.grabWindow(), !image.isNull() && image.pixelColor(160, 2).blue() > 150), 5000);
    QVERIFY(view->problem().isEmpty());
    // Sky on top, road and ground at the bottom: the picture is not upside down.
    const QColor top = image.pixelColor(160, 2);
    const QColor bottom = image.pixelColor(160, image.height() - 3);
    QVERIFY2(top.blue() > top.red() + 60, qPrintable(top.name()));
    QVERIFY2(bottom.blue() < 150, qPrintable(bottom.name()));
}

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    TestSceneView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sceneview.moc"

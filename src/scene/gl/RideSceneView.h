#pragma once

#include "scene/gl/RideCamera.h"

#include <QElapsedTimer>
#include <QImage>
#include <QQuickFramebufferObject>

#include <memory>
#include <optional>

namespace pm {

class OffscreenScene;

// The on-screen scene: an OpenGL item under Qt Quick that draws the ride when its inputs
// change (no frame loop of its own). The window needs the OpenGL graphics API and a 3.3 core
// default surface format (setSceneSurfaceFormat) before the application object exists.
class RideSceneView : public QQuickFramebufferObject
{
    Q_OBJECT
    Q_PROPERTY(QString world READ world WRITE setWorld NOTIFY worldChanged)
    Q_PROPERTY(int cameraMode READ cameraMode WRITE setCameraMode NOTIFY cameraModeChanged)
    Q_PROPERTY(bool green READ green WRITE setGreen NOTIFY greenChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    explicit RideSceneView(QQuickItem *parent = nullptr);
    ~RideSceneView() override;

    Renderer *createRenderer() const override;

    QString world() const { return m_state.world.rawValue(); }
    void setWorld(const QString &rawId);
    void setWorld(const RideWorld &world);
    int cameraMode() const { return m_state.mode; }
    void setCameraMode(int mode);
    bool green() const { return m_state.green; }
    void setGreen(bool green);
    void setTraffic(const std::optional<TrafficPass> &pass);
    void setGhost(const std::optional<GhostPose> &ghost);
    void setWeather(const std::optional<SkyWeather> &weather);
    // The text shown instead of the scene when it cannot be drawn; empty while it draws.
    QString problem() const { return m_problem; }

    // The per-tick ride update; non-finite values are ignored and ask for no redraw.
    Q_INVOKABLE void advanceRide(double distance, float phase, float effort, float speed, float cadence, double grade);
    // The current scene rendered offscreen at the item's size; null when it cannot be rendered.
    QImage snapshotImage();

    const RideCamera &frameState() const { return m_state; }
    // Redraw requests so far (for tests).
    int redrawRequests() const { return m_requests; }

signals:
    void worldChanged();
    void cameraModeChanged();
    void greenChanged();
    void problemChanged();

private:
    friend class RideSceneRenderer;
    void requestRedraw();
    void reportProblem(const QString &text);

    RideCamera m_state;
    std::optional<qint64> m_lastTime;
    QElapsedTimer m_clock;
    QString m_problem;
    int m_requests = 0;
    std::unique_ptr<OffscreenScene> m_offscreen;
};

} // namespace pm

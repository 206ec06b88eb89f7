#pragma once

#include "kit/RiderKit.h"
#include "kit/StudioFocus.h"
#include "rider/RiderBody.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideCamera.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace pm {

// Still images of a kit on the rider and bike in the studio, rendered off screen: for the
// garage when it cannot show a live view, and as PNG stills for the design tools. Its scene is
// made on the first render and kept; the last image doubles as a one-image cache. Main thread
// only.
class KitStudio
{
public:
    static constexpr int width = 1050;

    // `factory` makes the OpenGL context (tests pass one that fails).
    explicit KitStudio(OffscreenScene::ContextFactory factory = {});
    ~KitStudio();

    // 1050 × round(1050 / aspect). Returns the cached image when nothing changed; without a
    // renderer, or when rendering fails, a blank image of that size.
    QImage render(const RiderKit &kit, const RiderBody &body, bool bikeOnly, StudioFocus focus, double azimuth,
                  double aspect);
    // "jersey", "rider", "bike" (any other name: the whole bike and rider) as PNG bytes at
    // 1050 × 1050; absent when the image holds no pixel data or cannot be encoded.
    std::optional<QByteArray> still(const RiderKit &kit, const QString &view, const RiderBody &body);

    // The view name's framing, azimuth and bike-only flag.
    struct StillView {
        StudioFocus focus;
        double azimuth = 0;
        bool bikeOnly = false;
        friend bool operator==(const StillView &, const StillView &) = default;
    };
    static StillView stillView(const QString &view);

    const std::optional<QImage> &image() const { return m_image; }
    // Renders that were not a reuse of the cached image.
    int renderCount() const { return m_renders; }

private:
    OffscreenScene::ContextFactory m_factory;
    bool m_sceneMade = false;
    std::unique_ptr<OffscreenScene> m_scene;
    RideCamera m_state;
    RiderKit m_equipped;
    bool m_prepared = false;
    QSize m_size;
    double m_azimuth = 0;
    std::optional<QImage> m_image;
    int m_renders = 0;
};

} // namespace pm

/*
 * Renders a rider kit off screen into an image 1050 pixels wide and keeps the result for the next
 * identical request. render compares the request with the stored fields, updates them, prepares
 * the cyclist if the look changed and then draws; still turns a view name into such a request and
 * encodes the image as PNG.
 */
#include "screens/KitStudio.h"

#include <QBuffer>

#include <cmath>

namespace pm {

KitStudio::KitStudio(OffscreenScene::ContextFactory factory)
    : m_factory(std::move(factory))
{
    m_state.mode = 3;
}

KitStudio::~KitStudio() = default;

QImage KitStudio::render(const RiderKit &kit, const RiderBody &body, bool bikeOnly, StudioFocus focus, double azimuth,
                         double aspect)
{
    // An aspect of 2 gives a height of 525. An aspect of 0 makes the quotient infinite, so the
    // height falls back to the width.
    const double quotient = double(width) / aspect;
    const int height = std::isfinite(quotient) ? int(std::clamp(std::round(quotient), 1.0, 16384.0)) : width;
    const QSize size(width, height);
    if (m_image && m_image->size() == size && m_equipped == kit && m_azimuth == azimuth && m_state.body == body
        && m_state.bikeOnly == bikeOnly && m_state.focus == focus)
        return *m_image;

    if (!m_sceneMade) {
        // Set before the attempt, so a scene that could not be created is not tried again on later
        // renders.
        m_sceneMade = true;
        QString error;
        m_scene = OffscreenScene::create(&error, 4, m_factory);
    }
    m_size = size;
    // Equip: the rider's mesh is rebuilt only when the look changed.
    const bool lookChanged = !m_prepared || !(m_equipped == kit) || !(m_state.body == body) || m_state.bikeOnly != bikeOnly;
    // The look comparison above needs the previous values, so these assignments must stay after
    // it. Azimuth and focus only move the camera and do not count as a new look.
    m_equipped = kit;
    m_state.model = kit.clubBikeOrDefault();
    m_state.body = body;
    m_state.bikeOnly = bikeOnly;
    m_azimuth = azimuth;
    m_state.azimuth = float(azimuth);
    m_state.focus = focus;
    m_state.mode = 3;
    ++m_renders;

    QImage rendered;
    if (m_scene && m_scene->makeCurrent()) {
        if (lookChanged) {
            m_scene->renderer().prepareCyclist(kit, body, bikeOnly);
            m_prepared = true;
        }
        rendered = m_scene->render(m_state, size.width(), size.height());
    }
    // The blank image has the requested size, so it is cached like a real one.
    if (rendered.isNull() || rendered.size() != size) {
        rendered = QImage(size, QImage::Format_RGBA8888_Premultiplied);
        rendered.fill(Qt::transparent);
    }
    m_image = rendered;
    return rendered;
}

KitStudio::StillView KitStudio::stillView(const QString &view)
{
    if (view == QLatin1String("jersey"))
        return {StudioFocus::jersey, 0.08, false};
    if (view == QLatin1String("rider"))
        return {StudioFocus::head, 2.58, false};
    if (view == QLatin1String("bike"))
        return {StudioFocus::full, 1.52, true};
    return {StudioFocus::full, 1.52, false};
}

std::optional<QByteArray> KitStudio::still(const RiderKit &kit, const QString &view, const RiderBody &body)
{
    const StillView v = stillView(view);
    const QImage image = render(kit, body, v.bikeOnly, v.focus, v.azimuth, 1.0);
    // The transparent fallback does hold pixels, so it passes this test and is encoded.
    if (image.isNull() || image.sizeInBytes() == 0)
        return std::nullopt;
    // Straight to PNG: any lossless path from the rendered pixels will do.
    QByteArray png;
    QBuffer out(&png);
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

} // namespace pm

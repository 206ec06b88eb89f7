#pragma once

#include <QColor>
#include <QList>

#include <optional>
#include <utility>

class QPainter;

namespace pm::ui {

// Draws an elevation profile into a width × height canvas: `levels` (0 lowest … 1 highest,
// evenly along the course) as a filled silhouette in `colour`, the `segment` between two course
// fractions as a green band, and the `marker` (fraction, level) as a dot on a line.
void drawProfile(QPainter &painter, double width, double height, const QList<double> &levels, const QColor &colour,
                 const std::optional<std::pair<double, double>> &segment,
                 const std::optional<std::pair<double, double>> &marker);

} // namespace pm::ui

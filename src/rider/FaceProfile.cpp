/*
 * Builds the table of head cross-sections from the kit's design and evaluates points on the
 * surface it describes. forKit() scales a base table, sample() blends the two rows around a
 * height, and the point functions place a position on that ellipse and add relief() on its front
 * half. Lengths stay in millimetres until the final factor 0.001.
 */
#include "rider/FaceProfile.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

// 1 at the centre and 0 from |u| = 1 outward. Squaring the result also makes the slope 0 at the
// edge, so relief blends in without a crease.
float bell(float u)
{
    return std::max(0.0f, 1 - u * u);
}

float sq(float v)
{
    return v * v;
}

// v limited to 0…1; not a number gives 0.
float unit(float v)
{
    if (!(v >= 0))
        return 0;
    return v > 1 ? 1 : v;
}

struct Shape
{
    float lower, chin, upper;
};

Shape shapeFor(const QString &faceShape)
{
    if (faceShape == u"Round")
        return {1.02f, 0.92f, 1.06f};
    if (faceShape == u"Angular")
        return {1.065f, 1.09f, 1.0f};
    if (faceShape == u"Oval")
        return {0.86f, 0.83f, 0.95f};
    return {0.94f, 0.92f, 1.0f};
}

} // namespace

FaceProfile FaceProfile::forKit(const RiderKit &kit, float mass, float softness)
{
    // Without a design each lookup yields a null string, which matches no choice below and selects
    // the defaults.
    auto value = [&kit](const char16_t *key) -> QString {
        if (!kit.design)
            return {};
        return kit.design->value(QString::fromUtf16(key));
    };

    const float f = 0.45f * mass + 0.55f * softness;
    const Shape shape = shapeFor(value(u"faceShape"));
    // L widens the jaw rows and U the rows above them. For "Round" with f = 0.5, L is 1.0625,
    // while U would be 1.0855 and is held at 1.075.
    const float L = shape.lower + 0.085f * f;
    const float U = std::min(shape.upper + 0.051f * f, 1.075f);
    const float C = shape.chin;

    const QString nose = value(u"nose");
    float N = 0;
    FaceProfile p;
    p.span = 1;
    if (nose == u"Aquiline") {
        N = 4;
    } else if (nose == u"Petite") {
        N = -5;
        p.span = 0.78f;
    } else if (nose == u"Broad") {
        p.span = 1.27f;
    }
    p.brow = value(u"expression") == u"Focused" ? 2.0f : 0.0f;

    // The rows must stay in increasing y, because sample() stops at the first row at or above the
    // height. N changes only the nose bridge: at y = −37 it is 24 by default, 28 for "Aquiline"
    // and 19 for "Petite".
    p.rows = {
        {-110, 4, 62, -57, 0},
        {-107, 22 * C, 80, -24, 0},
        {-99, 37 * C, 90, 5, 0},
        {-87, 52 * L, 93, 34, 0},
        {-77, 60 * L, 93, 47, 0},
        {-69, 65 * L, 96, 55, 0},
        {-61, 68 * L, 98, 63, 0},
        {-52, 70 * U, 97, 73, 0},
        {-47, 71 * U, 96, 77, 5},
        {-43, 72 * U, 96, 80, 16 + N},
        {-37, 74 * U, 96, 86, 24 + N},
        {-29, 76 * U, 96, 91, 21 + N},
        {-21, 78 * U, 96, 95, 16 + N},
        {-13, 78, 95, 98, 12 + 0.68f * N},
        {-4, 78, 94, 100, 8 + 0.44f * N},
        {4, 77.5f, 95, 102, 5},
        {13, 77, 98, 104, 1},
        {23, 78, 98, 105, 0},
        {41, 79, 94, 102, 0},
        {68, 73, 81, 91, 0},
        {92, 53, 56, 70, 0},
        {106, 4, 1, 7, 0},
    };
    return p;
}

FaceProfile::Row FaceProfile::sample(std::span<const Row> rows, float y)
{
    if (rows.empty())
        return Row{y, 0, 0, 0, 0};
    std::size_t i = 0;
    // Finds the upper neighbour. Above the table the index runs off the end and is pulled back to
    // the last row.
    while (i < rows.size() && !(rows[i].y >= y))
        ++i;
    if (i == rows.size())
        i = rows.size() - 1;
    const std::size_t lo = i > 0 ? i - 1 : 0;
    const Row &a = rows[lo];
    const Row &b = rows[i];
    float t = y - a.y;
    const float d = b.y - a.y;
    // Below the table both neighbours are row 0 and d is 0, so the division is skipped and unit()
    // turns the negative t into 0. Inside it, y = −40 lies halfway between −43 and −37 and gives a
    // default bridge of 20.
    if (d > 1)
        t = t / d;
    t = unit(t);
    auto mix = [t](float p, float q) { return p + (q - p) * t; };
    return Row{y, mix(a.width, b.width), mix(a.front, b.front), mix(a.back, b.back), mix(a.bridge, b.bridge)};
}

float FaceProfile::relief(const Row &row, float x, float c, float span, float brow)
{
    if (!(c > 0))
        return 0;
    const float y = row.y;
    const float X = std::abs(x);
    const float h = (row.front + row.back) / 2;
    const float m = bell((y + 40) / 10);
    // Fills out the cheeks. The term is 0 at c = 0 and c = 1, so neither the side edge nor the
    // midline moves.
    float z = -0.34f * h * c * (1 - c);
    // The first part sinks the eye sockets by up to 4.4 mm; the second raises the brow ridge by 2
    // mm, or 4 mm for "Focused".
    z += sq(bell((X - 33) / 28)) * (4.4f * sq(bell((y + 4) / 19)) - (brow + 2) * sq(bell((y - 12) / 14)));
    z += -3.8f * sq(bell((X - 44) / 29)) * sq(bell((y + 28) / 24));
    // The nose is 16 mm wide to each side and grows to 21 mm at y = −40, where m is 1, before
    // scaling by span.
    z += -row.bridge * sq(bell(X / ((5 * m * m + 16) * span)));
    z += -6.7f * sq(bell((X / span - 13) / 9.6f)) * m * m;
    z += -2.4f * sq(bell(X / 27)) * sq(bell((y + 64) / 18));
    return z;
}

Float3 FaceProfile::facePoint(std::span<const Row> rows, float x, float y, float offset, float span, float brow)
{
    const Row row = sample(rows, y);
    const float h = (row.front + row.back) / 2;
    // Recovers the cosine of the section angle from x. For x = 0 and y = −37 with the default
    // nose, c is 1 and z is −96 − 24 = −120 mm before the offset.
    const float c = row.width > 0 ? std::sqrt(std::max(0.0f, 1 - x * x / (row.width * row.width))) : 0.0f;
    float z = (h - row.front) - h * c;
    if (c > 0)
        z += relief(row, x, c, span, brow);
    return Float3{x, y, z - offset} * 0.001f;
}

Float3 FaceProfile::pointOnRow(const Row &row, float angle, float offset, float span, float brow)
{
    const float sa = std::sin(angle), ca = std::cos(angle);
    const float h = (row.front + row.back) / 2;
    const float x = row.width * sa;
    float z = (h - row.front) - h * ca;
    // The back of the head stays a plain half ellipse.
    if (ca > 0)
        z += relief(row, x, ca, span, brow);
    return Float3{x + offset * sa, row.y, z - offset * ca} * 0.001f;
}

Float3 FaceProfile::surfacePoint(std::span<const Row> rows, float angle, float y, float offset, float span,
                                 float brow)
{
    return pointOnRow(sample(rows, y), angle, offset, span, brow);
}

} // namespace pm

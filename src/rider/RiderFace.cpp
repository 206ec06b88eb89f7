// Face details: lips and expressions, beard, freckles, eyes with blinking lids and brows.

#include "rider/RiderMesh.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pm {

namespace {

// The face looks toward −z, so this is the facing reference passed with triangles that are seen
// from the front.
constexpr Float3 outOfFace{0, 0, -1};

// The negated comparison sends a value that is not a number to lo.
float clampUnit(float v, float lo, float hi)
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

// Rounds toward zero. The range check comes first because converting an out-of-range float to an
// 8-bit integer is undefined.
std::int8_t truncByte(float v)
{
    // |v| ≤ 126 for the clamped lid motion; anything else is out of range.
    if (!(v > -127.0f && v < 127.0f))
        return 0;
    return std::int8_t(std::trunc(v));
}

} // namespace

bool RiderMesh::hasDesignKey(QStringView key) const
{
    return kit.design && kit.design->contains(key.toString());
}

// Sweeps 17 columns from one mouth corner to the other. Each holds seven points from below the
// lower lip to above the upper lip, and neighbouring columns are joined by six coloured bands.
void RiderMesh::addMouth(WorldMesh &mesh, FaceRows rows, std::uint32_t lip, float span, float brow) const
{
    const QString expression = designValue(u"expression");
    // W is half the mouth width and K the lift of the corners: K·u² raises them when positive and
    // turns them down for "Focused".
    float W = 23.8f, K = 1.8f;
    bool open = false;
    if (expression == u"Grin") {
        W = 29;
        K = 6.8f;
        open = true;
    } else if (expression == u"Smile") {
        W = 26.5f;
        K = 5.9f;
    } else if (expression == u"Focused") {
        K = -1.8f;
    }

    const std::uint32_t skin = skinColor();
    const std::uint32_t line = mixColor(lip, 0x240E1A, 0.71f);
    const std::uint32_t edge = mixColor(lip, skin, 0.44f);
    const std::uint32_t border = mixColor(edge, skin, 0.46f);
    const std::uint32_t bands[6] = {border, edge, line, pearl, line, lip & 0xFFFFFFu};

    auto column = [&](int k) {
        const float u = -1 + float(k) / 8;
        const float x = W * u;
        const float au = std::abs(u);
        // z is 1 in the middle and 0 at the corners, so lip thickness and opening both close
        // there.
        const float z = 1 - std::pow(au, 2.1f);
        // Two peaks of 1.7 mm at |u| = 0.28 with a dip to about 0.22 in the middle form the upper
        // lip's bow.
        const float bow = 1.7f * std::max(0.0f, 1 - 3.1f * std::abs(au - 0.28f));
        const float base = K * u * u - 64.5f - 0.39f * bow;
        // In the middle of a grin the gap is 7.4 mm and base is about −64.6, which puts lower at
        // −68.8 and upper at −61.4.
        const float gap = open ? 7.4f * z : 0.0f;
        const float lower = base - 0.57f * gap;
        const float upper = base + 0.43f * gap;
        auto P = [&](float y, float o) { return FaceProfile::facePoint(rows, x, y, o, span, brow); };
        return std::array<Float3, 7>{
            P(lower - 6.1f * z, 0.6f),  P(lower - 3.1f * z, 1 + 3.8f * z), P(lower - 1.1f, 1 + 3 * z),
            P(lower + 0.5f, 1 + 2 * z), P(upper + 0.5f, 1 + 2.5f * z),      P(upper + 1.6f, 1 + 4 * z),
            P(upper + 4 * z + bow, 0.75f),
        };
    };

    std::array<Float3, 7> prev = column(0);
    for (int k = 1; k <= 16; ++k) {
        const std::array<Float3, 7> cur = column(k);
        for (int i = 0; i < 6; ++i) {
            // Band 3 is the pearl strip between the lips. In a closed mouth its two edges are at
            // the same height, so it is left out.
            if (i == 3 && !open)
                continue;
            mesh.addTriangle(bands[i], prev[i], prev[i + 1], cur[i + 1], outOfFace);
            mesh.addTriangle(bands[i], prev[i], cur[i + 1], cur[i], outOfFace);
        }
        prev = cur;
    }
}

// One vertical strip of the chin beard for i in −13…13, from the cheek line downward. Stubble
// returns 5 points and every other style 9; addBeard relies on these counts.
std::vector<Float3> RiderMesh::beardColumn(int i, bool goatee, bool stubble, FaceRows rows, bool isLong, float span,
                                           float brow)
{
    const float u = float(i) / 13;
    // A goatee spans about 33° to each side of the face's middle, the other styles about 82°.
    const float theta = u * (goatee ? 0.58f : 1.43f);
    // The upper edge runs from −80 in the middle to −40 at the sides, or to −82 for a goatee,
    // which has no sideburns.
    const float top = (goatee ? -2.0f : 40.0f) * std::pow(std::abs(u), 1.65f) - 80;
    const float bottom = (goatee ? 0.0f : 23.0f) * u * u - 101;
    const float r = stubble ? 1.5f : 5.0f;
    auto S = [&](float y, float o) { return FaceProfile::surfacePoint(rows, theta, y, o, span, brow); };

    std::vector<Float3> c;
    c.reserve(9);
    c.push_back(S(top, 1.4f));
    c.push_back(S(top + 0.33f * (bottom - top), r));
    c.push_back(S(top + 0.68f * (bottom - top), r + 0.7f));
    c.push_back(S(bottom, r + 1.1f));
    if (stubble) {
        c.push_back(S(bottom - 6, 1.2f));
        return c;
    }
    const float st = std::sin(theta), ct = std::cos(theta);
    // Odd columns shift the hem by 1 mm, which gives it an uneven edge.
    const float odd = i % 2 != 0 ? 0.001f : 0.0f;
    // G is the height of the beard's tip in metres: for the long style −0.159 in the middle and
    // −0.133 at the sides.
    const float G = (isLong ? -0.159f : goatee ? -0.124f : -0.118f)
                    + u * u * (isLong ? 0.026f : goatee ? 0.008f : 0.014f);
    // These four points hang free of the head, so they are written directly in head space in
    // metres instead of going through S.
    c.push_back({0.045f * st, 0.017f * u * u - 0.106f, -0.08f * ct - 0.019f});
    c.push_back({0.037f * st, G + (isLong ? 0.034f : 0.006f), -0.064f * ct - 0.027f - odd});
    c.push_back({0.023f * st, G + odd, -0.03f * ct - 0.04f});
    c.push_back({0.034f * st, G + (isLong ? 0.032f : 0.008f), goatee ? -0.06f : -0.013f * ct - 0.023f});
    // Starts from the skin at the lower edge and pulls it toward the head axis, which closes the
    // beard underneath.
    const Float3 p = S(bottom, 0);
    c.push_back({0.94f * p.x, p.y, (goatee ? 0.79f : 0.32f) * p.z});
    return c;
}

void RiderMesh::addBeard(WorldMesh &mesh, FaceRows rows, const QString &style, std::uint32_t beardColour,
                         float span, float brow) const
{
    const bool stubble = style == u"Stubble";
    const bool isLong = style == u"Long";
    const bool goatee = style == u"Goatee";
    const bool moustacheOnly = style == u"Moustache";

    const std::uint32_t base = stubble ? mixColor(skinColor(), beardColour, 0.44f) : (beardColour & 0xFFFFFFu);
    const std::uint32_t light = mixColor(base, pearl, 0.1f);
    const std::uint32_t dark = mixColor(base, ink, 0.24f);

    // Moustache.
    const QString expression = designValue(u"expression");
    // The ends follow the mouth corners. Without an expression both lie at y = −62.7; in a grin
    // the moustache ends at −57.5 and the corner at −57.7.
    const float droop = (expression == u"Grin" || expression == u"Smile") ? 2.8f : 8.0f;
    const float H = stubble ? 2.9f : 4.1f;
    // Each half runs from the middle (d = 0) to x = ±30. Its height a shrinks to 0 on the way, so
    // the tips are pointed.
    for (float s : {-1.0f, 1.0f}) {
        std::array<Float3, 4> prev{};
        for (int d = 0; d <= 8; ++d) {
            const float g = float(d) / 8;
            const float x = 30 * s * g;
            const float yc = -54.7f - droop * g * g;
            const float a = H * (1 - g * g);
            const float t = stubble ? 1.5f : 4 + 2 * (1 - g * g);
            auto P = [&](float y, float o) { return FaceProfile::facePoint(rows, x, y, o, span, brow); };
            const std::array<Float3, 4> cur{P(yc + a, 0.5f), P(yc + 0.36f * a, t), P(yc - a, t + 0.6f),
                                            P(yc - a, 0.75f)};
            if (d > 0) {
                const std::uint32_t colours[3] = {light, base, dark};
                for (int i = 0; i < 3; ++i) {
                    mesh.addTriangle(colours[i], prev[i], prev[i + 1], cur[i + 1], outOfFace);
                    mesh.addTriangle(colours[i], prev[i], cur[i + 1], cur[i], outOfFace);
                }
            }
            prev = cur;
        }
    }
    // The moustache belongs to every style; this one ends here.
    if (moustacheOnly)
        return;

    // Chin beard.
    std::vector<Float3> prev = beardColumn(-13, goatee, stubble, rows, isLong, span, brow);
    for (int i = -12; i <= 13; ++i) {
        const std::vector<Float3> cur = beardColumn(i, goatee, stubble, rows, isLong, span, brow);
        const float lean = float(i) / 13;
        // The reference directions lean sideways with the column, following the curve of the jaw.
        const Float3 front{lean, -0.18f, -1};
        const Float3 under{lean, -0.18f, 1};
        for (std::size_t j = 1; j < cur.size(); ++j) {
            std::uint32_t colour = base;
            Float3 ref = front;
            // Strip j joins points j − 1 and j. From 7 on the strips lie on the back of the beard
            // and face +z; stubble has only 5 points and never gets there.
            if (j >= 7) {
                colour = dark;
                ref = under;
            } else if (j >= 4 && i % 4 == 0) {
                colour = light;
            }
            mesh.addTriangle(colour, prev[j - 1], prev[j], cur[j], ref);
            mesh.addTriangle(colour, prev[j - 1], cur[j], cur[j - 1], ref);
        }
    }
    // The caps read point 8, which stubble columns do not have, so this return has to come first.
    if (stubble)
        return;

    // Side caps close the beard toward the jaw.
    for (int s : {-1, 1}) {
        const std::vector<Float3> c = beardColumn(13 * s, goatee, stubble, rows, isLong, span, brow);
        // A fan from the last point over points 0…7 closes the open edge of the outermost column.
        for (std::size_t j = 0; j + 1 < 8; ++j)
            mesh.addTriangle(dark, c[8], c[j], c[j + 1], Float3{float(s), 0, 0});
    }
}

// Scatters small five-sided spots over one cheek, chosen by the sign of s. They come from a fixed
// sequence, so rebuilding the mesh puts them in the same places.
void RiderMesh::addFreckles(WorldMesh &mesh, FaceRows rows, float s, std::uint32_t lip, float span,
                            float brow) const
{
    const std::uint32_t colour = mixColor(skinColor(), lip, 0.8f);
    const int count = designValue(u"freckles") == u"Dense" ? 22 : 9;
    // Each side has its own seed, so the cheeks are not mirror images. "Dense" continues the same
    // sequence, which means its first nine spots are the ones drawn otherwise.
    std::uint64_t state = s < 0 ? 0x5C55827DF1D1B219ull : 0xDBEFBEA9BEC49801ull;
    auto next = [&state]() {
        state = state * 0x5851F42D4C957F2Dull + 0x14057B7EF767814Full;
        // The top 24 bits divided by 2²⁴ give a value from 0 up to but not including 1, and a
        // float holds 24 bits exactly.
        return float(state >> 40) / 16777216.0f;
    };
    for (int n = 0; n < count; ++n) {
        // Separate statements fix the order of the draws; inside one expression the order could
        // vary and move the spots.
        const float u1 = next();
        const float u2 = next();
        const float u3 = next();
        // Places the centre 20…57 mm from the midline and between y = −39 and −21, with a radius
        // of 0.6…1.3 mm.
        const float x = s * (20 + 37 * u1);
        const float y = -39 + 18 * u2;
        const float rho = 0.6f + 0.6999999f * u3;
        auto P = [&](float px, float py) { return FaceProfile::facePoint(rows, px, py, 1, span, brow); };
        const Float3 centre = P(x, y);
        Float3 rim[6];
        for (int k = 0; k <= 5; ++k) {
            const float a = 6.283185f * float(k) / 5;
            // Each rim point is projected onto the face by itself, so the spot follows the relief.
            // Point 5 repeats point 0 to close the rim.
            rim[k] = P(x + rho * std::sin(a), y + rho * std::cos(a));
        }
        for (int k = 0; k < 5; ++k)
            mesh.addTriangle(colour, centre, rim[k], rim[k + 1], outOfFace);
    }
}

// Makes a vertex of the upper lid whose normal x and y hold its blink movement instead of a
// direction. Point 3 of the column is the upper lid edge and point 1 the lower one; addEye passes
// j = 3…5.
WorldVertex RiderMesh::blinkVertex(std::span<const Float3> column, int j, std::uint32_t colour)
{
    const Float3 p = column[std::size_t(j)];
    WorldVertex v;
    v.x = p.x;
    v.y = p.y;
    // Moves the lid 1.8 mm forward, more than the 1.43 mm of the foremost eye disc, so the lid
    // passes in front of the eye.
    v.z = p.z - 0.0018f;
    v.rgb = colour | blinkMarker;
    // The head: pose entry 11 moves joint 15.
    v.joint = 15;
    // Point 5 is the upper rim of the lid and stays still, so the lid unfolds from it.
    if (j == 5) {
        v.normal[0] = 0;
        v.normal[1] = 0;
    } else {
        // The way from the upper edge to the lower one, with 16 mm stored as 126. In the middle of
        // a default eye d.y is −10.06 mm, which becomes (−10.06 − 0.7) / 16 · 126 = −84.7 and is
        // stored as −84.
        const Float3 d = column[1] - column[3];
        const float dy = clampUnit((d.y - 0.0007f) / 0.016f, -1, 1);
        const float dz = clampUnit((d.z - 0.0004f) / 0.016f, -1, 1);
        v.normal[0] = truncByte(126 * dy);
        v.normal[1] = truncByte(126 * dz);
    }
    v.normal[2] = -126;
    return v;
}

// Builds one eye and its brow on the side given by s (1 or −1). Fifteen columns of nine points run
// from the inner to the outer corner: points 0…6 form the lid and eye bands, 7 and 8 the brow. The
// iris and its layers are then laid on top.
void RiderMesh::addEye(WorldMesh &mesh, FaceRows rows, std::uint32_t hairColour, float span, float brow,
                       float s) const
{
    const QString expression = designValue(u"expression");
    const QString eyeStyle = designValue(u"eyeStyle");
    const QString browStyle = designValue(u"browStyle");
    const bool focused = expression == u"Focused";
    // g is the opening in mm above the eye line. An explicit "Open" or "Narrow" wins over the
    // expression; "Focused" narrows the eye only without them.
    const float g = eyeStyle == u"Open" ? 7.25f : eyeStyle == u"Narrow" ? 4.4f : focused ? 4.8f : 5.65f;
    const float e = eyeStyle == u"Upturned" ? 3.2f : 0.9f;
    float A = 4.2f, T = 6;
    if (browStyle == u"Arched")
        A = 7.0f;
    else if (browStyle == u"Thick")
        T = 8.4f;
    else if (browStyle == u"Slim")
        T = 3.8f;
    const float slant = focused ? 4.1f : 0.75f;

    const std::uint32_t skin = skinColor();
    const std::uint32_t lidShade = mixColor(skin, 0x56202A, 0.36f);
    const std::uint32_t sclera = 0xECE1CF;
    const std::uint32_t scleraShade = 0xB8A99D;
    const std::uint32_t lash = mixColor(ink, hairColour, 0.27f);
    const std::uint32_t upperLid = mixColor(skin, pearl, 0.055f) | skinMaterial;
    const std::uint32_t iris = custom(u"eyeColor").value_or(0x47716A);
    const std::uint32_t pupil = 0x100F19;
    const std::uint32_t browColour = hairColour & 0xFFFFFFu;
    // Entry i colours the band between points i and i + 1.
    const std::uint32_t bandColours[6] = {lidShade, sclera, scleraShade, lash, upperLid, lidShade};

    // The factor 1 − n² brings both lids together at n = ±1. e·n lifts the outer corner, and the
    // lower lid opens only 0.78 times as far as the upper.
    auto lower = [&](float n) { return e * n - 4.7f - 0.78f * g * (1 + 0.1f * n) * (1 - n * n); };
    auto upper = [&](float n) { return e * n - 4.7f + g * (1 + 0.1f * n) * (1 - n * n); };
    auto offsetAt = [](float n) { return 1.4f + 1.6f * (1 - n * n); };
    // n grows away from the nose on both sides, from 16.3 mm to 47.7 mm off the midline.
    auto xAt = [s](float n) { return s * (32 + 15.7f * n); };
    auto P = [&](float x, float y, float o) { return FaceProfile::facePoint(rows, x, y, o, span, brow); };

    auto column = [&](int k) {
        const float n = float(k) / 7;
        const float w = 1 - n * n;
        const float yl = lower(n), yu = upper(n), o = offsetAt(n), x = xAt(n);
        const float xb = s * (33 + 21 * n);
        const float yb = slant * n + 9.3f + A * w;
        // Brow thickness: 6.3 mm in the middle with the default T = 6. The min() term takes over
        // beyond n = 0.64 and brings the outer end to a point.
        const float tau = std::min(2.8f * (1 - n), 1.0f) * T * (0.78f + 0.27f * w - 0.4f * n);
        return std::array<Float3, 9>{
            P(x, yl - 1.4f * w, o + 0.15f),
            P(x, yl, o),
            P(x, yu - 1.6f * w, o),
            P(x, yu, o),
            P(x, yu + 1.8f + 0.55f * n, o + 0.2f),
            P(x, yu + 1.8f + 3 * w, o + 0.1f),
            P(x, yu + 1.8f + 4 * w, o + 0.05f),
            P(xb, yb - tau / 2, 1.5f),
            P(xb, yb + tau / 2, 2),
        };
    };

    std::array<Float3, 9> prev = column(-7);
    for (int k = -6; k <= 7; ++k) {
        const std::array<Float3, 9> cur = column(k);
        for (int i = 0; i < 6; ++i) {
            const std::uint32_t c = bandColours[i];
            // Band 3 is the lash line and band 4 the lid. They share point 4, so both have to
            // carry the movement or they would part during a blink.
            if (i == 3 || i == 4) {
                // The upper lid closes over the eye: its vertices carry the blink motion.
                const std::span<const Float3> p(prev.data(), 7), q(cur.data(), 7);
                // The same two triangles, in the same corner order, as in the other branch, pushed
                // one vertex at a time because every corner needs its own movement bytes.
                mesh.vertices.push_back(blinkVertex(p, i, c));
                mesh.vertices.push_back(blinkVertex(q, i, c));
                mesh.vertices.push_back(blinkVertex(q, i + 1, c));
                mesh.vertices.push_back(blinkVertex(p, i, c));
                mesh.vertices.push_back(blinkVertex(q, i + 1, c));
                mesh.vertices.push_back(blinkVertex(p, i + 1, c));
            } else {
                mesh.addTriangle(c, prev[i], cur[i], cur[i + 1], outOfFace);
                mesh.addTriangle(c, prev[i], cur[i + 1], prev[i + 1], outOfFace);
            }
        }
        // The brow joins only points 7 and 8; the skin between 6 and 7 is left uncovered by this
        // mesh strip.
        mesh.addTriangle(browColour, prev[7], cur[7], cur[8], outOfFace);
        mesh.addTriangle(browColour, prev[7], cur[8], prev[8], outOfFace);
        prev = cur;
    }

    // Discs on the eyeball, clipped by the lids.
    auto E = [&](float u, float v, float q) {
        // Maps (u, v), in mm along and above the eye line, to a point on the straight line between
        // the lid edges. u must stay within ±15.7, where the lids are apart; the discs below reach
        // 7.6 at most.
        const float n = u / 15.7f;
        const float yl = lower(n), yu = upper(n);
        // Clipping by clamping: with default lids the upper edge at u = −0.85 is at about 0.85, so
        // a point at v = 3.35 gets t = 1 and lands on that edge. Parts of a disc under a lid
        // collapse onto it.
        const float t = clampUnit((v - yl) / (yu - yl), 0, 1);
        const float o = offsetAt(n), x = xAt(n);
        const Float3 a = P(x, yl, o), b = P(x, yu, o);
        return a + (b - a) * t - Float3{0, 0, q * 0.001f};
    };
    struct Disc
    {
        // Radius, centre and the distance q, in mm, by which the disc stands in front of the eye.
        float r, cu, cv, q;
        std::uint32_t colour;
    };
    // q grows from disc to disc so that each covers the one before without sharing its depth. In
    // the last one, 2.2·s cancels the mirroring in xAt, so the highlight is shifted toward +x in
    // both eyes.
    const Disc discs[4] = {
        {6.75f, -0.85f, -3.4f, 0.42f, ink},
        {5.85f, -0.85f, -3.4f, 0.76f, iris},
        {3.55f, -0.85f, -3.4f, 1.09f, pupil},
        {1.3f, 2.2f * s - 0.85f, -1.8f, 1.43f, pearl},
    };
    for (const Disc &d : discs) {
        const Float3 centre = E(d.cu, d.cv, d.q);
        Float3 rim[15];
        for (int k = 0; k < 14; ++k) {
            const float a = 3.1415925f * float(k) / 7;
            rim[k] = E(d.cu + d.r * std::cos(a), d.cv + d.r * std::sin(a), d.q);
        }
        // Copying the first point closes the circle exactly, with no rounding gap.
        rim[14] = rim[0];
        for (int k = 0; k < 14; ++k)
            mesh.addTriangle(d.colour, centre, rim[k], rim[k + 1], outOfFace);
    }
}

} // namespace pm

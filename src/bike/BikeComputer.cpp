/*
 * Draws the handlebar computer as a small solid with a lit screen. headUnitLook picks size and
 * colours for a model, headUnitCentre places the body ahead of the clamp, and addHeadUnit builds
 * mount, body and screen from both. Details are laid out through Face in fractions of the body's
 * width and height, so one layout serves each size. Flat details lie at slightly different heights
 * above the body, and that spacing decides which one covers which.
 */
#include "bike/BikeMesh.h"
#include "geometry/MeshAxisNames.h"

#include <array>

namespace pm::BikeMesh {

namespace {

// The screen face: x along the bike's x, y up the tilted face, o out of the screen.
struct Face
{
    // P is the body's centre. X, u and n must be unit vectors at right angles, or the layout would
    // skew.
    Float3 P, u, n;
    float W = 0, H = 0;

    // Point at (x, y) in units of the body's width and height, o metres in front of P.
    Float3 at(float x, float y, float o) const { return P + X * (x * W) + u * (y * H) + n * o; }
    // Rectangle from (x0, y0) to (x1, y1), in units of W and H.
    void rect(WorldMesh &mesh, std::uint32_t rgb, float x0, float y0, float x1, float y1, float o) const
    {
        mesh.addTriangle(rgb, at(x0, y0, o), at(x1, y0, o), at(x1, y1, o), n);
        mesh.addTriangle(rgb, at(x0, y0, o), at(x1, y1, o), at(x0, y1, o), n);
    }
};

} // namespace

// Gives width, height, then the screen, panel and route colours. An unset or unknown model gets
// the last set.
HeadUnitLook headUnitLook(const std::optional<QString> &model)
{
    if (model) {
        if (*model == u"Wahoo ELEMNT")
            return {0.054f, 0.092f, 0xC0CCD3, 0x12161F, 0x405E60};
        if (*model == u"Hammerhead Karoo")
            return {0.066f, 0.102f, 0x203C5A, 0xD7E9F9, 0x52CBE9};
        if (*model == u"Garmin Edge")
            return {0.062f, 0.108f, 0xAED3B2, 0x223547, 0x376BDF};
    }
    return {0.056f, 0.085f, 0x95C6B5, 0x202C38, 0x2260AD};
}

Float3 headUnitCentre(bool ardix, const std::optional<QString> &model, Float3 C)
{
    // Half the length plus 30 mm keeps the near edge about 30 mm ahead of the clamp for any model:
    // an 85 mm body is centred 72.5 mm out. The ardix height lifts it over the box addCockpit puts
    // above the clamp.
    const float H = headUnitLook(model).H;
    return C - Z * (H / 2 + 0.03f) + Y * (ardix ? 0.109f : 0.026f);
}

void addHeadUnit(WorldMesh &mesh, bool ardix, const std::optional<QString> &model, Float3 C)
{
    const HeadUnitLook look = headUnitLook(model);
    Face face;
    // Leans the face back towards the rider by about 13.5 degrees.
    face.n = normalize(Y + Z * 0.24f);
    // A quarter turn of n about X. As n has no x part, u is already unit length, and it points
    // forward, so the screen's top is away from the rider.
    face.u = {0, face.n.z, -face.n.y};
    face.P = headUnitCentre(ardix, model, C);
    face.W = look.W;
    face.H = look.H;
    const Float3 P = face.P, n = face.n;

    // Out-front mount arm and the puck the unit twists onto.
    const Float3 M = P - n * 0.014f;
    const Float3 arm[] = {C, C + X * 0.026f - Y * 0.005f, M + X * 0.018f, M};
    addPolylineTube(mesh, arm, 0x252C39, 6, 0.007f);
    // The puck ends 6 mm below P, inside the body whose back plate is at 9 mm, so no gap shows.
    addCappedCylinder(mesh, 0x12161F, 10, P - n * 0.017f, P - n * 0.006f, 0.017f, X);

    // Octagonal body: front plate, bevel, side wall and back plate per edge.
    static constexpr std::array<std::array<float, 2>, 8> corners{{{-0.4f, -0.5f}, {0.4f, -0.5f}, {0.5f, -0.43f},
                                                                  {0.5f, 0.43f}, {0.4f, 0.5f}, {-0.4f, 0.5f},
                                                                  {-0.5f, 0.43f}, {-0.5f, -0.43f}}};
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const auto &a = corners[k];
        const auto &b = corners[(k + 1) % corners.size()];
        auto f = [&](const std::array<float, 2> &v) { return face.at(0.94f * v[0], 0.94f * v[1], 0.01f); };
        auto g = [&](const std::array<float, 2> &v) { return face.at(v[0], v[1], 0.006f); };
        auto bk = [&](const std::array<float, 2> &v) { return face.at(0.94f * v[0], 0.94f * v[1], -0.009f); };
        // Direction from the centre to the edge's midpoint, used as the outward side for the bevel
        // and wall.
        const Float3 d = normalize(face.at(0.5f * (a[0] + b[0]), 0.5f * (a[1] + b[1]), 0) - P);
        mesh.addTriangle(0x12161F, f(a), f(b), P + n * 0.01f, n);
        mesh.addTriangle(0x445161, f(a), f(b), g(b), d);
        mesh.addTriangle(0x445161, f(a), g(b), g(a), d);
        mesh.addTriangle(0x12161F, g(a), g(b), bk(b), d);
        mesh.addTriangle(0x12161F, g(a), bk(b), bk(a), d);
        mesh.addTriangle(0x252C39, bk(a), bk(b), P - n * 0.009f, -n);
    }

    // Screen with its header, status bars, route, arrow, bar chart and buttons.
    face.rect(mesh, look.screen, -0.411f, -0.352f, 0.411f, 0.416f, 0.0105f);
    face.rect(mesh, look.panel, -0.41f, 0.315f, 0.41f, 0.416f, 0.0109f);
    for (int k = 0; k < 4; ++k)
        face.rect(mesh, look.screen, 0.13f + 0.064f * float(k), 0.334f, 0.17f + 0.064f * float(k),
                  0.352f + 0.014f * float(k), 0.0113f);
    static constexpr std::array<std::array<float, 2>, 4> route{{{-0.35f, -0.13f}, {0.17f, -0.05f}, {-0.18f, 0.14f},
                                                                {0.31f, 0.27f}}};
    for (std::size_t k = 1; k < route.size(); ++k) {
        const Float3 p = face.at(route[k - 1][0], route[k - 1][1], 0.0111f);
        const Float3 q = face.at(route[k][0], route[k][1], 0.0111f);
        // Half the line's width, 2.3 mm, taken across the segment within the face. It is in
        // metres, so the line does not stretch with the body.
        const Float3 w = normalize(cross(n, q - p)) * 0.0023f;
        mesh.addTriangle(look.route, p - w, q - w, q + w, n);
        mesh.addTriangle(look.route, p - w, q + w, p + w, n);
    }
    mesh.addTriangle(0xFE502D, face.at(-0.11f, -0.08f, 0.0116f), face.at(0.03f, -0.077f, 0.0116f),
                     face.at(-0.053f, 0.037f, 0.0116f), n);
    // Bar heights as fractions of H. Bars are 0.078 wide at a pitch of 0.095, so the eighth ends
    // at 0.363, inside the screen's 0.411.
    static constexpr std::array<float, 8> bars{0.066f, 0.105f, 0.07f, 0.046f, 0.084f, 0.135f, 0.09f, 0.059f};
    for (int k = 0; k < 8; ++k)
        face.rect(mesh, look.panel, -0.38f + 0.095f * float(k), -0.316f, -0.302f + 0.095f * float(k),
                  -0.316f + bars[std::size_t(k)], 0.011f);
    // The buttons sit below the screen's lower edge at -0.352 and span -0.325 to 0.325, centred on
    // the body.
    face.rect(mesh, 0xFF9827, -0.325f, -0.44f, -0.155f, -0.391f, 0.011f);
    for (int k = 0; k < 2; ++k)
        face.rect(mesh, metal(0xB5C3C9), -0.085f + 0.24f * float(k), -0.44f, 0.085f + 0.24f * float(k), -0.391f,
                  0.011f);
}

} // namespace pm::BikeMesh

/*
 * Builds the saddle from lathes, boxes and capped cylinders hung on the single point P: two rails,
 * a shell in two mirrored halves, the clamp below and a rear light. The kit's design picks the
 * shell's dimensions and colour, and whether and where the light sits. Coordinates run x across
 * the bike, y up and z towards the back, so the shell starts wide at z 0.095 and tapers forward.
 */
#include "bike/BikeMesh.h"
#include "geometry/MeshAxisNames.h"

namespace pm::BikeMesh {

void addSaddle(WorldMesh &mesh, const RiderKit &kit, Float3 P)
{
    struct Model { float W, L, H, N; };
    const std::optional<QString> name = designValue(kit, QStringLiteral("saddle"));
    // These proportions stay when no saddle is chosen or its name matches none below, so an
    // unknown name still yields a full shell.
    Model m{0.073f, 0.254f, 0.022f, 0.021f};
    const bool brooks = name && *name == u"Brooks B17";
    if (name) {
        if (*name == u"Fizik Argo") m = {0.078f, 0.248f, 0.021f, 0.022f};
        else if (*name == u"Selle Italia SLR") m = {0.067f, 0.275f, 0.016f, 0.016f};
        else if (*name == u"Specialized Power") m = {0.075f, 0.238f, 0.018f, 0.023f};
        else if (brooks) m = {0.087f, 0.279f, 0.034f, 0.019f};
        else if (*name == u"Prologo Dimension") m = {0.072f, 0.245f, 0.025f, 0.017f};
    }
    const auto custom = RiderKit::customColor(u"saddleColor", kit.design);
    const std::uint32_t shell = custom ? *custom : brooks ? 0x9A5031u : 0x12161Fu;
    for (float s : {-1.0f, 1.0f}) {
        const Float3 rail[] = {P + Float3{0.048f * s, -0.01f, 0.052f}, P + Float3{0.023f * s, -0.047f, 0.023f},
                               P + Float3{0.023f * s, -0.044f, -0.036f}, P + Float3{0.012f * s, -0.009f, -0.107f}};
        for (int i = 1; i < 4; ++i)
            if (length(rail[i] - rail[i - 1]) > 0)
                mesh.addLathe(metal(0xB5C3C9), {{0, 0.004f, 0.004f}, {1, 0.004f, 0.004f}}, 6, rail[i - 1], rail[i], X);
        // With W 0.073, C is about 0.038, while the half's centre has come in to about 0.030 where
        // the profile is widest, so both halves cross the midline there and read as one shell.
        const float C = 0.52f * m.W;
        mesh.addLathe(shell, {{0, 0.006f, 0.007f}, {0.06f, 0.8f * C, 0.81f * m.H}, {0.19f, C, m.H}, {0.33f, 0.93f * C, 0.78f * m.H},
                              {0.65f, 0.66f * m.N, 0.012f}, {0.9f, 0.71f * m.N, 0.012f}, {1, 0, 0}},
                      10, P + Float3{0.48f * m.W * s, 0, 0.095f}, P + Float3{0.33f * m.N * s, 0, 0.095f - m.L}, X);
        if (brooks) {
            for (int j = 0; j < 4; ++j) {
                const Float3 c = P + Float3{0.8f * m.W * s, 0.017f, 0.095f - 0.024f - 0.013f * float(j)};
                mesh.addLathe(0xFFC867, {{0, 0, 0}, {0.25f, 0.00433f, 0.00433f}, {0.75f, 0.00433f, 0.00433f}, {1, 0, 0}}, 6,
                              c - Float3{0, 0.005f, 0}, c + Float3{0, 0.005f, 0}, X);
            }
            // The wires of both sides end in w2, which has no sideways offset, so they meet under
            // the middle.
            const Float3 D = P + Float3{0, 0, 0.095f};
            const Float3 w0 = D + Float3{0.059f * s, -0.01f, 0}, w1 = D + Float3{0.049f * s, -0.044f, 0},
                         w2 = P - Float3{0, 0.039f, 0};
            mesh.addLathe(metal(0xB5C3C9), {{0, 0.005f, 0.005f}, {1, 0.005f, 0.005f}}, 6, w0, w1, X);
            mesh.addLathe(metal(0xB5C3C9), {{0, 0.005f, 0.005f}, {1, 0.005f, 0.005f}}, 6, w1, w2, X);
        }
    }
    const Float3 A = P + Float3{0, -0.045f, -0.009f};
    mesh.addLathe(0x252C39, {{0, 0, 0}, {0.09f, 0.03f, 0.009f}, {0.5f, 0.031f, 0.015f}, {0.91f, 0.03f, 0.009f}, {1, 0, 0}}, 8,
                  A - Float3{0, 0, 0.024f}, A + Float3{0, 0, 0.024f}, X);
    for (float s : {-1.0f, 1.0f}) {
        addCappedCylinder(mesh, metal(0xB5C3C9), 6, A + X * (0.026f * s), A + X * (0.032f * s), 0.006f, X);
        addCappedCylinder(mesh, 0x12161F, 6, A + X * (0.032f * s), A + X * (0.0327f * s), 0.003f, X);
    }
    const std::optional<QString> lights = designValue(kit, QStringLiteral("lights"));
    // Without a setting the light tucks in under the shell; a chosen rear light sits 57 mm further
    // back on a stem. Another value returns at once, so code added below would be skipped with the
    // light.
    Float3 Lp;
    if (!lights) {
        Lp = P + Float3{0, -0.059f, 0.041f};
    } else if (*lights == u"Rear" || *lights == u"Front and rear") {
        Lp = P + Float3{0, -0.059f, 0.098f};
        mesh.addLathe(0x252C39, {{0, 0.009f, 0.009f}, {1, 0.009f, 0.009f}}, 6, P - Float3{0, 0.04f, 0}, Lp, X);
    } else {
        return;
    }
    mesh.addBox(0x12161F, Lp, {0.049f, 0.022f, 0.022f}, X);
    mesh.addBox(0xFF3F29, Lp + Float3{0, 0, 0.013f}, {0.041f, 0.016f, 0.006f}, X);
}

} // namespace pm::BikeMesh

/*
 * Holds the GLSL sources of the sky, shadow, scene and ghost passes as text pieces and joins them
 * into complete shaders. Each shader starts with the same Frame uniform block, followed by any
 * defines, the shared helpers and the body of its pass. The shadow shaders fill two depth maps,
 * one for the landscape and one for the rider and bike; the scene and the studio floor then read
 * them through sunMap and riderMap, so the maps have to be drawn first. One scene vertex shader
 * feeds the scene, landscape and ghost fragment shaders, whose inputs must match its outputs by
 * name and type.
 */
#include "scene/gl/SceneShaders.h"

namespace pm::SceneShaders {

namespace {

// The buffer bound to Frame must follow this member order byte for byte. With std140 and only
// 16-byte columns there is no padding: the four matrices take 256 bytes, so eye starts at 256,
// jersey at 368, and the block is 400 bytes long. Several w components carry separate values:
// eye.w switches the landscape's sun shadows and outdoor grading, sun.w moves waves and clouds,
// above.w is the blink. The block has no instance name, so its members are global names in every
// shader.
const char *header = R"(#version 330 core
layout(std140) uniform Frame {
    mat4 projection;
    mat4 light;
    mat4 bikeLight;
    mat4 bike;
    vec4 eye;
    vec4 sun;
    vec4 across;
    vec4 above;
    vec4 forward;
    vec4 horizon;
    vec4 zenith;
    uvec4 jersey;
    vec4 atmosphere;
};
)";

// inTint and inNormal are integer attributes and must be supplied as integers, not converted to
// floats. inTint packs the material in its top byte above 0xRRGGBB; inNormal.w is the joint index.
// In animate, a stored offset of 126 at above.w = 1 moves an eyelid vertex 0.016 units, before the
// joint matrix is applied. Clearing n.x and n.y afterwards leaves only the z part as a normal, so
// the offset does not disturb the lighting. The shadow and scene shaders both call it, which keeps
// the shadow in step with the drawn lid.
const char *vertexCommon = R"(
layout(std140) uniform Joints { mat4 joints[64]; };
layout(location = 0) in vec3 inPosition;
layout(location = 1) in uint inTint;
layout(location = 2) in ivec4 inNormal;

// Upper eyelids close with the blink; their normal bytes hold the closed offset.
void animate(inout vec3 p, inout vec3 n)
{
    if (inNormal.w == 15 && (inTint & 0x0C000000u) == 0x0C000000u) {
        float k = (0.016 / 126.0) * above.w;
        p.y += n.x * k;
        p.z += n.y * k;
        n.x = 0.0;
        n.y = 0.0;
    }
}
)";

// hashCell depends only on its argument, so a star, cloud or window pattern stays put from frame
// to frame. cloudLayer blends the hashes of a cell's four corners; neighbouring cells share
// corners, which leaves no seams. sunlight returns 1 for lit and expects x and y in -1..1 and
// depth in 0..1. It does not divide by w, so the light matrices must be without perspective.
// Points outside the map count as lit, and shadows fade out towards its border instead of ending
// in a line: at edge 0.855 the smoothstep is 0.5, and a full shadow returns 0.5.
const char *fragmentCommon = R"(
uniform sampler2DShadow sunMap;
uniform sampler2DShadow riderMap;

float hashCell(vec2 p)
{
    vec3 v = fract(vec3(p.x, p.y, p.x) * vec3(0.1031, 0.11369, 0.13787));
    v += dot(v, v.yzx + 19.19);
    return fract((v.x + v.y) * v.z);
}

float cloudLayer(vec2 p)
{
    vec2 i = floor(p);
    vec2 t = fract(p);
    t = t * t * (3.0 - 2.0 * t);
    float a = mix(hashCell(i), hashCell(i + vec2(1.0, 0.0)), t.x);
    float b = mix(hashCell(i + vec2(0.0, 1.0)), hashCell(i + vec2(1.0, 1.0)), t.x);
    return mix(a, b, t.y);
}

float sunlight(vec4 position, sampler2DShadow map, float bias)
{
    vec3 s = position.xyz;
    float edge = max(abs(s.x), abs(s.y));
    if (edge >= 1.0 || s.z < 0.0 || s.z > 1.0)
        return 1.0;
    float lit = texture(map, vec3(s.x * 0.5 + 0.5, s.y * 0.5 + 0.5, s.z + bias));
    return mix(lit, 1.0, smoothstep(0.71, 1.0, edge));
}
)";

// Three vertices without any attributes cover the whole target: (-1, -1), (-1, 3) and (3, -1) form
// a triangle that contains the -1..1 square. The ray is linear in x and y, so interpolating it is
// exact; across and above must therefore already be scaled to the half width and half height of
// the view. It is not of unit length, and the outdoor sky normalises it.
const char *skyVertexBody = R"(
out vec3 vRay;
out vec2 vUV;
void main()
{
    int i = gl_VertexID;
    vec2 p = vec2(i == 2 ? 3.0 : -1.0, i == 1 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
    vRay = forward.xyz + p.x * across.xyz + p.y * above.xyz;
    vUV = p;
}
)";

// The studio floor is the plane y = 0: with eye.y = 1 and ray.y = -0.5 the point is eye + 2 * ray.
// Nearly level rays return early, which also avoids dividing by zero. Twelve taps on a
// golden-angle spiral soften the shadow, hence the division by 12. Here atmosphere.z and
// atmosphere.w are the z positions of the tyres' contact shade; outdoors atmosphere.w above 0
// turns clouds on. The cloud weights add up to 1, so band stays within 0..1: at atmosphere.x = 0
// cloud starts above 0.86, at 1 it is already full from 0.27.
const char *skyFragmentBody = R"(
in vec3 vRay;
in vec2 vUV;
out vec4 fragColor;

#ifdef STUDIO
vec3 studio(vec3 ray, vec2 uv)
{
    vec2 e = (uv - vec2(-0.15, 0.12)) * vec2(0.82, 0.96);
    float fill = exp(-1.35 * dot(e, e));
    vec3 sky = mix(vec3(0.118, 0.177, 0.248), vec3(0.68, 0.76, 0.80), fill)
        + vec3(0.058, 0.043, 0.032) * smoothstep(0.25, 1.0, uv.y);
    if (horizon.w > 0.0 || ray.y >= -0.02)
        return sky;
    vec3 p = eye.xyz - ray * (eye.y / ray.y);
    float r = length(p.xz);
    float floorMask = 1.0 - smoothstep(0.6, 2.8, r);
    if (floorMask <= 0.0)
        return sky;
    vec3 floorColour = mix(vec3(0.34, 0.43, 0.53), vec3(0.62, 0.69, 0.73), smoothstep(-1.4, 1.1, -p.z))
        + vec3(0.12, 0.15, 0.15) * (1.0 - smoothstep(0.002, 0.006, abs(r - 1.09)));
    vec4 s = bikeLight * vec4(p, 1.0);
    float lit = 0.0;
    for (int i = 0; i < 12; ++i) {
        float t = float(i) * 2.399963;
        lit += sunlight(s + vec4(cos(t), sin(t), 0.0, 0.0) * 0.008 * sqrt(float(i)), riderMap, 0.00052);
    }
    vec3 local = (bike * vec4(p, 1.0)).xyz;
    vec2 tyre = vec2(local.x * 12.0, (local.z - (local.z > 0.0 ? atmosphere.z : atmosphere.w)) * 5.2);
    vec2 body = vec2(local.x * 2.6, local.z * 1.15);
    float occlusion = 0.26 * exp(-dot(body, body)) + 0.52 * exp(-dot(tyre, tyre));
    floorColour *= (0.66 + lit * 0.34 / 12.0) * (1.0 - occlusion);
    return mix(sky, floorColour, floorMask);
}

void main()
{
    fragColor = vec4(studio(vRay, vUV), 1.0);
}
#else
void main()
{
    vec3 v = normalize(vRay);
    float h = clamp(v.y * 1.98, 0.0, 1.0);
    vec3 sky = mix(horizon.rgb, zenith.rgb, sqrt(h));
    if (horizon.w > 0.9 && atmosphere.x < 0.7 && h > 0.08) {
        vec2 s = v.xz / (0.25 + v.y) * 112.0;
        float seed = fract(sin(dot(floor(s), vec2(53.76, 12.42))) * 3527.25);
        vec2 cell = abs(fract(s) - 0.5);
        sky += step(0.989, seed) * (1.0 - smoothstep(0.02, 0.17, length(cell))) * 0.82;
    }
    if (atmosphere.w > 0.0) {
        vec2 q = v.xz / (0.15 + max(v.y, 0.0)) + vec2(sun.w * 0.009, 0.0);
        float band = cloudLayer(q * 1.7) * 0.58 + cloudLayer(q * 3.7) * 0.29 + cloudLayer(q * 8.1) * 0.13;
        float cloud = smoothstep(0.86, 1.08, band + atmosphere.x * 0.81);
        vec3 veil = horizon.rgb * (0.61 + band * 0.46) + 0.08 * (1.0 - atmosphere.y);
        sky = mix(sky, veil, cloud * smoothstep(0.0, 0.25, h));
    }
    float glare = (atmosphere.y > 0.0 || atmosphere.x > 0.67) ? 0.0
        : clamp(dot(v, normalize(vec3(0.56, 0.34, -1.0))), 0.0, 1.0);
    sky += vec3(0.95, 0.63, 0.21) * pow(glare, 35.0) * 0.46;
    sky = mix(sky, vec3(1.0, 1.0, 0.92), smoothstep(0.99927, 0.99939, glare));
    fragColor = vec4(sky, 1.0);
}
#endif
)";

// One program serves both depth maps: joints 0 to 3 are projected with light, joints above 3 with
// bikeLight. A mesh must therefore be drawn into the map that belongs to its joints. The clamp
// keeps the index within the 64 matrices. The normal is passed along only because animate reads
// the eyelid offset from it.
const char *shadowVertexBody = R"(
void main()
{
    vec3 p = inPosition;
    vec3 n = vec3(inNormal.xyz);
    animate(p, n);
    int j = clamp(inNormal.w, 0, 63);
    vec4 world = joints[j] * vec4(p, 1.0);
    gl_Position = (j > 3 ? bikeLight : light) * world;
}
)";

// There is no colour output; the rasteriser writes the depth, which is all a shadow map needs.
const char *shadowFragmentBody = R"(
void main() {}
)";

// The invariant position gives a vertex identical depth in every program linked with this shader,
// so passes over the same geometry agree. Tint 0x20FF8000 splits into material 0x20 and the colour
// (1, 0.5, 0). Material bit 0x01 takes the colour from jersey.x instead, where 0 means no
// replacement. Normals go through the joint matrix with w = 0 so that its translation has no
// effect; one of zero length becomes straight up, because normalize is undefined there. Integer
// outputs have to be flat, and the fragment inputs must repeat that.
const char *sceneVertexBody = R"(
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColour;
flat out int vJoint;
flat out uint vMaterial;
invariant gl_Position;
void main()
{
    vec3 p = inPosition;
    vec3 n = vec3(inNormal.xyz);
    animate(p, n);
    int j = clamp(inNormal.w, 0, 63);
    mat4 pose = joints[j];
    vec4 world = pose * vec4(p, 1.0);
    vec3 turned = (pose * vec4(n, 0.0)).xyz;
    vNormal = dot(turned, turned) > 0.0 ? normalize(turned) : vec3(0.0, 1.0, 0.0);
    uint rgb = ((inTint & 0x01000000u) != 0u && jersey.x != 0u) ? jersey.x : inTint;
    vColour = vec3(float((rgb >> 16) & 255u), float((rgb >> 8) & 255u), float(rgb & 255u)) / 255.0;
    vWorld = world.xyz;
    vJoint = j;
    vMaterial = inTint >> 24;
    gl_Position = projection * world;
}
)";

// What the scene vertex shader hands to the scene and ghost fragment shaders.
const char *surfaceInputs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColour;
flat in int vJoint;
flat in uint vMaterial;
out vec4 fragColor;
)";

// The joint chooses the surface: 3 is sea, 2 cloud, 1 distant rock, each returning before shadows
// are read; 0 is landscape and above 3 the rider and bike. Rider materials are tested as bits from
// 0x40 down, so the first match wins, while landscape materials 2, 4 and 8 are compared as whole
// values. Shadow lookups start slightly off the surface, on its sunlit side, so that it does not
// shadow itself. With eye.w = 0 a rider shadow lowers lit no further than 0.45. Haze begins at 12
// m and replaces the colour entirely from 485 m.
const char *sceneFragmentBody = R"(

vec3 ocean(vec3 world, float distance)
{
    vec3 water = mix(vec3(0.05, 0.78, 0.79), vec3(0.02, 0.49, 0.79), smoothstep(120.0, 590.0, distance));
    vec2 c = vec2(world.x * 0.08, world.z * 0.88);
    float phi = sun.w;
    float stripe = sin(c.y * 2.7 + sin(c.x * 2.1) + phi) + sin(c.y * 1.1 + c.x + phi * 0.36)
        + cos(c.y * 1.3 + sin(c.x * 2.9) - phi);
    float roughness = 1.0 - smoothstep(0.21, 2.1, fwidth(c.y));
    float glint = pow(clamp(dot(normalize(world - eye.xyz), normalize(vec3(0.63, -0.27, -1.0))), 0.0, 1.0), 32.0);
    float foam = smoothstep(1.75, 2.35, stripe) * roughness;
    water += (foam + glint * 0.27) * vec3(0.56, 0.38, 0.25);
    return mix(water, vec3(0.70, 0.88, 0.96), smoothstep(230.0, 1400.0, distance));
}

vec3 riderSurface(vec3 pigment, vec3 n, vec3 e, vec3 sunDir, float lit, vec3 diffuse)
{
    float facing = clamp(abs(dot(n, e)), 0.0, 1.0);
    float daylight = dot(n, sunDir);
    vec3 refl = reflect(-e, n);
    float rim = (1.0 - smoothstep(0.08, 0.42, facing)) * smoothstep(-0.45, 0.65, n.y);
    float sheen = clamp(dot(refl, sunDir), 0.0, 1.0);
    vec3 ice = vec3(0.72, 0.89, 1.0);
    vec3 white = vec3(1.0, 0.97, 0.90);
    float key = smoothstep(0.58, 0.65, refl.y) - smoothstep(0.86, 0.90, refl.y);
    vec3 c = diffuse;
    float ink = 0.58;
    if ((vMaterial & 0x40u) != 0u) {
        float tone = 0.69 + 0.17 * smoothstep(-0.41, -0.23, daylight) + 0.13 * smoothstep(0.13, 0.22, daylight)
            + 0.065 * smoothstep(0.57, 0.71, daylight);
        vec3 skin = pigment * tone * mix(vec3(0.83, 0.69, 0.66), white, lit);
        c = mix(c, skin, 0.78) + pigment * vec3(0.11, 0.045, 0.025) * (1.0 - facing);
        c += 0.066 * white * smoothstep(0.84, 0.93, sheen) * lit + ice * rim * 0.095;
        ink = 0.36;
    } else if ((vMaterial & 0x20u) != 0u) {
        float horizonLine = smoothstep(-0.055, 0.04, refl.y);
        float strip = 1.0 - smoothstep(0.016, 0.045, abs(refl.y - 0.09 + 0.12 * refl.x));
        c = pigment * (0.32 + 0.50 * horizonLine) + ice * (0.045 + 0.14 * horizonLine + 0.42 * strip);
        c += ice * key * 0.29 + white * smoothstep(0.96, 0.99, sheen) * 0.46;
        c = mix(c, ice, 0.40 * pow(1.0 - facing, 3.0));
        ink = 0.22;
    } else if ((vMaterial & 0x10u) != 0u || vJoint >= 27) {
        float metal = 0.36 + 0.52 * smoothstep(-0.24, 0.01, refl.y) - 0.21 * smoothstep(0.18, 0.27, refl.y) + 0.45 * key;
        float stripe = 1.0 - smoothstep(0.035, 0.12, abs(refl.x - 0.45));
        c = mix(c, pigment * metal, 0.68);
        c += ice * (0.16 * stripe + 0.10 * key + 0.23 * rim) + white * 0.44 * smoothstep(0.87, 0.95, sheen);
        c *= 0.71 + 0.29 * lit;
        ink = 0.30;
    } else if (vJoint == 4 || vJoint == 6 || vJoint == 7 || vJoint == 8 || (vMaterial & 0x80u) != 0u) {
        float lacquer = (vJoint == 6 || vJoint == 7) ? 0.36 : 1.0;
        float panel = 1.0 - smoothstep(0.018, 0.085, abs(refl.y - 0.54 + 0.10 * refl.x));
        vec3 glint = ice * (0.105 * key + 0.17 * panel) + white * 0.34 * smoothstep(0.91, 0.975, sheen);
        c += (glint * lacquer + ice * rim * 0.14) * (0.48 + 0.52 * lit);
        ink = 0.49;
    } else {
        c += (0.023 + 0.032 * smoothstep(0.12, 0.75, daylight)) * ice * lit + ice * rim * 0.115
            + white * 0.028 * smoothstep(0.72, 0.84, sheen);
    }
    return mix(c, vec3(0.048, 0.063, 0.105), ink * (1.0 - smoothstep(0.027, 0.155, facing)));
}

void main()
{
    vec3 view = eye.xyz - vWorld;
    float d = length(view);
    vec3 n = normalize(vNormal);
    vec3 albedo = vColour;
    float lambda = dot(n, sun.xyz);
    if (vJoint == 3) {
        fragColor = vec4(ocean(vWorld, d), 1.0);
        return;
    }
    if (vJoint == 2) {
        vec3 cloud = mix(vec3(0.79, 0.89, 0.97), vec3(1.0, 1.0, 0.96), smoothstep(-0.74, 0.24, lambda));
        fragColor = vec4(mix(cloud, horizon.rgb * 0.52, max(horizon.w, zenith.w)), 1.0);
        return;
    }
    if (vJoint == 1) {
        float shade = lambda < -0.3 ? 0.72 : (lambda < 0.24 ? 0.84 : 1.04);
        vec3 rock = albedo * shade * (1.0 - horizon.w * 0.58);
        float mist = clamp(0.37 + d * 0.00014 + view.y * 0.00075, 0.0, 1.0);
        fragColor = vec4(mix(rock, mix(horizon.rgb, zenith.rgb, 0.28), mist), 1.0);
        return;
    }
    vec3 band = lambda > 0.61 ? vec3(1.06, 1.04, 0.99)
        : (lambda > 0.12 ? vec3(0.98, 0.96, 0.93) : (lambda > -0.42 ? vec3(0.82, 0.86, 0.91) : vec3(0.59, 0.70, 0.82)));
    vec3 nL = n * sign(lambda);
    // The shadow maps reach 82 m from the eye and sqrt(10) m from the bike (sunShadowReach and
    // riderShadowReach); meshes wholly beyond both are drawn with BEYOND_SHADOWS.
#ifdef BEYOND_SHADOWS
    float lit = 1.0;
#else
    float lit = (eye.w != 0.0 && d < 82.0) ? sunlight(light * vec4(vWorld + nL * 0.05, 1.0), sunMap, 0.00024) : 1.0;
#endif
    lit = mix(lit, 0.87, atmosphere.x * 0.68);
    if (vJoint == 0 && eye.w != 0.0)
        albedo *= 1.0 - atmosphere.z * 0.14;
#ifndef BEYOND_SHADOWS
    vec3 local = (bike * vec4(vWorld, 1.0)).xyz;
    if (dot(local, local) < 10.0) {
        float r = sunlight(bikeLight * vec4(vWorld + nL * 0.0045, 1.0), riderMap, 0.00054);
        lit = eye.w == 0.0 ? min(lit, mix(0.45, 1.0, r)) : min(lit, r);
        if (vJoint == 0) {
            vec2 q = vec2(local.x * 3.2, local.z * 0.93);
            albedo *= 1.0 - 0.20 * exp(-dot(q, q) * 1.8);
        }
    }
#endif
    float bounce = smoothstep(0.06, 0.65, -lambda) * 0.33;
    vec3 colour = albedo * band * mix(vec3(0.61, 0.70, 0.83), vec3(1.0), max(bounce, lit));
#ifndef LANDSCAPE_ONLY
    if (vJoint > 3)
        colour = riderSurface(albedo, n, view / max(0.001, d), sun.xyz, lit, colour);
#endif
    if (eye.w != 0.0) {
        float neon = smoothstep(0.60, 0.95, max(albedo.r, max(albedo.g, albedo.b)));
        colour *= mix(vec3(1.0), vec3(1.13, 0.85, 0.79), zenith.w);
        colour *= 1.0 - (vJoint > 3 ? 0.22 : 0.53) * horizon.w;
        colour += albedo * horizon.w * neon * 0.55;
    }
    if (vMaterial == 2u) {
        colour = mix(colour, vec3(1.0, 0.79, 0.39), atmosphere.y * 0.91);
    } else if (vMaterial == 4u) {
        vec2 cell = vec2(dot(vWorld.xz, vec2(n.z, -n.x)) / 3.2, vWorld.y / 3.3);
        vec2 delta = abs(fract(cell) - 0.5);
        float pane = 1.0 - smoothstep(0.22, 0.32, max(delta.x, delta.y));
        float on = hashCell(floor(cell)) >= 0.6 ? 1.0 : 0.0;
        vec3 glass = mix(vec3(0.19, 0.30, 0.41), vec3(1.0, 0.76, 0.35), on * atmosphere.y);
        colour = mix(colour, glass, pane * 0.82);
    } else if (vMaterial == 8u) {
        vec3 lake = ocean(vWorld, d) * vec3(0.74, 0.81, 0.91);
        colour = mix(colour, lake * (1.0 - atmosphere.y * 0.64), 0.66);
    }
    float f = smoothstep(12.0, 485.0, d);
    // Haze never turns a surface lighter than the sky straight behind it: a tall hillside far
    // above the eye fades into the deep sky overhead, not into a pale band.
    float behind = sqrt(clamp(-view.y / max(d, 0.001) * 1.98, 0.0, 1.0));
    vec3 haze = mix(horizon.rgb, zenith.rgb, max(0.16 + f * 0.32, behind));
    colour = mix(colour, haze, pow(f, 0.84));
    fragColor = vec4(colour, 1.0);
}
)";

// The vertex colour counts only as brightness, with weights that add up to 1, so a ghost stays
// cyan whatever its kit. The target must blend by alpha, and the colour is not premultiplied.
// Alpha runs from 0.65 to 0.92 at the silhouette, times a distance fade: nothing is visible within
// 1.7 m or beyond 105 m, and at 2.75 m the fade is 0.5, which gives the silhouette 0.46.
const char *ghostFragmentBody = R"(
void main()
{
    vec3 view = eye.xyz - vWorld;
    vec3 n = normalize(vNormal);
    float delta = dot(n, sun.xyz);
    float band = delta > 0.5 ? 1.0 : (delta > -0.22 ? 0.76 : 0.51);
    float pigment = dot(vColour, vec3(0.33, 0.51, 0.16));
    float highlight = 1.0 - smoothstep(0.10, 0.37, abs(dot(n, normalize(view))));
    vec3 tint = mix(vec3(0.0, 0.54, 0.74), vec3(0.38, 1.0, 1.0), clamp(pigment * 1.35, 0.0, 1.0));
    vec3 ghost = mix(tint * band, vec3(0.70, 1.0, 1.0), highlight);
    float fade = smoothstep(1.7, 3.8, length(view)) * (1.0 - smoothstep(86.0, 105.0, length(view)));
    fragColor = vec4(ghost, (0.65 + 0.27 * highlight) * fade);
}
)";

// Order matters to the callers: header comes first because #version must precede all other code,
// and a define has to stand before the piece that tests it.
QByteArray join(std::initializer_list<const char *> parts)
{
    QByteArray out;
    for (const char *p : parts)
        out += p;
    return out;
}

} // namespace

// Without vertexCommon this shader has neither vertex attributes nor the Joints block.
QByteArray skyVertex() { return join({header, skyVertexBody}); }
// Both variants need fragmentCommon: the studio floor calls sunlight, the outdoor sky cloudLayer
// and through it hashCell.
QByteArray skyFragment(bool studio)
{
    return join({header, studio ? "#define STUDIO\n" : "", fragmentCommon, skyFragmentBody});
}
QByteArray shadowVertex() { return join({header, vertexCommon, shadowVertexBody}); }
QByteArray shadowFragment() { return join({header, shadowFragmentBody}); }
QByteArray sceneVertex() { return join({header, vertexCommon, sceneVertexBody}); }
QByteArray sceneFragment() { return join({header, fragmentCommon, surfaceInputs, sceneFragmentBody}); }
// The body is the same as in sceneFragment, with parts removed by the defines, so a change there
// reaches all variants. LANDSCAPE_ONLY drops the call to riderSurface and suits meshes on joints 0
// to 3. BEYOND_SHADOWS also skips both map lookups and the darkening of the ground beneath the
// bike, leaving lit at 1 before the atmosphere dims it.
QByteArray landscapeFragment(bool beyondShadows)
{
    return join({header, "#define LANDSCAPE_ONLY\n", beyondShadows ? "#define BEYOND_SHADOWS\n" : "", fragmentCommon,
                 surfaceInputs, sceneFragmentBody});
}
// Pairs with sceneVertex, since it reads the same surfaceInputs.
QByteArray ghostFragment() { return join({header, fragmentCommon, surfaceInputs, ghostFragmentBody}); }

} // namespace pm::SceneShaders

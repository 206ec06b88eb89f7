/*
 * Turns the state of a ride into what a frame's shaders read: view and light matrices, sky colours
 * and joint matrices. Road views are built in sceneFrame, which hands mode 3 to studioFrame; both
 * make one bike matrix and use it for the figure's pose as well as for the inverse stored in the
 * frame. In the rider's and ghost's joint lists, indices 0 to 3 are filled first so that the pose
 * starts at 4. applySky belongs after sceneFrame, because it overwrites the default colours set
 * there.
 */
#include "scene/gl/RideCamera.h"

#include "scene/TrafficCarMesh.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

const Float3 X{1, 0, 0};
const Float3 Y{0, 1, 0};
const Float3 Z{0, 0, 1};

Float4 f4(Float3 v, float w) { return {v.x, v.y, v.z, w}; }

using SceneRiders::CourseFrame;
using SceneRiders::leanedBike;

CourseFrame courseAt(const RideWorld &world, float at) { return SceneRiders::courseFrame(world, at); }

// Scales light-space x and y by sxy and puts depth at 0.5 + sz * z. A larger z lies nearer the sun
// and gets a larger depth, as the reversed depth test wants. With sz = 1/142, z from -71 to 71 m
// fills 0 to 1.
Float4x4 orthographic(float sxy, float sz)
{
    Float4x4 o;
    o.columns = {Float4{sxy, 0, 0, 0}, Float4{0, sxy, 0, 0}, Float4{0, 0, sz, 0}, Float4{0, 0, 0.5f, 1}};
    return o;
}

struct LightAxes
{
    Float3 x, y, z;
};

// Right-handed axes with z towards the sun. sigma must have unit length and must not be parallel
// to Y, or the first cross product has no direction.
LightAxes lightAxes(Float3 sigma)
{
    const Float3 lx = normalize(cross(Y, sigma));
    return {lx, cross(sigma, lx), sigma};
}

void appendFigure(JointList &joints, ClubBike model, const Float4x4 &bike, const SceneRiders::Motion &motion,
                  const RiderBody &body)
{
    const JointList pose = SceneRiders::pose(model, bike, motion, body);
    joints.insert(joints.end(), pose.begin(), pose.end());
}

float wheelRadius(ClubBike model)
{
    const float r = model.frameGeometry().wheelRadius;
    return r > 0 ? r : 0.34f;
}

} // namespace

RideCamera::RideCamera()
{
    slope = static_cast<float>(world.grade(0).grade / 100.0);
}

// Runs an 11.6 s loop with three blinks of 0.22 s. The lid closes over the first 0.076 s and opens
// over the last 0.13 s, eased by a smoothstep: 0.038 s into a blink, c is 0.5 and so is the
// result. A negative time matches no blink and gives 0.
float blink(float time)
{
    const float x = std::fmod(time, 11.6f);
    for (float start : {1.32f, 5.85f, 8.67f}) {
        const float s = x - start;
        if (s >= 0 && s <= 0.22f) {
            const float c = std::clamp(std::min({s / 0.076f, (0.22f - s) / 0.13f, 1.0f}), 0.0f, 1.0f);
            return c * c * (3 - 2 * c);
        }
    }
    return 0;
}

// General inverse by cofactors, with no assumption of a rigid transform: inv holds the adjugate in
// the same column-by-column order as m.
Float4x4 inverse(const Float4x4 &mat)
{
    float m[16];
    for (int c = 0; c < 4; ++c) {
        m[c * 4 + 0] = mat.columns[c].x;
        m[c * 4 + 1] = mat.columns[c].y;
        m[c * 4 + 2] = mat.columns[c].z;
        m[c * 4 + 3] = mat.columns[c].w;
    }
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // A singular or non-finite matrix yields the identity, so no division by zero reaches the
    // uniforms.
    if (det == 0 || !std::isfinite(det))
        return Float4x4::identity();
    det = 1.0 / det;
    Float4x4 r;
    for (int c = 0; c < 4; ++c)
        r.columns[c] = {float(inv[c * 4] * det), float(inv[c * 4 + 1] * det), float(inv[c * 4 + 2] * det),
                        float(inv[c * 4 + 3] * det)};
    return r;
}

Float4x4 reversedPerspective(float f, float a)
{
    Float4x4 p;
    p.columns = {Float4{1.0f / (f * a), 0, 0, 0}, Float4{0, 1.0f / f, 0, 0}, Float4{0, 0, 0, -1},
                 Float4{0, 0, 0.03f, 0}};
    return p;
}

// On a route the distance passes through; elsewhere it wraps at the lap, so 2350 m on a 1000 m lap
// gives 350. Wrapping in double before the cast keeps the fractions of a metre that a float loses
// over long distances.
float RideCamera::lapDistance() const
{
    if (world.isRoute())
        return static_cast<float>(distance);
    const double lap = world.lapLength();
    return static_cast<float>(lap > 0 ? std::fmod(distance, lap) : distance);
}

RideCamera::Frame RideCamera::sceneFrame(float aspect) const
{
    if (mode == 3)
        return studioFrame(aspect);
    const float L = lapDistance();
    const CourseFrame c = courseAt(world, L);
    const Float3 B = c.position + c.right * 1.48f;
    float omega = 0;
    const Float4x4 W = leanedBike(c, B, speed, &omega);
    const Float3 T = c.tangent, R = c.right, U = c.up;

    Float3 E, D;
    float f = 0.452f;
    if (mode == 4) {
        E = B + R * 2.15f - T * 0.28f + U * 1.03f;
        D = normalize(B + T * 0.12f + U * 0.94f - E);
        f = 0.64f;
    } else {
        // cc is the sideways offset from the bike, b the distance behind it, h the height, k a
        // downward tilt and q the distance ahead at which, on a straight road, the sight line
        // meets the bike's line. Mode 0 thus looks inwards by 0.72 / 5.5 = 0.13. In mode 2 the
        // negative b puts the eye 0.61 m ahead of B.
        float cc = -0.72f, b = 5.32f, h = 2.13f, k = 0.105f, q = 5.5f;
        if (mode == 1) {
            cc = -2.35f, b = 7.6f, h = 3.24f, k = 0.153f, q = 9.0f, f = 0.511f;
        } else if (mode == 2) {
            cc = 0, b = -0.61f, h = 1.56f, k = 0.044f, q = 5.5f, f = 0.6f;
        }
        E = B - T * b + R * cc + U * h;
        // Level forward along the road: with y up and R to the right, forward is Y x R.
        const Float3 F = normalize(cross(Y, R));
        // F is level, so the road's rise enters once, through slope. The curvature term swings the
        // view sideways with the bend.
        D = normalize(F + Y * (slope - k) + R * (1.6f * c.curvature - cc / q));
    }
    const Float3 S = normalize(cross(D, Y));
    const Float3 V = cross(S, D);
    const Float4x4 view = inverse(Float4x4::fromAxes(E, S, V, -D));

    Frame out;
    SceneFrame &fr = out.frame;
    fr.projection = reversedPerspective(f, aspect) * view;
    const Float3 sigma = normalize(Float3{-0.69f, 1.0f, -0.53f});
    const LightAxes l = lightAxes(sigma);
    // The wide shadow box is centred 14 m ahead of the bike and reaches 35 m to each side,
    // favouring the road still to come.
    fr.light = orthographic(1.0f / 35.0f, 1.0f / 142.0f) * inverse(Float4x4::fromAxes(B + T * 14.0f, l.x, l.y, l.z));
    fr.bikeLight = orthographic(0.47f, 0.13f) * inverse(Float4x4::fromAxes(B + Y * 0.68f, l.x, l.y, l.z));
    fr.bike = inverse(W);
    fr.eye = f4(E, 1);
    fr.sun = f4(sigma, time);
    // across and above are half the view's width and height at distance one, so forward plus a
    // share of both points through a given pixel. The w values of sun and above carry the clock
    // and the blink.
    fr.across = f4(S * (f * aspect), 0);
    fr.above = f4(V * f, blink(time));
    fr.forward = f4(D, 0);
    fr.horizon = {0.94f, 0.98f, 0.95f, 0};
    fr.zenith = {0.03f, 0.60f, 0.97f, 0};

    // Joint 0 stays fixed in the world. Joints 1 to 3 follow the eye in x and z but keep height 0,
    // so geometry on them stays at a constant horizontal distance from the camera.
    out.joints.push_back(Float4x4::identity());
    const Float4x4 follow = Float4x4::fromAxes({E.x, 0, E.z}, X, Y, Z);
    for (int i = 0; i < 3; ++i)
        out.joints.push_back(follow);
    SceneRiders::Motion motion;
    motion.crank = phase;
    motion.wheel = static_cast<float>(distance / wheelRadius(model));
    motion.spin = std::min(cadence / 90.0f, 1.6f);
    motion.effort = effort;
    motion.time = time;
    motion.steer = std::clamp(-0.7f * omega, -0.19f, 0.19f);
    appendFigure(out.joints, model, W, motion, body);
    return out;
}

RideCamera::Frame RideCamera::studioFrame(float aspect) const
{
    // The bike on its stand, turned by the azimuth; framed as a whole.
    const Float4x4 W = Float4x4::rotation(-azimuth, Y) * Float4x4::fromAxes({0, 0, 0.045f}, X, Y, Z);
    const bool fastHub = model == ClubBike::kubikes || model == ClubBike::ardixRide || model == ClubBike::muellrad;
    // At studioPhase 1.84, the field's starting value, the wheel stands at 0.42 plus coastAngle.
    // One crank turn then adds three wheel turns with fastHub and two without.
    const float wheel = (studioPhase - 1.84f) * (fastHub ? 3.0f : 2.0f) + 0.42f + coastAngle;
    const FrameGeometry geometry = model.frameGeometry();
    SceneRiders::Motion motion;
    motion.crank = studioPhase;
    motion.wheel = wheel;
    motion.spin = bikeOnly ? 0.0f : 0.67f;
    motion.effort = 0.5f;
    motion.time = time;
    const JointList pose = SceneRiders::pose(model, W, motion, body);
    // The whole bike and rider on the stand (the framing of the full view), or the studio's focus.
    Float3 C{0, 0.8f, 0};
    float hw = 1.3f, hh = 1.0f, e = 0.2f;
    if (focus) {
        std::vector<StudioFocus::Transform> transforms;
        for (const Float4x4 &m : pose) {
            StudioFocus::Transform t;
            for (int c = 0; c < 4; ++c) {
                t[std::size_t(4 * c)] = m.columns[std::size_t(c)].x;
                t[std::size_t(4 * c + 1)] = m.columns[std::size_t(c)].y;
                t[std::size_t(4 * c + 2)] = m.columns[std::size_t(c)].z;
                t[std::size_t(4 * c + 3)] = m.columns[std::size_t(c)].w;
            }
            transforms.push_back(t);
        }
        const StudioFraming f = focus->cameraPose(bikeOnly, geometry, transforms, azimuth);
        C = Float3{f.target[0], f.target[1], f.target[2]};
        hw = f.halfWidth;
        hh = f.halfHeight;
        e = f.pitch;
    }
    const Float3 E = C + Float3{0, 4.3f * std::sin(e), 4.3f * std::cos(e)};
    const Float3 D = normalize(C - E);
    const Float3 V = cross(X, D);
    // Takes the larger need of height and width so the framed area fits both ways. With hw 1.3 and
    // hh 1.0, a square view uses 1.3 / 4.3; at 16:9 the height decides, since 1.3 / 1.78 is below
    // 1.
    const float t = std::max(hh, hw / aspect) / 4.3f;

    Frame out;
    SceneFrame &fr = out.frame;
    fr.projection = reversedPerspective(t, aspect) * inverse(Float4x4::fromAxes(E, X, V, -D));
    const Float3 sigma = normalize(Float3{-0.48f, 1.0f, 0.68f});
    const LightAxes l = lightAxes(sigma);
    fr.bikeLight = orthographic(0.55f, 0.13f) * inverse(Float4x4::fromAxes({0, 0.68f, 0}, l.x, l.y, l.z));
    fr.light = Float4x4::identity();
    fr.bike = inverse(W);
    fr.eye = f4(E, 0);
    fr.sun = f4(sigma, 0);
    fr.across = f4(X * (t * aspect), 0);
    fr.above = f4(V * t, blink(time));
    fr.forward = f4(D, 0);
    // A close-up (any focus but the full view) leaves the studio floor and its ring out.
    const bool closeUp = focus && focus->title() != u"Full";
    fr.horizon = {0.94f, 0.98f, 0.95f, closeUp ? 1.0f : 0.0f};
    fr.zenith = {0.03f, 0.60f, 0.97f, 0};
    // In the studio this field carries the axle positions. On a real route applySky stores the
    // weather in the same four numbers; draw does not call it in mode 3.
    fr.atmosphere = {0, 0, geometry.rearAxle.z, geometry.frontAxle.z};
    for (int i = 0; i < 4; ++i)
        out.joints.push_back(Float4x4::identity());
    out.joints.insert(out.joints.end(), pose.begin(), pose.end());
    return out;
}

std::optional<JointList> RideCamera::ghostJoints() const
{
    if (mode == 3 || !ghost || !std::isfinite(ghost->speed) || !std::isfinite(ghost->cadence)
        || !std::isfinite(ghost->phase) || !std::isfinite(ghost->distance))
        return std::nullopt;
    const double delta = ghost->distance - distance;
    // Written as a negated range so that a NaN delta is refused too.
    if (!(delta >= -7 && delta <= 100))
        return std::nullopt;
    // The offset is added to the rider's lap position without wrapping: on a 1000 m lap, a rider
    // at 2990 and a ghost at 3010 give 990 + 20 = 1010, not 10.
    const float g = static_cast<float>(delta + lapDistance());
    const CourseFrame c = courseAt(world, g);
    const Float3 G = c.position - c.right * 0.48f;
    const Float4x4 W = leanedBike(c, G, ghost->speed, nullptr);
    JointList joints(4, Float4x4::identity());
    const float twoPi = 6.2831853f;
    const float crank = std::fmod(ghost->phase, twoPi);
    SceneRiders::Motion motion;
    motion.crank = crank;
    motion.wheel = static_cast<float>(std::fmod(ghost->distance / wheelRadius(model), 6.283185307179586));
    motion.spin = std::clamp(ghost->cadence / 90.0f, 0.0f, 1.6f);
    motion.effort = 0.5f;
    appendFigure(joints, model, W, motion, body);
    return joints;
}

JointList RideCamera::carJoints() const
{
    if (!traffic)
        return {};
    const auto pose = trafficPassPose(*traffic, world, lapDistance(), distance, speed);
    return JointList(pose.begin(), pose.end());
}

JointList RideCamera::packJoints(const PackPose &rider) const
{
    return SceneRiders::packJoints(world, lapDistance(), rider);
}

// Overwrites horizon and zenith. A case that sets nothing keeps the colours from sceneFrame, which
// holds for vuraz and for real without weather.
void SceneFrame::applySky(const RideWorld &world, const std::optional<SkyWeather> &weather)
{
    using K = RideWorld::Kind;
    auto set = [this](Float4 h, Float4 z) {
        horizon = h;
        zenith = z;
    };
    switch (world.kind()) {
    case K::vuraz: break;
    case K::dunes: set({1, 0.84f, 0.59f, 0}, {0.16f, 0.64f, 0.86f, 0.18f}); break;
    case K::fjord: set({0.76f, 0.98f, 1, 0}, {0.10f, 0.37f, 0.64f, 0}); break;
    case K::alpine: set({0.87f, 0.94f, 1, 0}, {0.12f, 0.34f, 0.82f, 0}); break;
    case K::blossom: set({1, 0.82f, 0.87f, 0}, {0.40f, 0.59f, 0.99f, 0.12f}); break;
    case K::canyon: set({1, 0.78f, 0.57f, 0}, {0.36f, 0.56f, 0.91f, 0.36f}); break;
    case K::ember: set({1, 0.37f, 0.18f, 0.31f}, {0.22f, 0.10f, 0.31f, 0.89f}); break;
    case K::midnight: set({0.37f, 0.21f, 0.58f, 1}, {0.018f, 0.038f, 0.135f, 0}); break;
    case K::real:
        if (weather) {
            // Cloud cover becomes 0 to 1 and shifts the day colours linearly: at 50 percent the
            // zenith's red rises from 0.06 to 0.27 and its blue falls from 0.97 to 0.825.
            const float c = static_cast<float>(std::clamp(weather->clouds, 0.0, 100.0) / 100.0);
            float lights = 0;
            if (weather->daylight) {
                set({0.94f - 0.15f * c, 0.98f - 0.16f * c, 0.99f - 0.14f * c, 0}, {0.06f + 0.42f * c, 0.59f, 0.97f - 0.29f * c, 0});
            } else {
                set({0.24f, 0.30f, 0.46f, 1}, {0.025f, 0.06f, 0.14f, 0});
                lights = 1;
            }
            // A non-finite amount counts as dry, and 1 mm or more counts as fully wet.
            const double wet = std::isfinite(weather->precipitation) ? std::clamp(weather->precipitation, 0.0, 1.0) : 0.0;
            atmosphere = {c, lights, static_cast<float>(wet), 1};
        }
        break;
    }
}

} // namespace pm

/*
 * Builds the bicycle frame and holds the colour, decal and design-lookup helpers that the running
 * gear also uses. addFrame resolves the paint and tube sizes first, then adds tubes, lettering,
 * fork and stays around the points of FrameGeometry, with later parts often covering the ends of
 * earlier ones. Printed text goes from a design value through a BikeDecalSource to a bitmap, and
 * from there as runs of cells onto a tube or a plane. The glyph table and the fallback decal
 * source are built once, on first use, and shared by later calls.
 */
#include "bike/BikeMesh.h"
#include "kit/KitDecal.h"
#include "geometry/MeshAxisNames.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace pm::BikeMesh {

namespace {

Float3 P(FrameGeometry::Point p) { return {p.x, p.y, p.z}; }

int byteOf(std::uint32_t c, int shift) { return int((c >> shift) & 0xFFu); }

} // namespace

// Blends the three low bytes separately and truncates, so black and white at 0.5 give 0x7F7F7F.
// Bits above the low 24 are dropped from the result, even when t is 0.
std::uint32_t mixColor(std::uint32_t a, std::uint32_t b, float t)
{
    // clamp passes NaN through, and converting that to int would be undefined, so NaN is treated
    // as 0.
    if (std::isnan(t))
        t = 0;
    t = std::clamp(t, 0.0f, 1.0f);
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const float A = float(byteOf(a, shift));
        const float B = float(byteOf(b, shift));
        const float v = std::trunc(A + t * (B - A));
        out |= std::uint32_t(std::clamp(int(v), 0, 255)) << shift;
    }
    return out;
}

// Chooses light or dark lettering for a background by brightness weighted 3:6:1 for red, green and
// blue. The sum reaches at most 2550 and the switch is near half. 0x542597 gives 252 + 222 + 151 =
// 625 and gets the light ink.
std::uint32_t ink(std::uint32_t c)
{
    const int v = 3 * byteOf(c, 16) + 6 * byteOf(c, 8) + byteOf(c, 0);
    return v < 1270 ? 0xF6F1DCu : 0x12161Fu;
}

void addPolylineTube(WorldMesh &mesh, std::span<const Float3> points, std::uint32_t rgb, int sides, float r)
{
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Float3 d = points[i] - points[i - 1];
        // Points closer than 1e-5 give a tube no usable direction. The limit is on the squared
        // length, hence 1e-10. Fewer than two points add nothing.
        if (dot(d, d) > 1e-10f)
            mesh.addTube(rgb, sides, points[i - 1], points[i], r);
    }
}

// The profile rows are position along the axis and two half sizes. Repeating t = 0 and t = 1 with
// zero size adds the flat end faces.
void addCappedCylinder(WorldMesh &mesh, std::uint32_t rgb, int sides, Float3 p, Float3 q, float r, Float3 ref)
{
    mesh.addLathe(rgb, {{0, 0, 0}, {0, r, r}, {1, r, r}, {1, 0, 0}}, sides, p, q, ref);
}

// Returns nothing if the kit has no design or the key is missing. A key stored with an empty
// string still counts as present, and callers rely on that difference to tell a cleared value from
// an unset one.
std::optional<QString> designValue(const RiderKit &kit, const QString &key)
{
    if (!kit.design)
        return std::nullopt;
    const auto it = kit.design->constFind(key);
    if (it == kit.design->cend())
        return std::nullopt;
    return it.value();
}

// Removes control characters, then rejects text over 72 UTF-8 bytes or 18 visible characters.
// Rejected text is reported as absent, not shortened, so callers use their default. Text that ends
// up empty is still returned as present.
std::optional<QString> designText(const RiderKit &kit, const QString &key)
{
    const std::optional<QString> raw = designValue(kit, key);
    if (!raw)
        return std::nullopt;
    QString text;
    text.reserve(raw->size());
    // The loop walks UTF-16 units. Halves of a surrogate pair are not in the control category, so
    // characters outside the basic plane survive.
    for (QChar ch : *raw)
        if (ch.category() != QChar::Other_Control)
            text.append(ch);
    // Checked before the boundary search, so that search runs only on short text.
    if (text.toUtf8().size() > 72)
        return std::nullopt;
    // Counting grapheme clusters makes a letter with its combining marks count once. The finder
    // starts at 0 and returns the end of each cluster in turn, then -1, so empty text counts 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int clusters = 0;
    while (finder.toNextBoundary() != -1)
        ++clusters;
    if (clusters > 18)
        return std::nullopt;
    return text;
}

// The word is looked up by the frame's index, so the list has to keep the order of ClubBike, and a
// new frame needs its word at the matching place. An empty word means that addLettering draws
// nothing.
QString brandWord(ClubBike frame)
{
    static const char *const words[ClubBike::count] = {
        "ORBEA", "SUICYCLE", "", "ROSE", "DIAMANT", "FALKNER", "SOUR", "BROTHER", "SUICYCLE", "CANYON",
        "VAN RYSEL", "KUBIKES", "VAZO", "INTEC"};
    return QString::fromLatin1(words[frame.index()]);
}

// Gives seven rows of five cells, top row first, with bit 4 as the leftmost cell. Returns null for
// anything but a capital A to Z with a shape, so callers need upper-case text and must handle
// null. The pointer refers to a static table and stays valid.
const std::array<std::uint8_t, 7> *letterGlyph(QChar c)
{
    using Rows = std::array<std::uint8_t, 7>;
    static const std::array<Rows, 26> table = [] {
        std::array<Rows, 26> t{};
        auto set = [&t](char ch, Rows r) { t[std::size_t(ch - 'A')] = r; };
        set('A', {14, 17, 17, 31, 17, 17, 17});
        set('B', {30, 17, 17, 30, 17, 17, 30});
        set('C', {15, 16, 16, 16, 16, 16, 15});
        set('D', {30, 17, 17, 17, 17, 17, 30});
        set('E', {31, 16, 16, 30, 16, 16, 31});
        set('F', {31, 16, 16, 30, 16, 16, 16});
        set('G', {15, 16, 16, 19, 17, 17, 15});
        set('H', {17, 17, 17, 31, 17, 17, 17});
        set('I', {31, 4, 4, 4, 4, 4, 31});
        set('K', {17, 18, 20, 24, 20, 18, 17});
        set('L', {16, 16, 16, 16, 16, 16, 31});
        set('M', {17, 27, 21, 21, 17, 17, 17});
        set('N', {17, 25, 25, 21, 19, 19, 17});
        set('O', {14, 17, 17, 17, 17, 17, 14});
        set('P', {30, 17, 17, 30, 16, 16, 16});
        set('R', {30, 17, 17, 30, 20, 18, 17});
        set('S', {15, 16, 16, 14, 1, 1, 30});
        set('T', {31, 4, 4, 4, 4, 4, 4});
        set('U', {17, 17, 17, 17, 17, 17, 14});
        set('V', {17, 17, 17, 17, 10, 10, 4});
        set('W', {17, 17, 17, 21, 21, 27, 17});
        set('Y', {17, 17, 10, 4, 4, 4, 4});
        // Z: the diagonal runs from the top right to the bottom left.
        set('Z', {31, 1, 2, 4, 8, 16, 31});
        return t;
    }();
    const char16_t u = c.unicode();
    if (u < 'A' || u > 'Z')
        return nullptr;
    const Rows &r = table[std::size_t(u - 'A')];
    // J, Q and X have no entry in the table and keep their zero rows; they are reported as null
    // like other unsupported characters.
    for (std::uint8_t v : r)
        if (v != 0)
            return &r;
    return nullptr;
}

// Draws block letters as flat text on both sides of a tube, centred on c and running along d, at x
// distance offset. d must not be zero or parallel to X, since the letters' up direction is the
// cross product of the two.
void addLettering(WorldMesh &mesh, const QString &text, std::uint32_t rgb, Float3 c, Float3 d, float offset,
                  float height)
{
    if (text.isEmpty())
        return;
    const Float3 a = normalize(d);
    const Float3 n = normalize(cross(X, a));
    // A letter is seven cells high and takes six cells of length, one of them spacing. At height
    // 0.0459 a cell is about 0.0066, so a five-letter word starts 3 * 5 * 0.0066, about 0.098,
    // before the centre.
    const float k = height / 7.0f;
    const float N = float(text.size());
    for (float s : {-1.0f, 1.0f}) {
        // The start and the reading direction change sign with s, so the text reads forwards from
        // either side.
        const Float3 start = c + X * (s * offset) - a * (s * 3.0f * N * k);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const auto *glyph = letterGlyph(text[i]);
            // An unsupported character leaves its place blank; the next letter does not move up,
            // because positions come from i.
            if (!glyph)
                continue;
            for (int j = 0; j < 7; ++j) {
                // Row 3 lies on the centre line, and rows above it move forward by 0.16 cell each,
                // which slants the letters.
                const Float3 row = start + a * (s * k * (6.0f * float(i) + 0.16f * float(3 - j)))
                                   + n * (k * float(3 - j));
                for (int m = 0; m < 5; ++m) {
                    if (!(((*glyph)[std::size_t(j)] >> (4 - m)) & 1))
                        continue;
                    const Float3 A = row + a * (s * k * float(m));
                    // Cells are drawn 1.18 wide and 1.08 high so that neighbours overlap and no
                    // seams show.
                    const Float3 B = A + a * (s * 1.18f * k);
                    const Float3 C = B + n * (1.08f * k) + a * (s * 0.16f * k);
                    const Float3 E = A + n * (1.08f * k) + a * (s * 0.16f * k);
                    mesh.addTriangle(rgb, A, B, C, X * s);
                    mesh.addTriangle(rgb, A, C, E, X * s);
                }
            }
        }
    }
}

namespace {

// Runs of set cells in one row, cut into pieces of at most five: (first, end) pairs.
template <class F> void forEachRun(const BikeDecal &decal, int row, F &&f)
{
    // Calls f with the first column and the column after the last. Twelve set cells from column 0
    // give (0, 5), (5, 10) and (10, 12). Merging cells this way needs far fewer triangles than
    // drawing them singly.
    const int W = decal.width;
    int j = 0;
    while (j < W) {
        if (!decal.cells[std::size_t(row * W + j)]) {
            ++j;
            continue;
        }
        // k starts on a set cell, so the run is never empty and j always advances.
        int k = j;
        while (k < W && k - j < 5 && decal.cells[std::size_t(row * W + k)])
            ++k;
        f(j, k);
        j = k;
    }
}

bool usable(const BikeDecal &decal)
{
    // The width test comes first so that the modulo cannot divide by zero. The size must be a
    // whole number of rows, because forEachRun indexes cells as row * width + column.
    return decal.width >= 1 && !decal.cells.empty() && decal.cells.size() % std::size_t(decal.width) == 0;
}

} // namespace

// Lays a bitmap on both sides of an elliptical tube: d is the half size along x, e the half size
// across the tube. The decal is centred on c, runs along dir and is sheared by shear times the
// height. An unusable bitmap adds nothing, so callers may pass an empty one.
void wrapDecal(WorldMesh &mesh, const BikeDecal &decal, std::uint32_t rgb, Float3 c, Float3 dir, float d, float e,
               float height, float maxLength, float shear)
{
    if (!usable(decal))
        return;
    const Float3 a = normalize(dir);
    const Float3 n = normalize(cross(X, a));
    const int W = decal.width;
    const int R = decal.rows();
    // The smaller of the two limits sets the cell size, so cells stay square and the decal fits
    // both in height and in length.
    const float q = std::min(height / float(R), maxLength / float(W));
    // x distance of the ellipse's surface at height v, lifted by 0.0011 so the decal does not sink
    // into the tube. For d = 0.027, e = 0.034 and v = 0.017 it is 0.027 * 0.866 + 0.0011, about
    // 0.0245. Past the tube's edge the root is held at zero instead of becoming NaN.
    auto o = [&](float v) {
        const float r = e != 0 ? 1.0f - v * v / (e * e) : 0.0f;
        return d * std::sqrt(std::max(0.0f, r)) + 0.0011f;
    };
    for (float s : {-1.0f, 1.0f}) {
        // Only the direction along the tube flips with s; up stays the same, so neither side is
        // mirrored.
        auto Q = [&](float u, float v) { return c + a * (s * (u + shear * v)) + n * v + X * (s * o(v)); };
        for (int r = 0; r < R; ++r) {
            const float v1 = q * (float(R) / 2.0f - float(r));
            const float v2 = v1 - q;
            forEachRun(decal, r, [&](int j, int k) {
                const float uj = q * (float(j) - float(W) / 2.0f);
                const float uk = q * (float(k) - float(W) / 2.0f);
                mesh.addTriangle(rgb, Q(uj, v1), Q(uk, v1), Q(uk, v2), X * s);
                mesh.addTriangle(rgb, Q(uj, v1), Q(uk, v2), Q(uj, v2), X * s);
            });
        }
    }
}

// Lays a bitmap flat on a plane lifted by offset along normal. Columns advance towards -X, so the
// text reads correctly when normal points along cross(up, X), as the head badge's does. reference
// only sets which way the triangles face.
void appendPlaneDecal(WorldMesh &mesh, std::uint32_t rgb, const BikeDecal &decal, float maxWidth, float maxHeight,
                      Float3 reference, Float3 position, Float3 normal, float offset, Float3 up)
{
    if (!usable(decal))
        return;
    const int W = decal.width;
    const int R = decal.rows();
    const float cell = std::min(maxHeight / float(R), maxWidth / float(W));
    const Float3 centre = position + normal * offset;
    for (int r = 0; r < R; ++r) {
        const float v1 = cell * (float(R) / 2.0f - float(r));
        const float v2 = v1 - cell;
        forEachRun(decal, r, [&](int j, int k) {
            const float uj = cell * (float(j) - float(W) / 2.0f);
            const float uk = cell * (float(k) - float(W) / 2.0f);
            auto Q = [&](float u, float v) { return centre - X * u + up * v; };
            mesh.addTriangle(rgb, Q(uj, v1), Q(uk, v1), Q(uk, v2), reference);
            mesh.addTriangle(rgb, Q(uj, v1), Q(uk, v2), Q(uj, v2), reference);
        });
    }
}

const BikeDecalSource &fallbackDecals()
{
    // Built on the first call and kept for the rest of the run, so callers may hold the reference.
    static const BikeDecalSource source = [] {
        BikeDecalSource s;
        s.printedText = [](const QString &text) {
            // The garage's lettering renderer; it needs the GUI application's fonts. Without
            // one (command-line tools, model tests) the block font prints the text.
            if (KitDecal::canPrintText()) {
                const KitDecal k = KitDecal::printedText(text);
                BikeDecal d;
                d.width = k.width;
                d.cells = k.pixels;
                return d;
            }
            BikeDecal d;
            // Upper-casing can lengthen a string, as with the German sharp s, so the sizes below
            // come from the converted text.
            const QString upper = text.toUpper();
            // Without this return an empty text would get a width of -1.
            if (upper.isEmpty())
                return d;
            // Five columns a letter plus one between letters and none after the last: four letters
            // give 23 columns.
            d.width = int(upper.size()) * 6 - 1;
            d.cells.assign(std::size_t(d.width) * 7, false);
            for (qsizetype i = 0; i < upper.size(); ++i) {
                const auto *g = letterGlyph(upper[i]);
                // The cells were cleared beforehand, so a character without a glyph stays a blank
                // gap.
                if (!g)
                    continue;
                for (int j = 0; j < 7; ++j)
                    for (int m = 0; m < 5; ++m)
                        if (((*g)[std::size_t(j)] >> (4 - m)) & 1)
                            d.cells[std::size_t(j * d.width + int(i) * 6 + m)] = true;
            }
            return d;
        };
        s.logo = [](const QString &text) {
            // The garage's logo: a preset glyph or a drawn mask, 32 x 32.
            const KitDecal k = KitDecal::fromText(text);
            BikeDecal d;
            d.width = k.width;
            d.cells = k.pixels;
            return d;
        };
        return s;
    }();
    return source;
}

// Colour of piece i out of n along the down tube, counted from the bottom bracket. The stock
// gradient takes precedence over a pattern. An unknown pattern name, or Solid, gives the base
// colour.
std::uint32_t paintColor(int i, int n, bool stock, const std::optional<QString> &pattern, std::uint32_t accent,
                         std::uint32_t base)
{
    // The blend rises and falls along the tube. With 16 pieces it is 0 at the first, almost 1 at
    // the eighth and about 0.23 at the last. max guards against a zero n.
    if (stock)
        return mixColor(0x542597, 0xFF51A7, std::sin(3.1f * float(i) / float(std::max(n, 1))));
    if (!pattern)
        return base;
    const QString &p = *pattern;
    // The fixed indexes here and in Dash and Rings assume the 32 pieces that framePaint sets for
    // patterns. With 32, Split changes colour at 13 / 32, about 41 percent of the way up.
    if (p == u"Split")
        return i < 13 ? accent : base;
    // i / n stops at 31 / 32, so the last piece is close to the accent but not equal to it.
    if (p == u"Fade")
        return mixColor(base, accent, float(i) / float(std::max(n, 1)));
    if (p == u"Stripes")
        return (i / 3) % 2 == 0 ? accent : base;
    if (p == u"Dash")
        return (i == 4 || i == 5 || i == 7 || i == 21 || i == 22 || i == 28) ? accent : base;
    // Of 32 pieces, numbers 2, 9, 16, 23 and 30 take the accent.
    if (p == u"Rings")
        return i % 7 == 2 ? accent : base;
    return base;
}

namespace {

bool isDarkFork(ClubBike f)
{
    switch (f.value()) {
    case ClubBike::falkner:
    case ClubBike::backroadAL:
    case ClubBike::vanyon:
    case ClubBike::lavender:
    case ClubBike::kubikes:
    case ClubBike::muellrad:
    case ClubBike::huso:
        return true;
    default:
        return false;
    }
}

bool isAero(ClubBike f) { return f == ClubBike::brff || f == ClubBike::ardixRide; }

// Half sizes of the frame's tubes, x first: seat tube sa and sb, down tube da and db, top tube ta
// and tb, fork fa and fb. k widens the top tube's head end, rs sizes the stays, q is how far below
// the seat joint the seat stays begin, and shell and crown are radii. tubeSizes fills them by
// position, so their order must not change.
struct TubeSizes
{
    float sa, sb, da, db, ta, tb, k, fa, fb, rs, q, shell, crown;
};

TubeSizes tubeSizes(ClubBike f)
{
    if (f.isClassicSet())
        return {0.015f, 0.015f, 0.017f, 0.017f, 0.014f, 0.014f, 1.25f, 0.012f, 0.016f, 0.008f, 0.012f, 0.03f, 0.017f};
    // The top tube sizes are zero because addFrame draws no top tube for this frame and puts its
    // top-tube text on the seat tube instead.
    if (f == ClubBike::kubikes)
        return {0.021f, 0.021f, 0.036f, 0.048f, 0, 0, 0, 0.016f, 0.025f, 0.017f, 0.185f, 0.038f, 0.024f};
    if (f == ClubBike::ardixRide)
        return {0.031f, 0.045f, 0.039f, 0.065f, 0.031f, 0.027f, 1.8f, 0.025f, 0.035f, 0.011f, 0.107f, 0.038f, 0.024f};
    if (f == ClubBike::brff)
        return {0.021f, 0.045f, 0.027f, 0.045f, 0.021f, 0.016f, 1.8f, 0.016f, 0.035f, 0.011f, 0.079f, 0.038f, 0.024f};
    return {0.021f, 0.021f, 0.027f, 0.034f, 0.021f, 0.016f, 1.25f, 0.016f, 0.025f, 0.011f, 0.079f, 0.038f, 0.024f};
}

Float3 bezier(Float3 p0, Float3 p1, Float3 p2, Float3 p3, float t)
{
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

} // namespace

// Resolves the kit's colours once so that addFrame need not repeat the rules. The order matters:
// the accent decides the implied pattern, the pattern decides stock, and stock decides the top
// tube's colour and the number of pieces.
FramePaint framePaint(const RiderKit &kit)
{
    const ClubBike f = kit.clubBikeOrDefault();
    FramePaint p;
    p.frame = kit.frameColorRGB() & 0xFFFFFFu;
    p.jersey = kit.jerseyColorRGB() & 0xFFFFFFu;
    p.contrast = ink(p.frame);
    const auto customAccent = RiderKit::customColor(u"frameAccent", kit.design);
    // A jersey in the frame's colour would make the accent invisible, so the contrast ink replaces
    // it. That ink never equals the frame colour it was chosen for.
    p.accent = customAccent ? *customAccent : (p.jersey != p.frame ? p.jersey : p.contrast);
    p.pattern = designValue(kit, QStringLiteral("framePattern"));
    // A custom accent without a pattern would not show on the down tube, so it implies Split.
    if (!p.pattern && customAccent)
        p.pattern = QStringLiteral("Split");
    // Stock paint needs the factory flag and neither a custom frame colour nor a pattern. It is
    // worked out after the line above so that an implied Split turns it off too.
    p.stock = kit.factoryPaint.value_or(false) && !RiderKit::customColor(u"frameColor", kit.design) && !p.pattern;
    p.topTube = (p.stock && f == ClubBike::muellrad) ? 0x99795Bu : p.frame;
    if (const auto c = RiderKit::customColor(u"postColor", kit.design))
        p.post = *c;
    else
        p.post = f == ClubBike::retro ? metal(0xB5C3C9) : 0x252C39u;
    if (const auto c = RiderKit::customColor(u"forkColor", kit.design))
        p.fork = *c;
    else if (isDarkFork(f))
        p.fork = 0x252C39u;
    else if (f == ClubBike::retro)
        p.fork = metal(0xB5C3C9);
    else
        p.fork = p.frame;
    // Plain paint needs a single piece. The gradient uses 16, and a pattern uses 32 to match the
    // indexes in paintColor.
    if (p.stock && f == ClubBike::terraRace)
        p.segments = 16;
    else if (!p.pattern || *p.pattern == u"Solid")
        p.segments = 1;
    else
        p.segments = 32;
    return p;
}

// Adds the frame, fork and seatpost in numbered steps. seatPoint is where the seatpost leads and
// must differ from the seat joint. decals is borrowed for the call only, and null selects
// fallbackDecals().
void addFrame(WorldMesh &mesh, const RiderKit &kit, Float3 seatPoint, const BikeDecalSource *decals)
{
    const BikeDecalSource &src = decals ? *decals : fallbackDecals();
    const ClubBike f = kit.clubBikeOrDefault();
    const FrameGeometry g = f.frameGeometry();
    const TubeSizes z = tubeSizes(f);
    const FramePaint pt = framePaint(kit);
    const std::uint32_t F = pt.frame, A = pt.accent, K = pt.contrast, T = pt.topTube, J = pt.jersey;
    const bool S = pt.stock;
    const auto &Pat = pt.pattern;
    const bool classic = f.isClassicSet();
    const bool kub = f == ClubBike::kubikes;
    const bool ardix = f == ClubBike::ardixRide;

    const Float3 BB = P(g.bottomBracket), TTR = P(g.seatJoint), headTop = P(g.headTop),
                 headBottom = P(g.headBottom), frontAxle = P(g.frontAxle), rearAxle = P(g.rearAxle);
    // The down and top tubes meet the head tube a little inside its ends: H above the bottom, Hp
    // below the top.
    const Float3 H = headBottom + Y * (ardix ? 0.008f : 0.029f);
    const Float3 Hp = headTop - Y * (classic ? 0.005f : 0.02f);

    // 1. Seat tube.
    mesh.addLathe(F, {{-0.02f, 1.1f * z.sa, z.sb}, {0.7f, z.sa, z.sb}, {1.034f, z.sa, 0.88f * z.sb}}, 12, BB, TTR, Y);

    // 2. Seatpost.
    const std::optional<QString> post = designValue(kit, QStringLiteral("seatpost"));
    {
        const Float3 u = normalize(seatPoint - TTR);
        const Float3 E = seatPoint - u * 0.041f;
        // A seatpost named in the design overrides the frame's default, so an aero frame with
        // another named post gets the round one.
        const bool oval = (post && *post == u"Aero") || (!post && isAero(f));
        const float p = oval ? 0.036f : 0.014f;
        mesh.addLathe(pt.post, {{0, 0.014f, p}, {0.93f, 0.014f, p}, {1, 0.017f, 0.019f}}, ardix ? 6 : 12, TTR, E, Y);
        const bool dropper = post && (*post == u"Dropper" || *post == u"Suspension");
        // These sleeves are drawn over the basic post of radius 0.014 and are all thicker than it,
        // so they hide it where they overlap.
        if (dropper) {
            mesh.addLathe(pt.post, {{0, 0.019f, 0.019f}, {0.59f, 0.019f, 0.019f}}, 12, TTR, E, Y);
            mesh.addLathe(metal(0xB5C3C9), {{0.56f, 0.0196f, 0.0196f}, {0.62f, 0.0196f, 0.0196f}}, 12, TTR, E, Y);
            mesh.addLathe(0x252C39, {{0.62f, 0.015f, 0.015f}, {0.91f, 0.015f, 0.015f}}, 12, TTR, E, Y);
            if (*post == u"Suspension")
                for (int j = 0; j < 5; ++j) {
                    const float t = 0.63f + 0.051f * float(j);
                    mesh.addLathe(pt.post, {{t, 0.015f, 0.015f}, {t + 0.02f, 0.022f, 0.022f}, {t + 0.048f, 0.015f, 0.015f}},
                                  10, TTR, E, X);
                }
        } else if (length(E - TTR) > 0.105f) {
            const std::uint32_t mark = mixColor(pt.post, ink(pt.post), 0.38f);
            const Float3 w = cross(X, u);
            for (float s : {-1.0f, 1.0f})
                for (int i = 0; i < 6; ++i) {
                    // Height marks lie 0.036 to 0.083 above the seat joint, which is why a post of
                    // 0.105 or shorter gets none. Every third mark, i = 0 and 3, wraps further
                    // round the post.
                    const float d = 0.036f + 0.009f * float(i);
                    const float th = i % 3 == 0 ? 0.76f : 0.4f;
                    const Float3 c = TTR + u * d;
                    const Float3 P1 = c + X * (s * 0.0145f);
                    const Float3 P2 = c + X * (s * 0.0145f * std::cos(th)) + w * (p * std::sin(th));
                    const Float3 P1b = P1 + u * 0.002f, P2b = P2 + u * 0.002f;
                    mesh.addTriangle(mark, P1, P1b, P2b, X * s);
                    mesh.addTriangle(mark, P1, P2b, P2, X * s);
                }
        }
    }

    // 3. Seat collar.
    mesh.addLathe(0x12161F, {{1.001f, z.sa + 0.002f, z.sb + 0.002f}, {1.036f, z.sa + 0.002f, z.sb + 0.002f}}, 10, BB,
                  TTR, Y);
    // 4. Bottom-bracket shell.
    addCappedCylinder(mesh, F, 18, BB - X * 0.043f, BB + X * 0.043f, z.shell, X);

    // 5. Main triangle front.
    if (kub) {
        // Low frame: a short riser from the bottom bracket, then a straight run to the head tube.
        // Step 6 paints the down tube over that second run, and its half sizes of 0.036 and 0.048
        // cover the 0.035 tube used here.
        const Float3 pts[] = {BB, BB + Y * 0.07f, headTop - Y * 0.072f};
        addPolylineTube(mesh, pts, F, 10, 0.035f);
        addCappedCylinder(mesh, F, 12, headBottom, headTop, 0.038f, X);
        mesh.addLathe(F, {{0, 0.029f, 0.029f}, {1, 0.029f, 0.029f}}, 6, BB + Y * 0.06f, TTR - Y * 0.1f, X);
    } else {
        mesh.addLathe(T, {{0, z.ta, z.tb}, {0.34f, 0.9f * z.ta, 0.89f * z.tb}, {0.86f, z.ta, 1.12f * z.tb},
                          {1, 1.22f * z.ta, z.k * z.tb}},
                      12, TTR, Hp, Y);
        if (classic)
            mesh.addLathe(T, {{-0.01f, 0.021f, 0.022f}, {0.62f, 0.019f, 0.026f}, {1.05f, 0.021f, 0.028f}}, 12,
                          headBottom, headTop, Y);
        else if (isAero(f))
            mesh.addLathe(T, {{-0.01f, 0.029f, 0.037f}, {0.62f, 0.026f, 0.04f}, {1.05f, 0.04f, 0.037f}}, 12,
                          headBottom, headTop, Y);
        else
            mesh.addLathe(T, {{-0.01f, 0.029f, 0.037f}, {0.62f, 0.026f, 0.026f}, {1.05f, 0.026f, 0.028f}}, 12,
                          headBottom, headTop, Y);
        // Small spheres fill the joints of the slim classic tubes.
        if (classic)
            for (Float3 c : {TTR, Hp, H})
                mesh.addEllipsoid(T, 10, 4, c, {0.019f, 0.019f, 0.019f});
    }

    // 6. Down tube in its paint pattern.
    const Float3 dStart = kub ? BB + Y * 0.07f : BB;
    const Float3 dEnd = kub ? headTop - Y * 0.072f : H;
    const Float3 D = dEnd - dStart;
    const int n = pt.segments;
    // Neighbouring pieces share their end position and size, so the tube looks continuous and only
    // the colour changes. Stock is passed on for terraRace alone; other stock frames have no
    // pattern and get the plain frame colour.
    for (int i = 0; i < n; ++i) {
        const float t0 = float(i) / float(n), t1 = float(i + 1) / float(n);
        mesh.addLathe(paintColor(i, n, S && f == ClubBike::terraRace, Pat, A, F), {{t0, z.da, z.db}, {t1, z.da, z.db}},
                      12, dStart, dEnd, X);
    }
    // Flared ends in the frame colour cover the first 12 and last 13 percent of the painted tube,
    // so a pattern is seen between them.
    if (!classic) {
        mesh.addLathe(F, {{0, 1.16f * z.da, 1.1f * z.db}, {0.12f, z.da, z.db}}, 12, dStart, dEnd, Y);
        mesh.addLathe(F, {{0.87f, 0.99f * z.da, z.db}, {1, 1.07f * z.da, 1.18f * z.db}}, 12, dStart, dEnd, Y);
    }

    // 7. Down-tube lettering, logo and head badge.
    const bool stockGradient = S && f == ClubBike::terraRace;
    {
        std::optional<QString> logo = designValue(kit, QStringLiteral("frameLogo"));
        const auto logoColor = RiderKit::customColor(u"logoColor", kit.design);
        // Choosing just a logo colour also asks for a logo, so a default one is supplied.
        if (!logo && logoColor)
            logo = QStringLiteral("Bolt");
        const std::optional<QString> name = designText(kit, QStringLiteral("frameName"));
        const std::optional<QString> style = designValue(kit, QStringLiteral("decalStyle"));
        const auto decalColor = RiderKit::customColor(u"decalColor", kit.design);
        const float h = std::min(1.35f * z.db, 0.058f);
        // With no decal choice at all, the built-in block letters are used and no bitmap is
        // rendered. A pattern, even an implied one, leads to the other branch, where the ink is
        // matched to the painted piece.
        if (!logo && !name && !style && !Pat && !decalColor) {
            std::uint32_t colour = K;
            if (S && f == ClubBike::terraRace)
                colour = 0x452064;
            else if (S && (f == ClubBike::vanyon || f == ClubBike::stahlmaschine))
                colour = 0x596275;
            const float at = f == ClubBike::backroadAL ? 0.37f : 0.52f;
            addLettering(mesh, brandWord(f), colour, dStart + D * at, D, z.da + 0.001f, h);
        } else {
            // Blank removes the text only; a logo is still drawn.
            if (!(style && *style == u"Blank")) {
                QString text = name ? *name : brandWord(f);
                // Only an unset name gets this replacement. A name that was set but is empty stays
                // empty, which leaves the tube without text.
                if (!name && text.isEmpty())
                    text = QStringLiteral("ROSE");
                const float height = (style && *style == u"Compact") ? h * 0.63f : h;
                // The ink is chosen for the piece under the text's centre. With 32 pieces that is
                // piece 16, which Split paints in the frame colour.
                const std::uint32_t colour =
                    decalColor ? *decalColor : ink(paintColor(n / 2, n, stockGradient, Pat, A, F));
                const BikeDecal bitmap = src.printedText(text);
                const float len = length(D);
                // With a logo, the text moves down and is limited to 0.19 to 0.72 of the tube,
                // which leaves room for the logo at 0.8. Alone it may reach from 0.145 to 0.855.
                wrapDecal(mesh, bitmap, colour, dStart + D * (logo ? 0.455f : 0.5f), D, z.da, z.db, height,
                          len * (logo ? 0.53f : 0.71f), (style && *style == u"Italic") ? 0.23f : 0.0f);
            }
            if (logo) {
                const BikeDecal bitmap = src.logo(*logo);
                const std::uint32_t L =
                    logoColor ? *logoColor : ink(paintColor(int(0.8f * float(n)), n, stockGradient, Pat, A, F));
                wrapDecal(mesh, bitmap, L, dStart + D * 0.8f, D, z.da, z.db, 1.5f * z.db, 0.077f, 0);
                // The same logo also goes on the front of the head tube. m is square to the tube's
                // axis and to X, and push must exceed the tube's size there: the kubikes tube has
                // radius 0.038 and its badge sits at 0.039.
                const Float3 axis = normalize(headTop - headBottom);
                const Float3 m = normalize(cross(axis, X));
                const float push = kub ? 0.039f : classic ? 0.02f : isAero(f) ? 0.042f : 0.029f;
                const float lim = classic ? 0.026f : 0.041f;
                appendPlaneDecal(mesh, L, bitmap, lim, lim, m, headBottom + (headTop - headBottom) * 0.64f, m, push,
                                 axis);
            }
        }
    }

    // 8. Top-tube text.
    {
        const std::optional<QString> name = designText(kit, QStringLiteral("topTubeName"));
        const auto colour = RiderKit::customColor(u"topTubeColor", kit.design);
        // A colour alone is enough to print the frame's title; a name alone gets an ink that suits
        // the top tube.
        if (name || colour) {
            // An over-long name counts as absent and falls back to the frame's name.
            const BikeDecal bitmap = src.printedText(name ? *name : f.title());
            const std::uint32_t c = colour ? *colour : ink(T);
            if (kub) {
                const Float3 G = TTR - BB;
                wrapDecal(mesh, bitmap, c, BB + G * 0.66f, G, z.sa, z.sb, 1.29f * z.sb, 0.56f * length(G), 0);
            } else {
                const Float3 G = Hp - TTR;
                wrapDecal(mesh, bitmap, c, TTR + G * 0.38f, G, z.ta, z.tb, 1.29f * z.tb, 0.56f * length(G), 0);
            }
        }
    }

    // 9. Bottle bosses.
    if (!ardix && !kub) {
        // Direction square to the down tube, so the bosses start on its surface at z.db and stand
        // out from it.
        const Float3 nn = normalize(cross(X, D));
        for (float t : {0.26f, 0.38f, 0.5f}) {
            const Float3 c = dStart + D * t + nn * z.db;
            addCappedCylinder(mesh, 0x252C39, 6, c, c + nn * 0.005f, 0.0045f, X);
        }
    }

    // 10. Fork blades, stays, dropouts, per side.
    const std::optional<QString> fork = designValue(kit, QStringLiteral("fork"));
    float fa = z.fa, fb = z.fb;
    bool curved = false;
    const bool suspension = fork && *fork == u"Suspension";
    // An unset fork follows the frame. A named one replaces the blade sizes, and only Curved steel
    // then keeps the curve; an unknown name gives straight blades in the frame's sizes.
    if (!fork)
        curved = f == ClubBike::retro || f == ClubBike::intec;
    else if (*fork == u"Aero blade")
        fa = 0.017f, fb = 0.048f;
    else if (*fork == u"Tapered")
        fa = 0.019f, fb = 0.029f;
    else if (*fork == u"Curved steel")
        fa = 0.012f, fb = 0.014f, curved = true;
    else if (suspension)
        fa = 0.016f, fb = 0.016f;
    const Float3 e = normalize(TTR - BB);
    for (float s : {-1.0f, 1.0f}) {
        const Float3 O = frontAxle + X * (0.053f * s);
        const Float3 U = headBottom + X * (0.019f * s);
        // A curved blade stops short of the axle at V, and the bend below completes it.
        const Float3 V = curved ? O + Float3{0, 0.062f, 0.042f} : O;
        mesh.addLathe(pt.fork, {{-0.03f, fa, fb}, {0.09f, 1.08f * fa, fb}, {0.35f, 0.92f * fa, 0.94f * fb}, {1, 0.73f * fa, 0.58f * fb}},
                      10, U, V, Y);
        if (curved) {
            Float3 prev = V;
            for (int k = 1; k <= 9; ++k) {
                // The control points make the bend leave V straight down and arrive at the axle
                // along z. Nine short tubes follow it.
                const Float3 p = bezier(V, V - Y * 0.04f, O + Z * 0.033f, O, float(k) / 9.0f);
                const Float3 d = p - prev;
                if (dot(d, d) > 1e-10f)
                    mesh.addLathe(pt.fork, {{0, 0.009f, 0.009f}, {1, 0.009f, 0.009f}}, 6, prev, p, X);
                prev = p;
            }
        }
        // The lower leg begins at 0.46, before the inner tube ends at 0.48, and the dark seal from
        // 0.43 to 0.49 hides the joint.
        if (suspension) {
            mesh.addLathe(metal(0xB5C3C9), {{0.16f, 0.018f, 0.018f}, {0.48f, 0.018f, 0.018f}}, 12, U, V, Y);
            mesh.addLathe(pt.fork, {{0.46f, 0.023f, 0.023f}, {1, 0.019f, 0.019f}}, 12, U, V, Y);
            mesh.addLathe(0x12161F, {{0.43f, 0.024f, 0.024f}, {0.49f, 0.024f, 0.024f}}, 12, U, V, Y);
        }
        if (Pat && *Pat != u"Solid") {
            // The bands must clear what lies under them. On a suspension fork that is the inner
            // tube of radius 0.018, and 1.24 * 0.016 is 0.0198.
            const float m = suspension ? 1.24f : 1.08f;
            for (float t : {0.23f, 0.31f})
                mesh.addLathe(A, {{t, m * fa, m * fb}, {t + 0.045f, m * fa, m * fb}}, 10, U, V, X);
        } else if (S && (f == ClubBike::retro || f == ClubBike::ajcpt3 || ardix)) {
            const std::uint32_t band = f == ClubBike::retro ? metal(0xB5C3C9) : f == ClubBike::ajcpt3 ? 0x2D65A2u : 0x171F2Du;
            mesh.addLathe(band, {{0.13f, 1.08f * fa, 1.05f * fb}, {0.22f, 1.04f * fa, 1.02f * fb}}, 10, U, V, Y);
        }
        // Seat stay.
        const Float3 R = rearAxle + X * (0.066f * s);
        // The stays start z.q down the seat tube from its top joint, on its side surface, and end
        // at the rear axle.
        const Float3 stayTop = TTR - e * z.q + X * (0.68f * z.sa * s);
        mesh.addLathe(F, {{0, z.rs, 1.35f * z.rs}, {0.38f, z.rs, 1.15f * z.rs}, {1, 0.86f * z.rs, z.rs}}, 8, stayTop, R, Y);
        // Chainstay.
        const Float3 csStart = BB + X * (0.027f * s);
        const std::uint32_t cs = (Pat && *Pat == u"Split") ? A : (S && f == ClubBike::retro) ? metal(0xB5C3C9) : F;
        mesh.addLathe(cs, {{0, 1.3f * z.rs, 1.95f * z.rs}, {0.33f, z.rs, 1.35f * z.rs}, {1, z.rs, 1.08f * z.rs}}, 8,
                      csStart, R, Y);
        // The chainstay guard goes on the +x side only, where the chain rings are, and only on
        // frames with thick enough tubes.
        if (s > 0 && f.tubeThickness() > 0.035f && !f.isSpecialCrankFrame()) {
            mesh.addLathe(0x252C39, {{0.31f, z.rs, 1.3f * z.rs}, {0.34f, 1.18f * z.rs, 1.62f * z.rs},
                                     {0.82f, 1.13f * z.rs, 1.36f * z.rs}, {0.85f, 1.02f * z.rs, 1.16f * z.rs}},
                          8, csStart, R, Y);
            for (int i = 0; i < 6; ++i) {
                const float t = 0.38f + 0.068f * float(i);
                // The studs sink towards the axle as the guard gets thinner: the factor on z.rs
                // goes from about 1.48 at t = 0.38 to 1.38 at t = 0.72.
                const Float3 c = csStart + (R - csStart) * t + Y * (z.rs * (1.6f - 0.31f * t));
                addCappedCylinder(mesh, 0x12161F, 5, c - X * 0.008f, c + X * 0.008f, 0.0036f, X);
            }
        }
        // Rear and front axle ends get the same pair of discs; the dark one is narrower but
        // longer, so it shows as a centre on both faces.
        for (Float3 pnt : {R, O}) {
            addCappedCylinder(mesh, F, 12, pnt - X * 0.008f, pnt + X * 0.008f, 0.015f, X);
            addCappedCylinder(mesh, 0x252C39, 10, pnt - X * 0.011f, pnt + X * 0.011f, 0.008f, X);
        }
        if (f == ClubBike::backroadAL)
            for (float t : {0.29f, 0.45f, 0.61f})
                mesh.addEllipsoid(metal(0xB5C3C9), 6, 4, U + (V - U) * t + X * (s * fa), {0.004f, 0.004f, 0.004f});
    }

    // 11. Fork crown; 12. headset cap.
    addCappedCylinder(mesh, pt.fork, 10, headBottom - X * 0.024f, headBottom + X * 0.024f, z.crown, X);
    addCappedCylinder(mesh, 0x12161F, 12, headTop, headTop + Y * 0.018f, 0.026f, X);

    // 13. ardixRide crank covers.
    if (ardix)
        for (float s : {-1.0f, 1.0f}) {
            const Float3 p = BB + Float3{0.044f * s, 0.016f, 0.13f};
            addCappedCylinder(mesh, 0xFF6911, 12, p, p + X * (0.021f * s), 0.025f, X);
        }

    // 14. Stock retro rings on the top tube.
    if (S && f == ClubBike::retro) {
        // The rings are placed by fraction of the tube's length, but their width is a fixed 0.016,
        // so it does not change with frame size.
        const Float3 L = Hp - TTR;
        const Float3 l = normalize(L);
        const float ts[] = {0.29f, 0.354f, 0.418f};
        const std::uint32_t cs[] = {0xE45263, 0xEED465, 0x71D2EF};
        for (int j = 0; j < 3; ++j) {
            const Float3 a = TTR + L * ts[j];
            mesh.addLathe(cs[j], {{0, 0.0145f, 0.0145f}, {1, 0.0145f, 0.0145f}}, 10, a, a + l * 0.016f, X);
        }
    }

    // 15. Frame-kind bands on the seat tube.
    if (kit.bike != RiderKit::Frame::road) {
        // count stays 0 for a frame kind without a case, and then no band is drawn.
        int count = 0;
        float t0 = 0, w = 0;
        switch (kit.bike) {
        case RiderKit::Frame::classic: count = 2, t0 = 0.76f, w = 0.025f; break;
        case RiderKit::Frame::aero: count = 1, t0 = 0.03f, w = 0.22f; break;
        case RiderKit::Frame::blade: count = 3, t0 = 0.66f, w = 0.035f; break;
        case RiderKit::Frame::chrono: count = 5, t0 = 0.27f, w = 0.055f; break;
        default: break;
        }
        for (int i = 0; i < count; ++i) {
            // Bands start 1.37 widths apart, leaving a gap of 0.37 width. For chrono, five bands
            // run from 0.27 to about 0.63 of the seat tube.
            const float t = t0 + 1.37f * w * float(i);
            // Even bands use the jersey colour unless it equals the frame's, in which case the
            // contrast ink keeps them visible.
            const std::uint32_t c = i % 2 == 0 ? (J == F ? K : J) : K;
            mesh.addLathe(c, {{t, z.sa + 0.001f, z.sb + 0.002f}, {t + w, z.sa + 0.001f, z.sb + 0.002f}}, 12, BB, TTR, X);
        }
    }
}

} // namespace pm::BikeMesh

/*
 * Derives a bike's mass, rotating mass, drivetrain efficiency and tyre coefficients from a
 * per-frame table and the choices in the rider's kit. bikePhysicsProfile drives the flow: it
 * settles the frame, gets one tyre for the stock bike and one for the bike in use, then prices
 * front and rear wheels for both. Tyres come first because wheelPhysics takes their width and mass
 * as input. A design key that is absent falls back to the frame's table row where the row has a
 * figure for it. The table is constant and no state is kept between calls.
 */
#include "ride/BikePhysicsProfile.h"

#include "ride/Numeric.h"

#include <array>

namespace pm {

namespace {

struct FrameRow
{
    double base;
    int tyre;
    float rim;
    bool classic;
    double drivetrain;
    double bottles, bag, guards, computer;
};

const FrameRow &row(ClubBike frame)
{
    // Rows are found by position, so their order must follow ClubBike's index. A missing row would
    // still compile and leave an all-zero frame at the end.
    static const std::array<FrameRow, ClubBike::count> rows = {{
        {8.5, 40, 0.044f, false, 0.975, 1.1, 0.35, 0, 0.1},  // terraRace
        {10.1, 28, 0.023f, true, 0.975, 1.1, 0.5, 0.45, 0},  // stahlmaschine
        {8.4, 40, 0.058f, false, 0.975, 1.1, 0, 0, 0.1},     // brff
        {9.8, 42, 0.029f, false, 0.975, 1.1, 0, 0, 0},       // backroadAL
        {10.4, 25, 0.023f, true, 0.975, 0, 0, 0, 0},         // retro
        {9.5, 32, 0.052f, false, 0.975, 1.1, 0, 0, 0.1},     // falkner
        {10.9, 46, 0.020f, false, 0.975, 1.1, 0, 0, 0},      // lavender
        {12.5, 46, 0.020f, true, 0.98, 0, 0, 0.45, 0},       // muellrad
        {8.8, 28, 0.044f, false, 0.975, 0, 0, 0, 0.1},       // ajcpt3
        {8.8, 28, 0.029f, false, 0.975, 0.55, 0, 0, 0.1},    // vanyon
        {8.1, 32, 0.020f, false, 0.975, 0.55, 0, 0, 0},      // huso
        {9.0, 66, 0.020f, true, 0.98, 0, 0, 0, 0},           // kubikes
        {10.5, 28, 0.068f, false, 0.98, 0, 0, 0, 0},         // ardixRide
        {13.0, 36, 0.020f, true, 0.975, 1.1, 2.5, 0.45, 0},  // intec
    }};
    return rows[static_cast<size_t>(frame.index())];
}

// No design, an empty design and a missing key all come back as absent, which callers take as "use
// the stock figure". A key with unknown text is returned as it stands and does not bring the stock
// figure back.
std::optional<QString> value(const std::optional<DesignDictionary> &design, const char *key)
{
    if (!design || design->isEmpty())
        return std::nullopt;
    const auto it = design->constFind(QString::fromLatin1(key));
    if (it == design->constEnd())
        return std::nullopt;
    return *it;
}

double defaultSpokeMass(ClubBike frame, WheelSide side, bool classic)
{
    // Classic wheels are decided before the frame, so retro's front wheel gets 0.16 while classic
    // and 0.10 once a wheel choice has cleared the flag.
    if (classic)
        return 0.16;
    if (side == WheelSide::front
        && (frame == ClubBike::retro || frame == ClubBike::huso || frame == ClubBike::kubikes
            || frame == ClubBike::ardixRide))
        return 0.10;
    return 0.12;
}

} // namespace

double frameBaseMass(ClubBike frame) { return row(frame).base; }
int stockTyreMillimetres(ClubBike frame) { return row(frame).tyre; }
float stockRimDepth(ClubBike frame) { return row(frame).rim; }
bool hasClassicWheels(ClubBike frame) { return row(frame).classic; }
double drivetrainEfficiency(ClubBike frame) { return row(frame).drivetrain; }

TyreProfile tyreProfile(ClubBike frame, const std::optional<BikeTyre> &tyre)
{
    // BikeTyre widths are scaled from metres to millimetres here, because the bands below compare
    // whole millimetres.
    const double width = tyre ? static_cast<double>(tyre->width) * 1000 : static_cast<double>(row(frame).tyre);
    const auto mm = numeric::rounded(width, row(frame).tyre, 0, 10000);
    // Without a chosen tyre the width decides: a stock 40 mm tyre counts as knobby, a 36 mm one
    // does not.
    const bool knobby = tyre ? tyre->knobby : mm > 37;
    TyreProfile p;
    p.tyreWidth = static_cast<double>(mm) / 1000;
    // The braces fill TyreProfile by position: width, mass, then paved, hardpack and loose
    // coefficients. Reordering its fields would silently swap these numbers. A stock 40 mm tyre
    // ends in the first knobby band with 0.52 kg.
    if (!knobby) {
        if (mm < 29)
            p = {p.tyreWidth, 0.32, 0.004, 0.010, 0.026};
        else if (mm <= 32)
            p = {p.tyreWidth, 0.36, 0.004, 0.0085, 0.022};
        else
            p = {p.tyreWidth, 0.44, 0.005, 0.008, 0.019};
    } else {
        if (mm < 43)
            p = {p.tyreWidth, 0.52, 0.0055, 0.007, 0.016};
        else if (mm <= 48)
            p = {p.tyreWidth, 0.63, 0.0065, 0.007, 0.013};
        else
            p = {p.tyreWidth, 0.85, 0.008, 0.009, 0.012};
    }
    return p;
}

double extrasMass(ClubBike frame, const std::optional<DesignDictionary> &design)
{
    const FrameRow &r = row(frame);
    // Each part is decided on its own, so a design may override one and leave the rest stock. For
    // stahlmaschine no design gives 1.1 + 0.5 + 0.45 = 2.05 kg, and "bottles" set to "Single"
    // gives 1.5 kg.
    double mass = 0;
    if (const auto v = value(design, "bottles"))
        mass += *v == QLatin1String("Single") ? 0.55 : (*v == QLatin1String("Double") ? 1.1 : 0.0);
    else
        mass += r.bottles;
    if (const auto v = value(design, "bag")) {
        if (*v == QLatin1String("Panniers"))
            mass += 2.5;
        else if (*v == QLatin1String("Frame bag") || *v == QLatin1String("Bar bag"))
            mass += 0.5;
        else if (*v == QLatin1String("Saddle roll"))
            mass += 0.35;
    } else {
        mass += r.bag;
    }
    if (const auto v = value(design, "guards"))
        mass += *v == QLatin1String("Full") ? 0.45 : (*v == QLatin1String("Clip-on") ? 0.2 : 0.0);
    else
        mass += r.guards;
    // Here unknown text counts as a computer fitted, whereas unknown bottles, bags or guards add
    // nothing.
    if (const auto v = value(design, "computer"))
        mass += *v == QLatin1String("None") ? 0.0 : 0.1;
    else
        mass += r.computer;
    // Lights and fork have no column in the table, so an absent key adds nothing.
    if (const auto v = value(design, "lights"))
        mass += *v == QLatin1String("Front and rear") ? 0.2 : (*v == QLatin1String("None") ? 0.0 : 0.1);
    if (const auto v = value(design, "fork"))
        mass += *v == QLatin1String("Suspension") ? 0.8 : 0.0;
    return mass;
}

WheelPhysics wheelPhysics(ClubBike frame, const RiderKit *kit, WheelSide side, double w, double t)
{
    const bool rear = side == WheelSide::rear;
    const FrameRow &r = row(frame);
    bool classic = r.classic;
    bool disc = rear && frame == ClubBike::ardixRide;
    bool bladed = false;
    double depth = static_cast<double>(r.rim);
    // These are the stock values, and they stand when kit is null.
    double spokes = defaultSpokeMass(frame, side, classic);
    if (kit) {
        // A rim named by the design wins over kit->wheels, which counts only while factoryWheels
        // is absent or false. Otherwise the stock rim stays.
        const std::optional<BikeRim> rim = BikeRim::forDesign(rear, kit->design);
        if (rim) {
            classic = false;
            disc = rear && rim->disc;
            bladed = rim->blades > 0;
            depth = static_cast<double>(rear ? rim->rear : rim->front);
        } else if (!kit->factoryWheels.value_or(false)) {
            switch (kit->wheels) {
            case RiderKit::Wheels::light: depth = 0.023; break;
            case RiderKit::Wheels::deep: depth = 0.061; break;
            case RiderKit::Wheels::tri:
            case RiderKit::Wheels::disc: depth = 0.052; break;
            }
            classic = false;
            // Only the rear wheel can be a disc. With the disc choice the front wheel is still
            // marked bladed and gets the 0.24 hub figure below.
            disc = rear && kit->wheels == RiderKit::Wheels::disc;
            bladed = kit->wheels == RiderKit::Wheels::tri || kit->wheels == RiderKit::Wheels::disc;
        }
        // Worked out again because the branches above may have cleared classic: stahlmaschine
        // drops from 0.16 to 0.12. A known "spokes" text then overrides it, though the figure has
        // no effect on disc or bladed wheels.
        spokes = defaultSpokeMass(frame, side, classic);
        if (const auto choice = value(kit->design, "spokes")) {
            if (*choice == QLatin1String("Classic 32"))
                spokes = 0.16;
            else if (*choice == QLatin1String("Aero"))
                spokes = 0.10;
            else if (*choice == QLatin1String("Radial 18"))
                spokes = 0.09;
            else if (*choice == QLatin1String("Paired 24"))
                spokes = 0.12;
            else if (*choice == QLatin1String("Carbon 16"))
                spokes = 0.08;
        }
    }
    // Rim mass grows with depth in metres: 0.044 gives 0.432 kg. A stock terraRace front wheel
    // thus weighs 0.12 + 0.432 + 0.52 = 1.072 kg.
    const double rim = classic ? 0.52 : 3 * depth + 0.3;
    const double hub = disc ? 0.35 : (bladed ? 0.24 : spokes);
    const double k = frame == ClubBike::kubikes ? 0.7 : 1.0;
    const double R = static_cast<double>(frame.frameGeometry().wheelRadius);
    // Three radii follow, measured inwards from the outer edge: where the tyre's mass sits, the
    // middle of the rim's depth, and the rim's inner edge, where spokes or disc end. All lengths
    // must share one unit.
    const double rTyre = R - 0.45 * w;
    const double rRim = R - 0.9 * w - 0.5 * depth;
    const double reach = R - 0.9 * w - depth;
    // Divisor of the moment of inertia: m·r²/2 for a solid disc, m·r²/3 for spokes or blades taken
    // as rods from the centre.
    const double n = disc ? 2 : 3;
    WheelPhysics wheel;
    wheel.mass = k * (hub + rim + t);
    // Dividing the inertia by R² turns it into the mass that would resist spin-up equally at the
    // outer radius, so R must not be zero.
    wheel.rotatingMass = k * (hub * reach * reach / n + t * rTyre * rTyre + rim * rRim * rRim) / (R * R);
    return wheel;
}

BikePhysicsProfile bikePhysicsProfile(const RiderKit &kit)
{
    const ClubBike frame = kit.clubBikeOrDefault();
    const TyreProfile stock = tyreProfile(frame, std::nullopt);
    const TyreProfile inUse = tyreProfile(frame, BikeTyre::forDesign(kit.design));
    const WheelPhysics frontStock = wheelPhysics(frame, nullptr, WheelSide::front, stock.tyreWidth, stock.tyreMass);
    const WheelPhysics rearStock = wheelPhysics(frame, nullptr, WheelSide::rear, stock.tyreWidth, stock.tyreMass);
    const WheelPhysics front = wheelPhysics(frame, &kit, WheelSide::front, inUse.tyreWidth, inUse.tyreMass);
    const WheelPhysics rear = wheelPhysics(frame, &kit, WheelSide::rear, inUse.tyreWidth, inUse.tyreMass);
    BikePhysicsProfile p;
    // Only the difference from the stock wheels is added, so the base mass has to include them
    // already. Light wheels on terraRace with its stock tyres change the rim depth from 0.044 to
    // 0.023 and save 0.063 kg each, 0.126 kg in total.
    p.mass = frameBaseMass(frame) + extrasMass(frame, kit.design) + (front.mass - frontStock.mass)
             + (rear.mass - rearStock.mass);
    // Unlike the mass above, this is the full figure of both wheels, not a difference from stock.
    p.rotatingMass = front.rotatingMass + rear.rotatingMass;
    p.drivetrain = drivetrainEfficiency(frame);
    p.tyreWidth = inUse.tyreWidth;
    p.tyreMass = inUse.tyreMass;
    p.crrPaved = inUse.crrPaved;
    p.crrHardpack = inUse.crrHardpack;
    p.crrLoose = inUse.crrLoose;
    return p;
}

bool hasFlatBars(const std::optional<DesignDictionary> &design, const std::optional<ClubBike> &frame)
{
    // Any "bars" text settles the answer, so a value other than "Flat" gives false even for
    // kubikes.
    if (const auto bars = value(design, "bars"))
        return *bars == QLatin1String("Flat");
    const ClubBike f = frame.value_or(ClubBike::terraRace);
    return f == ClubBike::kubikes || f == ClubBike::muellrad;
}

} // namespace pm

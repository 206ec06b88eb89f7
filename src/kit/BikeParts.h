#pragma once

#include "kit/DesignField.h"
#include "kit/RiderKit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace pm {

// The bike design dictionary: design field keys to string values.
using DesignDictionary = RiderKit::Design;

// The 54 bike design fields in catalogue order, built once.
// Each entry has empty `levels` and no `read`/`write`: the value lives in the kit's design
// dictionary under `key`.
const QList<DesignField> &bikeDesignFields();

// A wheel catalogue row.
struct BikeRim
{
    QString name;
    QString word;
    float front = 0;  // rim depth as a front wheel, m
    float rear = 0;   // rim depth as a rear wheel, m
    float width = 0;  // m
    float scallop = 0;
    int blades = 0;
    bool disc = false;
    int marks = 0;
    float slant = 0;
    std::uint32_t tint = 0;

    static const QList<BikeRim> &catalogue();
    // The wheel named under "rearWheel" or "frontWheel"; any row matches, a disc included.
    static std::optional<BikeRim> forDesign(bool rear, const std::optional<DesignDictionary> &design);
};

// A tyre catalogue row.
struct BikeTyre
{
    QString name;
    QString word;
    float width = 0; // m
    std::uint32_t wall = 0;
    std::uint32_t logo = 0;
    bool knobby = false;

    static const QList<BikeTyre> &catalogue();
    static std::optional<BikeTyre> forDesign(const std::optional<DesignDictionary> &design);
};

// A groupset catalogue row.
struct BikeGroupset
{
    QString name;
    QString word;
    int arms = 0;
    int cogs = 0;
    std::uint32_t color = 0;
    std::uint32_t spider = 0;
    bool wide = false;
    bool single = false;

    static const QList<BikeGroupset> &catalogue();
    // The value under `key`, or under "groupset" when that key is absent.
    static std::optional<BikeGroupset> forDesign(const QString &key, const std::optional<DesignDictionary> &design);
};

} // namespace pm

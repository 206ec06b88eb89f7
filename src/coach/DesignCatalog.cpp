/*
 * Gives the design tools their catalogue: the garage's own, or one put in its place through
 * install().
 */
#include "coach/DesignCatalog.h"

#include "kit/DesignFieldCatalogue.h"

#include <atomic>

namespace pm::coach {

namespace {
const GarageDesignCatalog garage;
std::atomic<const DesignCatalog *> installed{nullptr};
} // namespace

const DesignCatalog &DesignCatalog::current()
{
    // The pointer is loaded once, so a concurrent install() cannot change it between the test and
    // the use.
    const DesignCatalog *catalog = installed.load();
    return catalog ? *catalog : garage;
}

void DesignCatalog::install(const DesignCatalog *catalog)
{
    installed.store(catalog);
}

QStringList GarageDesignCatalog::presetNames() const
{
    return DesignFieldCatalogue::presets().keys(); // sorted: the map's key order
}

QJsonArray GarageDesignCatalog::catalogDescription(const std::optional<QString> &section, int level) const
{
    return DesignFieldCatalogue::catalogDescription(section, level);
}

} // namespace pm::coach

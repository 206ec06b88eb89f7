#include "coach/DesignCatalog.h"

#include <atomic>

namespace pm::coach {

namespace {
const StandInDesignCatalog standIn;
std::atomic<const DesignCatalog *> installed{nullptr};
} // namespace

const DesignCatalog &DesignCatalog::current()
{
    const DesignCatalog *catalog = installed.load();
    return catalog ? *catalog : standIn;
}

void DesignCatalog::install(const DesignCatalog *catalog)
{
    installed.store(catalog);
}

QStringList StandInDesignCatalog::presetNames() const
{
    return {QStringLiteral("Apex"), QStringLiteral("Aurora"), QStringLiteral("Sunset")};
}

QJsonArray StandInDesignCatalog::catalogDescription(const std::optional<QString> &, int) const
{
    return {};
}

} // namespace pm::coach

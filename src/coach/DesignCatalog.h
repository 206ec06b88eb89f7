#pragma once

#include <QJsonArray>
#include <QStringList>

#include <optional>

namespace pm::coach {

// What the design tools need of the garage's design catalogue: the built-in look names (for the
// "preset" schema) and the description of the editable fields (for designer_catalog).
class DesignCatalog
{
public:
    virtual ~DesignCatalog() = default;

    // Names of the catalogue's built-in looks, sorted.
    virtual QStringList presetNames() const = 0;
    // One record per editable field of `section` ("jersey", "rider", "bike"; all three when none).
    virtual QJsonArray catalogDescription(const std::optional<QString> &section, int level) const = 0;

    // The catalogue in use: the garage's design field catalogue unless another was installed.
    static const DesignCatalog &current();
    // Installs `catalog` (not owned; must outlive its use). nullptr restores the garage's.
    static void install(const DesignCatalog *catalog);
};

// The garage's design field catalogue: its preset looks and its field descriptions.
class GarageDesignCatalog final : public DesignCatalog
{
public:
    QStringList presetNames() const override;
    QJsonArray catalogDescription(const std::optional<QString> &section, int level) const override;
};

} // namespace pm::coach

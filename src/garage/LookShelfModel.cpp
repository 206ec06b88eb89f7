/*
 * Connects the look shelf's rules to QML and to the garage's draft. Loading writes straight into
 * the draft through the kit, while saving and deleting only call the host's functions; the saved
 * list changes when setLooks brings the looks back. The typed name is kept here, and the save
 * label and save test are worked out from it on each read.
 */
#include "garage/LookShelfModel.h"

#include "garage/KitDraftModel.h"
#include "kit/DesignFieldCatalogue.h"

#include <QColor>

namespace pm {

LookShelfModel::LookShelfModel(QObject *parent)
    : QObject(parent)
{
    QList<QVariantMap> presets;
    for (const lookshelf::PresetRow &row : lookshelf::presetRows()) {
        QVariantMap preset = KitDraftModel::styleRow(row.name);
        preset.insert("frontWheel", row.frontWheel);
        presets << preset;
    }
    m_presets.setRows(presets);
}

void LookShelfModel::setKit(KitDraftModel *kit)
{
    if (m_kit == kit)
        return;
    m_kit = kit;
    emit changed();
}

void LookShelfModel::setLooks(const std::optional<lookshelf::Looks> &looks)
{
    m_looks = looks;
    QList<QVariantMap> rows;
    for (const lookshelf::SavedRow &row : lookshelf::savedRows(m_looks))
        rows << QVariantMap{{"name", row.name}, {"jersey", QColor::fromRgb(QRgb(0xFF000000u | row.jersey))},
                            {"frameTitle", row.frameTitle}, {"deleteLabel", QStringLiteral("Delete ") + row.name}};
    m_saved.setRows(rows);
    // The save label and the list height both read m_looks, so bindings to them must run again.
    emit changed();
}

void LookShelfModel::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit changed();
}

void LookShelfModel::loadPreset(const QString &name)
{
    if (!m_kit)
        return;
    const auto next = lookshelf::loadPreset(name, m_kit->draft());
    if (!next)
        return;
    m_kit->setDraft(*next);
    emit dismissRequested();
}

void LookShelfModel::loadSaved(const QString &name)
{
    // The contains test matters because value() would give a default kit for a missing name, which
    // would then replace the draft.
    if (!m_kit || !m_looks || !m_looks->contains(name))
        return;
    m_kit->setDraft(m_looks->value(name));
    emit dismissRequested();
}

void LookShelfModel::save()
{
    if (!m_kit || !canSave() || !saveLooks)
        return;
    // A failed save keeps the typed name, so the rider can try again without retyping it.
    if (saveLooks(lookshelf::withLook(m_looks, m_name, m_kit->draft())))
        setName(QString());
}

void LookShelfModel::remove(const QString &name)
{
    if (removeLook)
        removeLook(name);
}

} // namespace pm

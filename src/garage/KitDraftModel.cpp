/*
 * Turns the garage's draft kit into data QML can bind to, and turns edits into new drafts. A field
 * edit looks its field up by key, asks the design helpers for a changed kit and hands it to
 * setDraft, which stores it and emits changed. Each DesignRowModel listens to that signal and
 * pulls its row again with row(), so values flow one way and no row keeps an edit of its own. The
 * frame cells depend on the draft alone and are rebuilt with it.
 */
#include "garage/KitDraftModel.h"

#include "garage/DesignRows.h"
#include "garage/FramePicker.h"
#include "garage/GarageTexts.h"
#include "kit/DesignFieldCatalogue.h"

#include <algorithm>

namespace pm {

namespace {

// The pointer leads into the catalogue's own index and is nullptr for an unknown key, which each
// caller tests before use.
const DesignField *fieldOf(const QString &key)
{
    const auto it = DesignFieldCatalogue::index().constFind(key);
    return it == DesignFieldCatalogue::index().cend() ? nullptr : &*it;
}

QColor colourOf(std::uint32_t rgb) { return QColor::fromRgb(QRgb(0xFF000000u | rgb)); }

// The editor of each kind of field. The switch names each kind, without a default: a kind added
// to the design catalogue does not build until it has its editor here (base/EnumTable.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
DesignRowKind rowKind(DesignField::Kind kind)
{
    switch (kind) {
    case DesignField::Kind::color: return DesignRowKind::Color;
    case DesignField::Kind::choice: return DesignRowKind::Choice;
    case DesignField::Kind::text: return DesignRowKind::Text;
    case DesignField::Kind::logo: return DesignRowKind::Logo;
    }
    return DesignRowKind::None;
}
#pragma GCC diagnostic pop

} // namespace

KitDraftModel::KitDraftModel(QObject *parent)
    : QObject(parent)
{
    QList<QVariantMap> styles;
    for (const QString &preset : presetNames())
        styles << styleRow(preset);
    m_styles.setRows(styles);
    updateFrameCells();
}

void KitDraftModel::setDraft(const RiderKit &kit)
{
    // An equal kit stops here, so an edit that changes nothing causes no rebuild and no signal.
    if (kit == m_draft)
        return;
    m_draft = kit;
    // The cells come before the signal, so a listener to changed already finds them matching the
    // new draft.
    updateFrameCells();
    emit changed();
}

void KitDraftModel::setLevel(int level)
{
    if (level == m_level)
        return;
    // The level only affects the marks in a choice's menu, so the frame cells stay as they are;
    // the signal makes the rows ask for their menus again.
    m_level = level;
    emit changed();
}

QStringList KitDraftModel::presetNames() { return DesignFieldCatalogue::presets().keys(); }

QVariantMap KitDraftModel::styleRow(const QString &preset)
{
    const RiderKit::Design design = DesignFieldCatalogue::presets().value(preset);
    auto stripe = [&](const char *key) { return colourOf(designrow::stripeColor(design, QString::fromLatin1(key))); };
    return {{"name", preset}, {"jersey", stripe("jerseyColor")}, {"graphic", stripe("graphicColor")},
            {"accent", stripe("accentColor")}};
}

QStringList KitDraftModel::fieldKeys(const QString &section) const
{
    // The section's position in sectionNames also selects its entry in both field arrays, so the
    // three must share one order. indexOf gives -1 for an unknown section, which returns an empty
    // list.
    const int i = int(DesignFieldCatalogue::sectionNames().indexOf(section));
    QStringList keys;
    if (i < 0)
        return keys;
    for (const DesignField &f : DesignFieldCatalogue::enumerationFields()[std::size_t(i)])
        keys << f.key;
    for (const DesignField &f : DesignFieldCatalogue::partFields()[std::size_t(i)])
        keys << f.key;
    return keys;
}

DesignRowView KitDraftModel::row(const QString &key) const
{
    using namespace designrow;
    DesignRowView out;
    const DesignField *f = fieldOf(key);
    if (!f)
        return out;
    const QString value = currentValue(*f, m_draft);
    // An empty value stands for a field left at its default; reset() writes the same empty string.
    const bool custom = !value.isEmpty();
    DesignRowValue &row = out.value;
    row.key = f->key;
    row.label = f->label;
    row.kind = rowKind(f->kind);
    row.value = value;
    row.customised = custom;
    row.resetHelp = resetHelp(f->label);
    row.resetName = resetAccessibleName(f->label);
    switch (f->kind) {
    case DesignField::Kind::color: {
        const std::uint32_t current = currentColor(*f, m_draft);
        row.color = colourOf(current);
        row.hexButton = custom ? value : garagetext::autoText;
        // A swatch is ringed only for a customised field: a default that happens to equal a
        // swatch's colour leaves it without a ring.
        for (std::uint32_t s : swatches(f->key))
            out.swatches << QVariantMap{{"color", colourOf(s)}, {"hex", hexText(s)}, {"ringed", custom && current == s},
                                        {"name", f->label + QLatin1Char(' ') + hexText(s)}};
        break;
    }
    case DesignField::Kind::choice: {
        row.title = optionTitle(*f, value);
        if (const auto swatch = faceSwatch(*f, m_draft)) {
            row.hasFaceSwatch = true;
            row.faceSwatch = colourOf(*swatch);
        }
        for (const MenuItem &item : menuItems(*f, m_draft, m_level)) {
            const QString mark = item.mark == MenuItem::Mark::check ? QStringLiteral("checkmark")
                               : item.mark == MenuItem::Mark::lock  ? QStringLiteral("lock.fill")
                                                                    : QString();
            out.items << QVariantMap{{"value", item.value}, {"text", item.text}, {"symbol", mark}};
        }
        break;
    }
    case DesignField::Kind::text:
        break;
    case DesignField::Kind::logo:
        row.logoText = logoText(value);
        break;
    }
    return out;
}

bool KitDraftModel::setValue(const QString &key, const QString &value)
{
    const DesignField *f = fieldOf(key);
    if (!f)
        return false;
    const auto next = designrow::setValue(*f, m_draft, value);
    if (!next)
        return false;
    setDraft(*next);
    return true;
}

QString KitDraftModel::hexStart(const QString &key) const
{
    const DesignField *f = fieldOf(key);
    return f ? designrow::hexText(designrow::currentColor(*f, m_draft)) : QString();
}

bool KitDraftModel::canApplyHex(const QString &key, const QString &typed) const
{
    const DesignField *f = fieldOf(key);
    return f && designrow::canApplyHex(*f, typed);
}

bool KitDraftModel::applyHex(const QString &key, const QString &typed)
{
    // The test comes first so that hexToApply sees only text the field accepts.
    if (!canApplyHex(key, typed))
        return false;
    return setValue(key, designrow::hexToApply(typed));
}

bool KitDraftModel::pickColor(const QString &key, const QColor &colour)
{
    // A colour held as HSV, say, is converted first, so the components read below are RGB
    // fractions from 0 to 1.
    const QColor rgb = colour.toRgb();
    if (!rgb.isValid())
        return false;
    return setValue(key, designrow::pickedColor(rgb.redF(), rgb.greenF(), rgb.blueF()));
}

bool KitDraftModel::setText(const QString &key, const QString &typed)
{
    return setValue(key, designrow::firstCharacters(typed, designrow::textLength));
}

bool KitDraftModel::applyStyle(const QString &preset)
{
    const auto next = designrow::applyJerseyStyle(preset, m_draft);
    if (!next)
        return false;
    setDraft(*next);
    return true;
}

QString KitDraftModel::frameTitle() const { return framepicker::current(m_draft).title(); }
QString KitDraftModel::frameSubtitle() const { return framepicker::current(m_draft).subtitle(); }
bool KitDraftModel::isStock() const { return framepicker::isStock(m_draft); }

int KitDraftModel::currentFrame() const
{
    const auto &all = ClubBike::allCases();
    const auto at = std::find(all.begin(), all.end(), framepicker::current(m_draft));
    // A frame outside the list falls back to row 0; otherwise the iterator distance is the row, in
    // the same order updateFrameCells fills the cells.
    return at == all.end() ? 0 : int(at - all.begin());
}

void KitDraftModel::updateFrameCells()
{
    QList<QVariantMap> out;
    const ClubBike now = framepicker::current(m_draft);
    for (ClubBike frame : ClubBike::allCases()) {
        const std::uint32_t paint = frame.stockPaint();
        out << QVariantMap{{"key", frame.key()}, {"title", frame.title()}, {"subtitle", frame.subtitle()},
                           {"number", framepicker::number(frame)}, {"paint", colourOf(paint)},
                           {"darkNumber", framepicker::darkNumber(paint)}, {"current", frame == now}};
    }
    m_frameCells.setRows(out);
}

void KitDraftModel::chooseFrame(const QString &key)
{
    const auto frame = ClubBike::fromKey(key);
    // The current frame is left out because choosing it would put its stock parts back over the
    // rider's changes, which is restoreStock's job.
    if (!frame || *frame == framepicker::current(m_draft))
        return;
    setDraft(framepicker::choose(m_draft, *frame));
}

void KitDraftModel::restoreStock() { setDraft(framepicker::choose(m_draft, framepicker::current(m_draft))); }

DesignRowModel::DesignRowModel(QObject *parent) : QObject(parent) {}

void DesignRowModel::setKit(KitDraftModel *kit)
{
    if (m_kit == kit)
        return;
    // The old kit's signal must be cut, or its edits would keep triggering derive for a row that
    // reads the new kit.
    if (m_kit)
        disconnect(m_kit, nullptr, this, nullptr);
    m_kit = kit;
    if (kit)
        connect(kit, &KitDraftModel::changed, this, &DesignRowModel::derive);
    emit inputsChanged();
    derive();
}

void DesignRowModel::setKey(const QString &key)
{
    if (m_key == key)
        return;
    m_key = key;
    emit inputsChanged();
    derive();
}

void DesignRowModel::componentComplete()
{
    // QML clears m_complete in classBegin and then sets kit and key one by one, so derive waits
    // and runs here with both; a model made in C++ starts complete and derives at once.
    m_complete = true;
    derive();
}

void DesignRowModel::derive()
{
    if (!m_complete)
        return;
    const DesignRowView view = m_kit ? m_kit->row(m_key) : DesignRowView();
    // The lists are set before the comparison because they can change while the row's values do
    // not: a new level may alter a lock mark without touching the value.
    m_swatches.setRows(view.swatches);
    m_items.setRows(view.items);
    if (view.value == m_row)
        return;
    m_row = view.value;
    emit changed();
}

} // namespace pm

/*
 * Exposes a `BadgeStudio` to QML by forwarding each call to it. The properties that can change
 * share the one signal `changed`, so a single emit makes bindings read them all again. `open()`
 * starts a session by replacing the studio; `finish()` ends it with a text, `cancel()` without
 * one.
 */
#include "garage/BadgeStudioModel.h"

#include "garage/KitDraftModel.h"

#include <QFileInfo>
#include <QUrl>

#include <vector>

namespace pm {

// An empty studio is made at once, so the getters can dereference `m_studio` before the first
// `open()`.
BadgeStudioModel::BadgeStudioModel(QObject *parent)
    : QObject(parent)
    , m_studio(std::make_unique<BadgeStudio>(QString(), RiderKit{}))
{
}

BadgeStudioModel::~BadgeStudioModel() = default;

void BadgeStudioModel::open(const QString &current, const RiderKit &kit)
{
    // The new object drops the old stroke, eraser setting and import failure. References obtained
    // from `studio()` earlier become invalid here.
    m_studio = std::make_unique<BadgeStudio>(current, kit);
    emit changed();
}

void BadgeStudioModel::open(const QString &current, KitDraftModel *kit)
{
    // A null kit is replaced by a default one.
    open(current, kit ? kit->draft() : RiderKit{});
}

QByteArray BadgeStudioModel::work() const
{
    // One byte per cell, 0 or 1, in the size `BadgeMark` requires to draw from cells. The loop
    // relies on the studio holding 1024 cells.
    QByteArray out(1024, '\0');
    const std::vector<bool> &w = m_studio->work();
    for (int i = 0; i < 1024; ++i)
        out[i] = w[std::size_t(i)] ? 1 : 0;
    return out;
}

void BadgeStudioModel::setErasing(bool on)
{
    if (on == erasing())
        return;
    m_studio->setErasing(on);
    emit changed();
}

QStringList BadgeStudioModel::presets()
{
    QStringList out;
    for (const QString &name : KitDecal::presetNames())
        out << name;
    return out;
}

void BadgeStudioModel::choose(const QString &text)
{
    m_studio->choose(text);
    emit changed();
}

void BadgeStudioModel::paint(double x, double y)
{
    m_studio->paint(x, y);
    emit changed();
}

// No `changed` here: ending a stroke only resets the last cell, which no property shows.
void BadgeStudioModel::endStroke() { m_studio->endStroke(); }

void BadgeStudioModel::invert()
{
    m_studio->invert();
    emit changed();
}

void BadgeStudioModel::clear()
{
    m_studio->clear();
    emit changed();
}

void BadgeStudioModel::importFile(const QString &pathOrUrl)
{
    if (pathOrUrl.isEmpty())
        return;
    const QUrl url(pathOrUrl);
    const QString path = url.isLocalFile() ? url.toLocalFile() : pathOrUrl;
    const auto result = KitDecal::importImage(path);
    // Three outcomes: a decal is handed over as cells, an unreadable file is reported with its
    // name and message, and any other error goes in as an absent decal, which brings up the
    // general hint.
    if (const auto *decal = std::get_if<KitDecal>(&result))
        m_studio->imported(*decal);
    else if (const auto &error = std::get<KitDecal::ImportError>(result); error.kind == KitDecal::ImportError::Kind::unreadable)
        m_studio->unreadable(garagetext::badgeUnreadable(QFileInfo(path).fileName(), error.message));
    else
        m_studio->imported(std::nullopt);
    emit changed();
}

void BadgeStudioModel::refuseFile(const QUrl &file, bool folder, const QString &reason)
{
    // The folder case comes first and ignores the reason. The file is named only when both a name
    // and a reason exist; otherwise a fixed text is used.
    m_studio->unreadable(folder                                 ? garagetext::badgeChosenFolder
                         : reason.isEmpty() || file.fileName().isEmpty() ? garagetext::badgeChosenUnreadable
                                                                        : garagetext::badgeUnreadable(file.fileName(), reason));
    emit changed();
}

void BadgeStudioModel::finish()
{
    // Emitted before the request to close, so directly connected hosts get the text while the
    // studio is still open. An empty text means the logo is removed.
    emit applied(m_studio->finish());
    emit dismissRequested();
}

void BadgeStudioModel::cancel() { emit dismissRequested(); }

} // namespace pm

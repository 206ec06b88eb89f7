/*
 * Carries a file request from QML to the engine's picker and brings the answer back as signals.
 * The showing flag blocks a second choose() until the picker answers, and is cleared before the
 * outcome is reported, so a handler may call choose() again.
 */
#include "ui/OpenFileDialog.h"

#include "ui/FileFolders.h"
#include "ui/QmlArguments.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace pm::ui {

namespace {

// The window of the nearest item that holds `object`.
QWindow *windowOf(const QObject *object)
{
    // The dialog is no visual item itself, so the search climbs its QObject parents.
    for (const QObject *o = object; o; o = o->parent())
        if (const auto *item = qobject_cast<const QQuickItem *>(o))
            return item->window();
    return nullptr;
}

} // namespace

void OpenFileDialog::setKind(FileKind kind)
{
    if (ui::refused(kind, Q_FUNC_INFO, this) || kind == m_kind)
        return;
    m_kind = kind;
    emit requestChanged();
}

void OpenFileDialog::choose()
{
    QQmlEngine *engine = qmlEngine(this);
    if (m_showing || !engine || ui::refused(m_kind, Q_FUNC_INFO, this))
        return;
    FileFolders *folders = FileFolders::of(*engine);
    FileRequest request;
    request.title = m_title;
    request.acceptLabel = m_acceptLabel;
    request.nameFilters = m_nameFilters;
    request.folder = folders->startFolder(m_kind);
    // Set before open(), so a picker that answers at once still leaves the flag false.
    m_showing = true;
    emit showingChanged();
    // The callback copies the kind, so changing it meanwhile can't file the folder under another,
    // and guards the folder store, which may be gone by then.
    const QPointer<FileFolders> keeper(folders);
    folders->picker().open(request, windowOf(this), this, [this, keeper, kind = m_kind](const QUrl &file) {
        m_showing = false;
        emit showingChanged();
        if (file.isEmpty())
            return;
        if (const PickedFile picked = checkPickedFile(file); picked.kind != PickedFile::Kind::readable) {
            emit refused(file, picked.kind == PickedFile::Kind::folder, picked.reason);
            return;
        }
        if (keeper)
            keeper->remember(kind, file);
        emit chosen(file);
    });
}

} // namespace pm::ui

#include "ui/FileFolders.h"

#include "base/EnumTable.h"
#include "ui/DesktopFilePicker.h"
#include "ui/QmlArguments.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QSettings>
#include <QStandardPaths>

namespace pm::ui {

namespace {

// One row of the kinds' table: every kind but None has exactly one.
struct FileKindRow
{
    FileKind kind;
    // The settings key its last folder is kept under. The rider's settings hold these names:
    // they never change.
    const char *key;
    // Where the dialog opens before a folder is kept, when that folder exists (else home).
    QStandardPaths::StandardLocation first;
};

// The row of every kind. The switch names each kind, without a default: a kind added to the
// enumeration does not build until it has its row here (base/EnumTable.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
constexpr std::optional<FileKindRow> fileKindRowOf(FileKind kind)
{
    switch (kind) {
    case FileKind::None: break;
    case FileKind::Routes: return FileKindRow{kind, "fileDialogs.routesFolder", QStandardPaths::HomeLocation};
    case FileKind::Pictures: return FileKindRow{kind, "fileDialogs.picturesFolder", QStandardPaths::PicturesLocation};
    }
    return std::nullopt;
}
#pragma GCC diagnostic pop

constexpr auto fileKindRows = tableRows<FileKind, fileKindRowOf>();

// The kind's row; none for None and a value outside the enumeration.
const FileKindRow *fileKindRow(FileKind kind) { return tableRow(fileKindRows, &FileKindRow::kind, kind); }

} // namespace

QString FileFolders::key(FileKind kind)
{
    const FileKindRow *row = fileKindRow(kind);
    return row ? QString::fromLatin1(row->key) : QString();
}

FileFolders *FileFolders::of(QQmlEngine &engine)
{
    return engine.singletonInstance<FileFolders *>(qmlTypeId("Pedalmoor.Ui", 1, 0, "FileFolders"));
}

QUrl FileFolders::startFolder(FileKind kind) const
{
    if (refused(kind, Q_FUNC_INFO, this))
        return {};
    const QString last = m_settings ? m_settings->value(key(kind)).toString() : QString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return QUrl::fromLocalFile(last);
    const QString first = QStandardPaths::writableLocation(fileKindRow(kind)->first);
    if (!first.isEmpty() && QFileInfo(first).isDir())
        return QUrl::fromLocalFile(first);
    return QUrl::fromLocalFile(QDir::homePath());
}

void FileFolders::remember(FileKind kind, const QUrl &file)
{
    if (refused(kind, Q_FUNC_INFO, this) || !file.isLocalFile() || !m_settings)
        return;
    m_settings->setValue(key(kind), QFileInfo(file.toLocalFile()).absolutePath());
}

FilePicker &FileFolders::picker() const
{
    static DesktopFilePicker desktop;
    return m_picker ? *m_picker : desktop;
}

} // namespace pm::ui

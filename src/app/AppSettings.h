#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QTimer>

namespace pm::app {

// The application's names, which place its settings file: ~/.config/Rolvanter/pedalmoor.conf,
// beside the data folder Rolvanter.
inline const QString organizationName = QStringLiteral("Rolvanter");
inline const QString applicationName = QStringLiteral("pedalmoor");

// Gives the application its names. Settings that an earlier version wrote without an
// organization ("~/.config/Unknown Organization/pedalmoor.conf") are moved into the new file
// once, while that file does not exist yet; the old file is removed after a successful copy.
// A settings file that is not a regular file of at most maxSettingsBytes is never handed to
// QSettings, which would wait on a pipe for good and write over a device through a link: the
// settings of this run then live in a private temporary folder, and unusableSettingsFile()
// names the file, which stays as it is.
void useSettingsFolder();

// The settings file useSettingsFolder found unusable; empty when there is none.
QString unusableSettingsFile();

// A settings file holds a few kilobytes (the desktop HUD's layout is the largest entry).
inline constexpr qint64 maxSettingsBytes = 16 * 1024 * 1024;

// Whether the settings reach their file (a full disk, a read-only file or folder keep them in
// memory only, and they are gone at the next start). All settings objects of the program on
// the same file share its changes not yet written while one of them lives; this check's own
// object keeps them, and its sync() writes whatever any part of the program set. It checks
// after every deferred write of a settings object (QSettings writes on the event loop after a
// change) and every 30 s, for the settings written through objects that live only for the
// write. The first failure of the object's life is announced; later ones are not. A settings
// file found unusable at the start is announced at once (on the next turn of the event loop).
class SettingsCheck : public QObject
{
    Q_OBJECT

public:
    static constexpr int interval = 30000; // ms

    explicit SettingsCheck(QObject *parent = nullptr);
    ~SettingsCheck() override;

    // Writes the settings not yet written; false when they could not be written.
    bool check();

signals:
    // The settings could not be written to `fileName`: at most once.
    void failed(const QString &fileName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSettings m_settings;
    QTimer m_timer;
    bool m_queued = false;
    bool m_reported = false;
};

} // namespace pm::app

#pragma once

#include "garage/BadgeStudio.h"
#include "garage/KitDraftModel.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm {

// The logo studio for QML: opened on a logo field's current text and the draft kit; hands the
// chosen logo text to the host with `applied` and asks to be closed with `dismissRequested`.
class BadgeStudioModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray work READ work NOTIFY changed)
    Q_PROPERTY(QString selected READ selected NOTIFY changed)
    Q_PROPERTY(bool erasing READ erasing WRITE setErasing NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString finishLabel READ finishLabel NOTIFY changed)
    Q_PROPERTY(QStringList existing READ existing NOTIFY changed)
    Q_PROPERTY(QStringList presets READ presets CONSTANT)

public:
    explicit BadgeStudioModel(QObject *parent = nullptr);
    ~BadgeStudioModel() override;

    // A fresh studio for the field's current text and the kit.
    void open(const QString &current, const RiderKit &kit);
    Q_INVOKABLE void open(const QString &current, pm::KitDraftModel *kit);

    QByteArray work() const;
    QString selected() const { return m_studio->selected(); }
    bool erasing() const { return m_studio->erasing(); }
    void setErasing(bool on);
    bool failed() const { return m_studio->failed(); }
    QString hint() const { return m_studio->hint(); }
    QString finishLabel() const { return m_studio->finishLabel(); }
    QStringList existing() const { return m_studio->existing(); }
    static QStringList presets();
    const BadgeStudio &studio() const { return *m_studio; }

    Q_INVOKABLE void choose(const QString &text);
    Q_INVOKABLE void paint(double x, double y);
    Q_INVOKABLE void endStroke();
    Q_INVOKABLE void invert();
    Q_INVOKABLE void clear();
    // A picture file chosen in the open panel (a local path or file URL).
    Q_INVOKABLE void importFile(const QString &pathOrUrl);
    // What the open panel handed back is no picture file that can be read: a folder (`folder`),
    // or a file that can't be read (why: `reason`, empty when there is none to give). The import
    // failed, and the hint says why, naming the file.
    Q_INVOKABLE void refuseFile(const QUrl &file, bool folder, const QString &reason);
    Q_INVOKABLE void finish();
    Q_INVOKABLE void cancel();

signals:
    void changed();
    void applied(const QString &text);
    void dismissRequested();

private:
    std::unique_ptr<BadgeStudio> m_studio;
};

} // namespace pm

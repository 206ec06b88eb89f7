#pragma once

#include "base/RowListModel.h"
#include "garage/KitDraftModel.h"
#include "garage/LookShelf.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pm {

// The look shelf for QML: loads presets and saved looks into the garage's draft, saves the
// draft under a name and deletes looks. Saving and deleting go to the host (the ride session
// writes the rider's profile); the host passes the active rider's looks back in.
class LookShelfModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::KitDraftModel *kit READ kit WRITE setKit NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    // The preset looks, by name: name, frontWheel, with the chip's jersey, graphic and accent colours.
    Q_PROPERTY(QAbstractItemModel *presets READ presets CONSTANT)
    Q_PROPERTY(QAbstractItemModel *saved READ saved CONSTANT)
    Q_PROPERTY(int listHeight READ listHeight NOTIFY changed)

public:
    explicit LookShelfModel(QObject *parent = nullptr);

    // Stores the changed looks in the active rider; false when the profile could not be saved.
    std::function<bool(const lookshelf::Looks &)> saveLooks;
    // Removes a look by name from the active rider.
    std::function<void(const QString &)> removeLook;

    KitDraftModel *kit() const { return m_kit; }
    void setKit(KitDraftModel *kit);
    void setLooks(const std::optional<lookshelf::Looks> &looks);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString saveLabel() const { return lookshelf::saveLabel(m_name, m_looks); }
    bool canSave() const { return lookshelf::canSave(m_name); }
    RowListModel *presets() { return &m_presets; }
    // The saved looks, by name: name, jersey (colour), frameTitle, deleteLabel.
    RowListModel *saved() { return &m_saved; }
    int listHeight() const { return lookshelf::listHeight(m_looks ? m_looks->size() : 0); }

    Q_INVOKABLE void loadPreset(const QString &name);
    Q_INVOKABLE void loadSaved(const QString &name);
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove(const QString &name);

signals:
    void changed();
    // Loading a look closes the shelf.
    void dismissRequested();

private:
    QPointer<KitDraftModel> m_kit;
    std::optional<lookshelf::Looks> m_looks;
    QString m_name;
    RowListModel m_presets{{"name", "frontWheel", "jersey", "graphic", "accent"}, "name"};
    RowListModel m_saved{{"name", "jersey", "frameTitle", "deleteLabel"}, "name"};
};

} // namespace pm

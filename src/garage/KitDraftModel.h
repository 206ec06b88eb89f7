#pragma once

#include "base/RowListModel.h"
#include "kit/RiderKit.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

// The garage's draft kit for the design rows, the jersey style strip and the palette chips:
// each row's values as a map, and the edits, which all go through the design catalogue. The
// rider's level marks the locked choices; nothing here saves or equips.
class KitDraftModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY changed)
    Q_PROPERTY(QStringList presetNames READ presetNames CONSTANT)
    // The frame picker: the current frame's title and maker line, the stock test and the cells.
    Q_PROPERTY(QString frameTitle READ frameTitle NOTIFY changed)
    Q_PROPERTY(QString frameSubtitle READ frameSubtitle NOTIFY changed)
    Q_PROPERTY(bool isStock READ isStock NOTIFY changed)
    // The frame picker's cells, by key: key, title, subtitle, number, paint, darkNumber, current.
    Q_PROPERTY(QAbstractItemModel *frameCells READ frameCells CONSTANT)
    // The row of the current frame among the cells.
    Q_PROPERTY(int currentFrame READ currentFrame NOTIFY changed)

public:
    explicit KitDraftModel(QObject *parent = nullptr);

    const RiderKit &draft() const { return m_draft; }
    void setDraft(const RiderKit &kit);
    int level() const { return m_level; }
    void setLevel(int level);
    int revision() const { return m_revision; }
    static QStringList presetNames();

    // The keys of a section's fields ("jersey", "rider", "bike"), enumeration fields first.
    Q_INVOKABLE QStringList fieldKeys(const QString &section) const;
    // Everything a design row shows for the field.
    Q_INVOKABLE QVariantMap row(const QString &key) const;
    // Sets the field's value through the catalogue; false (and no change) when refused.
    Q_INVOKABLE bool setValue(const QString &key, const QString &value);
    Q_INVOKABLE void reset(const QString &key) { setValue(key, QString()); }
    // The current colour as the hex entry starts with.
    Q_INVOKABLE QString hexStart(const QString &key) const;
    Q_INVOKABLE bool canApplyHex(const QString &key, const QString &typed) const;
    Q_INVOKABLE bool applyHex(const QString &key, const QString &typed);
    // A colour from the colour dialog, converted to sRGB; an invalid colour changes nothing.
    Q_INVOKABLE bool pickColor(const QString &key, const QColor &colour);
    // The typed text cut to its first 18 characters, then set.
    Q_INVOKABLE bool setText(const QString &key, const QString &typed);
    Q_INVOKABLE bool applyStyle(const QString &preset);
    QString frameTitle() const;
    QString frameSubtitle() const;
    bool isStock() const;
    RowListModel *frameCells() { return &m_frameCells; }
    int currentFrame() const;
    // A frame by its key, with its stock parts and paint; the current frame does nothing.
    Q_INVOKABLE void chooseFrame(const QString &key);
    Q_INVOKABLE void restoreStock();
    // The three stripe colours of a preset's chip.
    Q_INVOKABLE QVariantList chipColors(const QString &preset) const;

signals:
    void changed();

private:
    void updateFrameCells();

    RiderKit m_draft;
    int m_level = 1;
    int m_revision = 0;
    RowListModel m_frameCells{{"key", "title", "subtitle", "number", "paint", "darkNumber", "current"}, "key"};
};

} // namespace pm

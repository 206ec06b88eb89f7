#pragma once

#include "base/RowListModel.h"
#include "kit/RiderKit.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

namespace pm {

namespace designkinds {
Q_NAMESPACE
// The editor a design row shows for its field's kind: swatches with the colour dialog and the
// hex entry, a choice menu, a text entry or the logo button. QML has the values from
// DesignRowModel (`DesignRowModel.Color`). None is no editor: the row of a key that is no field.
enum class DesignRowKind { None, Color, Choice, Text, Logo };
Q_ENUM_NS(DesignRowKind)
} // namespace designkinds
using designkinds::DesignRowKind;

// What a design row shows for its field; which of it applies depends on the kind. QML reads the
// kind as DesignRowModel's `kind`: Qt 6.4's compiled bindings throw a "Type error" at an
// enumeration read from a value type. The swatches and menu items are the rows of DesignRowModel.
struct DesignRowValue {
    Q_GADGET
    QML_VALUE_TYPE(designRow)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(bool customised MEMBER customised)
    Q_PROPERTY(QString resetHelp MEMBER resetHelp)
    Q_PROPERTY(QString resetName MEMBER resetName)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QString hexButton MEMBER hexButton)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool hasFaceSwatch MEMBER hasFaceSwatch)
    Q_PROPERTY(QColor faceSwatch MEMBER faceSwatch)
    Q_PROPERTY(QString logoText MEMBER logoText)

public:
    QString key, label;
    DesignRowKind kind = DesignRowKind::None;
    QString value;
    bool customised = false;
    QString resetHelp, resetName;
    QColor color = Qt::black; // a colour field's current colour
    QString hexButton;        // a colour field's hex button
    QString title;            // a choice's current option
    bool hasFaceSwatch = false;
    QColor faceSwatch;        // the colour beside a choice's title, with hasFaceSwatch
    QString logoText;         // the logo button
    friend bool operator==(const DesignRowValue &, const DesignRowValue &) = default;
};

// A design row's values with its lists: a colour field's swatches (color, hex, ringed, name)
// and a choice's menu items (value, text, symbol).
struct DesignRowView {
    DesignRowValue value;
    QList<QVariantMap> swatches, items;
};

// The garage's draft kit for the design rows, the jersey style strip and the palette chips:
// each row's values, and the edits, which all go through the design catalogue. The rider's level
// marks the locked choices; nothing here saves or equips.
class KitDraftModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY changed)
    // The jersey style strip, one row per preset: name, with its chip's jersey, graphic and accent
    // colours.
    Q_PROPERTY(QAbstractItemModel *styles READ styles CONSTANT)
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
    static QStringList presetNames();
    // A preset's row of the style strip: name, jersey, graphic and accent (its chip's colours).
    static QVariantMap styleRow(const QString &preset);
    RowListModel *styles() { return &m_styles; }

    // The keys of a section's fields ("jersey", "rider", "bike"), enumeration fields first.
    Q_INVOKABLE QStringList fieldKeys(const QString &section) const;
    // Everything a design row shows for the field; empty for an unknown key.
    DesignRowView row(const QString &key) const;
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

signals:
    void changed();

private:
    void updateFrameCells();

    RiderKit m_draft;
    int m_level = 1;
    RowListModel m_styles{{"name", "jersey", "graphic", "accent"}, "name"};
    RowListModel m_frameCells{{"key", "title", "subtitle", "number", "paint", "darkNumber", "current"}, "key"};
};

// One design row of `kit` for the field `key`, made by the row: derived again whenever the kit,
// the key or the draft change. The swatches change row by row; the menu items by value, so a
// choice only moves its check mark.
class DesignRowModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    QML_EXTENDED_NAMESPACE(pm::designkinds)
    Q_PROPERTY(pm::KitDraftModel *kit READ kit WRITE setKit NOTIFY inputsChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY inputsChanged)
    Q_PROPERTY(pm::DesignRowValue row READ row NOTIFY changed)
    // The editor the row shows (the row's `kind`).
    Q_PROPERTY(pm::designkinds::DesignRowKind kind READ kind NOTIFY changed)
    // A colour field's swatches in order: color, hex, ringed, name.
    Q_PROPERTY(QAbstractItemModel *swatches READ swatches CONSTANT)
    // A choice's menu items after its default, by value: value, text, symbol ("checkmark",
    // "lock.fill" or empty).
    Q_PROPERTY(QAbstractItemModel *items READ items CONSTANT)

public:
    explicit DesignRowModel(QObject *parent = nullptr);

    KitDraftModel *kit() const { return m_kit; }
    void setKit(KitDraftModel *kit);
    QString key() const { return m_key; }
    void setKey(const QString &key);
    const DesignRowValue &row() const { return m_row; }
    DesignRowKind kind() const { return m_row.kind; }
    RowListModel *swatches() { return &m_swatches; }
    RowListModel *items() { return &m_items; }

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();

private:
    void derive();

    QPointer<KitDraftModel> m_kit;
    QString m_key;
    bool m_complete = true;
    DesignRowValue m_row;
    RowListModel m_swatches{{"color", "hex", "ringed", "name"}};
    RowListModel m_items{{"value", "text", "symbol"}, "value"};
};

} // namespace pm

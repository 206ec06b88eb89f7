/*
 * Offers the speed breakdown to QML as text properties and a list of rows. Every text getter works
 * out a whole breakdown on each read, so the texts hold no state here, while the rows are kept in
 * a model that is refilled on each changed.
 */
#pragma once

#include "base/RowListModel.h"
#include "screens/SheetSession.h"
#include "screens/SpeedBreakdown.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// The power breakdown popover of the speed readout, following the session's ride.
class PowerBreakdown : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the host with its session")
    Q_PROPERTY(QString speed READ speed NOTIFY changed)
    Q_PROPERTY(QString constants READ constants NOTIFY changed)
    // The breakdown's rows by place: label, text, mint.
    Q_PROPERTY(QAbstractItemModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString assistance READ assistance NOTIFY changed)
    Q_PROPERTY(bool assistanceGold READ assistanceGold NOTIFY changed)
    Q_PROPERTY(QString physics READ physics NOTIFY changed)
    Q_PROPERTY(QString wind READ wind NOTIFY changed)

public:
    explicit PowerBreakdown(SheetSession *session, QObject *parent = nullptr);
    Breakdown breakdown() const;
    QString speed() const { return breakdown().speed; }
    QString constants() const { return breakdown().constants; }
    RowListModel *rows() { return &m_rows; }
    QString assistance() const { return breakdown().assistance; }
    bool assistanceGold() const { return breakdown().assistanceGold; }
    QString physics() const { return breakdown().physics; }
    QString wind() const { return breakdown().wind; }

signals:
    void changed();

private:
    void updateRows();

    // Not owned: it turns null when the session is destroyed, and breakdown() then returns a
    // default Breakdown.
    QPointer<SheetSession> m_session;
    // The names must match the keys updateRows() writes.
    RowListModel m_rows{{"label", "text", "mint"}};
};

} // namespace pm::screens

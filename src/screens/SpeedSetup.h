/*
 * Exposes one editable speed draft to QML, with picker lists, field texts, placeholders,
 * validation and a steady-speed preview. The host creates it with a session, and QML then writes
 * through the property setters and calls resetToDefaults() or save(). A single changed() signal
 * covers every property that can vary, so one edit refreshes them all. The grades model is a
 * constant pointer whose rows change instead.
 */
#pragma once

#include "base/RowListModel.h"
#include "screens/SheetSession.h"
#include "screens/SpeedDraft.h"

#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// The speed-model sheet: the draft of the active rider's settings and the preview power.
class SpeedSetup : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the host with its session")
    // The sheet's heading: its title in the sheet table.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QStringList positions READ positions CONSTANT)
    Q_PROPERTY(QStringList surfaces READ surfaces CONSTANT)
    Q_PROPERTY(QStringList meters READ meters CONSTANT)
    Q_PROPERTY(int position READ position WRITE setPosition NOTIFY changed)
    Q_PROPERTY(int surface READ surface WRITE setSurface NOTIFY changed)
    Q_PROPERTY(int meter READ meter WRITE setMeter NOTIFY changed)
    Q_PROPERTY(QString bike READ bike WRITE setBike NOTIFY changed)
    Q_PROPERTY(QString area READ area WRITE setArea NOTIFY changed)
    Q_PROPERTY(QString rolling READ rolling WRITE setRolling NOTIFY changed)
    Q_PROPERTY(QString bikePlaceholder READ bikePlaceholder NOTIFY changed)
    Q_PROPERTY(QString areaPlaceholder READ areaPlaceholder NOTIFY changed)
    Q_PROPERTY(QString rollingPlaceholder READ rollingPlaceholder NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(bool hasProblem READ hasProblem NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(double watts READ watts WRITE setWatts NOTIFY changed)
    Q_PROPERTY(QString wattsText READ wattsText NOTIFY changed)
    // The preview's grades, by label: label, speed, fraction, color; none while a field is wrong.
    Q_PROPERTY(QAbstractItemModel *grades READ grades CONSTANT)
    Q_PROPERTY(QString total READ total NOTIFY changed)
    Q_PROPERTY(QString powerNote READ powerNoteText NOTIFY changed)

public:
    // A null session is accepted: the draft then starts from the default rider and save() does
    // nothing.
    explicit SpeedSetup(SheetSession *session, QObject *parent = nullptr);

    const SpeedDraft &draft() const { return m_draft; }
    static QString title() { return sheetTitle(Sheet::Speed); }
    static QStringList positions();
    static QStringList surfaces();
    static QStringList meters();
    int position() const;
    void setPosition(int index);
    int surface() const;
    void setSurface(int index);
    int meter() const;
    void setMeter(int index);
    QString bike() const { return m_draft.bike; }
    void setBike(const QString &text);
    QString area() const { return m_draft.area; }
    void setArea(const QString &text);
    QString rolling() const { return m_draft.rolling; }
    void setRolling(const QString &text);
    QString bikePlaceholder() const;
    QString areaPlaceholder() const;
    QString rollingPlaceholder() const;
    QString subtitle() const;
    // Empty when the draft is valid. Validation runs again on each read, so the result cannot lag
    // behind the fields.
    QString problem() const { return m_draft.problem().value_or(QString()); }
    bool hasProblem() const { return m_draft.problem().has_value(); }
    QString note() const;
    double watts() const { return m_watts; }
    void setWatts(double watts);
    QString wattsText() const;
    // Points at a member, so it is valid only while this object lives and must not be deleted by
    // the caller.
    RowListModel *grades() { return &m_grades; }
    QString total() const;
    QString powerNoteText() const;

    Q_INVOKABLE void resetToDefaults();
    Q_INVOKABLE void save();

signals:
    // Emit only after the member has its new value, since listeners read the getters straight
    // away.
    void changed();

private:
    Rider rider() const;
    SpeedModel estimate() const;
    // Runs on each changed() and must not emit it, or it would call itself without end.
    void updateGrades();

    // Becomes null by itself when the session is destroyed, which is why each use tests it first.
    QPointer<SheetSession> m_session;
    SpeedDraft m_draft;
    // Preview power in watts, not part of the saved settings. The start value already fits the
    // rule of setWatts(): a multiple of 5 within 50–800.
    double m_watts = 200;
    // The field names must match the keys that updateGrades() puts in its rows.
    RowListModel m_grades{{"label", "speed", "fraction", "color"}, "label"};
};

} // namespace pm::screens

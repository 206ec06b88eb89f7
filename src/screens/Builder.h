#pragma once

#include "ride/Workout.h"
#include "screens/IntervalSet.h"

#include <QAbstractListModel>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm::screens {

class BuilderSession;
class Builder;

// The target a vertical bar drag of `delta` watts sets on `interval` (as it was when the drag
// began): the old percent for an invalid interval, an FTP below 1 or a non-finite delta;
// otherwise percent + the step (delta, or delta × 100 / FTP for a relative interval) rounded,
// clamped to the interval's bounds.
std::int64_t draggedPercent(const Interval &interval, std::int64_t ftp, double delta);

// The rows of the builder's interval table, one per interval of the draft.
class IntervalRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        NumberRole = Qt::UserRole + 1,
        IntervalIdRole,
        NameRole,
        SecondsRole,
        PercentRole,
        AbsoluteRole,
        WattsTextRole,
        ValidRole,
        SelectedRole,
    };
    explicit IntervalRows(Builder *builder);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class Builder;
    Builder *m_builder;
};

// The view state of the workout builder: the draft being edited, the version last loaded, a
// workout waiting for the discard confirmation, and the selected run of intervals.
class Builder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the setup panel")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(pm::screens::IntervalRows *rows READ rows CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(int first READ first NOTIFY changed)
    Q_PROPERTY(int last READ last NOTIFY changed)
    Q_PROPERTY(int copies READ copies WRITE setCopies NOTIFY changed)
    Q_PROPERTY(int ftp READ ftp NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool valid READ isValid NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)
    Q_PROPERTY(bool canInsertSelectedSet READ canInsertSelectedSet NOTIFY changed)
    Q_PROPERTY(QString insertSetText READ insertSetText NOTIFY changed)
    Q_PROPERTY(QStringList pickerEntries READ pickerEntries NOTIFY changed)
    Q_PROPERTY(QStringList savedNames READ savedNames NOTIFY changed)
    Q_PROPERTY(QStringList presetNames READ presetNames CONSTANT)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
    Q_PROPERTY(QString discardMessage READ discardMessage NOTIFY changed)
    Q_PROPERTY(bool unsaved READ hasUnsavedEdits NOTIFY changed)

public:
    // The end of the selection a pick moves (`Builder.FirstEnd`); None, what a misspelt name in
    // QML arrives as, is refused.
    enum End { None, FirstEnd, LastEnd };
    Q_ENUM(End)

    // The initial state: the three-interval template, "Tempo" selected, no baseline.
    explicit Builder(BuilderSession *session, QObject *parent = nullptr);

    const Workout &draft() const { return m_draft; }
    const std::optional<Workout> &baseline() const { return m_baseline; }
    const std::optional<Workout> &pending() const { return m_pending; }
    const IntervalSet &selection() const { return m_selection; }

    QString name() const { return m_draft.name; }
    void setName(const QString &name);
    IntervalRows *rows() { return &m_rows; }
    int count() const { return static_cast<int>(m_draft.blocks.size()); }
    int first() const { return m_selection.first; }
    int last() const { return m_selection.last; }
    int copies() const { return m_selection.copies; }
    // Kept within 1…99, as the stepper does.
    void setCopies(int copies);
    int ftp() const;

    QString statusText() const;
    bool isValid() const { return m_draft.isValid(); }
    QString totalText() const;
    QString countText() const;
    bool canAdd() const { return count() <= 99; }
    bool canRemove() const { return count() >= 2; }
    bool canInsertSelectedSet() const;
    QString insertSetText() const;
    QStringList pickerEntries() const;
    QStringList savedNames() const;
    QStringList presetNames() const;
    bool confirming() const { return m_pending.has_value(); }
    QString discardMessage() const;
    // False only while the baseline is present and equal to the draft.
    bool hasUnsavedEdits() const;

    // The status line for a draft.
    static QString statusText(const Workout &draft);
    static bool canInsertSet(const QList<Interval> &blocks, int first, int last, int copies);
    // Inserts `copies` copies (fresh ids) of intervals first…last right after interval last.
    static bool insertSet(QList<Interval> &blocks, int first, int last, int copies);

    Q_INVOKABLE void select(int n);
    Q_INVOKABLE void addInterval();
    Q_INVOKABLE void duplicate(int i);
    Q_INVOKABLE void remove(int i);
    Q_INVOKABLE void moveUp(int i);
    Q_INVOKABLE void moveDown(int i);
    Q_INVOKABLE void insertSelectedSet();
    Q_INVOKABLE void pick(pm::screens::Builder::End end, int i);
    Q_INVOKABLE void newWorkout();
    // Load menu entries: the library workout at a position, unchanged; a preset, as a copy.
    Q_INVOKABLE void requestLoadSaved(int index);
    Q_INVOKABLE void loadPreset(int index);
    Q_INVOKABLE void keepEditing();
    Q_INVOKABLE void discardAndLoad();
    Q_INVOKABLE void save();
    Q_INVOKABLE void captureBaseline();

    // Row edits. The number fields take whole numbers in the current locale; text that is not
    // one (an empty field) leaves the value as it was.
    Q_INVOKABLE void setIntervalName(int i, const QString &name);
    Q_INVOKABLE void setIntervalSeconds(int i, const QString &text);
    Q_INVOKABLE void setIntervalPercentText(int i, const QString &text);
    Q_INVOKABLE void setIntervalAbsolute(int i, bool absolute);
    // The power editor's write: the percent of the interval with this id, if it is still there.
    void setPercent(const QUuid &id, std::int64_t percent);

    void requestLoad(const Workout &workout);
    void load(const Workout &workout);
    void loadCopy(const Workout &workout);

    // The session's library changed (workouts, active rider).
    void libraryChanged();

signals:
    void changed();
    // The interval list should bring the row of interval `number` (1-based) into view.
    void scrollRequested(int number);

private:
    void edited();
    void setSelection(int n, bool scrollLater);

    BuilderSession *m_session;
    Workout m_draft;
    std::optional<Workout> m_baseline;
    std::optional<Workout> m_pending;
    IntervalSet m_selection{2, 2, 1};
    IntervalRows m_rows;
    bool m_shown = false;
};

} // namespace pm::screens
